#include "core/stkSrc.h"

#include <cstdint>
#include <string_view>

#include "casefile/gridobj.h"
#include "core/acContext.h"
#include "core/acError.h"
#include "core/stkAsm.h"
#include "core/stkMomSrc.h"

namespace hc {

namespace {

using i32 = std::int32_t;

bool isIndex(i32 iphi, i32 idx) {
  return idx != 0 && iphi == idx;
}

// A term of another module: runs it when bound; an empty call stops the run (Solver 420) when
// the case needs the term, and does nothing otherwise.
template <class F, class... A>
void term(HcContext& c, const F& f, std::string_view name, bool needed, A... a) {
  if (f) {
    f(c, a...);
  } else if (needed) {
    acStopNotAvailable(c, name, "");
  }
}

// Whether the energy sources add anything: pressure work, viscous dissipation, and for TG (no
// HG in the case) the periodic temperature drive.
bool energyNeeded(const HcContext& c, bool isTG) {
  const AcIntSources& s = c.cas.Src;
  if ((s.IsSrcTG_PF && c.cas.PhiIdx.IPF != 0) || s.IsSrcTG_NU) return true;
  return isTG && c.cas.PhiIdx.IHG == 0 && (s.DEV_TG_MODE == 1 || s.DEV_TG_MODE == 2);
}

// Whether the case has a flow-structure patch (kind 5) in this process's sub-domain.
bool hasInterfacePatch(const HcContext& c) {
  for (const TPatch& p : c.cas.Patches.e)
    if (p.active == 1 && p.Type == cf::kObjFSFace) return true;
  return false;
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

void stkApplySources(HcContext& c) {
  stkApplyModelTerms(c);
  acCheckErrors(c);
}

void stkApplyModelTerms(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcModel& md = c.model;
  const StkSrcCalls& k = c.stkSrc.calls;
  const i32 iphi = c.solve.iCurPHI;
  const bool porous = c.cas.Main.NoFSModel > 0;
  const bool vofChange = x.IVOF != 0 && md.IsVOFMassTransf;
  term(c, k.omAddSourcesSt, "omAddSourcesSt", false);
  bool other = false;
  if (isIndex(iphi, x.IPF)) {
    if (porous) term(c, k.stkPressPorousSource, "stkPressPorousSource", true);
    if (vofChange) term(c, k.stkVOFMassTransfPF, "stkVOFMassTransfPF", true);
  } else if (isIndex(iphi, x.IWDIS)) {
    term(c, k.stkAddWDISSource, "stkAddWDISSource", true);
  } else if (isIndex(iphi, x.IUGX)) {
    momentumTerms(c, 0, porous);
  } else if (isIndex(iphi, x.IUGY)) {
    momentumTerms(c, 1, porous);
  } else if (isIndex(iphi, x.IUGZ)) {
    momentumTerms(c, 2, porous);
  } else if (isIndex(iphi, x.ITG)) {
    term(c, k.stkEnergySources, "stkEnergySources", energyNeeded(c, true));
    if (porous) term(c, k.stkPorousTGTS, "stkPorousTGTS", true);
    // The structure's conductivities are ready: the diffusion coefficients of TG include
    // those of TS (stkCalcDiffCoef).
    if (x.ITS != 0) {
      if (c.fields.IsCoupledSolveTGS)
        term(c, k.stkCoupledInterfaceTGTS, "stkCoupledInterfaceTGTS", true);
      else
        term(c, k.stkInterfaceTGTS, "stkInterfaceTGTS", hasInterfacePatch(c));
    }
    if (vofChange) term(c, k.stkVOFMassTransfTG, "stkVOFMassTransfTG", true);
  } else if (isIndex(iphi, x.IHG)) {
    term(c, k.stkEnergySources, "stkEnergySources", energyNeeded(c, false));
  } else if (isIndex(iphi, x.IVOF)) {
    if (md.IsVOFMassTransf) term(c, k.stkVOFMassTransfVOF, "stkVOFMassTransfVOF", true);
  } else if (const i32 n = speciesNumber(md, iphi); n != 0) {
    if (porous) term(c, k.stkPorousConcSource, "stkPorousConcSource", true, n);
    if (md.IsSrcConc_TERMO || md.IsSrcConc_BARO)
      term(c, k.stkThermoBaroDiff, "stkThermoBaroDiff", true);
  } else {
    other = true;
  }
  term(c, k.acTurbModelSources, "acTurbModelSources", false);
  const i32 kind = stkPhaseOf(c.solve.CurPHI->Phase).mode;
  if (other && porous && (kind == 1 || kind == 2))
    term(c, k.stkAddPorousModelSources, "stkAddPorousModelSources", true);
}

}  // namespace hc
