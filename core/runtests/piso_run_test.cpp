// SIMPLE + PISO (WayOfSolve 3) on the flows with known answers: the Taylor–Green vortex, whose
// kinetic energy decays as exp(−4νt) (ν 0.1, U 1, central differences, sweeps of each step to
// 1e-8, t = 0 … 1), on the octree grid (slip walls, uniform and with a refined central square,
// serially and on 4 processes) and on the structured grid (cyclic), with its order in time
// under both time schemes; and the octree cavity at Re 100 run unsteadily by hydrocore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/runtests/pisotgv.h"
#include "core/runtests/sandbox.h"
#include "core/runtests/uskghia.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The case compiled in a sandbox of the name (process count parts: a split for them).
struct Compiled {
  Sandbox box;
  Compiled(const std::string& name, const Tgv& t, int parts = 1) : box(name) {
    box.file("tgv.k", tgvK(t));
    Lines args{"tgv.k", "-nologo", "-nogenf90"};
    if (parts > 1) args.push_back("-p:" + std::to_string(parts));
    EXPECT_EQ(box.run(kCasebuild, args).status, 2);
  }
};

// The decay of the vortex solved in this process.
TgvDecay solved(const std::string& name, const Tgv& t) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Compiled k(name, t);
  hctest::InFolder here(k.box.work());
  hc::HcContext c;
  c.args = {"tgv.kid"};
  const TgvDecay d = tgvSolve(c, t);
  EXPECT_FALSE(c.err.ErrorFlag);
  return d;
}

// The energy decays at the rate 4ν within 1 %, 2 % on the grid with the refined square.
TEST(PisoTaylorGreen, EnergyDecaysAtFourNu) {
  struct Row {
    const char* what;
    Tgv t;
    double tol;
  };
  Tgv oct;
  oct.n = 16;
  Tgv refined = oct;
  refined.refined = true;
  Tgv stk;
  stk.octree = false;
  stk.n = 64;
  for (const Row& r : {Row{"octree", oct, 0.01}, Row{"octree, refined square", refined, 0.02},
                       Row{"structured, cyclic", stk, 0.01}}) {
    SCOPED_TRACE(r.what);
    const TgvDecay d = solved(
        std::string("tgv_") + (r.t.octree ? "oct" : "stk") + (r.t.refined ? "_ref" : ""), r.t);
    EXPECT_NEAR(d.t, 1.0, 1e-6);
    EXPECT_NEAR(d.rate() / (-4 * r.t.nu), 1.0, r.tol) << d.rate();
    if (r.t.refined) {
      EXPECT_GT(d.cells, 16 * 16);
    }
  }
}

// The order in time on the 16 x 16 octree: the energy's difference at t = 1 from a run with
// dt/8 (dt 0.1 and 0.05 against 0.0125) falls by at least 3.5 when dt halves with the
// three-level scheme, by 2 to 2.6 with implicit Euler. On the weak vortex (U 0.01) the
// pressure term of the face fluxes' momentum interpolation, of order U², stays small. On the
// vortex of U 1 that term, proportional to dt, needs its time consistency (IsTimeRHIE_CHOW):
// without it the three-level ratio falls below 1 and Euler's rises above 2.6. With it only the
// first two steps, which carry no time-consistency term, leave a part of first order: the
// three-level ratio is 3.1 there.
TEST(PisoTaylorGreen, OrderInTime) {
  struct Row {
    double U;
    bool IsTimeRHIE_CHOW;
    double threeLevel;  // the least ratio of the three-level scheme
  };
  for (const Row& r : {Row{0.01, false, 3.5}, Row{1.0, true, 3.0}}) {
    std::map<int, double> ratio;
    for (const int scheme : {2, 1}) {
      SCOPED_TRACE("U " + tgvNum(r.U) + ", TemporalSheme " + std::to_string(scheme));
      std::map<double, double> e;
      for (const double dt : {0.1, 0.05, 0.0125}) {
        Tgv t;
        t.n = 16;
        t.U = r.U;
        t.IsTimeRHIE_CHOW = r.IsTimeRHIE_CHOW;
        t.dt = dt;
        t.TemporalSheme = scheme;
        const TgvDecay d = solved("tgv_order", t);
        EXPECT_NEAR(d.t, 1.0, 1e-6) << dt;
        e[dt] = d.e1;
      }
      ratio[scheme] = std::abs(e[0.1] - e[0.0125]) / std::abs(e[0.05] - e[0.0125]);
    }
    SCOPED_TRACE("U " + tgvNum(r.U));
    EXPECT_GE(ratio[2], r.threeLevel);
    EXPECT_GE(ratio[1], 2.0);
    EXPECT_LE(ratio[1], 2.6);
  }
}

using Values = std::map<std::pair<std::string, std::string>, std::vector<double>>;

