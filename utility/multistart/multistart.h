// multistart: starts up to 48 command lines of multistart.in at once, after setting up the
// objects through which the started programs can meet at a barrier (kvbarrier.h: a mutex, two
// manual-reset events) and the barrier file exchange/barrier.dat, then waits until every one
// has ended and releases the objects. It takes part in no synchronisation itself.
//
// multistart.in (current folder), list-directed: the number N (1..48), then N command lines,
// each the first item of a record of its own; a command line with blanks, commas or slashes is
// put in double quotes or apostrophes (an unquoted one ends at the first of them). A command
// line is split into its program and arguments at blanks, double quotes and apostrophes
// grouping; it is started without a shell, its output going to exchange/run_<i>.log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"
#include "os/atProcess.h"
#include "utility/autools.h"
#include "utility/multistart/kvbarrier.h"

namespace multistart {

inline constexpr int kMaxCommands = 48;
inline constexpr std::size_t kCommandLen = 256;
inline constexpr std::string_view kInputFile = "multistart.in";
inline constexpr std::string_view kExchangeDir = "exchange";

struct starterdata {
  std::vector<std::string> commands;  // the command lines of multistart.in
  std::vector<int> hprocess;          // the started programs, in command order
  kvbarrier::Mutex hmutex_barrier;
  kvbarrier::Event hevent_in;
  kvbarrier::Event hevent_out;
};

// Opens a text file: for writing a new file (an existing one deleted first, the console "con"
// excepted), for reading an existing one. True when opened.
bool openfilezz(os::Unit& u, std::string_view name, bool forwrite);
// Makes the folder unless it exists (an existing folder and its files stay). True when it is
// there.
bool recreatedirzz(const std::string& name);

// The commands of multistart.in; false when it cannot be opened, N is no integer or lies
// outside 1..48, or a command line cannot be read.
bool readinput(const std::string& name, starterdata& d);
// The console line of a failed start: the kind of failure by the system's error number, two
// blanks and the command.
std::string starterror(int error, const std::string& program, std::string_view command);

// The program: status 0 when every command was started and has ended, 1 after an error.
int MultistartMain();

}  // namespace multistart
