#include "core/equation/acFlowProp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acProps.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acHG.h"
#include "core/equation/acMatProp.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgNoProperty = 105;
constexpr int kMsgOfMaterial = 106;
constexpr std::string_view kGas = "G";
constexpr std::int32_t kConcByCONC = 1;
constexpr std::int32_t kConcByWILKE = 2;
constexpr std::int32_t kTypeDiffProp = 3;

// The property arrays a fill targets, and the per-species tables (a column per species); the
// columns of the scratch table are AuxCol.
enum class Arr { RhoG, NuG, CpG, HHG, LamdaG };
enum class Tab { CoCP, CoHH };

// The species values of one cell.
using Species = std::array<float, kMaxConc>;

// The unstructured grid: the cells IpCVF..IpCVL the arrays are allocated over (halo cells
// included), each in turn the cell the values are read and written at.
struct UskCells {
  HcContext& c;
  AcUskModelArrays& a;
  const UskGrid& g;
  std::int32_t cell = 0;

  explicit UskCells(HcContext& ctx) : c(ctx), a(ctx.marr.u), g(ctx.ugrid.grid) {}

  // f() for each cell of flow material m, or of any flow material when m is 0.
  template <class F>
  void each(std::int32_t m, F&& f) {
    for (std::int32_t i = c.uskr.IpCVF; i <= c.uskr.IpCVL; ++i) {
      const std::int32_t mat = g.usmatf(i);
      if (m == 0 ? mat == 0 : mat != m) continue;
      cell = i;
      f();
    }
  }
  double phi(std::int32_t iphi) const { return c.fields.usF8(cell, iphi); }
  float& at(Arr w) { return array(w)(cell, 1); }
  bool has(Arr w) { return array(w).allocated(); }
  float& at(Tab w, std::int32_t k) { return table(w)(cell, k); }
  float& at(AuxCol k) { return a.clAUX(cell, auxColumn(k)); }
  float molarMass(AcMixState& m) const { return uskCalcMixtureMolarMass(c, cell, m); }
  float props(const TVariant& v) { return uskCalcMixtureProps(c, v, cell); }
  void fill(std::string_view name, Arr w, std::int32_t& isConst) {
    uskCalcMatProp(c, kGas, name, array(w), isConst);
  }
  void fill(std::string_view name, Tab w, std::int32_t k, std::int32_t& isConst) {
    uskCalcMatPropCol(c, kGas, name, table(w), k, isConst);
  }
  void fill(std::string_view name, AuxCol k, std::int32_t& isConst) {
    uskCalcMatPropCol(c, kGas, name, a.clAUX, auxColumn(k), isConst);
  }

 private:
  cf::Array<float, 2>& array(Arr w) {
    return w == Arr::RhoG  ? a.RhoG
           : w == Arr::NuG ? a.NuG
           : w == Arr::CpG ? a.CpG
           : w == Arr::HHG ? a.HHG
                           : a.LamdaG;
  }
  cf::Array<float, 2>& table(Tab w) { return w == Tab::CoCP ? a.CoCP : a.CoHH; }
};

// The structured grid: the property CVs of the sub-domain (calculated CVs and linked halos)
// whose flag word has bit 0 clear, each in turn the CV the values are read and written at.
struct StkCVs {
  HcContext& c;
  AcStkModelArrays& a;
  const StkGridState& s;
  CvPos q;

  explicit StkCVs(HcContext& ctx) : c(ctx), a(ctx.marr.s), s(ctx.stk) {}

