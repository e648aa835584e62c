#include "core/equation/uskFVE.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskHeatSrc.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskPrint.h"
#include "core/equation/uskSrc.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"
#include "les/uskLES.h"

namespace hc {

namespace {

// What a pass of the current variable works with: the weight of its phase, its scheme and
// term flags, and the system of the coefficient set in force.
struct UskFVEPass {
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  std::int32_t scheme = 1;
  bool LConv = false;
  std::array<bool, 3> LDif{};
  UskSystem sys;
};

template <class T>
void zero(cf::Array<T, 2>& t) {
  if (t.allocated()) std::fill(t.span().begin(), t.span().end(), T{});
}

template <class T>
UskView<const T> cview(const cf::Array<T, 2>& t, i32 col = 1) {
  return uskView(t, col);
}

// Calls f(cell) for the own cells of the current phase cell list.
template <class F>
void forOwnPhaseCells(const HcContext& c, F&& f) {
  uskForOwnCells(c.ugrid.PhaseCells, c.ugrid.grid.IsCVL, f);
}

double volume(const HcContext& c, i32 cell) {
  return c.ugrid.grid.cells(cell).Volume;
}

std::string curName(const HcContext& c) {
  return ft::trimr(c.solve.CurPHI->Name);
}

// The structure density "DensS" into column 1 of clAUX and, with cp, the heat capacity "CP"
// into column 2.
void fillStructProps(HcContext& c, bool cp) {
  std::int32_t allConst = 0;
  cf::Array<float, 2>& aux = c.marr.u.clAUX;
  uskCalcMatPropCol(c, "S", "DensS", aux, auxColumn(AuxCol::StructDens), allConst);
  if (cp) uskCalcMatPropCol(c, "S", "CP", aux, auxColumn(AuxCol::StructCP), allConst);
}

// The first solved velocity component: UGX if solved, else UGY, else UGZ (0: none).
i32 firstSolvedVelocity(const AcCase& cas) {
  const AcPhiIndex& x = cas.PhiIdx;
  for (const i32 i : {x.IUGX, x.IUGY, x.IUGZ})
    if (i != 0 && cas.PhiINFO(i).Solved) return i;
  return 0;
}

// The heat capacity of the gas at a cell: Σ CoCP(k)·φ_k with species, else CpG.
struct GasCp {
  UskView<const float> CpG;
  std::array<UskView<const float>, kMaxConc> CoCP{};
  std::array<UskView<const double>, kMaxConc> Y{};
  i32 n = 0;
  double operator()(i32 cell) const {
    if (n == 0) return CpG(cell);
    double s = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) s += CoCP[k](cell) * Y[k](cell);
    return s;
  }
};

GasCp gasCp(const HcContext& c) {
  const AcUskModelArrays& m = c.marr.u;
  GasCp g;
  g.CpG = cview(m.CpG);
  if (c.model.ConcCount > 0 && m.CoCP.allocated()) {
    g.n = c.model.ConcCount;
    for (i32 k = 1; k <= g.n; ++k) {
      const std::size_t u = static_cast<std::size_t>(k - 1);
      g.CoCP[u] = cview(m.CoCP, k);
      g.Y[u] = cview(c.fields.usF8, c.model.ConcPhi[u]);
    }
  }
  return g;
}

float at1(const UskView<const float>& v, i32 cell) {
  return v ? v(cell) : 1.0f;
}

// The per-face work values of the pass.
UskFaceWork faceWork(UskWorkArrays& w) {
  return {uskView(w.fcDwork1), uskView(w.fcDwork2), uskView(w.fcDwork3)};
}

// The diffusion step of the pass: the kit of its conductances and whether it forms them (a
// variable with distinct conductivities along the axes has no isotropic conductances, and no
// face may keep those of the variable before it: they are zero).
UskFaceDiff diffusion(HcContext& c, UskWorkArrays& w, const UskFVEPass& pass, bool IsIsoDiff,
                      UskDiffKit& k) {
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const bool isTS = acIsIndex(iphi, x.ITS);
  k.work = faceWork(w);
  if (!(pass.LDif[0] || pass.LDif[1] || pass.LDif[2])) return UskFaceDiff::Work;
  if (!isTS && !IsIsoDiff) return UskFaceDiff::Zero;
  bool poorTGS = false;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsPOOR_MESH_TGS", poorTGS);
  k.geom = uskFaceKit(c);
  k.PhaseMode = pass.PhaseMode;
  k.LDif = pass.LDif;
  // The solid fraction of mode 2 is 0 between wholly open cells: it reads every porosity.
  k.porous = pass.PhaseMode == AcPhaseMode::Struct ? cview(c.marr.u.Porous)
                                                   : uskFluidPorous(c.marr.u.Porous);
  k.grad = uskGradView(c.fields.clgrad, iphi);
  const bool heat = isTS || acIsIndex(iphi, x.ITG) || acIsIndex(iphi, x.IHG);
  k.poorSuppress = !heat || poorTGS;
  if (isTS) {
    k.aniso = true;
    for (int d = 0; d < 3; ++d) k.gamS[static_cast<std::size_t>(d)] = cview(w.clGamS(d));
    if (c.fields.IsContRes) k.contRes = cview(w.fcContRes);
  } else if (pass.PhaseMode == AcPhaseMode::Struct) {
    for (int d = 0; d < 3 && !k.gam; ++d) k.gam = cview(w.clGamS(d));
  } else {
    k.gam = cview(w.clGamG);
  }
  return UskFaceDiff::Form;
}

// The conductances of the pass on its own (the face routines that read them follow).
void addDiffusion(HcContext& c, UskWorkArrays& w, const UskFVEPass& pass, bool IsIsoDiff) {
  UskDiffKit k;
  switch (diffusion(c, w, pass, IsIsoDiff, k)) {
    case UskFaceDiff::Form:
      uskAddDiffFluxes(c.ugrid, k);
      return;
    case UskFaceDiff::Zero:
      uskForEachPhaseFace(c.ugrid, '*', [&](i32 f) { k.work.DDiff(f) = k.work.DDiffAdd(f) = 0.0; });
      return;
    case UskFaceDiff::Work:
      return;
  }
}

// The limiter records of the pass: the user variables of the records when the variable is the
// one "PSI_PNAME" names.
std::array<UskLimiterRecord, 3> limiterRecords(HcContext& c) {
  std::array<UskLimiterRecord, 3> r{};
  // Without the datum the name is "?", which no variable has.
  std::string name;
  if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, "PSI_PNAME", name) || ft::trimr(name) != curName(c) ||
      !c.fields.usF4.allocated())
    return r;
  const auto rec = [&](std::string_view n) {
    const i32 u = acFindUserVar(c.cas, c.tools.os, n);
    return u == 0 ? UskView<float>{} : uskView(c.fields.usF4, u);
  };
  static constexpr std::array<std::array<std::string_view, 4>, 3> kNames{{
      {"iR_X", "iPSI_X", "iPHINORM_X", "iR_ZONE_X"},
      {"iR_Y", "iPSI_Y", "iPHINORM_Y", "iR_ZONE_Y"},
      {"iR_Z", "iPSI_Z", "iPHINORM_Z", "iR_ZONE_Z"},
  }};
  for (std::size_t d = 0; d < 3; ++d)
    r[d] = {rec(kNames[d][0]), rec(kNames[d][1]), rec(kNames[d][2]), rec(kNames[d][3])};
  return r;
}

