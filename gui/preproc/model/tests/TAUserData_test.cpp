// The user parts of the case model: [User Event], [Special Data] and the user-field sections
// read and written back (what casewright does not take after the marker), the rows of their
// list views and the list operations, and the points written as words compiled by casebuild as
// its numbers.
#include "gui/preproc/model/TAUserData.h"

#include <gtest/gtest.h>

#include "ftools/tests/casebuild_run.h"
#include "model_test.h"

namespace {

using cwtest::Lines;

// The three sections of a K-file text read as the case reads them.
struct UserData {
  // Declared first: the lists and user sections below are built from its State and Macros, and
  // members are built in the order they are declared.
  cwtest::Model m;
  // Shared by both user sections below, which are given its address.
  cw::TAVirtFunctions vf;
  cw::TAEvent events;
  // One list for each kind of [Special Data] statement; the letter tells which statements of the
  // section belong to it.
  cw::TASPEDATS r{m.State, m.Macros, 'R'}, i{m.State, m.Macros, 'I'}, c{m.State, m.Macros, 'C'},
      l{m.State, m.Macros, 'L'}, v{m.State, m.Macros, 'V'};
  // This order is also the order of writing: all R lines come first, then I, C, L and V, wherever
  // they stood in the file.
  std::vector<cw::TASPEDATS*> lists{&r, &i, &c, &l, &v};
  // Takes the statements whose letter none of the five lists has, such as X("q") = 1.
  // WriteSpecialData puts them after the marker.
  std::vector<std::string> speExtra;
  // The last argument chooses the section: 0 reads [User Variables], 1 reads [User Scalars].
  cw::TAUSERS vars{m.State, &vf, 0}, scalars{m.State, &vf, 1};
  cw::testing::FakeList view;

