// The state of the module of core/grid/acGrid.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <string>

namespace hc {

// What the solver keeps of the head: the version and the box on every process, the title on
// process 0. The box's extents are also the periods of periodic boundaries.
struct AcGridHead {
  std::int32_t GridVersion = 0;
  std::string GridTitle;  // 160
  float Xbeg = 0, SizeX = 0, Ybeg = 0, SizeY = 0, Zbeg = 0, SizeZ = 0;
};

}  // namespace hc
