#include "compile/cousdata.h"

#include <cmath>

namespace co {

int cousListLength(const std::int64_t* list, int n) {
  int k = 0;
  while (k < n && list[k] != 0) ++k;
  return k;
}

bool cousInRangeTol(float a, float b, float x) {
  const float t = 1e-4f * std::fabs(b - a);
  return x > a - t && x < b + t;
}

int cousFractionKind(float f) {
  if (f > 2.0f) return 0;
  if (f <= 0.001f) return 1;
  if (f >= 0.999f) return 2;
  return 3;
}

}  // namespace co
