// The per-face routines of the structured assembly, one member per axis and kind, called by the
// face iterator for every face normal to the axis. The face of index a lies between the low CV
// b and the high CV a; the iterator sets the current CV (AcCurrent ix, iy, iz) to a and passes
// the face status: 0 one of the two CVs is outside the pass's mask, 1 an ordinary face (b =
// a − 1), 2 the wrap face of a cyclic axis (a = 2, b = N − 1; work arrays and mass fluxes are
// also written at index N).
//
// - stkAddFluxX/Y/Z: the two neighbour coefficients of the face from its mass flux DConv
//   (Dwork2) and conductance DDiff (Dwork1) by the variable's scheme, with their explicit
//   parts added to the residuals of both CVs;
// - stkDiffCondX/Y/Z: DDiff from the diffusion coefficient of the axis;
// - stkCopyMFlowFaceX/Y/Z: DConv = the face mass flux.
//
// The coefficient, conductance and copy routines read the face kit of their axis, which the
// axis dispatchers of core/stkAsm.h prepare before the face loop.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

void stkAddFluxX(HcContext& c, int status);
void stkAddFluxY(HcContext& c, int status);
void stkAddFluxZ(HcContext& c, int status);
void stkDiffCondX(HcContext& c, int status);
void stkDiffCondY(HcContext& c, int status);
void stkDiffCondZ(HcContext& c, int status);
void stkCopyMFlowFaceX(HcContext& c, int status);
void stkCopyMFlowFaceY(HcContext& c, int status);
void stkCopyMFlowFaceZ(HcContext& c, int status);

// The coefficients, conductance and mass-flux copy of a face of the axis the face kit was
// prepared for (stkSetFaceKit); stkAddFluxX/Y/Z, stkDiffCondX/Y/Z and stkCopyMFlowFaceX/Y/Z
// read the same kit.
void stkAddFluxFace(HcContext& c, int status);
void stkDiffCondFace(HcContext& c, int status);
void stkCopyMFlowFace(HcContext& c, int status);

// Prepares the face kit of the axis from the current variable, the views of the pass and the
// diffusion coefficient chosen (StkAsmState::Gam).
void stkSetFaceKit(HcContext& c, int axis, bool LDif);

}  // namespace hc