  template <class F>
  void each(std::int32_t m, F&& f) {
    for (std::int32_t k = s.R[2].IPF; k <= s.R[2].IPL; ++k)
      for (std::int32_t j = s.R[1].IPF; j <= s.R[1].IPL; ++j)
        for (std::int32_t i = s.R[0].IPF; i <= s.R[0].IPL; ++i) {
          if ((s.mapcv(i, j, k) & kMapEmpty) != 0) continue;
          const std::int32_t mat = s.g.MatF(i, j, k);
          if (m == 0 ? mat == 0 : mat != m) continue;
          q = stkCvPos(s, i, j, k);
          f();
        }
  }
  double phi(std::int32_t iphi) const { return stkF8(c.views.F8, q.ix, q.iy, q.iz, iphi); }
  float& at(Arr w) { return array(w)(q.ix, q.iy, q.iz); }
  bool has(Arr w) { return !array(w).empty(); }
  float& at(Tab w, std::int32_t k) { return table(w).view().column(k)(q.ix, q.iy, q.iz); }
  float& at(AuxCol k) { return stAuxColumn(a, k)(q.ix, q.iy, q.iz); }
  float molarMass(AcMixState& m) const {
    return stkCalcMixtureMolarMass(c.views.F8, c.model, q, m);
  }
  float props(const TVariant& v) { return stkCalcMixtureProps(c, c.model, v, q); }
  void fill(std::string_view name, Arr w, std::int32_t& isConst) {
    stkCalcMatProp(c, kGas, name, array(w), isConst);
  }
  void fill(std::string_view name, Tab w, std::int32_t k, std::int32_t& isConst) {
    stkCalcMatPropCol(c, kGas, name, table(w), k, isConst);
  }
  void fill(std::string_view name, AuxCol k, std::int32_t& isConst) {
    stkCalcMatPropCol(c, kGas, name, a.stAUX, auxColumn(k), isConst);
  }

 private:
  cf::Array3<float>& array(Arr w) {
    return w == Arr::RhoG  ? a.RhoG
           : w == Arr::NuG ? a.NuG
           : w == Arr::CpG ? a.CpG
           : w == Arr::HHG ? a.HHG
                           : a.LamdaG;
  }
  StkTable4R4& table(Tab w) { return w == Tab::CoCP ? a.CoCP : a.CoHH; }
};

// The property value of a row of the property table; a row 0 (not looked up) is undefined and
// gives 0.
const TVariant& rowvalue(const AcCase& s, std::int32_t row) {
  static const TVariant kNotDef;
  return row > 0 ? s.MatPropValue(row) : kNotDef;
}

// The species count the mixture routines use.
std::int32_t species(const AcModel& sp) {
  return std::min(sp.ConcCount, kMaxConc);
}

// sum_i X(i) v(i) / sum_j X(j) Phi(i, j): the Wilke mixing rule over n species.
float wilkemix(std::int32_t n, const Species& X, const Species& v, const WilkeMatrix& Phi) {
  float mix = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    float den = 0;
    for (std::int32_t j = 1; j <= n; ++j) den += X[j - 1] * Phi(i, j);
    mix += X[i - 1] * v[i - 1] / den;
  }
  return mix;
}

// sum_i X(i) v(i) over n species.
float molemix(std::int32_t n, const Species& X, const Species& v) {
  float mix = 0;
  for (std::int32_t i = 0; i < n; ++i) mix += X[i] * v[i];
  return mix;
}

// The Wilke matrix of the species viscosities mu with the factor.
WilkeMatrix wilke(const AcModel& sp, const Species& mu, float factor) {
  const std::size_t n = static_cast<std::size_t>(species(sp));
  WilkeMatrix Phi;
  acWilkeCoefs(std::span<const float>(sp.ConcMolW.data(), n), std::span<const float>(mu.data(), n),
               Phi, factor);
  return Phi;
}

// The value of the species property of each species at the loop's cell (rows by species).
template <class G>
Species speciesvalues(G& g, std::int32_t ConcPropRef::*row) {
  Species v{};
  const AcCase& s = g.c.cas;
  for (std::int32_t i = 0; i < species(g.c.model); ++i)
    v[i] = g.props(rowvalue(s, s.ConcProp[static_cast<std::size_t>(i)].*row));
  return v;
}

// The absolute temperature T0 + TG of the loop's cell (T0 alone without TG), in double.
template <class G>
double abstemperature(const G& g) {
  const std::int32_t itg = g.c.cas.PhiIdx.ITG;
  return double{g.c.cas.T0} + (itg != 0 ? g.phi(itg) : 0.0);
}

