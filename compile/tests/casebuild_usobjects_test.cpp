// End-to-end runs of casebuild through the grid objects and the grid file of the unstructured
// grid (test catalogue: message N reads "C<N>"): the objects of every patch kind with their
// warnings and listing, the sub-patches that take faces from their parent, and the grid file
// read back through the casefile reader in both forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::readGrid;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// A domain of 14 x 6 x 6 base cells of 0.25 (3.5 x 1.5 x 1.5) without refinement. A Struct
// box (with SF and SS objects), a Porous box and a Block(Wall) box of 2 x 2 x 2 cells lie two
// cells from the domain's faces and from one another; a Volume box of 2 x 6 x 1 cells at the
// origin, a Surface plate of 2 x 2 faces at x = 0.25 toward +X, and a Point, the monitor point
// and the pressure-reference point inside the Block.
std::string objectsCase(const std::string& spedata = "", const std::string& patches = "") {
  const std::string axes =
      "[XR Grid]\nZone(1) = 3.5, 14, 1, 1\n[YFI Grid]\nZone(1) = 1.5, 6, 1, 1\n"
      "[ZZ Grid]\nZone(1) = 1.5, 6, 1, 1\n";
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n",
       .spedata = spedata,
       .solver = "XpfZERO = 2.7\nYpfZERO = 0.7\nZpfZERO = 0.7\n",
       .control = "MonX = 2.7\nMonY = 0.7\nMonZ = 0.7\n",
       .tail = axes + "[Unstructed Cartesian Grid]\nMaxLevel = 0\n",
       .patches = "Box = Domain(10, Water)\n"
                  "IsCreateSF = T\nIsCreateSS = T\n"
                  "Hull = PATCH(Hull, 8, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, Steel)\n"
                  "IsCreateSF = F\nIsCreateSS = F\n"
                  "Pack = PATCH(Pack, 9, 1.5, 0.5, 0.5, 0.5, 0.5, 0.5, *, Bundle)\n"
                  "Zone = PATCH(Zone, 5, 0, 0, 0, 0.5, 1.5, 0.25)\n"
                  "Plate = PATCH(Plate, 6, 0.25, 0.5, 0.5, 0, 0.5, 0.5, 1)\n"
                  "Probe = PATCH(Probe, 7, 2.7, 0.7, 0.7, 0, 0, 0)\n"
                  "Wall = PATCH(Wall, 1, 2.5, 0.5, 0.5, 0.5, 0.5, 0.5)\n" +
                  patches,
       .properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n",
       .porous = "InterFace(\"Bundle\") = Internal(Mesh)\nL2Model(\"Bundle\") = Tubes\n"});
}

// The listing from the title of the object tables to the blank line after them.
Lines objectTables(const Lines& lst) {
  const auto at =
      std::find(lst.begin(), lst.end(), "   -------------------(C97)-------------------");
  if (at == lst.end()) return {};
  const auto end = std::find(at + 1, lst.end(), " ");
  return Lines(at, end);
}

// The findings of the run that name an object (message 103, 172, 173).
Lines objectFindings(const Result& r) {
  Lines out;
  for (const std::string& l : r.findings)
    for (const char* m : {": C103", ": C172", ": C173"})
      if (l.find(m) != std::string::npos) out.push_back(l.substr(l.find(m) + 2));
  return out;
}

