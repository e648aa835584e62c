// The k-omega family (TurbModel 5, 6 and 9): the constants the three models share and the
// per-cell values of Wilcox's low-Reynolds k-omega model, the damping functions of Re_T, the
// turbulence length and viscosity, and the update of a wall record from the wall laws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "core/case/acModelsState.h"
#include "core/equation/stkDeriv.h"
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
  // The records' wall values for the sources (element 0 unused): the k production from Uast
  // when uast (else by the grid kind, acTurbKwWallProduction), omega at the wall 60 nu /
  // (beta1 Dist^2) when beta1 > 0 (else acOmegaWallValue).
  void wallValues(HcContext& c, AcTurbState& s, bool uast = false, float beta1 = 0);
  // The kits of the fields (with the NuTur blend of the sweep) and of the sources of k (isK) or
  // omega over the current fields.
  StkKwFieldKit stkFieldKit(HcContext& c, AcTurbState& s);
  UskKwFieldKit uskFieldKit(HcContext& c, AcTurbState& s);
  StkKwSourceKit stkSourceKit(HcContext& c, const AcTurbState& s, bool isK);
  UskKwSourceKit uskSourceKit(HcContext& c, const AcTurbState& s, bool isK);
  AcTurbState* st_ = nullptr;
  std::vector<AcTurbKwWall> wall_;
};

// ---- SST ---------------------------------------------------------------------------------------

// The constant block of SST: the inner (1) and outer (2) sets.
AcTurbKwConstants acTurbSstConstants();

// What F1, the viscosity and the sources of SST read at a cell, besides the k-omega fields (kw):
// the wall distance y (LDIS), GFUN, rho, the gradient product D = grad k . grad omega, the
// form and the constants.
struct AcTurbSstCell {
  double k = 0, om = 0, D = 0;
  float y = 0, nu = 0, rho = 0, G = 0, ReT = 0;
};

// F1 = tanh(q1^4) of a cell.
float acTurbSstF1Value(const AcTurbSettings& t, const AcTurbKwConstants& con,
                       const AcTurbSstCell& x);
// nu_t, the length and F2 of a cell: c = 1 (standard) or 1/alpha*(Re_T), guard on omega.
struct AcTurbSstNuT {
  float nut = 0, L = 0, F2 = 0;
};
AcTurbSstNuT acTurbSstNuTurValue(const AcTurbSettings& t, bool isStd, const AcTurbSstCell& x,
                                 double guard);

// The SigmaTur of k and of omega at F1.
float acTurbSstSigma(const std::array<float, 2>& sigma, float F1);

// The source of a cell: k: P = NuTur G (standard: limited to 20 CtMU k omega, a NaN taking the
// limit; modified: a wall cell NuTur Pk with Pk from Uast), beta*_eff CtMU (modified: damped);
// omega: a wall cell fixed to omWall, else (gamma A G + 2 (1 - F1) D / (omega CtSigmaOM(2)) -
// beta omega^2) w with the blended gamma, beta and A = 1 (standard) or alpha's damping.
void acTurbSstAddSource(const AcTurbKwConstants& con, const AcTurbSettings& t, bool isStd, bool isK,
                        const AcTurbKwWall* wall, const AcTurbKwCell& x, float F1, double D,
                        double& Rp, double& Ap, double* res);

// The standard form's record from the resolved shear at its cell (nu, nu_t, rho): REU, CF,
// YPLUS, DViscWall; the structured grid takes nu + 1e-20 in the shear and the wall viscosity.
void acTurbSstStdWallRecord(TWallTur& r, float nu, float nut, float rho, bool structured);

// The kits of the SST field and source kernels: those of k-omega, with LDIS, GFUN, RhoG, the
// gradients of k and omega (octree clgrad; structured the CV derivatives, with the grid), F1SST
// and "iF1SST", "iF2SST".
struct StkSstKit {
  StkKwFieldKit kw;
  StkKwSourceKit src;
  const AcTurbKwConstants* con = nullptr;
  bool isStd = false;
  const StkGridState* grid = nullptr;
  StkArray4<double> F8;
  i32 K = 0, W = 0;
  const float *LDIS = nullptr, *GFUN = nullptr, *RhoG = nullptr;
  float *F1 = nullptr, *iF1SST = nullptr, *iF2SST = nullptr;
};
struct UskSstKit {
  UskKwFieldKit kw;
  UskKwSourceKit src;
  const AcTurbKwConstants* con = nullptr;
  bool isStd = false;
  UskView<const float> LDIS, GFUN, RhoG;
  UskGradView gradK, gradW;
  UskView<float> F1, iF1SST, iF2SST;
};
void stkSstF1(const StkSstKit& k, const CvPos& q);
void uskSstF1(const UskSstKit& k, i32 cell);
void stkSstViscosity(const StkSstKit& k, const CvPos& q);
void uskSstViscosity(const UskSstKit& k, i32 cell);
void stkSstSources(const StkSstKit& k, const StkTermInputs& in, const StkSystem& sys,
                   const CvPos& q);
void uskSstSources(const UskSstKit& k, const UskTermInputs& in, const UskSystem& sys, i32 cell);

// Every record's standard-form update.
void uskSstStdWallUpdate(HcContext& c, AcTurbState& s);
void stkSstStdWallUpdate(HcContext& c, AcTurbState& s);

// The SigmaTur routines of Virt("sst_k") and Virt("sst_om"): at the cell or CV asked for, from
// the F1SST of the run's SST row (found through the run's model registry; the outer
// constant without it).
void uskSstSigmaK(const VariantAt& at, float& value);
void uskSstSigmaOm(const VariantAt& at, float& value);
void stkSstSigmaK(const VariantAt& at, float& value);
void stkSstSigmaOm(const VariantAt& at, float& value);

// TurbModel 6: Menter's SST, standard (IsStdSST) or modified.
class AcTurbSstRow final : public AcTurbKwRow {
 public:
  bool IsStdSST = false;
  cf::Array<float, 2> usF1SST;
  cf::Array3<float> stF1SST;

  void read(HcContext& c, AcTurbState& s) override;                // acTurbSstRead
  void setup(HcContext& c, AcTurbState& s) override;               // acTurbSstSetup
  void free(HcContext& c, AcTurbState& s) override;                // acTurbSstFree
  void init(HcContext& c, AcTurbState& s) override;                // acTurbSstInit
  void print(HcContext& c, AcTurbState& s) override;               // acTurbSstPrint
  void beginSweep(HcContext& c, AcTurbState& s) override;          // acTurbSstBeginSweep
  void wallHeat(HcContext& c, AcTurbState& s, i32 iphi) override;  // acTurbSstWallHeat
  // acTurbSstSources of the grid kind.
  void sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) override;
  void sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) override;

  // The kits of the grid kinds over the current fields, the sources' for k (isK) or omega.
  StkSstKit stkKit(HcContext& c, AcTurbState& s, bool isK);
  UskSstKit uskKit(HcContext& c, AcTurbState& s, bool isK);
};

// The standard form's wall heat: each record's DCondWall (TG; HG over CpG) or DDifWall takes
// the laminar coefficient at its cell.
void acTurbSstStdWallHeat(HcContext& c, AcTurbState& s, i32 iphi);

}  // namespace hc
