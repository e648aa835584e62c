#include "core/equation/uskSrc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acSources.h"
#include "core/case/acVariant.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskMomSrc.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskWork.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgByMassNotAllowed = 118;
constexpr int kMsgVOFKind = 150;
// The coefficient that holds a cell at a value: 1e20 in single precision.
constexpr double kHold = static_cast<double>(1.0e20f);

bool isIndex(i32 i, i32 idx) {
  return idx != 0 && i == idx;
}

double phiAt(const HcContext& c, i32 cell) {
  return c.fields.usF8(cell, c.usrc.iphi);
}

// What an applier starts from at the current cell: the kind, Value (the marker gives the
// cell's value), Coef, the paired mass rate a and its inflowing part ap, the cell value.
struct SrcValues {
  StkBCKind kind = StkBCKind::BC_LINEAR;
  double Value = 0, Coef = 0, a = 0, ap = 0, phi = 0;
};

SrcValues valuesAt(const HcContext& c) {
  const UskSrcState& s = c.usrc;
  const AcUskModelArrays& m = c.marr.u;
  SrcValues v;
  v.phi = phiAt(c, s.cell);
  v.Value =
      s.IsConstValue ? double{s.ConstValue} : double{m.clAUX(s.cell, auxColumn(AuxCol::BCValue))};
  v.Coef = s.IsConstCoef ? double{s.ConstCoef} : double{m.clAUX(s.cell, auxColumn(AuxCol::BCCoef))};
  if (stkBCIsSame(v.Value)) v.Value = v.phi;
  v.kind = stkBCKindOf(v.Coef);
  if (s.pairPF != 0) v.a = m.clAUX(s.cell, auxColumn(AuxCol::BCMassFlux));
  v.ap = v.a > 0 ? v.a : 0.0;  // NaN counts as 0
  return v;
}

// The residual-only form of a term: the whole source at the current field into Rp.
void residualOnly(HcContext& c, const SrcValues& v, double Sp, double w) {
  UskSrcState& s = c.usrc;
  double add = 0;
  if (v.kind == StkBCKind::BC_FIXVAL) {
    add = (v.Value - v.phi) * kHold;
  } else if (v.kind == StkBCKind::BC_FIXFLUX) {
    add = w * v.Value;
  } else {
    const double phi4 = static_cast<float>(v.phi);
    add = (v.Value - phi4) * Sp + v.a * w * phi4;
  }
  s.sys.Rp(s.cell) += add;
}

// The linear term Sp·(Value − φ) of a general, -3 or -6 source, or the held cell of -1, or the
// explicit source of -2; heat is the capacity the inflowing mass carries (1 but for TG), Su0 an
// explicit part added to the implicit kinds.
void applyKind(HcContext& c, SrcValues v, double w, double heat, double Su0) {
  if (v.kind == StkBCKind::BC_BYMASS) {
    const float* rho = c.marr.u.RhoG.allocated() ? &c.marr.u.RhoG(c.usrc.cell) : nullptr;
    v.Value = v.Value * v.a / (rho != nullptr ? double{*rho} : 1.0);
    v.kind = StkBCKind::BC_MASSONLY;
  }
  double Sp = 0;
  if (v.kind == StkBCKind::BC_FIXVAL) {
    Sp = kHold;
  } else if (v.kind == StkBCKind::BC_FIXFLUX) {
    if (c.usrc.ResidualOnly) {
      residualOnly(c, v, 0, w);
    } else {
      uskAddCellSource(c, true, 0, 0, (v.Value - heat * v.a * v.phi) * w + Su0);
    }
    return;
  } else if (v.kind == StkBCKind::BC_MASSONLY) {
    Sp = heat * v.ap * w;
  } else {
    Sp = (v.Coef + heat * v.ap) * w;
  }
  if (c.usrc.ResidualOnly) {
    residualOnly(c, v, Sp, w);
    return;
  }
  if (Sp < 0) {
    // A negative coefficient would take from the diagonal: its size goes to the diagonal and
    // nothing to the right-hand side.
    uskAddCellSource(c, false, -Sp, v.phi, Su0);
    return;
  }
  uskAddCellSource(c, false, Sp, v.Value, Su0);
}

std::string name16(const HcContext& c) {
  std::string n = c.usrc.rec != nullptr ? c.usrc.rec->Name : std::string();
  n.resize(16, ' ');
  return n;
}

double firstDH(const HcContext& c) {
  const i32 e = c.usrc.entry;
  if (e < 1 || e > c.cas.DH_SRC.size()) return 0.0;
  return c.cas.DH_SRC(e)[0];
}

}  // namespace

void uskSetSourcePHI(HcContext& c, int mode, i32 iphi) {
  if (mode == 1 || iphi == 0) return;
  UskSrcState& s = c.usrc;
  UskWorkArrays& w = c.uskWork;
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  s.iphi = iphi;
  s.rec = &p;
  s.isVel = c.cas.PhiIdx.isVelocity(iphi, s.vel);
  uskSetPhaseCellList(c.ugrid, p.Phase);
  uskSetPhaseFaceList(c.ugrid, p.Phase);
  const UskPhaseOf ph = uskPhaseOf(p.Phase);
  s.PhaseMode = ph.PhaseMode;
  // Phases 1 and 6 keep the set in force, the flow set before any other.
  if (ph.set != 0 || w.clRpCur.empty()) uskSetPhaseArrays(c, w, c.ules, ph.set != 0 ? ph.set : 3);
  s.sys = uskSystemOf(w, c.ugrid.grid.IpCVF, c.res);
  for (std::size_t d = 0; d < 3; ++d) {
    s.SourceMINUS[d] = uskView(w.clSourceMINUS[d]);
    s.ForceMINUS[d] = uskView(w.clForceMINUS[d]);
    s.ForcePLUS[d] = uskView(w.clForcePLUS[d]);
  }
}

