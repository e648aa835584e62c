// The boundary conditions and sources of the case model: the sections read and written back
// (one entry per key, the type from the coefficient, what no reader takes after the marker),
// the entry operations the dialogs use and the list operations through the fake list view.
#include "gui/preproc/model/TASources.h"

#include <gtest/gtest.h>

#include "model_test.h"

namespace {

using cwtest::Lines;

struct Conditions {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  cw::TASOURCES list;
  cw::testing::FakeList view;
  // The list is built on the model's state before any text is open; Open then supplies the file
  // that Read goes through. The kind decides which of the two sections is read.
  Conditions(const std::string& text, int kind) : list(m.State, m.Macros, &vf, kind) {
    m.Open(text);
    list.Read(m.File);
  }
  Lines Written() {
    Lines out;
    list.WriteTo(out);
    return out;
  }
};

// An entry as the test sees it: patch, variable, type identifier, coefficient and value texts.
struct Entry {
  // Coefficient and value are compared as texts, so 0 and 0.0 count as different. An entry without
  // a patch has "*" here, and the type "*" means linearised.
  std::string patch, variable, type, coef, val;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this operator through the namespace of Entry and uses it to print entries when
// a comparison fails.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << e.patch << "|" << e.variable << "|" << e.type << "|" << e.coef << "|" << e.val;
}

std::vector<Entry> EntriesOf(cw::TASOURCES& list) {
  std::vector<Entry> out;
  for (int i = 0; i < list.Count(); ++i) {
    std::string p, v;
    // The names come from the list and the rest from the entry, as a source does not give its own
    // key here.
    list.GetNames(i, p, v);
    const cw::TASOURCE& s = list.GetItem(i);
    out.push_back({p, v, s.SrcType.GetIdent(), s.Coef.Text, s.Val.Text});
  }
  return out;
}

TEST(TASOURCES, ReadsAndWritesTheSections) {
  const int src = cw::kSourcesKind, bc = cw::kBoundaryKind;
  const struct {
    const char* name;
    int kind;
    std::string body;
    // COEF, TYPE and VAL statements of one key meet in one entry, whatever their letter case. A
    // missing coefficient gets 0.0, and a lone value makes a linearised source but a boundary
    // condition of type none.
    std::vector<Entry> entries;
    // The type picks the keyword, not the statement that was read: "*" gives COEF, a named type
    // gives TYPE, none gives nothing. So COEF("Lid.UGX") = BC_FIXVAL returns as TYPE, while the
    // same text in a source, where it names no type, is written as COEF.
    Lines written;
  } cases[] = {
      {"a value alone: every patch, linearised, the coefficient's default text",
       src,
       "VAL(\"U\") = 2\n",
       {{"*", "U", "*", "0.0", "2"}},
       {"COEF(\"U\") = 0.0", "VAL(\"U\") = 2"}},
      {"a boundary coefficient is never of type none",
       bc,
       "COEF(\"w.T\") = 100\nVAL(\"w.T\") = 20\n",
       {{"w", "T", "*", "100", "20"}},
       {"COEF(\"w.T\") = 100", "VAL(\"w.T\") = 20"}},
      {"a number as coefficient keeps its text",
       bc,
       "COEF(\"w.T\") = -1.0E30\nVAL(\"w.T\") = 0\n",
       {{"w", "T", "*", "-1.0E30", "0"}},
       {"COEF(\"w.T\") = -1.0E30", "VAL(\"w.T\") = 0"}},
      {"a type",
       bc,
       "TYPE(\"INLET.U\") = BC_FIXVAL\nVAL(\"INLET.U\") = 1.5\n",
       {{"INLET", "U", "BC_FIXVAL", "BC_FIXVAL", "1.5"}},
       {"TYPE(\"INLET.U\") = BC_FIXVAL", "VAL(\"INLET.U\") = 1.5"}},
      {"the cavity's lid: a type given as COEF is written as TYPE",
       bc,
       "COEF(\"Lid.UGX\") = BC_FIXVAL\nVAL(\"Lid.UGX\") = Ulid\n",
       {{"Lid", "UGX", "BC_FIXVAL", "BC_FIXVAL", "Ulid"}},
       {"TYPE(\"Lid.UGX\") = BC_FIXVAL", "VAL(\"Lid.UGX\") = Ulid"}},
      {"names and both key parts in any letter case: one entry in the first statement's case",
       bc,
       "type(\"Inlet.U\") = bc_fixval\nVAL(\"INLET.u\") = 3\n",
       {{"Inlet", "U", "BC_FIXVAL", "bc_fixval", "3"}},
       {"TYPE(\"Inlet.U\") = bc_fixval", "VAL(\"Inlet.U\") = 3"}},
      {"a source type, and a value of a virtual function",
       src,
       "TYPE(\"Heater.TG\") = SR_FIXSOURCE\nVAL(\"Heater.TG\") = Virtual(Q)\n",
       {{"Heater", "TG", "SR_FIXSOURCE", "SR_FIXSOURCE", "Virtual(Q)"}},
       {"TYPE(\"Heater.TG\") = SR_FIXSOURCE", "VAL(\"Heater.TG\") = Virtual(Q)"}},
      {"a boundary type of a source names no source type: linearised",
       src,
       "TYPE(\"S.U\") = BC_FIXVAL\nVAL(\"S.U\") = 1\n",
       {{"S", "U", "*", "BC_FIXVAL", "1"}},
       {"COEF(\"S.U\") = BC_FIXVAL", "VAL(\"S.U\") = 1"}},
      {"the variable follows the last dot",
       bc,
       "TYPE(\"a.b.U\") = BC_FIXFLUX\nVAL(\"a.b.U\") = 4\n",
       {{"a.b", "U", "BC_FIXFLUX", "BC_FIXFLUX", "4"}},
       {"TYPE(\"a.b.U\") = BC_FIXFLUX", "VAL(\"a.b.U\") = 4"}},
      {"a boundary value alone is of type none: nothing written",
       bc,
       "VAL(\"w.T\") = 5\n",
       {{"w", "T", "none", "0.0", "5"}},
       {}},
      {"another name comes back after the marker; an erroneous statement is dropped",
       src,
       "DH(\"P.U\") = 0.1\nVAL(\"U\") = 2\nVAL(\"T\") = (1\n",
       {{"*", "U", "*", "0.0", "2"}},
       {"COEF(\"U\") = 0.0", "VAL(\"U\") = 2", "!--- Расширенные операторы ---",
        "DH(\"P.U\") = 0.1"}},
  };
  for (const auto& c : cases) {
    const std::string title = c.kind == bc ? "[Boundary Conditions]\n" : "[Sources]\n";
    // The section under test stands between two others. Were reading to run on past its end, the Z
    // of [Other] would show up as an extra entry.
    Conditions s("[Main]\n" + title + c.body + "[Other]\nVAL(\"Z\") = 1\n", c.kind);
    EXPECT_EQ(EntriesOf(s.list), c.entries) << c.name;
    EXPECT_EQ(s.Written(), c.written) << c.name;
    EXPECT_FALSE(s.m.State.ProjectChanged) << c.name;
    // Holds for the row with the erroneous statement too: it is dropped without a message to the
    // notifier.
    EXPECT_TRUE(s.m.Notifier.Errors.empty()) << c.name;
  }
}

TEST(TASOURCE, TypeCoefficientAndReset) {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  // The last argument makes a boundary condition or a source, and with it the starting type, the
  // type list and the presets of the value.
  cw::TASOURCE bc(m.State, m.Macros, &vf, true), src(m.State, m.Macros, &vf, false);
  EXPECT_EQ(bc.SrcType.GetIdent(), "none");
  EXPECT_EQ(bc.SrcType.GetCaption(), "ГУ по УМОЛЧАНИЮ");
  EXPECT_EQ(src.SrcType.GetIdent(), "*");
  EXPECT_EQ(src.SrcType.Captions.size(), 6u);
  EXPECT_EQ(bc.Val.PresetIdents, (Lines{"BC_SAME", "BC_PIG"}));
  EXPECT_EQ(bc.Val.PresetCaptions, (Lines{"Приграничное Значение", "PIG генератор"}));
  EXPECT_EQ(src.Val.PresetIdents, (Lines{"BC_SAME"}));
  EXPECT_EQ(src.Val.PresetCaptions, (Lines{"Значение в КО"}));

  bc.SrcType.SetByIdent("BC_OUTPRESS");
  // TypeToCoef carries the chosen type into the coefficient's text. The linearised type has no
  // identifier to put there, so further down the coefficient becomes 0 in place of BC_OUTPRESS.
  bc.TypeToCoef();
  EXPECT_EQ(bc.Coef.Text, "BC_OUTPRESS");
  EXPECT_EQ(bc.SrcType.GetCaption(), "(PF): фиксированное давление на ВЫХОДЕ");
  bc.SrcType.SetByIdent("*");
  bc.TypeToCoef();
  EXPECT_EQ(bc.Coef.Text, "0");

  cw::TASOURCE copy(m.State, m.Macros, &vf, true);
  bc.Val.SetConst("7");
  // The two differ in type as well as in value at this point: the copy is still none, bc is
  // linearised with the value 7.
  EXPECT_TRUE(copy.Differs(bc));
  copy.Assign(bc);
  EXPECT_FALSE(copy.Differs(bc));
  EXPECT_EQ(copy.SrcType.GetIdent(), "*");
  // texts compare exactly
  copy.Val.SetConst("7.0");
  EXPECT_TRUE(copy.Differs(bc));
  copy.Val.SetConst("7");
  // The value is set back to 7 first, so the coefficient is the sole difference left: 0 against
  // 0.0, equal as numbers but not as texts.
  copy.Coef.SetConst("0.0");
  EXPECT_TRUE(copy.Differs(bc));

  // Reset returns to the type of the entry's own kind, none for a boundary condition and "*" for a
  // source, with both texts at 0.
  bc.Reset();
  EXPECT_EQ(bc.SrcType.GetIdent(), "none");
  EXPECT_EQ(bc.Coef.Text, "0");
  EXPECT_EQ(bc.Val.Text, "0");
  src.SrcType.SetByIdent("SR_FIXPRESS");
  src.Reset();
  EXPECT_EQ(src.SrcType.GetIdent(), "*");
  Lines out;
  // The patch "*" is left out of the key, which is therefore written as PF alone; a reset source
  // still writes both its lines.
  src.WriteTo("*", "PF", out);
  EXPECT_EQ(out, (Lines{"COEF(\"PF\") = 0", "VAL(\"PF\") = 0"}));
}

TEST(TASOURCES, ListOperationsThroughTheView) {
  Conditions s(
      "[Boundary Conditions]\nTYPE(\"In.U\") = BC_FIXVAL\nVAL(\"In.U\") = 1\n"
      "COEF(\"w.T\") = 10\nVAL(\"w.T\") = 300\n",
      cw::kBoundaryKind);
  // Attaching the view fills it from the entries already read. A row shows the variable as its
  // caption, then the patch, the type's caption, the coefficient and the value.
  s.list.SetListView(&s.view);
  ASSERT_EQ(s.view.Rows.size(), 2u);
  EXPECT_EQ(s.view.Rows[0].Caption, "U");
  EXPECT_EQ(s.view.Rows[0].SubItems, (Lines{"In", "Значение Фb", "BC_FIXVAL", "1"}));
  EXPECT_EQ(s.view.Rows[1].SubItems, (Lines{"w", "Линеаризация Jb=Coef*(Val-Фb)", "10", "300"}));
  EXPECT_EQ(s.list.Find("in", "u"), &s.list.GetItem(0));
  EXPECT_EQ(s.list.Find("in", "T"), nullptr);
  EXPECT_EQ(s.list.IndexOf("W", "t"), 1);

  // a new entry has the list's defaults, its row selected
  EXPECT_EQ(s.list.Add("Out", "PF"), 2);
  EXPECT_TRUE(s.m.State.ProjectChanged);
  EXPECT_EQ(s.view.Rows[2].SubItems, (Lines{"Out", "ГУ по УМОЛЧАНИЮ", "0.0", "0.0"}));
  EXPECT_EQ(s.view.SelectedIndex(), 2);

  // a duplicate of the first: same key, its own values
  s.m.State.ProjectChanged = false;
  // The duplicate goes to the end of the list, not next to its original, and its index is
  // returned.
  EXPECT_EQ(s.list.Duplicate(0), 3);
  EXPECT_TRUE(s.m.State.ProjectChanged);
  EXPECT_EQ(s.view.Captions(), (Lines{"U", "T", "PF", "U"}));
  EXPECT_EQ(s.view.SelectedIndex(), 3);
  s.list.GetItem(3).Val.SetConst("2");
  EXPECT_EQ(s.list.GetItem(0).Val.Text, "1");
  // Carries the value changed directly in the entry over to its row.
  s.list.UpdateItem(3);
  EXPECT_EQ(s.view.Rows[3].SubItems.back(), "2");
  // Find takes the first of two equal keys
  EXPECT_EQ(s.list.Find("In", "U"), &s.list.GetItem(0));

  // a rename in letter case alone changes nothing
  s.m.State.ProjectChanged = false;
  s.list.Rename(1, "W", "t");
  EXPECT_FALSE(s.m.State.ProjectChanged);
  // Patch and variable are compared separately and without regard to case: the patch changes to
  // Wall, while the variable, given as t, keeps its spelling T.
  s.list.Rename(1, "Wall", "t");
  EXPECT_TRUE(s.m.State.ProjectChanged);
  std::string p, v;
  s.list.GetNames(1, p, v);
  EXPECT_EQ(p + "." + v, "Wall.T");

  // delete acts on exactly one selected row
  s.view.Selected = {true, false, true, false};
  s.list.DeleteSelected();
  EXPECT_EQ(s.list.Count(), 4);
  s.view.Select(1);
  s.list.DeleteSelected();
  EXPECT_EQ(s.view.Captions(), (Lines{"U", "PF", "U"}));
  EXPECT_EQ(s.list.Count(), 3);
  // Of the two entries with the key In.U the first goes. The one left is the duplicate, recognised
  // by its value 2.
  s.list.Delete("in", "U");
  EXPECT_EQ(s.list.Count(), 2);
  EXPECT_EQ(s.list.GetItem(1).Val.Text, "2");

  // a copy for the boundary dialog: a boundary condition, no row
  const int before = static_cast<int>(s.view.Rows.size());
  // Unlike Add and Duplicate, AddCopy leaves the view alone, so afterwards the list holds an entry
  // that has no row.
  const int i = s.list.AddCopy("Top", "U", s.list.GetItem(1));
  EXPECT_TRUE(s.list.GetItem(i).IsBoundary);
  EXPECT_FALSE(s.list.GetItem(i).Differs(s.list.GetItem(1)));
  EXPECT_EQ(static_cast<int>(s.view.Rows.size()), before);

  // the entry of type none writes nothing
  EXPECT_EQ(s.Written(), (Lines{"TYPE(\"In.U\") = BC_FIXVAL", "VAL(\"In.U\") = 2",
                                "TYPE(\"Top.U\") = BC_FIXVAL", "VAL(\"Top.U\") = 2"}));
}

}  // namespace
