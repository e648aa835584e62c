/*
 * Supplies the k and epsilon equations with linearised source terms, the eddy viscosity derived
 * from both, and the wall coefficients of cells handled by a near-wall routine, on structured and
 * unstructured grids. The formulas work on plain numbers; per-cell kernels fetch those numbers
 * through a kit of pointers or views, and the row class fills the kits and runs the loops.
 * beginSweep renews the wall records and then the viscosity, beforeSolve makes the buoyancy
 * production, and sources reads the results, so they must run in that order. wallHeat likewise
 * depends on the REU that the wall pass left in the records. Calls to the routine work on a
 * current record, which is selected before the call and cleared after the loop.
 */
#include "turbulence/acKEps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/stkGFUN.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskGFUN.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskService.h"
#include "ftools/atString.h"
#include "turbulence/acKEBuoy.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbLes.h"
#include "turbulence/acTurbWall.h"
#include "turbulence/acWallFun.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
constexpr int kMsgUnknownTKEFun = 99;
// Large enough to swamp the other coefficients of a row, so that Rp / Ap comes out as value - phi
// and the cell is driven to the value.
constexpr double kFixedAp = 1e40;
// The comparison is strict: a coefficient of exactly 5e19 is still applied as an ordinary finite
// one.
constexpr double kFixedAbove = 5e19;
constexpr std::size_t kVariantChars = 21;
// The codes of the wall routine.
constexpr std::int32_t kProcWall = 3, kProcHeat = 4, kProcK = 5, kProcEps = 6;

// The offset matters only for k at or near zero, where the result is about 1e40 instead of
// infinity; for usual values it is lost in rounding. The sign of k is kept.
double inv(double k) {
  return 1.0 / (k + 1e-40);
}

// Null stands for an absent field. The source kernel accepts that for Porous (taken as 1) and Gb
// (taken as 0), but reads NuTur, GFUN and RhoG without a test, so those must be allocated.
const float* raw(const cf::Array3<float>& a) {
  return a.empty() ? nullptr : a.span().data();
}

// Makes record r (1-based) and its cell current.
void currentRecord(HcContext& c, AcTurbState& s, std::int32_t r) {
  acSetCurRecord(c, s, r);
}

void clearCurrent(HcContext& c) {
  acClearCurRecord(c);
}

// The routine of TKEFun: "trwLAUND", "trwDBS" (trimmed, any case), on the octree with external
// points "trwDBS" for either; "$$NIL" and "$$VF" exactly none; anything else message 99.
void bindTKEFun(HcContext& c, AcTurbState& s) {
  AcTurbSettings& t = s.set;
  // Cleared first, so that the early returns, the one after the error included, leave no routine
  // bound from an earlier setup.
  t.TKEFunRoutine = nullptr;
  if (t.TKEFun == "$$NIL" || t.TKEFun == "$$VF") return;
  std::string n = ft::trim(t.TKEFun);
  ft::toupper(n, c.tools.os);
  if (n != "TRWLAUND" && n != "TRWDBS") {
    acError(c, ft::trimr(acMsg(c.msg, kMsgUnknownTKEFun)), ft::trim(t.TKEFun), " ");
    return;
  }
  // Uses IsWALLTUR_EXT, so that flag must have its final value before init binds the routine.
  t.TKEFunRoutine = (n == "TRWDBS" || s.IsWALLTUR_EXT) ? acWallFunSpalding : acWallFunLaunder;
}

UskView<float> userVar(HcContext& c, std::string_view name) {
  return acLesUserVar(c, name);
}

float* stkUserVar(HcContext& c, std::string_view name) {
  return acStkUserVar(c, name);
}

}  // namespace

// ---- the settings ------------------------------------------------------------------------------

