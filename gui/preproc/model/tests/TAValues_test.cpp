/*
 * Checks the values that each hold one statement of a K-file: reals, integers, logicals, choices
 * and strings. Read takes the statement from the opened model by section and key, and WriteTo
 * gives it back as lines, or nothing where the value is at its default. A text that cannot be read
 * is marked Kept: the value falls back to the default, but the text is written out unchanged. The
 * later tests bind values to fake controls, where an accepted edit changes the value and sets
 * ProjectChanged in the shared state, which reading leaves alone.
 */
#include "gui/preproc/model/TAValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casefile/kfilecodes.h"
#include "gui/preproc/model/tests/model_test.h"

namespace {

using cw::testing::FakeCheck;
using cw::testing::FakeCombo;
using cw::testing::FakeEdit;
using cwtest::Lines;
using cwtest::Model;

const std::vector<std::string> kStartModes = {"SM_NEW", "SM_CP", "SM_RES"};
// Matches kStartModes item by item: the caption at an index belongs to the identifier at the same
// index.
const std::vector<std::string> kStartCaptions = {"Новый расчет", "Старт с КТ", "Старт с варианта"};
const std::vector<std::string> kMeshCaptions = {
    "Декартовая", "Цилиндрическая", "Неструктурная декартовая", "Неструктурная цилиндрическая"};

// A K-file with the macro h = 1 and the [Main] lines.
std::string Case(const std::string& main) {
  // [Solver] closes [Main], so the lines passed in must end in a newline. With h = 1 formulas such
  // as 2*(h+1) are easy to check by hand.
  return "[Macro Variables]\nmacro(h)\nh = 1\n[Main]\n" + main + "[Solver]\n";
}

// Works for every kind of value that has WriteTo. An empty result means that the statement is left
// out of the file.
template <class V>
Lines Written(const V& v) {
  Lines out;
  v.WriteTo(out);
  return out;
}

// One real or integer statement of [Main] as read: value, text, kept, box and written line.
struct NumberCase {
  const char* name;
  std::string line;  // the [Main] line; "" for none
  // Chooses the statement under test: MaxSweep when true, TimeSolution when false.
  bool integer;
  // Integers are compared as floats too, so one table serves both kinds.
  float value;
  std::string text;
  // True when the text could not be used and is only carried along for writing.
  bool kept;
  // Whether an error box is expected.
  bool box;
  Lines written;
};

// googletest finds this by argument lookup and prints the case's name instead of the bytes of the
// structure.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.name;
}

class NumberRead : public ::testing::TestWithParam<NumberCase> {};

// TimeSolution: -1 .. 360000, default -1; MaxSweep: 1 .. 100000, default 100.
TEST_P(NumberRead, KeepsTheTextItWasGiven) {
  const NumberCase& c = GetParam();
  Model m;
  m.Open(Case(c.line.empty() ? "" : c.line + "\n"));
  // The three numbers are the default, the smallest and the largest value.
  cw::TAVReal time(m.State, m.Macros, -1, -1, 360000);
  cw::TAVInt sweeps(m.State, m.Macros, 100, 1, 100000);
  float value = 0;
  std::string text;
  bool kept = false;
  Lines written;
  if (c.integer) {
    sweeps.Read(m.File, "Main", "MaxSweep");
    value = static_cast<float>(sweeps.Value);
    text = sweeps.Text;
    kept = sweeps.Kept;
    written = Written(sweeps);
  } else {
    time.Read(m.File, "Main", "TimeSolution");
    value = time.Value;
    text = time.Text;
    kept = time.Kept;
    written = Written(time);
  }
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(kept, c.kept);
  EXPECT_EQ(written, c.written);
  // The box quotes the text after the equals sign. Adding 2 skips the sign and one blank, so
  // "MaxSweep = 1e20" gives "1e20"; the table's lines must keep that spacing.
  const std::string line = c.box ? c.line.substr(c.line.find('=') + 2) : "";
  const std::string key = c.integer ? "MaxSweep" : "TimeSolution";
  EXPECT_EQ(m.Notifier.Errors, c.box ? Lines{"Ошибка в операторе= \"" + key +
                                             "\",\nСекция= \"Main\",\nЗначение= \"" + line + "\""}
                                     : Lines{});
  // Reading never counts as a change of the case, not even when the value falls back to its
  // default.
  EXPECT_FALSE(m.State.ProjectChanged);
}

