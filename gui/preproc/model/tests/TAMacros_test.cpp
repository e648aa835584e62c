/*
 * Loads K-file texts into a case model and checks how the macro table reads its section, evaluates
 * the statements from top to bottom, reports failures and writes the section back. The
 * parameterised cases call LoadFromFile and Calculate themselves, so both return values can be
 * checked; several other tests start from Model::Open and look at the outcome. The table and its
 * model share one ProjectChanged flag, which some calls set only when an argument asks for it.
 * Error fields describe the latest evaluation, so they must be read before another one runs.
 */
#include "gui/preproc/model/TAMacros.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/preproc/model/tests/model_test.h"

namespace {

using cwtest::Lines;
using cwtest::Model;

// One [Macro Variables] section, its values after a calculation and its error fields.
struct MacroCase {
  const char* name;
  std::string section;
  // May be empty, and after a stop holds only names assigned before the failing statement.
  std::vector<std::pair<std::string, float>> values;
  // The return value of Calculate, which is 0 or 1 here because the test stops it at the first
  // failure.
  int failed;
  int code;
  std::string text;
  // Both count from 1 and are 0 when there was no error.
  int line, pos;
};

// prefix followed by i (appended: GCC 12 warns wrongly about operator+ on to_string)
std::string Numbered(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MacroCase; otherwise a failing case is reported as raw bytes.
void PrintTo(const MacroCase& c, std::ostream* os) {
  *os << c.name;
}

class MacroCalculation : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroCalculation, GivesTheValuesAndTheError) {
  const MacroCase& c = GetParam();
  Model m;
  // [Main] ends the macro section, so the statements under test are followed by another header, as
  // in a whole file.
  cwtest::Load(m.File, "[Macro Variables]\n" + c.section + "[Main]\n");
  ASSERT_EQ(m.Macros.LoadFromFile(m.File), 0);
  // The first argument stops at the first failure. The second, false, keeps the calculation from
  // marking the project changed, which the last expectation relies on.
  EXPECT_EQ(m.Macros.Calculate(true, false), c.failed);
  for (const auto& [name, value] : c.values) EXPECT_FLOAT_EQ(m.Value(name), value) << name;
  EXPECT_EQ(m.Macros.ErrorCode, c.code);
  EXPECT_EQ(m.Macros.ErrorText, c.text);
  EXPECT_EQ(m.Macros.ErrorLine, c.line);
  EXPECT_EQ(m.Macros.ErrorPos, c.pos);
  EXPECT_FALSE(m.State.ProjectChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, MacroCalculation,
    ::testing::Values(
        MacroCase{
            "powers", "macro(L, H)\nL = 2\nH = L**2 + 1\n", {{"L", 2}, {"H", 5}}, 0, 0, "", 0, 0},
        MacroCase{
            "in_order", "macro(L, H)\nH = L/2\nL = 4\n", {{"H", 0}, {"L", 4}}, 0, 0, "", 0, 0},
        MacroCase{"undeclared", "macro(L)\nX = 1\n", {}, 1, 12, "Не описана макропеременная", 1, 1},
        MacroCase{"no_name", "macro(L)\n= 5\n", {}, 1, 11, "Неверный оператор", 1, 1},
        MacroCase{"integers_round_half_even",
                  "macroint(I, J, K)\nI = 2.5\nJ = 3.5\nK = I + J\n",
                  {{"I", 2}, {"J", 4}, {"K", 6}},
                  0,
                  0,
                  "",
                  0,
                  0},
        // the error's line counts Lines (the declaration is not one), its position the line's
        MacroCase{"error_position",
                  "macro(A, B)\n! a note\nB = 1\nA = 1 +* 2\n",
                  {{"B", 1}},
                  1,
                  3,
                  "Ожидается выражение.",
                  3,
                  8},
        MacroCase{"system_macros", "macro(R)\nR = 2 * PI\n", {{"R", 6.2831855f}}, 0, 0, "", 0, 0},
        MacroCase{"case_macro_hides_the_system_one",
                  "macro(PI, R)\nPI = 3\nR = 2 * PI\n",
                  {{"R", 6}},
                  0,
                  0,
                  "",
                  0,
                  0},
        MacroCase{"continuation_and_comment",
                  "macro(L)\nL = 1 + &\n  2 ! the rest\n",
                  {{"L", 3}},
                  0,
                  0,
                  "",
                  0,
                  0}));

TEST(TAMacros, TextMacrosHoldTheirTextAndNoNumber) {
  Model m;
  m.Open("[Macro Variables]\nmacrochar(NAME)\nNAME = \"abc\"\n");
  ASSERT_EQ(m.Macros.Count(), 1);
  EXPECT_EQ(m.Macros.Vars[0].Text, "abc");
  EXPECT_EQ(m.Macros.Vars[0].Value, 0);
  // Starts at 1 so that the final 0 proves the failing calls cleared it.
  float v = 1;
  EXPECT_FALSE(m.Macros.GetValue("name", v));
  EXPECT_FALSE(m.Macros.Evaluate("NAME + 1", v));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(m.Macros.ErrorCode, 3);
}

TEST(TAMacros, ASectionIsReadAndWrittenBack) {
  Model m;
  m.Open(
      "[Macro Variables]\nmacro(L, H)\nmacroint(N)\nmacrochar(S)\nL = 2 ! length\n"
      "H = L**2 + 1\nN = 3\nS = \"x y\"\n[Main]\n");
  Lines out;
  m.Macros.WriteTo(out);
  // Declarations lose their spaces, statements keep their text and trailing comment, and no
  // section header is written.
  EXPECT_EQ(out, (Lines{"macro(L,H)", "macroint(N)", "macrochar(S)", "L = 2 ! length",
                        "H = L**2 + 1", "N = 3", "S = \"x y\""}));
  Model empty;
  Lines none;
  empty.Macros.WriteTo(none);
  EXPECT_TRUE(none.empty());
}

TEST(TAMacros, LongDeclarationsAreSplitAfterSixtyCharacters) {
  Model m;
  // Ten of these five-letter names joined by commas take 59 characters and eleven take 65, so a
  // line closes after the eleventh: 11 + 11 + 8 = 30.
  for (int i = 0; i < 30; ++i) m.Macros.Add(Numbered("M", 1000 + i), cw::kMacroReal, false);
  Lines out;
  m.Macros.WriteTo(out);
  ASSERT_EQ(out.size(), 3u);
  const auto names = [](const std::string& l) { return std::count(l.begin(), l.end(), ',') + 1; };
  EXPECT_EQ(names(out[0]), 11);
  EXPECT_EQ(names(out[1]), 11);
  EXPECT_EQ(names(out[2]), 8);
  EXPECT_EQ(out[2], "macro(M1022,M1023,M1024,M1025,M1026,M1027,M1028,M1029)");
}

TEST(TAMacros, SixHundredMacrosAreReadAndWrittenBack) {
  std::string text = "[Macro Variables]\n";
  for (int i = 0; i < 600; ++i) text += Numbered("macro(V", i) + ")\n";
  text += "V0 = 1\n";
  // Each variable adds 1 to the one before it, so V599 reaches 600 only if all the statements run,
  // and in order.
  for (int i = 1; i < 600; ++i) text += Numbered("V", i) + Numbered(" = V", i - 1) + " + 1\n";
  Model m;
  m.Open(text);
  ASSERT_EQ(m.Macros.Count(), 600);
  EXPECT_EQ(m.Value("V599"), 600);
  Lines out;
  m.Macros.WriteTo(out);
  // WriteTo leaves out the header, so it is put back before the text is read again.
  std::string again = "[Macro Variables]\n";
  for (const std::string& l : out) again += l + "\n";
  Model n;
  n.Open(again);
  ASSERT_EQ(n.Macros.Count(), 600);
  for (int i = 0; i < 600; ++i) EXPECT_EQ(n.Macros.Vars[i].Name, m.Macros.Vars[i].Name);
  // Lines holds the statements without the declarations, so it matches even though 600 single
  // declarations were joined into longer ones.
  EXPECT_EQ(n.Macros.Lines, m.Macros.Lines);
  EXPECT_EQ(n.Value("V599"), 600);
}

TEST(TAMacros, AFileWithoutTheSectionGivesOne) {
  Model m;
  cwtest::Load(m.File, "[Main]\nTypeMesh = 1\n");
  EXPECT_EQ(m.Macros.LoadFromFile(m.File), 1);
  EXPECT_EQ(m.Macros.Count(), 0);
}

TEST(TAMacros, AddDeleteAndTheChangedFlag) {
  Model m;
  m.Macros.Add("Len", cw::kMacroReal, false);
  EXPECT_FALSE(m.State.ProjectChanged);
  m.Macros.Add("LEN", cw::kMacroInt, true);  // exists already: nothing changes
  EXPECT_FALSE(m.State.ProjectChanged);
  EXPECT_EQ(m.Macros.Count(), 1);
  EXPECT_EQ(m.Macros.IndexOf("len"), 0);
  m.Macros.Add("N", cw::kMacroInt, true);
  EXPECT_TRUE(m.State.ProjectChanged);
  // The flag stays set until cleared by hand, so it is reset before each step whose effect is
  // checked.
  m.State.ProjectChanged = false;
  m.Macros.Delete(0);
  EXPECT_TRUE(m.State.ProjectChanged);
  EXPECT_EQ(m.Macros.IndexOf("Len"), -1);
  // Deleting the first entry moves N down, so an index kept across Delete is no longer valid.
  EXPECT_EQ(m.Macros.IndexOf("N"), 0);
  m.Macros.Lines = {"N = 1"};
  m.State.ProjectChanged = false;
  EXPECT_EQ(m.Macros.Calculate(false, true), 0);
  EXPECT_TRUE(m.State.ProjectChanged);
}

TEST(TAMacros, CalculateCountsEveryFailureUnlessAskedToStop) {
  Model m;
  cwtest::Load(m.File, "[Macro Variables]\nmacro(A)\nX = 1\nA = 1/0\nA = 2\n");
  m.Macros.LoadFromFile(m.File);
  // The undeclared X and the division 1/0 both fail, while A = 2 still runs after them.
  EXPECT_EQ(m.Macros.Calculate(false, false), 2);
  EXPECT_EQ(m.Value("A"), 2);
  // the last evaluation succeeded: the fields describe no failure
  EXPECT_EQ(m.Macros.ErrorCode, 0);
  // Now the run ends at X = 1, so only one failure is counted and its code 12 is still there to
  // read.
  EXPECT_EQ(m.Macros.Calculate(true, false), 1);
  EXPECT_EQ(m.Macros.ErrorCode, 12);
}

TEST(TAMacros, SystemMacrosOfTheInstallTree) {
  Model m;
  for (const char* name : {"PI", "GRAV", "BC_FIXVAL", "BC_SAME", "TM_CARTES", "TM_UNCYLIND"})
    EXPECT_NE(std::find(m.Macros.SystemNames.begin(), m.Macros.SystemNames.end(), name),
              m.Macros.SystemNames.end())
        << name;
  EXPECT_FLOAT_EQ(m.Value("grav"), 9.80665f);
  EXPECT_FLOAT_EQ(m.Value("BC_FIXFLUX"), -2.0e30f);
  EXPECT_EQ(m.Value("TM_UnCartes"), 3);
  // none is a macro of the case
  EXPECT_EQ(m.Macros.Count(), 0);

  cw::testing::RecordingNotifier n;
  cw::ModelState s(n);
  // A directory that does not exist leaves the system names empty, so PI is unknown and the
  // expression fails.
  cw::TAMacros without(s, "/nonexistent/");
  EXPECT_TRUE(without.SystemNames.empty());
  float v = 0;
  EXPECT_FALSE(without.Evaluate("2 * PI", v));
}

}  // namespace
