#include "core/equation/acMatProp.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acVariant.h"
#include "core/grid/stkGrid.h"
#include "ftools/atString.h"

namespace hc {

namespace {

using cf::VariantKind;

constexpr int kMsgNoProperty = 105;
constexpr int kMsgOfMaterial = 106;

bool isFlowPhase(std::string_view phase) {
  return !phase.empty() && (phase[0] == 'G' || phase[0] == 'L');
}

bool takesArgs(VariantKind k) {
  return k == VariantKind::Exter || k == VariantKind::Inter;
}

// The under-relaxation factor of the property: the special datum "Relax." + name, kept within
// 0.001..1 (not a number counts as 1); 1 (no relaxation) without the datum and in the first
// sweep.
float relaxFactor(const HcContext& c, std::string_view name) {
  float f = 1.0f;
  if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, "Relax." + std::string(name), f)) return 1.0f;
  if (!(f < 1.0f)) f = 1.0f;
  if (f <= 0.001f) f = 0.001f;
  return c.loop.iSweep > 1 ? f : 1.0f;
}

// What the phase selects: its materials and where a cell's temperature comes from.
struct PhaseInfo {
  bool flow = false;
  std::int32_t count = 0;
  const CaseTable<std::string>* names = nullptr;
  std::int32_t iT = 0;  // PHI number of the temperature, 0 none
  bool useTTG = false;  // the gas temperature derived from the enthalpy
};

PhaseInfo phaseInfo(const HcContext& c, std::string_view phase) {
  const AcCase& s = c.cas;
  const AcPhiIndex& x = s.PhiIdx;
  PhaseInfo p;
  p.flow = isFlowPhase(phase);
  p.count = p.flow ? s.Main.NoFMat : s.Main.NoSMat;
  p.names = p.flow ? &s.FlowMat : &s.StructMat;
  if (!p.flow) {
    p.iT = x.ITS;
  } else if (phase[0] == 'L') {
    p.iT = x.ITL;
  } else {
    p.iT = x.ITG;
    p.useTTG = x.ITG == 0 && x.IHG != 0;
  }
  return p;
}

// The reset of the argument record before a fill or a cell value.
void resetArgs(HcContext& c) {
  MixPropArgs& a = c.matprop.acPropArgs;
  a = MixPropArgs{};
  a.T0 = c.cas.T0;
  a.P0 = c.cas.P0;
}

// The grid kinds as the fill sees them: the cells of a material, each handed to the routine
// with its position (the cell number, or the CV), and the values at a position.
struct UskMatPos {
  HcContext& c;
  const UskArray<std::int8_t>& mat(bool flow) const {
    return flow ? c.ugrid.grid.usmatf : c.ugrid.grid.usmats;
  }
  template <class F>
  void forMaterial(bool flow, std::int32_t m, F&& f) const {
    const UskArray<std::int8_t>& a = mat(flow);
    for (std::int32_t cell = c.uskr.IpCVF; cell <= c.uskr.IpCVL; ++cell)
      if (a(cell) == m) f(cell);
  }
  float phi(std::int32_t cell, std::int32_t iphi) const {
    return static_cast<float>(c.fields.usF8(cell, iphi));
  }
  double& phiRef(std::int32_t cell, std::int32_t iphi) const { return c.fields.usF8(cell, iphi); }
  float ttg(std::int32_t cell) const { return c.hg.u.TTG(cell, 1); }
  static void addPoint(std::vector<ft::BcLine>& lines, std::int32_t cell) {
    acAddFormPoint(lines, cell, 0, 0);
  }
};

