// A solver start-up in which chosen processes record an error before a collective check, for
// the tests of the parallel error report and of each process's exit status.
//
// Arguments: the case file, the parallel option -p: and -fail:<rank>[,<rank>...] or
// -nan:<rank>[,<rank>...]. After the start-up every process named in -fail records the error
// with the parts "Failure", "on process" and its number; then all meet in the collective check.
// With -nan the processes named hold a NaN error of the case's second variable after sweep 3,
// and every process runs the sweep's report. Each process writes its exit status to the file
// status.<rank> of the working folder.
#include <limits>
#include <sstream>
#include <string>

#include "core/base/acError.h"
#include "core/case/acControl.h"
#include "core/run/acProgram.h"
#include "core/runtests/rank_status.h"

namespace {

// The option names this process.
bool named(const hc::HcContext& c, const char* key) {
  std::string ranks;
  ft::getargkey(c.args, key, ranks, c.tools.os);
  std::istringstream in(ranks);
  for (std::string r; std::getline(in, r, ',');)
    if (std::stoi(r) == c.run.MyID) return true;
  return false;
}

void failing(hc::HcContext& c) {
  hc::acSolverInit(c);
  if (named(c, "fail")) hc::acError(c, "Failure", "on process", std::to_string(c.run.MyID));
  if (named(c, "nan")) c.cas.PhiINFO(2).Err = std::numeric_limits<float>::quiet_NaN();
  c.loop.iSweep = 3;
  hc::acSweepReport(c);
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "error_ranks", failing);
}
