// Free-surface flows on the octree grid compiled by casebuild and run by hydrocore, gravity
// acting through the interface force: water at rest under air in a closed column ("VOF_TSUI"),
// in each of the three ways the force can go, and the collapse of a water column against the
// measurements of Martin & Moyce (1952), serially and on 4 processes, by "VOF_TSUI" and by
// "VOF_CICSAM". The results are read from the VTK files (cell values) by VTK's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "casefile/testing/vtkread.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

constexpr double kG = 9.81;

// A closed 2-D tank of water and air on an octree of nx x ny base cells, L x H (depth one
// cell), gravity −9.81 along Y, the VOF step "VOF_TSUI", cell values in the VTK files saved
// every `save` seconds up to `end` in steps of dt. The liquid is the box x < wx, y < wy, given
// by the tables of two user variables at the start; `special` adds special data. The base
// cells are refined `level` times along the walls (0: a uniform grid); at most `sweeps` sweeps
// a step.
struct Tank {
  double L, H;
  int nx, ny;
  double wx, wy;
  double dt, end, save;
  std::string special;
  int level = 0, sweeps = 5;
};

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.7g", v);
  return b;
}

std::string kfile(const Tank& t) {
  const std::string dz = num(t.L / t.nx), L = num(t.L), H = num(t.H);
  // The steps of the tables a hair either side of the liquid's edge (no cell centre lies there).
  const auto step = [](double at) {
    return "0, 1, " + num(at * (1 - 1e-5)) + ", 1, " + num(at * (1 + 1e-5)) + ", 0, 10, 0";
  };
  return "[Description]\nWater and air in a closed tank\n[Macro Variables]\n"
         "[Main]\nPrefixResFiles = vof\nWayOfSolve = 2\nTypeMesh = 3\nIsSteady = F\n"
         "IsSaveVTKRES = T\n[Special Data]\nL(\"VTK.OUTCELL\") = T\n" +
         t.special +
         "[PHI Variables]\nUsed(PF, UGX, UGY, VOF)\nInit(\"UGX\") = 0\nInit(\"UGY\") = 0\n"
         "Init(\"PF\") = 0\nInit(\"VOF\") = MyForm(MX*MY)\n"
         "[Solver]\nMaxSweep = " +
         std::to_string(t.sweeps) + "\nFVESheme = 3\nEps = 1.0E-6\nXpfZERO = " + num(t.L * 0.98) +
         "\nYpfZERO = " + num(t.H * 0.98) + "\n[Time Grid]\nTZone(0, " + num(t.end) + ", " +
         num(t.dt) + ", " + num(t.save) + ", 0)\n[XR Grid]\nZone(1) = " + L + ", " +
         std::to_string(t.nx) + ", 1, 1\n[YFI Grid]\nZone(1) = " + H + ", " + std::to_string(t.ny) +
         ", 1, 1\n[ZZ Grid]\nZone(1) = " + dz +
         ", 1, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = " + std::to_string(t.level) +
         "\nNoLayers = 2\n[Control]\n"
         "[Properties]\nPROP(\"Water.Dens\") = 1000\nPROP(\"Water.Visc\") = 1.0E-6\n"
         "PROP(\"Water.Dens.FLU\") = 1000\nPROP(\"Water.Dens.GAS\") = 1.2\n"
         "PROP(\"Water.Visc.FLU\") = 1.0E-6\nPROP(\"Water.Visc.GAS\") = 1.5E-5\n"
         "[Patches]\nBox = Domain(10, Water)\n"
         "Top = PATCH(Top, 3, 0, " +
         H + ", 0, " + L + ", 0, " + dz + ")\nBottom = PATCH(Bottom, 3, 0, 0, 0, " + L + ", 0, " +
         dz + ")\nWest = PATCH(West, 3, 0, 0, 0, 0, " + H + ", " + dz +
         ")\nEast = PATCH(East, 3, " + L + ", 0, 0, 0, " + H + ", " + dz +
         ")\n[Boundary Conditions]\n[Sources]\n[Parall]\n[User Data]\n"
         "[Internal Sources]\ninteger(ArxForce)\nreal(AGravY)\nArxForce = 3\nAGravY = -9.81\n"
         "[Porous Models]\n[Turbulence]\n[User Variables]\nUsed(MX, MY)\nCalc(\"MX\") = "
         "MyTable(X, " +
         step(t.wx) + ")\nCalc(\"MY\") = MyTable(Y, " + step(t.wy) +
         ")\nEntryCalc(\"MX\") = setof(0)\nEntryCalc(\"MY\") = setof(0)\n[User Scalars]\n"
         "[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
}

