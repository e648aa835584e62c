// What the structured test blocks share: tables over the held CVs of the block (the CVs the
// equation system of this process spans) and constant material properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/acContext.h"
#include "core/case/acVariant.h"

namespace stkheld {

// The number of held CVs.
inline std::int64_t count(const hc::HcContext& c) {
  std::int64_t n = 1;
  for (int d = 0; d < 3; ++d) n *= std::int64_t{c.les.IDL[d]} - c.les.IDF[d] + 1;
  return n;
}

// Table t with cols columns over the held CVs, every entry 0.
template <class T>
void table(const hc::HcContext& c, hc::StkTable4<T>& t, std::int32_t cols) {
  t = hc::stkTable4<T>(c.les.IDF, c.les.IDL, cols);
}

// A constant property of flow material 1 (flow) or structure material 1.
inline void property(hc::AcCase& s, const std::string& name, float v, bool flow = true) {
  s.MatPropName.e.push_back(name);
  s.MatPropValue.e.emplace_back();
  hc::acInitVariant(s.MatPropValue.e.back(), v);
  s.MatIndex.e.push_back(flow ? 1 : -1);
  s.PropIndex.e.push_back(static_cast<std::int16_t>(s.MatPropName.e.size()));
}

}  // namespace stkheld