// The value and the text part ways where reading fails: 400000 is above 360000, so the value is -1
// while "400000" is kept and written. 2*q fails because there is no macro q. An absent statement
// and one equal to the default both write nothing. Halves round to the even number, 2.5 to 2 and
// 3.5 to 4. 1e20 does not fit an integer and gives the default instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Main, NumberRead,
    ::testing::Values(
        NumberCase{"out_of_range",
                   "TimeSolution = 400000",
                   false,
                   -1,
                   "400000",
                   true,
                   true,
                   {"TimeSolution = 400000"}},
        NumberCase{"number",
                   "TimeSolution = 0.1",
                   false,
                   0.1f,
                   "0.1",
                   false,
                   false,
                   {"TimeSolution = 0.1"}},
        NumberCase{"whole_formula",
                   "TimeSolution = 2*(h+1)",
                   false,
                   4,
                   "2*(h+1)",
                   false,
                   false,
                   {"TimeSolution = 2*(h+1)"}},
        NumberCase{"fails_to_evaluate",
                   "TimeSolution = 2*q",
                   false,
                   -1,
                   "2*q",
                   true,
                   true,
                   {"TimeSolution = 2*q"}},
        NumberCase{"absent", "", false, -1, "-1", false, false, {}},
        NumberCase{"at_the_default", "TimeSolution = -1", false, -1, "-1", false, false, {}},
        NumberCase{"half_down_to_even",
                   "MaxSweep = 2.5",
                   true,
                   2,
                   "2.5",
                   false,
                   false,
                   {"MaxSweep = 2.5"}},
        NumberCase{
            "half_up_to_even", "MaxSweep = 3.5", true, 4, "3.5", false, false, {"MaxSweep = 3.5"}},
        NumberCase{
            "integer_out_of_range", "MaxSweep = 0", true, 100, "0", true, true, {"MaxSweep = 0"}},
        NumberCase{"beyond_int32",
                   "MaxSweep = 1e20",
                   true,
                   100,
                   "1e20",
                   true,
                   true,
                   {"MaxSweep = 1e20"}}));

TEST(TAVReal, NewValuesAndResetsTakeTheFormattedDefault) {
  Model m;
  cw::TAVReal tol(m.State, m.Macros, 1e-5f, 0, 1);
  EXPECT_EQ(tol.Text, "1e-05");
  // The key is "*" until Read gives the value its name.
  EXPECT_EQ(tol.Name, "*");
  // Without limits in the constructor there is no range check, so even -1e30 is accepted.
  cw::TAVReal free(m.State, m.Macros);
  EXPECT_EQ(free.Text, "0");
  EXPECT_FALSE(free.HasRange);
  EXPECT_TRUE(free.SetText("-1e30"));
  // a failing text resets the value and its text: the formula is gone
  EXPECT_TRUE(tol.SetText("0.5/2"));
  // 2 is above the upper limit of 1. SetText returns false and goes back to the default, not to
  // the 0.25 set just before; only Read keeps a failing text.
  EXPECT_FALSE(tol.SetText("2"));
  EXPECT_EQ(tol.Value, 1e-5f);
  EXPECT_EQ(tol.Text, "1e-05");
  // Setting the number directly formats the text anew from it.
  tol.SetValue(0.25f);
  EXPECT_EQ(tol.Text, "0.25");
  cw::TAVInt n(m.State, m.Macros, 7, 0, 9);
  EXPECT_EQ(n.Text, "7");
}

