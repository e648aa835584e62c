/*
 * Fills in defaults for absent ILUT settings, then sizes the factor arrays from the resulting fill
 * limit.
 */
#include "sparskit2/spktSettings.h"

#include <climits>
#include <cstdint>

namespace hc {

int spktIlutCapacity(int nmax, int lfil) {
  const std::int64_t rows = 2 * static_cast<std::int64_t>(nmax) + 2;
  const std::int64_t perRow = std::int64_t{lfil} + 1;
  // An nmax of -1 makes rows 0, which would divide by zero below.
  if (rows <= 0 || perRow <= 0) return 0;
  if (perRow > INT_MAX / rows) return INT_MAX;
  // For nmax 100 and lfil 9: 202 x 10 = 2020.
  return static_cast<int>(rows * perRow);
}

SpktSettings spktSettings(std::optional<int> lfil, std::optional<double> droptol, int nmax) {
  SpktSettings s;
  s.mLFIL = lfil.value_or(kSpktLfilDefault);
  s.mDropTol = droptol.value_or(kSpktTolDefault);
  s.mIWK = spktIlutCapacity(nmax, s.mLFIL);
  return s;
}

}  // namespace hc
