// Flows with known answers, compiled by casebuild and solved in this process by the run loop of
// hydrocore (start-up, then the steady sweeps to convergence): the lid-driven cavity at Re 100
// against Ghia et al.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/acMain.h"
#include "core/acRun.h"
#include "core/runtests/ghia_re100.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the one line that starts with `key` by `line`.
std::string setLine(std::string text, const std::string& key, const std::string& line) {
  const std::size_t at = text.find("\n" + key);
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, line);
}

// The column of the variable in the field table.
std::int32_t column(const hc::HcContext& c, const std::string& name) {
  for (std::int32_t i = 1; i <= c.cas.PhiINFO.size(); ++i)
    if (ft::trimr(c.cas.PhiINFO(i).Name) == name) return i;
  ADD_FAILURE() << name;
  return 1;
}

// Linear interpolation in the table (x ascending) at x.
double interp(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  for (std::size_t k = 1; k < xs.size(); ++k)
    if (x <= xs[k]) return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
  return ys.back();
}

struct CavityFit {
  double du = 0, dv = 0;  // largest |difference| from the published u and v, over the lid speed
  std::int32_t sweeps = 0;
};

// The example cavity with N CVs a side, run to its end in this process.
CavityFit runCavity(Sandbox& s, int N) {
  std::string k = readText(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k");
  k = setLine(k, "N = ", "N = " + std::to_string(N));
  s.file("cavity.k", k);
  EXPECT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  hctest::InFolder here(s.work());
  hc::HcContext c;
  c.args = {"cavity.kid"};
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
  CavityFit fit;
  fit.sweeps = c.loop.iSweep;
  const cf::StkGrid& g = c.stk.g;
  const double L = g.xface(g.NX) - g.xface(1), lid = 0.001;
  const auto u = c.fields.F8.view().column(column(c, "UGX"));
  const auto v = c.fields.F8.view().column(column(c, "UGY"));
  // u on the face line x = L/2 at the CV centres (the wall CVs hold the wall values).
  std::vector<double> ys, us, xs, vs;
  const int mid = N / 2 + 2;
  for (int j = 1; j <= g.NY; ++j) {
    ys.push_back(g.y(j) / L);
    us.push_back(u(mid, j, 1) / lid);
  }
  for (int i = 1; i <= g.NX; ++i) {
    xs.push_back(g.x(i) / L);
    vs.push_back(v(i, mid, 1) / lid);
  }
  for (const GhiaPoint& p : kGhiaU100)
    fit.du = std::max(fit.du, std::abs(interp(ys, us, p.at) - p.value));
  for (const GhiaPoint& p : kGhiaV100)
    fit.dv = std::max(fit.dv, std::abs(interp(xs, vs, p.at) - p.value));
  return fit;
}

// The example cavity (Re 100, SIMPLE, QUICK) on 40 x 40 CVs converges well before its sweep
// limit, and its centre-line velocities, walls included, lie within 0.01 of the lid speed of
// the published ones (the grid gives about 0.005 for u and 0.008 for v). With slipping side
// and bottom walls u at the bottom is about -0.5 of the lid speed instead.
TEST(FlowRun, CavityMatchesGhiaAtRe100) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox s("cavity");
  const CavityFit f = runCavity(s, 40);
  EXPECT_LT(f.sweeps, 1500);
  EXPECT_LT(f.du, 0.01) << f.sweeps;
  EXPECT_LT(f.dv, 0.01);
}

}  // namespace
