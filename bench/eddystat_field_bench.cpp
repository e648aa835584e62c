// Speed of eddystat's field statistics against their plain references:
//   SPECTRA3D on an n^3 cube (n = 128) against three FFTW real-to-complex 3-D plans and
//     executions on the same array;
//   AVERAGESPACE X and FIELDXY on a grid of C cells (10^6) against one pass over the cells.
// Goals: at most 1.5, 2 and 2 times their references.
//
//   eddystat_field_bench [-n N] [-cells C] [-runs R]
// Prints the best time of R runs (3) of each and the three ratios.
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/besttime.h"
#include "bench/eddystat_grid.h"
#include "vididev/lsAverage.h"
#include "vididev/lsContext.h"
#include "vididev/lsFieldXY.h"
#include "vididev/lsSpectra3D.h"

namespace {

using benchtime::best;

// Three components placed into an n^3 array and transformed: plan, execute, destroy.
void referencefft(const ls::LsFieldData& f, int n) {
  const auto cube =
      static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double* in = fftw_alloc_real(cube);
  fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) *
                                         static_cast<std::size_t>(n / 2 + 1));
  for (int v = 1; v <= 3; ++v) {
    const std::span<const float> u = f.usf.column(v);
    for (std::size_t i = 0; i < cube; ++i) in[i] = u[i];
    eddybench::executeonce(fftw_plan_dft_r2c_3d(n, n, n, in, out, FFTW_ESTIMATE), in, out);
  }
  fftw_free(out);
  fftw_free(in);
}

}  // namespace

int main(int argc, char** argv) {
  int n = 128, cells = 1000000, runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-n")) n = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-cells")) cells = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  eddybench::BenchRun run("eddystat_field_bench");
  ls::LsContext* c = run.c.get();
  c->var.name = "U";
  c->var.fname = "U";
  c->set.IsOUT = false;
  c->set.IsPYTHON = false;
  c->set.PrefixOutFiles = "bench_";

  eddybench::makegrid(c->field, n, n, 3);
  c->fpar.iU = 1;
  c->fpar.iV = 2;
  c->fpar.iW = 3;
  c->fpar.ModelEK = 2;
  const double spectra = best(runs, [&] { ls::Spectra3D(*c); });
  const double fftref = best(runs, [&] { referencefft(c->field, n); });

  const int m = static_cast<int>(std::cbrt(static_cast<double>(cells)) + 0.5);
  c->field = ls::LsFieldData{};
  eddybench::makegrid(c->field, m, m);
  c->field.IsNoRefZ = true;
  c->var.iPHI = 1;
  c->fpar.AveDir = 1;
  const double average = best(runs, [&] { ls::lsAverageSpace(*c); });
  const double fieldxy = best(runs, [&] { ls::FieldXY(*c); });
  const double passref = best(runs, [&] { eddybench::referencepass(c->field); });

  std::printf("best of %d runs\n", runs);
  std::printf("SPECTRA3D %d^3: %.4f s, three FFTW plans and executions %.4f s, ratio %.3f\n", n,
              spectra, fftref, spectra / fftref);
  std::printf("AVERAGESPACE X on %d cells: %.4f s, one pass %.4f s, ratio %.3f\n", m * m * m,
              average, passref, average / passref);
  std::printf("FIELDXY on %d cells: %.4f s, one pass %.4f s, ratio %.3f\n", m * m * m, fieldxy,
              passref, fieldxy / passref);
  return 0;
}
