// The small vocabulary the solver's kernels share: the index types, the raw views of the held
// arrays, and the position an iterator hands to the routine it calls.
//
// A kernel is a function of a kit (the views and settings it reads or writes, built once per
// equation and sweep) and of the CV or face it works on; it never reads a current position
// from a context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "casefile/stkgrid.h"

namespace hc {

using cf::ax;
using cf::Axis;
using cf::axisOf;
using cf::kAxes;

using i32 = std::int32_t;
// A linear position in the held arrays of the structured grid (one index serves all of them).
using Idx = std::ptrdiff_t;

// The first element of an array, null when the array is not allocated.
template <class T, int R, bool B>
inline T* raw(cf::Array<T, R, B>& a) {
  return a.empty() ? nullptr : a.data();
}
template <class T, int R, bool B>
inline const T* raw(const cf::Array<T, R, B>& a) {
  return a.empty() ? nullptr : a.data();
}

// The weight of a variable's phase in its terms: All weighs nothing (no density, no porosity),
// Flow the gas density and the porosity, Struct the structure density and the solid fraction
// 1 − porosity.
enum class AcPhaseMode : std::int32_t { All = 0, Flow = 1, Struct = 2 };

// The coefficient set the current-equation views of an assembly point at: the structure set,
// the flow set, and the set of an eliminated temperature pair with the neighbour coefficients
// of the flow (PairFlow) or of the structure (PairStruct). NoArrays names no set (an error of
// the unstructured grid; the pair set with the flow's neighbours on the structured one).
enum class AcCoefSet : std::int32_t {
  Struct = 1,
  NoArrays = 2,
  Flow = 3,
  PairFlow = 4,
  PairStruct = 5
};

// A face as the face loops hand it (with the CV on its high side): Cut when a CV of the face is
// outside the pass's phase (no flux), Interior between CV i-1 and CV i, Wrap the face of a
// cyclic axis between CV N-1 and CV 2.
enum class FaceKind : int { Cut = 0, Interior = 1, Wrap = 2 };

// A CV of the structured grid as the iterators hand it: its indices and its held position.
struct CvPos {
  i32 ix = 1, iy = 1, iz = 1;
  Idx p = 0;
  i32 index(Axis a) const { return a == Axis::X ? ix : a == Axis::Y ? iy : iz; }
};

// A CV of a boundary loop with the side it is visited for: 0 W, 1 E, 2 S, 3 N, 4 L, 5 H (the
// side the loop names for the whole CV: the last face bit of its side word).
struct BcPos {
  CvPos cv;
  i32 side = 0;
};

// routine(at, args...) when the routine takes the position, else routine(args...): the loops
// hand the position to every routine that asks for it.
template <class F, class P, class... A>
inline decltype(auto) callAt(F& routine, const P& at, A&&... args) {
  if constexpr (std::is_invocable_v<F&, const P&, A...>)
    return routine(at, std::forward<A>(args)...);
  else
    return routine(std::forward<A>(args)...);
}

// A cell of the unstructured grid as the patch and source walks hand it: the cell, the face
// beside it (0: none) and the face's place in the face list of the patch walked (1-based, 0:
// none).
struct UskPos {
  i32 cell = 0;
  i32 face = 0;
  i32 pos = 0;
};

// A wall face of the unstructured grid as the wall-face loops hand it: the cell beside it and
// its entry in the patch's face list (a boundary face, or a signed inner face).
struct UskWallPos {
  i32 cell = 0;
  i32 face = 0;
};

}  // namespace hc
