#include "vididev/lsFieldCalls.h"

namespace ls {

void AveragePolarSPACE(LsContext&) {}

}  // namespace ls
