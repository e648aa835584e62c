/*
 * Adds two explicit diffusion effects to the species equation being assembled, each in two stages:
 * a transport coefficient per CV goes into stAUX column 1, then a sweep over the faces turns the
 * coefficients of neighbouring CVs into fluxes in Rp. The face routines get no driving field as an
 * argument; they choose it by thermoDiff.Selector, which therefore has to be set before the sweep.
 * Both effects share the one coefficient column, so each clears it and finishes its faces before
 * the other starts.
 */
#include "core/stkThermoDiff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/acContext.h"
#include "core/acIO.h"
#include "core/acPrint.h"
#include "core/acScheme.h"
#include "core/acVariant.h"
#include "core/stkIter.h"
#include "ftools/atString.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using Idx = std::ptrdiff_t;

constexpr int kMsgNoProperty = 105;
constexpr int kMsgOfMaterial = 106;

// The molar mass of a species: true with its value, false after recording the error.
bool molarMass(HcContext& c, const std::string& species, float& M) {
  const std::string prop = "MolW." + ft::trimr(species);
  const TVariant* v = acFindMatProp(c.cas, c.tools.os, true, 1, prop);
  if (v == nullptr) {
    // The material name serves only the message, and an empty material list gives an empty quoted
    // name rather than a read of entry 1.
    const std::string mat = c.cas.FlowMat.size() > 0 ? ft::trimr(c.cas.FlowMat(1)) : "";
    acError(c, ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " " + acQuoted(prop),
            ft::trimr(acMsg(c.msg, kMsgOfMaterial)) + " " + acQuoted(mat), " ");
    return false;
  }
  M = v->kind == cf::VariantKind::Const ? v->value : acGetVariantValue(c, *v);
  return true;
}

// Calls f(p) for every calculated CV that is not a no-gradient CV and has a flow material.
template <class F>
void forCoefCVs(HcContext& c, F&& f) {
  const StkGridState& s = c.stk;
  const std::int32_t* map = s.mapcv.span().data();
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const Idx p = s.held(ix, iy, iz);
        // A skipped CV keeps the 0 written by the clearing step, which makes G, and so the flux, 0
        // at its faces.
        if ((map[p] & kMapEmpty) != 0 || s.g.MatF(ix, iy, iz) == 0) continue;
        f(p);
      }
}

// The species column (1-based place in the species list) of a variable, 0 when none.
i32 speciesColumn(const AcModel& m, i32 iphi) {
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
  return 0;
}

void facePass(HcContext& c) {
  StkGridState& s = c.stk;
  const StkArray3<float> k = c.marr.s.stAUX.view().column(1);
  if (c.run.IsParallel) stkReal4Exchange(c.split, k, false);
  static void (*const kFace[3])(HcContext&, int) = {stkDiffFluxX, stkDiffFluxY, stkDiffFluxZ};
  // a is 1-based for stkForEachFace, while N and kFace count axes from 0.
  for (int a = 1; a <= 3; ++a) {
    if (s.N(a - 1) <= 1) continue;
    stkForEachFace(s, c.cur, a, c.cur.PhaseMask, [&](int mode) { kFace[a - 1](c, mode); });
  }
}

// Computes one face flux along the 0-based axis a. The two half-CV conductances act in series: k
// of 1 and 3 with unit widths give gL = 2, gH = 6 and G = 12/8 = 1.5.
void diffFlux(HcContext& c, int a, int mode) {
  if (mode != 1 && mode != 2) return;
  const StkGridState& s = c.stk;
  const cf::StkGrid& g = s.g;
  const std::size_t ua = static_cast<std::size_t>(a);
  i32 H[3] = {c.cur.ix, c.cur.iy, c.cur.iz};
  i32 L[3] = {H[0], H[1], H[2]};
  if (mode == 1) {
    L[a] -= 1;
  } else {
    H[a] = 2;
    L[a] = s.N(a) - 1;
  }
  const Idx pH = s.held(H[0], H[1], H[2]), pL = s.held(L[0], L[1], L[2]);
  const cf::Array1<float>& width = a == 0 ? g.dx : a == 1 ? g.dy : g.dz;
  float DL = width(L[a]), DH = width(H[a]);
  // On a cylindrical grid the Y widths are angles; the radius makes them arc lengths. Both CVs
  // share ix, so one radius serves both.
  if (a == 1 && !g.cartesian()) {
    DL *= g.x(c.cur.ix);
    DH *= g.x(c.cur.ix);
  }
  const float* k = c.marr.s.stAUX.view().column(1).data;
  const float gL = 2.0f * k[pL] / DL;
  const float gH = 2.0f * k[pH] / DH;
  // The small term turns 0/0 into 0 when both coefficients are 0. Negative coefficients keep their
  // sign: -2 and -2 give G = -1.
  const float G = gL * gH / (gL + gH + 1e-20f);
  const i32 drive = c.thermoDiff.Selector == 2 ? c.cas.PhiIdx.IPF : c.cas.PhiIdx.ITG;
  const double* psi = c.fields.F8.view().column(drive).data;
  const cf::Array3<float>& area = a == 0 ? s.areaw : a == 1 ? s.areas : s.areal;
  const cf::Array3<float>& por = c.marr.s.Porous;
  const float f = por.span().empty()
                      ? 1.0f
                      : acFaceFraction(c.stkAsm.PhaseMode, por.span()[static_cast<std::size_t>(pH)],
                                       por.span()[static_cast<std::size_t>(pL)]);
  const double F = double{G} * (psi[pL] - psi[pH]) *
                   std::abs(double{area.span()[static_cast<std::size_t>(pH)]}) * double{f};
  StkTable4R4& flux = c.stkWork.dir[ua].CoFlux;
  const i32 col = speciesColumn(c.model, c.solve.iCurPHI);
  // Adding instead of assigning lets the thermal and pressure fluxes of one species sum up here.
  if (flux.allocated && col >= 1 && col <= flux.n)
    flux.view().column(col).data[pH] += static_cast<float>(F);
  // The same F enters one CV and leaves the other, so the sum of Rp over the pair is unchanged.
  c.les.Rp.data[pH] += F;
  c.les.Rp.data[pL] -= F;
  c.res.CurRefTotRes += std::abs(F);
}

}  // namespace

