// Derivatives at a CV of the structured grid and the strain-rate tensor: each family along every
// direction on small grids with hand-computed values, the sub-domain rules, exact linear fields
// on stretched grids, and the convergence of the cylindrical tensor on Couette flow.
#include "core/equation/stkDeriv.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/testing/stkgrid_fixture.h"

namespace {

using hc::AcPhiIndex;
using hc::CvPos;
using hc::StkArray4;
using hc::StkGridState;
using stktest::Fields;
using stktest::Grid;

using Pos = std::array<std::int32_t, 3>;

// Velocities UGX, UGY, UGZ as variables 1, 2, 3; variable 4 a scalar.
AcPhiIndex velocities() {
  AcPhiIndex idx;
  idx.IUGX = 1;
  idx.IUGY = 2;
  idx.IUGZ = 3;
  return idx;
}

CvPos at(const StkGridState& s, const Pos& p) {
  return hc::stkCvPos(s, p[0], p[1], p[2]);
}

// The CV with index i along d and 2 (or 1 on a single-CV axis) along the others.
Pos line(const StkGridState& s, int d, std::int32_t i) {
  Pos p{};
  for (int k = 0; k < 3; ++k) p[k] = s.N(k) == 1 ? 1 : 2;
  p[d] = i;
  return p;
}

// Sizes with N = n along d and small counts along the others.
std::array<std::int32_t, 3> dims(int d, std::int32_t n) {
  std::array<std::int32_t, 3> N{4, 3, 5};
  N[d] = n;
  return N;
}

// A flow-filled grid of unit CVs, with n CVs along d.
struct UnitGrid : Grid {
  UnitGrid(int d, std::int32_t n) : Grid(dims(d, n)[0], dims(d, n)[1], dims(d, n)[2]) {
    uniform({1, 1, 1});
    fillFlow();
    geometry();
  }
};

// Calls f with every held CV.
template <class F>
void forHeld(const Grid& g, F f) {
  const StkGridState& s = g.s;
  for (std::int32_t iz = s.R[2].IDF; iz <= s.R[2].IDL; ++iz)
    for (std::int32_t iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
      for (std::int32_t ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) f(Pos{ix, iy, iz});
}

// The gradient of the linear velocity field u_i = kM(i, j) x_j.
const double kM[3][3] = {{0.5, 2, -1}, {3, -0.25, 1.5}, {-2, 0.75, 1}};

// The linear field into UGX, UGY, UGZ (variables 1-3) of every held CV, each component at the
// face where it lives.
void fillLinear(const Grid& g, Fields& f) {
  const cf::StkGrid& G = g.s.g;
  forHeld(g, [&](const Pos& p) {
    const auto [ix, iy, iz] = p;
    const double X[3][3] = {{G.xface(ix), G.y(iy), G.z(iz)},
                            {G.x(ix), G.yface(iy), G.z(iz)},
                            {G.x(ix), G.y(iy), G.zface(iz)}};
    for (int i = 0; i < 3; ++i)
      f.at(ix, iy, iz, i + 1) = kM[i][0] * X[i][0] + kM[i][1] * X[i][1] + kM[i][2] * X[i][2];
  });
}

using VelFn = double (*)(const StkGridState&, const StkArray4<double>&, const AcPhiIndex&,
                         const CvPos&);
const VelFn kDUdn[3] = {hc::stkCurDUxDx, hc::stkCurDUyDy, hc::stkCurDUzDz};
const VelFn kEdge[3] = {hc::stkCurEdgeGradX, hc::stkCurEdgeGradY, hc::stkCurEdgeGradZ};

double gradB(int d, const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
             std::int32_t iphi) {
  return d == 0   ? hc::stkCurGradX(s, F8, c, iphi)
         : d == 1 ? hc::stkCurGradY(s, F8, c, iphi)
                  : hc::stkCurGradZ(s, F8, c, iphi);
}
double gradBq(int d, const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
              std::int32_t iphi, float q) {
  return d == 0   ? hc::stkCurGradX(s, F8, c, iphi, q)
         : d == 1 ? hc::stkCurGradY(s, F8, c, iphi, q)
                  : hc::stkCurGradZ(s, F8, c, iphi, q);
}
float gradA(int d, const StkGridState& s, const CvPos& c, const cf::Array3<float>& a) {
  return d == 0   ? hc::stkCurGradXArrayR4(s, c, a)
         : d == 1 ? hc::stkCurGradYArrayR4(s, c, a)
                  : hc::stkCurGradZArrayR4(s, c, a);
}
float gradA8(int d, const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
             std::int32_t iphi) {
  return d == 0   ? hc::stkCurGradXArrayR8(s, F8, c, iphi)
         : d == 1 ? hc::stkCurGradYArrayR8(s, F8, c, iphi)
                  : hc::stkCurGradZArrayR8(s, F8, c, iphi);
}

// Families C and D: UG = i on face i of unit CVs gives 1 at every calculated CV; the last one
// takes the boundary CV's face value; D interpolates the centre derivatives to the low face,
// takes the own one where the CV below is not flow and the one below where it is not flow itself.
TEST(StkDeriv, NormalVelocityDerivatives) {
  const AcPhiIndex idx = velocities();
  for (int d = 0; d < 3; ++d) {
    UnitGrid g(d, 7);
    Fields f(g.s, 3);
    forHeld(g, [&](const Pos& p) { f.at(p[0], p[1], p[2], d + 1) = p[d]; });
    for (std::int32_t i = 2; i <= 6; ++i) {
      const CvPos c = at(g.s, line(g.s, d, i));
      EXPECT_EQ(kDUdn[d](g.s, f.F8, idx, c), 1.0) << d << " " << i;
      EXPECT_EQ(kEdge[d](g.s, f.F8, idx, c), 1.0) << d << " " << i;
    }
    // The boundary CV's value is used at the last CV: 7 + 10 gives 11 there.
    forHeld(g, [&](const Pos& p) {
      if (p[d] == 7) f.at(p[0], p[1], p[2], d + 1) = 17;
    });
    const CvPos last = at(g.s, line(g.s, d, 6));
    EXPECT_EQ(kDUdn[d](g.s, f.F8, idx, last), 11.0) << d;
    EXPECT_EQ(kEdge[d](g.s, f.F8, idx, last), 0.5 * 1 + 0.5 * 11) << d;

    // UG = i^2 with CV 4 a structure CV: centre derivatives d(i) = 2i + 1.
    forHeld(g, [&](const Pos& p) { f.at(p[0], p[1], p[2], d + 1) = p[d] * p[d]; });
    const Pos obstacle = line(g.s, d, 4);
    g.s.mapcv(obstacle[0], obstacle[1], obstacle[2]) = hc::kMapStruct;
    const auto edge = [&](std::int32_t i) {
      return kEdge[d](g.s, f.F8, idx, at(g.s, line(g.s, d, i)));
    };
    EXPECT_EQ(edge(2), 5.0) << d;                // first CV: its own
    EXPECT_EQ(edge(3), 0.5 * 5 + 0.5 * 7) << d;  // both flow: interpolated
    EXPECT_EQ(edge(4), 7.0) << d;                // not flow: the CV below's
    EXPECT_EQ(edge(5), 11.0) << d;               // the CV below not flow: its own
    EXPECT_EQ(kDUdn[d](g.s, f.F8, idx, at(g.s, obstacle)), 0.0) << d;
    EXPECT_EQ(kDUdn[d](g.s, f.F8, idx, at(g.s, line(g.s, d, 5))), 11.0) << d;

    // Without the velocity component both give 0.
    AcPhiIndex none = idx;
    (d == 0 ? none.IUGX : d == 1 ? none.IUGY : none.IUGZ) = 0;
    EXPECT_EQ(kDUdn[d](g.s, f.F8, none, at(g.s, line(g.s, d, 3))), 0.0) << d;
    EXPECT_EQ(kEdge[d](g.s, f.F8, none, at(g.s, line(g.s, d, 3))), 0.0) << d;
  }
  // A single CV along X: every X derivative is 0.
  Grid flat(1, 5, 4);
  flat.uniform({1, 1, 1});
  flat.fillFlow();
  flat.geometry();
  Fields f(flat.s, 4);
  f.at(1, 3, 2, 1) = 5;
  f.at(1, 3, 2, 4) = 5;
  const CvPos c = at(flat.s, {1, 3, 2});
  EXPECT_EQ(hc::stkCurDUxDx(flat.s, f.F8, idx, c), 0.0);
  EXPECT_EQ(hc::stkCurEdgeGradX(flat.s, f.F8, idx, c), 0.0);
  EXPECT_EQ(hc::stkCurGradX(flat.s, f.F8, c, 4), 0.0);
  EXPECT_EQ(hc::stkCurGradXArrayR8(flat.s, f.F8, c, 4), 0.0f);
  EXPECT_EQ(hc::stkCurDUyDx(flat.s, f.F8, idx, c), 0.0);
}

// Family B: a linear profile on a stretched axis, stored with its boundary values in CVs 1 and
// N and with the face value in an empty CV, gives the exact slope; with an exponent the
// interpolated powers are differenced.
TEST(StkDeriv, GradientWithBoundaryValues) {
  const std::vector<float> w{0.5f, 1.0f, 2.0f, 1.5f, 0.75f};
  for (int d = 0; d < 3; ++d) {
    UnitGrid g(d, 7);
    g.widths(d, w, 0.25f);
    g.geometry();
    const cf::Array1<float>& centre = d == 0 ? g.s.g.x : d == 1 ? g.s.g.y : g.s.g.z;
    const cf::Array1<float>& face = d == 0 ? g.s.g.xface : d == 1 ? g.s.g.yface : g.s.g.zface;
    Fields f(g.s, 4);
    forHeld(g, [&](const Pos& p) { f.at(p[0], p[1], p[2], 4) = 3 + 2.0 * centre(p[d]); });
    for (std::int32_t i = 2; i <= 6; ++i)
      EXPECT_NEAR(gradB(d, g.s, f.F8, at(g.s, line(g.s, d, i)), 4), 2.0, 1e-5) << d << " " << i;

    // CV 5 empty, holding the value of its low face: CV 4 keeps the exact slope.
    const Pos hole = line(g.s, d, 5);
    g.s.mapcv(hole[0], hole[1], hole[2]) = hc::kMapEmpty;
    f.at(hole[0], hole[1], hole[2], 4) = 3 + 2.0 * face(5);
    EXPECT_NEAR(gradB(d, g.s, f.F8, at(g.s, line(g.s, d, 4)), 4), 2.0, 1e-5) << d;
    EXPECT_EQ(gradB(d, g.s, f.F8, at(g.s, hole), 4), 0.0) << d;
  }
  for (int d = 0; d < 3; ++d) {
    UnitGrid g(d, 7);
    Fields f(g.s, 4);
    forHeld(g, [&](const Pos& p) { f.at(p[0], p[1], p[2], 4) = 3; });
    for (std::int32_t i = 2; i <= 6; ++i)
      EXPECT_EQ(gradBq(d, g.s, f.F8, at(g.s, line(g.s, d, i)), 4, 2.0f), 0.0) << d << " " << i;
    forHeld(g, [&](const Pos& p) { f.at(p[0], p[1], p[2], 4) = p[d]; });
    // (E(i)[i^2, (i+1)^2] - E(i-1)[(i-1)^2, i^2]) / 1 on unit CVs; CV 2 takes F(1)^2.
    EXPECT_EQ(gradBq(d, g.s, f.F8, at(g.s, line(g.s, d, 3)), 4, 2.0f), 12.5 - 6.5) << d;
    EXPECT_EQ(gradBq(d, g.s, f.F8, at(g.s, line(g.s, d, 2)), 4, 2.0f), 6.5 - 1.0) << d;
    EXPECT_EQ(gradBq(d, g.s, f.F8, at(g.s, line(g.s, d, 6)), 4, 2.0f), 49.0 - 30.5) << d;
  }
}

// Family A (and A' on a PHI variable): one-sided beside CVs without a flow material and at the
// block's ends, 0 in a CV without one or between two such CVs.
TEST(StkDeriv, GradientAtMaterialEdges) {
  for (int d = 0; d < 3; ++d) {
    UnitGrid g(d, 7);
    Fields f(g.s, 4);
    cf::Array3<float> a({1, 1, 1}, dims(d, 7));
    forHeld(g, [&](const Pos& p) {
      a(p[0], p[1], p[2]) = static_cast<float>(p[d] * p[d]);
      f.at(p[0], p[1], p[2], 4) = p[d] * p[d];
    });
    const auto both = [&](std::int32_t i, float want) {
      const CvPos c = at(g.s, line(g.s, d, i));
      EXPECT_EQ(gradA(d, g.s, c, a), want) << d << " " << i;
      EXPECT_EQ(gradA8(d, g.s, f.F8, c, 4), want) << d << " " << i;
    };
    both(2, (6.5f - 4) / 0.5f);  // block end: one-sided west
    both(3, (12.5f - 6.5f) / 1);
    both(6, (36 - 30.5f) / 0.5f);  // block end: one-sided east
    const auto setMat = [&](std::int32_t i, std::int8_t m) {
      const Pos p = line(g.s, d, i);
      g.s.g.MatF(p[0], p[1], p[2]) = m;
    };
    setMat(4, 0);
    both(3, (9 - 6.5f) / 0.5f);
    both(4, 0);
    both(5, (30.5f - 25) / 0.5f);
    setMat(4, 1);
    setMat(3, 0);
    setMat(5, 0);
    both(4, 0);  // both neighbours without flow material: h/4 and no difference
  }
  // Cyclic X: the ends interpolate across the periodic face (factor 1/2 on unit CVs).
  Grid g(6, 1, 1, 1, {true, false, false});
  g.uniform({1, 1, 1});
  g.fillFlow();
  g.geometry();
  Fields f(g.s, 4);
  cf::Array3<float> a({1, 1, 1}, {6, 1, 1});
  const double v[7] = {0, 10, 1, 2, 4, 8, 20};
  for (std::int32_t i = 1; i <= 6; ++i) {
    f.at(i, 1, 1, 4) = v[i];
    a(i, 1, 1) = static_cast<float>(v[i]);
  }
  for (const auto& [i, want] : {std::pair{2, 1.5 - 4.5}, std::pair{5, 4.5 - 6.0}}) {
    const CvPos c = at(g.s, {i, 1, 1});
    EXPECT_EQ(hc::stkCurGradX(g.s, f.F8, c, 4), want) << i;
    EXPECT_EQ(hc::stkCurGradXArrayR8(g.s, f.F8, c, 4), static_cast<float>(want)) << i;
    EXPECT_EQ(hc::stkCurGradXArrayR4(g.s, c, a), static_cast<float>(want)) << i;
  }
  // Families C and D across the periodic face: UGX = i^2 (UGX(6) = 36 is the high face of CV 5
  // for D, face 2 for C).
  const AcPhiIndex idx = velocities();
  for (std::int32_t i = 1; i <= 6; ++i) f.at(i, 1, 1, 1) = i * i;
  EXPECT_EQ(hc::stkCurDUxDx(g.s, f.F8, idx, at(g.s, {5, 1, 1})), 4.0 - 25.0);
  EXPECT_EQ(hc::stkCurEdgeGradX(g.s, f.F8, idx, at(g.s, {2, 1, 1})), 0.5 * 11 + 0.5 * 5);
}

// A sub-domain of X with a high link (CVs 1..6 of 10, CV 6 its linked halo): the centre
// derivative is 0 at the last property CV, the face derivative there is the CV below's, and the
// cross derivatives of a CV at the link are 0.
TEST(StkDeriv, SubdomainLinks) {
  Grid g(10, 5, 5);
  g.ranges(0, hc::stkSplitRange(10, 2, 0, false, false, true));
  ASSERT_EQ(g.s.R[0].IPL, 6);
  ASSERT_EQ(g.s.R[0].IDL, 6);
  g.uniform({1, 1, 1});
  g.fillFlow();
  g.geometry();
  const AcPhiIndex idx = velocities();
  Fields f(g.s, 3);
  fillLinear(g, f);
  const auto& M = kM;
  const VelFn cross[6] = {hc::stkCurDUyDx, hc::stkCurDUzDx, hc::stkCurDUxDy,
                          hc::stkCurDUzDy, hc::stkCurDUxDz, hc::stkCurDUyDz};
  const double want[6] = {M[1][0], M[2][0], M[0][1], M[2][1], M[0][2], M[1][2]};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(cross[k](g.s, f.F8, idx, at(g.s, {5, 3, 3})), want[k], 1e-5) << k;
    EXPECT_EQ(cross[k](g.s, f.F8, idx, at(g.s, {6, 3, 3})), 0.0) << k;
  }
  EXPECT_NEAR(hc::stkCurDUxDx(g.s, f.F8, idx, at(g.s, {5, 3, 3})), M[0][0], 1e-5);
  EXPECT_EQ(hc::stkCurDUxDx(g.s, f.F8, idx, at(g.s, {6, 3, 3})), 0.0);
  // UGX = i^2 along X: d(5) = 11 is what CV 6 reports at its low face.
  for (std::int32_t ix = 1; ix <= 6; ++ix) f.at(ix, 3, 3, 1) = ix * ix;
  EXPECT_EQ(hc::stkCurEdgeGradX(g.s, f.F8, idx, at(g.s, {6, 3, 3})), 11.0);
  EXPECT_EQ(hc::stkCurDUxDx(g.s, f.F8, idx, at(g.s, {5, 3, 3})), 11.0);
}

// The Cartesian tensor of a linear velocity field on stretched grids (3-D, and 2-D where the
// missing direction's faces are not read) is the symmetric part of the field's gradient at
// every calculated CV.
TEST(StkDeriv, CartesianTensorOfLinearField) {
  const auto& M = kM;
  for (const std::int32_t NZ : {8, 1}) {
    Grid g(7, 6, NZ);
    g.uniform({1, 1, 1});
    g.widths(0, {0.5f, 1.0f, 2.0f, 1.5f, 0.75f}, -1);
    g.widths(1, {1.0f, 0.25f, 0.5f, 2.0f}, 2);
    if (NZ > 1) g.widths(2, {0.3f, 0.6f, 1.2f, 0.6f, 0.3f, 1.0f}, 0.5f);
    g.fillFlow();
    g.geometry();
    const AcPhiIndex idx = velocities();
    Fields f(g.s, 3);
    fillLinear(g, f);
    const std::int32_t zlo = NZ > 1 ? 2 : 1, zhi = NZ > 1 ? NZ - 1 : 1;
    for (std::int32_t iz = zlo; iz <= zhi; ++iz)
      for (std::int32_t iy = 2; iy <= 5; ++iy)
        for (std::int32_t ix = 2; ix <= 6; ++ix) {
          std::array<std::array<double, 3>, 3> S{};
          hc::stkCurVelocityGradient(g.s, f.F8, idx, at(g.s, {ix, iy, iz}), S);
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
              const double Gij = NZ == 1 && j == 2 ? 0 : M[i][j];
              const double Gji = NZ == 1 && i == 2 ? 0 : M[j][i];
              EXPECT_NEAR(S[i][j], (Gij + Gji) / 2, 2e-5)
                  << NZ << " (" << ix << iy << iz << ") " << i << j;
            }
        }
  }
}

