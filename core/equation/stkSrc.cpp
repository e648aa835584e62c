#include "core/equation/stkSrc.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/acBCTerm.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkCoupled.h"
#include "core/equation/stkHeat.h"
#include "core/equation/stkMomSrc.h"
#include "core/equation/stkPorousSrc.h"
#include "core/equation/stkThermoDiff.h"
#include "ftools/atString.h"

namespace hc {

using enum StkBCKind;

namespace {

bool isIndex(i32 iphi, i32 idx) {
  return idx != 0 && iphi == idx;
}

// The species number (the digit of its name) of a concentration variable, 0 for any other.
i32 speciesNumber(const AcModel& m, i32 iphi) {
  if (!m.IsConc) return 0;
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi)
      return m.ConcNo[static_cast<std::size_t>(k)];
  return 0;
}

void momentumTerms(HcContext& c, int axis, bool porous) {
  static constexpr void (*kMain[3])(HcContext&) = {stkMomSourcesUGX, stkMomSourcesUGY,
                                                   stkMomSourcesUGZ};
  static constexpr void (*kWall[3])(HcContext&) = {stkWallFrictionUGX, stkWallFrictionUGY,
                                                   stkWallFrictionUGZ};
  kMain[axis](c);
  if (porous) stkPorousResistance(c);
  kWall[axis](c);
}

}  // namespace

// ---- patch sources -----------------------------------------------------------------------------

namespace {

constexpr int kMsgByMassNotAllowed = 118;
constexpr int kMsgVOFKind = 150;
constexpr int kMsgInterfaceSpecies = 462;

StkArray3<double> field(HcContext& c, i32 iphi) {
  return c.fields.F8.view().column(iphi);
}
double rhoAt(const float* RhoG, Idx p) {
  return RhoG != nullptr ? double{RhoG[p]} : 1.0;
}

double dhSrc(const HcContext& c, i32 src, i32 col = 1) {
  if (src < 1 || src > c.cas.DH_SRC.size() || col < 1 || col > 8) return 0.0;
  return c.cas.DH_SRC(src)[static_cast<std::size_t>(col - 1)];
}

std::string name16(const HcContext& c) {
  std::string n = c.stkBC.CurPhiRec ? c.stkBC.CurPhiRec->Name : std::string();
  n.resize(16, ' ');
  return n;
}

// The heat a mass source carries into the current CV per unit measure: c x m+, H x m and the
// DH term.
struct SrcHeat : StkHeatFlow {
  double cp = 0;
};

SrcHeat fluidHeat(HcContext& c, const CvPos& q, const StkBCValues& v) {
  const StkBCState& b = c.stkBC;
  SrcHeat h;
  if (b.MassBC == 0) return h;
  const float* CpG = raw(c.marr.s.CpG);
  const float* HHG = raw(c.marr.s.HHG);
  const double cp = CpG != nullptr ? double{CpG[q.p]} : 1.0;
  const double H = HHG != nullptr ? double{HHG[q.p]} : cp * v.phiP;
  h.cp = cp;
  h.cm = cp * v.mp;
  h.Hm = H * v.m;
  h.Q = dhSrc(c, b.iCurBC) * v.mp;
  return h;
}

// The temperature source at CV q of measure M with the heat heat(v) of the flow it carries.
template <class Heat>
void tempSource(HcContext& c, const StkBCKit& k, const CvPos& q, double M, bool vofMix,
                Heat&& heat) {
  const StkBCState& b = c.stkBC;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  if (v.kind == BC_BYMASS) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
    return;
  }
  if (v.kind == BC_FIXVAL) {
    if (k.BCFluxEvalMode)
      k.Rp[q.p] += (v.Val - v.phiP) * 1e20;
    else
      stkBCApplyToSide(k, q, false, 1e20, v.Val, 0);
    return;
  }
  if (vofMix && c.cas.PhiIdx.IVOF != 0 && b.MassBC != 0 && v.kind == BC_MASSONLY) {
    acModelFor(c, AcHook::stkVOFTempSrcMassOnly).stkVOFTempSrcMassOnly(c, M);
    return;
  }
  const SrcHeat h = heat(v);
  const double Q = h.Q * M;
  if (v.kind == BC_FIXFLUX) {
    if (k.BCFluxEvalMode)
      k.Rp[q.p] += M * v.Val;
    else
      stkBCApplyToSide(k, q, true, 0, 0, (v.Val - h.Hm) * M + Q);
    return;
  }
  const double K = v.kind == BC_MASSONLY ? h.cm * M : (h.cm + v.Coef) * M;
  if (k.BCFluxEvalMode)
    k.Rp[q.p] += K * (v.Val - v.phiP) + h.Hm * M + Q;
  else
    stkBCApplyToSide(k, q, false, K, v.Val, Q);
}

