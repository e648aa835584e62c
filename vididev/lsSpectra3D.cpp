#include "vididev/lsSpectra3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "ftools/fformat.h"
#include "vididev/lsAverage.h"
#include "vididev/lsContext.h"
#include "vididev/lsFftw.h"
#include "vididev/lsStats.h"

namespace ls {

namespace {

constexpr int kMsgAlloc = 29, kMsgGrid = 36, kMsgTitle = 37;
constexpr float kLsSqrt3 = 1.7320508f;
constexpr double kLs4Pi = 12.56636;

// The energies 0.5 |X|^2 / n^6 of the transform's half, summed over the components: entry
// (kx, jy, jz) at (jz n + jy) (n/2 + 1) + kx, kx 0..n/2, jy and jz 0..n-1.
struct Energies {
  int n = 0;
  FftwArray<double> e;
  // f(kx, ky, kz, E, count) for every vector of the n^3 lattice once: each entry of the
  // transform's half stands for its vector and, for 0 < kx < n/2, for the conjugate mirror
  // outside the half (count 2), whose radius is the same.
  template <class F>
  void lattice(F&& f) const {
    const int h = n / 2;
    const auto nn = static_cast<std::size_t>(n), hx = nn / 2 + 1;
    const auto wave = [&](int j) { return j <= h ? j : j - n; };
    for (int jz = 0; jz < n; ++jz)
      for (int jy = 0; jy < n; ++jy) {
        const double* row =
            e.get() + (static_cast<std::size_t>(jz) * nn + static_cast<std::size_t>(jy)) * hx;
        const int ky = wave(jy), kz = wave(jz);
        for (int kx = 0; kx <= h; ++kx) f(kx, ky, kz, row[kx], kx == 0 || kx == h ? 1.0 : 2.0);
      }
  }
};

// The radius of a wave vector, from the integer sum of its squares, in single precision.
float radius(int kx, int ky, int kz) {
  return std::sqrt(static_cast<float>(kx * kx + ky * ky + kz * kz));
}

void put(LsContext& c, std::string_view line) {
  c.units.listing.write_line(line);
}
void item(LsContext& c, std::string_view label, double v) {
  static const ft::FFormat f("(a,1x,1pg12.5)");
  const ft::FArg a[2] = {label, v};
  put(c, ft::fwrite(f, a));
}

// The place of each cell's value in the n^3 cube (X fastest) at its first columns, or kLsNone
// for a cell outside it; the run ends at a cell of a level other than 0. True when the cells
// fill every place once (f3d serves as the tally).
constexpr std::uint32_t kLsNone = ~std::uint32_t{0};
bool cubeplaces(LsContext& c, int n, std::vector<std::uint32_t>& where, double* f3d,
                std::size_t cube) {
  const LsFieldData& fd = c.field;
  const auto nn = static_cast<std::size_t>(n);
  std::fill_n(f3d, cube, 0.0);
  std::size_t filled = 0;
  for (std::int32_t i = 1; i <= fd.NoCells; ++i) {
    const LsCell& cell = fd.cells(i);
    if (cell.Level != 0) lsError(c.script, lsMsg(c.main, kMsgAlloc) + " Cells%Level /= 0");
    const auto ix = static_cast<std::size_t>(cell.ix - 1),
               iy = static_cast<std::size_t>(cell.iy - 1),
               iz = static_cast<std::size_t>(cell.iz - 1);
    std::uint32_t& w = where[static_cast<std::size_t>(i - 1)];
    if (ix >= nn || iy >= nn || iz >= nn) {
      w = kLsNone;
      continue;
    }
    w = static_cast<std::uint32_t>((iz * nn + iy) * nn + ix);
    filled += f3d[w] == 0.0;
    f3d[w] = 1.0;
  }
  return filled == cube && where.size() == cube;
}

// The n^3 cube of component comp, 0 where no cell stands (full: the cells fill every place
// once); the sum of the squares of its values.
double placecomponent(const LsFieldData& fd, int comp, const std::vector<std::uint32_t>& where,
                      bool full, double* f3d, std::size_t cube) {
  const std::span<const float> u = fd.usf.column(comp);
  double sum = 0;
  if (full) {
    for (std::size_t i = 0; i < where.size(); ++i) {
      const double v = u[i];
      f3d[where[i]] = v;
      sum += v * v;
    }
    return sum;
  }
  std::fill_n(f3d, cube, 0.0);
  for (std::size_t i = 0; i < where.size(); ++i)
    if (where[i] != kLsNone) f3d[where[i]] = u[i];
  for (std::size_t i = 0; i < cube; ++i) sum += f3d[i] * f3d[i];
  return sum;
}

// Oskren's shells: a vector's energy times 4 pi r^2 shared between the shells i = int(r) and
// i + 1 by the weights i + 1 - r and r - i, each shell divided by the weights it got; the
// shells' sum, and stop the last shell met less 2.
double oskren(const Energies& en, std::vector<double>& ef, int& stop) {
  std::vector<double> weight(ef.size(), 0.0);
  stop = 0;
  en.lattice([&](int kx, int ky, int kz, double E, double count) {
    const float r = radius(kx, ky, kz);
    const int i = static_cast<int>(r), j = i + 1;
    stop = std::max(stop, j);
    const double V = E * kLs4Pi * static_cast<double>(r * r);
    const float w = static_cast<float>(j) - r;
    weight[static_cast<std::size_t>(i)] += count * w;
    ef[static_cast<std::size_t>(i)] += count * (w * V);
    weight[static_cast<std::size_t>(j)] += count * (1 - w);
    ef[static_cast<std::size_t>(j)] += count * ((1 - w) * V);
  });
  double sum = 0;
  for (std::size_t i = 0; i <= static_cast<std::size_t>(stop); ++i) {
    ef[i] /= weight[i];
    sum += ef[i];
  }
  stop -= 2;
  return sum;
}

// Tessaro's shells: a vector's energy to the shell nearest its radius (a radius halfway
// between two to the upper); the sum of the shells 0..n/2, stop n/2.
double tessaro(const Energies& en, std::vector<double>& ef, int& stop) {
  en.lattice([&](int kx, int ky, int kz, double E, double count) {
    const float r = radius(kx, ky, kz);
    const int i = static_cast<int>(r);
    ef[static_cast<std::size_t>(static_cast<float>(i) + 1 - r > 0.5f ? i : i + 1)] += count * E;
  });
  stop = en.n / 2;
  double sum = 0;
  for (std::size_t i = 0; i <= static_cast<std::size_t>(stop); ++i) sum += ef[i];
  return sum;
}

}  // namespace

void Spectra3D(LsContext& c) {
  const LsFieldData& fd = c.field;
  if (fd.NFX != fd.NFY || fd.NFY != fd.NFZ)
    lsError(c.script, lsMsg(c.main, kMsgGrid) + " Spectra3D: NFX /= NFY /= NFZ ");
  if (lsPow2Floor(fd.NFX) != fd.NFX)
    lsError(c.script, lsMsg(c.main, kMsgGrid) + " Spectra3D: NFX /= 2^k ");
  const int n = fd.NFX;
  const auto nn = static_cast<std::size_t>(n);
  const std::size_t cube = nn * nn * nn, half = nn * nn * (nn / 2 + 1);
  FftwArray<double> f3d(fftw_alloc_real(cube));
  FftwArray<fftw_complex> z3d(fftw_alloc_complex(half));
  Energies en;
  en.n = n;
  en.e.reset(fftw_alloc_real(half));
  std::vector<std::uint32_t> where;
  try {
    where.resize(static_cast<std::size_t>(fd.NoCells));
  } catch (const std::bad_alloc&) {
  }
  if (!f3d || !z3d || !en.e || where.size() != static_cast<std::size_t>(fd.NoCells))
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + " F3D & Z3D & FK");

