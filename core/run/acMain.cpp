#include "core/run/acMain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <utility>

#include "control/ctlFile.h"
#include "core/base/acParall.h"
#include "core/base/acProf.h"
#include "core/base/acVersion.h"
#include "core/case/acCase.h"
#include "core/case/acControl.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acProps.h"
#include "core/case/acSources.h"
#include "core/case/acUserVars.h"
#include "core/equation/acFields.h"
#include "core/equation/acInitFields.h"
#include "core/equation/acModel.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkSrc.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskWork.h"
#include "core/grid/acGrid.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkPRead.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskRead.h"
#include "core/output/acResults.h"
#include "core/output/acSummary.h"
#include "core/run/acRun.h"
#include "core/vof/uskVOF.h"
#include "ftools/atFile.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "os/atOS.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

// Most bytes of the case path.
constexpr std::size_t kCasePathLen = 256;
constexpr int kMsgOpenFailed = 21;
constexpr int kMsgNoCase = 29;
constexpr int kMsgElapsed = 30;
constexpr int kMsgWriteFailed = 28;
constexpr int kMsgAddP = 508;
constexpr int kMsgKFile = 509;
constexpr int kMsgNoMemory = 513;

// The name without the extension of its last component ("dir.v2/case" keeps its point).
std::string casebase(const std::string& name) {
  return std::filesystem::path(name).replace_extension().string();
}

// The number of processes an MPI launcher started this program on (Open MPI's or the PMI
// variables), and whether this one is the first of them; 1 and true outside a launcher.
std::pair<int, bool> launched() {
  std::string size, rank;
  std::int32_t n = 1, r = 0;
  if (!os::rawgetenv("OMPI_COMM_WORLD_SIZE", size) && !os::rawgetenv("PMI_SIZE", size))
    return {1, true};
  if (!ft::strtoint(size, n)) return {1, true};
  if (os::rawgetenv("OMPI_COMM_WORLD_RANK", rank) || os::rawgetenv("PMI_RANK", rank))
    ft::strtoint(rank, r);
  return {n, r == 0};
}

// Whether the file is a K-file rather than a compiled case: the first line of its section
// [Main] (letter case ignored) that is a statement "Key = value" comes before any key line
// "KEY,index,value" of a compiled case's [MAIN]. A file without the section is left to the
// compiled case's reader, which names what it lacks.
bool iskfile(const std::string& path, ft::OsRule os) {
  os::Unit u;
  if (!u.open_text_input(path)) return false;
  bool inmain = false;
  for (std::string l; u.read_line(l, cf::kKidMaxLineBytes);) {
    const std::string t = ft::trim(l);
    if (!t.empty() && t[0] == '[') {
      const std::size_t close = t.find(']');
      inmain = close != std::string::npos &&
               ft::comparestr(ft::trim(std::string_view(t).substr(1, close - 1)), "MAIN", os);
      continue;
    }
    if (!inmain || t.empty() || t[0] == '!') continue;
    const std::string key = t.substr(0, t.find(','));
    if (key.size() < t.size() && key.find_first_of(" =\"(") == std::string::npos) return false;
    if (t.find('=') != std::string::npos) return true;
  }
  return false;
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
  // Only a regular file is read: a FIFO would hold the run (every process of it) waiting for a
  // writer, a device would never end.
  if (ft::checkinputfile(found) != ft::InputFileKind::Regular) {
    acError(c, std::string(acMsg(c.msg, kMsgOpenFailed)) + " .kid:", found, " ");
    acSetStopCode(c.err, -1);
    return;
  }
  if (iskfile(found, c.tools.os)) {
    acError(c, acMsg(c.msg, kMsgKFile), found, " ");
    acSetStopCode(c.err, -1);
    return;
  }
  c.main.CasePath = found;
  c.main.CaseBase = casebase(found);
  if (c.run.MyID == 0) acRemoveTempFiles(c);
  acBindLinkServices(c);
  ctlInit(c.link, c.main.CaseBase, std::span(c.args).subspan(1), c.tools.os, std::cin);
  acKidOpen(c, c.main.CasePath);
  acOpenUnitChecked(c, kLuListing, c.main.CaseBase + ".lst");
  acVersionRecord(c);
  ctlPrintMode(c);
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
    acCheckMemory(c, os::memorylimit());
    stkAllocGrid(c);
    acCheckErrors(c);
    acOpenGridFile(c);
    if (c.run.IsParallel) {
      stkPReadGrid(c);
    } else {
      stkReadGrid(c);
    }
    acCheckGridFileEnd(c);
    acCloseGridFile(c);
    acCheckErrors(c);
  } else {
    uskLoadGrid(c);
  }
}

