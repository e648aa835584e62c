// The loops of the structured solver over CVs, faces and wall CVs, each written once: an
// iterator walks its selection and calls the routine it is given with the position (CvPos:
// ix, iy, iz and the held position p) before the arguments each loop names; a routine that
// does not need the position may leave it out of its parameters.
// Routines are passed inline (a lambda), so a loop costs what a hand-written triple loop costs.
// Every loop runs IZ outermost, then IY, then IX.
//
// Selectors: a CV whose flag word has bit 0 set (empty or boundary CV) is never selected; ' '
// and '*' select every other CV, 'G' and 'L' the flow CVs (bit 1), any other character the
// structure CVs (bit 2). Phase kinds (stkForEachCV): 0 none, 1 Other and 6 Space all CVs, 5 Struct
// the structure CVs, 2 Gase, 3 Liquid, 4 Flow and any other value the flow CVs.
//
// Axes are X, Y, Z (Axis). The face at index i of an axis lies between CV i-1 and CV i. Only the
// routines that say so exchange halos (stkForEachPhaseCellI4, stkSetContResFaces); in a parallel
// run they are collective.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/case/acCore.h"
#include "core/grid/stkGrid.h"
#include "parall/stkExchange.h"

namespace hc {

namespace stkiter {

// Distance between CV i and CV i+1 along axis a in the held arrays.
inline std::ptrdiff_t stride(const StkGridState& s, Axis a) {
  return a == Axis::X ? 1 : a == Axis::Y ? s.HeldSY : s.HeldSZ;
}

// The loop over lo..hi (inclusive per direction) with IZ outermost: f(q), or f(q.p) when f
// takes the held position alone.
template <class F>
inline void box(const StkGridState& s, const std::array<std::int32_t, 3>& lo,
                const std::array<std::int32_t, 3>& hi, F&& f) {
  CvPos q;
  for (q.iz = lo[2]; q.iz <= hi[2]; ++q.iz) {
    for (q.iy = lo[1]; q.iy <= hi[1]; ++q.iy) {
      q.p = s.held(lo[0], q.iy, q.iz);
      for (q.ix = lo[0]; q.ix <= hi[0]; ++q.ix, ++q.p) {
        if constexpr (std::is_invocable_v<F&, const CvPos&>)
          f(static_cast<const CvPos&>(q));
        else
          f(q.p);
      }
    }
  }
}

// Calculated CVs ISxF..ISxL, or property CVs IPxF..IPxL.
inline std::array<std::int32_t, 3> calcLo(const StkGridState& s) {
  return {s.R[0].ISF, s.R[1].ISF, s.R[2].ISF};
}
inline std::array<std::int32_t, 3> calcHi(const StkGridState& s) {
  return {s.R[0].ISL, s.R[1].ISL, s.R[2].ISL};
}
inline std::array<std::int32_t, 3> propLo(const StkGridState& s) {
  return {s.R[0].IPF, s.R[1].IPF, s.R[2].IPF};
}
inline std::array<std::int32_t, 3> propHi(const StkGridState& s) {
  return {s.R[0].IPL, s.R[1].IPL, s.R[2].IPL};
}

// A 32-bit real array over the held CVs as an exchange view.
inline StkArray3<float> view(cf::Array3<float>& a) {
  return {a.span().data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.hi(0), a.hi(1), a.hi(2)}};
}

// stkForEachFace along axis X (0), Y (1) or Z (2), each axis its own loop so the neighbour's
// distance in the arrays is known at compile time along X.
template <int A, class F>
void faces(const StkGridState& s, std::int32_t mask, F& routine, bool subbox) {
  if (s.N(A) == 1) return;
  std::array<std::int32_t, 3> lo = subbox ? propLo(s) : calcLo(s);
  std::array<std::int32_t, 3> hi = subbox ? propHi(s) : calcHi(s);
  lo[A] = s.R[A].ISF;
  hi[A] = s.R[A].IPL;
  const bool cyclic = s.IsCycleBC[A];
  if (cyclic && lo[A] == 2) lo[A] = 3;
  const std::int32_t* map = s.mapcv.span().data();
  const std::ptrdiff_t st = A == 0 ? 1 : stride(s, axisOf(A));
  box(s, lo, hi, [&](const CvPos& q) {
    callAt(
        routine, q,
        (map[q.p] & mask) != 0 && (map[q.p - st] & mask) != 0 ? FaceKind::Interior : FaceKind::Cut);
  });
  if (!cyclic) return;
  const std::int32_t n = s.N(A);
  lo[A] = hi[A] = 2;
  const std::ptrdiff_t wrap = st * (n - 3);  // from CV 2 to CV N-1
  box(s, lo, hi, [&](const CvPos& q) {
    if ((map[q.p] & mask) != 0 && (map[q.p + wrap] & mask) != 0) {
      callAt(routine, q, FaceKind::Wrap);
      return;
    }
    callAt(routine, q, FaceKind::Cut);
    CvPos last = q;
    (A == 0 ? last.ix : A == 1 ? last.iy : last.iz) = n - 1;
    last.p += wrap;
    callAt(routine, last, FaceKind::Cut);
  });
}

}  // namespace stkiter

