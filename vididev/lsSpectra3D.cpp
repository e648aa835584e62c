#include "vididev/lsSpectra3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "ftools/fformat.h"
#include "vididev/lsContext.h"
#include "vididev/lsFftw.h"
#include "vididev/lsStats.h"

namespace ls {

namespace {

constexpr int kMsgAlloc = 29, kMsgGrid = 36, kMsgTitle = 37;
constexpr float kLsSqrt3 = 1.7320508f;
constexpr double kLs4Pi = 12.56636;
const std::string kEquals(58, '=');

// The energies 0.5 |X|^2 / n^6 of the transform's half, summed over the components: entry
// (kx, jy, jz) at (jz n + jy) (n/2 + 1) + kx, kx 0..n/2, jy and jz 0..n-1.
struct Energies {
  int n = 0;
  std::vector<double> e;
  // Of the lattice vector (kx, ky, kz), wave numbers -n/2+1..n/2: its own entry, or that of its
  // conjugate mirror -k when kx < 0 (a real field's transform has X(-k) = conj X(k)).
  double at(int kx, int ky, int kz) const {
    if (kx < 0) {
      kx = -kx;
      ky = -ky;
      kz = -kz;
    }
    const auto jy = static_cast<std::size_t>((ky + n) % n),
               jz = static_cast<std::size_t>((kz + n) % n);
    const auto nn = static_cast<std::size_t>(n);
    return e[(jz * nn + jy) * (nn / 2 + 1) + static_cast<std::size_t>(kx)];
  }
  // f(kx, ky, kz, E) for every vector of the n^3 lattice once.
  template <class F>
  void lattice(F&& f) const {
    const int lo = -n / 2 + 1, hi = n / 2;
    for (int kz = lo; kz <= hi; ++kz)
      for (int ky = lo; ky <= hi; ++ky)
        for (int kx = lo; kx <= hi; ++kx) f(kx, ky, kz, at(kx, ky, kz));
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

// The n^3 cube of component comp at the cells' first columns (X fastest), 0 where no cell
// stands; the run ends at a cell of a level other than 0.
void placecomponent(LsContext& c, int comp, double* f3d, int n) {
  const LsFieldData& fd = c.field;
  const auto nn = static_cast<std::size_t>(n);
  std::fill_n(f3d, nn * nn * nn, 0.0);
  const std::span<const float> u = fd.usf.column(comp);
  for (std::int32_t i = 1; i <= fd.NoCells; ++i) {
    const LsCell& cell = fd.cells(i);
    if (cell.Level != 0) lsError(c.script, lsMsg(c.main, kMsgAlloc) + " Cells%Level /= 0");
    const auto ix = static_cast<std::size_t>(cell.ix - 1),
               iy = static_cast<std::size_t>(cell.iy - 1),
               iz = static_cast<std::size_t>(cell.iz - 1);
    if (ix >= nn || iy >= nn || iz >= nn) continue;  // no column of the cube
    f3d[(iz * nn + iy) * nn + ix] = u[static_cast<std::size_t>(i - 1)];
  }
}

// Oskren's shells: a vector's energy times 4 pi r^2 shared between the shells i = int(r) and
// i + 1 by the weights i + 1 - r and r - i, each shell divided by the weights it got; the
// shells' sum, and stop the last shell met less 2.
double oskren(const Energies& en, std::vector<double>& ef, int& stop) {
  std::vector<double> weight(ef.size(), 0.0);
  stop = 0;
  en.lattice([&](int kx, int ky, int kz, double E) {
    const float r = radius(kx, ky, kz);
    const int i = static_cast<int>(r), j = i + 1;
    stop = std::max(stop, j);
    const double V = E * kLs4Pi * static_cast<double>(r * r);
    const float w = static_cast<float>(j) - r;
    weight[static_cast<std::size_t>(i)] += w;
    ef[static_cast<std::size_t>(i)] += w * V;
    weight[static_cast<std::size_t>(j)] += 1 - w;
    ef[static_cast<std::size_t>(j)] += (1 - w) * V;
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
  en.lattice([&](int kx, int ky, int kz, double E) {
    const float r = radius(kx, ky, kz);
    const int i = static_cast<int>(r);
    ef[static_cast<std::size_t>(static_cast<float>(i) + 1 - r > 0.5f ? i : i + 1)] += E;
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
  try {
    en.e.assign(half, 0.0);
  } catch (const std::bad_alloc&) {
  }
  if (!f3d || !z3d || en.e.size() != half)
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + " F3D & Z3D & FK");

  const double n3 = static_cast<double>(cube), n6 = n3 * n3;
  double EVAL = 0;
  for (const int comp : {c.fpar.iU, c.fpar.iV, c.fpar.iW}) {
    placecomponent(c, comp, f3d.get(), n);
    for (std::size_t i = 0; i < cube; ++i) EVAL += 0.5 * f3d.get()[i] * f3d.get()[i] / n3;
    fftw_plan plan = fftw_plan_dft_r2c_3d(n, n, n, f3d.get(), z3d.get(), FFTW_ESTIMATE);
    fftw_execute_dft_r2c(plan, f3d.get(), z3d.get());
    for (std::size_t k = 0; k < half; ++k) {
      const double* z = z3d.get()[k];
      en.e[k] += 0.5 * (z[0] * z[0] + z[1] * z[1]) / n6;
    }
    fftw_destroy_plan(plan);
  }
  double EK_3D = 0;
  en.lattice([&](int, int, int, double E) { EK_3D += E; });
  put(c, "");
  put(c, kEquals);
  put(c, "===    " + lsMsg(c.main, kMsgTitle));
  put(c, kEquals);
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
