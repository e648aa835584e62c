// End-to-end runs of casebuild with cut boundary layers (test catalogue: message N reads
// "C<N>"): every fault of the model a K-file can make (one exact line, exit 8), the patches that
// are passed over with a warning, the switch that moves the contours only, the faults of the
// patch faces that a K-file can make, and the listing block of a pipe with its wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "casefile/kcbl.h"
#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

namespace fs = std::filesystem;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

const char* const kSquare2GR = "! unit square\n0, 0\n1, 0\n1, 1\n0, 1\n";

// A case on nx x 5 cells of 1 (x 0..nx, y 0..5) without refinement, nz levels of 1 along Z (more
// than one without splitting along Z), with the Special Data and the patches after a Water
// domain. The grid stage's findings are on the line of [Properties], the last line read.
std::string cblcase(const std::string& spedata, const std::string& patches, int nz = 1,
                    const std::string& props = "", int nx = 6, const std::string& gridkeys = "",
                    const std::string& control = "MonX = 3.5\nMonY = 4.5\nMonZ = 0.5\n") {
  const std::string x = std::to_string(nx);
  std::string axes =
      "[XR Grid]\nZone(1) = " + x + ", " + x + ", 1, 1\n[YFI Grid]\nZone(1) = 5, 5, 1, 1\n";
  std::string keys = "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" + gridkeys;
  if (nz > 1) {
    const std::string n = std::to_string(nz);
    axes += "[ZZ Grid]\nZone(1) = " + n + ", " + n + ", 1, 1\n";
    keys += "IsNoRefZ = T\n";
  }
  return cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = 3\n",
                        .spedata = spedata,
                        .control = control,
                        .tail = axes + keys,
                        .patches = "Box = Domain(10, Water)\n" + patches,
                        .properties = "PROP(\"Water.Dens\") = 1000\n" + props});
}

// The slab y 0..1.3 along the bottom wall (moved out by 0.3 it takes rows 1 and 2).
const std::string kSlab = "Slab = 2DPATCH(Slab, 2, 0, 0, 0, 6, 1.3, 1, square, 3)\n";
const std::string kSlabLayers =
    "C(\"CBLpatch\") = \"Slab\"\nR(\"CBLsize.Slab\") = 0.3\nI(\"CBLNoSubCell.Slab\") = 3\n";
// A steel box for the wall layers.
const std::string kTube = "Tube = PATCH(Tube, 8, 5, 4, 0, 1, 1, 1, Steel)\n";
const std::string kSteel = "PROP(\"Steel.Dens\") = 7800\n";
// A pipe's keys for Slab.
const std::string kPipe = "R(\"CBLRadiusPIPE.Slab\") = 2\nV(\"CBLCenterPIPE.Slab\") = 3, 3, 0.5\n";

// A contour that runs up to (0.5, 2) and straight back down: fitted into 1..3 x 1..3 its tip
// is at (2, 3), where the layers of the two sides would never meet.
const char* const kNeedle2GR = "0, 0\n1, 0\n1, 1\n0.5, 1\n0.5, 2\n0.5, 1\n0, 1\n";

struct ModelFault {
  const char* name;
  std::string spedata;
  std::string finding;  // after "case.k(<line of [Properties]>) : "
  std::string patches = kSlab + kTube;
};

