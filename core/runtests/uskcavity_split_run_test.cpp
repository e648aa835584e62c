// The lid-driven cavity of examples/cavityoct at Re 100 on an octree grid, run by split_fields
// serially and on 4 processes with PF solved by KIVA, by hypre's BoomerAMG and by KIVA_ILU:
// every run converges, its centre lines lie within 0.02 of the lid speed of Ghia et al.'s, and
// each split run's fields equal the serial run's within 1e-5 of the lid speed (PF within 1e-5 of
// the lid's dynamic pressure).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "core/runtests/sandbox.h"
#include "core/runtests/uskghia.h"
#include "core/testing/uskgrids.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";
const std::string kSplitFields = KV_SPLIT_FIELDS;

constexpr double kSide = 0.1, kLidSpeed = 0.001, kDensity = 1000;
constexpr int kSweepLimit = 3000;

// The example with 32 base cells refined one level along the walls and PF solved by `solver`.
std::string cavityCase(const std::string& solver) {
  const std::string les = "MaxIter(\"PF\") = 20\nLESSolver(\"PF\") = \"" + solver + "\"\n";
  return usktest::edited(usktest::cavityK(), {{"N = 10\n", "N = 32\n"},
                                              {"MaxLevel = 2\n", "MaxLevel = 1\n"},
                                              {"MaxIter(\"PF\") = 20\n", les}});
}

// One run's own cells of every process: the cells for the Ghia sample, and the value of every
// variable at every cell (the key its centre as written).
struct CavityRun {
  int sweeps = 0;
  std::vector<GhiaCell> cells;
  std::map<std::pair<std::string, std::string>, double> values;  // (name, centre)
};

CavityRun runCase(const std::string& name, const std::string& k, int ranks) {
  CavityRun r;
  Sandbox s(name);
  s.file("cavityoct.k", k);
  Lines build{"cavityoct.k", "-nologo", "-nogenf90"};
  if (ranks > 0) build.push_back("-p:" + std::to_string(ranks));
  EXPECT_EQ(s.run(kCasebuild, build).status, 2);
  const Ran ran = s.run(kSplitFields,
                        ranks > 0 ? Lines{"cavityoct.kid", "-p:"} : Lines{"cavityoct.kid"}, ranks);
  EXPECT_EQ(ran.status, 0);
  std::map<std::string, GhiaCell> cells;
  for (int p = 0; p < std::max(ranks, 1); ++p) {
    std::ifstream in(s.work() / ("fields." + std::to_string(p)));
    EXPECT_TRUE(in) << "process " << p;
    std::string word;
    in >> word >> r.sweeps;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string what, x, y, z;
      if (!(l >> what >> x >> y >> z)) continue;
      const std::string at = x + " " + y + " " + z;
      GhiaCell& cell = cells[at];
      if (what == "box") {
        double lz = 0, hz = 0;
        l >> cell.lo[0] >> cell.lo[1] >> lz >> cell.hi[0] >> cell.hi[1] >> hz;
        cell.centre = {std::stod(x), std::stod(y)};
        continue;
      }
      std::array<double, 3> f{};
      double gz = 0;
      l >> f[0] >> f[1] >> f[2] >> gz;
      if (what == "UGX") cell.u = f;
      if (what == "UGY") cell.v = f;
      const bool fresh = r.values.emplace(std::pair{what, at}, f[0]).second;
      EXPECT_TRUE(fresh) << what << " at " << at << " held twice";
    }
  }
  for (const auto& [at, cell] : cells) r.cells.push_back(cell);
  return r;
}

void expectGhia(const CavityRun& r) {
  EXPECT_LT(r.sweeps, kSweepLimit);
  const auto [du, dv] = ghiaErrors(r.cells, kSide, kLidSpeed);
  EXPECT_LT(du, 0.02);
  EXPECT_LT(dv, 0.02);
}

// On 32 x 32 base cells refined one level along the walls; the serial run solves PF by KIVA.
TEST(UskSplitCavity, EachSolverOnFourProcessesEqualsTheSerialRun) {
  const CavityRun want = runCase("uskcavity_serial", cavityCase("KIVA"), 0);
  {
    SCOPED_TRACE("serial");
    expectGhia(want);
  }
  ASSERT_FALSE(want.values.empty());
  for (const std::string solver : {"KIVA", "HYPRE", "KIVA_ILU"}) {
    SCOPED_TRACE(solver);
    const CavityRun got = runCase("uskcavity_np4_" + solver, cavityCase(solver), 4);
    expectGhia(got);
    ASSERT_EQ(got.values.size(), want.values.size());
    const double scale[] = {kDensity * kLidSpeed * kLidSpeed, kLidSpeed};
    double worst[2] = {0, 0};
    for (const auto& [key, v] : want.values) {
      const auto it = got.values.find(key);
      ASSERT_NE(it, got.values.end()) << key.first << " at " << key.second;
      const int s = key.first == "PF" ? 0 : 1;
      worst[s] = std::max(worst[s], std::abs(it->second - v) / scale[s]);
    }
    std::printf("%s: %d sweeps (serial %d), PF %.3g, velocities %.3g\n", solver.c_str(), got.sweeps,
                want.sweeps, worst[0], worst[1]);
    EXPECT_LE(worst[0], 1e-5) << "PF";
    EXPECT_LE(worst[1], 1e-5) << "velocities";
  }
}

}  // namespace
