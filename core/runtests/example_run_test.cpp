// The examples as a user runs them: the K-file of examples/<name>/ compiled by casebuild and run
// by hydrocore, serially and on 2 processes under mpirun, each run converging and its final
// results file (<name>0.krs) holding the flow the example teaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "ftools/fformat.h"

namespace {

using namespace runtest;

// The example's K-file with whole lines replaced (a line that starts with the pair's first
// text becomes its second).
std::string example(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text;
  std::size_t used = 0;
  for (std::string l :
       readlines(fs::path(KV_TESTDATA) / ".." / "examples" / name / (name + ".k"))) {
    for (const auto& [from, to] : edits)
      if (l.rfind(from, 0) == 0) {
        l = to;
        ++used;
      }
    text += l + "\n";
  }
  EXPECT_EQ(used, edits.size()) << name;
  return text;
}

struct ExampleRun {
  Ran ran;
  int converged = 0;  // the sweep of the listing's convergence line, 0 without one
  Krs res;            // the final results
};

// Compiles the K-file text as <name>.k and runs it on `ranks` processes (0: serially).
ExampleRun runExample(const std::string& name, const std::string& text, int ranks) {
  Sandbox s("example_" + name + std::to_string(ranks));
  s.file(name + ".k", text);
  EXPECT_EQ(s.run(kCasebuild, {name + ".k", "-nologo", "-nogenf90"}).status, 2) << name;
  ExampleRun r;
  r.ran = s.run(kHydrocore, ranks > 0 ? Lines{name + ".kid", "-p:"} : Lines{name + ".kid"}, ranks);
  r.converged = convergedAt(s, name + ".lst");
  // the console ends with the listing's verdict and the run time
  EXPECT_TRUE(ranToEnd(r.ran.out)) << name;
  const Lines& out = r.ran.out;
  EXPECT_EQ(out.size() < 2 ? "" : out[out.size() - 2],
            ft::fwrite("(a,i6)", {"Solver :-) C71 ", std::int64_t{r.converged}}))
      << name;
  r.res = readKrs(s.work() / (name + "0.krs"));
  return r;
}

// The largest difference between the variable of two results files, over the largest value.
double relativeDiff(const Krs& a, const Krs& b, std::size_t var) {
  double d = 0, m = 1e-30;
  for (std::size_t i = 0; i < a.vars[var].size(); ++i) {
    d = std::max(d, std::abs(double{a.vars[var][i]} - double{b.vars[var][i]}));
    m = std::max(m, std::abs(double{a.vars[var][i]}));
  }
  return d / m;
}

// The channel with a square block on 100 x 20 CVs (5 across the block): D = 0.01, H = 4 D,
// L = 20 D, the block from X = 5 D to 6 D, the inlet velocity 0.003 (Re 30). Every cross-section
// passes the inlet's flow rate, and behind the block the water turns back on the axis over
// about 1.4 D (1.2 D on the example's 200 x 40 CVs); the runs on 1 and 2 processes give one
// flow, to 1e-5 of each variable's largest value.
TEST(ExampleRun, ChannelBlockConservesTheFlowAndRecirculatesBehindTheBlock) {
  const std::string k = example("channelblock", {{"NX = ", "NX = 100"}, {"NY = ", "NY = 20"}});
  constexpr double D = 0.01, H = 4 * D, Uin = 30 * 1.0E-6 / D;
  constexpr int nx = 100, ny = 20;
  constexpr double dx = 20 * D / nx, dy = H / ny;
  std::vector<Krs> res;
  for (const int ranks : {0, 2}) {
    const ExampleRun r = runExample("channelblock", k, ranks);
    ASSERT_EQ(r.ran.status, 0) << ranks;
    EXPECT_GT(r.converged, 0) << ranks;
    EXPECT_LT(r.converged, 1000) << ranks;
    ASSERT_EQ(r.res.vars.size(), 3u) << ranks;
    ASSERT_EQ(r.res.h.Head.NX, nx + 2);
    ASSERT_EQ(r.res.h.Head.NY, ny + 2);
    // UGX of CV (i, j) (1-based, boundary CVs included) is the velocity at its west face,
    // X = (i - 2) dx.
    const std::vector<float>& u = r.res.vars[1];
    const auto U = [&](int i, int j) { return double{u[(i - 1) + (j - 1) * (nx + 2)]}; };
    const auto face = [&](double X) { return static_cast<int>(std::lround(X / dx)) + 2; };
    // The flow rate at X = 2 D (before the block), 5.6 D (beside it), 10 D and 19 D.
    for (const double X : {2 * D, 5.6 * D, 10 * D, 19 * D}) {
      double q = 0;
      for (int j = 2; j <= ny + 1; ++j) q += U(face(X), j) * dy;
      EXPECT_NEAR(q / (Uin * H), 1.0, 0.01) << "X = " << X << " on " << ranks;
    }
    // On the axis (the two CV rows beside it) behind the block, from its east face at X = 6 D:
    // the water flows back, then forward again before X = 9 D; the rows agree (the flow is
    // symmetric).
    const int j = ny / 2 + 1, east = face(6 * D);
    double least = 0, back = 0;
    for (int i = east + 1; i <= face(9 * D); ++i) {
      least = std::min(least, U(i, j));
      if (U(i, j) < 0) back = (i - east) * dx;
      EXPECT_NEAR(U(i, j), U(i, j + 1), 1e-3 * Uin) << i;
    }
    EXPECT_LT(least, -0.1 * Uin) << ranks;
    EXPECT_GT(back, 1.0 * D) << ranks;
    EXPECT_LT(back, 2.0 * D) << ranks;
    res.push_back(r.res);
  }
  for (std::size_t v = 0; v < 3; ++v) EXPECT_LT(relativeDiff(res[0], res[1], v), 1e-5) << v;
}

// The annulus: the inner cylinder (radius 0.05) turns at 0.01 rad/s, the outer one (0.1)
// stands. On its 32 CVs across the gap the azimuthal velocity is the circular Couette flow
// A r + B / r within 1 % of the wall speed at every CV, and nothing flows across the gap.
TEST(ExampleRun, AnnulusMatchesTheCircularCouetteFlow) {
  const std::string k = example("annulus", {});
  constexpr double Ri = 0.05, Ro = 0.1, Omega = 0.01, Uw = Omega * Ri;
  constexpr double A = -Omega * Ri * Ri / (Ro * Ro - Ri * Ri);
  constexpr double B = Omega * Ri * Ri * Ro * Ro / (Ro * Ro - Ri * Ri);
  for (const int ranks : {0, 2}) {
    const ExampleRun r = runExample("annulus", k, ranks);
    ASSERT_EQ(r.ran.status, 0) << ranks;
    EXPECT_GT(r.converged, 0) << ranks;
    ASSERT_EQ(r.res.vars.size(), 3u) << ranks;
    const int NX = r.res.h.Head.NX, NY = r.res.h.Head.NY;
    ASSERT_EQ(NX, 32 + 2);
    const double dr = (Ro - Ri) / (NX - 2);
    double dv = 0, du = 0;
    for (int j = 2; j < NY; ++j)
      for (int i = 2; i < NX; ++i) {
        const std::size_t at = static_cast<std::size_t>((i - 1) + (j - 1) * NX);
        // UGY lies at the CV's centre radius, UGX at its inner face
        const double rc = Ri + (i - 1.5) * dr;
        dv = std::max(dv, std::abs(r.res.vars[2][at] - (A * rc + B / rc)) / Uw);
        du = std::max(du, std::abs(double{r.res.vars[1][at]}) / Uw);
      }
    EXPECT_LT(dv, 0.01) << ranks;
    EXPECT_LT(du, 1e-4) << ranks;
  }
}

}  // namespace