TEST(CasebuildCBL, ModelFaultsStopWithOneLine) {
  const std::string size = "C(\"CBLpatch\") = \"Slab\"\nR(\"CBLsize.Slab\") = 0.3\n";
  const std::string wall = "C(\"CBLStructPatch.Slab\") = \"Tube\"\n";
  const std::string hwall = "R(\"CBLHwall.Slab\") = 0.1\n";
  const ModelFault faults[] = {
      {"no_size", "C(\"CBLpatch\") = \"Slab\"\nI(\"CBLNoSubCell.Slab\") = 3\n",
       "Не задана высота CBL ячеек для патча \"Slab\""},
      {"no_subcells", size, "Не задано число базовых CBL ячеек для патча \"Slab\""},
      {"no_centre", kSlabLayers + "R(\"CBLRadiusPIPE.Slab\") = 2\n",
       "Не задан центр трубы для CBL патча \"Slab\""},
      {"no_wall_width", kSlabLayers + kPipe + wall, "Не задана ширина стенки CBL патча \"Slab\""},
      {"no_wall_cells", kSlabLayers + kPipe + wall + hwall,
       "Не задано число ячеек в стенке для CBL патча \"Slab\""},
      {"wall_not_found", kSlabLayers + kPipe + "C(\"CBLStructPatch.Slab\") = \"Nope\"\n",
       "CBLStructPatch: C172Nope\""},
      {"wall_not_struct", kSlabLayers + kPipe + "C(\"CBLStructPatch.Slab\") = \"Slab\"\n",
       "CBLStructPatch: C173 \"Slab\""},
      {"duplicate", kSlabLayers + "C(\"CBLpatch\") = \"BS_slab\"\n",
       "CBL: дублирование патча \"Slab\""},
      {"no_layer", size + "I(\"CBLNoSubCell.Slab\") = 0\n", "C197 \"Slab\""},
      // sizes that are not positive finite numbers (a ratio of -1 gave NaN areas): the
      // fuzz's find
      {"ratio_negative", kSlabLayers + "R(\"CBLqMesh.Slab\") = -1\n", "C165 \"Slab\""},
      {"height_zero",
       "C(\"CBLpatch\") = \"Slab\"\nR(\"CBLsize.Slab\") = 0\nI(\"CBLNoSubCell.Slab\") = 3\n",
       "C165 \"Slab\""},
      {"wall_ratio_nan",
       kSlabLayers + kPipe + wall + hwall + "I(\"CBLNoWallCell.Slab\") = 2\n" +
           "R(\"CBLqWall.Slab\") = 1E38 * 1E38 - 1E38 * 1E38\n",
       "C165 \"Slab\""},
      {"no_wall_layer", kSlabLayers + kPipe + wall + hwall + "I(\"CBLNoWallCell.Slab\") = -1\n",
       "C197 \"Slab\""},
      // more layers than a 32-bit count holds
      {"too_many_layers",
       size + "I(\"CBLNoSubCell.Slab\") = 1200000000\n" + kPipe + wall + hwall +
           "I(\"CBLNoWallCell.Slab\") = 1000000000\n",
       "C68 HFSubCell/HwallCell"},
      {"turns_back", kSlabLayers, "C198 \"Slab\" 2.00000 , 3.00000",
       "Slab = 2DPATCH(Slab, 2, 1, 1, 0, 2, 2, 1, needle, 3)\n" + kTube},
  };
  for (const ModelFault& f : faults) {
    SCOPED_TRACE(f.name);
    Sandbox sb(std::string("cbl_") + f.name);
    const std::string text = cblcase(f.spedata, f.patches, 1, kSteel);
    sb.file("case.k", text);
    sb.file("square.2gr", kSquare2GR);
    sb.file("needle.2gr", kNeedle2GR);
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.out, sb.console({cbtest::error(cbtest::at(text, "[Properties]", f.finding))}));
  }
}

// A compile of the case in a sandbox of its own, with the contour files.
Result run(Sandbox& sb, const std::string& text, const Lines& args = {"case.k", "-nologo"}) {
  sb.file("case.k", text);
  sb.file("square.2gr", kSquare2GR);
  return sb.run(args);
}

