/*
 * Adds the thermodiffusion and barodiffusion fluxes of the species being assembled to its
 * right-hand side, leaving the matrix coefficients alone. Each driving field gets its own pass:
 * one scratch column is filled with a cell coefficient, its halo is exchanged, and the faces of
 * the current phase are walked. The source state must already hold the phase and right-hand side
 * of that equation.
 */
#include "core/equation/uskThermoDiff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/equation/stkThermoDiff.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"

namespace hc {

void uskAddDiffusionDriveFlux(const UskDriveFluxKit& k, i32 face, double& term) {
  const UskGrid& g = *k.diff.geom.g;
  const i32 P = g.posCell(face), N = g.negCell(face);
  const UskConductance d = uskFaceConductance(k.diff, face);
  const double F = d.D * (k.psi(N) - k.psi(P)) + d.Dadd;
  // What P gains N loses, so a face changes no total. With D = 2, psi(N) = 5, psi(P) = 3 and Dadd
  // = 0, F is 4: Rp(P) rises by 4, Rp(N) falls by 4 and term grows by 4.
  k.Rp(P) += F;
  k.Rp(N) -= F;
  term += std::abs(F);
  if (k.coflux) k.coflux(face) += static_cast<float>(F);
}

void uskAddThermoBaroDiffusion(HcContext& c) {
  const AcModel& md = c.model;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  if (md.ConcCount < 2) return;
  float M1 = 0, M2 = 0;
  // The second mass is looked up only when the first was found; the error check then comes before
  // either mass is used.
  if (acMolarMass(c, md.ConcName[0], M1)) acMolarMass(c, md.ConcName[1], M2);
  acCheckErrors(c);
  const i32 iphi = c.solve.iCurPHI;
  const bool first = md.ConcPhi[0] == iphi;
  // Masses and fractions follow the same switch, so Mc always belongs to Yc and Mo to Yo.
  const float Mc = first ? M1 : M2, Mo = first ? M2 : M1;
  const AcFields& f = c.fields;
  const UskView<const double> Yc = uskView(f.usF8, first ? md.ConcPhi[0] : md.ConcPhi[1]);
  const UskView<const double> Yo = uskView(f.usF8, first ? md.ConcPhi[1] : md.ConcPhi[0]);
  UskWorkArrays& w = c.uskWork;
  const UskView<const float> gam = uskView(w.clGamG);
  cf::Array<float, 2>& aux = c.marr.u.clAUX;
  const i32 col = auxColumn(AuxCol::DiffCoef);
  const UskView<float> k = uskView(aux, col);
  const UskGrid& g = c.ugrid.grid;
  const UskListView flow = uskCellList(c.ugrid, kUskPhaseFlow);
  // Counted from 1 to match the columns of fcCoFlux; 0 means no match, and then no face flux is
  // recorded.
  i32 species = 0;
  for (i32 j = 0; j < md.ConcCount; ++j)
    if (md.ConcPhi[static_cast<std::size_t>(j)] == iphi) species = j + 1;

  // k of every own flow cell by rule, 0 elsewhere; then the faces of the current phase with
  // the halo's k, driven by field `drive`.
  const auto pass = [&](i32 drive, auto&& rule) {
    // The column is shared scratch space, so old values must go before the rule fills the flow
    // cells alone.
    std::fill(aux.column(col).begin(), aux.column(col).end(), 0.0f);
    uskForOwnCells(flow, g.IsCVL, [&](i32 P) { k(P) = rule(P); });
    if (c.run.IsParallel) uskReal4Exchange(c.ugrid.grid, aux.column(col));
    UskDriveFluxKit d;
    d.diff.geom = uskFaceKit(c);
    d.diff.gam = k;
    d.diff.porous = uskView(c.marr.u.Porous);
    d.diff.PhaseMode = c.usrc.PhaseMode;
    d.diff.LDif = {true, true, true};
    d.diff.poorSuppress = false;
    d.diff.grad = uskGradView(f.clgrad, drive);
    d.psi = uskView(f.usF8, drive);
    if (w.fcCoFlux.allocated() && species >= 1 && species <= w.fcCoFlux.hi(1))
      d.coflux = uskView(w.fcCoFlux, species);
    d.Rp = c.usrc.sys.Rp;
    // Starts from the running total and is stored back after the walk, so a second pass adds to
    // the first.
    double term = c.res.CurRefTotRes;
    uskForEachPhaseFace(c.ugrid, '*', [&](i32 face) { uskAddDiffusionDriveFlux(d, face, term); });
    c.res.CurRefTotRes = term;
  };
  if (md.IsSrcConc_TERMO && x.ITG != 0) {
    float td = 0.25f;
    if (!acGetRSpeDat(cas.SpeDat, c.tools.os, "ConstTD", td)) td = 0.25f;
    const UskView<const double> T = uskView(f.usF8, x.ITG);
    pass(x.ITG,
         [&](i32 P) { return acThermoDiffCoef(td, Yc(P), Yo(P), Mc, Mo, gam(P), cas.T0, T(P)); });
  }
  if (md.IsSrcConc_BARO && x.IPF != 0) {
    const UskView<const double> PF = uskView(f.usF8, x.IPF);
    pass(x.IPF, [&](i32 P) { return acBaroDiffCoef(Yc(P), Yo(P), Mc, Mo, gam(P), cas.P0, PF(P)); });
  }
}

}  // namespace hc
