// The companion files of the restart file of an unstructured grid (casefile/kcpfiles.h holds
// their records): the gradient restart <case>.kcpgrad, written after the restart file when the
// logical special datum SaveGrad is set, and the old-level restart <case>.kcp00 of a
// three-level time-dependent run, written after it and read back by a restart from the
// restart file, so that the continued run has its previous time level.
//
// Every routine is collective: each cell array is gathered to process 0 in global cell order
// (or scattered from it), and process 0 alone opens, reads, writes and closes the files. A
// file that cannot be made, or read back, is a message and no stop: the run goes on without
// it. Whether a failure happened is summed over the processes before any of them goes on, so
// no process waits for a transfer that will not come.
#pragma once

#include <cstdint>
#include <string>

#include "os/atOS.h"

namespace hc {

struct HcContext;

// Catalogue texts: an old-level file that does not fit (missing, another kind, another grid or
// variable count, short), a companion file that cannot be written.
inline constexpr int kMsgOldLevelUnfit = 4;
inline constexpr int kMsgCompanionNotWritten = 28;

// Tags of the old-level scatter: the turn token and the values.
inline constexpr int kTagOldToken = 3060;
inline constexpr int kTagOldValues = 3061;

// The array codes of uskReadKCPOldArray: the density, porosity and enthalpy of the previous
// level; a positive code is the PHI variable whose usF8OLD values the array holds.
inline constexpr std::int32_t kKcpOldRhoGold = -1;
inline constexpr std::int32_t kKcpOldPorousOld = -2;
inline constexpr std::int32_t kKcpOldHHGold = -3;

// With SaveGrad set: <case>.kcpgrad, the head and, for each PHI variable in table order, the
// components of clgrad along the axes of more than one background column. A file that cannot
// be created or whose head cannot be written is message 28 + " :" + its name on the console
// and in the listing; the later array writes report nothing.
void uskSaveGradient(HcContext& c);

// A time-dependent run of the three-level scheme: <case>.kcp00 with the current dTime,
// RhoGold, PorousOld, HHGold (when the run has it) and usF8OLD of every PHI variable; the
// failures as uskSaveGradient's.
void uskWriteKCPOld(HcContext& c);

// A time-dependent run of the three-level scheme restarting from a restart file: clears
// IsTimeRestart, reads the file of the restart file's name with ".kcp00" for its extension
// (the name kept whole when its last component has none) and puts the previous level back on
// the current cells (through the cell-order maps of the restart): the previous time step
// dTimeOld, then the arrays in the order of the file. Each array lands on the own cells of
// every process and its halo is exchanged. When all have been read IsTimeRestart is set. A
// file that is missing, of another kind, of another cell or variable count, or shorter than
// its arrays is message 4 + " :" + its name; the run then goes on without the old level.
void uskReadKCPOld(HcContext& c);

// The old-level file being read: process 0 holds it open.
struct UskKcpOldFile {
  std::string name;
  os::Unit u;
};

// One array of the open old-level file, by its code: process 0 reads NoCELLS reals, puts them
// in the current cell order and sends each process its own cells (the turn token from the
// process before it, tag 3060; the values, tag 3061); each stores them and exchanges the halo.
// False on every process when the read failed (message 4 with the name, from process 0).
bool uskReadKCPOldArray(HcContext& c, UskKcpOldFile& f, std::int32_t code);

}  // namespace hc
