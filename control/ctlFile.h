// Run control of process 0: the monitor link's set-up, and the small text files kept beside the
// case that the shell and the monitor read while the solver runs and after it has ended.
//
// Files, named from the case path without its extension (the case base), laid out as
// casefile/runctl.h says: <base>.cinf, the run information, written once when the run loop
// starts (logical unit 8); <base>.cswp, the sweep file (unit 9), one record per report;
// <base>.cend, the end record (unit 8); stop.ccom, the stop request in the case's folder,
// written by the shell or the monitor (unit 7): a first line beginning "$KCCOM$", then the
// command, 1 stop after saving the results, 2 stop at once; anything else is no request.
// The text files get LF line ends. No value written or sent is NaN or of a magnitude above 1e20.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "control/ctlClient.h"
#include "control/ctlUnits.h"
#include "ftools/atString.h"

namespace hc {

// Version of the run-control records, shown in the listing.
inline constexpr const char* kCtlVersion = "2.01";

// Start-up of process 0, before the compiled case is opened: keeps the case base, clears the
// series counts, deletes the .cend, stop file and .cswp of an earlier run, and connects to the
// monitor when the options ask for it (args: the options after the case):
//   -dlg           absent: no link. "0...", blank or not a number: one attempt; 1..30 (above 30
//                  is 30): attempts for that many seconds, then the question "   Wait= ?(Y/N)"
//                  answered from `answers` (Y or y waits again; anything else, or no answer,
//                  runs without the monitor).
//   -dlgport       the port, 1..65535 (anything else leaves 4004).
//   -dlgip         the monitor's address or host name (blank: 127.0.0.1).
// A connected link sends the case base (message CasePath).
void ctlInit(MonitorLink& link, std::string_view casebase, std::span<const std::string> args,
             ft::OsRule os, std::istream& answers);
// The wait the value of -dlg asks for: -1 (one attempt) for a blank value, one beginning with
// "0", one that is not a number or one below 1; else the seconds, at most 30.
int ctlDlgWait(std::string_view value);
// Sets the port when it is in 1..65535; otherwise leaves it.
void ctlSetPort(MonitorLink& link, std::int32_t port);
// The stop file: "stop.ccom" in the folder of the case base. The folder ends at the last "/";
// under the Windows rules at the last "\" (which wins over any "/"), else the last "/".
std::string ctlStopFilePath(const MonitorLink& link, ft::OsRule os);

// When the run loop starts: writes .cinf, keeps the series counts, creates .cswp with its tag
// line and holds it open, and sends the run's layout when the link is on. A file that cannot be
// opened is an error naming it (the link's error report).
void ctlWriteInfo(MonitorLink& link, std::string_view title, std::int32_t MaxSweep,
                  std::string_view resLabel, std::string_view monLabel,
                  std::span<const std::string> resNames, std::span<const std::string> balNames,
                  float x, float y, float z, bool isTime, float begTime, float endTime);
// One report: cleans the values in place (NaN and values above 1e20 become 1e20, values below
// -1e20 become -1e20), appends the record group to .cswp and flushes it, and sends it when the
// link is on. res and mon hold at least nRes values, bal at least nBal.
void ctlWriteSweep(MonitorLink& link, std::int32_t num, float time, std::span<float> res,
                   std::span<float> mon, std::span<float> bal);
// The finish: closes the unit of .cswp, writes .cend with the code (skipped silently when it
// cannot be created, or when ctlInit never ran), and closes the link (which sends End with the
// code while the connection is up). A .cswp or .cend that could not be written whole is named
// in `failed` (when given) and turns a code 0 into the error code 777, which .cend and End then
// carry. The code the run ends with is returned.
std::int32_t ctlWriteEnd(MonitorLink& link, std::int32_t code, std::string* failed = nullptr);
// The command of the stop file: 0 when there is no file, no tag, no second line or no whole
// number on it. The file is left in place; one that exists but cannot be opened is an error
// naming it. Anything but a regular file of at most 4096 bytes (a FIFO, a device, a link to
// one) is never opened: no request, and the console line of Solver text 4 with its path the
// first time.
std::int32_t ctlReadCommand(MonitorLink& link, ft::OsRule os);

}  // namespace hc
