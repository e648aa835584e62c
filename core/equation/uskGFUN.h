// The generation function GFUN on the unstructured grid (see core/equation/stkGFUN.h): every cell
// of the current phase cell list, own and halo, from the gradient table clgrad, so no exchange
// follows.
#pragma once

namespace hc {

struct HcContext;

void uskCalcGFUN(HcContext& c);

}  // namespace hc
