// hydrocore under faults of its life, on the example cavity compiled by casebuild: a stop signal
// in mid-run, FIFOs and devices in place of its inputs, a full disk (a small file-size limit
// stands for it), a case that solves the pressure without velocities, a grid too large for the
// memory limit. Every wait is bounded:
// a run that hangs is killed and fails its test. Texts are exact through the test catalogue
// ("C<N>").
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;
using namespace std::chrono_literals;

// The last sweep number in the sweep file (0 while it has none).
int lastReported(const Sandbox& s) {
  const Lines swp = readlines(s.work() / "cavity.cswp");
  int last = 0;
  for (std::size_t i = 1; i < swp.size(); i += 5) last = std::atoi(swp[i].c_str());
  return last;
}

// Waits until the run has reported at least `sweeps` sweeps; false after 60 s.
bool reported(const Sandbox& s, int sweeps) {
  for (auto until = std::chrono::steady_clock::now() + 60s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms))
    if (lastReported(s) >= sweeps) return true;
  return false;
}

// The processes mpirun started (the solver's ranks).
std::vector<pid_t> children(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                   "/children");
  std::vector<pid_t> kids;
  for (pid_t p; in >> p;) kids.push_back(p);
  return kids;
}

// The stop request's sweep in the listing (message 61), 0 when there is none.
int stoppedAt(const Sandbox& s) {
  static const std::regex line(R"( Solver :-\) C61: NoSWEEP = (\d+))");
  for (const std::string& l : readlines(s.work() / "cavity.lst")) {
    std::smatch m;
    if (std::regex_match(l, m, line)) return std::stoi(m[1]);
  }
  return 0;
}

// The files a run leaves for a test to see kept: the restart and results files.
struct Earlier {
  std::string kcp, krs;
};

// The cavity of 3 sweeps, saving its restart file at the end only, compiled and run to its end
// by `run` (directly when none is given); the bytes of the files it leaves.
Earlier earlierRun(const Sandbox& s, const std::function<Ran()>& run = {}) {
  compileCavity(s, {{"MaxSweep = 3000", "MaxSweep = 3"}}, "StepOutCP = -1\n");
  EXPECT_EQ((run ? run() : runCavity(s, 0)).status, 0);
  return {bytes(s.work() / "cavity.kcp"), bytes(s.work() / "cavity0.krs")};
}

// The cavity that would run on for ever (tolerance -1), slowed to some milliseconds a sweep
// (the pressure solved to 400 iterations), polling its stop file only every 40 sweeps
// (TimeOutSweep 100), with a VTK file at the end and the restart file at the end only.
void compileLongCavity(const Sandbox& s) {
  compileCavity(s,
                {{"MaxSweep = 3000", "MaxSweep = 1000000"},
                 {"Eps = 1.0E-6", "Eps = -1"},
                 {"MaxIter(\"PF\") = 10", "MaxIter(\"PF\") = 400"},
                 {"R(\"CorrEpsStopLES\") = 0.01", "R(\"CorrEpsStopLES\") = 1e-30"},
                 {"[Control]", "[Control]\nTimeOutSweep = 100"}},
                "IsSaveVTKRES = T\nStepOutCP = -1\n");
}

