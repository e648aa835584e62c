/*
 * Solves two coupled scalar equations as a pair and holds two small per-CV helpers, for the
 * mixture sum and the VOF gradient. The pair solve assembles both equations first, keeping each
 * one's residual sums. It then eliminates the partner from the gas equation and solves it, and
 * afterwards eliminates the gas from the structure equation using the gas correction just found.
 * That order matters, because the second elimination reads the correction field FCOR left by the
 * first solve.
 */
#include "core/stkPair.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "core/acContext.h"
#include "core/acIO.h"
#include "core/acSolvers.h"
#include "core/acUserVars.h"
#include "core/acVersion.h"
#include "core/stkPairLocal.h"
#include "ftools/atString.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

using stkpair::i32;
using stkpair::Idx;
using stkpair::makeCurrent;
using stkpair::raw;

// The four residual sums an assembly leaves, kept while the partner is assembled.
struct Sums {
  // Assembling the partner reuses the same fields of c.res, so without this copy the first
  // equation would be judged by the second one's sums.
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
  const AcSolveCalls& k = c.solve.calls;
  if (c.cas.IsUnstructured) {
    acNamedCall(c, k.uskPrepareFVE, "uskPrepareFVE");
  } else {
    acNamedCall(c, k.stkPrepareFVE, "stkPrepareFVE");
  }
}

void eliminate(HcContext& c, int mode, i32 p, i32 q) {
  if (c.cas.IsUnstructured) {
    acNamedCall(c, c.solve.calls.uskPairEliminate, "uskPairEliminate", mode, p, q);
  } else {
    stkPairEliminate(c, mode, p, q);
  }
}

// The solve of the eliminated equation of the current variable and its correction.
void solvePass(HcContext& c, const Sums& sums) {
  const AcSolveCalls& k = c.solve.calls;
  sums.give(c.res);
  acCalcPHIResidual(c, 1);
  acRunLES(c);
  acCalcUserEvent(c, 7, c.solve.iCurPHI);
  if (c.cas.IsUnstructured) {
    acNamedCall(c, k.uskAddCOR, "uskAddCOR");
  } else {
    acNamedCall(c, k.stkAddCOR, "stkAddCOR");
  }
  acCalcPHIResidual(c, 2);
}

}  // namespace

// Accepts one pair in one order: p must be ITG and q ITS, both nonzero. Anything else stops before
// an equation is assembled.
void acSolvePairPHI(HcContext& c, std::int32_t p, std::int32_t q) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (x.ITG == 0 || p != x.ITG || x.ITS == 0 || q != x.ITS) {
    acStopNamed(c, "PEA method FOR ANY PHI in acSolvePAIR");
    return;
  }
  AcSolveSeq& s = c.solve;
  const std::string label = "acSolvePairPHI::" + ft::trimr(c.cas.PhiINFO(p).Name) + "-" +
                            ft::trimr(c.cas.PhiINFO(q).Name);
  if (s.calls.acSweepProfStart) s.calls.acSweepProfStart(c, label, 1);
  s.IsCurVel = false;
  makeCurrent(c, p);
  assemble(c);
  const Sums gas = Sums::take(c.res);
  makeCurrent(c, q);
  assemble(c);
  const Sums structure = Sums::take(c.res);
  // Both assemblies must be complete here, as each elimination combines the Ap and Rp of the two
  // equations.
  eliminate(c, 1, p, q);
  solvePass(c, gas);
  eliminate(c, 0, p, q);
  solvePass(c, structure);
  if (s.calls.acSweepProfStop) s.calls.acSweepProfStop(c, label);
}

