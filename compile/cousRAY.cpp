#include "compile/cousRAY.h"

#include <stdexcept>

namespace co {

void CousRayTable::allocate(int n1, int n2) {
  n1_ = n1;
  n2_ = n2;
  rec_.assign(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), RayCrossings{});
}

std::size_t CousRayTable::index(int a, int b) const {
  if (a < 1 || a > n1_ || b < 1 || b > n2_) throw std::out_of_range("ray index");
  return static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(n1_) +
         static_cast<std::size_t>(a - 1);
}

CousRayTable& cousRayFamily(CousRays& r, int dir) {
  return dir == 1 ? r.rayx : dir == 2 ? r.rayy : r.rayz;
}

const CousRayTable& cousRayFamily(const CousRays& r, int dir) {
  return dir == 1 ? r.rayx : dir == 2 ? r.rayy : r.rayz;
}

}  // namespace co