struct StkPos {
  HcContext& c;
  template <class F>
  void forMaterial(bool flow, std::int32_t m, F&& f) const {
    const StkGridState& s = c.stk;
    const cf::Array3<std::int8_t>& a = flow ? s.g.MatF : s.g.MatS;
    const std::int32_t x0 = s.R[0].IPF, x1 = s.R[0].IPL;
    if (x0 > x1) return;
    // Each row through pointers to its first CV in both arrays.
    for (std::int32_t iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
      for (std::int32_t iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy) {
        const std::int32_t* map = &s.mapcv(x0, iy, iz);
        const std::int8_t* mat = &a(x0, iy, iz);
        const Idx p0 = s.held(x0, iy, iz);
        for (std::int32_t ix = x0; ix <= x1; ++ix) {
          if ((map[ix - x0] & kMapEmpty) != 0 || mat[ix - x0] != m) continue;
          f(CvPos{ix, iy, iz, p0 + (ix - x0)});
        }
      }
  }
  float phi(const CvPos& at, std::int32_t iphi) const {
    return static_cast<float>(phiRef(at, iphi));
  }
  double& phiRef(const CvPos& at, std::int32_t iphi) const {
    return c.views.F8.column(iphi)(at.ix, at.iy, at.iz);
  }
  float ttg(const CvPos& at) const { return c.hg.s.TTG(at.ix, at.iy, at.iz); }
  static void addPoint(std::vector<ft::BcLine>& lines, const CvPos& at) {
    acAddFormPoint(lines, at.ix, at.iy, at.iz);
  }
};

// The pressure and species values at position `at` into the argument record (flow phases).
template <class Pos, class At>
void flowArgs(HcContext& c, const Pos& pos, const At& at) {
  MixPropArgs& a = c.matprop.acPropArgs;
  const AcModel& m = c.model;
  if (c.cas.PhiIdx.IPF != 0) a.P = pos.phi(at, c.cas.PhiIdx.IPF);
  if (m.IsConc)
    for (std::int32_t k = 0; k < std::min(m.ConcCount, kMaxConc); ++k)
      a.Y[static_cast<std::size_t>(k)] = pos.phi(at, m.ConcPhi[static_cast<std::size_t>(k)]);
}

// The fill shared by the four routines: slot(at) is the target's element at position `at`.
// A fill into the scratch table (scratch) is never relaxed: what the table held before is
// another quantity.
template <class Pos, class Slot>
void fillMatProp(HcContext& c, const Pos& pos, std::string_view phase, std::string_view name,
                 std::int32_t& allConst, bool quoteName, bool scratch, Slot&& slot) {
  const std::string prop = ft::trimr(name);
  const float relax = scratch ? 1.0f : relaxFactor(c, prop);
  resetArgs(c);
  const PhaseInfo p = phaseInfo(c, phase);
  if (p.count == 0) return;
  allConst = 1;
  MixPropArgs& a = c.matprop.acPropArgs;
  const auto store = [relax](float& target, float value) {
    target = relax == 1.0f ? value : target + relax * (value - target);
  };
  for (std::int32_t m = 1; m <= p.count; ++m) {
    const TVariant* v = acFindMatProp(c.cas, c.tools.os, p.flow, m, prop);
    if (v == nullptr) {
      acError(
          c, ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " " + (quoteName ? acQuoted(prop) : prop),
          ft::trimr(acMsg(c.msg, kMsgOfMaterial)) + " " + acQuoted(ft::trimr((*p.names)(m))), " ");
      acCheckErrors(c);
      return;
    }
    if (v->kind == VariantKind::Const) {
      const float value = v->value;
      pos.forMaterial(p.flow, m, [&](const auto& at) { slot(at) = value; });
      continue;
    }
    allConst = 0;
    if (takesArgs(v->kind)) {
      pos.forMaterial(p.flow, m, [&](const auto& at) {
        if (p.iT != 0) a.T = pos.phi(at, p.iT);
        if (p.useTTG) a.T = pos.ttg(at);
        if (p.flow) flowArgs(c, pos, at);
        store(slot(at), acGetVariantValue(c, *v, at));
      });
    } else if (v->kind == VariantKind::MyForm) {
      // A formula runs over the material's positions at once.
      AcForm& f = c.form;
      f.lines.clear();
      std::size_t n = 0;
      pos.forMaterial(p.flow, m, [&](const auto& at) {
        pos.addPoint(f.lines, at);
        ++n;
      });
      if (f.values.size() < n) f.values.resize(n);
      acRunMyFormLines(c, v->code, f.lines, std::span(f.values).first(n), prop);
      std::size_t k = 0;
      pos.forMaterial(p.flow, m, [&](const auto& at) { store(slot(at), f.values[k++]); });
    } else {
      pos.forMaterial(p.flow, m,
                      [&](const auto& at) { store(slot(at), acGetVariantValue(c, *v, at, prop)); });
    }
  }
}

// The value of the enthalpy-type property of material m, slot k, at position `at` for the
// temperature T.
template <class Pos, class At>
float cellMatProp(HcContext& c, const Pos& pos, std::int32_t m, float T, std::int32_t k,
                  const At& at) {
  const AcCase& s = c.cas;
  if (m < 1 || m > s.HgId.size() || k < 1 || k > 8) return 0.0f;
  const std::int32_t row = s.HgId(m)[static_cast<std::size_t>(k - 1)];
  if (row <= 0 || row > s.MatPropValue.size()) return 0.0f;
  const TVariant& v = s.MatPropValue(row);
  if (v.kind == VariantKind::Const) return 0.0f;
  if (takesArgs(v.kind)) {
    resetArgs(c);
    c.matprop.acPropArgs.T = T;
    flowArgs(c, pos, at);
    return acGetVariantValue(c, v, at);
  }
  // A formula or table reads the temperature from the cell: TG holds T while it is evaluated.
  // Without TG there is no slot to put it in, and the variant is evaluated as it stands.
  const std::int32_t iTG = s.PhiIdx.ITG;
  if (iTG == 0) return acGetVariantValue(c, v, at);
  double& slot = pos.phiRef(at, iTG);
  const double saved = slot;
  slot = T;
  const float value = acGetVariantValue(c, v, at);
  slot = saved;
  return value;
}

StkArray3<float> view(cf::Array3<float>& a) {
  return {a.span().data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.hi(0), a.hi(1), a.hi(2)}};
}

}  // namespace

