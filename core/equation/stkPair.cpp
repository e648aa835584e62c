/*
 * Solves two coupled temperatures in turn: both equations are assembled first, then each is solved
 * with the partner's equation folded into it. The two assemblies share the residual sums in c.res,
 * so each set is put aside and handed back before its own solve. On a structured grid the second
 * pass reads the first pass's correction from c.les.FCOR, so the gas must be solved first and FCOR
 * left alone in between. Two separate services follow, one summing and optionally rescaling the
 * species, the other reading a gradient.
 */
#include "core/equation/stkPair.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/base/acVersion.h"
#include "core/case/acModels.h"
#include "core/case/acUserVars.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkPairLocal.h"
#include "core/equation/uskFVE.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

using stkpair::makeCurrent;

// The four residual sums an assembly leaves, kept while the partner is assembled.
struct Sums {
  double RefTot = 0, MaxRes = 0, TotRes = 0, SumRes = 0;
  static Sums take(const TResidual& r) {
    return {r.CurRefTotRes, r.CurMaxRes, r.CurTotRes, r.CurSumRes};
  }
  void give(TResidual& r) const {
    r.CurRefTotRes = RefTot;
    r.CurMaxRes = MaxRes;
    r.CurTotRes = TotRes;
    r.CurSumRes = SumRes;
  }
};

void assemble(HcContext& c) {
  if (c.cas.IsUnstructured) {
    c.solve.steps->uskPrepareFVE(c);
  } else {
    c.solve.steps->stkPrepareFVE(c);
  }
}

// Mode 1 builds the gas system and mode 0 the structure system; p and q keep the same order in
// both calls. On a structured grid this also makes the pass's variable current, which solvePass
// relies on.
void eliminate(HcContext& c, int mode, i32 p, i32 q) {
  if (c.cas.IsUnstructured) {
    uskPairEliminate(c, mode, p, q);
  } else {
    stkPairEliminate(c, mode, p, q);
  }
}

// The solve of the eliminated equation of the current variable and its correction.
void solvePass(HcContext& c, const Sums& sums) {
  sums.give(c.res);
  acCalcPHIResidual(c, 1);
  acRunLES(c);
  // The event sits between the linear solve and the update, so user code runs before the
  // correction is added to the variable.
  acCalcUserEvent(c, 7, c.solve.iCurPHI);
  if (c.cas.IsUnstructured) {
    c.solve.steps->uskAddCOR(c);
  } else {
    c.solve.steps->stkAddCOR(c);
  }
  acCalcPHIResidual(c, 2);
}

}  // namespace

void acSolvePairPHI(HcContext& c, std::int32_t p, std::int32_t q) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  // The tests for 0 are needed because a case without one of the temperatures has index 0, which a
  // p or q of 0 would otherwise match.
  if (x.ITG == 0 || p != x.ITG || x.ITS == 0 || q != x.ITS) {
    acStopNamed(c, "PEA method FOR ANY PHI in acSolvePAIR");
    return;
  }
  AcSolveSeq& s = c.solve;
  const std::string label = "acSolvePairPHI::" + ft::trimr(c.cas.PhiINFO(p).Name) + "-" +
                            ft::trimr(c.cas.PhiINFO(q).Name);
  acSweepProfStart(c, label, 1);
  s.IsCurVel = false;
  makeCurrent(c, p);
  assemble(c);
  const Sums gas = Sums::take(c.res);
  makeCurrent(c, q);
  assemble(c);
  const Sums structure = Sums::take(c.res);
  eliminate(c, 1, p, q);
  solvePass(c, gas);
  eliminate(c, 0, p, q);
  solvePass(c, structure);
  acSweepProfStop(c, label);
}

StkPairKit stkPairKit(const StkGridState& s, StkWorkArrays& w, StkLES& L) {
  StkPairKit k;
  k.ApG = raw(w.G.Ap);
  k.RpG = raw(w.G.Rp);
  k.ApS = raw(w.S.Ap);
  k.RpS = raw(w.S.Rp);
  k.C12G = raw(w.Coef12G);
  k.C12S = raw(w.Coef12S);
  k.dG = raw(L.FCOR);
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.map = s.mapcv.span().data();
  // N, step and cyclic are filled for every axis, but sides are entered just for axes with more
  // than one CV. A grid with one CV along a single axis thus gets nsides = 4.
  for (int d = 0; d < 3; ++d) {
    const std::size_t a = static_cast<std::size_t>(d);
    k.N[a] = s.N(d);
    k.step[a] = stkiter::stride(s, axisOf(d));
    k.cyclic[a] = s.IsCycleBC[a];
    if (s.N(d) <= 1) continue;
    cf::Array3<double>& lo = stkLowCoef(w.G, axisOf(d));
    cf::Array3<double>& hi = stkHighCoef(w.G, axisOf(d));
    k.sides[static_cast<std::size_t>(k.nsides++)] = {raw(lo), d, -1};
    k.sides[static_cast<std::size_t>(k.nsides++)] = {raw(hi), d, +1};
  }
  return k;
}