TEST(TAVReal, ReEvaluationFollowsTheMacrosAndKeepsAFailingText) {
  Model m;
  m.Open(Case("TimeSolution = 2*h\n"));
  cw::TAVReal time(m.State, m.Macros, -1, -1, 360000);
  time.Read(m.File, "Main", "TimeSolution");
  EXPECT_EQ(time.Value, 2);
  m.Macros.Lines = {"h = 5"};
  m.Macros.Calculate(false, false);
  // GetValue evaluates the text again with the macros of the moment: 2*h is now 2*5.
  EXPECT_EQ(time.GetValue(), 10);
  m.Macros.Delete(m.Macros.IndexOf("h"));
  // With h gone the formula fails. The default is returned, but the text is kept, so the statement
  // is not lost on writing.
  EXPECT_EQ(time.GetValue(), -1);
  EXPECT_TRUE(time.Kept);
  EXPECT_EQ(Written(time), Lines{"TimeSolution = 2*h"});
}

TEST(TAVNumber, WrittenWhenStatedOnlyWhenMarked) {
  Model m;
  // The long formula is 1 + 2 to the power 9 = 513 with h = 1, well inside the range, so the
  // wrapping below is tested on a value that was read properly.
  m.Open(
      Case("MaxSweep = 100\nTimeSolution = 0.5 * h * 2 + 2 * h * 2 * h * 2 * h * 2 * h * 2 * h "
           "* 2 * h * 2 * h * 2 * h * 2 * h\n"));
  cw::TAVInt sweeps(m.State, m.Macros, 100, 1, 100000);
  sweeps.Read(m.File, "Main", "MaxSweep");
  // Stated records that the file had the statement, even if it only repeats the default.
  EXPECT_TRUE(sweeps.Stated);
  EXPECT_EQ(Written(sweeps), Lines{});
  sweeps.WriteWhenStated = true;
  EXPECT_EQ(Written(sweeps), Lines{"MaxSweep = 100"});
  cw::TAVInt absent(m.State, m.Macros, 100, 1, 100000);
  // The mark has no effect here, as the file has no MaxIter; AlwaysWrite then writes the default
  // regardless, under the key that Read was asked for.
  absent.WriteWhenStated = true;
  absent.Read(m.File, "Main", "MaxIter");
  EXPECT_EQ(Written(absent), Lines{});
  absent.AlwaysWrite = true;
  EXPECT_EQ(Written(absent), Lines{"MaxIter = 100"});
  // a long statement is wrapped at 80 columns
  cw::TAVReal time(m.State, m.Macros, -1, -1, 360000);
  time.Read(m.File, "Main", "TimeSolution");
  const Lines w = Written(time);
  ASSERT_EQ(w.size(), 2u);
  // 80 columns of text and the two characters of the continuation sign.
  EXPECT_LE(w[0].size(), 82u);
  EXPECT_EQ(w[0].substr(w[0].size() - 2), " &");
}

TEST(TAVLogical, ReadsAsCasebuildReads) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {".f.", false}, {"F", false}, {"No", false}, {".FALSE.", false},
      {".t.", true},  {"T", true},  {"Yes", true}, {".True.", true}};
  for (const auto& [text, value] : cases) {
    Model m;
    m.Open(Case("IsSteady = " + text + "\n"));
    // The default is the opposite of the expected value, so the result can only come from the
    // text, and the writer cannot leave it out as a default.
    cw::TAVLogical steady(m.State, !value);
    steady.Read(m.File, "Main", "IsSteady");
    EXPECT_EQ(steady.Value, value) << text;
    EXPECT_EQ(steady.Text, value ? ".True." : ".False.") << text;
    EXPECT_FALSE(steady.Kept) << text;
    EXPECT_EQ(Written(steady), Lines{std::string("IsSteady = ") + steady.Text}) << text;
  }
  Model m;
  m.Open(Case("IsSteady = maybe\n"));
  cw::TAVLogical steady(m.State, true);
  steady.Read(m.File, "Main", "IsSteady");
  EXPECT_TRUE(steady.Value);
  EXPECT_TRUE(steady.Kept);
  EXPECT_EQ(Written(steady), Lines{"IsSteady = maybe"});
  cw::TAVLogical absent(m.State, true);
  absent.Read(m.File, "Main", "IsVOF");
  EXPECT_EQ(Written(absent), Lines{});
  // A statement that was absent is written as soon as the value leaves its default, under the key
  // given to Read.
  absent.SetValue(false);
  EXPECT_EQ(Written(absent), Lines{"IsVOF = .False."});
}

