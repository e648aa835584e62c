// The differentially heated cavity (core/runtests/heatcav.h) against the published benchmark
// solution, serially or under mpirun: sweeps, wall time, peak memory and the figures with
// their deviation from the reference. bench/heatcav.sh compiles and runs the cases.
//
//   heatcav_mpibench write <Ra> <n> <file.k>    writes the K-file of Ra on n x n CVs
//   heatcav_mpibench <case.kid> <Ra> [-p:]      solves the compiled case and reports
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/run/acProgram.h"
#include "core/run/acRun.h"
#include "core/runtests/heatcav.h"

namespace {

double gRa = 0;

double deviation(double v, double ref) {
  return 100.0 * (v - ref) / ref;
}

void solve(hc::HcContext& c) {
  const auto t0 = std::chrono::steady_clock::now();
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const heatcav::Figures f = heatcav::figures(c);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  if (c.run.MyID == 0) {
    const heatcav::Reference& r = gRa < 5e3 ? heatcav::kRa1e3 : heatcav::kRa1e4;
    const int n = c.stk.g.NX - 2;
    std::printf("heated cavity Ra %.0e, %d x %d CVs, %d process(es)\n", r.Ra, n, n, c.run.NoProc);
    std::printf("  sweeps %d, wall time %.2f s, peak memory %.1f MB (process 0)\n", c.loop.iSweep,
                wall, ru.ru_maxrss / 1024.0);
    std::printf("  Nu     %8.4f  ref %8.4f  (%+.2f %%)\n", f.Nu, r.Nu, deviation(f.Nu, r.Nu));
    std::printf("  u_max  %8.4f  ref %8.4f  (%+.2f %%) at y %.4f, ref %.3f (%.2f CV)\n", f.umax,
                r.umax, deviation(f.umax, r.umax), f.yumax, r.yumax,
                std::abs(f.yumax - r.yumax) / f.h);
    std::printf("  v_max  %8.4f  ref %8.4f  (%+.2f %%) at x %.4f, ref %.3f (%.2f CV)\n", f.vmax,
                r.vmax, deviation(f.vmax, r.vmax), f.xvmax, r.xvmax,
                std::abs(f.xvmax - r.xvmax) / f.h);
  }
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "write") {
    std::ofstream(argv[4]) << heatcav::caseText(std::atof(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: heatcav_mpibench write <Ra> <n> <file.k>\n"
                 "       heatcav_mpibench <case.kid> <Ra> [-p:]\n");
    return 2;
  }
  gRa = std::atof(argv[2]);
  hc::HcContext c;
  c.args.push_back(argv[1]);
  for (int i = 3; i < argc; ++i) c.args.push_back(argv[i]);
  return hc::acRunProgram(c, "heatcav_mpibench", solve);
}
