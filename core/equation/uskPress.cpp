/*
 * Builds the pressure-correction equation, has it solved, and applies the result to the pressure,
 * the face fluxes and the cell velocities. Assembly accumulates sources, conditions, mass change
 * and face terms into one system, while c.res gathers the reference sums and residual measures
 * beside it. The solution in clFCOR and its gradient in clgradcor link the steps: each correction
 * reads them, and a second step builds its right-hand side from those of the step before. The
 * BetaP column of clAUX is also shared; it is divided by the density during assembly, and later
 * readers rely on that form.
 */
#include "core/equation/uskPress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/equation/acFields.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskFluxVel.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskPIGInlet.h"
#include "core/equation/uskSrc.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// The diagonal of the strong zero: 1e20 in single precision.
constexpr double kStrongZero = static_cast<double>(1.0e20f);

using ProfStep = AcSweepProfTimer;

// Face records carry signed cell numbers, and only the size is the index: -7 and 7 both mean cell
// 7.
i32 cellOf(i32 signedCell) {
  return signedCell < 0 ? -signedCell : signedCell;
}

// Calls f(cell) for the own cells of the current phase cell list.
template <class F>
void forOwnPhaseCells(const HcContext& c, F&& f) {
  uskForOwnCells(c.ugrid.PhaseCells, c.ugrid.grid.IsCVL, f);
}

// Calls f(cell) for the own and halo cells of the current phase cell list.
template <class F>
void forPhaseCells(const HcContext& c, F&& f) {
  const UskListView& l = c.ugrid.PhaseCells;
  for (i32 k = 1; k <= l.size(); ++k) f(l.at(k));
}

// A field that is not allocated reads as 1, so a case without porosity has fully open cells.
float at1(const UskView<const float>& v, i32 cell) {
  return v ? v(cell) : 1.0f;
}

UskSystem pressSystem(HcContext& c) {
  return uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
}

bool unsteady(const HcContext& c) {
  return !c.cas.Main.isSteady;
}

bool threeLevel(const HcContext& c) {
  return c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
}

// C0 of the three-level scheme, else 1.
double newLevelFactor(const HcContext& c) {
  return threeLevel(c) ? double{c.solver.AmB} : 1.0;
}

// Whether the flow's density depends on the pressure in a run without the free surface.
bool compressibleTerms(const HcContext& c) {
  return c.cas.IsCompressible && !c.model.IsGALA;
}

// Step 6 of the assembly: the mass change of every own flow cell.
void massChange(HcContext& c, const UskSystem& sys, const UskView<double>& massCV) {
  const AcUskModelArrays& m = c.marr.u;
  UskWorkArrays& w = c.uskWork;
  const UskView<const float> rho = uskView(m.RhoG), rhoOld = uskView(m.RhoGold),
                             rhoOld2 = uskView(m.RhoGold_2);
  const UskView<const float> por = uskView(m.Porous), porOld = uskView(m.PorousOld),
                             porOld2 = uskView(m.PorousOld_2);
  const UskView<double> stored = uskView(w.clDrho_dtau);
  const bool first = c.loop.iSweep == 1;
  const double dt = c.tgrid.dTime;
  // Before any earlier step exists dTimeOld is not positive, and dividing by it would fail, so the
  // current step length stands in.
  const double dTold = c.loop.dTimeOld > 0 ? c.loop.dTimeOld : dt;
  const double C1 = c.solver.A, C2 = c.solver.B;
  const bool three = threeLevel(c);
  const bool gala = c.model.IsGALA;
  TResidual& r = c.res;
  const UskGrid& g = c.ugrid.grid;
  forOwnPhaseCells(c, [&](i32 P) {
    const double V = g.cells(P).Volume;
    // These are masses per unit of cell volume. A cell whose content falls from old to now
    // releases mass, so F is positive then and acts like an inflow.
    const double now = double{at1(por, P)} * rho(P);
    const double old = double{at1(porOld, P)} * rhoOld(P);
    double F;
    if (!three) {
      if (first) {
        // The first sweep of the two-level scheme takes the change last stored by a later sweep,
        // or 0 when no array keeps it; the following sweeps compute and store their own.
        F = stored ? stored(P) : 0.0;
      } else {
        F = static_cast<float>((old - now) * V / dt);
        if (stored) stored(P) = F;
      }
    } else {
      const double old2 = double{rhoOld2(P)} * at1(porOld2, P);
      if (first) {
        // The first sweep of the three-level scheme uses the change between the two older levels,
        // over the older step length, in place of the current one.
        F = (old2 - old) * V / dTold;
      } else {
        // Example: C1 = 2, C2 = 0.5 and contents 1.0, 1.1 and 1.2 from oldest to newest give -0.1
        // * 2 + 0.2 * 0.5 = -0.1 times V / dt, the steady growth of 0.1 per step.
        F = V * ((old - now) * C1 - (old2 - now) * C2) / dt;
      }
    }
    massCV(P) += F;
    r.RefMassBal += std::abs(F);
    // With IsGALA the equation balances volume, so the mass change goes into clMassCV and the mass
    // reference only.
    if (!gala) {
      sys.Rp(P) += F;
      r.CurRefTotRes += std::abs(F);
    }
  });
}

