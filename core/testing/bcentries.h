// The boundary-condition table of a test case: entries (patch, variable, Coef, Value) with their
// DH rows, and the two spare rows after them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/case/acCase.h"
#include "core/case/acVariant.h"

namespace hctest {

struct BoundCond {
  std::int32_t patch, iphi;
  float coef, value;
};

inline void boundConditions(hc::AcCase& s, const std::vector<BoundCond>& list) {
  s.Main.NoBound = static_cast<std::int32_t>(list.size());
  s.VBound.e.assign(list.size() + 2, {});
  s.VBound.allocated = true;
  s.DH_BC.e.assign(list.size() + 2, {});
  s.DH_BC.allocated = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    hc::TSourceEntry& e = s.VBound.e[i];
    e.IPATCH = list[i].patch;
    e.IPHI = list[i].iphi;
    hc::acInitVariant(e.Coef, list[i].coef);
    hc::acInitVariant(e.Value, list[i].value);
  }
}

}  // namespace hctest