void acKEWFRead(HcContext& c, AcTurbSettings& t, AcKEpsSettings& k) {
  k.LinearKEPS = 0;
  // A constant missing from the section keeps this negative marker, which lies below -100 as well,
  // so both kinds of default test further down catch it.
  k.CtEPS1 = k.CtEPS2 = k.CtEPS3 = k.CtTETA = k.CtSigmaK = k.CtSigmaEps = kTurbUnset;
  // Done before the section is read, so CtmuVAR holds a usable constant even when the case does
  // not give it; a negative CtMU counts as not given and yields 0.09.
  acSetVariantConst(k.CtmuVAR, t.CtMU < 0 ? 0.09f : t.CtMU);
  k.IsCtmuVAR = false;
  if (c.run.MyID == 0 && acKidSeekSection(c, "Turbulence")) {
    // A line is offered to the readers in turn and the || chain stops at the first that returns
    // true. The result is discarded, so a line none of them takes passes without a message.
    while (acKidNextLine(c)) {
      (void)(acKidGetReal(c, "CtEPS1", k.CtEPS1) || acKidGetReal(c, "CtEPS2", k.CtEPS2) ||
             acKidGetReal(c, "CtEPS3", k.CtEPS3) || acKidGetReal(c, "CtTETA", k.CtTETA) ||
             acKidGetReal(c, "CtSigmaK", k.CtSigmaK) ||
             acKidGetReal(c, "CtSigmaEps", k.CtSigmaEps) ||
             acKidGetInt(c, "LinearKEPS", k.LinearKEPS));
      // Tried on each line outside the chain above. The value is stored for any model, but it
      // replaces the constant C_mu only with TurbModel 2, because other k-epsilon models start
      // with this reader too.
      if (acReadVariant(c, "CtmuVAR", k.CtmuVAR) && t.TurbModel == 2) k.IsCtmuVAR = true;
    }
  }
  // Only process 0 has read the section; the raw values are sent before the defaults, so all
  // processes then apply the same tests to the same numbers.
  const NtRun& r = c.run;
  acBcastReal4(r, k.CtEPS1, k.CtEPS2, k.CtEPS3, k.CtTETA);
  acBcastReal2(r, k.CtSigmaK, k.CtSigmaEps);
  acBcastInt(r, k.LinearKEPS);
  acBcastLogical(r, k.IsCtmuVAR);
  parBCastVariant(c, k.CtmuVAR);
  if (k.CtEPS1 < 0) k.CtEPS1 = 1.44f;
  if (k.CtEPS2 < 0) k.CtEPS2 = 1.92f;
  // Negative values are meaningful here, so only those below -100 count as unset: CtEPS3 = -1
  // survives and selects the other buoyancy form in acKEWFSourceEps, whereas CtEPS1 = -1 would
  // become 1.44.
  if (k.CtEPS3 < -100) k.CtEPS3 = 1.0f;
  if (k.CtTETA < -100) k.CtTETA = 0.3f;
  if (k.CtSigmaK < 0) k.CtSigmaK = 1.0f;
  if (k.CtSigmaEps < 0) k.CtSigmaEps = 1.3f;
}

std::string acKEWFLinearName(std::int32_t LinearKEPS) {
  return LinearKEPS == 1 ? "keEQU" : LinearKEPS == 2 ? "keLENM" : "none";
}

// ---- the sources -------------------------------------------------------------------------------

AcKEWFTerm acKEWFSourceK(const AcKEpsSettings& k, const AcKEWFCell& x) {
  const double P = x.G + x.Gb, a = x.rho * x.w;
  // LinearKEPS changes only Ap, never the source Rp itself. With k = 2, eps = 1, P = 3 and CtEPS2
  // = 1.92, F is 0.5 by default, 0.75 + 0.96 = 1.71 for keEQU and 0.75 for keLENM.
  double F = x.eps * inv(x.k);
  if (k.LinearKEPS == 1)
    F = 0.5 * P * inv(x.k) + k.CtEPS2 * x.eps * inv(x.k);
  else if (k.LinearKEPS == 2)
    F = 1.5 * x.eps * inv(x.k);
  return {a * (P - x.eps), a * F};
}

