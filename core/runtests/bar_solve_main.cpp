// The solve of a compiled case's last variable, for the run tests of the structured conditions
// on several ranks: the start-up, the property step (no porous model sets the porosity, so
// every CV is wholly flow), three solves of the variable as three sweeps would make, then each
// process writes the values of its own calculated CVs to values.<rank> ("ix iy iz value", the
// value with 17 digits).
//
// Arguments: the case file and, for a parallel run, the option -p:.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/run/acMain.h"
#include "core/runtests/rank_status.h"

namespace {

void solveLast(hc::HcContext& c) {
  hc::acSolverInit(c);
  hc::acCalcFlowProp(c);
  for (float& v : c.marr.s.Porous.span()) v = 1.0f;
  const std::int32_t iphi = c.cas.PhiINFO.size();
  for (int sweep = 0; sweep < 3; ++sweep) hc::acSolvePHI(c, iphi);
  const hc::StkArray3<double> f = c.fields.F8.view().column(iphi);
  const hc::StkGridState& s = c.stk;
  std::ofstream out("values." + std::to_string(c.run.MyID));
  char line[96];
  for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        std::snprintf(line, sizeof line, "%d %d %d %.17g\n", ix, iy, iz, f(ix, iy, iz));
        out << line;
      }
  out.close();
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "bar_solve", solveLast);
}
