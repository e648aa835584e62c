// The material property rows of the property tests on either grid kind: a row, a constant
// value, and the materials with their rows in the case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"

namespace proprows {

// A property row: material +m (flow) or -m (structure), the name, the value.
struct Prop {
  std::int16_t mat;
  std::string name;
  hc::TVariant value;
};

inline hc::TVariant constant(float v) {
  hc::TVariant t;
  hc::acInitVariant(t, v);
  return t;
}

// The flow and structure materials of the names given and the property rows (replacing any
// given before), in order; a row's property name is looked up by rule os.
inline void materials(hc::AcCase& s, ft::OsRule os, const std::vector<std::string>& flow,
                      const std::vector<std::string>& structure, const std::vector<Prop>& rows) {
  const auto alloc = [](auto& t, std::size_t n) {
    t.e.assign(n, {});
    t.allocated = true;
  };
  s.FlowMat.e = flow;
  s.FlowMat.allocated = true;
  s.StructMat.e = structure;
  s.StructMat.allocated = true;
  alloc(s.HgId, flow.size());
  alloc(s.MatPropName, 0);
  alloc(s.MatPropValue, rows.size());
  alloc(s.MatIndex, rows.size());
  alloc(s.PropIndex, rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::int32_t j = hc::acFindPropName(s, os, rows[r].name);
    if (j == 0) {
      s.MatPropName.e.push_back(rows[r].name);
      j = s.MatPropName.size();
    }
    s.MatIndex.e[r] = rows[r].mat;
    s.PropIndex.e[r] = static_cast<std::int16_t>(j);
    s.MatPropValue.e[r] = rows[r].value;
  }
  s.Main.NoProperty = static_cast<std::int32_t>(rows.size());
  s.Main.NoPropName = s.MatPropName.size();
}

}  // namespace proprows
