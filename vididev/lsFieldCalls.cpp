#include "vididev/lsFieldCalls.h"

namespace ls {

void Spectra3D(LsContext&) {}
void lsAverageSpace(LsContext&) {}
void AveragePolarSPACE(LsContext&) {}
void FieldXY(LsContext&) {}

}  // namespace ls
