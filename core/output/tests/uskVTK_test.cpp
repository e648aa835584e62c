// The VTK file of an unstructured grid: hexahedra of the minigrid box, the cut-cell geometry of
// a ".kvtk" file with its value mapping, cylindrical points, and the geometry files refused
// before anything is written.
#include "core/output/uskVTK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "casefile/tests/kvtkfile.h"
#include "core/base/acContext.h"
#include "core/case/acPHI.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/output/acVTK.h"
#include "core/testing/hctest.h"
#include "core/testing/stkcase.h"
#include "core/testing/uskgradbox.h"
#include "casefile/testing/vtkread.h"
#include "ftools/tests/kvtest.h"

namespace {

using hctest::slurp;
using i32 = std::int32_t;
using vtkread::Read;
using vtkread::readVtk;

// The minigrid box of coarse cells from origin over extent, refined or not.
hc::MgUnstructSpec spec(std::array<i32, 3> coarse, hc::UskVec3 origin, hc::UskVec3 extent,
                        bool refine = false) {
  hc::MgUnstructSpec sp;
  sp.coarse = coarse;
  sp.origin = origin;
  sp.extent = extent;
  sp.refine = refine;
  return sp;
}

// The box as the whole grid of a serial run, with the PHI variables phis and the user
// variables users, every value 0.
struct Box {
  kvtest::TempDir dir;
  hc::HcContext c;

