// Slab node values: the rows of the weighting on small grids made by hand, the cell tests
// they use, and a field linear in x on a non-uniform grid.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/postview/tests/docGrid.h"

namespace fieldscope {
namespace {

// 5 x 5 x 1 cells of unequal sizes, all flow cells of material 1, slab 1 of axis 3.
struct Slab {
  TADoc d;
  Slab() {
    MakeStructured(d, {0.5f, 1, 2, 1.5f, 0.5f}, {0.25f, 1, 3, 1, 0.75f}, {1});
    d.FieldKind = 1;
  }
  float& value(int i, int j) { return d.Field[std::size_t(d.CellIndex(i, j, 1))]; }
  void solid(int i, int j) {
    d.CellFlowMat[std::size_t(d.CellIndex(i, j, 1))] = 0;
    d.CellStructMat[std::size_t(d.CellIndex(i, j, 1))] = 1;
  }
  void wall(int i, int j) { d.CellFlowMat[std::size_t(d.CellIndex(i, j, 1))] = 0; }
  float node(int q, int r) {
    d.CalcSlabNodeValues(3, 1);
    return d.SlabValues[std::size_t(d.SlabIndex(3, q, r))];
  }
  double area(int i, int j) const { return double(d.DX[std::size_t(i)]) * d.DY[std::size_t(j)]; }
};

// The weighted mean of values over weights.
double mean(std::initializer_list<std::pair<double, double>> vw) {
  double s = 0, w = 0;
  for (const auto& [v, wt] : vw) s += v / wt, w += 1 / wt;
  return s / w;
}

TEST(DocNodes, CellTests) {
  TADoc d;
  MakeStructured(d, Cells(3, 1), Cells(4, 1), Cells(5, 1));
  EXPECT_EQ(d.SlabIndex(1, 2, 3), 2 + 2 * 4);
  EXPECT_EQ(d.SlabIndex(2, 2, 3), 2 + 2 * 3);
  EXPECT_EQ(d.SlabIndex(3, 2, 3), 2 + 2 * 3);
  EXPECT_EQ(d.SlabIndex(0, 2, 3), 0);
  const std::size_t c = std::size_t(d.CellIndex(2, 2, 2));
  const struct {
    int flow, solid, kind;
    bool isVoid, shown;
  } cells[] = {{0, 0, 1, true, false},  {0, 0, 3, true, false},    {1, 0, 1, false, true},
               {1, 0, 2, false, false}, {0, 2, 2, false, true},    {0, 2, 1, false, false},
               {0, 2, 3, false, true},  {200, 0, 1, false, false},  // 200 is negative as a byte
               {200, 0, 3, false, true}};
  for (const auto& t : cells) {
    d.CellFlowMat[c] = t.flow;
    d.CellStructMat[c] = t.solid;
    d.FieldKind = t.kind;
    EXPECT_EQ(d.IsVoidCell(2, 2, 2), t.isVoid) << t.flow << " " << t.solid << " " << t.kind;
    EXPECT_EQ(d.IsCellShown(2, 2, 2), t.shown) << t.flow << " " << t.solid << " " << t.kind;
  }
  // a field on faces: the first face holds the second's value, the last its own, the others
  // the mean of the cell's two; only the first flag of z, x, y counts
  for (int k = 1; k <= 5; ++k)
    for (int i = 1; i <= 3; ++i) d.Field[std::size_t(d.CellIndex(i, 2, k))] = float(10 * k + i);
  d.StaggeredZ = true;
  d.StaggeredX = true;
  EXPECT_EQ(d.CellValue(2, 2, 1), 22);
  EXPECT_EQ(d.CellValue(2, 2, 5), 52);
  EXPECT_EQ(d.CellValue(2, 2, 3), 37);
  d.StaggeredZ = false;
  EXPECT_EQ(d.CellValue(1, 2, 4), 42);
  EXPECT_EQ(d.CellValue(3, 2, 4), 43);
  EXPECT_EQ(d.CellValue(2, 2, 4), 42.5f);
  d.StaggeredX = false;
  EXPECT_EQ(d.CellValue(2, 2, 4), 42);
}

TEST(DocNodes, WeightingRows) {
  {  // four void or left-out cells: 0
    Slab s;
    s.wall(2, 2), s.wall(3, 2), s.solid(3, 3), s.solid(2, 3);
    s.value(2, 2) = 5;
    EXPECT_EQ(s.node(3, 3), 0);
  }
  {  // one wall cell and three flow cells: almost exactly the wall's value
    Slab s;
    s.wall(3, 3);
    s.value(2, 2) = 1, s.value(3, 2) = 2, s.value(3, 3) = 10, s.value(2, 3) = 3;
    EXPECT_NEAR(s.node(3, 3), 10, 1e-4);
    // the others by their areas
    s.d.CellFlowMat[std::size_t(s.d.CellIndex(3, 3, 1))] = 1;
    EXPECT_NEAR(s.node(3, 3),
                mean({{1, s.area(2, 2)}, {2, s.area(3, 2)}, {10, s.area(3, 3)}, {3, s.area(2, 3)}}),
                1e-5 * 10);
  }
  {  // three void cells: the one diagonal to the shown cell is left out
    Slab s;
    s.wall(3, 2), s.wall(3, 3), s.wall(2, 3);
    s.value(2, 2) = 1, s.value(3, 2) = 2, s.value(3, 3) = 100, s.value(2, 3) = 4;
    const double want =
        mean({{1, s.area(2, 2)}, {2, s.area(3, 2) * 1e-6}, {4, s.area(2, 3) * 1e-6}});
    EXPECT_NEAR(s.node(3, 3), want, 1e-5 * want);
  }
  {  // a node next to the grid's boundary cells: they weigh as walls, by the inner sizes
    Slab s;
    s.value(1, 2) = 7, s.value(2, 2) = 1, s.value(2, 3) = 2, s.value(1, 3) = 7;
    const double want = mean({{7, s.area(2, 2) * 1e-6},
                              {1, s.area(2, 2)},
                              {2, s.area(2, 3)},
                              {7, double(s.d.DX[2]) * s.d.DY[3] * 1e-6}});
    EXPECT_NEAR(s.node(2, 3), want, 1e-5 * want);
  }
  {  // corners: the corner cells' values
    Slab s;
    s.value(1, 1) = 11, s.value(1, 5) = 15, s.value(5, 1) = 51, s.value(5, 5) = 55;
    s.node(2, 2);
    const auto at = [&](int q, int r) {
      return s.d.SlabValues[std::size_t(s.d.SlabIndex(3, q, r))];
    };
    EXPECT_EQ(at(2, 2), 11);
    EXPECT_EQ(at(2, 5), 15);
    EXPECT_EQ(at(5, 2), 51);
    EXPECT_EQ(at(5, 5), 55);
    EXPECT_EQ(at(1, 1), -7);  // no step reaches it
  }
}

TEST(DocNodes, FarEdges) {
  // the edge r = N2 at q 3 (cells a (3, 4), b (2, 4)) and the edge q = N1 at r 3
  Slab s;
  s.value(2, 4) = 1, s.value(3, 4) = 2, s.value(2, 5) = 20, s.value(3, 5) = 30;
  const double beyond = mean({{20, s.d.DX[2]}, {30, s.d.DX[3]}});
  EXPECT_NEAR(s.node(3, 5), beyond, 1e-5 * beyond);
  s.wall(3, 4);  // a void: its value
  EXPECT_EQ(s.node(3, 5), 2);
  s.solid(3, 4);  // left out: the shown cell's value
  EXPECT_EQ(s.node(3, 5), 1);
  s.wall(2, 4);  // neither shown
  EXPECT_EQ(s.node(3, 5), 0);
  Slab t;
  t.value(4, 2) = 1, t.value(4, 3) = 2, t.value(5, 2) = 20, t.value(5, 3) = 30;
  const double side = mean({{20, t.d.DY[2]}, {30, t.d.DY[3]}});
  EXPECT_NEAR(t.node(5, 3), side, 1e-5 * side);
  t.wall(4, 2);
  EXPECT_EQ(t.node(5, 3), 1);
}

TEST(DocNodes, LeftOutCellsByTheVariables) {
  // cell (3, 3) is a structure cell of a flow variable; the last flag that applies wins
  const struct {
    bool velocity, temperature, turbulence;
    int counted;  // 0 left out, 1 as a wall, 2 by its area
  } rows[] = {{false, false, false, 0}, {true, false, false, 1}, {true, true, false, 2},
              {false, true, false, 2},  {true, true, true, 1},   {false, false, true, 1}};
  for (const auto& row : rows) {
    Slab s;
    s.solid(3, 3);
    s.value(2, 2) = 1, s.value(3, 2) = 2, s.value(3, 3) = 50, s.value(2, 3) = 3;
    s.d.HasVelocity = row.velocity;
    s.d.HasTemperature = row.temperature;
    s.d.HasTurbulence = row.turbulence;
    double want = 0;
    if (row.counted == 0)
      want = mean({{1, s.area(2, 2)}, {2, s.area(3, 2)}, {3, s.area(2, 3)}});
    else
      want = mean({{1, s.area(2, 2)},
                   {2, s.area(3, 2)},
                   {50, s.area(3, 3) * (row.counted == 1 ? 1e-6 : 1)},
                   {3, s.area(2, 3)}});
    EXPECT_NEAR(s.node(3, 3), want, 1e-5 * want)
        << row.velocity << row.temperature << row.turbulence;
  }
}

TEST(DocNodes, FlatSlabsFillTheirLine) {
  TADoc d;
  MakeStructured(d, {0, 1, 2, 4, 0}, {1}, {1});
  for (int i = 1; i <= 5; ++i) d.Field[std::size_t(i)] = float(i * i);
  d.CalcSlabNodeValues(3, 1);
  const auto at = [&](int q, int r) { return d.SlabValues[std::size_t(d.SlabIndex(3, q, r))]; };
  EXPECT_EQ(at(2, 1), 1);
  EXPECT_EQ(at(5, 1), 25);
  EXPECT_NEAR(at(3, 1), mean({{4, 1}, {9, 2}}), 1e-5);
  EXPECT_NEAR(at(4, 1), mean({{9, 2}, {16, 4}}), 1e-5);
  EXPECT_EQ(at(1, 1), -7);
  // along the second in-plane axis: axis 2 of a grid of one X cell has z as its line
  TADoc z;
  MakeStructured(z, {1}, Cells(3, 1), {0, 1, 3, 0});
  for (int k = 1; k <= 4; ++k) z.Field[std::size_t(z.CellIndex(1, 2, k))] = float(k);
  z.CalcSlabNodeValues(2, 2);
  const auto zt = [&](int r) { return z.SlabValues[std::size_t(z.SlabIndex(2, 1, r))]; };
  EXPECT_EQ(zt(2), 1);
  EXPECT_EQ(zt(4), 4);
  EXPECT_NEAR(zt(3), mean({{2, 1}, {3, 3}}), 1e-5);
  EXPECT_EQ(zt(1), -7);
}

TEST(DocNodes, LinearFieldOnANonUniformGrid) {
  // slabs of each axis through a grid whose sizes grow; the field is 3 + 2 x (x the centre
  // along the slab's first in-plane axis), so each inner node gets 3 + 2 x of its face
  TADoc d;
  MakeStructured(d, {0, 0.1f, 0.3f, 0.2f, 0.7f, 1.1f, 0}, {0, 0.5f, 0.25f, 1, 2, 0},
                 {0, 0.4f, 0.8f, 0.3f, 0});
  for (const int axis : {1, 2, 3}) {
    const int along = axis == 1 ? 1 : 0;  // the first in-plane axis: y for axis 1, else x
    for (int k = 1; k <= d.NZ; ++k)
      for (int j = 1; j <= d.NY; ++j)
        for (int i = 1; i <= d.NX; ++i) {
          const int at[3] = {i, j, k};
          d.Field[std::size_t(d.CellIndex(i, j, k))] =
              float(3 + 2 * d.C[std::size_t(along)][std::size_t(at[along])]);
        }
    const int S = 3;
    d.CalcSlabNodeValues(axis, S);
    const int N1 = along == 1 ? d.NY : d.NX, N2 = axis == 3 ? d.NY : d.NZ;
    int checked = 0;
    for (int r = 3; r <= N2 - 1; ++r)
      for (int q = 3; q <= N1 - 1; ++q) {
        const double want = 3 + 2 * d.F[std::size_t(along)][std::size_t(q)];
        EXPECT_NEAR(d.SlabValues[std::size_t(d.SlabIndex(axis, q, r))], want, 1e-5 * want)
            << axis << " " << q << " " << r;
        ++checked;
      }
    EXPECT_GT(checked, 0) << axis;
  }
}

}  // namespace
}  // namespace fieldscope
