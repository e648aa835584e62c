/*
 * Derives temperature from the solved enthalpy HG for both grid kinds. The model check stores the
 * row of the property "T" in c.hg.TempRow, and each conversion reads that row, so the check has to
 * run before any temperature is asked for. Allocation must come next, since the update writes TTG
 * and CpG in place. The update refreshes TTG for cells or CVs and then refills CpG; the boundary
 * pass converts face values or outer layers separately.
 */
#include "core/equation/acHG.h"

#include <array>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/acMatProp.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

using cf::VariantKind;

constexpr int kMsgNoProperty = 105;
constexpr int kMsgHGWithTG = 187;
constexpr int kMsgHGWithConc = 188;
constexpr int kMsgHGNoCP = 189;
constexpr int kMsgHGPeriodic = 190;
constexpr int kAllocFailed = 5014;
constexpr std::size_t kTextChars = 80;

bool hasHG(const HcContext& c) {
  return c.cas.PhiIdx.IHG != 0;
}

// The temperature of enthalpy h by the property "T" at position `at` (a cell or a CV); hgSlot
// gives the HG value there, which a formula or table reads while it holds h.
template <class At, class Slot>
float tempFromEnthalpy(HcContext& c, float h, const At& at, Slot&& hgSlot) {
  // Row 0, left by acCheckHGModel when HG is absent or refused, and a row past the table both give
  // temperature 0 instead of an out-of-range read.
  const std::int32_t row = c.hg.TempRow;
  if (row <= 0 || row > c.cas.MatPropValue.size()) return 0.0f;
  const TVariant& v = c.cas.MatPropValue(row);
  switch (v.kind) {
    case VariantKind::Const:
      return v.value;
    case VariantKind::Exter:
    case VariantKind::Inter: {
      // The shared argument block is reset so that nothing from an earlier mixture evaluation
      // remains. The enthalpy travels in the T argument, because "T" is here a function of h.
      MixPropArgs& a = c.matprop.acPropArgs;
      a = MixPropArgs{};
      a.T0 = c.cas.T0;
      a.P0 = c.cas.P0;
      a.T = h;
      return acGetVariantValue(c, v, at);
    }
    default:
      break;
  }
  // The evaluation reads HG from the field itself, so h is placed there for the call. This matters
  // for a boundary face, whose h differs from that of its cell. The saved double is put back, so
  // the solved field does not keep the single-precision h.
  double& slot = hgSlot();
  const double saved = slot;
  slot = h;
  const float value = acGetVariantValue(c, v, at, "T");
  slot = saved;
  return value;
}

void uskUpdateTTG(HcContext& c) {
  const std::int32_t iHG = c.cas.PhiIdx.IHG;
  cf::Array<float, 2>& TTG = c.hg.u.TTG;
  for (std::int32_t cell = c.uskr.IpCVF; cell <= c.uskr.IpCVL; ++cell)
    TTG(cell, 1) = uskTempFromEnthalpy(c, static_cast<float>(c.fields.usF8(cell, iHG)), cell);
}

// TTG of the CV from its HG value.
void stkCVTempFromHG(HcContext& c, const StkArray3<double>& HG, std::int32_t ix, std::int32_t iy,
                     std::int32_t iz) {
  c.hg.s.TTG(ix, iy, iz) =
      stkTempFromEnthalpy(c, static_cast<float>(HG(ix, iy, iz)), stkCvPos(c.stk, ix, iy, iz));
}

void stkUpdateTTG(HcContext& c) {
  const StkGridState& s = c.stk;
  const StkArray3<double> HG = c.views.F8.column(c.cas.PhiIdx.IHG);
  for (std::int32_t iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (std::int32_t iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (std::int32_t ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix)
        if ((s.mapcv(ix, iy, iz) & kMapEmpty) == 0) stkCVTempFromHG(c, HG, ix, iy, iz);
}

// The boundary layers of the global block that the sub-domain holds, x-low, x-high, y-low,
// y-high, z-low, z-high, along directions of more than one CV; each over the property CVs of
// the other two directions.
void stkBoundaryTTG(HcContext& c) {
  const StkGridState& s = c.stk;
  const StkArray3<double> HG = c.views.F8.column(c.cas.PhiIdx.IHG);
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = s.N(d);
    // With one CV in a direction, layers 1 and n would be the same.
    if (n <= 1) continue;
    const StkRange& r = s.R[static_cast<std::size_t>(d)];
    // The two other directions in ascending order: d = 0 gives 1 and 2, d = 1 gives 0 and 2, d = 2
    // gives 0 and 1.
    const int d1 = d == 0 ? 1 : 0, d2 = d == 2 ? 1 : 2;
    const StkRange& r1 = s.R[static_cast<std::size_t>(d1)];
    const StkRange& r2 = s.R[static_cast<std::size_t>(d2)];
    for (const std::int32_t layer : {1, n}) {
      // With n = 40, a sub-domain having IDF = 1 and IDL = 20 handles layer 1 and skips layer 40.
      if ((layer == 1 && r.IDF != 1) || (layer == n && r.IDL != n)) continue;
      for (std::int32_t j2 = r2.IPF; j2 <= r2.IPL; ++j2)
        for (std::int32_t j1 = r1.IPF; j1 <= r1.IPL; ++j1) {
          std::array<std::int32_t, 3> i{};
          i[static_cast<std::size_t>(d)] = layer;
          i[static_cast<std::size_t>(d1)] = j1;
          i[static_cast<std::size_t>(d2)] = j2;
          stkCVTempFromHG(c, HG, i[0], i[1], i[2]);
        }
    }
  }
}

// The enthalpy is that of the face, while the property is evaluated at the cell next to it, whose
// HG is replaced for the duration of each call.
void uskBoundaryTTG(HcContext& c) {
  const std::int32_t iHG = c.cas.PhiIdx.IHG;
  const UskGrid& g = c.ugrid.grid;
  for (std::int32_t b = 1; b <= g.IFBS_L; ++b)
    c.hg.u.usTG_BS(b, 1) =
        uskTempFromEnthalpy(c, static_cast<float>(c.fields.usFBV(b, iHG)), g.facebs(b).Cell);
}

}  // namespace