AcKEWFTerm acKEWFSourceEps(const AcKEpsSettings& k, const AcKEWFCell& x) {
  // The sign of CtEPS3 chooses how negative buoyancy production enters. For Gb = -2, CtEPS3 = 1
  // gives B = -2, while CtEPS3 = -1 gives max(0, -2) = 0; for Gb = 2 both give 2.
  const double B =
      k.CtEPS3 >= 0 ? k.CtEPS3 * x.Gb : std::max(0.0, std::abs(double{k.CtEPS3}) * x.Gb);
  const double P = x.G + B, a = x.eps * inv(x.k), w = x.rho * x.w * a;
  const double C2 = k.CtEPS2;
  // With CtEPS2 = 1.92 the factor is 2.84 for keEQU, about 2.56 for keLENM and 1.92 otherwise; as
  // in the k source, only Ap depends on it.
  const double C = k.LinearKEPS == 1 ? 2 * C2 - 1 : k.LinearKEPS == 2 ? 1.3333 * C2 : C2;
  return {w * (k.CtEPS1 * P - C2 * x.eps), w * C};
}

void acKEWFAddSource(bool isK, const AcKEpsSettings& k, const AcKEWFWallAnswer& a,
                     const AcKEWFCell& x, double phi, double& Rp, double& Ap, double* res) {
  AcKEWFTerm t;
  if (a.wall) {
    // Assigns instead of adding, so whatever the row had gathered is dropped, and returns before
    // the residual sum, which a number of order 1e39 would drown. For value 0.5 and phi 0.2, Rp is
    // 3e39 and Ap 1e40, a correction of 0.3.
    if (a.c > kFixedAbove) {
      Rp = (a.value - phi) * kFixedAp;
      Ap = kFixedAp;
      return;
    }
    // The source is linear in phi, so its slope c·w goes to Ap. A coefficient of 0 makes both
    // increments vanish, which leaves the wall cell without any source.
    t = {a.c * (a.value - phi) * x.w, a.c * x.w};
  } else {
    t = isK ? acKEWFSourceK(k, x) : acKEWFSourceEps(k, x);
  }
  Rp += t.Rp;
  Ap += t.Ap;
  if (res != nullptr) *res += std::abs(t.Rp);
}

void stkKEWFSources(const StkKEWFSourceKit& k, const StkTermInputs& in, const StkSystem& sys,
                    const CvPos& q) {
  const Idx p = q.p;
  // A CV that is not selected as 'G' keeps its row untouched.
  if (!stkSelects('G', in.mapcv.data[p])) return;
  AcKEWFWallAnswer a;
  // Records count from 1 and 0 means none, so the record number indexes the answers directly. A
  // record without the wall function has an answer with wall false, and its cell gets the ordinary
  // source.
  if (k.map != nullptr && k.map[p] > 0) a = k.wall[k.map[p]];
  AcKEWFCell x;
  x.w = in.volume.data[p] * (k.Porous != nullptr ? k.Porous[p] : 1.0f);
  x.rho = k.RhoG[p];
  x.k = k.k[p];
  x.eps = k.eps[p];
  // Widened before the multiplication, so that the product of the two floats is formed in double.
  x.G = static_cast<double>(k.NuTur[p]) * k.GFUN[p];
  x.Gb = k.Gb != nullptr ? k.Gb[p] : 0.0f;
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acKEWFAddSource(k.isK, *k.set, a, x, in.phi.data[p], sys.Rp.data[p], sys.Ap.data[p], res);
}

void uskKEWFSources(const UskKEWFSourceKit& k, const UskTermInputs& in, const UskSystem& sys,
                    i32 cell) {
  AcKEWFWallAnswer a;
  if (k.map != nullptr) {
    // This map starts at cell IpCVF, so the offset must be taken off first; the structured map is
    // indexed by position directly.
    const std::int32_t r = k.map[cell - k.IpCVF];
    if (r > 0) a = k.wall[r];
  }
  AcKEWFCell x;
  x.w = static_cast<double>(in.grid->cells(cell).Volume) * uskAt1(k.Porous, cell);
  x.rho = k.RhoG(cell);
  x.k = k.k(cell);
  x.eps = k.eps(cell);
  x.G = static_cast<double>(k.NuTur(cell)) * k.GFUN(cell);
  x.Gb = k.Gb ? k.Gb(cell) : 0.0f;
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acKEWFAddSource(k.isK, *k.set, a, x, in.phi(cell), sys.Rp(cell), sys.Ap(cell), res);
}

// ---- the turbulent viscosity -------------------------------------------------------------------

