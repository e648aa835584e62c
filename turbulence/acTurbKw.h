// The k-omega family (TurbModel 5, 6 and 9): the constants the three models share and the
// per-cell values of Wilcox's low-Reynolds k-omega model, the damping functions of Re_T, the
// turbulence length and viscosity, and the update of a wall record from the wall laws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "core/equation/uskFlux.h"
#include "turbulence/acTurbState.h"

namespace hc {

// The constant block of the family (no keys): each pair the inner (first) and the outer
// (second) set; k-omega sets the first and 0 in the second.
struct AcTurbKwConstants {
  std::array<float, 2> CtSigmaK{2.0f, 0.0f}, CtSigmaOM{2.0f, 0.0f};
  std::array<float, 2> CtOmega1{0.5556f, 0.0f}, CtOmega2{0.075f, 0.0f};
};

// The length guard on omega: structured grid 1e-20, octree 1e-40.
inline constexpr double kKwGuardSt = 1e-20, kKwGuardUs = 1e-40;

// Re_T = k / ((omega + 1e-20) nu), in single precision.
float acTurbKwRetn(double k, double om, float nu);

// alpha* = (0.024 + Re_T/6) / (1 + Re_T/6).
float acTurbKwAlphaStar(float ReT);

// The factor f of beta* = CtMU f: (0.2667 + (Re_T/8)^4) / (1 + (Re_T/8)^4) up to Re_T 100,
// exactly 1 above.
float acTurbKwBetaStarFactor(float ReT);

// alpha = CtOmega1 (0.111 + Re_T/2.95) / (1 + Re_T/2.95).
float acTurbKwAlpha(float CtOmega1, float ReT);

// The turbulence length l = alpha* sqrt(k) / ((omega + guard) CtMU^(1/4)), a NaN or a value
// above CtMAXLENTUR taken as CtMAXLENTUR, and nu_t = CtMU^(1/4) sqrt(k) l.
struct AcTurbKwNuT {
  float nut = 0, L = 0;
};
AcTurbKwNuT acTurbKwNuTurValue(const AcTurbSettings& t, double k, double om, float ReT,
                               double guard);

// The update of one wall record from its cell's k, nu and rho (acTurbLimitREU applied before):
// REU, u_tau and u* from the smooth or the rough wall law, Uast, YPLUS, CF, CFast and
// DViscWall = rho nu' max(CF REU, 1), nu' = nu + 1e-20.
void acTurbKwWallRecord(const AcTurbSettings& t, TWallTur& r, float k, float nu, float rho);

// The listing text of koUTAU_UAST (0..3).
std::string acTurbKwUtauName(std::int32_t koUTAU_UAST);

// ---- the sources -------------------------------------------------------------------------------

// What a wall cell's row takes from its record: the k production per unit NuTur, (u* / (kappa
// y))^2 on the structured grid and CF VelCell^2 / (kappa y)^2 on the octree, and omega at the
// wall (acOmegaWallValue with the cell's nu).
struct AcTurbKwWall {
  double Pk = 0, omWall = 0;
};

// Pk of a record: (Uast / (kappa Dist))^2 structured, CF VelCell^2 / (kappa Dist)^2 octree.
double acTurbKwWallProduction(const TWallTur& r, float kappa, bool structured);

// One flow cell's values: the weight V·porosity·rho, k, omega, Re_T, NuTur and GFUN.
struct AcTurbKwCell {
  double w = 0, k = 0, om = 0;
  float ReT = 0, NuTur = 0, GFUN = 0;
};

// Adds the k (isK) or omega source of a cell at a row of value omega: k: P = NuTur GFUN (wall
// cell NuTur Pk), S = (P - beta* omega k) w into Rp, beta* omega w into Ap; omega: a wall cell's
// row is fixed to omWall (Rp (omWall - omega) 1e40, Ap 1e40), else S = (alpha GFUN - CtOmega2
// omega^2) w and CtOmega2 omega w. |S| goes to the residual sum res (null: none).
void acTurbKwAddSource(const AcTurbKwConstants& con, const AcTurbSettings& t, bool isK,
                       const AcTurbKwWall* wall, const AcTurbKwCell& x, double& Rp, double& Ap,
                       double* res);

// What the source kernels read; wall the records' values (1-based through the map; null: no
// records).
struct StkKwSourceKit {
  const AcTurbKwConstants* con = nullptr;
  const AcTurbSettings* set = nullptr;
  bool isK = true;
  const double *k = nullptr, *om = nullptr;
  const float *NuTur = nullptr, *GFUN = nullptr, *RhoG = nullptr, *Porous = nullptr;
  const float* RETN = nullptr;
  const std::int32_t* map = nullptr;  // MapWALLTUR by held position
  const AcTurbKwWall* wall = nullptr;
};
struct UskKwSourceKit {
  const AcTurbKwConstants* con = nullptr;
  const AcTurbSettings* set = nullptr;
  bool isK = true;
  UskView<const double> k, om;
  UskView<const float> NuTur, GFUN, RhoG, Porous, RETN;
  const std::int32_t* map = nullptr;  // clMapWALLTUR by cell - IpCVF
  i32 IpCVF = 1;
  const AcTurbKwWall* wall = nullptr;
};
void stkKwSources(const StkKwSourceKit& k, const StkTermInputs& in, const StkSystem& sys,
                  const CvPos& q);
void uskKwSources(const UskKwSourceKit& k, const UskTermInputs& in, const UskSystem& sys, i32 cell);

// ---- the fields --------------------------------------------------------------------------------

// What RETN and the viscosity read and write: k, omega, nu, RETN, NuTur, "iLENTUR" (null: none),
// the blend (r) and, structured, the flag words (non-flow CVs get 0).
struct StkKwFieldKit {
  const AcTurbSettings* set = nullptr;
  const double *k = nullptr, *om = nullptr;
  const float* NuG = nullptr;
  const std::int32_t* mapcv = nullptr;
  float *RETN = nullptr, *NuTur = nullptr, *iLENTUR = nullptr;
  bool blend = false;
  float r = 1;
};
struct UskKwFieldKit {
  const AcTurbSettings* set = nullptr;
  UskView<const double> k, om;
  UskView<const float> NuG;
  UskView<float> RETN, NuTur, iLENTUR;
  bool blend = false;
  float r = 1;
};
void stkKwRetn(const StkKwFieldKit& k, const CvPos& q);
void uskKwRetn(const UskKwFieldKit& k, i32 cell);
void stkKwViscosity(const StkKwFieldKit& k, const CvPos& q);
void uskKwViscosity(const UskKwFieldKit& k, i32 cell);

// Every record's update (acTurbLimitREU, then acTurbKwWallRecord at its cell).
void uskKwWallUpdate(HcContext& c, AcTurbState& s);
void stkKwWallUpdate(HcContext& c, AcTurbState& s);

// ---- the row -----------------------------------------------------------------------------------

// TurbModel 5: Wilcox's k-omega with the wall laws in the wall cells.
class AcTurbKwRow : public AcTurbRow {
 public:
  AcTurbKwConstants con;

  void read(HcContext& c, AcTurbState& s) override;                // acTurbKwRead
  void setup(HcContext& c, AcTurbState& s) override;               // acTurbKwSetup
  void free(HcContext& c, AcTurbState& s) override;                // acTurbKwFree
  void init(HcContext& c, AcTurbState& s) override;                // acTurbKwInit
  void print(HcContext& c, AcTurbState& s) override;               // acTurbKwPrint
  void beginSweep(HcContext& c, AcTurbState& s) override;          // acTurbKwBeginSweep
  void beforeSolve(HcContext& c, AcTurbState& s) override;         // acTurbKwBeforeSolve
  void wallHeat(HcContext& c, AcTurbState& s, i32 iphi) override;  // acTurbKwWallHeat
  // acTurbKwSources of the grid kind.
  void sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) override;
  void sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) override;

 protected:
  // The records' wall values for the sources (element 0 unused).
  void wallValues(HcContext& c, AcTurbState& s);
  AcTurbState* st_ = nullptr;
  std::vector<AcTurbKwWall> wall_;
};

}  // namespace hc
