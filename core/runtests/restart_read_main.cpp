// A solver start-up cut down to the case's [Main] and the structured split, followed by the
// restart read: the header checked against the case and every PHI variable read back.
//
// Arguments: the case file, and -p: for a parallel run. Each process writes what it holds to
// restart.<rank> of the working folder: the 13 header integers and the time on the first
// line, then for each variable every CV of its All-CV ranges as "k ix iy iz value"; and its
// exit status to status.<rank>.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/acParall.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/grid/stkResults.h"
#include "core/output/acResults.h"
#include "core/run/acProgram.h"
#include "core/runtests/rank_status.h"

namespace {

void reading(hc::HcContext& c) {
  c.fin.Stop = hc::acSolverStop;  // errors end through the run's finish
  std::string value;
  c.run.IsParallel = ft::getargkey(std::span(c.args).subspan(1), "p", value, c.tools.os);
  if (!c.run.IsParallel || hc::acParallInit(c.run) != 0) c.run = hc::NtRun{};
  c.tools = hc::acInitUnits(c.units);
  hc::acReadMessages(c);
  if (c.run.MyID == 0) {
    c.main.CaseBase = std::filesystem::path(c.args.at(0)).replace_extension().string();
    hc::acKidOpen(c, c.args.at(0));
  }
  hc::acReadMain(c);
  if (c.run.MyID == 0) hc::acKidClose(c);
  hc::acCheckErrors(c);
  const cf::KidMain& m = c.cas.Main;
  hc::stkSplitDomain(c.split, c.run, {m.NX, m.NY, m.NZ}, {false, false, false},
                     hc::acSplitNeighbours(), nullptr);

  cf::KrsHeader h;
  hc::acReadRestartHeader(c, h);
  std::ofstream out("restart." + std::to_string(c.run.MyID));
  for (const std::int32_t i : cf::krsHeadItems(h.Head)) out << i << " ";
  out << h.Time << "\n";

  hc::StkResultBuffers b;
  hc::stkAllocResultBuffers(b, m.NX, m.NY);
  const hc::StkSplit& s = c.split;
  hc::StkArray3<double> a;
  a.lo = {s.X.IDF, s.Y.IDF, s.Z.IDF};
  a.hi = {s.X.IDL, s.Y.IDL, s.Z.IDL};
  std::vector<double> v(static_cast<std::size_t>(a.size()), -1.0);
  a.data = v.data();
  for (int k = 1; k <= m.NoPHI; ++k) {
    hc::stkReadVariable(c, b, a, true, "PHI" + std::to_string(k));
    for (std::int32_t iz = a.lo[2]; iz <= a.hi[2]; ++iz)
      for (std::int32_t iy = a.lo[1]; iy <= a.hi[1]; ++iy)
        for (std::int32_t ix = a.lo[0]; ix <= a.hi[0]; ++ix)
          out << k << " " << ix << " " << iy << " " << iz << " " << a(ix, iy, iz) << "\n";
  }
  if (c.run.MyID == 0) hc::acCloseUnit(c.units, hc::kLuRestartIn);
  hc::acCheckErrors(c);
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "restart_read", reading);
}