// casebuild (on `parts` sub-domains, 0: serial) and hydrocore on as many processes.
int compileAndRun(Sandbox& box, const Tank& t, int parts) {
  box.file("vof.k", kfile(t));
  Lines compile = {"vof.k", "-nologo", "-nogenf90"};
  if (parts > 0) compile.push_back("-p:" + std::to_string(parts));
  EXPECT_EQ(box.run(kCasebuild, compile).status, 2);
  return box.run(kHydrocore, parts > 0 ? Lines{"vof.kid", "-p:"} : Lines{"vof.kid"}, parts).status;
}

// The cells of one VTK file: centre, volume, and the cell values by name.
struct Cells {
  std::vector<std::array<double, 3>> centre;
  std::vector<double> volume;
  std::map<std::string, std::vector<double>> value;
};

Cells cellsOf(const fs::path& file) {
  const vtkread::Read r = vtkread::readVtk(file.string());
  Cells c;
  for (const std::vector<int>& cell : r.cells) {
    std::array<double, 3> lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (const int p : cell)
      for (std::size_t d = 0; d < 3; ++d) {
        lo[d] = std::min(lo[d], r.points[static_cast<std::size_t>(p)][d]);
        hi[d] = std::max(hi[d], r.points[static_cast<std::size_t>(p)][d]);
      }
    c.centre.push_back({(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2});
    c.volume.push_back((hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]));
  }
  for (const auto& [name, v] : r.arrays) {
    if (name.rfind("celldata ", 0) != 0) continue;
    std::vector<double>& to = c.value[name.substr(9)];
    for (const std::vector<double>& x : v) to.push_back(x.at(0));
  }
  return c;
}