// Runs f() for every cell of each flow material in order, after the species property rows of
// the material are looked up (acCheckMaterialProps stops the run when one is missing).
template <class G, class F>
void eachmixturecell(G& g, F&& f) {
  for (std::int32_t m = 1; m <= g.c.cas.Main.NoFMat; ++m) {
    acCheckMaterialProps(g.c, m);
    g.each(m, f);
  }
}

template <class G>
void calccondg(G g) {
  HcContext& c = g.c;
  AcFlowPropFlags& f = c.loop.IsFlowPropDone;
  // Without velocities the case has no conductivity array to fill.
  if (f.IsConstCond || !g.has(Arr::LamdaG)) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const std::int32_t iphi = x.ITG != 0 ? x.ITG : x.IHG;
  if (iphi == 0) return;
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  const std::string name = ft::trim(p.NamDiffX);
  std::int32_t isConst = 0;
  if (p.TypeDiff == kTypeDiffProp) {
    g.fill(name.empty() ? "Cond" : name, Arr::LamdaG, isConst);
    f.IsConstCond = isConst == 1;
    return;
  }
  g.fill(name.empty() ? "Pran" : name, AuxCol::Pran, isConst);
  const AcModel& sp = c.model;
  g.each(0, [&] {
    float cp = 0;
    if (sp.IsConc) {
      for (std::int32_t i = 0; i < species(sp); ++i)
        cp += g.at(Tab::CoCP, i + 1) * static_cast<float>(g.phi(sp.ConcPhi[i]));
    } else {
      cp = g.at(Arr::CpG);
    }
    g.at(Arr::LamdaG) = g.at(Arr::RhoG) * cp * g.at(Arr::NuG) / g.at(AuxCol::Pran);
  });
  if (!sp.IsConc) f.IsConstCond = isConst == 1 && f.IsConstDens && f.IsConstCP && f.IsConstVisc;
}

template <class G>
void calcmixturerhonu(G g) {
  const HcContext& c = g.c;
  const AcModel& sp = c.model;
  const std::int32_t n = species(sp);
  const std::int32_t ipf = c.cas.PhiIdx.IPF;
  AcMixState mix;
  eachmixturecell(g, [&] {
    const float Mmix = g.molarMass(mix);
    const Species mu = speciesvalues(g, &ConcPropRef::DinVisc);
    float rho = 0, mumix = 0;
    if (sp.ConcModel == kConcByCONC) {
      rho = molemix(n, mix.ConcMolFrac, speciesvalues(g, &ConcPropRef::Dens));
      mumix = molemix(n, mix.ConcMolFrac, mu);
    } else {
      // The ideal gas at the reference pressure, or at the absolute pressure when asked.
      float P = c.cas.P0;
      if (sp.IsWILKE_PABS && ipf != 0) P = static_cast<float>(double{c.cas.P0} + g.phi(ipf));
      rho = static_cast<float>(double{P} / kGasConstant / abstemperature(g) * Mmix);
      mumix = wilkemix(n, mix.ConcMolFrac, mu, wilke(sp, mu, kWilkeViscFactor));
    }
    g.at(Arr::RhoG) = rho;
    g.at(Arr::NuG) = mumix / rho;
  });
}

template <class G>
void calcmixturecond(G g) {
  const AcModel& sp = g.c.model;
  const std::int32_t n = species(sp);
  AcMixState mix;
  eachmixturecell(g, [&] {
    g.molarMass(mix);
    const Species lambda = speciesvalues(g, &ConcPropRef::Cond);
    if (sp.ConcModel == kConcByCONC) {
      g.at(Arr::LamdaG) = molemix(n, mix.ConcMolFrac, lambda);
    } else {
      const Species mu = speciesvalues(g, &ConcPropRef::DinVisc);
      g.at(Arr::LamdaG) = wilkemix(n, mix.ConcMolFrac, lambda, wilke(sp, mu, kWilkeCondFactor));
    }
  });
}

