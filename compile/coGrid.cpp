#include "compile/coGrid.h"

namespace co {

int coCellIndex(const CoGridCounts& g, char axis, float, bool) {
  const std::int32_t n = axis == 'X' ? g.NX : axis == 'Y' ? g.NY : g.NZ;
  return n == 1 ? 1 : 0;
}
void coFlowCellOrFirst(const CoGridCounts&, std::int32_t&, std::int32_t&, std::int32_t&) {}

}  // namespace co
