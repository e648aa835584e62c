// The structured correction on the test block: clipping, the cyclic boundary CVs, the
// pressure level and the velocity corrections of PF, the NaN stop; and the face mass fluxes.
#include "core/equation/stkCorr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "core/testing/stkcorrbox.h"

namespace {

using namespace hc;
using stkitertest::CorrBlock;
using stkitertest::fillHeld;
using i32 = std::int32_t;

// 4 x 3 calculated CVs in one Z layer (NX 6, NY 5).
MgStructSpec flat(bool cyclicX) {
  MgStructSpec sp;
  sp.calc = {4, 3, 1};
  sp.cyclic = {cyclicX, false, false};
  return sp;
}

double pattern(i32 ix, i32 iy, i32 iz) {
  return 0.1 * ix + 0.37 * iy * iy - 0.05 * iz;
}

// The solve's steps with the face mass fluxes of the correction counted in place of formed.
struct CountFluxes final : AcSolveSteps {
  int n = 0;
  void stkGMassFlux(HcContext&) override { ++n; }
};

TEST(StkAddCOR, ClipsToTheLimitsAndKeepsTheMeasures) {
  CorrBlock b(flat(false), {"T1"});
  TPhiInfo& t = b.phi(1);
  t.MinValue = -1.0;
  t.MaxValue = 1.5;
  const StkArray3<double> f = b.c.views.F8.column(1);
  fillHeld(f, b.s(), [](i32, i32, i32) { return 1.0; });
  fillHeld(b.c.les.FCOR, b.s(), [](i32, i32, i32) { return 0.25; });
  b.c.les.FCOR(3, 3, 1) = 0.8;   // past MaxValue
  b.c.les.FCOR(4, 2, 1) = -2.5;  // past MinValue
  b.c.les.FCOR(1, 3, 1) = 9.0;   // a boundary CV is not a property CV: no correction, its
                                 // open face then gives it the value of the CV beside it
  b.addCOR(1);
  EXPECT_EQ(f(3, 3, 1), 1.5);
  EXPECT_EQ(f(4, 2, 1), -1.0);
  EXPECT_EQ(f(2, 2, 1), 1.25);
  EXPECT_EQ(f(1, 3, 1), 1.25);
  EXPECT_EQ(b.c.res.CurMaxPHI, 1.5);
  EXPECT_EQ(b.c.res.CurMinPHI, -1.0);
  EXPECT_EQ(b.c.res.CurMaxCor, 2.5);
}

TEST(StkAddCOR, CyclicBoundaryCVsTakeTheWrapFaceValue) {
  CorrBlock b(flat(true), {"T1", "UGX"});
  StkGridState& s = b.s();
  s.cxp(5) = 0.25f;  // unequal factors, so a swap shows
  s.cxe(5) = 0.75f;
  const StkArray3<double> t = b.c.views.F8.column(1), u = b.c.views.F8.column(2);
  fillHeld(t, s, pattern);
  fillHeld(u, s, pattern);
  b.addCOR(1);
  for (i32 iy = 2; iy <= 4; ++iy) {
    const double m = pattern(5, iy, 1) * 0.25 + pattern(2, iy, 1) * 0.75;
    EXPECT_DOUBLE_EQ(t(1, iy, 1), m) << iy;
    EXPECT_DOUBLE_EQ(t(6, iy, 1), m) << iy;
    EXPECT_EQ(t(3, iy, 1), pattern(3, iy, 1));
  }
  // The velocity along the cyclic direction: face 6 is face 2, face 1 stays.
  b.addCOR(2);
  for (i32 iy = 2; iy <= 4; ++iy) {
    EXPECT_EQ(u(6, iy, 1), pattern(2, iy, 1)) << iy;
    EXPECT_EQ(u(1, iy, 1), pattern(1, iy, 1)) << iy;
  }
}

TEST(StkAddCOR, FreePressureLevelMovesP0) {
  for (bool free : {true, false}) {
    CorrBlock b(flat(false), {"UGX", "PF"});
    b.phi(2).Relax = 0.8f;
    b.c.loop.sweep.IsPLevelFree = free;
    b.c.solver.Set.IxpfZERO = 3;
    b.c.solver.Set.IypfZERO = 3;
    b.c.solver.Set.IzpfZERO = 1;
    b.c.cas.P0 = 100.0f;
    CountFluxes fluxes;
    b.c.solve.steps = &fluxes;
    const StkArray3<double> pf = b.c.views.F8.column(2), u = b.c.views.F8.column(1);
    fillHeld(pf, b.s(), pattern);
    fillHeld(u, b.s(), pattern);
    fillHeld(b.c.stkWork.dir[0].ApUG, b.s(), [](i32, i32, i32) { return 3.0; });
    fillHeld(b.c.les.FCOR, b.s(), [](i32, i32, i32) { return 0.5; });
    b.addCOR(2);
    EXPECT_EQ(b.c.cas.P0, free ? 100.5f : 100.0f);
    EXPECT_EQ(pf(3, 3, 1), free ? pattern(3, 3, 1) : pattern(3, 3, 1) + 0.5 * double{0.8f});
    EXPECT_EQ(u(4, 3, 1), pattern(4, 3, 1));  // a uniform correction moves no velocity
    EXPECT_EQ(b.c.res.CurMaxCor, 0.5);
    EXPECT_EQ(fluxes.n, 1);
  }
}

TEST(StkAddCOR, PressureCorrectionMovesTheFaceVelocities) {
  CorrBlock b(flat(true), {"UGX", "UGY", "PF"});
  b.c.cas.IsPISO = true;
  b.c.loop.sweep.IsPLevelFree = false;
  CountFluxes fluxes;
  b.c.solve.steps = &fluxes;
  b.c.cur.PhaseMask = kMapFlow;
  const StkGridState& s = b.s();
  const StkArray3<double> u = b.c.views.F8.column(1), v = b.c.views.F8.column(2);
  const auto fcor = [](i32 ix, i32 iy, i32) { return ix * ix + 10.0 * iy; };
  fillHeld(b.c.les.FCOR, s, fcor);
  fillHeld(b.c.stkWork.dir[0].ApUG, s, [](i32 ix, i32, i32) { return 0.5 * ix; });
  fillHeld(b.c.stkWork.dir[1].ApUG, s, [](i32, i32, i32) { return 2.0; });
  b.addCOR(3);
  const auto& corrX = b.c.stkWork.dir[0].Corr_UG;
  for (i32 iy = 2; iy <= 4; ++iy) {
    // Flag 1 (faces 3..5): the CV below, ix - 1.
    for (i32 ix = 3; ix <= 5; ++ix) {
      const double e = (fcor(ix - 1, iy, 1) - fcor(ix, iy, 1)) * 0.5 * ix;
      EXPECT_EQ(u(ix, iy, 1), e) << ix << "," << iy;
      EXPECT_EQ(corrX(ix, iy, 1), e);
    }
    // Flag 2 (the wrap face 2): CV NX - 1.
    EXPECT_EQ(u(2, iy, 1), (fcor(5, iy, 1) - fcor(2, iy, 1)) * 0.5 * 2) << iy;
  }
  // Y is not cyclic: face 2 lies against the boundary CV (flag 0) and is left alone.
  for (i32 ix = 2; ix <= 5; ++ix) {
    EXPECT_EQ(v(ix, 2, 1), 0.0);
    EXPECT_EQ(b.c.stkWork.dir[1].Corr_UG(ix, 2, 1), -5.0);
    EXPECT_EQ(v(ix, 3, 1), (fcor(ix, 2, 1) - fcor(ix, 3, 1)) * 2.0);
  }
}

TEST(StkAddCOR, NaNCorrectionStopsAfterThePass) {
  CorrBlock b(flat(false), {"UGX", "TG"});
  b.c.loop.iSweep = 3;
  const StkArray3<double> t = b.c.views.F8.column(2);
  fillHeld(b.c.les.FCOR, b.s(), [](i32, i32, i32) { return 1.0; });
  b.c.les.FCOR(3, 2, 1) = std::numeric_limits<double>::quiet_NaN();
  const hctest::Ended e = hctest::run([&] { b.addCOR(2); });
  EXPECT_EQ(e.code, kErrorStopCode);
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_EQ(b.c.err.ErrorText[1], " Correction NAN detected!");
  EXPECT_EQ(b.c.err.ErrorText[2], " PHI=TG");
  EXPECT_EQ(b.c.err.ErrorText[3], "iSWEEP= 3");
  // The NaN is in the field, and the CVs after it were still corrected.
  EXPECT_TRUE(std::isnan(t(3, 2, 1)));
  EXPECT_EQ(t(5, 4, 1), 1.0);
}

// The pressure correction forms the face mass fluxes of the corrected velocities by default
// (density 2, unit faces): faces 3 to 5 of each row carry 2·(FCOR(ix − 1) − FCOR(ix))·ApUGX,
// face 2 against the boundary CV keeps its flux.
TEST(StkAddCOR, PressureCorrectionFormsTheMassFluxes) {
  CorrBlock b(flat(false), {"UGX", "PF"});
  b.c.loop.sweep.IsPLevelFree = false;
  b.c.cur.PhaseMask = kMapFlow;
  const StkGridState& s = b.s();
  b.c.marr.s.RhoG = cf::Array3<float>(b.c.les.IDF, b.c.les.IDL, 2.0f);
  fillHeld(b.c.les.FCOR, s, [](i32 ix, i32 iy, i32) { return ix * ix + 0.5 * iy; });
  fillHeld(b.c.stkWork.dir[0].ApUG, s, [](i32, i32, i32) { return 0.25; });
  cf::Array3<double>& mflow = b.c.stkWork.dir[0].MFlow;
  fillHeld(mflow, s, [](i32, i32, i32) { return 7.0f; });
  b.addCOR(2);
  for (i32 iy = 2; iy <= 4; ++iy) {
    EXPECT_EQ(mflow(2, iy, 1), 7.0f) << iy;
    for (i32 ix = 3; ix <= 5; ++ix)
      EXPECT_FLOAT_EQ(mflow(ix, iy, 1), 2.0f * 0.25f * static_cast<float>(1 - 2 * ix))
          << ix << "," << iy;
  }
}

TEST(StkGMassFlux, FlowFacesOfTheAxesWithVelocities) {
  MgStructSpec sp;
  sp.calc = {3, 2, 2};
  sp.solid = {{3, 2, 2}, {3, 2, 2}};
  CorrBlock b(sp, {"UGX", "UGZ"});
  std::vector<std::tuple<int, i32, i32, i32, int>> calls;
  stkGMassFlux(b.c, [&](const CvPos& q, Axis axis, FaceKind flag) {
    calls.emplace_back(ax(axis) + 1, q.ix, q.iy, q.iz, static_cast<int>(flag));
  });
  // X: 3 x 2 x 2 faces, Z: 3 x 2 x 2; no UGY, so no Y faces.
  ASSERT_EQ(calls.size(), 24u);
  EXPECT_EQ(std::get<0>(calls.front()), 1);
  EXPECT_EQ(std::get<0>(calls.back()), 3);
  int flow = 0;
  for (const auto& k : calls) flow += std::get<4>(k);
  // X: faces 3 and 4 of each row are between calculated CVs (8), less the two beside the
  // structure CV; Z: face 3 of each column (6), less the one above the structure CV.
  EXPECT_EQ(flow, 6 + 5);
}

// ---- the face kernels ------------------------------------------------------------------------

// A line of four calculated CVs along X (cyclic when asked; NX 6) and the arrays the face
// kernels of the correction read and write, held here without a solver context.
struct CorrLine {
  StkGridState s;
  StkLES L;
  StkCoefSet sys;
  StkWorkArrays w;
  AcStkModelArrays m;
  cf::Array3<double> u, vof;
  explicit CorrLine(bool cyclic) : s(mgStructGrid(line(cyclic))) {
    mgHeldSystem(s, L, sys);
    u = vof = mgHeldArray<double>(s);
    StkDirArrays& d = w.dir[0];
    d.ApUG = d.Corr_UG = mgHeldArray<double>(s);
    d.MFlow = mgHeldArray<double>(s, 9.0);
    m.RhoG = mgHeldArray<float>(s, 1.0f);
  }
  static MgStructSpec line(bool cyclic) {
    MgStructSpec sp;
    sp.calc = {4, 1, 1};
    sp.cyclic = {cyclic, false, false};
    return sp;
  }
  CvPos at(i32 ix) const { return {ix, 1, 1, s.held(ix, 1, 1)}; }
  MassFluxKit massKit(const FaceDensity& dens) {
    return massFluxKit(Axis::X, s, w, m, raw(u), dens);
  }
  CorrVelKit corrKit(bool piso) { return corrVelKit(Axis::X, s, L, w, raw(u), piso); }
  double mflow(i32 ix) const { return w.dir[0].MFlow(ix, 1, 1); }
};

// The face mass flux of the face at 4 (unit area, equal widths) by face density: the upwind
// one (a NaN velocity gives no flux), the interpolated one, the one of the volume fraction; a
// cut face keeps its value.
TEST(StkMassFlux, FaceDensities) {
  struct Case {
    const char* name;
    bool upwind, fromVOF;
    double u;
    int mode;
    float mflow;
  };
  const Case cases[] = {
      {"upwind, NaN velocity", true, false, std::nan(""), 1, 0.0f},
      {"upwind, u < 0 takes H", true, false, -0.5, 1, -0.5f * 4.0f},
      {"interpolated", false, false, -0.5, 1, -0.5f * 3.0f},
      // α 0.5 on the face: ρ = 1000·0.5 + 2·0.5
      {"volume fraction", false, true, 2.0, 1, 2.0f * 501.0f},
      {"cut face", false, false, -0.5, 0, 9.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CorrLine b(false);
    b.m.RhoG(3, 1, 1) = 2.0f;
    b.m.RhoG(4, 1, 1) = 4.0f;
    b.vof(3, 1, 1) = 0.25;
    b.vof(4, 1, 1) = 0.75;
    b.u(4, 1, 1) = k.u;
    FaceDensity dens;
    dens.upwind = k.upwind;
    dens.vof = k.fromVOF ? raw(b.vof) : nullptr;
    dens.DensFLU = 1000.0f;
    dens.DensGAS = 2.0f;
    massFluxFace(b.massKit(dens), b.at(4), static_cast<FaceKind>(k.mode));
    EXPECT_FLOAT_EQ(b.mflow(4), k.mflow);
    EXPECT_EQ(b.mflow(5), 9.0f);
  }
}

// The wrap face of a cyclic line (mode 2 at CV 2, the low CV 5 = N-1) gives its flux to face 2
// and to face N, and the velocity of face 2 to index N.
TEST(StkMassFlux, WrapFaceWritesIndexN) {
  CorrLine b(true);
  b.m.RhoG(5, 1, 1) = 2.0f;
  b.m.RhoG(2, 1, 1) = 4.0f;
  b.u(2, 1, 1) = 0.5;
  massFluxFace(b.massKit({}), b.at(2), FaceKind::Wrap);
  EXPECT_FLOAT_EQ(b.mflow(2), 0.5f * 3.0f);
  EXPECT_FLOAT_EQ(b.mflow(6), 0.5f * 3.0f);
  EXPECT_EQ(b.u(6, 1, 1), 0.5);
  EXPECT_EQ(b.mflow(3), 9.0f);
}

// The velocity correction of a face: code 1 uses FCOR of the CV before, code 2 (the wrap face)
// that of CV NX − 1; with PISO the correction is kept; code 0 changes nothing.
TEST(StkCorrVelFace, CodesOfTheFace) {
  for (const bool piso : {false, true}) {
    SCOPED_TRACE(piso ? "PISO" : "SIMPLE");
    CorrLine b(true);
    StkDirArrays& d = b.w.dir[0];
    for (i32 ix = 1; ix <= 6; ++ix) {
      b.L.FCOR(ix, 1, 1) = ix * ix;
      d.ApUG(ix, 1, 1) = 0.5;
      b.u(ix, 1, 1) = 1.0;
    }
    const CorrVelKit k = b.corrKit(piso);
    corrVelFace(k, b.at(4), FaceKind::Interior);
    EXPECT_DOUBLE_EQ(b.u(4, 1, 1), 1.0 + (9.0 - 16.0) * 0.5);
    corrVelFace(k, b.at(2), FaceKind::Wrap);
    EXPECT_DOUBLE_EQ(b.u(2, 1, 1), 1.0 + (25.0 - 4.0) * 0.5);
    EXPECT_DOUBLE_EQ(d.Corr_UG(2, 1, 1), piso ? (25.0 - 4.0) * 0.5 : 0.0);
    corrVelFace(k, b.at(3), FaceKind::Cut);
    EXPECT_DOUBLE_EQ(b.u(3, 1, 1), 1.0);
  }
  // PISO without the kept corrections allocated corrects the velocity alone.
  CorrLine b(false);
  b.w.dir[0].Corr_UG.release();
  b.L.FCOR(3, 1, 1) = 2.0;
  b.w.dir[0].ApUG(4, 1, 1) = 0.5;
  corrVelFace(b.corrKit(true), b.at(4), FaceKind::Interior);
  EXPECT_DOUBLE_EQ(b.u(4, 1, 1), 1.0);
}

}  // namespace
