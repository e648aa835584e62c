// The momentum sources of the unstructured grid: the terms the source step adds to a velocity
// component besides its table sources, each through uskAddCellSource (core/equation/uskSrc.h)
// at the flow cells of the process (own and halo). Explicit terms have Sp = 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hc {

struct HcContext;

// Component d (1 X, 2 Y, 3 Z) of the current velocity: buoyancy (ArxForce 3 by density, 2 by
// temperature with TG; a VOF case instead the free-surface model's cell force
// uskVOFForceSourceComp, unless the body forces carry it), the pressure gradient
// −V·Por·∂PF/∂x_d, the developed-flow gradient DEV_DPDZ·V·Por of Z with DEV_MODE 2, the
// curvature terms of a cylindrical grid (X: ρu_y²/r and the sink Γ/r²; Y: the sink
// max(ρu_x/r, 0) + Γ/r² and the source u_y·max(−ρu_x/r, 0)), then uskIntStressSource.
void uskMomentumSources(HcContext& c, std::int32_t d);

// With IsIntStressSource: S_d = Σ_j G_j·∂u_j/∂x_d − div(u)·G_d per flow cell (G the viscosity
// gradient clGradMuG), into "iIntStressX/Y/Z" when the case has it and as the source V·Por·S_d.
void uskIntStressSource(HcContext& c, std::int32_t d);

// Once per sweep before the velocities, with IsIntStressSource: the gradient of the dynamic
// viscosity (NuG + NuTur with a turbulence model)·RhoG (clWork3D, uskCalcFieldGrad) into
// clGradMuG of the flow cells and "iDMuDX/Y/Z" when the case has them.
void uskCalcViscosityGradient(HcContext& c);

// The resistance of the porous-structure model of cell C (which has one) on axis i (0..2): the
// linearised term Sp·(0 − u_i) + Su. Isotropic model
// (no rotation): Sp = (Por·RhoG·NuG/(K_i + 1e-20) + a)·V with the permeabilities K of stage 7
// and a the stage-10 result (0 when negative or NaN). A rotated model (RotDir), m_k =
// RhoG·Por·NuG·V/(K_k + 1e-20): rotation 2 in the X–Z plane with c1 = Cos2Rot, c2 = Sin2Rot,
// c3 = SinCosRot gives Y Sp = m_y, Z Sp = c1·m_z + c2·m_x and Su = −c3·(m_z − m_x)·u_x, X Sp =
// c1·m_x + c2·m_z and Su = −c3·(m_z − m_x)·u_z; any other rotation Sp = m_i.
struct UskPorousTerm {
  double Sp = 0, Su = 0;
};
UskPorousTerm uskPorousCellTerm(HcContext& c, std::int32_t C, std::size_t i);

// The resistance of every cell of the current phase list that has a porous-structure model to
// the current velocity component (uskPorousCellTerm), u_ref 0.
void uskPorousResistance(HcContext& c);

// Friction of the flow cell C of every fluid/structure contact face against the wall at rest:
// the sink A·Por(C)·Γ(C)/h, h the distance of C's centre from the face plane, Γ the wall
// functions' face viscosity of the variable when they are on (uskWallFunctionsOn), else clGamG.
void uskContactFaceFriction(HcContext& c);

}  // namespace hc
