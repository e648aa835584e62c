/*
 * A call here leaves the caller's three integers exactly as passed.
 */
#include "compile/coGrid.h"

namespace co {

void coFlowCellOrFirst(const CostGrid&, std::int32_t&, std::int32_t&, std::int32_t&) {}

}  // namespace co
