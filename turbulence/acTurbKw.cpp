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

float acTurbKwRetn(double k, double om, float nu) {
  return static_cast<float>(k / ((om + 1e-20) * nu));
}

float acTurbKwAlphaStar(float ReT) {
  const float r = ReT / 6.0f;
  return (0.024f + r) / (1.0f + r);
}

float acTurbKwBetaStarFactor(float ReT) {
  if (ReT > 100.0f) return 1.0f;
  const float r = ReT / 8.0f;
  const float r4 = (r * r) * (r * r);
  return (0.2667f + r4) / (1.0f + r4);
}

float acTurbKwAlpha(float CtOmega1, float ReT) {
  const float r = ReT / 2.95f;
  return CtOmega1 * (0.111f + r) / (1.0f + r);
}

AcTurbKwNuT acTurbKwNuTurValue(const AcTurbSettings& t, double k, double om, float ReT,
                               double guard) {
  const double sk = std::sqrt(std::max(k, 0.0));
  double L = acTurbKwAlphaStar(ReT) * sk / ((om + guard) * t.CtMU025);
  if (!(L <= t.CtMAXLENTUR)) L = t.CtMAXLENTUR;
  return {static_cast<float>(t.CtMU025 * sk * L), static_cast<float>(L)};
}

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
  r.DViscWall = rho * nup * std::max(r.CF * r.REU, 1.0f);
}

std::string acTurbKwUtauName(std::int32_t koUTAU_UAST) {
  static const char* const names[] = {"UTAU:Menter & UAST:Menter", "UTAU:Kader & UAST:Menter",
                                      "UTAU:Menter & UAST:Kader", "UTAU:Kader & UAST:Kader"};
  return koUTAU_UAST >= 0 && koUTAU_UAST <= 3 ? names[koUTAU_UAST] : "";
}

// ---- the sources -------------------------------------------------------------------------------

namespace {

constexpr double kFixedAp = 1e40;
constexpr int kHeaderWidth = 40;
constexpr std::size_t kVariantChars = 21;

const float* raw(const cf::Array3<float>& a) {
  return a.empty() ? nullptr : a.span().data();
}

}  // namespace

double acTurbKwWallProduction(const TWallTur& r, float kappa, bool structured) {
  const double ky = double{kappa} * r.Dist;
  const double u2 = structured ? double{r.Uast} * r.Uast : double{r.CF} * r.VelCell * r.VelCell;
  return u2 / (ky * ky);
}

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
    Rp = (wall->omWall - x.om) * kFixedAp;
    Ap = kFixedAp;
    return;
  } else {
    const double b = con.CtOmega2[0];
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

void uskKwSources(const UskKwSourceKit& k, const UskTermInputs& in, const UskSystem& sys,
                  i32 cell) {
  const AcTurbKwWall* wall = nullptr;
  if (k.map != nullptr) {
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
  double* res = sys.res != nullptr ? &sys.res->CurRefTotRes : nullptr;
  acTurbKwAddSource(*k.con, *k.set, k.isK, wall, x, sys.Rp(cell), sys.Ap(cell), res);
}

// ---- the fields --------------------------------------------------------------------------------

void stkKwRetn(const StkKwFieldKit& k, const CvPos& q) {
  const Idx p = q.p;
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
    acSetCurRecord(c, s, i);
    const float nu = acCurCellVisc(c), rho = acCurCellDensity(c);
    acTurbLimitREU(s, i, nu);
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
  st_ = &s;
  StkRegistry& reg = c.marr.reg;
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

void AcTurbKwRow::beginSweep(HcContext& c, AcTurbState& s) {
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0) return;
  const TurbSweepState t = acTurbSweepState(c);
  float r = 1;
  const bool blend = acTurbModelBlend(c, t, r);
  const bool update = acTurbUpdateAllowed(t), active = acTurbIsActive(t);
  if (s.structured) {
    const StkGridState& g = c.stk;
    const StkArray4<double> F8 = c.fields.F8.view();
    AcStkModelArrays& m = c.marr.s;
    StkKwFieldKit k;
    k.set = &s.set;
    k.k = F8.column(K).data;
    k.om = F8.column(W).data;
    k.NuG = m.NuG.span().data();
    k.mapcv = g.mapcv.span().data();
    k.RETN = s.arr.stRETN.span().data();
    k.NuTur = m.NuTur.span().data();
    k.iLENTUR = acStkUserVar(c, "iLENTUR");
    k.blend = blend;
    k.r = r;
    if (update) {
      stkCalcGFUN(c);
      stkKwWallUpdate(c, s);
      stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g),
                   [&](const CvPos& q) { stkKwRetn(k, q); });
    }
    if (active)
      stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g),
                   [&](const CvPos& q) { stkKwViscosity(k, q); });
    return;
  }
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  if (cells.size() == 0) return;
  AcUskModelArrays& a = c.marr.u;
  UskKwFieldKit k;
  k.set = &s.set;
  k.k = uskView(std::as_const(c.fields.usF8), K);
  k.om = uskView(std::as_const(c.fields.usF8), W);
  k.NuG = uskView(std::as_const(a.NuG));
  k.RETN = uskView(s.arr.usRETN);
  k.NuTur = uskView(a.NuTur);
  k.iLENTUR = acLesUserVar(c, "iLENTUR");
  k.blend = blend;
  k.r = r;
  if (update) {
    uskCalcGFUN(c);
    uskKwWallUpdate(c, s);
    for (i32 i = 1; i <= cells.size(); ++i) uskKwRetn(k, cells.at(i));
  }
  if (active)
    for (i32 i = 1; i <= cells.size(); ++i) uskKwViscosity(k, cells.at(i));
}

