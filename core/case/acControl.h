// Run control of the loops: the [Control] section (monitor point, graph kinds, report cadence),
// the run's layout for the monitor and the run-control files, the report rows of residuals,
// monitor values and balances, the stop-file poll, the NaN check of every sweep and the
// progress lines on the console and in the sweep debug file.
//
// The reported variables are those solved inside the sweeps (Solved and not IsSolvedApart), in
// table order. The rows are process 0's; the settings, the poll cadence and the stop command are
// the same on every process.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "casefile/kid.h"
#include "core/case/acControlState.h"

namespace hc {

struct HcContext;

// The 16-character labels of the residual graph (TypeResWin 1..3) and of the monitor graph
// (TypeMonWin 1..3).
std::string_view acResGraphLabel(std::int32_t kind);

std::string_view acMonGraphLabel(std::int32_t kind);

// Binds the run control's error report and catalogue texts (c.link) to the solver's services.
void acBindLinkServices(HcContext& c);

// The link section of the listing when the listing is open: header 119, item 120 with how the
// run is watched ("runwatch and CSWP file" or "CSWP file only") and item 121 with the version
// of the run-control records.
void ctlPrintMode(HcContext& c);

// Every process: the defaults, NoPollSweep 1; process 0 reads [Control] when the case has it (a
// TypeResWin or TypeMonWin outside 1..3 is message 403 with the .kid line); a collective check
// and the broadcast. NoDialogSweep below 1 becomes 1; NoOutTime from the special data, where a
// value below 1 is message 463. The solve sequence and the loops take their settings.
void acReadControl(HcContext& c);

// Every process, after the domain split: clears the monitor cell (unstructured) or the three
// monitor indices (structured) where they lie outside this process's own cells, so that one
// process alone contributes the monitor value.
void acCheckMonitorPoint(HcContext& c);

// Process 0, when the run loop is about to start: the run's layout to the run-control files and
// the monitor (series names of the residuals and, with the total first, of the balances).
void acSendRunInfo(HcContext& c);

// Process 0: the three report rows from the reported variables.
void acCalcResiduals(HcContext& c);

// Process 0: the report of a steady sweep at sweep 1, every NoDialogSweep sweeps and at
// MaxSweep; of a time step at step 1 and every NoDialogSweep steps.
void acReportSweepSteady(HcContext& c);

void acReportStepUnsteady(HcContext& c);

// Whether a stop signal (SIGTERM, SIGINT) reached any process of the run: collective in a
// parallel run (one reduction).
bool acStopSignalled(const HcContext& c);

// The stop command (0 none, 1 stop after saving, 2 stop at once): process 0 reads the stop
// file, after every step of a time-dependent run and every NoPollSweep sweeps of a steady one;
// the command is broadcast. A stop signal that reached any process is command 1 at every call
// (after every sweep or step), unless the stop file asks for more.
std::int32_t acPollCommands(HcContext& c);

// Every process after every sweep: a NaN error of a reported variable is fatal (collective
// check), the sweep debug file, and process 0's steady console line at the poll cadence, before
// which the listing is written out (a listing that cannot be written is the write error).
void acSweepReport(HcContext& c);

// Process 0 after a time step, at step 1 and every NoOutTime steps: the step line, and the
// free-surface lines when the case has a VOF variable; then the listing is written out.
void acStepConsoleLine(HcContext& c);

// Process 0, steady runs with the special datum IsDebugSweepInfo: the sweep's errors as one
// line of <case path>_sweep.dat (the header on the first call).
void acDebugSweep(HcContext& c);

}  // namespace hc