TEST(CasebuildCBL, UnsuitablePatchesArePassedOverWithTwoWarnings) {
  // A contour across Y, a surface of triangles and a name no patch has, on two levels, beside
  // the slab: each is warned in both scans of the items and passed over. The slab's layers
  // are listed alone.
  const std::string patches =
      "Slab = 2DPATCH(Slab, 2, 0, 0, 0, 6, 1.3, 2, square, 3)\n"
      "Bar = 2DPATCH(Bar, 2, 4, 4, 0, 1, 1, 1, square, 2)\n"
      "Tet = 3DPATCH(Tet, 2, 1, 4, 0, 1, 1, 1, tetra)\n";
  const std::string text = cblcase("C(\"CBLpatch\") = \"Bar\"\n" + kSlabLayers +
                                       "C(\"CBLpatch\") = \"BS_Tet\"\nC(\"CBLpatch\") = \"Nope\"\n",
                                   patches, 2);
  Sandbox sb("cbl_unsuitable");
  sb.file("tetra.tri",
          "0 0 0 1 0 0 0 1 0\n0 0 0 0 1 0 0 0 1\n0 0 0 0 0 1 1 0 0\n1 0 0 0 1 0 0 0 1\n");
  const Result r = run(sb, text, {"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  const std::string at = cbtest::at(text, "[Properties]", "");
  const Lines once = {at + "CBL model: C173 \"Bar\"", at + "CBL model: C173 \"Tet\"",
                      at + "CBL model: C172Nope\""};
  Lines want = once;
  want.insert(want.end(), once.begin(), once.end());
  EXPECT_EQ(r.out, sb.console(want));
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  EXPECT_EQ(
      std::count_if(lst.begin(), lst.end(),
                    [](const std::string& l) { return l.find("CBL Patch=") != std::string::npos; }),
      1);
}

// The layer blocks of the listing: from the blank line before the first block to the line of
// hyphens after the last.
Lines layerblocks(const Lines& lst) {
  const auto first = std::find_if(lst.begin(), lst.end(), [](const std::string& l) {
    return l.rfind(" =============== CBL Patch=", 0) == 0;
  });
  if (first == lst.begin() || first == lst.end()) return {};
  const auto end = std::find(first, lst.end(), " " + std::string(67, '-'));
  if (end == lst.end()) return {};
  return Lines(first - 1, end + 1);
}

TEST(CasebuildCBL, PipeWithItsWallListsItsLayers) {
  // Water inside a circle of radius 2 in a Block domain; three layers thinning by half
  // outward, 0.3 high, and two equal wall layers 0.2 thick. Hand-checked: the fractions 4/7,
  // 6/7, 1 of 0.3, the outer layer 0.3/7; the wall layers 0.1 and 0.2.
  std::string circle = "! 24 points on the unit circle\n";
  for (int k = 0; k < 24; ++k) {
    const double a = 2 * 3.14159265358979 * k / 24;
    circle += std::to_string(std::cos(a)) + ", " + std::to_string(std::sin(a)) + "\n";
  }
  const std::string spedata =
      "C(\"CBLpatch\") = \"Pipe\"\nR(\"CBLsize.Pipe\") = 0.3\nI(\"CBLNoSubCell.Pipe\") = 3\n"
      "R(\"CBLqMesh.Pipe\") = 0.5\nR(\"CBLRadiusPIPE.Pipe\") = 2\n"
      "V(\"CBLCenterPIPE.Pipe\") = 3, 2.5, 0.5\nC(\"CBLStructPatch.Pipe\") = \"Tube\"\n"
      "R(\"CBLHwall.Pipe\") = 0.2\nI(\"CBLNoWallCell.Pipe\") = 2\n";
  const std::string text =
      cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = 3\n",
                     .spedata = spedata,
                     .tail = "[XR Grid]\nZone(1) = 6, 6, 1, 1\n[YFI Grid]\nZone(1) = 5, 5, 1, 1\n"
                             "[Unstructed Cartesian Grid]\nMaxLevel = 0\n",
                     .patches = "Box = Domain(2)\n"
                                "Pipe = 2DPATCH(Pipe, 10, 1, 0.5, 0, 4, 4, 1, circle, 3, Water)\n"
                                "Tube = PATCH(Tube, 8, 0, 0, 0, 1, 1, 1, Steel)\n",
                     .properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n"});
  Sandbox sb("cbl_pipe");
  sb.file("circle.2gr", circle);
  const Result r = run(sb, text, {"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, sb.console({}));
  EXPECT_EQ(layerblocks(cbtest::readlines(sb.work() / "t.kclst")),
            (Lines{"",
                   " =============== CBL Patch= Pipe =================",
                   " --------- Базовый слои ----------------------",
                   " hLayers ................=  0.3000",
                   " NoSubCell ..............=    3",
                   " QMsubCell ..............= 0.50",
                   " DY(Wall/FS).............=  0.4286E-01",
                   " --- iSubCell --- hCell ---",
                   " 1  0.1714",
                   " 2  0.2571",
                   " 3  0.3000",
                   " --------- Слои в стенке ----------------------",
                   " hWallSize...............=  0.2000",
                   " NoWallCell..............=    2",
                   " QMWallCell..............= 1.00",
                   " DY(Wall/FS).............=  0.1000",
                   " --- iWallCell --- hCell ---",
                   " 1  0.1000",
                   " 2  0.2000",
                   "",
                   " " + std::string(67, '-')}));
  const auto stage = [&](const std::string& l) {
    return std::find(r.stages.begin(), r.stages.end(), l) != r.stages.end();
  };
  EXPECT_TRUE(stage("C92 C176 ..."));
  EXPECT_TRUE(stage("C93 C176, time="));
}

TEST(CasebuildCBL, WithoutRadiusNoWallLayers) {
  // the wall keys of a patch that is no pipe are not read: a structure patch that does not
  // exist is no fault, and the block has no wall layers
  const std::string text = cblcase(
      kSlabLayers + "C(\"CBLStructPatch.Slab\") = \"Nope\"\nI(\"CBLNoWallCell.Slab\") = 0\n",
      kSlab);
  Sandbox sb("cbl_noradius");
  const Result r = run(sb, text, {"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, sb.console({}));
  const Lines block = layerblocks(cbtest::readlines(sb.work() / "t.kclst"));
  ASSERT_EQ(block.size(), 13u);
  EXPECT_EQ(block[9], " 2  0.2000");
  EXPECT_EQ(block[11], "");
}

TEST(CasebuildCBL, NoCreateCBLCellMovesTheContoursOnly) {
  // the slab moved out by 0.3 takes rows 1 and 2 (18 cells stay); no stage of the layers
  const std::string text = cblcase(kSlabLayers + "L(\"CBL.NoCreateCBLCell\") = T\n", kSlab);
  Sandbox sb("cbl_nocreate");
  const Result r = run(sb, text);
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, sb.console({}));
  EXPECT_EQ(cbtest::mainline(cbtest::readlines(sb.work() / "t.kid"), "NoCELLS"), "NoCELLS,0,18");
  EXPECT_EQ(std::count_if(r.stages.begin(), r.stages.end(),
                          [](const std::string& l) { return l.find("C176") != std::string::npos; }),
            0);
}

TEST(CasebuildCBL, PatchFacesThatDoNotRepeatOnEveryLevel) {
  const struct Case {
    const char* name;
    std::string patch;
    int nz;
    std::string finding;
  } cases[] = {
      // a slab 2 cells thick over levels 1-2 of 3: 10 side faces and 10 above its end
      {"mod", "Slab = 2DPATCH(Slab, 2, 0, 0, 0, 5, 1.3, 2, square, 3)\n", 3,
       "CBL:: patch=Slab : mod(NoFaces,NFZ) /= 0"},
      // a block of 4 x 2 cells over level 2 of 2: 6 faces beside it on level 2, none on level
      // 1 (its faces below it close it along Z and are not its wall)
      {"level", "Slab = 2DPATCH(Slab, 2, 0, 0, 1, 3.7, 1.3, 1, square, 3)\n", 2,
       "CBL:: patch=Slab iz/NoFaces/NoFacesOneZ , iz= 1, 0, 3"},
      // a block too small to take a cell: no face
      {"none", "Slab = 2DPATCH(Slab, 2, 2.85, 2.85, 0, 0.1, 0.1, 1, square, 3)\n", 1,
       "CBL:: patch=Slab : Нет граней патча !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("cbl_faces_") + c.name);
    const std::string text = cblcase(kSlabLayers, c.patch, c.nz, "", 5);
    const Result r = run(sb, text);
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.findings.back(), cbtest::error(cbtest::at(text, "[Properties]", c.finding)));
  }
}

TEST(CasebuildCBL, TwoChainsOnALevelStop) {
  // A slab across the middle (y 1.9..3.1, moved out to 1.6..3.4, takes row 3): its faces below
  // and above are two open chains of 6, whose 14 vertical edges do not fit the 13 of a level.
  // The last edge made, the east end of the upper chain, is named before the advice.
  Sandbox sb("cbl_two_chains");
  const std::string text =
      cblcase(kSlabLayers, "Slab = 2DPATCH(Slab, 2, 0, 1.9, 0, 6, 1.2, 1, square, 3)\n");
  const Result r = run(sb, text);
  EXPECT_EQ(r.rc, 8);
  const Lines want = {
      " Патч = Slab",
      " NoFacesOneZ = 12",
      " node1(x,y,z) = 6.00000 , 3.00000 , 1.00000",
      " node2(x,y,z) = 6.00000 , 3.00000 , 0.00000",
      " CreateEdgesZ: Неверная структура граничного патча. Используйте "
      "L(\"CBL.NoCreateCBLCell\")=.True.",
  };
  ASSERT_GE(r.findings.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string line = cbtest::at(text, "[Properties]", want[i]);
    EXPECT_EQ(r.findings[r.findings.size() - want.size() + i],
              i + 1 == want.size() ? cbtest::error(line) : line);
  }
}

// The boundary-layer file of a compile: its column count and pairs (the test fails when it
// cannot be read).
struct Kcbl {
  std::int32_t NoCBLLayers = 0;
  std::vector<cf::KcblPair> pairs;
};
Kcbl readkcbl(const fs::path& p) {
  Kcbl k;
  EXPECT_TRUE(cf::readKcbl(p.string(), k.NoCBLLayers, k.pairs)) << p;
  return k;
}

// ---- the layers built -------------------------------------------------------------------

// The stage lines of the closure check: "is OK!" along each axis given.
void closed(const Result& r, const std::string& axes) {
  for (const char a : axes) {
    const std::string line = std::string(" >Sum of Area Faces along ") + a + " is OK!";
    EXPECT_NE(std::find(r.stages.begin(), r.stages.end(), line), r.stages.end()) << a;
  }
}

// Counts of the faces of a grid file by kind: inner, boundary, flow/non-flow.
std::array<std::int32_t, 3> facekinds(const cf::KgrUnstructured& g) {
  std::array<std::int32_t, 3> n{};
  for (const cf::KgrUsFace& f : g.faces) {
    const bool boundary = f.ints[0] == 0 || f.ints[1] == 0;
    const bool fs = (static_cast<std::uint16_t>(f.words[0]) & 0x0800) != 0;
    ++n[boundary ? 1 : fs ? 2 : 0];
  }
  return n;
}

TEST(CasebuildCBL, LayersCloseEveryCellAndTheCountsAgree) {
  // Every cell of the grid file is closed by its faces along each axis, with layers along the
  // x = 0 wall (the slab of column 1), along an L-shaped step, and in a pipe with its wall on
  // two cyclic levels (a circle of radius 1 about (1.2, 1.2) in cells of 0.1). The listing's
  // totals after the layers are [MAIN]'s and the grid file's; the faces of each kind in the
  // file are as many as its header says.
  std::string circle;
  for (int k = 0; k < 24; ++k) {
    const double a = 2 * 3.14159265358979 * k / 24;
    circle += std::to_string(std::cos(a)) + ", " + std::to_string(std::sin(a)) + "\n";
  }
  const std::string pipe = cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\nIsCycleBCZ = T\n",
       .spedata = "C(\"CBLpatch\") = \"Pipe\"\nR(\"CBLsize.Pipe\") = 0.1\n"
                  "I(\"CBLNoSubCell.Pipe\") = 2\nR(\"CBLRadiusPIPE.Pipe\") = 1\n"
                  "V(\"CBLCenterPIPE.Pipe\") = 1.2, 1.2, 0\nC(\"CBLStructPatch.Pipe\") = \"Tube\"\n"
                  "R(\"CBLHwall.Pipe\") = 0.05\nI(\"CBLNoWallCell.Pipe\") = 2\n",
       .control = "MonX = 1.25\nMonY = 1.25\nMonZ = 0.5\n",
       .tail = "[XR Grid]\nZone(1) = 2.4, 24, 1, 1\n[YFI Grid]\nZone(1) = 2.4, 24, 1, 1\n"
               "[ZZ Grid]\nZone(1) = 2, 2, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\n"
               "IsNoRefZ = T\n",
       .patches = "Box = Domain(2)\nPipe = 2DPATCH(Pipe, 10, 0.2, 0.2, 0, 2, 2, 2, circle, 3, "
                  "Water)\nTube = PATCH(Tube, 8, 0, 0, 0, 0.2, 0.2, 2, Steel)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n"});
  const std::string layers =
      "C(\"CBLpatch\") = \"Slab\"\nR(\"CBLsize.Slab\") = 0.1\nI(\"CBLNoSubCell.Slab\") = 2\n";
  const struct Case {
    const char* name;
    std::string text;
    std::string axes;
    bool fs;  // flow/non-flow faces (the pipe's wall)
  } cases[] = {
      {"slab", cblcase(layers, "Slab = 2DPATCH(Slab, 2, 0, 0, 0, 0.6, 5, 3, square, 3)\n", 3),
       "XYZ", false},
      {"step", cblcase(layers, "Slab = 2DPATCH(Slab, 2, 0, 0, 0, 2.6, 1.6, 1, square, 3)\n"), "XY",
       false},
      {"pipe", pipe, "XYZ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("cbl_closed_") + c.name);
    sb.file("circle.2gr", circle);
    const Result r = run(sb, c.text, {"case.k", "-nologo", "-list"});
    ASSERT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, sb.console({}));
    closed(r, c.axes);
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
    const auto title = std::find_if(lst.begin(), lst.end(), [](const std::string& l) {
      return l.find("(After Cut Boundary Layers)") != std::string::npos;
    });
    ASSERT_LT(title + 3, lst.end());
    const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
    const cf::KgrUsSizes& z = g.sizes;
    const auto value = [](const std::string& l) { return l.substr(l.rfind("= ") + 2); };
    EXPECT_EQ(value(title[1]), std::to_string(z.NoNodes));
    EXPECT_EQ(value(title[2]), std::to_string(z.NoFaces));
    EXPECT_EQ(value(title[3]), std::to_string(z.NoCells));
    EXPECT_EQ(cbtest::mainline(kid, "NoCELLS"), "NoCELLS,0," + std::to_string(z.NoCells));
    const std::array<std::int32_t, 3> kinds = facekinds(g);
    EXPECT_EQ(kinds[0] + kinds[2], z.NoFaceXYZ);
    EXPECT_EQ(kinds[1], z.NoFaceBS);
    EXPECT_EQ(kinds[2], z.NoFaceFS);
    EXPECT_EQ(kinds[2] > 0, c.fs);
    EXPECT_EQ(cbtest::mainline(kid, "NoFaceFS"), "NoFaceFS,0," + std::to_string(z.NoFaceFS));
    if (!c.fs) continue;
    // the pipe's levels are cyclic: the object of the cyclic faces holds one face between the
    // two levels of each layer column, beside those of the grid's cells
    const auto cyclic =
        std::find_if(g.objects.begin(), g.objects.end(),
                     [](const cf::GridObject& o) { return o.Name == "CYCLE_BS_Z"; });
    ASSERT_NE(cyclic, g.objects.end());
    const auto layercell = [&g](std::int32_t n) {
      return n != 0 && (g.cells[static_cast<std::size_t>(n - 1)].words[4] & 0x0100) != 0;
    };
    int all = 0, layers = 0;
    for (const cf::KgrUsFace& f : g.faces) {
      if (f.words[1] != cyclic->ObjID) continue;
      ++all;
      EXPECT_EQ(layercell(f.ints[0]), layercell(f.ints[1]));
      layers += layercell(f.ints[0]);
    }
    EXPECT_EQ(all, cyclic->NoFaces);
    EXPECT_EQ(layers, readkcbl(sb.work() / "t.kcbl").NoCBLLayers);
  }
}

TEST(CasebuildCBL, LayersThickerThanTheFaceStop) {
  // cells of 0.05: the corner of a block of 3 x 3 cells moved beyond its neighbours by layers
  // of 0.15; the first face whose layer turns is below cell (3, 4), cell 11
  Sandbox sb("cbl_inverted");
  const std::string text = cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n",
       .spedata =
           "C(\"CBLpatch\") = \"Sq\"\nR(\"CBLsize.Sq\") = 0.15\nI(\"CBLNoSubCell.Sq\") = 1\n",
       .control = "MonX = 0.4\nMonY = 0.3\nMonZ = 0.5\n",
       .tail = "[XR Grid]\nZone(1) = 0.5, 10, 1, 1\n[YFI Grid]\nZone(1) = 0.4, 8, 1, 1\n"
               "[Unstructed Cartesian Grid]\nMaxLevel = 0\n",
       .patches =
           "Box = Domain(10, Water)\nSq = 2DPATCH(Sq, 2, 0, 0, 0, 0.01, 0.01, 1, square, 3)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\n"});
  const Result r = run(sb, text);
  EXPECT_EQ(r.rc, 8);
  ASSERT_FALSE(r.findings.empty());
  EXPECT_EQ(r.findings.back(), cbtest::error(cbtest::at(
                                   text, "[Properties]",
                                   "*ОШИБКА: Нельзя построить HEXA-ячейку: iBNCell=11, Патч=Sq")));
  EXPECT_FALSE(fs::exists(sb.work() / "t.kgr"));
}

TEST(CasebuildCBL, BoundaryLayerFileNamesTheColumnsOfTheGridFile) {
  // 3 columns of cells, 4 levels: the slab along the bottom wall has 3 faces per level and 2
  // layers; a second slab along the top wall (row 5) numbers its columns after the first's. Along a
  // Morton curve (AlgoSFC 2) the cells are renumbered: the pairs name the grid file's cells,
  // which alone carry the mark 0x0100, and the cells of a column stand over one another.
  const std::string bottom = "Low = 2DPATCH(Low, 2, 0, 0, 0, 3, 1.3, 4, square, 3)\n";
  const std::string top = "High = 2DPATCH(High, 2, 0, 4.3, 0, 3, 0.7, 4, square, 3)\n";
  const auto keys = [](const char* p) {
    const std::string n(p);
    return "C(\"CBLpatch\") = \"" + n + "\"\nR(\"CBLsize." + n + "\") = 0.3\nI(\"CBLNoSubCell." +
           n + "\") = 2\n";
  };
  const struct Case {
    const char* name;
    std::string spedata, patches, gridkeys;
    std::int32_t columns;
  } cases[] = {
      {"one", keys("Low"), bottom, "", 6},
      {"two", keys("Low") + keys("High"), bottom + top, "", 12},
      {"morton", keys("Low"), bottom, "AlgoSFC = 2\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("cbl_kcbl_") + c.name);
    const std::string text =
        cblcase(c.spedata, c.patches, 4, "", 3, c.gridkeys, "MonX = 1.5\nMonY = 2.5\nMonZ = 0.5\n");
    const Result r = run(sb, text);
    ASSERT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, sb.console({}));
    const fs::path file = sb.work() / "t.kcbl";
    const Kcbl k = readkcbl(file);
    EXPECT_EQ(k.NoCBLLayers, c.columns);
    ASSERT_EQ(k.pairs.size(), static_cast<std::size_t>(4 * c.columns));
    EXPECT_EQ(fs::file_size(file), 16u + 8u * k.pairs.size());
    if (std::string(c.name) == "one") {
      EXPECT_EQ(fs::file_size(file), 208u);
    }
    // ascending cells; each column four times, once per level, over one footprint
    const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
    std::map<std::int32_t, std::set<std::int16_t>> levels;
    std::map<std::int32_t, std::set<std::array<float, 2>>> footprint;
    std::set<std::int32_t> named;
    for (std::size_t i = 0; i < k.pairs.size(); ++i) {
      const cf::KcblPair& p = k.pairs[i];
      if (i > 0) {
        EXPECT_LT(k.pairs[i - 1].cell, p.cell);
      }
      ASSERT_GE(p.cell, 1);
      ASSERT_LE(p.cell, g.sizes.NoCells);
      named.insert(p.cell);
      const cf::KgrUsCell& cell = g.cells[static_cast<std::size_t>(p.cell - 1)];
      EXPECT_EQ(cell.bytes[4], 12);  // a hexahedron
      levels[p.layer].insert(cell.words[2]);
      for (std::size_t n = 2; n < 10; ++n) {
        const std::array<float, 3>& q = g.nodes[static_cast<std::size_t>(cell.ints[n] - 1)];
        footprint[p.layer].insert({q[0], q[1]});
      }
    }
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(c.columns));
    EXPECT_EQ(levels.begin()->first, 1);
    EXPECT_EQ(levels.rbegin()->first, c.columns);
    for (const auto& [column, iz] : levels) {
      EXPECT_EQ(iz, (std::set<std::int16_t>{1, 2, 3, 4})) << column;
      EXPECT_EQ(footprint[column].size(), 4u) << column;  // four corners over all levels
      // the layers of Low lie below y = 2, those of High, columns 7-12, above y = 4
      for (const auto& q : footprint[column]) EXPECT_EQ(q[1] > 3, column > 6) << column;
    }
    std::set<std::int32_t> marked;
    for (std::size_t i = 0; i < g.cells.size(); ++i)
      if ((static_cast<std::uint16_t>(g.cells[i].words[4]) & 0x0100) != 0)
        marked.insert(static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(marked, named);
    if (std::string(c.name) == "morton") {
      // the layer cells are not all at the end of the file
      EXPECT_LT(*named.begin(), g.sizes.NoCells - 24 + 1);
    }
  }
}

TEST(CasebuildCBL, CompileWithoutLayersLeavesNoBoundaryLayerFile) {
  Sandbox sb("cbl_stale");
  const std::string text = cblcase(kSlabLayers, kSlab);
  ASSERT_EQ(run(sb, text).rc, 2);
  ASSERT_TRUE(fs::exists(sb.work() / "t.kcbl"));
  const Result r = run(sb, cblcase(kSlabLayers + "L(\"CBL.NoCreateCBLCell\") = T\n", kSlab));
  EXPECT_EQ(r.rc, 2);
  EXPECT_FALSE(fs::exists(sb.work() / "t.kcbl"));
  // so does a grid that takes no layers: two levels without IsNoRefZ
  ASSERT_EQ(run(sb, text).rc, 2);
  ASSERT_TRUE(fs::exists(sb.work() / "t.kcbl"));
  std::string split =
      cblcase(kSlabLayers, "Slab = 2DPATCH(Slab, 2, 0, 0, 0, 6, 1.3, 2, square, 3)\n", 2);
  const std::string norefz = "IsNoRefZ = T\n";
  split.erase(split.find(norefz), norefz.size());
  {
    auto rr = run(sb, split);
    for (auto& l : rr.findings) printf("G %s\n", l.c_str());
  }
  EXPECT_FALSE(fs::exists(sb.work() / "t.kcbl"));
}

TEST(CasebuildCBL, StructPatchInsideTheFlowHasNoGapForLayers) {
  // The faces of a Struct patch in a flow domain have cells on both sides: the first, west of
  // the Steel cell (3, 2), names it (the cells go along Y first: 2 x 5 before it, then (3, 1)).
  Sandbox sb("cbl_struct_in_flow");
  const std::string text = cblcase(
      kSlabLayers, "Slab = 2DPATCH(Slab, 8, 2, 1, 0, 2, 2, 1, square, 3, Steel)\n", 1, kSteel);
  const Result r = run(sb, text);
  EXPECT_EQ(r.rc, 8);
  ASSERT_FALSE(r.findings.empty());
  EXPECT_EQ(r.findings.back(),
            cbtest::error(cbtest::at(text, "[Properties]", "CBL:: patch=Slab : C173 12")));
}

}  // namespace
