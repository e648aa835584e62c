// The lid-driven cavity at Re 100 on 128 x 128 uniform CVs (the example case with its settings:
// SIMPLE relaxed 0.9 / 0.1, QUICK, CorrEpsStopLES 0.01; PF by P.CGS with MaxIter 5 serially, by
// KIVA with MaxIter 10 on several processes), compiled by casebuild and solved by hydrocore until
// Eps 1e-6 holds for UGX, UGY and PF. Prints the sweeps, the wall time of hydrocore alone from
// launch to exit (median of 3 runs; no VTK or intermediate saves), its peak resident memory, and
// the largest difference of the centre-line velocities from Ghia et al. over the lid speed, beside
// the figures of the reference finite-volume SIMPLE solver on the same grid. Goal: at most 0.7 x
// its wall time.
//
// The velocities come from the final results file. On several processes the case also runs
// once serially and the two fields are compared. One more serial run of the case in this
// process counts the allocations (operator new) made after the first sweep (goal 0).
//
// With -grid octree the same cavity also runs as a uniform octree of N x N cells (TypeMesh 3,
// no refinement), serially, PF by KIVA in both: the table then holds the sweeps, the wall time,
// the time per sweep, the peak memory and the largest |du| from Ghia of both, and the ratio of
// the times per sweep (goal: the octree's at most 1.5 x the structured one's), also of the
// processor times per sweep, which a machine busy with other work disturbs less. The octree case
// runs in a child process of the bench that solves it in process (its fields are sampled from
// memory, the results file left unwritten), which also counts its allocations after sweep 1.
//
// Usage: cavity_bench [-n N] [-ranks R] [-pf SOLVER] [-runs K] [-grid structured|octree]
//   -n      CVs a side (128); -ranks: hydrocore under mpirun on R processes (0: serially);
//   -pf     LESSolver of PF, or the hypre method PFMG or SMG (2 or more processes; the serial
//           runs then take KIVA). By default the fastest: P.CGS serially, KIVA on several
//           processes (P.CGS is serial only), KIVA with -grid octree. P.CGS makes two products
//           per iteration and takes MaxIter 5 for the example's 10; -runs: timed runs (3).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/krs.h"
#include "core/grid/uskGeom.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ghia_re100.h"
#include "core/runtests/uskghia.h"
#include "ftools/atStop.h"
#include "newcount.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int n = 128, ranks = 0, runs = 3;
  std::string pf;  // empty: P.CGS serially, KIVA on several processes or with the octree
  bool octree = false;
};

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the line that starts with key (at a line start) by line, or adds it after the
// section header when there is none.
void setLine(std::string& text, const std::string& key, const std::string& line,
             const std::string& section) {
  std::size_t at = text.find("\n" + key);
  if (at != std::string::npos) {
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, line);
    return;
  }
  at = text.find("\n" + section + "\n");
  if (at == std::string::npos) {
    std::fprintf(stderr, "cavity_bench: no section %s in the case\n", section.c_str());
    std::exit(2);
  }
  text.insert(at + section.size() + 2, line + "\n");
}

// Starts the program with the arguments in the folder and waits for it: status, wall seconds,
// peak resident memory in MB.
struct Timed {
  int status = -1;
  double seconds = 0, mb = 0;
  double cpu = 0;  // user and system seconds (of every process under mpirun)
};
Timed runTimed(const std::vector<std::string>& args, const fs::path& dir, const fs::path& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  Timed t;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cavity_bench: cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int st = 0;
  rusage ru{};
  wait4(pid, &st, 0, &ru);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  t.mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  t.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
          1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  posix_spawn_file_actions_destroy(&fa);
  return t;
}

// The sweep count of the converged run: the number at the end of the listing's verdict line.
int sweepsOf(const fs::path& lst) {
  std::ifstream in(lst);
  int n = -1;
  for (std::string l; std::getline(in, l);)
    if (l.rfind(" Solver :-)", 0) == 0) std::istringstream(l.substr(l.find_last_of(' '))) >> n;
  return n;
}

