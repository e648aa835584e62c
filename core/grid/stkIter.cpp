/*
 * Rebuilds the face contact resistances from zero on each call, so nothing of a previously current
 * variable stays in the property range. Matching sources are applied in table order and overwrite
 * rather than add: where two set the same face, the later one wins.
 */
#include "core/grid/stkIter.h"

#include <algorithm>

#include "core/case/acVariant.h"
#include "les/stkLES.h"

namespace hc {

void stkSetContResFaces(HcContext& c) {
  const StkGridState& s = c.stk;
  const AcCase& cas = c.cas;
  std::array<cf::Array3<float>*, 3> cr{};
  for (int d = 0; d < 3; ++d) {
    cf::Array3<float>& a = c.stkWork.dir[static_cast<std::size_t>(d)].ContRes;
    // A null entry marks a direction that the clearing, writing and exchange below all skip.
    if (s.N(d) > 1 && !a.empty()) cr[d] = &a;
  }
  for (int d = 0; d < 3; ++d) {
    if (!cr[d]) continue;
    for (std::int32_t iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
      for (std::int32_t iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
        for (std::int32_t ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) (*cr[d])(ix, iy, iz) = 0;
  }
  const std::int32_t iphi = c.solve.iCurPHI;
  const std::int32_t n = std::min(cas.Main.NoSource, cas.VSource.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    const TSourceEntry& e = cas.VSource(i);
    if (e.IPHI != iphi || e.IPATCH < 1 || e.IPATCH > cas.Patches.size()) continue;
    const TPatch& p = cas.Patches(e.IPATCH);
    if (p.active == 0 || p.Type != cf::kObjSSFace) continue;
    stkForEachPatchCV(c.stk, p, [&](const CvPos& q, std::int16_t flags) {
      const float v = acGetVariantValue(c, e.Value, q);
      const std::array<std::int32_t, 3> at{q.ix, q.iy, q.iz};
      for (int d = 0; d < 3; ++d) {
        if (!cr[d]) continue;
        cf::Array3<float>& a = *cr[d];
        // Bit 2d: the low face, at the CV's own index; bit 2d+1: the high face, at the next.
        for (int side = 0; side < 2; ++side) {
          // For example, flags 9 at CV (4,7,2) set the low X face (4,7,2) and the high Y face
          // (4,8,2).
          if ((flags & (1 << (2 * d + side))) == 0) continue;
          std::array<std::int32_t, 3> f = at;
          f[d] += side;
          // The high side's index plus one can lie beyond the array's bounds; such a face is
          // dropped.
          if (a.holds(f[0], f[1], f[2])) a(f[0], f[1], f[2]) = v;
        }
      }
    });
  }
  if (!c.run.IsParallel) return;
  for (int d = 0; d < 3; ++d)
    if (cr[d]) stkExchangeFaceR4(c.split, stkiter::view(*cr[d]), axisOf(d));
}

}  // namespace hc