// The first SIGTERM, to a serial run or to one process of a parallel one, is a stop request
// with a save: the run ends within a sweep of it with status 0, and leaves the listing whole to
// its run time, the results, restart and VTK files whole, and the end record; a run started
// from its restart file (StartMode 3) goes on from there.
TEST(FaultRun, StopSignalSavesAndEnds) {
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    Sandbox s("fault_signal" + std::to_string(ranks));
    compileLongCavity(s);
    const pid_t run =
        s.start(kHydrocore, ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"}, ranks);
    ASSERT_TRUE(reported(s, 3));
    pid_t target = run;
    if (ranks > 0) {
      const std::vector<pid_t> kids = children(run);
      ASSERT_EQ(kids.size(), 2u);
      target = kids.back();  // one process alone: the others learn of it at the next sweep
    }
    const int before = lastReported(s);
    ASSERT_EQ(::kill(target, SIGTERM), 0);
    const Ran r = s.finish(run, 60s);
    EXPECT_EQ(r.status, 0);
    const int at = stoppedAt(s);
    EXPECT_GE(at, before);
    EXPECT_LE(at, before + 3) << "more than a sweep after the signal";
    const Lines lst = readlines(s.work() / "cavity.lst");
    ASSERT_FALSE(lst.empty());
    EXPECT_TRUE(std::regex_match(lst.back(), kElapsed)) << lst.back();
    EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "         0"}));
    for (const char* f : {"cavity0.krs", "cavity.kcp"}) {
      const Krs k = readKrs(s.work() / f);
      EXPECT_EQ(k.vars.size(), 3u) << f;
      EXPECT_EQ(fs::file_size(s.work() / f), 132u + 3 * 42 * 42 * 4) << f;
      EXPECT_FALSE(fs::exists(s.work() / (std::string(f) + ".tmp"))) << f;
    }
    EXPECT_TRUE(fs::exists(s.work() / "cavity0.vtk"));
    EXPECT_NE(bytes(s.work() / "cavity.vtk.series").find("cavity0.vtk"), std::string::npos);

    compileCavity(s, {{"MaxSweep = 3000", "MaxSweep = 3"}}, "StartMode = 3\n");
    const Ran next = runCavity(s, ranks);
    EXPECT_EQ(next.status, 0);
    EXPECT_TRUE(ranToEnd(next.out));
  }
}

// The listing is written out at each console report: a run killed outright keeps it up to
// there, the banner of the sweep loop included.
TEST(FaultRun, KilledRunKeepsItsListing) {
  Sandbox s("fault_kill");
  compileLongCavity(s);
  const pid_t run = s.start(kHydrocore, {"cavity.kid"});
  ASSERT_TRUE(reported(s, 3));
  ASSERT_EQ(::kill(run, SIGKILL), 0);
  EXPECT_EQ(s.finish(run, 60s).status, -1);
  const Lines lst = readlines(s.work() / "cavity.lst");
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[lst.size() - 2], "=====     Steady SWEEPS loop            ================");
  EXPECT_EQ(lst.back(), std::string(56, '='));
}

// A FIFO or a link to a device in place of an input never holds the run: the compiled case
// (serially the error 21, on 2 processes the stop at start-up, status 8), the grid file, the
// restart file (59) each end it at once; a stop file that is a FIFO is passed over with one
// warning (text 4) and the run goes on to its end. The case is given by a relative name, so
// the messages name the files so.
TEST(FaultRun, FifoOrDeviceInPlaceOfAnInput) {
  struct Case {
    const char* name;
    const char* file;
    bool fifo;
    std::string startLine;
    int ranks, status;
    Lines tail;  // the last console lines, "@" standing for the work folder
  };
  const Case cases[] = {
      {"case fifo", "cavity.kid", true, "", 0, 9, {"C1", "C21 .kid:", "cavity.kid"}},
      {"case device", "cavity.kid", false, "", 0, 9, {"C1", "C21 .kid:", "cavity.kid"}},
      {"case fifo, 2 processes", "cavity.kid", true, "", 2, 8, {}},
      {"grid fifo", "cavity.kgr", true, "", 0, 9, {"C1", "C21", "cavity.kgr"}},
      {"grid device, 2 processes", "cavity.kgr", false, "", 2, 9, {"C21", "cavity.kgr"}},
      {"restart fifo", "cavity.kcp", true, "StartMode = 3\n", 0, 9, {"C1", "C59", "cavity.kcp"}},
      {"stop file fifo", "stop.ccom", true, "", 0, 0, {"Solver :-) C69      3", "C63 @TIME@"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Sandbox s("fault_fifo");
    compileCavity(s, {{"MaxSweep = 3000", "MaxSweep = 3"}}, k.startLine);
    const fs::path file = s.work() / k.file;
    placeNonRegular(file, k.fifo);
    const Ran r =
        s.finish(s.start(kHydrocore, k.ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"},
                         k.ranks),
                 60s);
    EXPECT_EQ(r.status, k.status);
    ASSERT_GE(r.out.size(), k.tail.size());
    EXPECT_EQ(Lines(r.out.end() - static_cast<std::ptrdiff_t>(k.tail.size()), r.out.end()), k.tail);
    if (std::string(k.file) == "stop.ccom") {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "C4 stop.ccom"), 1);
    }
  }
}