// The rows of the properties "BetaT." + species of flow material m; a missing one is the error
// of a missing species property (105 and 106), followed by the collective check.
std::array<std::int32_t, kMaxConc> betatrows(HcContext& c, std::int32_t m) {
  std::array<std::int32_t, kMaxConc> rows{};
  const std::string material = acQuoted(ft::trimr(c.cas.FlowMat(m)));
  for (std::int32_t i = 0; i < species(c.model); ++i) {
    const std::string name = "BetaT." + c.model.ConcName[static_cast<std::size_t>(i)];
    rows[static_cast<std::size_t>(i)] = acFindMatPropRow(c.cas, c.tools.os, true, m, name);
    if (rows[static_cast<std::size_t>(i)] != 0) continue;
    acError(c, ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " " + acQuoted(name),
            std::string(acMsg(c.msg, kMsgOfMaterial)) + " " + material, " ");
    break;
  }
  acCheckErrors(c);
  return rows;
}

template <class G>
void calcbeta(G g) {
  HcContext& c = g.c;
  const AcModel& sp = c.model;
  std::int32_t isConst = 0;
  if (sp.ConcModel != kConcByCONC) {
    g.fill("BetaT", AuxCol::BetaT, isConst);
    return;
  }
  AcMixState mix;
  for (std::int32_t m = 1; m <= c.cas.Main.NoFMat; ++m) {
    acCheckMaterialProps(c, m);
    const std::array<std::int32_t, kMaxConc> rows = betatrows(c, m);
    g.each(m, [&] {
      g.molarMass(mix);
      Species beta{};
      for (std::int32_t i = 0; i < species(sp); ++i)
        beta[i] = g.props(rowvalue(c.cas, rows[static_cast<std::size_t>(i)]));
      g.at(AuxCol::BetaT) = molemix(species(sp), mix.ConcMolFrac, beta);
    });
  }
}

template <class G>
void calcbetap(G g) {
  HcContext& c = g.c;
  std::int32_t isConst = 0;
  if (c.model.ConcModel != kConcByWILKE) {
    g.fill("BetaP", AuxCol::BetaP, isConst);
    return;
  }
  AcMixState mix;
  eachmixturecell(g, [&] {
    const float Mmix = g.molarMass(mix);
    g.at(AuxCol::BetaP) =
        static_cast<float>(double{kInvGasConstant} / abstemperature(g) * double{Mmix});
  });
}

template <class G>
void calcflowprop(G g) {
  HcContext& c = g.c;
  AcFlowPropFlags& f = c.loop.IsFlowPropDone;
  const AcModel& sp = c.model;
  if (c.cas.PhiIdx.IHG != 0 && acUpdateHG(c, f.IsConstCP)) calccondg(G(c));
  // A case without velocities has none of the density, viscosity, heat-capacity and
  // conductivity arrays: nothing more to fill.
  if (!g.has(Arr::RhoG)) return;
  std::int32_t isConst = 0;
  if (sp.ConcModel != 0) {
    calcmixturerhonu(g);
    f.IsConstDens = false;
    f.IsConstVisc = false;
  } else {
    if (!f.IsConstDens) {
      g.fill("Dens", Arr::RhoG, isConst);
      f.IsConstDens = isConst == 1;
    }
    if (!f.IsConstVisc) {
      g.fill("Visc", Arr::NuG, isConst);
      f.IsConstVisc = isConst == 1;
    }
  }
  const std::int32_t itg = c.cas.PhiIdx.ITG;
  if (itg == 0) return;

  if (!f.IsConstCP) {
    if (sp.IsConc) {
      bool all = true;
      for (std::int32_t k = 1; k <= species(sp); ++k) {
        g.fill("CP." + sp.ConcName[static_cast<std::size_t>(k - 1)], Tab::CoCP, k, isConst);
        all = all && isConst == 1;
      }
      f.IsConstCP = all;
      if (!all)
        for (std::int32_t k = 1; k <= species(sp); ++k)
          g.fill("H." + sp.ConcName[static_cast<std::size_t>(k - 1)], Tab::CoHH, k, isConst);
    } else {
      g.fill("CP", Arr::CpG, isConst);
      f.IsConstCP = isConst == 1;
      if (!f.IsConstCP) g.fill("H", Arr::HHG, isConst);
    }
  }

  if (sp.ConcModel != 0 && c.cas.PhiINFO(itg).TypeDiff == kTypeDiffProp) {
    calcmixturecond(g);
    f.IsConstCond = false;
  } else {
    calccondg(g);
  }
}

