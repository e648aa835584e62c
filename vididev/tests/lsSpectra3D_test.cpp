// SPECTRA3D on cubes compiled by casebuild, with velocity fields whose spectra are known: a
// constant, products of cosines, a diagonal wave, a random field checked against a full complex
// transform; its grid checks; its graph and table.
#include "vididev/lsSpectra3D.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "ftools/atNumeric.h"
#include "vididev/tests/lsfield.h"
#include "vididev/tests/lsstat.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using std::numbers::pi;

// u, v, w at the cell of columns (i, j, k) from 0.
using Velocity = std::function<std::array<double, 3>(int i, int j, int k)>;

// An octree cube of n^3 cells (or another shape) over the unit cube, compiled once.
class Cube {
 public:
  explicit Cube(std::array<int, 3> cells, std::vector<std::string> grid = {},
                std::vector<std::string> special = {}, std::vector<std::string> patches = {}) {
    lsfield::Box b;
    b.cells = cells;
    b.vars = "UGX, UGY, UGZ";
    b.MaxLevel = grid.empty() ? 0 : 1;
    b.grid = std::move(grid);
    b.special = std::move(special);
    b.patches = std::move(patches);
    prefix_ = lsfield::compile(d_.path(), b);
  }
  // Step 1 of the velocity; the load statement.
  std::string step(const Velocity& u) const {
    const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(prefix_);
    std::map<std::string, int> comp{{"UGX", 0}, {"UGY", 1}, {"UGZ", 2}};
    std::vector<int> of;
    for (const std::string& n : g.names) of.push_back(comp.count(n) ? comp[n] : -1);
    cftest::writeKrsField(g, prefix_, "1", {}, [&](int v, const cftest::KrsFieldPoint& p) {
      const int c = of[static_cast<std::size_t>(v)];
      return c < 0 ? 0.0f
                   : static_cast<float>(u(p.i - 1, p.j - 1, p.k - 1)[static_cast<std::size_t>(c)]);
    });
    return "LoadKRS(" + prefix_ + ", 1)\n";
  }

 private:
  kvtest::TempDir d_;
  std::string prefix_;
};

const Cube& cube16() {
  static const Cube c({16, 16, 16});
  return c;
}

constexpr int kN = 16;
const std::string kTable = "PrefixOutFiles = run_\nIsOUT = T\nIsPLOT = F\n";

double item(const Lines& l, const std::string& label) {
  return lsstat::item(l, label);
}
const std::string kEVAL = "1. Sum(EVAL)......................= ";
const std::string kEK3D = "2. Sum(EK_3D).....................= ";
const std::string kShells = "5. Sum(EK_Sphere).................= ";

// The shells of the table: value by shell number.
std::map<int, double> shells(lsfield::Context& x) {
  std::map<int, double> s;
  for (const std::vector<double>& r :
       lsstat::readdat(x.out().root() + "run_-spect3d-UXYZ.dat").rows)
    s[static_cast<int>(r[0])] = r[1];
  return s;
}

// The statements on the step of the velocity: "" or the error.
std::string spectra(lsfield::Context& x, const Velocity& u, const std::string& statements) {
  return x.block(cube16().step(u) + statements);
}

double wave(int i, int a) {
  return std::cos(2 * pi * a * (i + 0.5) / kN);
}

// u = 1: all of the energy 0.5 at the zero vector; shell sums of both models.
TEST(LsSpectra3D, ConstantField) {
  lsfield::Context x;
  ASSERT_EQ(spectra(
                x,
                [](int, int, int) {
                  return std::array<double, 3>{1, 0, 0};
                },
                kTable + "ModelSpectra3D(Tessaro)\nSPECTRA3D(UGX, UGY, UGZ)\n"),
            "");
  const Lines l = x.listing();
  const Lines want{"",
                   std::string(58, '='),
                   "===    C37",
                   std::string(58, '='),
                   kEVAL + "  0.50000    ",
                   kEK3D + "  0.50000    ",
                   "4. Model(EK_Sphere)...............= Tessaro",
                   kShells + "  0.50000    "};
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
  const std::map<int, double> s = shells(x);
  ASSERT_EQ(s.size(), 7u);  // shells 2..8
  for (const auto& [k, v] : s) EXPECT_NEAR(v, 0.0, 1e-12) << k;
}