// Whether a CV is one this process calculates (not a halo CV of a sub-domain link, which the
// neighbour calculates and gives its terms).
bool isOwn(const HcContext& c, i32 ix, i32 iy, i32 iz) {
  const StkGridState& s = c.stk;
  const i32 at[3] = {ix, iy, iz};
  for (std::size_t d = 0; d < 3; ++d)
    if (at[d] < s.R[d].ISF || at[d] > s.R[d].ISL) return false;
  return true;
}

bool isInterfaceZone(const HcContext& c, i32 zone) {
  return zone != 0 && c.cas.Patches(zone).Type == cf::kObjFSFace;
}

// The sources of the current variable's species on the zone summed into stAUX SpeciesCQ, SpeciesHQ,
// SpeciesDQ.
void speciesSums(HcContext& c, i32 tgSrc) {
  StkBCState& b = c.stkBC;
  const i32 tgPhi = b.iCurPhi;
  stkZeroSpeciesSums(c, tgSrc);
  for (i32 s = 1; s <= c.model.ConcCount; ++s) {
    const i32 sphi = c.model.ConcPhi[static_cast<std::size_t>(s - 1)];
    const i32 src = acFindSource(c.cas, b.iCurPatch, sphi);
    if (src == 0) continue;
    stkBCSetCurrent(c, sphi);
    b.CurSpeciesCol = s;
    stkSourceEvalVariants(c, src);
    const StkBCKit k = stkBCKit(c);
    const StkSpeciesKit sk = stkSpeciesKit(c.marr.s, c.cas);
    const float* RhoG = raw(c.marr.s.RhoG);
    const double DHs = dhSrc(c, tgSrc, s);
    stkVisitPatchCVs(c, tgSrc,
                     [&](const BcPos& at, i32) { stkSrcSpeciesSums(k, sk, RhoG, s, DHs, at); });
    b.CurSpeciesCol = 0;
    stkBCSetCurrent(c, tgPhi);
  }
}

}  // namespace

void stkSourceEvalVariants(HcContext& c, std::int32_t src) {
  stkEvalEntryVariants(c, c.cas.VSource(src), src);
}

void stkSrcGeneralCB(const StkBCKit& k, const BcPos& at, double M) {
  const CvPos& q = at.cv;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  const double rho = v.kind == BC_BYMASS ? rhoAt(k.RhoG, q.p) : 1.0;
  const StkBCTerm t = acSourceTerm(v, rho, M);
  if (!k.BCFluxEvalMode) {
    stkBCApplyToSide(k, q, t);
  } else if (t.FluxOnly) {
    k.Rp[q.p] += M * v.Val;
  } else {
    // By-mass went mass-only: its value is the term's.
    k.Rp[q.p] += t.Coef * (t.Value - v.phiP) + v.m * M * v.phiP;
  }
}

void stkSrcTempCB(HcContext& c, const StkBCKit& k, const BcPos& at, double M) {
  tempSource(c, k, at.cv, M, true, [&](const StkBCValues& v) { return fluidHeat(c, at.cv, v); });
}

void stkSrcTempSpeciesCB(HcContext& c, const StkBCKit& k, const StkSpeciesKit& sk, const BcPos& at,
                         double M) {
  tempSource(c, k, at.cv, M, false, [&](const StkBCValues&) {
    return SrcHeat{stkSpeciesHeatAt(sk, at.cv.p), 0.0};
  });
}

void stkSrcPressCorrCB(HcContext& c, const StkBCKit& k, const BcPos& at, double M) {
  const StkBCState& b = c.stkBC;
  const CvPos& q = at.cv;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  const AcPressTerm t = acPressTerm(v.kind, v.Val, v.Coef, v.phiP, M);
  const double K = t.DCOEF, I = t.DMASS;
  if (t.fixes) c.loop.sweep.IsPLevelFree = false;
  if (k.BCFluxEvalMode) {
    k.Rp[q.p] += I;
    return;
  }
  double J = 1.0;
  if (c.model.IsGALA) {
    const double vof = field(c, c.cas.PhiIdx.IVOF).data[q.p];
    double alpha = vof;
    if (b.VOFBC != 0 && I > 0) {
      const double a = acGetVariantValue(c, c.cas.VSource(b.VOFBC).Value, q);
      alpha = stkBCIsSame(a) ? vof : a;
    }
    alpha = alpha <= 0 ? 0.0 : alpha >= 1 ? 1.0 : alpha;
    J = alpha * c.model.DensFLU + (1 - alpha) * c.model.DensGAS;
  }
  k.Ap[q.p] += K / J;
  k.Rp[q.p] += I / J;
  raw(c.stkWork.MassCV)[q.p] += I;
  *k.BCFluxSum += std::abs(I / J);
  (c.model.IsGALA ? c.res.RefVolBal : c.res.RefMassBal) += std::abs(I / J);
}

