// Totals over a boundary-surface patch (kind 4) of either grid: the area-weighted mean, the
// extremes and the weighted sum and weight of a variable's boundary values on the patch. The
// periodic temperature forms its mean wall temperature from the sums; user formulas reach the
// same walkers for their patch means.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acContext.h"
#include "core/grid/stkIter.h"

namespace hc {

// For every CV q of patch p's box inside the calculation range with a non-zero side mask, and
// each side of its mask (bit 1 low X ... 32 high Z): f(q, nb, area), nb the CV beyond that side
// and area the face between the two (signed as stored). A side whose neighbour lies outside the
// held CVs is skipped. Nothing when the patch has no CV here.
template <class F>
void stkForEachPatchSide(const StkGridState& s, const TPatch& p, F&& f) {
  if (p.active != 1) return;
  stkForEachPatchCV(s, p, [&](const CvPos& q, std::int16_t flags) {
    const std::array<i32, 3> at{q.ix, q.iy, q.iz};
    for (int d = 0; d < 3; ++d)
      if (at[d] < s.R[d].ISF || at[d] > s.R[d].ISL) return;
    for (int k = 0; k < 6; ++k) {
      if ((flags & (1 << k)) == 0) continue;
      const int d = k / 2;
      const i32 step = k % 2 == 0 ? -1 : 1;
      std::array<i32, 3> nb = at, fc = at;
      nb[d] += step;
      if (step > 0) fc[d] += 1;
      if (nb[d] < s.R[d].IDF || nb[d] > s.R[d].IDL || fc[d] > s.R[d].IDL) continue;
      const cf::Array3<float>& area = stkAreas(s, axisOf(d));
      f(q, nb, area(fc[0], fc[1], fc[2]));
    }
  });
}

// The area-weighted values of a boundary-surface patch.
struct StkPatchStats {
  float mean = 0;
  float min = 1.0e20f, max = -1.0e20f;  // a NaN value leaves them as they are
  float sum = 0, weight = 0;            // Σ value·area and Σ area over every process
};

// Every CV of the patch's box inside the calculation range with a non-zero side mask gives one
// sample per side of its mask: the value of variable iphi in the CV beyond that side, weighted
// by the area of the face between the two. Sums in double; in a parallel run the sums, the
// maximum and the minimum are combined over the processes (every process calls it, also one
// without the patch). mean = sum / (weight + 1e-24).
StkPatchStats stkAverageOnBS(HcContext& c, std::int32_t iphi, std::int32_t ipatch);

// The unstructured walker: every face of the patch's list gives one sample, the boundary value
// usFBV of variable iphi weighted by the face's area; combined over the processes as above.
StkPatchStats uskAverageOnBS(HcContext& c, std::int32_t iphi, std::int32_t ipatch);

}  // namespace hc
