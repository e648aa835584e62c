// The turbulence framework: the one place where the solver meets the turbulence models. It reads
// [Turbulence], chooses the model of TurbModel (its row, turbulence/acTurbState.h), derives the
// shared constants, ramps a transport model in, takes NuTur from NuTVar while the model is frozen,
// gives a wall cell's diffusion coefficient its wall-function value and lists its constants.
//
// The framework is one model of the solver's interface (AcTurbFramework): its run events are the
// dispatchers (acTurbRead at the case reading, acTurbSetup after the grid, acTurbInitFields after
// the initial state, acTurbPrintConstants in the case summary, acTurbBeginSweep and
// acTurbBeforeSolve in each sweep, acTurbStep each time step, acTurbReport and acTurbStepReport
// in the step report, acTurbOutput with the time loop's restart, acTurbFree at the finish); its
// term model is acTurbModelSources, its wall model acTurbWallBC and acTurbFaceGammaUs/St.
#pragma once

#include <memory>
#include <string>

#include "core/case/acModelsState.h"
#include "core/equation/uskFlux.h"
#include "core/grid/stkIter.h"
#include "turbulence/acTurbState.h"

namespace hc {

struct AcTurb;
class AcLesParts;
struct TSourceEntry;
struct TVariant;

// ---- the settings ------------------------------------------------------------------------------

// Reads [Turbulence] (process 0, then sent; the case's SigmaTur and NuTVar hold their defaults
// already), sets IsUseWallTUR and calls the Read of the model's row: a TurbModel outside 0..12
// stops in the placeholder's Read (acTurbUserDummy), one without a row with message 420
// ("TurbModel", the number). TurbModel 0 ends there. Else
// the ramp, the defaults and the derived constants (acTurbDerive), then c.turb.TurbModel and the
// loops' SweepBeforeKE, NoSmoSweepKE, TimeBeforeKE.
void acTurbRead(HcContext& c, AcTurbState& s, const AcTurbRows& rows);

// The ramp (TurbModel < 2: no delay; a delay not given: 100 sweeps and a ramp of 40; one of 0 or
// below: kept, no ramp; a positive one S: a ramp of 0.4·S truncated), the defaults of the
// negative constants (CtMU 0.09, CtKappa 0.41, CtE 8.6, CtMasL 2) and the derived constants.
void acTurbDerive(AcTurbSettings& s);

// The largest turbulence length's L of a grid: the smallest size over the axes of at least two
// cells that are not periodic (on a structured cylindrical grid the angle's axis gives
// 0.5·SizeX·SizeY), 1e28 when none qualifies.
struct AcTurbLengthKit {
  std::array<float, 3> size{};
  std::array<i32, 3> cells{1, 1, 1};
  std::array<bool, 3> cyclic{};
  bool cylindrical = false;  // structured cylindrical
};
float acTurbMaxLength(const AcTurbLengthKit& k);

// ---- the dispatchers ---------------------------------------------------------------------------

// After the grid: the wall map emptied (and built with IsUseWallTUR), ModelKE_BUOY and
// koUTAU_UAST from the special data, the buoyancy and low-Reynolds arrays, the row's Setup; a
// case with "GST.Inlet" stops (420: the synthetic inlet is not built).
void acTurbSetup(HcContext& c, AcTurbState& s, AcTurbRow* row);

// After the initial state (TurbModel not 0): NuTVar of a constant below 1e-10 becomes "trLVEL",
// CtMAXLENTUR, a TKEFun named in the case bound to the model procedure of that name (the user
// code's "$$VF") unless the row bound one, the row's Init (TurbSolveList into the loops' list), the
// TKEFun routine with code 1, and a restart with both transport variables restored starts the model
// at once.
void acTurbInitFields(HcContext& c, AcTurbState& s, AcTurbRow* row);

// The case summary's block (process 0, TurbModel not 0): " Turbulence constants", the row's
// Print, the TKEFun routine with code 2, the SigmaTur table and the roughness of the wall
// patches.
void acTurbPrintConstants(HcContext& c, AcTurbState& s, AcTurbRow* row);

// The start of a sweep (TurbModel above 0): LVEL takes NuTur from NuTVar relaxed; a transport
// model takes it unrelaxed through its delay and ramp, then its BeginSweep.
void acTurbBeginSweep(HcContext& c, AcTurbState& s, AcTurbRow* row);

// The relaxation of NuTur towards NuTVar: with TurbModel 1, the real special datum "Relax.NuTur"
// and from sweep 2 on, the factor clamped to 0.001..1 (not a number: 1).
struct AcNuTurRelax {
  bool relax = false;
  float r = 1;
};
AcNuTurRelax acTurbNuTurRelax(HcContext& c, const AcTurbState& s);

// The equation settings of a two-equation model of the variables a (k) and b (epsilon or
// omega), each skipped when 0: SigmaTur the constants sa and sb, TypeDiff 2 with the diffusion
// name "#turb", TurbSolveList (a, b), and TurbWallCond slots 1 and 2 of zero flux (Coef -2e30,
// Value 0).
void acTurbTwoEquationInit(HcContext& c, AcTurbState& s, i32 a, float sa, i32 b, float sb);

// The blend of a transport model's NuTur: the ramp's factor, else the real special datum
// "Relax.NuTur" from the second sweep on, clamped to 0.001..1 (not a number: 1); false when
// NuTur is replaced.
bool acTurbModelBlend(HcContext& c, const TurbSweepState& t, float& r);

// The new value of NuTur at a cell from its value nut and NuTVar's v.
inline float acTurbNuTurValue(const AcNuTurRelax& k, float nut, float v) {
  return k.relax ? nut + k.r * (v - nut) : v;
}

// What NuTur from NuTVar writes and reads: NuTur over the held CVs (structured, with the flag
// words) or the local cells (unstructured), and the relaxation.
struct StkNuTurKit {
  float* NuTur = nullptr;
  const std::int32_t* mapcv = nullptr;
  AcNuTurRelax relax;
};
struct UskNuTurKit {
  UskView<float> NuTur;
  AcNuTurRelax relax;
};

// NuTur at CV q of the calculated range from NuTVar's value v there: a flow CV takes it (or is
// relaxed towards it), any other CV 0.
inline void stkTurbNuTurFromVar(const StkNuTurKit& k, const CvPos& q, float v) {
  float& n = k.NuTur[q.p];
  n = stkSelects('G', k.mapcv[q.p]) ? acTurbNuTurValue(k.relax, n, v) : 0.0f;
}

// NuTur at flow cell `cell` from NuTVar's value v there.
inline void uskTurbNuTurFromVar(const UskNuTurKit& k, i32 cell, float v) {
  float& n = k.NuTur(cell);
  n = acTurbNuTurValue(k.relax, n, v);
}

// NuTur from NuTVar over the property CVs of the block (the calculated ones and the linked
// halos) or every flow cell of the process (own and halo), NuTVar evaluated at each (a constant
// once).
void acTurbNuTurFromVar(HcContext& c, const AcTurbState& s);

// The wall override of a cell's diffusion coefficient gam of variable iphi: with record rec (1..,
// 0 none) the record's DViscWall for the velocities, DCondWall for TG and HG, DDifWall for the
// other variables except the turbulence ones; gam otherwise.
double acTurbFaceGamma(const AcTurbState& s, i32 iphi, i32 rec, double gam);

// The same at an unstructured local cell and a structured CV, by the wall map of c.turb.
double acTurbFaceGammaUs(const AcTurbState& s, const AcTurb& map, i32 iphi, i32 cell, double gam);
double acTurbFaceGammaSt(const AcTurbState& s, const AcTurb& map, i32 iphi, const CvPos& cv,
                         double gam);

// Slot 1 (KTUR, KSGS) or 2 (EPSTUR, OMTUR) of TurbWallCond: the rows after the case's boundary
// conditions that the condition lookup gives a wall patch without a condition of its own for
// the variable (acFindBound); the model's Init fills them.
TSourceEntry& acTurbWallCond(HcContext& c, int slot);

// Makes v the built-in "trLVEL" (kind Int), bound to the LVEL model's function
// (turbulence/acTurbLvel.h).
void acTurbBindTrLVEL(HcContext& c, AcTurbState& s, TVariant& v);

// Whether NuTVar will be trLVEL: not given, a constant below 1e-10 or Int "trLVEL" (trimmed,
// any letter case).
bool acTurbNuTVarIsLVEL(const TVariant& v);

// ---- the model ---------------------------------------------------------------------------------

// The framework as a model of the solver: the rows of the models built, and the LES driving
// force (none until it is built).
class AcTurbFramework final : public AcNamedModel,
                              public AcRunEvents,
                              public AcTermModel,
                              public AcWallModel {
 public:
  explicit AcTurbFramework(AcTurbRows rows, std::shared_ptr<AcTurbLESForce> les = nullptr);

  AcTurbState state;

  // The row of the model read (null before the read and for TurbModel 0).
  AcTurbRow* row() const { return row_; }

  void readTurbulence(HcContext& c) override;
  void afterGrid(HcContext& c) override;
  void afterInit(HcContext& c) override;
  void listing(HcContext& c) override;
  void beforeSweep(HcContext& c) override;
  void beforeTurbulence(HcContext& c) override;
  void beforeTimeStep(HcContext& c) override;
  void report(HcContext& c) override;
  void restartSaved(HcContext& c) override;
  void finish(HcContext& c) override;

  // acTurbModelSources: the LES driving force (code 4) at every variable of the LES family's
  // models, then the row's Sources at KTUR, EPSTUR, OMTUR and KSGS.
  bool addsTo(i32 iphi) const override;
  void addTerms(const StkTermInputs& in, const StkSystem& sys) override;
  void addTerms(const UskTermInputs& in, const UskSystem& sys) override;

  // The wall cells of the map: acTurbWallBC (the row's WallHeat of TG, HG and the scalars while
  // the transport model is active) and the wall override of each face.
  bool treats(i32 iphi) const override;
  void wallCoefs(HcContext& c, i32 iphi) override;
  double wallGamma(const AcWallFace& f) override;

 private:
  bool les() const;
  template <class In, class Sys>
  void acTurbModelSources(const In& in, const Sys& sys);
  // Step 4 of the sources: the wall conditions at the fluid-structure walls.
  void structWalls(HcContext& c, const StkTermInputs& in, const StkSystem& sys);
  void structWalls(HcContext& c, const UskTermInputs& in, const UskSystem& sys);

  AcTurbRows rows_;
  std::shared_ptr<AcTurbLESForce> les_;
  AcTurbRow* row_ = nullptr;
};

// The rows of the models built so far, by TurbModel: the LES family's (7, 10, 11) with the
// family's later parts (null: those that stop when a case asks for them) and the routine of
// the user LES model that the program binds (null: the case's).
AcTurbRows acTurbBuiltRows(std::shared_ptr<AcLesParts> parts = nullptr,
                           TKEFunProc userLes = nullptr);

}  // namespace hc
