/*
 * Takes one variable through its solve: assembly, residual bookkeeping, linear solve, user event,
 * correction and a second round of bookkeeping. The variable is selected by setting iCurPHI and
 * CurPHI in c.solve, which the later steps read instead of taking it as an argument. Running sums
 * and extremes collect in c.res, and acCalcPHIResidual files them in the variable's record. Its
 * first pass has to come before the linear solve, because it fixes the references that
 * acLESConverged compares against. Its second pass needs the references stored by the first to
 * form Err.
 */
#include "core/equation/acSolvePHI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/case/acUserVars.h"
#include "core/equation/acHG.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkCorr.h"
#include "core/equation/stkDevTEM.h"
#include "core/equation/stkFlux.h"
#include "core/equation/uskDevTEM.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskPress.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

// The reference total of the velocity components for the residuals of a velocity variable (used
// by the residual below it).
static void acCalcVelRefTot(HcContext& c);

namespace {

using ProfTimer = AcSweepProfTimer;

// The periodic temperature step of the grid kind (mode 2 before the assembly of TG, 3 after
// its correction).
void calcDevTEM(HcContext& c, int mode) {
  if (c.cas.IsUnstructured) {
    uskCalcDevTEM(c, mode);
  } else {
    stkCalcDevTEM(c, mode);
  }
}

// The reference count of the current variable by its Phase and Ppoint.
float refCount(const AcRefCounts& k, const TPhiInfo& p) {
  // Phase is tested before Ppoint, so the node counts apply to phases 2 to 4 only: Phase 5 with
  // Ppoint 1 gives NoCellsStruct, not NoNodesX.
  if (p.Phase <= 1 || p.Phase >= 6) return k.NoCellsAll;
  if (p.Phase == 5) return k.NoCellsStruct;
  switch (p.Ppoint) {
    case 1:
      return k.NoNodesX;
    case 2:
      return k.NoNodesY;
    case 3:
      return k.NoNodesZ;
    default:
      return k.NoCellsFlow;
  }
}

// The value of the current variable at the monitor point of this process (0 when it holds
// none).
double monitorValue(HcContext& c) {
  const AcSolveSeq& q = c.solve;
  if (c.cas.IsUnstructured) {
    const cf::Array<double, 2>& F8 = c.fields.usF8;
    if (q.IDMon == 0 || !F8.allocated()) return 0.0;
    // A monitor cell or variable outside the array counts as not held here. The 0 returned
    // matters, since the parallel caller adds up the values of the processes.
    if (q.IDMon < F8.lo(0) || q.IDMon > F8.hi(0) || q.iCurPHI < 1 || q.iCurPHI > F8.hi(1))
      return 0.0;
    return F8(q.IDMon, q.iCurPHI);
  }
  if (q.IMonX == 0) return 0.0;
  const StkArray4<double>& F8 = c.views.F8;
  const std::array<std::int32_t, 3> at{q.IMonX, q.IMonY, q.IMonZ};
  if (F8.data == nullptr || q.iCurPHI < 1 || q.iCurPHI > F8.n) return 0.0;
  for (int d = 0; d < 3; ++d)
    if (at[d] < F8.lo[d] || at[d] > F8.hi[d]) return 0.0;
  return F8.column(q.iCurPHI)(at[0], at[1], at[2]);
}

}  // namespace

void acSolvePHI(HcContext& c, std::int32_t iPHI) {
  AcSolveSeq& q = c.solve;
  AcSolveSteps& k = *q.steps;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const bool usk = c.cas.IsUnstructured;
  q.iCurPHI = iPHI;
  q.CurPHI = &c.cas.PhiINFO(iPHI);
  q.IsCurVel = acIsIndex(iPHI, x.IUGX) || acIsIndex(iPHI, x.IUGY) || acIsIndex(iPHI, x.IUGZ);
  const std::string name = ft::trimr(q.CurPHI->Name);
  // A reference, not a copy: calcDevTEM may change the mode during this call, and the tests
  // further down have to see the new value.
  const std::int32_t& devTG = c.cas.Src.DEV_TG_MODE;

  ProfTimer whole(c, "acSolvePHI::", name, 1);
  if (acIsIndex(iPHI, x.ITG) && devTG != 0) calcDevTEM(c, 2);
  // The unstructured pressure leaves the sequence here: uskSolvePressCorr does its whole solve,
  // and none of the steps below, bookkeeping and user event included, run for it from this
  // function.
  if (usk && acIsIndex(iPHI, x.IPF)) {
    k.uskSolvePressCorr(c);
    return;
  }
  {
    ProfTimer t(c, "PrepareFVE::", name, 2);
    if (usk) {
      k.uskPrepareFVE(c);
    } else {
      k.stkPrepareFVE(c);
    }
  }
  acCalcPHIResidual(c, 1);
  {
    ProfTimer t(c, "RunLES::", name, 2);
    // Marks the main correction, so that the statistics of this solve are not filed under a PISO
    // or second-step stage left over from an earlier one.
    if (acIsIndex(iPHI, x.IPF)) q.iPressStage = 1;
    acRunLES(c);
  }
  acCalcUserEvent(c, 7, iPHI);
  {
    ProfTimer t(c, "AddCOR::", name, 2);
    if (usk) {
      k.uskAddCOR(c);
    } else {
      k.stkAddCOR(c);
    }
  }
  acCalcPHIResidual(c, 2);
  if (usk) uskLogMaxRes(c, 2, 0);
  // Stopped by hand so that the HG and TG follow-ups below stay out of the time of the variable's
  // solve.
  whole.stop();

  if (acIsIndex(iPHI, x.ITG)) {
    if (devTG != 0) calcDevTEM(c, 3);
    // The periodic step may have switched the mode off: the shift then runs at once.
    if (devTG == 0) {
      if (usk) {
        uskShiftTemperature(c);
      } else {
        k.stkShiftTempRef(c);
      }
    }
  } else if (acIsIndex(iPHI, x.IHG)) {
    k.acBoundaryTempFromHG(c);
  }
}

