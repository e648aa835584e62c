// Steady heat conduction in a bar of 20 CVs along X, then Y, then Z, compiled by casebuild and
// run by hydrocore serially and on 2 processes: a scalar T without convection, held at T1 at
// one end and losing heat to T_inf through a transfer coefficient h at the other (the case
// declares the velocities, which gives the flow material its property arrays, but solves only
// T; with density 1 the diffusion coefficient of T is the conductivity k). The exact
// profile is linear, T(x) = T1 - q x / k with q = (T1 - T_inf) / (L / k + 1 / h), and the
// finite-volume solution equals it at every CV centre up to round-off (the geometry is single
// precision, the results file holds 4-byte reals).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/run/acMain.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

constexpr double kL = 2.0, kT1 = 80.0, kTinf = 20.0, kK = 4.0, kH = 5.0;
constexpr int kCells = 20;

// The K-file of the bar along axis a (0 X, 1 Y, 2 Z); with flow, the case declares the
// velocities (not solved), else T is its only variable.
std::string barCase(int a, bool flow = true) {
  const auto zone = [&](int d) {
    return d == a ? "Zone(1) = L, " + std::to_string(kCells) + ", 1, 1\n"
                  : std::string("Zone(1) = 0.1, 1, 1, 1\n");
  };
  // The two end planes of the bar (corner, then size): coordinate c along a, the whole
  // section across it.
  const auto plane = [&](const std::string& name, const std::string& c) {
    std::string lo[3], hi[3];
    for (int d = 0; d < 3; ++d) {
      lo[d] = d == a ? c : "0";
      hi[d] = d == a ? "0" : "0.1";
    }
    return name + " = PATCH(" + name + ", 3, " + lo[0] + ", " + lo[1] + ", " + lo[2] + ", " +
           hi[0] + ", " + hi[1] + ", " + hi[2] + ")\n";
  };
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Steady conduction in a bar with a held end and a convective end.\n"
         "[Macro Variables]\n"
         "macro(L, T1, TINF, K, H)\n"
         "L = " +
         std::to_string(kL) + "\nT1 = " + std::to_string(kT1) +
         "\nTINF = " + std::to_string(kTinf) + "\nK = " + std::to_string(kK) +
         "\nH = " + std::to_string(kH) +
         "\n[Main]\n"
         "VariantTitle = \"Bar\"\n"
         "PrefixResFiles = bar\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "[PHI Variables]\n" +
         std::string(flow ? "Used(PF, UGX, UGY, UGZ, T)\n"
                            "Solved(\"PF\") = F\n"
                            "Solved(\"UGX\") = F\n"
                            "Solved(\"UGY\") = F\n"
                            "Solved(\"UGZ\") = F\n"
                          : "Used(T)\n") +
         "LConv(\"T\") = F\n"
         "TypeDiff(\"T\") = 3\n"
         "NamDiff(\"T\") = \"Cond\"\n"
         "Init(\"T\") = 0\n"
         "MaxIter(\"T\") = 2000\n"
         "Eps(\"T\") = 1.0E-12\n"
         "[Solver]\n"
         "MaxSweep = 5\n"
         "Eps = 1.0E-9\n"
         "[XR Grid]\n" +
         zone(0) + "[YFI Grid]\n" + zone(1) + "[ZZ Grid]\n" + zone(2) +
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Steel.Dens\") = 1\n"
         "PROP(\"Steel.Visc\") = 1\n"
         "PROP(\"Steel.Cond\") = K\n"
         "[Patches]\n"
         "Box = Domain(10, Steel)\n" +
         plane("Held", "0") + plane("Cooled", "L") +
         "[Boundary Conditions]\n"
         "COEF(\"Held.T\") = -1.0E30\n"
         "VAL(\"Held.T\") = T1\n"
         "COEF(\"Cooled.T\") = H\n"
         "VAL(\"Cooled.T\") = TINF\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The exact temperature at x along the bar.
double exact(double x) {
  const double q = (kT1 - kTinf) / (kL / kK + 1.0 / kH);
  return kT1 - q * x / kK;
}

// The case compiled by casebuild, started and solved in this process: the start-up reads it,
// the solve sequence of T (assembly with its conditions, linear solver, correction and the
// boundary values) runs three times, as three sweeps would.
// Without the velocities the case has no density array; the coefficient of T is then the
// conductivity itself, which is what the same material of density 1 gives with them.
TEST(BarRun, ConductionProfileIsExactAlongEachAxis) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const bool flow : {true, false})
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(flow ? "with velocities" : "without velocities");
      Sandbox s("bar" + std::to_string(a) + (flow ? "" : "_noflow"));
      s.file("bar.k", barCase(a, flow));
      ASSERT_EQ(s.run(kCasebuild, {"bar.k", "-nologo", "-nogenf90"}).status, 2) << a;
      hctest::InFolder here(s.work());
      hc::HcContext c;
      c.args = {"bar.kid"};
      hc::acSolverInit(c);
      const std::int32_t iT = flow ? 5 : 1;
      ASSERT_EQ(c.cas.PhiINFO(iT).Name, "T");
      ASSERT_EQ(c.model.IsFlow, flow);
      // The property step of a sweep; no porous model sets the porosity, the whole CV is flow.
      hc::acCalcFlowProp(c);
      for (float& v : c.marr.s.Porous.span()) v = 1.0f;
      for (int sweep = 0; sweep < 3; ++sweep) hc::acSolvePHI(c, iT);
      const hc::StkArray3<double> T = c.fields.F8.view().column(iT);
      for (int i = 1; i <= kCells + 2; ++i) {
        const int at[3] = {a == 0 ? i : 1, a == 1 ? i : 1, a == 2 ? i : 1};
        // The boundary CVs hold the end values: T1, and the face value of the cooled end.
        const double x = i == 1 ? 0.0 : i == kCells + 2 ? kL : (i - 1.5) * (kL / kCells);
        const double want = exact(x);
        EXPECT_NEAR(T(at[0], at[1], at[2]), want, 1e-5 * want) << "axis " << a << ", CV " << i;
      }
    }
}

