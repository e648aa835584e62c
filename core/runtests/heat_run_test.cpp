// Heat cases compiled by casebuild and run by the solver: the start-up refusal of a
// temperature source the run cannot honour, steady conduction through a slab of two materials
// in a case without velocities, uniform and viscous heating between two walls, and the
// differentially heated cavity against its benchmark solution.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/case/acCore.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/heatcav.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The text with each `from` replaced by `to` (each must be there).
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& subs) {
  for (const auto& [from, to] : subs) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

std::string fixtureText(const std::string& name) {
  std::string text;
  for (const std::string& l : readlines(fs::path(KV_TESTDATA) / "hydro" / name)) text += l + "\n";
  return text;
}

// The console of a run that stops at start-up: the banner, then the error report.
Lines stopped(const Lines& report) {
  Lines out = hctest::startBanner();
  out.insert(out.end(), report.begin(), report.end());
  return out;
}

// The cavity with species C1 and C3 and a steel block in it, whose flow-side faces (FS_Blk)
// carry a TG source: with species tracking the heat of such a source has no place, and the
// case stops while it is read (Solver 462 naming the patch), before any sweep, serially and on
// every process.
TEST(HeatCase, InterfaceTGSourceWithSpeciesStopsAtStartUp) {
  const std::string k =
      edited(fixtureText("species.k"),
             {{"H0G.C1 = 100\n",
               "H0G.C1 = 100\nPROP(\"Steel.Dens\") = 7800\nPROP(\"Steel.Cond\") = 50\n"
               "PROP(\"Steel.CP\") = 500\n"},
              {"Bot = PATCH(Bot, 3, 0, 0, 0, L, 0, 0.01)\n",
               "Bot = PATCH(Bot, 3, 0, 0, 0, L, 0, 0.01)\nIsCreateSF = T\n"
               "Blk = PATCH(Blk, 8, 0.04, 0.04, 0, 0.02, 0.02, 0.01, Steel)\n"},
              {"[Sources]\n", "[Sources]\nCOEF(\"FS_Blk.TG\") = 2\nVAL(\"FS_Blk.TG\") = 300\n"}});
  {
    Sandbox s("heat_fs_species_inproc");
    s.file("species.k", k);
    ASSERT_EQ(s.run(kCasebuild, {"species.k", "-nologo", "-nogenf90"}).status, 2);
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"species.kid"};
    const hctest::Ended e = hctest::run([&] { hc::acSolverInit(c); });
    // The start-up itself stops: no sweep is reached.
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, stopped({"C1", "C462", "FS_Blk"}));
  }
  for (const int ranks : {0, 2}) {
    Sandbox s("heat_fs_species_" + std::to_string(ranks));
    s.file("species.k", k);
    ASSERT_EQ(s.run(kCasebuild, {"species.k", "-nologo", "-nogenf90"}).status, 2);
    const Lines args = ranks > 0 ? Lines{"species.kid", "-p:"} : Lines{"species.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    Lines report = {"C1", "C462", "FS_Blk"};
    if (ranks > 0) report.insert(report.begin() + 1, "MaxError =     2 ErrorProcID =     0");
    EXPECT_EQ(r.out, stopped(report)) << ranks;
  }
}

// ---- conduction without velocities -------------------------------------------------------------

// A slab along X of length 1 in 20 CVs: material A (conductivity kA, heat capacity cA) up to
// x = 0.4, material B beyond, the end x = 0 held at V0 and the end x = 1 at V1. The variable
// is TG or HG of the flow materials, or TS of two structure materials with a contact
// resistance R on the faces between them. The exact steady profile is piecewise linear: the
// flux q = (V0 - V1) / (0.4 / gA + R + 0.6 / gB) through the resistances in series, with g the
// conductivity (over the heat capacity for HG). The finite-volume solution has it at every CV
// centre (the interface is a face of the grid) up to round-off: single-precision geometry.
struct Slab {
  const char* var;
  double kA, kB, cA, cB, R;
  double gA() const { return std::string(var) == "HG" ? kA / cA : kA; }
  double gB() const { return std::string(var) == "HG" ? kB / cB : kB; }
};

constexpr int kSlabCells = 20;
constexpr double kSlabSplit = 0.4, kV0 = 100.0, kV1 = 20.0;

std::string num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

