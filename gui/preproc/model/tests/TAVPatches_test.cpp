// The section [Patches]: reading and writing it (kept statements included), the suite's own
// K-files in casebuild's form, the list operations of the patches dialog and the main window,
// and casebuild compiling both forms of a case to the same compiled case, grid and geometry.
#include "gui/preproc/model/TAVPatches.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ftools/tests/casebuild_run.h"
#include "gui/preproc/model/tests/patch_test.h"

namespace {

using cw::testing::FakeEdit;
using cw::testing::FakeList;
using cwtest::Lines;
using cwtest::PatchModel;
using cwtest::fs::path;

// Ends every line with a newline, the last one too, so the result can go straight into a section
// body.
std::string Join(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A case model with its [Patches] section. Reading goes through File, and the macros and state
// come from the base, which is built before the members here and outlives them.
struct Section : PatchModel {
  // Stands before Patches because the callback given to Patches appends to it: it must exist first
  // and be destroyed last.
  std::vector<std::pair<std::string, std::string>> Renamed;
  cw::TAVPatches Patches{
      State, Macros, Install,
      [this](const std::string& a, const std::string& b) { Renamed.emplace_back(a, b); }};

  // Reads [Patches] of the whole K-file text.
  void ReadCase(const std::string& text) {
    Open(text);
    Patches.Read(File);
  }
  // The [Properties] heading closes the section after the body. The body has to end in a newline,
  // or the heading would join its last statement.
  void ReadSection(const std::string& body) { ReadCase("[Patches]\n" + body + "[Properties]\n"); }
  Lines Written() const {
    Lines out;
    Patches.WriteTo(out);
    return out;
  }
};

// The number form turns into the word form: Domain(10, Water) into Domain(Flow,"Water") and PATCH
// type 3 into BSWall. The label before the equals sign is dropped, as the name stands inside the
// brackets.
TEST(PatchSection, FlagsDomainPatchesAndKeptStatements) {
  Section s;
  s.ReadSection(
      "IsCreateSF = T\nBox = Domain(10, Water)\nIsWallBS = F\n"
      "Lid = PATCH(Lid, 3, 0, 1, 0, 1, 0, 0.01)\n"
      "Odd = Something(1, 2)\nLabel = 12\n"
      "Out = DPatch(Out, BS, E_BS)\n");
  // The order is fixed: the domain, the flags in the writer's own order, the patches, then the
  // kept statements. IsWallBS comes before IsCreateSF although the file had them the other way
  // round.
  EXPECT_EQ(s.Written(),
            (Lines{"Domain(Flow,\"Water\")", "IsWallBS = .False.", "IsCreateSF = .True.",
                   "Patch(\"Lid\",BSWall,0,1,0,1,0,0.01)", "DPatch(\"Out\",BS,E_BS)",
                   "!--- Расширенные операторы ---", "Odd = Something(1, 2)", "Label = 12"}));
  // Neither the domain nor the kept statements count as patches.
  EXPECT_EQ(s.Patches.Count(), 2);
  EXPECT_EQ(s.Notifier.Errors, Lines{});
  // what casewright writes reads back to the same lines
  Section t;
  // Reading the written lines again must also cope with the marker and the statements after it,
  // without doubling either.
  t.ReadSection(Join(s.Written()));
  EXPECT_EQ(t.Written(), s.Written());
}

// The medium is an index of three: 0 for Flow (code 10), 1 for Struct (code 8) and 2 for Block
// (code 2). Number and word select the same index, and words are taken in any letter case.
TEST(PatchSection, DomainStatements) {
  const struct {
    std::string line;
    int medium;
    std::string material;
    std::string written;
  } cases[] = {
      {"Box = Domain(10, Water)", 0, "Water", "Domain(Flow,\"Water\")"},
      {"Domain(Struct,\"Steel\")", 1, "Steel", "Domain(Struct,\"Steel\")"},
      {"Box = Domain(8, Steel)", 1, "Steel", "Domain(Struct,\"Steel\")"},
      // a blocked domain is written with a quoted blank, whatever its material holds
      {"Box = Domain(2, Water)", 2, "Water", "Domain(Block,\" \")"},
      {"Box = Domain(2)", 2, "", "Domain(Block,\" \")"},
      {"Domain(block,\" \")", 2, " ", "Domain(Block,\" \")"},
  };
  for (const auto& c : cases) {
    Section s;
    s.ReadSection(c.line + "\n");
    EXPECT_EQ(s.Patches.DomainMedium.GetIndex(), c.medium) << c.line;
    // The material is stored as read even for a blocked domain: Water stays in memory although the
    // line is written with a blank.
    EXPECT_EQ(s.Patches.DomainMaterial.Text, c.material) << c.line;
    EXPECT_EQ(s.Written(), Lines{c.written}) << c.line;
  }
}

TEST(PatchSection, FindPatchAndPorousZones) {
  Section s;
  s.ReadSection("Patch(\"wall\",BlockWall,0,0,0,1,1,1)\n");
  // The whole name must match, letter case aside: "WALL" finds "wall", but its beginning "wal"
  // finds nothing.
  EXPECT_EQ(s.Patches.FindPatch("WALL"), s.Patches.GetPatch(0));
  EXPECT_EQ(s.Patches.FindPatch("wal"), nullptr);
  // A leftover entry shows that the list is emptied before it is filled: with no porous patch the
  // result is empty, not "old".
  std::vector<cw::TListedZone> zones{{"old", 0}};
  s.Patches.ListPorousZones(zones);
  EXPECT_TRUE(zones.empty());
  s.ReadSection(
      "Patch(\"a\",Porous,0,0,0,1,1,1,\"*\",\"Bundle\")\n"
      "Patch(\"b\",Flow,0,0,0,1,1,1,\"Water\")\n"
      "Patch(\"c\",Porous,0,0,0,1,1,1,\"Steel\",\"Pack\")\n");
  s.Patches.ListPorousZones(zones);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].Zone, "Bundle");
  // The flag is 1 for the zone whose patch gives "*" as its material and 0 for the one that names
  // Steel. The Flow patch b is not listed at all.
  EXPECT_EQ(zones[0].Flag, 1);
  EXPECT_EQ(zones[1].Zone, "Pack");
  EXPECT_EQ(zones[1].Flag, 0);
}

