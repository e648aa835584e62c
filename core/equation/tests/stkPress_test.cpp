// The pressure-correction equation on minigrid blocks: the face table (density models,
// compressible and free-surface forms, porous faces, cut faces), the cyclic wrap face, faces cut
// by a structure CV (also at a cyclic seam), a solved correction that balances every CV, the
// mass change with the level shift of a closed compressible box under both time schemes, the
// end step's measures and the INFO trace.
#include "core/equation/stkPress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkCorr.h"
#include "core/equation/stkFlux.h"
#include "core/testing/stkasmbox.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using asmtest::AsmBox;
using i32 = std::int32_t;

// A block whose variables are PF, UGX, UGY (flow phase), PF current, the pass armed as
// stkPrepareFVE arms it.
struct PressBox : AsmBox {
  explicit PressBox(const MgStructSpec& spec) : AsmBox(spec, {"PF", "UGX", "UGY"}) {
    AcPhiIndex& x = c.cas.PhiIdx;
    x.IPF = 1;
    x.IUGX = 2;
    x.IUGY = 3;
    for (i32 i = 1; i <= 3; ++i) var(i).Phase = 4;
    var(2).Ppoint = 1;
    var(3).Ppoint = 2;
    current(1);
    const StkPhaseOf ph = stkPhaseOf(4);
    c.cur.PhaseMask = ph.mask;
    c.stkAsm.PhaseMode = ph.mode;
  }
  StkDirArrays& dir(int d) { return c.stkWork.dir[static_cast<std::size_t>(d)]; }
  // The same value at every held CV.
  template <class T>
  static void fill(cf::Array3<T>& a, T v) {
    std::fill(a.span().begin(), a.span().end(), v);
  }
};

// ---- the face table ---------------------------------------------------------------------------

// A line of four calculated CVs along X and the arrays the face kernel reads and writes, held
// here without a solver context; kit() is the kit of X over them.
struct FaceLine {
  StkGridState s = mgStructGrid([] {
    MgStructSpec spec;
    spec.calc = {4, 1, 1};
    return spec;
  }());
  StkLES L;
  StkCoefSet sys;
  StkWorkArrays w;
  AcStkModelArrays m;
  cf::Array3<double> u = mgHeldArray<double>(s);
  FaceLine() {
    mgHeldSystem(s, L, sys);
    w.MassCV = mgHeldArray<double>(s);
    w.dir[0].ApUG = mgHeldArray<double>(s);
    w.dir[0].MFlow = mgHeldArray<double>(s);
    m.RhoG = mgHeldArray<float>(s, 1.0f);
    m.Porous = mgHeldArray<float>(s, 1.0f);
    m.stAUX = stkTable4<float>(L.IDF, L.IDL, 1);
  }
  TResidual res;
  PressKit kit(const PressSettings& set) {
    return pressKit(Axis::X, s, stkSystemOf(L, res), w, m, raw(u), set);
  }
  CvPos at(i32 ix) const { return {ix, 1, 1, s.held(ix, 1, 1)}; }
};

