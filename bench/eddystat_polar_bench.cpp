// Speed of eddystat's radial profiles:
//   lsLowess of N points (10^5) at f 0.02 with two robustness iterations against a plain loop
//     that forms the same tricube weights and weighted sums over the same windows, three
//     times (the fits lsLowess makes). Goal: at most 1.3.
//   AVERAGESPACE R on a grid of C cells (10^6), its smoothing reduced to fits of two points,
//     against one pass over the cells. Goal: at most 2.
//
//   eddystat_polar_bench [-points N] [-cells C] [-runs R]
// Prints the best time of R runs (5) of each and the ratios.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/besttime.h"
#include "bench/eddystat_grid.h"
#include "vididev/lsLowess.h"
#include "vididev/lsPolar.h"

namespace {

volatile double sink = 0;

// The same windows lsLowess slides over the points, with the tricube weights and the
// weighted sums of a linear fit at each point, for three passes.
double plainfits(const std::vector<double>& x, const std::vector<double>& y, int ns) {
  const int n = static_cast<int>(x.size());
  double total = 0;
  for (int pass = 0; pass < 3; ++pass) {
    int nl = 0, nr = ns - 1;
    for (int i = 0; i < n; ++i) {
      while (nr < n - 1 && x[i] - x[nl] > x[nr + 1] - x[i]) ++nl, ++nr;
      const double h = std::max(x[i] - x[nl], x[nr] - x[i]);
      double sw = 0, swx = 0, swy = 0, swxx = 0, swxy = 0;
      for (int j = nl; j <= nr; ++j) {
        const double q = std::fabs(x[j] - x[i]) / h;
        const double t = 1 - q * q * q;
        const double w = q < 1 ? t * t * t : 0;
        sw += w, swx += w * x[j], swy += w * y[j], swxx += w * x[j] * x[j], swxy += w * x[j] * y[j];
      }
      total += (swy * swxx - swx * swxy) / (sw * swxx - swx * swx + 1e-300);
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 100000, cells = 1000000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-points")) n = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-cells")) cells = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
  for (int k = 0; k < n; ++k) {
    x[static_cast<std::size_t>(k)] = 1e-3 * k + 1e-4 * std::sin(0.7 * k);
    y[static_cast<std::size_t>(k)] = std::sin(1e-4 * k) + 0.05 * std::cos(3.1 * k);
  }
  std::sort(x.begin(), x.end());
  std::vector<double> ys(x.size()), rw(x.size()), res(x.size());
  const double f = 0.02;
  const auto [lowess, plain] = benchtime::bestcpu(
      runs, [&] { ls::lsLowess(x, y, f, 2, 0, ys, rw, res); },
      [&] { sink = plainfits(x, y, std::max(2, static_cast<int>(n * f))); });
  std::printf("best of %d runs, processor time; %d points, f %.2f\n", runs, n, f);
  std::printf("lsLowess: %.3f s, plain fits %.3f s, ratio %.2f (goal at most 1.3)\n", lowess, plain,
              lowess / plain);

  eddybench::BenchRun run("eddystat_polar_bench");
  ls::LsContext* c = run.c.get();
  c->var.name = "U";
  c->var.fname = "U";
  c->var.iPHI = 1;
  c->set.IsOUT = false;
  c->set.IsPYTHON = false;
  c->set.PrefixOutFiles = "bench_";
  c->set.FracPoints = 0;  // fits of two points: the gathering, sort and merge are measured
  const int m = static_cast<int>(std::cbrt(static_cast<double>(cells)) + 0.5);
  eddybench::makegrid(c->field, m, m);
  c->field.IsNoRefZ = true;
  c->fpar.AveDir = 4;
  c->fpar.X0 = c->fpar.Y0 = 0.5f;
  const auto [polar, pass] = benchtime::bestcpu(
      runs, [&] { ls::AveragePolarSPACE(*c); }, [&] { eddybench::referencepass(c->field); });
  std::printf("AVERAGESPACE R on %d cells: %.4f s, one pass %.4f s, ratio %.2f (goal at most 2)\n",
              m * m * m, polar, pass, polar / pass);
  return 0;
}