// The times and files of the VTK series (its entries "name": "./vof<n>.vtk", "time": t).
std::vector<std::pair<double, fs::path>> series(const fs::path& work) {
  std::ifstream in(work / "vof.vtk.series");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<double, fs::path>> s;
  const std::regex entry(R"re("name": *"\./([^"]+)", *"time": *([-+0-9.Ee]+))re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
       it != std::sregex_iterator(); ++it)
    s.emplace_back(std::stod((*it)[2]), work / (*it)[1].str());
  return s;
}

// ---- the column at rest ----------------------------------------------------------------------

// The largest velocity of a file's cells.
double largestVelocity(const Cells& c) {
  double u = 0;
  for (std::size_t i = 0; i < c.centre.size(); ++i)
    u = std::max({u, std::abs(c.value.at("UGX")[i]), std::abs(c.value.at("UGY")[i])});
  return u;
}

// Runs the column of tank t and checks the jump of the pressure from the bottom row to the top
// one, (ρF − ρG)·g·h within 1 %; returns the largest velocity after the first step and at the
// end, 0.2 s.
std::pair<double, double> columnAtRest(Sandbox& box, const Tank& t) {
  EXPECT_EQ(compileAndRun(box, t, 0), 0);
  const auto files = series(box.work());
  if (files.size() < 2) {
    ADD_FAILURE() << "the series holds " << files.size() << " files";
    return {1e30, 1e30};
  }
  EXPECT_NEAR(files.front().first, 0.001, 1e-9);
  EXPECT_NEAR(files.back().first, 0.2, 1e-9);
  const Cells first = cellsOf(files.front().second), c = cellsOf(files.back().second);
  double top = 0, bottom = 0;
  int nt = 0, nb = 0;
  const double h = 0.2 / 16 / (1 << t.level);  // the rows along the bottom and the top
  for (std::size_t i = 0; i < c.centre.size(); ++i) {
    if (c.centre[i][1] < h) {
      bottom += c.value.at("PF")[i];
      ++nb;
    } else if (c.centre[i][1] > 0.2 - h) {
      top += c.value.at("PF")[i];
      ++nt;
    }
  }
  EXPECT_GT(nt, 0);
  EXPECT_GT(nb, 0);
  if (nt > 0 && nb > 0) {
    EXPECT_NEAR(bottom / nb - top / nt, 1000 * kG * 0.1, 0.01 * 1000 * kG * 0.1);
  }
  return {largestVelocity(first), largestVelocity(c)};
}

// A box 0.1 m x 0.2 m of 8 x 16 cells, water to 0.1 m, 200 steps of 1 ms, saved after the first
// step and at the end: the fluid stays at rest and the pressure jumps by (ρF − ρG)·g·h across
// the interface (PF holds the pressure less the hydrostatic part of each phase, uniform in
// each). By face the body forces keep it at rest below 1e-6 m/s to the end (about 2e-7 m/s);
// by cells below 1e-6 m/s after the first step, but the air above the band drifts to about
// 5e-5 m/s by the end (a force out of balance moves the band at 1e-2 m/s and more). With the body
// forces off, the momentum sources and the face-flux correction give the same pressure, but the
// cell form φ(c)·∇α(c) misses the jumps of the face form by (ρF − ρG)·g·h/4 times the second
// difference of α across the smoothed band, which drives a circulation of about 0.1 m/s in the
// band: its velocity is not held to the bound.
TEST(UskVOFFlowRun, WaterAtRestInAColumnByEachWayOfTheForce) {
  struct Way {
    const char* name;
    std::string special;
    double end;  // the bound of the velocity at the end, 0: none
  };
  const Way ways[] = {
      {"body forces at the faces", "", 1e-6},
      {"body forces at the cells", "L(\"IsBodyForceVOF_byFACE\") = F\n", 1e-4},
      {"momentum sources", "L(\"IsBodyForceVOF\") = F\n", 0},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Sandbox box(std::string("uskvofflow_column_") + std::to_string(&w - ways));
    const auto [first, last] =
        columnAtRest(box, Tank{0.1, 0.2, 8, 16, 1.0, 0.1, 0.001, 0.2, 0.2, w.special});
    if (w.end > 0) {
      EXPECT_LT(first, 1e-6);
      EXPECT_LT(last, w.end);
    }
  }
}

// The column on base cells refined once along the walls (cells of 6.25 mm there, 12.5 mm in
// the middle), so that the interface runs through faces between cells of two sizes, the force
// taken at the faces. Their line of centres leans out of the normal, and the force stays in
// balance only with the pressure gradient formed from the face values as the body forces form
// their cells' force, and with force and pressure taken along that line at the face (a fitted
// pressure gradient drove the air there at 0.4 m/s within the first step, and the run blew
// up). The force is that of VOF itself (IsSMO_VOFPROP F): the smoothed field is not layered
// next to the larger cells (their node means take the nodes in the middle of their sides), its
// force is the gradient of no pressure, and that column stirs at some 1 m/s. The first step
// needs more sweeps here to settle from PF 0.
TEST(UskVOFFlowRun, WaterAtRestOnARefinedOctree) {
  Sandbox box("uskvofflow_column_refined");
  Tank t{0.1, 0.2, 8, 16, 1.0, 0.1, 0.001, 0.2, 0.2, "L(\"IsSMO_VOFPROP\") = F\n"};
  t.level = 1;
  t.sweeps = 20;
  const auto [first, last] = columnAtRest(box, t);
  EXPECT_LT(first, 1e-4);
  EXPECT_LT(last, 1e-4);
}

// ---- the dam break -------------------------------------------------------------------------

// Martin, J.C. & Moyce, W.J. (1952), Phil. Trans. R. Soc. Lond. A 244(882), 312-324,
// doi:10.1098/rsta.1952.0006, Table 2 (the front of the n² = 2 column) as re-tabulated in the
// reference file martin_moyce1952_dambreak.csv (series front_Z, src T2): Z = z/a against
// T = t·√(2g/a), the points up to T = 3.
struct FrontPoint {
  double T, Z;
};
constexpr FrontPoint kMartinMoyce[] = {{0.41, 1.11}, {0.84, 1.22}, {1.19, 1.44}, {1.43, 1.67},
                                       {1.63, 1.89}, {1.83, 2.11}, {1.98, 2.33}, {2.20, 2.56},
                                       {2.32, 2.78}, {2.51, 3.00}, {2.65, 3.22}, {2.83, 3.44},
                                       {2.98, 3.67}};
// The measured front lags an instantaneous release (the diaphragm that held the column took
// time to go): the reference file gives ΔT = 0.15 to 0.25 from public comparisons; the
// computed fronts are compared at T − 0.25 (at T − 0.175 they run up to 8 % ahead, unshifted
// up to 20 %).
constexpr double kReleaseLag = 0.25;

constexpr double kA = 0.05715;

// The front of the bottom row of cells of a file: where VOF falls through 0.5 after the largest
// centre with VOF ≥ 0.5 (between it and the next centre, linearly), over a.
double frontZ(const Cells& c, double h) {
  std::vector<std::pair<double, double>> row;
  for (std::size_t i = 0; i < c.centre.size(); ++i)
    if (c.centre[i][1] < h) row.emplace_back(c.centre[i][0], c.value.at("VOF")[i]);
  std::sort(row.begin(), row.end());
  std::size_t last = 0;
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i].second >= 0.5) last = i;
  double x = row[last].first;
  if (last + 1 < row.size()) {
    const auto& [x0, v0] = row[last];
    const auto& [x1, v1] = row[last + 1];
    x = x0 + (x1 - x0) * (v0 - 0.5) / (v0 - v1);
  }
  return x / kA;
}