// Cylindrical grids (X the radius, Y the angle, Z the axis): uθ = A r + B / r in the UGY faces.
struct Annulus {
  Grid g;
  bool ready;  // the grid's geometry is set before the fields are allocated over it
  Fields f;
  Annulus(std::int32_t nr, double A, double B, float r1, float r2)
      : g(nr + 2, 6, 4, 2, {false, true, false}), ready(prepare(g, nr, r1, r2)), f(g.s, 3) {
    for (std::int32_t iz = 1; iz <= 4; ++iz)
      for (std::int32_t iy = 1; iy <= 6; ++iy)
        for (std::int32_t ix = 1; ix <= nr + 2; ++ix) {
          const double r = g.s.g.x(ix);
          f.at(ix, iy, iz, 2) = r > 0 ? A * r + B / r : 0.0;
        }
  }
  static bool prepare(Grid& g, std::int32_t nr, float r1, float r2) {
    g.uniform({(r2 - r1) / static_cast<float>(nr), 0.5f, 0.25f}, {r1, 0, 0});
    g.fillFlow();
    g.geometry();
    return true;
  }
  std::array<std::array<double, 3>, 3> S(std::int32_t ix, std::int32_t iy) const {
    std::array<std::array<double, 3>, 3> out{};
    hc::stkCurVelocityGradient(g.s, f.F8, velocities(), at(g.s, {ix, iy, 2}), out);
    return out;
  }
};

