/*
 * Computes eddy viscosity, wall values and equation sources for the k-omega model and its SST
 * variant, on structured (stk) and unstructured (usk) grids. Plain functions hold the formulas for
 * one cell or wall record, and thin stk and usk wrappers feed them from kits of pointers or views.
 * In a sweep, beginSweep refreshes GFUN and the wall records, then RETN, for SST also F1, and last
 * the viscosity; sources later rebuilds the wall values and adds the terms of k or omega. The SST
 * row reuses the base row's arrays, kits and wall values, and its diffusion constants are
 * evaluated on demand from the stored F1. setup has to come first, since it allocates RETN and F1
 * and stores the state pointer that sources tests.
 */
#include "turbulence/acTurbKw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/stkGFUN.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskGFUN.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskService.h"
#include "turbulence/acKEps.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbLes.h"
#include "turbulence/acTurbWall.h"
#include "turbulence/acWallFun.h"
#include "turbulence/acWallLaw.h"

namespace hc {

// Turbulence Reynolds number k/(omega·nu): k 0.01, omega 100 and nu 1.5e-5 give about 6.7. The
// 1e-20 covers omega 0 only, so nu has to be nonzero.
float acTurbKwRetn(double k, double om, float nu) {
  return static_cast<float>(k / ((om + 1e-20) * nu));
}

// Low-Reynolds damping of the viscosity, rising from 0.024 at ReT 0 towards 1; ReT 6 gives 1.024/2
// = 0.512.
float acTurbKwAlphaStar(float ReT) {
  const float r = ReT / 6.0f;
  return (0.024f + r) / (1.0f + r);
}

float acTurbKwBetaStarFactor(float ReT) {
  // At ReT 100 the formula already gives 0.99997, so the jump to 1 is negligible. The early return
  // also keeps r4 from overflowing: a cell with omega near 0 can have a ReT around 1e23, where
  // float r4 would be infinite and the quotient NaN.
  if (ReT > 100.0f) return 1.0f;
  const float r = ReT / 8.0f;
  const float r4 = (r * r) * (r * r);
  return (0.2667f + r4) / (1.0f + r4);
}

// The factor on CtOmega1 runs from 0.111 at ReT 0 towards 1. The SST source passes 1 for CtOmega1
// to get the bare factor and multiplies it by its own blended constant.
float acTurbKwAlpha(float CtOmega1, float ReT) {
  const float r = ReT / 2.95f;
  return CtOmega1 * (0.111f + r) / (1.0f + r);
}

AcTurbKwNuT acTurbKwNuTurValue(const AcTurbSettings& t, double k, double om, float ReT,
                               double guard) {
  const double sk = std::sqrt(std::max(k, 0.0));
  // CtMU025 divides the length here and multiplies the viscosity below, so without the cap it
  // cancels and nu_t = alpha*·k/omega: alpha* 1, k 0.04 and omega 10 give 0.004.
  double L = acTurbKwAlphaStar(ReT) * sk / ((om + guard) * t.CtMU025);
  // The negated test also catches NaN, for instance 0/0 when k, omega and the guard are all zero;
  // the length then becomes the cap, and k 0 still gives nu_t 0. Capping the length also caps the
  // viscosity.
  if (!(L <= t.CtMAXLENTUR)) L = t.CtMAXLENTUR;
  return {static_cast<float>(t.CtMU025 * sk * L), static_cast<float>(L)};
}

// Turns one wall record into friction data. Dist has to be nonzero, because nu/Dist goes into the
// friction laws; the small additions only cover zero viscosity, roughness or velocity.
void acTurbKwWallRecord(const AcTurbSettings& t, TWallTur& r, float k, float nu, float rho) {
  const float nup = nu + 1e-20f;
  const float y = r.Dist;
  r.REU = r.VelCell * y / nup;
  const AcWallFriction f =
      r.IsRough != 0 ? acWallFuncUtauRough(t, r.VelCell, k, nup / y, nup / (r.HR + 1e-20f))
                     : acWallFuncUtau(t, r.VelCell, k, nup / y);
  const float q = r.VelCell * r.VelCell + 1e-10f;
  r.Uast = f.Uast;
  r.YPLUS = f.Utau * y / nup;
  r.CF = f.Utau * f.Uast / q;
  r.CFast = f.Uast * f.Uast / q;
  // CF·REU is the ratio of effective to molecular viscosity at which DViscWall·VelCell/Dist
  // reproduces the stress rho·Utau·Uast. The floor of 1 keeps at least the molecular value: CF
  // 0.003 with REU 5000 gives a ratio of 15, but with REU 200 it gives 0.6 and is raised to 1.
  r.DViscWall = rho * nup * std::max(r.CF * r.REU, 1.0f);
}

// The low bit of the index switches UTAU to Kader and the next bit switches UAST, so 2 means
// Menter for UTAU and Kader for UAST. A value outside 0 to 3 gives an empty text.
std::string acTurbKwUtauName(std::int32_t koUTAU_UAST) {
  static const char* const names[] = {"UTAU:Menter & UAST:Menter", "UTAU:Kader & UAST:Menter",
                                      "UTAU:Menter & UAST:Kader", "UTAU:Kader & UAST:Kader"};
  return koUTAU_UAST >= 0 && koUTAU_UAST <= 3 ? names[koUTAU_UAST] : "";
}

// ---- the sources -------------------------------------------------------------------------------

namespace {

// Diagonal large enough to swamp the other terms of a cell's equation, which pins omega to its
// wall value.
constexpr double kFixedAp = 1e40;
constexpr int kHeaderWidth = 40;
constexpr std::size_t kVariantChars = 21;

// Null for an empty array; the source kernels test Porous for null and then use a porosity of 1.
const float* raw(const cf::Array3<float>& a) {
  return a.empty() ? nullptr : a.span().data();
}

}  // namespace

// Square of the log-law velocity gradient, u²/(kappa·y)², still to be multiplied by nu_t. Uast
// 0.05, kappa 0.41 and Dist 0.001 give 0.0025/1.681e-7, about 14900. The other branch uses
// CF·VelCell², which for records from acTurbKwWallRecord is practically Utau·Uast. Both kappa and
// Dist have to be nonzero.
double acTurbKwWallProduction(const TWallTur& r, float kappa, bool structured) {
  const double ky = double{kappa} * r.Dist;
  const double u2 = structured ? double{r.Uast} * r.Uast : double{r.CF} * r.VelCell * r.VelCell;
  return u2 / (ky * ky);
}

// Adds the net source at the current value to Rp and the sink coefficient to Ap, so the sink is
// treated implicitly and strengthens the diagonal while omega is positive. The absolute source
// goes to the residual norm if res is given.
void acTurbKwAddSource(const AcTurbKwConstants& con, const AcTurbSettings& t, bool isK,
                       const AcTurbKwWall* wall, const AcTurbKwCell& x, double& Rp, double& Ap,
                       double* res) {
  double S = 0, D = 0;
  if (isK) {
    const double P = wall != nullptr ? x.NuTur * wall->Pk : double{x.NuTur} * x.GFUN;
    const double bs = double{t.CtMU} * acTurbKwBetaStarFactor(x.ReT);
    S = (P - bs * x.om * x.k) * x.w;
    D = bs * x.om * x.w;
  } else if (wall != nullptr) {
    // Assigned, not added: the ratio Rp/Ap is then exactly omWall - omega, the correction that
    // moves the cell to its wall value. The return also keeps these huge numbers out of the
    // residual norm.
    Rp = (wall->omWall - x.om) * kFixedAp;
    Ap = kFixedAp;
    return;
  } else {
    const double b = con.CtOmega2[0];
    // No viscosity appears in this production term: GFUN is scaled by the damped constant alone.
    // Only b·omega, not its double, goes to the diagonal for the quadratic sink.
    S = (double{acTurbKwAlpha(con.CtOmega1[0], x.ReT)} * x.GFUN - b * x.om * x.om) * x.w;
    D = b * x.om * x.w;
  }
  Rp += S;
  Ap += D;
  if (res != nullptr) *res += std::abs(S);
}

void stkKwSources(const StkKwSourceKit& k, const StkTermInputs& in, const StkSystem& sys,
                  const CvPos& q) {
  const Idx p = q.p;
  if (!stkSelects('G', in.mapcv.data[p])) return;
  // A map entry of 0 marks an ordinary cell and a positive one is a record number counted from 1,
  // so element 0 of the wall array is never read.
  const AcTurbKwWall* wall = k.map != nullptr && k.map[p] > 0 ? &k.wall[k.map[p]] : nullptr;
  AcTurbKwCell x;
  x.w = double{in.volume.data[p]} * (k.Porous != nullptr ? k.Porous[p] : 1.0f) * k.RhoG[p];
  x.k = k.k[p];
  x.om = k.om[p];
  x.ReT = k.RETN[p];
  x.NuTur = k.NuTur[p];
  x.GFUN = k.GFUN[p];
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acTurbKwAddSource(*k.con, *k.set, k.isK, wall, x, sys.Rp.data[p], sys.Ap.data[p], res);
}

namespace {

// The wall record of a cell (null: an ordinary cell) and its state for the k and omega sources.
[[gnu::always_inline]] inline AcTurbKwCell uskKwCell(const UskKwSourceKit& k,
                                                     const UskTermInputs& in, i32 cell,
                                                     const AcTurbKwWall*& wall) {
  wall = nullptr;
  if (k.map != nullptr) {
    // The map starts at cell IpCVF, so its first entry belongs to that cell; wall stays null
    // unless the entry is positive.
    const std::int32_t r = k.map[cell - k.IpCVF];
    if (r > 0) wall = &k.wall[r];
  }
  AcTurbKwCell x;
  x.w = double{in.grid->cells(cell).Volume} * uskAt1(k.Porous, cell) * k.RhoG(cell);
  x.k = k.k(cell);
  x.om = k.om(cell);
  x.ReT = k.RETN(cell);
  x.NuTur = k.NuTur(cell);
  x.GFUN = k.GFUN(cell);
  return x;
}

}  // namespace

void uskKwSources(const UskKwSourceKit& k, const UskTermInputs& in, const UskSystem& sys,
                  i32 cell) {
  const AcTurbKwWall* wall = nullptr;
  const AcTurbKwCell x = uskKwCell(k, in, cell, wall);
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acTurbKwAddSource(*k.con, *k.set, k.isK, wall, x, sys.Rp(cell), sys.Ap(cell), res);
}

// ---- the fields --------------------------------------------------------------------------------

void stkKwRetn(const StkKwFieldKit& k, const CvPos& q) {
  const Idx p = q.p;
  // Cells outside the 'G' selection get 0, so that no stale value remains in the array.
  k.RETN[p] = stkSelects('G', k.mapcv[p]) ? acTurbKwRetn(k.k[p], k.om[p], k.NuG[p]) : 0.0f;
}

void uskKwRetn(const UskKwFieldKit& k, i32 cell) {
  k.RETN(cell) = acTurbKwRetn(k.k(cell), k.om(cell), k.NuG(cell));
}

void stkKwViscosity(const StkKwFieldKit& k, const CvPos& q) {
  const Idx p = q.p;
  float& n = k.NuTur[p];
  if (!stkSelects('G', k.mapcv[p])) {
    n = 0;
    return;
  }
  const AcTurbKwNuT v = acTurbKwNuTurValue(*k.set, k.k[p], k.om[p], k.RETN[p], kKwGuardSt);
  // With blending on, the new value is under-relaxed: old 0.001, new 0.002 and r 0.3 give 0.0013.
  // The length written to iLENTUR is the new one, not blended.
  n = k.blend ? n + (v.nut - n) * k.r : v.nut;
  if (k.iLENTUR != nullptr) k.iLENTUR[p] = v.L;
}

void uskKwViscosity(const UskKwFieldKit& k, i32 cell) {
  const AcTurbKwNuT v = acTurbKwNuTurValue(*k.set, k.k(cell), k.om(cell), k.RETN(cell), kKwGuardUs);
  float& n = k.NuTur(cell);
  n = k.blend ? n + (v.nut - n) * k.r : v.nut;
  if (k.iLENTUR) k.iLENTUR(cell) = v.L;
}

namespace {

// Every record at its cell: the limit of REU, then the wall laws.
void wallUpdate(HcContext& c, AcTurbState& s) {
  const i32 K = s.vars.KTUR;
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    // Selecting the record comes first, because the viscosity, density and k below are read from
    // the current cell. Records count from 1, the vector from 0.
    acSetCurRecord(c, s, i);
    const float nu = acCurCellVisc(c), rho = acCurCellDensity(c);
    acTurbLimitREU(s, i, nu);
    // Without a k variable the friction laws receive k = 0.
    const float k = K != 0 ? static_cast<float>(acCurCellPhi(c, K)) : 0.0f;
    acTurbKwWallRecord(s.set, s.WALLTUR[static_cast<std::size_t>(i - 1)], k, nu, rho);
  }
  acClearCurRecord(c);
}

}  // namespace