// The kit of the face coefficients of a variable that is not TG (and of TG without species or
// a free surface).
UskFluxKit fluxKit(HcContext& c, UskWorkArrays& w, const UskFVEPass& pass) {
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskFluxKit k;
  k.geom = uskFaceKit(c);
  k.phi = cview(c.fields.usF8, iphi);
  k.grad = uskGradView(c.fields.clgrad, iphi);
  k.work = faceWork(w);
  k.scheme = pass.scheme;
  k.PhaseMode = pass.PhaseMode;
  k.LConv = pass.LConv;
  k.LDif = pass.LDif;
  k.IsUPCoefFVE = c.fields.IsUPCoefFVE;
  k.beta = c.solver.BetaFVES;
  k.omega = acIsIndex(iphi, x.IOMTUR);
  k.MaxLevel = c.ugrid.grid.MaxLevel;
  for (i32 j = 0; j < c.model.ConcCount; ++j)
    if (c.model.ConcPhi[static_cast<std::size_t>(j)] == iphi) k.coflux = uskView(w.fcCoFlux, j + 1);
  Axis vel = Axis::X;
  if (c.cas.IsPISO && x.isVelocity(iphi, vel)) {
    k.AposPISO = uskView(w.fcApos_UXYZ);
    k.AnegPISO = uskView(w.fcAneg_UXYZ);
  }
  k.records = limiterRecords(c);
  return k;
}

