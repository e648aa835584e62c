// Point values and line sampling: the rules of the probe and of the line on cells made by hand,
// exact linear fields on the cut-cell cylinder of the real-run fixture, the probe against VTK's
// own probe of hydrocore's VTK files, and the structured line of the heated cavity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/testing/krsfield.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/tests/usCells.h"

namespace fieldscope {
namespace {

namespace fs = std::filesystem;

float linear(float x, float y, float z) {
  return 1 + 2 * x + 3 * y + 4 * z;
}

std::string realrun(const std::string& run, const std::string& file) {
  return std::string(KV_REALRUNS) + "/" + run + "/" + file;
}

// ---- hand-built cells ---------------------------------------------------------------------

TEST(DocProbe, BoxTests) {
  TADoc d;
  MakeUnstructured(d, {0.5, 1, 1.5}, {0.5, 2}, {0.25});
  AddCell(d, 12, kHexIds, {0, 0, 0}, {1, 1, 0.5f});
  // bounds included on every axis
  EXPECT_TRUE(d.InCellBox(1, 1, 1, 1));
  EXPECT_TRUE(d.InCellBox(1, 2, 1, 1));
  EXPECT_FALSE(d.InCellBox(1, 3, 1, 1));
  EXPECT_FALSE(d.InCellBox(1, 1, 2, 1));
  // the column leaves out the line's axis; any other axis gives true
  EXPECT_TRUE(d.InCellColumn(1, 1, 3, 1, 1));
  EXPECT_FALSE(d.InCellColumn(1, 1, 1, 2, 1));
  EXPECT_TRUE(d.InCellColumn(1, 2, 1, 2, 1));
  EXPECT_FALSE(d.InCellColumn(1, 3, 3, 1, 1));
  EXPECT_TRUE(d.InCellColumn(1, 0, 3, 2, 1));
  EXPECT_TRUE(d.InCellColumn(1, 4, 3, 2, 1));
  // the object range of the scene: the box along one axis
  EXPECT_TRUE(d.InObjectRange(1, 1, 2));
  EXPECT_FALSE(d.InObjectRange(1, 1, 3));
  EXPECT_TRUE(d.InObjectRange(1, 3, 1));
  // no such cell or index
  EXPECT_FALSE(d.InCellBox(0, 1, 1, 1));
  EXPECT_FALSE(d.InCellBox(2, 1, 1, 1));
  EXPECT_FALSE(d.InCellBox(1, 4, 1, 1));
  EXPECT_FALSE(d.InObjectRange(2, 1, 1));

  // the box of a cut cell is the box of its nodes: the tetrahedron at the corner ends at 0.5
  TADoc t;
  MakeUnstructured(t, {0.25, 0.75}, {0.25}, {0.25});
  AddCell(t, 10, kCornerTetraIds, {0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(t.InCellBox(1, 1, 1, 1));
  EXPECT_FALSE(t.InCellBox(1, 2, 1, 1));
}

TEST(DocProbe, PointRules) {
  // two cubes sharing the face x = 1, the one on the right first; cell values 10 and 20
  TADoc d;
  MakeUnstructured(d, {0.5, 1, 1.5}, {0.5}, {0.5, 0.75});
  AddCell(d, 12, kHexIds, {1, 0, 0}, {2, 1, 1});
  AddCell(d, 12, kHexIds, {0, 0, 0}, {1, 1, 1});
  SetNodeField(d, linear);
  d.DataMode = 1;
  d.Field[1] = 10;
  d.Field[2] = 20;
  d.VecU = {0, 1, 2};
  d.VecV = {0, 3, 4};
  d.VecW = {0, 5, 6};
  scene::TAPoint4 r;
  // a point on the shared face takes the lower-numbered cell, with no section
  d.ValueAtPoint(r, 1, 0.5f, 0.5f, 2, 1, 1, true);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.w, 0);
  d.ValueAtPoint(r, 0.2f, 0.5f, 0.5f, 1, 1, 1, true);
  EXPECT_EQ(r.x, 20);
  // the vector of the cell, w 1
  d.ValueAtPoint(r, 1, 0.5f, 0.5f, 2, 1, 1, false);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 3);
  EXPECT_EQ(r.z, 5);
  EXPECT_EQ(r.w, 1);

  // node values: the section across the thinnest axis (y), cut by the line z = PZ
  d.DataMode = 2;
  SetNodeField(d, linear);
  struct Case {
    float p[3];
    int I;
    float want;  // 0: no value
  } cases[] = {
      {{0.3f, 0.4f, 0.7f}, 1, linear(0.3f, 0.4f, 0.7f)},
      {{1.6f, 0.1f, 0.9f}, 3, linear(1.6f, 0.1f, 0.9f)},
      // beyond the chord but within its length on the near side: extrapolated
      {{-0.5f, 0.5f, 0.5f}, 1, linear(-0.5f, 0.5f, 0.5f)},
      // |r| > 1: no value
      {{3.5f, 0.5f, 0.5f}, 1, 0},
      // a line beyond the section: no crossing
      {{0.5f, 0.5f, 1.5f}, 1, 0},
      // a grid point in no cell
      {{0.5f, 0.5f, 0.5f}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p[0]);
    d.ValueAtPoint(r, c.p[0], c.p[1], c.p[2], c.I, 1, 1, true);
    EXPECT_NEAR(r.x, c.want, 1e-5);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 0);
  }
}

TEST(DocProbe, OneCrossingEndsTheSearch) {
  // the tetrahedron at the corner, then a cube over the same box: on the line y = 0.25 through
  // the apex of the tetrahedron's section the first cell gives one crossing and no later cell
  // is tried
  TADoc d;
  MakeUnstructured(d, {0.25, 0.75}, {0.25, 0.75}, {0.25});
  AddCell(d, 10, kCornerTetraIds, {0, 0, 0}, {1, 1, 1});
  AddCell(d, 12, kHexIds, {0, 0, 0}, {1, 1, 1});
  SetNodeField(d, linear);
  scene::TAPoint4 r{9, 9, 9, 9};
  d.ValueAtPoint(r, 0.1f, 0.25f, 0.25f, 1, 1, 1, true);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.w, 0);
  // the cube alone gives the value
  TADoc cube;
  MakeUnstructured(cube, {0.25, 0.75}, {0.25, 0.75}, {0.25});
  AddCell(cube, 12, kHexIds, {0, 0, 0}, {1, 1, 1});
  SetNodeField(cube, linear);
  cube.ValueAtPoint(r, 0.1f, 0.25f, 0.25f, 1, 1, 1, true);
  EXPECT_NEAR(r.x, linear(0.1f, 0.25f, 0.25f), 1e-5);
  // the tetrahedron's line sample is its one crossing, at the apex of the section y = 0.25
  TADoc tetra;
  MakeUnstructured(tetra, {0.25, 0.75}, {0.25, 0.75}, {0.25});
  AddCell(tetra, 10, kCornerTetraIds, {0, 0, 0}, {1, 1, 1});
  SetNodeField(tetra, linear);
  tetra.LineBuf1.assign(6, -7);
  tetra.LineBuf2.assign(6, -7);
  ASSERT_EQ(tetra.SampleLine(1, 1, 1, 1), 1);
  EXPECT_FLOAT_EQ(tetra.LineBuf1[1], 0);
  EXPECT_FLOAT_EQ(tetra.LineBuf2[1], linear(0, 0.25f, 0.25f));
}

