#include "sparskit2/spktSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace hc {

int spktIlutCapacity(int nmax, int lfil) {
  const std::int64_t iwk = (2 * static_cast<std::int64_t>(nmax) + 2) * (std::int64_t{lfil} + 1);
  return static_cast<int>(std::clamp<std::int64_t>(iwk, 0, INT_MAX));
}

SpktSettings spktSettings(std::optional<int> lfil, std::optional<double> droptol, int nmax) {
  SpktSettings s;
  s.mLFIL = lfil.value_or(kSpktLfilDefault);
  s.mDropTol = droptol.value_or(kSpktTolDefault);
  s.mIWK = spktIlutCapacity(nmax, s.mLFIL);
  return s;
}

}  // namespace hc
