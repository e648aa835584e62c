#include "core/run/acSweep.h"

#include <string_view>

#include "core/base/acContext.h"
#include "core/base/acProf.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acUserVars.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkInfo.h"
#include "core/equation/uskBodyForce.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskHeatSrc.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskMomSrc.h"
#include "core/run/acRun.h"
#include "ftools/atString.h"

namespace hc {

namespace {

// The stage of the porous models at a sweep start.
constexpr int kFSStageSweep = 4;

TPhiInfo& phi(HcContext& c, std::int32_t i) {
  return c.cas.PhiINFO(i);
}

bool solved(HcContext& c, std::int32_t i) {
  return i != 0 && phi(c, i).Solved;
}

// The models' event after the solve of variable i.
void aftersolve(HcContext& c, std::int32_t i) {
  for (AcRunEvents* m : c.models.events) m->afterSolve(c, i);
}

// The solve of variable i: by the model that solves it, else acSolvePHI; then the event.
void solvephi(HcContext& c, std::int32_t i) {
  if (AcVarSolver* s = acVarSolverFor(c.models, i)) {
    s->solve(c, i);
  } else {
    c.loop.steps->acSolvePHI(c, i);
  }
  aftersolve(c, i);
}

// The solve of the variable when it exists and is solved.
void solve(HcContext& c, std::int32_t i) {
  if (solved(c, i)) solvephi(c, i);
}

// The solves of the SIMPLE family: momentum, face mass fluxes, pressure (and PISO), species.
void solvesimple(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  AcRun& r = c.loop;
  // The body forces of the sweep, and the viscosity gradient the internal stress of the
  // velocities reads.
  if (c.cas.IsUnstructured && c.ubody.ModelRHIE_CHOW) uskCalcBodyForces(c);
  if (c.cas.IsUnstructured && c.fields.IsIntStressSource) uskCalcViscosityGradient(c);
  solve(c, x.IUGX);
  solve(c, x.IUGY);
  solve(c, x.IUGZ);
  if (c.cas.IsUnstructured) acSweepProfStart(c, "uskGMassFlux(1)", 1);
  r.steps->massFlux(c, 1);
  if (c.cas.IsUnstructured) acSweepProfStop(c, "uskGMassFlux(1)");
  if (x.IPF != 0) {
    solve(c, x.IPF);
    if (c.cas.Way == SolveWay::PISO) r.steps->piso(c);
  } else if (c.cas.Src.DEV_MODE == 1 && c.cas.IsUnstructured) {
    uskCalcDevVel(c, 3);
  }
  if (c.model.ConcCount > 0) {
    for (std::int32_t i = 1; i <= c.model.ConcCount; ++i) {
      r.iConcPos = i;
      solve(c, c.model.ConcPhi.at(static_cast<std::size_t>(i - 1)));
    }
    r.steps->acSumConcCorr(c);
    r.iConcPos = 0;
  }
}

// Both variables of a pair solve count as solved in this sweep, so that the catch-all step
// never solves either of them again; the models see both solved.
void markpair(HcContext& c, std::int32_t i, std::int32_t j) {
  phi(c, i).IsSolvedEarly = true;
  phi(c, j).IsSolvedEarly = true;
  aftersolve(c, i);
  aftersolve(c, j);
}

// Whether the variable's linear solver is one of the two the coupled hypre solve takes.
bool hyprekiva(const TPhiInfo& p) {
  const std::string n = ft::trimr(p.LESSolver);
  return n == "HYPRE" || n == "KIVA";
}

// Whether TG and TS, both solved, are solved as one system: the coupling switch on a case
// without porous models (on the unstructured grid only with a hypre or KIVA solver).
bool solvedcoupled(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcRun& r = c.loop;
  if (x.ITG == 0 || x.ITS == 0 || c.cas.IsFSModel || !r.set.IsCoupledSolveTGS) return false;
  if (!solved(c, x.ITG) || !solved(c, x.ITS)) return false;
  return c.cas.IsStructured || hyprekiva(phi(c, x.ITG)) || hyprekiva(phi(c, x.ITS));
}

// The energy branch, by which of TG, TS and HG the case has.
void solveenergy(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  AcRun& r = c.loop;
  if (x.ITG != 0 && x.ITS != 0) {
    const bool both = solved(c, x.ITG) && solved(c, x.ITS);
    if (c.cas.IsFSModel && both && !c.cas.IsL2Model) {
      r.steps->acSolvePairPHI(c, x.ITG, x.ITS);
      markpair(c, x.ITG, x.ITS);
      return;
    }
    if (solvedcoupled(c)) {
      r.steps->solveCoupledTGS(c);
      markpair(c, x.ITG, x.ITS);
    } else {
      solve(c, x.ITG);
      solve(c, x.ITS);
    }
  } else if (x.ITG != 0) {
    solve(c, x.ITG);
  } else if (x.IHG != 0) {
    solve(c, x.IHG);
  } else {
    solve(c, x.ITS);
  }
}

// The turbulence model's list: solved once its update is allowed, else held back (marked).
void solveturbulence(HcContext& c) {
  AcRun& r = c.loop;
  const bool allowed = acTurbUpdateAllowed(acTurbSweepState(c));
  for (const std::int32_t i : r.set.TurbPhi) {
    if (i == 0) break;
    if (!solved(c, i)) continue;
    if (allowed) {
      solvephi(c, i);
    } else {
      phi(c, i).IsSolvedEarly = true;
    }
  }
}

}  // namespace

void acBeginSweep(HcContext& c) {
  AcRun& r = c.loop;
  c.hg.IsCpFromHG = false;
  if (c.cas.IsFSModel) {
    acSetFSModelCellValue(c);
    acCallAllFSModels(c, kFSStageSweep);
  }
  if (c.cas.IsFlowMat) {
    acSweepProfStart(c, "acCalcFlowProp", 1);
    r.steps->acCalcFlowProp(c);
    acSweepProfStop(c, "acCalcFlowProp");
    // The unstructured grid keeps fluxes that a flux pass or the restart already gave.
    if (r.iSweep == 1 && !(c.cas.IsUnstructured && c.uflux.IsMflowReady)) r.steps->massFlux(c, 0);
  }
  r.steps->acCalcUserEvent(c, kEvBeforeSweep);
  if (c.cas.PhiINFO.allocated)
    for (TPhiInfo& p : c.cas.PhiINFO.e)
      if (p.Solved && !p.IsSolvedApart) p.IsSolvedEarly = false;
  r.sweep = AcSweepFlags{};
  if (c.cas.IsUnstructured) uskCalcGradPF(c);
  for (AcRunEvents* m : c.models.events) m->beforeSweep(c);
  if (c.cas.Src.DEV_MODE == 1 && c.cas.IsUnstructured) uskCalcDevVel(c, 5);
}

void acSolveSweep(HcContext& c) {
  AcRun& r = c.loop;
  const AcPhiIndex& x = c.cas.PhiIdx;
  r.iConcPos = 0;
  solve(c, x.IVOF);
  if (c.cas.Way == SolveWay::SIMPLE || c.cas.Way == SolveWay::PISO) {
    solvesimple(c);
    solveenergy(c);
    for (AcRunEvents* m : c.models.events) m->beforeTurbulence(c);
    solveturbulence(c);
  }
  // Every variable not solved yet, in table order; a pair once (its partner is marked).
  const std::int32_t n = c.cas.PhiINFO.allocated ? c.cas.PhiINFO.size() : 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    TPhiInfo& p = phi(c, i);
    if (p.IsSolvedApart || p.IsSolvedEarly || !p.Solved) continue;
    if ((i == x.ITG || i == x.ITS) && solvedcoupled(c)) {
      // A balance-equation case reaches the temperatures here; assembled for the one system
      // (the TG equation then reaches into the structure), they are solved as one.
      r.steps->solveCoupledTGS(c);
      markpair(c, x.ITG, x.ITS);
    } else if (p.PairPHI != 0) {
      r.steps->acSolvePairPHI(c, i, p.PairPHI);
      markpair(c, i, p.PairPHI);
    } else {
      solvephi(c, i);
    }
  }
  if (x.ITG != 0 && x.ITS != 0) r.steps->acCopyTGTS(c);
  if (c.cas.IsUnstructured) {
    uskPrintMaxResCells(c);
  } else {
    stkPrintMaxRes(c);
  }
}

void acAfterSweep(HcContext& c) {
  c.loop.steps->acCalcUserEvent(c, kEvAfterSweep);
}

}  // namespace hc