// Products of cosines: EK_3D = EVAL; Tessaro's energy in the shell of |(a, b, c)|, Oskren's
// shared between the shells on either side of it; a diagonal wave keeps its energy (the mirror
// of a vector outside the transform's half counted).
TEST(LsSpectra3D, WavesKeepTheirEnergy) {
  struct Case {
    std::array<int, 3> abc;
    std::string model;
    std::vector<int> filled;  // the shells that hold energy, from 2
  };
  const Case cases[] = {
      {{1, 2, 2}, "Tessaro", {3}},    // r = 3
      {{3, 4, 0}, "Tessaro", {5}},    // r = 5
      {{2, 1, 1}, "Tessaro", {2}},    // r = 2.449
      {{2, 1, 1}, "Oskren", {2, 3}},  // r = 2.449: shells 2 and 3
      {{5, 5, 5}, "Oskren", {8, 9}},  // r = 8.66
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.abc[0]) + c.model);
    lsfield::Context x;
    const auto [a, b, cc] = c.abc;
    ASSERT_EQ(spectra(
                  x,
                  [&](int i, int j, int k) {
                    return std::array<double, 3>{0, wave(i, a) * wave(j, b) * wave(k, cc), 0};
                  },
                  kTable + "ModelSpectra3D(" + c.model + ")\nSPECTRA3D(UGX, UGY, UGZ)\n"),
              "");
    const Lines l = x.listing();
    const double EVAL = item(l, kEVAL);
    EXPECT_NEAR(EVAL, 0.5 / (c.abc[2] ? 8 : 4), 1e-6);
    EXPECT_NEAR(item(l, kEK3D), EVAL, 2e-5 * EVAL);
    const std::map<int, double> s = shells(x);
    for (const auto& [k, v] : s) {
      if (std::find(c.filled.begin(), c.filled.end(), k) != c.filled.end())
        EXPECT_GT(v, 1e-3 * EVAL) << k;
      else
        EXPECT_LT(std::abs(v), 1e-9 * EVAL) << k;
    }
    if (c.model == "Tessaro") {
      EXPECT_NEAR(s.at(c.filled[0]), EVAL, 2e-5 * EVAL);
    }
  }
  // cos(2 pi 2 (x - y)): its vectors (2, -2, 0) and (-2, 2, 0) lie in no octant of
  // non-negative wave numbers
  lsfield::Context x;
  ASSERT_EQ(spectra(
                x,
                [](int i, int j, int) {
                  return std::array<double, 3>{std::cos(2 * pi * 2 * (i - j) / kN), 0, 0};
                },
                kTable + "ModelSpectra3D(Tessaro)\nSPECTRA3D(UGX, UGY, UGZ)\n"),
            "");
  const Lines l = x.listing();
  EXPECT_NEAR(item(l, kEVAL), 0.25, 1e-6);
  EXPECT_NEAR(item(l, kEK3D), 0.25, 1e-6);
  EXPECT_NEAR(shells(x).at(3), 0.25, 1e-5);
}

// A random field: EK_3D = EVAL, and Tessaro's shells those of the energies of a full complex
// transform of the same cube (every wave vector of it, no mirrors).
TEST(LsSpectra3D, RandomFieldAgainstAFullTransform) {
  ft::RandomState st;
  std::vector<std::array<double, 3>> u(kN * kN * kN);
  for (auto& v : u) {
    // single precision, as the results file holds them
    for (double& c : v) c = static_cast<float>(ft::randomuniform(st) - 0.5);
  }
  const auto at = [&](int i, int j, int k) {
    return u[static_cast<std::size_t>((k * kN + j) * kN + i)];
  };
  lsfield::Context x;
  ASSERT_EQ(spectra(x, at, kTable + "ModelSpectra3D(Tessaro)\nSPECTRA3D(UGX, UGY, UGZ)\n"), "");
  const Lines l = x.listing();
  const double EVAL = item(l, kEVAL);
  EXPECT_NEAR(item(l, kEK3D), EVAL, 2e-5 * EVAL);  // the listing's 5 digits

  std::vector<double> want(30, 0.0);
  double total = 0;
  std::vector<std::complex<double>> in(u.size()), out(u.size());
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t m = 0; m < u.size(); ++m) in[m] = u[m][c];
    fftw_plan p =
        fftw_plan_dft_3d(kN, kN, kN, reinterpret_cast<fftw_complex*>(in.data()),
                         reinterpret_cast<fftw_complex*>(out.data()), FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    for (int kz = 0; kz < kN; ++kz)
      for (int ky = 0; ky < kN; ++ky)
        for (int kx = 0; kx < kN; ++kx) {
          const auto sgn = [](int k) { return k > kN / 2 ? k - kN : k; };
          const double r = std::sqrt(sgn(kx) * sgn(kx) + sgn(ky) * sgn(ky) + sgn(kz) * sgn(kz));
          const double e = 0.5 *
                           std::norm(out[static_cast<std::size_t>((kz * kN + ky) * kN + kx)]) /
                           std::pow(kN, 6);
          want[static_cast<std::size_t>(std::floor(r + 0.5))] += e;
          total += e;
        }
  }
  EXPECT_NEAR(EVAL, total, 2e-5 * total);
  const std::map<int, double> s = shells(x);
  ASSERT_EQ(s.size(), 7u);
  for (const auto& [k, v] : s) EXPECT_NEAR(v, want[static_cast<std::size_t>(k)], 2e-5 * v) << k;
}

