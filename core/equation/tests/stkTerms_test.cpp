// The terms of the structured equations, each alone on a test-grid block against hand values:
// the face rule every grid kind shares, the face coefficients of a CV-centred variable, the
// time terms (each PhaseMode, the staggered split), the row terms (outside, tied, pinned,
// relaxed) and the families' dispatch. Each term adds into the system value of the block's
// current phase with the kit it is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/case/acScheme.h"
#include "core/equation/acBCTerm.h"
#include "core/equation/acFaceRule.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkFlux.h"
#include "core/equation/stkHeat.h"
#include "core/equation/stkSrc.h"
#include "core/equation/stkSystem.h"
#include "core/testing/stkasmbox.h"

namespace {

using namespace hc;
using asmtest::AsmBox;
using i32 = std::int32_t;

}  // namespace

// ---- the face rule, one face of any grid ----------------------------------------------------

struct FaceRow {
  double F;
  i32 code;
  double aBup, aAup;  // matrix coefficients with IsUPCoefFVE
  double aB, aA;      // without
  double rB, rA, J;
};

// D 3, gradients 1.05 (A) and 4 (B), compared values differing by 0.8 over the distance 0.4,
// exponential weight 0.3, limiter weights 0.5 (F >= 0) and 0.6 (F < 0); BetaFVES 0.1 (single
// precision, 0.10000000149). The
// ratio r is 0.05 for F = 2 and 3 for F = -2. Code 2: A = (1 - (2/3)/10)^5 = 0.7082456;
// code 7: A = (2/3)/(e^(2/3) - 1) = 0.7034322, J = (F·0.42 + (0.42 - 1.6)·3e)·(0.3 - (1 - e)/Pe)
// with e the same quotient of Pe = F/3. Limited codes: K = 0.5·2·ψ = ψ off rB and rA.
TEST(AcFaceRule, NineCodesOnOneFace) {
  const std::vector<FaceRow> rows = {
      {2, 1, 5, 3, 5, 3, 5, 3, 0},
      {2, 2, 5, 3, 4.12473679012346, 2.12473679012346, 4.12473679012346, 2.12473679012346, 0},
      {2, 3, 5, 3, 5, 3, 4.2375, 2.2375, 0},                      // QUICK ψ 0.7625
      {2, 4, 5, 3, 5, 3, 4.9, 2.9, 0},                            // SUPERBEE ψ 0.1
      {2, 5, 5, 3, 5, 3, 4.9, 2.9, 0},                            // MUSCL ψ 0.1
      {2, 6, 5, 3, 5, 3, 4.52380953090531, 2.52380953090531, 0},  // GAMMA ψ 0.476
      {2, 7, 5, 3, 4.11029667961944, 2.11029667961944, 4.11029667961944, 2.11029667961944,
       0.239026978933718},
      {2, 8, 5, 3, 5, 3, 4.49761905436005, 2.49761905436005, 0},  // BoundCD ψ 0.502
      {2, 9, 5, 3, 5, 3, 4, 2, 0},                                // TrueCD ψ 1
      {-2, 1, 3, 5, 3, 5, 3, 5, 0},
      {-2, 2, 3, 5, 2.12473679012346, 4.12473679012346, 2.12473679012346, 4.12473679012346, 0},
      {-2, 3, 3, 5, 3, 5, 1.72, 3.72, 0},  // QUICK ψ 1.28
      {-2, 4, 3, 5, 3, 5, 1, 3, 0},        // SUPERBEE ψ 2
      {-2, 5, 3, 5, 3, 5, 1.4, 3.4, 0},    // MUSCL ψ 1.6
      {-2, 6, 3, 5, 3, 5, 2.2, 4.2, 0},    // GAMMA ψ 0.8
      {-2, 7, 3, 5, 2.11029667961944, 4.11029667961944, 2.11029667961944, 4.11029667961944,
       1.45183234667793},
      {-2, 8, 3, 5, 3, 5, 2.2, 4.2, 0},
      {-2, 9, 3, 5, 3, 5, 2.2, 4.2, 0},
  };
  AcFaceData d;
  d.gA = 1.05;
  d.gB = 4.0;
  d.delta = 0.8;
  d.dist = 0.4;
  d.w = 0.3;
  d.qPos = 0.5;
  d.qNeg = 0.6;
  for (const FaceRow& r : rows)
    for (const bool up : {true, false}) {
      const AcFaceCoefs f = acFaceRule(r.code, up, 0.1f, r.F, 3.0, d);
      const std::string at = "F " + std::to_string(r.F) + " code " + std::to_string(r.code) +
                             (up ? " upwind matrix" : " scheme matrix");
      EXPECT_NEAR(f.aB, up ? r.aBup : r.aB, 1e-12) << at;
      EXPECT_NEAR(f.aA, up ? r.aAup : r.aA, 1e-12) << at;
      EXPECT_NEAR(f.rB, r.rB, 1e-12) << at;
      EXPECT_NEAR(f.rA, r.rA, 1e-12) << at;
      EXPECT_NEAR(f.J, r.J, 1e-12) << at;
    }
}