AcKEWFNuT acKEWFNuTurValue(const AcTurbSettings& t, double k, double eps, float Cmu) {
  const double kk = std::max(k, 0.0);
  // This branch does not apply CtMAXLENTUR and reports a length of 0; the kernels then record C_mu
  // instead of a length.
  if (Cmu > 0) return {static_cast<float>(Cmu * kk * kk / (eps + 1e-20)), 0.0f};
  // Below the cap the two steps combine to CtMU·k^2/eps: for CtMU = 0.09 and k = eps = 1, L is
  // about 0.164, and 0.548 · 0.164 gives 0.09 again. Going through L is what lets the length be
  // limited.
  double L = t.CtMU075 * kk * std::sqrt(kk) / (eps + 1e-40);
  // Written as a negated test because a comparison with NaN is false: L > CtMAXLENTUR would let a
  // NaN through, whereas this form replaces it by the cap.
  if (!(L <= t.CtMAXLENTUR)) L = t.CtMAXLENTUR;
  return {static_cast<float>(t.CtMU025 * std::sqrt(kk) * L), static_cast<float>(L)};
}

void stkKEWFNuTur(const StkKEWFNuTurKit& k, const CvPos& q, float Cmu) {
  const Idx p = q.p;
  if (!stkSelects('G', k.mapcv[p])) return;
  const AcKEWFNuT v = acKEWFNuTurValue(*k.set, k.k[p], k.eps[p], Cmu);
  float& n = k.NuTur[p];
  // Under-relaxation towards the new value: with r = 0.3, an old 1 and a new 2 give 1.3. Without
  // blend the old value is not used.
  n = k.blend ? n + k.r * (v.nut - n) : v.nut;
  // The sign of Cmu decides which user variable is written, matching the branch taken in
  // acKEWFNuTurValue; the other one keeps its content.
  if (Cmu > 0 && k.iCMU_VAR != nullptr) k.iCMU_VAR[p] = Cmu;
  if (Cmu <= 0 && k.iLENTUR != nullptr) k.iLENTUR[p] = v.L;
}

void uskKEWFNuTur(const UskKEWFNuTurKit& k, i32 cell, float Cmu) {
  const AcKEWFNuT v = acKEWFNuTurValue(*k.set, k.k(cell), k.eps(cell), Cmu);
  float& n = k.NuTur(cell);
  n = k.blend ? n + k.r * (v.nut - n) : v.nut;
  if (Cmu > 0 && k.iCMU_VAR) k.iCMU_VAR(cell) = Cmu;
  if (Cmu <= 0 && k.iLENTUR) k.iLENTUR(cell) = v.L;
}

// ---- the wall cells ----------------------------------------------------------------------------

namespace {

bool ordinary(AcTurbState& s, const std::vector<std::int32_t>& map, std::ptrdiff_t at) {
  // Reset before any return, so a cell outside the map, or an empty map, reads as having no
  // record. For a record without the wall function the number stays set although the cell is
  // reported as ordinary.
  s.IWallRec = 0;
  if (at < 0 || static_cast<std::size_t>(at) >= map.size()) return true;
  s.IWallRec = map[static_cast<std::size_t>(at)];
  return s.IWallRec == 0 || s.WALLTUR[static_cast<std::size_t>(s.IWallRec - 1)].IsWallFun != 1;
}

}  // namespace

bool uskKEWFIsOrdinaryCell(AcTurbState& s, const AcTurb& map, i32 cell) {
  return ordinary(s, map.clMapWALLTUR, cell - s.IpCVF);
}

bool stkKEWFIsOrdinaryCell(AcTurbState& s, const AcTurb& map, const CvPos& q) {
  return ordinary(s, map.MapWALLTUR, q.p);
}

void acKEWFWallRecord(TWallTur& r, float REU, float CF, float nu, float rho) {
  r.REU = REU;
  r.CF = CF;
  r.YPLUS = std::sqrt(CF) * REU;
  // nu·rho is the laminar viscosity, and the maximum keeps the wall coefficient from falling below
  // it. With CF = 0.003, REU = 1000 gives a factor of 3, while REU = 100 gives 0.3 and is raised
  // to 1.
  r.DViscWall = nu * rho * std::max(1.0f, CF * REU);
}