// A full disk during the final save (the file-size limit of 16 KiB lets the listing through,
// not the 21 KB restart file): the run ends with the write error and status 9, the end record
// says 777, and the earlier restart and results files are whole as they were. A limit the
// listing itself passes stops the run at the listing's next console report.
TEST(FaultRun, FullDiskKeepsTheEarlierFiles) {
  Sandbox s("fault_full");
  const auto [kcp, krs] = earlierRun(s);
  ASSERT_EQ(kcp.size(), 132u + 3 * 42 * 42 * 4);
  const auto limited = [&](int blocks) {
    return s.run(
        "/bin/sh",
        {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\" \"$@\"",
         kHydrocore, "cavity.kid"});
  };
  const Ran r = limited(32);
  EXPECT_EQ(r.status, 9);
  ASSERT_GE(r.out.size(), 4u);
  EXPECT_EQ(r.out[r.out.size() - 4], "C1");
  EXPECT_EQ(r.out[r.out.size() - 3], "C28 REAL(*)");
  EXPECT_EQ(r.out.back(), "cavity.kcp.tmp");
  EXPECT_EQ(bytes(s.work() / "cavity.kcp"), kcp);
  EXPECT_EQ(bytes(s.work() / "cavity0.krs"), krs);
  EXPECT_FALSE(fs::exists(s.work() / "cavity.kcp.tmp"));
  EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "       777"}));

  const Ran lst = limited(4);
  EXPECT_EQ(lst.status, 9);
  EXPECT_EQ(Lines(lst.out.end() - 3, lst.out.end()), (Lines{"C1", "C28", "cavity.lst"}));
  EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "       777"}));
  EXPECT_EQ(bytes(s.work() / "cavity.kcp"), kcp);
}

// Bytes put into a restart file, or a value that is not a finite number in it, refuse the
// start: 8 bytes inside shift every later value (message 60 with the size, before any value is
// read), 8 bytes at the end likewise, and a NaN in a wall CV, which no equation would
// overwrite, is message 512 with the variable and the CV.
TEST(FaultRun, RestartFileWithBytesPutInOrNaN) {
  Sandbox s("fault_restart");
  const std::string kcp = earlierRun(s).kcp;
  compileCavity(s, {{"MaxSweep = 3000", "MaxSweep = 3"}}, "StartMode = 3\n");
  const std::string eight(8, '\x7f');
  std::string nan = kcp;
  const float bad = std::numeric_limits<float>::quiet_NaN();
  // UGX (variable 2) at the wall CV (1, 5, 1): X fastest over 42 x 42 CVs
  std::memcpy(nan.data() + 132 + 42 * 42 * 4 + (4 * 42 + 0) * 4, &bad, 4);
  struct Case {
    const char* name;
    std::string file;
    Lines tail;
  };
  const std::string size = "Field: " + std::to_string(kcp.size() - 132 + 8) +
                           " bytes after the header, not " + std::to_string(kcp.size() - 132);
  const Case cases[] = {
      {"inside", kcp.substr(0, 1000) + eight + kcp.substr(1000), {"C60", "cavity.kcp", size}},
      {"at the end", kcp + eight, {"C60", "cavity.kcp", size}},
      {"NaN", nan, {"C512 cavity.kcp", "PHI=UGX", "ix,iy,iz= 1 5 1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.file("cavity.kcp", k.file);
    for (const int ranks : {0, 2}) {
      const Ran r = runCavity(s, ranks);
      EXPECT_EQ(r.status, 9) << ranks;
      ASSERT_GE(r.out.size(), k.tail.size());
      EXPECT_EQ(Lines(r.out.end() - static_cast<std::ptrdiff_t>(k.tail.size()), r.out.end()),
                k.tail)
          << ranks;
    }
  }
}

// The cavity with its pressure over-relaxed (Relax 5) diverges: its pressure passes 1e20 in
// magnitude (under the default limits) at sweep 24, where the run stops with message 511 naming it
// and status 9, serially and on 2 processes, and the results and restart files of the earlier good
// run are left as they were.
TEST(FaultRun, DivergenceStopsAndKeepsTheEarlierResults) {
  Sandbox s("fault_diverge");
  const auto [kcp, krs] = earlierRun(s);
  compileCavity(
      s, {{"MaxSweep = 3000", "MaxSweep = 100"}, {"Relax(\"PF\") = 0.1", "Relax(\"PF\") = 5"}},
      "StepOutCP = -1\n");
  for (const int ranks : {0, 2}) {
    const Ran r = runCavity(s, ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    ASSERT_GE(r.out.size(), 3u) << ranks;
    EXPECT_EQ(Lines(r.out.end() - 3, r.out.end()), (Lines{"C511", "PF", "iSWEEP=24"})) << ranks;
    EXPECT_EQ(bytes(s.work() / "cavity.kcp"), kcp) << ranks;
    EXPECT_EQ(bytes(s.work() / "cavity0.krs"), krs) << ranks;
    EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "       777"})) << ranks;
  }
}