// The kit of the TG face routines.
UskTGFaceKit tgFaceKit(HcContext& c, UskWorkArrays& w, const UskFVEPass& pass) {
  const AcUskModelArrays& m = c.marr.u;
  const bool varying = !c.loop.IsFlowPropDone.IsConstCP;
  UskTGFaceKit k;
  k.g = &c.ugrid.grid;
  k.TG = cview(c.fields.usF8, c.cas.PhiIdx.ITG);
  k.mflow = uskView(w.fcMflow);
  k.CpG = cview(m.CpG);
  if (varying) k.HHG = cview(m.HHG);
  if (c.model.ConcCount > 0 && w.fcCoFlux.allocated() && m.CoCP.allocated()) {
    k.nConc = std::min(c.model.ConcCount, kMaxConc);
    for (i32 j = 1; j <= k.nConc; ++j) {
      const std::size_t u = static_cast<std::size_t>(j - 1);
      k.CoCP[u] = cview(m.CoCP, j);
      if (varying) k.CoHH[u] = cview(m.CoHH, j);
      k.CoFlux[u] = uskView(w.fcCoFlux, j);
    }
  }
  k.HgId = c.cas.HgId.e.data();
  k.NoHgId = c.cas.HgId.size();
  k.DELTMIN = c.cas.DELTMIN;
  k.scheme = pass.scheme;
  k.IsUPCoefFVE = c.fields.IsUPCoefFVE;
  k.dif = pass.LDif[0] || pass.LDif[1] || pass.LDif[2];
  k.work = faceWork(w);
  return k;
}

// Step 17: with HYPRE and an explicit list, the cells outside the phase get a unit diagonal.
void unitDiagonalOutside(HcContext& c, const UskFVEPass& pass) {
  const TPhiInfo& p = *c.solve.CurPHI;
  if (ft::trimr(p.LESSolver) != "HYPRE" || c.fields.IsCoupledSolveTGS) return;
  const UskLists& l = c.ugrid.lists;
  if (l.NoFlowCells < 0 && l.NoStructCells < 0) return;
  int other;
  if (pass.PhaseMode == AcPhaseMode::Flow) {
    other = kUskPhaseStruct;
  } else if (pass.PhaseMode == AcPhaseMode::Struct) {
    other = kUskPhaseFlow;
  } else {
    return;
  }
  const UskListView o = uskCellList(c.ugrid, other);
  for (i32 k = 1; k <= o.size(); ++k) pass.sys.Ap(o.at(k)) = 1.0;
}

// The NaN stop of the end step at cell P, after the INFO dump.
void nanStop(HcContext& c, std::string_view what, i32 P) {
  uskInfoPrintCell(c, 2);
  std::string text(what);
  text += curName(c);
  acError(c, text, "iSWEEP= " + std::to_string(c.loop.iSweep), "idCV= " + std::to_string(P));
}

}  // namespace

UskSystem uskSystemOf(UskWorkArrays& w, i32 IpCVF, TResidual& res) {
  const auto v = [](std::span<double> a, i32 lo) {
    return a.empty() ? UskView<double>{} : UskView<double>{a.data(), lo};
  };
  return {v(w.clApCur, IpCVF), v(w.clRpCur, IpCVF), v(w.clCoef12Cur, IpCVF),
          v(w.fcAposCur, 1),   v(w.fcAnegCur, 1),   &res};
}

UskDiffCoef uskDiffCoefOf(UskWorkArrays& w) {
  UskDiffCoef g;
  g.clGamG = &w.clGamG;
  for (int d = 0; d < 3; ++d) g.clGamS[static_cast<std::size_t>(d)] = &w.clGamS(d);
  g.fcContRes = &w.fcContRes;
  return g;
}

UskPhaseOf uskPhaseOf(std::int32_t Phase) {
  switch (Phase) {
    case 1:
    case 6:
      return {std::nullopt, AcPhaseMode::All};
    case 2:
    case 3:
    case 4:
      return {AcCoefSet::Flow, AcPhaseMode::Flow};
    case 5:
      return {AcCoefSet::Struct, AcPhaseMode::Struct};
    default:
      return {AcCoefSet::Flow, AcPhaseMode::All};
  }
}

void uskClearFaceCoefs(const UskGridService& s, const UskSystem& sys, bool passAssigns) {
  // The implicit form of the phase face list is every inner face.
  if (passAssigns && s.PhaseFaces.count < 0) return;
  std::fill_n(sys.Apos.p, s.grid.IFXYZ_P, 0.0);
  std::fill_n(sys.Aneg.p, s.grid.IFXYZ_P, 0.0);
}

UskEquationFamily uskEquationFamily(const AcPhiIndex& x, i32 iphi) {
  Axis vel = Axis::X;
  if (acIsIndex(iphi, x.IPF)) return UskEquationFamily::Pressure;
  if (x.isVelocity(iphi, vel)) return UskEquationFamily::Momentum;
  if (acIsIndex(iphi, x.ITG) || acIsIndex(iphi, x.ITS)) return UskEquationFamily::Temperature;
  return UskEquationFamily::Scalar;
}

