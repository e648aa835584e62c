// The main routine of the solver's programs, for their main files only: runs the program on
// its context and turns the way it ended into the process exit status.
//
// A stop exception ends with its code modulo 256; any other exception is reported on the
// console and ends with status 8. When MPI still runs at that point the process is stopping
// alone (a stop at start-up, or one that did not come through the collective check or the
// normal end, which end MPI themselves), so the whole job is ended with the status and no other
// process waits for this one.
#pragma once

#include <mpi.h>

#include <exception>
#include <string>
#include <string_view>

#include "core/run/acMain.h"
#include "ftools/atStop.h"
#include "os/atOS.h"

namespace hc {

inline int acRunProgram(HcContext& c, std::string_view program, void (*body)(HcContext&)) {
  int code = 0;
  try {
    body(c);
  } catch (const ft::StopError& e) {
    code = e.code;
  } catch (const std::exception& e) {
    os::writeconsole(std::string(program) + ": internal error: " + e.what());
    code = 8;
  } catch (...) {
    os::writeconsole(std::string(program) + ": internal error");
    code = 8;
  }
  const int status = acExitStatus(code);
  int initialised = 0;
  int finalised = 0;
  MPI_Initialized(&initialised);
  MPI_Finalized(&finalised);
  if (initialised && !finalised) MPI_Abort(MPI_COMM_WORLD, status);
  return status;
}

}  // namespace hc