// |F| < 1e-30: every coefficient of codes 1, 2 and 7 is D, whatever the matrix choice.
TEST(AcFaceRule, NoFluxGivesTheConductance) {
  for (const i32 code : {1, 2, 7})
    for (const double F : {0.0, 9e-31, -9e-31})
      for (const bool up : {true, false}) {
        const AcFaceCoefs f = acFaceRule(code, up, 0.1f, F, 2.5, AcFaceData{});
        EXPECT_EQ(f.aB, 2.5) << code << " " << F;
        EXPECT_EQ(f.aA, 2.5) << code << " " << F;
        EXPECT_EQ(f.rB, 2.5) << code << " " << F;
        EXPECT_EQ(f.rA, 2.5) << code << " " << F;
      }
}

// Equal values on both sides (|δ| < 1e-10) give r = 0: ψ is 0.75 for QUICK, 0 for SUPERBEE,
// MUSCL, GAMMA and BoundCD, 1 for TrueCD; F 4, D 1, so rB = 5 - 2ψ, rA = 1 - 2ψ.
TEST(AcFaceRule, EqualValuesGiveTheLimiterAtZero) {
  const std::vector<std::pair<i32, double>> psi = {{3, 0.75}, {4, 0.0}, {5, 0.0},
                                                   {6, 0.0},  {8, 0.0}, {9, 1.0}};
  AcFaceData d;
  d.gA = 7.0;  // the gradient does not count
  d.gB = -3.0;
  d.dist = 1.0;
  for (const double delta : {0.0, 9e-11, -9e-11}) {
    d.delta = delta;
    for (const auto& [code, p] : psi) {
      const AcFaceCoefs f = acFaceRule(code, true, 0.1f, 4.0, 1.0, d);
      EXPECT_DOUBLE_EQ(f.rB, 5.0 - 2.0 * p) << code;
      EXPECT_DOUBLE_EQ(f.rA, 1.0 - 2.0 * p) << code;
      EXPECT_EQ(f.aB, 5.0) << code;
      EXPECT_EQ(f.aA, 1.0) << code;
    }
  }
}

// The upwind coefficient of side A on a limited face: D + max(−F, 0), or, on the structured
// cell-centred faces, the high side's less the flux. They differ by rounding alone: with D
// 1e-20 and F 1 the second loses D.
TEST(AcFaceRule, UpwindCoefficientOfTheLowSide) {
  const AcFaceData d;
  const AcFaceCoefs own = acFaceRule(FVES_TrueCD, true, 0.1f, 1.0, 1e-20, d);
  const AcFaceCoefs fromB = acFaceRule<AcUpwindA::FromB>(FVES_TrueCD, true, 0.1f, 1.0, 1e-20, d);
  EXPECT_EQ(own.aB, 1.0);
  EXPECT_EQ(fromB.aB, 1.0);
  EXPECT_EQ(own.aA, 1e-20);
  EXPECT_EQ(fromB.aA, 0.0);
  // With F < 0 both are D − F.
  const AcFaceCoefs n1 = acFaceRule(FVES_TrueCD, true, 0.1f, -3.0, 0.5, d);
  const AcFaceCoefs n2 = acFaceRule<AcUpwindA::FromB>(FVES_TrueCD, true, 0.1f, -3.0, 0.5, d);
  EXPECT_EQ(n1.aA, 3.5);
  EXPECT_EQ(n2.aA, 3.5);
  EXPECT_EQ(n1.aB, 0.5);
}

// ---- the face coefficients of a CV-centred variable -------------------------------------------

// One X face between b = (3, 1) and a = (4, 1) of a 4 x 1 block with the given flux F,
// conductance D, values, scheme and centre weight cxp(b).
struct Face {
  AsmBox b;
  explicit Face(i32 scheme, double F, double D, double phiB, double phiA, float w = 0.5f)
      : b(spec(), {"T"}) {
    TPhiInfo& p = b.var(1);
    p.LConv = true;
    p.FVESheme = scheme;
    b.current(1);
    b.c.stkAsm.Scheme = scheme;
    b.c.stk.cxp(3) = w;
    b.c.stk.cxe(3) = 1.0f - w;
    b.c.stkWork.Dwork2(4, 1, 1) = F;
    b.c.stkWork.Dwork1(4, 1, 1) = D;
    b.phi(1, 3, 1) = phiB;
    b.phi(1, 4, 1) = phiA;
    stkSetPhaseArrays(b.c.stk, b.c.stkWork, b.c.les, hc::AcCoefSet::Flow);
  }
  static MgStructSpec spec() {
    MgStructSpec s;
    s.calc = {4, 1, 1};
    return s;
  }
  // The face term of the face alone, with the kit of the X axis over the block's system.
  void run() {
    const StkSystem sys = stkSystemOf(b.c.les, b.c.res);
    StkFaceSettings set;
    set.scheme = b.c.stkAsm.Scheme;
    set.LConv = true;
    set.LDif = true;
    set.IsUPCoefFVE = false;
    const StkFaceKit k = stkFaceKit(Axis::X, b.c.stk, sys, b.c.stkWork, b.c.marr.s,
                                    b.c.fields.F8.view().column(1).data, nullptr, set);
    stkAddFluxFace(k, stkCvPos(b.c.stk, 4, 1, 1), FaceKind::Interior, term);
  }
  double term = 0.0;
  double RP(i32 ix) { return b.c.les.Rp(ix, 1, 1); }
  double AP(i32 ix) { return b.c.les.Ap(ix, 1, 1); }
};

