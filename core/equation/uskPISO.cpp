/*
 * Repeats the pressure correction after the SIMPLE step, each pass turning the previous velocity
 * corrections into a new continuity source. The data go round in a loop: clCorr_UG gives the H
 * field, H gives the right-hand side, the solve gives FCOR, and FCOR with H corrects pressure,
 * face fluxes and velocities and refills clCorr_UG. The face kit gathers views of these arrays so
 * that the source and flux routines share one definition of the face flux of H. The stages of a
 * pass cannot be swapped, since each reads what the one before it wrote.
 */
#include "core/equation/uskPISO.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/equation/acFields.h"
#include "core/equation/acPISO.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskPIGInlet.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"

namespace hc {

namespace {

using ProfStep = AcSweepProfTimer;

// The INFO dump of the chosen cell at a stage of the pass.
void infoDump(HcContext& c, int stage) {
  uskInfoPrintCell(c, stage);
}

}  // namespace

// ---- the face routines -----------------------------------------------------------------------

UskPISOFaceKit uskPISOFaceKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  UskPISOFaceKit k;
  k.g = &c.ugrid.grid;
  // A component the case lacks keeps its null view, which uskPISOFaceFlux skips.
  for (const Axis a : kAxes)
    if (c.cas.PhiIdx.UG(a) != 0) k.H[ax(a)] = uskView(std::as_const(w.clH_VEC[ax(a)]));
  k.dens = uskFaceDensKit(c);
  k.gala = c.model.IsGALA;
  k.Rp = uskSystemOf(w, c.ugrid.grid.IpCVF, c.res).Rp;
  k.Mflow = uskView(w.fcMflow);
  k.ARG = uskView(std::as_const(w.fcARG));
  // Both volume arrays are needed; otherwise Volflow stays null and uskPISOFluxFace leaves the
  // volume flux alone.
  if (k.gala && w.fcVolflow.allocated() && w.fcVolARG.allocated()) {
    k.Volflow = uskView(w.fcVolflow);
    k.VolARG = uskView(std::as_const(w.fcVolARG));
  }
  k.FCOR = uskView(std::as_const(w.clFCOR));
  if (c.cas.IsCompressible)
    k.BetaP = uskView(std::as_const(c.marr.u.clAUX), auxColumn(AuxCol::BetaP));
  return k;
}

// With weight 0.25, H(P) 2 and H(N) 4 the face value is 0.75·2 + 0.25·4 = 2.5; along a normal (1,
// 0, 0) with area 0.1 the flux is 0.25, running into P.
float uskPISOFaceFlux(const UskPISOFaceKit& k, i32 f) {
  const UskFaceXYZ& r = k.g->facexyz(f);
  const i32 P = k.g->posCell(f), N = k.g->negCell(f);
  const float w = r.Weight;
  float hn = 0.0f;
  for (std::size_t d = 0; d < 3; ++d) {
    if (!k.H[d]) continue;
    const float Hf = static_cast<float>((1 - w) * k.H[d](P) + w * k.H[d](N));
    hn += Hf * r.Normal[d];
  }
  return hn * r.Area;
}

void uskPISOSourceFace(const UskPISOFaceKit& k, i32 f) {
  const i32 P = k.g->posCell(f), N = k.g->negCell(f);
  // The face density is chosen by the present mass flux, with 0 standing in when there is no flux
  // array.
  const float rho = k.gala ? 1.0f : uskFaceValueInterp(k.dens, f, k.Mflow ? k.Mflow(f) : 0.0);
  const float s = rho * uskPISOFaceFlux(k, f);
  // The same rounded s goes to both sides with opposite signs, so an inner face adds nothing to
  // the total source.
  k.Rp(P) += s;
  k.Rp(N) -= s;
}

void uskPISOFluxFace(const UskPISOFaceKit& k, i32 f) {
  const i32 P = k.g->posCell(f), N = k.g->negCell(f);
  const double pP = k.FCOR(P), pN = k.FCOR(N);
  // The old flux is read once before it is overwritten, so the density and J both follow the flow
  // direction from before this pass.
  const double m = k.Mflow(f);
  const float rho = uskFaceValueInterp(k.dens, f, m);
  const float hA = uskPISOFaceFlux(k, f);
  double J = 0.0;
  // Takes the density change from the upstream cell. With m 2, b(N) 0.01 and p''(N) 5, J is 0.1;
  // with m −2 the P side is used and J turns negative.
  if (k.BetaP) J = std::max(m, 0.0) * k.BetaP(N) * pN - std::max(-m, 0.0) * k.BetaP(P) * pP;
  k.Mflow(f) = m + k.ARG(f) * (pN - pP) + double{rho * hA} + J;
  // The volume flux gets neither the density factor nor J.
  if (k.Volflow) k.Volflow(f) += double{static_cast<float>(k.VolARG(f) * (pN - pP))} + hA;
}

// ---- the steps -------------------------------------------------------------------------------