// Whether a selector takes a CV with flag word map.
inline bool stkSelects(char sel, std::int32_t map) {
  if (map & kMapEmpty) return false;
  if (sel == ' ' || sel == '*') return true;
  if (sel == 'G' || sel == 'L') return (map & kMapFlow) != 0;
  return (map & kMapStruct) != 0;
}

// The structured phase mask of a phase kind; kind 0 keeps the mask it is given.
inline std::int32_t stkKindMask(std::int32_t kind, std::int32_t mask) {
  switch (kind) {
    case 0:
      return mask;
    case 1:
    case 6:
      return kMapFlow | kMapStruct;
    case 5:
      return kMapStruct;
    default:
      return kMapFlow;
  }
}

// The faces normal to axis a: the normal index over ISaF..IPaL, the other
// two over the calculated CVs (the property CVs with subbox). routine(q, kind) with q the CV on
// the high side of the face: Interior when both CVs of the face share a bit with mask, else Cut.
// On a cyclic direction the face at index 2 is taken out of the loop and visited after it as the
// wrap face between CV N-1 and CV 2: once as Wrap when both share a bit with mask, else twice as
// Cut, at index 2 and at index N-1. A direction with a single CV has no faces.
template <class F>
void stkForEachFace(const StkGridState& s, Axis a, std::int32_t mask, F&& routine,
                    bool subbox = false) {
  switch (a) {
    case Axis::X:
      stkiter::faces<0>(s, mask, routine, subbox);
      break;
    case Axis::Y:
      stkiter::faces<1>(s, mask, routine, subbox);
      break;
    case Axis::Z:
      stkiter::faces<2>(s, mask, routine, subbox);
      break;
  }
}

// The velocity faces of axis d: the normal index over IUdF..IUdL, the other two over the
// calculated CVs. A CV whose flag word says its low neighbour along d is flow (16 X, 64 Y, 256
// Z) gives routine(q, Interior, i-1, i, map(i-1), map(i)), or, at index 2 of a cyclic direction
// (IUdF = 2), routine(q, Wrap, N-1, 2, map(N-1), map(2)); any other CV routine(q, Cut, i-1, i, 0,
// 0).
// Indices are those along d; q is the CV at index i.
template <class F>
void stkForEachCycleFace(const StkGridState& s, Axis d, F&& routine) {
  const int a = ax(d);
  std::array<std::int32_t, 3> lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  lo[a] = s.R[a].IUF;
  hi[a] = s.R[a].IUL;
  const std::int32_t bit = kMapFlowNb[static_cast<std::size_t>(2 * a)];
  const bool wraps = s.R[a].IUF == 2;
  const std::int32_t n = s.N(a);
  const std::int32_t* map = s.mapcv.span().data();
  const std::ptrdiff_t st = stkiter::stride(s, d);
  stkiter::box(s, lo, hi, [&](const CvPos& q) {
    const std::int32_t i = q.index(d);
    const std::ptrdiff_t p = q.p;
    if ((map[p] & bit) == 0) {
      callAt(routine, q, FaceKind::Cut, i - 1, i, 0, 0);
    } else if (i == 2 && wraps) {
      callAt(routine, q, FaceKind::Wrap, n - 1, 2, map[p + st * (n - 3)], map[p]);
    } else {
      callAt(routine, q, FaceKind::Interior, i - 1, i, map[p - st], map[p]);
    }
  });
}

