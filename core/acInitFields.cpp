/*
 * Gives the solution variables their starting values before the first step. For each variable, the
 * structured branch visits the cells of its phase, evaluates the case's initial-value expression
 * there and, in a parallel run, exchanges the result between processes; an unstructured case goes
 * to its own routine.
 */
#include "core/acInitFields.h"

#include "core/acContext.h"
#include "core/acSteps.h"
#include "core/acVariant.h"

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
          // Phase 2 gives mask 2: map value 6 is filled, 4 is skipped, and 7 is skipped for its
          // bit 1.
          if ((m & 1) || !(m & mask)) continue;
          // The evaluation takes no indices, so the current cell must be set before it.
          c.cur.ix = ix, c.cur.iy = iy, c.cur.iz = iz;
          f(ix, iy, iz) = acGetVariantValue(c, s.PhiINIT(i));
        }
    if (c.run.IsParallel) stkExchangePhi(c.split, c.views.F8, i);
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