void acCalcPHIResidual(HcContext& c, int mode) {
  AcSolveSeq& q = c.solve;
  TResidual& r = c.res;
  TPhiInfo& p = *q.CurPHI;
  const bool parallel = c.run.IsParallel;
  const bool isPF = acIsIndex(q.iCurPHI, c.cas.PhiIdx.IPF);
  if (mode == 1) {
    if (parallel) {
      mpSUM3_8(r.CurTotRes, r.CurRefTotRes, r.CurSumRes);
      if (isPF) {
        mpSUM2_8(r.SumMassBal, r.RefMassBal);
        if (c.model.IsGALA) mpSUM2_8(r.SumVolBal, r.RefVolBal);
      }
      mpMAX2_8(r.CurMaxRes, r.CurRefMaxCor);
    }
    // A vanishing reference becomes 1, so later ratios turn into absolute values. It comes after
    // the parallel maximum, since one process may hold 0 while another holds the real reference.
    if (std::abs(r.CurRefMaxCor) < 1e-20) r.CurRefMaxCor = 1.0;
    const float N = refCount(c.lsolv.counts, p);
    // Replaces CurRefTotRes by the mean over the velocity components, so it must run before RefTot
    // and CurRefMaxRes are derived from it.
    if (q.IsCurVel) acCalcVelRefTot(c);
    p.RefTot = r.CurRefTotRes;
    p.RefCor = r.CurRefMaxCor;
    // Mean reference per cell or node: a total of 50 over N = 200 gives 0.25. The tiny term keeps
    // the divisor above zero for N = 0 and is lost in rounding for real counts.
    r.CurRefMaxRes = r.CurRefTotRes / static_cast<double>(N + 1e-20f);
    p.RefMax = r.CurRefMaxRes;
    p.MaxRes = r.CurMaxRes;
    p.TotRes = r.CurTotRes;
    p.TotBalance = r.CurSumRes;
    if (isPF) {
      r.RefMassBal /= static_cast<double>(N);
      r.RefVolBal /= static_cast<double>(N);
    }
    return;
  }

  p.IsSolvedEarly = true;
  // Widens the local extremes by the boundary faces, which has to happen before they are reduced
  // over the processes.
  if (c.cas.IsUnstructured) uskBoundMinMax(c);
  if (parallel) {
    mpMAX2_8(r.CurMaxPHI, r.CurMaxCor);
    mpMIN_8(r.CurMinPHI);
  }
  p.MaxCor = r.CurMaxCor;
  p.CurMinValue = r.CurMinPHI;
  p.CurMaxValue = r.CurMaxPHI;
  double mon = monitorValue(c);
  // A sum serves as a broadcast here: processes that do not hold the monitor point contribute 0.
  if (parallel) mpSUM_8(mon);
  p.MonValue = mon;
  // Picks the ratio shown as the error: 1 the largest residual, 2 the total, any other value the
  // correction. TotRes 0.5 with RefTot 50 gives 0.01. The 1e-40 makes zero over zero come out as
  // 0.
  switch (q.TypeResWin) {
    case 1:
      p.Err = static_cast<float>(p.MaxRes / (1e-40 + p.RefMax));
      break;
    case 2:
      p.Err = static_cast<float>(p.TotRes / (1e-40 + p.RefTot));
      break;
    default:
      p.Err = static_cast<float>(p.MaxCor / (1e-40 + p.RefCor));
      break;
  }
}

