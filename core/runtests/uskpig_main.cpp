// A compiled case with the periodic inlet generator run to its end without saves, for the run
// tests on several ranks. Each process writes pig.<rank>:
//   "profile <name> <pair> <value>" for every pair of each bound profile (%.17g),
//   "cycle <NEG cell> <pair>" for each face of the cycle section (a halo NEG cell negative),
//   "inlet <cell> <pair>" for each face of the inlet,
//   "cell <cell> <x> <y> <z> <UGZ>" for each own cell (the centre with 9 digits, UGZ with 17).
// The profiles are taken once more after the run, so they hold the final fields; then
//   "field <pair> <value>" for pig_ugz of UGZ = 1000 x + 10 y + z / 3 (%.17g).
//
// Arguments: the case file and, for a parallel run, the option -p:.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/equation/uskPIGInlet.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/rank_status.h"

namespace {

struct NoSaves final : hc::AcLoopSteps {
  void acSaveResults(hc::HcContext&) override {}
  void acWriteKCP(hc::HcContext&) override {}
};

const char* const kProfiles[] = {"pig_ugx",  "pig_ugy",    "pig_ugz",   "pig_pf", "pig_tg",
                                 "pig_ktur", "pig_epstur", "pig_omtur", "pig_hg", "pig_ksgs"};

void run(hc::HcContext& c) {
  NoSaves steps;
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  c.loop.steps = &steps;
  hc::acRunCase(c);
  hc::uskPIGUpdateInlet(c);
  std::ofstream out("pig." + std::to_string(c.run.MyID));
  char line[160];
  const hc::UskPIGState& s = c.pig;
  for (std::size_t v = 0; v < hc::kPigVars; ++v) {
    const hc::PigProfile& p = s.profiles[v];
    if (!p.allocated) continue;
    for (std::size_t k = 0; k < p.v.size(); ++k) {
      std::snprintf(line, sizeof line, "profile %s %zu %.17g\n", kProfiles[v], k + 1, p.v[k]);
      out << line;
    }
  }
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::TPatch& cycle = c.cas.Patches(s.PatchCYCLE);
  for (std::size_t i = 0; i < cycle.LinkPIG.size(); ++i) {
    const std::int32_t f = cycle.fcLIst[i];
    out << "cycle " << g.facexyz(f < 0 ? -f : f).NEG << " " << cycle.LinkPIG[i] << "\n";
  }
  const hc::TPatch& in = c.cas.Patches(s.PatchIN);
  for (std::size_t i = 0; i < in.LinkPIG.size(); ++i) {
    const std::int32_t f = in.fcLIst[i];
    out << "inlet " << g.facebs(f < 0 ? -f : f).Cell << " " << in.LinkPIG[i] << "\n";
  }
  const std::int32_t iu = c.cas.PhiIdx.IUGZ;
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    const hc::UskVec3& x = g.cells(k).Centre;
    std::snprintf(line, sizeof line, "cell %d %.9g %.9g %.9g %.17g\n", k, x[0], x[1], x[2],
                  iu != 0 ? c.fields.usF8(k, iu) : 0.0);
    out << line;
  }
  // pig_ugz of a field given by the cell centres, which every split holds alike.
  for (std::int32_t k = g.IpCVF; k <= g.IpCVL; ++k) {
    const hc::UskVec3& x = g.cells(k).Centre;
    c.fields.usF8(k, iu) = 1000.0 * x[0] + 10.0 * x[1] + x[2] / 3.0;
  }
  hc::uskPIGUpdateInlet(c);
  const hc::PigProfile& u = s.profile(hc::PigVar::UGZ);
  for (std::size_t k = 0; k < u.v.size(); ++k) {
    std::snprintf(line, sizeof line, "field %zu %.17g\n", k + 1, u.v[k]);
    out << line;
  }
  out.close();
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "uskpig_solve", run);
}
