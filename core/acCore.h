// The solver's core header: the records and entry points that every solver module shares.
//
// - TPhiInfo, one record of the PHI table, with AcPhiIndex, the PHI numbers of the standard
//   variables, and TResidual, the residual accumulators of the variable being solved;
// - AcCurrent, the current position, and AcFieldViews, the grid and field values that a table
//   variant reads there;
// - the entry points of the turbulence models, the free-surface (VOF) models, the other
//   physical models and the user formulas and routines, under the one set of names the driver
//   and the discretisation call. Until a model is built its entry points are stand-ins that do
//   nothing in a laminar case, and a case that needs what is not built yet stops at start-up
//   with Solver message 420 (acStopNotAvailable). Whoever builds a model gives its entry
//   points their work and removes its stop.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/acKernel.h"
#include "core/acSourceData.h"
#include "ftools/atByteCode.h"
#include "les/stkLES.h"
#include "parall/stkExchange.h"

namespace hc {

struct HcContext;
struct TPatch;
struct UnitTable;

// ---- the PHI table --------------------------------------------------------------------------

// One PHI variable: its name, the terms of its equation, how it is discretised and solved, its
// limits, and the residual bookkeeping of the solve sequence (run-time fields). The name, the
// tolerances, the linear solver and its statistics are the part the linear solvers see
// (LesPhi).
//
// Other descriptions of the solver name some fields differently: IsBeforeLoop is IsSolvedApart;
// IsSolvedInSweep and IsSweepDone are IsSolvedEarly; CurEps and ResWin are Err; FieldMin/Max and
// MinPHI/MaxPHI are CurMinValue/CurMaxValue; SumRes is TotBalance; RefMaxRes, RefTotRes and
// RefMaxCor are RefMax, RefTot and RefCor; NoLESIter is LESIter.
struct TPhiInfo : LesPhi {
  bool Solved = true;
  bool Restored = true;
  bool LConv = true;
  bool LDifX = true, LDifY = true, LDifZ = true;
  bool LTrans = true;
  std::int32_t Ppoint = 0;                   // 0 Center, 1 xFace, 2 yFace, 3 zFace
  std::int32_t Phase = 4;                    // 1 Other, 2 Gase, 3 Liquid, 4 Flow, 5 Struct, 6 Space
  std::int32_t TypeDiff = 2;                 // 1 Intern, 2 Pran, 3 Prop
  std::string NamDiffX, NamDiffY, NamDiffZ;  // 16 each
  bool LTurb = true;
  std::int32_t PairPHI = 0;    // partner variable solved together with this one
  bool IsSolvedApart = false;  // the sweep does not solve it (WDIS)
  bool IsSolvedEarly = false;  // solved already in the current sweep
  double MinValue = static_cast<double>(-1.0e30f);
  double MaxValue = static_cast<double>(1.0e30f);
  float Relax = 1.0f;
  std::int32_t MaxIter = 10;  // negative: always abs(MaxIter) iterations
  std::int32_t TypeEndSweep = 2;
  double MaxRes = 0, TotRes = 0, MaxCor = 0;
  double RefMax = 1.0e-20, RefTot = 1.0e-20, RefCor = 1.0;
  double CurMinValue = 0, CurMaxValue = 0, CurWork = 0;
  double TotBalance = 0;
  std::int32_t FVESheme = 0;  // 0 the default scheme, 1..9 FVES_UPWIND .. FVES_TrueCD
  double MonValue = 0;        // value at the monitor point after the correction
  double ValidValue = 0;      // value kept for the validation output
};

// The PHI numbers of the standard variables, 0 when the case has no variable of the name, and
// whether the case has a volume fraction (VOF).
struct AcPhiIndex {
  std::int32_t IPF = 0, IRG = 0, IRL = 0, IRLS = 0;
  std::int32_t IUGX = 0, IUGY = 0, IUGZ = 0, IULX = 0, IULY = 0, IULZ = 0;
  std::int32_t ITG = 0, ITL = 0, ITS = 0;
  std::int32_t IKTUR = 0, IEPSTUR = 0, IOMTUR = 0;
  std::int32_t IHG = 0, IWDIS = 0, IVOF = 0, IKSGS = 0;
  bool IsVOF = false;
};

// The residual accumulators of the variable being solved: the assembly and the correction fill
// them, the residual bookkeeping reduces them over the processes and moves them into the
// variable's record. Other descriptions name them TermSumAbs (CurRefTotRes), ResMaxAbs
// (CurMaxRes), ResSumAbs (CurTotRes), ResSum (CurSumRes), PhiMaxAbs (CurRefMaxCor), CorMaxAbs
// (CurMaxCor) and PhiMin/PhiMax (CurMinPHI/CurMaxPHI).
struct TResidual {
  double CurRefTotRes = 0;              // source norm
  double CurMaxRes = 0;                 // largest abs(Rp) over the cells that are not fixed
  double CurTotRes = 0;                 // sum of abs(Rp) over those cells within the limits
  double CurSumRes = 0;                 // signed sum of Rp
  double CurRefMaxCor = 0;              // largest abs(value)
  double CurRefMaxRes = 0;              // CurRefTotRes divided by the reference count
  double CurMaxCor = 0;                 // largest abs(correction)
  double CurMinPHI = 0, CurMaxPHI = 0;  // extreme corrected values
  // The mass balance of the pressure correction, and the volume balance in runs with IsGALA.
  double SumMassBal = 0, RefMassBal = 0, SumVolBal = 0, RefVolBal = 0;
  std::int32_t ResMaxCell = 0;  // the cell of CurMaxRes
};

// ---- the current position ---------------------------------------------------------------------

// The values of the current wall face that the wall iterators set before each call, read by
// the turbulence wall treatment. Wall*: set by uskForEachWallFace; HRWall*: the same for the
// roughness pass (uskForEachWallPatchHR); HRPatch and IsHRPatch: the roughness height of the
// current patch (0 without a ".HR" datum) and whether it has one, set by both roughness
// iterators; HRMax and IsRough: the largest roughness height over the wall patches and whether
// any has one, gathered by uskForEachWallPatchHR and cleared by the turbulence set-up.
struct AcWallFace {
  float WallDist = 0;  // cell centre to the face along its normal
  float WallNormX = 0, WallNormY = 0, WallNormZ = 0;
  float WallArea = 0;
  float HRWallDist = 0;
  float HRWallNormX = 0, HRWallNormY = 0, HRWallNormZ = 0;
  float HRPatch = 0;
  bool IsHRPatch = false;
  float HRMax = 0;
  bool IsRough = false;
};

// Where the solver is working: the current time, advanced by the run loops, the phase mask of
// the current pass and the wall values of the wall iterators. The loops hand the CV, cell or
// face to the routine they call; they still copy it into iCELL, iFACE and ix, iy, iz for the
// routines that read it there, and the readers whose position is not an argument (the *Cur
// forms of the variant, model and boundary routines) read it there.
struct AcCurrent {
  std::int32_t iCELL = 0;  // unstructured grid: the cell
  // Unstructured grid: the face; for the faces of a patch the signed entry of its face list.
  std::int32_t iFACE = 0;
  std::int32_t ix = 1, iy = 1, iz = 1;  // structured grid: the control volume (IX, IY, IZ)
  // The structured phase mask: the flag-word bits (2 flow, 4 structure) of the CVs the current
  // pass works on; stkForEachCV sets it from its phase kind.
  std::int32_t PhaseMask = 6;
  AcWallFace wall;
  double Time = 0;
};

// The current CV c.cur as a position, for the forms that still read it there.
CvPos acCurrentCV(const HcContext& c);

// A wall patch: in use, and a boundary-face patch (kind 4) with its wall flag, or a
// flow/structure patch (kind 5).
bool acIsWallPatch(const TPatch& p);
// The roughness of a patch: w.HRPatch from the real special datum named by the trimmed patch
// name followed by ".HR" (0 when the case has none), w.IsHRPatch whether it exists.
void acReadPatchHR(const HcContext& c, const TPatch& p, AcWallFace& w);

// The grid and field values a table variant reads at the current position, as views of the
// arrays their owners allocate: the structured grid reader sets the centre coordinates, the
// field set-up the PHI fields F8(ix, iy, iz, iPHI), the user-variable fields F4(ix, iy, iz, k)
// and the gas temperature TTG(ix, iy, iz). A view that is not set, or does not hold the current
// position, reads as 0. The unstructured grid adds its views with its reader.
struct AcFieldViews {
  std::span<const float> XC, YC, ZC;  // centre of each index along X, Y, Z; element 0 is index 1
  StkArray4<double> F8;
  StkArray4<float> F4;
  StkArray3<float> TTG;
};

// Per-CV arrays of the structured models that the grid accessors read, as views of the arrays
// their models allocate: the free-surface CV flags MapVOFCV and face fractions FracVOFX/Y/Z,
// the gas density RhoG and the porosity Porous. A view that is not set holds no CV.
struct StkModelArrays {
  StkArray3<std::int32_t> MapVOFCV;
  StkArray3<float> FracVOFX, FracVOFY, FracVOFZ;
  StkArray3<float> RhoG, Porous;
};

// ---- model states ---------------------------------------------------------------------------

// The turbulence framework: the model chosen by [Turbulence] TurbModel (0 none).
struct AcTurb {
  std::int32_t TurbModel = 0;
  // The wall map of the turbulence wall treatment: the first field of each wall record (not 0:
  // the treatment owns the CV, whose generation function it keeps), and per structured CV (by
  // its position over the held CVs) or unstructured local cell (from IpCVF) its record, 1-based,
  // 0 for none. Empty without wall records.
  std::vector<std::int32_t> WALLTUR;
  std::vector<std::int32_t> MapWALLTUR, clMapWALLTUR;
};

// The porous model being called (acCallFSModel): its number, the stage and the structured CV it
// is asked for, and the answers its routine writes, a value and three axis values.
struct AcFSCall {
  std::int32_t Model = 0;
  std::int32_t Stage = 0;
  CvPos at;
  float Value = 0;
  std::array<float, 3> Vec{};
};

// The user formulas: the calculator that compiles and runs them.
struct AcForm {
  ft::BcState calc;
};

// The routine bound to a variant or a property: writes the value at the current position.
using VariantFn = void (*)(float& value);

// Records Solver message 420 (a feature not yet available) with the feature's name and a detail
// and runs the collective check, which stops the run (status 9): it does not return. Every
// process calls it at the same point, as the case data it tests are the same on all.
void acStopNotAvailable(HcContext& c, std::string_view name, std::string_view detail);

// ---- turbulence models ------------------------------------------------------------------------

// Every SigmaTur becomes the constant 1 and NuTVar the constant 0; process 0 reads TurbModel of
// [Turbulence] (when the case has the section) and sends it. A model other than 0 stops.
void acTurbRead(HcContext& c);
void acTurbSetup(HcContext& c);
void acTurbInitFields(HcContext& c);
void acTurbFree(HcContext& c);
void acTurbPrintConstants(HcContext& c);
void acTurbStep(HcContext& c);
void acTurbOutput(HcContext& c);
void acTurbBeginSweep(HcContext& c);
void acTurbBeforeSolve(HcContext& c);
void acTurbReport(HcContext& c);
void acTurbWallBC(HcContext& c);
void acTurbWallShear(HcContext& c);
void uskLdisFromWDIS(HcContext& c);
void uskCalcGamWDIS(HcContext& c);
void uskAddWDISSource(HcContext& c);
// The structured conditions and sources of the current variable into its equation, and the
// boundary values and axis treatment of a variable after its correction.
void stkApplyBoundaryConds(HcContext& c);
void stkApplySources(HcContext& c);
void stkRefreshBoundaryValues(HcContext& c, std::int32_t iphi);
void stkRefreshUnsetBoundaryValues(HcContext& c, std::int32_t iphi);
void stkAxisTreatment(HcContext& c, std::int32_t iphi);
// The diffusion coefficient of the structured CV (ix, iy, iz) for variable iphi at a wall: the
// wall-function value where the CV has a wall record, else its ordinary coefficient.
double acTurbFaceGammaSt(HcContext& c, std::int32_t iphi, std::int32_t ix, std::int32_t iy,
                         std::int32_t iz);

// ---- free-surface (VOF) models --------------------------------------------------------------

void uskVOFBalance(HcContext& c, int mode);
void uskVOFLeeCoefTime(HcContext& c);
void stkVOFBalance(HcContext& c, int mode);
void stkVOFLeeCoefTime(HcContext& c);
void uskVOFPropInit(HcContext& c);
void uskVOFPropInitExtra(HcContext& c);
void stkVOFPropInit(HcContext& c);
void stkVOFPropInitExtra(HcContext& c);
void uskWriteCoefLee(HcContext& c);
void uskWriteCoefLeeLine(HcContext& c);
void stkVOFTemReport(HcContext& c);
// The VOF mixture conductance (per unit area) of structured CV `at` towards its boundary face
// (sx, sy, sz) at distance d.
double stkVOFWallConductance(HcContext& c, const CvPos& at, std::int32_t sx, std::int32_t sy,
                             std::int32_t sz, double d);
// The same at the current CV c.cur.
double stkVOFWallConductance(HcContext& c, std::int32_t sx, std::int32_t sy, std::int32_t sz,
                             double d);
// The temperature term of boundary face (dix, diy, diz) of structured CV `at`, of area A, with a
// mass flow and a MASSONLY condition in a VOF run, added by the VOF module itself.
void stkVOFTempBCMassOnly(HcContext& c, const CvPos& at, double A, std::int32_t dix,
                          std::int32_t diy, std::int32_t diz);
// The same at the current CV c.cur.
void stkVOFTempBCMassOnly(HcContext& c, double A, std::int32_t dix, std::int32_t diy,
                          std::int32_t diz);

// ---- other physical models and the porous (FS) models ---------------------------------------

void omInitModels(HcContext& c);
void omListingHook(UnitTable& units);
void omReadModels(HcContext& c);
void omAfterGrid(HcContext& c);
// The models' field hook; the discrete-particle model (special datum IsUseLDPM) stops.
void omInitFields(HcContext& c);
void omPrintModels(HcContext& c);
void omFinishModels(HcContext& c);
void omBeforeTimeLoop(HcContext& c);
void omBeforeTimeStep(HcContext& c);
void omAfterTimeStep(HcContext& c);
void omBeforeSweep(HcContext& c);
void omMHDStep(HcContext& c);
void omAfterSolve(HcContext& c);
void omBeforeSave(HcContext& c);
void omEndRun(HcContext& c);
void omFveHook(HcContext& c);
void omAddSources(HcContext& c);
// Whether the variable belongs to the melting model, which then solves it itself.
bool omCheckMeltPhi(HcContext& c, std::int32_t iphi);
// Binds the built-in property function of the name (prp_H2_DENS, ...) to fn; leaves fn as it is
// when no function has the name.
void prpBindH2(HcContext& c, std::string_view name, VariantFn& fn);
// The porous models: completion and check of their records (a case with porous models stops),
// set-up, initial state, release, listing.
void acBindFSModelKinds(HcContext& c);
void acFSModelsOnAlloc(HcContext& c);
// The initial state of the porous models and the flow fraction `Porous` of every cell: 1, but
// 0 in a cell of structure material alone (no porous structure can exist yet: a case with
// porous models stops at start-up); the earlier time levels start equal to it.
void acFSModelsInit(HcContext& c);
void acFSModelsOnFree(HcContext& c);
void acPrintFSModels(HcContext& c);
void acSetFSModelCellValue(HcContext& c);
void acCallAllFSModels(HcContext& c, int stage);
// Runs the routine of porous model `model` for the stage at structured CV `at`: the model
// becomes current (c.fscall, with the stage and the CV), its routine writes its answers there,
// and they are copied into value and vec. A model without a routine, or a number outside the
// table, leaves the outputs as they are.
void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& value,
                   std::array<float, 3>& vec);