void uskCalcMatProp(HcContext& c, std::string_view phase, std::string_view name,
                    cf::Array<float, 2>& target, std::int32_t& allConst) {
  uskCalcMatPropCol(c, phase, name, target, 1, allConst);
}

void stkCalcMatProp(HcContext& c, std::string_view phase, std::string_view name,
                    cf::Array3<float>& target, std::int32_t& allConst) {
  const StkArray3<float> t = view(target);
  fillMatProp(c, StkPos{c}, phase, name, allConst, true, false,
              [&](const CvPos& at) -> float& { return t(at.ix, at.iy, at.iz); });
}

void uskCalcMatPropCol(HcContext& c, std::string_view phase, std::string_view name,
                       cf::Array<float, 2>& target, std::int32_t k, std::int32_t& allConst) {
  fillMatProp(c, UskMatPos{c}, phase, name, allConst, false, &target == &c.marr.u.clAUX,
              [&](std::int32_t cell) -> float& { return target(cell, k); });
}

void stkCalcMatPropCol(HcContext& c, std::string_view phase, std::string_view name,
                       StkTable4R4& target, std::int32_t k, std::int32_t& allConst) {
  const StkArray3<float> t = target.view().column(k);
  fillMatProp(c, StkPos{c}, phase, name, allConst, false, &target == &c.marr.s.stAUX,
              [&](const CvPos& at) -> float& { return t(at.ix, at.iy, at.iz); });
}

float uskGetCellMatProp(HcContext& c, std::int32_t m, float T, std::int32_t k, std::int32_t cell) {
  return cellMatProp(c, UskMatPos{c}, m, T, k, cell);
}

float stkGetCellMatProp(HcContext& c, std::int32_t m, float T, std::int32_t k, const CvPos& at) {
  return cellMatProp(c, StkPos{c}, m, T, k, at);
}

}  // namespace hc