void stkThermoBaroDiff(HcContext& c, std::int32_t) {
  const AcModel& md = c.model;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  if (md.ConcCount < 2) return;
  float M1 = 0, M2 = 0;
  // The second mass is looked up only after the first succeeds. The check below runs in either
  // case, because it is collective, and must come before the masses are used as divisors.
  const bool ok1 = molarMass(c, md.ConcName[0], M1);
  if (ok1) molarMass(c, md.ConcName[1], M2);
  acCheckErrors(c);
  const i32 iphi = c.solve.iCurPHI;
  // The partner is the other of the first two species. Swapping the roles flips the sign of dM:
  // masses 30 and 10 give 20 for one species and -20 for the other.
  const bool first = md.ConcPhi[0] == iphi;
  const float Mc = first ? M1 : M2, Mo = first ? M2 : M1;
  const double* Yc = c.fields.F8.view().column(first ? md.ConcPhi[0] : md.ConcPhi[1]).data;
  const double* Yo = c.fields.F8.view().column(first ? md.ConcPhi[1] : md.ConcPhi[0]).data;
  const float dM = Mc - Mo;
  const float* gam = c.stkWork.GamG.span().data();
  const StkArray3<float> kcol = c.marr.s.stAUX.view().column(1);
  const auto clear = [&] { std::fill(kcol.data, kcol.data + kcol.size(), 0.0f); };

  if (md.IsSrcConc_TERMO && x.ITG != 0) {
    float td = 0.25f;
    if (!acGetRSpeDat(cas.SpeDat, c.tools.os, "ConstTD", td)) td = 0.25f;
    c.thermoDiff.Selector = 1;
    const double* T = c.fields.F8.view().column(x.ITG).data;
    clear();
    forCoefCVs(c, [&](Idx p) {
      const float yc = static_cast<float>(Yc[p]), yo = static_cast<float>(Yo[p]);
      // With Y 0.75 and 0.25 and M 30 and 10, mix is 1/(0.025 + 0.025) = 20, and the bracket is
      // 0.25·0.1875·20/20 = 0.046875.
      const float mix = 1.0f / (yc / Mc + yo / Mo);
      const float bracket = td * yc * yo * dM / mix;
      kcol.data[p] = static_cast<float>(double{bracket} * gam[p] / (double{cas.T0} + T[p]));
    });
    facePass(c);
  }
  if (md.IsSrcConc_BARO && x.IPF != 0) {
    c.thermoDiff.Selector = 2;
    const double* P = c.fields.F8.view().column(x.IPF).data;
    clear();
    forCoefCVs(c, [&](Idx p) {
      const double mix = 1.0 / (Yc[p] / Mc + Yo[p] / Mo);
      // The minus sign drives the heavier species towards the higher pressure: with Mc > Mo the
      // coefficient is negative, so F runs against the pressure drop.
      kcol.data[p] =
          static_cast<float>(-(Yc[p] * Yo[p] * dM / mix) * gam[p] / (double{cas.P0} + P[p]));
    });
    facePass(c);
  }
}

void stkDiffFluxX(HcContext& c, int mode) {
  diffFlux(c, 0, mode);
}
void stkDiffFluxY(HcContext& c, int mode) {
  diffFlux(c, 1, mode);
}
void stkDiffFluxZ(HcContext& c, int mode) {
  diffFlux(c, 2, mode);
}

}  // namespace hc