// The mass fractions of the species at the cell.
Species cellfractions(const HcContext& c, std::int32_t cell) {
  Species Y{};
  for (std::int32_t k = 0; k < species(c.model); ++k)
    Y[k] = static_cast<float>(c.fields.usF8(cell, c.model.ConcPhi[k]));
  return Y;
}

}  // namespace

void acCalcFlowProp(HcContext& c) {
  if (c.cas.PhiIdx.IVOF != 0) return;
  if (c.cas.IsUnstructured) {
    calcflowprop(UskCells(c));
  } else {
    calcflowprop(StkCVs(c));
  }
}

void uskCalcCondG(HcContext& c) {
  calccondg(UskCells(c));
}
void stkCalcCondG(HcContext& c) {
  calccondg(StkCVs(c));
}
void uskCalcMixtureRhoNu(HcContext& c) {
  calcmixturerhonu(UskCells(c));
}
void stkCalcMixtureRhoNu(HcContext& c) {
  calcmixturerhonu(StkCVs(c));
}
void uskCalcMixtureCond(HcContext& c) {
  calcmixturecond(UskCells(c));
}
void stkCalcMixtureCond(HcContext& c) {
  calcmixturecond(StkCVs(c));
}
void uskCalcBeta(HcContext& c) {
  calcbeta(UskCells(c));
}
void stkCalcBeta(HcContext& c) {
  calcbeta(StkCVs(c));
}
void uskCalcBetaP(HcContext& c) {
  calcbetap(UskCells(c));
}
void stkCalcBetaP(HcContext& c) {
  calcbetap(StkCVs(c));
}

float uskCalcMixtureMolarMass(const HcContext& c, std::int32_t cell, AcMixState& m) {
  return acMixtureMolarMass(c.model, cellfractions(c, cell), m);
}

float uskCalcMixtureProps(HcContext& c, const TVariant& v, std::int32_t cell) {
  if (v.kind == cf::VariantKind::Exter || v.kind == cf::VariantKind::Inter) {
    const AcPhiIndex& idx = c.cas.PhiIdx;
    const cf::Array<double, 2>& F8 = c.fields.usF8;
    const float T = idx.ITG != 0                             ? static_cast<float>(F8(cell, idx.ITG))
                    : idx.IHG != 0 && c.hg.u.TTG.allocated() ? c.hg.u.TTG(cell, 1)
                                                             : 0.0f;
    const float P = idx.IPF != 0 ? static_cast<float>(F8(cell, idx.IPF)) : 0.0f;
    acSetMixPropArgs(c.cas, c.model, cellfractions(c, cell), T, P, c.matprop.acPropArgs);
  }
  return acGetVariantValue(c, v, cell);
}

void uskCellAbsAvgAdd(const UskGrid& g, const cf::Array<double, 2>& usF8, std::int32_t cell,
                      AcAbsAvg& a) {
  const double vol = g.cells(cell).Volume;
  a.AvgVolSum += vol;
  a.AvgAbsSum += std::abs(usF8(cell, a.iAvgPHI)) * vol;
}

void stkCellAbsAvgAdd(const StkGridState& g, const AcFieldViews& v, const CvPos& at, AcAbsAvg& a) {
  const double vol = g.volume(at.ix, at.iy, at.iz);
  a.AvgVolSum += vol;
  a.AvgAbsSum += std::abs(stkF8(v.F8, at.ix, at.iy, at.iz, a.iAvgPHI)) * vol;
}

}  // namespace hc
