// The staggered momentum equations on minigrid blocks: the nodes each face reaches (own-axis
// pass, wall flags of the cross passes, the periodic seam, a component along an axis of one
// CV), Couette flows assembled by stkPrepareFVE and solved by KIVA, the viscosity fill and the
// equation finish (relaxation, velocity-correction coefficient, nodes not solved, NaN stop).
#include "core/equation/stkMom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/stkAsm.h"
#include "core/testing/stkmombox.h"

namespace {

using namespace hc;
using momtest::MomBox;
using i32 = std::int32_t;

// ---- the nodes each face reaches -----------------------------------------------------------

// Every coefficient of the flow set is 0 but those listed (component k's views at the nodes).
void expectOnlyNodes(const MomBox& b, const std::vector<std::array<i32, 3>>& nodes) {
  const StkLES& L = b.c.les;
  const StkGridState& s = b.c.stk;
  for (i32 iz = s.R[2].IDF; iz <= s.R[2].IDL; ++iz)
    for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
      for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) {
        bool listed = false;
        for (const auto& n : nodes) listed = listed || (n == std::array<i32, 3>{ix, iy, iz});
        if (listed) continue;
        EXPECT_EQ(L.Ap(ix, iy, iz), 0.0) << ix << "," << iy << "," << iz;
        EXPECT_EQ(L.Rp(ix, iy, iz), 0.0) << ix << "," << iy << "," << iz;
      }
}

// UGX on a line of three CVs: only CV 3 has flow on both X sides, so one face (its centre)
// couples nodes 3 and 4: D = GamG/dx·mean area = 3, F = mean of MFlowX(3) and (4) = 2, compared
// values 1 and 1.8, gradients as the assembly formed them, Δ dx, weights 0.5. Node 4 gets aB,
// node 3 aA, the PISO copies the same, and CurRefTotRes the two residual increments.
TEST(StkAssembleMom, OwnAxisFaceReachesBothNodes) {
  for (i32 code = 1; code <= 9; ++code)
    for (const bool piso : {false, true}) {
      MgStructSpec spec;
      spec.calc = {3, 1, 1};
      MomBox b(spec, 3.0f);
      b.c.cas.IsPISO = piso;
      StkDirArrays& dir = b.c.stkWork.dir[0];
      for (cf::Array3<double>& a : dir.A_UG[0])
        a = cf::Array3<double>(b.c.les.IDF, b.c.les.IDL, 0.0);
      b.var(1).FVESheme = code;
      b.c.fields.IsUPCoefFVE = code != 2;
      b.fill(1, [](i32 ix, i32, i32) { return ix == 3 ? 1.0 : ix == 4 ? 1.8 : 0.5 * ix; });
      b.flux(1, [](i32 ix, i32, i32) { return ix == 3 ? 1.5 : ix == 4 ? 2.5 : 0.0; });
      b.arm(1);
      stkAssembleMomX(b.c);
      AcFaceData d;
      const cf::Array3<double>& g = b.c.marr.s.Grad_X;
      d.gA = code > 2 ? g(3, 1, 1) : 0.0;
      d.gB = code > 2 ? g(4, 1, 1) : 0.0;
      d.delta = 0.8;
      d.dist = 1.0;
      const AcFaceCoefs f = acFaceRule(code, code != 2, 0.1f, 2.0, 3.0, d);
      const StkLES& L = b.c.les;
      const std::string at = "code " + std::to_string(code);
      EXPECT_DOUBLE_EQ(L.Aw(4, 1, 1), f.aB) << at;
      EXPECT_DOUBLE_EQ(L.Ap(4, 1, 1), f.aB) << at;
      EXPECT_DOUBLE_EQ(L.Rp(4, 1, 1), f.rB * (1.0 - 1.8) + f.J) << at;
      EXPECT_DOUBLE_EQ(L.Ae(3, 1, 1), f.aA) << at;
      EXPECT_DOUBLE_EQ(L.Ap(3, 1, 1), f.aA) << at;
      EXPECT_DOUBLE_EQ(L.Rp(3, 1, 1), f.rA * (1.8 - 1.0) - f.J) << at;
      EXPECT_EQ(L.Ae(4, 1, 1), 0.0) << at;
      EXPECT_EQ(L.Aw(3, 1, 1), 0.0) << at;
      EXPECT_DOUBLE_EQ(b.c.res.CurRefTotRes,
                       std::abs(f.rB * (1.0 - 1.8) + f.J) + std::abs(f.rA * 0.8 - f.J))
          << at;
      EXPECT_EQ(dir.A_UG[0][0](4, 1, 1), piso ? f.aB : 0.0) << at;
      EXPECT_EQ(dir.A_UG[0][1](3, 1, 1), piso ? f.aA : 0.0) << at;
      expectOnlyNodes(b, {{3, 1, 1}, {4, 1, 1}});
    }
}