TEST(StkAddFluxFace, FaceTable) {
  {  // F 0 and D 0 add nothing
    Face f(FVES_POWER, 0.0, 0.0, 1.0, 5.0);
    f.run();
    EXPECT_EQ(f.AP(3), 0.0);
    EXPECT_EQ(f.AP(4), 0.0);
    EXPECT_EQ(f.RP(3), 0.0);
    EXPECT_EQ(f.RP(4), 0.0);
  }
  {  // equal values on a TVD face: r 0, nothing divided by zero
    Face f(FVES_SUPERBEE, 2.0, 0.0, 3.0, 3.0);
    f.b.c.marr.s.Grad_X(3, 1, 1) = 1e6;
    f.run();
    EXPECT_EQ(f.RP(3), 0.0);
    EXPECT_EQ(f.RP(4), 0.0);
    EXPECT_DOUBLE_EQ(f.AP(4), 2.0);
  }
  {  // TVD with F > 0: −0.5·F·ψ·(φa − φb) to RP(b), the upwind flux and the opposite to RP(a)
    const double F = 2.0, pb = 1.0, pa = 3.0, grad = 2.0;
    Face f(FVES_MUSCL, F, 0.0, pb, pa);
    f.b.c.marr.s.Grad_X(3, 1, 1) = grad;
    f.run();
    const StkGridState& s = f.b.c.stk;
    const double r = 2.0 * (s.g.x(4) - s.g.x(3)) * grad / (pa - pb + 1e-20) - 1.0;
    const double psi = acLimiter(FVES_MUSCL, 0.1f, r, 0.5);
    EXPECT_GT(psi, 0.0);
    EXPECT_NEAR(f.RP(3), -0.5 * F * psi * (pa - pb), 1e-14);
    EXPECT_NEAR(f.RP(4), F * (pb - pa) + 0.5 * F * psi * (pa - pb), 1e-14);
    EXPECT_DOUBLE_EQ(f.b.c.les.Aw(4, 1, 1), F);
    EXPECT_DOUBLE_EQ(f.b.c.les.Ae(3, 1, 1), 0.0);
  }
  {  // scheme 9 with cxp 0.5: the face carries the mean of the two values
    const double F = 4.0, pb = 1.0, pa = 5.0;
    Face f(FVES_TrueCD, F, 0.0, pb, pa);
    f.run();
    EXPECT_DOUBLE_EQ(f.RP(4), F * (0.5 * (pa + pb) - pa));
    EXPECT_DOUBLE_EQ(f.RP(3), F * (pb - 0.5 * (pa + pb)));
  }
}

namespace {

// The rows of a line of 6 CVs along X (boundary CVs included): AP, RP, AW and AE.
void expectLine(const StkSystem& sys, const double (&AP)[6], const double (&RP)[6],
                const double (&Aw)[6], const double (&Ae)[6]) {
  for (i32 i = 1; i <= 6; ++i) {
    EXPECT_EQ(sys.Ap(i, 1, 1), AP[i - 1]) << i;
    EXPECT_EQ(sys.Rp(i, 1, 1), RP[i - 1]) << i;
    EXPECT_EQ(sys.Aw(i, 1, 1), Aw[i - 1]) << i;
    EXPECT_EQ(sys.Ae(i, 1, 1), Ae[i - 1]) << i;
  }
}

}  // namespace

// The face term of a whole axis: a line of 4 calculated CVs of width 1 (the boundary CVs have
// no material, so their faces are cut), Γ 2 (conductance 2·2/dx halves: D 2), F 1 through
// every face, upwind, φ 1, 2, 4, 8. Face a from b = a − 1: AW(a) 3, AE(b) 2, RP(a) += (φb −
// φa)·3, RP(b) += (φa − φb)·2, and the magnitudes of both into the term sum: 3 + 2 + 6 + 4 + 12
// + 8.
TEST(StkFaceTerm, AxisOfOneLine) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  AsmBox b(spec, {"T"});
  b.var(1).LConv = true;
  b.arm(1);
  const double phi[4] = {1.0, 2.0, 4.0, 8.0};
  for (i32 i = 2; i <= 5; ++i) b.phi(1, i, 1) = phi[i - 2];
  std::fill(b.c.stkWork.GamG.span().begin(), b.c.stkWork.GamG.span().end(), 2.0f);
  std::fill(b.c.stkWork.dir[0].MFlow.span().begin(), b.c.stkWork.dir[0].MFlow.span().end(), 1.0f);
  const StkSystem sys = stkSystemOf(b.c.les, b.c.res);
  b.c.res.CurRefTotRes = 0.0;
  StkFaceSettings set;
  set.scheme = FVES_UPWIND;
  set.LConv = true;
  set.LDif = true;
  set.mask = b.c.cur.PhaseMask;
  const StkFaceKit k = stkFaceKit(Axis::X, b.c.stk, sys, b.c.stkWork, b.c.marr.s,
                                  b.c.fields.F8.view().column(1).data, raw(b.c.stkWork.GamG), set);
  stkFaceTerm(b.c.stk, k, sys);
  const double AP[6] = {0, 2, 5, 5, 3, 0}, RP[6] = {0, 2, 1, 2, -12, 0};
  const double Aw[6] = {0, 0, 3, 3, 3, 0}, Ae[6] = {0, 2, 2, 2, 0, 0};
  expectLine(sys, AP, RP, Aw, Ae);
  EXPECT_EQ(b.c.stkWork.Dwork1(4, 1, 1), 2.0);
  EXPECT_EQ(b.c.stkWork.Dwork2(4, 1, 1), 1.0);
  EXPECT_EQ(b.c.res.CurRefTotRes, 35.0);
}

