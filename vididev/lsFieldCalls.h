// The statistics that the KRS block's statements call on the loaded step: the signal along a
// grid line and its spacing check, the signal statistics, the three-dimensional energy
// spectrum, the space averages along a direction and in polar form, and the XY sections. Each
// reads the field data, the current variable and the parameters its statement set; none is
// built yet, and each returns without doing anything.
#pragma once

namespace ls {

struct LsContext;

// The current signal along the background-grid line through (x, y, z) in the direction (1 X,
// 2 Y, 3 Z): mode 1 multiplies the factors of a product, mode 2 keeps them apart.
void lsLineSignal(LsContext& c, int mode, int dir, float x, float y, float z);
// Warns when the current signal's spacing is not uniform.
void lsCheckStepRatio(LsContext& c);
void lsSignal(LsContext& c);
void lsSignalPDF(LsContext& c);
void lsAutoCorr(LsContext& c);
void lsSpectra(LsContext& c);
void Spectra3D(LsContext& c);
void lsAverageSpace(LsContext& c);
void AveragePolarSPACE(LsContext& c);
void FieldXY(LsContext& c);

}  // namespace ls
