#include "core/equation/stkAsm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/equation/acMatProp.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkDeriv.h"
#include "core/equation/stkDev.h"
#include "core/equation/stkDiffCoef.h"
#include "core/equation/stkFlux.h"
#include "core/equation/stkInfo.h"
#include "core/equation/stkPress.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

static void stkFaceTermsTGConc(HcContext& c, Axis axis);

namespace {

void zero(cf::Array3<double>& a) {
  std::fill(a.span().begin(), a.span().end(), 0.0);
}
void zero(const StkArray3<double>& a) {
  if (a.data != nullptr) std::fill(a.data, a.data + a.size(), 0.0);
}

bool isSolvedPhi(const AcCase& cas, i32 iphi) {
  return iphi != 0 && cas.PhiINFO(iphi).Solved;
}

// The species column of a variable: its place in the species list, 0 when it is none.
i32 speciesColumn(const AcModel& m, i32 iphi) {
  if (!m.IsConc) return 0;
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
  return 0;
}

// stAUX StructDens = the structure density "Dens".
void fillStructDensity(HcContext& c) {
  std::int32_t allConst = 0;
  stkCalcMatPropCol(c, "S", "Dens", c.marr.s.stAUX, auxColumn(AuxCol::StructDens), allConst);
}

// The residual measures of the current variable over its free CVs: the largest value, the sums
// of the residual and the CV of the largest residual (the first in loop order wins a tie). They
// are summed here and stored by keep().
struct ResidualScan {
  TResidual& r;
  double maxRes = 0.0, totRes = 0.0, sumRes = 0.0, maxPhi = 0.0;
  i32 at[3] = {0, 0, 0};
  explicit ResidualScan(TResidual& res) : r(res) {}
  void add(double phi, double rp, bool inLimits, i32 ix, i32 iy, i32 iz) {
    maxPhi = std::max(maxPhi, std::abs(phi));
    if (inLimits) totRes += std::abs(rp);
    sumRes += rp;
    if (std::abs(rp) > maxRes) {
      maxRes = std::abs(rp);
      at[0] = ix;
      at[1] = iy;
      at[2] = iz;
    }
  }
  void store() const {
    r.CurMaxRes = maxRes;
    r.CurTotRes = totRes;
    r.CurSumRes = sumRes;
    r.CurRefMaxCor = maxPhi;
  }
  // Hands the CV of the largest residual to the residual record.
  void keep(HcContext& c, const StkGridState& s) const {
    r.ResMaxCell = at[0] == 0 ? 0 : static_cast<i32>(stkLinearIndex(s, at[0], at[1], at[2]));
    stkKeepMaxResCell(c, at[0], at[1], at[2]);
  }
};

// Calls f(ix, iy, iz, p) for every CV of the variable's range, iz outermost, p its position in
// the arrays over the held CVs.
template <class F>
void forSolveRange(const StkGridState& s, const StkSystem& L, F&& f) {
  for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
    for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy) {
      const Idx row = s.held(0, iy, iz);
      for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) f(ix, iy, iz, row + ix);
    }
}

// Calls f(ix, iy, iz, p) for every calculated CV of the sub-domain.
template <class F>
void forCalcCVs(const StkGridState& s, F&& f) {
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy) {
      const Idx row = s.held(0, iy, iz);
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) f(ix, iy, iz, row + ix);
    }
}

// The NaN stop of the right-hand side.
void stopOnNaN(HcContext& c, i32 ix, i32 iy, i32 iz) {
  const std::string name = ft::trimr(c.solve.CurPHI->Name);
  acError(c, " RP NAN detected! PHI=" + name, "iSWEEP= " + std::to_string(c.loop.iSweep),
          "ix,iy,iz= " + std::to_string(ix) + " " + std::to_string(iy) + " " + std::to_string(iz));
}