namespace {

UskFVEPass uskFVEPass(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  UskFVEPass pass;
  pass.PhaseMode = uskPhaseOf(p.Phase).PhaseMode;
  pass.scheme = p.FVESheme;
  pass.LConv = p.LConv;
  pass.LDif = {p.LDifX, p.LDifY, p.LDifZ};
  pass.sys = uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
  return pass;
}

// ---- the steps every family shares --------------------------------------------------------

// Steps 1 to 3 and 5: the phase's lists and coefficient set, the scheme and the term flags, the
// face coefficients zeroed over every inner face (unless the face pass of step 12 assigns them
// all: ownFaceRoutines tells that the variable takes face routines of its own instead) and the
// term sum restarted at 1e-40. Returns the pass.
UskFVEPass beginEquation(HcContext& c, bool ownFaceRoutines) {
  const TPhiInfo& p = *c.solve.CurPHI;
  uskSetPhaseCellList(c.ugrid, p.Phase);
  uskSetPhaseFaceList(c.ugrid, p.Phase);
  const std::optional<AcCoefSet> set = uskPhaseOf(p.Phase).set;
  if (set) uskSetPhaseArrays(c, c.uskWork, c.ules, *set);
  const UskFVEPass pass = uskFVEPass(c);
  const bool facePass = pass.LConv || pass.LDif[0] || pass.LDif[1] || pass.LDif[2];
  uskClearFaceCoefs(c.ugrid, pass.sys, !ownFaceRoutines && facePass);
  c.res.CurRefTotRes = 1e-40;
  return pass;
}

// Step 4 of a variable with a coefficient set of its own: Ap and Rp over the own and halo cells.
void zeroRows(const HcContext& c, const UskSystem& sys) {
  const std::size_t n = static_cast<std::size_t>(c.ugrid.grid.IpCVL - c.ugrid.grid.IpCVF + 1);
  std::fill_n(sys.Ap.p, n, 0.0);
  std::fill_n(sys.Rp.p, n, 0.0);
}

// Step 6: the diffusion coefficients. Returns whether they are isotropic.
bool diffusionCoefs(HcContext& c) {
  UskDiffCoef gam = uskDiffCoefOf(c.uskWork);
  uskCalcDiffCoef(c, gam);
  uskInfoQuickCell(c, "afterDiff");
  return gam.IsIsoDiff;
}

// Steps 7 and 8: the sources (the term models of the model interface come last among them),
// the boundary conditions.
void sourcesAndConditions(HcContext& c) {
  uskAddSources(c);
  uskInfoQuickCell(c, "afterSource");
  uskAddBoundaryConds(c);
  uskInfoQuickCell(c, "afterBC");
}

// Step 9: the gradient of the variable, timed by the sweep profiler.
void gradient(HcContext& c) {
  {
    const std::string_view name = c.solve.CurPHI->Name;
    AcSweepProfTimer t(c, "usCalcPHIGrad::", name.substr(0, name.find_last_not_of(' ') + 1), 3);
    usCalcPHIGrad(c, c.solve.iCurPHI, true);
  }
  uskInfoQuickCell(c, "afterGrad");
}

// Step 10: the time term of an unsteady run.
void timeTerm(HcContext& c) {
  if (!c.cas.Main.isSteady) uskAddTimeTerm(c);
  uskInfoQuickCell(c, "afterTRANS");
}

// Steps 11 and 12 in one face pass: the conductances, the convective fluxes and the face
// coefficients (of TG with TG's kit).
void faceTerms(HcContext& c, const UskFVEPass& pass, bool IsIsoDiff, bool isTG) {
  UskWorkArrays& w = c.uskWork;
  UskFaceTermsKit k;
  k.conductances = diffusion(c, w, pass, IsIsoDiff, k.diff);
  k.flux = fluxKit(c, w, pass);
  k.mflow = uskView(w.fcMflow);
  const UskTGFaceKit tg = isTG ? tgFaceKit(c, w, pass) : UskTGFaceKit{};
  if (isTG) k.tg = &tg;
  uskAddFaceTerms(c.ugrid, k, pass.sys);
  uskInfoQuickCell(c, "afterDifFlux_CV");
  if (!isTG) uskInfoQuickCell(c, "afterConvFlux_CV");
  uskInfoQuickCell(c, "afterCoef_CV");
}

// Steps 11 and 12 of TG with species or the free surface: the conductances on their own, then
// the face routines of the form, which read them.
void ownFaceTermsTG(HcContext& c, const UskFVEPass& pass, bool IsIsoDiff) {
  UskWorkArrays& w = c.uskWork;
  addDiffusion(c, w, pass, IsIsoDiff);
  uskInfoQuickCell(c, "afterDifFlux_CV");
  if (c.model.ConcCount > 0) {
    uskAddConvFluxesTGConc(c.ugrid, tgFaceKit(c, w, pass), pass.sys);
  } else {
    // The face terms of TG with the free surface are still to come.
    acStopNotAvailable(c, "uskAddConvFluxesTGVOF", "");
  }
  uskInfoQuickCell(c, "afterCoef_CV");
}

// Step 13: the periodic drive of UGZ.
void periodicDrive(HcContext& c) {
  if (!acIsIndex(c.solve.iCurPHI, c.cas.PhiIdx.IUGZ)) return;
  AcIntSources& src = c.cas.Src;
  if (src.DEV_MODE == 1) uskCalcDevVel(c, 1);
  if (src.DEV_MODE == 2) src.DevDPDZCur = src.DEV_DPDZ;
}

// Steps 15 to 17: the end step, the INFO dump and the coefficient listing, the unit diagonal
// outside the phase.
void endEquation(HcContext& c, const UskFVEPass& pass) {
  uskCalcCoefRes(c);
  uskInfoQuickCell(c, "afterRes");
  uskInfoPrintCell(c, 2);
  uskFVECOEFtoLST(c);
  unitDiagonalOutside(c, pass);
}

// ---- the families ---------------------------------------------------------------------------

void uskAssembleMomentumEq(HcContext& c, Axis axis) {
  const UskFVEPass pass = beginEquation(c, false);
  zeroRows(c, pass.sys);
  zero(c.uskWork.clSourceMINUS[ax(axis)]);
  const bool iso = diffusionCoefs(c);
  sourcesAndConditions(c);
  gradient(c);
  timeTerm(c);
  faceTerms(c, pass, iso, false);
  periodicDrive(c);
  endEquation(c, pass);
}

void uskAssembleScalarEq(HcContext& c) {
  const UskFVEPass pass = beginEquation(c, false);
  zeroRows(c, pass.sys);
  const bool iso = diffusionCoefs(c);
  sourcesAndConditions(c);
  gradient(c);
  timeTerm(c);
  faceTerms(c, pass, iso, false);
  endEquation(c, pass);
}

void uskAssembleTemperatureEq(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const bool isTG = acIsIndex(c.solve.iCurPHI, x.ITG);
  const bool ownFaces = isTG && (c.model.ConcCount > 0 || x.IVOF != 0);
  const UskFVEPass pass = beginEquation(c, ownFaces);
  // TG zeroes the structure set too, so that TS adds to it in the same sweep.
  UskWorkArrays& w = c.uskWork;
  if (isTG) {
    zero(w.G.clAp);
    zero(w.G.clRp);
    zero(w.G.clCoef12);
    if (x.ITS != 0) {
      zero(w.S.clAp);
      zero(w.S.clRp);
      zero(w.S.clCoef12);
    }
  } else if (x.ITG == 0) {
    zeroRows(c, pass.sys);
  }
  const bool iso = diffusionCoefs(c);
  sourcesAndConditions(c);
  gradient(c);
  timeTerm(c);
  if (ownFaces) {
    ownFaceTermsTG(c, pass, iso);
  } else {
    faceTerms(c, pass, iso, isTG);
  }
  endEquation(c, pass);
}

}  // namespace

