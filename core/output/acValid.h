// Validation outputs of a steady run and the dump of its structured field, chosen by the
// command-line option -rep:<kind> (letters of the kind in any case), all written in the
// current folder:
//
// - getvalid: "validinfo.txt", one line R("valid.<name>")= value per solved variable, the
//   volume-weighted mean of the variable's absolute value over the CVs of its phase: each line
//   is a real special-datum statement to paste into the case as its reference value;
// - les: one performance line appended to "validate.txt" (solver, sweeps, run time, the
//   variable with the largest error and its monitor value);
// - valid: the comparison of those means with the reference values "valid.<name>" of the
//   case, appended to "validate.txt": a line per variable that differs by more than the
//   tolerance "valideps" (0.001 when absent; a NaN value or reference always differs), then
//   "   >Validation = OK!" when every compared variable agreed, or an error line when the case
//   has no reference value;
// - compare: "kvor_7qt.result" (casefile/validdump.h), the structured field that the comparison
//   tool reads (serial runs on a structured grid only), written anew by every run: the inner
//   CVs (NX - 2 along an axis of NX > 1 CVs), the NoSweep sweeps, the run-time text, the first
//   8 bytes of each solved variable's name, the low three flag bits of each inner CV, then per
//   solved variable its inner CV values; a velocity component along its own axis (more than
//   one CV there) is the mean of its values at the CV and the next one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "casefile/validdump.h"
#include "casefile/validinfo.h"

namespace hc {

struct HcContext;

// The dump's file name and its 8-byte signature, which the comparison tool checks.
inline constexpr std::string_view kResultFileName = cf::kValidDumpName;
inline constexpr std::string_view kResultFileSignature = cf::kValidDumpSignature;

// Length of the run-time text the outputs are given.
inline constexpr std::size_t kValidRunTimeLen = cf::kValidDumpTimeLen;

using cf::kValidateFile;
using cf::kValidInfoFile;

// Writes the output the option asks for; nothing without it or for another kind. Called once
// at the end of a steady run on every process (the steady loop's default call), with the
// run-time text (13 characters) and the number of sweeps.
void acValidReport(HcContext& c, std::string_view RunTime, std::int32_t NoSweep);

// Collective: ValidValue of variable iphi, the sum of |value| x volume over the cells of its
// phase on every process divided by the sum of their volumes (+1e-20). Structured grid: the
// calculated CVs the structured CV iterator visits for the phase kind (flow for 2..4,
// structure for 5, both for 1 and 6); unstructured grid: the own cells of the phase's cell
// list (flow for 2..4, structure for 5, every cell for 1 and 6).
void acValidMean(HcContext& c, std::int32_t iphi);

// Writes kvor_7qt.result, replacing an earlier one; nothing when it cannot be created.
void acWriteResultFile(HcContext& c, std::string_view RunTime, std::int32_t NoSweep);

// The [Solver] default linear-solver name and the [Control] kind of the monitor value
// (TypeMonWin) of the run.
std::string acDefaultLESSolver(const HcContext& c);
std::int32_t acTypeMonWin(const HcContext& c);

}  // namespace hc
