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

#include "core/base/acIO.h"
#include "core/equation/uskFlux.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"
#include "ftools/atVector.h"
#include "omodels/omFan.h"
#include "omodels/omModels.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The channel: length L, height H, depth W, water (μ = 1e-3); the fan at L/2.
constexpr double kL = 0.05, kH = 0.01, kW = 0.01, kMu = 1.0e-3;
// The fan's curve: DP0 at no flow, 0 at Q0.
constexpr double kDP0 = 0.016, kQ0 = 2.6666667e-7;

// The sections of a case after [Parall], with the user scalars of the names.
std::string caseTail(const std::string& scalars) {
  return "[User Data]\n"
         "[Internal Sources]\n"
         "[Porous Models]\n"
         "[Turbulence]\n"
         "[User Variables]\n"
         "[User Scalars]\n"
         "Used(" +
         scalars +
         ")\n"
         "[Vector Variables]\n"
         "[User Event]\n"
         "[User Fortran Fields]\n"
         "[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
}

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
         parall + caseTail("Main.VOL_FAN, Main.DP_FAN");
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

// The channel on one grid kind: its resistance, the fan's flow at the crossing (within tol of
// the crossing with the measured resistance, 2 % of the one with 12·μ·L/(W·H³)), the jump on
// the curve, and the same flow cut over 2 and 4 processes (`splits` their [Parall] lines).
void crossing(bool octree, double tol, const std::string (&splits)[2]) {
  const std::string kind = octree ? "octree_" : "block_";
  // The resistance: the fixed gradient G, the fan's curve 0 (it only measures).
  constexpr double kG = 0.16;
  const FanRun g = runProgram(octree, kind + "resistance", kG, 0, 0);
  ASSERT_TRUE(std::isfinite(g.vol)) << ::testing::PrintToString(g.out);
  const double R = kG * kL / g.vol, Rexact = 12 * kMu * kL / (kW * kH * kH * kH);
  EXPECT_NEAR(R, Rexact, 0.02 * Rexact);

  const FanRun f = runProgram(octree, kind + "driven", 0, kDP0, 0);
  ASSERT_TRUE(std::isfinite(f.vol)) << ::testing::PrintToString(f.out);
  const double Q = kDP0 / (R + kDP0 / kQ0), Qexact = kDP0 / (Rexact + kDP0 / kQ0);
  EXPECT_NEAR(f.vol, Q, tol * Q);
  EXPECT_NEAR(f.vol, Qexact, 0.02 * Qexact);
  EXPECT_NEAR(f.dp, kDP0 * (1 - f.vol / kQ0), tol * kDP0);

  for (int k = 0; k < 2; ++k) {
    const int ranks = 2 * (k + 1);
    const FanRun p =
        runProgram(octree, kind + "np" + std::to_string(ranks), 0, kDP0, ranks, splits[k]);
    EXPECT_NEAR(p.vol, f.vol, 1e-6 * f.vol) << ranks << ::testing::PrintToString(p.out);
    EXPECT_NEAR(p.dp, f.dp, 1e-6 * f.dp) << ranks;
  }
}

// A cyclic direction is not cut: the block is cut across the flow, each process holding a part
// of the fan, whose flow is summed over them.
TEST(FanChannelRun, StructuredChannelSettlesOnTheCrossingOfCurveAndResistance) {
  crossing(false, 1e-5, {"TypeSplit = 2\nNoSubDomY = 2\n", "TypeSplit = 2\nNoSubDomY = 4\n"});
}

TEST(FanChannelRun, OctreeChannelSettlesOnTheCrossingOfCurveAndResistance) {
  crossing(true, 1e-4, {"TypeSplit = 1\n", "TypeSplit = 1\n"});
}

// Runs the compiled case of the sandbox in this process, the fan model registered; returns it.
hc::OmFanModel* solveHere(hc::HcContext& c, const Sandbox& s, const std::string& kid) {
  c.models.folders = {hc::registerOtherModels};
  hctest::InFolder here(s.work());
  c.args = {kid};
  testing::internal::CaptureStdout();
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
  testing::internal::GetCapturedStdout();
  for (const auto& x : c.models.models)
    if (auto* f = dynamic_cast<hc::OmFanModel*>(x.get())) return f;
  return nullptr;
}

