// A solver start-up in which chosen processes record an error before a collective check, for
// the tests of the parallel error report and of each process's exit status.
//
// Arguments: the case file, the parallel option -p: and -fail:<rank>[,<rank>...]. After the
// start-up every process named in -fail records the error with the parts "Failure",
// "on process" and its number; then all meet in the collective check. Each process writes its
// exit status to the file status.<rank> of the working folder.
#include <sstream>
#include <string>

#include "core/acProgram.h"
#include "core/runtests/rank_status.h"

namespace {

void failing(hc::HcContext& c) {
  hc::acSolverInit(c);
  std::string ranks;
  ft::getargkey(c.args, "fail", ranks, c.tools.os);
  std::istringstream in(ranks);
  for (std::string r; std::getline(in, r, ',');)
    if (std::stoi(r) == c.run.MyID)
      hc::acError(c, "Failure", "on process", std::to_string(c.run.MyID));
  hc::acCheckErrors(c);
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "error_ranks", failing);
}
