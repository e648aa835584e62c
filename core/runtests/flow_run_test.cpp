// Flows with known answers, compiled by casebuild and solved in this process by the run loop of
// hydrocore (start-up, then the steady sweeps to convergence): the lid-driven cavity at Re 100
// against Ghia et al., plane Couette and Poiseuille flow in a cyclic channel, and the circular
// flow between a turning and a standing cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ghia_re100.h"
#include "core/runtests/ktail.h"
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

// Runs the compiled case kid of the sandbox's work folder in this process, to its end.
void solveHere(hc::HcContext& c, const Sandbox& s, const std::string& kid) {
  hctest::InFolder here(s.work());
  c.args = {kid};
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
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
  hc::HcContext c;
  solveHere(c, s, "cavity.kid");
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

// A channel between two walls, cyclic in X: the wall at y = 0 stands, the wall at y = H moves
// along X at U, and a source of density G (a pressure gradient -G) drives the fluid along X.
std::string channelCase(int nx, int ny, double U, double G) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A channel between a standing and a moving wall, cyclic along the flow.\n"
         "[Macro Variables]\n"
         "macro(L, H, U, G)\n"
         "macroint(NXC, NYC)\n"
         "L = 0.05\nH = 0.01\nU = " +
         std::to_string(U) + "\nG = " + std::to_string(G) + "\nNXC = " + std::to_string(nx) +
         "\nNYC = " + std::to_string(ny) +
         "\n[Main]\n"
         "VariantTitle = \"Channel\"\n"
         "PrefixResFiles = channel\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "IsCycleBCX = T\n"
         "[Special Data]\n"
         "R(\"CorrEpsStopLES\") = 0.01\n"
         "[PHI Variables]\n"
         "Used(PF, UGX, UGY)\n"
         "Relax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.9\n"
         "Relax(\"UGY\") = 0.9\n"
         "Init(\"UGX\") = 0\n"
         "Init(\"UGY\") = 0\n"
         "MaxIter(\"PF\") = 50\n"
         "MaxIter(\"UGX\") = 50\n"
         "MaxIter(\"UGY\") = 50\n"
         "[Solver]\n"
         "MaxSweep = 2000\n"
         "Eps = 1.0E-7\n"
         "FVESheme = 3\n"
         "[XR Grid]\n"
         "Zone(1) = L, NXC, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = H, NYC, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.01, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n"
         "[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Floor = PATCH(Floor, 3, 0, 0, 0, L, 0, 0.01)\n"
         "Belt = PATCH(Belt, 3, 0, H, 0, L, 0, 0.01)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Belt.UGX\") = -1.0E30\n"
         "VAL(\"Belt.UGX\") = U\n"
         "[Sources]\n"
         "COEF(\"UGX\") = -2.0E30\n"
         "VAL(\"UGX\") = G\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The channel solved in this process; fn checks u and v at every CV.
template <class Check>
void runChannel(const std::string& name, double U, double G, Check check) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox s(name);
  s.file("channel.k", channelCase(6, 10, U, G));
  ASSERT_EQ(s.run(kCasebuild, {"channel.k", "-nologo", "-nogenf90"}).status, 2);
  hc::HcContext c;
  solveHere(c, s, "channel.kid");
  EXPECT_LT(c.loop.iSweep, 2000);
  check(c.stk.g, c.fields.F8.view().column(column(c, "UGX")),
        c.fields.F8.view().column(column(c, "UGY")));
}

constexpr double kH = 0.01, kMu = 1000 * 1.0E-6;

// Plane Couette flow (no drive): the steady profile u = U y / H is linear, which the
// discretisation holds exactly, walls included; the cyclic seam neither drives nor brakes it.
TEST(FlowRun, CouetteProfileIsLinearAlongACyclicChannel) {
  constexpr double kU = 0.002;
  runChannel("couette", kU, 0.0, [&](const cf::StkGrid& g, const auto& u, const auto& v) {
    for (int j = 1; j <= g.NY; ++j)
      for (int i = 2; i < g.NX; ++i) {
        EXPECT_NEAR(u(i, j, 1), kU * g.y(j) / kH, 1e-5 * kU) << "CV " << i << " " << j;
        EXPECT_NEAR(v(i, j, 1), 0.0, 1e-5 * kU) << "CV " << i << " " << j;
      }
  });
}