void uskKwWallUpdate(HcContext& c, AcTurbState& s) {
  wallUpdate(c, s);
}

void stkKwWallUpdate(HcContext& c, AcTurbState& s) {
  wallUpdate(c, s);
}

// ---- the row -----------------------------------------------------------------------------------

void AcTurbKwRow::read(HcContext&, AcTurbState&) {
  con = AcTurbKwConstants{};
}

void AcTurbKwRow::setup(HcContext& c, AcTurbState& s) {
  // Kept because sources gets the state as const, while wallValues needs it writable; a null
  // pointer makes sources return at once.
  st_ = &s;
  StkRegistry& reg = c.marr.reg;
  // Only the array of the grid type in use is allocated, under the same registry name in both
  // cases.
  if (s.structured)
    stkAllocArrayR4(c, reg, c.stk, "RETN", s.arr.stRETN, true);
  else
    uskAllocCellArrayR4(c, reg, c.uskr, "RETN", s.arr.usRETN, true);
  acCheckErrors(c);
  for (TWallTur& r : s.WALLTUR) r.IsWallFun = 0;
}

void AcTurbKwRow::free(HcContext& c, AcTurbState& s) {
  StkRegistry& reg = c.marr.reg;
  uskFreeCellArrayR4(reg, "RETN", s.arr.usRETN);
  stkFreeArrayR4(reg, "RETN", s.arr.stRETN);
  // Kits hold raw pointers into wall_, so none may be used after this point.
  wall_.clear();
  st_ = nullptr;
}

