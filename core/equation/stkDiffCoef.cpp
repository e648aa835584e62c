#include "core/equation/stkDiffCoef.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/acMatProp.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkHeat.h"
#include "core/equation/stkLdis.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"

namespace hc {

namespace {

// The diffusion coefficient is the material property itself (a conductivity).
constexpr i32 kTypeDiffProp = 3;

void copy(const cf::Array3<float>& from, cf::Array3<float>& to) {
  std::copy(from.span().begin(), from.span().end(), to.span().begin());
}

bool blank(const std::string& s) {
  return ft::trimr(s).empty();
}

// gam = value(i) at each flow CV of the property range (i its position in the arrays over the
// held CVs), 0 at the others, as stkForEachPhaseCellR4 with the flow selector fills it.
template <class F>
void forFlowPropCVs(const StkGridState& s, float* gam, F&& value) {
  const std::array<i32, 3> lo = stkiter::propLo(s), hi = stkiter::propHi(s);
  const std::int32_t* map = s.mapcv.span().data();
  for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
    for (i32 iy = lo[1]; iy <= hi[1]; ++iy) {
      Idx i = s.held(lo[0], iy, iz);
      for (i32 ix = lo[0]; ix <= hi[0]; ++ix, ++i)
        gam[i] = (map[i] & (kMapEmpty | kMapFlow)) == kMapFlow ? value(i) : 0.0f;
    }
}

}  // namespace

StkGamKit stkGamKit(StkWorkArrays& w, AcStkModelArrays& m) {
  StkGamKit k;
  k.gam = raw(w.GamG);
  k.rho = raw(m.RhoG);
  k.nu = raw(m.NuG);
  k.nut = raw(m.NuTur);
  k.ddif = raw(m.DDifG);
  return k;
}

float stkGamLaminar(const StkGamKit& k, Idx p, std::int32_t TypeDiff) {
  if (TypeDiff == 2) return k.rho[p] * k.nu[p] / (1e-20f + k.ddif[p]);
  return k.rho[p] * k.ddif[p];
}

float stkGamTurbulent(const StkGamKit& k, Idx p, float sigma) {
  return k.gam[p] + k.rho[p] * k.nut[p] / (sigma + 1e-20f);
}

void stkCalcDiffCoef(HcContext& c) {
  const i32 iphi = c.solve.iCurPHI;
  const AcPhiIndex& x = c.cas.PhiIdx;
  AcSweepFlags& sw = c.loop.sweep;
  if (acIsIndex(iphi, x.IPF)) return;
  if (acIsIndex(iphi, x.IUGX) || acIsIndex(iphi, x.IUGY) || acIsIndex(iphi, x.IUGZ)) {
    if (!sw.IsGamVelDone) c.stkAsm.steps->stkCalcGamVel(c);
    sw.IsGamVelDone = true;
    return;
  }
  if (acIsIndex(iphi, x.IHG)) {
    stkCalcGamHG(c);
  } else if (acIsIndex(iphi, x.ITG)) {
    stkCalcGamTG(c);
    if (x.ITS != 0) {
      stkCalcGamTS(c);
      sw.IsGamTSDone = true;
    }
  } else if (acIsIndex(iphi, x.ITS)) {
    if (!sw.IsGamTSDone) stkCalcGamTS(c);
  } else if (acIsIndex(iphi, x.IWDIS)) {
    stkSetWDISGamma(c);
  } else {
    i32 i = iphi;
    switch (c.solve.CurPHI->Phase) {
      case 2:
      case 3:
      case 4:
        stkCalcGamScalar(c);
        break;
      case 5:
        stkCalcGamAniso(c, i);
        break;
      case 6:
        stkCalcGamGS(c, i);
        break;
      default:
        break;
    }
  }
}

void stkCalcGamScalar(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  AcStkModelArrays& m = c.marr.s;
  cf::Array3<float>& GamG = c.stkWork.GamG;
  if (m.RhoG.empty()) {
    // Without velocities there is no density, viscosity or diffusivity array. A conductivity
    // given by a material property is the coefficient itself; a diffusivity or a Schmidt
    // number needs the density (and the viscosity), which the case does not have.
    if (p.TypeDiff != kTypeDiffProp) {
      acStopNotAvailable(c, "TypeDiff",
                         ft::trimr(p.Name) + "=" + std::to_string(p.TypeDiff) + ", no UGX/UGY/UGZ");
      return;
    }
    std::int32_t allConst = 0;
    stkCalcMatProp(c, "G", ft::trimr(p.NamDiffX), GamG, allConst);
    return;
  }
  const StkGamKit k = stkGamKit(c.stkWork, m);
  // "#turb": a unit Schmidt number, the molecular viscosity, then the turbulent part below.
  if (p.TypeDiff == 2 && ft::trimr(p.NamDiffX) == "#turb") {
    for (std::size_t i = 0; i < GamG.span().size(); ++i) k.gam[i] = k.nu[i] * k.rho[i];
  } else {
    std::int32_t allConst = 0;
    stkCalcMatProp(c, "G", ft::trimr(p.NamDiffX), m.DDifG, allConst);
    const i32 type = p.TypeDiff;
    forFlowPropCVs(c.stk, k.gam, [&](Idx i) { return stkGamLaminar(k, i, type); });
  }
  if (!c.turb.on() || !p.LTurb) return;
  const TVariant& sigma = c.cas.SigmaTur(c.solve.iCurPHI);
  if (sigma.kind == cf::VariantKind::Const) {
    forFlowPropCVs(c.stk, k.gam, [&](Idx i) { return stkGamTurbulent(k, i, sigma.value); });
  } else {
    // A Schmidt number given as a formula, table or routine is taken at each CV.
    stkForEachPhaseCellR4(c.stk, 'G', GamG, [&](const CvPos& q, float& v) {
      v = stkGamTurbulent(k, q.p, acGetVariantValue(c, sigma, q));
    });
  }
  acWallCoefs(c, c.solve.iCurPHI);
}

void stkCalcGamAniso(HcContext& c, std::int32_t& iphi) {
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  const StkGridState& s = c.stk;
  std::array<StkDirArrays, 3>& d = c.stkWork.dir;
  cf::Array3<float>& X = d[0].GamS;
  cf::Array3<float>& Y = d[1].GamS;
  cf::Array3<float>& Z = d[2].GamS;
  const std::string nx = ft::trimr(p.NamDiffX);
  std::int32_t allConst = 0;
  const bool xDone = s.g.NX >= 2;
  bool yFromX = false;
  if (xDone) stkCalcMatProp(c, "S", nx, X, allConst);
  if (s.g.NY > 1) {
    if (!blank(p.NamDiffY)) {
      stkCalcMatProp(c, "S", ft::trimr(p.NamDiffY), Y, allConst);
    } else if (xDone) {
      copy(X, Y);
    } else {
      stkCalcMatProp(c, "S", nx, Y, allConst);
      yFromX = true;
    }
  }
  if (s.g.NZ >= 2) {
    if (!blank(p.NamDiffZ)) {
      stkCalcMatProp(c, "S", ft::trimr(p.NamDiffZ), Z, allConst);
    } else if (xDone) {
      copy(X, Z);
    } else if (yFromX) {
      copy(Y, Z);
    } else {
      stkCalcMatProp(c, "S", nx, Z, allConst);
    }
  }
}

void stkCalcGamGS(HcContext& c, std::int32_t& iphi) {
  const std::string name = ft::trimr(c.cas.PhiINFO(iphi).NamDiffX);
  std::int32_t allConst = 0;
  stkCalcMatProp(c, "G", name, c.stkWork.GamG, allConst);
  stkCalcMatProp(c, "S", name, c.stkWork.GamG, allConst);
}

}  // namespace hc