// The time term's kit of the current variable.
StkTimeKit timeKitOf(HcContext& c) {
  const i32 iphi = c.solve.iCurPHI;
  StkTimeSettings set;
  set.PhaseMode = c.stkAsm.PhaseMode;
  set.three = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
  set.dt = c.tgrid.dTime;
  set.Cold = c.solver.A;
  set.Cold2 = c.solver.B;
  set.Cp = c.solver.AmB;
  c.cas.PhiIdx.isVelocity(iphi, set.axis);
  AcFields& f = c.fields;
  return stkTimeKit(c.stk, stkSystemOf(c.les, c.res), c.marr.s, f.F8.view().column(iphi).data,
                    f.F8OLD.view().column(iphi).data,
                    !f.F8OLD_2.empty() ? f.F8OLD_2.view().column(iphi).data : nullptr, set);
}

// The time term of the velocity component of the kit's axis in every flow CV.
void velocityTimeTerm(HcContext& c) {
  stkVelocityTimeTerm(c.stk, timeKitOf(c), stkSystemOf(c.les, c.res));
}

// The time term of any other variable with LTrans, by PhaseMode.
void scalarTimeTerm(HcContext& c) {
  if (c.stkAsm.PhaseMode == AcPhaseMode::Struct) fillStructDensity(c);
  stkTimeTerm(c.stk, timeKitOf(c), stkSystemOf(c.les, c.res));
}

// The time term of a CV-centred variable: a velocity component held at the CV centres takes the
// staggered split of its axis (when the axis has more than one CV), any other variable with
// LTrans the term of PhaseMode.
void cellTimeTerm(HcContext& c) {
  Axis vel = Axis::X;
  if (c.cas.PhiIdx.isVelocity(c.solve.iCurPHI, vel)) {
    if (c.stk.N(vel) > 1) velocityTimeTerm(c);
    return;
  }
  if (c.solve.CurPHI->LTrans) scalarTimeTerm(c);
}

// The time term of TG (the free surface's in a run with VOF, still to come) or of TS.
void temperatureTimeTerm(HcContext& c, bool isTG) {
  if (!isTG) {
    stkTimeTermTS(c);
  } else if (c.cas.PhiIdx.IVOF != 0) {
    acStopNotAvailable(c, "stkAddTimeTermTGVOF", "");
  } else {
    stkTimeTermTG(c);
  }
}

// The CV of the pinned pressure reference, when this process holds it.
bool holdsPin(const StkLES& L, const cf::KidSolver& k) {
  const i32 at[3] = {k.IxpfZERO, k.IypfZERO, k.IzpfZERO};
  if (at[0] == 0) return false;
  for (int d = 0; d < 3; ++d)
    if (at[d] < L.IDF[d] || at[d] > L.IDL[d]) return false;
  return true;
}

}  // namespace

StkPhaseOf stkPhaseOf(std::int32_t Phase) {
  if (Phase >= 2 && Phase <= 4) return {kMapFlow, AcPhaseMode::Flow, AcCoefSet::Flow};
  if (Phase == 5) return {kMapStruct, AcPhaseMode::Struct, AcCoefSet::Struct};
  return {kMapFlow | kMapStruct, AcPhaseMode::All, AcCoefSet::Flow};
}

