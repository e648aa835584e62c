// The example cavity (Re 100, SIMPLE, QUICK, 16 x 16 CVs) run serially and split over 2 and 4
// processes along X, along Y and along both: a split run solves the same discrete equations
// as the serial one, so after the same sweeps every field (UGX, UGY, and PF with its level)
// equals the serial run's at every CV up to the round-off of the sums. Each linear solve runs a
// fixed 60 iterations, which takes it to the round-off on any split, so the linear solvers'
// own differences between splits do not show; a one-sided derivative at a seam moved the
// velocities by about 6e-4 of the lid speed here, a pressure level counted on two processes PF
// by 0.02 of the lid's dynamic pressure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";
const std::string kSplitFields = KV_SPLIT_FIELDS;

constexpr int kCells = 16;
constexpr int kSweeps = 30;
constexpr int kIter = 60;
constexpr double kLidSpeed = 0.001;  // Ulid of the example
constexpr double kDensity = 1000;
constexpr double kTolerance = 1e-9;  // the runs agree to about 1e-14

// One field value: variable name and CV.
using Key = std::tuple<std::string, int, int, int>;

struct Fields {
  int sweeps = 0;
  std::map<Key, double> values;
};

// The cavity compiled in the sandbox with nx x ny sub-domains: kSweeps sweeps (the tolerance
// is never met) of kIter iterations per linear solve.
void compile(const Sandbox& s, int nx, int ny) {
  std::string text;
  for (std::string l : exampleCavity(kCells, kSweeps)) {
    if (l.rfind("Eps = ", 0) == 0) l = "Eps = 1.0E-12";
    if (l.rfind("MaxIter(", 0) == 0) l = l.substr(0, l.find('=')) + "= -" + std::to_string(kIter);
    if (l == "TypeSplit = 1")
      l = "TypeSplit = 2\nNoSubDomX = " + std::to_string(nx) +
          "\nNoSubDomY = " + std::to_string(ny) + "\nNoSubDomZ = 1";
    text += l + "\n";
  }
  s.file("cavity.k", text);
  ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
}

// The run on `ranks` processes (0: serially), every process's fields put together.
Fields runFields(const Sandbox& s, int ranks) {
  Fields r;
  const Ran ran =
      s.run(kSplitFields, ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"}, ranks);
  EXPECT_EQ(ran.status, 0);
  for (int p = 0; p < std::max(ranks, 1); ++p) {
    std::ifstream in(s.work() / ("fields." + std::to_string(p)));
    EXPECT_TRUE(in) << "process " << p;
    std::string word;
    int sweeps = 0;
    in >> word >> sweeps;
    if (p == 0) r.sweeps = sweeps;
    EXPECT_EQ(sweeps, r.sweeps) << "process " << p;
    std::string name;
    int ix = 0, iy = 0, iz = 0;
    double v = 0;
    while (in >> name >> ix >> iy >> iz >> v) {
      const bool fresh = r.values.emplace(Key{name, ix, iy, iz}, v).second;
      EXPECT_TRUE(fresh) << name << " " << ix << " " << iy << " held twice";
    }
  }
  return r;
}

struct Split {
  int nx, ny;
};

void PrintTo(const Split& s, std::ostream* os) {
  *os << s.nx << " x " << s.ny;
}

class SplitCavity : public ::testing::TestWithParam<Split> {
 protected:
  // The serial run, once for every split.
  static const Fields& serial() {
    static const Fields f = [] {
      Sandbox s("split_cavity_serial");
      compile(s, 1, 1);
      return runFields(s, 0);
    }();
    return f;
  }
};

TEST_P(SplitCavity, EqualsTheSerialRun) {
  const Split sp = GetParam();
  const Fields& want = serial();
  ASSERT_EQ(want.sweeps, kSweeps);
  ASSERT_EQ(want.values.size(), 3u * kCells * kCells);
  Sandbox s("split_cavity_" + std::to_string(sp.nx) + "x" + std::to_string(sp.ny));
  compile(s, sp.nx, sp.ny);
  const Fields got = runFields(s, sp.nx * sp.ny);
  ASSERT_EQ(got.sweeps, kSweeps);
  ASSERT_EQ(got.values.size(), want.values.size());
  // The flow has formed: the return flow under the lid is a fifth of the lid speed.
  double umin = 0;
  for (const auto& [key, v] : want.values)
    if (std::get<0>(key) == "UGX") umin = std::min(umin, v);
  EXPECT_LT(umin, -0.2 * kLidSpeed);
  // PF is measured against the dynamic pressure of the lid (rho = 1000), the velocities
  // against the lid speed.
  const double scale[] = {kDensity * kLidSpeed * kLidSpeed, kLidSpeed};
  for (const auto& [key, v] : want.values) {
    const auto it = got.values.find(key);
    ASSERT_NE(it, got.values.end()) << std::get<0>(key) << " " << std::get<1>(key);
    const auto& [name, ix, iy, iz] = key;
    EXPECT_LE(std::abs(it->second - v), kTolerance * scale[name == "PF" ? 0 : 1])
        << name << " at " << ix << "," << iy << "," << iz << ": " << it->second << " against " << v;
  }
}

const Split kSplits[] = {{2, 1}, {1, 2}, {2, 2}, {4, 1}};

INSTANTIATE_TEST_SUITE_P(Splits, SplitCavity, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<Split>& i) {
                           return std::to_string(i.param.nx) + "x" + std::to_string(i.param.ny);
                         });

}  // namespace
