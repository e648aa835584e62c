/*
 * Scans the boxes of the volume patches for the smallest and largest structure temperature,
 * between acMinMaxTSBegin, which fills the list of volumes or ends the report, and acMinMaxTSEnd,
 * which receives the ranges.
 */
#include "core/output/stkMinMax.h"

#include <algorithm>
#include <cstdint>

#include "core/base/acContext.h"
#include "core/equation/stkBC.h"
#include "core/output/uskMinMax.h"

namespace hc {

void stkMinMaxTSReport(HcContext& c) {
  const StkGridState& s = c.stk;
  const std::int32_t ITS = c.cas.PhiIdx.ITS;
  AcMinMaxTS t;
  if (!acMinMaxTSBegin(c, t)) return;
  for (std::size_t k = 0; k < t.volumes.size(); ++k) {
    const TPatch& p = c.cas.Patches(t.volumes[k]);
    if (p.active != 1) continue;
    for (std::int32_t iz = p.izF; iz <= p.izL; ++iz)
      for (std::int32_t iy = p.iyF; iy <= p.iyL; ++iy)
        for (std::int32_t ix = p.ixF; ix <= p.ixL; ++ix) {
          if (s.g.MatS(ix, iy, iz) == 0 || stkCurSideWord(p, {ix, iy, iz}) == 0) continue;
          const double ts = c.views.F8(ix, iy, iz, ITS);
          t.lo[k] = std::min(t.lo[k], ts);
          t.hi[k] = std::max(t.hi[k], ts);
        }
  }
  // Reached even when no patch here is active, because the report is collective.
  acMinMaxTSEnd(c, t);
}

}  // namespace hc
