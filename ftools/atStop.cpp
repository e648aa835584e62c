/*
 * Turns the way a program's body ends into an exit status; StopError is caught first, since as a
 * std::exception it would otherwise give 8.
 */
#include "ftools/atStop.h"

#include <exception>

#include "os/atOS.h"

namespace ft {

int runguarded(std::string_view program, const std::function<void()>& body) {
  const std::string prefix = std::string(program) + ": internal error";
  try {
    body();
  } catch (const StopError& e) {
    return e.code % 256;
  } catch (const std::exception& e) {
    os::writeconsole(prefix + ": " + e.what());
    return 8;
  } catch (...) {
    os::writeconsole(prefix);
    return 8;
  }
  return 0;
}

}  // namespace ft
