// The PISO correction of the structured grid: the H factor of a velocity node with and without
// its half-volume flags and on the cyclic wrap node, the face source with the linear, upwind and
// unit densities and the face fraction, the velocity correction, and a block one CV thick in Z
// that takes no Z term.
#include "core/equation/stkPISO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/case/acScheme.h"
#include "core/equation/acSolvers.h"
#include "core/grid/stkIter.h"
#include "core/testing/stkasmbox.h"
#include "core/testing/stkiterbox.h"

namespace {

using hc::i32;
using stkitertest::fillHeld;

// PF, UGX, UGY, UGZ on a block with the PISO arrays; widths, volumes and porosities that
// differ from CV to CV.
struct PisoBox : asmtest::AsmBox {
  explicit PisoBox(const hc::MgStructSpec& sp) : AsmBox(sp, {"PF", "UGX", "UGY", "UGZ"}) {
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IPF = 1;
    x.IUGX = 2;
    x.IUGY = 3;
    x.IUGZ = 4;
    for (i32 k = 2; k <= 4; ++k) var(k).Ppoint = k - 1;
    c.cas.IsPISO = true;
    hc::stkFreeWorkArrays(c.stkWork, c.les);
    c.stkWork.need.IsPISO = true;
    c.stkWork.need.HasUG = {true, true, true};
    hc::stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
    hc::StkGridState& s = c.stk;
    for (i32 i = 1; i <= s.g.NX; ++i) s.g.dx(i) = 0.5f + 0.1f * static_cast<float>(i);
    fillHeld(s.volume, s, [](i32 ix, i32 iy, i32 iz) {
      return static_cast<float>(1.0 + 0.1 * ix + 0.03 * iy * iy + 0.2 * iz);
    });
    fillHeld(c.marr.s.Porous, s,
             [](i32 ix, i32 iy, i32) { return static_cast<float>(0.7 + 0.05 * ix - 0.02 * iy); });
    arm(1);
  }
  hc::StkDirArrays& dir(int a) { return c.stkWork.dir[static_cast<std::size_t>(a)]; }
};

hc::MgStructSpec block(bool cyclicX, i32 nz = 1) {
  hc::MgStructSpec sp;
  sp.calc = {5, 3, nz};
  sp.cyclic = {cyclicX, false, false};
  sp.solid.lo = {4, 3, 1};  // a structure CV beside some X nodes
  sp.solid.hi = {4, 3, nz == 1 ? 1 : nz + 2};
  return sp;
}

// H_VECX = S·ApUGX / ((VL + VC)/(½(dx(C) + dx(L)))), VL halved with the 0x10 flag of L and VC
// with the 0x20 flag of C; on the wrap node the unhalved volumes over dx(C) + dx(L) with the west
// neighbour from CV NX − 1; no node, H 0.
TEST(StkPISOCalcH, FactorOfTheNodeAndTheWrapNode) {
  PisoBox b(block(true));
  hc::StkGridState& s = b.c.stk;
  const i32 NX = s.g.NX;
  hc::StkDirArrays& X = b.dir(0);
  const auto coef = [](i32 k) {
    return [k](i32 ix, i32 iy, i32) { return 0.3 + 0.1 * k + 0.05 * ix + 0.02 * iy; };
  };
  fillHeld(X.ApUG, s, [](i32 ix, i32 iy, i32) { return 0.2 + 0.01 * ix * iy; });
  fillHeld(X.A_UG[0][0], s, coef(1));
  fillHeld(X.A_UG[0][1], s, coef(2));
  fillHeld(b.dir(1).A_UG[0][0], s, coef(3));
  fillHeld(b.dir(1).A_UG[0][1], s, coef(4));
  fillHeld(X.Corr_UG, s, [](i32 ix, i32 iy, i32) { return std::sin(1.0 * ix + 2.0 * iy); });
  fillHeld(X.H_VEC, s, [](i32, i32, i32) { return -9.0; });
  const hc::StkPISOKit k = hc::stkPISOKit(b.c, hc::Axis::X);
  int halved = 0, whole = 0, wrap = 0, none = 0;
  hc::stkForEachCycleFace(
      s, hc::Axis::X, [&](const hc::CvPos& q, hc::FaceKind mode, i32 L, i32 C, i32 mL, i32 mC) {
        hc::stkPISOCalcH<0>(s, k, q, mode, L, C, mL, mC);
        const double got = X.H_VEC(C, q.iy, 1);
        if (mode == hc::FaceKind::Cut) {
          EXPECT_EQ(got, 0.0);
          ++none;
          return;
        }
        const i32 iy = q.iy, W = mode == hc::FaceKind::Wrap ? NX - 1 : C - 1;
        EXPECT_EQ(L, W);
        const double S = X.A_UG[0][0](C, iy, 1) * X.Corr_UG(W, iy, 1) +
                         X.A_UG[0][1](C, iy, 1) * X.Corr_UG(C + 1, iy, 1) +
                         b.dir(1).A_UG[0][0](C, iy, 1) * X.Corr_UG(C, iy - 1, 1) +
                         b.dir(1).A_UG[0][1](C, iy, 1) * X.Corr_UG(C, iy + 1, 1);
        const double VL = s.volume(L, iy, 1) * double{b.c.marr.s.Porous(L, iy, 1)};
        const double VC = s.volume(C, iy, 1) * double{b.c.marr.s.Porous(C, iy, 1)};
        const double dL = s.g.dx(L), dC = s.g.dx(C);
        double m;
        if (mode == hc::FaceKind::Wrap) {
          m = (VL + VC) / (dC + dL);
          ++wrap;
        } else {
          const double hL = (mL & 0x10) ? 0.5 : 1.0, hC = (mC & 0x20) ? 0.5 : 1.0;
          (hL == 1.0 || hC == 1.0 ? whole : halved) += 1;
          m = (hL * VL + hC * VC) / (0.5 * (dC + dL));
        }
        EXPECT_NEAR(got, S * X.ApUG(C, iy, 1) / m, 1e-14) << C << "," << iy;
      });
  EXPECT_GT(halved, 0);
  EXPECT_GT(whole, 0);
  EXPECT_EQ(wrap, 3);  // one wrap node in each row
  EXPECT_GT(none, 0);
}

// M = ρf·H·|area|·εf into Rp of the node's CV and out of its west CV: the linear face density
// with the X factors, the upwind one by the sign of UGX (RhoFaceModel 1 or a pressure-dependent
// density), 1 with the free surface; εf from acFaceFraction of the phase's mode.
TEST(StkPISOSource, FaceDensitiesAndFraction) {
  struct Row {
    const char* what;
    i32 RhoFaceModel;
    bool densP, gala;
  };
  for (const Row& r :
       {Row{"linear", 2, false, false}, Row{"upwind", 1, false, false},
        Row{"pressure-dependent", 2, true, false}, Row{"free surface", 1, false, true}}) {
    SCOPED_TRACE(r.what);
    PisoBox b(block(false));
    hc::HcContext& c = b.c;
    hc::StkGridState& s = c.stk;
    c.solver.Set.RhoFaceModel = r.RhoFaceModel;
    c.cas.IsCompressible = r.densP;
    c.model.IsGALA = r.gala;
    fillHeld(c.marr.s.RhoG, s, [](i32 ix, i32 iy, i32) { return 1.0f + 0.1f * ix + 0.01f * iy; });
    fillHeld(b.dir(0).H_VEC, s, [](i32 ix, i32 iy, i32) { return 0.1 * ix - 0.07 * iy; });
    // UGX of both signs.
    hc::StkArray3<double> u = c.views.F8.column(2);
    fillHeld(u, s, [](i32 ix, i32, i32) { return ix % 2 == 0 ? 1.0 : -1.0; });
    std::fill(c.les.Rp.data, c.les.Rp.data + c.les.Rp.size(), 0.0);
    const hc::StkPISOKit k = hc::stkPISOKit(c, hc::Axis::X);
    const i32 iy = 2, C = 4, W = 3;
    hc::CvPos q;
    q.ix = C;
    q.iy = iy;
    q.p = s.held(C, iy, 1);
    hc::stkPISOSource<0>(k, q, hc::FaceKind::Interior);
    const float rW = c.marr.s.RhoG(W, iy, 1), rC = c.marr.s.RhoG(C, iy, 1);
    double rho = double{rW} * s.cxp(W) + double{rC} * s.cxe(W);
    if (r.RhoFaceModel == 1 || r.densP) rho = c.views.F8.column(2)(C, iy, 1) >= 0 ? rW : rC;
    if (r.gala) rho = 1.0;
    const float eps = hc::acFaceFraction(c.stkAsm.PhaseMode, c.marr.s.Porous(C, iy, 1),
                                         c.marr.s.Porous(W, iy, 1));
    EXPECT_NE(eps, 1.0f);
    const double M = rho * b.dir(0).H_VEC(C, iy, 1) * std::abs(s.areaw(C, iy, 1)) * eps;
    EXPECT_DOUBLE_EQ(c.les.Rp(C, iy, 1), M);
    EXPECT_DOUBLE_EQ(c.les.Rp(W, iy, 1), -M);
    // A cut face adds nothing.
    hc::stkPISOSource<0>(k, q, hc::FaceKind::Cut);
    EXPECT_DOUBLE_EQ(c.les.Rp(C, iy, 1), M);
  }
}

// u'' = H + ApUGX·(FCOR(W) − FCOR(C)) onto UGX and into Corr_UGX; W is NX − 1 across the wrap.
TEST(StkPISOCorrVel, CorrectionOfTheNode) {
  PisoBox b(block(true));
  hc::HcContext& c = b.c;
  hc::StkGridState& s = c.stk;
  const i32 NX = s.g.NX;
  fillHeld(b.dir(0).H_VEC, s, [](i32 ix, i32 iy, i32) { return 0.1 * ix + iy; });
  fillHeld(b.dir(0).ApUG, s, [](i32 ix, i32, i32) { return 0.5 + 0.1 * ix; });
  fillHeld(c.les.FCOR, s, [](i32 ix, i32 iy, i32) { return ix * ix - 0.3 * iy; });
  hc::StkArray3<double> u = c.views.F8.column(2);
  fillHeld(u, s, [](i32, i32, i32) { return 2.0; });
  const hc::StkPISOKit k = hc::stkPISOKit(c, hc::Axis::X);
  for (const auto& [C, mode] :
       {std::pair<i32, hc::FaceKind>{4, hc::FaceKind::Interior}, {2, hc::FaceKind::Wrap}}) {
    hc::CvPos q;
    q.ix = C;
    q.iy = 3;
    q.p = s.held(C, 3, 1);
    hc::stkPISOCorrVel(k, q, mode);
    const i32 W = mode == hc::FaceKind::Wrap ? NX - 1 : C - 1;
    const double v = b.dir(0).H_VEC(C, 3, 1) +
                     b.dir(0).ApUG(C, 3, 1) * (c.les.FCOR(W, 3, 1) - c.les.FCOR(C, 3, 1));
    EXPECT_DOUBLE_EQ(b.dir(0).Corr_UG(C, 3, 1), v) << C;
    EXPECT_DOUBLE_EQ(c.views.F8.column(2)(C, 3, 1), 2.0 + v) << C;
  }
}

// A block one CV thick in Z: stkPISO forms no H_VECZ (it has none), puts no Z source and leaves
// UGZ alone, while X and Y are corrected.
TEST(StkPISO, OneCVInZTakesNoZTerm) {
  PisoBox b(block(false));
  hc::HcContext& c = b.c;
  hc::StkGridState& s = c.stk;
  ASSERT_EQ(s.g.NZ, 1);
  EXPECT_TRUE(b.dir(2).H_VEC.empty());
  // A diagonally dominant system of PF over the calculated CVs.
  fillHeld(c.les.Ap, s, [](i32, i32, i32) { return 5.0; });
  for (hc::StkArray3<double>* v : {&c.les.Aw, &c.les.Ae, &c.les.As, &c.les.An})
    fillHeld(*v, s, [](i32, i32, i32) { return 1.0; });
  for (int a = 0; a < 2; ++a) {
    fillHeld(b.dir(a).ApUG, s, [](i32, i32, i32) { return 0.3; });
    fillHeld(b.dir(a).Corr_UG, s, [a](i32 ix, i32 iy, i32) { return std::sin(ix + a * iy); });
    for (int d = 0; d < 2; ++d)
      for (auto& A : b.dir(d).A_UG[static_cast<std::size_t>(a)])
        fillHeld(A, s, [](i32, i32, i32) { return 0.25; });
  }
  hc::StkArray3<double> uz = c.views.F8.column(4);
  fillHeld(uz, s, [](i32, i32, i32) { return 7.0; });
  b.kiva(1, 500);
  c.res.CurRefTotRes = c.res.CurRefMaxRes = 1.0;
  c.res.CurRefMaxCor = 1.0;
  hc::stkPISO(c);
  hc::acSetupSolvers(c, 2);
  EXPECT_FALSE(c.err.ErrorFlag);
  const hc::StkArray3<double> w = c.views.F8.column(4);
  for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
    for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) EXPECT_EQ(w(ix, iy, 1), 7.0);
  EXPECT_NE(b.dir(0).Corr_UG(4, 2, 1), std::sin(4.0));
  EXPECT_EQ(c.solve.iPressStage, 2);
}

}  // namespace