void AcTurbKwRow::beforeSolve(HcContext& c, AcTurbState& s) {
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
    const float St = r.IsRough != 0 ? acWallFuncStKaderRough(s.set, r.REU, r.CFast, x.Pr, x.sig,
                                                             r.HR * r.VelCell / (x.nu + 1e-20f))
                                    : acWallFuncStKader(s.set, r.REU, r.CFast, x.Pr, x.sig);
    acTurbWallHeatStore(s, r, iphi, x, acKEWFWallCond(r.REU, St, x.Pr, x.coef));
  }
  acClearCurRecord(c);
}

void AcTurbKwRow::wallValues(HcContext& c, AcTurbState& s) {
  wall_.assign(static_cast<std::size_t>(s.nWALLTUR) + 1, AcTurbKwWall{});
  const float kappa = s.set.CtKappa;
  for (std::int32_t i = 1; i <= s.nWALLTUR; ++i) {
    acSetCurRecord(c, s, i);
    const TWallTur& r = s.WALLTUR[static_cast<std::size_t>(i - 1)];
    AcTurbKwWall& w = wall_[static_cast<std::size_t>(i)];
    w.Pk = acTurbKwWallProduction(r, kappa, s.structured);
    w.omWall = acOmegaWallValue(s, i, acCurCellVisc(c));
  }
  acClearCurRecord(c);
}

void AcTurbKwRow::sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) {
  if (st_ == nullptr || s.ctx == nullptr) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0 || (in.iphi != K && in.iphi != W)) return;
  wallValues(c, *st_);
  const StkArray4<double> F8 = c.fields.F8.view();
  const AcStkModelArrays& m = c.marr.s;
  StkKwSourceKit k;
  k.con = &con;
  k.set = &s.set;
  k.isK = in.iphi == K;
  k.k = F8.column(K).data;
  k.om = F8.column(W).data;
  k.NuTur = raw(m.NuTur);
  k.GFUN = raw(m.GFUN);
  k.RhoG = raw(m.RhoG);
  k.Porous = raw(m.Porous);
  k.RETN = raw(s.arr.stRETN);
  if (!c.turb.MapWALLTUR.empty() && s.nWALLTUR > 0) k.map = c.turb.MapWALLTUR.data();
  k.wall = wall_.data();
  const StkGridState& g = c.stk;
  stkiter::box(g, sys.SolveF, sys.SolveL, [&](const CvPos& q) { stkKwSources(k, in, sys, q); });
}

void AcTurbKwRow::sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) {
  if (st_ == nullptr || s.ctx == nullptr || in.forceSplit) return;
  HcContext& c = *s.ctx;
  const i32 K = s.vars.KTUR, W = s.vars.OMTUR;
  if (K == 0 || W == 0 || (in.iphi != K && in.iphi != W)) return;
  wallValues(c, *st_);
  const AcUskModelArrays& a = c.marr.u;
  UskKwSourceKit k;
  k.con = &con;
  k.set = &s.set;
  k.isK = in.iphi == K;
  k.k = uskView(std::as_const(c.fields.usF8), K);
  k.om = uskView(std::as_const(c.fields.usF8), W);
  k.NuTur = uskView(a.NuTur);
  k.GFUN = uskView(a.GFUN);
  k.RhoG = uskView(a.RhoG);
  k.Porous = uskFluidPorous(a.Porous);
  k.RETN = uskView(s.arr.usRETN);
  if (!c.turb.clMapWALLTUR.empty() && s.nWALLTUR > 0) k.map = c.turb.clMapWALLTUR.data();
  k.IpCVF = s.IpCVF;
  k.wall = wall_.data();
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 cell = in.cells.at(i);
    if (cell > in.IsCVL) break;
    uskKwSources(k, in, sys, cell);
  }
}

}  // namespace hc
