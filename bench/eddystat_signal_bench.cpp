// Speed of eddystat's signal statistics against their plain references:
//   AUTOCORR of N samples (2*10^5) with L lags (1000) against a plain double loop forming the
//     same pair products, (f(j) f2(j+k-1) + f(j+1) f2(j+k)) / 2 over the same window;
//   SPECTRA of 2^20 samples against FFTW's own plan and execution on the same array;
//   the signal along a line of a grid of C cells (10^6) against one pass over the cells.
// Goals: at most 1.2, 1.5 and 1.5 times their references.
//
//   eddystat_signal_bench [-samples N] [-lags L] [-fft P] [-cells C] [-runs R]
// Prints the best time of R runs (5) of each and the three ratios.
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "bench/eddystat_grid.h"
#include "vididev/lsContext.h"
#include "vididev/lsLineSignal.h"
#include "vididev/lsStats.h"

namespace {

using benchtime::best;
using eddybench::makegrid;
using eddybench::referencepass;

// The current signal of n samples at a step of 1.
void makesignal(ls::LsSignal& s, int n) {
  ls::lsAllocSignal(s, n);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    s.x[i] = static_cast<double>(i);
    s.f[i] =
        std::sin(0.01 * static_cast<double>(i)) + 0.3 * std::cos(0.37 * static_cast<double>(i));
    s.f2[i] = s.f[i];
  }
  ls::lsStepRange(s);
}

// The autocorrelation's products as a plain loop.
void referenceauto(const ls::LsSignal& s, int lags) {
  const std::size_t M = static_cast<std::size_t>(lags), W = static_cast<std::size_t>(s.N) - M;
  std::vector<double> b(M);
  for (std::size_t k = 1; k <= M; ++k) {
    double sum = 0;
    for (std::size_t j = 0; j < W; ++j)
      sum += (s.f[j] * s.f2[j + k - 1] + s.f[j + 1] * s.f2[j + k]) / 2;
    b[k - 1] = sum / static_cast<double>(W);
  }
  eddybench::sink = eddybench::sink + b[M - 1];
}

// FFTW on the same samples: plan, execute, destroy.
void referencefft(const ls::LsSignal& s) {
  const std::size_t n = static_cast<std::size_t>(s.N);
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  std::memcpy(in, s.f.data(), n * sizeof(double));
  eddybench::executeonce(fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE), in,
                         out);
  fftw_free(out);
  fftw_free(in);
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 200000, lags = 1000, fftlog = 20, cells = 1000000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-samples")) samples = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-lags")) lags = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-fft")) fftlog = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-cells")) cells = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  eddybench::BenchRun run("eddystat_bench");
  ls::LsContext* c = run.c.get();
  c->var.name = "U";
  c->stat.IsTimeBlock = true;

  makesignal(c->signal, samples);
  c->stat.MaxTime = lags - 1;  // lags lags
  const double autocorr = best(runs, [&] { ls::lsAutoCorr(*c); });
  const double autoref = best(runs, [&] { referenceauto(c->signal, lags); });

  makesignal(c->signal, 1 << fftlog);
  c->stat.UseTime = c->signal.x.back();
  const double spectra = best(runs, [&] { ls::lsSpectra(*c); });
  const double fftref = best(runs, [&] { referencefft(c->signal); });

  const int n = static_cast<int>(std::cbrt(static_cast<double>(cells)) + 0.5);
  makegrid(c->field, n, n);
  c->var.iPHI = 1;
  c->var.iPHI2 = 0;
  const double linesignal = best(runs, [&] { ls::lsLineSignal(*c, 1, 3, 0.5f, 0.5f, 0.5f); });
  const double passref = best(runs, [&] { referencepass(c->field); });

  std::printf("best of %d runs\n", runs);
  std::printf("AUTOCORR %d samples, %d lags: %.4f s, plain loop %.4f s, ratio %.3f\n", samples,
              lags, autocorr, autoref, autocorr / autoref);
  std::printf("SPECTRA 2^%d samples: %.4f s, FFTW plan and execute %.4f s, ratio %.3f\n", fftlog,
              spectra, fftref, spectra / fftref);
  std::printf("line signal on %d cells: %.4f s, one pass %.4f s, ratio %.3f\n", n * n * n,
              linesignal, passref, linesignal / passref);
  return 0;
}