// A material renamed by the user is told to the case (the readers tell nothing).
TEST(PatchSection, RenamedMaterialsAreTold) {
  Section s;
  s.ReadSection("Box = Domain(10, Water)\nPatch(\"b\",Flow,0,0,0,1,1,1,\"Oil\")\n");
  EXPECT_TRUE(s.Renamed.empty());
  FakeEdit edit;
  // One edit serves both materials in turn. Once it is bound to the domain, the second typing must
  // reach the domain alone, which the single pair for each typing shows.
  s.Patches.GetPatch(0)->Material.SetEdit(&edit);
  edit.TypeAndLeave("Fuel");
  s.Patches.DomainMaterial.SetEdit(&edit);
  edit.TypeAndLeave("Sea");
  // Each pair is the old name, then the new one, in the order of the edits.
  EXPECT_EQ(s.Renamed,
            (std::vector<std::pair<std::string, std::string>>{{"Oil", "Fuel"}, {"Water", "Sea"}}));
}

// The suite's K-files in casebuild's form read into their patches, written in casewright's.
TEST(PatchSection, TheSuitesKFilesInCasebuildsForm) {
  // The expected lines keep formulas as text: the L of cavity.k stays L and is not replaced by its
  // number. Type numbers, axis numbers and the shape files' names come out in casewright's quoted
  // form.
  const struct {
    path file;
    Lines written;
  } cases[] = {
      {path(KV_SOURCE) / "examples/cavity/cavity.k",
       {"Domain(Flow,\"Water\")", "Patch(\"Lid\",BSWall,0,L,0,L,0,0.01)",
        "Patch(\"Bottom\",BSWall,0,0,0,L,0,0.01)", "Patch(\"West\",BSWall,0,0,0,0,L,0.01)",
        "Patch(\"East\",BSWall,L,0,0,0,L,0.01)"}},
      {path(KV_TESTDATA) / "kgr/surf.k",
       {"Domain(Flow,\"Water\")", "3Dpatch(\"Tet\",Block,0,0,0,2,2,2,\"tetra\")",
        "2DPatch(\"Bar\",Struct,2,0,0,1,3,1,\"square\",Y_DIR,\"Steel\")", "DPatch(\"Out\",BS,E_BS)",
        "Patch(\"Mon\",Volume,3,2,1,1,1,1)"}},
      {path(KV_TESTDATA) / "kgr/cyl.k",
       {"Domain(Flow,\"Water\")", "Patch(\"Ring\",Struct,1,0,0,0.5,1,1,\"Copper\")",
        "2DPatch(\"Rod\",Struct,2,0.5,0,1,0.5,2,\"square\",Z_DIR,\"Copper\")",
        "2DPatch(\"Top\",BSWall,2,0,2,1,1,0,\"square\",Z_DIR)"}},
      {path(KV_TESTDATA) / "kgr/pig.k",
       {"Domain(Flow,\"Water\")", "DPatch(\"Inlet\",BS,L_BS)", "DPatch(\"Outlet\",BS,H_BS)"}},
      {path(KV_TESTDATA) / "kid/models.k",
       {"Domain(Flow,\"Water\")", "Patch(\"B1\",Porous,1,2,3,4,6,8,\"*\",\"Bundle\")",
        "Patch(\"B2\",Porous,0,0,0,1,1,1,\"Steel\",\"Other\")"}},
  };
  for (const auto& c : cases) {
    Section s;
    // Set before the read, because the 2D and 3D patches name their shape files without a folder,
    // and those are looked for in the project's directory. The closing slash is part of the value.
    s.State.ProjectDir = c.file.parent_path().string() + "/";
    ASSERT_TRUE(s.File.LoadFromFile(c.file.string())) << c.file;
    // The file is loaded here without Open, so the macros are loaded and calculated by hand, ahead
    // of the patches whose formulas use them.
    s.Macros.LoadFromFile(s.File);
    s.Macros.Calculate(false, false);
    s.Patches.Read(s.File);
    EXPECT_EQ(s.Notifier.Errors, Lines{}) << c.file;
    EXPECT_EQ(s.Written(), c.written) << c.file;
  }
  // the files of surf.k are read: four triangles of unit legs, the unit square
  Section s;
  s.State.ProjectDir = (path(KV_TESTDATA) / "kgr").string() + "/";
  s.ReadSection(
      "Tet = 3DPATCH(Tet, 2, 0, 0, 0, 2, 2, 2, tetra)\n"
      "Bar = 2DPATCH(Bar, 8, 2, 0, 0, 1, 3, 1, square, 2, Steel)\n");
  // The counts come from the shape files, not from the statements, so they show that tetra and
  // square were found and parsed.
  EXPECT_EQ(s.Patches.GetPatch(0)->TriangleCount, 4);
  EXPECT_EQ(s.Patches.GetPatch(1)->ContourCount, 4);
  // The material stands after the axis number in the 2D form, and must not be mistaken for it.
  EXPECT_EQ(s.Patches.GetPatch(1)->Material.Text, "Steel");
}