void AcTurbKwRow::init(HcContext& c, AcTurbState& s) {
  acTurbTwoEquationInit(c, s, s.vars.KTUR, con.CtSigmaK[0], s.vars.OMTUR, con.CtSigmaOM[0]);
}

void AcTurbKwRow::print(HcContext& c, AcTurbState& s) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, kHeaderWidth, "K-OMEGA Wilcox");
  acPrintItemText(c, "NuTur", acFixChars(acVariantToStr(c.cas.NuTVar), kVariantChars));
  const std::pair<const char*, float> constants[] = {{"CtSigmaK", con.CtSigmaK[0]},
                                                     {"CtSigmaOM", con.CtSigmaOM[0]},
                                                     {"CtOmega1", con.CtOmega1[0]},
                                                     {"CtOmega2", con.CtOmega2[0]}};
  for (const auto& [name, v] : constants) acPrintItemReal(c, name, ' ', v, " ");
  acPrintItemText(c, "koUTAU_UAST", acTurbKwUtauName(s.set.koUTAU_UAST));
}

StkKwFieldKit AcTurbKwRow::stkFieldKit(HcContext& c, AcTurbState& s) {
  const StkArray4<double> F8 = c.fields.F8.view();
  AcStkModelArrays& m = c.marr.s;
  StkKwFieldKit k;
  k.set = &s.set;
  k.k = F8.column(s.vars.KTUR).data;
  k.om = F8.column(s.vars.OMTUR).data;
  k.NuG = m.NuG.span().data();
  k.mapcv = c.stk.mapcv.span().data();
  k.RETN = s.arr.stRETN.span().data();
  k.NuTur = m.NuTur.span().data();
  k.iLENTUR = acStkUserVar(c, "iLENTUR");
  // The call also receives k.r, the weight that the viscosity kernels use only when blending is
  // on.
  k.blend = acTurbModelBlend(c, acTurbSweepState(c), k.r);
  return k;
}

UskKwFieldKit AcTurbKwRow::uskFieldKit(HcContext& c, AcTurbState& s) {
  AcUskModelArrays& a = c.marr.u;
  UskKwFieldKit k;
  k.set = &s.set;
  k.k = uskView(std::as_const(c.fields.usF8), s.vars.KTUR);
  k.om = uskView(std::as_const(c.fields.usF8), s.vars.OMTUR);
  k.NuG = uskView(std::as_const(a.NuG));
  k.RETN = uskView(s.arr.usRETN);
  k.NuTur = uskView(a.NuTur);
  k.iLENTUR = acLesUserVar(c, "iLENTUR");
  k.blend = acTurbModelBlend(c, acTurbSweepState(c), k.r);
  return k;
}

StkKwSourceKit AcTurbKwRow::stkSourceKit(HcContext& c, const AcTurbState& s, bool isK) {
  const StkArray4<double> F8 = c.fields.F8.view();
  const AcStkModelArrays& m = c.marr.s;
  StkKwSourceKit k;
  k.con = &con;
  k.set = &s.set;
  k.isK = isK;
  k.k = F8.column(s.vars.KTUR).data;
  k.om = F8.column(s.vars.OMTUR).data;
  k.NuTur = raw(m.NuTur);
  k.GFUN = raw(m.GFUN);
  k.RhoG = raw(m.RhoG);
  k.Porous = raw(m.Porous);
  k.RETN = raw(s.arr.stRETN);
  // The map is set only when wall records exist; with a null map the kernels treat each cell as
  // ordinary.
  if (!c.turb.MapWALLTUR.empty() && s.nWALLTUR > 0) k.map = c.turb.MapWALLTUR.data();
  // Raw pointer into a vector that wallValues refills and may move, so a kit meant for sources has
  // to be built after that call.
  k.wall = wall_.data();
  return k;
}