// UGX on 3 x 2 CVs with no X terms: the Y face between the rows of each CV goes to node 3
// alone from CV 2 (its west side is a wall), half to nodes 3 and 4 from CV 3, to node 4 alone
// from CV 4. Upwind, F = MFlowY 2, D = area·h(2ν/dy, 2ν/dy) = 3, so aB 5, aA 3. With PISO the
// copies As_UGX and An_UGX get the same sums.
TEST(StkAssembleMom, CrossFacesFollowTheWallFlags) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  MomBox b(spec, 3.0f);
  b.c.cas.IsPISO = true;
  std::array<cf::Array3<double>, 2>& copies = b.c.stkWork.dir[1].A_UG[0];  // As_UGX, An_UGX
  for (cf::Array3<double>& a : copies) a = cf::Array3<double>(b.c.les.IDF, b.c.les.IDL, 0.0);
  b.var(1).LDifX = false;
  b.fill(1, [](i32 ix, i32 iy, i32) { return iy == 3 ? 10.0 * ix : 1.0 * ix; });
  b.flux(2, [](i32, i32 iy, i32) { return iy == 3 ? 2.0 : 0.0; });
  b.arm(1);
  stkAssembleMomX(b.c);
  const StkLES& L = b.c.les;
  for (const i32 ix : {3, 4}) {
    const double u3 = 10.0 * ix, u2 = 1.0 * ix;
    EXPECT_DOUBLE_EQ(L.As(ix, 3, 1), 1.5 * 5.0) << ix;
    EXPECT_DOUBLE_EQ(L.Ap(ix, 3, 1), 1.5 * 5.0) << ix;
    EXPECT_DOUBLE_EQ(L.Rp(ix, 3, 1), 1.5 * 5.0 * (u2 - u3)) << ix;
    EXPECT_DOUBLE_EQ(L.An(ix, 2, 1), 1.5 * 3.0) << ix;
    EXPECT_DOUBLE_EQ(L.Ap(ix, 2, 1), 1.5 * 3.0) << ix;
    EXPECT_DOUBLE_EQ(L.Rp(ix, 2, 1), 1.5 * 3.0 * (u3 - u2)) << ix;
    EXPECT_EQ(copies[0](ix, 3, 1), L.As(ix, 3, 1)) << ix;
    EXPECT_EQ(copies[1](ix, 2, 1), L.An(ix, 2, 1)) << ix;
  }
  expectOnlyNodes(b, {{3, 2, 1}, {4, 2, 1}, {3, 3, 1}, {4, 3, 1}});
}

