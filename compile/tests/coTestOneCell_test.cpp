// The single-cell reports in-process, on a grid store of two hand-made cells: a whole hexahedron
// and a cut cell of kind 25 whose corner 8 is cut off. The two VTK files are read by VTK's own
// reader; the debug log section and its text block equal goldens worked out by hand from the
// hexahedron's point and face tables.
#include "compile/coTestOneCell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compile/tests/cutcells.h"
#include "compile/tests/uslogged.h"
#include "compile/tests/vtkread.h"

namespace {

using Lines = std::vector<std::string>;
using cbtest::VtkRead;
namespace fs = std::filesystem;

// The box x 0.5..0.75, y 0.25..0.5, z 0..0.25 at fine index (5, 2, 1): its eight corners
// (hexahedron points 1-8) and the points 15, 16, 20 of the edges 7-8, 8-5, 4-8 at their middles.
const float kPoint[21][3] = {{},
                             {0.5f, 0.25f, 0},
                             {0.75f, 0.25f, 0},
                             {0.75f, 0.5f, 0},
                             {0.5f, 0.5f, 0},
                             {0.5f, 0.25f, 0.25f},
                             {0.75f, 0.25f, 0.25f},
                             {0.75f, 0.5f, 0.25f},
                             {0.5f, 0.5f, 0.25f},
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             {0.625f, 0.5f, 0.25f},
                             {0.5f, 0.375f, 0.25f},
                             {},
                             {},
                             {},
                             {0.5f, 0.5f, 0.125f}};

// Cell 1 the whole hexahedron, cell 2 the cut cell of the points 1-7, 15, 16, 20. Their nodes
// are numbered from 3 on (two unused nodes first), each cell's own, so that a point taken by
// its number instead of its place in the cell's list shows.
struct Store : cbtest::Logged {
  co::CousGrid g;
  std::string prefix;

  Store() : prefix(dir.root() + "res/t") {
    fs::create_directories(dir.root() + "res");
    g.UNNodes = {{9, 9, 9}, {8, 8, 8}};
    add(co::CoCellKind::Hexa, {1, 2, 3, 4, 5, 6, 7, 8});
    add(co::CoCellKind::Polyhedron, {1, 2, 3, 4, 5, 6, 7, 15, 16, 20});
    g.NoNodes = static_cast<std::int32_t>(g.UNNodes.size());
  }
  void add(co::CoCellKind kind, const std::vector<int>& points) {
    co::UNCell u = cbtest::cellOf(kind, points);
    u.IX = 5;
    u.IY = 2;
    u.IZ = 1;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const float* p = kPoint[points[k]];
      g.UNNodes.push_back({p[0], p[1], p[2]});
      u.Nodes[k] = static_cast<std::int64_t>(g.UNNodes.size());
    }
    g.UNCells.push_back(u);
    g.NoCells = static_cast<std::int32_t>(g.UNCells.size());
  }
  VtkRead read(const std::string& name) {
    VtkRead v;
    std::string why;
    EXPECT_TRUE(cbtest::readvtk(dir.root() + "res/" + name, v, why)) << why;
    return v;
  }
  // The header line of the cell section in the file.
  std::string cellsline(const std::string& name, const std::string& keyword) {
    const std::string text = cbtest::readbytes(dir.root() + "res/" + name);
    const std::size_t at = text.find("\n" + keyword + " ");
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  }
};

