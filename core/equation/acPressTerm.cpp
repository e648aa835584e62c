/*
 * Reduces per-process pressure contributions to one global shift; serial runs skip the reduction.
 */
#include "core/equation/acPressTerm.h"

#include "core/base/acContext.h"
#include "parall/mpReduce.h"

namespace hc {

double acPressLevelShift(HcContext& c, bool owns, double corr) {
  double s = owns ? corr : 0.0;
  if (c.run.IsParallel) mpSUM_8(s);
  return s;
}

double acPressLevelFix(HcContext& c, double S1, double S2) {
  if (c.run.IsParallel) mpSUM2_8(S1, S2);
  // With both sums 0 the tiny term gives f = 0, not 0/0.
  const double f = S1 / (1e-40 + S2);
  c.cas.P0 = static_cast<float>(c.cas.P0 + f);
  return f;
}

}  // namespace hc