// The graph: logarithmic, the shells 2..8 (Tessaro) and 2..12 (Oskren), the reference line
// only with F0 above 0; none without IsPLOT; the models switched within a block.
TEST(LsSpectra3D, GraphsAndModels) {
  const Velocity noise = [](int i, int j, int k) {
    return std::array<double, 3>{std::sin(i * 1.3 + j * 0.7), std::cos(j * 2.1 + k),
                                 std::sin(k * i * 0.3)};
  };
  lsfield::Context x;
  ASSERT_EQ(spectra(x, noise,
                    "PrefixOutFiles = run_\nIsOUT = T\nSPECTRA3D(UGX, UGY, UGZ, 4, 0.01)\n"
                    "ModelSpectra3D(Tessaro)\nSPECTRA3D(UGX, UGY, UGZ, 0, 0.01)\n"
                    "SPECTRA3D(UGX, UGY, UGZ, 4)\n"),
            "");
  const std::vector<kvtest::KvRecord> plots = x.plots();
  ASSERT_EQ(plots.size(), 3u);
  const std::string& first = plots[0].files.at(0).second;
  EXPECT_NE(first.find("IsLogAxisX = T\nIsLogAxisY = T\n"), std::string::npos);
  std::vector<lsstat::Graph> g = lsstat::graphs(first);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].header.substr(0, 17), "AddGraph(\"EK(3D)\"");
  EXPECT_EQ(g[1].header.substr(0, 23), "AddGraph(\"iWave^(-5/3)\"");
  ASSERT_EQ(g[0].points.size(), 11u);  // Oskren: 2..12
  EXPECT_EQ(g[0].points.front()[0], 2.0);
  EXPECT_EQ(g[0].points.back()[0], 12.0);
  ASSERT_EQ(g[1].points.size(), 100u);
  for (std::size_t k = 1; k < 3; ++k) {
    g = lsstat::graphs(plots[k].files.at(0).second);
    ASSERT_EQ(g.size(), 1u) << k;       // F0 0, or four words: no line
    EXPECT_EQ(g[0].points.size(), 7u);  // Tessaro: 2..8
  }
  const Lines l = x.listing();
  Lines models;
  for (const std::string& s : l)
    if (s.find("Model(EK_Sphere)") != std::string::npos) models.push_back(s.substr(0, 2));
  EXPECT_EQ(models, (Lines{"3.", "4.", "4."}));

  lsfield::Context y;
  ASSERT_EQ(spectra(y, noise, kTable + "SPECTRA3D(UGX, UGY, UGZ)\n"), "");
  EXPECT_TRUE(y.plots().empty());
  EXPECT_EQ(lsstat::entries(y.out().path()), Lines{"run_-spect3d-UXYZ.dat"});
}

// Grids it does not take: their errors, before any line of its listing entry.
TEST(LsSpectra3D, GridsItDoesNotTake) {
  const Velocity one = [](int, int, int) { return std::array<double, 3>{1, 0, 0}; };
  struct Case {
    std::array<int, 3> cells;
    std::vector<std::string> grid, special, patches;
    std::string error;
  };
  const Case cases[] = {
      {{48, 48, 48}, {}, {}, {}, "Error (3): C36 Spectra3D: NFX /= 2^k"},
      {{32, 32, 16}, {}, {}, {}, "Error (3): C36 Spectra3D: NFX /= NFY /= NFZ"},
      {{4, 4, 4},
       {"NoLayers = 1"},
       {"I(\"MINLEVEL.Fine\") = 1"},
       {"Fine = PATCH(Fine, 5, 0, 0, 0, 0.5, 0.5, 0.25)"},
       "Error (3): C29 Cells%Level /= 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Cube cube(c.cells, c.grid, c.special, c.patches);
    lsfield::Context x;
    const std::string load = cube.step(one);
    EXPECT_EQ(x.block(load + "SPECTRA3D(UGX, UGY, UGZ)\n"), c.error);
    const Lines l = x.listing();
    EXPECT_EQ(std::find(l.begin(), l.end(), "===    C37"), l.end());
  }
}

}  // namespace