  // Open has to come first: the other readers take their statements from m.File, and the formulas
  // in them need the case's macros.
  explicit UserData(const std::string& text) {
    m.Open(text);
    events.Read(m.File);
    cw::ReadSpecialData(m.File, lists, speExtra);
    vars.Read(m.File);
    scalars.Read(m.File);
  }
  Lines Events() const {
    Lines out;
    events.WriteTo(out);
    return out;
  }
  Lines Special() {
    Lines out;
    cw::WriteSpecialData(lists, speExtra, out);
    return out;
  }
  Lines Users(cw::TAUSERS& u) {
    Lines out;
    u.WriteTo(out);
    return out;
  }
};

TEST(UserSections, ReadAndWrittenBack) {
  // Each text is read whole and checked against what the three writers give. A section the text
  // lacks must write nothing, hence the empty lists. The statements after the marker keep the
  // file's wording and order, while those before it are rewritten in casewright's spelling, so
  // VIRT(Bs) becomes Virtual(Bs).
  const struct {
    // Names are matched without letter case. A second BeforeSweep does not replace the first and
    // goes after the marker. In [Special Data] a repeated name is not merged: R("a") = 2*x and
    // R("a") = 5 both stay as items of the R list.
    const char* name;
    // In the user variables several Used statements join into one list. A Calc for the undeclared
    // name Nobody, or an EntryCalc that is a bare 5 and no set, goes after the marker unchanged.
    std::string text;
    // Points are written in the order of their numbers, not as typed: SETOF(cu_fve, 2) becomes
    // setOf(CU_AfterSweep,CU_FVE). One bad member rejects the whole set, so setof(1, 8) is kept as
    // text and point 1 is not taken from it.
    Lines events, special, vars;
  } cases[] = {
      {"events: nil and absent write nothing, a virtual function one line with a blank",
       "[User Event]\nOnStop = nil\nOnReport = Virtual(Rep1)\n",
       {" OnReport = Virtual(Rep1)"},
       {},
       {}},
      {"events: Virt and any letter case; another routine kind and a second statement kept",
       "[USER EVENT]\nonInit = Exter(f)\nbeforesweep = VIRT(Bs)\nBeforeSweep = Virtual(B2)\n"
       "OnStop = NIL\nOnNothing = Virtual(x)\n",
       {" BeforeSweep = Virtual(Bs)", "!--- Расширенные операторы ---", "onInit = Exter(f)",
        "BeforeSweep = Virtual(B2)", "OnNothing = Virtual(x)"},
       {},
       {}},
      {"special data of every kind, in the lists' order; other letters after the marker",
       "[Macro Variables]\nmacro(x)\nx = 2\n[Special Data]\nR(\"a\") = 2*x\n"
       "V(\"g\") = vec(0, 0, -9.81)\nL(\"SubPatch.A.IsWall\") = .F.\nV(\"d\") = 1, 0, 0\n"
       "X(\"q\") = 1\nC(\"SubPatch.A\") = \"Wall\"\nl(\"Lid.Moving\") = Yes\nI(\"N\") = x*3\n"
       "R(\"a\") = 5\nr(\"bad\") = 1 +* 2\n",
       {},
       {"R(\"a\") = 2*x", "R(\"a\") = 5", "R(\"bad\") = 1 +* 2", "I(\"N\") = x*3",
        "C(\"SubPatch.A\") = \"Wall\"", "L(\"SubPatch.A.IsWall\") = .False.",
        "L(\"Lid.Moving\") = .True.", "V(\"g\") = vec(0,0,-9.81)", "V(\"d\") = vec(1,0,0)",
        "!--- Расширенные операторы ---", "X(\"q\") = 1"},
       {}},
      {"user variables: internal, a formula, points by word and by number, other keys kept",
       "[User Variables]\nUsed(T1, T2, Heat)\nused(Flux)\nCalc(\"Heat\") = MyTable(TG, 0, 1, 10, "
       "2)\n"
       "EntryCalc(\"T2\") = setOf(CU_SAVE)\nEntryCalc(\"heat\") = setof(0, 6)\n"
       "Phase(\"Heat\") = 5\nCalc(\"Nobody\") = 1\nEntryCalc(\"Flux\") = 5\n",
       {},
       {},
       {"used(T1,T2,Heat,Flux)", "EntryCalc(\"T2\") = setOf(CU_Save)",
        "Calc(\"Heat\") = MyTable(TG, 0, 1, 10, 2)",
        "EntryCalc(\"Heat\") = setOf(CU_Init,CU_Report)", "!--- Расширенные операторы ---",
        "Phase(\"Heat\") = 5", "Calc(\"Nobody\") = 1", "EntryCalc(\"Flux\") = 5"}},
      {"user variables: a member that is no point keeps the statement; a formula equal to the "
       "default is written",
       "[User Variables]\nUsed(A, B)\nEntryCalc(\"A\") = setof(1, 8)\nCalc(\"B\") = 0.0\n"
       "EntryCalc(\"B\") = SETOF(cu_fve, 2)\n",
       {},
       {},
       {"used(A,B)", "Calc(\"B\") = 0.0", "EntryCalc(\"B\") = setOf(CU_AfterSweep,CU_FVE)",
        "!--- Расширенные операторы ---", "EntryCalc(\"A\") = setof(1, 8)"}},
  };
  for (const auto& c : cases) {
    UserData u(c.text);
    EXPECT_EQ(u.Events(), c.events) << c.name;
    EXPECT_EQ(u.Special(), c.special) << c.name;
    EXPECT_EQ(u.Users(u.vars), c.vars) << c.name;
    // Reading a case is no edit, even where statements come out respelled.
    EXPECT_FALSE(u.m.State.ProjectChanged) << c.name;
    // Formulas that fail, such as 1 +* 2, are kept without an error box here.
    EXPECT_TRUE(u.m.Notifier.Errors.empty()) << c.name;
  }
}

TEST(UserSections, TheValuesRead) {
  UserData u(
      "[Macro Variables]\nmacro(x)\nx = 2\n[User Event]\nOnStop = nil\nOnReport = "
      "Virtual(Rep1)\nOnInit = Exter(f)\n[Special Data]\nR(\"a\") = 2*(x+1)\nR(\"b\") = y\n"
      "I(\"n\") = 2.5\nV(\"g\") = vec(0, 0, -x)\nL(\"w\") = maybe\n[User Scalars]\nUsed(Age)\n"
      "Calc(\"Age\") = 2 * 3\nEntryCalc(\"Age\") = setof(CU_BeforeTime)\n");
  EXPECT_EQ(u.events.Handlers[1], "nil");  // OnInit: not taken
  // Only the routine's name is stored; the writer puts Virtual( ) around it again.
  EXPECT_EQ(u.events.Handlers[6], "Rep1");
  EXPECT_EQ(u.events.Handlers[8], "nil");
  // The macro x is 2, so 2*(x+1) gives 6, while the text stays the formula for writing.
  EXPECT_FLOAT_EQ(u.r.GetItem(0).RealValue.Value, 6.0f);
  EXPECT_EQ(u.r.GetItem(0).RealValue.Text, "2*(x+1)");
  // a text that does not evaluate is kept, the value 0
  EXPECT_TRUE(u.r.GetItem(1).RealValue.Kept);
  EXPECT_EQ(u.r.GetItem(1).RealValue.Text, "y");
  EXPECT_EQ(u.i.GetItem(0).IntValue.Value, 2);  // halves to even, as the macros
  // Each component of a vector is a formula of its own: -x gives -2.
  EXPECT_FLOAT_EQ(u.v.GetItem(0).VZ.Value, -2.0f);
  // A word that is no logical value stays as the text and is written back as it was.
  EXPECT_EQ(u.l.GetItem(0).LogicalValue.Text, "maybe");
  ASSERT_EQ(u.scalars.Count(), 1);
  // The Calc statement is what makes a variable or scalar not internal.
  EXPECT_FALSE(u.scalars.GetItem(0).IsInternal);
  EXPECT_EQ(u.scalars.GetItem(0).EntryText(), "CU_BeforeTime");
  // The formula keeps its inner blanks, while the used and EntryCalc lines are built anew.
  EXPECT_EQ(u.Users(u.scalars), (Lines{"used(Age)", "Calc(\"Age\") = 2 * 3",
                                       "EntryCalc(\"Age\") = setOf(CU_BeforeTime)"}));
  // The vector is put together from its three component texts, so the blanks after the commas are
  // gone but -x remains a formula.
  EXPECT_EQ(u.Special(), (Lines{"R(\"a\") = 2*(x+1)", "R(\"b\") = y", "I(\"n\") = 2.5",
                                "L(\"w\") = maybe", "V(\"g\") = vec(0,0,-x)"}));
}

TEST(UserSections, TwelveNamesOfEightCharactersDeclaredOnTwoLines) {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  cw::TAUSERS vars(m.State, &vf);
  // Counting from 10 gives every name the same eight characters. The false is the loader's way of
  // adding, which does not mark the case as changed.
  for (int k = 0; k < 12; ++k) vars.Add("Field_" + std::to_string(10 + k), false);
  EXPECT_FALSE(m.State.ProjectChanged);
  Lines out;
  vars.WriteTo(out);
  // Seven names make a line of 68 characters: 5 for "used(", 56 for the names, 6 commas and the
  // bracket. An eighth would make 77, so it starts a second statement. Each line is a complete
  // used( ), which the reader joins again.
  EXPECT_EQ(out, (Lines{"used(Field_10,Field_11,Field_12,Field_13,Field_14,Field_15,Field_16)",
                        "used(Field_17,Field_18,Field_19,Field_20,Field_21)"}));
}

TEST(SpecialData, ListOperationsAndRows) {
  UserData u(
      "[Special Data]\nV(\"g\") = 0, 0, -9.81\nL(\"on\") = T\nC(\"t\") = \"a b\"\nR(\"r\") = "
      "1.5\n");
  // Binding fills the view at once. The same view is bound to four lists in turn and shows the
  // rows of the latest; r comes last because the operations below work on it.
  u.v.SetListView(&u.view);
  EXPECT_EQ(u.view.Rows[0].Caption, "g");
  // A row shows the vector in brackets without the word vec, which belongs to the written
  // statement only.
  EXPECT_EQ(u.view.Rows[0].SubItems, (Lines{"(0,0,-9.81)"}));
  u.l.SetListView(&u.view);
  EXPECT_EQ(u.view.Rows[0].SubItems, (Lines{".True."}));
  u.c.SetListView(&u.view);
  EXPECT_EQ(u.view.Rows[0].SubItems, (Lines{"a b"}));
  u.r.SetListView(&u.view);
  EXPECT_EQ(u.view.Rows[0].SubItems, (Lines{"1.5"}));

  // Add returns the index of the new item and selects its row; true marks the case as changed. A
  // new real starts as 0.
  EXPECT_EQ(u.r.Add("s", true), 1);
  EXPECT_TRUE(u.m.State.ProjectChanged);
  EXPECT_EQ(u.view.Captions(), (Lines{"r", "s"}));
  EXPECT_EQ(u.view.SelectedIndex(), 1);
  EXPECT_EQ(u.view.Rows[1].SubItems, (Lines{"0"}));
  // the loader's false leaves a change made before as it was
  u.r.Add("t", false);
  EXPECT_TRUE(u.m.State.ProjectChanged);
  // Names are found without letter case: "S" finds the item "s".
  EXPECT_EQ(u.r.IndexOf("S"), 1);

  u.m.State.ProjectChanged = false;
  // A rename that differs in letter case only does not count as a change of the case.
  u.r.Rename(1, "S");
  EXPECT_FALSE(u.m.State.ProjectChanged);
  u.r.Rename(1, "speed");
  EXPECT_TRUE(u.m.State.ProjectChanged);
  EXPECT_EQ(u.r.GetName(1), "speed");
  // The text is set on the item itself, past the list, so UpdateItem is called to bring its row up
  // to date.
  u.r.GetItem(1).RealValue.SetText("4");
  u.r.UpdateItem(1);
  EXPECT_EQ(u.view.Rows[1].SubItems, (Lines{"4"}));

  u.view.Select(0);
  u.r.DeleteSelected();
  EXPECT_EQ(u.view.Captions(), (Lines{"speed", "t"}));
  // After the deletion R("t") and C("t") stand side by side: a name belongs to one kind's list,
  // and the kinds do not clash.
  EXPECT_EQ(u.Special(), (Lines{"R(\"speed\") = 4", "R(\"t\") = 0", "C(\"t\") = \"a b\"",
                                "L(\"on\") = .True.", "V(\"g\") = vec(0,0,-9.81)"}));
}

TEST(UserVariables, ListOperationsAndRows) {
  UserData u(
      "[User Variables]\nUsed(T1, Heat, Last)\nCalc(\"Heat\") = myForm(TG*2)\n"
      "EntryCalc(\"Heat\") = setOf(CU_Init, CU_Report)\n");
  u.vars.SetListView(&u.view);
  ASSERT_EQ(u.view.Rows.size(), 3u);
  // A variable without Calc shows a caption in place of a formula, and without EntryCalc it has
  // the default point CU_Report.
  EXPECT_EQ(u.view.Rows[0].SubItems, (Lines{"<внутренняя переменная>", "CU_Report"}));
  EXPECT_EQ(u.view.Rows[1].SubItems, (Lines{"myForm(TG*2)", "CU_Init,CU_Report"}));

  // the last row moved down: the order stays, the case is changed
  u.view.Select(2);
  u.vars.MoveItem(1);
  EXPECT_TRUE(u.m.State.ProjectChanged);
  EXPECT_EQ(u.view.Captions(), (Lines{"T1", "Heat", "Last"}));
  // nothing selected: nothing changes
  u.m.State.ProjectChanged = false;
  u.view.Selected.assign(3, false);
  u.vars.MoveItem(-1);
  EXPECT_FALSE(u.m.State.ProjectChanged);
  // up from the middle
  u.view.Select(1);
  // The argument is the direction, -1 up and 1 down. The move changes the list itself, not just
  // the rows, and the selection follows the moved item.
  u.vars.MoveItem(-1);
  EXPECT_EQ(u.view.Captions(), (Lines{"Heat", "T1", "Last"}));
  EXPECT_EQ(u.vars.GetName(0), "Heat");
  EXPECT_EQ(u.view.SelectedIndex(), 0);
  u.vars.MoveItem(1);
  EXPECT_EQ(u.vars.GetName(1), "Heat");
  EXPECT_EQ(u.view.SelectedIndex(), 1);

  // a duplicate keeps the formula and the points, its own from then on
  EXPECT_EQ(u.vars.Duplicate(1), 3);
  EXPECT_EQ(u.view.Rows[3].Caption, "Heat");
  EXPECT_EQ(u.view.Rows[3].SubItems, (Lines{"myForm(TG*2)", "CU_Init,CU_Report"}));
  // Element 0 is CU_Init. Clearing it in the copy must leave the source's set alone.
  u.vars.GetItem(3).CU[0] = false;
  EXPECT_TRUE(u.vars.GetItem(1).CU[0]);
  u.vars.Rename(3, "Heat2");
  u.vars.UpdateItem(3);
  EXPECT_EQ(u.view.Rows[3].Caption, "Heat2");
  // no point at all: no EntryCalc line (casebuild reports then)
  u.vars.GetItem(3).CU.fill(false);
  EXPECT_EQ(u.vars.GetItem(3).EntryText(), "");

  EXPECT_EQ(u.vars.Add("New", true), 4);
  EXPECT_EQ(u.view.SelectedIndex(), 4);
  u.view.Select(0);
  u.vars.DeleteSelected();
  // T1 was deleted as row 0. Heat2 has its formula but no EntryCalc line, since all its points
  // were cleared, and New, still internal, appears in used( ) only.
  EXPECT_EQ(u.Users(u.vars), (Lines{"used(Heat,Last,Heat2,New)", "Calc(\"Heat\") = myForm(TG*2)",
                                    "EntryCalc(\"Heat\") = setOf(CU_Init,CU_Report)",
                                    "Calc(\"Heat2\") = myForm(TG*2)"}));
}

// casebuild reads the points written as words as their numbers, the word CU_Save too.
TEST(UserVariables, PointWordsCompileAsTheirNumbers) {
  cbtest::Sandbox sb("cw_entrycalc");
  // Compiles a case in which only the EntryCalc text varies and returns the compiled [USER
  // VARIABLES] section, so that any difference comes from the points.
  const auto kid = [&](const std::string& entry) {
    return cbtest::section(
        cbtest::compileok(sb, cbtest::kfile({.uservars = "Used(T)\nCalc(\"T\") = 1\n"
                                                         "EntryCalc(\"T\") = " +
                                                         entry + "\n"})),
        "[USER VARIABLES]");
  };
  const Lines numbers = kid("setof(0, 6)");
  // Without this check two empty sections would compare equal and prove nothing.
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(kid("setOf(CU_Init,CU_Report)"), numbers);
  EXPECT_EQ(kid("setOf(CU_Save)"), kid("setof(5)"));
  // Shows that the compiled section does depend on the points, which gives the equalities above
  // their meaning.
  EXPECT_NE(kid("setof(5)"), numbers);
}

}  // namespace