std::vector<int> range(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

const Lines kHexaLog = {
    "",
    " ===== One Cell, ID =          1 ================",
    "ix=    5  iy=     2  iz=    1",
    "",
    " ======= Описание ячейки ===========",
    "  Тип= 12",
    "     PH-вершины:",
    "     iVert= 1 iPH= 1",
    "     iVert= 2 iPH= 2",
    "     iVert= 3 iPH= 3",
    "     iVert= 4 iPH= 4",
    "     iVert= 5 iPH= 5",
    "     iVert= 6 iPH= 6",
    "     iVert= 7 iPH= 7",
    "     iVert= 8 iPH= 8",
    "",
    " =================================",
};

// The faces of the cut cell by the face table of the hexahedron (rows x0, x1, y0, y1, z0, z1),
// each with the points the cell has, and the cut face chained from the edges that no
// neighbouring face shares: 20-16 of x0, 16-15 of z1, 15-20 of y1.
const Lines kCutLog = {
    "",
    " ===== One Cell, ID =          2 ================",
    "ix=    5  iy=     2  iz=    1",
    "",
    " ======= Описание ячейки ===========",
    "  Тип= 25",
    "     PH-вершины:",
    "     iVert= 1 iPH= 1",
    "     iVert= 2 iPH= 2",
    "     iVert= 3 iPH= 3",
    "     iVert= 4 iPH= 4",
    "     iVert= 5 iPH= 5",
    "     iVert= 6 iPH= 6",
    "     iVert= 7 iPH= 7",
    "     iVert= 8 iPH=15",
    "     iVert= 9 iPH=16",
    "     iVert=10 iPH=20",
    "",
    " =================================",
    "",
    "! ================================",
    " subroutine Shape01",
    "   call Face(5, (/ 1, 4,20,16, 5/))",
    "   call Face(4, (/ 2, 3, 7, 6/))",
    "   call Face(4, (/ 1, 2, 6, 5/))",
    "   call Face(5, (/ 4, 3, 7,15,20/))",
    "   call Face(4, (/ 1, 2, 3, 4/))",
    "   call Face(5, (/ 5, 6, 7,15,16/))",
    "   call Face(3, (/20,16,15/))",
    " end subroutine",
    "",
    "",
    "",
    "! ================================",
    " subroutine Init01",
    " use myDATA",
    "   siX = 1.0",
    "   siY = 1.0",
    "   siZ = 1.0",
    "   PPH(1:3, 1)  = (/  0.5000    *siX,  0.2500    *siY,   0.000    *siZ /)",
    "   PPH(1:3, 2)  = (/  0.7500    *siX,  0.2500    *siY,   0.000    *siZ /)",
    "   PPH(1:3, 3)  = (/  0.7500    *siX,  0.5000    *siY,   0.000    *siZ /)",
    "   PPH(1:3, 4)  = (/  0.5000    *siX,  0.5000    *siY,   0.000    *siZ /)",
    "   PPH(1:3, 5)  = (/  0.5000    *siX,  0.2500    *siY,  0.2500    *siZ /)",
    "   PPH(1:3, 6)  = (/  0.7500    *siX,  0.2500    *siY,  0.2500    *siZ /)",
    "   PPH(1:3, 7)  = (/  0.7500    *siX,  0.5000    *siY,  0.2500    *siZ /)",
    "   PPH(1:3,15)  = (/  0.6250    *siX,  0.5000    *siY,  0.2500    *siZ /)",
    "   PPH(1:3,16)  = (/  0.5000    *siX,  0.3750    *siY,  0.2500    *siZ /)",
    "   PPH(1:3,20)  = (/  0.5000    *siX,  0.5000    *siY,  0.1250    *siZ /)",
    " end subroutine",
    "",
};

// A whole hexahedron: one cell of type 12 over its 8 points in list order, a cell section of
// 9, the points 1-8 in the log, and its six sides as quadrilaterals numbered 1-6.
TEST(CoTestOneCell, WholeHexahedron) {
  Store s;
  co::coTestOneCell(s.d, s.prefix, s.g, 1);
  co::coTestOneFace(s.d, s.prefix, s.g, 1);
  const Lines log = s.debuglog();
  ASSERT_GE(log.size(), kHexaLog.size());
  EXPECT_EQ(Lines(log.begin(), log.begin() + static_cast<long>(kHexaLog.size())), kHexaLog);
  EXPECT_EQ(log[kHexaLog.size() + 3], "   call Face(4, (/ 1, 4, 8, 5/))");  // the x0 side

  const VtkRead one = s.read("ONE_CELLS.vtk");
  EXPECT_EQ(one.title, "Test One Cells");
  EXPECT_EQ(one.dataset, "UNSTRUCTURED_GRID");
  ASSERT_EQ(one.points.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k)
    EXPECT_EQ(one.points[k],
              (std::array<double, 3>{kPoint[k + 1][0], kPoint[k + 1][1], kPoint[k + 1][2]}));
  EXPECT_EQ(one.types, std::vector<int>{12});
  EXPECT_EQ(one.cells, std::vector<std::vector<int>>{range(8)});
  EXPECT_EQ(s.cellsline("ONE_CELLS.vtk", "CELLS"), "CELLS 1 9");
  EXPECT_NEAR(one.volumes.at(0), 0.25 * 0.25 * 0.25, 1e-9);

  const VtkRead faces = s.read("ONE_FACE_CELLS.vtk");
  EXPECT_EQ(faces.title, "Test One Faces of Cell");
  EXPECT_EQ(faces.dataset, "POLYDATA");
  EXPECT_EQ(faces.points.size(), 8u);
  EXPECT_EQ(
      faces.cells,
      (std::vector<std::vector<int>>{
          {0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}}));
  EXPECT_EQ(faces.celldata.at("FACEID"), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(s.d.retcode, 0);
}

// The cut cell: 20 point references of the quadratic hexahedron in a section of 21, the points
// it lacks taken from a neighbour it has (8 from 16, the edge points from their ends); the log
// section and text block; its seven faces, the cut face a triangle.
TEST(CoTestOneCell, CutCellOfKind25) {
  Store s;
  co::coTestOneCell(s.d, s.prefix, s.g, 2);
  co::coTestOneFace(s.d, s.prefix, s.g, 2);
  EXPECT_EQ(s.debuglog(), kCutLog);

  const VtkRead one = s.read("ONE_CELLS.vtk");
  ASSERT_EQ(one.points.size(), 10u);
  EXPECT_EQ(one.points[7], (std::array<double, 3>{0.625, 0.5, 0.25}));
  EXPECT_EQ(one.types, std::vector<int>{25});
  EXPECT_EQ(one.cells, (std::vector<std::vector<int>>{
                           {0, 1, 2, 3, 4, 5, 6, 8, 0, 1, 2, 0, 4, 5, 7, 8, 0, 5, 2, 9}}));
  EXPECT_EQ(s.cellsline("ONE_CELLS.vtk", "CELLS"), "CELLS 1 21");

  const VtkRead faces = s.read("ONE_FACE_CELLS.vtk");
  EXPECT_EQ(faces.points.size(), 10u);
  EXPECT_EQ(faces.cells, (std::vector<std::vector<int>>{{0, 3, 9, 8, 4},
                                                        {1, 2, 6, 5},
                                                        {0, 1, 5, 4},
                                                        {3, 2, 6, 7, 9},
                                                        {0, 1, 2, 3},
                                                        {4, 5, 6, 7, 8},
                                                        {9, 8, 7}}));
  EXPECT_EQ(faces.celldata.at("FACEID"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(s.cellsline("ONE_FACE_CELLS.vtk", "POLYGONS"), "POLYGONS 7 37");
}

// A cell of five points whose code leaves two sides with fewer than three points (the
// pyramid's apex alone on the high side): those sides are not written, the others are numbered
// 1, 2, ... in the order written.
TEST(CoTestOneCell, SidesOfFewerThanThreePointsAreLeftOut) {
  Store s;
  s.add(co::CoCellKind::Polyhedron, {1, 2, 3, 4, 5});
  s.g.NoNodes = static_cast<std::int32_t>(s.g.UNNodes.size());
  co::coTestOneFace(s.d, s.prefix, s.g, 3);
  const VtkRead faces = s.read("ONE_FACE_CELLS.vtk");
  for (const std::vector<int>& f : faces.cells) EXPECT_GE(f.size(), 3u);
  EXPECT_EQ(faces.cells.size(), 4u);  // x0, y0 triangles, z0, the cut face
  EXPECT_EQ(faces.celldata.at("FACEID"), (std::vector<double>{1, 2, 3, 4}));
}

// Each run replaces the files; a file that cannot be made is warning 76 and the log section is
// still written.
TEST(CoTestOneCell, FilesAreReplacedAndAFileThatCannotBeMadeIsAWarning) {
  Store s;
  co::coTestOneCell(s.d, s.prefix, s.g, 2);
  co::coTestOneCell(s.d, s.prefix, s.g, 1);
  EXPECT_EQ(s.read("ONE_CELLS.vtk").points.size(), 8u);
  fs::create_directories(s.dir.root() + "res/ONE_FACE_CELLS.vtk/x");  // a folder in its place
  testing::internal::CaptureStdout();
  co::coTestOneFace(s.d, s.prefix, s.g, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("C76"), std::string::npos) << out;
  EXPECT_EQ(s.d.retcode, 2);
}

}  // namespace
