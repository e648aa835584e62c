// The one stop exception of the suite. Library code never calls exit(); a fatal error throws
// StopError and each program's main() returns its code (the exit status is code mod 256).
#pragma once

#include <stdexcept>
#include <string>

namespace ft {

struct StopError : std::runtime_error {
  int code;
  explicit StopError(int c, const std::string& what = "stop") : std::runtime_error(what), code(c) {}
};

// Ends the program with this exit code (throws StopError).
[[noreturn]] inline void stopcode(int code) {
  throw StopError(code, "stop " + std::to_string(code));
}

}  // namespace ft