  const double n3 = static_cast<double>(cube), scale = 0.5 / (n3 * n3);
  const std::size_t hx = nn / 2 + 1;
  double squares = 0, EK_3D = 0;
  const bool full = cubeplaces(c, n, where, f3d.get(), cube);
  bool first = true;
  for (const int comp : {c.fpar.iU, c.fpar.iV, c.fpar.iW}) {
    squares += placecomponent(fd, comp, where, full, f3d.get(), cube);
    fftw_plan plan = fftw_plan_dft_r2c_3d(n, n, n, f3d.get(), z3d.get(), FFTW_ESTIMATE);
    fftw_execute_dft_r2c(plan, f3d.get(), z3d.get());
    // the energies of the half and their total over the lattice (Energies::lattice's counts)
    for (std::size_t row = 0; row < nn * nn; ++row) {
      const fftw_complex* z = z3d.get() + row * hx;
      double* e = en.e.get() + row * hx;
      double inner = 0, once = 0;  // the row's sum; that of kx = 0 and n/2
      for (std::size_t kx = 0; kx < hx; ++kx) {
        const double E = scale * (z[kx][0] * z[kx][0] + z[kx][1] * z[kx][1]);
        e[kx] = (first ? 0.0 : e[kx]) + E;
        inner += E;
        if (kx == 0 || kx == hx - 1) once += E;
      }
      EK_3D += 2 * inner - once;  // kx = 0 and n/2 once, the others twice
    }
    fftw_destroy_plan(plan);
    first = false;
  }
  const double EVAL = 0.5 * squares / n3;
  lsListingBanner(c, lsMsg(c.main, kMsgTitle));
  item(c, "1. Sum(EVAL)......................= ", EVAL);
  item(c, "2. Sum(EK_3D).....................= ", EK_3D);

