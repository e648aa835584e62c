/*
 * Fills two kinds of derived field over the whole local grid: the gradients of one variable in the
 * flow CVs, and the contact resistances of faces named by patch source entries. Both passes skip
 * axes with a single CV or no array, clear their targets before writing, and move the shared
 * cursor c.cur, at which the values are evaluated. In a parallel run each ends by exchanging the
 * arrays it filled.
 */
#include "core/stkIter.h"

#include <algorithm>

#include "core/acVariant.h"
#include "core/stkDeriv.h"
#include "les/stkLES.h"

namespace hc {

void stkCalcGradField(HcContext& c, std::int32_t iphi) {
  const StkGridState& s = c.stk;
  const StkArray4<double>& F8 = c.views.F8;
  const AcPhiIndex& idx = c.cas.PhiIdx;
  AcCurrent& cur = c.cur;
  std::array<cf::Array3<double>*, 3> grad{&c.marr.s.Grad_X, &c.marr.s.Grad_Y, &c.marr.s.Grad_Z};
  std::array<bool, 3> on{};
  for (int d = 0; d < 3; ++d) {
    on[d] = s.N(d) > 1 && !grad[d]->empty();
    if (on[d]) std::ranges::fill(grad[d]->span(), 0.0);
  }
  const std::int32_t* map = s.mapcv.span().data();
  stkiter::box(s, cur, stkiter::propLo(s), stkiter::propHi(s), [&](std::ptrdiff_t p) {
    // CVs outside the flow keep the 0 of the fill above.
    if ((map[p] & kMapFlow) == 0) return;
    std::array<double, 3> g{};
    // The test against 0 keeps iphi = 0 from matching a velocity whose index is 0 too.
    if (iphi != 0 && iphi == idx.IUGX) {
      g = {stkCurEdgeGradX(s, F8, idx, cur), stkCurDUxDy(s, F8, idx, cur),
           stkCurDUxDz(s, F8, idx, cur)};
    } else if (iphi != 0 && iphi == idx.IUGY) {
      g = {stkCurDUyDx(s, F8, idx, cur), stkCurEdgeGradY(s, F8, idx, cur),
           stkCurDUyDz(s, F8, idx, cur)};
    } else if (iphi != 0 && iphi == idx.IUGZ) {
      g = {stkCurDUzDx(s, F8, idx, cur), stkCurDUzDy(s, F8, idx, cur),
           stkCurEdgeGradZ(s, F8, idx, cur)};
    } else {
      g = {stkCurGradX(s, F8, cur, iphi), stkCurGradY(s, F8, cur, iphi),
           stkCurGradZ(s, F8, cur, iphi)};
    }
    for (int d = 0; d < 3; ++d)
      if (on[d]) (*grad[d])(cur.ix, cur.iy, cur.iz) = g[d];
  });
  if (!c.run.IsParallel) return;
  for (int d = 0; d < 3; ++d)
    if (on[d]) stkReal8Exchange(c.split, stkView(*grad[d]), false);
}

void stkSetContResFaces(HcContext& c) {
  const StkGridState& s = c.stk;
  const AcCase& cas = c.cas;
  std::array<cf::Array3<float>*, 3> cr{};
  for (int d = 0; d < 3; ++d) {
    cf::Array3<float>& a = c.stkWork.dir[static_cast<std::size_t>(d)].ContRes;
    if (s.N(d) > 1 && !a.empty()) cr[d] = &a;
  }
  for (int d = 0; d < 3; ++d) {
    if (!cr[d]) continue;
    // Clearing first removes resistances of entries that no longer apply, such as those of a patch
    // now inactive.
    for (std::int32_t iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
      for (std::int32_t iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
        for (std::int32_t ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) (*cr[d])(ix, iy, iz) = 0;
  }
  const std::int32_t iphi = c.solve.iCurPHI;
  AcCurrent& cur = c.cur;
  const std::int32_t n = std::min(cas.Main.NoSource, cas.VSource.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    const TSourceEntry& e = cas.VSource(i);
    // The patch number is checked before it is used as an index.
    if (e.IPHI != iphi || e.IPATCH < 1 || e.IPATCH > cas.Patches.size()) continue;
    const TPatch& p = cas.Patches(e.IPATCH);
    if (p.active == 0 || p.Type != cf::kObjSSFace) continue;
    stkForEachPatchCV(p, cur, [&](std::int16_t flags) {
      const float v = acGetVariantValue(c, e.Value);
      const std::array<std::int32_t, 3> at{cur.ix, cur.iy, cur.iz};
      for (int d = 0; d < 3; ++d) {
        if (!cr[d]) continue;
        cf::Array3<float>& a = *cr[d];
        // Bit 2d: the low face, at the CV's own index; bit 2d+1: the high face, at the next.
        for (int side = 0; side < 2; ++side) {
          // Flags of 9 have bits 0 and 3 set: the low x face, stored at ix, and the high y face,
          // stored at iy + 1. This matches faceCond, which reads a face at its upper CV.
          if ((flags & (1 << (2 * d + side))) == 0) continue;
          std::array<std::int32_t, 3> f = at;
          f[d] += side;
          // Faces outside the stored range are dropped, and where two entries name the same face
          // the later one wins.
          if (a.holds(f[0], f[1], f[2])) a(f[0], f[1], f[2]) = v;
        }
      }
    });
  }
  if (!c.run.IsParallel) return;
  for (int d = 0; d < 3; ++d)
    if (cr[d]) stkExchangeFaceR4(c.split, stkiter::view(*cr[d]), d + 1);
}

}  // namespace hc