double uskPhaseFactor(const HcContext& c) {
  const UskSrcState& s = c.usrc;
  if (s.PhaseMode == 0 || !c.marr.u.Porous.allocated()) return 1.0;
  const double por = c.marr.u.Porous(s.cell);
  if (s.PhaseMode == 1) return por;
  const double w = 1.0 - por;
  return w >= 0 ? w : 0.0;  // a negative or NaN solid fraction weighs nothing
}

void uskCacheSourceValue(HcContext& c, const TSourceEntry& e) {
  uskForEachSourceCell(c, [&](double) {
    c.marr.u.clAUX(c.usrc.cell, auxColumn(AuxCol::BCValue)) =
        acGetVariantValue(c, e.Value, c.usrc.cell);
  });
}

void uskCacheSourceCoef(HcContext& c, const TSourceEntry& e) {
  uskForEachSourceCell(c, [&](double) {
    c.marr.u.clAUX(c.usrc.cell, auxColumn(AuxCol::BCCoef)) =
        acGetVariantValue(c, e.Coef, c.usrc.cell);
  });
}

void uskPrepSourceVariants(HcContext& c, const TSourceEntry& e) {
  UskSrcState& s = c.usrc;
  acGetVariantConst(e.Value, s.ConstValue, s.IsConstValue);
  acGetVariantConst(e.Coef, s.ConstCoef, s.IsConstCoef);
  if (!s.IsConstValue) uskCacheSourceValue(c, e);
  if (!s.IsConstCoef) uskCacheSourceCoef(c, e);
}

void uskSrcGeneral(HcContext& c, double w) {
  applyKind(c, valuesAt(c), w, 1.0, 0.0);
}

void uskSrcTemp(HcContext& c, double w) {
  const SrcValues v = valuesAt(c);
  if (v.kind == StkBCKind::BC_BYMASS) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
    return;
  }
  const AcUskModelArrays& m = c.marr.u;
  const double cp = m.CpG.allocated() ? double{m.CpG(c.usrc.cell)} : 1.0;
  applyKind(c, v, w, cp, firstDH(c) * v.ap * w);
}

void uskSrcVOF(HcContext& c, double w) {
  const SrcValues v = valuesAt(c);
  if (v.kind != StkBCKind::BC_MASSONLY) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
    return;
  }
  const double u = std::clamp(v.a > 0 ? v.Value : v.phi, 0.0, 1.0);
  const double add = v.a / (u * c.model.DensFLU + (1 - u) * c.model.DensGAS) * w * u;
  UskSrcState& s = c.usrc;
  s.sys.Rp(s.cell) += add;
  if (!s.ResidualOnly) c.res.CurRefTotRes += std::abs(add);
}

void uskAddSources(HcContext& c) {
  UskSrcState& s = c.usrc;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  s.ResidualOnly = s.BoundaryMode = s.ForceSplit = false;
  uskSetSourcePHI(c, 0, c.solve.iCurPHI);
  const i32 iphi = s.iphi;
  const bool isTG = isIndex(iphi, x.ITG);
  const i32 n = std::min(cas.Main.NoSource, cas.VSource.size());
  for (i32 src = 1; src <= n && iphi != 0; ++src) {
    const TSourceEntry& e = cas.VSource(src);
    if (e.IPHI != iphi) continue;
    const i32 zone = e.IPATCH;
    if (zone < 0 || zone > cas.Patches.size()) continue;
    s.zoneFS = false;
    if (zone != 0) {
      const TPatch& p = cas.Patches(zone);
      if (p.Type == 7 || p.Type == 4 || p.active != 1) continue;
      s.zoneFS = p.Type == 5;
    }
    s.entry = src;
    s.zone = zone;
    const bool convected = s.rec != nullptr && s.rec->LConv;
    s.pairPF = isIndex(iphi, x.IPF) || !convected ? 0 : acFindSource(cas, zone, x.IPF);
    // The steps of the mass sources, the species and the flow-structure faces to come.
    if (s.pairPF != 0) acStopNotAvailable(c, "uskPFMassRate", "");
    if (isTG && c.model.IsConc && c.model.ConcCount > 0)
      acStopNotAvailable(c, "uskSrcTempConc", "");
    if (isTG && s.zoneFS && x.ITS != 0) acStopNotAvailable(c, "uskSrcTemp", "TS");
    uskPrepSourceVariants(c, e);
    if (isIndex(iphi, x.IPF)) {
      uskForEachSourceCell(c, [&](double w) { uskAddSourcePF(c, w); });
    } else if (isIndex(iphi, x.IVOF)) {
      uskForEachSourceCell(c, [&](double w) { uskSrcVOF(c, w); });
    } else if (isTG) {
      uskForEachSourceCell(c, [&](double w) { uskSrcTemp(c, w); });
    } else {
      uskForEachSourceCell(c, [&](double w) { uskSrcGeneral(c, w); });
    }
  }
  s.entry = s.zone = s.pairPF = 0;
  uskAddModelSources(c);
  acCheckErrors(c);
}

void uskAddModelSources(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const UskSrcState& s = c.usrc;
  const i32 iphi = s.iphi;
  if (s.isVel) {
    uskMomentumSources(c, ax(s.vel) + 1);
    uskContactFaceFriction(c);
  } else if (isIndex(iphi, x.IWDIS)) {
    acStopNotAvailable(c, "uskWallDistSource", "");
  } else if (isIndex(iphi, x.ITG) && x.ITS != 0) {
    acStopNotAvailable(c, "uskExchangeTGTS", "");
  }
}

}  // namespace hc