// One face along X between L = 3 and H = 4 (unit area, ApUGX 0.25, mass flux 1.5, ρ 2 and 4):
// the coefficients of both sides, the fluxes into Rp and MassCV and the references, by density
// model, compressibility (dρ/dp 0.125 at L, 0.375 at H), free surface, porosity and mode.
TEST(StkPressFace, TableOfFaces) {
  struct Case {
    const char* name;
    int mode;
    i32 RhoFaceModel;
    bool compressible, gala;
    double u;
    float porousH;
    double aL, aH, rpL, rpH;  // Aw(H) and Ap(L), Ae(L) and Ap(H); Rp of both
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"interpolated density", 1, 2, false, false, 1.0, 1.0f, 0.75, 0.75, -1.5, 1.5},
      {"upwind, u = 0 takes L", 1, 1, false, false, 0.0, 1.0f, 0.5, 0.5, -1.5, 1.5},
      {"upwind, u < 0 takes H", 1, 1, false, false, -1.0, 1.0f, 1.0, 1.0, -1.5, 1.5},
      {"compressible, u > 0", 1, 2, true, false, 2.0, 1.0f, 0.5 + 0.125 * 2.0, 0.5, -1.5, 1.5},
      {"compressible, u < 0", 1, 2, true, false, -2.0, 1.0f, 1.0, 1.0 + 0.375 * 2.0, -1.5, 1.5},
      {"compressible, NaN u", 1, 2, true, false, nan, 1.0f, 1.0, 1.0, -1.5, 1.5},
      {"porous H halves the face", 1, 2, false, false, 1.0, 0.5f, 0.375, 0.375, -1.5, 1.5},
      {"free surface: volume flux", 1, 2, false, true, 2.0, 1.0f, 0.25, 0.25, -2.0, 2.0},
      {"cut face", 0, 2, false, false, 1.0, 1.0f, 0.0, 0.0, 0.0, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FaceLine b;
    PressSettings set;
    set.RhoFaceModel = k.RhoFaceModel;
    set.compressible = k.compressible;
    set.gala = k.gala;
    b.m.RhoG(3, 1, 1) = 2.0f;
    b.m.RhoG(4, 1, 1) = 4.0f;
    b.m.Porous(4, 1, 1) = k.porousH;
    b.m.stAUX.view().column(1)(3, 1, 1) = 0.125f;
    b.m.stAUX.view().column(1)(4, 1, 1) = 0.375f;
    b.w.dir[0].ApUG(4, 1, 1) = 0.25;
    b.w.dir[0].MFlow(4, 1, 1) = 1.5f;
    b.u(4, 1, 1) = k.u;
    b.sys.Aw(4, 1, 1) = b.sys.Ae(3, 1, 1) = 9.0;  // a cut face clears them
    TResidual r;
    pressFace(b.kit(set), b.at(4), static_cast<FaceKind>(k.mode), r);
    const StkCoefSet& A = b.sys;
    EXPECT_DOUBLE_EQ(A.Aw(4, 1, 1), k.aL);
    EXPECT_DOUBLE_EQ(A.Ap(3, 1, 1), k.aL);
    EXPECT_DOUBLE_EQ(A.Ae(3, 1, 1), k.aH);
    EXPECT_DOUBLE_EQ(A.Ap(4, 1, 1), k.aH);
    EXPECT_DOUBLE_EQ(A.Rp(3, 1, 1), k.rpL);
    EXPECT_DOUBLE_EQ(A.Rp(4, 1, 1), k.rpH);
    const double m = k.mode == 0 ? 0.0 : 1.5;
    EXPECT_DOUBLE_EQ(b.w.MassCV(3, 1, 1), -m);
    EXPECT_DOUBLE_EQ(b.w.MassCV(4, 1, 1), m);
    EXPECT_DOUBLE_EQ(r.CurRefTotRes, std::abs(k.rpH));
    EXPECT_DOUBLE_EQ(r.RefMassBal, m);
    EXPECT_DOUBLE_EQ(r.RefVolBal, k.gala ? std::abs(k.rpH) : 0.0);
  }
}