// The TG face term of a whole axis over the system, without species: the line of 4 CVs above,
// Dwork1 2 at every face, upwind. Each interior face adds D to both neighbour coefficients
// and both diagonals and (T_other − T)·2 to both residuals: AP 2, 4, 4, 2, RP 2, 2, 4, −8, the
// term sum 4 + 8 + 16.
TEST(StkTGCoefTerm, AxisOfOneLine) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  AsmBox b(spec, {"TG"});
  b.c.cas.PhiIdx.ITG = 1;
  b.arm(1);
  const double T[4] = {1.0, 2.0, 4.0, 8.0};
  for (i32 i = 2; i <= 5; ++i) b.phi(1, i, 1) = T[i - 2];
  std::fill(b.c.stkWork.Dwork1.span().begin(), b.c.stkWork.Dwork1.span().end(), 2.0);
  const StkSystem sys = stkSystemOf(b.c.les, b.c.res);
  b.c.res.CurRefTotRes = 0.0;
  const StkTGCoefFaceKit k =
      stkTGCoefFaceKit(b.c.stk, b.c.stkWork, b.c.marr.s, sys, b.c.model, stkCpEffKit(b.c), true,
                       true, FVES_UPWIND, true, Axis::X, b.c.cur.PhaseMask);
  stkTGCoefTerm(b.c.stk, k, sys);
  const double AP[6] = {0, 2, 4, 4, 2, 0}, RP[6] = {0, 2, 2, 4, -8, 0};
  const double Aw[6] = {0, 0, 2, 2, 2, 0}, Ae[6] = {0, 2, 2, 2, 0, 0};
  expectLine(sys, AP, RP, Aw, Ae);
  EXPECT_EQ(b.c.res.CurRefTotRes, 28.0);
}

// ---- time terms -------------------------------------------------------------------------------

// The Euler and three-level rows of each PhaseMode at CV (3, 2) of volume 1, Δt 0.5, the step
// ratio 1 (Cold 2, Cold2 0.5, Cp 1.5); φ 1, φold 2, φold2 4; ρold 2, porosity old 0.5,
// ρold2 3, porosity old2 0.25, porosity 0.75, structure density 4.
TEST(StkTimeTerm, RowsOfEachPhaseMode) {
  struct Row {
    i32 Phase, scheme;
    double AP, RP;
  };
  const double C = 2.0 * 2.0 * 0.5, E = 3.0 * 0.5 * 0.25;
  const Row rows[] = {
      {1, 1, 2.0, 2.0},
      {1, 2, 3.0, 3.0 * (4.0 / 3.0 - 1.0)},
      {4, 1, 2.0, 2.0},
      {4, 2, 2.0 * (C - E), 2.0 * (C * 2.0 - E * 4.0 - (C - E))},
      {5, 1, 4.0 * 0.25 * 2.0, 4.0 * 0.25 * 2.0},
      {5, 2, 4.0 * 0.25 * 1.5 * 2.0, 4.0 * 0.25 * 1.5 * 2.0 * (4.0 / 3.0 - 1.0)},
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {3, 2, 1};
    if (r.Phase == 5) spec.solid = {{3, 2, 1}, {3, 2, 1}};
    AsmBox b(spec, {"T"});
    b.var(1).Phase = r.Phase;
    AcStkModelArrays& m = b.c.marr.s;
    std::fill(m.RhoGold.span().begin(), m.RhoGold.span().end(), 2.0f);
    std::fill(m.PorousOld.span().begin(), m.PorousOld.span().end(), 0.5f);
    std::fill(m.RhoGold_2.span().begin(), m.RhoGold_2.span().end(), 3.0f);
    std::fill(m.PorousOld_2.span().begin(), m.PorousOld_2.span().end(), 0.25f);
    std::fill(m.Porous.span().begin(), m.Porous.span().end(), 0.75f);
    b.phi(1, 3, 2) = 1.0;
    b.old(1, 3, 2) = 2.0;
    b.old2(1, 3, 2) = 4.0;
    b.arm(1);
    b.c.res.CurRefTotRes = 0;
    // The structure density the term reads (stAUX), here by hand.
    const StkArray3<float> dens = stAuxColumn(m, AuxCol::StructDens);
    std::fill(dens.data, dens.data + dens.size(), 4.0f);
    StkTimeSettings set;
    set.PhaseMode = b.c.stkAsm.PhaseMode;
    set.three = r.scheme == 2;
    set.dt = 0.5;
    set.Cold = 2.0;
    set.Cold2 = 0.5;
    set.Cp = 1.5;
    const StkSystem sys = stkSystemOf(b.c.les, b.c.res);
    const StkTimeKit k = stkTimeKit(b.c.stk, sys, m, b.c.fields.F8.view().column(1).data,
                                    b.c.fields.F8OLD.view().column(1).data,
                                    b.c.fields.F8OLD_2.view().column(1).data, set);
    stkTimeTerm(b.c.stk, k, sys);
    EXPECT_NEAR(b.c.les.Ap(3, 2, 1), r.AP, 1e-12) << r.Phase << " " << r.scheme;
    EXPECT_NEAR(b.c.les.Rp(3, 2, 1), r.RP, 1e-12) << r.Phase << " " << r.scheme;
    EXPECT_NEAR(b.c.res.CurRefTotRes, std::abs(r.RP), 1e-12);  // the other CVs add 0
  }
}