  const auto M = static_cast<std::size_t>(static_cast<float>(n) * kLsSqrt3);
  std::vector<double> ik(M + 3), ef(M + 3, 0.0);
  for (std::size_t i = 0; i < ik.size(); ++i) ik[i] = static_cast<double>(i);
  int stop = 0;
  double shells = 0;
  if (c.fpar.ModelEK == 1) {
    put(c, "3. Model(EK_Sphere)...............= Oskren");
    shells = oskren(en, ef, stop);
  } else {
    put(c, "4. Model(EK_Sphere)...............= Tessaro");
    shells = tessaro(en, ef, stop);
  }
  item(c, "5. Sum(EK_Sphere).................= ", shells);

  // the shells 2..stop
  const std::size_t count = stop >= 2 ? static_cast<std::size_t>(stop - 1) : 0;
  const std::span<const double> x = std::span(ik).subspan(2, count),
                                y = std::span(ef).subspan(2, count);
  if (c.set.IsPLOT) {
    c.graph.IsLogAxisX = c.graph.IsLogAxisY = true;
    lsWriteGraphScript(c.graph, "3D SPECTRUM", "iWave", "EK");
    lsAddLineGraph8(c.graph, c.set.colours, "EK(3D)", x, y);
    if (c.set.F0 > 0 && count > 0) {
      float Emax = static_cast<float>(y[0]), Emin = Emax;
      for (const double v : y) {
        Emax = std::max(Emax, static_cast<float>(v));
        Emin = std::min(Emin, static_cast<float>(v));
      }
      const LsRefLine ref = lsReferenceLine(c.set.F0, c.set.A, Emax, Emin, true);
      if (!ref.k.empty()) lsAddLineGraph(c.graph, c.set.colours, "iWave^(-5/3)", ref.k, ref.e);
    }
    lsRunScriptPlot(c.graph, c.main);
  }
  c.var.fname = "UXYZ";
  c.graph.IsLogAxisX = c.graph.IsLogAxisY = false;
  lsWritePythonPlot(c, "3D SPECTRUM", "-spect3d-", "iWave", "EF", " ", x, y);
}

}  // namespace ls
