// What eddystat's benchmarks share: a uniform grid of level-0 cells held as a loaded step, the
// one pass over its cells and the FFTW transform that their goals are measured against.
#pragma once

#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "vididev/lsContext.h"

namespace eddybench {

inline volatile double sink = 0;  // keeps the references' results alive

// A context for a benchmark, run in a folder of its own under the temporary folder (made and
// entered here, left and removed at the end) with its listing there; plots off.
class BenchRun {
 public:
  explicit BenchRun(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
        back_(std::filesystem::current_path()),
        c(std::make_unique<ls::LsContext>()) {
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ls::lsGraphInit(c->graph);
    c->set.IsPLOT = false;
    ft::lsOpenText(c->units.listing, (dir_ / "bench.lst").string(), true);
  }
  ~BenchRun() {
    c->units.listing.close();
    std::filesystem::current_path(back_);
    std::filesystem::remove_all(dir_);
  }
  BenchRun(const BenchRun&) = delete;
  BenchRun& operator=(const BenchRun&) = delete;

 private:
  std::filesystem::path dir_, back_;

 public:
  std::unique_ptr<ls::LsContext> c;
};

// Executes the plan on its arrays and destroys it, keeping a value of the result.
inline void executeonce(fftw_plan p, double* in, fftw_complex* out) {
  fftw_execute_dft_r2c(p, in, out);
  fftw_destroy_plan(p);
  sink = sink + out[1][0];
}

// A uniform grid of n x n x nz cells of level 0 over the unit cube's columns, of vars variables
// (variable v: x + 2y + (v - 1) z).
inline void makegrid(ls::LsFieldData& f, int n, int nz, int vars = 1) {
  f.NFX = f.NFY = n;
  f.NFZ = nz;
  f.NoCells = n * n * nz;
  f.MaxLevel = 0;
  f.NoPHI = vars;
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
  f.usf = cf::Array<float, 2>({1, 1}, {f.NoCells, vars});
  std::int32_t c = 0;
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        ls::LsCell& cell = f.cells(++c);
        cell.ix = static_cast<std::int16_t>(i);
        cell.iy = static_cast<std::int16_t>(j);
        cell.iz = static_cast<std::int16_t>(k);
        cell.Centre = {f.usx(i), f.usy(j), f.usz(k)};
        cell.Volume = 1.0f / static_cast<float>(n * n * nz);
        for (int v = 1; v <= vars; ++v)
          f.usf(c, v) =
              cell.Centre[0] + 2 * cell.Centre[1] + static_cast<float>(v - 1) * cell.Centre[2];
      }
  const std::int32_t line = std::max(n, nz);
  f.xyz = cf::Array1<float>(line);
  f.fxyz = cf::Array1<float>(line);
  f.fxyz2 = cf::Array1<float>(line);
  f.cellid = cf::Array1<std::int32_t>(line);
}

// One pass over the cells, reading what a line's selection reads.
inline void referencepass(const ls::LsFieldData& f) {
  double sum = 0;
  const std::span<const float> u = f.usf.column(1);
  for (std::int32_t n = 1; n <= f.NoCells; ++n) {
    const ls::LsCell& c = f.cells(n);
    if (c.ix + c.iy + c.iz + c.Level == 5) sum += c.Centre[2] + u[static_cast<std::size_t>(n - 1)];
  }
  sink = sink + sum;
}

}  // namespace eddybench
