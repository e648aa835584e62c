// The wall distance of the unstructured grid: the serial search against plane and staircase
// walls and against the loop over every face, the sort of the gathered faces by Z plane, and
// the wall condition of WDIS.
#include "core/equation/uskLdis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/grid/uskIter.h"
#include "core/testing/ldisbox.h"

namespace {

using namespace hc;
using ldistest::UskBox;
using i32 = std::int32_t;

// min(y, H - y) of cell `cell` between the walls at the box's low and high y faces.
float channelDistance(const UskBox& b, i32 cell, float yLow, float yHigh) {
  const float y = b.g().cells(cell).Centre[1];
  return std::min(y - yLow, yHigh - y);
}

// The y of the wall faces (the first low and the first high one of the patch).
std::pair<float, float> wallHeights(const UskBox& b) {
  float lo = 0, hi = 0;
  for (const i32 f : b.c.cas.Patches(1).fcLIst) {
    const UskFaceBS& r = b.g().facebs(f);
    (r.Normal[1] < 0 ? lo : hi) = r.Centre[1];
  }
  return {lo, hi};
}

std::vector<float> values(UskBox& b) {
  const std::span<float> L = b.ldisCells();
  return {L.begin(), L.end()};
}

TEST(UskCalcLDIS, PlaneChannelIsTheDistanceBitForBit) {
  struct Row {
    const char* what;
    MgUnstructSpec sp;
  };
  MgUnstructSpec flat, box, solid;
  flat.coarse = {4, 8, 1};
  flat.flat = true;
  flat.refine = false;
  box.coarse = {3, 8, 3};
  box.extent = {0.6f, 1.0f, 0.75f};
  box.refine = false;
  solid = box;
  solid.solid = true;
  for (const Row& w : {Row{"2-D", flat}, Row{"3-D", box}, Row{"structure layer", solid}}) {
    UskBox b(w.sp);
    b.wallSide(1, -1);
    b.wallSide(1, 1);
    // One patch of both sides.
    TPatch& p = b.c.cas.Patches(1);
    const TPatch& q = b.c.cas.Patches(2);
    p.fcLIst.insert(p.fcLIst.end(), q.fcLIst.begin(), q.fcLIst.end());
    p.NoFaces = static_cast<i32>(p.fcLIst.size());
    b.c.cas.Patches.e.pop_back();
    const auto [lo, hi] = wallHeights(b);
    uskCalcLDISSerial(b.c);
    const std::vector<float> got = values(b);
    const UskGrid& g = b.g();
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
      const float L = b.ldis(c);
      if (g.usmatf(c) >= 1)
        EXPECT_EQ(L, channelDistance(b, c, lo, hi)) << w.what << " cell " << c;
      else
        EXPECT_LT(L, -channelDistance(b, c, lo, hi)) << w.what << ": minus its distance";
    }
    uskCalcLDISBruteForce(b.c);
    EXPECT_EQ(got, values(b)) << w.what;
  }
}

// A pipe of radius R = n Delta / 2 on a square grid of cells of size Delta: the cells whose centre
// lies inside are flow cells, the faces between them and the cells outside the wall (kind 5).
TEST(UskCalcLDIS, StaircasePipeWithinOneCell) {
  const float R = 1.0f;
  for (const i32 n : {16, 32}) {
    MgUnstructSpec sp;
    // One row of cells outside the pipe on every side.
    const float delta = 2 * R / static_cast<float>(n);
    sp.coarse = {n + 2, n + 2, 1};
    sp.flat = true;
    sp.refine = false;
    sp.origin = {-R - delta, -R - delta, 0};
    sp.extent = {2 * R + 2 * delta, 2 * R + 2 * delta, 0.1f};
    UskBox b(sp);
    UskGrid& g = b.c.ugrid.grid;
    const auto inside = [&](i32 c) {
      const UskVec3& p = g.cells(c).Centre;
      return std::hypot(p[0], p[1]) < R;
    };
    for (i32 c = 1; c <= g.NoCells; ++c) g.usmatf(c) = inside(c) ? 1 : 0;
    std::vector<i32> faces;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f)
      if (inside(g.posCell(f)) != inside(g.negCell(f)))
        faces.push_back(inside(g.posCell(f)) ? f : -f);
    TPatch& p = ldistest::addPatch(b.c, "PIPE", 5);
    p.IsWall = false;
    p.fcLIst = faces;
    p.NoFaces = static_cast<i32>(faces.size());
    uskCalcLDISSerial(b.c);
    for (i32 c = 1; c <= g.NoCells; ++c) {
      if (!inside(c)) continue;
      const UskVec3& q = g.cells(c).Centre;
      EXPECT_LE(std::abs(b.ldis(c) - (R - std::hypot(q[0], q[1]))), delta) << n << " " << c;
    }
  }
}

