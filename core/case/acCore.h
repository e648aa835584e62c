// The solver's core header: the records and entry points that every solver module shares.
//
// - TPhiInfo, one record of the PHI table, with AcPhiIndex, the PHI numbers of the standard
//   variables, and TResidual, the residual accumulators of the variable being solved;
// - AcCurrent, the current position, and AcFieldViews, the grid and field values that a table
//   variant reads there;
// - the state of the turbulence framework, the porous models and the user formulas, and the
//   entry points of the models that the solver itself holds: the turbulence reader, the stops
//   of what a case may ask for before the solver provides it (Solver message 420,
//   acStopNotAvailable), the porous-model table and its routines and the formulas' evaluation.
//   The models join the run through the model interface (core/case/acModels.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acKernel.h"
#include "core/case/acCoreState.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acSourceData.h"
#include "ftools/atByteCode.h"
#include "les/stkLES.h"
#include "parall/stkExchange.h"

namespace hc {

struct HcContext;
struct TPatch;

// A wall patch: in use, and a boundary-face patch (kind 4) with its wall flag, or a
// flow/structure patch (kind 5).
bool acIsWallPatch(const TPatch& p);

// The roughness of the wall patch a roughness iterator is on, for the routine it calls: the
// height HRPatch (0 without a datum) and whether the patch has one.
struct AcPatchRoughness {
  float HRPatch = 0;
  bool IsHRPatch = false;
};

// The roughness of a patch: w.HRPatch from the real special datum named by the trimmed patch
// name followed by ".HR" (0 when the case has none), w.IsHRPatch whether it exists.
void acReadPatchHR(const HcContext& c, const TPatch& p, AcPatchRoughness& w);

// Per-CV arrays of the structured models that the grid accessors read, as views of the arrays
// their models allocate: the free-surface CV flags MapVOFCV and face fractions FracVOFX/Y/Z,
// the gas density RhoG and the porosity Porous. A view that is not set holds no CV.
struct StkModelArrays {
  StkArray3<std::int32_t> MapVOFCV;
  StkArray3<float> FracVOFX, FracVOFY, FracVOFZ;
  StkArray3<float> RhoG, Porous;
};

// Records Solver message 420 (a feature not yet available) with the feature's name and a detail
// and runs the collective check, which stops the run (status 9): it does not return. Every
// process calls it at the same point, as the case data it tests are the same on all.
void acStopNotAvailable(HcContext& c, std::string_view name, std::string_view detail);

// ---- turbulence models ------------------------------------------------------------------------

// The name under which the turbulence framework (turbulence/) registers.
inline constexpr std::string_view kTurbFramework = "TurbModel";

// Every SigmaTur becomes the constant 1 and NuTVar the constant 0, TurbModel 0; then the
// registered turbulence framework reads [Turbulence] (the models' readTurbulence event). Without
// one, process 0 reads TurbModel of the section (when the case has it) and sends it, and a model
// other than 0 stops (message 420 "TurbModel" and the number).
void acTurbRead(HcContext& c);

// What the turbulence tests of the sweep read (core/case/acScheme.h): the sweep counter, the
// model and the loops' delay and ramp.
TurbSweepState acTurbSweepState(const HcContext& c);

// The structured conditions and sources of the current variable into its equation, and the
// boundary values and axis treatment of a variable after its correction.
void stkApplyBoundaryConds(HcContext& c);

void stkApplySources(HcContext& c);

void stkRefreshBoundaryValues(HcContext& c, std::int32_t iphi);

void stkRefreshUnsetBoundaryValues(HcContext& c, std::int32_t iphi);

void stkAxisTreatment(HcContext& c, std::int32_t iphi);

// ---- the porous (FS) models ------------------------------------------------------------------

// A parameter of the current porous model (c.fscall.Model): the name is its trimmed Name, "."
// and the key, cut at 100 characters, found in the parameter table without regard to case.
// value is 0 unless found. Not found: false, and with `required` the error 129 with the name.
bool acGetFSParam(HcContext& c, std::string_view key, float& value, bool required = true);

// The first porous model whose Name equals name (trimmed, without regard to case); 0 for none.
std::int32_t acFindFSModel(const HcContext& c, std::string_view name);

// Step 8 of the variant check: the routine of each porous model. "$$VF" (blank-padded) must have
// the one the user code bound (else 134 with the Name); another NameVF must be one of the five
// built-in kinds (else 135 with it) and takes the routine of the model that has the kind
// (acPorousKind, core/case/acModels.h): a kind no model has stops (420 naming it). The
// collective check ends it.
void acBindFSModelKinds(HcContext& c);

// Stage 2 of every porous model, then the flow fraction `Porous` of every cell: 0 in a cell of
// structure material alone (structured: the structure bit of the CV map without the flow bit),
// else 1; the earlier time levels start equal to it, unless a restart gave them back
// (IsTimeRestart); the collective check.
void acFSModelsInit(HcContext& c);

// Runs the routine of porous model `model` for the stage at structured CV `at`: the model
// becomes current (c.fscall, with the stage and the CV), its routine writes its answers there,
// and they are copied into value and vec. A model without a routine, or a number outside the
// table, leaves the outputs as they are.
void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& value,
                   std::array<float, 3>& vec);