void uskCalcH_VEC(HcContext& c, std::int32_t k, const cf::Array<double, 2>& corr) {
  // Sums over faces first and divides by the diagonal afterwards, so H holds undivided sums until
  // the second loop.
  UskWorkArrays& w = c.uskWork;
  const std::size_t d = static_cast<std::size_t>(k - 1);
  cf::Array<double, 2>& Ht = w.clH_VEC[d];
  std::fill(Ht.span().begin(), Ht.span().end(), 0.0);
  const UskView<double> H = uskView(Ht);
  const UskView<const double> u = uskView(corr);
  const UskView<const double> apos = uskView(std::as_const(w.fcApos_UXYZ));
  const UskView<const double> aneg = uskView(std::as_const(w.fcAneg_UXYZ));
  const UskGrid& g = c.ugrid.grid;
  uskForEachPhaseFace(c.ugrid, 'G', [&](i32 f) {
    const i32 P = g.posCell(f), N = g.negCell(f);
    // Each side uses its own coefficient with the other side's correction: fcApos belongs to the
    // row of P, fcAneg to the row of N.
    H(P) += apos(f) * u(N);
    H(N) += aneg(f) * u(P);
  });
  const UskMomDiagKit diag = uskMomDiagKit(c);
  uskForOwnCells(uskCellList(c.ugrid, kUskPhaseFlow), g.IsCVL,
                 [&](i32 P) { H(P) = H(P) / diag.diag(d, P); });
  // The division above covers own cells only, so halo cells still hold undivided sums here. The
  // exchange replaces them with the owner's values, which the face interpolation needs.
  if (c.run.IsParallel) uskReal8Exchange(c.ugrid.grid, Ht.span());
}

void uskAddPISOCorr(HcContext& c) {
  if (c.pig.IsPIG) {
    // The periodic inlet generator corrects the pressure in its own way.
    uskCheckRPNaN(c, 2);
  } else {
    // The shift r moves the level into P0 and is also passed to the cell correction, so both have
    // to use the same value. The factor 1.0 means no relaxation.
    const double r = uskPressLevelShift(c);
    c.cas.P0 = static_cast<float>(c.cas.P0 + r);
    double m = 0;
    const bool nan = uskCorrectPressure(c, r, 1.0, m);
    // Checked before the fluxes and velocities are touched by the same correction.
    acPISOCheckNaN(c, nan);
  }
  const UskPISOFaceKit k = uskPISOFaceKit(c);
  uskForEachPhaseFace(c.ugrid, 'G', [&](i32 f) { uskPISOFluxFace(k, f); });
  // Provides the gradient in clgradcor that the velocity loop reads, so it must run after the
  // solve and before that loop.
  usCalcCorrGrad(c);
  UskWorkArrays& w = c.uskWork;
  const UskMomDiagKit diag = uskMomDiagKit(c);
  const UskGradView g = uskGradView(c.fields.clgradcor, 1);
  for (const Axis a : kAxes) {
    const i32 iu = c.cas.PhiIdx.UG(a);
    if (iu == 0) continue;
    const std::size_t d = static_cast<std::size_t>(ax(a));
    const UskView<double> u = uskView(c.fields.usF8, iu);
    const UskView<double> keep = uskView(w.clCorr_UG[d]);
    const UskView<const double> H = uskView(std::as_const(w.clH_VEC[d]));
    const UskListView& l = c.ugrid.PhaseCells;
    for (i32 i = 1; i <= l.size(); ++i) {
      const i32 P = l.at(i);
      // With H 0.3, open part 0.5, diagonal 2 and gradient 0.4 the correction is 0.3 − 0.25·0.4 =
      // 0.2.
      const double v = H(P) - diag.open(P) / diag.diag(d, P) * g.at(P)[d];
      u(P) += v;
      // The velocity accumulates the correction, but this array is overwritten: the next pass
      // builds H from this pass's correction alone.
      keep(P) = v;
    }
  }
}

// Sets up the phase lists and arrays once, then runs the passes. With 0 passes or fewer the loop
// is skipped, but the velocity boundary values are still set.
void uskPISO(HcContext& c) {
  acPISOCurrentPF(c);
  const AcSolveSeq& q = c.solve;
  const AcPhiIndex& x = c.cas.PhiIdx;
  ProfStep whole(c, "uskPISO::PF", 1);
  UskWorkArrays& w = c.uskWork;
  // The face and cell loops below work on the current phase lists, so these must be set before the
  // first pass.
  uskSetPhaseCellList(c.ugrid, q.CurPHI->Phase);
  uskSetPhaseFaceList(c.ugrid, q.CurPHI->Phase);
  uskSetPhaseArrays(c, w, c.ules, AcCoefSet::Flow);
  const UskGrid& g = c.ugrid.grid;
  const UskView<double> Rp = uskSystemOf(w, g.IpCVF, c.res).Rp;
  const i32 passes = acNoPISOIter(c);
  for (i32 pass = 1; pass <= passes; ++pass) {
    // Each pass solves the source of its own H field.
    std::fill_n(Rp.p, static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0.0);
    {
      ProfStep t(c, "uskPISO::Calc H.", 2);
      // All components are finished before the source is formed, because the face flux combines
      // them in one sum.
      for (const Axis a : kAxes)
        if (x.UG(a) != 0) uskCalcH_VEC(c, ax(a) + 1, w.clCorr_UG[ax(a)]);
      infoDump(c, 5);
    }
    {
      ProfStep t(c, "uskPISO::Calc Source.", 2);
      const UskPISOFaceKit k = uskPISOFaceKit(c);
      uskForEachPhaseFace(c.ugrid, 'G', [&](i32 f) { uskPISOSourceFace(k, f); });
    }
    {
      ProfStep t(c, "uskPISO::LES.", 2);
      infoDump(c, 6);
      acPISOSolve(c);
    }
    {
      ProfStep t(c, "uskPISO::AddCorr.", 2);
      uskAddPISOCorr(c);
      infoDump(c, 7);
    }
  }
  // Done once after the last pass, because the passes change the cell velocities without
  // refreshing their boundary values.
  for (const Axis a : kAxes)
    if (x.UG(a) != 0) uskSetBoundValuesPHI(c, x.UG(a));
}

}  // namespace hc