// Step 7: the compressibility of the flow: BetaP into clAUX column 1, its time term on the
// diagonal of an unsteady run, then the column divided by the density.
void compressibility(HcContext& c, const UskSystem& sys) {
  uskCalcBetaP(c);
  AcUskModelArrays& m = c.marr.u;
  const UskView<float> W = uskView(m.clAUX, auxColumn(AuxCol::BetaP));
  const UskView<const float> rho = uskView(m.RhoG), por = uskView(m.Porous);
  const bool timeTerm = unsteady(c);
  const double dt = c.tgrid.dTime, C0 = newLevelFactor(c);
  const UskGrid& g = c.ugrid.grid;
  forPhaseCells(c, [&](i32 P) {
    if (timeTerm) {
      // W still holds plain BetaP here, so this must come before the division below. Porosity 0.5,
      // BetaP 1e-5, volume 2 and dt 0.1 give 1e-4.
      double a = at1(por, P) * double{W(P)} * g.cells(P).Volume / dt;
      if (threeLevel(c)) a *= C0;
      sys.Ap(P) += a;
    }
    // The face terms multiply a mass flux by this ratio to get the flux change per unit of
    // pressure correction. Halo cells are converted too, because a face may have one as its
    // neighbour.
    W(P) = W(P) / rho(P);
  });
}

UskPressFaceKit pressFaceKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  UskPressFaceKit k;
  k.g = &c.ugrid.grid;
  k.mflow = uskView(w.fcMflow);
  k.ARG = uskView(w.fcARG);
  k.volflow = uskView(w.fcVolflow);
  k.vARG = uskView(w.fcVolARG);
  k.gala = c.model.IsGALA;
  k.compressible = compressibleTerms(c);
  // W stays null in other runs; the face terms read it only behind the compressible flag.
  if (k.compressible) k.W = uskView(c.marr.u.clAUX, auxColumn(AuxCol::BetaP));
  return k;
}

UskSecondPressKit secondPressKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  const bool gala = c.model.IsGALA;
  UskSecondPressKit k;
  k.geom = uskFaceKit(c);
  k.flux = gala ? uskView(w.fcVolflow) : uskView(w.fcMflow);
  k.ARG = gala ? uskView(w.fcVolARG) : uskView(w.fcARG);
  k.fcor = uskView(w.clFCOR);
  k.gradcor = uskGradView(c.fields.clgradcor, 1);
  k.rho = uskView(c.marr.u.RhoG);
  k.Relax = c.solve.CurPHI->Relax;
  k.AlfaPF_CDS = c.fields.AlfaPF_CDS;
  k.InclFacePF = c.fields.InclFacePF;
  k.compressible = c.fields.ComprsPF && compressibleTerms(c);
  if (k.compressible) k.W = uskView(c.marr.u.clAUX, auxColumn(AuxCol::BetaP));
  return k;
}