UskKwSourceKit AcTurbKwRow::uskSourceKit(HcContext& c, const AcTurbState& s, bool isK) {
  const AcUskModelArrays& a = c.marr.u;
  UskKwSourceKit k;
  k.con = &con;
  k.set = &s.set;
  k.isK = isK;
  k.k = uskView(std::as_const(c.fields.usF8), s.vars.KTUR);
  k.om = uskView(std::as_const(c.fields.usF8), s.vars.OMTUR);
  k.NuTur = uskView(a.NuTur);
  k.GFUN = uskView(a.GFUN);
  k.RhoG = uskView(a.RhoG);
  k.Porous = uskFluidPorous(a.Porous);
  k.RETN = uskView(s.arr.usRETN);
  if (!c.turb.clMapWALLTUR.empty() && s.nWALLTUR > 0) k.map = c.turb.clMapWALLTUR.data();
  k.IpCVF = s.IpCVF;
  k.wall = wall_.data();
  return k;
}

void AcTurbKwRow::beginSweep(HcContext& c, AcTurbState& s) {
  if (s.vars.KTUR == 0 || s.vars.OMTUR == 0) return;
  const TurbSweepState t = acTurbSweepState(c);
  // Two separate gates: update covers GFUN, the wall records and RETN, active covers the
  // viscosity. With update off and active on, the viscosity is computed from the RETN stored by an
  // earlier sweep.
  const bool update = acTurbUpdateAllowed(t), active = acTurbIsActive(t);
  if (s.structured) {
    const StkGridState& g = c.stk;
    if (update) {
      stkCalcGFUN(c);
      stkKwWallUpdate(c, s);
    }
    const StkKwFieldKit k = stkFieldKit(c, s);
    // This pass precedes the viscosity because alpha* depends on RETN. Both cover the whole
    // property box, whereas sources runs only over the SolveF to SolveL range.
    if (update)
      stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g),
                   [&](const CvPos& q) { stkKwRetn(k, q); });
    if (active)
      stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g),
                   [&](const CvPos& q) { stkKwViscosity(k, q); });
    return;
  }
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  if (cells.size() == 0) return;
  if (update) {
    uskCalcGFUN(c);
    uskKwWallUpdate(c, s);
  }
  const UskKwFieldKit k = uskFieldKit(c, s);
  if (update)
    for (i32 i = 1; i <= cells.size(); ++i) uskKwRetn(k, cells.at(i));
  if (active)
    for (i32 i = 1; i <= cells.size(); ++i) uskKwViscosity(k, cells.at(i));
}

void AcTurbKwRow::beforeSolve(HcContext& c, AcTurbState& s) {
  // Acts in the first sweep only. The done flag is cleared just before the call so that GFUN is
  // computed afresh; on unstructured grids this happens only for StartMode 3.
  if (c.loop.iSweep != 1) return;
  if (s.structured) {
    c.loop.sweep.IsGFUNDone = false;
    stkCalcGFUN(c);
  } else if (c.cas.Main.StartMode == 3) {
    c.loop.sweep.IsGFUNDone = false;
    uskCalcGFUN(c);
  }
}

void AcTurbKwRow::wallHeat(HcContext& c, AcTurbState& s, i32 iphi) {
  if (s.nWALLTUR == 0 || iphi == 0) return;
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    acSetCurRecord(c, s, i);
    TWallTur& r = s.WALLTUR[static_cast<std::size_t>(i - 1)];
    const AcTurbWallHeatCell x = acTurbWallHeatCell(c, s, iphi);
    // Needs REU and CFast from the wall update of the sweep. A rough wall also passes its
    // roughness Reynolds number: HR 1e-4, VelCell 10 and nu 1.5e-5 give about 67.
    const float St = r.IsRough != 0 ? acWallFuncStKaderRough(s.set, r.REU, r.CFast, x.Pr, x.sig,
                                                             r.HR * r.VelCell / (x.nu + 1e-20f))
                                    : acWallFuncStKader(s.set, r.REU, r.CFast, x.Pr, x.sig);
    acTurbWallHeatStore(s, r, iphi, x, acKEWFWallCond(r.REU, St, x.Pr, x.coef));
  }
  acClearCurRecord(c);
}

void AcTurbKwRow::wallValues(HcContext& c, AcTurbState& s, bool uast, float beta1) {
  // One element more than there are records, so that the record numbers from the map index the
  // vector directly; element 0 stays a filler.
  wall_.assign(static_cast<std::size_t>(s.nWALLTUR) + 1, AcTurbKwWall{});
  const float kappa = s.set.CtKappa;
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    acSetCurRecord(c, s, i);
    const TWallTur& r = s.WALLTUR[static_cast<std::size_t>(i - 1)];
    AcTurbKwWall& w = wall_[static_cast<std::size_t>(i)];
    w.Pk = acTurbKwWallProduction(r, kappa, uast || s.structured);
    const float nu = acCurCellVisc(c);
    // A positive beta1 selects 60·nu/(beta1·y²): nu 1.5e-5, beta1 0.075 and Dist 0.001 give 12000.
    // Otherwise acOmegaWallValue supplies the value. The square makes the result very sensitive to
    // Dist, which has to be nonzero.
    w.omWall = beta1 > 0 ? 60.0 * nu / (double{beta1} * r.Dist * r.Dist)
                         : double{acOmegaWallValue(s, i, nu)};
  }
  acClearCurRecord(c);
}

void AcTurbKwRow::sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) {
  if (st_ == nullptr || s.ctx == nullptr) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  // The solver's other variables leave here, before the wall values are computed for nothing.
  if (K == 0 || W == 0 || (in.iphi != K && in.iphi != W)) return;
  // Has to run before the kit is built, since the kit takes the address of the wall values.
  wallValues(c, *st_);
  const StkKwSourceKit k = stkSourceKit(c, s, in.iphi == K);
  stkiter::box(c.stk, sys.SolveF, sys.SolveL, [&](const CvPos& q) { stkKwSources(k, in, sys, q); });
}

void AcTurbKwRow::sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) {
  if (st_ == nullptr || s.ctx == nullptr || in.forceSplit) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0 || (in.iphi != K && in.iphi != W)) return;
  wallValues(c, *st_);
  const UskKwSourceKit k = uskSourceKit(c, s, in.iphi == K);
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 cell = in.cells.at(i);
    // Ends the loop at the first cell beyond IsCVL, so the list has to hold the cells up to that
    // limit first.
    if (cell > in.IsCVL) break;
    uskKwSources(k, in, sys, cell);
  }
}