void acKEWFWallRecordExt(TWallTur& r, TWallTurExt& e, float REU, float CF, float nu, float rho) {
  e.ExtREU = REU;
  e.ExtCF = CF;
  e.ExtYPLUS = std::sqrt(CF) * REU;
  // Here the scaling below would mean little or would divide by a velocity near zero; setting CF
  // and REU to 1 makes DViscWall plain nu·rho.
  if (REU <= 1.01f || r.VelCell < 0.001f * e.ExtVel) {
    r.CF = r.REU = r.YPLUS = 1;
  } else {
    // Re-scales the Reynolds number with velocity times distance: an external REU of 1000 with
    // half the velocity at half the distance becomes 250 at the cell.
    r.REU = r.VelCell * r.Dist * REU / (e.ExtVel * e.ExtDist + 1e-20f);
    // CF grows with the squared velocity ratio so that CF·velocity^2, and with it the wall shear,
    // is the same at both points: at half the velocity 0.003 becomes 0.012.
    const float ratio = e.ExtVel / (r.VelCell + 1e-20f);
    r.CF = ratio * ratio * CF;
    r.YPLUS = std::sqrt(r.CF) * r.REU;
  }
  r.DViscWall = nu * rho * r.REU * r.CF;
}

namespace {

// The wall values of every record: code 3 of the routine at the record's cell.
void wallValues(HcContext& c, AcTurbState& s) {
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    // Must come before the property calls and the routine, which work on the current cell.
    currentRecord(c, s, i);
    TWallTur& r = s.WALLTUR[static_cast<std::size_t>(i - 1)];
    const float nu = acCurCellVisc(c), rho = acCurCellDensity(c);
    const bool ext = s.IsWALLTUR_EXT && static_cast<std::size_t>(i) <= s.WALLTUR_EXT.size();
    // The limit applies to the cell's own REU, so it is skipped when the answer is taken at an
    // external point.
    if (!ext) acTurbLimitREU(s, i, nu);
    double REU = 0, CF = 0;
    acTurbCallTKEFun(c, s, s.set.TKEFunRoutine, kProcWall, 0, 0, 0, REU, CF);
    if (ext)
      acKEWFWallRecordExt(r, s.WALLTUR_EXT[static_cast<std::size_t>(i - 1)],
                          static_cast<float>(REU), static_cast<float>(CF), nu, rho);
    else
      acKEWFWallRecord(r, static_cast<float>(REU), static_cast<float>(CF), nu, rho);
  }
  // Leaves no stale record selected for code that runs after the loop.
  clearCurrent(c);
}

}  // namespace

// The current record hides the grid kind, so both variants run the same loop.
void uskKEWFWallValues(HcContext& c, AcTurbState& s) {
  wallValues(c, s);
}

void stkKEWFWallValues(HcContext& c, AcTurbState& s) {
  wallValues(c, s);
}

float acKEWFWallCond(float REU, float St, float Pr, float lam) {
  // The floor of 1 leaves at least pure molecular conduction. With St = 0.002 and Pr = 0.7, REU =
  // 1000 gives a factor of 1.4, while REU = 500 gives 0.7 and is raised to 1.
  return std::max(1.0f, REU * St * Pr) * lam;
}

// Reads the current cell, so a record must have been selected beforehand.
AcTurbWallHeatCell acTurbWallHeatCell(HcContext& c, const AcTurbState& s, i32 iphi) {
  const AcTurbVars& v = s.vars;
  AcTurbWallHeatCell x;
  x.heat = iphi == v.TG || iphi == v.HG;
  x.nu = acCurCellVisc(c);
  x.rho = acCurCellDensity(c);
  const TVariant& sigma = c.cas.SigmaTur(iphi);
  // A constant is used as stored; any other kind is evaluated at the current CV or cell.
  float sig = sigma.value;
  if (sigma.kind != cf::VariantKind::Const)
    sig = s.structured ? acGetVariantValue(c, sigma, c.usrc.call.cv)
                       : acGetVariantValue(c, sigma, c.usrc.call.cell);
  // Keeps a zero entry from becoming a zero divisor.
  x.sig = sig + 1e-20f;
  if (x.heat) {
    x.coef = acCurCellConductivity(c);
    x.cp = acCurCellHeatCapacity(c);
    x.Pr = x.nu * x.rho * x.cp / x.coef;
    return x;
  }
  // The scalar's own diffusion coefficient: a diffusivity, or with TypeDiff 2 a Schmidt number.
  const float d = s.structured ? c.marr.s.DDifG.span()[static_cast<std::size_t>(c.usrc.call.cv.p)]
                               : uskView(c.marr.u.DDifG)(c.usrc.call.cell);
  // With TypeDiff 2 the stored number d is a Schmidt number, so the coefficient is rho·nu / d and
  // the next line gets d back: 0.7 in, 0.7 out. Otherwise d is a diffusivity and is multiplied by
  // rho.
  x.coef = c.cas.PhiINFO(iphi).TypeDiff == 2 ? x.rho * x.nu / (1e-20f + d) : x.rho * d;
  x.Pr = x.nu * x.rho / x.coef;
  return x;
}