TEST(DocProbe, LineSamples) {
  // 30 cubes along x, listed from the right: more cells than the buffers hold
  TADoc d;
  std::vector<double> xc;
  for (int i = 0; i < 60; ++i) xc.push_back(0.25 + 0.5 * i);
  MakeUnstructured(d, xc, {0.5}, {0.5});
  for (int c = 29; c >= 0; --c) AddCell(d, 12, kHexIds, {float(c), 0, 0}, {float(c + 1), 1, 1});
  SetNodeField(d, linear);
  d.LineBuf1.assign(8, -7);
  d.LineBuf2.assign(8, -7);
  ASSERT_EQ(d.SampleLine(1, 1, 1, 1), 30);
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    // the middle of each cell's chord, ascending
    EXPECT_FLOAT_EQ(d.LineBuf1[std::size_t(n)], n - 0.5f);
    EXPECT_NEAR(d.LineBuf2[std::size_t(n)], linear(n - 0.5f, 0.5f, 0.5f), 1e-4);
  }
  // along y and z: one cell each, the middle of its chord
  for (const int axis : {2, 3}) {
    SCOPED_TRACE(axis);
    ASSERT_EQ(d.SampleLine(axis, 4, 1, 1), 1);
    EXPECT_FLOAT_EQ(d.LineBuf1[1], 0.5f);
    EXPECT_FLOAT_EQ(d.LineBuf2[1], linear(1.75f, 0.5f, 0.5f));
  }
  // a line in no cell leaves the buffers as they were
  std::vector<float> before1 = d.LineBuf1, before2 = d.LineBuf2;
  d.C[1][1] = 3;
  EXPECT_EQ(d.SampleLine(1, 1, 1, 1), 0);
  EXPECT_EQ(d.LineBuf1, before1);
  EXPECT_EQ(d.LineBuf2, before2);
  EXPECT_EQ(d.SampleLine(0, 1, 1, 1), 0);
  EXPECT_EQ(d.GridLineValues(1, 1, 1, 1), 0);
}

