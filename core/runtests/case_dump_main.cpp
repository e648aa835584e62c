// Reads [Main], [Parall] and the PHI table of a compiled case as hydrocore's start-up does and
// writes what each process then holds, as the key lines casebuild writes: the [MAIN] lines into
// main.<rank>, the [PARALL] lines into parall.<rank> and the [PHI VARIABLES] lines (without
// WALLFIXNULL, which the table does not hold) into phi.<rank> of the working folder; then the
// sources, conditions, internal sources and porous models, one line per entry, variant and
// model, into sources.<rank>.
//
// Arguments: the compiled case, and -p: for a parallel run (under mpirun).
#include <fstream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "casefile/kid.h"
#include "casefile/phivar.h"
#include "core/base/acParall.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/case/acPorous.h"
#include "core/case/acSources.h"
#include "core/run/acProgram.h"
#include "core/testing/casedump.h"

namespace {

// The lines of the items: a key line, or the text of a line written as it is.
void dump(const std::string& file, const std::vector<cf::KidItem>& items) {
  std::ofstream out(file);
  for (const cf::KidItem& it : items)
    out << (it.key.empty() ? std::get<std::string>(it.value)
                           : cf::kidKeyLine(it.key, it.index, cf::kidValueText(it.value)))
        << "\n";
}

template <class R>
void dump(const std::string& file, std::span<const cf::KidField<R>> fields, const R& r) {
  dump(file, cf::recordItems(fields, r));
}

// The variant as casebuild holds it.
cf::TVariant kidvariant(const hc::TVariant& v) {
  cf::TVariant k;
  k.Kind = v.kind;
  if (v.kind == cf::VariantKind::Const) k.Value = v.value;
  if (cf::namesRoutine(v.kind)) k.Name = v.name;
  if (v.CharCode) k.CharCode = *v.CharCode;
  if (v.kind == cf::VariantKind::MyTable) {
    k.TableArg = v.TableArg;
    k.TableSize = v.TablePoints;
    if (v.Table) k.Table = *v.Table;
  }
  return k;
}

// The PHI table as casebuild holds it.
std::vector<cf::KidItem> phiitems(const hc::AcCase& s) {
  std::vector<cf::PHIVar> phi;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const hc::TPhiInfo& p = s.PhiINFO(i);
    cf::PHIVar& v = phi.emplace_back();
    v.name = p.Name;
    v.solved = p.Solved, v.restored = p.Restored, v.TypeDiff = p.TypeDiff;
    v.NamDiffX = p.NamDiffX, v.NamDiffY = p.NamDiffY, v.NamDiffZ = p.NamDiffZ;
    v.lturb = p.LTurb, v.ldifx = p.LDifX, v.ldify = p.LDifY, v.ldifz = p.LDifZ;
    v.ltrans = p.LTrans, v.lconv = p.LConv, v.PPoint = p.Ppoint, v.Phase = p.Phase;
    v.maxiter = p.MaxIter, v.typeendsweep = p.TypeEndSweep;
    v.minvalue = static_cast<float>(p.MinValue), v.maxvalue = static_cast<float>(p.MaxValue);
    v.relax = p.Relax, v.eps = p.Eps;
    v.PhiINIT = kidvariant(s.PhiINIT(i));
    v.LESSolver = p.LESSolver, v.FVESheme = p.FVESheme;
  }
  std::vector<cf::KidItem> items = cf::phiItems(phi);
  std::erase_if(items, [](const cf::KidItem& it) { return it.key == "WALLFIXNULL"; });
  return items;
}

void casedump(hc::HcContext& c) {
  c.fin.Stop = hc::acSolverStop;  // errors end through the run's finish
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
  hc::acAllocCaseTables(c);
  hc::acCheckErrors(c);
  hc::acReadPHIVariables(c);
  dump("phi." + rank, phiitems(c.cas));
  hc::acReadSources(c);
  hc::acReadPorousModels(c);
  hc::acCheckErrors(c);
  std::ofstream sources("sources." + rank);
  for (const std::string& l : hctest::sourceLines(c.cas)) sources << l << "\n";
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  hc::HcContext c;
  c.args.assign(argv + 1, argv + argc);
  return hc::acRunProgram(c, "case_dump", casedump);
}
