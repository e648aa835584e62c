// The state of the periodic inlet generator of the unstructured grid, as the solver context
// holds it: the same on every process.
#pragma once

#include <cstdint>

namespace hc {

struct UskPIGState {
  bool IsPIG = false;  // the generator is set up and active
  // The largest Z index (cell iz) of the negative-side cells of the Z-periodic faces: the last
  // plane of the generator zone.
  std::int32_t IzLastPIG = 0;
};

}  // namespace hc
