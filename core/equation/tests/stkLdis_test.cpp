// The wall distance of the structured grid: the wall-face routines, the geometric search against
// plane and cylindrical walls and against the loop over every face, LDIS from WDIS, and the
// terms of the WDIS equation.
#include "core/equation/stkLdis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/equation/stkAsm.h"
#include "core/equation/stkBC.h"
#include "core/testing/ldisbox.h"
#include "core/testing/stkasmbox.h"
#include "core/testing/stkmomsrcbox.h"

namespace {

using namespace hc;
using ldistest::StkBlock;
using i32 = std::int32_t;

CvPos at(const StkGridState& s, i32 ix, i32 iy, i32 iz) {
  return {ix, iy, iz, s.held(ix, iy, iz)};
}

// Every pass of the collection over one CV's flags.
std::array<std::vector<float>, 3> collect(const StkGridState& s, const CvPos& q,
                                          std::int16_t flags) {
  LdisState st;
  stkCountWallFace(st, flags);
  std::array<std::vector<float>, 3> out;
  for (int p = 1; p <= 3; ++p) {
    st.startPass(p);
    stkCollectWallFace(st, s, q, flags);
    out[static_cast<std::size_t>(p - 1)] = *st.passArray();
  }
  return out;
}

TEST(StkWallFaceRoutines, CountCollectAndMinimum) {
  MgStructSpec sp;
  sp.calc = {3, 3, 3};
  sp.width = {1.0f, 2.0f, 4.0f};
  const StkGridState s = mgStructGrid(sp);
  const CvPos q = at(s, 3, 2, 2);
  // High x and low z: two faces, the high-x face first in every array.
  LdisState st;
  stkCountWallFace(st, 2 | 16);
  EXPECT_EQ(st.WallFaceCount, 2);
  const auto c = collect(s, q, 2 | 16);
  EXPECT_EQ(c[0], (std::vector<float>{s.g.xface(4), s.g.x(3)}));
  EXPECT_EQ(c[1], (std::vector<float>{s.g.y(2), s.g.y(2)}));
  EXPECT_EQ(c[2], (std::vector<float>{s.g.z(2), s.g.zface(2)}));
  // A pass other than 1..3 stores nothing and advances.
  st.startPass(4);
  stkCollectWallFace(st, s, q, 2 | 16);
  EXPECT_EQ(st.next, 3);

  // The minimum over the faces of a CV; a face at the reference point gives 0.
  st.ref = {s.g.x(3), s.g.y(2), s.g.z(2)};
  st.MinDist = kLdisStart;
  stkMinDistToWallFaces(st, s, q, 2 | 16);
  EXPECT_EQ(st.MinDist, s.g.xface(4) - s.g.x(3));
  st.ref = {s.g.x(3), s.g.y(2), s.g.zface(2)};
  stkMinDistToWallFaces(st, s, q, 16);
  EXPECT_EQ(st.MinDist, 0.0f);
}

TEST(StkWallFaceRoutines, CylindricalCollectionAlongOneOrManyAngles) {
  for (const i32 ny : {1, 4}) {
    MgStructSpec sp;
    sp.TypeMesh = 2;
    sp.calc = {3, ny, 2};
    sp.origin = {1.0f, 0.0f, 0.0f};
    sp.width = {0.5f, 0.3f, 1.0f};
    const StkGridState s = mgStructGrid(sp);
    const CvPos q = at(s, 2, s.N(1) > 1 ? 2 : 1, 2);
    const auto c = collect(s, q, 1 | 8);
    const float r1 = s.g.xface(2), a1 = s.g.y(q.iy);  // the low-x face
    // The high-y face; along one angle the face table holds the low face only.
    const float r2 = s.g.x(2);
    const float a2 = ny == 1 ? s.g.yface(1) + s.g.dy(1) : s.g.yface(q.iy + 1);
    if (ny == 1) {
      EXPECT_EQ(c[0], (std::vector<float>{r1, r2})) << "plain radii";
      EXPECT_EQ(c[1], (std::vector<float>{a1, a2})) << "plain angles";
    } else {
      EXPECT_EQ(c[0], (std::vector<float>{r1 * std::cos(a1), r2 * std::cos(a2)}));
      EXPECT_EQ(c[1], (std::vector<float>{r1 * std::sin(a1), r2 * std::sin(a2)}));
    }
    EXPECT_EQ(c[2], (std::vector<float>{s.g.z(2), s.g.z(2)}));
  }
}

TEST(StkWallDistBC, CoefficientOnTheHighYWallOfACylindricalGrid) {
  MgStructSpec sp;
  sp.TypeMesh = 2;
  sp.calc = {2, 3, 1};
  sp.origin = {1.5f, 0.0f, 0.0f};
  sp.width = {1.0f, 0.2f, 1.0f};
  StkGridState s = mgStructGrid(sp);
  ASSERT_EQ(s.g.x(2), 2.0f);
  s.areas(2, 3, 1) = 0.4f;  // the high-y face of CV (2, 2)
  cf::Array3<double> phi = mgHeldArray(s, 5.0), Ap = mgHeldArray(s, 0.0), Rp = mgHeldArray(s, 0.0);
  double sum = 0;
  StkBCKit k;
  k.s = &s;
  k.phi = phi.data();
  k.Ap = Ap.data();
  k.Rp = Rp.data();
  k.BCFluxSum = &sum;
  stkWallDistBC(k, s, at(s, 2, 2, 1), 8);
  // 0.4 / (0.1 x 2) = 2.
  EXPECT_NEAR(Ap(2, 2, 1), 2.0, 1e-5);
  EXPECT_NEAR(Rp(2, 2, 1), -2.0 * 5.0, 1e-4);
  EXPECT_EQ(phi(2, 3, 1), 0.0);  // the CV beyond the face
  EXPECT_EQ(phi(2, 1, 1), 5.0);
}

// min(y, H - y) of a CV between walls at the block's low and high y faces.
float channelDistance(const StkGridState& s, i32 iy) {
  return std::min(s.g.y(iy) - s.g.yface(2), s.g.yface(s.N(1)) - s.g.y(iy));
}

TEST(StkCalcLDIS, PlaneChannelIsTheDistanceBitForBit) {
  for (const i32 nz : {1, 3}) {
    MgStructSpec sp;
    sp.calc = {4, 10, nz};
    sp.width = {0.3f, 0.1f, 0.7f};
    sp.solid = {{5, 2, 1}, {5, 11, nz > 1 ? 4 : 1}};  // the last column: structure
    StkBlock b(sp);
    b.channelWalls();
    stkCalcLDIS(b.c);
    const StkGridState& s = b.s();
    std::vector<float> got;
    for (i32 iz = b.first(2); iz <= b.last(2); ++iz)
      for (i32 iy = 2; iy <= 11; ++iy)
        for (i32 ix = 2; ix <= 5; ++ix) {
          const float L = b.c.marr.s.LDIS(ix, iy, iz);
          got.push_back(L);
          if (ix < 5)
            EXPECT_EQ(L, channelDistance(s, iy)) << ix << " " << iy << " " << iz;
          else
            EXPECT_LT(L, -channelDistance(s, iy)) << "structure: minus its distance";
        }
    // Boundary CVs are not computed.
    EXPECT_EQ(b.c.marr.s.LDIS(1, 5, b.first(2)), 0.0f);
    // The loop over every face gives the same values.
    stkCalcLDISBruteForce(b.c);
    std::vector<float> brute;
    for (i32 iz = b.first(2); iz <= b.last(2); ++iz)
      for (i32 iy = 2; iy <= 11; ++iy)
        for (i32 ix = 2; ix <= 5; ++ix) brute.push_back(b.c.marr.s.LDIS(ix, iy, iz));
    EXPECT_EQ(got, brute) << nz;
  }
}

TEST(StkCalcLDIS, CylindricalPipeIsRMinusR) {
  const float R = 2.0f;
  MgStructSpec sp;
  sp.TypeMesh = 2;
  sp.calc = {8, 24, 3};
  sp.width = {R / 8, 2 * std::numbers::pi_v<float> / 24, 0.5f};
  StkBlock b(sp);
  b.wall({9, 2, 2}, {9, 25, 4}, 2);  // the pipe's wall: the high-x side of the last ring
  stkCalcLDIS(b.c);
  const StkGridState& s = b.s();
  for (i32 iz = 2; iz <= 4; ++iz)
    for (i32 iy = 2; iy <= 25; ++iy)
      for (i32 ix = 2; ix <= 9; ++ix)
        EXPECT_NEAR(b.c.marr.s.LDIS(ix, iy, iz), R - s.g.x(ix), 1e-6 * R) << ix << " " << iy;
}

TEST(StkCalcLDIS, WithoutWallsEveryCVKeepsTheStartValue) {
  MgStructSpec sp;
  sp.calc = {3, 2, 1};
  sp.solid = {{2, 2, 1}, {2, 2, 1}};
  StkBlock b(sp);
  stkCalcLDIS(b.c);
  EXPECT_EQ(b.c.marr.s.LDIS(2, 2, 1), -kLdisStart);
  EXPECT_EQ(b.c.marr.s.LDIS(3, 2, 1), kLdisStart);
}

// phi = y(1 - y)/2 over 10 CVs between walls at 0 and 1 (the wall values 0 in the boundary CVs).
TEST(StkCalcLDISFromWDIS, QuadraticFieldGivesTheDistance) {
  MgStructSpec sp;
  sp.calc = {1, 10, 1};
  sp.width = {1.0f, 0.1f, 1.0f};
  StkBlock b(sp);
  b.c.cas.PhiIdx.IWDIS = 1;
  const StkGridState& s = b.s();
  const StkArray3<double> w = b.c.views.F8.column(1);
  for (i32 iy = 1; iy <= 12; ++iy) {
    const double y = s.g.y(iy);
    w(1, iy, 1) = y * (1 - y) / 2;
  }
  b.c.marr.s.LDIS(1, 1, 1) = 7.0f;  // not calculated: kept
  stkCalcLDISFromWDIS(b.c);
  for (i32 iy = 3; iy <= 10; ++iy) {
    const float y = s.g.y(iy);
    EXPECT_NEAR(b.c.marr.s.LDIS(1, iy, 1), std::min(y, 1 - y), 1e-6) << iy;
  }
  // At the wall CVs the wall value enters the gradient as a face value.
  EXPECT_NEAR(b.c.marr.s.LDIS(1, 2, 1), 0.05128, 1e-5);
  EXPECT_NEAR(b.c.marr.s.LDIS(1, 11, 1), 0.05128, 1e-5);
  EXPECT_EQ(b.c.marr.s.LDIS(1, 1, 1), 7.0f);
}

// WDIS solved between walls at 0 and H = 1 (-div grad WDIS = 1, WDIS = 0 at the walls) and
// turned into LDIS: the wall a half CV away makes WDIS wrong by O(h), and LDIS by h^2 / (4H).
double solvedChannelError(i32 n) {
  MgStructSpec sp;
  sp.calc = {1, n, 1};
  sp.width = {1.0f, 1.0f / static_cast<float>(n), 1.0f};
  asmtest::AsmBox b(sp, {"WDIS"});
  b.c.cas.PhiIdx.IWDIS = 1;
  TPhiInfo& p = b.var(1);
  p.Phase = 4;
  p.LConv = false;
  p.LTrans = false;
  b.c.marr.s.LDIS = mgHeldArray(b.c.stk, 0.0f);
  ldistest::addPatch(b.c, "WALLS", 4);
  TPatch& w = b.c.cas.Patches.e.back();
  w.ixF = w.ixL = 1, w.iyF = 2, w.iyL = n + 1, w.izF = w.izL = 1;
  w.IsMapCV = true;  // the low side of the first CV, the high side of the last
  w.PatchMapCV.assign(static_cast<std::size_t>(n), 0);
  w.PatchMapCV.front() = 4;
  w.PatchMapCV.back() = 8;
  b.current(1);
  stkPrepareFVE(b.c);
  b.solveAndCorrect(1);
  stkCalcLDISFromWDIS(b.c);
  const StkGridState& s = b.c.stk;
  double e = 0;
  for (i32 iy = 2; iy <= n + 1; ++iy) {
    const double y = s.g.y(iy);
    e = std::max(e, std::abs(b.c.marr.s.LDIS(1, iy, 1) - std::min(y, 1.0 - y)));
  }
  return e;
}

TEST(StkCalcLDISFromWDIS, SolvedChannelWithinAQuarterOfHSquared) {
  const double e20 = solvedChannelError(20), e40 = solvedChannelError(40);
  const double h20 = 1.0 / 20, h40 = 1.0 / 40;
  EXPECT_LE(e20, 0.26 * h20 * h20);
  EXPECT_LE(e40, 0.26 * h40 * h40);
  EXPECT_NEAR(e20 / e40, 4.0, 0.4);
}

TEST(StkWDISTerms, CoefficientUnitSourceAndWalls) {
  MgStructSpec sp;
  sp.calc = {3, 2, 1};
  sp.width = {0.5f, 0.25f, 1.0f};
  sp.solid = {{4, 2, 1}, {4, 3, 1}};
  momsrctest::MomBox b(sp, {"WDIS"});
  stkSetWDISGamma(b.c);
  EXPECT_EQ(b.c.stkWork.GamG(2, 2, 1), 1.0f);
  EXPECT_EQ(b.c.stkWork.GamG(4, 2, 1), 0.0f);  // structure
  EXPECT_EQ(b.c.stkWork.GamG(1, 2, 1), 0.0f);  // a boundary CV

  // A unit source per volume in every flow CV, a wall on the low y side of CV (2, 2).
  ldistest::addPatch(b.c, "WALL", 4);
  TPatch& p = b.c.cas.Patches.e.back();
  p.ixF = p.ixL = 2, p.iyF = p.iyL = 2, p.izF = p.izL = 1;
  p.SideFlags = 4;
  b.current(1);
  b.set(1, 3.0);
  stkBCSetCurrent(b.c, 1);  // as the sources of the variable leave it
  stkBCSelectPhi(b.c, 1, 0);
  stkSetWDISSources(b.c);
  const double a = 0.5 / 0.125;  // area (0.5 x 1) / half the CV's height
  EXPECT_DOUBLE_EQ(b.ap(2, 2, 1), a);
  EXPECT_DOUBLE_EQ(b.rp(2, 2, 1), b.vol(2, 2, 1) - a * 3.0);
  EXPECT_DOUBLE_EQ(b.rp(3, 3, 1), b.vol(3, 3, 1));
  EXPECT_EQ(b.ap(3, 3, 1), 0.0);
  EXPECT_EQ(b.rp(4, 2, 1), 0.0);
  EXPECT_EQ(b.c.views.F8(2, 1, 1, 1), 0.0);  // the CV beyond the wall
  EXPECT_EQ(b.c.views.F8(3, 1, 1, 1), 3.0);
}

}  // namespace