// Cyclic X with four calculated CVs (N = 6): the wrap face couples CV 5 = N-1 with CV 2 like an
// interior face, with the data of index 2; the boundary CVs get nothing; the fluxes balance.
TEST(StkPreparePressFVE, CyclicWrapFaceCouplesNMinus1AndTwo) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  spec.cyclic = {true, false, false};
  PressBox b(spec);
  HcContext& c = b.c;
  ASSERT_EQ(c.stk.g.NX, 6);
  const double m[7] = {0, 0, 0.5, 1.0, -2.0, 4.0, 0};  // MFlowX at faces 2..5
  for (i32 i = 2; i <= 5; ++i) {
    b.dir(0).MFlow(i, 1, 1) = static_cast<float>(m[i]);
    b.dir(0).ApUG(i, 1, 1) = 0.125 * i;
  }
  stkPrepareFVE(c);
  const StkLES& L = c.les;
  EXPECT_DOUBLE_EQ(L.Aw(2, 1, 1), 0.25);  // ρ 1 · ApUGX(2) · area 1
  EXPECT_DOUBLE_EQ(L.Ae(5, 1, 1), 0.25);
  EXPECT_DOUBLE_EQ(L.Aw(3, 1, 1), 0.375);
  EXPECT_DOUBLE_EQ(L.Ae(2, 1, 1), 0.375);
  EXPECT_DOUBLE_EQ(L.Aw(5, 1, 1), 0.625);
  EXPECT_DOUBLE_EQ(L.Ae(4, 1, 1), 0.625);
  EXPECT_EQ(L.Ae(1, 1, 1), 0.0);
  EXPECT_EQ(L.Aw(6, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(L.Ap(2, 1, 1), 0.25 + 0.375);
  EXPECT_DOUBLE_EQ(L.Ap(5, 1, 1), 0.625 + 0.25);
  for (i32 i = 2; i <= 5; ++i) {
    const double out = i == 5 ? m[2] : m[i + 1];
    EXPECT_DOUBLE_EQ(L.Rp(i, 1, 1), m[i] - out) << i;
    EXPECT_DOUBLE_EQ(c.stkWork.MassCV(i, 1, 1), m[i] - out) << i;
  }
  EXPECT_DOUBLE_EQ(c.res.CurSumRes, 0.0);
  EXPECT_DOUBLE_EQ(c.res.CurMaxRes, 6.0);  // CV 4: -2 - 4
  EXPECT_DOUBLE_EQ(c.res.RefMassBal, 7.5);
}

// A structure CV cuts its faces: their coefficients are 0, no flux reaches Rp, and the CV
// leaves with Ap 1e40 and Rp 0. At a cyclic seam cut by a structure CV 2 the faces between the
// flow CVs 3, 4, 5 keep their coefficients (the seam is reported a second time at CV 5).
TEST(StkPreparePressFVE, StructureCVCutsItsFaces) {
  {
    SCOPED_TRACE("line with a structure CV 4");
    MgStructSpec spec;
    spec.calc = {5, 1, 1};
    spec.solid = {{4, 1, 1}, {4, 1, 1}};
    PressBox b(spec);
    HcContext& c = b.c;
    PressBox::fill(b.dir(0).ApUG, 1.0);
    PressBox::fill(b.dir(0).MFlow, 2.0);
    stkPrepareFVE(c);
    const StkLES& L = c.les;
    EXPECT_EQ(L.Aw(4, 1, 1), 0.0);
    EXPECT_EQ(L.Ae(3, 1, 1), 0.0);
    EXPECT_EQ(L.Aw(5, 1, 1), 0.0);
    EXPECT_EQ(L.Ae(4, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(L.Aw(3, 1, 1), 1.0);
    EXPECT_EQ(L.Ap(4, 1, 1), 1e40);
    EXPECT_EQ(L.Rp(4, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(L.Rp(3, 1, 1), 2.0);   // in through face 3 only
    EXPECT_DOUBLE_EQ(L.Rp(5, 1, 1), -2.0);  // out through face 6 only
    EXPECT_DOUBLE_EQ(L.Ap(3, 1, 1), 1.0);
  }
  {
    SCOPED_TRACE("cyclic seam cut by a structure CV 2");
    MgStructSpec spec;
    spec.calc = {4, 1, 1};
    spec.cyclic = {true, false, false};
    spec.solid = {{2, 1, 1}, {2, 1, 1}};
    PressBox b(spec);
    HcContext& c = b.c;
    PressBox::fill(b.dir(0).ApUG, 0.5);
    stkPrepareFVE(c);
    const StkLES& L = c.les;
    EXPECT_DOUBLE_EQ(L.Aw(5, 1, 1), 0.5);
    EXPECT_DOUBLE_EQ(L.Ae(4, 1, 1), 0.5);
    EXPECT_DOUBLE_EQ(L.Aw(4, 1, 1), 0.5);
    EXPECT_EQ(L.Ae(5, 1, 1), 0.0);
    EXPECT_EQ(L.Aw(2, 1, 1), 0.0);
    EXPECT_EQ(L.Aw(3, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(L.Ap(5, 1, 1), 0.5);
    EXPECT_DOUBLE_EQ(L.Ap(4, 1, 1), 1.0);
  }
}

// ---- the projection ----------------------------------------------------------------------------

// A closed block, cyclic along X, with a structure CV, porous CVs and a varying density, and a
// velocity field that does not conserve mass: the correction solved from the assembled equation
// (KIVA, one CV held), added to PF and the face velocities, leaves face mass fluxes that balance
// in every CV, so the equation assembled again has no residual.
TEST(StkPreparePressFVE, SolvedCorrectionBalancesEveryCV) {
  MgStructSpec spec;
  spec.calc = {5, 4, 1};
  spec.width = {0.5f, 0.25f, 1.0f};
  spec.cyclic = {true, false, false};
  spec.solid = {{4, 3, 1}, {4, 3, 1}};
  PressBox b(spec);
  HcContext& c = b.c;
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const auto flow = [&](i32 ix, i32 iy) { return (s.mapcv(ix, iy, 1) & kMapFlow) != 0; };
  for (i32 iy = 1; iy <= s.g.NY; ++iy)
    for (i32 ix = 1; ix <= s.g.NX; ++ix) {
      m.RhoG(ix, iy, 1) = 1.0f + 0.1f * static_cast<float>(ix) + 0.05f * static_cast<float>(iy);
      m.Porous(ix, iy, 1) = ix == 3 ? 0.6f : 1.0f;
      b.dir(0).ApUG(ix, iy, 1) = 0.3 + 0.01 * ix;
      b.dir(1).ApUG(ix, iy, 1) = 0.2 + 0.02 * iy;
      // Velocities on the faces between flow CVs only (the others stay 0).
      const i32 xlow = ix == 2 ? s.g.NX - 1 : ix - 1;
      if (flow(ix, iy) && ix <= s.g.NX - 1 && flow(xlow, iy))
        b.phi(2, ix, iy) = std::sin(1.0 + ix * 0.7 + iy * 1.3);
      if (flow(ix, iy) && iy >= 3 && flow(ix, iy - 1)) b.phi(3, ix, iy) = std::cos(ix * iy * 0.4);
    }
  stkGMassFlux(c);
  stkPrepareFVE(c);
  const double before = c.res.CurMaxRes;
  ASSERT_GT(before, 0.1);
  b.hold(2, 2);
  b.solveAndCorrect(1);
  stkAddCOR(c);
  stkPrepareFVE(c);
  EXPECT_LT(c.res.CurMaxRes, 1e-6 * before);
  EXPECT_LT(std::abs(c.res.CurSumRes), 1e-6 * before);
}

// ---- mass change and the level shift ------------------------------------------------------------

// A closed 3 × 3 box of compressible flow (dρ/dp 1e-3 from the material, ApUG 0, so Ap holds
// the compressibility term alone) whose density changed: each CV's Rp and MassCV get the mass
// change, Ap gets ψ·V/Δt under either scheme, and with a free pressure level the shift of P0
// leaves ΣRp = 0 under the one- and the three-level scheme; a steady run has neither. With the
// free surface MassCV still gets the mass change, but Rp (volume fluxes) and Ap do not.
TEST(StkPreparePressFVE, ClosedCompressibleBoxBalancesAfterTheLevelShift) {
  struct Case {
    const char* name;
    bool steady;
    i32 scheme;
    float C1, C2;
    bool gala = false;
  };
  const float r = 0.5f;  // previous step / current step
  const Case cases[] = {
      {"one level", false, 1, 1.0f, 0.0f},
      {"three levels", false, 2, (1 + r) / r, 1 / (r * (1 + r))},
      {"steady", true, 1, 1.0f, 0.0f},
      {"free surface: the mass change stays out of Rp", false, 1, 1.0f, 0.0f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MgStructSpec spec;
    spec.calc = {3, 3, 1};
    spec.width = {0.5f, 0.25f, 2.0f};
    PressBox b(spec);
    HcContext& c = b.c;
    b.property("BetaP", 1e-3f);
    c.cas.IsCompressible = true;
    c.model.IsGALA = k.gala;
    c.cas.Main.isSteady = k.steady;
    c.cas.P0 = 100.0f;
    c.model.TemporalSheme = static_cast<TimeScheme>(k.scheme);
    c.solver.A = k.C1;
    c.solver.B = k.C2;
    c.solver.AmB = k.C1 - k.C2;
    c.tgrid.dTime = 0.1;
    AcStkModelArrays& m = c.marr.s;
    const StkGridState& s = c.stk;
    for (i32 iy = 2; iy <= 4; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix) {
        m.RhoGold(ix, iy, 1) = 1.0f + 0.01f * static_cast<float>(ix + 3 * iy);
        m.RhoGold_2(ix, iy, 1) = 1.0f + 0.02f * static_cast<float>(ix * iy);
        m.Porous(ix, iy, 1) = m.PorousOld(ix, iy, 1) = m.PorousOld_2(ix, iy, 1) =
            ix == 3 ? 0.5f : 1.0f;
        b.dir(0).MFlow(ix, iy, 1) = 0.1f * static_cast<float>(ix - iy);
        b.dir(1).MFlow(ix, iy, 1) = 0.05f * static_cast<float>(ix + iy);
      }
    stkPrepareFVE(c);
    const StkLES& L = c.les;
    // The centre CV: its faces' fluxes and the mass change formed as the scheme says.
    const float por = 0.5f, rho0 = 1.0f * por;
    const float t1 = m.RhoGold(3, 3, 1) * por - rho0;
    const float t2 = m.RhoGold_2(3, 3, 1) * por - rho0;
    const float t = k.scheme == 2 ? t1 * k.C1 - t2 * k.C2 : t1;
    const double cv = double{s.volume(3, 3, 1)} / 0.1;
    const double D = k.steady ? 0.0 : t * cv;
    const auto mf = [&](int d, i32 ix, i32 iy) { return double{b.dir(d).MFlow(ix, iy, 1)}; };
    const double flux = mf(0, 3, 3) - mf(0, 4, 3) + mf(1, 3, 3) - mf(1, 3, 4);
    EXPECT_DOUBLE_EQ(c.stkWork.MassCV(3, 3, 1), flux + D);
    EXPECT_DOUBLE_EQ(L.Ap(3, 3, 1), k.steady || k.gala ? 0.0 : double{1e-3f} * cv * por);
    // The shift: ΣRp (taken before it) over Σ C0·ψ·Porous·V/Δt.
    double S2 = 0, sum = 0, ref = 0;
    for (i32 iy = 2; iy <= 4; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix) {
        S2 += double{k.C1 - k.C2} * 1e-3f * m.Porous(ix, iy, 1) * s.volume(ix, iy, 1) / 0.1;
        sum += L.Rp(ix, iy, 1);
        ref += std::abs(L.Rp(ix, iy, 1));
      }
    if (k.steady || k.gala) {
      EXPECT_EQ(c.cas.P0, 100.0f);
      // No velocity, so no volume flux: with the free surface Rp stays 0.
      EXPECT_TRUE(!k.gala || ref == 0.0);
      EXPECT_NEAR(sum, 0.0, 1e-15);
      continue;
    }
    EXPECT_GT(std::abs(c.res.CurSumRes), 1e-3);
    EXPECT_NEAR(sum, 0.0, 1e-12 * ref);
    EXPECT_FLOAT_EQ(c.cas.P0, static_cast<float>(100.0 + c.res.CurSumRes / S2));
  }
}

// ---- the end step -----------------------------------------------------------------------------

// The measures over the pressure domain: the largest residual (the first CV of a tie), the
// sums, the mass and volume balances and the largest |PF|; empty and structure CVs are set
// apart; the largest-residual CV goes to the residual record.
TEST(StkPressCoefRes, MeasuresOverThePressureDomain) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.solid = {{4, 3, 1}, {4, 3, 1}};
  spec.empty = {{2, 3, 1}, {2, 3, 1}};
  PressBox b(spec);
  HcContext& c = b.c;
  c.model.IsGALA = true;
  // (2, 3) is empty and (4, 3) structure; (3, 3) ties with (3, 2).
  const double rp[2][3] = {{1.0, -3.0, 2.0}, {7.0, 3.0, 50.0}};
  for (i32 iy = 2; iy <= 3; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix) {
      c.les.Rp(ix, iy, 1) = rp[iy - 2][ix - 2];
      c.les.Ap(ix, iy, 1) = 1.0;
      c.stkWork.MassCV(ix, iy, 1) = 0.25 * ix;
      b.phi(1, ix, iy) = iy == 3 && ix != 3 ? -99.0 : -0.5 * ix * iy;
    }
  // The CV of the largest residual goes into the variable's debug record.
  c.marr.s.StkFVEDebug.assign(static_cast<std::size_t>(c.cas.PhiINFO.size()), {});
  stkPressCoefRes(c);
  const StkFVEDebugRec& kept =
      c.marr.s.StkFVEDebug.at(static_cast<std::size_t>(c.solve.iCurPHI - 1));
  const TResidual& r = c.res;
  for (const i32 ix : {2, 4}) {
    EXPECT_EQ(c.les.Ap(ix, 3, 1), 1e40) << ix;
    EXPECT_EQ(c.les.Rp(ix, 3, 1), 0.0) << ix;
  }
  EXPECT_EQ(c.les.Ap(3, 3, 1), 1.0);
  EXPECT_DOUBLE_EQ(r.CurMaxRes, 3.0);
  EXPECT_EQ((std::vector<i32>{kept.ix, kept.iy, kept.iz}), (std::vector<i32>{3, 2, 1}));
  EXPECT_EQ(kept.RP, c.les.Rp(3, 2, 1));
  EXPECT_EQ(kept.AP, 1.0);
  EXPECT_DOUBLE_EQ(r.CurSumRes, 1.0 - 3.0 + 2.0 + 3.0);
  EXPECT_DOUBLE_EQ(r.CurTotRes, 1.0 + 3.0 + 2.0 + 3.0);
  EXPECT_DOUBLE_EQ(r.SumVolBal, r.CurSumRes);
  EXPECT_DOUBLE_EQ(r.SumMassBal, 0.25 * (2 + 3 + 4 + 3));
  EXPECT_DOUBLE_EQ(r.CurRefMaxCor, 0.5 * 3 * 3);
}

// ---- the trace --------------------------------------------------------------------------------

// The INFO trace CV (3, 1, 1) of a line writes four lines for each face it is a side of: first
// as the high side of the face at 3, then as the low side of the face at 4.
TEST(StkPreparePressFVE, TraceOfTheInfoCV) {
  kvtest::TempDir dir;
  MgStructSpec spec;
  spec.calc = {3, 1, 1};
  PressBox b(spec);
  HcContext& c = b.c;
  for (const char* key : {"INFO.IX", "INFO.IY", "INFO.IZ"}) c.cas.SpeDat.i.names.emplace_back(key);
  c.cas.SpeDat.i.values = {3, 1, 1};
  b.dir(0).MFlow(3, 1, 1) = 1.5f;
  b.dir(0).MFlow(4, 1, 1) = -0.25f;
  ASSERT_EQ(acOpenUnit(c.units, kLuListing, dir.root() + "p.lst"), 1);
  stkPrepareFVE(c);
  acCloseUnit(c.units, kLuListing);
  EXPECT_EQ(hctest::readlines(dir.root() + "p.lst"),
            (std::vector<std::string>{
                "PresssZZ(iPOS): (iPOS,IX,IY,IZ)......=    3    3    1    1",
                "   RP(before).........................=  0.00000    ",
                "   PR(add)............................=  1.50000    ",
                "   PR(new)............................=  1.50000    ",
                "PresssZZ(iNEG): (iNEG,IX,IY,IZ)......=    3    4    1    1",
                "   RP(before).........................=  1.50000    ",
                "   PR(add)............................= 0.250000    ",
                "   PR(new)............................=  1.75000    ",
            }));
}

}  // namespace
