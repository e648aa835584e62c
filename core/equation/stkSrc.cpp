/*
 * Adds the sources of the variable being solved for to its linear system. stkApplySources selects
 * the variable, walks the source records in table order and sets the per-source state in c.stkBC
 * (record, zone, mass and VOF partner records); the kits and kernels read that state, so it has to
 * be in place before a kit is built. applySource evaluates the zone's mass source first, then the
 * species sums where they are needed, then the record itself, and runs one kernel over the CVs of
 * the zone. BCFluxEvalMode tells the kernels that only Rp is wanted. After the records,
 * stkApplyModelTerms picks one row of model terms and ends with the registered term models.
 */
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
#include "core/equation/stkLdis.h"
#include "core/equation/stkMomSrc.h"
#include "core/equation/stkPorousSrc.h"
#include "core/equation/stkThermoDiff.h"
#include "ftools/atString.h"

namespace hc {

// RpS of structure CV (ix, iy, iz) += (TG(P) - TS) x (c m- + Coef) x A - DH m- A, m- the
// outflowing part of the mass-source density m.
static void stkSrcStructExchange(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                                 double tgP, double A, double cp, double m, double Coef, double DH);

// This declaration gives the function internal linkage; the definition further down keeps it
// although it does not repeat the keyword.
static StkSrcTempKit stkSrcTempKit(HcContext& c, const StkBCKit& k, const StkSpeciesKit* species);

using enum StkBCKind;

namespace {

// The species number (the digit of its name) of a concentration variable, 0 for any other.
i32 speciesNumber(const AcModel& m, i32 iphi) {
  if (!m.IsConc) return 0;
  // ConcPhi holds variable indices and ConcNo the matching species numbers, which need not equal
  // the position: with ConcPhi {12, 13} and ConcNo {1, 3}, variable 13 gives 3. A result of 0
  // means "not a species", which stkModelRowOf relies on.
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi)
      return m.ConcNo[static_cast<std::size_t>(k)];
  return 0;
}

// Runs the momentum terms of one velocity component; axis is 0, 1 or 2 for X, Y, Z and indexes
// both tables unchecked. The porous resistance has no axis of its own and takes the component from
// the context.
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
// A null density array counts as density 1, so a by-mass value is then divided by 1.
double rhoAt(const float* RhoG, Idx p) {
  return RhoG != nullptr ? double{RhoG[p]} : 1.0;
}

// The coefficient in column col (from 1) of a record's DH_SRC row. A record number outside the
// table or a column outside 1 to 8 gives 0 instead of an access out of bounds, so a ninth species
// adds no DH heat.
double dhSrc(const HcContext& c, i32 src, i32 col = 1) {
  if (src < 1 || src > c.cas.DH_SRC.size() || col < 1 || col > 8) return 0.0;
  return c.cas.DH_SRC(src)[static_cast<std::size_t>(col - 1)];
}

// The name of the current variable as a field of exactly 16 characters for the error text: padded
// with blanks, cut if longer, all blank without a variable record.
std::string name16(const HcContext& c) {
  std::string n = c.stkBC.CurPhiRec ? c.stkBC.CurPhiRec->Name : std::string();
  n.resize(16, ' ');
  return n;
}

// The specific heat of the single fluid at CV q (1 without CpG).
double fluidCp(const StkSrcTempKit& k, const CvPos& q) {
  return k.CpG != nullptr ? double{k.CpG[q.p]} : 1.0;
}

// The heat the single fluid's mass source carries into CV q per unit measure (the zone has a
// mass source): c x m+, H x m and the DH term.
StkHeatFlow fluidHeat(const StkSrcTempKit& k, const CvPos& q, const StkBCValues& v) {
  const double cp = fluidCp(k, q);
  // Without HHG the enthalpy is cp times the CV's own temperature. For an outflow m = -0.2 with cp
  // = 1000 and phiP = 300, cm and Q are 0 and Hm = -60000: the flow takes away the heat of the CV
  // it leaves.
  const double H = k.HHG != nullptr ? double{k.HHG[q.p]} : cp * v.phiP;
  StkHeatFlow h;
  h.cm = cp * v.mp;
  h.Hm = H * v.m;
  h.Q = k.DH * v.mp;
  return h;
}

// The heat of the kit's flow at CV q: the species sums, the single fluid's, or none without a
// mass source.
StkHeatFlow flowHeat(const StkSrcTempKit& k, const CvPos& q, const StkBCValues& v) {
  if (k.species != nullptr) return stkSpeciesHeatAt(*k.species, q.p);
  if (!k.flowHeat) return {};
  return fluidHeat(k, q, v);
}

// The temperature source at CV q of measure M: the general source term with the heat of the
// flow (acSourceTerm).
void tempSource(HcContext& c, const StkSrcTempKit& tk, const CvPos& q, double M) {
  const StkBCKit& k = tk.eq;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  // The order of the tests matters: BYMASS is refused before anything is added, and FIXVAL leaves
  // before the flow heat is computed, since an imposed value takes no heat from the mass source.
  if (v.kind == BC_BYMASS) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
    return;
  }
  if (v.kind == BC_FIXVAL) {
    if (k.BCFluxEvalMode)
      k.Rp[q.p] += (v.Val - v.phiP) * 1e20;
    else
      stkBCApplyToSide(k, q, acSourceTerm(v, StkHeatFlow{}, M, 1e20));
    return;
  }
  if (tk.vofMassOnly && v.kind == BC_MASSONLY) {
    // The free surface's temperature term of a MASSONLY source is still to come.
    acStopNotAvailable(c, "stkVOFTempSrcMassOnly", "");
    return;
  }
  const StkHeatFlow h = flowHeat(tk, q, v);
  if (!k.BCFluxEvalMode) {
    stkBCApplyToSide(k, q, acSourceTerm(v, h, M, 1e20));
  } else if (v.kind == BC_FIXFLUX) {
    k.Rp[q.p] += M * v.Val;
  } else {
    // The source evaluated at the present temperature. With cm = 2, Coef = 3, M = 0.5, Val = 310,
    // phiP = 300, Hm = 100 and Q = 0, K is 2.5 and Rp gains 25 + 50 = 75. A mass-only source
    // leaves Coef out of K.
    const double K = v.kind == BC_MASSONLY ? h.cm * M : (h.cm + v.Coef) * M;
    k.Rp[q.p] += K * (v.Val - v.phiP) + h.Hm * M + h.Q * M;
  }
}

