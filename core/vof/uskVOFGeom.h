// The interface geometry of the free surface on the unstructured grid: the smoothed fraction
// clVOF_SMO, its gradient clVOF_GRAD, the unit normals (in usgradbuf until its next user), the
// contact angle at walls and the curvature clVOF_CURV. The vertex-interpolation step ("VOF_TSUI")
// smooths through the nodes and takes the gradient model of the solver; the CICSAM step smooths
// through the faces and corrects its Gauss-Green gradients pass by pass.
//
// The interface band: 0.02 ≤ clVOF_SMO ≤ 0.98 (single precision); outside it the curvature is 0
// and no contact angle turns a normal. The curvature is minus the divergence of the normals:
// positive with the liquid inside (a drop of radius R: 2/R).
//
// Each routine takes the model's kit (core/vof/uskVOF.h, uskVOFKit) and ends with the halo
// exchanges of what it wrote; the optional user variables "Grad_vof_smo_x" … "Norm_vof_z"
// receive the gradients and normals over the local cells when the case has them.
#pragma once

#include "core/vof/uskVOF.h"

namespace hc {

// "VOF_CICSAM": uskSmoothVOF_Faces; otherwise uskSmoothVOF_Nodes(NoSMO_VOF).
void uskSmoothVOF(const UskVOFKit& k);
// clVOF_SMO = VOF, then `passes` times the mean of the cell's node values (CELL_NODES of
// clVOF_SMO); values below 1e-5 become 0, above 0.9999 1.
void uskSmoothVOF_Nodes(const UskVOFKit& k, int passes);
// clVOF_SMO = VOF, then NoSMO_VOF times the area-weighted mean of the face values (linear at
// inner faces, the cell's own at contact faces, at boundary faces the cell's own in the first
// time step and the boundary value of VOF after it), clipped as above.
void uskSmoothVOF_Faces(const UskVOFKit& k);

// clVOF_GRAD of the phase list: the gradient of clVOF_SMO the caller left in usgradbuf (the
// gradient model, uskCalcFieldGrad) when NoSMO_VOF ≠ 0, that of VOF in clgrad when it is 0.
void uskCalcGradVOF_SMO(const UskVOFKit& k);
// clVOF_GRAD by MAX_GRAVOF_ITER (special datum, 4 when absent; none below 1: 0) corrected
// Gauss-Green passes of clVOF_SMO (NoSMO_VOF ≠ 0), else the gradient of VOF.
void uskGradVOF_SMOCorr(const UskVOFKit& k);
// One corrected Gauss-Green pass on top of the gradient of VOF in clgrad.
void uskGradVOFCorr(const UskVOFKit& k);

// The unit normals clVOF_GRAD / (|clVOF_GRAD| + 1e-20) into usgradbuf, then the contact angle.
void uskNormVOF(const UskVOFKit& k);
// The same with the shift D_ZERO_GRAD (acNormVecVOF4).
void uskNormVOF_CICSAM(const UskVOFKit& k);
// For each wall patch with the real special datum "<patch>.ContactAngle" (degrees; 89 to 91
// leaves the patch, below 1 counts as 1, above 179 as 179): the normal of each band cell at
// each of its faces turned to the angle from the wall; a cell at several faces is turned once
// per face, the last face wins. The datum is read at every call.
void uskContactAngleVOF(const UskVOFKit& k);

// The normals (uskNormVOF for "VOF_TSUI", else uskNormVOF_CICSAM), then uskCurvDivNorm.
void uskCalcCurvVOF(const UskVOFKit& k);
// clVOF_CURV = −div of the normals in usgradbuf in the band, 0 outside it.
void uskCurvDivNorm(const UskVOFKit& k);
// clVOF_CURV from the face normals of the interpolated clVOF_GRAD (no contact angle).
void uskCurvVOF_ByFace(const UskVOFKit& k);

}  // namespace hc