namespace {

// ---- the steps every family shares --------------------------------------------------------

// Steps 1 to 3 and 5: the phase of the variable (mask, PhaseMode, the views of its coefficient
// set), its solve range, scheme and species column, the neighbour views zeroed along every
// axis of more than one CV (with PISO the copies of a velocity component's coefficients too)
// and the term sum restarted at 1e-40. Returns the system the terms add into.
StkSystem beginEquation(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  const i32 iphi = c.solve.iCurPHI;
  StkAsmState& st = c.stkAsm;
  StkGridState& s = c.stk;
  StkLES& L = c.les;
  StkWorkArrays& w = c.stkWork;
  const StkPhaseOf ph = stkPhaseOf(p.Phase);
  c.cur.PhaseMask = ph.mask;
  st.PhaseMode = ph.mode;
  stkSetPhaseArrays(s, w, L, ph.selector);
  stkLESSetSolveRange(L, c.split, p.Ppoint);
  st.Scheme = p.FVESheme;
  st.SpeciesCol = speciesColumn(c.model, iphi);
  Axis vel = Axis::X;
  const bool isVel = c.cas.PhiIdx.isVelocity(iphi, vel);
  for (const Axis d : kAxes) {
    if (s.N(d) == 1) continue;
    zero(stkLowCoef(L, d));
    zero(stkHighCoef(L, d));
    if (isVel && c.cas.IsPISO)
      for (cf::Array3<double>& a : w.dir[ax(d)].A_UG[ax(vel)]) zero(a);
  }
  c.res.CurRefTotRes = 1e-40;
  return stkSystemOf(L, c.res);
}

// Step 4 for a variable with a coefficient set of its own: AP and RP zeroed.
void zeroRows(const StkSystem& sys) {
  zero(sys.Ap);
  zero(sys.Rp);
}

// Step 8: the patch sources and the boundary conditions of the variable.
void conditionsAndSources(HcContext& c) {
  stkApplySources(c);
  stkApplyBoundaryConds(c);
}

// Step 12: the periodic drive of UGZ.
void periodicDrive(HcContext& c) {
  if (!acIsIndex(c.solve.iCurPHI, c.cas.PhiIdx.IUGZ)) return;
  AcIntSources& src = c.cas.Src;
  if (src.DEV_MODE == 1) stkCalcDevVel(c, 1);
  if (src.DEV_MODE == 2) src.DevDPDZCur = src.DEV_DPDZ;
}

// The end step 15 (finish), then step 16: the INFO dump and the coefficient listing.
template <class Finish>
void endEquation(HcContext& c, Finish&& finish) {
  finish();
  stkInfoPrintCell(c, 2);
  stkFVECOEFtoLST(c);
}

bool unsteady(const HcContext& c) {
  return !c.cas.Main.isSteady;
}

// Step 11 of a CV-centred variable: the gradient for the schemes that read it.
void gradientForScheme(HcContext& c) {
  if (c.stkAsm.Scheme > 2) stkCalcGradField(c, c.solve.iCurPHI);
}

std::array<bool, 3> diffusionFlags(const TPhiInfo& p) {
  return {p.LDifX, p.LDifY, p.LDifZ};
}

// The pinned pressure reference: with IsStrongZeroPF, a free pressure level and an unsteady
// run, the CV (IxpfZERO, IypfZERO, IzpfZERO) when this process holds it. Only the pressure
// equation is pinned: pinning every variable there would freeze velocity and temperature in
// that CV.
void pressurePin(HcContext& c, const StkSystem& sys) {
  bool strong = false;
  if (!(c.loop.sweep.IsPLevelFree && unsteady(c) &&
        acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsStrongZeroPF", strong) && strong &&
        holdsPin(c.les, c.solver.Set)))
    return;
  const cf::KidSolver& ks = c.solver.Set;
  stkPinRow(sys, c.stk.held(ks.IxpfZERO, ks.IypfZERO, ks.IzpfZERO));
}

}  // namespace

// ---- the families ---------------------------------------------------------------------------

void stkAssemblePressureEq(HcContext& c) {
  const StkSystem sys = beginEquation(c);
  zeroRows(sys);
  zero(c.stkWork.MassCV);
  c.res.SumMassBal = 0;
  c.res.RefMassBal = 0;
  conditionsAndSources(c);
  bool& levelFree = c.loop.sweep.IsPLevelFree;
  if (c.run.IsParallel) {
    std::int32_t notFree = levelFree ? 0 : 1;
    mpMAX_I(notFree);
    levelFree = notFree == 0;
  }
  c.stkAsm.steps->stkPreparePressFVE(c);
  pressurePin(c, sys);
  endEquation(c, [&] { c.stkAsm.steps->stkPressCoefRes(c); });
}

void stkAssembleMomentumEq(HcContext& c, Axis axis) {
  const StkSystem sys = beginEquation(c);
  zeroRows(sys);
  stkCalcDiffCoef(c);
  conditionsAndSources(c);
  if (unsteady(c) && c.stk.N(axis) > 1) velocityTimeTerm(c);
  c.stkAsm.steps->stkAssembleMom(c, axis);
  periodicDrive(c);
  endEquation(c, [&] { c.stkAsm.steps->stkMomCoefRes(c, axis); });
}