// The staggered split of a CV's time term a = 4 over the UGX nodes of its faces: low side bit
// clear, all to the high node; low bit alone, all to the own node; both, halves; on a cyclic
// axis the last CV sends its second half to the first node.
// The time kit of variable 1 of a block over its system (first order, Δt 1, axis X).
StkTimeKit timeKit(AsmBox& b) {
  StkTimeSettings set;
  set.PhaseMode = b.c.stkAsm.PhaseMode;
  return stkTimeKit(b.c.stk, stkSystemOf(b.c.les, b.c.res), b.c.marr.s,
                    b.c.fields.F8.view().column(1).data, b.c.fields.F8OLD.view().column(1).data,
                    b.c.fields.F8OLD_2.view().column(1).data, set);
}

TEST(StkStagTime, SplitByTheSideBits) {
  struct Case {
    i32 bits;
    bool cyclic;
    i32 ix;
    double own, high, first;
  };
  const i32 W = kMapFlowNb[0], E = kMapFlowNb[1];
  const Case cases[] = {
      {E, false, 3, 0.0, 4.0, 0.0},
      {W, false, 3, 4.0, 0.0, 0.0},
      {W | E, false, 3, 2.0, 2.0, 0.0},
      {W | E, true, 5, 2.0, 0.0, 2.0},
  };
  for (const Case& k : cases) {
    MgStructSpec spec;
    spec.calc = {4, 1, 1};
    spec.cyclic = {k.cyclic, false, false};
    AsmBox b(spec, {"UGX"});
    b.var(1).Ppoint = 1;
    b.c.cas.PhiIdx.IUGX = 1;
    b.arm(1);
    b.c.stk.mapcv(k.ix, 1, 1) = kMapFlow | k.bits;
    b.old(1, k.ix, 1) = 1.0;
    b.old(1, k.ix + 1, 1) = 1.0;
    b.old(1, 2, 1) = 1.0;
    double term = 0.0;
    stkStagTime(timeKit(b), StkStagSplit(b.c.stk, Axis::X), stkCvPos(b.c.stk, k.ix, 1, 1), 4.0,
                term);
    EXPECT_DOUBLE_EQ(term, 4.0) << k.bits << k.cyclic;
    EXPECT_DOUBLE_EQ(b.c.les.Ap(k.ix, 1, 1), k.own) << k.bits << k.cyclic;
    EXPECT_DOUBLE_EQ(b.c.les.Ap(k.ix + 1, 1, 1), k.high) << k.bits << k.cyclic;
    EXPECT_DOUBLE_EQ(b.c.les.Rp(k.ix, 1, 1), k.own) << k.bits << k.cyclic;
    if (k.cyclic) {
      EXPECT_DOUBLE_EQ(b.c.les.Ap(2, 1, 1), k.first);
    }
  }
  // The three-level form splits both coefficients: AP += a1 − a2, RP += (φold − φ)·a1 −
  // (φold2 − φ)·a2 at the node.
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  AsmBox b(spec, {"UGX"});
  b.var(1).Ppoint = 1;
  b.c.cas.PhiIdx.IUGX = 1;
  b.arm(1);
  b.c.stk.mapcv(3, 1, 1) = kMapFlow | W;
  b.old(1, 3, 1) = 3.0;
  b.old2(1, 3, 1) = 5.0;
  b.phi(1, 3, 1) = 1.0;
  double term = 0.0;
  stkStagTime3(timeKit(b), StkStagSplit(b.c.stk, Axis::X), stkCvPos(b.c.stk, 3, 1, 1), 4.0, 1.0,
               term);
  EXPECT_DOUBLE_EQ(term, 4.0);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(3, 1, 1), 3.0);
  EXPECT_DOUBLE_EQ(b.c.les.Rp(3, 1, 1), 2.0 * 4.0 - 4.0 * 1.0);
}

// ---- row terms ---------------------------------------------------------------------------------

