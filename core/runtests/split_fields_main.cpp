// A whole steady run of a compiled case in this process (start-up, the sweep loop to its end),
// then each process writes the sweep count and the values of every PHI variable at its own
// calculated CVs to fields.<rank> of the working folder: "sweeps n" on the first line, then
// "name ix iy iz value" per CV, the value with 17 digits (exact in 64 bits), so the run tests can
// set a split run beside the serial one to round-off.
//
// An unstructured case runs without the saves of its results (stepsWithoutSaves), and each own
// cell gives the line "box x y z lox loy loz hix hiy hiz" (its centre and the box around it,
// 9 digits, exact in 32 bits), then "name x y z value gx gy gz" per variable with the stored
// gradient, the cell named by its centre.
//
// Arguments: the case file and, for a parallel run, the option -p:.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/grid/uskGeom.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/rank_status.h"
#include "core/runtests/uskrun.h"

namespace {

void writeStructured(hc::HcContext& c, std::ofstream& out) {
  const hc::StkGridState& s = c.stk;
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
}

void writeUnstructured(hc::HcContext& c, std::ofstream& out) {
  const hc::UskGrid& g = c.ugrid.grid;
  char line[256];
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    const hc::UskVec3& x = g.cells(k).Centre;
    hc::UskVec3 lo, hi;
    hc::uskCellBoundingBox(g, k, lo, hi);
    std::snprintf(line, sizeof line, "box %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", x[0],
                  x[1], x[2], lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    out << line;
    for (std::int32_t i = 1; i <= c.cas.PhiINFO.size(); ++i) {
      const std::string name = ft::trimr(c.cas.PhiINFO(i).Name);
      std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g %.17g %.17g %.17g %.17g\n", name.c_str(),
                    x[0], x[1], x[2], c.fields.usF8(k, i), c.fields.clgrad(1, k, i),
                    c.fields.clgrad(2, k, i), c.fields.clgrad(3, k, i));
      out << line;
    }
  }
}

void runAndWrite(hc::HcContext& c) {
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  const bool unstructured = c.cas.IsUnstructured;
  if (unstructured) c.loop.steps = &runtest::stepsWithoutSaves();
  hc::acRunCase(c);
  std::ofstream out("fields." + std::to_string(c.run.MyID));
  out << "sweeps " << c.loop.iSweep << "\n";
  if (unstructured)
    writeUnstructured(c, out);
  else
    writeStructured(c, out);
  out.close();
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "split_fields", runAndWrite);
}
