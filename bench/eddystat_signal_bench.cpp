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
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "vididev/lsContext.h"
#include "vididev/lsLineSignal.h"
#include "vididev/lsStats.h"

namespace {

namespace fs = std::filesystem;
using benchtime::best;

volatile double sink = 0;  // keeps the references' results alive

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
  sink = sink + b[M - 1];
}

// FFTW on the same samples: plan, execute, destroy.
void referencefft(const ls::LsSignal& s) {
  const std::size_t n = static_cast<std::size_t>(s.N);
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  std::memcpy(in, s.f.data(), n * sizeof(double));
  fftw_plan p = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  fftw_execute_dft_r2c(p, in, out);
  fftw_destroy_plan(p);
  sink = sink + out[1][0];
  fftw_free(out);
  fftw_free(in);
}

// A uniform grid of n x n x nz cells of level 0 over the unit cube's columns, one variable.
void makegrid(ls::LsFieldData& f, int n, int nz) {
  f.NFX = f.NFY = n;
  f.NFZ = nz;
  f.NoCells = n * n * nz;
  f.MaxLevel = 0;
  f.NoPHI = 1;
  for (auto [count, axis] : {std::pair{n, std::array{&f.usxf, &f.usxl, &f.usx}},
                             std::pair{n, std::array{&f.usyf, &f.usyl, &f.usy}},
                             std::pair{nz, std::array{&f.uszf, &f.uszl, &f.usz}}}) {
    for (cf::Array1<float>* a : axis) *a = cf::Array1<float>(count);
    for (int i = 1; i <= count; ++i) {
      (*axis[0])(i) = static_cast<float>(i - 1) / static_cast<float>(count);
      (*axis[1])(i) = static_cast<float>(i) / static_cast<float>(count);
      (*axis[2])(i) = ((*axis[0])(i) + (*axis[1])(i)) / 2;
    }
  }
  f.cells = cf::Array1<ls::LsCell>(f.NoCells);
  f.usf = cf::Array<float, 2>({1, 1}, {f.NoCells, 1});
  std::int32_t c = 0;
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        ls::LsCell& cell = f.cells(++c);
        cell.ix = static_cast<std::int16_t>(i);
        cell.iy = static_cast<std::int16_t>(j);
        cell.iz = static_cast<std::int16_t>(k);
        cell.Centre = {f.usx(i), f.usy(j), f.usz(k)};
        f.usf(c, 1) = cell.Centre[0] + 2 * cell.Centre[1];
      }
  const std::int32_t line = std::max(n, nz);
  f.xyz = cf::Array1<float>(line);
  f.fxyz = cf::Array1<float>(line);
  f.fxyz2 = cf::Array1<float>(line);
  f.cellid = cf::Array1<std::int32_t>(line);
}

// One pass over the cells, reading what a line's selection reads.
void referencepass(const ls::LsFieldData& f) {
  double sum = 0;
  const std::span<const float> u = f.usf.column(1);
  for (std::int32_t n = 1; n <= f.NoCells; ++n) {
    const ls::LsCell& c = f.cells(n);
    if (c.ix + c.iy + c.iz + c.Level == 5) sum += c.Centre[2] + u[static_cast<std::size_t>(n - 1)];
  }
  sink = sink + sum;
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
  const fs::path dir = fs::temp_directory_path() / ("eddystat_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path back = fs::current_path();
  fs::current_path(dir);

  auto c = std::make_unique<ls::LsContext>();
  ls::lsGraphInit(c->graph);
  c->set.IsPLOT = false;
  c->stat.IsTimeBlock = true;
  c->var.name = "U";
  ft::lsOpenText(c->units.listing, (dir / "bench.lst").string(), true);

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
  c->units.listing.close();
  fs::current_path(back);
  fs::remove_all(dir);
  return 0;
}