// Whether a CV is one this process calculates (not a halo CV of a sub-domain link, which the
// neighbour calculates and gives its terms).
bool isOwn(const HcContext& c, i32 ix, i32 iy, i32 iz) {
  const StkGridState& s = c.stk;
  const i32 at[3] = {ix, iy, iz};
  // ISF and ISL are both inclusive, and being outside the range on a single axis is enough to make
  // the CV a foreign one.
  for (std::size_t d = 0; d < 3; ++d)
    if (at[d] < s.R[d].ISF || at[d] > s.R[d].ISL) return false;
  return true;
}

bool isInterfaceZone(const HcContext& c, i32 zone) {
  // Zone 0 is the whole sub-domain and has no patch record, so it must be ruled out before Patches
  // is indexed.
  return zone != 0 && c.cas.Patches(zone).Type == cf::kObjFSFace;
}

// The sources of the current variable's species on the zone summed into stAUX SpeciesCQ, SpeciesHQ,
// SpeciesDQ.
void speciesSums(HcContext& c, i32 tgSrc) {
  // Makes each species the current variable in turn, because the variant evaluation and the kit
  // work on the current variable, and switches back to the temperature variable after each one.
  // Without that switch the caller would build its kit on a species. The zone stays that of the
  // temperature source, and a species without a source there adds nothing.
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
    // The DH coefficient comes from the temperature record, in the column of the species' position
    // s, not from the species' own source record.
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
  // Only a by-mass value needs the density; the other kinds pass 1 so that the array is not read
  // for them.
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

StkSrcTempKit stkSrcTempKit(HcContext& c, const StkBCKit& k, const StkSpeciesKit* species) {
  const StkBCState& b = c.stkBC;
  const AcPhiIndex& x = c.cas.PhiIdx;
  StkSrcTempKit t;
  t.eq = k;
  t.species = species;
  // Both flags need the zone's mass record, so b.MassBC and b.iCurBC must belong to this record
  // when the kit is built. With species tracking both stay false, since the species sums then
  // carry the heat.
  t.vofMassOnly = species == nullptr && x.IVOF != 0 && b.MassBC != 0;
  t.flowHeat = species == nullptr && b.MassBC != 0;
  t.CpG = raw(c.marr.s.CpG);
  t.HHG = raw(c.marr.s.HHG);
  t.DH = dhSrc(c, b.iCurBC);
  // Without a structure temperature TS.data stays null, which is what stkSrcTempInterfaceCB tests
  // before it touches the structure side.
  if (x.ITS != 0) t.TS = field(c, x.ITS);
  return t;
}

void stkSrcTempCB(HcContext& c, const StkSrcTempKit& k, const BcPos& at, double M) {
  tempSource(c, k, at.cv, M);
}

// Does the same as stkSrcTempCB; the difference lies in the kit, whose non-null species pointer
// makes flowHeat return the species sums.
void stkSrcTempSpeciesCB(HcContext& c, const StkSrcTempKit& k, const BcPos& at, double M) {
  tempSource(c, k, at.cv, M);
}

void stkSrcPressCorrCB(HcContext& c, const StkPressKit& k, const BcPos& at, double M) {
  const CvPos& q = at.cv;
  const StkBCValues v = stkBCValuesAt(k.eq, q.p);
  const AcPressTerm t = acPressTerm(v, M);
  // This comes before the early return below, so the flag is cleared in the residual-only mode
  // too. One CV with a kind other than FIXMASS is enough to end the free pressure level.
  if (v.kind != BC_FIXMASS) c.loop.sweep.IsPLevelFree = false;
  if (k.eq.BCFluxEvalMode) {
    k.eq.Rp[q.p] += t.DMASS;
    return;
  }
  // With the free surface the equation balances volume, so the term is given a density to convert
  // with; otherwise it stays a mass term and the factor is 1.
  stkAddPressTerm(k, q.p, t, k.gala ? stkPressDensity(c, k, q, t.DMASS, true) : 1.0);
}

void stkSrcVOFCB(HcContext& c, const StkBCKit& e, const BcPos& at, double M) {
  const CvPos& q = at.cv;
  const StkBCValues v = stkBCValuesAt(e, q.p);
  if (v.kind != BC_MASSONLY) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
    return;
  }
  // An inflow brings the volume fraction given by the source, an outflow takes that of the CV
  // itself; either is clipped before it is used for the density.
  const double alpha = acClipVOF(v.m > 0 ? v.Val : v.phiP);
  // The mass source turned into a volume flow of the tracked phase. With m = 2, a mixture density
  // of 500, M = 0.5 and alpha = 0.5, W = 2 / 500 x 0.5 x 0.5 = 0.001. It goes into Rp alone,
  // without a coefficient, and its magnitude enters the flux sum only while assembling.
  const double W = v.m / acMixtureDensity(alpha, c.model.DensFLU, c.model.DensGAS) * M * alpha;
  e.Rp[q.p] += W;
  if (!e.BCFluxEvalMode) *e.BCFluxSum += std::abs(W);
}

