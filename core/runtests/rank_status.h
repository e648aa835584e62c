// The main of the small programs that the run tests start on several ranks: the program runs
// on a fresh context, and each process writes its exit status to the file status.<rank> of the
// working folder, so a test sees every process's status and not only mpirun's.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "core/run/acProgram.h"

namespace runtest {

inline int runWithStatus(int argc, char** argv, std::string_view program,
                         void (*body)(hc::HcContext&)) {
  hc::HcContext c;
  c.args.assign(argv + 1, argv + argc);
  const int status = hc::acRunProgram(c, program, body);
  std::ofstream("status." + std::to_string(c.run.MyID)) << status << "\n";
  return status;
}

}  // namespace runtest