void stkSrcVOFCB(HcContext& c, const StkBCKit& k, const BcPos& at, double M) {
  const CvPos& q = at.cv;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  if (v.kind != BC_MASSONLY) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
    return;
  }
  double alpha = v.m > 0 ? v.Val : v.phiP;
  if (!(alpha <= 1)) alpha = 1;
  if (alpha < 0) alpha = 0;
  const double W = v.m / (alpha * c.model.DensFLU + (1 - alpha) * c.model.DensGAS) * M * alpha;
  k.Rp[q.p] += W;
  if (!k.BCFluxEvalMode) *k.BCFluxSum += std::abs(W);
}

void stkSrcStructExchange(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                          double tgP, double A, double cp, double m, double Coef, double DH) {
  const double mm = -m > 0 ? -m : 0.0;
  const double ts = field(c, c.cas.PhiIdx.ITS)(ix, iy, iz);
  c.stkWork.S.Rp(ix, iy, iz) += (tgP - ts) * (cp * mm + Coef) * A - DH * mm * A;
}

void stkSrcTempInterfaceCB(HcContext& c, const StkBCKit& k, const BcPos& at, double A,
                           std::int32_t dix, std::int32_t diy, std::int32_t diz) {
  const StkBCState& b = c.stkBC;
  const CvPos& q = at.cv;
  const i32 ix = q.ix, iy = q.iy, iz = q.iz;
  const i32 nx = ix + dix, ny = iy + diy, nz = iz + diz;
  const i32 its = c.cas.PhiIdx.ITS;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  if (v.kind == BC_BYMASS) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
    return;
  }
  const SrcHeat h = fluidHeat(c, q, v);
  const double DH = dhSrc(c, b.iCurBC);
  const bool ownP = isOwn(c, ix, iy, iz);
  const bool ownN = its != 0 && isOwn(c, nx, ny, nz);
  if (ownP) {
    const double tsN = its != 0 ? field(c, its)(nx, ny, nz) : 0.0;
    const double Q = h.Q * A;
    if (v.kind == BC_FIXVAL) {
      if (k.BCFluxEvalMode)
        k.Rp[q.p] += (v.Val - v.phiP) * 1e20;
      else
        stkBCApplyToSide(k, q, false, 1e20, v.Val, 0);
    } else if (v.kind == BC_FIXFLUX) {
      if (k.BCFluxEvalMode)
        k.Rp[q.p] += A * v.Val;
      else
        stkBCApplyToSide(k, q, true, 0, 0, (v.Val - h.Hm) * A + Q);
    } else {
      const double K = v.kind == BC_MASSONLY ? h.cm * A : (h.cm + v.Coef) * A;
      if (k.BCFluxEvalMode)
        k.Rp[q.p] += K * (tsN - v.phiP) + Q;
      else
        stkBCApplyToSide(k, q, false, K, tsN, Q);
    }
  }
  if (k.BCFluxEvalMode || !ownN) return;
  // The structure side of a FIXVAL or FIXSOURCE source exchanges nothing through the face.
  if (v.kind == BC_FIXVAL || v.kind == BC_FIXFLUX) return;
  const double coef = v.kind == BC_MASSONLY ? 0.0 : v.Coef;
  stkSrcStructExchange(c, nx, ny, nz, v.phiP, A, b.MassBC != 0 ? h.cp : 0.0, v.m, coef, DH);
}