void stkAssembleScalarEq(HcContext& c) {
  const StkSystem sys = beginEquation(c);
  zeroRows(sys);
  stkCalcDiffCoef(c);
  conditionsAndSources(c);
  if (unsteady(c)) cellTimeTerm(c);
  gradientForScheme(c);
  const std::array<bool, 3> LDif = diffusionFlags(*c.solve.CurPHI);
  for (const Axis axis : kAxes)
    if (c.stk.N(axis) != 1) stkAddFacesAxis(c, axis, LDif[ax(axis)]);
  periodicDrive(c);
  endEquation(c, [&] { stkScalarCoefRes(c); });
}

void stkAssembleTemperatureEq(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const bool isTG = acIsIndex(c.solve.iCurPHI, x.ITG);
  const TPhiInfo& p = *c.solve.CurPHI;
  beginEquation(c);
  // TG zeroes the structure set too, so that TS adds to it in the same sweep.
  StkWorkArrays& w = c.stkWork;
  if (isTG) {
    zero(w.G.Ap);
    zero(w.G.Rp);
    zero(w.Coef12G);
    if (x.ITS != 0) {
      zero(w.S.Ap);
      zero(w.S.Rp);
      zero(w.Coef12S);
    }
  } else if (x.ITG == 0) {
    zero(c.les.Ap);
    zero(c.les.Rp);
  }
  stkCalcDiffCoef(c);
  conditionsAndSources(c);
  if (unsteady(c)) temperatureTimeTerm(c, isTG);
  gradientForScheme(c);
  const std::array<bool, 3> LDif = diffusionFlags(p);
  for (const Axis axis : kAxes) {
    if (c.stk.N(axis) == 1) continue;
    const bool dif = LDif[ax(axis)];
    if (dif) stkAddDiffAxis(c, axis);
    if (isTG && c.model.ConcCount > 0) {
      stkFaceTermsTGConc(c, axis);
      continue;
    }
    if (isTG && x.IVOF != 0) {
      // The face terms of TG with the free surface are still to come.
      acStopNotAvailable(c, "stkAddConvFluxesTGVOF", "");
      continue;
    }
    if (p.LConv) {
      if (isTG) {
        stkFaceTermsTG(c, axis);
      } else {
        stkAddConvAxis(c, axis);
      }
    }
    stkAddFluxAxis(c, axis, dif);
  }
  endEquation(c, [&] {
    if (isTG) {
      stkCoefResTG(c);
    } else {
      stkCoefResTS(c);
    }
  });
}

StkEquationFamily stkEquationFamily(const AcPhiIndex& x, i32 iphi, const TPhiInfo& p) {
  if (acIsIndex(iphi, x.IPF)) return StkEquationFamily::Pressure;
  if (p.Ppoint >= 1 && p.Ppoint <= 3) return StkEquationFamily::Momentum;
  if (acIsIndex(iphi, x.ITG) || acIsIndex(iphi, x.ITS)) return StkEquationFamily::Temperature;
  return StkEquationFamily::Scalar;
}

void stkPrepareFVE(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  switch (stkEquationFamily(c.cas.PhiIdx, c.solve.iCurPHI, p)) {
    case StkEquationFamily::Pressure:
      stkAssemblePressureEq(c);
      return;
    case StkEquationFamily::Momentum:
      stkAssembleMomentumEq(c, axisOf(p.Ppoint - 1));
      return;
    case StkEquationFamily::Temperature:
      stkAssembleTemperatureEq(c);
      return;
    case StkEquationFamily::Scalar:
      stkAssembleScalarEq(c);
      return;
  }
}

