// End-to-end runs of casebuild through the last outputs of the unstructured grid (test
// catalogue: message N reads "C<N>"): the debug VTK files read by VTK's own reader, the cell
// geometry file, the face-area check of the cells and the patch coordinate tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kgr.h"
#include "casefile/kvtk.h"
#include "compile/tests/usbox.h"
#include "compile/tests/vtkread.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::readGrid;
using cbtest::Result;
using cbtest::Sandbox;
using cbtest::VtkRead;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The unit box of 4 x 4 x 4 cells of 0.25 with the Block(Wall) box BOX of 2 x 2 x 2 cells at
// its centre: 56 hexahedra of 0.015625 (0.875 together), 124 nodes, 228 faces, 24 of them the
// faces of BOX.
std::string boxCase(const std::string& main, const std::string& spedata = "",
                    const std::string& settings = "MaxLevel = 0\n") {
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n" + main,
       .spedata = spedata,
       .tail = "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n"
               "[ZZ Grid]\nZone(1) = 1, 4, 1, 1\n[Unstructed Cartesian Grid]\n" +
               settings,
       .patches = "Box = Domain(10, Water)\n"
                  "BOX = PATCH(BOX, 1, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\n"});
}

VtkRead read(const fs::path& file) {
  VtkRead v;
  std::string why;
  EXPECT_TRUE(cbtest::readvtk(file, v, why)) << file << ": " << why;
  return v;
}

using Point = std::array<double, 3>;

Point centre(const VtkRead& v, const std::vector<int>& ids) {
  Point c{};
  for (int i : ids)
    for (std::size_t k = 0; k < 3; ++k) c[k] += v.points[static_cast<std::size_t>(i)][k];
  for (double& x : c) x /= static_cast<double>(ids.size());
  return c;
}