// --- the list views ---

const Lines kGridRowA = {"Block", "Patch", "", "", ""};

TEST(PatchLists, BothViewsShowEveryPatch) {
  FakeList grid, list;  // bound to the section: made before it
  Section s;
  // The patch b names the shape "fin", so its file has to be in the project before the section is
  // read.
  PatchModel::WriteFile(s.Project / "fin.2gr", "0, 0\n1, 1\n");
  s.ReadSection(
      "Patch(\"a\",Block,0,0,0,1,1,1)\n"
      "2DPatch(\"b\",Porous,0,0,0,1,1,1,\"fin\",X_DIR,\"Steel\",\"Pz\")\n");
  // Set before the grid is bound, so binding has to carry the mark over to the new row.
  s.Patches.GetPatch(1)->SetChecked(true);
  s.Patches.SetGrid(&grid);
  s.Patches.SetListView(&list);
  ASSERT_EQ(grid.Rows.size(), 2u);
  EXPECT_EQ(grid.Captions(), (Lines{"a", "b"}));
  EXPECT_EQ(grid.Rows[0].SubItems, kGridRowA);
  // The columns are type, form, material, porous model and shape file. What a patch lacks is left
  // blank, as in the row of a.
  EXPECT_EQ(grid.Rows[1].SubItems, (Lines{"Porous", "2DPatch", "Steel", "Pz", "fin"}));
  EXPECT_TRUE(grid.Rows[1].Checked);
  ASSERT_EQ(list.Rows.size(), 2u);
  // The shorter list shows the type by its Russian caption where the grid shows the identifier.
  EXPECT_EQ(list.Rows[0].SubItems, (Lines{"3D ПоверхностьГраница", "Patch"}));
  EXPECT_EQ(list.Rows[1].SubItems, (Lines{"Пористая зона", "2DPatch"}));
  // The caption fills the first column, so there is one column more than there are subitems.
  EXPECT_EQ(cw::kPatchGridColumns.size(), grid.Rows[0].SubItems.size() + 1);
  EXPECT_EQ(cw::kPatchListColumns.size(), list.Rows[0].SubItems.size() + 1);
  // An index that belongs to no type gives a fallback text instead of reading past the table.
  EXPECT_EQ(std::string(cw::PatchTypeText(10)), "Не определен");
}

