// A fan that drives a channel, compiled by casebuild and run by hydrocore: a plane channel
// between two walls, cyclic along X, with a pressure-jump fan across it whose curve falls
// linearly. The fan's flow settles where its curve meets the channel's resistance, measured on
// the same channel driven by a fixed pressure gradient (a source G along X, the fan then blowing
// with a curve of 0): VOL_FAN = DP0 / (R + DP0/Q0), R = G·L/Q_G; R is about 12·μ·L/(W·H³).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "omodels/omFan.h"
#include "omodels/omModels.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The channel: length L, height H, depth W, water (μ = 1e-3); the fan at L/2.
constexpr double kL = 0.05, kH = 0.01, kW = 0.01, kMu = 1.0e-3;
// The fan's curve: DP0 at no flow, 0 at Q0.
constexpr double kDP0 = 0.016, kQ0 = 2.6666667e-7;

// The case on either grid; G the source along X.
std::string channelCase(bool octree, double G, const std::string& parall) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A channel driven by a fan, cyclic along the flow.\n"
         "[Macro Variables]\n"
         "macro(L, H, G)\n"
         "L = 0.05\nH = 0.01\nG = " +
         std::to_string(G) +
         "\n[Main]\n"
         "VariantTitle = \"Fan channel\"\n"
         "PrefixResFiles = fan\n"
         "WayOfSolve = 2\n"
         "TypeMesh = " +
         std::string(octree ? "3" : "1") +
         "\n"
         "IsSteady = T\n"
         "IsCycleBCX = T\n"
         "[Special Data]\n"
         "R(\"CorrEpsStopLES\") = 0.01\n"
         "L(\"Cluster\") = T\n"
         "C(\"Main.FanModel\") = \"pjm\"\n"
         "C(\"Main.dpfile\") = \"curve.txt\"\n"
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
         "MaxSweep = 3000\n"
         "Eps = 1.0E-8\n"
         "FVESheme = 3\n"
         "[XR Grid]\n"
         "Zone(1) = L, 6, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = H, 16, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.01, 1, 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n"
         "[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Floor = PATCH(Floor, 3, 0, 0, 0, L, 0, 0.01)\n"
         "Roof = PATCH(Roof, 3, 0, H, 0, L, 0, 0.01)\n"
         "Fan = PATCH(#F_Main, 6, L / 2, 0, 0, 0, H, 0.01, 1)\n"
         "[Boundary Conditions]\n"
         "[Sources]\n"
         "COEF(\"UGX\") = -2.0E30\n"
         "VAL(\"UGX\") = G\n"
         "[Parall]\n" +
         parall +
         "[User Data]\n"
         "[Internal Sources]\n"
         "[Porous Models]\n"
         "[Turbulence]\n"
         "[User Variables]\n"
         "[User Scalars]\n"
         "Used(Main.VOL_FAN, Main.DP_FAN)\n"
         "[Vector Variables]\n"
         "[User Event]\n"
         "[User Fortran Fields]\n"
         "[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
}

std::string curve(double dp0) {
  std::ostringstream s;
  s.precision(9);
  s << "VOL_FAN DP\n0 " << dp0 << "\n" << kQ0 << " 0\n";
  return s.str();
}

// The value of user scalar `name` on the last console line "name = value".
double consoleValue(const Lines& out, const std::string& name) {
  double v = NAN;
  const std::regex re("^" + name + " = (.*)$");
  std::smatch m;
  for (const std::string& l : out)
    if (std::regex_match(l, m, re)) v = std::stod(m[1].str());
  return v;
}

struct FanRun {
  double vol = NAN, dp = NAN;
  Lines out;
};

