// The grid output files in-process: the cut-grid cells of hand-made cut cells read by VTK's
// own reader (every cell valid, the parts filling their cells) and their cell geometry file
// with and without the split, the face file of a grid refined around a cube (each face drawn
// as the quadrilateral of its own nodes, a coarse side beside finer cells as their four
// quadrilaterals, the faces' node lists left as they were), the points
// of a cylindrical sector, and the cell fields.
#include "compile/cousVTK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "casefile/kvtk.h"
#include "compile/tests/cutcells.h"
#include "compile/tests/usbuilt.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/vtkread.h"

namespace {

using cbtest::VtkRead;
using Lines = std::vector<std::string>;

// The five cells of cbtest::fiveCells with coordinates: node 100 + p at point p of the unit
// cube (edge points at the middles), the tetrahedron's nodes 1-4 at the origin and the ends of
// the three unit vectors.
co::CousGrid fiveCellsInSpace() {
  co::CousGrid g = cbtest::fiveCells();
  g.UNNodes.assign(static_cast<std::size_t>(g.NoNodes), ft::Vec3{});
  for (int p = 1; p <= 8; ++p)
    for (std::size_t k = 0; k < 3; ++k)
      g.UNNodes[static_cast<std::size_t>(cbtest::nodeOf(p) - 1)][k] = cbtest::kCorner[p - 1][k];
  for (int e = 0; e < 12; ++e) {
    const int a = cbtest::kEdgeEnds[e][0] - 1, b = cbtest::kEdgeEnds[e][1] - 1;
    for (std::size_t k = 0; k < 3; ++k)
      g.UNNodes[static_cast<std::size_t>(cbtest::nodeOf(9 + e) - 1)][k] =
          (cbtest::kCorner[a][k] + cbtest::kCorner[b][k]) / 2;
  }
  g.UNNodes[1] = {1, 0, 0};
  g.UNNodes[2] = {0, 1, 0};
  g.UNNodes[3] = {0, 0, 1};
  return g;
}

// What the writers read, over one grid.
struct Output {
  kvtest::TempDir dir;
  co::CoDiag d;
  std::string prefix = dir.root() + "t";
  co::CousGridKeys keys;
  co::CousBaseGrid base;
  co::CousGrid grid;
  co::CoParall par;
  co::CoPHOutput ph;
  bool cylindrical = false;

  Output() {
    co::coInitIO(d);
    cbtest::testdiag(d);
  }
  co::CousVtkWork work() { return {d, prefix, cylindrical, keys, base, grid, par, ph}; }
};

VtkRead read(const std::string& file) {
  VtkRead v;
  std::string why;
  EXPECT_TRUE(cbtest::readvtk(file, v, why)) << file << ": " << why;
  return v;
}

// The area of a planar quadrilateral: half the cross product of its diagonals.
double quadArea(const VtkRead& v, const std::vector<int>& q) {
  const auto p = [&](std::size_t i) { return v.points[static_cast<std::size_t>(q[i])]; };
  std::array<double, 3> a{}, b{};
  for (std::size_t k = 0; k < 3; ++k) {
    a[k] = p(2)[k] - p(0)[k];
    b[k] = p(3)[k] - p(1)[k];
  }
  return std::hypot(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                    a[0] * b[1] - a[1] * b[0]) /
         2;
}

// Split into standard cells: 20 VTK cells over the nodes and the two centre points, each
// valid; the parts of a cell repeat its fields and fill it (the cut-off corner is 1/48 of the
// cube, the cut-off edge 1/8).
TEST(CousWriteCutCellsVTK, SplitCutCellsAreValidAndFillTheirCells) {
  Output o;
  o.grid = fiveCellsInSpace();
  o.keys.IsCUTCELL = true;
  co::unParAddNodes(o.d, o.grid, o.keys, o.ph);
  co::CousVtkWork w = o.work();
  testing::internal::CaptureStdout();
  co::cousWriteCutCellsVTK(w, true);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("C92 C100 " + o.prefix + "_cells.vtk ..."), std::string::npos) << console;
  const VtkRead v = read(o.prefix + "_cells.vtk");
  EXPECT_EQ(v.dataset, "UNSTRUCTURED_GRID");
  EXPECT_EQ(v.points.size(), 302u);
  // the centre points: the means of the nodes of cells 2 and 5
  const std::array<double, 3> c5 = {0.5, 0.5, 0.25};
  EXPECT_EQ(v.points[301], c5);
  ASSERT_EQ(v.cells.size(), 20u);
  for (std::size_t k = 0; k < v.valid.size(); ++k) EXPECT_TRUE(v.valid[k]) << "VTK cell " << k;
  EXPECT_EQ(v.valid.size(), 20u);
  std::map<double, double> volume;  // by CellID
  const std::vector<double>& id = v.celldata.at("CellID");
  ASSERT_EQ(id.size(), 20u);
  for (std::size_t k = 0; k < 20; ++k) volume[id[k]] += v.volumes[k];
  const std::map<double, double> want = {
      {1, 1}, {2, 1 - 1.0 / 48}, {3, 1.0 / 6}, {4, 1 - 1.0 / 8}, {5, 0.5}};
  ASSERT_EQ(volume.size(), want.size());
  for (const auto& [cell, vol] : want) EXPECT_NEAR(volume[cell], vol, 1e-6) << cell;
  // no materials, one sub-domain
  EXPECT_EQ(v.cellfields, (Lines{"ObjID", "CellID", "POOR_CELL"}));
}