TEST(TAVSelect, ReadsIdentifiersCodesAndKeepsTheRest) {
  Model m;
  m.Open(Case("StartMode = sm_cp\nTypeMesh = 1\n"));
  // This constructor has no codes, so it knows identifiers only. The mesh below is given a code
  // table and the macros and accepts numbers and formulas too.
  cw::TAVSelect start(m.State, kStartModes, kStartCaptions, 0);
  // The last argument is the statement's form: 1 for key = value, 2 for the call form key(value).
  start.Read(m.File, "Main", "StartMode", 1);
  EXPECT_EQ(start.GetIdent(), "SM_CP");
  EXPECT_EQ(start.GetCaption(), "Старт с КТ");
  EXPECT_EQ(Written(start), Lines{"StartMode = SM_CP"});
  cw::TAVSelect mesh(m.State, m.Macros, cf::kTypeMeshCodes, kMeshCaptions, 2);
  mesh.Read(m.File, "Main", "TypeMesh", 1);
  EXPECT_EQ(mesh.GetIdent(), "TM_CARTES");
  EXPECT_FALSE(mesh.Kept);
  EXPECT_EQ(Written(mesh), Lines{"TypeMesh = TM_CARTES"});

  // no identifier and no code: the default, the text kept (silently)
  for (const std::string text : {"SM_XX", "2*h"}) {
    Model k;
    // 2*h+3 gives 5, which is no code of the mesh types, so it is kept although it evaluates.
    k.Open(Case("StartMode = " + text + "\nTypeMesh = 2*h+3\n"));
    cw::TAVSelect s(k.State, kStartModes, kStartCaptions, 0);
    s.Read(k.File, "Main", "StartMode", 1);
    EXPECT_EQ(s.GetIdent(), "SM_NEW");
    EXPECT_TRUE(s.Kept);
    EXPECT_EQ(Written(s), Lines{"StartMode = " + text});
    cw::TAVSelect t(k.State, k.Macros, cf::kTypeMeshCodes, kMeshCaptions, 2);
    t.Read(k.File, "Main", "TypeMesh", 1);
    EXPECT_TRUE(t.Kept);
    EXPECT_EQ(Written(t), Lines{"TypeMesh = 2*h+3"});
    // Unlike the numbers, a choice that cannot be read raises no error box.
    EXPECT_TRUE(k.Notifier.Errors.empty());
  }
  // a formula giving a code selects its item
  Model f;
  // 2*h+2 gives 4, the code of TM_UnCylind.
  f.Open(Case("TypeMesh = 2*h+2\n"));
  cw::TAVSelect t(f.State, f.Macros, cf::kTypeMeshCodes, kMeshCaptions, 0);
  t.Read(f.File, "Main", "TypeMesh", 1);
  EXPECT_EQ(t.GetIdent(), "TM_UnCylind");
}