TEST(StkDeriv, CylindricalTensor) {
  // Solid-body rotation: no strain anywhere.
  const Annulus solid(12, 3.0, 0.0, 0.5f, 2.0f);
  for (std::int32_t iy = 2; iy <= 5; ++iy)
    for (std::int32_t ix = 2; ix <= 13; ++ix) {
      const auto S = solid.S(ix, iy);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(S[i][j], 0.0, 1e-5) << ix << iy << i << j;
    }
  // Couette flow: S(1, 2) = -B / r^2, second order away from the walls (the CVs beside a wall
  // difference the wall value against an interpolated face value). The error at each grid is
  // the largest over the CVs of the middle half of the gap.
  const double A = 0.4, B = 1.5;
  double err[3] = {};
  const std::int32_t nr[3] = {16, 32, 64};
  for (int k = 0; k < 3; ++k) {
    const Annulus a(nr[k], A, B, 0.5f, 2.0f);
    for (std::int32_t ix = 2 + nr[k] / 4; ix <= 1 + 3 * nr[k] / 4; ++ix) {
      const double r = a.g.s.g.x(ix);
      const auto S = a.S(ix, 3);
      err[k] = std::max(err[k], std::abs(S[0][1] + B / (r * r)));
      EXPECT_EQ(S[0][1], S[1][0]);
      EXPECT_NEAR(S[1][1], 0.0, 1e-9);  // no angular variation, no radial velocity
    }
  }
  EXPECT_GT(err[0], 1e-5);  // the discretisation error shows above round-off
  for (int k = 0; k < 2; ++k) {
    const double rate = std::log2(err[k] / err[k + 1]);
    EXPECT_NEAR(rate, 2.0, 0.25) << err[k] << " " << err[k + 1];
  }
  // A CV centred on the axis gets finite values (the terms over the radius are dropped).
  const Annulus axis(4, 1.0, 0.0, 0.0f, 1.0f);
  const auto S = axis.S(1, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(S[i][j])) << i << j;
}

}  // namespace