// ---- SST ---------------------------------------------------------------------------------------

AcTurbKwConstants acTurbSstConstants() {
  // In each pair the first value has weight F1 and the second 1 - F1. The sigmas are divisors of
  // the diffusion: 1.1761 is about 1/0.85 and 1.168 about 1/0.856.
  AcTurbKwConstants k;
  k.CtSigmaK = {1.1761f, 1.0f};
  k.CtSigmaOM = {2.0f, 1.168f};
  k.CtOmega1 = {0.5556f, 0.44f};
  k.CtOmega2 = {0.075f, 0.0828f};
  return k;
}

// Blending weight, near 1 close to walls and falling to 0 far away. Example with CtMU 0.09: k
// 0.01, omega 100, y 0.01 and nu 1.5e-5 give terms of 0.75 and 1.11; if the cross-diffusion term
// is larger, tanh(1.11^4) gives about 0.91. The caller has to fill x.D first.
float acTurbSstF1Value(const AcTurbSettings& t, const AcTurbKwConstants& con,
                       const AcTurbSstCell& x) {
  const float om = static_cast<float>(x.om + 1e-20);
  const double y2 = double{x.y} * x.y;
  const double sk = std::sqrt(std::max(x.k, 0.0));
  const double second = sk / (double{t.CtMU} * om * x.y);
  double a = 500.0 * x.nu / (om * y2);
  // std::max with NaN as its first argument returns NaN, so that case is tested apart and takes
  // the other term; the same reason stands behind the test before std::min below.
  a = std::isnan(a) ? second : std::max(a, second);
  const double s2 = con.CtSigmaOM[1];
  double CD = 2.0 * x.rho * x.D / om / s2;
  // The floor keeps b finite and positive when the gradients of k and omega oppose each other and
  // D is negative; the negated form catches NaN as well.
  if (!(CD >= 1e-10)) CD = 1e-10;
  const double b = 4.0 * x.rho * x.k / (CD * s2 * y2);
  const double q1 = std::isnan(a) ? b : std::min(a, b);
  return static_cast<float>(std::tanh((q1 * q1) * (q1 * q1)));
}

AcTurbSstNuT acTurbSstNuTurValue(const AcTurbSettings& t, bool isStd, const AcTurbSstCell& x,
                                 double guard) {
  const double c = isStd ? 1.0 : 1.0 / acTurbKwAlphaStar(x.ReT);
  const double om = x.om + guard;
  const double sk = std::sqrt(std::max(x.k, 0.0));
  const double q2 =
      std::max(500.0 * x.nu / (double{x.y} * x.y * om), 2.0 * sk / (double{t.CtMU} * om * x.y));
  const double F2 = std::tanh(q2 * q2);
  // Without the length cap nu_t = k/(omega·z), so z above c limits the viscosity where strain is
  // high. With c 1, F2 1, omega 100 and G 3844 the root is 62 and z = 62/31 = 2, which halves
  // nu_t.
  double z = std::sqrt(double{x.G} + 1e-20) * F2 / (0.31 * om);
  // A NaN z falls back to c, while a NaN c leaves z as computed.
  if (!(z > c) && !std::isnan(c)) z = c;
  double L = sk / om / t.CtMU025 / z;
  if (!(L <= t.CtMAXLENTUR)) L = t.CtMAXLENTUR;
  return {static_cast<float>(t.CtMU025 * sk * L), static_cast<float>(L), static_cast<float>(F2)};
}

// Blends the reciprocals, that is the diffusion coefficients and not the divisors: F1 0.5 with the
// pair 1.1761 and 1.0 gives 1/0.925 = 1.081. F1 1 returns the first value and F1 0 the second.
float acTurbSstSigma(const std::array<float, 2>& sigma, float F1) {
  return 1.0f / (F1 / sigma[0] + (1.0f - F1) / sigma[1]);
}

void acTurbSstAddSource(const AcTurbKwConstants& con, const AcTurbSettings& t, bool isStd, bool isK,
                        const AcTurbKwWall* wall, const AcTurbKwCell& x, float F1, double D,
                        double& Rp, double& Ap, double* res) {
  double S = 0, A = 0;
  if (isK) {
    double P = double{x.NuTur} * x.GFUN;
    double bs = t.CtMU;
    if (isStd) {
      // The standard form caps production at 20 times the sink coefficient: CtMU 0.09, k 0.01 and
      // omega 100 give a limit of 1.8. It ignores the wall production, whereas the other form uses
      // it together with the ReT damping of the sink.
      const double limit = 20.0 * t.CtMU * x.k * x.om;
      if (!(P <= limit)) P = limit;
    } else {
      if (wall != nullptr) P = x.NuTur * wall->Pk;
      bs *= acTurbKwBetaStarFactor(x.ReT);
    }
    S = (P - bs * x.om * x.k) * x.w;
    A = bs * x.om * x.w;
  } else if (wall != nullptr) {
    Rp = (wall->omWall - x.om) * kFixedAp;
    Ap = kFixedAp;
    return;
  } else {
    const double damp = isStd ? 1.0 : acTurbKwAlpha(1.0f, x.ReT);
    const double g = F1 * con.CtOmega1[0] + (1.0f - F1) * con.CtOmega1[1];
    const double b = F1 * con.CtOmega2[0] + (1.0f - F1) * con.CtOmega2[1];
    // omega guarded as in F1: a cell at omega 0 would turn the cross-diffusion infinite.
    const double cross = 2.0 * (1.0f - F1) * D / ((x.om + 1e-20) * con.CtSigmaOM[1]);
    // Cross-diffusion can have either sign, so it goes into the explicit part only; the diagonal
    // gets just the sink and cannot be weakened by it.
    S = (g * damp * x.GFUN + cross - b * x.om * x.om) * x.w;
    A = b * x.om * x.w;
  }
  Rp += S;
  Ap += A;
  if (res != nullptr) *res += std::abs(S);
}