void stkSrcStructExchange(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                          double tgP, double A, double cp, double m, double Coef, double DH) {
  // Only an outflow from the flow CV counts. With m = -0.02, cp = 1000, Coef = 10, tgP - ts = 100,
  // A = 0.5 and DH = 0, Rp gains 100 x (20 + 10) x 0.5 = 1500. The term is explicit: ts is the
  // present value and no coefficient is changed.
  const double mm = -m > 0 ? -m : 0.0;
  const double ts = field(c, c.cas.PhiIdx.ITS)(ix, iy, iz);
  c.stkWork.S.Rp(ix, iy, iz) += (tgP - ts) * (cp * mm + Coef) * A - DH * mm * A;
}

void stkSrcTempInterfaceCB(HcContext& c, const StkSrcTempKit& tk, const BcPos& at, double A,
                           std::int32_t dix, std::int32_t diy, std::int32_t diz) {
  const StkBCKit& k = tk.eq;
  const CvPos& q = at.cv;
  // The structure CV beyond the face, one offset (dix, diy, diz) away from the flow CV q.
  const i32 nx = q.ix + dix, ny = q.iy + diy, nz = q.iz + diz;
  const StkBCValues v = stkBCValuesAt(k, q.p);
  if (v.kind == BC_BYMASS) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
    return;
  }
  const StkHeatFlow h = flowHeat(tk, q, v);
  const bool exchange = v.kind != BC_FIXVAL && v.kind != BC_FIXFLUX;
  if (isOwn(c, q.ix, q.iy, q.iz)) {
    // The general source with the heat of the flow; a linear or mass-only one exchanges with the
    // structure temperature beyond the face in place of Value.
    StkBCTerm t = acSourceTerm(v, h, A, 1e20);
    const double tsN = tk.TS.data != nullptr ? tk.TS(nx, ny, nz) : 0.0;
    if (exchange) t.Value = tsN;
    if (!k.BCFluxEvalMode)
      stkBCApplyToSide(k, q, t);
    else if (v.kind == BC_FIXVAL)
      k.Rp[q.p] += (v.Val - v.phiP) * 1e20;
    else if (v.kind == BC_FIXFLUX)
      k.Rp[q.p] += A * v.Val;
    else
      k.Rp[q.p] += t.Coef * (tsN - v.phiP) + h.Q * A;
  }
  // The structure side is tested for ownership apart from the flow side: when a sub-domain link
  // runs between the two CVs, each process adds only the half of the CV it calculates. The
  // residual-only mode leaves the structure's Rp alone.
  if (k.BCFluxEvalMode || tk.TS.data == nullptr || !isOwn(c, nx, ny, nz)) return;
  // The structure side of a FIXVAL or FIXSOURCE source exchanges nothing through the face.
  if (!exchange) return;
  const double coef = v.kind == BC_MASSONLY ? 0.0 : v.Coef;
  // Without a mass source the specific heat is passed as 0, so only Coef is left to drive the
  // exchange.
  stkSrcStructExchange(c, nx, ny, nz, v.phiP, A, tk.flowHeat ? fluidCp(tk, q) : 0.0, v.m, coef,
                       tk.DH);
}