// A column a wide and 2a high in a tank 5a long and 4a high, cells a/20, to T = 3 in steps of
// 0.5 ms, saved every ΔT ≈ 0.2, with the special data `special` (the step's scheme): the surge
// front against the measured one within 5 % from T = 1 and 10 % before, the liquid volume kept
// within 0.5 %, and the 4-process fronts those of the serial run within one cell.
void damBreak(const std::string& name, const std::string& special) {
  const double tScale = std::sqrt(2 * kG / kA);
  const Tank t{5 * kA, 4 * kA, 100, 80, kA, 2 * kA, 0.0005, 3.0 / tScale, 0.2 / tScale, special};
  const double h = kA / 20;
  std::map<int, std::vector<std::pair<double, double>>> fronts;  // by parts: (T, Z)
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers slow a run some five times: the serial run alone there; the plain build
  // compares the 4-process run.
  const std::array kParts{0};
#else
  const std::array kParts{0, 4};
#endif
  for (const int parts : kParts) {
    SCOPED_TRACE(parts);
    Sandbox box("uskvofflow_" + name + std::to_string(parts));
    ASSERT_EQ(compileAndRun(box, t, parts), 0);
    const auto files = series(box.work());
    ASSERT_GE(files.size(), 15u);
    double volume0 = -1;
    for (const auto& [time, file] : files) {
      const Cells c = cellsOf(file);
      double v = 0;
      for (std::size_t i = 0; i < c.volume.size(); ++i) v += c.volume[i] * c.value.at("VOF")[i];
      if (volume0 < 0) {
        volume0 = v;
        EXPECT_NEAR(v, 2 * kA * kA * h, 0.01 * 2 * kA * kA * h);
      }
      EXPECT_NEAR(v, volume0, 0.005 * volume0) << "time " << time;
      fronts[parts].emplace_back(time * tScale, frontZ(c, h));
    }
  }
  // The computed front at time T (linearly between the saved times).
  const auto at = [&](const std::vector<std::pair<double, double>>& f, double T) {
    for (std::size_t i = 1; i < f.size(); ++i)
      if (f[i].first >= T)
        return f[i - 1].second + (f[i].second - f[i - 1].second) * (T - f[i - 1].first) /
                                     (f[i].first - f[i - 1].first);
    return f.back().second;
  };
  for (const FrontPoint& p : kMartinMoyce) {
    const double z = at(fronts[0], p.T - kReleaseLag);
    EXPECT_NEAR(z, p.Z, (p.T >= 1 ? 0.05 : 0.10) * p.Z) << "T " << p.T;
  }
  if (fronts.count(4) == 0) return;
  ASSERT_EQ(fronts[4].size(), fronts[0].size());
  for (std::size_t i = 0; i < fronts[0].size(); ++i)
    EXPECT_NEAR(fronts[4][i].second, fronts[0][i].second, 1.0 / 20 + 1e-9)
        << "T " << fronts[0][i].first;
}

TEST(UskVOFFlowRun, DamBreakFrontFollowsMartinAndMoyce) {
  damBreak("dambreak", "");
}

// The same with the CICSAM step in its Ubbink variant (some 100 s serially, 80 s on 4
// processes: the sanitizers' five-fold slow-down would take the serial run past CTest's limit,
// so only the plain build runs it).
TEST(UskVOFFlowRun, DamBreakByCICSAMFollowsMartinAndMoyce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  damBreak("dambreak_cicsam", "C(\"ModelVOF\") = \"VOF_CICSAM\"\nL(\"IsUseBetaF_UBbink\") = T\n");
}

}  // namespace
