/*
 * Advances the gas and structure temperatures by one coupled solve. usSolveHypreTGS assembles TG
 * and then TS into separate coefficient sets, moves the structure rows into the flow set and
 * solves that set once over the whole grid, after which uskAddCORTGS applies the one correction
 * field to both temperatures. Both assemblies report through the shared c.res, and the variable
 * and cell lists in force are context state, so each stage depends on the switches made just
 * before it.
 */
#include "core/equation/uskCoupled.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskDevTEM.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskWork.h"
#include "ftools/atString.h"

namespace hc {

namespace {

void makeCurrent(HcContext& c, i32 iphi) {
  AcSolveSeq& q = c.solve;
  q.iCurPHI = iphi;
  q.CurPHI = &c.cas.PhiINFO(iphi);
  q.IsCurVel = false;
  uskSetPhaseCellList(c.ugrid, q.CurPHI->Phase);
  uskSetPhaseFaceList(c.ugrid, q.CurPHI->Phase);
}

}  // namespace

void usSolveHypreTGS(HcContext& c) {
  AcSolveSeq& q = c.solve;
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  const UskGridService& s = c.ugrid;
  const std::int32_t& devTG = c.cas.Src.DEV_TG_MODE;
  acSweepProfStart(c, "usSolveHypreTGS", 1);

  // TG has to be current before mode 2 of uskCalcDevTEM: with TS solved that mode forms TG's
  // coefficients, whose wall treatment takes the variable from c.solve.
  makeCurrent(c, x.ITG);
  if (devTG != 0) uskCalcDevTEM(c, 2);
  q.steps->uskPrepareFVE(c);
  // Kept by value, because the TS assembly reports into the same c.res.
  const TResidual g = c.res;
  makeCurrent(c, x.ITS);
  q.steps->uskPrepareFVE(c);
  const TResidual t = c.res;

  // The structure cells take the structure equation, the faces between them its coefficients;
  // the contact faces keep the links of the TG pass.
  const UskListView cells = uskCellList(s, kUskPhaseStruct);
  for (i32 k = 1; k <= cells.size(); ++k) {
    const i32 P = cells.at(k);
    w.G.clAp(P, 1) = w.S.clAp(P, 1);
    w.G.clRp(P, 1) = w.S.clRp(P, 1);
  }
  const UskListView faces = uskFaceList(s, kUskPhaseStruct);
  for (i32 k = 1; k <= faces.size(); ++k) {
    const i32 f = faces.at(k);
    w.G.fcApos(f, 1) = w.S.fcApos(f, 1);
    w.G.fcAneg(f, 1) = w.S.fcAneg(f, 1);
  }

  makeCurrent(c, x.ITG);
  TResidual& r = c.res;
  r.CurRefTotRes = g.CurRefTotRes + t.CurRefTotRes;
  r.CurTotRes = g.CurTotRes + t.CurTotRes;
  r.CurSumRes = g.CurSumRes + t.CurSumRes;
  // std::max would return a NaN first argument, hence the tests: NaN with 0.3 gives 0.3, while two
  // NaN stay NaN.
  r.CurMaxRes = std::isnan(g.CurMaxRes)   ? t.CurMaxRes
                : std::isnan(t.CurMaxRes) ? g.CurMaxRes
                                          : std::max(g.CurMaxRes, t.CurMaxRes);
  r.CurRefMaxCor = std::max(g.CurRefMaxCor, t.CurRefMaxCor);
  // The solver gets the flow set, so the structure rows must already have been copied into it.
  uskSetPhaseArrays(c, w, c.ules, AcCoefSet::Flow);
  // The one system spans every cell and inner face.
  uskSetPhaseCellList(c.ugrid, kUskPhaseSpace);
  uskSetPhaseFaceList(c.ugrid, kUskPhaseSpace);

  acCalcPHIResidual(c, 1);
  acRunLES(c);
  acCalcUserEvent(c, 7, x.ITG);
  uskAddCORTGS(c);
  acCalcPHIResidual(c, 2);
  uskLogMaxRes(c, 2, 0);
  uskSyncTGTS(c);
  acCopyResidualStats(c.cas.PhiINFO(x.ITG), c.cas.PhiINFO(x.ITS));
  // The lists were widened to the whole grid for the solve; this returns them to TG's phase.
  makeCurrent(c, x.ITG);
  acSweepProfStop(c, "usSolveHypreTGS");

  // The branches exclude each other: uskShiftTemperature zeroes DEV_TBULK and DEV_TVOL before it
  // looks at DEV_TG_MODE.
  if (devTG != 0) {
    uskCalcDevTEM(c, 3);
  } else {
    uskShiftTemperature(c);
  }
}

void uskAddCORTGS(HcContext& c) {
  uskInfoPrintCell(c, 3);
  const AcPhiIndex& x = c.cas.PhiIdx;
  const UskGrid& g = c.ugrid.grid;
  TResidual& r = c.res;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  r.CurMaxCor = 0;
  const TPhiInfo& pg = c.cas.PhiINFO(x.ITG);
  const TPhiInfo& ps = c.cas.PhiINFO(x.ITS);
  AcFields& f = c.fields;
  const cf::Array<double, 2>& cor = c.uskWork.clFCOR;
  i32 nanCell = 0;
  for (i32 P = g.IpCVF; P <= g.IpCVL; ++P) {
    const double d = cor(P, 1);
    if (std::isnan(d)) {
      nanCell = P;
      continue;
    }
    r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
    const bool flow = g.usmatf(P) != 0;
    const TPhiInfo& b = flow ? pg : ps;
    // The row of a structure cell holds TS's equation, whose TG need not hold the same value
    // before the first coupled step.
    const double from = !flow && g.usmats(P) != 0 ? f.usF8(P, x.ITS) : f.usF8(P, x.ITG);
    // With a value of 300, a correction of 25 and an upper limit of 310 both temperatures become
    // 310, while CurMaxCor has recorded the full 25.
    const double v = std::max(b.MinValue, std::min(b.MaxValue, from + d));
    f.usF8(P, x.ITG) = v;
    f.usF8(P, x.ITS) = v;
    r.CurMinPHI = std::min(r.CurMinPHI, v);
    r.CurMaxPHI = std::max(r.CurMaxPHI, v);
  }
  if (nanCell != 0)
    acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(pg.Name),
            "iSWEEP= " + std::to_string(c.loop.iSweep) + " idCV= " + std::to_string(nanCell));
  acCheckErrors(c);
  uskSetZeroGradBound(c, x.ITG);
  uskSetZeroGradBound(c, x.ITS);
}

}  // namespace hc