void stkSrcSpeciesSums(const StkBCKit& k, const StkSpeciesKit& sk, const float* RhoG,
                       std::int32_t s, double DHs, const BcPos& at) {
  const Idx p = at.cv.p;
  const StkBCValues v = stkBCValuesAt(k, p);
  const double phis = v.phiP, m = v.m, mp = v.mp, Val = v.Val;
  double q;
  switch (v.kind) {
    case BC_BYMASS:
      q = (Val * m / rhoAt(RhoG, p) - phis) * mp + m * phis;
      break;
    case BC_FIXVAL:
      q = 0;
      break;
    case BC_FIXFLUX:
      q = Val;
      break;
    case BC_MASSONLY:
      q = (Val - phis) * mp + m * phis;
      break;
    default:
      q = (Val - phis) * (v.Coef + mp) + m * phis;
      break;
  }
  stkAddSpeciesHeat(sk, p, s, q, DHs);
}

void stkSrcCheckInterfaceSpecies(HcContext& c) {
  const AcCase& s = c.cas;
  if (!stkBCSpeciesTracking(c) || s.PhiIdx.ITG == 0) return;
  const i32 n = std::min(s.Main.NoSource, s.VSource.size());
  for (i32 i = 1; i <= n; ++i) {
    const TSourceEntry& e = s.VSource(i);
    if (e.IPHI != s.PhiIdx.ITG || e.IPATCH < 1 || e.IPATCH > s.Patches.size()) continue;
    if (s.Patches(e.IPATCH).Type != cf::kObjFSFace) continue;
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgInterfaceSpecies))),
            ft::trimr(s.Patches(e.IPATCH).Name), " ");
  }
  acCheckErrors(c);
}

void stkApplySources(HcContext& c) {
  StkBCState& b = c.stkBC;
  const AcCase& s = c.cas;
  const AcPhiIndex& x = s.PhiIdx;
  b.BCFluxEvalMode = false;
  b.BCApplyingBC = false;
  if (c.solve.iCurPHI != 0) stkBCSetCurrent(c, c.solve.iCurPHI);
  stkBCSelectPhi(c, 1, 0);
  const i32 iphi = b.iCurPhi;
  const TPhiInfo* rec = b.CurPhiRec;
  const bool isTG = isIndex(iphi, x.ITG);
  const bool tracking = isTG && stkBCSpeciesTracking(c);
  const i32 n = std::min(s.Main.NoSource, s.VSource.size());
  for (i32 src = 1; src <= n && iphi != 0; ++src) {
    const TSourceEntry& e = s.VSource(src);
    if (e.IPHI != iphi) continue;
    const i32 zone = e.IPATCH;
    if (zone < 0 || zone > s.Patches.size()) continue;
    if (zone != 0) {
      const TPatch& p = s.Patches(zone);
      if (p.Type == 7 || p.Type == 4 || p.active != 1) continue;
    }
    b.iCurBC = src;
    b.iCurPatch = zone;
    const bool convected = rec != nullptr && rec->LConv;
    b.MassBC = isIndex(iphi, x.IPF) || !convected ? 0 : acFindSource(s, zone, x.IPF);
    b.VOFBC = x.IVOF != 0 ? acFindSource(s, zone, x.IVOF) : 0;
    if (b.MassBC != 0) {
      stkSourceEvalVariants(c, b.MassBC);
      const StkBCKit pf = stkBCPressKit(c);
      stkVisitPatchCVs(c, b.MassBC, [&](const BcPos& at, i32) { stkBCMassFlowCB(c, pf, at); });
    }
    // The kernel cb(c, k, at, M) at each CV of the zone with its measure, the record's kit
    // built once its variants are evaluated.
    const auto measure = [&](auto&& cb) {
      const StkBCKit k = stkBCKit(c);
      stkForEachPatchCVValue(c, src, [&](const BcPos& at, i32, double M) { cb(c, k, at, M); });
    };
    if (tracking && isInterfaceZone(c, zone)) {
      // The species would carry no heat through the interface: refused, not dropped.
      acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgInterfaceSpecies))),
              ft::trimr(s.Patches(zone).Name), " ");
      continue;
    }
    if (tracking) {
      speciesSums(c, src);
      stkSourceEvalVariants(c, src);
      const StkSpeciesKit sk = stkSpeciesKit(c.marr.s, c.cas);
      measure([&](HcContext& cc, const StkBCKit& k, const BcPos& at, double M) {
        stkSrcTempSpeciesCB(cc, k, sk, at, M);
      });
      continue;
    }
    stkSourceEvalVariants(c, src);
    if (isIndex(iphi, x.IPF)) {
      measure(stkSrcPressCorrCB);
    } else if (isIndex(iphi, x.IVOF)) {
      measure(stkSrcVOFCB);
    } else if (isTG && isInterfaceZone(c, zone)) {
      const StkBCKit k = stkBCKit(c);
      stkForEachPatchCVValue2(c, [&](const BcPos& at, double A, i32 dix, i32 diy, i32 diz) {
        stkSrcTempInterfaceCB(c, k, at, A, dix, diy, diz);
      });
    } else if (isTG) {
      measure(stkSrcTempCB);
    } else {
      measure([](HcContext&, const StkBCKit& k, const BcPos& at, double M) {
        stkSrcGeneralCB(k, at, M);
      });
    }
  }
  b.iCurPatch = 0;
  b.iCurBC = 0;
  b.MassBC = b.VOFBC = 0;
  stkApplyModelTerms(c);
  acCheckErrors(c);
}