// The cell geometry file follows the cells the polyhedra give, with the centre and split
// lists only when split; without the split a cut cell is one quadratic hexahedron.
TEST(CousWriteVTKGeometry, CutCellsWithAndWithoutTheSplit) {
  for (const bool split : {true, false}) {
    Output o;
    o.grid = fiveCellsInSpace();
    o.keys.IsCUTCELL = true;
    o.keys.IsSplitPH = split;
    co::unParAddNodes(o.d, o.grid, o.keys, o.ph);
    co::CousVtkWork w = o.work();
    testing::internal::CaptureStdout();
    co::cousWriteVTKGeometry(w);
    co::cousWriteCutCellsVTK(w, false);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(o.ph.PHCentreCells.empty());  // released
    EXPECT_TRUE(o.ph.NoPHlinCells.empty());
    cf::KvtkGeometry k;
    ASSERT_EQ(cf::kvtkRead(o.prefix + ".kvtk", k), cf::KvtkStatus::Ok);
    const VtkRead v = read(o.prefix + "_cells.vtk");
    if (split) {
      EXPECT_EQ(k.NoCellsVTK, 20);
      EXPECT_EQ(k.CellListSize, 9 + 56 + 5 + 16 + 36);
      EXPECT_EQ(k.ExtraPointCells, (std::vector<std::int32_t>{2, 5}));
      EXPECT_EQ(k.SplitCounts, (std::vector<std::int8_t>{10, 2, 6}));
    } else {
      EXPECT_EQ(k.NoCellsVTK, 5);
      EXPECT_EQ(k.CellListSize, 9 + 21 + 5 + 21 + 21);
      EXPECT_EQ(k.NoExtraPoints, 0);
      EXPECT_EQ(k.NoSplitBytes, 0);
      EXPECT_EQ(k.CellTypes, (std::vector<std::int8_t>{12, 25, 10, 25, 25}));
    }
    // the same cells as the VTK file, whose points count from 0
    std::vector<std::int32_t> list;
    for (const auto& c : v.cells) {
      list.push_back(static_cast<std::int32_t>(c.size()));
      for (int p : c) list.push_back(p + 1);
    }
    EXPECT_EQ(k.CellList, list) << split;
    EXPECT_EQ(std::vector<int>(k.CellTypes.begin(), k.CellTypes.end()), v.types) << split;
    EXPECT_EQ(std::filesystem::file_size(o.prefix + ".kvtk"),
              28 + 4 * k.ExtraPointCells.size() + k.SplitCounts.size() + 4 * k.CellList.size() +
                  k.CellTypes.size());
  }
}

// A cell geometry file that cannot be written stops the compile with 76 and its name.
TEST(CousWriteVTKGeometry, FileThatCannotBeWrittenIsError76) {
  Output o;
  o.grid = fiveCellsInSpace();
  std::filesystem::create_directories(o.prefix + ".kvtk");
  co::CousVtkWork w = o.work();
  const std::string out = cbtest::finding([&] { co::cousWriteVTKGeometry(w); });
  EXPECT_EQ(out.substr(out.find('\n') + 1),
            "Error:  : C76 " + o.prefix + ".kvtk");  // after the stage line
}