// The profile the fan drives: fully developed plane Poiseuille flow at every section, the fan's
// own included; at the CV centres the discrete one, u = C·(y·(H − y) + h²/4) (h the CV width),
// the walls 0.
TEST(FanChannelRun, StructuredChannelProfileIsPoiseuilleAtEverySection) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox s("fan_profile");
  s.file("fan.k", channelCase(false, 0, "TypeSplit = 1\n"));
  s.file("curve.txt", curve(kDP0));
  ASSERT_EQ(s.run(kCasebuild, {"fan.k", "-nologo", "-nogenf90"}).status, 2);
  hc::HcContext c;
  const hc::OmFanModel* m = solveHere(c, s, "fan.kid");
  ASSERT_NE(m, nullptr);
  const cf::StkGrid& g = c.stk.g;
  const auto u = c.fields.F8.view().column(c.cas.PhiIdx.IUGX);
  const auto v = c.fields.F8.view().column(c.cas.PhiIdx.IUGY);
  const double h = kH / (g.NY - 2);
  const auto shape = [&](int j) {
    const double y = g.y(j);
    return j == 1 || j == g.NY ? 0.0 : y * (kH - y) + h * h / 4;
  };
  // C from the flow through the fan: Q = W·Σ u·h.
  double sum = 0;
  for (int j = 2; j < g.NY; ++j) sum += shape(j) * h * kW;
  const double C = m->state.Fans[0].VolFan / sum, top = C * kH * kH / 4;
  for (int j = 1; j <= g.NY; ++j)
    for (int i = 2; i < g.NX; ++i) {
      EXPECT_NEAR(u(i, j, 1), C * shape(j), 1e-4 * top) << "CV " << i << " " << j;
      EXPECT_NEAR(v(i, j, 1), 0.0, 1e-4 * top) << "CV " << i << " " << j;
    }
}

// ---- the actuator disk ---------------------------------------------------------------------

