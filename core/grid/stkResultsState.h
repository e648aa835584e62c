// The state of the module of core/grid/stkResults.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "parall/stkExchange.h"

namespace hc {

// Work buffers: the line buffer r4buf (max(NX, NY) values) and the plane buffer r4bufxy
// (NX x NY values), allocated once with the grid; on process 0 the whole-grid array of
// stkGatherField (NX x NY x NZ values, X fastest), allocated at its first call.
struct StkResultBuffers {
  std::vector<float> r4buf;
  std::vector<float> r4bufxy;
  std::vector<float> whole;
};

}  // namespace hc