void stkCalcCoefRes(HcContext& c) {
  AcSolveSeq& q = c.solve;
  const TPhiInfo& p = *q.CurPHI;
  const i32 iphi = q.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  StkAsmState& st = c.stkAsm;
  if (acIsIndex(iphi, x.IPF)) {
    st.steps->stkPressCoefRes(c);
    return;
  }
  Axis vel = Axis::X;
  if (x.isVelocity(iphi, vel) && p.Ppoint == ax(vel) + 1) {
    st.steps->stkMomCoefRes(c, vel);
    return;
  }
  if (acIsIndex(iphi, x.ITG)) {
    stkCoefResTG(c);
    return;
  }
  if (acIsIndex(iphi, x.ITS)) {
    stkCoefResTS(c);
    return;
  }
  stkScalarCoefRes(c);
}

void stkScalarCoefRes(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  const i32 iphi = c.solve.iCurPHI;
  const StkAsmState& st = c.stkAsm;
  const StkGridState& s = c.stk;
  const StkSystem L = stkSystemOf(c.les, c.res);
  AcStkModelArrays& m = c.marr.s;
  const float relax = p.Relax;
  const AcPhaseMode mode = st.PhaseMode;
  ResidualScan scan(c.res);
  if (relax < 0 && mode == AcPhaseMode::Struct) fillStructDensity(c);
  const i32 species = speciesColumn(c.model, iphi);
  const double* phi = c.fields.F8.view().column(iphi).data;
  const double* massCV = species != 0 ? raw(c.stkWork.MassCV) : nullptr;
  const float* aux =
      relax < 0 && mode == AcPhaseMode::Struct ? stAuxColumn(m, AuxCol::StructDens).data : nullptr;
  const std::int32_t* map = s.mapcv.span().data();
  const float* vol = s.volume.span().data();
  const float* rho = raw(m.RhoG);
  const float* por = raw(m.Porous);
  bool nanSeen = false;
  // The loop over the solve range with the capacity u(at) of a CV that the relaxation reads.
  const auto run = [&](auto&& capacity) {
    forSolveRange(s, L, [&](i32 ix, i32 iy, i32 iz, Idx at) {
      double& ap = L.Ap.data[at];
      double& rp = L.Rp.data[at];
      if ((map[at] & c.cur.PhaseMask) == 0) {
        stkFixRow(L, at);
      } else {
        if (ap <= kStkFixedApFVE) {
          if (massCV != nullptr && massCV[at] < 0) ap -= massCV[at];
          const double v = std::abs(phi[at]);
          scan.add(phi[at], rp, p.MinValue < v && v < p.MaxValue, ix, iy, iz);
        }
        ap = stkRelaxAp(ap, relax, capacity(at));
      }
      if (!nanSeen && std::isnan(rp)) {
        nanSeen = true;
        stopOnNaN(c, ix, iy, iz);
      }
    });
  };
  // The capacity of the false time step (Relax < 0) by PhaseMode: V, V·ρ·porosity, or the
  // structure's V·density·(1 − porosity); the volume otherwise (not read).
  if (relax < 0 && mode == AcPhaseMode::Flow) {
    run([&](Idx at) {
      double u = vol[at];
      u *= double{rho[at]} * por[at];
      return u;
    });
  } else if (relax < 0 && mode == AcPhaseMode::Struct) {
    run([&](Idx at) { return double{aux[at]} * vol[at] * (1.0 - por[at]); });
  } else {
    run([&](Idx at) { return double{vol[at]}; });
  }
  scan.store();
  acCheckErrors(c);
  scan.keep(c, s);
}

void stkAddTimeTerm(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const i32 iphi = c.solve.iCurPHI;
  if (acIsIndex(iphi, x.IPF)) return;
  if (acIsIndex(iphi, x.ITG) || acIsIndex(iphi, x.ITS)) {
    temperatureTimeTerm(c, acIsIndex(iphi, x.ITG));
    return;
  }
  cellTimeTerm(c);
}

// ---- the time term's kit and kernels ----------------------------------------------------------

