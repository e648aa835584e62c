// Node keys of the unstructured grid in-process: corner keys over a whole lattice, the corners
// of cells, the numbering of the key table of two neighbouring cells, the lookup of cut nodes
// and the sort of keys with their companions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"

namespace {

using cbtest::zone;
using co::CousBaseGrid;
using co::CousNodeKeys;

TEST(CousCornerKey, RoundTripOverALattice) {
  // 3 x 2 x 4 fine cells: lattice lines 4 x 3 x 5
  const CousBaseGrid g = cbtest::unitgrid(3, 2, 4, 0);
  ASSERT_EQ(g.NFX, 3);
  ASSERT_EQ(g.NFY, 2);
  ASSERT_EQ(g.NFZ, 4);
  // keys ascend with z first, then y, then x, from 1 without a gap
  std::int64_t next = 1;
  for (std::int32_t iz = 1; iz <= 5; ++iz)
    for (std::int32_t iy = 1; iy <= 3; ++iy)
      for (std::int32_t ix = 1; ix <= 4; ++ix) {
        const std::int64_t key = co::cousCornerKey(g, ix, iy, iz);
        EXPECT_EQ(key, next++);
        std::int32_t x = 0, y = 0, z = 0;
        co::cousKeyCorner(g, key, x, y, z);
        EXPECT_EQ(std::tie(x, y, z), std::tie(ix, iy, iz)) << key;
      }
  // the last lattice point, and a key whose remainders are 0 (last x, last y of its layer)
  EXPECT_EQ(co::cousCornerKey(g, 4, 3, 5), 60);
  std::int32_t x = 0, y = 0, z = 0;
  co::cousKeyCorner(g, 24, x, y, z);
  EXPECT_EQ(std::tie(x, y, z), std::make_tuple(4, 3, 2));
  co::cousKeyCorner(g, 16, x, y, z);  // remainder 4 of 12: last x of row 1 of layer 2
  EXPECT_EQ(std::tie(x, y, z), std::make_tuple(4, 1, 2));
}

TEST(CousGridLineXYZ, LastLineIsTheHighFace) {
  // X: cells of 1 and 3 from 0.5; Y one cell of 1; Z one base cell of 2 split in four
  const CousBaseGrid g = cbtest::basegrid({.x = {zone(1, 1, 1, 1), zone(3, 1, 1, 1)},
                                           .z = {zone(2, 1, 1, 1), zone(2, 1, 1, 1)},
                                           .xstart = 0.5f},
                                          cbtest::levels(1));
  ASSERT_EQ(g.NFX, 4);
  float x = 0, y = 0, z = 0;
  co::cousGridLineXYZ(g, 1, 1, 1, x, y, z);
  EXPECT_EQ(std::tie(x, y, z), std::make_tuple(0.5f, 0.0f, 0.0f));
  co::cousGridLineXYZ(g, 3, 2, 2, x, y, z);
  EXPECT_EQ(std::tie(x, y, z), std::make_tuple(1.5f, 1.0f, 1.0f));
  co::cousGridLineXYZ(g, 5, 2, 5, x, y, z);  // NFX + 1: the high face of fine cell NFX
  EXPECT_EQ(std::tie(x, y, z), std::make_tuple(4.5f, 1.0f, 4.0f));
}

TEST(CousCellCorners, HexahedronOrder) {
  const CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 2);  // base cells span 4 fine steps
  std::array<std::int32_t, 8> x{}, y{}, z{};
  co::cousCellCorners(g, 5, 1, 3, 1, x, y, z);  // a level-1 cell: 2 steps
  EXPECT_EQ(x, (std::array<std::int32_t, 8>{5, 7, 7, 5, 5, 7, 7, 5}));
  EXPECT_EQ(y, (std::array<std::int32_t, 8>{1, 1, 3, 3, 1, 1, 3, 3}));
  EXPECT_EQ(z, (std::array<std::int32_t, 8>{3, 3, 3, 3, 5, 5, 5, 5}));
  co::cousCellCorners(g, 1, 1, 1, 0, x, y, z);
  EXPECT_EQ(x[1], 5);
  // an axis of one base cell spans one line step at every level
  const CousBaseGrid flat = cbtest::unitgrid(2, 2, 1, 2);
  co::cousCellCorners(flat, 1, 1, 1, 0, x, y, z);
  EXPECT_EQ(z, (std::array<std::int32_t, 8>{1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(CousNumberNodes, TwoFaceNeighbours) {
  // two cells of 1 along X; the second appended first, so the numbering is not append order
  const CousBaseGrid g = cbtest::unitgrid(2, 1, 1, 0);
  co::CoDiag d;
  cbtest::testdiag(d);
  CousNodeKeys k;
  co::cousAllocNodeKeys(k, d, 16);
  std::array<std::array<std::int32_t, 8>, 2> pos{};
  for (const int c : {2, 1}) {
    std::array<std::int32_t, 8> x{}, y{}, z{};
    co::cousCellCorners(g, c, 1, 1, 0, x, y, z);
    for (int v = 0; v < 8; ++v) pos[c - 1][v] = co::cousAddNode(k, g, x[v], y[v], z[v]);
  }
  EXPECT_EQ(k.NoFNod, 16);
  std::vector<ft::Vec3> nodes;
  EXPECT_EQ(co::cousNumberNodes(k, d, g, nodes), 12);
  ASSERT_EQ(nodes.size(), 12u);
  const auto number = [&](int c, int v) { return co::cousNodeNumber(k, pos[c - 1][v]); };
  // corners 2, 3, 6, 7 of the first cell are corners 1, 4, 5, 8 of the second
  const int shared[4][2] = {{1, 0}, {2, 3}, {5, 4}, {6, 7}};
  for (const auto& s : shared) EXPECT_EQ(number(1, s[0]), number(2, s[1]));
  std::vector<std::int64_t> all;
  for (int c = 1; c <= 2; ++c)
    for (int v = 0; v < 8; ++v) all.push_back(number(c, v));
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.size(), 12u);
  EXPECT_EQ(all.front(), 1);
  EXPECT_EQ(all.back(), 12);
  // node numbers ascend in z, then y, then x; every entry's node has its corner's point
  for (std::size_t j = 1; j < nodes.size(); ++j) {
    const ft::Vec3 &a = nodes[j - 1], &b = nodes[j];
    EXPECT_LT(std::tie(a[2], a[1], a[0]), std::tie(b[2], b[1], b[0])) << j;
  }
  for (int c = 1; c <= 2; ++c) {
    std::array<std::int32_t, 8> x{}, y{}, z{};
    co::cousCellCorners(g, c, 1, 1, 0, x, y, z);
    for (int v = 0; v < 8; ++v) {
      const ft::Vec3& p = nodes[static_cast<std::size_t>(number(c, v) - 1)];
      EXPECT_EQ(p, (ft::Vec3{float(x[v] - 1), float(y[v] - 1), float(z[v] - 1)}));
    }
  }
  // the table is full: one more key is refused, not written past its end
  EXPECT_THROW(co::cousAddNode(k, g, 1, 1, 1), std::out_of_range);
  co::cousFreeNodeKeys(k);
  EXPECT_EQ(k.FNodXYZ.capacity() + k.FNodOldID.capacity() + k.FNodNewID.capacity(), 0u);
  EXPECT_EQ(k.NoFNod, 0);
}

TEST(CousAllocNodeKeys, RoomAndFailure) {
  co::CoDiag d;
  cbtest::testdiag(d);
  CousNodeKeys k;
  co::cousAllocNodeKeys(k, d, 0);  // room for one
  EXPECT_EQ(k.FNodXYZ.size(), 1u);
  EXPECT_EQ(k.FNodOldID.size(), 1u);
  std::vector<ft::Vec3> nodes{{1, 2, 3}};
  EXPECT_EQ(co::cousNumberNodes(k, d, cbtest::unitgrid(1, 1, 1, 0), nodes), 0);
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(cbtest::finding([&] { co::cousAllocNodeKeys(k, d, std::int64_t{1} << 61); }),
            "C68 UNNodes%FNodXYZ");
}

TEST(CousFindCutNode, Bisection) {
  const std::vector<co::CutNode> cut = {{10, 0, 0, 0}, {20, 0, 0, 0}, {30, 0, 0, 0}};
  const struct {
    std::int64_t v, want;
  } cases[] = {{-5, 5}, {10, 1}, {20, 2}, {30, 3}, {15, 0}, {5, 0}, {40, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(co::cousFindCutNode(cut, c.v), c.want) << c.v;
  EXPECT_EQ(co::cousFindCutNode({}, 10), 0);
  EXPECT_EQ(co::cousFindCutNode({}, -7), 7);
}

// The keys sorted, each companion entry still beside its key.
void checkSorted(std::vector<std::int64_t> keys, bool two) {
  const std::vector<std::int64_t> before = keys;
  const std::int64_t n = static_cast<std::int64_t>(keys.size());
  std::vector<std::int64_t> a(keys.size()), b(keys.size());
  std::iota(a.begin(), a.end(), 1);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = -before[i];
  int error = -1;
  if (two)
    co::cousSortKeys2(keys.data(), a.data(), b.data(), n, error);
  else
    co::cousSortKeys1(keys.data(), a.data(), n, error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  std::vector<std::int64_t> want = before;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keys, want);
  std::vector<std::int64_t> seen = a;
  std::sort(seen.begin(), seen.end());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(seen[i], static_cast<std::int64_t>(i) + 1);  // a permutation of the positions
    EXPECT_EQ(keys[i], before[static_cast<std::size_t>(a[i] - 1)]) << i;
    if (two) {
      EXPECT_EQ(b[i], -keys[i]) << i;
    }
  }
}

TEST(CousSortKeys, WithCompanions) {
  std::mt19937 rng(7);
  const auto random = [&rng](std::size_t n, std::int64_t range) {
    std::vector<std::int64_t> v(n);
    for (auto& x : v) x = static_cast<std::int64_t>(rng() % static_cast<unsigned>(range)) + 1;
    return v;
  };
  std::vector<std::int64_t> down15(15), down16(16), up(1000), equal(1000, 42);
  std::iota(down15.rbegin(), down15.rend(), 1);
  std::iota(down16.rbegin(), down16.rend(), 1);
  std::iota(up.begin(), up.end(), 1);
  std::vector<std::int64_t> organ(1000);  // up then down: hard for a plain median of three
  for (std::size_t i = 0; i < organ.size(); ++i)
    organ[i] = static_cast<std::int64_t>(std::min(i, organ.size() - i));
  const std::vector<std::vector<std::int64_t>> cases = {{},
                                                        {5},
                                                        {2, 1},
                                                        down15,
                                                        down16,
                                                        up,
                                                        equal,
                                                        organ,
                                                        random(17, 3),
                                                        random(5000, 50),
                                                        random(200000, 1000000000)};
  for (const auto& keys : cases) {
    SCOPED_TRACE(keys.size());
    checkSorted(keys, false);
    checkSorted(keys, true);
  }
  // no companion
  std::vector<std::int64_t> keys = random(300, 9);
  int error = -1;
  co::cousSortKeys1(keys.data(), nullptr, 300, error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

}  // namespace