// The built-in usage lines (English), for a catalogue without them.
constexpr std::string_view kUsageLines[] = {
    "Usage: hydrocore <case>.kid [-p:] [-dlg:<n>] [-dlgport:<port>] [-dlgip:<address>] "
    "[-rep:<kind>]",
    "  -p:               parallel run: mpirun -np <n> hydrocore <case>.kid -p:",
    "  -dlg:<n>          link to the runwatch monitor, waiting up to n seconds (at most 30)",
    "  -dlgport:<port>   port of the monitor (4004); -dlgip:<address> its address (127.0.0.1)",
    "  -rep:<kind>       validation output at the end of a steady run: getvalid, les, valid, "
    "compare",
    "Exit status: 0 the run ended, 8 a stop at start-up, 9 an error.",
};

}  // namespace

const ft::UsageText kAcUsage{"Solver", 590, kUsageLines};

double acMemoryNeed(const HcContext& c) {
  // Per held CV: the grid's, work and model arrays and the linear solvers' store, beside 28 for
  // each direction of more than one CV; 8 per variable and time level, 4 per user variable.
  constexpr double kBase = 292, kPerDirection = 28, kPerLevel = 8, kPerUser = 4;
  // Per CV of the whole block on process 0: its material and model bytes, the node and value
  // buffers of the VTK and results writers.
  constexpr double kWhole = 15;
  const cf::KidMain& m = c.cas.Main;
  double held = 1;
  int directions = 0;
  for (int d = 0; d < 3; ++d) {
    const StkRange& r = c.split.range(d);
    held *= std::max(std::int64_t{r.IDL} - r.IDF + 1, std::int64_t{0});
    if (std::array{m.NX, m.NY, m.NZ}[static_cast<std::size_t>(d)] > 1) ++directions;
  }
  const int levels = m.isSteady ? 1 : c.model.TemporalSheme == TimeScheme::TTS_3LEVEL ? 3 : 2;
  const double perCV = kBase + kPerDirection * directions +
                       kPerLevel * levels * std::max(m.NoPHI, 0) + kPerUser * std::max(m.NoUSER, 0);
  const double whole = c.run.MyID == 0 ? static_cast<double>(m.NX) * m.NY * m.NZ * kWhole : 0.0;
  return held * perCV + whole;
}

void acCheckMemory(HcContext& c, const os::MemoryLimit& limit) {
  const double need = acMemoryNeed(c);
  if (need > limit.bytes) {
    const auto mb = [](double bytes) {
      return std::to_string(static_cast<std::int64_t>(std::ceil(bytes / 1048576)));
    };
    const char* bound = limit.bound == os::MemoryBound::Cgroup         ? "cgroup"
                        : limit.bound == os::MemoryBound::AddressSpace ? "RLIMIT_AS"
                                                                       : "RAM";
    acError(c, acMsg(c.msg, kMsgNoMemory), mb(need) + " MB > " + mb(limit.bytes) + " MB", bound);
  }
  acCheckErrors(c);
}

void acSolverMain(HcContext& c) {
  acSolverInit(c);
  acRunTakeSettings(c);
  acRunCase(c);
  acSolverStop(c, 0);
}