void stkSrcSpeciesSums(const StkBCKit& k, const StkSpeciesKit& sk, const float* RhoG,
                       std::int32_t s, double DHs, const BcPos& at) {
  const Idx p = at.cv.p;
  const StkBCValues v = stkBCValuesAt(k, p);
  const double phis = v.phiP, m = v.m, mp = v.mp, Val = v.Val;
  double q;
  switch (v.kind) {
    case BC_BYMASS:
      // The form (value - phis) x m+ + m x phis covers both flow directions. For a mass-only
      // source with Val = 0.3 and phis = 0.1, m = 2 gives 0.4 + 0.2 = 0.6, which is Val x m, and m
      // = -2 gives 0 - 0.2, which is phis x m. By-mass first turns Val into a value through the
      // density.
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
  // Called after the loop and not at the first match, so that every offending patch is reported
  // before the run stops.
  acCheckErrors(c);
}

namespace {

// The source record src on its zone (the per-source context set) with the kernel of its
// variable.
void applySource(HcContext& c, i32 src, StkBCKernel kernel) {
  StkBCState& b = c.stkBC;
  const AcCase& s = c.cas;
  const i32 zone = b.iCurPatch;
  // The mass flux has to be gathered first: evaluating a record's variants replaces the Value and
  // Coef of the one before, so the mass record must be used up before the species sources and then
  // the record itself are evaluated.
  if (b.MassBC != 0) {
    stkSourceEvalVariants(c, b.MassBC);
    const StkBCKit pf = stkBCPressKit(c);
    stkVisitPatchCVs(c, b.MassBC, [&](const BcPos& at, i32) { stkBCMassFlowCB(c, pf, at); });
  }
  // The kernel cb(at, M) at each CV of the zone with its measure.
  const auto measure = [&](auto&& cb) {
    stkForEachPatchCVValue(c, src, [&](const BcPos& at, i32, double M) { cb(at, M); });
  };
  const bool interface = isInterfaceZone(c, zone);
  if (kernel == StkBCKernel::TempSpecies && interface) {
    // The species would carry no heat through the interface: refused, not dropped.
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgInterfaceSpecies))),
            ft::trimr(s.Patches(zone).Name), " ");
    return;
  }
  if (kernel == StkBCKernel::TempSpecies) speciesSums(c, src);
  // Must follow speciesSums, which leaves the variants of the last species evaluated; the kit is
  // then built on the values of this record.
  stkSourceEvalVariants(c, src);
  const StkBCKit k = stkBCKit(c);
  switch (kernel) {
    case StkBCKernel::TempSpecies: {
      const StkSpeciesKit sk = stkSpeciesKit(c.marr.s, c.cas);
      const StkSrcTempKit tk = stkSrcTempKit(c, k, &sk);
      measure([&](const BcPos& at, double M) { stkSrcTempSpeciesCB(c, tk, at, M); });
      return;
    }
    case StkBCKernel::PressCorr: {
      const StkPressKit pk = stkPressKit(c, k, b.VOFBC != 0 ? &s.VSource(b.VOFBC) : nullptr);
      measure([&](const BcPos& at, double M) { stkSrcPressCorrCB(c, pk, at, M); });
      return;
    }
    case StkBCKernel::VOF:
      measure([&](const BcPos& at, double M) { stkSrcVOFCB(c, k, at, M); });
      return;
    case StkBCKernel::Temp: {
      const StkSrcTempKit tk = stkSrcTempKit(c, k, nullptr);
      if (interface) {
        // An interface patch is walked face by face and not CV by CV, because the kernel needs
        // each face's area and the direction to the structure CV.
        stkForEachPatchCVValue2(c, [&](const BcPos& at, double A, i32 dix, i32 diy, i32 diz) {
          stkSrcTempInterfaceCB(c, tk, at, A, dix, diy, diz);
        });
        return;
      }
      measure([&](const BcPos& at, double M) { stkSrcTempCB(c, tk, at, M); });
      return;
    }
    case StkBCKernel::General:
      measure([&](const BcPos& at, double M) { stkSrcGeneralCB(k, at, M); });
      return;
  }
}

}  // namespace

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
  const bool convected = rec != nullptr && rec->LConv;
  const StkBCKernel kernel = stkBCKernelOf(c);
  // The count from the case and the size of the table may differ; the smaller one keeps the loop
  // inside the table.
  const i32 n = std::min(s.Main.NoSource, s.VSource.size());
  for (i32 src = 1; src <= n && iphi != 0; ++src) {
    const TSourceEntry& e = s.VSource(src);
    if (e.IPHI != iphi) continue;
    const i32 zone = e.IPATCH;
    if (zone < 0 || zone > s.Patches.size()) continue;
    if (zone != 0) {
      const TPatch& p = s.Patches(zone);
      if (p.Type == cf::kObjSSFace || p.Type == cf::kObjBS || p.active != 1) continue;
    }
    b.iCurBC = src;
    b.iCurPatch = zone;
    // The record of the zone's mass source, or 0. If a temperature source sits on patch 3 and
    // record 7 is the PF source there, MassBC is 7. The pressure correction itself and variables
    // without convection take no partner, so no mass flux is evaluated for them.
    b.MassBC = acIsIndex(iphi, x.IPF) || !convected ? 0 : acFindSource(s, zone, x.IPF);
    b.VOFBC = x.IVOF != 0 ? acFindSource(s, zone, x.IVOF) : 0;
    applySource(c, src, kernel);
  }
  // The per-source state is cleared before the model terms run, so that they do not see the zone
  // or partner records of the last source.
  b.iCurPatch = 0;
  b.iCurBC = 0;
  b.MassBC = b.VOFBC = 0;
  stkApplyModelTerms(c);
  acCheckErrors(c);
}