// The CVs a phase kind works on: sets the phase mask from kind (stkKindMask), then calls
// routine(q) for every calculated CV whose flag word has bit 0 clear, whatever the mask.
template <class F>
void stkForEachCV(const StkGridState& s, std::int32_t& PhaseMask, std::int32_t kind, F&& routine) {
  PhaseMask = stkKindMask(kind, PhaseMask);
  const std::int32_t* map = s.mapcv.span().data();
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    if ((map[q.p] & kMapEmpty) == 0) callAt(routine, q);
  });
}

// The calculated CVs: routine(q, value) with value starting at 0 for each CV the selector takes;
// column k (1..n) of table stAUX then holds the value there and 0 at every other calculated CV.
// In a parallel run (split not null) the halo of the column is exchanged.
template <class F>
void stkForEachPhaseCellI4(const StkGridState& s, StkTable4R4& stAUX, StkSplit* split, char sel,
                           std::int32_t k, F&& routine) {
  const StkArray3<float> col = stAUX.view().column(k);
  const std::int32_t* map = s.mapcv.span().data();
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    float value = 0;
    if (stkSelects(sel, map[q.p])) callAt(routine, q, value);
    col(q.ix, q.iy, q.iz) = value;
  });
  if (split) stkReal4Exchange(*split, col, false);
}

// The property CVs: routine(q, value) with value starting at 0 for each CV the selector takes; A
// (a 32-bit real array over the held CVs) then holds the value there and 0 at every other
// property CV.
template <class Arr, class F>
void stkForEachPhaseCellR4(const StkGridState& s, char sel, Arr& A, F&& routine) {
  const std::int32_t* map = s.mapcv.span().data();
  stkiter::box(s, stkiter::propLo(s), stkiter::propHi(s), [&](const CvPos& q) {
    float value = 0;
    if (stkSelects(sel, map[q.p])) callAt(routine, q, value);
    A(q.ix, q.iy, q.iz) = value;
  });
}

// The property CVs: target = source at each CV the selector takes; other CVs keep their values.
template <class Src, class Dst>
void stkCopyPhaseCellsR4(const StkGridState& s, char sel, const Src& source, Dst& target) {
  const std::int32_t* map = s.mapcv.span().data();
  stkiter::box(s, stkiter::propLo(s), stkiter::propHi(s), [&](const CvPos& q) {
    if (stkSelects(sel, map[q.p])) target(q.ix, q.iy, q.iz) = source(q.ix, q.iy, q.iz);
  });
}

// The halo CVs of a parallel run: for each side, in the order H, L, N, S, W, E, whose link is
// set, every CV of its receive rectangle: routine(q, side letter, the letter as a one-character
// text). A serial run (parallel false) calls nothing.
template <class F>
void stkForEachHaloCV(const StkGridState& s, const StkSplit& split, bool parallel, F&& routine) {
  if (!parallel) return;
  const struct {
    const TSplitLink* link;
    std::string_view text;
  } sides[6] = {{&split.H_Side, "H"}, {&split.L_Side, "L"}, {&split.N_Side, "N"},
                {&split.S_Side, "S"}, {&split.W_Side, "W"}, {&split.E_Side, "E"}};
  for (const auto& side : sides) {
    if (!side.link->IsLINK) continue;
    const std::array<std::int32_t, 6>& r = side.link->RecvRect;
    stkiter::box(s, {r[0], r[2], r[4]}, {r[1], r[3], r[5]},
                 [&](const CvPos& q) { callAt(routine, q, side.text[0], side.text); });
  }
}