// A cyclic Y axis of four CVs and a mass flux F on the seam face only (no diffusion): the seam
// face couples rows 5 and 2 over the distance dy = 0.5 of the two centres across the period,
// not y(2) - y(5). Code 7 with D 0: J = F·g(5)·Δ·w, w = cyn(5); QUICK: ψ from r = 2Δ·g(5)/δ - 1.
// Both CVs of a row send their whole face to node 3 (the other side of each is a wall).
TEST(StkAssembleMom, PeriodicSeamUsesTheTrueDistance) {
  for (const i32 code : {7, 3}) {
    MgStructSpec spec;
    spec.calc = {2, 4, 1};
    spec.width = {1.0f, 0.5f, 1.0f};
    spec.cyclic = {false, true, false};
    MomBox b(spec, 1.0f);
    b.var(1).FVESheme = code;
    b.var(1).LDifY = false;
    b.var(1).LDifX = false;
    const double row[6] = {5.0, 1.0, 2.0, 4.0, 5.0, 1.0};  // rows 1 and 6 the images
    b.fill(1, [&](i32, i32 iy, i32) { return row[iy - 1]; });
    b.flux(2, [](i32, i32 iy, i32) { return iy == 2 ? 3.0 : 0.0; });
    b.arm(1);
    stkAssembleMomX(b.c);
    const StkGridState& s = b.c.stk;
    const double Fv = 3.0, dist = 0.5, u2 = row[1], u5 = row[4];
    double rp2 = 0.0, rp5 = 0.0;
    for (const i32 ix : {2, 3}) {
      const double g5 = b.c.marr.s.Grad_Y(ix, 5, 1);
      ASSERT_NE(g5, 0.0);
      double rB, rA, J = 0.0;
      if (code == 7) {
        J = Fv * g5 * dist * s.cyn(5);
        rB = Fv;
        rA = 0.0;
      } else {
        const double r = std::clamp(2.0 * dist * g5 / (u2 - u5) - 1.0, -20.0, 20.0);
        const double q = s.cyp(5);
        const double psi = std::clamp(2.0 * (1.0 - q) * (1.0 - q / 2 + q / 2 * r), 0.0, 2.0);
        rB = Fv - 0.5 * Fv * psi;
        rA = -0.5 * Fv * psi;
      }
      rp2 += rB * (u5 - u2) + J;
      rp5 += rA * (u2 - u5) - J;
    }
    const StkLES& L = b.c.les;
    EXPECT_NEAR(L.Rp(3, 2, 1), rp2, 1e-12) << code;
    EXPECT_NEAR(L.Rp(3, 5, 1), rp5, 1e-12) << code;
    for (const i32 iy : {3, 4}) EXPECT_EQ(L.Rp(3, iy, 1), 0.0) << code;
  }
}

// On a cylindrical grid (X the radius, from 1, Y the angle) the conductances across the angle
// are divided by the radius of the CV: the Y faces of UGX and UGZ and the own-axis faces of
// UGY; the X faces of UGY are not. Diffusion alone, ν 1, every axis two or three CVs: each
// component's checked coefficient comes from one pass (X and Z wall flags send each CV's whole
// face to node 3, Y flags of the middle row split it).
TEST(StkAssembleMom, AngularConductancesDivideByTheRadius) {
  MgStructSpec spec;
  spec.TypeMesh = 2;
  spec.calc = {2, 3, 2};
  spec.origin = {1.0f, 0.0f, 0.0f};
  spec.width = {0.5f, 0.25f, 1.0f};
  MomBox b(spec, 1.0f);
  const StkGridState& s = b.c.stk;
  const StkLES& L = b.c.les;
  const auto r = [&](i32 ix) { return double{s.g.x(ix)}; };
  const double dy = s.g.dy(3);
  // UGX: the Y face of row 3 from CVs 2 and 3, each at its own radius.
  b.arm(1);
  stkAssembleMomX(b.c);
  EXPECT_NEAR(L.As(3, 3, 2), s.areas(2, 3, 2) / (dy * r(2)) + s.areas(3, 3, 2) / (dy * r(3)), 1e-6);
  // UGZ: the same faces, both CVs of the column sending them to node 3 along Z.
  b.arm(3);
  stkAssembleMomZ(b.c);
  EXPECT_NEAR(L.As(2, 3, 3), 2.0 * s.areas(2, 3, 2) / (dy * r(2)), 1e-6);
  // UGY: the own-axis face at the centre of CV (2, 3), mean of its two Y face areas.
  b.arm(2);
  stkAssembleMomY(b.c);
  EXPECT_NEAR(L.As(2, 4, 2), 0.5 * (s.areas(2, 3, 2) + s.areas(2, 4, 2)) / (dy * r(2)), 1e-6);
  // UGY across X: not divided; CV (3, 2) sends its face to node 3 alone, CV (3, 3) half of it.
  const double dX = s.areaw(3, 3, 2) / (r(3) - r(2));
  EXPECT_NEAR(L.Aw(3, 3, 2), 1.5 * dX, 1e-6);
}