TEST(CasebuildUsObjects, EveryPatchKindGivesItsObjects) {
  Sandbox sb("usobjects_kinds");
  sb.file("case.k", objectsCase());
  const Result r = sb.run({"case.k", "-nologo", "-list", "-nogenf90"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  // The Struct box touches no boundary and no other solid; the Porous box lies in a case with
  // a structure material but meets none; the point lies inside the Block.
  EXPECT_EQ(objectFindings(r),
            (Lines{"C103 Patch(Struct_BS) \"BS_Hull\"", "C103 Patch(Struct_SS) \"SS_Hull\"",
                   "C103 Patch(Flow_FS) \"FS_Pack\"", "C103 Patch(Point) \"Probe\""}));
  // Hand-checked: the boxes of 8 cells of 0.015625, faces of 0.0625 (24 around a box), the
  // Volume box 12 cells, the plate 4 faces; marks are patch numbers (Wall is patch 6), the
  // Surface's mark its direction.
  EXPECT_EQ(
      objectTables(cbtest::readlines(sb.work() / "t.kclst")),
      (Lines{"   -------------------(C97)-------------------",
             "",
             " ------- C188 -------",
             "#   Name             Type     USType   NoCells    NoFaces   ObjID",
             "  1 Hull             Volume   Cells          8          0    1",
             "  2 FS_Hull          FS-face  Faces          0         24    1",
             "  3 SF_Hull          SF-face  Faces          0         24    1",
             "  4 Pack             Volume   Cells          8          0    2",
             "  5 PF_Pack          Surface  Faces          0         24    2",
             "  6 Zone             Volume   Cells         12          0    0",
             "  7 Plate            Surface  Faces          0          4    1",
             "  8 Wall             BS(Wall) Faces          0         24    6",
             "",
             " ------- C99 -------",
             "#   Name             Type     Vol(True) Vol(Solver) Area(True) Area(Solver)",
             "  1 Hull             Volume     0.1250       0.1250        0.000        0.000",
             "  2 FS_Hull          FS-face     0.000        0.000        0.000        1.500",
             "  3 SF_Hull          SF-face     0.000        0.000        0.000        1.500",
             "  4 Pack             Volume     0.1250       0.1250        0.000        0.000",
             "  5 PF_Pack          Surface     0.000        0.000        0.000        1.500",
             "  6 Zone             Volume     0.1875       0.1875        0.000        0.000",
             "  7 Plate            Surface     0.000        0.000       0.2500       0.2500",
             "  8 Wall             BS(Wall)    0.000        0.000        1.500        1.500"}));
  // the stage lines of the objects and of the grid file
  for (const char* s : {"C92 C97 ...", "C93 C97", "C92 C171 ...", "C93 C171"})
    EXPECT_NE(std::find_if(r.stages.begin(), r.stages.end(),
                           [&](const std::string& l) { return l.rfind(s, 0) == 0; }),
              r.stages.end())
        << s;
  for (const char* s : {" Nodes", " Cells", " Faces", " Patches"})
    EXPECT_NE(std::find(r.stages.begin(), r.stages.end(), std::string("C171    ") + s + " ... :-)"),
              r.stages.end())
        << s;
  // The grid file carries the table: type codes 116, 117, 120 of the prefixed objects, the
  // Volume's and the Surface's index boxes, and the faces of each mark.
  const cf::KgrUnstructured g = readGrid(sb.work() / "t.kgr");
  ASSERT_EQ(g.objects.size(), 8u);
  EXPECT_EQ(g.objects[1].TypeCode, 116);
  EXPECT_EQ(g.objects[2].TypeCode, 117);
  EXPECT_EQ(g.objects[4].TypeCode, 120);
  EXPECT_EQ(g.objects[4].Kind, cf::kObjSurface);
  EXPECT_TRUE(g.objects[1].IsWall && g.objects[2].IsWall && g.objects[7].IsWall);
  EXPECT_EQ(g.objects[5].USType, 4);
  EXPECT_EQ((std::vector{g.objects[5].ixF, g.objects[5].ixL, g.objects[5].iyF, g.objects[5].iyL,
                         g.objects[5].izF, g.objects[5].izL}),
            (std::vector{1, 2, 1, 6, 1, 1}));
  EXPECT_EQ(g.objects[6].USType, 5);
  const auto faces = [&](int mark, std::uint16_t bit) {
    return std::count_if(g.faces.begin(), g.faces.end(), [&](const cf::KgrUsFace& f) {
      return f.words[1] == mark && (f.words[0] & bit) != 0;
    });
  };
  EXPECT_EQ(faces(1, 0x0800), 24);  // the Struct box's interface
  EXPECT_EQ(faces(2, 0x0400), 24);  // the Porous box's boundary
  EXPECT_EQ(faces(6, 0x0001), 24);  // the Block's walls
  // [MAIN] counts the objects; the monitor point inside the Block has no cell
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const auto has = [&](const std::string& l) {
    return std::find(kid.begin(), kid.end(), l) != kid.end();
  };
  EXPECT_TRUE(has("NOPATCH,0,8"));
  EXPECT_TRUE(has("IDMON,0,0"));
  EXPECT_TRUE(has("IDCVPFZERO,0,1"));  // the first flow cell
  EXPECT_TRUE(std::any_of(r.findings.begin(), r.findings.end(),
                          [](const std::string& l) { return l.find(": C180 ") != l.npos; }));
}

// A sub-patch's object as the grid file holds it.
struct SubObject {
  std::string name;
  std::int32_t Kind = 0, TypeCode = 0, ObjID = 0, NoFaces = 0;
  bool IsWall = false;
  float AreaGrid = 0;
  bool operator==(const SubObject&) const = default;
};

void PrintTo(const SubObject& o, std::ostream* os) {
  *os << o.name << " kind " << o.Kind << " code " << o.TypeCode << " mark " << o.ObjID << " faces "
      << o.NoFaces << (o.IsWall ? " wall" : "") << " area " << o.AreaGrid;
}

SubObject subobject(const cf::GridObject& o) {
  return {o.Name, o.Kind, o.TypeCode, o.ObjID, o.NoFaces, o.IsWall, o.AreaGrid};
}

const cf::GridObject* named(const cf::KgrUnstructured& g, const std::string& name) {
  for (const cf::GridObject& o : g.objects)
    if (o.Name == name) return &o;
  return nullptr;
}

TEST(CasebuildUsObjects, SubPatchesTakeTheirParentsFaces) {
  // Hot covers the Struct box's low X side (x = 0.5), Cold the Block's low X side (x = 2.5).
  const std::string hot = "Hot = PATCH(Hot, 5, 0.4, 0.5, 0.5, 0.2, 0.5, 0.5)\n";
  const std::string cold = "Cold = PATCH(Cold, 5, 2.4, 0.5, 0.5, 0.2, 0.5, 0.5)\n";
  const std::string far = "Hot = PATCH(Hot, 5, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1)\n";
  // the marks in use: Hull 1, Pack 2, Wall 6; the first new mark is 7
  const struct {
    const char* name;
    std::string spedata, patches;
    Lines findings;
    std::vector<SubObject> want;  // the sub-patch's object, then the parents that changed
  } cases[] = {
      {"fs_parent",
       "C(\"SUBPATCH.Hot\") = FS_Hull\n",
       hot,
       {},
       {{"Hot", cf::kObjFSFace, 116, 7, 4, true, 0.25f},
        {"FS_Hull", cf::kObjFSFace, 116, 1, 20, true, 1.25f},
        {"SF_Hull", cf::kObjSFFace, 117, 1, 20, true, 1.25f}}},
      // the twin found from the parent's name when the parent is given without its prefix
      {"sf_parent_by_prefix",
       "C(\"SUBPATCH.Hot\") = SF_Hull\n",
       hot,
       {},
       {{"Hot", cf::kObjSFFace, 117, 7, 4, true, 0.25f},
        {"SF_Hull", cf::kObjSFFace, 117, 1, 20, true, 1.25f},
        {"FS_Hull", cf::kObjFSFace, 116, 1, 20, true, 1.25f}}},
      {"bs_parent_not_wall",
       "C(\"SUBPATCH.Cold\") = Wall\nL(\"SUBPATCH.Cold.IsWALL\") = F\n",
       cold,
       {},
       {{"Cold", cf::kObjBS, 122, 7, 4, false, 0.25f},
        {"Wall", cf::kObjBS, 133, 6, 20, true, 1.25f}}},
      {"bs_parent_wall",
       "C(\"SUBPATCH.Cold\") = Wall\nL(\"SUBPATCH.Cold.IsWALL\") = T\n",
       cold,
       {},
       {{"Cold", cf::kObjBS, 123, 7, 4, true, 0.25f},
        {"Wall", cf::kObjBS, 133, 6, 20, true, 1.25f}}},
      // without the wall item the parent's wall flag and code stay
      {"bs_parent_as_is",
       "C(\"SUBPATCH.Cold\") = Wall\n",
       cold,
       {},
       {{"Cold", cf::kObjBS, 133, 7, 4, true, 0.25f}}},
      {"volume_parent", "C(\"SUBPATCH.Hot\") = Hull\n", hot, {"C173"}, {}},
      {"no_parent", "C(\"SUBPATCH.Hot\") = NOPE\n", hot, {"C172SF_NOPE\""}, {}},
      {"no_face_in_box",
       "C(\"SUBPATCH.Hot\") = FS_Hull\n",
       far,
       {"C103 \"Hot             \""},
       {{"FS_Hull", cf::kObjFSFace, 116, 1, 24, true, 1.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("usobjects_sub_") + c.name);
    sb.file("case.k", objectsCase(c.spedata, c.patches));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    Lines got = objectFindings(r);
    got.erase(got.begin(), got.begin() + 4);  // the findings of the first test
    EXPECT_EQ(got, c.findings);
    const cf::KgrUnstructured g = readGrid(sb.work() / "t.kgr");
    // no object of the sub-patch when it fails
    const bool made = c.findings.empty();
    EXPECT_EQ(g.objects.size(), made ? 9u : 8u);
    for (const SubObject& w : c.want) {
      const cf::GridObject* o = named(g, w.name);
      ASSERT_NE(o, nullptr) << w.name;
      EXPECT_EQ(subobject(*o), w);
    }
    if (made) {
      EXPECT_EQ(g.objects.back().Name, c.want.front().name);
      // the faces of the new mark in the file
      EXPECT_EQ(std::count_if(g.faces.begin(), g.faces.end(),
                              [](const cf::KgrUsFace& f) { return f.words[1] == 7; }),
                4);
    }
  }
}

// The sub-patch table grows: 600 sub-patches, the first 599 of them without faces in their box
// (warnings), the last over the Struct box's low X side.
TEST(CasebuildUsObjects, ManySubPatches) {
  std::string spedata, patches;
  for (int k = 1; k <= 600; ++k) {
    std::string name = "S";
    name += std::to_string(k);
    spedata += "C(\"SUBPATCH." + name + "\") = FS_Hull\n";
    patches += name + " = PATCH(" + name + ", 5, " +
               (k < 600 ? "0.1, 0.1, 0.1, 0.1, 0.1, 0.1" : "0.4, 0.5, 0.5, 0.2, 0.5, 0.5") + ")\n";
  }
  Sandbox sb("usobjects_many");
  sb.file("case.k", objectsCase(spedata, patches));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(objectFindings(r).size(), 4u + 599);
  const cf::KgrUnstructured g = readGrid(sb.work() / "t.kgr");
  ASSERT_EQ(g.objects.size(), 9u);
  EXPECT_EQ(subobject(g.objects[8]), (SubObject{"S600", cf::kObjFSFace, 116, 7, 4, true, 0.25f}));
}

TEST(CasebuildUsObjects, RotatedVolumePatchMustBeASubPatch) {
  Sandbox sb("usobjects_rotated");
  sb.file("case.k", objectsCase("", "Turn = ROTPATCH(Turn, 5, 1, 1, 1, 0.2, 0.2, 0.2, 3, 30)\n"));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_TRUE(std::any_of(r.findings.begin(), r.findings.end(), [](const std::string& l) {
    return l.size() >= 13 && l.compare(l.size() - 13, 13, "C187 RotPatch") == 0;
  })) << ::testing::PrintToString(r.findings);
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "t.kgr"));
}

// A rotated sub-patch selects in its own axes: a box of 0.2 x 0.5 x 0.5 turned by 90 degrees
// about Z around its centre (0.75, 0.5, 0.75) lies over the Struct box's low Y side (y = 0.5,
// x and z 0.5..1) and takes its 4 faces; unturned it would take none.
TEST(CasebuildUsObjects, RotatedSubPatchSelectsInItsOwnAxes) {
  Sandbox sb("usobjects_rotated_sub");
  sb.file("case.k",
          objectsCase("C(\"SUBPATCH.Side\") = FS_Hull\n",
                      "Side = ROTPATCH(Side, 5, 0.65, 0.25, 0.5, 0.2, 0.5, 0.5, 3, 90)\n"));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  const cf::KgrUnstructured g = readGrid(sb.work() / "t.kgr");
  const cf::GridObject* side = named(g, "Side");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->NoFaces, 4);
}

// The grid file of the box with an obstacle in both forms: the same values through the
// casefile reader.
TEST(CasebuildUsObjects, GridFileInBothFormsReadsTheSame) {
  const std::string k = cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n",
       .tail = "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n"
               "[ZZ Grid]\nZone(1) = 1, 4, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\n",
       .patches = "Box = Domain(10, Water)\n"
                  "Cube = PATCH(Cube, 1, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\n"});
  std::vector<cf::KgrUnstructured> read;
  for (const bool text : {false, true}) {
    Sandbox sb(std::string("usobjects_forms_") + (text ? "text" : "bin"));
    std::string t = k;
    if (text) t.replace(t.find("[Main]\n"), 7, "[Main]\nIsBinFormat = F\n");
    sb.file("case.k", t);
    ASSERT_EQ(sb.run({"case.k", "-nologo", "-nogenf90"}).rc, 2);
    if (!text) {
      EXPECT_EQ(std::filesystem::file_size(sb.work() / "t.kgr"), 13252u);
    }
    read.push_back(readGrid(sb.work() / "t.kgr"));
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    for (const char* l : {"NoCELLS,0,56", "NoFaceALL,0,228", "NoFaceXYZ,0,108", "NoFaceBS,0,120",
                          "NoFaceFS,0,0", "NoNodes,0,124", "NOPATCH,0,1"})
      EXPECT_NE(std::find(kid.begin(), kid.end(), l), kid.end()) << l;
  }
  const cf::KgrUnstructured& b = read[0];
  const cf::KgrUnstructured& t = read[1];
  EXPECT_EQ(b.sizes.NoCells, 56);
  EXPECT_EQ(b.sizes.NoFaceXYZ, 108);
  EXPECT_EQ(b.axes, t.axes);
  EXPECT_EQ(b.nodes, t.nodes);
  ASSERT_EQ(b.cells.size(), t.cells.size());
  for (std::size_t c = 0; c < b.cells.size(); ++c) {
    EXPECT_EQ(b.cells[c].words, t.cells[c].words);
    EXPECT_EQ(b.cells[c].bytes, t.cells[c].bytes);
    EXPECT_EQ(b.cells[c].ints, t.cells[c].ints);
  }
  ASSERT_EQ(b.faces.size(), t.faces.size());
  for (std::size_t f = 0; f < b.faces.size(); ++f) {
    EXPECT_EQ(b.faces[f].words, t.faces[f].words);
    EXPECT_EQ(b.faces[f].ints, t.faces[f].ints);
  }
  ASSERT_EQ(t.objects.size(), 1u);
  EXPECT_EQ(subobject(t.objects[0]), (SubObject{"Cube", cf::kObjBS, 133, 1, 24, true, 1.5f}));
}

}  // namespace