TEST(PatchLists, AddCopyAndDelete) {
  FakeList grid;  // bound to the section: made before it
  Section s;
  s.ReadSection("Patch(\"a\",Block,0,0,0,1,1,1)\n");
  s.Patches.SetGrid(&grid);
  s.Patches.DeletePatch();  // nothing selected
  EXPECT_EQ(s.Patches.Count(), 1);
  EXPECT_FALSE(s.State.ProjectChanged);

  // A new patch goes to the end as a BlockWall named "?", and its row is selected.
  EXPECT_EQ(s.Patches.AddPatch(), 1);
  EXPECT_TRUE(s.State.ProjectChanged);
  EXPECT_EQ(grid.Captions(), (Lines{"a", "?"}));
  EXPECT_EQ(grid.SelectedIndex(), 1);
  EXPECT_EQ(grid.Rows[1].SubItems, (Lines{"BlockWall", "Patch", "", "", ""}));

  // The copy is appended too and keeps the name, so two patches called "a" are allowed here.
  s.Patches.CopyPatch(0);
  EXPECT_EQ(grid.Captions(), (Lines{"a", "?", "a"}));
  EXPECT_EQ(grid.Rows[2].SubItems, kGridRowA);
  EXPECT_EQ(grid.SelectedIndex(), 2);

  s.State.ProjectChanged = false;
  grid.Select(1);
  s.Patches.DeletePatch();
  EXPECT_EQ(grid.Captions(), (Lines{"a", "a"}));
  EXPECT_EQ(s.Patches.Count(), 2);
  EXPECT_TRUE(s.State.ProjectChanged);
  // Deleting needs exactly one selected row; with none or two the list stays as it is.
  grid.Selected = {true, true};  // two selected: nothing deleted
  s.Patches.DeletePatch();
  EXPECT_EQ(s.Patches.Count(), 2);
}

