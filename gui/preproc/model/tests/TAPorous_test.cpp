// Porous zones, properties and vector variables of the case model: the sections read and
// written back (what no reader takes after the marker), the zones following the porous
// patches with the question before one is deleted, the parameters of the zone dialog, and the
// list operations through the fake list view.
#include "gui/preproc/model/TAPorous.h"

#include <gtest/gtest.h>

#include "model_test.h"

namespace {

using cwtest::Lines;

// The patches, porous zones, properties and vectors of a K-file text, read in the case's order.
struct Sections {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  // Must be declared before porous, which takes a reference to it, and after m, whose state and
  // macros it uses.
  cw::TAVPatches patches{m.State, m.Macros, cwtest::StageDir(), nullptr};
  cw::TAPOROUSES porous{m.State, m.Macros, patches, &vf};
  cw::TAPROPS props{m.State, m.Macros, &vf};
  cw::TAUVECTORS vectors{m.State};
  cw::testing::FakeList view;

  // The patches are read before the porous section because zones come from them: a statement for a
  // zone that no patch names is not attached to one but kept as text. Macros are loaded by Open
  // before any section needs them.
  explicit Sections(const std::string& text) {
    m.Open(text);
    patches.Read(m.File);
    props.Read(m.File);
    porous.Read(m.File);
    vectors.Read(m.File);
  }
  // Works for zones, properties and vectors alike, since each has a WriteTo that fills a list of
  // lines.
  template <class List>
  static Lines Written(List& list) {
    Lines out;
    list.WriteTo(out);
    return out;
  }
  Lines Zones() const {
    Lines z;
    for (int i = 0; i < porous.Count(); ++i) z.push_back(porous.GetName(i));
    return z;
  }
};

// [Patches] with a porous patch of the material and zone given, and one of Water.
std::string PorousPatches(const std::string& material, const std::string& zone) {
  // B1 is the porous patch, with the material and the zone as its last two arguments; F gives no
  // zone. The text ends after a full line with no new header, so a caller can append more patches
  // before starting the next section.
  return "[Patches]\nBox = Domain(10, Water)\nB1 = PATCH(B1, 9, 0, 0, 0, 1, 1, 1, " + material +
         ", " + zone + ")\nF = PATCH(F, 10, 0, 0, 0, 1, 1, 1, Water)\n";
}

// Zones exist only through porous patches, so Param("Gone.K") is kept after the marker while the
// settings of Z1 are taken. Each zone is written in a fixed order: MassMode, L2Model, InterFace,
// then its parameters in the order read. L2Model is written only when the material begins with *:
// the Steel zone Z loses its tbVapor, and Y, of material *Mix, keeps even nil.
TEST(CaseSections, PorousPropertiesAndVectorsReadAndWrittenBack) {
  const struct {
    const char* name;
    // Needs only the sections a case is about; the lists of absent sections stay empty and write
    // nothing.
    std::string text;
    // Among the properties, IsUseDB = Yes comes back as .True. and DelTMIN moves behind P0 and T0.
    // Among the vectors, both accepted forms are written as VECTOR, a third component that is not
    // given becomes none, and an unknown form such as Vel follows the marker unchanged.
    Lines zones, porous, props, vectors;
  } cases[] = {
      {"no porous patch: no zone, an empty section writes nothing",
       "[Patches]\nBox = Domain(10, Water)\n[Porous Models]\n[Properties]\n",
       {},
       {},
       {},
       {}},
      {"no porous patch: the statements come back after the marker",
       "[Patches]\nBox = Domain(10, Water)\n[Porous Models]\nMassMode(\"Z\") = 1\n",
       {},
       {"!--- Расширенные операторы ---", "MassMode(\"Z\") = 1"},
       {},
       {}},
      {"a zone of a * material keeps L2Model; parameters in order; a zone without patch kept",
       PorousPatches("*", "Z1") +
           "[Porous Models]\nL2Model(\"Z1\") = tbVapor\nParam(\"Z1.Kx\") = 1e6\n"
           "massmode(\"z1\") = msDEFAULT\nParam(\"Z1.Ky\") = 1e6\nInterFace(\"Z1\") = "
           "Internal(Shell)\nParam(\"Gone.K\") = 1\nParam(\"Z1\") = 2\nColour(\"Z1\") = 3\n",
       {"Z1"},
       {"MassMode(\"Z1\") = msDEFAULT", "L2Model(\"Z1\") = tbVapor",
        "InterFace(\"Z1\") = Internal(Shell)", "Param(\"Z1.Kx\") = 1e6", "Param(\"Z1.Ky\") = 1e6",
        "!--- Расширенные операторы ---", "Param(\"Gone.K\") = 1", "Param(\"Z1\") = 2",
        "Colour(\"Z1\") = 3"},
       {},
       {}},
      {"another material: L2Model read and not written; nil stays for a * zone",
       PorousPatches("Steel", "Z") + "B2 = PATCH(B2, 9, 0, 0, 0, 1, 1, 1, *Mix, Y)\n" +
           "[Porous Models]\nL2Model(\"Z\") = tbVapor\nL2Model(\"Y\") = nil\n"
           "MassMode(\"Y\") = 2.5\nParam(\"Y.Pitch\") = MAX(1, 2)\n",
       {"Z", "Y"},
       {"MassMode(\"Y\") = 2.5", "L2Model(\"Y\") = nil", "Param(\"Y.Pitch\") = MAX(1, 2)"},
       {},
       {}},
      {"properties: the first statement of a key taken, a later one kept after the marker (the "
       "last still wins in casebuild); numbers kept",
       "[Properties]\nPROP(\"Water.Dens\") = 998\nIsUseDB = Yes\nprop(\"water.dens\") = 1000\n"
       "Prop(water) = 1\nDelTMIN = 2000\nP0 = 101325\nT0 = 20\nPROP(\"Steel.Dens.x\") = 7800\n"
       "Other = 1\n",
       {},
       {},
       {"IsUseDB = .True.", "P0 = 101325", "T0 = 20", "DelTMIN = 2000",
        "PROP(\"Water.Dens\") = 998", "PROP(\"Steel.Dens.x\") = 7800",
        "!--- Расширенные операторы ---", "prop(\"water.dens\") = 1000", "Prop(water) = 1",
        "Other = 1"},
       {}},
      {"properties at their defaults write nothing",
       "[Properties]\nIsUseDB = .f.\nP0 = 0\nDelTMIN = 1\n",
       {},
       {},
       {},
       {}},
      {"vectors of casebuild's form and of the written one, missing components none",
       "[Vector Variables]\nFlow = Vect(Flow, UGX, UGY, 0)\nVECTOR(\"V2\",UGX,UGY)\n"
       "VECTOR(\"V2\", a, b, c)\nW = Vel(a, b, c)\n",
       {},
       {},
       {},
       {"VECTOR(\"Flow\",UGX,UGY,0)", "VECTOR(\"V2\",UGX,UGY,none)", "VECTOR(\"V2\",a,b,c)",
        "!--- Расширенные операторы ---", "W = Vel(a, b, c)"}},
  };
  for (const auto& c : cases) {
    Sections s(c.text);
    EXPECT_EQ(s.Zones(), c.zones) << c.name;
    EXPECT_EQ(Sections::Written(s.porous), c.porous) << c.name;
    EXPECT_EQ(Sections::Written(s.props), c.props) << c.name;
    EXPECT_EQ(Sections::Written(s.vectors), c.vectors) << c.name;
    // Reading alone must not mark the case as changed, report an error or ask a question, not even
    // for zones without a patch.
    EXPECT_FALSE(s.m.State.ProjectChanged) << c.name;
    EXPECT_TRUE(s.m.Notifier.Errors.empty()) << c.name;
    EXPECT_TRUE(s.m.Notifier.Questions.empty()) << c.name;
  }
}

TEST(TAPROPS, ValuesOfFailingNumbersAndTheDialog) {
  Sections s(
      "[Macro Variables]\nmacro(p)\np = 2\n[Properties]\nDelTMIN = 2000\nT0 = q\nP0 = p*3\n");
  // 2000 is refused as a value, so the number falls back to the default 1 while the text is kept
  // for writing. In the same way T0 = q gives 0 because no macro q exists, and P0 = p*3 gives 2*3
  // = 6.
  EXPECT_FLOAT_EQ(s.props.DelTMIN.Value, 1.0f);
  EXPECT_EQ(s.props.DelTMIN.Text, "2000");
  EXPECT_FLOAT_EQ(s.props.T0.Value, 0.0f);
  EXPECT_FLOAT_EQ(s.props.P0.Value, 6.0f);

  // a value set in the dialog of a case without the statement is written
  Sections d("[Properties]\n");
  cw::testing::FakeEdit edit;
  // Ties the edit field to the property, so that typing and leaving the field stores the text and
  // marks the project changed.
  d.props.P0.SetEdit(&edit);
  edit.TypeAndLeave("101325");
  EXPECT_TRUE(d.m.State.ProjectChanged);
  // The other properties are still at their defaults and are left out.
  EXPECT_EQ(Sections::Written(d.props), (Lines{"P0 = 101325"}));
}

TEST(TAPROPS, ListOperationsWithTheMaterialFilter) {
  Sections s(
      "[Properties]\nPROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n"
      "PROP(\"water.Visc\") = 1e-6\n");
  // The filter compares materials without letter case, so both Water and water are shown.
  s.props.SetListView(&s.view, "WATER");
  EXPECT_EQ(s.view.Captions(), (Lines{"Dens", "Visc"}));
  // The caption is the property's name; the material keeps the spelling of its own statement.
  EXPECT_EQ(s.view.Rows[1].SubItems, (Lines{"water", "1e-6"}));
  s.props.SetListView(&s.view, "*");
  EXPECT_EQ(s.view.Captions(), (Lines{"Dens", "Dens", "Visc"}));

  s.props.SetListView(&s.view, "Water");
  // Returns the index in the whole list, 3, although the new row is number 2 in the filtered view.
  // UpdateItem below therefore takes both, the row first and then the item.
  EXPECT_EQ(s.props.Add("Water", "Cp"), 3);
  EXPECT_TRUE(s.m.State.ProjectChanged);
  EXPECT_EQ(s.view.Captions(), (Lines{"Dens", "Visc", "Cp"}));
  EXPECT_EQ(s.view.SelectedIndex(), 2);
  s.props.GetItem(3).Value.SetConst("4200");
  s.props.UpdateItem(2, 3);
  EXPECT_EQ(s.view.Rows[2].SubItems, (Lines{"Water", "4200"}));

  // the row's own statement goes, also when the filter hides others before it
  s.view.Select(1);
  // Row 1 of the filtered view is water.Visc, item 2 of the list. Using the row number as an index
  // would have removed Steel.Dens instead.
  s.props.DeleteSelected();
  EXPECT_EQ(s.view.Captions(), (Lines{"Dens", "Cp"}));
  EXPECT_EQ(s.props.IndexOf("water", "visc"), -1);
  s.view.Select(1);
  s.props.DeleteSelected();
  // Cp went as well, which leaves Water.Dens and Steel.Dens for the next step.
  EXPECT_EQ(s.props.Count(), 2);

  // of two statements of one key, the selected row's goes
  s.props.SetListView(&s.view, "*");
  // Adds a second statement with the same key at index 2; the two can be told apart only by value
  // and position.
  s.props.Add("Steel", "Dens");
  s.props.GetItem(2).Value.SetConst("7900");
  s.view.Select(2);
  s.props.DeleteSelected();
  ASSERT_EQ(s.props.Count(), 2);
  // The older value 7800 survives, which shows that the deletion went by row; a search by key
  // would have found this one first.
  EXPECT_EQ(s.props.GetItem(1).Value.Text, "7800");

  s.m.State.ProjectChanged = false;
  // Differs from the present name in letter case only, so it does not count as a change.
  s.props.Rename(1, "STEEL", "dens");
  EXPECT_FALSE(s.m.State.ProjectChanged);
  s.props.Rename(1, "Steel", "Cp");
  EXPECT_TRUE(s.m.State.ProjectChanged);

  s.m.State.ProjectChanged = false;
  // An empty new name sets the flag but leaves the material as it was, since the next call still
  // finds WATER.
  s.props.RenameMaterial("water", "");
  EXPECT_TRUE(s.m.State.ProjectChanged);
  s.props.RenameMaterial("WATER", "Fluid");
  EXPECT_EQ(Sections::Written(s.props),
            (Lines{"PROP(\"Fluid.Dens\") = 1000", "PROP(\"Steel.Cp\") = 7800"}));
}

TEST(TAPOROUSES, ZonesFollowThePatches) {
  Sections s(PorousPatches("*", "Z1") + "B2 = PATCH(B2, 9, 0, 0, 0, 1, 1, 1, Steel, Z2)\n" +
             "B3 = PATCH(B3, 9, 0, 0, 0, 1, 1, 1, Steel, z1)\n" +
             "[Porous Models]\nParam(\"Z2.K\") = 5\nInterFace(\"Z2\") = Virtual(Pz)\n");
  // Three porous patches give two zones, because z1 of the third is Z1 again.
  EXPECT_EQ(s.Zones(), (Lines{"Z1", "Z2"}));
  // The * material of B1 decides this, and the later Steel patch of the same zone does not undo
  // it.
  EXPECT_TRUE(s.porous.GetItem(0).IsL2);
  EXPECT_FALSE(s.porous.GetItem(1).IsL2);
  s.porous.SetListView(&s.view);
  EXPECT_EQ(s.view.Rows[1].SubItems, (Lines{"Virtual(Pz)", "nil", "1", "msNONE"}));

  // the patches of Z2 and Z1 renamed: asked for both, Z2 kept, Z1 deleted; Z3 new
  ASSERT_EQ(s.patches.Count(), 4);  // B1, F, B2, B3
  // These edits go straight to the patches, and the zone list follows only at SyncWithPatches.
  // Patch 1 is F, which has no porous zone, so it is passed over. Z4 and z4 again name one zone.
  s.patches.GetPatch(0)->PorousZone.Text = "Z4";
  s.patches.GetPatch(2)->PorousZone.Text = "Z3";
  s.patches.GetPatch(3)->PorousZone.Text = "z4";
  // Answers are used in the order of the questions: yes for Z1, no for Z2.
  s.m.Notifier.Answers = {true, false};
  s.porous.SyncWithPatches(true);
  EXPECT_EQ(
      s.m.Notifier.Questions,
      (Lines{"Для пористой зоны \"Z1\" отсутствует патч!\nУдалить эту зону и ее настройки?",
             "Для пористой зоны \"Z2\" отсутствует патч!\nУдалить эту зону и ее настройки?"}));
  // Z1 is gone, Z2 moves to the front, and the new zones follow in patch order, Z4 from B1 before
  // Z3 from B2.
  EXPECT_EQ(s.Zones(), (Lines{"Z2", "Z4", "Z3"}));
  // The row of the deleted zone was removed, but the new zones are not in the view, so it has to
  // be filled again to show them.
  EXPECT_EQ(s.view.Captions(), (Lines{"Z2"}));
  EXPECT_TRUE(s.m.State.ProjectChanged);
  // The new zones take this from their patches: Z4 first appears with the * material and Z3 with
  // Steel.
  EXPECT_TRUE(s.porous.GetItem(1).IsL2);
  EXPECT_FALSE(s.porous.GetItem(2).IsL2);
  // the zone kept is written back like any other
  EXPECT_EQ(Sections::Written(s.porous),
            (Lines{"InterFace(\"Z2\") = Virtual(Pz)", "Param(\"Z2.K\") = 5"}));

  s.m.State.ProjectChanged = false;
  // There is no zone 5, so the call does nothing and the flag stays clear even though the second
  // argument asks for it.
  s.porous.Delete(5, true);
  EXPECT_FALSE(s.m.State.ProjectChanged);
  // With false the zone is deleted without marking the project as changed.
  s.porous.Delete(2, false);
  EXPECT_FALSE(s.m.State.ProjectChanged);
  EXPECT_EQ(s.Zones(), (Lines{"Z2", "Z4"}));
}

TEST(TAPOROUS, SetParamsTakesTheLinesUpToOneWithoutEquals) {
  cwtest::Model m;
  cw::TAVirtFunctions vf;
  cw::TAPOROUS z(m.State, m.Macros, &vf);
  // Filled beforehand to show that SetParams replaces the parameters instead of adding to them.
  z.ParamNames = {"Old"};
  z.ParamValues = {"1"};
  // The comment and the blank line are skipped and Kx is stored trimmed. Reading then stops at the
  // line without an equals sign, whose first 32 characters are returned for a message, so Ky is
  // never reached.
  EXPECT_EQ(
      z.SetParams({"! a comment", "", "  Kx = 5 ", "no equals sign in this line at all", "Ky = 1"}),
      "no equals sign in this line at a");
  // The parameters before the bad line have already replaced the old ones, so a failed call still
  // changes the zone.
  EXPECT_EQ(z.ParamNames, (Lines{"Kx"}));
  EXPECT_EQ(z.ParamValues, (Lines{"5"}));
  // An empty result means that all lines were taken. Only the first equals sign splits a line, so
  // B gets the value "x = 2".
  EXPECT_EQ(z.SetParams({"A=1", "B = x = 2", "   "}), "");
  EXPECT_EQ(z.ParamNames, (Lines{"A", "B"}));
  EXPECT_EQ(z.ParamValues, (Lines{"1", "x = 2"}));
}

TEST(TAUVECTORS, ListOperations) {
  Sections s("[Vector Variables]\nFlow = Vect(Flow, UGX, UGY, 0)\n");
  s.vectors.SetListView(&s.view);
  EXPECT_EQ(s.view.Rows[0].SubItems, (Lines{"UGX", "UGY", "0"}));
  // Returns the new index and selects the row; false leaves the flag alone, and the components
  // start as none.
  EXPECT_EQ(s.vectors.Add("Heat", false), 1);
  EXPECT_FALSE(s.m.State.ProjectChanged);
  EXPECT_EQ(s.view.Rows[1].SubItems, (Lines{"none", "none", "none"}));
  EXPECT_EQ(s.view.SelectedIndex(), 1);
  // The field is set directly, so UpdateItem is called to bring the row up to date.
  s.vectors.GetItem(1).VX = "TG";
  s.vectors.UpdateItem(1);
  EXPECT_EQ(s.view.Rows[1].SubItems.front(), "TG");
  // A change of letter case alone does not mark the project as changed; the new name Q below does.
  s.vectors.Rename(1, "HEAT");
  EXPECT_FALSE(s.m.State.ProjectChanged);
  s.vectors.Rename(1, "Q");
  EXPECT_TRUE(s.m.State.ProjectChanged);
  s.view.Select(0);
  s.vectors.DeleteSelected();
  // Only the renamed vector is left, with the component set above and none for the other two.
  EXPECT_EQ(Sections::Written(s.vectors), (Lines{"VECTOR(\"Q\",TG,none,none)"}));
}

}  // namespace