namespace {

// The grid file of the unstructured grid cannot be created (a folder of its name): message 29.
TEST(CasebuildUsObjects, GridFileThatCannotBeCreatedIsMessage29) {
  Sandbox sb("usobjects_kgr_folder");
  sb.file("case.k", objectsCase());
  sb.file("t.kgr/keep", "");
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 8);
  ASSERT_FALSE(r.findings.empty());
  EXPECT_NE(r.findings.back().find(": C29"), std::string::npos) << r.findings.back();
}

// The texts of the shipped English catalogue in the object listing and the warnings.
TEST(CasebuildUsObjects, TextsOfTheShippedCatalogue) {
  Sandbox sb("usobjects_english");
  cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=en\n");
  sb.file("case.k", objectsCase("C(\"SUBPATCH.Hot\") = NOPE\nC(\"SUBPATCH.Cold\") = Hull\n",
                                "Hot = PATCH(Hot, 5, 0.4, 0.5, 0.5, 0.2, 0.5, 0.5)\n"
                                "Cold = PATCH(Cold, 5, 0.4, 0.5, 0.5, 0.2, 0.5, 0.5)\n"));
  const Result r = sb.run({"case.k", "-nologo", "-list", "-nogenf90"});
  ASSERT_EQ(r.rc, 2);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  EXPECT_TRUE(std::any_of(lst.begin(), lst.end(), [](const std::string& l) {
    return l.rfind("   -", 0) == 0 && l.find("-(Grid objects)-") != std::string::npos;
  }));
  for (const char* l : {" ------- Object members -------", " ------- Volumes and areas -------"})
    EXPECT_NE(std::find(lst.begin(), lst.end(), l), lst.end()) << l;
  const auto found = [&](const std::string& text) {
    return std::any_of(r.findings.begin(), r.findings.end(), [&](const std::string& l) {
      return l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0;
    });
  };
  for (const char* t :
       {"Object covers no grid cell Patch(Struct_BS) \"BS_Hull\"",
        "Object or patch not found: \"SF_NOPE\"", "Object or patch of an unsuitable kind"})
    EXPECT_TRUE(found(t)) << t << "\n" << ::testing::PrintToString(r.findings);
}

}  // namespace