TEST(TAVSelect, ACaseMacroNamedLikeAnIdentifierHidesIt) {
  Model m;
  // The case defines a macro with the name of an identifier but with the value 3, not that
  // identifier's own code 1.
  m.Open("[Macro Variables]\nmacroint(TM_CARTES)\nTM_CARTES = 3\n[Main]\nTypeMesh = TM_CARTES\n");
  cw::TAVSelect mesh(m.State, m.Macros, cf::kTypeMeshCodes, kMeshCaptions, 2);
  mesh.Read(m.File, "Main", "TypeMesh", 1);
  // casebuild reads the case's macro: 3
  EXPECT_EQ(mesh.GetIdent(), "TM_UnCartes");
  // The macro led to the default item, so nothing is written until stated values are asked for.
  EXPECT_EQ(Written(mesh), Lines{});
  mesh.WriteWhenStated = true;
  EXPECT_EQ(Written(mesh), Lines{"TypeMesh = TM_UnCartes"});
  mesh.SetByIdent("tm_cartes");
  EXPECT_EQ(mesh.GetIdent(), "TM_CARTES");
  // The word would be read back as the macro, giving 3 and so another mesh. The code 1 is written
  // instead, which no macro can hide.
  EXPECT_EQ(Written(mesh), Lines{"TypeMesh = 1"});
}

TEST(TAVSelect, CallFormCaptionsAndDefaults) {
  Model m;
  m.Open("[Turbulence]\nmodeltur(trkewall)\n");
  // The default 99 is past the end and is brought back to the last item, index 2. The caption
  // missing for the third item is filled with its identifier.
  cw::TAVSelect model(m.State, {"trNone", "trKE", "trKEWall"}, {"Нет", "k-e"}, 99);
  EXPECT_EQ(model.Default, 2);
  EXPECT_EQ(model.Captions, (Lines{"Нет", "k-e", "trKEWall"}));
  // Moves the default away from the item in the file, so that the read has an effect and the
  // statement is written.
  model.Default = model.Index = 0;
  model.Read(m.File, "Turbulence", "modeltur", 2);
  EXPECT_EQ(model.GetIdent(), "trKEWall");
  EXPECT_EQ(Written(model), Lines{"modeltur(trKEWall)"});
  cw::TAVSelect copy(m.State, {"x"}, {}, 0);
  // The items and the choice are copied, but not where the value is stored: the copy keeps its own
  // form 1 and its own key.
  copy.Assign(model);
  EXPECT_EQ(copy.GetIdent(), "trKEWall");
  EXPECT_EQ(copy.Mode, 1);
  EXPECT_EQ(copy.Name, "*");
}

TEST(TAVChar, LetterCaseAloneIsNoChangeButForFileNames) {
  Model m;
  m.Open(Case("PrefixResFiles = \"Test\"\n"));
  cw::TAVChar prefix(m.State, "kvor");
  prefix.Read(m.File, "Main", "PrefixResFiles");
  EXPECT_EQ(prefix.Text, "Test");
  EXPECT_EQ(Written(prefix), Lines{"PrefixResFiles = \"Test\""});
  // The new text differs in letter case only, so it is ignored and the old spelling stays. The
  // same holds for typing it in the edit below.
  prefix.SetText("TEST");
  EXPECT_EQ(prefix.Text, "Test");
  FakeEdit edit;
  prefix.SetEdit(&edit);
  EXPECT_EQ(edit.Text, "Test");
  edit.TypeAndLeave("TEST");
  EXPECT_EQ(prefix.Text, "Test");
  EXPECT_FALSE(m.State.ProjectChanged);

  // For a file name letter case matters, so the same typing is now a real change.
  prefix.IsFileName = true;
  std::vector<std::string> changes;
  // Called with the old text and the new one. The edits ignored above must not have reached it.
  prefix.OnTextChange = [&](const std::string& o, const std::string& n) {
    changes.push_back(o + ">" + n);
  };
  edit.TypeAndLeave("TEST");
  EXPECT_EQ(prefix.Text, "TEST");
  EXPECT_TRUE(m.State.ProjectChanged);
  EXPECT_EQ(changes, Lines{"Test>TEST"});
  // under the Windows rules a file name compares without letter case too
  cw::ModelState win(m.Notifier, false);
  cw::TAVChar name(win, "a.kcp");
  name.IsFileName = true;
  name.SetText("A.KCP");
  EXPECT_EQ(name.Text, "a.kcp");
}

