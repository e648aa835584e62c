// The cut-cell record of the cell being cut.
//
// Only the edge fractions are defined so far; the cut-cell builder adds its fields to the same
// record.
#pragma once

#include <array>

namespace co {

inline constexpr float kNoCrossing = 101.0f;  // Frac of an edge the surface does not cross

// Edge d (direction 1-3), e (edge 1-4 of the four cell edges parallel to that direction).
struct CutInfo {
  // Fraction of the edge, from its low end, at which the geometry surface crosses it; a value
  // above 2 means no crossing.
  std::array<std::array<float, 4>, 3> Frac{{{kNoCrossing, kNoCrossing, kNoCrossing, kNoCrossing},
                                            {kNoCrossing, kNoCrossing, kNoCrossing, kNoCrossing},
                                            {kNoCrossing, kNoCrossing, kNoCrossing, kNoCrossing}}};

  float& frac(int dir, int edge) { return Frac.at(dir - 1).at(edge - 1); }
  float frac(int dir, int edge) const { return Frac.at(dir - 1).at(edge - 1); }
};

}  // namespace co
