// The loops of the unstructured grid over the cells of a phase, the inner faces of a phase and
// the wall faces of the wall patches, each written once. An iterator calls the routine it was
// given, inline, with the position first: the cell, the face, or for a wall face both
// (UskWallPos). A routine that does not need the position may leave it out of its parameters.
// The wall iterators also store the wall-face values in UskIterCur.
//
// Selectors of the cell and face iterators: ' ' or '*' every cell (face) of the iterator's
// range, 'G' or 'L' the flow list, 'S' the structure list, any other character nothing. A list
// of negative count stands for every cell (face) of the range in order, a count of 0 for none.
// Phase kinds: 0 none; 1 Other and 6 Space every cell; 5 Struct the structure list; 2, 3, 4
// and any other value the flow list.
//
// Wall patches: a patch in use that is a boundary-face patch (kind 4) with its wall flag set,
// or a fluid/structure patch (kind 5). A kind-4 patch lists boundary faces; a kind-5 patch
// lists signed inner faces, positive when the patch cell is the face's POS cell, negative when
// it is its NEG cell.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/case/acCore.h"
#include "core/grid/uskService.h"

namespace hc {

// The wall-face values the wall iterators set for the routine they call; the roughness of the
// current patch (AcPatchRoughness) from uskForEachWallPatchHR.
struct UskIterCur : AcPatchRoughness {
  // uskForEachWallFace: distance from the cell centre to the face along its normal, the unit
  // normal and the area.
  float WallDist = 0, WallNormX = 0, WallNormY = 0, WallNormZ = 0, WallArea = 0;
  // uskForEachWallPatchHR: distance and normal as above, for the roughness pass.
  float HRWallDist = 0, HRWallNormX = 0, HRWallNormY = 0, HRWallNormZ = 0;
  // Largest roughness height over the wall patches, and whether any patch has one; the
  // turbulence set-up clears both before the roughness pass.
  float HRMax = 0;
  bool IsRough = false;
};

// Axis of a face from its flag word: 1, 2, 3 for a face normal to X, Y, Z, else 0.
inline std::int32_t uskFaceAxis(std::uint16_t flags) {
  if (flags & kUskFaceX) return 1;
  if (flags & kUskFaceY) return 2;
  if (flags & kUskFaceZ) return 3;
  return 0;
}

// Signed direction of a boundary face from its flag word: -1/+1, -2/+2, -3/+3 for the low/high
// side of X, Y, Z, else 0.
inline std::int32_t uskFaceSignedDir(std::uint16_t flags) {
  if (flags & 0x10) return -1;
  if (flags & 0x20) return 1;
  if (flags & 0x2) return -2;
  if (flags & 0x4) return 2;
  if (flags & 0x80) return -3;
  if (flags & 0x100) return 3;
  return 0;
}

// Whether the patch is a wall patch.
bool uskIsWallPatch(const TPatch& p);

// The routine that fills a cell array with 1.
inline float uskSetOneR4() {
  return 1.0f;
}

namespace uskiter {

// Calls f(entry) for the entries of list l in order; an implicit list stands for first..last.
template <class F>
void forList(const UskListView& l, std::int32_t first, std::int32_t last, F&& f) {
  if (l.count < 0) {
    for (std::int32_t i = first; i <= last; ++i) f(i);
    return;
  }
  for (std::int32_t k = 1; k <= l.count; ++k) f(l.list[k - 1]);
}

// Calls f(cell) for the cells a selector picks: ' ' and '*' the local cells IpCVF..IpCVL, 'G'
// and 'L' every entry of the flow list, 'S' of the structure list, own and halo cells alike.
template <class F>
void forSelectedCells(const UskGridService& s, char sel, F&& f) {
  const UskGrid& g = s.grid;
  switch (sel) {
    case ' ':
    case '*':
      for (std::int32_t c = g.IpCVF; c <= g.IpCVL; ++c) f(c);
      return;
    case 'G':
    case 'L':
      forList(uskCellList(s, kUskPhaseFlow), g.IpCVF, g.IpCVL, f);
      return;
    case 'S':
      forList(uskCellList(s, kUskPhaseStruct), g.IpCVF, g.IpCVL, f);
      return;
    default:
      return;
  }
}

}  // namespace uskiter

// For each inner face of the selection: ' ' or '*' the current phase face list, 'G' or 'L'
// the flow faces, 'S' the structure faces (implicit: every inner face 1..IFXYZ_P, own and halo
// faces): routine(face).
template <class F>
void uskForEachPhaseFace(const UskGridService& s, char sel, F&& routine) {
  UskListView l;
  switch (sel) {
    case ' ':
    case '*':
      l = s.PhaseFaces;
      break;
    case 'G':
    case 'L':
      l = uskFaceList(s, kUskPhaseFlow);
      break;
    case 'S':
      l = uskFaceList(s, kUskPhaseStruct);
      break;
    default:
      return;
  }
  uskiter::forList(l, 1, s.grid.IFXYZ_P, [&](std::int32_t f) { callAt(routine, f); });
}

// For each cell of the selection (' ' and '*': IpCVF..IpCVL; 'G', 'L', 'S': every entry of
// the list, halo cells included): A(cell) = value(cell). A holds the local cells
// (element c - IpCVF).
template <class F>
void uskForEachPhaseCellR4(const UskGridService& s, char sel, std::span<float> A, F&& value) {
  const std::int32_t lo = s.grid.IpCVF;
  uskiter::forSelectedCells(
      s, sel, [&](std::int32_t c) { A[static_cast<std::size_t>(c - lo)] = callAt(value, c); });
}

// target(c) = source(c) for the cells uskForEachPhaseCellR4 selects.
void uskCopyPhaseCellsR4(const UskGridService& s, char sel, std::span<const float> source,
                         std::span<float> target);

// For each own cell of the phase kind: routine(cell). Implicit lists give
// IsCVF..IsCVL; explicit lists are read up to their first cell beyond IsCVL.
template <class F>
void uskForEachPhaseKindCell(const UskGridService& s, std::int32_t kind, F&& routine) {
  const UskGrid& g = s.grid;
  UskListView l;
  switch (kind) {
    case 0:
      return;
    case 1:
    case kUskPhaseSpace:
      l = uskCellList(s, kUskPhaseSpace);
      break;
    case kUskPhaseStruct:
      l = uskCellList(s, kUskPhaseStruct);
      break;
    default:
      l = uskCellList(s, kUskPhaseFlow);
      break;
  }
  if (l.count < 0) {
    for (std::int32_t c = g.IsCVF; c <= g.IsCVL; ++c) callAt(routine, c);
    return;
  }
  for (std::int32_t k = 1; k <= l.count; ++k) {
    const std::int32_t c = l.list[k - 1];
    if (c > g.IsCVL) return;
    callAt(routine, c);
  }
}

namespace uskiter {

// The wall faces of the wall patches, patch by patch in table order. For each wall patch:
// atPatch(patch) once; then for a kind-4 patch, for each boundary face whose cell has a flow
// material, onBoundary({its cell, face}, patch, face record); for a kind-5 patch, for each entry
// h, onContact({the patch cell of face |h|, h}, patch, face record).
template <class P, class B, class K>
void wallFaces(const UskGrid& g, const AcCase& cas, P&& atPatch, B&& onBoundary, K&& onContact) {
  for (std::int32_t ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    if (!uskIsWallPatch(p)) continue;
    atPatch(ip);
    if (p.Type == cf::kObjBS) {
      for (std::int32_t k = 0; k < p.NoFaces; ++k) {
        const std::int32_t f = p.fcLIst[static_cast<std::size_t>(k)];
        const UskFaceBS& r = g.facebs(f);
        if (g.usmatf(r.Cell) == 0) continue;
        onBoundary(UskWallPos{r.Cell, f}, ip, r);
      }
    } else {
      for (std::int32_t k = 0; k < p.NoFaces; ++k) {
        const std::int32_t h = p.fcLIst[static_cast<std::size_t>(k)];
        const std::int32_t f = h < 0 ? -h : h;
        onContact(UskWallPos{h > 0 ? g.posCell(f) : g.negCell(f), h}, ip, g.facexyz(f));
      }
    }
  }
}

// The same on the context's grid and case.
template <class P, class B, class K>
void wallFaces(HcContext& c, P&& atPatch, B&& onBoundary, K&& onContact) {
  wallFaces(c.ugrid.grid, c.cas, std::forward<P>(atPatch), std::forward<B>(onBoundary),
            std::forward<K>(onContact));
}

// |normal . (face centre - centre of the current cell)|.
inline float wallDistance(const UskGrid& g, std::int32_t cell, const UskFaceXYZ& r) {
  const UskVec3& cc = g.cells(cell).Centre;
  return std::abs(r.Normal[0] * (r.Centre[0] - cc[0]) + r.Normal[1] * (r.Centre[1] - cc[1]) +
                  r.Normal[2] * (r.Centre[2] - cc[2]));
}

}  // namespace uskiter

// The roughness pass over the wall faces. Per wall patch the roughness is read (see
// UskIterCur); a patch that has one sets IsRough and raises HRMax (a NaN HRMax takes the
// patch's value). Boundary faces (kind 4): HRWallDist = the stored distance, HRWallNorm = the
// face normal, routine(at, true, |signed face direction|, bcUGX, bcUGY, bcUGZ, patch) with the
// patch's boundary conditions of the three velocity components (0 when none). Fluid/structure
// faces (kind 5): HRWallNorm = the face normal, HRWallDist = the distance of the patch cell's
// centre from the face along it, routine(at, false, face axis, 0, 0, 0, patch).
template <class F>
void uskForEachWallPatchHR(HcContext& c, UskIterCur& w, F&& routine) {
  std::int32_t bc[3] = {0, 0, 0};
  const UskGrid& g = c.ugrid.grid;
  uskiter::wallFaces(
      c,
      [&](std::int32_t ip) {
        acReadPatchHR(c, c.cas.Patches(ip), w);
        if (w.IsHRPatch) {
          w.IsRough = true;
          if (std::isnan(w.HRMax) || w.HRPatch > w.HRMax) w.HRMax = w.HRPatch;
        }
        const AcPhiIndex& x = c.cas.PhiIdx;
        const bool bs = c.cas.Patches(ip).Type == cf::kObjBS;
        bc[0] = bs ? acFindBound(c.cas, ip, x.IUGX) : 0;
        bc[1] = bs ? acFindBound(c.cas, ip, x.IUGY) : 0;
        bc[2] = bs ? acFindBound(c.cas, ip, x.IUGZ) : 0;
      },
      [&](const UskWallPos& at, std::int32_t ip, const UskFaceBS& r) {
        w.HRWallDist = r.Dist;
        w.HRWallNormX = r.Normal[0];
        w.HRWallNormY = r.Normal[1];
        w.HRWallNormZ = r.Normal[2];
        const std::int32_t dir = uskFaceSignedDir(r.flags);
        callAt(routine, at, true, dir < 0 ? -dir : dir, bc[0], bc[1], bc[2], ip);
      },
      [&](const UskWallPos& at, std::int32_t ip, const UskFaceXYZ& r) {
        w.HRWallNormX = r.Normal[0];
        w.HRWallNormY = r.Normal[1];
        w.HRWallNormZ = r.Normal[2];
        w.HRWallDist = uskiter::wallDistance(g, at.cell, r);
        callAt(routine, at, false, uskFaceAxis(r.flags), 0, 0, 0, ip);
      });
}

// The wall faces of uskForEachWallPatchHR without the roughness: WallDist, WallNormX..Z and
// WallArea set (a fluid/structure face's distance measured from the patch cell's centre), then
// routine(at, isBoundary).
template <class F>
void uskForEachWallFace(HcContext& c, UskIterCur& w, F&& routine) {
  const UskGrid& g = c.ugrid.grid;
  const auto set = [&](const auto& r, float dist) {
    w.WallDist = dist;
    w.WallNormX = r.Normal[0];
    w.WallNormY = r.Normal[1];
    w.WallNormZ = r.Normal[2];
    w.WallArea = r.Area;
  };
  uskiter::wallFaces(
      c, [](std::int32_t) {},
      [&](const UskWallPos& at, std::int32_t, const UskFaceBS& r) {
        set(r, r.Dist);
        callAt(routine, at, true);
      },
      [&](const UskWallPos& at, std::int32_t, const UskFaceXYZ& r) {
        set(r, uskiter::wallDistance(g, at.cell, r));
        callAt(routine, at, false);
      });
}

// The wall faces of uskForEachWallFace: routine(at, x, y, z) with the face centre.
template <class F>
void uskForEachWallFaceNodes(HcContext& c, F&& routine) {
  const auto centre = [&](const UskWallPos& at, std::int32_t, const auto& r) {
    callAt(routine, at, r.Centre[0], r.Centre[1], r.Centre[2]);
  };
  uskiter::wallFaces(
      c, [](std::int32_t) {}, centre, centre);
}

// The contact resistances of the inner faces: fcContRes (element f - 1 for face f, over
// 1..IFXYZ_P) is cleared, then for each source of the current variable on an in-use contact-
// resistance patch (kind 7) with faces, each face f of the patch gets the source's value at
// its POS cell.
void uskSetContResFaces(HcContext& c, std::span<float> fcContRes);

}  // namespace hc