// The same with the value into out1 and the first axis value into out2.
void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& out1,
                   float& out2);
// The same two at the current CV c.cur.
void acCallFSModel(HcContext& c, std::int32_t model, int stage, float& value,
                   std::array<float, 3>& vec);
void acCallFSModel(HcContext& c, std::int32_t model, int stage, float& out1, float& out2);
// Binds routine proc to porous model `model` (a user kind, or a stub model of a test); a
// number outside the table binds nothing.
void acSetFSModelProc(HcContext& c, std::int32_t model, FSModelProc proc);
// The kind code of porous model `model`: the MassMode of its record (0 while none is set).
std::int32_t acFSModelMassMode(HcContext& c, std::int32_t model);
// The second-level (L2) models' data gathered from and scattered back to the cells.
void acL2CellSideIn(HcContext& c);
void acL2CellSideOut(HcContext& c);

// ---- user formulas and user routines ----------------------------------------------------------

void acCompileMyForm(HcContext& c);
void acBindMyFormNames(HcContext& c);
// Runs a compiled formula at CV `at` of the structured grid into value; text names the quantity
// in an error message.
void acRunMyForm(HcContext& c, const ft::TByteCode& code, const CvPos& at, float& value,
                 std::string_view text);
// The same at cell `cell` of the unstructured grid.
void acRunMyForm(HcContext& c, const ft::TByteCode& code, std::int32_t cell, float& value,
                 std::string_view text);
void acWriteUserSensors(HcContext& c, std::int32_t step);
void acWriteUserScalars(HcContext& c);

}  // namespace hc
