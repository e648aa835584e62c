// The solve of a compiled unstructured case's last variable, for the run tests of the
// unstructured conditions on several ranks: the start-up, the property step (no porous model
// sets the porosity, so every cell is wholly flow), three solves of the variable as three sweeps
// would make, then each process writes its own cells to values.<rank> ("x y z value", the centre
// with 9 digits, the value with 17).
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
  for (float& v : c.marr.u.Porous.span()) v = 1.0f;
  const std::int32_t iphi = c.cas.PhiINFO.size();
  for (int sweep = 0; sweep < 3; ++sweep) hc::acSolvePHI(c, iphi);
  const hc::UskGrid& g = c.ugrid.grid;
  std::ofstream out("values." + std::to_string(c.run.MyID));
  char line[128];
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    const hc::UskVec3& x = g.cells(k).Centre;
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.17g\n", x[0], x[1], x[2],
                  c.fields.usF8(k, iphi));
    out << line;
  }
  out.close();
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "uskslab_solve", solveLast);
}