  Box(const hc::MgUnstructSpec& sp, const std::vector<std::string>& phis,
      const std::vector<hctest::UserDef>& users = {}) {
    hctest::setup(c);
    c.main.CaseBase = dir.root() + "case";
    c.cas.Main.VarTitle = "Unstructured writer";
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    c.cas.IsStructCart = false;
    hc::mgUnstructBox(c, sp);
    std::vector<hctest::PhiDef> defs;
    for (const std::string& n : phis) defs.push_back({n});
    hctest::setVariables(c, defs, users);
    for (hc::TPhiInfo& p : c.cas.PhiINFO.e) {
      p.CurMinValue = -1e30;
      p.CurMaxValue = 1e30;
    }
    usktest::gradArrays(c, std::max<i32>(1, static_cast<i32>(phis.size())),
                        std::max<i32>(1, static_cast<i32>(users.size())));
  }
  const hc::UskGrid& grid() const { return c.ugrid.grid; }
  // PHI variable k (or user variable k) of each cell by f(cell), a PHI variable's boundary faces
  // the value of their cells.
  template <class F>
  void fill(i32 k, F f, bool user = false) {
    for (i32 cell = 1; cell <= grid().NoCells; ++cell) {
      if (user)
        c.fields.usF4(cell, k) = static_cast<float>(f(cell));
      else
        c.fields.usF8(cell, k) = f(cell);
    }
    if (!user)
      for (i32 b = 1; b <= grid().IFBS_L; ++b) c.fields.usFBV(b, k) = f(grid().facebs(b).Cell);
  }
  void outcell() {
    c.cas.SpeDat.l.names.push_back("VTK.OUTCELL");
    c.cas.SpeDat.l.values.push_back(true);
  }
  std::string path(const std::string& f) const { return dir.root() + f; }
  bool write(const std::string& file, bool binary) {
    return hc::uskWriteVTK(c, path(file), binary);
  }
};

// The golden file testdata/vtk/usk_2x1x1.vtk was written by hand from the box: two cells of
// 1 x 1 x 1.5 from (-1, 0.5, 2); the nodes in the box's order of first use (cell 1's eight
// corners in hexahedron order, then the four new corners of cell 2 at x = 1), numbered from 0
// in the cell lines, so cell 2 reads 1 8 9 2 5 10 11 6; both cells of type 12; with
// VTK.OUTCELL one CELL_DATA section: T (1.5, -2.25), P (1e5, 0), the saved US (7, 7), the
// unsaved UN left out; no velocity variable, so no vector.
struct Golden : Box {
  Golden()
      : Box(spec({2, 1, 1}, {-1, 0.5f, 2}, {2, 1, 1.5f}), {"T", "P"}, {{"US"}, {"UN", false}}) {
    fill(1, [](i32 cell) { return cell == 1 ? 1.5 : -2.25; });
    fill(2, [](i32 cell) { return cell == 1 ? 1e5 : 0.0; });
    fill(
        1, [](i32) { return 7.0; }, true);
    fill(
        2, [](i32) { return 99.0; }, true);
    outcell();
  }
};

TEST(UskWriteVTK, TextFileEqualsGolden) {
  Golden t;
  ASSERT_TRUE(t.write("golden.vtk", false));
  EXPECT_EQ(slurp(t.path("golden.vtk")), slurp(std::string(KV_TESTDATA) + "/vtk/usk_2x1x1.vtk"));
}

// The binary file holds what the text file holds, for VTK's reader.
TEST(UskWriteVTK, BinaryReadsAsText) {
  Golden t;
  ASSERT_TRUE(t.write("text.vtk", false));
  ASSERT_TRUE(t.write("bin.vtk", true));
  const Read text = readVtk(t.path("text.vtk"));
  const Read bin = readVtk(t.path("bin.vtk"));
  ASSERT_FALSE(bin.lines.empty());
  EXPECT_EQ(bin.lines[0], "form BINARY");
  EXPECT_EQ(std::vector<std::string>(text.lines.begin() + 1, text.lines.end()),
            std::vector<std::string>(bin.lines.begin() + 1, bin.lines.end()));
  EXPECT_EQ(bin.arrays.at("celldata T"), (std::vector<std::vector<double>>{{1.5}, {-2.25}}));
}

// A refined box: every cell a hexahedron of its own eight nodes, one cell value per cell in
// global order.
TEST(UskWriteVTK, RefinedBoxCellData) {
  Box t(spec({2, 2, 2}, {0, 0, 0}, {1, 1, 1}, true), {"T"});  // 7 coarse + 8 refined cells
  t.fill(1, [](i32 cell) { return 0.5 * cell; });
  t.outcell();
  ASSERT_TRUE(t.write("refined.vtk", true));
  const Read r = readVtk(t.path("refined.vtk"));
  const hc::UskGrid& g = t.grid();
  ASSERT_EQ(g.NoCells, 15);
  ASSERT_EQ(r.points.size(), static_cast<std::size_t>(g.NoNodes));
  ASSERT_EQ(r.cells.size(), 15u);
  for (i32 cell = 1; cell <= 15; ++cell) {
    const auto k = static_cast<std::size_t>(cell - 1);
    EXPECT_EQ(r.types[k], 12);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(r.cells[k][i], g.cell_nodes(cell)[i] - 1);
    EXPECT_EQ(r.arrays.at("celldata T")[k][0], 0.5 * cell);
  }
  EXPECT_EQ(r.arrays.count("pointdata G-velocity"), 0u);
}

// Node values: one POINT_DATA section with the scalars and the velocity, a missing component
// written as 0.
TEST(UskWriteVTK, NodeDataWithVelocity) {
  Box t(spec({2, 1, 1}, {0, 0, 0}, {2, 1, 1}), {"UGX", "UGZ"});
  t.fill(1, [](i32) { return 2.0; });
  t.fill(2, [](i32) { return -0.5; });
  ASSERT_TRUE(t.write("nodes.vtk", false));
  const std::string text = slurp(t.path("nodes.vtk"));
  EXPECT_NE(text.find("POINT_DATA 12\nSCALARS UGX float 1\n"), std::string::npos);
  EXPECT_EQ(text.find("CELL_DATA"), std::string::npos);
  const Read r = readVtk(t.path("nodes.vtk"));
  ASSERT_EQ(r.arrays.at("pointdata G-velocity").size(), 12u);
  for (const auto& v : r.arrays.at("pointdata G-velocity"))
    EXPECT_EQ(v, (std::vector<double>{2.0, 0.0, -0.5}));
  for (const auto& v : r.arrays.at("pointdata UGZ")) EXPECT_EQ(v[0], -0.5);
}

// A cylindrical grid: nodes at an angle above 0.001 rad are put at 0.1570795 rad and written
// as (r cos a, r sin a, z); the others as stored.
TEST(UskWriteVTK, CylindricalNodesOnTheWedge) {
  Box t(spec({1, 1, 1}, {1, 0, 0}, {1, 0.5f, 2}), {"T"});
  t.c.ugrid.grid.TypeMesh = 4;
  ASSERT_TRUE(t.write("cyl.vtk", true));
  const Read r = readVtk(t.path("cyl.vtk"));
  const hc::UskGrid& g = t.grid();
  ASSERT_EQ(r.points.size(), 8u);
  const double a = 0.1570795;
  for (i32 n = 1; n <= 8; ++n) {
    const hc::UskVec3& p = g.nodes(n);
    const auto& q = r.points[static_cast<std::size_t>(n - 1)];
    const std::array<double, 3> want =
        p[1] == 0 ? std::array<double, 3>{p[0], 0, p[2]}
                  : std::array<double, 3>{p[0] * std::cos(a), p[0] * std::sin(a), p[2]};
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(q[k], want[k], 1e-6) << n << " " << k;
  }
}

// Four cells of the box 2 x 2 x 1, cells 2 and 3 cut: cell 2 split into two pyramids around
// the extra point (its centre), cell 3 into none. T is 10 x the cell number.
struct CutBox : Box {
  kvtktest::Geometry geo;
  CutBox() : Box(spec({2, 2, 1}, {0, 0, 0}, {2, 2, 1}), {"T"}) {
    c.cas.Main.IsCUTCELL = true;
    hc::UskGrid& g = c.ugrid.grid;
    g.cell_bites = hc::UskArray<std::int8_t>(cf::Range{1, 4}, 2);
    g.cell_bites(2) |= hc::kUskCellCut;
    g.cell_bites(3) |= hc::kUskCellCut;
    auto nodes = [&](i32 cell, std::initializer_list<int> slots) {
      std::vector<i32> n;
      for (int s : slots) n.push_back(g.cell_nodes(cell)[static_cast<std::size_t>(s)]);
      return n;
    };
    const i32 centre = g.NoNodes + 1;
    std::vector<i32> low = nodes(2, {0, 1, 2, 3}), high = nodes(2, {4, 5, 6, 7});
    low.push_back(centre);
    high.push_back(centre);
    geo = {{2},
           {2, 0},
           {nodes(1, {0, 1, 2, 3, 4, 5, 6, 7}), low, high, nodes(4, {0, 1, 2, 3, 4, 5, 6, 7})},
           {12, 14, 14, 12}};
    fill(1, [](i32 cell) { return 10.0 * cell; });
  }
  void kvtk(const std::string& bytes) { dir.write("case.kvtk", bytes); }
};

TEST(UskWriteVTK, CutCellGeometry) {
  for (const bool outcell : {true, false}) {
    CutBox t;
    t.kvtk(kvtktest::kvtkFile(t.geo));
    if (outcell) t.outcell();
    ASSERT_TRUE(t.write("cut.vtk", !outcell));
    const Read r = readVtk(t.path("cut.vtk"));
    ASSERT_EQ(r.points.size(), 19u);
    EXPECT_EQ(r.points[18], (std::array<double, 3>{1.5, 0.5, 0.5}));
    EXPECT_EQ(r.types, (std::vector<int>{12, 14, 14, 12}));
    ASSERT_EQ(r.cells.size(), 4u);
    EXPECT_EQ(r.cells[1].size(), 5u);
    EXPECT_EQ(r.cells[1][4], 18);
    if (outcell) {
      EXPECT_EQ(r.arrays.at("celldata T"),
                (std::vector<std::vector<double>>{{10}, {20}, {20}, {40}}));
      EXPECT_NE(slurp(t.path("cut.vtk")).find("\nCELLS 4 30\n"), std::string::npos);
    } else {
      ASSERT_EQ(r.arrays.at("pointdata T").size(), 19u);
      EXPECT_EQ(r.arrays.at("pointdata T")[18][0], 20);  // the extra point: cell 2's value
    }
  }
}

// A geometry file that is missing, of another kind, damaged or made for another grid writes
// no file; an earlier file of another name is left alone.
TEST(UskWriteVTK, RefusedGeometryWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(CutBox&)> make;
  };
  auto file = [](auto change) {
    return [change](CutBox& t) {
      change(t);
      t.kvtk(kvtktest::kvtkFile(t.geo));
    };
  };
  const std::vector<Case> cases{
      {"missing", [](CutBox&) {}},
      {"another kind", [](CutBox& t) { t.kvtk(kvtktest::kvtkFile(t.geo, "$B$ORD$3.01$")); }},
      {"cut short",
       [](CutBox& t) {
         const std::string b = kvtktest::kvtkFile(t.geo);
         t.kvtk(b.substr(0, b.size() - 3));
       }},
      {"fewer split counts than cut cells", file([](CutBox& t) { t.geo.split = {2}; })},
      {"a split count too many", file([](CutBox& t) {
         t.geo.split = {3, 0};
       })},
      {"a point beyond the points", file([](CutBox& t) { t.geo.cells[0][3] = 20; })},
      {"an extra point of no cell", file([](CutBox& t) { t.geo.extra = {5}; })},
  };
  for (const Case& k : cases) {
    CutBox t;
    k.make(t);
    t.outcell();
    EXPECT_FALSE(t.write("cut.vtk", false)) << k.what;
    EXPECT_FALSE(std::filesystem::exists(t.path("cut.vtk"))) << k.what;
  }
}