// ---- the cut-cell cylinder: exact fields ----------------------------------------------------

// The cylinder's grid with the node field f = 1 + 2x + 3y + 4z in TG of a step written by
// krsfield, opened; the vector arrays (x, y, z) at the nodes.
struct LinearCylinder {
  kvtest::TempDir dir;
  guitest::RecordingServices services;
  TADoc d;
  LinearCylinder() {
    for (const char* f : {"cylinder.kgr", "cylinder.kphi", "cylinder.kgeo"})
      fs::copy_file(realrun("cylinder", f), dir.path() / f);
    const std::string prefix = dir.root() + "cylinder";
    const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(prefix);
    cftest::KrsFieldOptions o;
    o.DataMode = 2;
    cftest::writeKrsField(g, prefix, "1", o, [](int, const cftest::KrsFieldPoint& p) {
      return linear(p.x, p.y, p.z);
    });
    EXPECT_TRUE(d.OpenCase(QString::fromStdString(prefix + ".kgr")));
    EXPECT_TRUE(d.LoadField(1, VarNumber(d, "TG")));
    EXPECT_EQ(d.DataMode, 2);
    SetNodeVectors(d);
  }
  // the first cell whose box holds the grid point of the column, by a plain scan
  int firstHolding(int I, int J, int K) const {
    for (int m = 1; m <= d.CellCount; ++m) {
      const TUSCell& c = d.Cells[std::size_t(m)];
      const double g[3] = {d.XC[std::size_t(I)], d.YC[std::size_t(J)], d.ZC[std::size_t(K)]};
      bool in = true;
      for (std::size_t a = 0; a < 3; ++a) in = in && c.BoxMin[a] <= g[a] && g[a] <= c.BoxMax[a];
      if (in) return m;
    }
    return 0;
  }
};

TEST(DocProbeRealRuns, ValuesAndVectorsOfALinearFieldOnTheCylinder) {
  LinearCylinder lc;
  TADoc& d = lc.d;
  ASSERT_GT(d.CellCount, 1000);
  std::uint32_t seed = 12345;
  const auto random = [&] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xFFFF) / 65536.0f + 0.01f;
  };
  // points inside cells: a mean of the cell's nodes with random weights (a cell is convex),
  // six tried in each cut cell, one in every fifth plain cell, 200 in all
  int uncut = 0, cut = 0;
  for (const bool cutCells : {true, false})
    for (int m = 1; m <= d.CellCount && uncut + cut < 200; ++m) {
      if (PlainHex(d.Cells[std::size_t(m)]) == cutCells || (!cutCells && m % 5 != 0)) continue;
      const TUSCell& c = d.Cells[std::size_t(m)];
      for (int t = 0; t < (cutCells ? 6 : 1); ++t) {
        float p[3] = {0, 0, 0}, sum = 0;
        for (int n = 0; n < c.UsedNodes(); ++n) {
          const float w = random();
          sum += w;
          for (std::size_t a = 0; a < 3; ++a)
            p[a] += w * d.Nodes[std::size_t(c.NodeNo[std::size_t(n)])][a];
        }
        for (float& x : p) x /= sum;
        const int I = d.FindCellX(p[0]), J = d.FindCellY(p[1]), K = d.FindCellZ(p[2]);
        // the column's centre must lie in the cell's box: a cut cell may not reach it
        if (lc.firstHolding(I, J, K) != m) continue;
        SCOPED_TRACE(m);
        scene::TAPoint4 r;
        d.ValueAtPoint(r, p[0], p[1], p[2], I, J, K, true);
        const float f = linear(p[0], p[1], p[2]);
        ASSERT_NEAR(r.x, f, 1e-5 * std::fabs(f));
        d.ValueAtPoint(r, p[0], p[1], p[2], I, J, K, false);
        EXPECT_NEAR(r.x, p[0], 1e-5 * p[0] + 1e-9);
        EXPECT_NEAR(r.y, p[1], 1e-5 * p[1] + 1e-9);
        EXPECT_NEAR(r.z, p[2], 1e-5 * p[2] + 1e-9);
        ++(cutCells ? cut : uncut);
      }
    }
  EXPECT_EQ(uncut + cut, 200);
  EXPECT_GE(cut, 60) << "points in cut cells";
}