void uskPrepareFVE(HcContext& c) {
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  Axis vel = Axis::X;
  switch (uskEquationFamily(x, iphi)) {
    case UskEquationFamily::Pressure:
      uskAssemblePressureEq(c);
      return;
    case UskEquationFamily::Momentum:
      x.isVelocity(iphi, vel);
      uskAssembleMomentumEq(c, vel);
      return;
    case UskEquationFamily::Temperature:
      uskAssembleTemperatureEq(c);
      return;
    case UskEquationFamily::Scalar:
      uskAssembleScalarEq(c);
      return;
  }
}

void uskCalcCoefRes(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  UskWorkArrays& w = c.uskWork;
  const UskFVEPass pass = uskFVEPass(c);
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  TResidual& r = c.res;
  r.CurTotRes = 0;
  r.CurSumRes = 0;
  r.CurMaxRes = 0;
  r.ResMaxCell = 0;
  r.CurRefMaxCor = 0;
  const float relax = p.Relax;
  const bool isTG = acIsIndex(iphi, x.ITG);
  const bool isTS = acIsIndex(iphi, x.ITS);
  AcUskModelArrays& m = c.marr.u;
  if (relax < 0 && !isTG && (isTS || pass.PhaseMode == AcPhaseMode::Struct))
    fillStructProps(c, isTS);
  const UskView<const float> dens = cview(m.clAUX, auxColumn(AuxCol::StructDens));
  const UskView<const float> cpS = cview(m.clAUX, auxColumn(AuxCol::StructCP));
  const UskView<const float> rho = cview(m.RhoG), por = cview(m.Porous);
  const GasCp cp = gasCp(c);
  Axis vel = Axis::X;
  const bool isVel = x.isVelocity(iphi, vel);
  const bool first = isVel && iphi == firstSolvedVelocity(c.cas);
  const UskView<double> apuxyz = first ? uskView(w.clAPUXYZ) : UskView<double>{};
  const UskView<double> sink = isVel ? uskView(w.clSourceMINUS[ax(vel)]) : UskView<double>{};
  const UskView<double> force = isVel ? uskView(w.clForceMINUS[ax(vel)]) : UskView<double>{};
  const UskView<float> auxRp =
      isVel ? uskView(m.clAUX, auxColumn(auxMomRes(ax(vel)))) : UskView<float>{};
  const UskView<const double> phi = cview(c.fields.usF8, iphi);
  const UskSystem& sys = pass.sys;
  // The false time step's capacity of a cell besides its volume.
  const auto weight = [&](i32 P) -> double {
    if (isTG) return cp(P) * rho(P) * at1(por, P);
    if (isTS) return (1.0 - at1(por, P)) * dens(P) * cpS(P);
    if (pass.PhaseMode == AcPhaseMode::Flow) return double{rho(P)} * at1(por, P);
    if (pass.PhaseMode == AcPhaseMode::Struct) return (1.0 - at1(por, P)) * dens(P);
    return 1.0;
  };
  // The measures in local variables, which no store through a coefficient may change, handed
  // over after the loop (and before a NaN stop, whose dump may print them).
  double refMaxCor = 0, totRes = 0, sumRes = 0, maxRes = 0;
  i32 maxCell = 0;
  const auto handOver = [&] {
    r.CurRefMaxCor = refMaxCor;
    r.CurTotRes = totRes;
    r.CurSumRes = sumRes;
    r.CurMaxRes = maxRes;
    r.ResMaxCell = maxCell;
  };
  const double MinValue = p.MinValue, MaxValue = p.MaxValue;
  const UskCell* const cells = c.ugrid.grid.cells.data();
  const i32 lo = c.ugrid.grid.IpCVF;
  const auto V = [&](i32 P) -> double { return cells[P - lo].Volume; };
  bool nanSeen = false;
  forOwnPhaseCells(c, [&](i32 P) {
    if (nanSeen) return;
    double& ap = sys.Ap(P);
    const double rp = sys.Rp(P);
    const bool free = ap < kUskFixedAp;
    if (free) {
      const double v = std::abs(phi(P));
      refMaxCor = std::max(refMaxCor, v);
      if (MinValue < v && v < MaxValue && (!isTG || ap < kStkFixedApFVE)) totRes += std::abs(rp);
      sumRes += rp;
      // The first free cell stands until a strictly larger |RP| (all RP 0: the first).
      if (std::abs(rp) > maxRes || (maxCell == 0 && !std::isnan(rp))) {
        maxRes = std::abs(rp);
        maxCell = P;
      }
    }
    if (relax < 0 || !isVel) ap = stkRelaxAp(ap, relax, relax < 0 ? V(P) * weight(P) : 0);
    if (isVel) {
      if (apuxyz) apuxyz(P) = ap;
      if (free) {
        if (sink) ap += sink(P);
        if (force) ap += at1(por, P) * V(P) * force(P);
        if (relax > 0) ap /= relax;
      }
      if (auxRp) auxRp(P) = static_cast<float>(rp);
    }
    const bool rpNaN = std::isnan(rp);
    if (!rpNaN && !std::isnan(sys.Ap(P))) return;
    nanSeen = true;
    handOver();
    nanStop(c, rpNaN ? " Residual RP NAN detected! PHI=" : " AP coefficient NAN detected! PHI=", P);
  });
  handOver();
  acCheckErrors(c);
  uskKeepMaxResCell(c, r.ResMaxCell);
  uskLogMaxRes(c, 1, r.ResMaxCell);
  const AcIntSources& src = c.cas.Src;
  if (src.DEV_MODE == 1 && src.ModelMassRateID == 1 && acIsIndex(iphi, x.IUGZ))
    r.CurRefMaxCor *= src.DevDPDZCur;
  if (!c.run.IsParallel || !isVel) return;
  if (sink) uskReal8Exchange(c.ugrid.grid, w.clSourceMINUS[ax(vel)].span());
  if (apuxyz) uskReal8Exchange(c.ugrid.grid, w.clAPUXYZ.span());
}