void acTurbSstStdWallRecord(TWallTur& r, float nu, float nut, float rho, bool structured) {
  const float nup = nu + 1e-20f, y = r.Dist;
  const float nuw = (structured ? nup : nu) + nut;
  r.REU = r.VelCell * y / nup;
  // m is the wall shear stress over density, from a linear velocity profile, so its root is the
  // friction velocity: nuw 1.5e-5, VelCell 1 and Dist 1e-4 give 0.15, a velocity of 0.387 and
  // YPLUS 2.6. Uast is left untouched; the standard k source does not read the Pk derived from it.
  const float m = nuw * r.VelCell / y;
  const float v = r.VelCell + 1e-20f;
  r.CF = m / (v * v);
  r.YPLUS = std::sqrt(m) * y / nup;
  r.DViscWall = nuw * rho;
}

namespace {

// grad k . grad omega at a CV; on a cylindrical grid the angular product over r^2.
double stkGradProduct(const StkSstKit& k, const CvPos& q) {
  const StkGridState& g = *k.grid;
  const double dx = stkCurGradX(g, k.F8, q, k.K) * stkCurGradX(g, k.F8, q, k.W);
  double dy = stkCurGradY(g, k.F8, q, k.K) * stkCurGradY(g, k.F8, q, k.W);
  const double dz = stkCurGradZ(g, k.F8, q, k.K) * stkCurGradZ(g, k.F8, q, k.W);
  if (!g.cartesian()) {
    const double r = g.g.x(q.ix);
    // Both derivatives are taken over the angle and each needs a factor 1/r to become a length
    // gradient.
    dy /= r * r;
  }
  return dx + dy + dz;
}

double uskGradProduct(const UskSstKit& k, i32 cell) {
  const double *a = k.gradK.at(cell), *b = k.gradW.at(cell);
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Leaves D unset: only the F1 functions need it and they fill it themselves, which spares the
// viscosity pass the gradients.
AcTurbSstCell stkCell(const StkSstKit& k, const CvPos& q) {
  const Idx p = q.p;
  AcTurbSstCell x;
  x.k = k.kw.k[p];
  x.om = k.kw.om[p];
  x.y = k.LDIS[p];
  x.nu = k.kw.NuG[p];
  x.rho = k.RhoG[p];
  x.G = k.GFUN[p];
  x.ReT = k.kw.RETN[p];
  return x;
}

AcTurbSstCell uskCell(const UskSstKit& k, i32 cell) {
  AcTurbSstCell x;
  x.k = k.kw.k(cell);
  x.om = k.kw.om(cell);
  x.y = k.LDIS(cell);
  x.nu = k.kw.NuG(cell);
  x.rho = k.RhoG(cell);
  x.G = k.GFUN(cell);
  x.ReT = k.kw.RETN(cell);
  return x;
}

}  // namespace

void stkSstF1(const StkSstKit& k, const CvPos& q) {
  const Idx p = q.p;
  if (!stkSelects('G', k.kw.mapcv[p])) {
    // F1 of 0 selects the second set of constants in unselected cells; the user variable is not
    // written there.
    k.F1[p] = 0;
    return;
  }
  AcTurbSstCell x = stkCell(k, q);
  x.D = stkGradProduct(k, q);
  k.F1[p] = acTurbSstF1Value(*k.kw.set, *k.con, x);
  if (k.iF1SST != nullptr) k.iF1SST[p] = k.F1[p];
}

void uskSstF1(const UskSstKit& k, i32 cell) {
  AcTurbSstCell x = uskCell(k, cell);
  x.D = uskGradProduct(k, cell);
  k.F1(cell) = acTurbSstF1Value(*k.kw.set, *k.con, x);
  if (k.iF1SST) k.iF1SST(cell) = k.F1(cell);
}

void stkSstViscosity(const StkSstKit& k, const CvPos& q) {
  const Idx p = q.p;
  float& n = k.kw.NuTur[p];
  if (!stkSelects('G', k.kw.mapcv[p])) {
    n = 0;
    return;
  }
  const AcTurbSstNuT v = acTurbSstNuTurValue(*k.kw.set, k.isStd, stkCell(k, q), kKwGuardSt);
  n = k.kw.blend ? n + (v.nut - n) * k.kw.r : v.nut;
  if (k.kw.iLENTUR != nullptr) k.kw.iLENTUR[p] = v.L;
  if (k.iF2SST != nullptr) k.iF2SST[p] = v.F2;
}

void uskSstViscosity(const UskSstKit& k, i32 cell) {
  const AcTurbSstNuT v = acTurbSstNuTurValue(*k.kw.set, k.isStd, uskCell(k, cell), kKwGuardUs);
  float& n = k.kw.NuTur(cell);
  n = k.kw.blend ? n + (v.nut - n) * k.kw.r : v.nut;
  if (k.kw.iLENTUR) k.kw.iLENTUR(cell) = v.L;
  if (k.iF2SST) k.iF2SST(cell) = v.F2;
}

void stkSstSources(const StkSstKit& k, const StkTermInputs& in, const StkSystem& sys,
                   const CvPos& q) {
  const Idx p = q.p;
  if (!stkSelects('G', in.mapcv.data[p])) return;
  const StkKwSourceKit& s = k.src;
  const AcTurbKwWall* wall = s.map != nullptr && s.map[p] > 0 ? &s.wall[s.map[p]] : nullptr;
  AcTurbKwCell x;
  x.w = double{in.volume.data[p]} * (s.Porous != nullptr ? s.Porous[p] : 1.0f) * s.RhoG[p];
  x.k = s.k[p];
  x.om = s.om[p];
  x.ReT = s.RETN[p];
  x.NuTur = s.NuTur[p];
  x.GFUN = s.GFUN[p];
  // Only the omega equation has cross-diffusion, so the gradients are skipped for k.
  const double D = s.isK ? 0.0 : stkGradProduct(k, q);
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acTurbSstAddSource(*k.con, *s.set, k.isStd, s.isK, wall, x, k.F1[p], D, sys.Rp.data[p],
                     sys.Ap.data[p], res);
}

void uskSstSources(const UskSstKit& k, const UskTermInputs& in, const UskSystem& sys, i32 cell) {
  const UskKwSourceKit& s = k.src;
  const AcTurbKwWall* wall = nullptr;
  const AcTurbKwCell x = uskKwCell(s, in, cell, wall);
  const double D = s.isK ? 0.0 : uskGradProduct(k, cell);
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acTurbSstAddSource(*k.con, *s.set, k.isStd, s.isK, wall, x, k.F1(cell), D, sys.Rp(cell),
                     sys.Ap(cell), res);
}

namespace {

void stdWallUpdate(HcContext& c, AcTurbState& s) {
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    acSetCurRecord(c, s, i);
    const float nu = acCurCellVisc(c), rho = acCurCellDensity(c);
    // beginSweep calls this before its viscosity pass, so the wall stress uses the nu_t left by
    // the previous calculation.
    const float nut = s.structured
                          ? c.marr.s.NuTur.span()[static_cast<std::size_t>(c.usrc.call.cv.p)]
                          : c.marr.u.NuTur(c.usrc.call.cell, 1);
    acTurbSstStdWallRecord(s.WALLTUR[static_cast<std::size_t>(i - 1)], nu, nut, rho, s.structured);
  }
  acClearCurRecord(c);
}

// The run's SST row, found through its model registry (null: none).
const AcTurbSstRow* sstRow(const VariantAt& at) {
  if (at.ctx == nullptr) return nullptr;
  // The first turbulence framework in the list decides: if its row is not an SST row, the cast
  // gives null and no further model is tried.
  for (const auto& m : at.ctx->models.models)
    if (const auto* fw = dynamic_cast<const AcTurbFramework*>(m.get()))
      return dynamic_cast<const AcTurbSstRow*>(fw->row());
  return nullptr;
}

// SigmaTur from the pair of the row's constants at its F1 there (the outer set without the row
// or its array).
float sigmaAt(const VariantAt& at, std::array<float, 2> AcTurbKwConstants::*pair) {
  const AcTurbSstRow* row = sstRow(at);
  if (row == nullptr) return (acTurbSstConstants().*pair)[1];
  float F1 = 0;
  // A nonzero cell number means an unstructured cell; 0 means that the structured position cv.p
  // applies. If the matching array is missing, F1 stays 0.
  if (at.cell != 0 && row->usF1SST.allocated())
    F1 = row->usF1SST(at.cell, 1);
  else if (at.cell == 0 && !row->stF1SST.empty())
    F1 = row->stF1SST.span()[static_cast<std::size_t>(at.cv.p)];
  return acTurbSstSigma(row->con.*pair, F1);
}

}  // namespace

