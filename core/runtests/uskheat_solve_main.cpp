// The run of a compiled unstructured case of gas and structure temperatures, for the run tests
// of the heat coupling serially and on several ranks: the start-up, the run loop with its
// saves left out, then each process writes its own cells to cells.<rank> ("x y z flow TG TS",
// flow 1 in a cell of a flow material), the interface temperature of each contact face whose
// flow cell it owns to contact.<rank> ("x y z usTG_FS"), the heat flux of TG and of TS through
// the fluid-structure patches and the mean, minimum and maximum of their interface temperature
// (the walkers, collective) to fs.<rank> ("qTG qTS mean min max", one line per patch) and the
// sweeps run to sweeps.<rank>.
//
// Arguments: the case file and, for a parallel run, the option -p:.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "casefile/gridobj.h"
#include "core/equation/stkDevPatch.h"
#include "core/equation/uskDiffCoef.h"
#include "core/equation/uskFVE.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/rank_status.h"

namespace {

struct NoSaves final : hc::AcLoopSteps {
  void acSaveResults(hc::HcContext&) override {}
  void acWriteKCP(hc::HcContext&) override {}
};

void runCase(hc::HcContext& c) {
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  NoSaves steps;
  c.loop.steps = &steps;
  hc::acRunCase(c);
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  const std::string rank = std::to_string(c.run.MyID);
  char line[160];
  std::ofstream cells("cells." + rank);
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    const hc::UskVec3& r = g.cells(k).Centre;
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %d %.17g %.17g\n", r[0], r[1], r[2],
                  g.usmatf(k) != 0 ? 1 : 0, c.fields.usF8(k, x.ITG), c.fields.usF8(k, x.ITS));
    cells << line;
  }
  std::ofstream contact("contact." + rank);
  const hc::UskListView l = hc::uskContactFaceList(c.ugrid);
  for (std::int32_t n = 1; n <= l.size(); ++n) {
    const hc::UskFaceXYZ& f = g.facexyz(l.at(n));
    if (std::abs(hc::uskContactSides(f).flow) > g.IsCVL) continue;
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.17g\n", f.Centre[0], f.Centre[1],
                  f.Centre[2], c.fields.usTG_FS(n, 1));
    contact << line;
  }
  std::ofstream fs("fs." + rank);
  hc::UskDiffCoef gam = hc::uskDiffCoefOf(c.uskWork);
  hc::uskCalcGamTG(c, gam);
  hc::uskCalcGamTS(c, gam);
  const hc::UskFSKit k = hc::uskFSKit(c);
  for (const hc::TPatch& p : c.cas.Patches.e) {
    if (p.Type != cf::kObjFSFace) continue;
    const double qTG = hc::uskHeatFluxFS(k, p, x.ITG), qTS = hc::uskHeatFluxFS(k, p, x.ITS);
    const hc::StkPatchStats t = hc::uskAverageOnFS(k, p);
    std::snprintf(line, sizeof line, "%.17g %.17g %.9g %.9g %.9g\n", qTG, qTS, t.mean, t.min,
                  t.max);
    fs << line;
  }
  std::ofstream("sweeps." + rank) << c.loop.iSweep << "\n";
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "uskheat_solve", runCase);
}
