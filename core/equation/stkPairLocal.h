// The small lookups the solves of the temperature pair share (core/equation/stkPair.cpp,
// core/equation/stkCoupled.cpp): the data of a work array and the variable made current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/acContext.h"

namespace hc::stkpair {

inline void makeCurrent(HcContext& c, i32 iphi) {
  c.solve.iCurPHI = iphi;
  c.solve.CurPHI = &c.cas.PhiINFO(iphi);
}

}  // namespace hc::stkpair