// The values u v p of the lines "x y u v p" by cell centre.
void addValues(Values& v, const Lines& lines) {
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string x, y;
    double u = 0, w = 0, p = 0;
    in >> x >> y >> u >> w >> p;
    v[{x, y}] = {u, w, p};
  }
}

// The values of the processes of a run of pisotgv_solve.
Values values(const Sandbox& box, int ranks) {
  Values v;
  for (int r = 0; r < ranks; ++r)
    addValues(v, readlines(box.work() / ("values." + std::to_string(r))));
  return v;
}

// The largest difference of the first n values of two runs in a cell; every cell in both.
double largestDifference(const Values& a, const Values& b, std::size_t n) {
  EXPECT_EQ(a.size(), b.size());
  double worst = 0;
  for (const auto& [at, v] : a) {
    const auto it = b.find(at);
    EXPECT_NE(it, b.end()) << at.first << " " << at.second;
    if (it == b.end()) return 1e30;
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(v[i] - it->second[i]));
  }
  return worst;
}

// The octree vortex on 4 processes agrees with the serial run to 1e-8 in every cell.
TEST(PisoTaylorGreen, FourProcessesAgreeWithOne) {
  Tgv t;
  t.n = 16;
  t.refined = true;
  Compiled one("tgv_np1", t), four("tgv_np4", t, 4);
  ASSERT_EQ(one.box.run(KV_PISOTGV_SOLVE, {"tgv.kid"}).status, 0);
  ASSERT_EQ(four.box.run(KV_PISOTGV_SOLVE, {"tgv.kid", "-p:"}, 4).status, 0);
  const Values a = values(one.box, 1);
  ASSERT_GT(a.size(), 256u);
  EXPECT_LT(largestDifference(a, values(four.box, 4), 3), 1e-8);
}

// The octree cavity of examples/cavityoct at Re 100 (32 x 32 base cells refined one level along
// the walls) run unsteadily with SIMPLE + PISO to a steady state (dt 20 up to t = 1000, ten times
// the lid's time L/U: the example's fluid moves 1 mm/s in a 0.1 m cavity), with the results'
// saves left out: in this process u on x = 1/2 and v on y = 1/2 lie within 0.02 of the lid
// speed of Ghia et al.'s, as the steady run's do; hydrocore runs it to its end with the PISO
// timer in the profile of its debug file; on 4 processes every cell's velocities agree with the
// serial run's to 1e-6 of the lid speed.
TEST(PisoCavity, UnsteadyRunReachesGhia) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  std::string k;
  for (const std::string& l :
       readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k"))
    k += l + "\n";
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"N = 10\n", "N = 32\n"},
        {"MaxLevel = 2\n", "MaxLevel = 1\n"},
        {"WayOfSolve = 2\n", "WayOfSolve = 3\nIsDbgMain = T\n"},
        {"IsSteady = T\n", "IsSteady = F\n"},
        {"[Special Data]\n", "[Special Data]\nL(\"IsSweepProf\") = T\n"},
        {"MaxSweep = 3000\n", "MaxSweep = 200\n"},
        {"[Sources]\n", "[Sources]\n[Time Grid]\nTZone(0, 1000, 20, 1e6, 0)\n"}}) {
    const std::size_t at = k.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    k.replace(at, from.size(), to);
  }
  Sandbox box("piso_cavity"), four("piso_cavity_np4");
  box.file("cavityoct.k", k);
  four.file("cavityoct.k", k);
  ASSERT_EQ(box.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  ASSERT_EQ(four.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90", "-p:4"}).status, 2);
  Values serial;
  {
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"cavityoct.kid"};
    tgvStart(c);
    tgvRun(c);
    EXPECT_FALSE(c.err.ErrorFlag);
    const auto [du, dv] = ghiaErrorsOctree(c, 0.1, 0.001);
    EXPECT_LT(du, 0.02);
    EXPECT_LT(dv, 0.02);
    addValues(serial, tgvCellLines(c));
    const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
    EXPECT_EQ(e.code, 0);
  }
  // hydrocore runs the case to its end and saves its results; its profile holds the PISO timer.
  fs::remove(box.work() / "cavityoct.deb");
  EXPECT_EQ(box.run(std::string(KV_BIN) + "/hydrocore", {"cavityoct.kid"}).status, 0);
  bool timer = false;
  for (const std::string& l : readlines(box.work() / "cavityoct.deb"))
    timer = timer || l.find("uskPISO::PF") != std::string::npos;
  EXPECT_TRUE(timer);
  ASSERT_EQ(four.run(KV_PISOTGV_SOLVE, {"-case", "cavityoct.kid", "-p:"}, 4).status, 0);
  EXPECT_LT(largestDifference(serial, values(four, 4), 2), 1e-6 * 0.001);
}

}  // namespace
