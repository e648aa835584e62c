// crosscheck's interpreter of a command file: frames of graphs or of compared values, the
// includes with their placeholders, and the comparison files a calculation writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/viewers/aScriptCore.h"

namespace crosscheck {

enum class TFrameKind { None, Comp, Graph };

// A row of the comparison list: the value's name, the computed value as the comparison file
// wrote it ("?" until then), the reference value as written and the comment.
struct TCompRow {
  std::string caption, computed = "?", reference, comment;
  float ref = 0, value = 0;
};

class TAScript : public viewers::TScriptCore {
 public:
  TFrameKind Kind = TFrameKind::None;
  std::vector<TCompRow> Rows;
  std::function<void()> RowsChanged;  // the window's: the comparison list changed
  // The window's: the box of a missing include, "Отсутствует Include файл:\r" and the name.
  std::function<void(const std::string&)> IncludeMissing;

  TAScript();
  // The file's lines, includes expanded, rewound; false when it cannot be read or is empty.
  bool LoadScript(const std::string& fileName, const std::string& baseDir);
  void Rewind();
  void ResetSettings();
  // The next frame: afterwards Kind says what to show (None: the end of the file) and a
  // non-empty ErrorText that it failed, NextLine then being the failing line's number.
  void RunFrame();
  void StartGraphFrame();
  void StartCompFrame();
  bool LoadCompFile(const std::string& fileName);
  void ExpandIncludes();
  // An included line with its placeholders %var<n>% replaced by the include's parts.
  static std::string SubstituteVars(std::string line, const std::vector<std::string>& parts);

 private:
  bool RunStatement();
  bool AddValue();
};

// The comparison rule: the computed value agrees with the reference within 2.5 % of their mean
// magnitude (never for a NaN, nor for both 0).
bool Agrees(float reference, float computed);

}  // namespace crosscheck