TEST(PatchLists, MoveTheSelectedPatch) {
  FakeList grid;  // bound to the section: made before it
  Section s;
  s.ReadSection(
      "Patch(\"a\",Block,0,0,0,1,1,1)\nPatch(\"b\",Block,0,0,0,1,1,1)\n"
      "Patch(\"c\",Block,0,0,0,1,1,1)\n");
  // The patch to move is the one selected in the grid, so without a grid there is nothing to move
  // and the case stays unchanged.
  s.Patches.MovePatch(1);  // no list bound
  EXPECT_FALSE(s.State.ProjectChanged);
  s.Patches.SetGrid(&grid);
  grid.Select(0);
  // Here 1 means down and 0 means up, unlike the user lists, which take -1 for up.
  s.Patches.MovePatch(1);
  EXPECT_EQ(grid.Captions(), (Lines{"b", "a", "c"}));
  EXPECT_EQ(s.Patches.GetPatch(1)->Name.Text, "a");
  EXPECT_EQ(grid.SelectedIndex(), 1);
  EXPECT_TRUE(s.State.ProjectChanged);
  s.Patches.MovePatch(0);
  s.Patches.MovePatch(0);  // the first one stays; the case counts as changed
  EXPECT_EQ(grid.Captions(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(grid.SelectedIndex(), 0);
  grid.Select(2);
  s.State.ProjectChanged = false;
  // The last patch moved down stays in place, yet the case counts as changed, just as with the
  // first one moved up.
  s.Patches.MovePatch(1);
  EXPECT_EQ(grid.Captions(), (Lines{"a", "b", "c"}));
  EXPECT_TRUE(s.State.ProjectChanged);
  EXPECT_EQ(PatchModel::Written(*s.Patches.GetPatch(2)), Lines{"Patch(\"c\",Block,0,0,0,1,1,1)"});
}

// The views outlive the section, as they do when declared before it. Its end must empty them, or
// their rows would show patches that no longer exist.
TEST(PatchLists, TheViewsAreClearedWithTheSection) {
  FakeList grid, list;
  {
    Section s;
    s.ReadSection("Patch(\"a\",Block,0,0,0,1,1,1)\n");
    s.Patches.SetGrid(&grid);
    s.Patches.SetListView(&list);
    EXPECT_EQ(grid.Rows.size(), 1u);
  }
  EXPECT_TRUE(grid.Rows.empty());
  EXPECT_TRUE(list.Rows.empty());
}

// --- casebuild on both forms ---

const char kSquare[] = "0, 0\n1, 0\n1, 1\n0, 1\n";
// Each line is one triangle, three corners of three coordinates. The corners are ordered so that
// the right-hand normal points out of the solid: the first face, in the plane z = 0, has the
// normal (0, 0, -1).
const char kTetra[] =
    "0 0 0 0 1 0 1 0 0\n0 0 0 1 0 0 0 0 1\n0 0 0 0 0 1 0 1 0\n1 0 0 0 1 0 0 0 1\n";

// A case on the grid (its kind and its axes' sections) with the patches: water, steel (and
// oil) and the porous models Bundle and Pack.
cbtest::KParts PatchCase(int typeMesh, const std::string& axes, const std::string& patches,
                         bool oil = false) {
  cbtest::KParts k;
  // The patches Blk and Blk2 use H for their sizes, so a formula passes through both forms as well
  // as plain numbers.
  k.macros = "macro(H)\nH = 0.5\n";
  // The prefix t gives the output files their names, t.kid, t.kgr and t.kgeo, which Compile reads.
  k.main = "PrefixResFiles = t\nTypeMesh = " + std::to_string(typeMesh) + "\n";
  k.tail = axes;
  k.patches = patches;
  k.properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n";
  // Oil is defined only for the case whose patches use it.
  if (oil) k.properties += "PROP(\"Oil.Dens\") = 900\n";
  // The porous patches refer to these models by name, so both have to be in the case.
  k.porous =
      "InterFace(\"Bundle\") = Internal(Mesh)\nL2Model(\"Bundle\") = Tubes\n"
      "InterFace(\"Pack\") = Internal(Mesh)\nL2Model(\"Pack\") = Tubes\n";
  return k;
}

// The structured grid of 4 x 4 x 4 cells of 1: a patch of every kind but ROTPATCH and of every
// type.
cbtest::KParts StructuredCase(const std::string& patches, bool oil = false) {
  return PatchCase(1,
                   "[XR Grid]\nZone(1) = 4, 4, 1, 1\n[YFI Grid]\nZone(1) = 4, 4, 1, 1\n"
                   "[ZZ Grid]\nZone(1) = 4, 4, 1, 1\n",
                   patches, oil);
}

// The number after the name runs through all the type codes from 1 to 10. Some statements also
// have an optional last number, such as the 3 of Blk2 and the -1 of Srf, which must survive the
// rewriting. The patch Pack uses the model Bundle while Sink uses the model Pack: patch names and
// model names are separate. The caller puts the Domain statement in front.
const std::string kEveryType =
    "IsCreateSS = T\n"
    "Out = DPATCH(Out, 4, 1)\n"
    "Floor = DPATCH(Floor, 3, -2)\n"
    "Blk = PATCH(Blk, 1, 1, 1, 1, H, H, H)\n"
    "Blk2 = PATCH(Blk2, 2, 2, 1, 1, H, H, H, 3)\n"
    "In = PATCH(In, 4, 0, 1, 1, 0, 2, 2)\n"
    "Wl = PATCH(Wl, 3, 0, 3, 3, 0, 1, 1)\n"
    "Vol = PATCH(Vol, 5, 0, 0, 0, 1, 1, 1)\n"
    "Srf = PATCH(Srf, 6, 2, 2, 2, 0, 1, 1, -1)\n"
    "Pt = PATCH(Pt, 7, 2.5, 2.5, 2.5, 0, 0, 0)\n"
    "Hull = PATCH(Hull, 8, 3, 3, 0, 1, 1, 1, Steel)\n"
    "Pack = PATCH(Pack, 9, 3, 0, 3, 1, 1, 1, *, Bundle)\n"
    "Pool = PATCH(Pool, 10, 0, 3, 0, 1, 1, 1, Oil, 2)\n"
    "Bar = 2DPATCH(Bar, 8, 1, 2, 0, 1, 1, 1, square, 3, Steel)\n"
    "Fin = 2DPATCH(Fin, 4, 0, 0, 1, 0, 1, 1, square, 1)\n"
    "Sink = 2DPATCH(Sink, 9, 3, 2, 2, 1, 1, 1, square, 2, Steel, Pack)\n"
    "Tet = 3DPATCH(Tet, 2, 2, 2, 3, 1, 1, 1, tetra)\n"
    "Drop = 3DPATCH(Drop, 10, 0, 0, 3, 1, 1, 1, tetra, Oil)\n";

// The unstructured grid of 14 x 6 x 6 cells of 0.25 without refinement: rotated patches.
cbtest::KParts UnstructuredCase(const std::string& patches) {
  cbtest::KParts k =
      PatchCase(3,
                "[XR Grid]\nZone(1) = 3.5, 14, 1, 1\n[YFI Grid]\nZone(1) = 1.5, 6, 1, 1\n"
                "[ZZ Grid]\nZone(1) = 1.5, 6, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\n",
                patches);
  // The rotated patches use the model Bundle alone, so Pack is left out.
  k.porous = "InterFace(\"Bundle\") = Internal(Mesh)\nL2Model(\"Bundle\") = Tubes\n";
  return k;
}

// The two numbers after the sizes are the rotation's own, including a negative one in Hull.
// Material, porous model and the optional last number follow them, so a wrong count of arguments
// would shift these.
const std::string kRotated =
    "Turn = ROTPATCH(Turn, 10, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 3, 30, Water, 3)\n"
    "Hull = ROTPATCH(Hull, 8, 2, 0.5, 0.5, 0.5, 0.5, 0.5, 1, -45, Steel, 2)\n"
    "Pack = ROTPATCH(Pack, 9, 2.5, 0.5, 0.5, 0.5, 0.5, 0.5, 2, 10, *, Bundle)\n"
    "Wall = ROTPATCH(Wall, 1, 0.25, 0.25, 0.25, 0.25, 0.5, 0.5, 3, 15)\n";

// The [Patches] of the case read and written by casewright.
std::string CasewrightForm(const cbtest::Sandbox& sb, const cbtest::KParts& k) {
  Section s;
  // The shape files lie in the sandbox's working directory, so the section must look for them
  // there.
  s.State.ProjectDir = sb.work().string() + "/";
  s.ReadCase(cbtest::kfile(k));
  EXPECT_EQ(s.Notifier.Errors, Lines{});
  return Join(s.Written());
}

// The compiled case is held as lines, so a mismatch prints the differing text; the grid and the
// geometry are held as whole file contents.
struct Compiled {
  Lines kid;
  std::string kgr, kgeo;
};

Compiled Compile(const cbtest::Sandbox& sb, const cbtest::KParts& k) {
  Compiled c;
  // Each run overwrites case.k and the t files of the run before, so the results are read into
  // memory before the next form is compiled.
  sb.file("case.k", cbtest::kfile(k));
  const cbtest::Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings) << "\n" << k.patches;
  // Any other exit code leaves the result empty. The failure above has then already shown the
  // findings and the patches.
  if (r.rc != 2) return c;
  c.kid = cbtest::readlines(sb.work() / "t.kid");
  c.kgr = cbtest::readbytes(sb.work() / "t.kgr");
  c.kgeo = cbtest::readbytes(sb.work() / "t.kgeo");
  return c;
}

TEST(PatchCasebuild, BothFormsCompileToTheSameCase) {
  cbtest::Sandbox sb("cw_patches");
  // Both forms read the same two shape files, so only the statements can make a difference.
  sb.file("square.2gr", kSquare);
  sb.file("tetra.tri", kTetra);
  const struct {
    const char* name;
    cbtest::KParts k;
  } cases[] = {
      {"flow", StructuredCase("Box = Domain(10, Water)\n" + kEveryType, true)},
      {"struct", StructuredCase("Box = Domain(8, Steel)\n"
                                "Pool = PATCH(Pool, 10, 0, 0, 0, 2, 2, 2, Water)\n"
                                "Out = DPATCH(Out, 4, -3)\n")},
      {"block", StructuredCase("Box = Domain(2)\n"
                               "Pool = PATCH(Pool, 10, 0, 0, 0, 4, 4, 2, Water)\n"
                               "Hull = PATCH(Hull, 8, 0, 0, 2, 1, 1, 1, Steel)\n"
                               "Bar = 2DPATCH(Bar, 1, 1, 1, 0, 1, 1, 1, square, 3, 4)\n")},
      {"rotated", UnstructuredCase("Box = Domain(10, Water)\n" + kRotated)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Compiled byNumber = Compile(sb, c.k);
    // Two failed runs would give equal empty results, so the first form must have produced output.
    ASSERT_FALSE(byNumber.kid.empty());
    ASSERT_FALSE(byNumber.kgeo.empty());
    // Everything but [Patches] is the same text in both runs.
    cbtest::KParts k = c.k;
    k.patches = CasewrightForm(sb, c.k);
    // Makes sure the second run really gets the rewritten form: the flags are the only statements
    // left with an equals sign, as in IsCreateSS = .True.
    for (const std::string& l : cwtest::SplitLines(k.patches))  // no label is kept
      EXPECT_TRUE(l.find('=') == std::string::npos || l.starts_with("Is")) << l;
    const Compiled byName = Compile(sb, k);
    EXPECT_EQ(byName.kid, byNumber.kid);
    // Compared as a truth value so that a mismatch does not print the binary contents.
    EXPECT_TRUE(byName.kgr == byNumber.kgr);
    EXPECT_TRUE(byName.kgeo == byNumber.kgeo);
  }
}

}  // namespace