// The same with the value into out1 and the first axis value into out2.
void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& out1,
                   float& out2);
// The same at unstructured cell `cell` (the model reads it from c.fscall.cell).
void acCallFSModel(HcContext& c, std::int32_t model, int stage, std::int32_t cell, float& value,
                   std::array<float, 3>& vec);

// The same for the current model at the current position (the real(8) value plays no part).
void acCallFSModelR8(HcContext& c, int stage, float& value, std::array<float, 3>& vec, double);

// The tubes (or holes) per unit area of the current model: stage 9 at the first own cell (CV),
// its first axis value into value.
void acFSModelTubesPerArea(HcContext& c, float& value, double x);

// The porous models' routines at a stage: every model of the table in order, at no position,
// the answers discarded.
void acCallAllFSModels(HcContext& c, int stage);

// Stage 0 of every porous model when the field arrays are allocated, and the collective check;
// stage 1 when the case data are freed.
void acFSModelsOnAlloc(HcContext& c);
void acFSModelsOnFree(HcContext& c);

// The flow fraction Porous of every local cell (structured: held CV whose map has bit 0 clear)
// of a porous model: the first axis value of its stage 6 (every sweep start and before the first
// time step). Nothing without porous models.
void acSetFSModelCellValue(HcContext& c);

// The porous models' section of the case summary: the title (2), per model its header
// ` FS( 1): "BED" `, its stage 3, the MassMode (3) and every parameter whose name begins with
// the model's Name, by the rest of the name.
void acPrintFSModels(HcContext& c);

// Binds routine proc to porous model `model`, which must be one of the table with NameVF
// "$$VF"; else the error 133 with "IFS= " and the number.
void acSetFSModelProc(HcContext& c, std::int32_t model, FSModelProc proc);

// The kind code of porous model `model`: the MassMode of its record (0 while none is set).
std::int32_t acFSModelMassMode(HcContext& c, std::int32_t model);

// ---- user formulas ----------------------------------------------------------------------------

// Runs a compiled formula at CV `at` of the structured grid into value; text names the quantity
// in an error message. A failure of the evaluation is message 48 with the calculator's text and
// "UserName= " + the quoted name (acError: a serial run stops at once, a parallel one at the next
// collective check); value is then as the calculator left it.
void acRunMyForm(HcContext& c, const ft::TByteCode& code, const CvPos& at, float& value,
                 std::string_view text);

// The same at cell `cell` of the unstructured grid.
void acRunMyForm(HcContext& c, const ft::TByteCode& code, std::int32_t cell, float& value,
                 std::string_view text);

// The same at every position of the lines (lines of CVs along X of the structured grid, ranges
// of cells of the unstructured one, the cell as i1) into values, in order: the calculator runs
// the formula in blocks (ft::bcrunblock), with the values of the runs one by one. The first
// failure is reported as acRunMyForm reports it.
void acRunMyFormLines(HcContext& c, const ft::TByteCode& code, std::span<const ft::BcLine> lines,
                      std::span<float> values, std::string_view text);

// Appends the position (i1, i2, i3) to the lines: the last line grows when the position follows
// it along i1.
void acAddFormPoint(std::vector<ft::BcLine>& lines, std::int32_t i1, std::int32_t i2,
                    std::int32_t i3);

}  // namespace hc
