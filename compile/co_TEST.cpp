/*
 * Answers geometric questions on a hexahedron face and its edges from a small table and from
 * cousFractionKind.
 */
#include "compile/co_TEST.h"

#include "compile/cousdata.h"

namespace co {

bool coOnSameFaceSide(int a, int b) {
  // Corners end two sides: 1 and 7 match, 1 and 5 don't.
  static constexpr int kSides[4][3] = {{1, 2, 3}, {3, 4, 5}, {5, 6, 7}, {7, 8, 1}};
  for (const auto& side : kSides) {
    const bool hasa = side[0] == a || side[1] == a || side[2] == a;
    if (hasa && (side[0] == b || side[1] == b || side[2] == b)) return true;
  }
  return false;
}

int coEdgeCutKind(const CutInfo& cut, int dir, int edge) {
  return cousFractionKind(cut.frac(dir, edge));
}

}  // namespace co