// Rewrites Ap and Rp of one equation so that the partner's unknown drops out; nonzero mode treats
// the gas, 0 the structure. Where the CV lacks the flag of the equation being solved, its own row
// is copied unchanged.
void stkPairEliminate(HcContext& c, int mode, std::int32_t ig, std::int32_t is) {
  const StkGridState& s = c.stk;
  StkWorkArrays& w = c.stkWork;
  StkLES& L = c.les;
  const bool gasPass = mode != 0;
  stkSetPhaseArrays(s, w, L, gasPass ? 4 : 5);
  makeCurrent(c, gasPass ? ig : is);
  const double *ApG = raw(w.G.Ap), *RpG = raw(w.G.Rp), *ApS = raw(w.S.Ap), *RpS = raw(w.S.Rp);
  const double *C12G = raw(w.Coef12G), *C12S = raw(w.Coef12S);
  const double* dG = raw(L.FCOR);
  const std::int32_t* map = s.mapcv.span().data();
  // The gas neighbour coefficients and the step to the neighbour of each axis with N > 1, low
  // side first; across a cyclic axis CV N-1 and CV 2 are neighbours.
  struct Side {
    const double* A = nullptr;
    int axis = 0;
    int dir = 0;
  };
  std::array<Side, 6> sides{};
  int nsides = 0;
  for (int d = 0; d < 3; ++d) {
    if (s.N(d) <= 1) continue;
    const std::size_t a = static_cast<std::size_t>(d);
    cf::Array3<double>& lo = d == 0 ? w.G.Aw : d == 1 ? w.G.As : w.G.Al;
    cf::Array3<double>& hi = d == 0 ? w.G.Ae : d == 1 ? w.G.An : w.G.Ah;
    sides[static_cast<std::size_t>(nsides++)] = {raw(lo), static_cast<int>(a), -1};
    sides[static_cast<std::size_t>(nsides++)] = {raw(hi), static_cast<int>(a), +1};
  }
  const std::ptrdiff_t step[3] = {1, s.HeldSY, s.HeldSZ};
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const Idx p = s.held(ix, iy, iz);
        double& AP = L.Ap.data[p];
        double& RP = L.Rp.data[p];
        if (gasPass) {
          if ((map[p] & kMapFlow) != 0) {
            // From (ApS + C12S)·dS = C12S·dG + RpS, with the structure's neighbour terms left out,
            // dS is put into the gas row. With C12G = C12S = 2, ApS = 2 and ApG = 3, m is 0.5 and
            // AP becomes 4. The 1e-40 avoids 0/0 when both terms are zero.
            const double m = C12G[p] / (C12S[p] + ApS[p] + 1e-40);
            AP = ApG[p] + m * ApS[p];
            RP = RpG[p] + m * RpS[p];
          } else {
            AP = ApG[p];
            RP = RpG[p];
          }
          continue;
        }
        if ((map[p] & kMapStruct) == 0) {
          AP = ApS[p];
          RP = RpS[p];
          continue;
        }
        // The mirrored factor for the structure row. Here the gas neighbours are not left out:
        // their corrections are known by now and enter through l.
        const double h = C12S[p] / (C12G[p] + ApG[p] + 1e-40);
        AP = ApS[p] + h * ApG[p];
        double l = RpG[p];
        const i32 at[3] = {ix, iy, iz};
        for (int k = 0; k < nsides; ++k) {
          const Side& sd = sides[static_cast<std::size_t>(k)];
          const i32 n = s.N(sd.axis);
          const i32 i = at[sd.axis];
          std::ptrdiff_t off = sd.dir * step[sd.axis];
          if (s.IsCycleBC[static_cast<std::size_t>(sd.axis)]) {
            // With n = 10 the high neighbour of CV 9 is CV 2, seven steps back; the line below is
            // the reverse jump from CV 2 to CV 9.
            if (sd.dir > 0 && i == n - 1) off = -(n - 3) * step[sd.axis];
            if (sd.dir < 0 && i == 2) off = (n - 3) * step[sd.axis];
          }
          l += sd.A[p] * dG[p + off];
        }
        RP = RpS[p] + h * l;
      }
}

// Sums the concentrations of each non-empty flow CV, stores the sum in SumConcTru if that variable
// exists, and rescales when IsSumConcCORR is set.
void stkSumConcCorr(HcContext& c) {
  bool correct = false;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsSumConcCORR", correct);
  const i32 u = acFindSavedUserVar(c.cas, c.tools.os, "SumConcTru");
  StkTable4<float>& F4 = c.fields.F4;
  const bool keep = u != 0 && F4.allocated && u <= F4.n;
  const StkArray3<float> sum = keep ? F4.view().column(u) : StkArray3<float>{};
  const AcModel& md = c.model;
  std::array<StkArray3<double>, kMaxConc> Y{};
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
        // Stored before the division, so the field shows the uncorrected sum.
        if (keep) sum(ix, iy, iz) = static_cast<float>(t);
        // A sum below 1e-5 is left alone, which avoids dividing by nearly nothing. Otherwise 0.6
        // and 0.6 give t = 1.2 and become 0.5 each.
        if (t < 1e-5 || !correct || md.ConcCount == 0) continue;
        for (i32 j = 0; j < md.ConcCount; ++j) Y[static_cast<std::size_t>(j)](ix, iy, iz) /= t;
      }
  if (keep && c.run.IsParallel) stkReal4Exchange(c.split, sum, false);
}

void stkVOFGradAt(HcContext& c, std::array<float, 3>& g, std::int32_t ix, std::int32_t iy,
                  std::int32_t iz) {
  for (int d = 0; d < 3; ++d) {
    const cf::Array3<float>& a = c.marr.s.stVOF_GRAD[static_cast<std::size_t>(d)];
    // An axis of one CV, or an empty gradient array, yields 0, so all three components of g are
    // set whatever it held before.
    g[static_cast<std::size_t>(d)] = c.stk.N(d) > 1 && !a.span().empty() ? a(ix, iy, iz) : 0.0f;
  }
}

}  // namespace hc