// Through the save step: the file not written is named by message 461 and not listed.
TEST(UskWriteVTK, MissingGeometryIsNotListed) {
  CutBox t;
  t.c.cur.Time = 0.1;
  const hctest::Ended e = hctest::run([&] { hc::acSaveVTK(t.c, t.path("case1.vtk"), false); });
  EXPECT_EQ(e.console, (std::vector<std::string>{"C461 " + t.path("case1.vtk")}));
  EXPECT_FALSE(std::filesystem::exists(t.path("case1.vtk")));
  EXPECT_FALSE(std::filesystem::exists(t.path("case.vtk.series")));
  t.kvtk(kvtktest::kvtkFile(t.geo));
  hc::acSaveVTK(t.c, t.path("case1.vtk"), false);
  EXPECT_EQ(
      slurp(t.path("case.vtk.series")),
      R"({"file-series-version": "1.0", "files": [{"name": "./case1.vtk", "time":  0.10000}]})");
}

// The values of one field in VTK order, by mode: split counts repeat a cut cell's value (none
// for 0 or less); extra points take their cell's value.
TEST(UskVTKMapValues, ByMode) {
  hc::UskGrid g;
  g.NoCells = 4;
  g.cell_bites = hc::UskArray<std::int8_t>(cf::Range{1, 4}, 0);
  g.cell_bites(2) = hc::kUskCellCut;
  g.cell_bites(3) = hc::kUskCellCut;
  hc::UskVTKWork w;
  w.cut = true;
  w.geo.SplitCounts = {3, -1};
  w.geo.ExtraPointCells = {4, 2};
  g.NoNodes = 3;
  g.usr4buf = hc::UskArray<float>(cf::Range{1, 4});
  g.phi_nodes = hc::UskArray<float>(cf::Range{1, 3});
  for (i32 k = 1; k <= 4; ++k) g.usr4buf(k) = static_cast<float>(k);
  for (i32 n = 1; n <= 3; ++n) g.phi_nodes(n) = static_cast<float>(10 - n);
  std::vector<float> out(6, -1);
  hc::uskVTKMapValues(g, w, out, true);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 2, 2, 4, -1}));
  hc::uskVTKMapValues(g, w, out, false);
  EXPECT_EQ(out, (std::vector<float>{9, 8, 7, 4, 2, -1}));
  // Without split counts every cell gives one value.
  w.geo.SplitCounts.clear();
  hc::uskVTKMapValues(g, w, out, true);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 2, -1}));
}

}  // namespace