// The same case on 2 processes, each solving its part of the bar (bar_solve): every own CV
// holds the exact value.
TEST(BarRun, ConductionProfileIsExactOnTwoProcesses) {
  for (const bool flow : {true, false})
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(flow ? "with velocities" : "without velocities");
      Sandbox s("bar_np2_" + std::to_string(a) + (flow ? "" : "_noflow"));
      s.file("bar.k", barCase(a, flow));
      ASSERT_EQ(s.run(kCasebuild, {"bar.k", "-nologo", "-nogenf90"}).status, 2) << a;
      ASSERT_EQ(s.run(KV_BAR_SOLVE, {"bar.kid", "-p:"}, 2).status, 0) << a;
      int seen = 0;
      for (const char* rank : {"0", "1"}) {
        int own = 0;
        for (const std::string& l : readlines(s.work() / ("values." + std::string(rank)))) {
          std::istringstream in(l);
          int at[3] = {0, 0, 0};
          double v = 0;
          in >> at[0] >> at[1] >> at[2] >> v;
          const double want = exact((at[a] - 1.5) * (kL / kCells));
          EXPECT_NEAR(v, want, 1e-5 * want)
              << "axis " << a << ", rank " << rank << ", CV " << at[a];
          ++own;
        }
        EXPECT_GT(own, 0) << "axis " << a << ", rank " << rank;
        seen += own;
      }
      EXPECT_EQ(seen, kCells) << a;
    }
}

// hydrocore runs the bar case without velocities to its end, serially and on 2 processes.
TEST(BarRun, HydrocoreRunsTheCaseWithoutVelocities) {
  for (const int ranks : {0, 2}) {
    Sandbox s("bar_noflow_run" + std::to_string(ranks));
    s.file("bar.k", barCase(0, false));
    ASSERT_EQ(s.run(kCasebuild, {"bar.k", "-nologo", "-nogenf90"}).status, 2);
    const Lines args = ranks > 0 ? Lines{"bar.kid", "-p:"} : Lines{"bar.kid"};
    EXPECT_EQ(s.run(kHydrocore, args, ranks).status, 0) << ranks;
  }
}

}  // namespace