// The box refined around a cube: every face of the all-faces file is the quadrilateral of the
// face's own nodes (a coarse cell's side beside four finer cells is four quadrilaterals), the
// object file holds the faces of objects only, and the faces keep their node lists.
TEST(CousWriteFacesVTK, EachFaceIsTheQuadrilateralOfItsNodes) {
  cbtest::Built b;
  co::CoPatch cube =
      cbtest::uspatch("Cube", co::CoPatchType::Block, co::CoPatchShape::Cube, 1, 1, 1, 1, 1, 1);
  cbtest::refined(b, 1, {cube}, 1);
  const std::vector<co::UNFace> before = b.grid.UNFaces;
  co::CoParall par;
  co::CoPHOutput ph;
  const std::string prefix = b.dir.root() + "t";
  co::CousVtkWork w{b.d, prefix, false, b.keys, b.g, b.grid, par, ph};
  testing::internal::CaptureStdout();
  co::cousWriteFacesVTK(w, true, 0);
  co::cousWriteFacesVTK(w, false, 1);
  testing::internal::GetCapturedStdout();
  for (std::size_t f = 0; f < before.size(); ++f)
    EXPECT_EQ(b.grid.UNFaces[f].FaceNodes, before[f].FaceNodes) << f;
  const VtkRead all = read(prefix + "_faces.vtk");
  ASSERT_EQ(all.cells.size(), before.size());
  std::set<double> areas;
  for (std::size_t f = 0; f < before.size(); ++f) {
    std::set<std::array<double, 3>> drawn, own;
    for (int p : all.cells[f]) drawn.insert(all.points[static_cast<std::size_t>(p)]);
    for (std::size_t j = 0; j < 4; ++j) {
      const ft::Vec3& x = b.grid.node(co::cousNodeOf(before[f].FaceNodes[j]));
      own.insert({x[0], x[1], x[2]});
    }
    EXPECT_EQ(drawn, own) << "face " << f + 1;
  }
  // a coarse cell's side beside four finer cells: four quadrilaterals, each a quarter of it
  int between = 0;
  for (std::size_t f = 0; f < before.size(); ++f) {
    const co::UNFace& u = before[f];
    if (u.Cell1 == 0 || u.Cell2 == 0) continue;
    const co::UNCell &c1 = b.grid.cell(u.Cell1), &c2 = b.grid.cell(u.Cell2);
    if (c1.LEV == c2.LEV) continue;
    const co::UNCell& coarse = c1.LEV < c2.LEV ? c1 : c2;
    const double dx = b.g.adx(coarse.IX, coarse.LEV), dy = b.g.ady(coarse.IY, coarse.LEV),
                 dz = b.g.adz(coarse.IZ, coarse.LEV);
    const double side = (u.FaceFlags & co::kFaceInnerX)   ? dy * dz
                        : (u.FaceFlags & co::kFaceInnerY) ? dx * dz
                                                          : dx * dy;
    EXPECT_NEAR(quadArea(all, all.cells[f]), side / 4, 1e-9) << "face " << f + 1;
    ++between;
  }
  EXPECT_GT(between, 0);
  const VtkRead obj = read(prefix + "_obj_faces.vtk");
  EXPECT_EQ(obj.title, "Objects Faces");
  const auto objects = std::count_if(before.begin(), before.end(),
                                     [](const co::UNFace& f) { return f.ObjFace != 0; });
  EXPECT_GT(objects, 0);
  EXPECT_EQ(obj.cells.size(), static_cast<std::size_t>(objects));
  for (double id : obj.celldata.at("OBJID")) EXPECT_NE(id, 0);
}

// A cylindrical grid of one sector: its points away from the axis plane are drawn at 9 degrees
// whatever the sector's angle.
TEST(CousWriteCellsVTK, CylindricalSectorIsDrawnAtNineDegrees) {
  Output o;
  o.cylindrical = true;
  o.grid.UNNodes = {{1, 0, 0}, {2, 0, 0}, {2, 0.7f, 0}, {1, 0.7f, 0},
                    {1, 0, 1}, {2, 0, 1}, {2, 0.7f, 1}, {1, 0.7f, 1}};
  o.grid.NoNodes = 8;
  o.grid.UNCells.resize(1);
  o.grid.UNCells[0].CellKind = co::CoCellKind::Hexa;
  o.grid.UNCells[0].Nodes = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
  o.grid.NoCells = 1;
  o.par.nosubdomus = 1;
  co::CousVtkWork w = o.work();
  testing::internal::CaptureStdout();
  co::cousWriteCellsVTK(w, true);
  testing::internal::GetCapturedStdout();
  const VtkRead v = read(o.prefix + "_cells.vtk");
  ASSERT_EQ(v.points.size(), 8u);
  for (std::size_t p = 0; p < 8; ++p) {
    const double r = p % 4 == 0 || p % 4 == 3 ? 1 : 2;
    const double angle = p % 4 >= 2 ? 0.1570795 : 0;
    EXPECT_NEAR(v.points[p][0], r * std::cos(angle), 1e-6) << p;
    EXPECT_NEAR(v.points[p][1], r * std::sin(angle), 1e-6) << p;
  }
  EXPECT_EQ(v.cellfields, (Lines{"ObjID", "CellID"}));
}

