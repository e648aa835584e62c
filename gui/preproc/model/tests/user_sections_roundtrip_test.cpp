// The user and model sections of whole K-files (the models case of the compiled-case goldens,
// the cavity example and a fixture with a statement of every form) read by the case model and
// written back: each section equals its hand-checked golden, and casebuild compiles the K-file
// with the written sections to the compiled case of the K-file as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "ftools/tests/casebuild_run.h"
#include "gui/preproc/model/TAPorous.h"
#include "gui/preproc/model/TASources.h"
#include "gui/preproc/model/TAUserData.h"
#include "model_test.h"

namespace {

using cwtest::Lines;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sections in the order of the golden files: the title and its writer.
struct CaseModel {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  cw::TAVPatches patches{m.State, m.Macros, cwtest::StageDir(), nullptr};
  cw::TASPEDATS r{m.State, m.Macros, 'R'}, i{m.State, m.Macros, 'I'}, c{m.State, m.Macros, 'C'},
      l{m.State, m.Macros, 'L'}, v{m.State, m.Macros, 'V'};
  std::vector<cw::TASPEDATS*> spedata{&r, &i, &c, &l, &v};
  std::vector<std::string> speExtra;
  cw::TAPROPS props{m.State, m.Macros, &vf};
  cw::TAPOROUSES porous{m.State, m.Macros, patches, &vf};
  cw::TAUSERS vars{m.State, &vf, 0}, scalars{m.State, &vf, 1};
  cw::TAUVECTORS vectors{m.State};
  cw::TAEvent events;
  cw::TASOURCES bounds{m.State, m.Macros, &vf, cw::kBoundaryKind};
  cw::TASOURCES sources{m.State, m.Macros, &vf, cw::kSourcesKind};

  explicit CaseModel(const std::string& text) {
    m.Open(text);
    vf.Read(m.File);
    patches.Read(m.File);
    cw::ReadSpecialData(m.File, spedata, speExtra);
    props.Read(m.File);
    porous.Read(m.File);
    vars.Read(m.File);
    scalars.Read(m.File);
    vectors.Read(m.File);
    events.Read(m.File);
    bounds.Read(m.File);
    sources.Read(m.File);
  }

  // Each section's title and written lines.
  std::vector<std::pair<std::string, Lines>> Written() {
    std::vector<std::pair<std::string, Lines>> out;
    const auto add = [&](const char* title, auto write) {
      Lines lines;
      write(lines);
      out.emplace_back(title, lines);
    };
    add("Special Data", [&](Lines& o) { cw::WriteSpecialData(spedata, speExtra, o); });
    add("Properties", [&](Lines& o) { props.WriteTo(o); });
    add("Porous Models", [&](Lines& o) { porous.WriteTo(o); });
    add("User Variables", [&](Lines& o) { vars.WriteTo(o); });
    add("User Scalars", [&](Lines& o) { scalars.WriteTo(o); });
    add("Vector Variables", [&](Lines& o) { vectors.WriteTo(o); });
    add("User Event", [&](Lines& o) { events.WriteTo(o); });
    add("Boundary Conditions", [&](Lines& o) { bounds.WriteTo(o); });
    add("Sources", [&](Lines& o) { sources.WriteTo(o); });
    return out;
  }
};

std::string GoldenText(const std::vector<std::pair<std::string, Lines>>& sections) {
  std::string t;
  for (const auto& [title, lines] : sections) {
    t += "[" + title + "]\n";
    for (const std::string& l : lines) t += l + "\n";
  }
  return t;
}

// The K-file text with the body of each section replaced by the written lines.
std::string WithSections(const std::string& text,
                         const std::vector<std::pair<std::string, Lines>>& sections) {
  std::string out;
  bool skipping = false;
  for (const std::string& line : cwtest::SplitLines(text)) {
    if (!line.empty() && line[0] == '[') {
      skipping = false;
      for (const auto& [title, lines] : sections)
        if (cw::SameAsciiCase(line, "[" + title + "]")) {
          out += line + "\n";
          for (const std::string& l : lines) out += l + "\n";
          skipping = true;
        }
      if (skipping) continue;
    }
    if (!skipping) out += line + "\n";
  }
  return out;
}

// The compiled case of the K-file text (no user-code sources written).
Lines Compiled(const cbtest::Sandbox& sb, const std::string& text, const std::string& prefix) {
  sb.file("case.k", text);
  const cbtest::Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case.k :"}));
  return cbtest::readlines(sb.work() / (prefix + ".kid"));
}

TEST(UserSectionsRoundTrip, WrittenAsTheGoldensAndCompiledAsRead) {
  const std::string data = KV_MODEL_TESTDATA, source = KV_SOURCE;
  const struct {
    const char* name;
    std::string kfile;
    std::string prefix;
    std::string golden;
  } cases[] = {
      {"models", source + "/testdata/kid/models.k", "models", data + "/models_sections.golden"},
      {"cavity", source + "/examples/cavity/cavity.k", "cavity", data + "/cavity_sections.golden"},
      {"every form", data + "/user_sections.k", "t", data + "/user_sections.golden"},
  };
  for (const auto& c : cases) {
    const std::string text = FileText(c.kfile);
    ASSERT_FALSE(text.empty()) << c.kfile;
    CaseModel model(text);
    EXPECT_TRUE(model.m.Notifier.Errors.empty()) << c.name;
    EXPECT_TRUE(model.m.Notifier.Questions.empty()) << c.name;
    const auto written = model.Written();
    EXPECT_EQ(GoldenText(written), FileText(c.golden)) << c.name;

    cbtest::Sandbox sb(std::string("cw_user_sections_") + c.prefix);
    const Lines before = Compiled(sb, text, c.prefix);
    ASSERT_GT(before.size(), 20u) << c.name;
    EXPECT_EQ(Compiled(sb, WithSections(text, written), c.prefix), before) << c.name;
  }
}

}  // namespace