// A case that solves the pressure without any velocity compiles with a warning (text 192) and
// is refused by the solver at start-up (text 510 with the variable), serially and on 2
// processes, before the grid is read.
TEST(FaultRun, PressureWithoutVelocity) {
  for (const char* used : {"Used(PF)", "Used(PF, TG)"}) {
    SCOPED_TRACE(used);
    Sandbox s("fault_pressure");
    std::string text;
    for (const std::string& l : exampleCavity(8, 3)) {
      if (l.starts_with("Used(")) {
        text += std::string(used) + "\n";
      } else if (l.find("\"UGX\"") == std::string::npos && l.find("\"UGY\"") == std::string::npos &&
                 !l.starts_with("COEF(") && !l.starts_with("VAL(")) {
        text += l + "\n";
      }
    }
    s.file("cavity.k", text);
    const Ran cb = s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"});
    ASSERT_EQ(cb.status, 2);
    EXPECT_NE(
        std::find_if(cb.out.begin(), cb.out.end(),
                     [](const std::string& l) { return l.find("C192") != std::string::npos; }),
        cb.out.end());
    for (const int ranks : {0, 2}) {
      const Ran r = runCavity(s, ranks);
      EXPECT_EQ(r.status, 9) << ranks;
      ASSERT_GE(r.out.size(), 2u);
      EXPECT_EQ(Lines(r.out.end() - 2, r.out.end()), (Lines{"C510", "PF"})) << ranks;
    }
  }
}

}  // namespace

// A grid too large for the memory the process may take (an address-space limit of 1 GiB, as a
// batch system sets) is refused before it is allocated: the cavity of 3000 x 3000 CVs, which
// needs about 1.7 GB on each of 2 processes, ends with message 513 naming the need, the limit
// and RLIMIT_AS, status 9, serially and on 2 processes, and the files of the earlier run of
// 40 x 40 CVs, which the same limit lets through, are left as they were. The sanitizers
// reserve more address space than any such limit allows, so their build passes this by.
TEST(FaultRun, GridTooLargeForTheMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit leaves the sanitizers no room";
#endif
  Sandbox s("fault_memory");
  const auto limited = [&](int ranks) {
    Lines args = {"-c", "ulimit -v 1048576; exec \"$0\" \"$@\""};
    if (ranks > 0) {
      const Lines launcher = mpirun(ranks);
      args.insert(args.end(), launcher.begin(), launcher.end());
    }
    args.push_back(kHydrocore);
    args.push_back("cavity.kid");
    if (ranks > 0) args.push_back("-p:");
    return s.run("/bin/sh", args);
  };
  const auto [kcp, krs] = earlierRun(s, [&] { return limited(0); });
  compileCavity(s, {{"MaxSweep = 3000", "MaxSweep = 3"}, {"N = 40", "N = 3000"}},
                "StepOutCP = -1\n");
  for (const int ranks : {0, 2}) {
    const Ran r = limited(ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    ASSERT_GE(r.out.size(), 3u) << ranks;
    EXPECT_EQ(r.out[r.out.size() - 3], "C513") << ranks;
    EXPECT_TRUE(std::regex_match(r.out[r.out.size() - 2], std::regex(R"(\d+ MB > \d+ MB)")))
        << r.out[r.out.size() - 2];
    EXPECT_EQ(r.out.back(), "RLIMIT_AS") << ranks;
    EXPECT_EQ(bytes(s.work() / "cavity.kcp"), kcp) << ranks;
    EXPECT_EQ(bytes(s.work() / "cavity0.krs"), krs) << ranks;
  }
}