// The face files of the cut grid: polygons of 3 to 6 nodes; all faces over every node, or the
// faces of objects over the nodes they use, numbered in node order.
TEST(CousWriteCutFacesVTK, PolygonsOfAllFacesOrOfObjects) {
  Output o;
  o.grid = fiveCellsInSpace();
  const auto face = [](std::int16_t object, std::vector<int> points) {
    co::UNFace f;
    f.ObjFace = object;
    for (std::size_t k = 0; k < points.size(); ++k) f.FaceNodes[k] = cbtest::nodeOf(points[k]);
    return f;
  };
  // the triangle cutting corner 8 off, the pentagon x0 of that cell, the hexagon that the
  // plane x + y + z = 1.5 makes, the quadrilateral z0
  o.grid.UNFaces = {face(2, {15, 16, 20}), face(0, {1, 4, 20, 16, 5}),
                    face(3, {10, 11, 13, 16, 18, 20}), face(0, {1, 2, 3, 4})};
  o.grid.NoFaces = 4;
  co::CousVtkWork w = o.work();
  testing::internal::CaptureStdout();
  co::cousWriteCutFacesVTK(w, true, 0);
  co::cousWriteCutFacesVTK(w, false, 1);
  testing::internal::GetCapturedStdout();
  const VtkRead all = read(o.prefix + "_faces.vtk");
  EXPECT_EQ(all.title, "All Faces");
  EXPECT_EQ(all.points.size(), 300u);
  ASSERT_EQ(all.cells.size(), 4u);
  EXPECT_EQ(all.cells[1], (std::vector<int>{100, 103, 119, 115, 104}));  // node - 1
  EXPECT_EQ(all.celldata.at("OBJID"), (std::vector<double>{2, 0, 3, 0}));
  const VtkRead obj = read(o.prefix + "_obj_faces.vtk");
  EXPECT_EQ(obj.title, "Objects Faces");
  // nodes 110, 111, 113, 115, 116, 118, 120 become points 0-6
  ASSERT_EQ(obj.points.size(), 7u);
  EXPECT_EQ(obj.points[0], (std::array<double, 3>{1, 0.5, 0}));  // node 110: middle of edge 2-3
  EXPECT_EQ(obj.cells, (std::vector<std::vector<int>>{{3, 4, 6}, {0, 1, 2, 4, 5, 6}}));
  EXPECT_EQ(obj.celldata.at("OBJID"), (std::vector<double>{2, 3}));
}

// The table of a boundary object whose face count differs from its faces: written, then the
// warning.
TEST(UsWriteInPatchXYZ, FaceCountOtherThanTheObjectsIsAWarning) {
  Output o;
  o.grid = fiveCellsInSpace();
  co::UNFace f;
  f.Cell1 = 1;
  f.ObjFace = 7;
  f.FaceNodes = {101, 102, 103, 104, 0, 0};
  o.grid.UNFaces = {f};
  o.grid.NoFaces = 1;
  co::CoObjects objects;
  co::CoObject b;
  b.Name = "WALL";
  b.Kind = cf::kObjBS;
  b.ObjID = 7;
  b.NoFaces = 2;
  co::coPushObject(objects, b, o.d.tools.os);
  testing::internal::CaptureStdout();
  co::usWriteInPatchXYZ(o.d, o.prefix, objects, o.grid, 3, "wall    ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " : usWriteInPatchXYZ: Patch \"wall\" illegal NoFaces!\n");
  EXPECT_EQ(o.d.retcode, 2);
  EXPECT_EQ(
      kvtest::readlines(o.prefix + "-wall-xy-p3.dat"),
      (Lines{
          "\"iCELL\" \"X\"  \"Y\"  \"Z\"",
          "             1   0.500000       0.500000        0.00000           0       0       0"}));
}