StkModelRow stkModelRowOf(const AcPhiIndex& x, const AcModel& md, std::int32_t iphi) {
  if (acIsIndex(iphi, x.IPF)) return StkModelRow::PF;
  if (acIsIndex(iphi, x.IWDIS)) return StkModelRow::WDIS;
  if (acIsIndex(iphi, x.IUGX)) return StkModelRow::UGX;
  if (acIsIndex(iphi, x.IUGY)) return StkModelRow::UGY;
  if (acIsIndex(iphi, x.IUGZ)) return StkModelRow::UGZ;
  if (acIsIndex(iphi, x.ITG)) return StkModelRow::TG;
  if (acIsIndex(iphi, x.IHG)) return StkModelRow::HG;
  if (acIsIndex(iphi, x.IVOF)) return StkModelRow::VOF;
  if (speciesNumber(md, iphi) != 0) return StkModelRow::Species;
  return StkModelRow::Other;
}

namespace {

template <class T>
StkArray3<const T> constView(const cf::Array3<T>& a) {
  // An unallocated array becomes a view without data, not one with meaningless bounds.
  if (a.empty()) return {};
  return {a.span().data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.hi(0), a.hi(1), a.hi(2)}, 1};
}

// The term models (core/case/acModels.h) that add to the current variable, in the order of
// registration, into the system of its phase (c.les), with the variable's values, the volumes
// and the flag words of the CVs.
void stkAddTermModels(HcContext& c) {
  const i32 iphi = c.solve.iCurPHI;
  // Passed as a callable, so the views are built only if acAddTerms asks for them.
  const auto inputs = [&] {
    const StkArray3<double> f = c.fields.F8.view().column(iphi);
    return StkTermInputs{
        iphi, {f.data, f.lo, f.hi, 1}, constView(c.stk.volume), constView(c.stk.mapcv)};
  };
  acAddTerms(c.models, iphi, inputs, stkSystemOf(c.les, c.res));
}

}  // namespace

