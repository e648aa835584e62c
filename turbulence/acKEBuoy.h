// The buoyancy production G_b of the k-epsilon models, per cell: the simple gradient diffusion
// of the heat flux and the general one with the Reynolds stresses, and the gravity of a
// cylindrical grid turned to the CV's angle.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/stkDeriv.h"
#include "core/equation/uskFlux.h"

namespace hc {

struct AcTurbState;
struct HcContext;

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

// ---- the loops ---------------------------------------------------------------------------------

// What the kernels of a grid read at a cell and where they write G_b: gravity, the drive's mean
// temperature gradient along Z added to grad T (DEV_TG_MODE 2, else 0), the temperature (TG, or
// HG divided by CpG when CpG is set), BetaT, NuTur; the general form's k, epsilon and velocity
// gradient; the buoyancy array and the user variable "iSGK" (null: none).
struct UskKEBuoyKit {
  AcVec3 g{};
  double dTdzDrive = 0;
  UskGradView gradT;
  UskView<const float> CpG, BetaT, NuTur;
  bool general = false;
  float CtTETA = 0.3f;
  UskView<const double> k, eps;
  std::array<UskGradView, 3> gradU{};
  std::array<bool, 3> hasU{};
  UskView<float> Gb, iSGK;
};
struct StkKEBuoyKit {
  const StkGridState* grid = nullptr;
  StkArray4<double> F8;
  const AcPhiIndex* idx = nullptr;
  AcVec3 g{};
  double dTdzDrive = 0;
  i32 iT = 0;
  const float *CpG = nullptr, *BetaT = nullptr, *NuTur = nullptr;
  bool general = false;
  float CtTETA = 0.3f;
  const double *k = nullptr, *eps = nullptr;
  float *Gb = nullptr, *iSGK = nullptr;
};

// G_b of one flow cell with sigma_T the SigmaTur entry of the temperature there. On a
// cylindrical structured grid the angular temperature derivative is divided by the radius, and
// the simple form turns gravity to the CV's angle.
void uskKEBuoyCell(const UskKEBuoyKit& k, i32 cell, float sigmaT);
void stkKEBuoyCell(const StkKEBuoyKit& k, const CvPos& q, float sigmaT);

// G_b over the flow cells (CVs) of the process into usKE_GBUOY (stKE_GBUOY) and "iSGK", BetaT
// refreshed first; false (nothing made) when the case has neither TG nor HG or no buoyancy
// array.
bool uskKEBuoySimple(HcContext& c, AcTurbState& s);
bool stkKEBuoySimple(HcContext& c, AcTurbState& s);
bool uskKEBuoyGeneral(HcContext& c, AcTurbState& s, float CtTETA);
bool stkKEBuoyGeneral(HcContext& c, AcTurbState& s, float CtTETA);

// The form ModelKE_BUOY chooses for the grid kind; false with "None" or nothing made. The
// k-epsilon models' BeforeSolve calls it once per sweep and their sources add G_b when true.
bool acKEBuoyMake(HcContext& c, AcTurbState& s, float CtTETA);

}  // namespace hc
