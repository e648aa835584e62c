#include "turbulence/acWallLaw.h"

#include <cmath>

namespace hc {

float acWallFuncYplusLam(float kappa, float E) {
  float y = 11.0f;
  float ynew = y;
  for (int i = 0; i < 40; ++i) {
    ynew = std::log(E * y) / kappa;
    if (std::fabs(ynew / y - 1.0f) < 1e-4f) break;
    y = ynew;
  }
  return ynew;
}

}  // namespace hc