void acTurbWallHeatStore(const AcTurbState& s, TWallTur& r, i32 iphi, const AcTurbWallHeatCell& x,
                         float E) {
  // For HG the coefficient acts on enthalpy differences, which are cp times the temperature
  // differences, hence the division by cp.
  if (!x.heat)
    r.DDifWall = E;
  else
    r.DCondWall = iphi == s.vars.HG ? E / x.cp : E;
}

// ---- the row -----------------------------------------------------------------------------------

void AcKEWFRow::read(HcContext& c, AcTurbState& s) {
  acKEWFRead(c, s.set, ke);
}

void AcKEWFRow::setup(HcContext& c, AcTurbState& s) {
  // The sources methods get the state as const, but selecting a record changes it, so the row
  // keeps a writable pointer. It must outlive the row's use; free resets it.
  st_ = &s;
  // Wall functions are on for every record at the start; wallAnswers and the ordinary-cell test
  // treat a record differently once its flag is no longer 1.
  for (TWallTur& r : s.WALLTUR) r.IsWallFun = 1;
  s.IsWALLTUR_EXT = false;
  s.WALLTUR_EXT.clear();
  std::int32_t uplus = 1;
  s.set.trwDBS_UPLUS = acGetISpeDat(c.cas.SpeDat, c.tools.os, "trwDBS.UPLUS", uplus) ? uplus : 1;
  if (!s.structured) {
    bool ext = false;
    acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsWALLTUR_EXT", ext);
    // The external points are not located on this grid yet: the wall cells use their own values.
    if (ext) acStopNotAvailable(c, "IsWALLTUR_EXT", "T");
  }
}

void AcKEWFRow::free(HcContext&, AcTurbState& s) {
  s.WALLTUR_EXT.clear();
  s.IsWALLTUR_EXT = false;
  wall_.clear();
  // With the pointer null, both sources methods return at once.
  st_ = nullptr;
}

void AcKEWFRow::init(HcContext& c, AcTurbState& s) {
  acTurbTwoEquationInit(c, s, s.vars.KTUR, ke.CtSigmaK, s.vars.EPSTUR, ke.CtSigmaEps);
  // Bound before the error check on the next line, so that an unknown routine name shows up there
  // and not in the first sweep.
  bindTKEFun(c, s);
  acCheckErrors(c);
  if (ke.IsCtmuVAR) {
    acPrintVariant(c, ke.CtmuVAR, "CtmuVAR", "");
    acLoadFormulaVariant(c, ke.CtmuVAR, "CtmuVAR", "", 1);
  }
}

void AcKEWFRow::print(HcContext& c, AcTurbState& s) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, kHeaderWidth, "K-EPS (Wall Fun)");
  acPrintItemText(c, "NuTur", acFixChars(acVariantToStr(c.cas.NuTVar), kVariantChars));
  const std::pair<const char*, float> constants[] = {
      {"CtEPS1", ke.CtEPS1}, {"CtEPS2", ke.CtEPS2},     {"CtEPS3", ke.CtEPS3},
      {"CtTETA", ke.CtTETA}, {"CtSigmaK", ke.CtSigmaK}, {"CtSigmaEps", ke.CtSigmaEps}};
  for (const auto& [name, v] : constants) acPrintItemReal(c, name, ' ', v, " ");
  acPrintItemText(c, "LinearKEPS", acKEWFLinearName(ke.LinearKEPS));
  if (!s.structured) {
    bool ext = false;
    // Lists what the case asked for, read anew because setup has cleared the flag in the state.
    acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsWALLTUR_EXT", ext);
    acPrintItemLogical(c, "IsWALLTUR_EXT", ext);
  }
  if (ke.IsCtmuVAR)
    acPrintItemText(c, "CtMuVAR", acFixChars(acVariantToStr(ke.CtmuVAR), kVariantChars));
}

