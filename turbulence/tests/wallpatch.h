// The patch tables of the wall-map tests: patch i of the case made an unstructured patch in use
// of the name (blank-padded to 16), kind, wall flag and face list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/case/acCaseState.h"

namespace walltest {

inline hc::TPatch& usPatch(hc::AcCase& cas, std::int32_t i, std::string name, std::int32_t type,
                           bool wall, const std::vector<std::int32_t>& faces) {
  hc::TPatch& p = cas.Patches(i);
  name.resize(16, ' ');
  p.Name = name;
  p.Type = type;
  p.IsWall = wall;
  p.active = 1;
  p.fcLIst = faces;
  p.NoFaces = static_cast<std::int32_t>(faces.size());
  return p;
}

}  // namespace walltest
