/*
 * Adds the explicit thermodiffusion and barodiffusion fluxes of a two-species gas to the
 * right-hand side of the species equation being assembled. The driver looks up both molar masses,
 * then for each enabled effect sets the selector, zeroes the shared coefficient column, fills it
 * CV by CV and runs the face pass. The face pass builds one kit of raw views per axis and hands
 * each face to the kernel. Both effects use the same column and selector, so one must finish its
 * faces before the other starts.
 */
#include "core/equation/stkThermoDiff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

constexpr int kMsgNoProperty = 105;
constexpr int kMsgOfMaterial = 106;

// Calls f(p) for every calculated CV that is not a no-gradient CV and has a flow material.
template <class F>
void forCoefCVs(HcContext& c, F&& f) {
  // Skipped CVs are not written, so they keep whatever the column held; the caller clears it first
  // to make that 0.
  const StkGridState& s = c.stk;
  const std::int32_t* map = s.mapcv.span().data();
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const Idx p = s.held(ix, iy, iz);
        if ((map[p] & kMapEmpty) != 0 || s.g.MatF(ix, iy, iz) == 0) continue;
        f(p);
      }
}

// The species column (1-based place in the species list) of a variable, 0 when none.
i32 speciesColumn(const AcModel& m, i32 iphi) {
  // A result of 0 leaves the kit without a CoFlux column; the flux still enters the equation.
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
  return 0;
}

// Selector must be set before this call: 2 takes PF as the driving field, and every other value,
// the initial 0 included, takes TG.
template <int A>
StkDiffFluxKit fluxKit(HcContext& c) {
  const i32 drive = c.thermoDiff.Selector == 2 ? c.cas.PhiIdx.IPF : c.cas.PhiIdx.ITG;
  const double* psi = c.fields.F8.view().column(drive).data;
  return stkDiffFluxKit(c.stk, c.stkWork, c.marr.s, c.les, psi,
                        speciesColumn(c.model, c.solve.iCurPHI), c.stkAsm.PhaseMode, axisOf(A));
}

template <int A>
void axisPass(HcContext& c) {
  // The kit is built once for the whole axis, and the residual sum runs in a local that is written
  // back after the last face.
  const StkDiffFluxKit k = fluxKit<A>(c);
  double tot = c.res.CurRefTotRes;
  stkForEachFace(c.stk, axisOf(A), c.cur.PhaseMask,
                 [&](const CvPos& q, FaceKind mode) { stkDiffFluxFace<A>(k, q, mode, tot); });
  c.res.CurRefTotRes = tot;
}

// Expects DiffCoef already filled for the selected effect. An axis of a single CV has no neighbour
// to exchange with and is skipped.
void facePass(HcContext& c) {
  StkGridState& s = c.stk;
  const StkArray3<float> k = stAuxColumn(c.marr.s, AuxCol::DiffCoef);
  if (c.run.IsParallel) stkReal4Exchange(c.split, k, false);
  if (s.N(0) > 1) axisPass<0>(c);
  if (s.N(1) > 1) axisPass<1>(c);
  if (s.N(2) > 1) axisPass<2>(c);
}

}  // namespace

// On failure M is left as it was, so the caller must not use it before checking the errors.
bool acMolarMass(HcContext& c, const std::string& species, float& M) {
  const std::string prop = "MolW." + ft::trimr(species);
  const TVariant* v = acFindMatProp(c.cas, c.tools.os, true, 1, prop);
  if (v == nullptr) {
    const std::string mat = c.cas.FlowMat.size() > 0 ? ft::trimr(c.cas.FlowMat(1)) : "";
    acError(c, ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " " + acQuoted(prop),
            ft::trimr(acMsg(c.msg, kMsgOfMaterial)) + " " + acQuoted(mat), " ");
    return false;
  }
  // A molar mass belongs to no CV: it is taken at no position, as a user scalar is.
  M = v->kind == cf::VariantKind::Const ? v->value : acGetVariantValue(c, *v, CvPos{0, 0, 0, 0});
  return true;
}

void stkThermoBaroDiff(HcContext& c, std::int32_t) {
  const AcModel& md = c.model;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  if (md.ConcCount < 2) return;
  float M1 = 0, M2 = 0;
  const bool ok1 = acMolarMass(c, md.ConcName[0], M1);
  // The second mass is looked up only if the first was found, so one missing property is reported
  // at a time.
  if (ok1) acMolarMass(c, md.ConcName[1], M2);
  acCheckErrors(c);
  const i32 iphi = c.solve.iCurPHI;
  // Swapping the pair flips the sign of Mc - Mo: with masses 2 and 28 the first species gets -26
  // and the second +26, so the two are driven in opposite directions. A current variable other
  // than the first species is treated as the second.
  const bool first = md.ConcPhi[0] == iphi;
  const float Mc = first ? M1 : M2, Mo = first ? M2 : M1;
  const double* Yc = c.fields.F8.view().column(first ? md.ConcPhi[0] : md.ConcPhi[1]).data;
  const double* Yo = c.fields.F8.view().column(first ? md.ConcPhi[1] : md.ConcPhi[0]).data;
  const float* gam = c.stkWork.GamG.span().data();
  const StkArray3<float> kcol = stAuxColumn(c.marr.s, AuxCol::DiffCoef);
  const auto clear = [&] { std::fill(kcol.data, kcol.data + kcol.size(), 0.0f); };

  if (md.IsSrcConc_TERMO && x.ITG != 0) {
    float td = 0.25f;
    // Restores the default whatever the failed lookup left in td.
    if (!acGetRSpeDat(cas.SpeDat, c.tools.os, "ConstTD", td)) td = 0.25f;
    c.thermoDiff.Selector = 1;
    const double* T = c.fields.F8.view().column(x.ITG).data;
    clear();
    forCoefCVs(c, [&](Idx p) {
      kcol.data[p] = acThermoDiffCoef(td, Yc[p], Yo[p], Mc, Mo, gam[p], cas.T0, T[p]);
    });
    facePass(c);
  }
  if (md.IsSrcConc_BARO && x.IPF != 0) {
    c.thermoDiff.Selector = 2;
    const double* P = c.fields.F8.view().column(x.IPF).data;
    clear();
    forCoefCVs(c, [&](Idx p) {
      kcol.data[p] = acBaroDiffCoef(Yc[p], Yo[p], Mc, Mo, gam[p], cas.P0, P[p]);
    });
    facePass(c);
  }
}

