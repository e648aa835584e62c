// The standard k-epsilon model with wall functions (TurbModel 2): the transport of KTUR and
// EPSTUR with linearised sources, nu_t = C_mu·k^2/epsilon with its length capped at
// CtMAXLENTUR, and the wall cells of the wall-function map governed by the TKEFun routine of the
// near-wall catalogue (turbulence/acWallFun.h): their wall shear, heat and scalar fluxes through
// the records' DViscWall, DCondWall and DDifWall, their k and epsilon from its answers.
//
// The constants' reader acKEWFRead is also the first step of the reads of the other k-epsilon
// models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "casefile/kid.h"
#include "core/base/acKernel.h"
#include "core/equation/uskFlux.h"
#include "turbulence/acTurbState.h"

namespace hc {

struct AcTurb;

// The constants of [Turbulence] (-123 unset until the defaults) and the variable C_mu.
struct AcKEpsSettings {
  float CtEPS1 = 1.44f, CtEPS2 = 1.92f, CtEPS3 = 1.0f, CtTETA = 0.3f;
  float CtSigmaK = 1.0f, CtSigmaEps = 1.3f;
  std::int32_t LinearKEPS = 0;  // 1 keEQU, 2 keLENM, else none
  TVariant CtmuVAR;
  bool IsCtmuVAR = false;  // C_mu is CtmuVAR at each cell
};

// Reads the constants (process 0, then sent) and applies the defaults: CtEPS1 1.44 and CtEPS2
// 1.92 when negative, CtEPS3 1 and CtTETA 0.3 below -100, CtSigmaK 1 and CtSigmaEps 1.3 when
// negative; CtmuVAR is the constant CtMU unless given (with TurbModel 2 it then gives C_mu).
void acKEWFRead(HcContext& c, AcTurbSettings& t, AcKEpsSettings& k);

// The listing name of LinearKEPS ("none", "keEQU", "keLENM").
std::string acKEWFLinearName(std::int32_t LinearKEPS);

// ---- the sources -------------------------------------------------------------------------------

// One flow cell's values that its k or epsilon source reads: the volume weight V·porosity, rho,
// k, epsilon, the production G = NuTur·GFUN, the buoyancy production Gb (0 without).
struct AcKEWFCell {
  double w = 0, rho = 0, k = 0, eps = 0, G = 0, Gb = 0;
};

// What a source adds at a row: Rp and Ap increments and the residual increment.
struct AcKEWFTerm {
  double Rp = 0, Ap = 0;
};

// The k source of an ordinary cell: P = G + Gb, Rp rho·w·(P - eps), Ap rho·w·F (F eps/k, or
// 0.5·P/k + C2·eps/k with keEQU, or 1.5·eps/k with keLENM).
AcKEWFTerm acKEWFSourceK(const AcKEpsSettings& k, const AcKEWFCell& x);
// The epsilon source: P = G + B (B CtEPS3·Gb, or max(0, |CtEPS3|·Gb) for a negative CtEPS3),
// a = eps/k, Rp rho·w·a·(C1·P - C2·eps), Ap rho·w·a·C (C2, 2·C2 - 1 keEQU, 1.3333·C2 keLENM).
AcKEWFTerm acKEWFSourceEps(const AcKEpsSettings& k, const AcKEWFCell& x);

// The answer of the wall routine for a wall cell (a coefficient and a value; above 5e19 the
// value is fixed) and whether the cell has one.
struct AcKEWFWallAnswer {
  bool wall = false;
  double c = 0, value = 0;
};

// Adds a wall cell's or an ordinary cell's source at a row of value phi: a fixed value
// overwrites the row (Rp (value - phi)·1e40, Ap 1e40), a coefficient adds c·(value - phi)·w and
// c·w; every increment of Rp goes in absolute value to the residual sum res (null: none).
void acKEWFAddSource(bool isK, const AcKEpsSettings& k, const AcKEWFWallAnswer& a,
                     const AcKEWFCell& x, double phi, double& Rp, double& Ap, double* res);

// What the source kernels read: the model's constants, the variable (k or epsilon), the other
// fields, the wall answers of the records (by record, 1-based through the maps; empty: no
// wall cells) and the buoyancy production when it was made in this sweep.
struct StkKEWFSourceKit {
  const AcKEpsSettings* set = nullptr;
  bool isK = true;
  const double *k = nullptr, *eps = nullptr;
  const float *NuTur = nullptr, *GFUN = nullptr, *RhoG = nullptr, *Porous = nullptr;
  const float* Gb = nullptr;
  const std::int32_t* map = nullptr;  // MapWALLTUR by held position (null: no records)
  const AcKEWFWallAnswer* wall = nullptr;
};
struct UskKEWFSourceKit {
  const AcKEpsSettings* set = nullptr;
  bool isK = true;
  UskView<const double> k, eps;
  UskView<const float> NuTur, GFUN, RhoG, Porous, Gb;
  const std::int32_t* map = nullptr;  // clMapWALLTUR by cell - IpCVF (null: no records)
  i32 IpCVF = 1;
  const AcKEWFWallAnswer* wall = nullptr;
};

void stkKEWFSources(const StkKEWFSourceKit& k, const StkTermInputs& in, const StkSystem& sys,
                    const CvPos& q);
void uskKEWFSources(const UskKEWFSourceKit& k, const UskTermInputs& in, const UskSystem& sys,
                    i32 cell);

// ---- the turbulent viscosity -------------------------------------------------------------------

// nu_t of a cell and the length scale: with a C_mu of the cell (C > 0) C·k^2/(eps + 1e-20);
// else L = CtMU^0.75·k^1.5/(eps + 1e-40), CtMAXLENTUR when larger or not a number, nu_t =
// CtMU^0.25·sqrt(k)·L. A negative k counts as 0.
struct AcKEWFNuT {
  float nut = 0, L = 0;
};
AcKEWFNuT acKEWFNuTurValue(const AcTurbSettings& t, double k, double eps, float Cmu);

// What the viscosity kernels write: NuTur blended by r (blend) or set, the user variables
// "iLENTUR" and "iCMU_VAR" when present.
struct StkKEWFNuTurKit {
  const AcTurbSettings* set = nullptr;
  const double *k = nullptr, *eps = nullptr;
  float* NuTur = nullptr;
  const std::int32_t* mapcv = nullptr;
  float* iLENTUR = nullptr;
  float* iCMU_VAR = nullptr;
  bool blend = false;
  float r = 1;
};
struct UskKEWFNuTurKit {
  const AcTurbSettings* set = nullptr;
  UskView<const double> k, eps;
  UskView<float> NuTur, iLENTUR, iCMU_VAR;
  bool blend = false;
  float r = 1;
};
// Cmu: the cell's variable C_mu, 0 for the constant.
void stkKEWFNuTur(const StkKEWFNuTurKit& k, const CvPos& q, float Cmu);
void uskKEWFNuTur(const UskKEWFNuTurKit& k, i32 cell, float Cmu);

// ---- the wall cells ----------------------------------------------------------------------------

// Sets IWallRec to the cell's record (0 none) and tells whether the cell is an ordinary one:
// no record, or a record without the wall function.
bool uskKEWFIsOrdinaryCell(AcTurbState& s, const AcTurb& map, i32 cell);
bool stkKEWFIsOrdinaryCell(AcTurbState& s, const AcTurb& map, const CvPos& q);

// A record's values from the routine's answer to code 3 at the cell of viscosity nu, density
// rho: REU, CF, YPLUS = sqrt(CF)·REU, DViscWall = nu·rho·max(1, CF·REU).
void acKEWFWallRecord(TWallTur& r, float REU, float CF, float nu, float rho);
// The same from the answer at the record's external point e: ExtREU, ExtCF, ExtYPLUS, and the
// wall shear moved to the cell (CF = REU = YPLUS = 1 when ExtREU <= 1.01 or the cell is nearly
// at rest against the point); DViscWall = nu·rho·REU·CF.
void acKEWFWallRecordExt(TWallTur& r, TWallTurExt& e, float REU, float CF, float nu, float rho);

// Every record's wall values (code 3 of the routine at the record's cell).
void uskKEWFWallValues(HcContext& c, AcTurbState& s);
void stkKEWFWallValues(HcContext& c, AcTurbState& s);

// DCondWall from the Stanton number St at Pr, conductivity lam (divided by cp for HG), or
// DDifWall of a scalar with Sc and Gamma in their place: max(1, REU·St·Pr)·lam.
float acKEWFWallCond(float REU, float St, float Pr, float lam);

// What a wall-heat pass reads at the current record's cell for variable iphi: whether it is the
// heat (TG, HG), nu, rho, the SigmaTur of iphi there + 1e-20, and the molecular number Pr =
// rho nu cp / lam of the heat (Sc = rho nu / Gamma of a scalar, Gamma its diffusivity, or with
// TypeDiff 2 rho nu over its Schmidt number) with the coefficient it scales and cp.
struct AcTurbWallHeatCell {
  bool heat = false;
  float nu = 0, rho = 0, sig = 0, Pr = 0, coef = 0, cp = 1;
};
AcTurbWallHeatCell acTurbWallHeatCell(HcContext& c, const AcTurbState& s, i32 iphi);
// Stores the wall coefficient E: DCondWall (E / cp for HG) of the heat, DDifWall of a scalar.
void acTurbWallHeatStore(const AcTurbState& s, TWallTur& r, i32 iphi, const AcTurbWallHeatCell& x,
                         float E);

// ---- the row -----------------------------------------------------------------------------------

class AcKEWFRow final : public AcTurbRow {
 public:
  AcKEpsSettings ke;