// ---- Couette flows assembled by stkPrepareFVE -----------------------------------------------

// Plane Couette flow along a cyclic X axis, the rows of the first and last calculated Y CVs
// held at 0 and 1, a uniform mass flux along X: UGX is linear in y between the held centres,
// for every scheme.
TEST(StkPrepareFVE, CouetteAlongACyclicChannelIsLinear) {
  for (i32 code = 1; code <= 9; ++code) {
    MgStructSpec spec;
    spec.calc = {4, 6, 1};
    spec.width = {0.5f, 0.25f, 1.0f};
    spec.cyclic = {true, false, false};
    MomBox b(spec, 0.02f);
    b.var(1).FVESheme = code;
    const StkGridState& s = b.c.stk;
    const i32 lo = 2, hi = s.g.NY - 1;
    const auto exact = [&](i32 iy) { return (s.g.y(iy) - s.g.y(lo)) / (s.g.y(hi) - s.g.y(lo)); };
    b.fill(1, [&](i32, i32 iy, i32) { return iy == hi ? 1.0 : 0.0; });
    b.flux(1, [](i32, i32, i32) { return 0.4; });
    b.current(1);
    stkPrepareFVE(b.c);
    for (i32 ix = 2; ix < s.g.NX; ++ix) {
      b.hold(ix, lo);
      b.hold(ix, hi);
    }
    b.solveAndCorrect(1);
    for (i32 iy = lo; iy <= hi; ++iy)
      for (i32 ix = 2; ix < s.g.NX; ++ix)
        EXPECT_NEAR(b.phi(1, ix, iy), exact(iy), 1e-6)
            << "code " << code << " at " << ix << "," << iy;
  }
}

// Convection and diffusion of UGY along X by the power law (Péclet 2 per face), the first and
// last X nodes held at 0 and 1. With IsUPCoefFVE the matrix is upwind and the power law stands
// only in the residual: repeated corrections converge to the field that one solve with the
// power-law matrix gives.
TEST(StkPrepareFVE, UpwindMatrixConvergesToThePowerLawSolution) {
  const auto solve = [](bool upwindMatrix, int corrections) {
    MgStructSpec spec;
    spec.calc = {8, 2, 1};
    MomBox b(spec, 0.5f);
    b.var(2).FVESheme = FVES_POWER;
    b.c.fields.IsUPCoefFVE = upwindMatrix;
    const i32 lo = 2, hi = b.c.stk.g.NX - 1;
    b.fill(2, [&](i32 ix, i32, i32) { return ix == hi ? 1.0 : 0.0; });
    b.flux(1, [](i32, i32, i32) { return 1.0; });
    for (int n = 0; n < corrections; ++n) {
      b.current(2);
      stkPrepareFVE(b.c);
      b.hold(lo, 3);
      b.hold(hi, 3);
      b.solveAndCorrect(2);
    }
    std::vector<double> u;
    for (i32 ix = lo; ix <= hi; ++ix) u.push_back(b.phi(2, ix, 3));
    return u;
  };
  const std::vector<double> power = solve(false, 1);
  const std::vector<double> once = solve(true, 1), iterated = solve(true, 40);
  double moved = 0.0;
  for (std::size_t i = 0; i < power.size(); ++i) {
    EXPECT_NEAR(iterated[i], power[i], 1e-9) << i;
    moved = std::max(moved, std::abs(once[i] - power[i]));
  }
  EXPECT_GT(moved, 1e-3);  // one upwind solve is not the power-law field yet
  // The exact discrete profile: the ratio of the power-law coefficients (D·A + F)/(D·A) per face.
  const double DA = 0.5 * std::pow(0.8, 5);
  const double ratio = (DA + 1.0) / DA;
  const double n = static_cast<double>(power.size() - 1);
  for (std::size_t i = 0; i < power.size(); ++i)
    EXPECT_NEAR(power[i],
                (std::pow(ratio, static_cast<double>(i)) - 1.0) / (std::pow(ratio, n) - 1.0), 1e-9)
        << i;
}

