#include "core/acMain.h"

#include <filesystem>
#include <iostream>
#include <span>
#include <string>

#include "control/ctlFile.h"
#include "core/acCase.h"
#include "core/acControl.h"
#include "core/acGrid.h"
#include "core/acKid.h"
#include "core/acParall.h"
#include "core/acRun.h"
#include "core/acSources.h"
#include "core/acSteps.h"
#include "core/acSummary.h"
#include "core/acVersion.h"
#include "core/stkSrc.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"

namespace hc {

namespace {

// Most bytes of the case path.
constexpr std::size_t kCasePathLen = 256;
constexpr int kMsgNoCase = 29;
constexpr int kMsgElapsed = 30;

// The name without the extension of its last component ("dir.v2/case" keeps its point).
std::string casebase(const std::string& name) {
  return std::filesystem::path(name).replace_extension().string();
}

// Process 0: finds the case file and opens the listing. The path is taken with the delimiters
// of the running rules and opens as given, else with its last component lower-cased, else
// matched without regard to letter case in its folder. A blank, over-long or missing case is
// message 29, with the stop code -1 for the collective stop of a parallel run.
void opencase(HcContext& c) {
  const std::string path = ft::fixpathdelim(c.main.CasePath, c.tools.os);
  const std::string found = path.empty() || path.size() > kCasePathLen
                                ? std::string()
                                : ft::findinputfile(path, c.tools.os);
  if (found.empty()) {
    acError(c, acMsg(c.msg, kMsgNoCase), path, " ");
    acSetStopCode(c.err, -1);
    return;
  }
  c.main.CasePath = found;
  c.main.CaseBase = casebase(found);
  acBindLinkServices(c);
  ctlInit(c.link, c.main.CaseBase, std::span(c.args).subspan(1), c.tools.os, std::cin);
  acKidOpen(c, c.main.CasePath);
  acOpenUnitChecked(c, kLuListing, c.main.CaseBase + ".lst");
  acVersionRecord(c);
  ctlPrintMode(c);
  omListingHook(c.units);
}

// The structured split of a parallel run; a buffer that cannot be had is an allocation error.
// The split reports into the parallel information file when it is open.
void splitdomain(HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  os::Unit* info = c.units.isOpen(kLuParInfo) ? &c.units[kLuParInfo].file : nullptr;
  const std::string_view failed =
      stkSplitDomain(c.split, c.run, {m.NX, m.NY, m.NZ}, {m.IsCycleBCX, m.IsCycleBCY, m.IsCycleBCZ},
                     acSplitNeighbours(), info);
  if (!failed.empty()) acCheckAlloc(c, 1, failed);
  acCheckErrors(c);
}

// The grid of the case, by its kind.
void readgrid(HcContext& c) {
  if (c.cas.IsStructured) {
    if (c.run.IsParallel) {
      splitdomain(c);
    } else {
      stkSetSerialRanges(c);
    }
    stkAllocGrid(c);
    acCheckErrors(c);
    acOpenGridFile(c);
    if (c.run.IsParallel) {
      stkPReadGrid(c);
    } else {
      stkReadGrid(c);
    }
    acCloseGridFile(c);
    acCheckErrors(c);
  } else {
    uskLoadGrid(c);
  }
}

}  // namespace

void acSolverMain(HcContext& c) {
  acSolverInit(c);
  acRunTakeSettings(c);
  acRunCase(c);
  acSolverStop(c, 0);
}

void acSolverInit(HcContext& c) {
  // 1-3. The command line: the case, and whether the run is parallel.
  if (c.args.empty()) {
    os::writeconsole("Invalid arguments of the KVOR solver!");
    acSolverStop(c, -1);
  }
  c.main.CasePath = c.args[0];
  // Options follow the case: a case file whose name reads as the option is no option.
  std::string value;
  c.run.IsParallel = ft::getargkey(std::span(c.args).subspan(1), "p", value, c.tools.os);

  // 4. MPI in a parallel run; a serial run is process 0 of 1.
  if (c.run.IsParallel) {
    const int rc = acParallInit(c.run);
    if (rc != 0) {
      os::writeconsole("Error: MPI initialization!");
      os::writeconsole("  RC = " + ft::trimr(ft::inttostr(rc)));
      acSolverStop(c, -1);
    }
  } else {
    c.run.NoProc = 1;
    c.run.MyID = 0;
  }

  // 5-10. The run's clock, the units and the tools' start-up state, the catalogue, the empty
  // user slots, the models and the linear-solver names.
  ft::timerstart(c.timers, 1);
  c.tools = acInitUnits(c.units);
  c.timers.os = c.tools.os;
  acReadMessages(c);
  c.SaveCounter = 0;
  c.slots = UserSlots{};
  omInitModels(c);
  acRegisterSolvers(c);

  // 11-12. Process 0 opens the case and the listing.
  if (c.run.MyID == 0) opencase(c);
  acCheckErrors(c);

  // 13-19. The case.
  acReadMain(c);
  acCompileMyForm(c);
  acAllocCaseTables(c);
  acReadCase(c);
  omReadModels(c);
  if (c.run.MyID == 0) acKidClose(c);
  acCheckCase(c);
  acCheckErrors(c);

  // 20-24. The grid.
  acRunCheckpoint(c, "Before KGR");
  readgrid(c);
  acCheckMonitorPoint(c);
  acCheckSolvers(c);
  acRunCheckpoint(c, "After KGR");

  // 25-31. Fields, property functions, work arrays, linear solvers, formula names.
  acAllocFields(c);
  acCheckErrors(c);
  // A source the run would refuse at its first assembly stops the case before any sweep.
  if (c.cas.IsStructured) stkSrcCheckInterfaceSpecies(c);
  omAfterGrid(c);
  acUserHookGrid();
  acCheckErrors(c);
  acUserHookInit();
  acBindPropFunctions(c);
  acCheckCaseVariants(c);
  acCheckErrors(c);
  if (c.cas.IsStructured) {
    stkInitWorkArrays(c);
  } else {
    uskInitWorkArrays(c);
  }
  acSetupSolvers(c, 1);
  acCheckErrors(c);
  acBindMyFormNames(c);
  acCheckErrors(c);
  acRunCheckpoint(c, "Before Init");

  // 32-38. The initial state, with the user events before and after it.
  uskCallHook(c.slots[1], 1);
  acCheckErrors(c);
  acInitState(c);
  omInitFields(c);
  acCheckErrors(c);
  uskCallHook(c.slots[2], 2);
  acTurbInitFields(c);
  if (c.run.IsParallel) {
    for (int iphi = 1; iphi <= c.cas.Main.NoPHI; ++iphi) {
      if (c.cas.IsStructured) {
        stkExchangePhi(c, iphi);
      } else {
        uskExchangePhi(c, iphi);
      }
    }
  }
  acCheckErrors(c);
  acRunCheckpoint(c, "After Init");

  // 39. The case summary.
  acPrintSummary(c);
  omPrintModels(c);
}

void acSolverStop(HcContext& c, int code) {
  if (c.fin.Finishing) throw ft::StopError(c.fin.Code, "stop during the finish");
  if (code == -1) throw ft::StopError(8, "stop at start-up");
  c.fin = FinishState{true, code};

  double seconds = 0.0;
  const std::string elapsed = ft::timertext(c.timers, 1, seconds);
  if (c.run.MyID == 0) {
    if (c.units.isOpen(kLuListing))
      acWriteUnitChar(c, kLuListing,
                      " " + ft::trimr(acMsg(c.msg, kMsgElapsed)) + " = " + ft::trimr(elapsed));
    ctlWriteEnd(c.link, code);
  }
  acFreeCaseData(c);
  omFinishModels(c);
  acUserHookFinish();
  acCloseAllUnits(c.units);
  uskCallHook(c.slots[8], 8);
  acParall(c.run, c.split);
  throw ft::StopError(code, "stop " + std::to_string(code));
}

void acUserHookGrid() {}
void acUserHookInit() {}
void acUserHookFinish() {}

void uskCallHook(const UserProc& proc, int code) {
  if (proc) proc(code);
}

int acExitStatus(int code) {
  return ((code % 256) + 256) % 256;
}

}  // namespace hc
