// Reads [Main] and [Parall] of a compiled case as hydrocore's start-up does and writes what
// each process then holds, as the key lines casebuild writes: the [MAIN] lines into main.<rank>
// and the [PARALL] lines into parall.<rank> of the working folder.
//
// Arguments: the compiled case, and -p: for a parallel run (under mpirun).
#include <fstream>
#include <span>
#include <string>

#include "casefile/kid.h"
#include "core/acCase.h"
#include "core/acKid.h"
#include "core/acParall.h"
#include "core/acProgram.h"

namespace {

template <class R>
void dump(const std::string& file, std::span<const cf::KidField<R>> fields, const R& r) {
  std::ofstream out(file);
  for (const cf::KidItem& it : cf::recordItems(fields, r))
    out << cf::kidKeyLine(it.key, it.index, cf::kidValueText(it.value)) << "\n";
}

void casedump(hc::HcContext& c) {
  c.main.CasePath = c.args.at(0);
  std::string value;
  c.run.IsParallel = ft::getargkey(std::span(c.args).subspan(1), "p", value, ft::OsRule::Linux);
  if (c.run.IsParallel && hc::acParallInit(c.run) != 0) hc::acSolverStop(c, -1);
  c.tools = hc::acInitUnits(c.units);
  hc::acReadMessages(c);
  if (c.run.MyID == 0) hc::acKidOpen(c, c.main.CasePath);
  hc::acCheckErrors(c);
  hc::acReadMain(c);
  const std::string rank = std::to_string(c.run.MyID);
  dump<cf::KidMain>("main." + rank, cf::kMainFields, c.cas.Main);
  dump<cf::KidParall>("parall." + rank, cf::kParallFields, c.cas.Parall);
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  hc::HcContext c;
  c.args.assign(argv + 1, argv + argc);
  return hc::acRunProgram(c, "case_dump", casedump);
}