// The face fluxes, the correction gradient and the velocities after a correction of PF; clip:
// the velocities are held within their limits.
void correctFluxAndVelocity(HcContext& c, bool clip) {
  {
    ProfStep t(c, "uskGMassFlux(2)", 3);
    uskGMassFlux(c, 2);
  }
  {
    ProfStep t(c, "usCalcCorrGrad", 3);
    // The gradient has to be renewed before the velocity loop reads it, and the face terms of a
    // following second step read the same gradient.
    usCalcCorrGrad(c);
  }
  UskWorkArrays& w = c.uskWork;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const UskMomDiagKit diag = uskMomDiagKit(c);
  const UskGradView g = uskGradView(c.fields.clgradcor, 1);
  for (const Axis a : kAxes) {
    const i32 iu = x.UG(a);
    if (iu == 0) continue;
    const std::size_t d = static_cast<std::size_t>(ax(a));
    const UskView<double> keep = c.cas.IsPISO ? uskView(w.clCorr_UG[d]) : UskView<double>{};
    const UskView<double> u = uskView(c.fields.usF8, iu);
    const TPhiInfo& pu = c.cas.PhiINFO(iu);
    forPhaseCells(c, [&](i32 P) {
      // Example: open volume 0.001, divisor 0.05 and gradient 100 give a correction of 2, so a
      // velocity of 5 becomes 3.
      const double corr = diag.open(P) / diag.diag(d, P) * g.at(P)[d];
      // Under PISO the array keeps the change added to the velocity, taken before any clipping.
      if (keep) keep(P) = -corr;
      const double v = u(P) - corr;
      u(P) = clip ? std::max(double{pu.MinValue}, std::min(double{pu.MaxValue}, v)) : v;
    });
  }
  for (const Axis a : kAxes)
    if (x.UG(a) != 0) uskSetBoundValuesPHI(c, x.UG(a));
}

}  // namespace

// ---- the face kernels ------------------------------------------------------------------------

namespace {

// The sums of the face pass: CurRefTotRes, RefVolBal and RefMassBal of the residual record.
struct PressFaceSums {
  double tot = 0, vol = 0, mass = 0;
};

// uskPressFaceTerms with the sums in s, which no store into the system can change.
[[gnu::always_inline]] inline void pressFaceTerms(const UskPressFaceKit& k, const UskSystem& sys,
                                                  const UskView<double>& massCV, i32 f,
                                                  PressFaceSums& s) {
  const UskFaceXYZ& r = k.g->facexyz(f);
  const i32 P = cellOf(r.POS), N = cellOf(r.NEG);
  const double m = k.mflow(f);
  if (k.gala) {
    const double A = k.vARG(f);
    const double v = static_cast<float>(k.volflow(f));
    // Volume fluxes carry no density change, so both neighbour coefficients equal the face
    // coefficient and the matrix part of the face is symmetric.
    sys.Apos(f) = A;
    sys.Aneg(f) = A;
    sys.Ap(P) += A;
    sys.Ap(N) += A;
    sys.Rp(P) += v;
    sys.Rp(N) -= v;
    massCV(P) += m;
    massCV(N) -= m;
    s.tot += std::abs(v);
    s.vol += std::abs(v);
    s.mass += std::abs(m);
    return;
  }
  const double A = k.ARG(f);
  double aP = A, aN = A;
  if (k.compressible) {
    // The upwind cell carries its density change with the flux (a NaN flux carries none).
    const double mp = m >= 0 ? m : 0.0, mm = m <= 0 ? -m : 0.0;
    aP = A + mp * double{k.W(N)};
    aN = A + mm * double{k.W(P)};
  }
  sys.Apos(f) = aP;
  sys.Aneg(f) = aN;
  // The coefficients cross over on purpose: aN multiplies the correction of P in both rows, aP
  // that of N. What a correction removes from one cell then enters the other, and the face
  // conserves mass.
  sys.Ap(P) += aN;
  sys.Ap(N) += aP;
  sys.Rp(P) += m;
  sys.Rp(N) -= m;
  massCV(P) += m;
  massCV(N) -= m;
  s.tot += std::abs(m);
  s.mass += std::abs(m);
}

// The face terms of every face of the phase list, the sums added to those of sys.res.
void pressFacePass(const UskGridService& grid, const UskPressFaceKit& k, const UskSystem& sys,
                   const UskView<double>& massCV) {
  TResidual& res = *sys.res;
  // The sums start from what the sources, conditions and mass change have already gathered. They
  // replace the record's values after the loop, so nothing else may add to these three fields
  // during the pass.
  PressFaceSums s{res.CurRefTotRes, res.RefVolBal, res.RefMassBal};
  uskForEachPhaseFace(grid, '*', [&](i32 f) { pressFaceTerms(k, sys, massCV, f, s); });
  res.CurRefTotRes = s.tot;
  res.RefVolBal = s.vol;
  res.RefMassBal = s.mass;
}

}  // namespace

