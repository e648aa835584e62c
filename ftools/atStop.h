// The one stop exception of the suite. Library code never calls exit(); a fatal error throws
// StopError and each program's main() returns its code (the exit status is code mod 256).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ft {

struct StopError : std::runtime_error {
  int code;
  explicit StopError(int c, const std::string& what = "stop") : std::runtime_error(what), code(c) {}
};

// Ends the program with this exit code (throws StopError).
[[noreturn]] inline void stopcode(int code) {
  throw StopError(code, "stop " + std::to_string(code));
}

// Runs a program's body and gives its exit status: the stop's code modulo 256; 0 when the body
// returns; 8, after the console line "<program>: internal error: " and the exception's text
// (or "<program>: internal error" for something that is no std::exception), for any other
// exception. Each program's main returns it.
int runguarded(std::string_view program, const std::function<void()>& body);

}  // namespace ft
