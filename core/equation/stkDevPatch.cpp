#include "core/equation/stkDevPatch.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "parall/mpReduce.h"

namespace hc {

namespace {

// The sums of a walker in double, the extremes in single precision.
struct Samples {
  StkPatchStats r;
  double sum = 0, weight = 0;
  void add(double v, double area) {
    const double a = std::abs(area);
    sum += v * a;
    weight += a;
    const float v4 = static_cast<float>(v);
    if (v4 < r.min) r.min = v4;
    if (v4 > r.max) r.max = v4;
  }
  // Combined over the processes; the mean sum / (weight + 1e-24).
  StkPatchStats done(const HcContext& c) {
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
};

}  // namespace

StkPatchStats stkAverageOnBS(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const TPatch& p = c.cas.Patches(ipatch);
  const StkArray3<double> f = c.views.F8.column(iphi);
  Samples s;
  stkForEachPatchSide(c.stk, p, [&](const CvPos&, const std::array<i32, 3>& nb, float area) {
    s.add(f(nb[0], nb[1], nb[2]), area);
  });
  return s.done(c);
}

StkPatchStats uskAverageOnBS(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const TPatch& p = c.cas.Patches(ipatch);
  const UskGrid& g = c.ugrid.grid;
  Samples s;
  for (i32 i = 0; i < p.NoFaces; ++i) {
    const i32 face = std::abs(p.fcLIst[static_cast<std::size_t>(i)]);
    s.add(c.fields.usFBV(face, iphi), g.facebs(face).Area);
  }
  return s.done(c);
}

}  // namespace hc
