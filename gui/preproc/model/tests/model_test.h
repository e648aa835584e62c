// What the tests of the case model share: a fresh state with a recording notifier, the macro
// table of the staged install tree, and K-file texts loaded into a reader.
#pragma once

#include <string>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/testing/ModelFakes.h"

namespace cwtest {

using Lines = std::vector<std::string>;

// The staged install tree (dist), with its etc/system.k.
inline std::string StageDir() {
  return std::string(KV_STAGE) + "/";
}

// The lines of a text, split at its line feeds (a final one ends the last line).
inline Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t e = text.find('\n', p);
    lines.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return lines;
}

// A reader holding the text.
inline void Load(cw::TAFile& f, const std::string& text) {
  f.Lines = SplitLines(text);
}

// A fresh state and macro table.
struct Model {
  cw::testing::RecordingNotifier Notifier;
  cw::ModelState State{Notifier};
  cw::TAMacros Macros{State, StageDir()};
  cw::TAFile File;

  // Loads the K-file text and reads and calculates its macros.
  void Open(const std::string& text) {
    Load(File, text);
    Macros.LoadFromFile(File);
    Macros.Calculate(false, false);
  }
  float Value(const std::string& name) const {
    float v = -999;
    EXPECT_TRUE(Macros.GetValue(name, v)) << name;
    return v;
  }
};

}  // namespace cwtest
