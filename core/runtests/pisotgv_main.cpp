// The Taylor–Green vortex of core/runtests/pisotgv.h solved on the processes of the run, for the
// run tests that compare a split run with a serial one: the start-up of the compiled case, the
// initial field, the time loop; then each process writes its own cells to values.<rank>
// ("x y u v p", the centre with 9 digits, the values with 17) and process 0 the energies at the
// start and the end to energy.txt.
//
// Arguments: the case file and, for a parallel run, the option -p:.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/runtests/pisotgv.h"
#include "core/runtests/rank_status.h"

namespace {

void solve(hc::HcContext& c) {
  const runtest::TgvDecay d = runtest::tgvSolve(c, runtest::Tgv{});
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  std::ofstream out("values." + std::to_string(c.run.MyID));
  char line[160];
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    const hc::UskVec3& p = g.cells(k).Centre;
    std::snprintf(line, sizeof line, "%.9g %.9g %.17g %.17g %.17g\n", p[0], p[1],
                  c.fields.usF8(k, x.IUGX), c.fields.usF8(k, x.IUGY), c.fields.usF8(k, x.IPF));
    out << line;
  }
  out.close();
  if (c.run.MyID == 0) {
    std::snprintf(line, sizeof line, "%.17g %.17g\n", d.e0, d.e1);
    std::ofstream("energy.txt") << line;
  }
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "pisotgv_solve", solve);
}
