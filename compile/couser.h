// What the user-variable stage leaves for the variables file: per user variable its Saved
// flag and phase, and the vector variables with their component numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace co {

struct CoUserVarInfo {
  bool saved = false;  // Saved flag
  int phase = 0;
};

struct CoVectorVar {
  std::string name;  // 16
  std::int32_t comp[3] = {0, 0, 0};
};

struct CoUserVars {
  std::vector<CoUserVarInfo> userinfo;  // per user variable (same order as the names table)
  std::vector<CoVectorVar> vectors;     // vector variables
};

}  // namespace co