// UGZ on a block of one Z CV is a cell value: solved in every flow CV with its cross-face terms
// at its own index. Couette flow between the held first and last X columns (0 and 2): linear in
// x, the Y faces uniform.
TEST(StkPrepareFVE, ComponentAlongAnAxisOfOneCVIsACellValue) {
  MgStructSpec spec;
  spec.calc = {5, 3, 1};
  spec.width = {0.2f, 1.0f, 1.0f};
  MomBox b(spec, 0.5f);
  const StkGridState& s = b.c.stk;
  const i32 lo = 2, hi = s.g.NX - 1;
  b.fill(3, [&](i32 ix, i32, i32) { return ix == hi ? 2.0 : 0.0; });
  b.current(3);
  stkPrepareFVE(b.c);
  const StkLES& L = b.c.les;
  ASSERT_EQ(L.SolveF[2], 1);
  ASSERT_EQ(L.SolveL[2], 1);
  // Conductance between two X neighbours: ν·area/distance = 0.5·1/0.2.
  EXPECT_NEAR(L.Aw(3, 3, 1), 2.5, 1e-6);
  EXPECT_NEAR(L.Ae(3, 3, 1), 2.5, 1e-6);
  // Across Y: ν·(0.2·1)/1 each.
  EXPECT_NEAR(L.As(3, 3, 1), 0.1, 1e-7);
  EXPECT_NEAR(L.An(3, 3, 1), 0.1, 1e-7);
  EXPECT_NEAR(L.Ap(3, 3, 1), 2.5 + 2.5 + 0.1 + 0.1, 1e-6);
  for (i32 iy = 2; iy < s.g.NY; ++iy) {
    b.hold(lo, iy);
    b.hold(hi, iy);
  }
  b.solveAndCorrect(3);
  for (i32 iy = 2; iy < s.g.NY; ++iy)
    for (i32 ix = lo; ix <= hi; ++ix)
      EXPECT_NEAR(b.phi(3, ix, iy), 2.0 * (s.g.x(ix) - s.g.x(lo)) / (s.g.x(hi) - s.g.x(lo)), 1e-6)
          << ix << "," << iy;
}

// ---- the viscosity ----------------------------------------------------------------------------

// GamG = ρν in flow CVs, 0 in the structure CV and the boundary CVs; with a turbulence model
// and LTurb the turbulent part ρνt/σ is added (σ 0.5), without LTurb it is not.
TEST(StkCalcGamVel, LaminarAndTurbulentParts) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.solid = {{3, 3, 1}, {3, 3, 1}};
  MomBox b(spec, 0.25f);
  AcStkModelArrays& m = b.c.marr.s;
  std::ranges::fill(m.RhoG.span(), 2.0f);
  std::ranges::fill(m.NuTur.span(), 0.75f);
  acSetVariantConst(b.c.cas.SigmaTur(1), 0.5f);
  b.c.turb.TurbModel = 1;
  for (const bool turb : {false, true}) {
    b.var(1).LTurb = turb;
    b.current(1);
    stkCalcGamVel(b.c);
    const cf::Array3<float>& G = b.c.stkWork.GamG;
    EXPECT_FLOAT_EQ(G(2, 2, 1), turb ? 0.5f + 2.0f * 0.75f / 0.5f : 0.5f);
    EXPECT_EQ(G(3, 3, 1), 0.0f);
    EXPECT_EQ(G(1, 2, 1), 0.0f);
  }
}

