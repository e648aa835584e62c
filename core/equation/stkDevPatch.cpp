#include "core/equation/stkDevPatch.h"

#include <array>
#include <cmath>

#include "parall/mpReduce.h"

namespace hc {

StkPatchStats stkAverageOnBS(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const TPatch& p = c.cas.Patches(ipatch);
  const StkArray3<double> f = c.views.F8.column(iphi);
  StkPatchStats r;
  double sum = 0, weight = 0;
  const auto sample = [&](double v, float area) {
    const double a = std::abs(area);
    sum += v * a;
    weight += a;
    const float v4 = static_cast<float>(v);
    if (v4 < r.min) r.min = v4;
    if (v4 > r.max) r.max = v4;
  };
  stkForEachPatchSide(c.stk, p, [&](const CvPos&, const std::array<i32, 3>& nb, float area) {
    sample(f(nb[0], nb[1], nb[2]), area);
  });
  if (c.run.IsParallel) {
    mpSUM2_8(sum, weight);
    mpMAX_4(r.max);
    mpMIN_4(r.min);
  }
  r.sum = static_cast<float>(sum);
  r.weight = static_cast<float>(weight);
  r.mean = static_cast<float>(sum / (weight + double{1.0e-24f}));
  return r;
}

}  // namespace hc
