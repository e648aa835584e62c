// The exchange lists of a part of a grid, and the exchanges of a serial run, which touch
// nothing.
#include "core/grid/uskExchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/acContext.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskSubDom.h"
#include "core/minigrid/mgUnstruct.h"
#include "ftools/atStop.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

template <class T>
std::vector<T> values(const UskArray<T>& a) {
  return {a.span().begin(), a.span().end()};
}

// Process 1 of three (cells 3 and 4 of six) reached by process 0 through faces (1, 3) and
// (2, 3), and by process 2 through (4, 5) and (6, 4): per neighbour, in face order, its own
// cell and the halo cell of each shared face.
TEST(UskSetExchangeLists, OwnAndHaloCellsOfEachNeighboursFaces) {
  const std::vector<MgFace> faces = {{1, 3}, {4, 5}, {2, 3}, {1, 2}, {3, 4}, {6, 4}, {5, 6}};
  const std::vector<i32> last = {2, 4, 6};
  UskGridService s;
  mgFaceGrid(s, 6, faces, last, 1);
  UskGrid& g = s.grid;
  EXPECT_EQ(g.usidsubnb(1), 0);
  EXPECT_EQ(g.usidsubnb(2), 2);
  EXPECT_EQ(values(g.HaloStart), (std::vector<i32>{1, 3, 5}));
  EXPECT_EQ(values(g.HaloOwnCell), (std::vector<i32>{3, 3, 4, 4}));
  // Halo faces in file order: (1, 3) cell 5, (4, 5) cell 6, (2, 3) cell 7, (6, 4) cell 8.
  EXPECT_EQ(values(g.HaloCell), (std::vector<i32>{5, 7, 6, 8}));
  // A neighbour count that its faces do not give stops.
  ++g.usnumsubnb(1);
  EXPECT_THROW(uskSetExchangeLists(g), ft::StopError);
}

// Each field of the cell accessors reads and stores its own member of the records; a field
// outside the list reads 0 and stores nothing.
TEST(UskCellAccess, EachFieldItsMember) {
  UskGrid g;
  g.cells = UskArray<UskCell>(cf::Range{7, 7});
  g.clflags = UskArray<std::uint16_t>(cf::Range{7, 7}, 0);
  for (UskArray<std::int8_t>* m : {&g.usmatf, &g.usmats, &g.usmodelfs})
    *m = UskArray<std::int8_t>(cf::Range{7, 7}, 0);
  g.cell_nodes_sd = UskArray<UskCellNodes>(cf::Range{7, 7});
  for (i32 f = 0; f <= 11; ++f) {
    UskCellAccess a{&g, f};
    uskPutCellInt(a, 7, 100 + f);
    uskPutCellReal(a, 7, 0.5f + static_cast<float>(f));
    uskPutCellMat(a, 7, 20 + f);
    uskPutCellNode(a, 7, 300 + f);
  }
  const UskCell& r = g.cells(7);
  EXPECT_EQ(std::vector<i32>({r.ix, r.iy, r.iz, r.ObjID, r.level, g.clflags(7)}),
            (std::vector<i32>{101, 102, 103, 104, 105, 106}));
  EXPECT_EQ(std::vector<float>(
                {r.Volume, r.Centre[0], r.Centre[1], r.Centre[2], r.size[0], r.size[1], r.size[2]}),
            (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f}));
  EXPECT_EQ(std::vector<i32>({g.usmatf(7), g.usmats(7), g.usmodelfs(7)}),
            (std::vector<i32>{21, 22, 23}));
  const UskCellNodes nodes{301, 302, 303, 304, 305, 306, 307, 308, 309, 310};
  EXPECT_EQ(g.cell_nodes_sd(7), nodes);
  for (i32 f = 1; f <= 11; ++f) {
    const UskCellAccess a{&g, f};
    EXPECT_EQ(uskGetCellInt(a, 7), f <= 6 ? 100 + f : 0) << f;
    EXPECT_EQ(uskGetCellReal(a, 7), f <= 7 ? 0.5f + static_cast<float>(f) : 0.0f) << f;
    EXPECT_EQ(uskGetCellMat(a, 7), f <= 3 ? 20 + f : 0) << f;
    EXPECT_EQ(uskGetCellNode(a, 7), f <= 10 ? 300 + f : 0) << f;
  }
}

// A serial run has no neighbour: every exchange returns without calling its procedures or
// touching the array or the field tables (none is allocated here).
TEST(UskExchange, SerialRunTouchesNothing) {
  HcContext c;
  UskGrid& g = c.ugrid.grid;
  g.NoCells = g.NoFaceXYZ = 4;
  uskSetSerialRanges(g);
  ASSERT_EQ(uskAllocGrid(c.ugrid, false, true), "");
  std::vector<double> a(4, 7.0);
  std::vector<float> b(4, 3.0f);
  std::vector<i32> n(4, -2);
  uskReal8Exchange(g, a);
  uskReal4Exchange(g, b);
  uskIntExchange(g, n);
  EXPECT_EQ(a, std::vector<double>(4, 7.0));
  EXPECT_EQ(b, std::vector<float>(4, 3.0f));
  EXPECT_EQ(n, std::vector<i32>(4, -2));
  int calls = 0;
  const auto get = [&](i32) {
    ++calls;
    return 0;
  };
  const auto put = [&](i32, auto) { ++calls; };
  uskExchangeByCallbackR4(g, UskExchangeKind::Real, get, put, get, put);
  uskExchangeByCallbackR4(g, UskExchangeKind::Int, get, put, get, put);
  uskExchangeByCallbackR8(g, get, put);
  EXPECT_EQ(calls, 0);
  for (i32 N : {1, 0, -1}) uskExchangeGrad(c, N);
  uskExchangePhi(c, 1);
  uskExchangeUserVar(c, 1);
}

}  // namespace
