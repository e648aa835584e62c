// hydrocore: the flow solver. Builds its context from the command line, runs the solver and
// returns its exit status (0 normal end, 8 a stop at start-up, 9 for the fatal error code 777);
// --help or -h prints its usage and ends with 0.
#include <memory>

#include "core/run/acProgram.h"
#include "hydrocore/hcModelFolders.h"

int main(int argc, char** argv) {
  auto c = std::make_unique<hc::HcContext>();
  c->args.assign(argv + 1, argv + argc);
  if (ft::athelp(c->args, hc::kAcUsage)) return 0;
  c->models.folders = hc::hcModelFolders();
  return hc::acRunProgram(*c, "hydrocore", hc::acSolverMain);
}