StkTimeKit stkTimeKit(const StkGridState& s, const StkSystem& L, AcStkModelArrays& m,
                      const double* phi, const double* old, const double* old2,
                      const StkTimeSettings& set) {
  StkTimeKit k;
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.phi = phi;
  k.old = old;
  k.old2 = old2;
  k.map = s.mapcv.span().data();
  k.volume = s.volume.span().data();
  k.rhoOld = raw(m.RhoGold);
  k.rhoOld2 = raw(m.RhoGold_2);
  k.porOld = raw(m.PorousOld);
  k.porOld2 = raw(m.PorousOld_2);
  k.porous = raw(m.Porous);
  k.dens = set.PhaseMode == AcPhaseMode::Struct ? stAuxColumn(m, AuxCol::StructDens).data : nullptr;
  k.PhaseMode = set.PhaseMode;
  k.three = set.three;
  k.dt = set.dt;
  k.Cold = set.Cold;
  k.Cold2 = set.Cold2;
  k.Cp = set.Cp;
  k.axis = set.axis;
  k.stride = stkiter::stride(s, set.axis);
  return k;
}

namespace {

// AP += a, RP += a·(target − φ) at position p.
inline void addTime(const StkTimeKit& k, Idx p, double a, double target, double& term) {
  const double s = a * (target - k.phi[p]);
  k.AP[p] += a;
  k.RP[p] += s;
  term += std::abs(s);
}

// The three-level time term at position p: AP += c1 − c2, RP += c1·(φold − φ) − c2·(φold2 − φ).
inline void addTime3(const StkTimeKit& k, Idx p, double c1, double c2, double& term) {
  const double phi = k.phi[p];
  const double s = c1 * (k.old[p] - phi) - c2 * (k.old2[p] - phi);
  k.AP[p] += c1 - c2;
  k.RP[p] += s;
  term += std::abs(s);
}

// The staggered split of CV q's time term: add(held position of the node, share) once or
// twice.
template <class F>
inline void stagSplit(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q, F&& add) {
  const i32 i = q.index(k.axis);
  split(k.map[q.p], i, [&](i32 n, double share) { add(q.p + (n - i) * k.stride, share); });
}

}  // namespace

namespace {

// The time term of a variable that is not a velocity at held position p, for the PhaseMode
// Mode of the pass and the three-level scheme when Three.
template <i32 Mode, bool Three>
void scalarTimeCV(const StkTimeKit& k, Idx p, double& term) {
  const i32 map = k.map[p];
  if constexpr (Mode == 0) {
    if ((map & kMapEmpty) != 0) return;
  } else if ((map & (Mode == 1 ? kMapFlow : kMapStruct)) == 0) {
    return;
  }
  const double V = k.volume[p];
  const double old = k.old[p];
  const double old2 = Three ? k.old2[p] : 0.0;
  double a, target;
  if constexpr (Mode == 1) {
    if constexpr (!Three) {
      a = double{k.rhoOld[p]} * k.porOld[p] * V / k.dt;
      target = old;
    } else {
      const double C = double{k.rhoOld[p]} * k.Cold * k.porOld[p];
      const double E = double{k.rhoOld2[p]} * k.Cold2 * k.porOld2[p];
      a = V / k.dt * (C - E);
      target = (C * old - E * old2) / (C - E);
    }
  } else {
    const double w = Mode == 2 ? double{k.dens[p]} * (1.0 - k.porous[p]) : 1.0;
    a = w * V / k.dt * (Three ? k.Cp : 1.0);
    target = Three ? (k.Cold * old - k.Cold2 * old2) / k.Cp : old;
  }
  addTime(k, p, a, target, term);
}

// Calls f(cv) with the time kernel of the kit's PhaseMode and scheme, chosen once for the pass.
template <class F>
void withScalarTimeCV(const StkTimeKit& k, F&& f) {
  if (k.PhaseMode == AcPhaseMode::All) {
    k.three ? f(scalarTimeCV<0, true>) : f(scalarTimeCV<0, false>);
  } else if (k.PhaseMode == AcPhaseMode::Flow) {
    k.three ? f(scalarTimeCV<1, true>) : f(scalarTimeCV<1, false>);
  } else {
    k.three ? f(scalarTimeCV<2, true>) : f(scalarTimeCV<2, false>);
  }
}

// The time term of a velocity component at flow CV q, split over the nodes of its faces.
template <bool Three>
void velocityTimeCV(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q, double& term) {
  const Idx p = q.p;
  if ((k.map[p] & kMapFlow) == 0) return;
  const double V = k.volume[p];
  const double a1 = double{k.rhoOld[p]} * (Three ? k.Cold : 1.0) * V * k.porOld[p] / k.dt;
  if constexpr (!Three) {
    stkStagTime(k, split, q, a1, term);
  } else {
    const double a2 = double{k.rhoOld2[p]} * k.Cold2 * V * k.porOld2[p] / k.dt;
    stkStagTime3(k, split, q, a1, a2, term);
  }
}

}  // namespace