// The normal of a quadrilateral by the right-hand rule (not normalised).
Point normal(const VtkRead& v, const std::vector<int>& q) {
  const auto p = [&](int i) {
    return v.points[static_cast<std::size_t>(q[static_cast<std::size_t>(i)])];
  };
  Point a{}, b{};
  for (std::size_t k = 0; k < 3; ++k) {
    a[k] = p(2)[k] - p(0)[k];
    b[k] = p(3)[k] - p(1)[k];
  }
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The flag bits of a grid-file face (its third word).
constexpr std::int64_t kBoundary = 0x0001, kSideS = 0x0002, kSideN = 0x0004, kInnerY = 0x0008;
constexpr std::int64_t kSideW = 0x0010, kSideE = 0x0020, kInnerX = 0x0040, kSideL = 0x0080;
constexpr std::int64_t kSideH = 0x0100, kInnerZ = 0x0200;

// The cell the face is drawn from and its side (the first flag that is set, in the order of
// the drawing rule; the finer cell of an inner face, Cell2 of two of one level).
std::int32_t drawnFrom(const cf::KgrUnstructured& g, const cf::KgrUsFace& f) {
  const std::int64_t fl = f.words[0];
  const std::int32_t c1 = f.ints[0], c2 = f.ints[1];
  for (const auto& [bit, cell] : {std::pair{kSideN, c1},
                                  {kSideS, c2},
                                  {kSideE, c1},
                                  {kSideW, c2},
                                  {kSideH, c1},
                                  {kSideL, c2}})
    if (fl & bit) return cell;
  (void)kBoundary;
  if (fl & (kInnerX | kInnerY | kInnerZ)) {
    const auto lev = [&](std::int32_t c) {
      return g.cells[static_cast<std::size_t>(c - 1)].bytes[0];
    };
    return lev(c1) > lev(c2) ? c1 : c2;
  }
  return 0;
}

// The box with every output in binary and text VTK: VTK reads the three files; the cells are
// the 56 hexahedra of the grid file's volumes, each face is drawn from the cell the drawing rule
// names with its normal into that cell, and the cell geometry file holds the 56 hexahedra.
TEST(CasebuildUsVtk, BoxWithObstacleInBinaryAndTextVtk) {
  for (const bool binary : {true, false}) {
    const std::string at = binary ? "binary" : "text";
    Sandbox sb("usvtk_box_" + at);
    sb.file("case.k", boxCase(std::string("IsSaveVTKgrid = T\nIsSaveVTKRES = T\n") +
                                  (binary ? "" : "IsSaveVTKbin = F\n"),
                              "L(\"IsOutFaceALL\") = T\n"));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
    ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    for (const char* f : {"t_cells.vtk", "t_obj_faces.vtk", "t_faces.vtk"})
      EXPECT_NE(
          std::find(r.stages.begin(), r.stages.end(), std::string("C92 C100 \"") + f + "\" ..."),
          r.stages.end())
          << f << ::testing::PrintToString(r.stages);
    EXPECT_NE(std::find(r.stages.begin(), r.stages.end(), "C92 C100 t.kvtk ..."), r.stages.end())
        << ::testing::PrintToString(r.stages);
    const cf::KgrUnstructured g = readGrid(sb.work() / "t.kgr");
    ASSERT_EQ(g.sizes.NoCells, 56);
    // every cell is closed by its faces
    const Lines closed = {" >Sum of Area Faces along X is OK!", "  >Max error=0.00000          %",
                          " >Sum of Area Faces along Y is OK!", "  >Max error=0.00000          %",
                          " >Sum of Area Faces along Z is OK!", "  >Max error=0.00000          %"};
    ASSERT_GE(r.findings.size(), closed.size());
    EXPECT_EQ(Lines(r.findings.end() - 6, r.findings.end()), closed) << at;

    const VtkRead cells = read(sb.work() / "t_cells.vtk");
    EXPECT_EQ(cells.form, binary ? "BINARY" : "ASCII") << at;
    EXPECT_EQ(cells.title, "Cells of t");
    EXPECT_EQ(cells.points.size(), 124u);
    ASSERT_EQ(cells.cells.size(), 56u);
    EXPECT_EQ(std::set<int>(cells.types.begin(), cells.types.end()), std::set<int>{12});
    // no structure material, porous model or sub-domains
    EXPECT_EQ(cells.cellfields, (Lines{"MatF", "ObjID", "CellID"})) << at;
    std::vector<double> ids(56);
    std::iota(ids.begin(), ids.end(), 1.0);
    EXPECT_EQ(cells.celldata.at("CellID"), ids);
    EXPECT_EQ(cells.celldata.at("MatF"), std::vector<double>(56, 1.0));
    ASSERT_EQ(cells.volumes.size(), 56u);
    double volume = 0;
    for (double x : cells.volumes) volume += x;
    EXPECT_NEAR(volume, 0.875, 1e-6);
    for (double x : cells.volumes) EXPECT_NEAR(x, 0.015625, 1e-7);

    const VtkRead obj = read(sb.work() / "t_obj_faces.vtk");
    EXPECT_EQ(obj.title, "Objects Faces");
    EXPECT_EQ(obj.dataset, "POLYDATA");
    EXPECT_EQ(obj.cells.size(), 24u);
    EXPECT_EQ(obj.points.size(), 26u);  // the lattice points on the box's surface
    EXPECT_EQ(obj.celldata.at("OBJID"), std::vector<double>(24, 1.0));
    for (const auto& q : obj.cells) {  // around the centre of the domain
      const Point c = centre(obj, q);
      for (double x : c) EXPECT_TRUE(x >= 0.25 - 1e-6 && x <= 0.75 + 1e-6) << at;
    }

    const VtkRead all = read(sb.work() / "t_faces.vtk");
    EXPECT_EQ(all.title, "All Faces");
    ASSERT_EQ(all.cells.size(), 228u);
    EXPECT_EQ(all.points.size(), 124u);
    ASSERT_EQ(g.faces.size(), 228u);
    for (std::size_t f = 0; f < 228; ++f) {
      const std::int32_t c = drawnFrom(g, g.faces[f]);
      ASSERT_GE(c, 1) << f;
      // the normal points from the face toward the centre of its cell
      const Point fc = centre(all, all.cells[f]);
      const Point cc = centre(cells, cells.cells[static_cast<std::size_t>(c - 1)]);
      const Point n = normal(all, all.cells[f]);
      double dot = 0;
      for (std::size_t k = 0; k < 3; ++k) dot += n[k] * (cc[k] - fc[k]);
      EXPECT_GT(dot, 0) << "face " << f + 1 << " " << at;
    }

    cf::KvtkGeometry k;
    ASSERT_EQ(cf::kvtkRead((sb.work() / "t.kvtk").string(), k), cf::KvtkStatus::Ok);
    EXPECT_EQ(fs::file_size(sb.work() / "t.kvtk"), 2100u);
    EXPECT_EQ(k.NoCellsVTK, 56);
    EXPECT_EQ(k.CellListSize, 504);
    EXPECT_EQ(k.NoExtraPoints, 0);
    EXPECT_EQ(k.NoSplitBytes, 0);
    EXPECT_EQ(k.CellTypes, std::vector<std::int8_t>(56, 12));
    for (std::size_t c = 0; c < 56; ++c) {
      EXPECT_EQ(k.CellList[9 * c], 8);
      for (std::size_t j = 0; j < 8; ++j)  // the grid file's nodes of the cell
        EXPECT_EQ(k.CellList[9 * c + 1 + j], g.cells[c].ints[2 + j]) << c;
    }
  }
}

// The patch coordinate table of BOX with two sub-domains, with and without the debug VTK files
// (which must leave the faces' nodes to the table); SubDomID of the cells file holds the
// sub-domain of each cell.
TEST(CasebuildUsVtk, PatchTableOfTheBoxWithTwoSubDomains) {
  std::vector<std::string> tables;
  for (const bool vtk : {false, true}) {
    Sandbox sb(std::string("usvtk_patch_") + (vtk ? "vtk" : "plain"));
    sb.file("case.k", boxCase(vtk ? "IsSaveVTKgrid = T\n" : "", "C(\"FILE.PATCHXYZ\") = BOX\n"));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90", "-p:2"});
    ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    tables.push_back(cbtest::readbytes(sb.work() / "t-BOX-xy-p2.dat"));
    if (!vtk) continue;
    const VtkRead cells = read(sb.work() / "t_cells.vtk");
    EXPECT_EQ(cells.cellfields, (Lines{"MatF", "ObjID", "CellID", "SubDomID"}));
    std::vector<cf::SubDomRec> t;
    ASSERT_TRUE(cf::readUpar((sb.work() / "t.upar").string(), t));
    ASSERT_EQ(t.size(), 2u);
    std::vector<double> sub;
    for (std::size_t s = 0; s < 2; ++s)
      for (std::int32_t c = t[s].IDCF; c <= t[s].IDCL; ++c) sub.push_back(double(s + 1));
    EXPECT_EQ(cells.celldata.at("SubDomID"), sub);
  }
  EXPECT_EQ(tables[0], tables[1]);
  // Hand-checked: the cells beside BOX (cells of 0.25 numbered Y fastest, Z slowest) in face
  // order, the centres of the faces on the box's sides 0.25 and 0.75.
  EXPECT_EQ(
      tables[0],
      "\"iCELL\" \"X\"  \"Y\"  \"Z\"\n"
      "             6   0.375000       0.375000       0.250000           2       2       1\n"
      "             7   0.375000       0.625000       0.250000           2       3       1\n"
      "            10   0.625000       0.375000       0.250000           3       2       1\n"
      "            11   0.625000       0.625000       0.250000           3       3       1\n"
      "            18   0.250000       0.375000       0.375000           1       2       2\n"
      "            19   0.250000       0.625000       0.375000           1       3       2\n"
      "            21   0.375000       0.250000       0.375000           2       1       2\n"
      "            22   0.375000       0.750000       0.375000           2       4       2\n"
      "            23   0.625000       0.250000       0.375000           3       1       2\n"
      "            24   0.625000       0.750000       0.375000           3       4       2\n"
      "            26   0.750000       0.375000       0.375000           4       2       2\n"
      "            27   0.750000       0.625000       0.375000           4       3       2\n"
      "            30   0.250000       0.375000       0.625000           1       2       3\n"
      "            31   0.250000       0.625000       0.625000           1       3       3\n"
      "            33   0.375000       0.250000       0.625000           2       1       3\n"
      "            34   0.375000       0.750000       0.625000           2       4       3\n"
      "            35   0.625000       0.250000       0.625000           3       1       3\n"
      "            36   0.625000       0.750000       0.625000           3       4       3\n"
      "            38   0.750000       0.375000       0.625000           4       2       3\n"
      "            39   0.750000       0.625000       0.625000           4       3       3\n"
      "            46   0.375000       0.375000       0.750000           2       2       4\n"
      "            47   0.375000       0.625000       0.750000           2       3       4\n"
      "            50   0.625000       0.375000       0.750000           3       2       4\n"
      "            51   0.625000       0.625000       0.750000           3       3       4\n");
}

// The items in their order: an unknown name, a Volume object, a name that cannot name a file
// (it would lead out of the case's folder), then BOX and the Block CORNER in the domain's
// corner, whose two tables alone are written (CORNER's of its three faces inside the domain).
TEST(CasebuildUsVtk, PatchTableWarnings) {
  Sandbox sb("usvtk_patch_warnings");
  std::string k = boxCase("",
                          "C(\"FILE.PATCHXYZ\") = NOPE\nC(\"file.patchxyz\") = Zone\n"
                          "C(\"FILE.PATCHXYZ\") = ../BOX\nC(\"FILE.PATCHXYZ\") = BOX\n"
                          "C(\"FILE.PATCHXYZ\") = CORNER\n");
  k.insert(k.find("BOX = PATCH"),
           "Zone = PATCH(Zone, 5, 0, 0, 0, 0.25, 0.25, 0.25)\n"
           "CORNER = PATCH(CORNER, 1, 0.75, 0.75, 0.75, 0.25, 0.25, 0.25)\n");
  sb.file("case.k", k);
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2);
  Lines found;
  for (const std::string& l : r.findings)
    if (l.find("usWriteInPatchXYZ") != std::string::npos || l.find("C181") != std::string::npos)
      found.push_back(l.substr(l.find(": ") + 2));
  EXPECT_EQ(found, (Lines{"usWriteInPatchXYZ: Patch \"NOPE\" not found!",
                          "usWriteInPatchXYZ: Patch \"Zone\" is not BS!", "C181 \"../BOX\""}));
  std::vector<std::string> tables;
  for (const auto& e : fs::directory_iterator(sb.work()))
    if (e.path().extension() == ".dat") tables.push_back(e.path().filename().string());
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"t-BOX-xy-p1.dat", "t-CORNER-xy-p1.dat"}));
  // Hand-checked: the cells below, beside and behind the corner cell (4, 4, 4), numbered Y
  // fastest past the cells of the two objects.
  EXPECT_EQ(
      cbtest::readbytes(sb.work() / "t-CORNER-xy-p1.dat"),
      "\"iCELL\" \"X\"  \"Y\"  \"Z\"\n"
      "            40   0.875000       0.875000       0.750000           4       4       3\n"
      "            52   0.750000       0.875000       0.875000           3       4       4\n"
      "            55   0.875000       0.750000       0.875000           4       3       4\n");
  EXPECT_FALSE(fs::exists(sb.root() / "BOX-xy-p1.dat"));
}