// The value of every field and when it is present.
TEST(CousCellFieldValue, ValuesAndPresence) {
  co::CousGrid g;
  g.UNCells.resize(2);
  g.NoCells = 2;
  g.UNCells[1].PRPS = co::cousEncodeMedium(2, 0, 0);
  g.UNCells[1].ObjVOL = 4;
  g.FlagCells = {0, 0x0011};
  co::CoParall p;
  p.nosubdomus = 2;
  p.SubDomInfo.resize(2);
  p.SubDomInfo[0].IDCF = p.SubDomInfo[0].IDCL = 1;
  p.SubDomInfo[1].IDCF = p.SubDomInfo[1].IDCL = 2;
  using F = co::CousCellField;
  const struct {
    F k;
    float value;
    bool present;
  } cases[] = {{F::MatF, 2, true},      {F::MatS, 0, false},  {F::ModelFS, 0, false},
               {F::ObjID, 4, true},     {F::CellID, 2, true}, {F::SubDomID, 2, true},
               {F::POOR_CELL, 17, true}};
  for (const auto& k : cases) {
    bool present = false;
    EXPECT_EQ(co::cousCellFieldValue(g, p, 2, k.k, present), k.value) << static_cast<int>(k.k);
    EXPECT_EQ(present, k.present) << static_cast<int>(k.k);
  }
  bool present = false;  // a cell without material leaves the materials absent
  co::cousCellFieldValue(g, p, 1, F::MatF, present);
  EXPECT_FALSE(present);
}

// Tetrahedra and wedges of the cut grid whose node lists run either way round: VTK gets each
// in its own orientation (the tetrahedron's first triangle facing its apex, the wedge's first
// triangle facing away from its second), in the cells file and the cell geometry file alike;
// a list that runs VTK's way is written as it is.
TEST(CousWriteCutCellsVTK, TetrahedraAndWedgesInVtkOrientation) {
  Output o;
  o.keys.IsCUTCELL = true;
  o.grid.UNNodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  o.grid.NoNodes = 6;
  const struct {
    co::CoCellKind kind;
    std::vector<std::int64_t> nodes;
    std::vector<int> vtk;  // 0-based
  } cells[] = {{co::CoCellKind::Tetra, {1, 2, 3, 4}, {0, 1, 2, 3}},
               {co::CoCellKind::Tetra, {1, 3, 2, 4}, {0, 1, 2, 3}},
               {co::CoCellKind::Wedge, {1, 3, 2, 4, 6, 5}, {0, 2, 1, 3, 5, 4}},
               {co::CoCellKind::Wedge, {1, 2, 3, 4, 5, 6}, {0, 2, 1, 3, 5, 4}}};
  for (const auto& c : cells) {
    co::UNCell u;
    u.CellKind = c.kind;
    std::copy(c.nodes.begin(), c.nodes.end(), u.Nodes.begin());
    o.grid.UNCells.push_back(u);
  }
  o.grid.NoCells = 4;
  co::unParAddNodes(o.d, o.grid, o.keys, o.ph);
  co::CousVtkWork w = o.work();
  testing::internal::CaptureStdout();
  co::cousWriteCutCellsVTK(w, true);
  co::cousWriteVTKGeometry(w);
  testing::internal::GetCapturedStdout();
  const VtkRead v = read(o.prefix + "_cells.vtk");
  ASSERT_EQ(v.cells.size(), 4u);
  cf::KvtkGeometry k;
  ASSERT_EQ(cf::kvtkRead(o.prefix + ".kvtk", k), cf::KvtkStatus::Ok);
  std::size_t at = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(v.cells[i], cells[i].vtk) << i;
    EXPECT_TRUE(v.valid[i]) << i;
    EXPECT_NEAR(v.volumes[i], i < 2 ? 1.0 / 6 : 0.5, 1e-6) << i;
    const std::vector<std::int32_t> kv(
        k.CellList.begin() + static_cast<long>(at) + 1,
        k.CellList.begin() + static_cast<long>(at) + 1 + k.CellList[at]);
    std::vector<std::int32_t> want;
    for (int n : cells[i].vtk) want.push_back(n + 1);
    EXPECT_EQ(kv, want) << i;
    at += kv.size() + 1;
  }
}

}  // namespace