// Plane Poiseuille flow between standing walls driven by G: at the CV centres the discrete
// solution, with the half-CV distance of the wall CVs, is u = G/(2 mu) (y (H - y) + h^2/4),
// h the CV width; the walls hold 0.
TEST(FlowRun, PoiseuilleProfileBetweenPlatesDrivenAlongACyclicChannel) {
  constexpr double kG = 0.16;
  runChannel("poiseuille", 0.0, kG, [&](const cf::StkGrid& g, const auto& u, const auto& v) {
    const double h = kH / (g.NY - 2), top = kG / (8 * kMu) * kH * kH;
    for (int j = 1; j <= g.NY; ++j)
      for (int i = 2; i < g.NX; ++i) {
        const double y = g.y(j);
        const double want = j == 1 || j == g.NY ? 0.0 : kG / (2 * kMu) * (y * (kH - y) + h * h / 4);
        EXPECT_NEAR(u(i, j, 1), want, 1e-5 * top) << "CV " << i << " " << j;
        EXPECT_NEAR(v(i, j, 1), 0.0, 1e-5 * top) << "CV " << i << " " << j;
      }
  });
}

// The gap between coaxial cylinders of radii 1 and 2 over a full turn (cyclic angle, one CV
// along the axis) with nr CVs across: the inner cylinder turns, its wall moving at U along the
// angle; the outer one stands.
std::string annulusCase(int nr) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Flow between a turning inner and a standing outer cylinder.\n"
         "[Macro Variables]\n"
         "macro(U, TURN)\n"
         "macroint(NR)\n"
         "U = 0.0001\nTURN = 6.283185307\nNR = " +
         std::to_string(nr) +
         "\n[Main]\n"
         "VariantTitle = \"Annulus\"\n"
         "PrefixResFiles = annulus\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 2\n"
         "IsSteady = T\n"
         "IsCycleBCY = T\n"
         "[Special Data]\n"
         "R(\"CorrEpsStopLES\") = 0.01\n"
         "[PHI Variables]\n"
         "Used(PF, UGX, UGY)\n"
         "Relax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.9\n"
         "Relax(\"UGY\") = 0.9\n"
         "MaxIter(\"PF\") = 50\n"
         "MaxIter(\"UGX\") = 50\n"
         "MaxIter(\"UGY\") = 50\n"
         "[Solver]\n"
         "MaxSweep = 3000\n"
         "Eps = 1.0E-7\n"
         "FVESheme = 3\n"
         "[XR Grid]\n"
         "Rin = 1\n"
         "Zone(1) = 1, NR, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = TURN, 8, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n"
         "[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Inner = PATCH(Inner, 3, 1, 0, 0, 0, TURN, 0.1)\n"
         "Outer = PATCH(Outer, 3, 2, 0, 0, 0, TURN, 0.1)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Inner.UGY\") = -1.0E30\n"
         "VAL(\"Inner.UGY\") = U\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The largest difference of the angular velocity component from the exact A r + B / r (A = -U/3,
// B = 4U/3, from U at r = 1 and 0 at r = 2) over the inner CVs, and the largest radial one.
std::pair<double, double> annulusErrors(int nr) {
  constexpr double kU = 0.0001;
  Sandbox s("annulus" + std::to_string(nr));
  s.file("annulus.k", annulusCase(nr));
  EXPECT_EQ(s.run(kCasebuild, {"annulus.k", "-nologo", "-nogenf90"}).status, 2);
  hc::HcContext c;
  solveHere(c, s, "annulus.kid");
  EXPECT_LT(c.loop.iSweep, 3000) << nr;
  const cf::StkGrid& g = c.stk.g;
  const auto u = c.fields.F8.view().column(column(c, "UGX"));
  const auto v = c.fields.F8.view().column(column(c, "UGY"));
  double dv = 0, du = 0;
  for (int j = 2; j < g.NY; ++j)
    for (int i = 2; i < g.NX; ++i) {
      const double r = g.x(i);
      dv = std::max(dv, std::abs(v(i, j, 1) - (-kU / 3 * r + 4 * kU / 3 / r)) / kU);
      du = std::max(du, std::abs(u(i, j, 1)) / kU);
    }
  return {dv, du};
}

// Circular flow between the cylinders: the angular component tends to A r + B / r at second
// order (the largest error falls by at least 3.5 from 20 to 40 CVs across) and nothing flows
// across the gap.
TEST(FlowRun, AnnulusWithTurningInnerWallTendsToTheCircularFlow) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  const auto [coarse, ucoarse] = annulusErrors(20);
  const auto [fine, ufine] = annulusErrors(40);
  EXPECT_LT(coarse, 0.002);
  EXPECT_GE(coarse / fine, 3.5) << coarse << " " << fine;
  EXPECT_LT(ucoarse, 1e-5);
  EXPECT_LT(ufine, 1e-5);
}

}  // namespace