void stkTimeTerm(const StkGridState& s, const StkTimeKit& k, const StkSystem& sys) {
  double term = sys.res->CurRefTotRes;
  withScalarTimeCV(k,
                   [&](auto cv) { forCalcCVs(s, [&](i32, i32, i32, Idx p) { cv(k, p, term); }); });
  sys.res->CurRefTotRes = term;
}

void stkVelocityTimeTerm(const StkGridState& s, const StkTimeKit& k, const StkSystem& sys) {
  const StkStagSplit split(s, k.axis);
  double term = sys.res->CurRefTotRes;
  const auto run = [&](auto cv) {
    forCalcCVs(s, [&](i32 ix, i32 iy, i32 iz, Idx p) { cv(k, split, CvPos{ix, iy, iz, p}, term); });
  };
  if (k.three)
    run(velocityTimeCV<true>);
  else
    run(velocityTimeCV<false>);
  sys.res->CurRefTotRes = term;
}

void stkScalarTimeCV(const StkTimeKit& k, Idx p, double& term) {
  withScalarTimeCV(k, [&](auto cv) { cv(k, p, term); });
}

void stkVelocityTimeCV(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q,
                       double& term) {
  if (k.three)
    velocityTimeCV<true>(k, split, q, term);
  else
    velocityTimeCV<false>(k, split, q, term);
}

void stkStagTime(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q, double a,
                 double& term) {
  stagSplit(k, split, q, [&](Idx n, double share) { addTime(k, n, a * share, k.old[n], term); });
}

void stkStagTime3(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q, double a1,
                  double a2, double& term) {
  stagSplit(k, split, q,
            [&](Idx n, double share) { addTime3(k, n, a1 * share, a2 * share, term); });
}

void stkAddStagTimeTerm(HcContext& c, const CvPos& q, double a) {
  const StkTimeKit k = timeKitOf(c);
  stkStagTime(k, StkStagSplit(c.stk, k.axis), q, a, c.res.CurRefTotRes);
}

void stkAddStagTimeTerm3(HcContext& c, const CvPos& q, double a1, double a2) {
  const StkTimeKit k = timeKitOf(c);
  stkStagTime3(k, StkStagSplit(c.stk, k.axis), q, a1, a2, c.res.CurRefTotRes);
}

void stkFaceTermsTS(HcContext& c, Axis axis) {
  c.stkAsm.Gam = &c.stkWork.dir[ax(axis)].GamS;
  stkCondFaces(c, axis);
}

void stkFaceTermsTG(HcContext& c, Axis axis) {
  stkHeatCapFaces(c, axis);
}

void stkFaceTermsTGConc(HcContext& c, Axis axis) {
  stkTGCoefFaces(c, axis);
}

