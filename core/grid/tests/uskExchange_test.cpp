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