double interp(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  for (std::size_t k = 1; k < xs.size(); ++k)
    if (x <= xs[k]) return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
  return ys.back();
}

// The solver's loop steps with the operator new calls counted from the report of sweep 1 up to
// that of the last sweep (the end-of-run reports and saves excluded); with noSaves the results
// and restart files are left unwritten.
struct CountedSteps final : hc::AcLoopSteps {
  long after1 = -1, last = -1;
  bool noSaves = false;
  void acSweepReport(hc::HcContext& x) override {
    hc::AcLoopSteps::acSweepReport(x);
    last = gNews.load();
    if (x.loop.iSweep == 1) after1 = last;
  }
  void acSaveResults(hc::HcContext& x) override {
    if (!noSaves) hc::AcLoopSteps::acSaveResults(x);
  }
  void acWriteKCP(hc::HcContext& x) override {
    if (!noSaves) hc::AcLoopSteps::acWriteKCP(x);
  }
  long news() const { return last - after1; }
};

// The compiled case cavity.kid of the working folder solved in this process with the steps.
void solveInProcess(hc::HcContext& c, CountedSteps& steps) {
  c.args = {"cavity.kid"};
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  c.loop.steps = &steps;
  hc::acRunCase(c);
}

// The case run in this process: the operator new calls made after sweep 1.
long allocationsAfterSweep1(const fs::path& dir) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  // The run's console lines go to a file of the folder.
  std::fflush(stdout);
  const int console = ::dup(1);
  const int file = ::open("inprocess.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(file, 1);
  ::close(file);
  CountedSteps counted;
  {
    hc::HcContext c;
    solveInProcess(c, counted);
  }
  std::fflush(stdout);
  ::dup2(console, 1);
  ::close(console);
  fs::current_path(here);
  return counted.news();
}

constexpr double kLid = 0.001, kSide = 0.1;

// The child of -grid octree: the compiled octree case of the folder solved in this process with
// the saves left out, the fields sampled from memory. Writes "<sweeps> <du> <dv> <news>" to
// octree.result in the folder (news: operator new calls after the report of sweep 1).
int octreeChild(const fs::path& dir) {
  fs::current_path(dir);
  CountedSteps steps;
  steps.noSaves = true;
  hc::HcContext c;
  try {
    solveInProcess(c, steps);
  } catch (const ft::StopError& e) {
    return hc::acExitStatus(e.code);
  }
  const auto [du, dv] = runtest::ghiaErrorsOctree(c, kSide, kLid);
  std::ofstream("octree.result") << c.loop.iSweep << ' ' << du << ' ' << dv << ' ' << steps.news()
                                 << '\n';
  return 0;
}

// UGX and UGY (the 2nd and 3rd variables of the case) of the final results file, NX x NY each.
struct Fields {
  int NX = 0, NY = 0;
  std::vector<float> u, v;
};
Fields readResults(const fs::path& file) {
  Fields f;
  os::Unit unit;
  const int form = cf::krsOpen(unit, file.string());
  if (form == 0) {
    std::fprintf(stderr, "cavity_bench: cannot read %s\n", file.c_str());
    std::exit(1);
  }
  cf::KrsUnitIn in(unit, form == 1);
  cf::KrsHeader h;
  std::vector<float> pf;
  bool ok = cf::krsReadHeader(in, h) && h.Head.NZ == 1;
  if (ok) {
    f.NX = h.Head.NX;
    f.NY = h.Head.NY;
    const std::size_t n = static_cast<std::size_t>(f.NX) * static_cast<std::size_t>(f.NY);
    pf.resize(n);
    f.u.resize(n);
    f.v.resize(n);
    ok = cf::krsReadVariable(in, h.Head, pf) && cf::krsReadVariable(in, h.Head, f.u) &&
         cf::krsReadVariable(in, h.Head, f.v);
  }
  if (!ok) {
    std::fprintf(stderr, "cavity_bench: %s is not the cavity's results file\n", file.c_str());
    std::exit(1);
  }
  return f;
}