// The CVs of a patch box (X fastest) whose side-flag word (the patch's map, else its one word)
// is not 0: f(q, flags).
template <class F>
void stkForEachPatchCV(const StkGridState& s, const TPatch& p, F&& f) {
  std::size_t k = 0;
  CvPos q;
  for (q.iz = p.izF; q.iz <= p.izL; ++q.iz)
    for (q.iy = p.iyF; q.iy <= p.iyL; ++q.iy)
      for (q.ix = p.ixF; q.ix <= p.ixL; ++q.ix) {
        const std::int16_t flags = !p.IsMapCV                ? p.SideFlags
                                   : k < p.PatchMapCV.size() ? p.PatchMapCV[k]
                                                             : std::int16_t{0};
        ++k;
        if (flags == 0) continue;
        q.p = s.held(q.ix, q.iy, q.iz);
        callAt(f, static_cast<const CvPos&>(q), flags);
      }
}

// The wall CVs: for each wall patch (acIsWallPatch) in table order, its roughness into w
// (acReadPatchHR) and, for a boundary-face patch (kind 4), the boundary conditions of UGX, UGY,
// UGZ on it (0 when none; always 0 on kind 5); then routine(q, side flags, bcUGX, bcUGY, bcUGZ,
// patch) for each CV of the box with side flags and a flow material.
template <class F>
void stkForEachWallPatchHR(HcContext& c, AcPatchRoughness& w, F&& routine) {
  const AcCase& cas = c.cas;
  const AcPhiIndex& idx = cas.PhiIdx;
  for (std::int32_t ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    if (!acIsWallPatch(p)) continue;
    acReadPatchHR(c, p, w);
    const bool bs = p.Type == cf::kObjBS;
    const std::int32_t bx = bs ? acFindBound(cas, ip, idx.IUGX) : 0;
    const std::int32_t by = bs ? acFindBound(cas, ip, idx.IUGY) : 0;
    const std::int32_t bz = bs ? acFindBound(cas, ip, idx.IUGZ) : 0;
    stkForEachPatchCV(c.stk, p, [&](const CvPos& q, std::int16_t flags) {
      if (c.stk.g.MatF(q.ix, q.iy, q.iz) != 0) callAt(routine, q, flags, bx, by, bz, ip);
    });
  }
}

// The same CVs without the roughness: routine(q, side flags, isBoundary), isBoundary true on a
// boundary-face patch, false on a flow/structure patch.
template <class F>
void stkForEachWallFace(HcContext& c, F&& routine) {
  const AcCase& cas = c.cas;
  for (std::int32_t ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    if (!acIsWallPatch(p)) continue;
    const bool bs = p.Type == cf::kObjBS;
    stkForEachPatchCV(c.stk, p, [&](const CvPos& q, std::int16_t flags) {
      if (c.stk.g.MatF(q.ix, q.iy, q.iz) != 0) callAt(routine, q, flags, bs);
    });
  }
}

// The contact resistances of the current variable on the faces: ContResX, ContResY, ContResZ
// (c.stkWork), each only along a direction with more than one CV and when allocated, cleared
// over the property CVs; then for each source entry of the current variable on an in-use
// contact-resistance patch (kind 7), each CV of its box with side flags takes the value variant
// once and writes it on its flagged faces (low side at the CV's index, high side at the next);
// in a parallel run the face arrays are exchanged along their directions.
void stkSetContResFaces(HcContext& c);

}  // namespace hc