void uskPressFaceTerms(const UskPressFaceKit& k, const UskSystem& sys,
                       const UskView<double>& massCV, i32 f) {
  // Loading and storing the sums around a single face makes this entry usable on its own, with the
  // same kernel as the full pass.
  TResidual& res = *sys.res;
  PressFaceSums s{res.CurRefTotRes, res.RefVolBal, res.RefMassBal};
  pressFaceTerms(k, sys, massCV, f, s);
  res.CurRefTotRes = s.tot;
  res.RefVolBal = s.vol;
  res.RefMassBal = s.mass;
}

void uskSecondPressFaceTerms(const UskSecondPressKit& k, const UskView<double>& Rp, i32 f) {
  const UskFaceXYZ& r = k.geom.g->facexyz(f);
  const i32 P = cellOf(r.POS), N = cellOf(r.NEG);
  const double F = k.flux(f), A = k.ARG(f);
  if (k.InclFacePF) {
    UskVec3 a, b;
    uskDist2Face(k.geom, f, a, b);
    // An axis number counts from 1, and 0 means an oblique face. Dropping the normal component
    // leaves the offset along the face: (0.5, 0.1, 0) with axis 1 becomes (0, 0.1, 0); oblique
    // faces subtract the projection on the normal instead.
    const i32 axis = uskFaceAxis(r.flags);
    if (axis != 0) {
      a[static_cast<std::size_t>(axis - 1)] = 0.0f;
      b[static_cast<std::size_t>(axis - 1)] = 0.0f;
    } else {
      const UskVec3& n = r.Normal;
      const float an = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
      const float bn = b[0] * n[0] + b[1] * n[1] + b[2] * n[2];
      for (std::size_t d = 0; d < 3; ++d) {
        a[d] -= an * n[d];
        b[d] -= bn * n[d];
      }
    }
    const auto length = [](const UskVec3& v) {
      return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    const float la = length(a);
    // The tiny addend avoids 0 / 0 when both offsets vanish; the ratio is then 0 and the face gets
    // no non-orthogonal part.
    const float ratio = la / (la + length(b) + 1e-20f);
    if (ratio > 0.001f) {
      const double* gP = k.gradcor.at(P);
      const double* gN = k.gradcor.at(N);
      double s = 0;
      for (std::size_t d = 0; d < 3; ++d) s += a[d] * gP[d] - b[d] * gN[d];
      const double D = static_cast<float>(s * A * double{k.Relax});
      Rp(P) += D;
      Rp(N) -= D;
      // The stored flux takes D, but the compressible part below goes on with F as it was read at
      // the start.
      k.flux(f) = F + D;
    }
  }
  if (!k.compressible) return;
  const float rP = k.rho(P), rN = k.rho(N);
  // W holds BetaP divided by the density, so multiplying by the density recovers BetaP itself.
  const float kP = k.W(P) * rP, kN = k.W(N) * rN;
  const float g = k.AlfaPF_CDS, t = r.Weight;
  const bool fromN = F >= 0;  // a NaN flux takes P
  const float ru = fromN ? rN : rP, ku = fromN ? kN : kP;
  // g blends from upwind at 0 to linear interpolation at 1. With ru = rN = 1.2, rP = 1.0, t = 0.5
  // and g = 0.5, the linear value is 1.1 and rf is 1.15.
  const float rf = ru + g * ((t * rN + (1 - t) * rP) - ru);
  const float kf = ku + g * ((t * kN + (1 - t) * kP) - ku);
  const double I = double{kf} * F / double{rf};
  const double Fp = F >= 0 ? F : 0.0, Fm = F <= 0 ? -F : 0.0;
  // The upwind part is already in the matrix, so it is taken off here. With g = 1, t = 0.5, F = 2,
  // densities 1 and BetaP 0.01 on both sides, J is 0.01 * (fcor(P) - fcor(N)); with g = 0 it
  // vanishes.
  const double J = static_cast<float>(g * (((1 - t) * I + double{kP} * Fm / rP) * k.fcor(P) +
                                           (t * I - double{kN} * Fp / rN) * k.fcor(N)));
  Rp(P) += J;
  Rp(N) -= J;
}

// ---- the steps -------------------------------------------------------------------------------

bool uskCorrectPressure(HcContext& c, double s, double relax, double& m2) {
  const TPhiInfo& p = *c.solve.CurPHI;
  const UskView<double> pf = uskView(c.fields.usF8, c.solve.iCurPHI);
  const UskView<const double> cor = uskView(c.uskWork.clFCOR);
  TResidual& r = c.res;
  bool nan = false;
  m2 = 0;
  forPhaseCells(c, [&](i32 P) {
    const double d = cor(P);
    // The flag is needed because std::max keeps the old m2 when compared with a NaN, so m2 alone
    // would hide it.
    if (std::isnan(d)) nan = true;
    m2 = std::max(m2, std::abs(d));
    // Example: pressure 100, relax 0.5, correction 30 and shift 10 give 110. A NaN correction
    // makes std::min return MaxValue, so such a cell lands on the upper limit.
    const double x = std::min(double{p.MaxValue}, pf(P) + relax * (d - s));
    pf(P) = std::max(double{p.MinValue}, x);
    r.CurMinPHI = std::min(r.CurMinPHI, pf(P));
    r.CurMaxPHI = std::max(r.CurMaxPHI, pf(P));
  });
  return nan;
}

UskMomDiagKit uskMomDiagKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  UskMomDiagKit k;
  k.g = &c.ugrid.grid;
  k.por = uskView(c.marr.u.Porous);
  k.apu = uskView(w.clAPUXYZ);
  const bool body = c.loop.set.IsBodyForce;
  for (std::size_t d = 0; d < 3; ++d) {
    k.sink[d] = uskView(w.clSourceMINUS[d]);
    // Without the body force the view stays null, and diag leaves that part out.
    if (body) k.force[d] = uskView(w.clForceMINUS[d]);
  }
  return k;
}