void stkApplyModelTerms(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcModel& md = c.model;
  StkModelTerms& k = *c.stkSrc.terms;
  const i32 iphi = c.solve.iCurPHI;
  const bool porous = c.cas.Main.NoFSModel > 0;
  const bool vofChange = x.IVOF != 0 && md.IsVOFMassTransf;
  for (AcModelHooks* m : acModelsWith(c, AcHook::omAddSourcesSt)) m->omAddSourcesSt(c);
  bool other = false;
  if (isIndex(iphi, x.IPF)) {
    if (porous) k.stkPressPorousSource(c);
    if (vofChange) acModelFor(c, AcHook::stkVOFMassTransfPF).stkVOFMassTransfPF(c);
  } else if (isIndex(iphi, x.IWDIS)) {
    acModelFor(c, AcHook::stkAddWDISSource).stkAddWDISSource(c);
  } else if (isIndex(iphi, x.IUGX)) {
    momentumTerms(c, 0, porous);
  } else if (isIndex(iphi, x.IUGY)) {
    momentumTerms(c, 1, porous);
  } else if (isIndex(iphi, x.IUGZ)) {
    momentumTerms(c, 2, porous);
  } else if (isIndex(iphi, x.ITG)) {
    k.stkEnergySources(c);
    if (porous) k.stkPorousTGTS(c);
    // The structure's conductivities are ready: the diffusion coefficients of TG include
    // those of TS (stkCalcDiffCoef).
    if (x.ITS != 0) {
      if (c.fields.IsCoupledSolveTGS)
        k.stkCoupledInterfaceTGTS(c);
      else
        k.stkInterfaceTGTS(c);
    }
    if (vofChange) acModelFor(c, AcHook::stkVOFMassTransfTG).stkVOFMassTransfTG(c);
  } else if (isIndex(iphi, x.IHG)) {
    k.stkEnergySources(c);
  } else if (isIndex(iphi, x.IVOF)) {
    if (md.IsVOFMassTransf) acModelFor(c, AcHook::stkVOFMassTransfVOF).stkVOFMassTransfVOF(c);
  } else if (const i32 n = speciesNumber(md, iphi); n != 0) {
    if (porous) k.stkPorousConcSource(c, n);
    if (md.IsSrcConc_TERMO || md.IsSrcConc_BARO) k.stkThermoBaroDiff(c, n);
  } else {
    other = true;
  }
  for (AcModelHooks* m : acModelsWith(c, AcHook::acTurbModelSources)) m->acTurbModelSources(c);
  const i32 kind = stkPhaseOf(c.solve.CurPHI->Phase).mode;
  if (other && porous && (kind == 1 || kind == 2)) k.stkAddPorousModelSources(c);
}

void StkModelTerms::stkEnergySources(HcContext& c) {
  hc::stkEnergySources(c);
}

void StkModelTerms::stkPressPorousSource(HcContext& c) {
  hc::stkPressPorousSource(c);
}

void StkModelTerms::stkPorousTGTS(HcContext& c) {
  hc::stkPorousTGTS(c);
}

void StkModelTerms::stkPorousConcSource(HcContext& c, std::int32_t species) {
  hc::stkPorousConcSource(c, species);
}

void StkModelTerms::stkAddPorousModelSources(HcContext& c) {
  hc::stkAddPorousModelSources(c);
}

void StkModelTerms::stkInterfaceTGTS(HcContext& c) {
  hc::stkInterfaceTGTS(c);
}

void StkModelTerms::stkCoupledInterfaceTGTS(HcContext& c) {
  hc::stkCoupledInterfaceTGTS(c);
}

void StkModelTerms::stkThermoBaroDiff(HcContext& c, std::int32_t species) {
  hc::stkThermoBaroDiff(c, species);
}

StkModelTerms& stkSolverModelTerms() {
  static StkModelTerms terms;
  return terms;
}

}  // namespace hc