// The rows every family shares, at CV (3, 2) of a 3 x 2 block whose row holds AP 6, RP −2: the
// row outside the pass, the row tied to another value, the pinned reference, the relaxation
// (divided by Relax; a false time step adds u/|Relax|).
TEST(StkSystem, RowTerms) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  AsmBox b(spec, {"T"});
  b.arm(1);
  const StkSystem sys = stkSystemOf(b.c.les, b.c.res);
  const Idx p = b.c.stk.held(3, 2, 1);
  const auto reset = [&] {
    sys.Ap(3, 2, 1) = 6.0;
    sys.Rp(3, 2, 1) = -2.0;
  };
  reset();
  stkFixRow(sys, p);
  EXPECT_EQ(sys.Ap(3, 2, 1), 1e40);
  EXPECT_EQ(sys.Rp(3, 2, 1), 0.0);
  reset();
  stkTieRow(sys, p, 5.0, 3.0);
  EXPECT_EQ(sys.Ap(3, 2, 1), 1e40);
  EXPECT_EQ(sys.Rp(3, 2, 1), 2e40);
  reset();
  stkPinRow(sys, p);
  EXPECT_EQ(sys.Ap(3, 2, 1), 1.0000000200408773e20);
  EXPECT_EQ(double{1e20f}, 1.0000000200408773e20);
  EXPECT_EQ(sys.Rp(3, 2, 1), 0.0);
  EXPECT_EQ(stkRelaxAp(6.0, 0.75f, 100.0), 8.0);
  EXPECT_EQ(stkRelaxAp(6.0, 1.0f, 100.0), 6.0);
  EXPECT_EQ(stkRelaxAp(6.0, -0.5f, 3.0), 12.0);
  // The other rows are untouched.
  EXPECT_EQ(sys.Ap(2, 2, 1), 0.0);
}

// The system is the current phase's views with the variable's solve range and the
// accumulators it was made with: a velocity along X solves its own faces along X.
TEST(StkSystem, ViewsOfThePhaseAndTheSolveRange) {
  MgStructSpec spec;
  spec.calc = {4, 3, 1};
  spec.solid = {{2, 2, 1}, {2, 2, 1}};
  AsmBox b(spec, {"UGX", "TS"});
  b.var(1).Ppoint = 1;
  b.var(2).Phase = 5;
  b.arm(1);
  StkSystem sys = stkSystemOf(b.c.les, b.c.res);
  EXPECT_EQ(sys.Ap.data, raw(b.c.stkWork.G.Ap));
  EXPECT_EQ(sys.Ah.data, b.c.les.Ah.data);
  EXPECT_EQ(sys.res, &b.c.res);
  EXPECT_EQ(sys.SolveF, b.c.les.SolveF);
  EXPECT_EQ(sys.SolveL, b.c.les.SolveL);
  b.arm(2);
  sys = stkSystemOf(b.c.les, b.c.res);
  EXPECT_EQ(sys.Rp.data, raw(b.c.stkWork.S.Rp));
}

// ---- conditions and sources, one face or CV of any grid ---------------------------------------

struct BCRow {
  StkBCKind kind;
  double Coef;
  AcBCTerm want;
  double flux, outerCoef;
};

// A face of area 2 and conductance 3 with the mass-flux density 0.5 inward, Value 4, own value
// 1, density 0.25: fixed value K = (0.5 + 3)·2; fixed flux (4 − 0.5)·2 flux only, flux 2·4;
// mass-only K = 0.5·2; Coef 6 in series with D, 6·3/(3 + 6) = 2, K = (0.5 + 2)·2; Coef −1.5
// added unchanged, K = (0.5 − 1.5)·2; by-mass Value 4·0.5/0.25 = 8 mass-only with Coef 0. The
// flux is K·(Value − 1) + 0.5·2·1 but for the fixed flux.
TEST(AcBCFaceTerm, KindsOnOneFace) {
  using enum StkBCKind;
  const BCRow rows[] = {
      {BC_FIXVAL, -1e30, {4, 7, 0, false}, 22, 1e20},   {BC_FIXFLUX, -2e30, {0, 0, 7, true}, 8, 0},
      {BC_MASSONLY, -3e30, {4, 1, 0, false}, 4, -3e30}, {BC_LINEAR, 6, {4, 5, 0, false}, 16, 6},
      {BC_LINEAR, -1.5, {4, -2, 0, false}, -5, -1.5},   {BC_BYMASS, -6e30, {8, 1, 0, false}, 8, 0},
  };
  for (const BCRow& r : rows) {
    const AcBCValues v{r.kind, 0.5, 0.5, 4.0, r.Coef, 1.0};
    const AcBCFace f = acBCFaceTerm(v, 0.25, 2.0, 3.0);
    const std::string at = "kind " + std::to_string(static_cast<int>(r.kind));
    EXPECT_DOUBLE_EQ(f.term.Value, r.want.Value) << at;
    EXPECT_DOUBLE_EQ(f.term.Coef, r.want.Coef) << at;
    EXPECT_DOUBLE_EQ(f.term.Source, r.want.Source) << at;
    EXPECT_EQ(f.term.FluxOnly, r.want.FluxOnly) << at;
    EXPECT_DOUBLE_EQ(f.flux, r.flux) << at;
    EXPECT_DOUBLE_EQ(f.outerCoef, r.outerCoef) << at;
  }
}