namespace {

// An object as the grid file holds it: name, type, code, members.
struct Members {
  std::string name;
  std::int32_t Kind = 0, TypeCode = 0, NoCells = 0, NoFaces = 0;
  bool IsWall = false;
  bool operator==(const Members&) const = default;
};

void PrintTo(const Members& m, std::ostream* os) {
  *os << m.name << " kind " << m.Kind << " code " << m.TypeCode << " cells " << m.NoCells
      << " faces " << m.NoFaces << (m.IsWall ? " wall" : "");
}

// A Struct patch in a structure domain has no interface but solid/solid faces; a Flow patch in
// a Block domain has its outer boundary (a wall, as IsWallBS is by default). Cube of 2 x 2 x 2
// unit cells in the box of 4 x 4 x 4.
TEST(CasebuildUsObjects, StructAndFlowPatchesByTheirDomain) {
  const std::string props = "PROP(\"Steel.Dens\") = 7800\nPROP(\"Copper.Dens\") = 8900\n";
  const struct {
    const char* name;
    std::string patches;
    cbtest::Box4Extra x;
    Lines findings;
    std::vector<Members> want;
  } cases[] = {
      {"struct_in_struct",
       "Box = Domain(8, Steel)\nIsCreateSS = T\nIsCreateSF = T\n"
       "Core = PATCH(Core, 8, 1, 1, 1, 2, 2, 2, Copper)\n",
       {.properties = props, .water = false},
       {"C103 Patch(Struct_BS) \"BS_Core\""},
       {{"Core", cf::kObjVolume, 0, 8, 0, false}, {"SS_Core", cf::kObjSSFace, 118, 0, 24, false}}},
      {"flow_in_block",
       "Box = Domain(2)\nPool = PATCH(Pool, 10, 1, 1, 1, 2, 2, 2, Water)\n",
       {},
       {},
       {{"Pool", cf::kObjVolume, 0, 8, 0, false}, {"BS_Pool", cf::kObjBS, 133, 0, 24, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("usobjects_domain_") + c.name);
    sb.file("case.k", cbtest::case4("MaxLevel = 0\n", c.patches, "", c.x));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    EXPECT_EQ(objectFindings(r), c.findings);
    const cf::KgrUnstructured g = readGrid(sb.work() / "t.kgr");
    std::vector<Members> got;
    for (const cf::GridObject& o : g.objects)
      got.push_back({o.Name, o.Kind, o.TypeCode, o.NoCells, o.NoFaces, o.IsWall});
    // the volume's own code is the patch's; compare the rest
    for (Members& m : got)
      if (m.Kind == cf::kObjVolume) m.TypeCode = 0;
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
