// The porous flow-structure models of the case: name, kind, linked tube-bundle model, rotation
// of the axes and named parameters.
#pragma once

#include "core/case/acCase.h"

namespace hc {

// Every process: allocates FSmodel (and the parameters when NoFSParam is not 0), reads
// [Porous Models] on process 0 in two passes (the models, then the parameters), shares them
// and forms the rotation terms. Nothing when NoFSModel is 0.
void acReadPorousModels(HcContext& c);

}  // namespace hc
