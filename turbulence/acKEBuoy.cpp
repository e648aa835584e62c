/*
 * Computes the buoyancy source G_b of the k equation in the flow cells of a structured (stk) or an
 * unstructured (usk) grid. acKEBuoyMake picks the form by name and the grid; the loop for that
 * grid refreshes the expansion coefficient, gathers field views and constants in a kit and calls
 * the cell function. That one builds the temperature gradient, passes it to a pure value function
 * and stores the result, also in the user variable iSGK if there is one. A loop returns false,
 * with nothing written, when no temperature variable or no target array exists.
 */
#include "turbulence/acKEBuoy.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/acContext.h"
#include "core/case/acVariant.h"
#include "core/equation/acFlowProp.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskService.h"
#include "turbulence/acTurbLes.h"
#include "turbulence/acTurbState.h"

namespace hc {

double acKEBuoySimpleValue(double BetaT, double NuTur, double sigmaT, const AcVec3& g,
                           const AcVec3& gradT) {
  return BetaT * (NuTur / sigmaT) * (g[0] * gradT[0] + g[1] * gradT[1] + g[2] * gradT[2]);
}

// Sums g_i tau_ij dT/dx_j, scaled by BetaT and CtTETA k/eps. Unlike the simple form it lets a
// horizontal temperature gradient act on vertical gravity, through the off-diagonal stresses.
double acKEBuoyGeneralValue(double BetaT, double NuTur, double k, double eps, double CtTETA,
                            const AcTensor3& A, const AcVec3& g, const AcVec3& gradT) {
  const double kk = std::max(k, 1e-10);
  // The floors keep the time scale finite where the turbulence vanishes: k = eps = 0 gives m =
  // CtTETA · 1e-10/1e-10 = CtTETA.
  const double m = CtTETA * kk / (std::max(eps, 1e-10) + 1e-40);
  constexpr double twoThirds = 0.6666667f;
  double Gb = 0;
  for (int i = 0; i < 3; ++i) {
    double P = 0;
    for (int j = 0; j < 3; ++j) {
      const double tau = (i == j ? twoThirds * kk : 0.0) - 2 * NuTur * A[i][j];
      P += tau * gradT[j];
    }
    Gb += g[i] * m * P;
  }
  return BetaT * Gb;
}

// Turns Cartesian gravity into radial, tangential and axial components at the angle theta: (0,
// -9.81, 0) at theta = π/2 becomes (-9.81, 0, 0).
AcVec3 acKEBuoyCylGravity(const AcVec3& g, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {g[0] * c + g[1] * s, g[1] * c - g[0] * s, g[2]};
}

// ---- the loops ---------------------------------------------------------------------------------

void uskKEBuoyCell(const UskKEBuoyKit& k, i32 cell, float sigmaT) {
  const double* t = k.gradT.at(cell);
  // The view is set only when the variable is the enthalpy HG; dividing its gradient by Cp gives
  // kelvin per metre, 2010/1005 = 2.
  const double cp = k.CpG ? double{k.CpG(cell)} : 1.0;
  // dTdzDrive is a temperature gradient already, so it is added after the division by Cp.
  const AcVec3 gradT{t[0] / cp, t[1] / cp, t[2] / cp + k.dTdzDrive};
  double Gb;
  if (!k.general) {
    Gb = acKEBuoySimpleValue(k.BetaT(cell), k.NuTur(cell), sigmaT, k.g, gradT);
  } else {
    // The strain rate 0.5 (G + G^T) of the velocity gradient G (row: component).
    AcTensor3 G{};
    // A velocity component that is not solved has no gradient column; its row of G stays zero.
    for (int i = 0; i < 3; ++i)
      if (k.hasU[static_cast<std::size_t>(i)]) {
        const double* u = k.gradU[static_cast<std::size_t>(i)].at(cell);
        for (int j = 0; j < 3; ++j) G[i][j] = u[j];
      }
    AcTensor3 A{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A[i][j] = 0.5 * (G[i][j] + G[j][i]);
    Gb = acKEBuoyGeneralValue(k.BetaT(cell), k.NuTur(cell), k.k(cell), k.eps(cell), k.CtTETA, A,
                              k.g, gradT);
  }
  k.Gb(cell) = static_cast<float>(Gb);
  if (k.iSGK) k.iSGK(cell) = static_cast<float>(Gb);
}

void stkKEBuoyCell(const StkKEBuoyKit& k, const CvPos& q, float sigmaT) {
  const StkGridState& s = *k.grid;
  const Idx p = q.p;
  const double cp = k.CpG != nullptr ? double{k.CpG[p]} : 1.0;
  AcVec3 gradT{stkCurGradX(s, k.F8, q, k.iT) / cp, stkCurGradY(s, k.F8, q, k.iT) / cp,
               stkCurGradZ(s, k.F8, q, k.iT) / cp + k.dTdzDrive};
  const bool cyl = !s.cartesian();
  // On a cylindrical grid y is the angle and x the radius, so dividing by x turns a derivative per
  // radian into one per metre.
  if (cyl) gradT[1] /= s.g.x(q.ix);
  double Gb;
  if (!k.general) {
    // gradT is in the cell's own radial and tangential directions, so gravity has to be turned
    // into them before the dot product.
    const AcVec3 g = cyl ? acKEBuoyCylGravity(k.g, s.g.y(q.iy)) : k.g;
    Gb = acKEBuoySimpleValue(k.BetaT[p], k.NuTur[p], sigmaT, g, gradT);
  } else {
    // The full velocity gradient of the CV, row i the derivatives of component i.
    const AcPhiIndex& x = *k.idx;
    const AcTensor3 A{
        {{stkCurDUxDx(s, k.F8, x, q), stkCurDUxDy(s, k.F8, x, q), stkCurDUxDz(s, k.F8, x, q)},
         {stkCurDUyDx(s, k.F8, x, q), stkCurDUyDy(s, k.F8, x, q), stkCurDUyDz(s, k.F8, x, q)},
         {stkCurDUzDx(s, k.F8, x, q), stkCurDUzDy(s, k.F8, x, q), stkCurDUzDz(s, k.F8, x, q)}}};
    Gb = acKEBuoyGeneralValue(k.BetaT[p], k.NuTur[p], k.k[p], k.eps[p], k.CtTETA, A, k.g, gradT);
  }
  k.Gb[p] = static_cast<float>(Gb);
  if (k.iSGK != nullptr) k.iSGK[p] = static_cast<float>(Gb);
}

namespace {

// The temperature variable of G_b: TG, else HG (0: none).
i32 temperatureVar(const AcTurbVars& x) {
  return x.TG != 0 ? x.TG : x.HG;
}

AcVec3 gravity(const HcContext& c) {
  const AcIntSources& src = c.cas.Src;
  return {src.AGravX, src.AGravY, src.AGravZ};
}

double driveGradient(const HcContext& c) {
  const AcIntSources& src = c.cas.Src;
  return src.DEV_TG_MODE == 2 ? double{src.DEV_DTDZ} : 0.0;
}

// sigma_T of the temperature at the cell (a CV or a cell number).
template <class At>
float sigmaAt(HcContext& c, const TVariant& sigma, const At& at) {
  // A constant is read directly, which saves the evaluation per cell; another kind may vary from
  // cell to cell.
  return sigma.kind == cf::VariantKind::Const ? sigma.value : acGetVariantValue(c, sigma, at);
}

bool uskLoop(HcContext& c, AcTurbState& s, bool general, float CtTETA) {
  const i32 iT = temperatureVar(s.vars);
  if (iT == 0 || !s.arr.usKE_GBUOY.allocated() || !c.fields.clgrad.allocated()) return false;
  // Has to run before the loop, which reads BetaT from the auxiliary column.
  uskCalcBeta(c);
  AcUskModelArrays& m = c.marr.u;
  UskKEBuoyKit k;
  k.g = gravity(c);
  k.dTdzDrive = driveGradient(c);
  k.gradT = uskGradView(c.fields.clgrad, iT);
  if (s.vars.TG == 0) k.CpG = uskView(std::as_const(m.CpG));
  k.BetaT = uskView(std::as_const(m.clAUX), auxColumn(AuxCol::BetaT));
  k.NuTur = uskView(std::as_const(m.NuTur));
  k.general = general;
  k.CtTETA = CtTETA;
  if (general) {
    k.k = uskView(std::as_const(c.fields.usF8), s.vars.KTUR);
    k.eps = uskView(std::as_const(c.fields.usF8), s.vars.EPSTUR);
    const i32 u[3] = {s.vars.UGX, s.vars.UGY, s.vars.UGZ};
    for (std::size_t i = 0; i < 3; ++i)
      if (u[i] != 0) {
        k.hasU[i] = true;
        k.gradU[i] = uskGradView(c.fields.clgrad, u[i]);
      }
  }
  k.Gb = uskView(s.arr.usKE_GBUOY);
  k.iSGK = acLesUserVar(c, "iSGK");
  const TVariant& sigma = c.cas.SigmaTur(iT);
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  // The list counts from 1 and holds flow cells only; other cells keep their former G_b.
  for (i32 i = 1; i <= cells.size(); ++i) {
    const i32 cell = cells.at(i);
    uskKEBuoyCell(k, cell, sigmaAt(c, sigma, cell));
  }
  return true;
}

bool stkLoop(HcContext& c, AcTurbState& s, bool general, float CtTETA) {
  const i32 iT = temperatureVar(s.vars);
  if (iT == 0 || s.arr.stKE_GBUOY.empty()) return false;
  stkCalcBeta(c);
  AcStkModelArrays& m = c.marr.s;
  StkKEBuoyKit k;
  k.grid = &c.stk;
  k.F8 = c.fields.F8.view();
  k.idx = &c.cas.PhiIdx;
  k.g = gravity(c);
  k.dTdzDrive = driveGradient(c);
  k.iT = iT;
  // A null CpG makes the cell function divide by 1, as is right for TG, whose gradient is a
  // temperature gradient already.
  if (s.vars.TG == 0 && !m.CpG.empty()) k.CpG = m.CpG.span().data();
  k.BetaT = stAuxColumn(m, AuxCol::BetaT).data;
  k.NuTur = m.NuTur.span().data();
  k.general = general;
  k.CtTETA = CtTETA;
  if (general) {
    k.k = k.F8.column(s.vars.KTUR).data;
    k.eps = k.F8.column(s.vars.EPSTUR).data;
  }
  k.Gb = s.arr.stKE_GBUOY.span().data();
  k.iSGK = acStkUserVar(c, "iSGK");
  const TVariant& sigma = c.cas.SigmaTur(iT);
  const StkGridState& g = c.stk;
  const i32* map = g.mapcv.span().data();
  // The box also covers CVs outside the flow, so the map's flag picks the ones to compute.
  stkiter::box(g, stkiter::calcLo(g), stkiter::calcHi(g), [&](const CvPos& q) {
    if ((map[q.p] & kMapFlow) != 0) stkKEBuoyCell(k, q, sigmaAt(c, sigma, q));
  });
  return true;
}

}  // namespace

bool uskKEBuoySimple(HcContext& c, AcTurbState& s) {
  return uskLoop(c, s, false, 0);
}

bool stkKEBuoySimple(HcContext& c, AcTurbState& s) {
  return stkLoop(c, s, false, 0);
}

bool uskKEBuoyGeneral(HcContext& c, AcTurbState& s, float CtTETA) {
  return uskLoop(c, s, true, CtTETA);
}

bool stkKEBuoyGeneral(HcContext& c, AcTurbState& s, float CtTETA) {
  return stkLoop(c, s, true, CtTETA);
}

// The name must match exactly, letter case included. False means either another name or a loop
// that could not run, and G_b is then left as it was.
bool acKEBuoyMake(HcContext& c, AcTurbState& s, float CtTETA) {
  const std::string& form = s.set.ModelKE_BUOY;
  if (form == "SimpleGrad") return s.structured ? stkKEBuoySimple(c, s) : uskKEBuoySimple(c, s);
  if (form == "GeneralGrad")
    return s.structured ? stkKEBuoyGeneral(c, s, CtTETA) : uskKEBuoyGeneral(c, s, CtTETA);
  return false;
}

}  // namespace hc
