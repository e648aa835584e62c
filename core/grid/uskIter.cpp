/*
 * Holds the non-template side of the grid loops: the patch test that uskiter::wallFaces filters
 * by, a masked cell copy, and the filling of a face array from the case's source table.
 */
#include "core/grid/uskIter.h"

#include <algorithm>

#include "casefile/gridobj.h"
#include "core/case/acVariant.h"

namespace hc {

bool uskIsWallPatch(const TPatch& p) {
  return p.active != 0 && ((p.Type == cf::kObjBS && p.IsWall) || p.Type == cf::kObjFSFace);
}

void uskCopyPhaseCellsR4(const UskGridService& s, char sel, std::span<const float> source,
                         std::span<float> target) {
  const std::int32_t lo = s.grid.IpCVF;
  uskiter::forSelectedCells(s, sel, [&](std::int32_t c) {
    const std::size_t i = static_cast<std::size_t>(c - lo);
    target[i] = source[i];
  });
}

void uskSetContResFaces(HcContext& c, std::span<float> fcContRes) {
  const UskGrid& g = c.ugrid.grid;
  std::fill_n(fcContRes.begin(), g.IFXYZ_P, 0.0f);
  const AcCase& cas = c.cas;
  for (std::int32_t is = 1; is <= cas.VSource.size(); ++is) {
    const TSourceEntry& e = cas.VSource(is);
    // The patch number is range-checked here because the next line indexes the 1-based table with
    // it.
    if (e.IPHI != c.solve.iCurPHI || e.IPATCH < 1 || e.IPATCH > cas.Patches.size()) continue;
    const TPatch& p = cas.Patches(e.IPATCH);
    if (p.active == 0 || p.Type != cf::kObjSSFace || p.NoFaces <= 0) continue;
    for (std::int32_t k = 0; k < p.NoFaces; ++k) {
      const std::int32_t h = p.fcLIst[static_cast<std::size_t>(k)];
      // The sign is dropped: entry -12 writes element 11 from face 12's POS cell. Assignment, not
      // summing, lets the last source win on a shared face.
      const std::int32_t f = h < 0 ? -h : h;
      fcContRes[static_cast<std::size_t>(f - 1)] = acGetVariantValue(c, e.Value, g.posCell(f));
    }
  }
}

}  // namespace hc
