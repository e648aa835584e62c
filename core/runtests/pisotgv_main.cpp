// The Taylor–Green vortex of core/runtests/pisotgv.h solved on the processes of the run, for the
// run tests that compare a split run with a serial one: the start-up of the compiled case, the
// initial field, the time loop; then each process writes its own cells to values.<rank>
// ("x y u v p", the centre with 9 digits, the values with 17) and process 0 the energies at the
// start and the end to energy.txt.
//
// Arguments: the case file and, for a parallel run, the option -p:; before them -case runs a
// compiled case from its own initial state instead of the vortex.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/runtests/pisotgv.h"
#include "core/runtests/rank_status.h"

namespace {

// The vortex, or with -case: any compiled case from its own initial state.
bool gVortex = true;

void solve(hc::HcContext& c) {
  runtest::TgvDecay d;
  if (gVortex) {
    d = runtest::tgvSolve(c, runtest::Tgv{});
  } else {
    runtest::tgvStart(c);
    runtest::tgvRun(c);
  }
  std::ofstream out("values." + std::to_string(c.run.MyID));
  for (const std::string& l : runtest::tgvCellLines(c)) out << l << "\n";
  out.close();
  if (c.run.MyID == 0) {
    char line[80];
    std::snprintf(line, sizeof line, "%.17g %.17g\n", d.e0, d.e1);
    std::ofstream("energy.txt") << line;
  }
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "-case") {
    gVortex = false;
    argv[1] = argv[0];
    return runtest::runWithStatus(argc - 1, argv + 1, "pisotgv_solve", solve);
  }
  return runtest::runWithStatus(argc, argv, "pisotgv_solve", solve);
}
