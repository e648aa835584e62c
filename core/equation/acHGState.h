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
  // Set by the HG property step once it has derived TG and CpG from HG, cleared at the start
  // of each sweep: while it is set the TG routines take CpG as it is.
  bool IsCpFromHG = false;
  struct Usk {
    cf::Array<float, 2> TTG;      // IpCVF..IpCVL
    cf::Array<float, 2> usTG_BS;  // boundary faces 1..NoFaceBS + 1
  } u;
  struct Stk {
    cf::Array3<float> TTG;  // over the held CVs
  } s;
};

}  // namespace hc