void uskTimeCell(const UskTimeKit& k, const UskSystem& sys, i32 cell, double V, double& term) {
  const double phi = k.phi(cell), old = k.old(cell);
  double a, inc;
  if (k.PhaseMode == AcPhaseMode::Flow) {
    const double K = V / k.dt;
    if (!k.three) {
      a = double{k.rhoOld(cell)} * at1(k.porOld, cell) * V / k.dt;
      inc = a * (old - phi);
    } else {
      const double P1 = double{k.rhoOld(cell)} * k.A * at1(k.porOld, cell);
      const double Q1 = double{k.rhoOld2(cell)} * k.B * at1(k.porOld2, cell);
      inc = K * ((old - phi) * P1 - (k.old2(cell) - phi) * Q1);
      a = K * (P1 - Q1);
    }
  } else {
    const double w =
        k.PhaseMode == AcPhaseMode::Struct ? (1.0 - at1(k.porous, cell)) * k.dens(cell) : 1.0;
    const double K = w * V / k.dt;
    if (!k.three) {
      a = K;
      inc = K * (old - phi);
    } else {
      inc = K * (k.A * (old - phi) - k.B * (k.old2(cell) - phi));
      a = k.AmB * K;
    }
  }
  sys.Ap(cell) += a;
  sys.Rp(cell) += inc;
  term += std::abs(inc);
}

