/*
 * Empty bodies: each call returns and leaves its context untouched.
 */
#include "vididev/lsFieldCalls.h"

namespace ls {

void lsAverageSpace(LsContext&) {}
void AveragePolarSPACE(LsContext&) {}
void FieldXY(LsContext&) {}

}  // namespace ls