std::string slabCase(const Slab& k) {
  const std::string v = k.var;
  const bool structure = v == "TS";
  // Flow material patches are kind 10, structure ones kind 8 (the domain too: a structure
  // slab has no flow material); the faces between two structure materials become the patch
  // SS_Right.
  const std::string kind = structure ? "8" : "10";
  std::string props;
  for (const auto& [m, kk, cc] : {std::tuple{"MatA", k.kA, k.cA}, std::tuple{"MatB", k.kB, k.cB}}) {
    props += std::string("PROP(\"") + m + ".Dens\") = 1\nPROP(\"" + m + ".Visc\") = 1\n";
    props += std::string("PROP(\"") + m + ".Cond\") = " + num(kk) + "\n";
    props += std::string("PROP(\"") + m + ".CP\") = " + num(cc) + "\n";
    // The temperature of an enthalpy, which HG asks for (not used by the profile).
    if (v == "HG") props += std::string("PROP(\"") + m + ".T\") = 20\n";
  }
  const std::string L = num(kSlabSplit), R = num(1.0 - kSlabSplit);
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Steady conduction through a slab of two materials.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Slab\"\n"
         "PrefixResFiles = slab\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "[PHI Variables]\n"
         "Used(" +
         v +
         ")\n"
         "LConv(\"" +
         v +
         "\") = F\n"
         "TypeDiff(\"" +
         v +
         "\") = 3\n"
         "NamDiff(\"" +
         v +
         "\") = \"Cond\"\n"
         "Init(\"" +
         v +
         "\") = 0\n"
         "MaxIter(\"" +
         v +
         "\") = 2000\n"
         "Eps(\"" +
         v +
         "\") = 1.0E-12\n"
         "[Solver]\n"
         "MaxSweep = 5\n"
         "Eps = 1.0E-9\n"
         "[XR Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(kSlabCells) +
         ", 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n" +
         props +
         "[Patches]\n"
         "Box = Domain(" +
         kind +
         ", MatA)\n"
         "IsCreateSS = T\n"
         "Right = PATCH(Right, " +
         kind + ", " + L + ", 0, 0, " + R +
         ", 0.1, 0.1, MatB)\n"
         "Hot = PATCH(Hot, 3, 0, 0, 0, 0, 0.1, 0.1)\n"
         "Cold = PATCH(Cold, 3, 1, 0, 0, 0, 0.1, 0.1)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Hot." +
         v +
         "\") = -1.0E30\n"
         "VAL(\"Hot." +
         v + "\") = " + num(kV0) +
         "\n"
         "COEF(\"Cold." +
         v +
         "\") = -1.0E30\n"
         "VAL(\"Cold." +
         v + "\") = " + num(kV1) +
         "\n"
         "[Sources]\n" +
         (structure ? "COEF(\"SS_Right.TS\") = 1\nVAL(\"SS_Right.TS\") = " + num(k.R) + "\n" : "") +
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The exact value at x.
double slabExact(const Slab& k, double x) {
  const double q = (kV0 - kV1) / (kSlabSplit / k.gA() + k.R + (1.0 - kSlabSplit) / k.gB());
  if (x <= kSlabSplit) return kV0 - q * x / k.gA();
  return kV0 - q * (kSlabSplit / k.gA() + k.R) - q * (x - kSlabSplit) / k.gB();
}

const Slab kSlabs[] = {
    {"TG", 2.0, 8.0, 1.0, 1.0, 0.0},
    {"HG", 2.0, 8.0, 4.0, 0.5, 0.0},
    {"TS", 2.0, 8.0, 1.0, 1.0, 0.125},
};

// Serially, in this process: the start-up, the property step and three solves of the
// variable, as three sweeps would make them.
TEST(HeatCase, SlabWithoutVelocitiesHasTheSeriesProfile) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const Slab& k : kSlabs) {
    SCOPED_TRACE(k.var);
    Sandbox s(std::string("slab_") + k.var);
    s.file("slab.k", slabCase(k));
    ASSERT_EQ(s.run(kCasebuild, {"slab.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"slab.kid"};
    hc::acSolverInit(c);
    ASSERT_FALSE(c.model.IsFlow);
    ASSERT_EQ(c.cas.PhiINFO(1).Name, k.var);
    hc::acCalcFlowProp(c);
    // No porous model: the flow CVs are wholly flow, the structure CVs wholly structure.
    hc::acFSModelsInit(c);
    for (int sweep = 0; sweep < 3; ++sweep) hc::acSolvePHI(c, 1);
    const hc::StkArray3<double> T = c.fields.F8.view().column(1);
    for (int i = 2; i <= kSlabCells + 1; ++i) {
      const double want = slabExact(k, (i - 1.5) / kSlabCells);
      EXPECT_NEAR(T(i, 1, 1), want, 1e-5 * want) << "CV " << i;
    }
  }
}

// HG on 2 processes (bar_solve, which takes every CV as wholly flow), split between the
// materials: every own CV holds the exact value.
TEST(HeatCase, SlabWithoutVelocitiesOnTwoProcesses) {
  {
    const Slab& k = kSlabs[1];
    Sandbox s(std::string("slab_np2_") + k.var);
    s.file("slab.k", slabCase(k));
    ASSERT_EQ(s.run(kCasebuild, {"slab.k", "-nologo", "-nogenf90"}).status, 2);
    ASSERT_EQ(s.run(KV_BAR_SOLVE, {"slab.kid", "-p:"}, 2).status, 0);
    int seen = 0;
    for (const char* rank : {"0", "1"}) {
      for (const std::string& l : readlines(s.work() / ("values." + std::string(rank)))) {
        std::istringstream in(l);
        int at[3] = {0, 0, 0};
        double v = 0;
        in >> at[0] >> at[1] >> at[2] >> v;
        const double want = slabExact(k, (at[0] - 1.5) / kSlabCells);
        EXPECT_NEAR(v, want, 1e-5 * want) << "rank " << rank << ", CV " << at[0];
        ++seen;
      }
    }
    EXPECT_EQ(seen, kSlabCells);
  }
}

// ---- uniform heat source between two walls ------------------------------------------------

// A channel between walls at y = 0 and y = 1 (20 CVs of width h = 0.05 across, 4 along X)
// held at T_w, conductivity k: a uniform volume source q (FIXSOURCE on a volume patch) gives
// the steady profile T = T_w + q/(2k)·(y(1 − y) + h²/4) at every CV centre up to round-off.
// Couette flow u = U·y (the velocities given, not solved) with viscous heating (IsSrcTG_NU)
// heats by μ(du/dy)² = μU², the same profile with q = μU².
constexpr int kChannelCells = 20;
constexpr double kTw = 10.0, kCond = 0.5, kQ = 3.0, kMu = 0.75, kU = 2.0;

std::string channelCase(bool couette) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Steady heating between two walls.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Channel\"\n"
         "PrefixResFiles = channel\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "[PHI Variables]\n" +
         std::string(couette ? "Used(UGX, UGY, TG)\n"
                               "Solved(\"UGX\") = F\n"
                               "Solved(\"UGY\") = F\n"
                             : "Used(TG)\n") +
         "LConv(\"TG\") = F\n"
         "TypeDiff(\"TG\") = 3\n"
         "NamDiff(\"TG\") = \"Cond\"\n"
         "Init(\"TG\") = 0\n"
         "MaxIter(\"TG\") = 2000\n"
         "Eps(\"TG\") = 1.0E-12\n"
         "[Solver]\n"
         "MaxSweep = 5\n"
         "Eps = 1.0E-9\n"
         "[XR Grid]\n"
         "Zone(1) = 0.4, 4, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(kChannelCells) +
         ", 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Fluid.Dens\") = 1\n"
         "PROP(\"Fluid.Visc\") = " +
         num(kMu) + "\nPROP(\"Fluid.Cond\") = " + num(kCond) +
         "\nPROP(\"Fluid.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Fluid)\n"
         "Low = PATCH(Low, 3, 0, 0, 0, 0.4, 0, 0.1)\n"
         "High = PATCH(High, 3, 0, 1, 0, 0.4, 0, 0.1)\n" +
         (couette ? "" : "Heat = PATCH(Heat, 5, 0, 0, 0, 0.4, 1, 0.1)\n") +
         "[Boundary Conditions]\n"
         "COEF(\"Low.TG\") = -1.0E30\n"
         "VAL(\"Low.TG\") = " +
         num(kTw) + "\nCOEF(\"High.TG\") = -1.0E30\nVAL(\"High.TG\") = " + num(kTw) +
         "\n[Sources]\n" +
         (couette ? "" : "COEF(\"Heat.TG\") = -2.0E30\nVAL(\"Heat.TG\") = " + num(kQ) + "\n") +
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         (couette ? "logical(IsSrcTG_NU)\nIsSrcTG_NU = T\n" : "") + kEmptyModelSections;
}

TEST(HeatCase, UniformHeatingBetweenWallsHasTheParabola) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const bool couette : {false, true}) {
    SCOPED_TRACE(couette ? "Couette flow" : "volume source");
    Sandbox s(std::string("channel_") + (couette ? "couette" : "source"));
    s.file("channel.k", channelCase(couette));
    ASSERT_EQ(s.run(kCasebuild, {"channel.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"channel.kid"};
    hc::acSolverInit(c);
    const std::int32_t iT = c.cas.PhiIdx.ITG;
    ASSERT_NE(iT, 0);
    const hc::StkGridState& g = c.stk;
    if (couette) {
      // u = U·y at every held position, the walls included.
      const hc::StkArray3<double> u = c.fields.F8.view().column(c.cas.PhiIdx.IUGX);
      for (std::int32_t iz = g.R[2].IDF; iz <= g.R[2].IDL; ++iz)
        for (std::int32_t iy = g.R[1].IDF; iy <= g.R[1].IDL; ++iy)
          for (std::int32_t ix = g.R[0].IDF; ix <= g.R[0].IDL; ++ix) u(ix, iy, iz) = kU * g.g.y(iy);
    }
    hc::acCalcFlowProp(c);
    hc::acFSModelsInit(c);
    for (int sweep = 0; sweep < 3; ++sweep) hc::acSolvePHI(c, iT);
    const double q = couette ? kMu * kU * kU : kQ;
    const double h = 1.0 / kChannelCells;
    const hc::StkArray3<double> T = c.fields.F8.view().column(iT);
    for (std::int32_t ix = 2; ix <= 5; ++ix)
      for (std::int32_t iy = 2; iy <= kChannelCells + 1; ++iy) {
        const double y = (iy - 1.5) * h;
        const double want = kTw + q / (2 * kCond) * (y * (1 - y) + h * h / 4);
        EXPECT_NEAR(T(ix, iy, 1), want, 1e-5 * want) << "CV " << ix << ", " << iy;
      }
  }
}

// ---- the heated cavity ----------------------------------------------------------------------

// The cavity of core/runtests/heatcav.h on 32 x 32 CVs, compiled by casebuild and run by the
// steady loop in this process to residual 1e-6 (about 450 sweeps at Ra 1e3, 300 at Ra 1e4).
// The accuracy this grid gives against the benchmark solution: the mean Nusselt number of the
// hot wall within 2 %, the largest velocities on the mid-lines within 1 % and their positions
// within one CV (h = 1/32). (On this grid Nu is 0.2 % and the velocities 0.35 % above at
// Ra 1e3, 1.1 % and at most 0.5 % above at Ra 1e4; bench/heatcav.sh runs 64 and 128 CVs.)
TEST(HeatCase, HeatedCavityMatchesTheBenchmarkOn32x32) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const heatcav::Reference& r : {heatcav::kRa1e3, heatcav::kRa1e4}) {
    SCOPED_TRACE(r.Ra);
    Sandbox s("heatcav_" + std::to_string(static_cast<int>(r.Ra)));
    s.file("heatcav.k", heatcav::caseText(r.Ra, 32));
    ASSERT_EQ(s.run(kCasebuild, {"heatcav.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"heatcav.kid"};
    const hctest::Ended e = hctest::run([&] {
      hc::acSolverInit(c);
      hc::acRunTakeSettings(c);
      hc::acRunCase(c);
    });
    ASSERT_EQ(e.code, INT_MIN);
    EXPECT_LT(c.loop.iSweep, 5000);
    const heatcav::Figures f = heatcav::figures(c);
    const double h = 1.0 / 32;
    EXPECT_NEAR(f.Nu, r.Nu, 0.02 * r.Nu);
    EXPECT_NEAR(f.umax, r.umax, 0.01 * r.umax);
    EXPECT_NEAR(f.yumax, r.yumax, h);
    EXPECT_NEAR(f.vmax, r.vmax, 0.01 * r.vmax);
    EXPECT_NEAR(f.xvmax, r.xvmax, h);
  }
}

}  // namespace