std::int32_t uskPressRefCell(const HcContext& c) {
  const i32 id = c.solver.Set.IDCVpfZERO;
  const UskGrid& g = c.ugrid.grid;
  return id != 0 && id >= g.IsCVF && id <= g.IsCVL ? id : 0;
}

double uskPressLevelShift(HcContext& c) {
  if (!c.loop.sweep.IsPLevelFree) return 0.0;
  const i32 ref = uskPressRefCell(c);
  // A process that does not hold the reference cell still makes the call and contributes 0, since
  // the shift is summed over the processes.
  return acPressLevelShift(c, ref != 0, ref != 0 ? c.uskWork.clFCOR(ref, 1) : 0.0);
}

void uskAssemblePressureEq(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  UskWorkArrays& w = c.uskWork;
  // 1: the trace cell of the conditions; 2, 3: the lists and the flow set, all zeroed.
  uskInfoSelectCellPhi(c);
  uskSetPhaseCellList(c.ugrid, p.Phase);
  uskSetPhaseFaceList(c.ugrid, p.Phase);
  uskSetPhaseArrays(c, w, c.ules, AcCoefSet::Flow);
  const UskSystem sys = pressSystem(c);
  const UskGrid& g = c.ugrid.grid;
  // The face pass of step 8 assigns Apos and Aneg on every face of the list.
  uskClearFaceCoefs(c.ugrid, sys, true);
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  // The count includes both ends, so cells 11 to 20 give 10 entries. Clearing comes before step 4
  // because sources, conditions, mass change and faces all add to these arrays.
  std::fill_n(sys.Ap.p, n, 0.0);
  std::fill_n(sys.Rp.p, n, 0.0);
  std::fill(w.clMassCV.begin(), w.clMassCV.end(), 0.0);
  TResidual& r = c.res;
  r.RefMassBal = r.RefVolBal = 0;
  // The tiny start keeps the reference above zero even when no term contributes.
  r.CurRefTotRes = 1e-40;
  // 4, 5: sources and conditions; the level is free only where it is free on every process.
  uskAddSources(c);
  uskAddBoundaryConds(c);
  if (c.run.IsParallel) {
    i32 free = c.loop.sweep.IsPLevelFree ? 1 : 0;
    // The minimum turns flags 1, 1, 0 into 0 everywhere. Later steps branch on this flag before
    // summing over processes, so all processes must take the same branch.
    mpMIN_I(free);
    c.loop.sweep.IsPLevelFree = free != 0;
  }
  // 6, 7: the mass change, the compressibility.
  const UskView<double> massCV = uskView(w.clMassCV);
  if (unsteady(c)) massChange(c, sys, massCV);
  // This has to run before the faces, which read the converted BetaP column.
  if (compressibleTerms(c)) compressibility(c, sys);
  // 8: the faces.
  const UskPressFaceKit k = pressFaceKit(c);
  pressFacePass(c.ugrid, k, sys, massCV);
  // 9: the strong zero holds the reference cell's correction at 0 in an unsteady run.
  bool strong = false;
  const i32 ref = uskPressRefCell(c);
  // The lookup fills strong before it is tested, so the order of these conditions matters.
  if (acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsStrongZeroPF", strong) && strong &&
      c.loop.sweep.IsPLevelFree && unsteady(c) && ref != 0) {
    // Set after the face pass, which would otherwise add its fluxes to the cleared right-hand
    // side. A neighbour sum of 1e3 over 1e20 leaves a correction of about 1e-17.
    sys.Ap(ref) = kStrongZero;
    sys.Rp(ref) = 0.0;
  }
  // 10.
  uskPressMassBalance(c);
}

