// End-to-end runs of casebuild on the cut grid of a Struct sphere through its last outputs (test
// catalogue: message N reads "C<N>"): the debug VTK files of the cells and faces read by VTK's
// own reader and checked against the grid file, the cell geometry file against the cells file,
// and the single-cell reports of one whole and one cut cell.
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

#include "casefile/kgr.h"
#include "casefile/kvtk.h"
#include "casefile/uskgeom.h"
#include "compile/tests/cutsphere.h"
#include "compile/tests/polygonvector.h"
#include "compile/tests/usbox.h"
#include "compile/tests/vtkread.h"
#include "ftools/atCutHex.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::Result;
using cbtest::Sandbox;
using cbtest::VtkRead;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The unit box of 8 x 8 x 8 base cells refined to MaxLevel toward the Steel sphere, a Struct
// patch, compiled in the sandbox with the results prefix res/t; `main` and `settings` add lines
// to [Main] and to the grid settings.
Result compile(const Sandbox& sb, int MaxLevel, const std::string& main,
               const std::string& settings) {
  static const cbtest::Sphere s = cbtest::sphere(5);
  cbtest::writestl((sb.work() / "ball.stl").string(), s.stl);
  fs::create_directories(sb.work() / "res");
  const std::string axis = "Zone(1) = 1, 8, 1, 1\n";
  sb.file(
      "case.k",
      cbtest::kfile({.main = "PrefixResFiles = res/t\nTypeMesh = 3\n" + main,
                     .spedata = "L(\"IsOutFaceALL\") = T\n",
                     .tail = "[XR Grid]\n" + axis + "[YFI Grid]\n" + axis + "[ZZ Grid]\n" + axis +
                             "[Unstructed Cartesian Grid]\nMaxLevel = " + std::to_string(MaxLevel) +
                             "\nIsCUTCELL = T\nCriFracEdge = 1e-4\n" + settings,
                     .patches = "Box = Domain(10, Water)\nBall = 3DPATCH(Ball, 8, " + s.box +
                                ", ball, Steel)\n",
                     .properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n"}));
  return sb.run({"case.k", "-nologo", "-nogenf90", "-list"});
}

// VTK's reader on a file; with `cells` also the volume and validity of each cell.
VtkRead read(const fs::path& file, bool cells = true) {
  VtkRead v;
  std::string why;
  EXPECT_TRUE(cbtest::readvtk(file, v, why, cells)) << file << ": " << why;
  return v;
}

std::vector<std::int32_t> cellnodes(const cf::KgrUsCell& c) {
  std::vector<std::int32_t> v;
  for (std::size_t k = 2; k < c.ints.size() && c.ints[k] != 0; ++k) v.push_back(c.ints[k]);
  return v;
}

ft::CutCode cutcode(const cf::KgrUsCell& c) {
  return {c.ints[0], c.ints[1]};
}

int kind(const cf::KgrUsCell& c) {
  return c.bytes[4];
}

// The volume of each cell of the grid file as the compiler measures it.
std::vector<double> cellvolumes(const cf::KgrUnstructured& g) {
  std::vector<double> v;
  for (const cf::KgrUsCell& c : g.cells) {
    std::vector<float> p;
    for (std::int32_t n : cellnodes(c))
      for (std::size_t k = 0; k < 3; ++k) p.push_back(g.nodes[static_cast<std::size_t>(n - 1)][k]);
    const int n = static_cast<int>(p.size() / 3);
    v.push_back(cf::uskCellVolumeByType(kind(c), n, cutcode(c), p.data()));
  }
  return v;
}

double polygonarea(const VtkRead& v, const std::vector<int>& ids) {
  std::vector<cbtest::Point3> p;
  for (int i : ids) p.push_back(v.points[static_cast<std::size_t>(i)]);
  cbtest::Point3 a, m;
  cbtest::polygonvector(p, a, m);
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// The .kvtk file against the cells file: its counts, its cells part by part (points and type,
// in order), the centre points of the split cells, the parts of each cut cell, and a size that
// is the sum of its parts.
void checkkvtk(const fs::path& file, const VtkRead& cells, const cf::KgrUnstructured& g,
               bool split) {
  cf::KvtkGeometry k;
  ASSERT_EQ(cf::kvtkRead(file.string(), k), cf::KvtkStatus::Ok);
  ASSERT_EQ(static_cast<std::size_t>(k.NoCellsVTK), cells.cells.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < cells.cells.size(); ++i) {
    const std::vector<int>& ids = cells.cells[i];
    ASSERT_EQ(k.CellList.at(at), static_cast<std::int32_t>(ids.size())) << i;
    for (std::size_t j = 0; j < ids.size(); ++j) EXPECT_EQ(k.CellList[at + 1 + j], ids[j] + 1);
    at += ids.size() + 1;
    EXPECT_EQ(k.CellTypes[i], cells.types[i]) << i;
  }
  EXPECT_EQ(static_cast<std::size_t>(k.CellListSize), at);
  EXPECT_EQ(k.CellList.size(), at);
  EXPECT_EQ(fs::file_size(file), 12u + 16u + 4u * static_cast<std::size_t>(k.NoExtraPoints) +
                                     static_cast<std::size_t>(k.NoSplitBytes) + 4u * at +
                                     static_cast<std::size_t>(k.NoCellsVTK));
  // the parts of each cut cell, in cell order
  std::vector<std::int8_t> parts;
  const std::vector<double>& id = cells.celldata.at("CellID");
  for (std::size_t c = 1; c <= g.cells.size(); ++c)
    if (kind(g.cells[c - 1]) == 25)
      parts.push_back(static_cast<std::int8_t>(std::count(id.begin(), id.end(), double(c))));
  EXPECT_EQ(k.SplitCounts, split ? parts : std::vector<std::int8_t>{});
  // the extra points: the centres of the cells they name, after the grid's nodes
  EXPECT_EQ(cells.points.size(), g.nodes.size() + k.ExtraPointCells.size());
  EXPECT_EQ(k.NoExtraPoints, static_cast<std::int32_t>(k.ExtraPointCells.size()));
  EXPECT_EQ(k.ExtraPointCells.empty(), !split);
  for (std::size_t e = 0; e < k.ExtraPointCells.size(); ++e) {
    const cf::KgrUsCell& c = g.cells.at(static_cast<std::size_t>(k.ExtraPointCells[e] - 1));
    const std::vector<std::int32_t> nodes = cellnodes(c);
    for (std::size_t x = 0; x < 3; ++x) {
      double m = 0;
      for (std::int32_t n : nodes) m += g.nodes[static_cast<std::size_t>(n - 1)][x];
      EXPECT_NEAR(cells.points[g.nodes.size() + e][x], m / static_cast<double>(nodes.size()), 1e-6);
    }
  }
}

// The sphere at MaxLevel 3 compiled with every debug VTK file and the cell geometry file, in
// binary or text VTK, the cut cells split or whole.
struct SphereVtk {
  Sandbox sb;
  fs::path res;
  cf::KgrUnstructured g;

  SphereVtk(const std::string& name, bool binary, bool split)
      : sb("cutvtk_" + name), res(sb.work() / "res") {
    const Result r = compile(
        sb, 3,
        std::string("IsSaveVTKgrid = T\nIsSaveVTKRES = T\n") + (binary ? "" : "IsSaveVTKbin = F\n"),
        split ? "" : "IsSplitPH = F\n");
    EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    if (r.rc == 2) g = cbtest::readGrid(res / "t.kgr");
  }
};

// The cells file of the sphere against its grid: each VTK cell stands for a cell of the grid
// in order, every part of a split cut cell repeating its CellID, every other cell one VTK cell.
void checkcells(const VtkRead& cells, const cf::KgrUnstructured& g, bool split) {
  EXPECT_EQ(cells.title, "Cells of res/t");
  EXPECT_EQ(cells.dataset, "UNSTRUCTURED_GRID");
  ASSERT_FALSE(g.cells.empty());
  EXPECT_GT(std::count_if(g.cells.begin(), g.cells.end(),
                          [](const cf::KgrUsCell& c) { return kind(c) == 25; }),
            0);
  const std::vector<double>& id = cells.celldata.at("CellID");
  ASSERT_EQ(id.size(), cells.cells.size());
  std::vector<std::size_t> partsof(g.cells.size() + 1);
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto c = static_cast<std::size_t>(id[i]);
    ASSERT_TRUE(c >= 1 && c <= g.cells.size()) << i;
    if (i > 0) {
      EXPECT_TRUE(id[i] == id[i - 1] || id[i] == id[i - 1] + 1) << i;
    }
    ++partsof[c];
  }
  EXPECT_EQ(id.front(), 1);
  EXPECT_EQ(id.back(), static_cast<double>(g.cells.size()));
  for (std::size_t c = 1; c <= g.cells.size(); ++c)
    if (kind(g.cells[c - 1]) != 25 || !split) {
      EXPECT_EQ(partsof[c], 1u) << c;
    }
}

// The face files: all faces over every node; the faces of objects, whose areas add up to the
// grid area of each object, the sphere's among them.
void checkfaces(const fs::path& res, const cf::KgrUnstructured& g, const std::string& form) {
  const VtkRead all = read(res / "t_faces.vtk", false);
  EXPECT_EQ(all.form, form);
  EXPECT_EQ(all.title, "All Faces");
  EXPECT_EQ(all.cells.size(), g.faces.size());
  EXPECT_EQ(all.points.size(), g.nodes.size());
  const VtkRead obj = read(res / "t_obj_faces.vtk", false);
  EXPECT_EQ(obj.form, form);
  EXPECT_EQ(obj.title, "Objects Faces");
  std::map<int, double> area;  // by OBJID
  const std::vector<double>& objid = obj.celldata.at("OBJID");
  ASSERT_EQ(objid.size(), obj.cells.size());
  for (std::size_t f = 0; f < obj.cells.size(); ++f) {
    EXPECT_NE(objid[f], 0) << f;
    EXPECT_GE(obj.cells[f].size(), 3u) << f;
    area[static_cast<int>(objid[f])] += polygonarea(obj, obj.cells[f]);
  }
  bool ball = false;
  for (const cf::GridObject& o : g.objects) {
    if (o.NoFaces == 0) continue;
    SCOPED_TRACE(o.Name);
    EXPECT_NEAR(area[o.ObjID], o.AreaGrid, 1e-5 * o.AreaGrid);
    ball = ball || (o.Name == "FS_Ball" && o.AreaGrid > 1);
  }
  EXPECT_TRUE(ball);
}

// The validator's marks that a non-planar face gives: the cut face of a cell cut by a curved
// surface is not flat, and the validator then finds edges or faces that cross and the cell not
// convex. Points, edges and the orientation of the faces must be right in every cell.
constexpr int kNonPlanarMarks = 2 | 4 | 16;

// Binary VTK, the cut cells split: every VTK cell the right way round and of its points, of a
// positive volume, together the compiler's volume of the grid; the cell geometry file and the
// face files.
TEST(CasebuildCutVtk, SplitCellsOfTheSphereFillTheBox) {
  const SphereVtk s("split", true, true);
  ASSERT_FALSE(s.g.cells.empty());
  const VtkRead cells = read(s.res / "t_cells.vtk");
  EXPECT_EQ(cells.form, "BINARY");
  checkcells(cells, s.g, true);
  EXPECT_GT(cells.cells.size(), s.g.cells.size());
  ASSERT_EQ(cells.validity.size(), cells.cells.size());
  for (std::size_t i = 0; i < cells.validity.size(); ++i)
    EXPECT_EQ(cells.validity[i] & ~kNonPlanarMarks, 0) << i;
  double sum = 0;
  for (std::size_t i = 0; i < cells.volumes.size(); ++i) {
    EXPECT_GT(cells.volumes[i], 0) << i;
    sum += cells.volumes[i];
  }
  const std::vector<double> volume = cellvolumes(s.g);
  const double want = std::accumulate(volume.begin(), volume.end(), 0.0);
  EXPECT_NEAR(sum, want, 1e-5 * want);
  EXPECT_NEAR(want, 1.0, 1e-5);
  checkkvtk(s.res / "t.kvtk", cells, s.g, true);
  checkfaces(s.res, s.g, "BINARY");
}

// Text VTK holds what binary VTK holds (points to the six digits of the text form).
TEST(CasebuildCutVtk, TextFilesOfTheSphereHoldWhatTheBinaryOnesHold) {
  const SphereVtk text("text", false, true), binary("binary", true, true);
  ASSERT_FALSE(text.g.cells.empty());
  const VtkRead cells = read(text.res / "t_cells.vtk", false);
  const VtkRead bin = read(binary.res / "t_cells.vtk", false);
  EXPECT_EQ(cells.form, "ASCII");
  checkcells(cells, text.g, true);
  ASSERT_EQ(cells.points.size(), bin.points.size());
  for (std::size_t i = 0; i < cells.points.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(cells.points[i][k], bin.points[i][k], 5e-6) << i;
  EXPECT_EQ(cells.cells, bin.cells);
  EXPECT_EQ(cells.types, bin.types);
  EXPECT_EQ(cells.celldata, bin.celldata);
  checkkvtk(text.res / "t.kvtk", cells, text.g, true);
  checkfaces(text.res, text.g, "ASCII");
}

// The cut cells whole: each a quadratic hexahedron of 20 point references (type 25), the counts
// of the cell geometry file those of the grid's cells.
TEST(CasebuildCutVtk, WholeCutCellsOfTheSphereAreQuadraticHexahedra) {
  const SphereVtk s("whole", true, false);
  ASSERT_FALSE(s.g.cells.empty());
  const VtkRead cells = read(s.res / "t_cells.vtk", false);
  checkcells(cells, s.g, false);
  std::size_t listsize = 0;
  ASSERT_EQ(cells.cells.size(), s.g.cells.size());
  for (std::size_t c = 0; c < s.g.cells.size(); ++c) {
    const int k = kind(s.g.cells[c]);
    EXPECT_EQ(cells.types[c], k) << c;
    const std::size_t n = k == 25 ? 20 : cellnodes(s.g.cells[c]).size();
    EXPECT_EQ(cells.cells[c].size(), n) << c;
    listsize += n + 1;
  }
  cf::KvtkGeometry k;
  ASSERT_EQ(cf::kvtkRead((s.res / "t.kvtk").string(), k), cf::KvtkStatus::Ok);
  EXPECT_EQ(static_cast<std::size_t>(k.NoCellsVTK), s.g.cells.size());
  EXPECT_EQ(static_cast<std::size_t>(k.CellListSize), listsize);
  checkkvtk(s.res / "t.kvtk", cells, s.g, false);
}

// The section of the debug log that the single-cell report of cell c writes: from its title
// line to the end of the text block.
Lines onecell(const Lines& log, std::int32_t c) {
  char title[64];
  std::snprintf(title, sizeof title, " ===== One Cell, ID = %10d ================", c);
  const auto first = std::find(log.begin(), log.end(), std::string(title));
  if (first == log.end()) return {};
  const auto init = std::find(first, log.end(), " subroutine Init01");
  return Lines(first, std::find(init, log.end(), " end subroutine") + 1);
}

// iDbgCellID of a whole cell and of a cut cell: the two files beside the results (not in the
// working folder) hold the cell over its nodes, its faces of three points or more numbered
// 1, 2, ...; the log section gives the hexahedron point of each node as the grid file's cut
// code does.
TEST(CasebuildCutVtk, SingleCellReportsOfAWholeAndACutCell) {
  // the cells of the grid: the first whole cell and the first cut cell with fewer than ten
  // points
  std::int32_t whole = 0, cutcell = 0;
  {
    Sandbox sb("cutvtk_cells");
    ASSERT_EQ(compile(sb, 2, "", "").rc, 2);
    const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "res" / "t.kgr");
    for (std::size_t c = 0; c < g.cells.size(); ++c) {
      const auto id = static_cast<std::int32_t>(c + 1);
      if (whole == 0 && kind(g.cells[c]) == 12) whole = id;
      if (cutcell == 0 && kind(g.cells[c]) == 25 && cellnodes(g.cells[c]).size() < 10) cutcell = id;
    }
    ASSERT_NE(whole, 0);
    ASSERT_NE(cutcell, 0);
  }
  for (const std::int32_t c : {whole, cutcell}) {
    SCOPED_TRACE(c);
    Sandbox sb("cutvtk_one" + std::to_string(c));
    const Result r = compile(sb, 2, "", "iDbgCellID = " + std::to_string(c) + "\n");
    ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "res" / "t.kgr");
    const cf::KgrUsCell& cell = g.cells.at(static_cast<std::size_t>(c - 1));
    const std::vector<std::int32_t> nodes = cellnodes(cell);
    const std::size_t n = nodes.size();
    EXPECT_FALSE(fs::exists(sb.work() / "ONE_CELLS.vtk"));
    EXPECT_FALSE(fs::exists(sb.work() / "ONE_FACE_CELLS.vtk"));

    const VtkRead one = read(sb.work() / "res" / "ONE_CELLS.vtk");
    EXPECT_EQ(one.title, "Test One Cells");
    ASSERT_EQ(one.points.size(), n);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(one.points[j][k], g.nodes[static_cast<std::size_t>(nodes[j] - 1)][k]);
    ASSERT_EQ(one.cells.size(), 1u);
    EXPECT_EQ(one.types, std::vector<int>{kind(cell)});
    const std::string text = cbtest::readbytes(sb.work() / "res" / "ONE_CELLS.vtk");
    if (c == whole) {
      EXPECT_EQ(n, 8u);
      EXPECT_EQ(one.cells[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
      EXPECT_NE(text.find("\nCELLS 1 9\n"), std::string::npos);
    } else {
      // 20 references to the cell's points, each used, some repeated
      ASSERT_EQ(one.cells[0].size(), 20u);
      EXPECT_EQ(std::set<int>(one.cells[0].begin(), one.cells[0].end()).size(), n);
      EXPECT_NE(text.find("\nCELLS 1 21\n"), std::string::npos);
    }

    const VtkRead faces = read(sb.work() / "res" / "ONE_FACE_CELLS.vtk");
    EXPECT_EQ(faces.title, "Test One Faces of Cell");
    EXPECT_EQ(faces.points, one.points);
    if (c == whole) {
      EXPECT_EQ(faces.cells.size(), 6u);
    }
    EXPECT_GE(faces.cells.size(), 4u);
    std::vector<double> want(faces.cells.size());
    std::iota(want.begin(), want.end(), 1.0);
    EXPECT_EQ(faces.celldata.at("FACEID"), want);
    for (const std::vector<int>& f : faces.cells) EXPECT_GE(f.size(), 3u);

    const Lines log = onecell(cbtest::readlines(sb.work() / "res" / "t.log"), c);
    ASSERT_FALSE(log.empty());
    const auto vert = std::find(log.begin(), log.end(), "     PH-вершины:");
    ASSERT_NE(vert, log.end());
    for (std::size_t j = 1; j <= n; ++j) {
      char line[64];
      std::snprintf(line, sizeof line, "     iVert=%2zu iPH=%2d", j,
                    ft::cutcodeget(cutcode(cell), static_cast<int>(j)));
      EXPECT_EQ(*(vert + static_cast<long>(j)), line);
      if (c == whole) {
        EXPECT_EQ(ft::cutcodeget(cutcode(cell), static_cast<int>(j)), int(j));
      }
    }
    EXPECT_EQ(*(vert + static_cast<long>(n) + 1), "");
  }
}

// iDbgCellID 0, -1 or beyond the cells writes no report.
TEST(CasebuildCutVtk, NoSingleCellReportOutsideTheCells) {
  for (const char* id : {"0", "-1", "100000"}) {
    SCOPED_TRACE(id);
    Sandbox sb(std::string("cutvtk_none") + id);
    const Result r = compile(sb, 0, "", std::string("iDbgCellID = ") + id + "\n");
    ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    for (const fs::path& p : {sb.work(), sb.work() / "res"}) {
      EXPECT_FALSE(fs::exists(p / "ONE_CELLS.vtk")) << p;
      EXPECT_FALSE(fs::exists(p / "ONE_FACE_CELLS.vtk")) << p;
    }
    for (const std::string& l : cbtest::readlines(sb.work() / "res" / "t.log"))
      EXPECT_EQ(l.find("One Cell"), std::string::npos) << l;
  }
}

}  // namespace