void AcKEWFRow::beginSweep(HcContext& c, AcTurbState& s) {
  const TurbSweepState t = acTurbSweepState(c);
  // The wall pass runs before the transport test below, so the wall records are refreshed even in
  // sweeps in which k and epsilon are not solved.
  if (acTurbUpdateAllowed(t)) {
    if (s.structured) {
      stkCalcGFUN(c);
      stkKEWFWallValues(c, s);
    } else if (uskCellList(c.ugrid, kUskPhaseFlow).size() > 0) {
      uskCalcGFUN(c);
      uskKEWFWallValues(c, s);
    }
  }
  if (!acTurbTransportActive(t)) return;
  float r = 1;
  const bool blend = acTurbModelBlend(c, t, r);
  const i32 K = s.vars.KTUR, E = s.vars.EPSTUR;
  // An index of 0 means the variable does not exist, and there would be no column to read.
  if (K == 0 || E == 0) return;
  const TVariant* Cmu = ke.IsCtmuVAR ? &ke.CtmuVAR : nullptr;
  if (s.structured) {
    const StkGridState& g = c.stk;
    const StkArray4<double> F8 = c.fields.F8.view();
    StkKEWFNuTurKit k;
    k.set = &s.set;
    k.k = F8.column(K).data;
    k.eps = F8.column(E).data;
    k.NuTur = c.marr.s.NuTur.span().data();
    k.mapcv = g.mapcv.span().data();
    k.iLENTUR = stkUserVar(c, "iLENTUR");
    k.iCMU_VAR = stkUserVar(c, "iCMU_VAR");
    k.blend = blend;
    k.r = r;
    stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g), [&](const CvPos& q) {
      // The kernel makes this test too, but the argument is evaluated before the call; testing
      // here keeps a formula from being evaluated outside the flow CVs.
      const bool flow = stkSelects('G', k.mapcv[q.p]);
      stkKEWFNuTur(k, q, Cmu != nullptr && flow ? acGetVariantValue(c, *Cmu, q) : 0.0f);
    });
  } else {
    AcUskModelArrays& a = c.marr.u;
    UskKEWFNuTurKit k;
    k.set = &s.set;
    k.k = uskView(std::as_const(c.fields.usF8), K);
    k.eps = uskView(std::as_const(c.fields.usF8), E);
    k.NuTur = uskView(a.NuTur);
    k.iLENTUR = userVar(c, "iLENTUR");
    k.iCMU_VAR = userVar(c, "iCMU_VAR");
    k.blend = blend;
    k.r = r;
    const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
    for (i32 i = 1; i <= cells.size(); ++i) {
      const i32 cell = cells.at(i);
      // Passing 0 selects the constant CtMU and the capped length in the kernel.
      uskKEWFNuTur(k, cell, Cmu != nullptr ? acGetVariantValue(c, *Cmu, cell) : 0.0f);
    }
  }
}

void AcKEWFRow::beforeSolve(HcContext& c, AcTurbState& s) {
  // Remembered for the source passes: when false, they hand over no buoyancy array, so values left
  // from another sweep are not used.
  buoyDone_ = acKEBuoyMake(c, s, ke.CtTETA);
}

void AcKEWFRow::wallHeat(HcContext& c, AcTurbState& s, i32 iphi) {
  if (s.nWALLTUR == 0 || iphi == 0) return;
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    currentRecord(c, s, i);
    TWallTur& r = s.WALLTUR[static_cast<std::size_t>(i - 1)];
    const AcTurbWallHeatCell x = acTurbWallHeatCell(c, s, iphi);
    double out1 = 0, St = 0;
    // The Stanton number is the second output; the first is not used here.
    acTurbCallTKEFun(c, s, s.set.TKEFunRoutine, kProcHeat, iphi, x.Pr, x.sig, out1, St);
    acTurbWallHeatStore(s, r, iphi, x, acKEWFWallCond(r.REU, static_cast<float>(St), x.Pr, x.coef));
  }
  clearCurrent(c);
}