// The largest differences of u on x = 1/2 and v on y = 1/2 from Ghia's, over the lid speed,
// the profiles interpolated linearly between the CV centres of the uniform grid and the walls.
std::pair<double, double> ghiaErrors(const Fields& f, double lid) {
  const int N = f.NX - 2, mid = N / 2 + 2;
  const auto at = [&](const std::vector<float>& a, int i, int j) {
    return static_cast<double>(a[static_cast<std::size_t>(i - 1 + (j - 1) * f.NX)]) / lid;
  };
  // Centre of CV i (1 and N + 2 are the walls), over the side.
  const auto centre = [&](int i) { return i == 1 ? 0.0 : i == N + 2 ? 1.0 : (i - 1.5) / N; };
  std::vector<double> ys, us, xs, vs;
  for (int i = 1; i <= N + 2; ++i) {
    ys.push_back(centre(i));
    us.push_back(at(f.u, mid, i));
    xs.push_back(centre(i));
    vs.push_back(at(f.v, i, mid));
  }
  double du = 0, dv = 0;
  for (const runtest::GhiaPoint& p : runtest::kGhiaU100)
    du = std::max(du, std::abs(interp(ys, us, p.at) - p.value));
  for (const runtest::GhiaPoint& p : runtest::kGhiaV100)
    dv = std::max(dv, std::abs(interp(xs, vs, p.at) - p.value));
  return {du, dv};
}

// The largest difference of UGX and UGY between two runs, over the lid speed.
double fieldDifference(const Fields& a, const Fields& b, double lid) {
  double d = 0;
  for (std::size_t k = 0; k < a.u.size() && k < b.u.size(); ++k)
    d = std::max({d, std::abs(static_cast<double>(a.u[k]) - b.u[k]),
                  std::abs(static_cast<double>(a.v[k]) - b.v[k])});
  return a.u.size() == b.u.size() ? d / lid : 1e30;
}

// The hypre methods of PF, which hydrocore offers on 2 or more processes.
bool hypre(const std::string& pf) {
  return pf == "PFMG" || pf == "SMG";
}

// The example cavity with n CVs a side and PF by pf (a hypre method or a solver name),
// compiled by casebuild in the new folder dir; with octree on the unstructured grid of n x n
// cells of one level.
bool compileCase(const fs::path& dir, int n, const std::string& pf, bool octree = false) {
  fs::create_directories(dir / "exezz");
  std::string k = readText(fs::path(KV_EXAMPLES) / "cavity" / "cavity.k");
  setLine(k, "N = ", "N = " + std::to_string(n), "[Macro Variables]");
  if (octree) {
    setLine(k, "TypeMesh = ", "TypeMesh = 3", "[Main]");
    const std::size_t at = k.find("\n[Control]\n");
    k.insert(at + 1, "[Unstructed Cartesian Grid]\nMaxLevel = 0\nNoLayers = 0\n");
  }
  setLine(k, "MaxSweep = ", "MaxSweep = 20000", "[Solver]");
  setLine(k, "LESSolver(\"PF\") = ",
          "LESSolver(\"PF\") = \"" + std::string(hypre(pf) ? "HYPRE" : pf) + "\"",
          "[PHI Variables]");
  if (pf == "P.CGS") setLine(k, "MaxIter(\"PF\") = ", "MaxIter(\"PF\") = 5", "[PHI Variables]");
  if (hypre(pf))
    setLine(k, "C(\"HYPRE.PF.Solver\") = ", "C(\"HYPRE.PF.Solver\") = \"" + pf + "\"",
            "[Special Data]");
  std::ofstream(dir / "cavity.k") << k;
  const Timed cb = runTimed({KV_STAGE "/bin/casebuild", "cavity.k", "-nologo", "-nogenf90"}, dir,
                            dir / "casebuild.out");
  if (cb.status != 0 && cb.status != 2) {
    std::fprintf(stderr, "cavity_bench: casebuild ended with %d (see %s)\n", cb.status,
                 (dir / "casebuild.out").c_str());
    return false;
  }
  return true;
}