// The same values at a CV of measure 2: fixed value 1e20 whatever the measure; fixed source
// (4 − 0.5·1)·2; mass-only 0.5·2; Coef 3 gives (3 + 0.5)·2, Coef −3 the negative (−3 + 0.5)·2;
// by-mass the value 8 mass-only.
TEST(AcSourceTerm, KindsAtOneCV) {
  using enum StkBCKind;
  const BCRow rows[] = {
      {BC_FIXVAL, -1e30, {4, 1e20, 0, false}, 0, 0}, {BC_FIXFLUX, -2e30, {0, 0, 7, true}, 0, 0},
      {BC_MASSONLY, -3e30, {4, 1, 0, false}, 0, 0},  {BC_LINEAR, 3, {4, 7, 0, false}, 0, 0},
      {BC_LINEAR, -3, {4, -5, 0, false}, 0, 0},      {BC_BYMASS, -6e30, {8, 1, 0, false}, 0, 0},
  };
  for (const BCRow& r : rows) {
    const AcBCTerm t = acSourceTerm({r.kind, 0.5, 0.5, 4.0, r.Coef, 1.0}, 0.25, 2.0);
    const std::string at = "kind " + std::to_string(static_cast<int>(r.kind));
    EXPECT_DOUBLE_EQ(t.Value, r.want.Value) << at;
    EXPECT_DOUBLE_EQ(t.Coef, r.want.Coef) << at;
    EXPECT_DOUBLE_EQ(t.Source, r.want.Source) << at;
    EXPECT_EQ(t.FluxOnly, r.want.FluxOnly) << at;
  }
  // The unstructured grid pins with the single-precision 1e20.
  const AcBCTerm u = acSourceTerm({BC_FIXVAL, 0.5, 0.5, 4.0, -1e30, 1.0}, 0.25, 2.0, double{1e20f});
  EXPECT_EQ(u.Coef, 1.0000000200408773e20);
  EXPECT_EQ(u.Value, 4.0);
}

// The source of a temperature whose mass source carries c·m+ 1.5, H·m 2 and the DH term 0.25
// per unit measure, at a CV of measure 2 (Value 4, Coef 3): fixed value 1e20 and nothing of the
// heat; fixed source (4 − 2)·2 + 0.25·2; mass-only K 1.5·2 with the source 0.25·2; linear K
// (3 + 1.5)·2 with the same source. Any other variable carries its own value: c·m+ is m+, H·m
// is m·φP, no DH term.
TEST(AcSourceTerm, HeatTheMassSourceCarries) {
  using enum StkBCKind;
  const BCRow rows[] = {
      {BC_FIXVAL, -1e30, {4, 1e20, 0, false}, 0, 0},
      {BC_FIXFLUX, -2e30, {0, 0, 4.5, true}, 0, 0},
      {BC_MASSONLY, -3e30, {4, 3, 0.5, false}, 0, 0},
      {BC_LINEAR, 3, {4, 9, 0.5, false}, 0, 0},
  };
  const AcHeatFlow h{1.5, 2.0, 0.25};
  for (const BCRow& r : rows) {
    const AcBCTerm t = acSourceTerm({r.kind, 0.5, 0.5, 4.0, r.Coef, 1.0}, h, 2.0, 1e20);
    const std::string at = "kind " + std::to_string(static_cast<int>(r.kind));
    EXPECT_DOUBLE_EQ(t.Value, r.want.Value) << at;
    EXPECT_DOUBLE_EQ(t.Coef, r.want.Coef) << at;
    EXPECT_DOUBLE_EQ(t.Source, r.want.Source) << at;
    EXPECT_EQ(t.FluxOnly, r.want.FluxOnly) << at;
  }
  const AcHeatFlow own = acOwnValueFlow({BC_LINEAR, -0.5, 0.0, 4.0, 3.0, 2.0});
  EXPECT_EQ(own.cm, 0.0);
  EXPECT_EQ(own.Hm, -1.0);
  EXPECT_EQ(own.Q, 0.0);
}

// The pressure correction at a face of area 2 with Value 4 and the own correction 1: fixed mass
// K 0 and the mass 4·2; fixed pressure K 1000·2 whatever Coef says, I = K·3; linear Coef 5, K
// 10, I 30; the outlet kind, not handled here, is linear in its Coef. Over a unit area I is
// the mass-flux density, (4 − 1)·1000 for the fixed pressure.
TEST(AcPressTerm, KindsAtOneFace) {
  using enum StkBCKind;
  struct Row {
    StkBCKind kind;
    double Coef, A, K, I;
  };
  const Row rows[] = {
      {BC_FIXMASS, -5e30, 2, 0, 8}, {BC_FIXPRESS, -4e30, 2, 2000, 6000},
      {BC_LINEAR, 5, 2, 10, 30},    {BC_FIXPRESS, -4e30, 1, 1000, 3000},
      {BC_OUTPRESS, 2, 1, 2, 6},
  };
  for (const Row& r : rows) {
    const AcPressTerm t = acPressTerm({r.kind, 0, 0, 4.0, r.Coef, 1.0}, r.A);
    const std::string at = "kind " + std::to_string(static_cast<int>(r.kind));
    EXPECT_DOUBLE_EQ(t.DCOEF, r.K) << at;
    EXPECT_DOUBLE_EQ(t.DMASS, r.I) << at;
  }
}