void acCopyResidualStats(const TPhiInfo& from, TPhiInfo& to) {
  to.IsSolvedEarly = true;
  to.RefTot = from.RefTot;
  to.RefCor = from.RefCor;
  to.RefMax = from.RefMax;
  to.MaxRes = from.MaxRes;
  to.TotRes = from.TotRes;
  to.TotBalance = from.TotBalance;
  to.MaxCor = from.MaxCor;
  to.CurMinValue = from.CurMinValue;
  to.CurMaxValue = from.CurMaxValue;
  to.MonValue = from.MonValue;
  to.Err = from.Err;
}

// Averages over the components that exist (index not 0). The current one is taken from c.res, as
// its record is not filed yet; the others come from their records, which already hold such means.
// A current 6 with stored 3 and 3 gives 4.
void acCalcVelRefTot(HcContext& c) {
  const AcSolveSeq& q = c.solve;
  const AcPhiIndex& x = c.cas.PhiIdx;
  double sum = 0;
  int n = 0;
  for (std::int32_t i : {x.IUGX, x.IUGY, x.IUGZ}) {
    if (i == 0) continue;
    sum += i == q.iCurPHI ? c.res.CurRefTotRes : c.cas.PhiINFO(i).RefTot;
    ++n;
  }
  if (n > 0) c.res.CurRefTotRes = sum / n;
}

void uskBoundMinMax(HcContext& c) {
  const cf::Array<double, 2>& FBV = c.fields.usFBV;
  const std::int32_t iphi = c.solve.iCurPHI;
  if (!FBV.allocated() || iphi < 1 || iphi > FBV.hi(1)) return;
  TResidual& r = c.res;
  // Stops at the last face the array holds when IFBS_L lies beyond it.
  const std::int32_t last = std::min(c.uskr.IFBS_L, FBV.hi(0));
  for (std::int32_t f = FBV.lo(0); f <= last; ++f) {
    const double v = FBV(f, iphi);
    r.CurMinPHI = std::min(r.CurMinPHI, v);
    r.CurMaxPHI = std::max(r.CurMaxPHI, v);
  }
}

bool acLESConverged(const HcContext& c, double maxRes, double totRes, double maxCor) {
  const TPhiInfo& p = *c.solve.CurPHI;
  const TResidual& r = c.res;
  // A negative limit switches the stop test off, and acGetPHIMaxIter returns its magnitude:
  // MaxIter -20 asks for 20 iterations whatever the residual.
  if (p.MaxIter < 0) return false;
  const double e = static_cast<double>(p.Eps * c.solver.CorrEpsStopLES);
  switch (p.TypeEndSweep) {
    case 1:
      return e * r.CurRefMaxRes > maxRes;
    case 3:
      // Type 3 accepts either criterion: a small enough correction ends the solve, otherwise the
      // total residual decides.
      if (e * r.CurRefMaxCor > maxCor) return true;
      return e * r.CurRefTotRes > totRes;
    default:
      return e * r.CurRefTotRes > totRes;
  }
}

std::int32_t acGetPHIMaxIter(const HcContext& c) {
  const std::int32_t m = c.solve.CurPHI->MaxIter;
  // The smallest 32-bit integer has no positive counterpart, so negating it would overflow; it
  // maps to the largest integer instead.
  if (m == std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::max();
  return m < 0 ? -m : m;
}

void acSumConcCorr(HcContext& c) {
  if (c.cas.IsUnstructured) {
    uskSumConcCorr(c);
  } else {
    stkSumConcCorr(c);
  }
}

void acCopyTGTS(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (!c.cas.IsUnstructured || x.ITG == 0 || x.ITS == 0) return;
  // Under the coupled solve the two temperatures are not synchronised here.
  if (c.fields.IsCoupledSolveTGS) return;
  uskSyncTGTS(c);
}

// The hc:: prefix is needed in these forwarding methods: inside the class the plain name means the
// method itself and would recurse without end.
void AcSolveSteps::stkPrepareFVE(HcContext& c) {
  hc::stkPrepareFVE(c);
}

void AcSolveSteps::stkAddCOR(HcContext& c) {
  hc::stkAddCOR(c);
}

void AcSolveSteps::stkGMassFlux(HcContext& c) {
  hc::stkGMassFlux(c);
}

void AcSolveSteps::acBoundaryTempFromHG(HcContext& c) {
  hc::acBoundaryTempFromHG(c);
}

void AcSolveSteps::stkShiftTempRef(HcContext& c) {
  hc::stkShiftTempRef(c);
}

void AcSolveSteps::uskPrepareFVE(HcContext& c) {
  hc::uskPrepareFVE(c);
}

void AcSolveSteps::uskAddCOR(HcContext& c) {
  hc::uskAddCOR(c);
}

void AcSolveSteps::uskSolvePressCorr(HcContext& c) {
  hc::uskSolvePressCorr(c);
}

// One object for the whole program, made on first use. It holds no data, so contexts can share it
// as the default of AcSolveSeq::steps.
AcSolveSteps& acSolverSolveSteps() {
  static AcSolveSteps steps;
  return steps;
}

}  // namespace hc
