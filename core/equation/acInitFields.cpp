#include "core/equation/acInitFields.h"

#include <algorithm>

#include "core/base/acContext.h"
#include "core/case/acVariant.h"
#include "core/grid/stkAccess.h"
#include "core/grid/uskService.h"

namespace hc {

std::int32_t stkPhaseMask(std::int32_t phase) {
  constexpr std::int32_t kFlow = 2, kStruct = 4;
  switch (phase) {
    case 1:
    case 6:
      return kFlow | kStruct;
    case 2:
    case 3:
    case 4:
      return kFlow;
    case 5:
      return kStruct;
    default:
      return 0;
  }
}

namespace {

void stkInitPhiFields(HcContext& c) {
  const AcCase& s = c.cas;
  const StkGridState& g = c.stk;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const StkArray3<double> f = c.views.F8.column(i);
    const std::int32_t mask = stkPhaseMask(s.PhiINFO(i).Phase);
    for (std::int32_t iz = g.R[2].IPF; iz <= g.R[2].IPL; ++iz)
      for (std::int32_t iy = g.R[1].IPF; iy <= g.R[1].IPL; ++iy)
        for (std::int32_t ix = g.R[0].IPF; ix <= g.R[0].IPL; ++ix) {
          const std::int32_t m = g.mapcv(ix, iy, iz);
          if ((m & 1) || !(m & mask)) continue;
          f(ix, iy, iz) = acGetVariantValue(c, s.PhiINIT(i), stkCvPos(g, ix, iy, iz));
        }
    if (c.run.IsParallel) stkExchangePhi(c.split, c.views.F8, i);
  }
}

// Unstructured grid: every value of every variable over the local cells starts at 0; then each
// variable takes its initial value in the own cells of its phase, its halo is exchanged, and its
// current bounds are reset to its limits.
void uskInitPhiFields(HcContext& c) {
  AcCase& s = c.cas;
  cf::Array<double, 2>& f = c.fields.usF8;
  std::fill(f.begin(), f.end(), 0.0);
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    TPhiInfo& p = s.PhiINFO(i);
    const TVariant& init = s.PhiINIT(i);
    uskForOwnCells(uskPhaseCellList(c.ugrid, p.Phase), c.ugrid.grid.IsCVL,
                   [&](std::int32_t cell) { f(cell, i) = acGetVariantValue(c, init, cell); });
    if (c.run.IsParallel) uskExchangePhi(c, i);
    p.CurMinValue = p.MinValue;
    p.CurMaxValue = p.MaxValue;
  }
}

}  // namespace

void acInitPhiFields(HcContext& c) {
  if (c.cas.IsUnstructured)
    uskInitPhiFields(c);
  else
    stkInitPhiFields(c);
}

}  // namespace hc