void uskSstStdWallUpdate(HcContext& c, AcTurbState& s) {
  stdWallUpdate(c, s);
}

void stkSstStdWallUpdate(HcContext& c, AcTurbState& s) {
  stdWallUpdate(c, s);
}

// Callback that init binds to SigmaTur, so the diffusion constant follows F1 cell by cell, with no
// array of its own.
void uskSstSigmaK(const VariantAt& at, float& value) {
  value = sigmaAt(at, &AcTurbKwConstants::CtSigmaK);
}

void uskSstSigmaOm(const VariantAt& at, float& value) {
  value = sigmaAt(at, &AcTurbKwConstants::CtSigmaOM);
}

void stkSstSigmaK(const VariantAt& at, float& value) {
  value = sigmaAt(at, &AcTurbKwConstants::CtSigmaK);
}

void stkSstSigmaOm(const VariantAt& at, float& value) {
  value = sigmaAt(at, &AcTurbKwConstants::CtSigmaOM);
}

void acTurbSstStdWallHeat(HcContext& c, AcTurbState& s, i32 iphi) {
  if (s.nWALLTUR == 0 || iphi == 0) return;
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    acSetCurRecord(c, s, i);
    const AcTurbWallHeatCell x = acTurbWallHeatCell(c, s, iphi);
    // The heat coefficient goes in as it is, with no Stanton number, because this form uses no
    // wall function.
    acTurbWallHeatStore(s, s.WALLTUR[static_cast<std::size_t>(i - 1)], iphi, x, x.coef);
  }
  acClearCurRecord(c);
}

void AcTurbSstRow::read(HcContext& c, AcTurbState&) {
  con = acTurbSstConstants();
  IsStdSST = false;
  // The wall distance enters F1, F2 and the viscosity limiter.
  c.turb.RequestLDIS = true;
}

void AcTurbSstRow::setup(HcContext& c, AcTurbState& s) {
  // The base call also stores the state pointer and allocates RETN, which the F1 pass fills
  // alongside its own array.
  AcTurbKwRow::setup(c, s);
  StkRegistry& reg = c.marr.reg;
  if (s.structured)
    stkAllocArrayR4(c, reg, c.stk, "F1SST", stF1SST, true);
  else
    uskAllocCellArrayR4(c, reg, c.uskr, "F1SST", usF1SST, true);
  acCheckErrors(c);
  for (TWallTur& r : s.WALLTUR) r.IsWallFun = 0;
}

void AcTurbSstRow::free(HcContext& c, AcTurbState& s) {
  AcTurbKwRow::free(c, s);
  StkRegistry& reg = c.marr.reg;
  uskFreeCellArrayR4(reg, "F1SST", usF1SST);
  stkFreeArrayR4(reg, "F1SST", stF1SST);
}

void AcTurbSstRow::init(HcContext& c, AcTurbState& s) {
  // The form first: the wall condition of k depends on it.
  IsStdSST = false;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsStdSST", IsStdSST);
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  // The constants of 1 are only provisional: bind replaces them with callbacks for the variables
  // that exist.
  acTurbTwoEquationInit(c, s, K, 1.0f, W, 1.0f);
  const auto bind = [&](i32 iphi, const char* name, VariantFn fn) {
    if (iphi == 0) return;
    TVariant& v = c.cas.SigmaTur(iphi);
    // Frees the old content of the variant before its kind, name and function are overwritten.
    acFreeVariant(v);
    v.kind = cf::VariantKind::Virt;
    v.value = 0;
    v.name = acFixChars(name, 32);
    v.fn = fn;
  };
  bind(K, "sst_k", s.structured ? stkSstSigmaK : uskSstSigmaK);
  bind(W, "sst_om", s.structured ? stkSstSigmaOm : uskSstSigmaOm);
  if (IsStdSST) acSetVariantConst(acTurbWallCond(c, 1).Coef, -1e30f);
}