// A duct of 4 × 2 × 2 on the octree (cells of 0.5), inlet and outlet at fixed pressures, slip
// sides, with an actuator disk across it at x = 2 linked to the planes x = 1.5 and 2.5; its axis
// along X through (y, z) = (1, 1), three blades at 60 rpm.
std::string diskCase() {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A duct with an actuator disk.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Disk duct\"\n"
         "PrefixResFiles = disk\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 3\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "R(\"CorrEpsStopLES\") = 0.01\n"
         "C(\"Disk.FanModel\") = \"adm\"\n"
         "R(\"Disk.RHUB\") = 0\n"
         "R(\"Disk.RFAN\") = 1\n"
         "R(\"Disk.RPMFAN\") = 60\n"
         "I(\"Disk.NOBLADE\") = 3\n"
         "R(\"Disk.YAXIS\") = 1\n"
         "R(\"Disk.ZAXIS\") = 1\n"
         "C(\"Disk.CL\") = \"cl.txt\"\n"
         "C(\"Disk.CD\") = \"cd.txt\"\n"
         "C(\"Disk.Gamma\") = \"gamma.txt\"\n"
         "C(\"Disk.Chord\") = \"chord.txt\"\n"
         "C(\"Disk.PatchUP\") = \"Up\"\n"
         "C(\"Disk.PatchDOWN\") = \"Down\"\n"
         "[PHI Variables]\n"
         "Used(PF, UGX, UGY, UGZ)\n"
         "Relax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.7\n"
         "Relax(\"UGY\") = 0.7\n"
         "Relax(\"UGZ\") = 0.7\n"
         "MaxIter(\"PF\") = 20\n"
         "MaxIter(\"UGX\") = 5\n"
         "MaxIter(\"UGY\") = 5\n"
         "MaxIter(\"UGZ\") = 5\n"
         "[Solver]\n"
         "MaxSweep = 1500\n"
         "FVESheme = 1\n"
         "Eps = 1.0E-6\n"
         "[XR Grid]\n"
         "Zone(1) = 4, 8, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 2, 4, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 2, 4, 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Air.Dens\") = 1.2\n"
         "PROP(\"Air.Visc\") = 0.1\n"
         "[Patches]\n"
         "Box = Domain(10, Air)\n"
         "Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, 2, 2)\n"
         "Outlet = PATCH(Outlet, 4, 4, 0, 0, 0, 2, 2)\n"
         "Disk = PATCH(#F_Disk, 6, 2, 0, 0, 0, 2, 2, 1)\n"
         "Up = PATCH(Up, 6, 1.5, 0, 0, 0, 2, 2, 1)\n"
         "Down = PATCH(Down, 6, 2.5, 0, 0, 0, 2, 2, 1)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Inlet.PF\") = BC_FIXPRESS\n"
         "VAL(\"Inlet.PF\") = 0.5\n"
         "COEF(\"Outlet.PF\") = BC_OUTPRESS\n"
         "VAL(\"Outlet.PF\") = 0\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n" +
         caseTail("Disk.Power_FORCE");
}

// Solved in this process to convergence, the fan model registered, then every disk cell's
// forces collected once more (the body-force step's collection, before its scaling) against
// the blade element the test forms from the velocities of the linked cells.
TEST(FanDiskRun, TheDiskForcesAreTheBladeElementOfTheLinkedVelocities) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox s("fan_disk");
  s.file("disk.k", diskCase());
  s.file("cl.txt", "alfa CL\n-20 -0.8\n20 1.6\n");
  s.file("cd.txt", "alfa CD\n-20 0.1\n0 0.02\n20 0.1\n");
  s.file("gamma.txt", "r gamma\n0 30\n1.5 10\n");
  s.file("chord.txt", "r chord\n0 0.3\n1.5 0.1\n");
  ASSERT_EQ(s.run(kCasebuild, {"disk.k", "-nologo", "-nogenf90"}).status, 2);
  hc::HcContext c;
  hc::OmFanModel* m = solveHere(c, s, "disk.kid");
  EXPECT_LT(c.loop.iSweep, 1500);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->state.NoFan, 1);
  const hc::FanInfo& f = m->state.Fans[0];
  ASSERT_TRUE(f.IsSet);
  EXPECT_EQ(f.Axis, 1);
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::TPatch& disk = c.cas.Patches(f.IPatch);
  ASSERT_EQ(disk.fcLIst.size(), 16u);

  // The power of the run's last collection.
  const std::int32_t ip = hc::acFindUserScalar(c.cas, c.tools.os, "Disk.Power_FORCE");
  ASSERT_GT(ip, 0);
  const float written = c.cas.UserScalar(ip).Value;

  // The forces of one collection more (the converged field), into arrays of their own.
  std::array<std::vector<double>, 3> F;
  for (std::size_t d = 0; d < 3; ++d) {
    F[d].assign(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0.0);
    hc::UskTermInputs in;
    in.iphi = m->state.UG[d];
    in.forceSplit = true;
    in.ForcePLUS = {F[d].data(), g.IpCVF};
    m->addTerms(in, hc::UskSystem{});
  }
  const auto u = [&](std::int32_t cell, std::size_t d) {
    return c.fields.usF8(cell, m->state.UG[d]);
  };
  double power = 0;
  for (std::size_t i = 0; i < disk.fcLIst.size(); ++i) {
    const std::int32_t e = disk.fcLIst[i];
    const std::int32_t cell = e > 0 ? g.posCell(e) : g.negCell(-e);
    const std::int32_t cu = f.CellsUD[0][i], cd = f.CellsUD[1][i];
    // The linked cells: the same column, half a cell up- and one and a half downstream.
    EXPECT_FLOAT_EQ(g.cells(cu).Centre[0], 1.75f);
    EXPECT_FLOAT_EQ(g.cells(cd).Centre[0], 2.75f);
    EXPECT_EQ(g.cells(cu).Centre[1], g.cells(cell).Centre[1]);
    EXPECT_EQ(g.cells(cd).Centre[2], g.cells(cell).Centre[2]);
    const float Va = static_cast<float>((u(cu, 0) + u(cd, 0)) / 2);
    const float t = static_cast<float>((u(cu, 1) + u(cd, 1)) / 2);
    const float w = static_cast<float>((u(cu, 2) + u(cd, 2)) / 2);
    const float m1 = g.cells(cell).Centre[1] - 1, o1 = g.cells(cell).Centre[2] - 1;
    const float r = std::sqrt(m1 * m1 + o1 * o1), theta = ft::angle2d(m1, o1);
    const float Vt = w * std::cos(theta) - t * std::sin(theta);
    const hc::FanElement el = hc::omFanElement(f, r, theta, Va, Vt, true);
    const float A = g.facexyz(std::abs(e)).Area;
    const std::size_t k = static_cast<std::size_t>(cell - g.IpCVF);
    EXPECT_NEAR(F[0][k], el.fa * A, 1e-5 * std::abs(el.fa * A)) << cell;
    EXPECT_NEAR(F[1][k], el.F1 * A, 1e-5 * std::abs(el.ft * A)) << cell;
    EXPECT_NEAR(F[2][k], el.F2 * A, 1e-5 * std::abs(el.ft * A)) << cell;
    power += (Vt * el.ft + el.fa * Va) * A;
  }
  EXPECT_GT(std::abs(power), 1.0);
  EXPECT_NEAR(written, power, 1e-4 * std::abs(power));
}

}  // namespace
