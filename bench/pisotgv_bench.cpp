// The PISO correction against the SIMPLE pressure-correction step on the Taylor–Green vortex of
// the run tests (core/runtests/pisotgv.h) on a uniform octree of N x N cells, compiled by
// casebuild and solved in this process for a number of time steps with the sweep profiler on.
// Prints the sweeps, the time of a pressure-correction step ("acSolvePHI::PF": its assembly,
// linear solve and correction), the time of a PISO pass ("uskPISO::PF" over the passes) and
// their ratio, and the split of a pass into its timed parts. Goal: a pass at most 1.0 x a
// pressure-correction step. The profiler's clock is the thread's CPU time here: the program's
// own clock counts whole seconds of the wall, which a step of some milliseconds crosses only
// now and then, and a machine shared with other work slows the wall clock besides.
//
// Usage: pisotgv_bench [-n N] [-steps S] [-passes P]   (128, 20, 1)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/runtests/pisotgv.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvspawn.h"

namespace {

namespace fs = std::filesystem;

// The CPU time of this thread in seconds.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The profiler's record of a timer, null when it never ran.
const ft::ProfTimer* timer(const hc::HcContext& c, std::string_view name) {
  for (const ft::ProfTimer& t : c.timers.prof)
    if (ft::trimr(t.name) == name) return &t;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  runtest::Tgv t;
  t.n = 128;
  int steps = 20;
  t.NoPISOIter = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "-n") t.n = std::atoi(argv[i + 1]);
    if (a == "-steps") steps = std::atoi(argv[i + 1]);
    if (a == "-passes") t.NoPISOIter = std::atoi(argv[i + 1]);
  }
  t.profile = true;
  t.tEnd = (steps - 0.1) * t.dt;
  const fs::path dir = fs::temp_directory_path() / ("pisotgv_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "tgv.k").c_str(), "w");
    const std::string k = runtest::tgvK(t);
    std::fwrite(k.data(), 1, k.size(), f);
    std::fclose(f);
  }
  ::setenv("KVOR7QT", KV_STAGE "/", 1);
  const int cb = kvtest::spawnWait({KV_STAGE "/bin/casebuild", "tgv.k", "-nologo", "-nogenf90"},
                                   kvtest::environWithout({}), dir, dir / "casebuild.out");
  if (cb != 2) {
    std::fprintf(stderr, "pisotgv_bench: casebuild ended with %d (see %s)\n", cb,
                 (dir / "casebuild.out").c_str());
    return 1;
  }
  fs::current_path(dir);
  hc::HcContext c;
  c.args = {"tgv.kid"};
  c.timers.clock = threadSeconds;
  try {
    runtest::tgvSolve(c, t);
  } catch (const ft::StopError& e) {
    std::fprintf(stderr, "pisotgv_bench: the run stopped with %d\n", e.code);
    return 1;
  }
  const ft::ProfTimer* pf = timer(c, "acSolvePHI::PF");
  const ft::ProfTimer* piso = timer(c, "uskPISO::PF");
  if (pf == nullptr || piso == nullptr || pf->calls == 0 || piso->calls == 0) {
    std::fprintf(stderr, "pisotgv_bench: the profile holds no pressure or PISO timer\n");
    return 1;
  }
  const double step = pf->total / pf->calls;
  const double pass = piso->total / (piso->calls * std::max(t.NoPISOIter, 1));
  std::printf("octree %d x %d, %d steps, %d sweeps, %d PISO pass(es) a sweep\n", t.n, t.n, steps,
              pf->calls, t.NoPISOIter);
  std::printf("  pressure-correction step %10.3f ms\n", 1e3 * step);
  std::printf("  PISO pass                %10.3f ms\n", 1e3 * pass);
  for (const char* part :
       {"uskPISO::Calc H.", "uskPISO::Calc Source.", "uskPISO::LES.", "uskPISO::AddCorr."})
    if (const ft::ProfTimer* p = timer(c, part))
      std::printf("    %-22s %10.3f ms\n", part, 1e3 * p->total / p->calls);
  std::printf("  pass / step              %10.3f   (goal: at most 1.0)\n", pass / step);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
