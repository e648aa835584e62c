#include "vididev/lsFieldCalls.h"

namespace ls {

void lsLineSignal(LsContext&, int, int, float, float, float) {}
void lsCheckStepRatio(LsContext&) {}
void lsSignal(LsContext&) {}
void lsSignalPDF(LsContext&) {}
void lsAutoCorr(LsContext&) {}
void lsSpectra(LsContext&) {}
void Spectra3D(LsContext&) {}
void lsAverageSpace(LsContext&) {}
void AveragePolarSPACE(LsContext&) {}
void FieldXY(LsContext&) {}

}  // namespace ls