void acCheckHGModel(HcContext& c) {
  const AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  // Cleared first, so every early return below leaves no usable row behind.
  c.hg.TempRow = 0;
  if (acFindPhi(s, os, "HG") == 0) return;
  const auto refuse = [&c](std::string_view text) {
    acError(c, "PHI variable HG:", os::utf8_firstchars(text, kTextChars), " ");
    acCheckErrors(c);
  };
  if (acFindPhi(s, os, "TG") != 0 || acFindPhi(s, os, "TS") != 0)
    return refuse(acMsg(c.msg, kMsgHGWithTG));
  if (c.model.IsConc) return refuse(acMsg(c.msg, kMsgHGWithConc));
  bool cp = false;
  // One flow material with a "CP" property is enough; the search ends at the first.
  for (std::int32_t m = 1; m <= s.Main.NoFMat && !cp; ++m)
    cp = acFindMatProp(s, os, true, m, "CP") != nullptr;
  if (!cp) return refuse(acMsg(c.msg, kMsgHGNoCP));
  if (s.Src.DEV_MODE != 0 || s.Src.DEV_TG_MODE != 0) return refuse(acMsg(c.msg, kMsgHGPeriodic));
  // The row is looked up for flow material 1 alone and then serves all cells.
  const std::int32_t row = acFindMatPropRow(s, os, true, 1, "T");
  if (row == 0) return refuse(ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " T(Hg)");
  c.hg.TempRow = row;
}

void acAllocHG(HcContext& c) {
  if (!hasHG(c)) return;
  StkRegistry& reg = c.marr.reg;
  if (c.cas.IsUnstructured) {
    AcUskModelArrays& u = c.marr.u;
    // CpG may already be allocated by the model arrays, in which case it is kept.
    if (!u.CpG.allocated() && !uskAllocCellArrayR4(c, reg, c.uskr, "CpG", u.CpG, true)) return;
    if (!uskAllocCellArrayR4(c, reg, c.uskr, "TTG", c.hg.u.TTG, true)) return;
    // The extra element keeps the range valid at 1..1 on a process without boundary faces.
    uskAllocArray(c, reg, "usTG_BS", c.hg.u.usTG_BS, 1, c.ugrid.grid.IFBS_L + 1, 1, 1,
                  kAllocFailed);
    return;
  }
  AcStkModelArrays& a = c.marr.s;
  if (a.CpG.empty() && !stkAllocArrayR4(c, reg, c.stk, "CpG", a.CpG, true)) return;
  if (!stkAllocArrayR4(c, reg, c.stk, "TTG", c.hg.s.TTG, true)) return;
  cf::Array3<float>& t = c.hg.s.TTG;
  // The view points into the storage of TTG and repeats its bounds, so it has to be set again
  // after any reallocation.
  c.views.TTG = {t.span().data(), {t.lo(0), t.lo(1), t.lo(2)}, {t.hi(0), t.hi(1), t.hi(2)}};
}

void acFreeHG(HcContext& c) {
  StkRegistry& reg = c.marr.reg;
  uskFreeCellArrayR4(reg, "CpG", c.marr.u.CpG);
  uskFreeCellArrayR4(reg, "TTG", c.hg.u.TTG);
  uskFreeArray(reg, "usTG_BS", c.hg.u.usTG_BS);
  stkFreeArrayR4(reg, "CpG", c.marr.s.CpG);
  stkFreeArrayR4(reg, "TTG", c.hg.s.TTG);
  // Drops the pointer into the storage just released.
  c.views.TTG = {};
}

float uskTempFromEnthalpy(HcContext& c, float h, std::int32_t cell) {
  return tempFromEnthalpy(c, h, cell,
                          [&]() -> double& { return c.fields.usF8(cell, c.cas.PhiIdx.IHG); });
}

float stkTempFromEnthalpy(HcContext& c, float h, const CvPos& at) {
  return tempFromEnthalpy(c, h, at, [&]() -> double& {
    return c.views.F8.column(c.cas.PhiIdx.IHG)(at.ix, at.iy, at.iz);
  });
}

// TTG comes before CpG because it is the temperature of a case without TG, which a "CP" property
// may depend on. The result true tells acCalcFlowProp to recompute the conductivity.
bool acUpdateHG(HcContext& c, bool& IsConstCP) {
  if (!hasHG(c)) return false;
  std::int32_t allConst = 0;
  if (c.cas.IsUnstructured) {
    uskUpdateTTG(c);
    uskCalcMatProp(c, "G", "CP", c.marr.u.CpG, allConst);
  } else {
    stkUpdateTTG(c);
    stkCalcMatProp(c, "G", "CP", c.marr.s.CpG, allConst);
  }
  IsConstCP = true;
  c.hg.IsCpFromHG = true;
  return true;
}

void acBoundaryTempFromHG(HcContext& c) {
  if (!hasHG(c)) return;
  if (c.cas.IsUnstructured)
    uskBoundaryTTG(c);
  else
    stkBoundaryTTG(c);
}

}  // namespace hc
