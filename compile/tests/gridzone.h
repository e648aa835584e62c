// A zone of a grid section as the zone reader stores it, for the tests of the axis builders.
#pragma once

#include <cstdint>

#include "compile/costGEO.h"

namespace cbtest {

inline co::CoGridZone zone(float length, std::int32_t cells, float param, std::int32_t kind) {
  co::CoGridZone z;
  z.length = length;
  z.cells = cells;
  z.param = param;
  z.kind = kind;
  return z;
}

}  // namespace cbtest
