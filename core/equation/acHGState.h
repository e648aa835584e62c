// The state of the module of core/equation/acHG.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/equation/acFieldsState.h"
#include "core/grid/stkGridState.h"

namespace hc {

struct AcHGState {
  // The row of the property "T" of flow material 1 in the case's property values (0 none).
  std::int32_t TempRow = 0;
  struct Usk {
    UskTable<float> TTG;      // IpCVF..IpCVL
    UskTable<float> usTG_BS;  // boundary faces 1..NoFaceBS + 1
  } u;
  struct Stk {
    cf::Array3<float> TTG;  // over the held CVs
  } s;
};

}  // namespace hc
