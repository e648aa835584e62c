// The state of the module of core/equation/uskBodyForce.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace hc {

// The values of a cell that the face passes of the balancing mix, rounded to single precision
// as the face values are formed: F⁺, F⁻, the velocity and F⁻·u, each of X, Y, Z, one after the
// other from kMixPlus, kMixMinus, kMixVel and kMixMinusU, and the cell's centre, so that a
// face reads one cache line of each of its cells and mixes the twelve values in one loop.
inline constexpr std::size_t kMixPlus = 0, kMixMinus = 3, kMixVel = 6, kMixMinusU = 9;
inline constexpr std::size_t kMixValues = 12;
struct alignas(64) UskBodyCellMix {
  std::array<float, kMixValues> values;
  std::array<float, 3> centre;
};

// The switches of the face-balanced body forces, set once at the field set-up.
struct UskBodyForceState {
  // The "Body Force model" of the momentum interpolation (else "Ferziger-Peric").
  bool ModelRHIE_CHOW = false;
  // The volume sources of the whole domain, the porous-structure resistance and the free-surface
  // force go to the body forces; the free-surface force is taken at the faces.
  bool IsBodyForceDomain = false, IsBodyForcePorous = false;
  bool IsBodyForceVOF = false, IsBodyForceVOF_byFACE = false;
  // The time term of the face velocity (never in a steady run).
  bool IsTimeRHIE_CHOW = false;
  // The forces have been collected at least once (the right-hand side waits for them).
  bool IsCollected = false;
  // The balancing's cell values of the local cells, sized at its first call and kept for the
  // run.
  std::vector<UskBodyCellMix> cellMix;
};

}  // namespace hc