void uskPreparePressFVE(HcContext& c) {
  ProfStep t(c, "PreparePressFVE", 2);
  uskAssemblePressureEq(c);
}

void uskPressMassBalance(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  const UskSystem sys = pressSystem(c);
  const UskView<const double> massCV = uskView(w.clMassCV);
  const UskView<const double> pf = uskView(c.fields.usF8, c.solve.iCurPHI);
  TResidual& r = c.res;
  const bool gala = c.model.IsGALA;
  r.CurRefMaxCor = r.SumMassBal = r.SumVolBal = 0;
  r.CurSumRes = r.CurTotRes = r.CurMaxRes = 0;
  r.ResMaxCell = 0;
  forOwnPhaseCells(c, [&](i32 P) {
    const double rp = sys.Rp(P);
    r.CurRefMaxCor = std::max(r.CurRefMaxCor, std::abs(pf(P)));
    r.SumMassBal += massCV(P);
    if (gala) r.SumVolBal += rp;
    r.CurSumRes += rp;
    r.CurTotRes += std::abs(rp);
    // The second test takes the first cell with a number even if its residual is 0, so a balanced
    // field still names a cell. A NaN fails both tests and is passed over.
    if (std::abs(rp) > r.CurMaxRes || (r.ResMaxCell == 0 && !std::isnan(rp))) {
      r.CurMaxRes = std::abs(rp);
      r.ResMaxCell = P;
    }
  });
  if (unsteady(c) && c.loop.sweep.IsPLevelFree && compressibleTerms(c)) {
    const AcUskModelArrays& m = c.marr.u;
    const UskView<const float> W = uskView(m.clAUX, auxColumn(AuxCol::BetaP));
    const UskView<const float> rho = uskView(m.RhoG), por = uskView(m.Porous);
    const UskGrid& g = c.ugrid.grid;
    const double dt = c.tgrid.dTime, C0 = newLevelFactor(c);
    // C0·BetaP·Porous·V of a cell.
    const auto weight = [&](i32 P) {
      // W was divided by the density during assembly, and rho(P) undoes that.
      return double{W(P)} * rho(P) * at1(por, P) * g.cells(P).Volume * C0;
    };
    double S1 = 0, S2 = 0;
    forOwnPhaseCells(c, [&](i32 P) {
      S1 += sys.Rp(P);
      S2 += weight(P) / dt;
    });
    const double f = acPressLevelFix(c, S1, S2);
    // A second loop is needed because f depends on the complete sums. The residual measures above
    // were taken before this change, so they describe the equation without the level fix.
    forOwnPhaseCells(c, [&](i32 P) { sys.Rp(P) -= weight(P) * (f / dt); });
  }
  uskKeepMaxResCell(c, r.ResMaxCell);
  uskLogMaxRes(c, 1, r.ResMaxCell);
}

void uskAddPressCOR(HcContext& c) {
  TResidual& r = c.res;
  // The reversed limits let the first corrected cell set both extremes.
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  r.CurMaxCor = 0;
  if (c.pig.IsPIG) {
    // The periodic inlet generator corrects the pressure in its own way.
    uskCheckRPNaN(c, 1);
  } else {
    const double s = uskPressLevelShift(c);
    // The shift moves into P0, and uskCorrectPressure takes it off each cell: with s = 10, a
    // correction of 12 changes PF by relax * 2, and the reference cell, whose correction is s,
    // keeps its value.
    c.cas.P0 = static_cast<float>(c.cas.P0 + s);
    double m = 0;
    const bool nan = uskCorrectPressure(c, s, c.solve.CurPHI->Relax, m);
    // This is the largest correction before the shift, and the second steps measure their own
    // against it.
    r.CurMaxCor = m;
    if (nan)
      acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(c.solve.CurPHI->Name),
              "iSWEEP= " + std::to_string(c.loop.iSweep));
    acCheckErrors(c);
  }
  // Fluxes and velocities are corrected on both paths, including that of the inlet generator.
  correctFluxAndVelocity(c, true);
  if (c.cas.Src.DEV_MODE == 1) uskCalcDevVel(c, 3);
  uskInfoPrintCell(c, 4);
}