void uskAddTimeTerm(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  if (!p.LTrans) return;
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (acIsIndex(iphi, x.ITG)) {
    if (x.IVOF != 0) {
      // The time term of TG with the free surface is still to come.
      acStopNotAvailable(c, "uskAddTimeTermTGVOF", "");
    } else {
      uskAddTimeTermTG(c);
    }
    return;
  }
  if (acIsIndex(iphi, x.ITS)) {
    uskAddTimeTermTS(c);
    return;
  }
  const UskFVEPass pass = uskFVEPass(c);
  if (pass.PhaseMode == AcPhaseMode::Struct) fillStructProps(c, false);
  const AcUskModelArrays& m = c.marr.u;
  const AcFields& f = c.fields;
  UskTimeKit k;
  k.phi = cview(f.usF8, iphi);
  k.old = cview(f.usF8OLD, iphi);
  k.three = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
  if (k.three) k.old2 = cview(f.usF8OLD_2, iphi);
  k.rhoOld = cview(m.RhoGold);
  k.rhoOld2 = cview(m.RhoGold_2);
  k.porOld = cview(m.PorousOld);
  k.porOld2 = cview(m.PorousOld_2);
  k.porous = cview(m.Porous);
  k.dens = cview(m.clAUX, auxColumn(AuxCol::StructDens));
  k.PhaseMode = pass.PhaseMode;
  k.dt = c.tgrid.dTime;
  k.A = c.solver.A;
  k.B = c.solver.B;
  k.AmB = c.solver.AmB;
  double term = c.res.CurRefTotRes;
  forOwnPhaseCells(c, [&](i32 P) { uskTimeCell(k, pass.sys, P, volume(c, P), term); });
  c.res.CurRefTotRes = term;
}

void uskAddCOR(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  uskInfoPrintCell(c, 3);
  const TPhiInfo& p = *c.solve.CurPHI;
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (c.cas.Src.DEV_MODE == 1 && acIsIndex(iphi, x.IUGZ)) {
    uskCalcDevVel(c, 2);
    return;
  }
  TResidual& r = c.res;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  r.CurMaxCor = 0;
  const UskView<double> phi = uskView(c.fields.usF8, iphi);
  const UskView<const double> cor = uskView(w.clFCOR);
  i32 nanCell = 0;
  const UskListView& l = c.ugrid.PhaseCells;
  for (i32 k = 1; k <= l.size(); ++k) {
    const i32 P = l.at(k);
    const double d = cor(P);
    if (std::isnan(d)) {
      nanCell = P;
      continue;
    }
    r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
    const double v = std::max(p.MinValue, std::min(p.MaxValue, phi(P) + d));
    phi(P) = v;
    r.CurMinPHI = std::min(r.CurMinPHI, v);
    r.CurMaxPHI = std::max(r.CurMaxPHI, v);
  }
  if (nanCell != 0)
    acError(c, " Correction NAN detected!", " PHI=" + curName(c),
            "iSWEEP= " + std::to_string(c.loop.iSweep) + " idCV= " + std::to_string(nanCell));
  acCheckErrors(c);
  Axis vel = Axis::X;
  if (!x.isVelocity(iphi, vel)) uskSetZeroGradBound(c, iphi);
}