// The octree case beside the structured run of the folder (its sweeps, median wall seconds,
// peak MB and |du|): compiled in dir/octree, solved o.runs times by the child, and both rows
// printed with the ratio of the times per sweep.
bool compareOctree(const Options& o, const fs::path& dir, int sweeps, double secs, double cpu,
                   double mb, double du) {
  const fs::path oct = dir / "octree";
  if (!compileCase(oct, o.n, o.pf, true)) return false;
  std::vector<double> t, tc;
  double omb = 0;
  for (int r = 0; r < o.runs; ++r) {
    const Timed x = runTimed({"/proc/self/exe", "-child", oct.string()}, oct, oct / "child.out");
    if (x.status != 0) {
      std::fprintf(stderr, "cavity_bench: the octree run ended with %d (see %s)\n", x.status,
                   (oct / "child.out").c_str());
      return false;
    }
    t.push_back(x.seconds);
    tc.push_back(x.cpu);
    omb = std::max(omb, x.mb);
  }
  std::sort(t.begin(), t.end());
  std::sort(tc.begin(), tc.end());
  const double osecs = t[t.size() / 2], ocpu = tc[tc.size() / 2];
  int osweeps = 0;
  double odu = 0, odv = 0;
  long onews = -1;
  std::ifstream(oct / "octree.result") >> osweeps >> odu >> odv >> onews;
  const double perS = secs / std::max(sweeps, 1), perO = osecs / std::max(osweeps, 1);
  std::printf("\nThe same cavity as a uniform octree of %d x %d cells, PF by %s, serial\n", o.n,
              o.n, o.pf.c_str());
  std::printf("%-12s %8s %10s %12s %10s %10s\n", "grid", "sweeps", "wall s", "ms/sweep", "peak MB",
              "max |du|");
  std::printf("%-12s %8d %10.2f %12.3f %10.1f %10.4f\n", "structured", sweeps, secs, 1e3 * perS, mb,
              du);
  std::printf("%-12s %8d %10.2f %12.3f %10.1f %10.4f\n", "octree", osweeps, osecs, 1e3 * perO, omb,
              odu);
  std::printf("time per sweep, octree over structured: %.2f (goal at most 1.5)\n", perO / perS);
  // On a loaded machine the wall time waits for the processor; the processor time does not.
  std::printf("processor time per sweep (median), octree over structured: %.2f\n",
              (ocpu / std::max(osweeps, 1)) / (cpu / std::max(sweeps, 1)));
  std::printf("octree: max |dv| %.4f; operator new calls after sweep 1: %ld\n", odv, onews);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "-child") return octreeChild(argv[2]);
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "-n")
      o.n = std::atoi(v.c_str());
    else if (k == "-ranks")
      o.ranks = std::atoi(v.c_str());
    else if (k == "-pf")
      o.pf = v;
    else if (k == "-runs")
      o.runs = std::max(1, std::atoi(v.c_str()));
    else if (k == "-grid" && (v == "structured" || v == "octree"))
      o.octree = v == "octree";
    else {
      std::fprintf(stderr,
                   "usage: cavity_bench [-n N] [-ranks R] [-pf SOLVER] [-runs K] "
                   "[-grid structured|octree]\n");
      return 2;
    }
  }
  if (o.octree && o.ranks > 0) {
    std::fprintf(stderr, "cavity_bench: the octree comparison runs serially\n");
    return 2;
  }
  if (o.pf.empty()) o.pf = o.ranks > 0 || o.octree ? "KIVA" : "P.CGS";
  ::setenv("KVOR7QT", KV_STAGE "/", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  const fs::path dir = fs::temp_directory_path() / ("cavity_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  if (!compileCase(dir, o.n, o.pf)) return 1;
  std::vector<std::string> cmd;
  // A waiting process yields its core: Open MPI busy-polls unless it counts more processes
  // than cores, and on a machine busy with other work every reduction then waits for a
  // descheduled peer.
  if (o.ranks > 0)
    cmd = {"mpirun", "--oversubscribe",      "--mca", "mpi_yield_when_idle", "1",
           "-np",    std::to_string(o.ranks)};
  cmd.push_back(KV_STAGE "/bin/hydrocore");
  cmd.push_back("cavity.kid");
  if (o.ranks > 0) cmd.push_back("-p:");
  std::vector<Timed> t;
  int sweeps = -1;
  for (int r = 0; r < o.runs; ++r) {
    t.push_back(runTimed(cmd, dir, dir / "hydrocore.out"));
    sweeps = sweepsOf(dir / "cavity.lst");
    if (t.back().status != 0) {
      std::fprintf(stderr, "cavity_bench: hydrocore ended with %d (see %s)\n", t.back().status,
                   (dir / "hydrocore.out").c_str());
      return 1;
    }
  }
  std::vector<double> secs;
  double mb = 0;
  for (const Timed& x : t) {
    secs.push_back(x.seconds);
    mb = std::max(mb, x.mb);
  }
  std::sort(secs.begin(), secs.end());
  const double median = secs[secs.size() / 2];
  std::vector<double> cpus;
  for (const Timed& x : t) cpus.push_back(x.cpu);
  std::sort(cpus.begin(), cpus.end());
  const double cpu = cpus[cpus.size() / 2];

  const Fields f = readResults(dir / "cavity0.krs");
  const auto [du, dv] = ghiaErrors(f, kLid);
  // On several processes: the same case once serially, in a folder of its own.
  double parallelDiff = -1;
  const fs::path ser = dir / "serial";
  if (o.ranks > 0) {
    if (!compileCase(ser, o.n, hypre(o.pf) ? "KIVA" : o.pf)) return 1;
    if (runTimed({KV_STAGE "/bin/hydrocore", "cavity.kid"}, ser, ser / "hydrocore.out").status !=
        0) {
      std::fprintf(stderr, "cavity_bench: the serial hydrocore run failed\n");
      return 1;
    }
    parallelDiff = fieldDifference(f, readResults(ser / "cavity0.krs"), kLid);
  }
  const long news = allocationsAfterSweep1(o.ranks > 0 ? ser : dir);

  std::printf("Lid-driven cavity, Re 100, %d x %d CVs, PF by %s, %s\n", o.n, o.n, o.pf.c_str(),
              o.ranks > 0 ? (std::to_string(o.ranks) + " processes").c_str() : "serial");
  std::printf("%-28s %10s %12s %12s %14s\n", "", "sweeps", "wall s", "peak MB", "max |du|");
  std::printf("%-28s %10d %12.2f %12.1f %14.4f\n", "hydrocore (median of runs)", sweeps, median, mb,
              du);
  std::printf("%-28s %10s %12s %12s %14s\n", "reference FV SIMPLE solver", "~1200", "26-38", "112",
              "0.0049");
  std::printf("wall time over the reference: %.2f (26 s) to %.2f (38 s); goal at most 0.7\n",
              median / 26.0, median / 38.0);
  // On a loaded machine the wall time waits for the processor; the processor time does not.
  std::printf("processor time (user + system, median): %.2f s, over the reference %.2f to %.2f\n",
              cpu, cpu / 26.0, cpu / 38.0);
  std::printf("centre lines against Ghia, over the lid speed: max |du| %.4f, max |dv| %.4f\n", du,
              dv);
  if (parallelDiff >= 0)
    std::printf("largest |UGX|, |UGY| difference from the serial run, over the lid speed: %.2e\n",
                parallelDiff);
  std::printf("operator new calls after sweep 1 (serial, in process): %ld\n", news);
  if (o.octree && !compareOctree(o, dir, sweeps, median, cpu, mb, du)) return 1;
  fs::remove_all(dir);
  return 0;
}
