// Programs started by a console program without waiting for them: multistart's runs, each in a
// session of its own with its output in a file. (runprogram, in atOS.h, starts one and waits.)
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// How a start by startprogram went: error is the system's error number when the program could
// not be started (pid is then -1); output tells that the error came from the output file.
struct StartResult {
  int error = 0;
  int pid = -1;
  bool output = false;
};
// Starts the program argv[0] with the argument list argv without a shell and without waiting:
// a name without "/" is looked for in PATH. It runs in this process's folder and environment,
// in a session of its own (no controlling terminal; a signal to this process's group does not
// reach it), its standard input from /dev/null, its standard output and error into the file
// output (created anew).
StartResult startprogram(std::span<const std::string> argv, const std::string& output);
// Waits until the program of that pid, started by startprogram, ends: its exit status, or 128
// plus the number of the signal that ended it; -1 when it cannot be waited for.
int waitprogram(int pid);

// A command line as an argument list: blanks (and tabs) separate, double quotes and
// apostrophes group (the quotes themselves left out; an open quote runs to the end).
std::vector<std::string> splitCommand(std::string_view command);

}  // namespace os
