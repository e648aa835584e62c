// The buoyancy production G_b of the k-epsilon models, per cell: the simple gradient diffusion
// of the heat flux and the general one with the Reynolds stresses, and the gravity of a
// cylindrical grid turned to the CV's angle.
#pragma once

#include <array>

namespace hc {

using AcVec3 = std::array<double, 3>;
using AcTensor3 = std::array<AcVec3, 3>;

// G_b = BetaT (NuTur / sigmaT) (g . grad T).
double acKEBuoySimpleValue(double BetaT, double NuTur, double sigmaT, const AcVec3& g,
                           const AcVec3& gradT);

// G_b = BetaT (g . P), P_i = m tau_ij dT/dx_j, tau_ij = (2/3) k delta_ij - 2 NuTur A_ij,
// m = CtTETA k / (eps + 1e-40), k and eps each at least 1e-10; A the strain rate (unstructured
// grid) or the full velocity-gradient tensor (structured grid), row i column j.
double acKEBuoyGeneralValue(double BetaT, double NuTur, double k, double eps, double CtTETA,
                            const AcTensor3& A, const AcVec3& g, const AcVec3& gradT);

// The gravity of a cylindrical grid at angle theta: (g_r, g_theta, g_z) with
// g_r = gx cos(theta) + gy sin(theta), g_theta = gy cos(theta) - gx sin(theta).
AcVec3 acKEBuoyCylGravity(const AcVec3& g, double theta);

}  // namespace hc