void stkApplyModelTerms(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcModel& md = c.model;
  StkModelTerms& k = *c.stkSrc.terms;
  const i32 iphi = c.solve.iCurPHI;
  const bool porous = c.cas.Main.NoFSModel > 0;
  const StkModelRow row = stkModelRowOf(x, md, iphi);
  switch (row) {
    case StkModelRow::PF:
      if (porous) k.stkPressPorousSource(c);
      break;
    case StkModelRow::WDIS:
      stkSetWDISSources(c);
      break;
    case StkModelRow::UGX:
    case StkModelRow::UGY:
    case StkModelRow::UGZ:
      // Relies on UGX, UGY and UGZ following each other in StkModelRow: the differences 0, 1 and 2
      // are the axis that momentumTerms indexes with. Keep them adjacent when adding a row.
      momentumTerms(c, static_cast<int>(row) - static_cast<int>(StkModelRow::UGX), porous);
      break;
    case StkModelRow::TG:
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
      break;
    case StkModelRow::HG:
      k.stkEnergySources(c);
      break;
    case StkModelRow::VOF:
      break;
    case StkModelRow::Species: {
      // The species number, not its position in the list, is what the species routines are given.
      const i32 n = speciesNumber(md, iphi);
      if (porous) k.stkPorousConcSource(c, n);
      if (md.IsSrcConc_TERMO || md.IsSrcConc_BARO) k.stkThermoBaroDiff(c, n);
      break;
    }
    case StkModelRow::Other:
      break;
  }
  const AcPhaseMode kind = stkPhaseOf(c.solve.CurPHI->Phase).mode;
  // The generic porous term is for variables that belong to one phase; one defined over all CVs is
  // left out, as are the variables that have a row of their own.
  if (row == StkModelRow::Other && porous && kind != AcPhaseMode::All)
    k.stkAddPorousModelSources(c);
  stkAddTermModels(c);
}

void StkModelTerms::stkEnergySources(HcContext& c) {
  // The hc:: qualifier is essential here and in the methods below: inside the class the bare name
  // finds the method itself, which would call itself without end.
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

// The default set of model terms: one object, created at the first call and shared by all callers
// for the rest of the run. The caller gets a reference and does not own it.
StkModelTerms& stkSolverModelTerms() {
  static StkModelTerms terms;
  return terms;
}

}  // namespace hc