void AcTurbSstRow::print(HcContext& c, AcTurbState& s) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, kHeaderWidth, IsStdSST ? "STANDART SST Menter" : "K-OMEGA SST Menter");
  acPrintItemText(c, "NuTur", acFixChars(acVariantToStr(c.cas.NuTVar), kVariantChars));
  const std::pair<const char*, float> constants[] = {
      {"CtSigmaK(1)", con.CtSigmaK[0]},   {"CtSigmaK(2)", con.CtSigmaK[1]},
      {"CtSigmaOM(1)", con.CtSigmaOM[0]}, {"CtSigmaOM(2)", con.CtSigmaOM[1]},
      {"CtOmega1(1)", con.CtOmega1[0]},   {"CtOmega1(2)", con.CtOmega1[1]},
      {"CtOmega2(1)", con.CtOmega2[0]},   {"CtOmega2(2)", con.CtOmega2[1]}};
  for (const auto& [name, v] : constants) acPrintItemReal(c, name, ' ', v, " ");
  // The standard form does not call the friction laws, so their choice is not printed for it.
  if (!IsStdSST) acPrintItemText(c, "koUTAU_UAST", acTurbKwUtauName(s.set.koUTAU_UAST));
}

StkSstKit AcTurbSstRow::stkKit(HcContext& c, AcTurbState& s, bool isK) {
  StkSstKit k;
  AcStkModelArrays& m = c.marr.s;
  k.kw = stkFieldKit(c, s);
  // Only the source kernels read src, so beginSweep can pass either value of isK; sources has to
  // pass the equation being solved.
  k.src = stkSourceKit(c, s, isK);
  k.con = &con;
  k.isStd = IsStdSST;
  k.grid = &c.stk;
  k.F8 = c.fields.F8.view();
  k.K = s.vars.KTUR;
  k.W = s.vars.OMTUR;
  k.LDIS = raw(m.LDIS);
  k.GFUN = raw(m.GFUN);
  k.RhoG = raw(m.RhoG);
  k.F1 = stF1SST.span().data();
  k.iF1SST = acStkUserVar(c, "iF1SST");
  k.iF2SST = acStkUserVar(c, "iF2SST");
  return k;
}

UskSstKit AcTurbSstRow::uskKit(HcContext& c, AcTurbState& s, bool isK) {
  UskSstKit k;
  const AcUskModelArrays& a = c.marr.u;
  k.kw = uskFieldKit(c, s);
  k.src = uskSourceKit(c, s, isK);
  k.con = &con;
  k.isStd = IsStdSST;
  k.LDIS = uskView(a.LDIS);
  k.GFUN = uskView(a.GFUN);
  k.RhoG = uskView(a.RhoG);
  // The F1 pass and the omega source read these gradients on unstructured grids, so clgrad has to
  // be allocated before either runs.
  if (c.fields.clgrad.allocated()) {
    k.gradK = uskGradView(c.fields.clgrad, s.vars.KTUR);
    k.gradW = uskGradView(c.fields.clgrad, s.vars.OMTUR);
  }
  k.F1 = uskView(usF1SST);
  k.iF1SST = acLesUserVar(c, "iF1SST");
  k.iF2SST = acLesUserVar(c, "iF2SST");
  return k;
}

void AcTurbSstRow::beginSweep(HcContext& c, AcTurbState& s) {
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0) return;
  const TurbSweepState t = acTurbSweepState(c);
  const bool update = acTurbUpdateAllowed(t), active = acTurbIsActive(t);
  const auto wallUpdate = [&] {
    if (!IsStdSST)
      s.structured ? stkKwWallUpdate(c, s) : uskKwWallUpdate(c, s);
    else
      s.structured ? stkSstStdWallUpdate(c, s) : uskSstStdWallUpdate(c, s);
  };
  if (s.structured) {
    if (update) {
      stkCalcGFUN(c);
      wallUpdate();
    }
    const StkSstKit k = stkKit(c, s, true);
    const StkGridState& g = c.stk;
    if (update)
      stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g), [&](const CvPos& q) {
        // RETN and F1 can share a loop because F1 depends on k, omega and their gradients, none of
        // which this loop changes.
        stkKwRetn(k.kw, q);
        stkSstF1(k, q);
      });
    if (active)
      stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g),
                   [&](const CvPos& q) { stkSstViscosity(k, q); });
    return;
  }
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  if (cells.size() == 0) return;
  if (update) {
    uskCalcGFUN(c);
    wallUpdate();
  }
  const UskSstKit k = uskKit(c, s, true);
  if (update)
    for (i32 i = 1; i <= cells.size(); ++i) {
      uskKwRetn(k.kw, cells.at(i));
      uskSstF1(k, cells.at(i));
    }
  if (active)
    for (i32 i = 1; i <= cells.size(); ++i) uskSstViscosity(k, cells.at(i));
}

void AcTurbSstRow::wallHeat(HcContext& c, AcTurbState& s, i32 iphi) {
  if (IsStdSST) return acTurbSstStdWallHeat(c, s, iphi);
  AcTurbKwRow::wallHeat(c, s, iphi);
}

void AcTurbSstRow::sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) {
  if (st_ == nullptr || s.ctx == nullptr) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0 || (in.iphi != K && in.iphi != W)) return;
  // The standard form passes 0.075 and gets the explicit 60·nu/(beta1·y²) wall value; 0 selects
  // acOmegaWallValue. The true flag bases wall production on Uast for both grid types.
  wallValues(c, *st_, true, IsStdSST ? con.CtOmega2[0] : 0.0f);
  const StkSstKit k = stkKit(c, *st_, in.iphi == K);
  stkiter::box(c.stk, sys.SolveF, sys.SolveL,
               [&](const CvPos& q) { stkSstSources(k, in, sys, q); });
}

void AcTurbSstRow::sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) {
  // With forceSplit set nothing is added, as in the base row.
  if (st_ == nullptr || s.ctx == nullptr || in.forceSplit) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0 || (in.iphi != K && in.iphi != W)) return;
  wallValues(c, *st_, true, IsStdSST ? con.CtOmega2[0] : 0.0f);
  const UskSstKit k = uskKit(c, *st_, in.iphi == K);
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 cell = in.cells.at(i);
    if (cell > in.IsCVL) break;
    uskSstSources(k, in, sys, cell);
  }
}

}  // namespace hc