// Compiles the case in a sandbox of its own and runs hydrocore on `ranks` processes.
FanRun runProgram(bool octree, const std::string& name, double G, double dp0, int ranks,
                  const std::string& parall = "TypeSplit = 1\n") {
  Sandbox s(name);
  s.file("fan.k", channelCase(octree, G, parall));
  s.file("curve.txt", curve(dp0));
  // The octree grid is cut into its sub-domains by casebuild.
  Lines build{"fan.k", "-nologo", "-nogenf90"};
  if (octree && ranks > 0) build.push_back("-p:" + std::to_string(ranks));
  const Ran b = s.run(kCasebuild, build);
  EXPECT_EQ(b.status, 2) << name;
  Lines args{"fan.kid"};
  if (ranks > 0) args.push_back("-p:");
  const Ran r = s.run(kHydrocore, args, ranks);
  EXPECT_EQ(r.status, 0) << name;
  return {consoleValue(r.out, "Main.VOL_FAN"), consoleValue(r.out, "Main.DP_FAN"), r.out};
}

TEST(FanChannelRun, StructuredChannelSettlesOnTheCrossingOfCurveAndResistance) {
  // The resistance: the fixed gradient G, the fan's curve 0 (it only measures).
  constexpr double kG = 0.16;
  const FanRun g = runProgram(false, "fan_resistance", kG, 0, 0);
  ASSERT_TRUE(std::isfinite(g.vol)) << ::testing::PrintToString(g.out);
  const double R = kG * kL / g.vol, Rexact = 12 * kMu * kL / (kW * kH * kH * kH);
  EXPECT_NEAR(R, Rexact, 0.02 * Rexact);

  const FanRun f = runProgram(false, "fan_driven", 0, kDP0, 0);
  ASSERT_TRUE(std::isfinite(f.vol)) << ::testing::PrintToString(f.out);
  const double Q = kDP0 / (R + kDP0 / kQ0), Qexact = kDP0 / (Rexact + kDP0 / kQ0);
  EXPECT_NEAR(f.vol, Q, 1e-5 * Q);
  EXPECT_NEAR(f.vol, Qexact, 0.02 * Qexact);
  EXPECT_NEAR(f.dp, kDP0 * (1 - f.vol / kQ0), 1e-5 * kDP0);

  // Cut across the flow (a cyclic direction is not cut): each process holds a part of the fan,
  // whose flow is summed over them; the same flow as the serial run.
  const struct {
    int ranks;
    const char* parall;
  } splits[] = {{2, "TypeSplit = 2\nNoSubDomY = 2\n"}, {4, "TypeSplit = 2\nNoSubDomY = 4\n"}};
  for (const auto& s : splits) {
    const FanRun p =
        runProgram(false, "fan_np" + std::to_string(s.ranks), 0, kDP0, s.ranks, s.parall);
    EXPECT_NEAR(p.vol, f.vol, 1e-6 * f.vol) << s.ranks << ::testing::PrintToString(p.out);
    EXPECT_NEAR(p.dp, f.dp, 1e-6 * f.dp) << s.ranks;
  }
}

TEST(FanChannelRun, OctreeChannelSettlesOnTheCrossingOfCurveAndResistance) {
  constexpr double kG = 0.16;
  const FanRun g = runProgram(true, "ufan_resistance", kG, 0, 0);
  ASSERT_TRUE(std::isfinite(g.vol)) << ::testing::PrintToString(g.out);
  const double R = kG * kL / g.vol, Rexact = 12 * kMu * kL / (kW * kH * kH * kH);
  EXPECT_NEAR(R, Rexact, 0.02 * Rexact);
  const FanRun f = runProgram(true, "ufan_driven", 0, kDP0, 0);
  ASSERT_TRUE(std::isfinite(f.vol)) << ::testing::PrintToString(f.out);
  const double Q = kDP0 / (R + kDP0 / kQ0), Qexact = kDP0 / (Rexact + kDP0 / kQ0);
  EXPECT_NEAR(f.vol, Q, 1e-4 * Q);
  EXPECT_NEAR(f.vol, Qexact, 0.02 * Qexact);
  for (const int ranks : {2, 4}) {
    const FanRun p = runProgram(true, "ufan_np" + std::to_string(ranks), 0, kDP0, ranks);
    EXPECT_NEAR(p.vol, f.vol, 1e-6 * f.vol) << ranks << ::testing::PrintToString(p.out);
    EXPECT_NEAR(p.dp, f.dp, 1e-6 * f.dp) << ranks;
  }
}

}  // namespace