TEST(DocProbeRealRuns, LinesOfALinearFieldOnTheCylinder) {
  LinearCylinder lc;
  TADoc& d = lc.d;
  // lines along x at 5 rows (two through the cylinder) and along y at 5 columns (two through it)
  const struct Line {
    int axis, I, J;
  } lines[] = {{1, 1, 1}, {1, 1, 17}, {1, 1, 20}, {1, 1, 23}, {1, 1, 40},
               {2, 1, 1}, {2, 17, 1}, {2, 20, 1}, {2, 23, 1}, {2, 80, 1}};
  for (const Line& l : lines) {
    SCOPED_TRACE(std::to_string(l.axis) + " " + std::to_string(l.I) + " " + std::to_string(l.J));
    const int n = d.SampleLine(l.axis, l.I, l.J, 1);
    // one sample per cell of the column
    int cells = 0;
    for (int m = 1; m <= d.CellCount; ++m) cells += d.InCellColumn(m, l.axis, l.I, l.J, 1);
    ASSERT_EQ(n, cells);
    ASSERT_GT(n, 10);
    const float y = float(d.YC[std::size_t(l.J)]), x = float(d.XC[std::size_t(l.I)]);
    const float z = float(d.ZC[1]);
    for (int s = 1; s <= n; ++s) {
      const float at = d.LineBuf1[std::size_t(s)];
      const float f = l.axis == 1 ? linear(at, y, z) : linear(x, at, z);
      ASSERT_NEAR(d.LineBuf2[std::size_t(s)], f, 1e-5 * std::fabs(f)) << s;
      if (s > 1) {
        ASSERT_GT(at, d.LineBuf1[std::size_t(s) - 1]) << s;
      }
    }
    EXPECT_EQ(d.GridLineValues(l.axis, l.I, l.J, 1), n);
  }
  // a line along z inside the cylinder meets no cell
  const int I = d.FindCellX(0.1), J = d.FindCellY(0.1);
  const std::vector<float> before1 = d.LineBuf1, before2 = d.LineBuf2;
  EXPECT_EQ(d.SampleLine(3, I, J, 1), 0);
  EXPECT_EQ(d.LineBuf1, before1);
  EXPECT_EQ(d.LineBuf2, before2);
}

// ---- against hydrocore's VTK files ------------------------------------------------------------

// VTK's own probe (testdata/vtk/probe_vtk.py) of the point array at the points.
std::vector<double> vtkProbe(const std::string& vtk, const std::string& array,
                             const std::vector<std::array<float, 3>>& points) {
  kvtest::TempDir d;
  fs::copy_file(vtk, d.path() / "copy.vtk");
  {
    std::ofstream out(d.path() / "points");
    out.precision(9);
    for (const auto& p : points) out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  }
  const int status =
      kvtest::spawnWait({"/usr/bin/python3", std::string(KV_TESTDATA) + "/vtk/probe_vtk.py",
                         d.root() + "copy.vtk", array, d.root() + "points"},
                        kvtest::environWithout({}), {}, d.root() + "out");
  EXPECT_EQ(status, 0);
  std::vector<double> values;
  for (const std::string& line : kvtest::readlines(d.root() + "out"))
    values.push_back(std::atof(line.c_str()));
  return values;
}