namespace {

// The end step of a temperature: the CVs outside the grid and those tied to the other
// temperature fixed, the residual measures and the relaxation of the others; u(p) is the
// false-time-step weight of a CV, free(ap) whether its measures count.
template <class U, class Free>
void coefResTemp(HcContext& c, i32 other, i32 tieMask, U&& u, Free&& free) {
  const StkGridState& s = c.stk;
  const StkSystem L = stkSystemOf(c.les, c.res);
  const TPhiInfo& p = *c.solve.CurPHI;
  const float relax = p.Relax;
  ResidualScan scan(c.res);
  const double* phi = c.fields.F8.view().column(c.solve.iCurPHI).data;
  const bool tie = isSolvedPhi(c.cas, other);
  const double* phiOther = tie ? c.fields.F8.view().column(other).data : nullptr;
  const std::int32_t* map = s.mapcv.span().data();
  forSolveRange(s, L, [&](i32 ix, i32 iy, i32 iz, Idx at) {
    double& ap = L.Ap.data[at];
    double& rp = L.Rp.data[at];
    if ((map[at] & kMapEmpty) != 0) {
      stkFixRow(L, at);
    } else if (tie && (map[at] & (kMapFlow | kMapStruct)) == tieMask) {
      stkTieRow(L, at, phiOther[at], phi[at]);
    } else if (free(ap)) {
      scan.add(phi[at], rp, true, ix, iy, iz);
      ap = stkRelaxAp(ap, relax, relax < 0 ? u(at) : 0.0);
    }
  });
  scan.store();
  scan.keep(c, s);
}

}  // namespace

void stkCoefResTG(HcContext& c) {
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const AcModel& md = c.model;
  const bool species = md.ConcCount > 0 && !m.CoCP.empty();
  std::array<const double*, kMaxConc> Y{};
  if (species)
    for (i32 k = 0; k < md.ConcCount; ++k)
      Y[static_cast<std::size_t>(k)] =
          c.fields.F8.view().column(md.ConcPhi[static_cast<std::size_t>(k)]).data;
  const auto cp = [&](Idx at) {
    if (!species) return double{m.CpG.span()[static_cast<std::size_t>(at)]};
    double sum = 0;
    for (i32 k = 0; k < md.ConcCount; ++k)
      sum += double{m.CoCP.view().column(k + 1).data[at]} * Y[static_cast<std::size_t>(k)][at];
    return sum;
  };
  coefResTemp(
      c, c.cas.PhiIdx.ITS, kMapStruct,
      [&](Idx at) {
        const std::size_t q = static_cast<std::size_t>(at);
        return cp(at) * m.RhoG.span()[q] * s.volume.span()[q] * m.Porous.span()[q];
      },
      [](double ap) { return std::abs(ap) <= kStkFixedApFVE; });
}

void stkCoefResTS(HcContext& c) {
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const bool falseStep = c.solve.CurPHI->Relax < 0;
  if (falseStep) {
    std::int32_t allConst = 0;
    stkCalcMatPropCol(c, "S", "Dens", m.stAUX, auxColumn(AuxCol::StructDens), allConst);
    stkCalcMatPropCol(c, "S", "CP", m.stAUX, auxColumn(AuxCol::StructCP), allConst);
  }
  const float* dens = falseStep ? stAuxColumn(m, AuxCol::StructDens).data : nullptr;
  const float* cp = falseStep ? stAuxColumn(m, AuxCol::StructCP).data : nullptr;
  coefResTemp(
      c, c.cas.PhiIdx.ITG, kMapFlow,
      [&](Idx at) {
        const std::size_t q = static_cast<std::size_t>(at);
        return double{dens[at]} * cp[at] * s.volume.span()[q] * (1.0 - m.Porous.span()[q]);
      },
      [](double) { return true; });
}

void StkAsmSteps::stkPreparePressFVE(HcContext& c) {
  hc::stkPreparePressFVE(c);
}

void StkAsmSteps::stkPressCoefRes(HcContext& c) {
  hc::stkPressCoefRes(c);
}

void StkAsmSteps::stkAssembleMom(HcContext& c, Axis axis) {
  hc::stkAssembleMom(c, axis);
}

void StkAsmSteps::stkMomCoefRes(HcContext& c, Axis axis) {
  hc::stkMomCoefRes(c, axis);
}

void StkAsmSteps::stkCalcGamVel(HcContext& c) {
  hc::stkCalcGamVel(c);
}

StkAsmSteps& stkSolverAsmSteps() {
  static StkAsmSteps steps;
  return steps;
}

}  // namespace hc