// A debug VTK file that cannot be made (a folder of its name) is warning 76; the other files
// are written and the compile ends well.
TEST(CasebuildUsVtk, DebugFileThatCannotBeMadeIsAWarning) {
  Sandbox sb("usvtk_folder");
  sb.file("case.k", boxCase("IsSaveVTKgrid = T\nIsSaveVTKRES = T\n"));
  sb.file("t_cells.vtk/keep", "");
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  EXPECT_TRUE(std::any_of(r.findings.begin(), r.findings.end(), [](const std::string& l) {
    return l.ends_with(": C76 \"t_cells.vtk\"");
  })) << ::testing::PrintToString(r.findings);
  EXPECT_TRUE(fs::exists(sb.work() / "t_cells.vtk" / "keep"));
  EXPECT_EQ(read(sb.work() / "t_obj_faces.vtk").cells.size(), 24u);
  cf::KvtkGeometry k;
  EXPECT_EQ(cf::kvtkRead((sb.work() / "t.kvtk").string(), k), cf::KvtkStatus::Ok);
}

// A cylindrical grid of one sector of 0.5 (radius 1 to 2, 2 x 1 x 2 cells): the cells and the
// faces are drawn in Cartesian coordinates with the sector's far side at 9 degrees.
TEST(CasebuildUsVtk, CylindricalSectorIsDrawnAtNineDegrees) {
  Sandbox sb("usvtk_cylinder");
  sb.file("case.k",
          cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = 4\nIsSaveVTKgrid = T\n",
                         .spedata = "L(\"IsOutFaceALL\") = T\n",
                         .tail = "[XR Grid]\nRin = 1\nZone(1) = 1, 2, 1, 1\n[YFI Grid]\n"
                                 "Zone(1) = 0.5, 1, 1, 1\n[ZZ Grid]\nZone(1) = 1, 2, 1, 1\n"
                                 "[Unstructed Cartesian Grid]\nMaxLevel = 0\n",
                         .patches = "Box = Domain(10, Water)\n"
                                    "Zone = PATCH(Zone, 5, 1, 0, 0, 0.5, 0.5, 0.5)\n",
                         .properties = "PROP(\"Water.Dens\") = 1000\n"}));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  for (const char* f : {"t_cells.vtk", "t_faces.vtk"}) {
    const VtkRead v = read(sb.work() / f);
    EXPECT_EQ(v.points.size(), 18u) << f;
    for (const auto& p : v.points) {
      const double radius = std::hypot(p[0], p[1]);
      EXPECT_TRUE(std::fabs(radius - 1) < 1e-6 || std::fabs(radius - 1.5) < 1e-6 ||
                  std::fabs(radius - 2) < 1e-6)
          << f << " " << radius;
      if (std::fabs(p[1]) > 1e-9) {
        EXPECT_NEAR(std::atan2(p[1], p[0]), 0.1570795, 1e-6) << f;
      }
    }
  }
}

}  // namespace