namespace {

// The right-hand side of a second step: the non-orthogonal part of the faces.
void uskPrepareSecondPressRHS(HcContext& c) {
  const UskSystem sys = pressSystem(c);
  const UskGrid& g = c.ugrid.grid;
  // Only the right-hand side is rebuilt; the coefficients of the first assembly stay in use.
  std::fill_n(sys.Rp.p, static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0.0);
  const UskSecondPressKit k = secondPressKit(c);
  uskForEachPhaseFace(c.ugrid, '*', [&](i32 f) { uskSecondPressFaceTerms(k, sys.Rp, f); });
}

}  // namespace

void uskSecondPressCorr(HcContext& c, bool& done) {
  const double s = uskPressLevelShift(c);
  c.cas.P0 = static_cast<float>(c.cas.P0 + s);
  double m2 = 0;
  const bool nan = uskCorrectPressure(c, s, c.solve.CurPHI->Relax, m2);
  if (nan)
    acError(c, " Second P-Correction NAN detected!", " ",
            "iSWEEP= " + std::to_string(c.loop.iSweep));
  acCheckErrors(c);
  // A second correction of 0.5 after a first of 1000 gives 0.0005 and ends the steps. The tiny
  // addend covers a first correction of 0.
  float ratio = static_cast<float>(m2 / (1e-40 + c.res.CurMaxCor));
  // All processes need the same ratio, since done decides whether they enter another joint solve.
  if (c.run.IsParallel) mpMAX_4(ratio);
  done = ratio <= 0.001f;
  // The velocity limits are applied after the first correction only.
  correctFluxAndVelocity(c, false);
}

void uskSolvePressCorr(HcContext& c) {
  const i32 iphi = c.solve.iCurPHI;
  uskPreparePressFVE(c);
  if (acPhiUsesHypre(c, iphi) && c.ugrid.lists.NoStructCells != 0) {
    const UskSystem sys = pressSystem(c);
    const UskListView l = uskCellList(c.ugrid, kUskPhaseStruct);
    // Structure cells get no face terms from the flow assembly, so a diagonal of 1 gives their
    // rows a nonzero pivot for the solver.
    for (i32 k = 1; k <= l.size(); ++k) sys.Ap(l.at(k)) = 1.0;
  }
  acCalcPHIResidual(c, 1);
  uskInfoPrintCell(c, 2);
  {
    ProfStep t(c, "RunPressLES", 2);
    c.solve.iPressStage = 1;
    acRunLES(c);
  }
  acCalcUserEvent(c, 7, iphi);
  uskInfoPrintCell(c, 3);
  {
    ProfStep t(c, "AddPressCOR", 2);
    uskAddPressCOR(c);
  }
  i32 passes = 0;
  // A case without this entry makes no second step.
  if (!acGetISpeDat(c.cas.SpeDat, c.tools.os, "NoSecondPStep", passes)) passes = 0;
  // With both switches off the second right-hand side would be zero on every face, so the solves
  // are skipped.
  if (c.fields.InclFacePF || c.fields.ComprsPF) {
    // The first correction's extremes and largest correction are those the sweep reports.
    const TResidual first = c.res;
    for (i32 k = 1; k <= passes; ++k) {
      // Must run before the solve, because it reads clFCOR and the correction gradient of the
      // previous step, which the solve and the correction then replace.
      uskPrepareSecondPressRHS(c);
      c.solve.iPressStage = 3;
      acRunLES(c);
      bool done = false;
      uskSecondPressCorr(c, done);
      if (done) break;
    }
    c.res.CurMaxCor = first.CurMaxCor;
  }
  acCalcPHIResidual(c, 2);
  uskLogMaxRes(c, 2, 0);
}

}  // namespace hc