  void read(HcContext& c, AcTurbState& s) override;                // acKEWFRead
  void setup(HcContext& c, AcTurbState& s) override;               // acKEWFSetup
  void free(HcContext& c, AcTurbState& s) override;                // acKEWFFree
  void init(HcContext& c, AcTurbState& s) override;                // acKEWFInit
  void print(HcContext& c, AcTurbState& s) override;               // acKEWFPrint
  void beginSweep(HcContext& c, AcTurbState& s) override;          // acKEWFBeginSweep
  void beforeSolve(HcContext& c, AcTurbState& s) override;         // acKEWFBeforeSolve
  void wallHeat(HcContext& c, AcTurbState& s, i32 iphi) override;  // acKEWFWallHeat
  // acKEWFSources of the grid kind.
  void sources(const AcTurbState& s, const StkTermInputs& in, const StkSystem& sys) override;
  void sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) override;

 private:
  // The wall routine's answers of code (5 k, 6 epsilon) for every record (1-based: element 0
  // unused); empty without records.
  void wallAnswers(HcContext& c, std::int32_t code);
  AcTurbState* st_ = nullptr;  // the framework's state, set up with the row
  std::vector<AcKEWFWallAnswer> wall_;
  bool buoyDone_ = false;
};

}  // namespace hc