TEST(TAVNumber, AssignCopiesTheValueButNotTheKeyOrTheControl) {
  Model m;
  m.Open(Case("TimeSolution = 2*(h+1)\n"));
  cw::TAVReal time(m.State, m.Macros, -1, -1, 360000);
  time.Read(m.File, "Main", "TimeSolution");
  FakeEdit edit;
  time.SetEdit(&edit);
  // Built without a range, so the limits checked below can only come from Assign.
  cw::TAVReal copy(m.State, m.Macros);
  copy.Assign(time);
  EXPECT_EQ(copy.Value, 4);
  EXPECT_EQ(copy.Text, "2*(h+1)");
  EXPECT_EQ(copy.Max, 360000);
  EXPECT_TRUE(copy.HasRange);
  EXPECT_EQ(copy.Name, "*");
  // The edit stays with the source: were it copied, two values would answer to one control.
  EXPECT_EQ(copy.Edit, nullptr);
}

// --- binding through the fakes ---

TEST(ValueBinding, AGoodEditIsStoredAndMarksTheCase) {
  Model m;
  m.Open(Case(""));
  cw::TAVReal time(m.State, m.Macros, -1, -1, 360000);
  FakeEdit edit;
  time.SetEdit(&edit);
  EXPECT_EQ(edit.Text, "-1");
  // Acts as a user who types and leaves the field, which is when the value is checked. The formula
  // h*10 is stored as typed and gives 10.
  edit.TypeAndLeave("h*10");
  EXPECT_EQ(time.Value, 10);
  EXPECT_EQ(time.Text, "h*10");
  EXPECT_TRUE(m.State.ProjectChanged);
  EXPECT_TRUE(m.Notifier.Errors.empty());
  EXPECT_EQ(edit.FocusCount, 0);
}

TEST(ValueBinding, ARejectedEditShowsTheBoxAndChangesNothing) {
  struct Rejected {
    std::string typed, box;
  };
  for (const Rejected& r :
       {Rejected{"abc", "Ошибка вычисления:\nОжидается выражение."},
        Rejected{"400000", "Ошибка вычисления:\nЗначение выходит за допустимые границы"},
        Rejected{"(1+2", "Ошибка вычисления:\nОжидается оператор или закрывающая скобка."}}) {
    // A new model for each text, so that the list of errors holds just the one box.
    Model m;
    m.Open(Case("TimeSolution = 5\n"));
    cw::TAVReal time(m.State, m.Macros, -1, -1, 360000);
    time.Read(m.File, "Main", "TimeSolution");
    FakeEdit edit;
    time.SetEdit(&edit);
    edit.TypeAndLeave(r.typed);
    EXPECT_EQ(m.Notifier.Errors, Lines{r.box}) << r.typed;
    // The focus goes back to the field so that the user can correct the text.
    EXPECT_EQ(edit.FocusCount, 1) << r.typed;
    // The value in force before the edit stays, 5 and not the default -1, unlike a failing
    // SetText.
    EXPECT_EQ(time.Value, 5) << r.typed;
    EXPECT_EQ(time.Text, "5") << r.typed;
    EXPECT_FALSE(m.State.ProjectChanged) << r.typed;
  }
}