void acSolverInit(HcContext& c) {
  c.fin.Stop = acSolverStop;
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
  // SIGTERM and SIGINT ask every process to stop after its sweep or time step, saving as a stop
  // request does (after MPI, which may have set handlers of its own).
  os::catchstopsignals();

  // 5-10. The run's clock, the units and the tools' start-up state, the catalogue and the
  // linear-solver names.
  ft::timerstart(c.timers, 1);
  c.tools = acInitUnits(c.units);
  c.timers.os = c.tools.os;
  acReadMessages(c);
  // A launcher's processes without the option p would be as many serial runs writing the same
  // files: stop before anything is written.
  if (const auto [procs, first] = launched(); !c.run.IsParallel && procs > 1) {
    if (first) os::writeconsole(ft::trimr(acMsg(c.msg, kMsgAddP)));
    acSolverStop(c, -1);
  }
  c.SaveCounter = 0;
  acRegisterSolvers(c);

  // 11-12. Process 0 opens the case and the listing.
  if (c.run.MyID == 0) opencase(c);
  acCheckErrors(c);

  // 13-19. The case, with the models it asks for (user code among them) registered once [Main]
  // is read.
  acReadMain(c);
  acRegisterModels(c);
  // The free surface of the unstructured grid is core's own model.
  if (c.cas.IsUnstructured) acRegisterModel(c.models, uskVOFModel());
  for (AcRunEvents* m : c.models.events) m->start(c);
  acAllocCaseTables(c);
  acClearPressStageStat(c);
  acReadCase(c);
  for (AcRunEvents* m : c.models.events) m->afterRead(c);
  if (c.run.MyID == 0) acKidClose(c);
  acCheckCase(c);
  acCheckErrors(c);

  // 20-24. The grid.
  acRunCheckpoint(c, "Before KGR");
  readgrid(c);
  acCheckMonitorPoint(c);
  acCheckSolvers(c);
  acRunCheckpoint(c, "After KGR");

  // 25-31. The user-code library; fields, property functions, work arrays, linear solvers,
  // formula names.
  for (AcRunEvents* m : c.models.events) m->userLoad(c);
  acCheckErrors(c);
  acAllocFields(c);
  acCheckErrors(c);
  // A source the run would refuse at its first assembly stops the case before any sweep.
  if (c.cas.IsStructured) stkSrcCheckInterfaceSpecies(c);
  acCheckErrors(c);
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
  for (AcRunEvents* m : c.models.events) m->beforeInit(c);
  acCheckErrors(c);
  acRunCheckpoint(c, "Before Init");

  // 32-38. The initial state, with the models' events before and after it.
  acInitState(c);
  for (AcRunEvents* m : c.models.events) m->afterInit(c);
  acCheckErrors(c);
  if (c.run.IsParallel) {
    for (int iphi = 1; iphi <= c.cas.Main.NoPHI; ++iphi) {
      if (c.cas.IsStructured) {
        stkExchangePhi(c.split, c.views.F8, iphi);
      } else {
        uskExchangePhi(c, iphi);
      }
    }
  }
  acCheckErrors(c);
  acRunCheckpoint(c, "After Init");

  // 39. The case summary, with the models' sections at its end.
  acPrintSummary(c);
}

void acSolverStop(HcContext& c, int code) {
  if (c.fin.Finishing) throw ft::StopError(c.fin.Code, "stop during the finish");
  if (code == -1) throw ft::StopError(8, "stop at start-up");
  c.fin.Finishing = true;
  c.fin.Code = code;

  double seconds = 0.0;
  const std::string elapsed = ft::timertext(c.timers, 1, seconds);
  if (c.run.MyID == 0) {
    // A results or restart file that a stop cut is dropped; the earlier one stays.
    acDropResultFile(c);
    // The listing and the run-control files that cannot be written whole end the run with the
    // write error, whatever the code was; the end record and the monitor then get that code.
    std::string failed;
    if (c.units.isOpen(kLuListing)) {
      os::Unit& lst = c.units[kLuListing].file;
      const bool whole =
          lst.write_line(" " + ft::trimr(acMsg(c.msg, kMsgElapsed)) + " = " + ft::trimr(elapsed)) &&
          lst.flush();
      if (!whole) failed = lst.name();
    }
    if (!failed.empty() && code == 0) code = kErrorStopCode;
    std::string ctlFailed;
    code = ctlWriteEnd(c.link, code, &ctlFailed);
    if (failed.empty()) failed = ctlFailed;
    // An error recorded before (the listing's own write error, say) has been printed already.
    if (!failed.empty() && !acIsError(c.err))
      acErrorAtFinish(c, acMsg(c.msg, kMsgWriteFailed), failed, " ");
    c.fin.Code = code;
  }
  acFreeCaseData(c);
  acFreeRunData(c);
  acCloseAllUnits(c.units);
  for (AcRunEvents* m : c.models.events) m->finish(c);
  acParall(c.run, c.split);
  throw ft::StopError(code, "stop " + std::to_string(code));
}

void acInitState(HcContext& c) {
  acCheckModel(c);
  acCheckErrors(c);
  acCalcUserEvent(c, 0);
  acInitPhiFields(c);
  acReadRestart(c);
  acCheckErrors(c);
  acFSModelsInit(c);
  acSendRunInfo(c);
  // The enthalpy rows and H0G, and the DH columns of the species: each moves its data once.
  acPrepareMaterials(c);
  acReorderDH(c);
  if (c.cas.IsUnstructured) uskMarkPressBoundFaces(c);
  acReadPFOptions(c);
}

void acFreeRunData(HcContext& c) {
  const AcCase& s = c.cas;
  if (s.IsStructured) {
    stkFreeGrid(c);
  } else {
    uskFreeGrid(c);
  }
  acFreeFields(c.fields);
  acFreeModelArrays(c);
  if (s.IsStructured) {
    stkFreeWorkArrays(c);
  } else {
    uskFreeWorkArrays(c);
  }
  acSetupSolvers(c, 2);
  acFSModelsOnFree(c);
}

int acExitStatus(int code) {
  return ((code % 256) + 256) % 256;
}

}  // namespace hc