void uskPairEliminate(HcContext& c, int mode, std::int32_t gas, std::int32_t solid) {
  UskWorkArrays& w = c.uskWork;
  const UskView<double> ApG = uskView(w.G.clAp), RpG = uskView(w.G.clRp),
                        C12G = uskView(w.G.clCoef12);
  const UskView<double> ApS = uskView(w.S.clAp), RpS = uskView(w.S.clRp),
                        C12S = uskView(w.S.clCoef12);
  const UskView<double> ApZ = uskView(w.ZZ.clAp), RpZ = uskView(w.ZZ.clRp);
  const UskGridService& s = c.ugrid;
  const i32 cur = mode != 0 ? gas : solid;
  uskSetPhaseArrays(c, w, c.ules, mode != 0 ? AcCoefSet::PairFlow : AcCoefSet::PairStruct);
  // Side a's equation with side b's own-cell equation eliminated into it, over the cells of l.
  const auto eliminate = [&](const UskListView& l, const UskView<double>& ApA,
                             const UskView<double>& RpA, const UskView<double>& C12A,
                             const UskView<double>& ApB, const UskView<double>& RpB,
                             const UskView<double>& C12B) {
    for (i32 k = 1; k <= l.size(); ++k) {
      const i32 P = l.at(k);
      const double f = C12A(P) / (C12B(P) + ApB(P) + 1e-40);
      ApZ(P) = ApA(P) + f * ApB(P);
      RpZ(P) = RpA(P) + f * RpB(P);
    }
  };
  if (mode != 0) {
    eliminate(uskCellList(s, kUskPhaseFlow), ApG, RpG, C12G, ApS, RpS, C12S);
  } else {
    eliminate(uskCellList(s, kUskPhaseStruct), ApS, RpS, C12S, ApG, RpG, C12G);
    const UskGrid& g = s.grid;
    const UskView<const double> apos = uskView(w.G.fcApos), aneg = uskView(w.G.fcAneg);
    const UskView<const double> cor = uskView(w.clFCOR);
    const auto model = [&](i32 cell) { return !g.usmodelfs.empty() && g.usmodelfs(cell) != 0; };
    const auto share = [&](i32 cell) { return C12S(cell) / (ApG(cell) + C12G(cell) + 1e-40); };
    uskForEachPhaseFace(s, 'S', [&](i32 f) {
      const i32 pp = g.facexyz(f).POS, nn = g.facexyz(f).NEG;
      const i32 P = pp < 0 ? -pp : pp, N = nn < 0 ? -nn : nn;
      if (pp > 0 && model(P)) RpZ(P) += share(P) * apos(f) * cor(N);
      if (nn > 0 && model(N)) RpZ(N) += share(N) * aneg(f) * cor(P);
    });
  }
  c.solve.iCurPHI = cur;
  c.solve.CurPHI = &c.cas.PhiINFO(cur);
  uskSetPhaseCellList(c.ugrid, c.solve.CurPHI->Phase);
  uskSetPhaseFaceList(c.ugrid, c.solve.CurPHI->Phase);
}

void uskSumConcCorr(HcContext& c) {
  bool correct = false;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsSumConcCORR", correct);
  const i32 u = acFindSavedUserVar(c.cas, c.tools.os, "SumConcTru");
  const bool keep = u != 0 && c.fields.usF4.allocated() && u <= c.fields.usF4.hi(1);
  const UskView<float> sum = keep ? uskView(c.fields.usF4, u) : UskView<float>{};
  const AcModel& md = c.model;
  const i32 n = std::min(md.ConcCount, kMaxConc);
  std::array<UskView<double>, kMaxConc> Y{};
  for (i32 j = 0; j < n; ++j)
    Y[static_cast<std::size_t>(j)] =
        uskView(c.fields.usF8, md.ConcPhi[static_cast<std::size_t>(j)]);
  const UskListView& l = c.ugrid.PhaseCells;
  for (i32 k = 1; k <= l.size(); ++k) {
    const i32 P = l.at(k);
    double t = 0;
    for (i32 j = 0; j < n; ++j) t += Y[static_cast<std::size_t>(j)](P);
    if (sum) sum(P) = static_cast<float>(t);
    if (t < 1e-5 || !correct) continue;
    for (i32 j = 0; j < n; ++j) Y[static_cast<std::size_t>(j)](P) /= t;
  }
  if (keep && c.run.IsParallel) uskReal4Exchange(c.ugrid.grid, c.fields.usF4.column(u));
}

void uskSyncTGTS(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const UskGrid& g = c.ugrid.grid;
  AcFields& f = c.fields;
  // +1: the cell holds only a flow material (TG into TS), -1 only a structure material.
  const auto kind = [&](i32 cell) {
    const bool flow = g.usmatf(cell) != 0, solid = g.usmats(cell) != 0;
    return flow && !solid ? 1 : (solid && !flow ? -1 : 0);
  };
  for (i32 P = g.IpCVF; P <= g.IpCVL; ++P) {
    const int k = kind(P);
    if (k == 0) continue;
    const i32 from = k > 0 ? x.ITG : x.ITS, to = k > 0 ? x.ITS : x.ITG;
    f.usF8(P, to) = f.usF8(P, from);
    if (f.clgrad.allocated())
      for (i32 d = 1; d <= 3; ++d) f.clgrad(d, P, to) = f.clgrad(d, P, from);
  }
  if (!f.usFBV.allocated()) return;
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const int k = kind(g.facebs(b).Cell);
    if (k == 0) continue;
    const i32 from = k > 0 ? x.ITG : x.ITS, to = k > 0 ? x.ITS : x.ITG;
    f.usFBV(b, to) = f.usFBV(b, from);
  }
}

}  // namespace hc