TEST(DocProbeRealRuns, TemperatureEqualsVtksProbeInUncutHexahedra) {
  guitest::RecordingServices services;
  TADoc d;
  ASSERT_TRUE(d.OpenCase(QString::fromStdString(realrun("cylinder", "cylinder.kgr"))));
  const int tg = VarNumber(d, "TG");
  ASSERT_GT(tg, 0);
  // points inside plain hexahedra around the cylinder, where the field varies
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<int, 3>> columns;
  for (int m = 1; m <= d.CellCount && points.size() < 150; ++m) {
    const TUSCell& c = d.Cells[std::size_t(m)];
    if (std::hypot(c.Centre[0] - 0.1f, c.Centre[1] - 0.1f) > 0.07f) continue;
    if (!PlainHex(c)) continue;
    const float f = float(m % 7) / 7.0f;
    const std::array<float, 3> p = {c.BoxMin[0] + (0.1f + 0.8f * f) * (c.BoxMax[0] - c.BoxMin[0]),
                                    c.BoxMin[1] + (0.9f - 0.8f * f) * (c.BoxMax[1] - c.BoxMin[1]),
                                    c.BoxMin[2] + 0.3f * (c.BoxMax[2] - c.BoxMin[2])};
    points.push_back(p);
    columns.push_back({d.FindCellX(p[0]), d.FindCellY(p[1]), d.FindCellZ(p[2])});
  }
  ASSERT_EQ(points.size(), 150u);
  for (int s = 1; s <= d.StepCount; ++s) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(d.LoadField(s, tg));
    const std::string krs = d.Steps[std::size_t(s) - 1].Info.ResultFile;
    const std::vector<double> peer =
        vtkProbe(realrun("cylinder", krs.substr(0, krs.size() - 4) + ".vtk"), "TG", points);
    ASSERT_EQ(peer.size(), points.size());
    for (std::size_t n = 0; n < points.size(); ++n) {
      scene::TAPoint4 r;
      d.ValueAtPoint(r, points[n][0], points[n][1], points[n][2], columns[n][0], columns[n][1],
                     columns[n][2], true);
      EXPECT_NEAR(r.x, peer[n], 1e-5 * std::fabs(peer[n])) << n;
    }
  }
}

// ---- the structured line ----------------------------------------------------------------------

TEST(DocProbeRealRuns, StructuredLinesOfTheHeatedCavity) {
  guitest::RecordingServices services;
  TADoc d;
  ASSERT_TRUE(d.OpenCase(QString::fromStdString(realrun("heatcav", "heatcav.kgr"))));
  ASSERT_TRUE(d.IsStructured);
  ASSERT_TRUE(d.LoadField(d.StepCount, VarNumber(d, "TG")));
  const int J = d.NY / 2, K = 1, I = d.NX / 3;
  int n = d.GridLineValues(1, 0, J, K);
  ASSERT_EQ(n, d.FieldILast - d.FieldIFirst + 1);
  for (int i = d.FieldIFirst; i <= d.FieldILast; ++i) {
    const std::size_t e = std::size_t(i - d.FieldIFirst + 1);
    EXPECT_EQ(d.LineBuf1[e], d.PosX[std::size_t(i)]) << i;
    EXPECT_EQ(d.LineBuf2[e], d.Field[std::size_t(d.CellIndex(i, J, K))]) << i;
  }
  n = d.GridLineValues(2, I, 0, K);
  ASSERT_EQ(n, d.FieldJLast - d.FieldJFirst + 1);
  for (int j = d.FieldJFirst; j <= d.FieldJLast; ++j) {
    const std::size_t e = std::size_t(j - d.FieldJFirst + 1);
    EXPECT_EQ(d.LineBuf1[e], d.PosY[std::size_t(j)]) << j;
    EXPECT_EQ(d.LineBuf2[e], d.Field[std::size_t(d.CellIndex(I, j, K))]) << j;
  }
  EXPECT_EQ(d.GridLineValues(3, I, J, 0), d.FieldKLast - d.FieldKFirst + 1);
  EXPECT_EQ(d.GridLineValues(4, I, J, K), 0);
  EXPECT_EQ(d.GridLineValues(0, I, J, K), 0);
}

}  // namespace
}  // namespace fieldscope