void AcKEWFRow::wallAnswers(HcContext& c, std::int32_t code) {
  AcTurbState& s = *st_;
  // One element more than there are records lets the record number serve as index. Assigning also
  // wipes the previous variable's answers, so skipped records end with wall false.
  wall_.assign(static_cast<std::size_t>(s.nWALLTUR) + 1, AcKEWFWallAnswer{});
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    if (s.WALLTUR[static_cast<std::size_t>(i - 1)].IsWallFun != 1) continue;
    currentRecord(c, s, i);
    AcKEWFWallAnswer& a = wall_[static_cast<std::size_t>(i)];
    a.wall = true;
    acTurbCallTKEFun(c, s, s.set.TKEFunRoutine, code, 0, 0, 0, a.c, a.value);
    // No routine: the wall cell gets no source at all.
    if (s.set.TKEFunRoutine == nullptr) a.c = 0;
  }
  clearCurrent(c);
}

void AcKEWFRow::sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) {
  if (st_ == nullptr || s.ctx == nullptr) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, E = s.vars.EPSTUR;
  if (K == 0 || E == 0 || (in.iphi != K && in.iphi != E)) return;
  const bool isK = in.iphi == K;
  // Has to precede taking wall_.data() below, since refilling the vector may move its storage. The
  // answers belong to one variable and are made anew for each call.
  wallAnswers(c, isK ? kProcK : kProcEps);
  const StkArray4<double> F8 = c.fields.F8.view();
  const AcStkModelArrays& m = c.marr.s;
  StkKEWFSourceKit k;
  k.set = &ke;
  k.isK = isK;
  k.k = F8.column(K).data;
  k.eps = F8.column(E).data;
  k.NuTur = raw(m.NuTur);
  k.GFUN = raw(m.GFUN);
  k.RhoG = raw(m.RhoG);
  k.Porous = raw(m.Porous);
  k.Gb = buoyDone_ ? raw(s.arr.stKE_GBUOY) : nullptr;
  if (!c.turb.MapWALLTUR.empty()) k.map = c.turb.MapWALLTUR.data();
  k.wall = wall_.data();
  const StkGridState& g = c.stk;
  stkiter::box(g, sys.SolveF, sys.SolveL, [&](const CvPos& q) { stkKEWFSources(k, in, sys, q); });
}

void AcKEWFRow::sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) {
  // Nothing is added when forceSplit is set.
  if (st_ == nullptr || s.ctx == nullptr || in.forceSplit) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, E = s.vars.EPSTUR;
  if (K == 0 || E == 0 || (in.iphi != K && in.iphi != E)) return;
  const bool isK = in.iphi == K;
  wallAnswers(c, isK ? kProcK : kProcEps);
  const AcUskModelArrays& a = c.marr.u;
  UskKEWFSourceKit k;
  k.set = &ke;
  k.isK = isK;
  k.k = uskView(std::as_const(c.fields.usF8), K);
  k.eps = uskView(std::as_const(c.fields.usF8), E);
  k.NuTur = uskView(a.NuTur);
  k.GFUN = uskView(a.GFUN);
  k.RhoG = uskView(a.RhoG);
  k.Porous = uskFluidPorous(a.Porous);
  // Left unset when no buoyancy was made; the kernel tests the view and takes Gb as 0.
  if (buoyDone_) k.Gb = uskView(s.arr.usKE_GBUOY);
  if (!c.turb.clMapWALLTUR.empty()) k.map = c.turb.clMapWALLTUR.data();
  k.IpCVF = s.IpCVF;
  k.wall = wall_.data();
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 cell = in.cells.at(i);
    // Relies on ascending cell numbers in the list: the first one beyond IsCVL ends the loop, and
    // any that follow are not visited.
    if (cell > in.IsCVL) break;
    uskKEWFSources(k, in, sys, cell);
  }
}

}  // namespace hc