// The volume fraction a face or a source carries: clipped to 0..1, a value that is not a number
// taken as 1; the mixture of fraction 0.25 between the densities 8 and 4 weighs 5.
TEST(AcClipVOF, ClippedAndNotANumber) {
  EXPECT_EQ(acClipVOF(0.25), 0.25);
  EXPECT_EQ(acClipVOF(-0.5), 0.0);
  EXPECT_EQ(acClipVOF(1.5), 1.0);
  EXPECT_EQ(acClipVOF(std::nan("")), 1.0);
  EXPECT_EQ(acMixtureDensity(0.25, 8.0, 4.0), 5.0);
}

// The general source on the block, through the structured callback: a linear source of Coef 3
// toward 4 at CV (2, 2) of value 1 and volume 2 (measure 2), no mass source: AP += 6, RP +=
// 6·3, the term sum 18; in the residual-only mode RP alone takes 6·(4 − 1).
TEST(StkSrcGeneralCB, LinearSourceOnTheBlock) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.width = {1.0f, 2.0f, 1.0f};
  AsmBox b(spec, {"T"});
  b.arm(1);
  b.c.fields.F8(2, 2, 1, 1) = 1.0;
  b.c.stkBC.IsConstValue = b.c.stkBC.IsConstCoef = true;
  b.c.stkBC.ConstValue = 4.0f;
  b.c.stkBC.ConstCoef = 3.0f;
  b.c.stkBC.iCurPhi = 1;
  StkBCKit k = stkBCKit(b.c);
  const double sum0 = *k.BCFluxSum;
  const CvPos q{2, 2, 1, b.c.stk.held(2, 2, 1)};
  stkSrcGeneralCB(k, BcPos{q, 0}, 2.0);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(2, 2, 1), 6.0);
  EXPECT_DOUBLE_EQ(b.c.les.Rp(2, 2, 1), 18.0);
  EXPECT_DOUBLE_EQ(*k.BCFluxSum, sum0 + 18.0);
  k.BCFluxEvalMode = true;
  stkSrcGeneralCB(k, BcPos{q, 0}, 2.0);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(2, 2, 1), 6.0);
  EXPECT_DOUBLE_EQ(b.c.les.Rp(2, 2, 1), 36.0);
}

// ---- the families ---------------------------------------------------------------------------

TEST(StkEquationFamily, ByVariableAndPosition) {
  AcPhiIndex x;
  x.IPF = 1;
  x.IUGX = 2;
  x.IUGZ = 3;
  x.ITG = 4;
  x.ITS = 5;
  struct Row {
    i32 iphi, Ppoint;
    StkEquationFamily want;
  };
  const Row rows[] = {
      {1, 0, StkEquationFamily::Pressure},    {2, 1, StkEquationFamily::Momentum},
      {3, 3, StkEquationFamily::Momentum},    {3, 0, StkEquationFamily::Scalar},  // a cell value
      {4, 0, StkEquationFamily::Temperature}, {5, 0, StkEquationFamily::Temperature},
      {6, 0, StkEquationFamily::Scalar},
  };
  for (const Row& r : rows) {
    TPhiInfo p;
    p.Ppoint = r.Ppoint;
    EXPECT_EQ(stkEquationFamily(x, r.iphi, p), r.want) << r.iphi << " " << r.Ppoint;
  }
  // Without TG or TS in the case no variable is a temperature.
  AcPhiIndex none;
  TPhiInfo p;
  EXPECT_EQ(stkEquationFamily(none, 4, p), StkEquationFamily::Scalar);
}

// The kernel of the conditions and the sources and the row of the model terms, each chosen once
// for the variable: PF, VOF and TG their own, TG with species tracking the species kernel, a
// velocity component and the other variables the general kernels; the model terms have a row
// for each variable of their table and one for the rest.
TEST(StkKernelOf, ByVariable) {
  HcContext c;
  AcPhiIndex& x = c.cas.PhiIdx;
  x.IPF = 1;
  x.IUGX = 2;
  x.ITG = 3;
  x.IVOF = 4;
  x.IHG = 5;
  x.IWDIS = 6;
  struct Row {
    i32 iphi;
    bool species;  // one species variable (7) tracked
    StkBCKernel kernel;
    StkModelRow row;
  };
  const Row rows[] = {
      {1, false, StkBCKernel::PressCorr, StkModelRow::PF},
      {2, false, StkBCKernel::General, StkModelRow::UGX},
      {3, false, StkBCKernel::Temp, StkModelRow::TG},
      {3, true, StkBCKernel::TempSpecies, StkModelRow::TG},
      {4, false, StkBCKernel::VOF, StkModelRow::VOF},
      {5, false, StkBCKernel::General, StkModelRow::HG},
      {6, false, StkBCKernel::General, StkModelRow::WDIS},
      {7, true, StkBCKernel::General, StkModelRow::Species},
      {7, false, StkBCKernel::General, StkModelRow::Other},
  };
  for (const Row& r : rows) {
    c.model.IsConc = r.species;
    c.model.ConcCount = r.species ? 1 : 0;
    c.model.ConcPhi[0] = r.species ? 7 : 0;
    c.model.ConcNo[0] = r.species ? 1 : 0;
    c.stkBC.iCurPhi = r.iphi;
    const std::string at = std::to_string(r.iphi) + (r.species ? " with species" : "");
    EXPECT_EQ(stkBCKernelOf(c), r.kernel) << at;
    EXPECT_EQ(stkModelRowOf(x, c.model, r.iphi), r.row) << at;
  }
}