TEST(ValueBinding, ANewTextOfTheSameValue) {
  Model m;
  m.Open(Case(""));
  cw::TAVInt sweeps(m.State, m.Macros, 3, 1, 100);
  FakeEdit ie;
  sweeps.SetEdit(&ie);
  // 2+1 is the 3 already there. An integer then ignores the new text, so the formula is not stored
  // and the case is unchanged.
  ie.TypeAndLeave("2+1");
  EXPECT_EQ(sweeps.Text, "3");
  EXPECT_FALSE(m.State.ProjectChanged);
  ie.TypeAndLeave("2.5+1");  // 3.5 rounds to 4
  EXPECT_EQ(sweeps.Value, 4);
  EXPECT_EQ(sweeps.Text, "2.5+1");
  EXPECT_TRUE(m.State.ProjectChanged);

  m.State.ProjectChanged = false;
  cw::TAVReal relax(m.State, m.Macros, 0.5f, 0, 1);
  FakeEdit re;
  relax.SetEdit(&re);
  // A real does take a new text of the same value: 1/2 replaces 0.5. The division is not an
  // integer one, or it would give 0.
  re.TypeAndLeave("1/2");
  EXPECT_EQ(relax.Value, 0.5f);
  EXPECT_EQ(relax.Text, "1/2");
  EXPECT_TRUE(m.State.ProjectChanged);
}

TEST(ValueBinding, AValidEditReplacesAKeptText) {
  Model m;
  m.Open(Case("MaxSweep = abc\n"));
  cw::TAVInt sweeps(m.State, m.Macros, 100, 1, 100000);
  sweeps.Read(m.File, "Main", "MaxSweep");
  ASSERT_TRUE(sweeps.Kept);
  FakeEdit edit;
  sweeps.SetEdit(&edit);
  // The edit shows the text kept from the file, not the default 100 that the value holds.
  EXPECT_EQ(edit.Text, "abc");
  edit.TypeAndLeave("100");  // the default's value, yet a change of the case
  EXPECT_FALSE(sweeps.Kept);
  EXPECT_EQ(sweeps.Text, "100");
  EXPECT_TRUE(m.State.ProjectChanged);
  // The value is now the default, so the statement is left out and the kept "abc" is gone from the
  // file.
  EXPECT_EQ(Written(sweeps), Lines{});
}

TEST(ValueBinding, CheckBox) {
  Model m;
  m.Open(Case("IsSteady = F\n"));
  cw::TAVLogical steady(m.State, true);
  steady.Read(m.File, "Main", "IsSteady");
  FakeCheck box;
  // Starts opposite to the value, so the check after binding shows that the value sets the box and
  // not the other way round.
  box.Checked = true;
  steady.SetCheckBox(&box);
  EXPECT_FALSE(box.Checked);
  // Filling the control is no edit by the user.
  EXPECT_FALSE(m.State.ProjectChanged);
  box.Click();
  EXPECT_TRUE(steady.Value);
  EXPECT_EQ(steady.Text, ".True.");
  EXPECT_TRUE(m.State.ProjectChanged);
  // The click brought the value back to its default, so the statement IsSteady = F disappears
  // instead of turning into .True.
  EXPECT_EQ(Written(steady), Lines{});
}

TEST(ValueBinding, ComboCallsTheDialogsOwnHandlerAfterTheModel) {
  Model m;
  m.Open(Case(""));
  cw::TAVSelect start(m.State, kStartModes, kStartCaptions, 0);
  FakeCombo combo;
  std::vector<std::string> calls;
  // Set before the binding, which must keep this handler. It records the state it finds, so
  // "SM_RES changed" proves that the value and the mark were updated before it ran.
  combo.OnChange = [&] {
    calls.push_back(start.GetIdent() + (m.State.ProjectChanged ? " changed" : " unchanged"));
  };
  start.SetCombo(&combo);
  EXPECT_EQ(combo.Items, kStartCaptions);
  EXPECT_EQ(combo.Index, 0);
  combo.Choose(2);
  EXPECT_EQ(start.GetIdent(), "SM_RES");
  EXPECT_EQ(calls, Lines{"SM_RES changed"});
  m.State.ProjectChanged = false;
  combo.Choose(2);  // the same item: only the dialog's handler
  EXPECT_FALSE(m.State.ProjectChanged);
  EXPECT_EQ(calls.size(), 2u);
  // The value was never read from a section, so it still has the key "*".
  EXPECT_EQ(Written(start), Lines{"* = SM_RES"});
}

}  // namespace
