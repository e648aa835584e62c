/*
 * Fills LDIS by a nearest-point search over the wall-face centres and supplies the wall term of
 * WDIS. Both tree searches collect the centres through uskForEachWallFaceNodes, build search
 * trees, and let setEveryCell ask for one distance per local cell and add the sign. The parallel
 * search walks the faces once to count them and once per used axis, with LdisState carrying the
 * pass and position between calls, then gathers and, if asked, sorts by Z plane.
 */
#include "core/equation/uskLdis.h"

#include <array>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/grid/uskIter.h"
#include "ftools/atNumeric.h"
#include "ftools/atVector.h"

namespace hc {

namespace {

// The distances over the local cells (element c - IpCVF).
std::span<float> ldisCells(HcContext& c) {
  return c.marr.u.LDIS.column(1);
}

// The centre of cell c, in Cartesian coordinates when convert.
std::array<float, 3> cellCentre(const UskGrid& g, std::int32_t c, bool convert) {
  // Works on a copy, since cyltocart overwrites its argument and the grid must keep its own
  // coordinates.
  std::array<float, 3> p = g.cells(c).Centre;
  if (convert) ft::cyltocart(p.data());
  return p;
}

// For every local cell: LDIS = +-d(cell), + where the cell has a flow material.
template <class F>
void setEveryCell(HcContext& c, F&& d) {
  const UskGrid& g = c.ugrid.grid;
  const std::span<float> L = ldisCells(c);
  for (std::int32_t cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const float v = d(cell);
    L[static_cast<std::size_t>(cell - g.IpCVF)] = g.usmatf(cell) >= 1 ? v : -v;
  }
}

}  // namespace

void uskCountWallFace(LdisState& st) {
  ++st.WallFaceCount;
}

void uskCollectWallFace(LdisState& st, const UskGrid& g, bool convert, const UskWallPos& at,
                        float x, float y, float z) {
  std::array<float, 3> p{x, y, z};
  // Converted before the axis is picked, because Cartesian x and y each depend on both r and phi.
  if (convert) ft::cyltocart(p.data());
  // Written before store advances next, so the plane index lands at the position of the face's z.
  if (st.pass == 3 && st.byZ)
    st.PFace_IZ[static_cast<std::size_t>(st.next - 1)] = g.cells(at.cell).iz;
  st.store(st.pass >= 1 && st.pass <= 3 ? p[static_cast<std::size_t>(st.pass - 1)] : 0.0f);
}

void uskMinDistToWallFace(LdisState& st, bool cylindrical, float x, float y, float z) {
  std::array<float, 3> p{x, y, z};
  if (cylindrical) ft::cyltocart(p.data());
  st.keepMin(p[0], p[1], p[2]);
}

void uskWallDistBC(const UskCellSourceKit& k, std::span<double> fbv, const UskIterCur& w,
                   const UskWallPos& at, bool isBoundary, double& term) {
  // An area of 0.5 at distance 0.25 gives the coefficient 2, drawing the cell's value toward 0.
  uskAddCellSource(k, at.cell, false, double{w.WallArea} / double{w.WallDist}, 0.0, 0.0, term);
  if (isBoundary) fbv[static_cast<std::size_t>(at.face - 1)] = 0.0;
}

// ---- the sort ---------------------------------------------------------------------------------

namespace {

// Entry k (1-based) of gathered axis a.
float& coord(LdisGathered& g, int a, int k) {
  return g.c[static_cast<std::size_t>(a)][static_cast<std::size_t>(k - 1)];
}
std::int32_t key(const UskWallFaceSort& s, int k) {
  return k == 0 ? s.tkey : s.g.iz[static_cast<std::size_t>(k - 1)];
}

}  // namespace

void uskSortSaveWallFace(UskWallFaceSort& s, int k) {
  LdisGathered& g = s.g;
  if (g.used[0]) s.tx = coord(g, 0, k);
  if (g.used[1]) s.ty = coord(g, 1, k);
  if (g.used[2]) s.tz = coord(g, 2, k);
  s.tkey = g.iz[static_cast<std::size_t>(k - 1)];
}

void uskSortSwapWallFace(UskWallFaceSort& s, int a, int b) {
  LdisGathered& g = s.g;
  // A face is spread over the used coordinate arrays and iz; all must move together, or it would
  // end up under another face's plane.
  for (int x = 0; x < 3; ++x)
    if (g.used[static_cast<std::size_t>(x)]) std::swap(coord(g, x, a), coord(g, x, b));
  std::swap(g.iz[static_cast<std::size_t>(a - 1)], g.iz[static_cast<std::size_t>(b - 1)]);
}

void uskSortCopyWallFace(UskWallFaceSort& s, int a, int b) {
  LdisGathered& g = s.g;
  const std::array<float, 3> t{s.tx, s.ty, s.tz};
  for (int x = 0; x < 3; ++x)
    if (g.used[static_cast<std::size_t>(x)])
      coord(g, x, a) = b == 0 ? t[static_cast<std::size_t>(x)] : coord(g, x, b);
  g.iz[static_cast<std::size_t>(a - 1)] = key(s, b);
}

bool uskSortLessWallFace(const UskWallFaceSort& s, int a, int b) {
  return key(s, b) < key(s, a);
}

bool uskSortNotLessWallFace(const UskWallFaceSort& s, int a, int b) {
  return key(s, a) >= key(s, b);
}

bool uskSortNotGreaterWallFace(const UskWallFaceSort& s, int a, int b) {
  return key(s, b) >= key(s, a);
}

void uskSortWallFacesByZ(LdisGathered& g, std::int32_t NFZ) {
  UskWallFaceSort s{g};
  int failed = 0;
  ft::quicksortcb(
      1, g.total, [&](int k) { uskSortSaveWallFace(s, k); },
      [&](int a, int b) { uskSortSwapWallFace(s, a, b); },
      [&](int a, int b) { uskSortCopyWallFace(s, a, b); },
      [&](int a, int b) { return uskSortLessWallFace(s, a, b); },
      [&](int a, int b) { return uskSortNotLessWallFace(s, a, b); },
      [&](int a, int b) { return uskSortNotGreaterWallFace(s, a, b); }, failed);
  // Plane k starts after the faces of the planes below it (placeholders are plane 0).
  g.faceiz_beg.assign(static_cast<std::size_t>(NFZ) + 1, 0);
  // f only moves forward, since the keys ascend. With iz = 0, 1, 1, 3 and NFZ = 3 the starts are
  // 2, 4, 4 and the closing entry is 5: plane 2 is empty because its start equals that of plane 3,
  // and the placeholder at 1 belongs to no plane.
  std::int32_t f = 1;
  for (std::int32_t k = 1; k <= NFZ; ++k) {
    while (f <= g.total && g.iz[static_cast<std::size_t>(f - 1)] < k) ++f;
    g.faceiz_beg[static_cast<std::size_t>(k - 1)] = f;
  }
  g.faceiz_beg[static_cast<std::size_t>(NFZ)] = g.total + 1;
}

// ---- the searches -----------------------------------------------------------------------------

void uskCalcLDISSerial(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const bool cyl = c.cas.IsCylindrical;
  std::array<std::vector<float>, 3> f;
  uskForEachWallFaceNodes(c, [&](float x, float y, float z) {
    std::array<float, 3> p{x, y, z};
    if (cyl) ft::cyltocart(p.data());
    for (std::size_t a = 0; a < 3; ++a) f[a].push_back(p[a]);
  });
  const LdisTree tree(f[0], f[1], f[2]);
  setEveryCell(c, [&](std::int32_t cell) {
    const std::array<float, 3> p = cellCentre(g, cell, cyl);
    return tree.nearest(p[0], p[1], p[2], kLdisStart);
  });
}

void uskCalcLDISBruteForce(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const bool cyl = c.cas.IsCylindrical;
  LdisState st;
  setEveryCell(c, [&](std::int32_t cell) {
    // Reference point and minimum are set anew before each walk over the faces; a smaller minimum
    // left from the preceding cell would hide this cell's distance.
    st.ref = cellCentre(g, cell, cyl);
    st.MinDist = kLdisStart;
    uskForEachWallFaceNodes(
        c, [&](float x, float y, float z) { uskMinDistToWallFace(st, cyl, x, y, z); });
    return st.MinDist;
  });
}

void uskCalcLDISParallel(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const cf::KidMain& m = c.cas.Main;
  LdisState st;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "LDIS.CalcByZ", st.byZ);
  // With one plane the Z axis is not used, so pass 3 does not run and no plane index would be
  // collected to sort by.
  if (m.NFZ == 1) st.byZ = false;
  uskForEachWallFaceNodes(c, [&](float, float, float) { uskCountWallFace(st); });
  LdisGathered gl;
  gl.used = {m.NFX > 1, m.NFY > 1, m.NFZ > 1};
  const bool convert = c.cas.IsCylindrical && m.NFY > 1;
  for (int a = 0; a < 3; ++a) {
    if (!gl.used[static_cast<std::size_t>(a)]) continue;
    // Each pass stores one coordinate by position, so the faces must come in the same order every
    // time, or coordinates of different faces would be joined.
    st.startPass(a + 1);
    uskForEachWallFaceNodes(c, [&](const UskWallPos& at, float x, float y, float z) {
      uskCollectWallFace(st, g, convert, at, x, y, z);
    });
  }
  // When ldisGather returns false, LDIS keeps the values it had.
  if (!ldisGather(c, st, gl)) return;
  if (st.byZ) uskSortWallFacesByZ(gl, m.NFZ);
  const std::vector<LdisTree> trees = ldisTrees(gl);
  setEveryCell(c, [&](std::int32_t cell) {
    std::array<float, 3> p = cellCentre(g, cell, convert);
    // No face coordinate was collected on an unused axis, so the cell's own is cleared too and
    // adds no offset to the distance.
    for (std::size_t a = 0; a < 3; ++a)
      if (!gl.used[a]) p[a] = 0.0f;
    std::size_t t = 0;
    if (st.byZ) {
      const std::int32_t iz = g.cells(cell).iz;
      // A cell outside planes 1..NFZ has no tree to index; it gets the start value, still signed
      // by setEveryCell.
      if (iz < 1 || iz > m.NFZ) return kLdisStart;
      t = static_cast<std::size_t>(iz - 1);
    }
    return trees[t].nearest(p[0], p[1], p[2], kLdisStart);
  });
}

}  // namespace hc
