// A whole steady run of a compiled structured case in this process (start-up, the sweep loop
// to its end), then each process writes the sweep count and the values of every PHI variable at
// its own calculated CVs to fields.<rank> of the working folder: "sweeps n" on the first line,
// then "name ix iy iz value" per CV, the value with 17 digits (exact in 64 bits), so the run
// tests can set a split run beside the serial one to round-off.
//
// Arguments: the case file and, for a parallel run, the option -p:.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/rank_status.h"

namespace {

void runAndWrite(hc::HcContext& c) {
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
  const hc::StkGridState& s = c.stk;
  std::ofstream out("fields." + std::to_string(c.run.MyID));
  out << "sweeps " << c.loop.iSweep << "\n";
  char line[128];
  for (std::int32_t k = 1; k <= c.cas.PhiINFO.size(); ++k) {
    const std::string name = ft::trimr(c.cas.PhiINFO(k).Name);
    const hc::StkArray3<double> f = c.fields.F8.view().column(k);
    for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
          std::snprintf(line, sizeof line, "%s %d %d %d %.17g\n", name.c_str(), ix, iy, iz,
                        f(ix, iy, iz));
          out << line;
        }
  }
  out.close();
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "split_fields", runAndWrite);
}
