#include "core/output/stkMinMax.h"

#include <cstdint>

#include "core/base/acContext.h"
#include "core/equation/stkBC.h"
#include "core/output/uskMinMax.h"

namespace hc {

void stkMinMaxTSReport(HcContext& c) {
  const StkGridState& s = c.stk;
  const std::int32_t ITS = c.cas.PhiIdx.ITS;
  acMinMaxTSTable(c, [&](const TPatch& p, double& lo, double& hi) {
    if (p.active != 1) return;
    for (std::int32_t iz = p.izF; iz <= p.izL; ++iz)
      for (std::int32_t iy = p.iyF; iy <= p.iyL; ++iy)
        for (std::int32_t ix = p.ixF; ix <= p.ixL; ++ix) {
          if (s.g.MatS(ix, iy, iz) == 0 || stkCurSideWord(p, {ix, iy, iz}) == 0) continue;
          const double ts = c.views.F8(ix, iy, iz, ITS);
          if (ts < lo) lo = ts;
          if (ts > hi) hi = ts;
        }
  });
}

}  // namespace hc
