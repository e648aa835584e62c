/*
 * Fills the diffusion coefficients of the variable being solved. uskCalcDiffCoef picks the rule
 * from the current variable, or else from its Phase, and the result goes to the single cell array
 * clGamG or, for a coefficient per axis, to the three arrays clGamS. The velocity, TG and scalar
 * rules work on views of the local cells built by gamKit: a laminar or material part is formed
 * first, then the turbulent part and, for TG and scalars, the wall treatment. A flag in the sweep
 * state lets the velocity components share one coefficient.
 */
#include "core/equation/uskDiffCoef.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkHeat.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"

namespace hc {

namespace {

// The diffusion coefficient is the material property itself (a conductivity).
constexpr i32 kTypeDiffProp = 3;

bool blank(const std::string& s) {
  return ft::trimr(s).empty();
}

// The per-cell kit of the structured rules over the local cells: position cell - IpCVF.
StkGamCVKit gamKit(HcContext& c, cf::Array<float, 2>& gam) {
  AcUskModelArrays& m = c.marr.u;
  StkGamCVKit k;
  stkGamCVViews(k, m, gam, m.clWork3D);
  const AcModel& md = c.model;
  if (md.ConcCount != 0 && m.CoCP.allocated()) {
    k.nConc = md.ConcCount;
    for (i32 j = 1; j <= k.nConc; ++j) {
      const std::size_t u = static_cast<std::size_t>(j - 1);
      k.Y[u] = c.fields.usF8.column(md.ConcPhi[u]).data();
      k.cpk[u] = m.CoCP.column(j).data();
    }
  }
  return k;
}

// The kit's views start at 0 with cell IpCVF: with IpCVF 1, cell 7 is position 6.
Idx at(const HcContext& c, i32 cell) {
  return cell - c.ugrid.grid.IpCVF;
}

std::span<float> span(cf::Array<float, 2>& t) {
  return t.span();
}

bool turbulent(const HcContext& c, i32 iphi) {
  return c.turb.on() && iphi != 0 && c.cas.PhiINFO(iphi).LTurb;
}

// σ of variable iphi at cell `cell`.
float sigmaAt(HcContext& c, i32 iphi, i32 cell) {
  const TVariant& v = c.cas.SigmaTur(iphi);
  if (v.kind == cf::VariantKind::Const) return v.value;
  return acGetVariantValue(c, v, cell);
}

void wallTreatment(HcContext& c) {
  acWallCoefs(c, c.solve.iCurPHI);
}

void copy(const cf::Array<float, 2>& from, cf::Array<float, 2>& to) {
  std::copy(from.span().begin(), from.span().end(), to.span().begin());
}

}  // namespace

void uskCalcDiffCoef(HcContext& c, UskDiffCoef& g) {
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  AcSweepFlags& sw = c.loop.sweep;
  if (acIsIndex(iphi, x.IPF)) return;
  // Restored here, because uskCalcGamAniso only ever clears it.
  g.IsIsoDiff = true;
  if (acIsIndex(iphi, x.IUGX) || acIsIndex(iphi, x.IUGY) || acIsIndex(iphi, x.IUGZ)) {
    // The first velocity component to come here forms the coefficient, and the others find it in
    // place until the flag is cleared.
    if (!sw.IsGamVelDone) uskCalcGamVel(c, g);
    sw.IsGamVelDone = true;
    return;
  }
  if (acIsIndex(iphi, x.IHG)) {
    uskCalcGamHG(c, *g.clGamG);
    return;
  }
  if (acIsIndex(iphi, x.ITG)) {
    uskCalcGamTG(c, g);
    if (x.ITS != 0) {
      uskCalcGamTS(c, g);
      sw.IsGamTSDone = true;
      // TS's conductivities along the axes leave TG's own isotropic.
      g.IsIsoDiff = true;
    }
    return;
  }
  // With the flag set TS does not return here but goes on to the switch, where its Phase picks the
  // rule.
  if (acIsIndex(iphi, x.ITS) && !sw.IsGamTSDone) {
    uskCalcGamTS(c, g);
    return;
  }
  if (acIsIndex(iphi, x.IWDIS)) {
    // A model's (the wall-distance model of the turbulence models).
    if (!acWdisGamma(c, span(*g.clGamG))) acStopNotAvailable(c, "uskWdisGamma", "");
    return;
  }
  // The rules take the index by non-const reference, so they get a copy of the constant iphi.
  i32 i = iphi;
  switch (c.solve.CurPHI->Phase) {
    case 2:
    case 3:
    case 4:
      uskCalcGamScalar(c, g);
      return;
    case 5:
      uskCalcGamAniso(c, g, i);
      return;
    case 6:
      uskCalcGamGS(c, g, i);
      return;
    default:
      return;
  }
}

void uskCalcGamVel(HcContext& c, UskDiffCoef& g) {
  const StkGamCVKit k = gamKit(c, *g.clGamG);
  const i32 iphi = c.solve.iCurPHI;
  const bool turb = turbulent(c, iphi);
  uskForEachPhaseCellR4(c.ugrid, 'G', span(*g.clGamG), [&](i32 cell) {
    const Idx p = at(c, cell);
    float gam = k.NuG[p] * k.RhoG[p];
    // Dynamic viscosity plus ρ·νt/σ: ν 0.01, ρ 2, νt 0.3 and σ 1 give 0.02 + 0.6 = 0.62; the small
    // addend covers a zero σ.
    if (turb) gam += k.RhoG[p] * k.NuTur[p] / (sigmaAt(c, iphi, cell) + 1e-20f);
    return gam;
  });
}

float uskCellGamTG(const AcUskModelArrays& m, std::int32_t cell) {
  return m.LamdaG(cell, 1);
}

void uskCalcGamTG(HcContext& c, UskDiffCoef& g) {
  if (!c.marr.u.LamdaG.allocated()) {
    // No velocities: the conductivity of the flow materials, without a turbulent part.
    std::string name;
    std::int32_t allConst = 0;
    if (acConductivityWithoutFlow(c, c.cas.PhiIdx.ITG, name))
      uskCalcMatProp(c, "G", name, *g.clGamG, allConst);
    return;
  }
  uskForEachPhaseCellR4(c.ugrid, 'G', span(*g.clGamG),
                        [&](i32 cell) { return uskCellGamTG(c.marr.u, cell); });
  const i32 itg = c.cas.PhiIdx.ITG;
  if (!turbulent(c, itg)) return;
  // The mixture's heat capacity has to be in clWork3D first: gamKit gives that array to the kit
  // with which the next loop forms the turbulent part.
  uskForEachPhaseCellR4(c.ugrid, 'G', span(c.marr.u.clWork3D),
                        [&](i32 cell) { return stkCVCpMix(gamKit(c, *g.clGamG), at(c, cell)); });
  const StkGamCVKit k = gamKit(c, *g.clGamG);
  uskForEachPhaseCellR4(c.ugrid, 'G', span(*g.clGamG), [&](i32 cell) {
    return stkCVGamTGTurb(k, at(c, cell), sigmaAt(c, itg, cell));
  });
  // Takes the variable from c.solve, so TG must be current even when uskCalcDevTEM asks for these
  // coefficients.
  wallTreatment(c);
}

void uskCalcGamTS(HcContext& c, UskDiffCoef& g) {
  i32 its = c.cas.PhiIdx.ITS;
  uskCalcGamAniso(c, g, its);
  // Contact resistances need both the case's switch and an array from the caller; fcContRes may be
  // null.
  if (c.fields.IsContRes && g.fcContRes != nullptr) uskSetContResFaces(c, g.fcContRes->span());
}

// An axis with more than one cell gets the property named for it. A blank Y or Z name falls back
// on NamDiffX, whose values are copied from an axis that already holds them instead of being
// evaluated again. An axis of one cell is skipped and its array left as it was.
void uskCalcGamAniso(HcContext& c, UskDiffCoef& g, std::int32_t& iphi) {
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  const UskGrid& gr = c.ugrid.grid;
  cf::Array<float, 2>& X = *g.clGamS[0];
  cf::Array<float, 2>& Y = *g.clGamS[1];
  cf::Array<float, 2>& Z = *g.clGamS[2];
  const std::string nx = ft::trimr(p.NamDiffX);
  std::int32_t allConst = 0;
  const bool xDone = gr.NFX >= 2;
  // Tells whether Y holds NamDiffX's property. With NFX 1 and both other names blank, Y is
  // evaluated and Z copied from it; if Y has its own name, Z is evaluated from NamDiffX instead.
  bool yFromX = false;
  if (xDone) uskCalcMatProp(c, "S", nx, X, allConst);
  if (gr.NFY > 1) {
    if (!blank(p.NamDiffY)) {
      g.IsIsoDiff = false;
      uskCalcMatProp(c, "S", ft::trimr(p.NamDiffY), Y, allConst);
    } else if (xDone) {
      copy(X, Y);
    } else {
      uskCalcMatProp(c, "S", nx, Y, allConst);
      yFromX = true;
    }
  }
  if (gr.NFZ >= 2) {
    if (!blank(p.NamDiffZ)) {
      g.IsIsoDiff = false;
      uskCalcMatProp(c, "S", ft::trimr(p.NamDiffZ), Z, allConst);
    } else if (xDone) {
      copy(X, Z);
    } else if (yFromX) {
      copy(Y, Z);
    } else {
      uskCalcMatProp(c, "S", nx, Z, allConst);
    }
  }
}

void uskCalcGamScalar(HcContext& c, UskDiffCoef& g) {
  const TPhiInfo& p = *c.solve.CurPHI;
  AcUskModelArrays& m = c.marr.u;
  cf::Array<float, 2>& gam = *g.clGamG;
  if (!m.RhoG.allocated()) {
    // Without velocities there is no density, viscosity or diffusivity array. A conductivity
    // given by a material property is the coefficient itself; a diffusivity or a Schmidt
    // number needs the density (and the viscosity), which the case does not have.
    if (p.TypeDiff != kTypeDiffProp) {
      acStopNotAvailable(c, "TypeDiff",
                         ft::trimr(p.Name) + "=" + std::to_string(p.TypeDiff) + ", no UGX/UGY/UGZ");
      return;
    }
    std::int32_t allConst = 0;
    uskCalcMatProp(c, "G", ft::trimr(p.NamDiffX), gam, allConst);
    return;
  }
  const StkGamCVKit k = gamKit(c, gam);
  // A unit Schmidt number over every local cell, or the material's property in the flow cells.
  const bool unitSchmidt = p.TypeDiff == 2 && ft::trimr(p.NamDiffX) == "#turb";
  if (unitSchmidt) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(gam.extent(0)); ++i)
      gam.data()[i] = k.NuG[i] * k.RhoG[i];
  } else {
    std::int32_t allConst = 0;
    // DDifG takes the named property, read as a Schmidt number for TypeDiff 2 and as a diffusivity
    // otherwise.
    uskCalcMatProp(c, "G", ft::trimr(p.NamDiffX), m.DDifG, allConst);
    const bool schmidt = p.TypeDiff == 2;
    uskForEachPhaseCellR4(c.ugrid, 'G', span(gam), [&](i32 cell) {
      return schmidt ? stkGamSchmidtCV(k, at(c, cell)) : stkGamDiffusivityCV(k, at(c, cell));
    });
  }
  const i32 iphi = c.solve.iCurPHI;
  if (!turbulent(c, iphi)) return;
  uskForEachPhaseCellR4(c.ugrid, 'G', span(gam), [&](i32 cell) {
    return stkGamTurbAddCV(k, at(c, cell), sigmaAt(c, iphi, cell));
  });
  if (!unitSchmidt) wallTreatment(c);
}

void uskCalcGamGS(HcContext& c, UskDiffCoef& g, std::int32_t& iphi) {
  const std::string name = ft::trimr(c.cas.PhiINFO(iphi).NamDiffX);
  std::int32_t allConst = 0;
  // Both calls write the same array, "G" and "S" each for its own cells, so a single coefficient
  // spans flow and structure.
  uskCalcMatProp(c, "G", name, *g.clGamG, allConst);
  uskCalcMatProp(c, "S", name, *g.clGamG, allConst);
}

}  // namespace hc