TEST(UskCalcLDIS, WithoutWallsEveryCellKeepsTheStartValue) {
  MgUnstructSpec sp;
  sp.coarse = {2, 2, 2};
  sp.solid = true;
  UskBox b(sp);
  uskCalcLDISSerial(b.c);
  for (i32 c = 1; c <= b.g().NoCells; ++c)
    EXPECT_EQ(b.ldis(c), b.g().usmatf(c) >= 1 ? kLdisStart : -kLdisStart);
}

TEST(UskSortWallFacesByZ, PlanesInOrderWithTheirCoordinates) {
  LdisGathered g;
  g.used = {true, false, true};
  g.total = 40;
  for (i32 k = 1; k <= g.total; ++k) {
    const i32 plane = (k * 7) % 5;  // 0 for the placeholders, 1..4; plane 3 left empty below
    g.iz.push_back(plane == 3 ? 4 : plane);
    g.c[0].push_back(static_cast<float>(k));
    g.c[2].push_back(static_cast<float>(1000 * g.iz.back() + k));
  }
  uskSortWallFacesByZ(g, 4);
  EXPECT_TRUE(std::is_sorted(g.iz.begin(), g.iz.end()));
  // Every face keeps its coordinates: z holds its plane and its first position.
  for (i32 k = 1; k <= g.total; ++k) {
    const i32 z = static_cast<i32>(g.c[2][static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(z / 1000, g.iz[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(static_cast<float>(z % 1000), g.c[0][static_cast<std::size_t>(k - 1)]);
  }
  const auto count = [&](i32 plane) {
    return static_cast<i32>(std::count(g.iz.begin(), g.iz.end(), plane));
  };
  const i32 zeros = count(0);
  EXPECT_EQ(g.faceiz_beg,
            (std::vector<i32>{zeros + 1, zeros + count(1) + 1, zeros + count(1) + count(2) + 1,
                              zeros + count(1) + count(2) + 1, g.total + 1}));
}

TEST(UskWallDistBC, SourceOfAreaOverDistanceAndTheBoundaryValue) {
  MgUnstructSpec sp;
  sp.coarse = {2, 2, 1};
  sp.flat = true;
  sp.refine = false;
  UskBox b(sp);
  b.wallSide(1, -1);
  const UskGrid& g = b.g();
  std::vector<double> Ap(static_cast<std::size_t>(g.NoCells), 0.0),
      Rp(static_cast<std::size_t>(g.NoCells), 0.0), phi(static_cast<std::size_t>(g.NoCells), 2.0),
      fbv(static_cast<std::size_t>(g.IFBS_L + 1), 9.0);
  UskCellSourceKit k;
  k.diag = {Ap.data(), 1};
  k.Rp = {Rp.data(), 1};
  k.phi = {phi.data(), 1};
  double term = 0;
  UskIterCur w;
  uskForEachWallFace(b.c, w, [&](const UskWallPos& at, bool isBoundary) {
    uskWallDistBC(k, fbv, w, at, isBoundary, term);
  });
  for (const i32 f : b.c.cas.Patches(1).fcLIst) {
    const UskFaceBS& r = g.facebs(f);
    EXPECT_DOUBLE_EQ(Ap[static_cast<std::size_t>(r.Cell - 1)], double{r.Area} / r.Dist);
    EXPECT_DOUBLE_EQ(Rp[static_cast<std::size_t>(r.Cell - 1)], -2.0 * r.Area / r.Dist);
    EXPECT_EQ(fbv[static_cast<std::size_t>(f - 1)], 0.0);
  }
  EXPECT_GT(term, 0.0);
}

}  // namespace
