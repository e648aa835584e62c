// Test grids of the solver, structured: a block of CVs, Cartesian or cylindrical (X the radius,
// Y the angle), built through the solver's own structured grid code on the context's split
// (serial, or split over the processes of the run): the case's [Main] counts, the ranges,
// stkAllocGrid, the axes and material bytes a grid file would give, the geometry and flag
// words, the totals.
//
// Axes: an axis of n > 1 CVs has the boundary CVs 1 and n of width 0 and the calculated CVs
// 2..n-1 of equal width; an axis of one CV has that CV alone. Materials: flow material 1
// everywhere inside, structure material 1 in the solid box (no flow material there), nothing in
// the empty box; boundary CVs have none, except across a cyclic axis, where they repeat the
// opposite calculated CV.
#pragma once

#include <array>
#include <cstdint>

#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

// CVs lo..hi of the block's numbering (inclusive, per axis); empty when hi < lo on an axis.
struct MgCVBox {
  std::array<std::int32_t, 3> lo{1, 1, 1}, hi{0, 0, 0};
  bool holds(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return ix >= lo[0] && ix <= hi[0] && iy >= lo[1] && iy <= hi[1] && iz >= lo[2] && iz <= hi[2];
  }
  bool none() const { return hi[0] < lo[0] || hi[1] < lo[1] || hi[2] < lo[2]; }
};

struct MgStructSpec {
  std::array<std::int32_t, 3> calc{4, 4, 1};  // calculated CVs per axis
  std::int32_t TypeMesh = 1;                  // 1 Cartesian, 2 cylindrical
  std::array<float, 3> origin{0, 0, 0};       // the first face (the inner radius when cylindrical)
  std::array<float, 3> width{1, 1,
                             1};  // width of a calculated CV (radians along Y when cylindrical)
  std::array<bool, 3> cyclic{};
  MgCVBox solid, empty;
  std::array<std::int32_t, 3> NoSD{0, 0, 0};  // process grid of a parallel run; 0: chosen
};

// Builds the block in c.cas.Main, c.split and c.stk on the run of c.run (serially when it is
// not parallel), with the table variants' centre coordinates. c needs no case file; a failed
// split stops (ft::StopError).
void mgStructBox(HcContext& c, const MgStructSpec& spec);

// The grid of the block on one process alone, for a test that builds a kernel's kit over it
// and the arrays it holds itself (mgHeldArray, mgHeldSystem) without a solver context.
StkGridState mgStructGrid(const MgStructSpec& spec);

// An array over the held CVs of grid s, every entry v.
template <class T>
cf::Array3<T> mgHeldArray(const StkGridState& s, T v = T{}) {
  return cf::Array3<T>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF}, {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL},
                       v);
}

// The equation system over the held CVs of grid s: the block of L and its views on the
// coefficient set, every entry 0.
void mgHeldSystem(const StkGridState& s, StkLES& L, StkCoefSet& set);

}  // namespace hc
