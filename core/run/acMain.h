// The spine of hydrocore: the program entry, the start-up sequence that turns a compiled case
// into a ready-to-run state, and the finish through which every run ends.
//
// Every process runs the same sequence; the steps for process 0 run only where MyID is 0 (the
// only process of a serial run). Command line: argument 1 is the compiled case .kid; options
// are -key or -key:value, the option -p: (any leading character instead of the dash) asks for
// a parallel run. A serial run makes no MPI call.
#pragma once

#include "core/base/acContext.h"
#include "ftools/atMessages.h"
#include "os/atOS.h"

namespace hc {

// The usage hydrocore prints for --help and -h (messages 590..595 of the section "Solver").
extern const ft::UsageText kAcUsage;

// acSolverInit, the run, then acSolverStop with code 0. Never returns.
[[noreturn]] void acSolverMain(HcContext& c);
// The start-up sequence; returns only when every step succeeded on every process.
void acSolverInit(HcContext& c);
// The finish, then the stop exception (ft::StopError) with the code: code -1 skips the finish
// and ends with status 8; any other code takes the elapsed time, writes it to the listing (and
// the end record), releases the case, closes every unit, calls the models' finish and ends MPI
// in a parallel run. In a parallel run every process calls it together (the normal
// end and the collective check do); a stop asked for during the finish ends with the first
// code without entering the finish again.
[[noreturn]] void acSolverStop(HcContext& c, int code);

// The process exit status of a stop code: the code modulo 256 (777 gives 9).
int acExitStatus(int code);

// The finish after the case tables: releases the grid, the field tables, the model arrays, the
// work arrays, the linear solvers and the porous models.
void acFreeRunData(HcContext& c);

// The bytes this process's grid, fields and work arrays of a structured case will take, from
// its held CVs (process 0 also the arrays it holds over the whole block), the variables and the
// time levels. Measured on the cavity (Release build): 423 bytes per CV in 3-D with PF, UGX,
// UGY, UGZ, 387 in 2-D with PF, UGX, UGY, 403 with TG beside them; the estimate gives 423, 387
// and 395.
double acMemoryNeed(const HcContext& c);

// Before the grid is allocated: a structured case whose acMemoryNeed exceeds what the process
// may take is Solver message 513 with both in MB ("3382 MB > 2048 MB") and what sets the limit
// ("cgroup", "RLIMIT_AS" or "RAM"); the collective error check follows.
void acCheckMemory(HcContext& c, const os::MemoryLimit& limit);

// The initial state: model checks, Init event, initial fields, restart (acReadRestart),
// porous-model state, run information, material preparation, DH reorder,
// pressure-condition faces and the PF options.
void acInitState(HcContext& c);

}  // namespace hc
