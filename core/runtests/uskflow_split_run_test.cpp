// The lid-driven cavity of examples/cavityoct at Re 100 on an octree grid (32 x 32 base cells
// refined one level along the walls), run by split_fields serially and on 4 processes with PF
// solved by KIVA, by hypre's BoomerAMG and by KIVA_ILU: every run converges, its centre lines lie
// within 0.02 of the lid speed of Ghia et al.'s, and each split run's fields equal the serial run's
// within 1e-5 of the lid speed (PF within 1e-5 of the lid's dynamic pressure). The Poiseuille
// channel of uskchannel_run_test on 4 processes equals its serial run as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "core/runtests/sandbox.h"
#include "core/runtests/uskchannel.h"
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
struct SplitRun {
  int sweeps = 0;
  std::vector<GhiaCell> cells;
  std::map<std::pair<std::string, std::string>, double> values;  // (name, centre)
};

// The K-file k, its PrefixResFiles `prefix`, compiled and run on `ranks` processes (0: serially).
SplitRun runCase(const std::string& name, const std::string& prefix, const std::string& k,
                 int ranks) {
  SplitRun r;
  Sandbox s(name);
  s.file(prefix + ".k", k);
  Lines build{prefix + ".k", "-nologo", "-nogenf90"};
  if (ranks > 0) build.push_back("-p:" + std::to_string(ranks));
  EXPECT_EQ(s.run(kCasebuild, build).status, 2);
  const std::string kid = prefix + ".kid";
  const Ran ran = s.run(kSplitFields, ranks > 0 ? Lines{kid, "-p:"} : Lines{kid}, ranks);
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

// got equals want at every cell within 1e-5 of the scales: PF's p, the velocities' u.
void expectSameFields(const SplitRun& want, const SplitRun& got, double p, double u) {
  ASSERT_FALSE(want.values.empty());
  ASSERT_EQ(got.values.size(), want.values.size());
  const double scale[] = {p, u};
  double worst[2] = {0, 0};
  for (const auto& [key, v] : want.values) {
    const auto it = got.values.find(key);
    ASSERT_NE(it, got.values.end()) << key.first << " at " << key.second;
    const int s = key.first == "PF" ? 0 : 1;
    worst[s] = std::max(worst[s], std::abs(it->second - v) / scale[s]);
  }
  std::printf("%d sweeps (serial %d), PF %.3g, velocities %.3g\n", got.sweeps, want.sweeps,
              worst[0], worst[1]);
  EXPECT_LE(worst[0], 1e-5) << "PF";
  EXPECT_LE(worst[1], 1e-5) << "velocities";
}

void expectGhia(const SplitRun& r) {
  EXPECT_LT(r.sweeps, kSweepLimit);
  const auto [du, dv] = ghiaErrors(r.cells, kSide, kLidSpeed);
  EXPECT_LT(du, 0.02);
  EXPECT_LT(dv, 0.02);
}

// The serial run with PF by KIVA, once per test program.
const SplitRun& serial() {
  static const SplitRun r = runCase("uskcavity_serial", "cavityoct", cavityCase("KIVA"), 0);
  return r;
}

TEST(UskSplitCavity, SerialRunAgreesWithGhia) {
  const SplitRun& want = serial();
  ASSERT_FALSE(want.values.empty());
  expectGhia(want);
}

class UskSplitCavitySolver : public ::testing::TestWithParam<const char*> {};

TEST_P(UskSplitCavitySolver, FourProcessesEqualTheSerialRun) {
  const std::string solver = GetParam();
  const SplitRun got = runCase("uskcavity_np4_" + solver, "cavityoct", cavityCase(solver), 4);
  expectGhia(got);
  expectSameFields(serial(), got, kDensity * kLidSpeed * kLidSpeed, kLidSpeed);
}

INSTANTIATE_TEST_SUITE_P(Solvers, UskSplitCavitySolver,
                         ::testing::Values("KIVA", "HYPRE", "KIVA_ILU"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

// The uniform channel of uskchannel_run_test cut into 4 sub-domains: the pressure conditions of
// its ends, each on the processes that hold its cells, give the serial fields (U about 1,
// density 1).
TEST(UskSplitChannel, FourProcessesEqualTheSerialRun) {
  const std::string k = channel::channelCase(channel::kGrids[0]);
  const SplitRun want = runCase("uskchannel_serial", "channel", k, 0);
  const SplitRun got = runCase("uskchannel_np4", "channel", k, 4);
  EXPECT_LT(want.sweeps, 3000);
  expectSameFields(want, got, 1.0, 1.0);
}

}  // namespace