void stkPairEliminateCV(const StkPairKit& k, const CvPos& q, bool gas) {
  const Idx p = q.p;
  double& AP = k.AP[p];
  double& RP = k.RP[p];
  if (gas) {
    if ((k.map[p] & kMapFlow) != 0) {
      // Solving the structure's own-CV equation for its correction and inserting it in the gas
      // equation leaves ApG + m·ApS on the diagonal. With ApG = 10, ApS = 15 and both coefficients
      // 5, m = 5/20 = 0.25 and AP = 13.75, the same as 10 + 5 - 5·5/20. The 1e-40 turns 0/0 into 0
      // where there is no coupling.
      const double m = k.C12G[p] / (k.C12S[p] + k.ApS[p] + 1e-40);
      AP = k.ApG[p] + m * k.ApS[p];
      RP = k.RpG[p] + m * k.RpS[p];
    } else {
      AP = k.ApG[p];
      RP = k.RpG[p];
    }
    return;
  }
  if ((k.map[p] & kMapStruct) == 0) {
    AP = k.ApS[p];
    RP = k.RpS[p];
    return;
  }
  const double h = k.C12S[p] / (k.C12G[p] + k.ApG[p] + 1e-40);
  AP = k.ApS[p] + h * k.ApG[p];
  double l = k.RpG[p];
  // Across a cyclic axis CV N-1 and CV 2 are neighbours.
  for (int j = 0; j < k.nsides; ++j) {
    const StkPairKit::Side& sd = k.sides[static_cast<std::size_t>(j)];
    const std::size_t a = static_cast<std::size_t>(sd.axis);
    const i32 n = k.N[a];
    const i32 i = q.index(axisOf(sd.axis));
    Idx off = sd.dir * k.step[a];
    if (k.cyclic[a]) {
      // From CV N-1 the high neighbour is CV 2, a jump of 2 - (N-1) = -(N-3) strides: with N = 10,
      // seven strides back from CV 9. The low side of CV 2 is the mirror case.
      if (sd.dir > 0 && i == n - 1) off = -(n - 3) * k.step[a];
      if (sd.dir < 0 && i == 2) off = (n - 3) * k.step[a];
    }
    l += sd.A[p] * k.dG[p + off];
  }
  RP = k.RpS[p] + h * l;
}

void stkPairEliminate(HcContext& c, int mode, std::int32_t ig, std::int32_t is) {
  const StkGridState& s = c.stk;
  const bool gas = mode != 0;
  // The views must be switched before the kit is built, because the kit copies the data pointers
  // of Ap and Rp and would otherwise write into the previous pass's system.
  stkSetPhaseArrays(s, c.stkWork, c.les, gas ? AcCoefSet::PairFlow : AcCoefSet::PairStruct);
  makeCurrent(c, gas ? ig : is);
  const StkPairKit k = stkPairKit(s, c.stkWork, c.les);
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s),
               [&](const CvPos& q) { stkPairEliminateCV(k, q, gas); });
}

void stkSumConcCorr(HcContext& c) {
  bool correct = false;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsSumConcCORR", correct);
  const i32 u = acFindSavedUserVar(c.cas, c.tools.os, "SumConcTru");
  StkTable4<float>& F4 = c.fields.F4;
  // u is 0 when the case lacks the variable, and the upper bound keeps the column inside the
  // allocated table.
  const bool keep = u != 0 && !F4.empty() && u <= F4.hi(3);
  const StkArray3<float> sum = keep ? F4.view().column(u) : StkArray3<float>{};
  const AcModel& md = c.model;
  std::array<StkArray3<double>, kMaxConc> Y{};
  // These are views of the F8 columns, so the division in the loop below changes the solution
  // itself.
  for (i32 j = 0; j < md.ConcCount; ++j)
    Y[static_cast<std::size_t>(j)] =
        c.fields.F8.view().column(md.ConcPhi[static_cast<std::size_t>(j)]);
  const StkGridState& s = c.stk;
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
        const i32 map = s.mapcv(ix, iy, iz);
        if ((map & kMapFlow) == 0 || (map & kMapEmpty) != 0) continue;
        double t = 0;
        for (i32 j = 0; j < md.ConcCount; ++j) t += Y[static_cast<std::size_t>(j)](ix, iy, iz);
        // Stored before any division, so the variable shows the sum as found: species of 0.6 and
        // 0.5 leave 1.1 here even when they are then scaled to about 0.545 and 0.455.
        if (keep) sum(ix, iy, iz) = static_cast<float>(t);
        if (t < 1e-5 || !correct || md.ConcCount == 0) continue;
        for (i32 j = 0; j < md.ConcCount; ++j) Y[static_cast<std::size_t>(j)](ix, iy, iz) /= t;
      }
  if (keep && c.run.IsParallel) stkReal4Exchange(c.split, sum, false);
}

void stkVOFGradAt(HcContext& c, std::array<float, 3>& g, std::int32_t ix, std::int32_t iy,
                  std::int32_t iz) {
  for (int d = 0; d < 3; ++d) {
    // A component whose array is not allocated also gives 0; both tests come before the element is
    // read.
    const cf::Array3<float>& a = c.marr.s.stVOF_GRAD[static_cast<std::size_t>(d)];
    g[static_cast<std::size_t>(d)] = c.stk.N(d) > 1 && !a.span().empty() ? a(ix, iy, iz) : 0.0f;
  }
}

}  // namespace hc