// The kit holds bare pointers into the grid, work and model arrays, so it must not outlive them or
// a reallocation.
StkDiffFluxKit stkDiffFluxKit(const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                              StkLES& L, const double* psi, i32 species, AcPhaseMode PhaseMode,
                              Axis a) {
  StkDiffFluxKit k;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.width = stkWidths(s, a).span().data();
  k.radius = a == Axis::Y && !s.cartesian() ? s.g.x.span().data() : nullptr;
  k.k = stAuxColumn(m, AuxCol::DiffCoef).data;
  k.psi = psi;
  k.area = raw(stkAreas(s, a));
  k.porous = raw(m.Porous);
  k.PhaseMode = PhaseMode;
  StkTable4R4& flux = w.dir[ax(a)].CoFlux;
  // A species number of 0 or beyond the table's last column leaves coflux null, which the kernel
  // tests before writing.
  if (!flux.empty() && species >= 1 && species <= flux.hi(3))
    k.coflux = flux.view().column(species).data;
  k.RP = L.Rp.data;
  return k;
}

template <int A>
void stkDiffFluxFace(const StkDiffFluxKit& k, const CvPos& q, FaceKind mode, double& tot) {
  if (mode == FaceKind::Cut) return;
  const i32 iH = q.index(axisOf(A));
  // For the cyclic face the low CV lies at the far end: with N = 6 and iH = 2, iL is 5 and pL is
  // three strides above pH, not one below.
  const i32 iL = mode == FaceKind::Interior ? iH - 1 : k.N - 1;
  const Idx pH = q.p, pL = q.p + (iL - iH) * k.stride;
  float DL = k.width[iL - 1], DH = k.width[iH - 1];
  // Along Y of a cylindrical grid the widths are angles; the radius at this X turns them into arc
  // lengths.
  if (A == 1 && k.radius != nullptr) {
    DL *= k.radius[q.ix - 1];
    DH *= k.radius[q.ix - 1];
  }
  // Each g is a conductance over half a CV, and G joins the two in series: k = 1 and widths 0.5
  // give 4 and 4, so G = 2, which is k over the centre distance 0.5. A zero k on either side
  // closes the face, and the 1e-20 keeps two zeros from giving 0/0.
  const float gL = 2.0f * k.k[pL] / DL;
  const float gH = 2.0f * k.k[pH] / DH;
  const float G = gL * gH / (gL + gH + 1e-20f);
  const float f =
      k.porous == nullptr ? 1.0f : acFaceFraction(k.PhaseMode, k.porous[pH], k.porous[pL]);
  const double F = double{G} * (k.psi[pL] - k.psi[pH]) * std::abs(double{k.area[pH]}) * double{f};
  if (k.coflux != nullptr) k.coflux[pH] += static_cast<float>(F);
  // What H gains L loses, so a face adds nothing to the sum over both rows; tot counts its
  // magnitude once.
  k.RP[pH] += F;
  k.RP[pL] -= F;
  tot += std::abs(F);
}

// The template body is visible only here, so the three axes are instantiated for callers that
// include just the header.
template void stkDiffFluxFace<0>(const StkDiffFluxKit&, const CvPos&, FaceKind, double&);
template void stkDiffFluxFace<1>(const StkDiffFluxKit&, const CvPos&, FaceKind, double&);
template void stkDiffFluxFace<2>(const StkDiffFluxKit&, const CvPos&, FaceKind, double&);

// Rebuilds the kit for every face and neither fills nor exchanges DiffCoef; the coefficients and
// Selector must already be in place.
void stkDiffFlux(HcContext& c, Axis a, const CvPos& q, FaceKind mode) {
  switch (a) {
    case Axis::X:
      stkDiffFluxFace<0>(fluxKit<0>(c), q, mode, c.res.CurRefTotRes);
      break;
    case Axis::Y:
      stkDiffFluxFace<1>(fluxKit<1>(c), q, mode, c.res.CurRefTotRes);
      break;
    case Axis::Z:
      stkDiffFluxFace<2>(fluxKit<2>(c), q, mode, c.res.CurRefTotRes);
      break;
  }
}
void stkDiffFluxX(HcContext& c, const CvPos& q, FaceKind mode) {
  stkDiffFlux(c, Axis::X, q, mode);
}
void stkDiffFluxY(HcContext& c, const CvPos& q, FaceKind mode) {
  stkDiffFlux(c, Axis::Y, q, mode);
}
void stkDiffFluxZ(HcContext& c, const CvPos& q, FaceKind mode) {
  stkDiffFlux(c, Axis::Z, q, mode);
}

}  // namespace hc
