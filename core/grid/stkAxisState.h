// The state of the module of core/grid/stkAxis.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <vector>

namespace hc {

// The angular sampling tables (built by stkAxisInit when the grid has an axis).
struct StkAxisState {
  bool built = false;  // stkAxisInit has run on this grid
  bool IsAxis = false;
  std::int32_t NoTheta = 0;         // samples nθ
  std::vector<float> theta;         // sample angles θk = (k − 1)·2π/nθ
  std::vector<std::int32_t> cvY;    // the Y CV at or below each sample (its bracket's first)
  std::vector<std::int32_t> faceY;  // the Y face at or below each sample
  std::vector<float> ur, ut;        // sampled radial and angular velocities
};

}  // namespace hc