// ---- the finish ---------------------------------------------------------------------------------

// UGX on a line of five CVs with a structure CV 4: nodes 3 and 6 lie between flow CVs, nodes
// 4 and 5 touch the structure. Ap 4, ApUGX 2 on entry; density 2, volume 1, porosity 0.75.
TEST(StkMomCoefRes, RelaxationAndVelocityCoefficient) {
  struct Row {
    float relax;
    double ap;
  };
  const std::vector<Row> rows = {
      {0.7f, 4.0 / double{0.7f}}, {-0.01f, 4.0 + double{1.5f / 0.01f}}, {1.0f, 4.0}};
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {5, 1, 1};
    spec.solid = {{4, 1, 1}, {4, 1, 1}};
    MomBox b(spec);
    AcStkModelArrays& m = b.c.marr.s;
    std::ranges::fill(m.RhoG.span(), 2.0f);
    std::ranges::fill(m.Porous.span(), 0.75f);
    b.var(1).Relax = r.relax;
    b.arm(1);
    StkLES& L = b.c.les;
    cf::Array3<double>& ApUGX = b.c.stkWork.dir[0].ApUG;
    for (i32 ix = 3; ix <= 6; ++ix) {
      L.Ap(ix, 1, 1) = 4.0;
      L.Rp(ix, 1, 1) = ix == 3 ? -3.0 : 3.0;
      ApUGX(ix, 1, 1) = 2.0;
      b.phi(1, ix, 1) = -1.0 * ix;
    }
    stkMomCoefResX(b.c);
    for (const i32 ix : {3, 6}) {
      EXPECT_NEAR(L.Ap(ix, 1, 1), r.ap, 1e-12 * r.ap) << r.relax;
      EXPECT_DOUBLE_EQ(ApUGX(ix, 1, 1), 0.5) << r.relax;
      EXPECT_EQ(m.stAUX.view().column(9)(ix, 1, 1), ix == 3 ? -3.0f : 3.0f);
    }
    for (const i32 ix : {4, 5}) {
      EXPECT_EQ(L.Ap(ix, 1, 1), 1e40) << ix;
      EXPECT_EQ(L.Rp(ix, 1, 1), 0.0) << ix;
      EXPECT_EQ(ApUGX(ix, 1, 1), 0.0) << ix;
    }
    const TResidual& res = b.c.res;
    EXPECT_EQ(res.CurMaxRes, 3.0);
    EXPECT_EQ(res.ResMaxCell, stkLinearIndex(b.c.stk, 3, 1, 1));  // the first of the tie
    EXPECT_EQ(res.CurTotRes, 6.0);
    EXPECT_EQ(res.CurSumRes, 0.0);
    EXPECT_EQ(res.CurRefMaxCor, 6.0);
  }
}

// A NaN right-hand side at node (5, 3, 2) of UGX in sweep 12 stops the run.
TEST(StkMomCoefRes, NaNResidualStops) {
  MgStructSpec spec;
  spec.calc = {5, 3, 2};
  MomBox b(spec);
  b.arm(1);
  b.c.loop.iSweep = 12;
  b.c.les.Rp(5, 3, 2) = std::numeric_limits<double>::quiet_NaN();
  const hctest::Ended e = hctest::run([&] { stkMomCoefResX(b.c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", " RP NAN detected! PHI=UGX", "iSWEEP= 12",
                                                 "ix,iy,iz= 5 3 2"}));
}

}  // namespace
