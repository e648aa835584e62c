// The linear-solver registry, its refusals, the entries and their dispatch, and the solve
// sequence of one variable, in serial runs on a structured box built by the grid code (test
// catalogue: text N reads "C<N>").
#include "core/equation/acSolvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/case/acPHI.h"
#include "core/equation/acSolvePHI.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"
#include "core/testing/solvebox.h"

namespace {

using hc::HcContext;
using solvetest::Box;
using Parts = std::vector<std::string>;

// The three message parts of the error a call recorded, or none when it returned.
template <class F>
Parts stopParts(HcContext& c, F f) {
  const hctest::Ended e = hctest::run(f);
  if (e.code == INT_MIN) return {};
  return {c.err.ErrorText[1], c.err.ErrorText[2], c.err.ErrorText[3]};
}

// ---- the stop test ------------------------------------------------------------------------

// Eps 0.1 times CorrEpsStopLES 3 is formed in single precision: e = 0.3f·(1 + 2^-24·k) differs
// from 0.1 widened times 3, and the strict tests sit exactly on the single-precision product.
TEST(AcLESConverged, KindsLimitsAndNaN) {
  Box b;
  HcContext& c = b.c;
  hc::TPhiInfo& p = b.var(1, "T");
  c.solve.CurPHI = &p;
  p.Eps = 0.1f;
  c.solver.CorrEpsStopLES = 3.0f;
  c.res.CurRefMaxRes = 2.0;
  c.res.CurRefTotRes = 10.0;
  c.res.CurRefMaxCor = 100.0;
  const double e = static_cast<double>(0.1f * 3.0f);
  const double wide = static_cast<double>(0.1f) * 3.0;  // the product formed in double
  ASSERT_LT(wide, e);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Factors on the threshold: below it, on it, and between the double and the single product.
  const double below = 0.999, at = 1.0, mid = 0.5 * (e + wide) / e;

  struct Case {
    std::int32_t kind;
    double maxRes, totRes, maxCor;  // factors on e·reference (NaN stays NaN)
    bool want;
  };
  const std::vector<Case> cases = {
      {1, below, 5, 5, true},   {1, at, 0, 0, false},     {1, nan, 0, 0, false},
      {1, mid, 5, 5, true},     {2, 5, mid, 5, true},     {3, 5, 5, mid, true},
      {2, 5, below, 5, true},   {2, 0, at, 0, false},     {2, 0, nan, 0, false},
      {3, 5, 5, below, true},   {3, 5, below, 5, true},   {3, 0, at, at, false},
      {3, 0, nan, nan, false},  {7, below, at, 5, false}, {7, 5, below, 5, true},
      {7, 5, at, below, false},
  };
  for (const Case& k : cases) {
    p.TypeEndSweep = k.kind;
    const double maxRes = k.maxRes * e * c.res.CurRefMaxRes;
    const double totRes = k.totRes * e * c.res.CurRefTotRes;
    const double maxCor = k.maxCor * e * c.res.CurRefMaxCor;
    for (std::int32_t maxIter : {5, -5}) {
      p.MaxIter = maxIter;
      EXPECT_EQ(hc::acLESConverged(c, maxRes, totRes, maxCor), k.want && maxIter > 0)
          << "kind " << k.kind << " MaxIter " << maxIter << " " << k.maxRes << " " << k.totRes
          << " " << k.maxCor;
      EXPECT_EQ(hc::acGetPHIMaxIter(c), 5);
    }
  }
}

// ---- registry and refusals ------------------------------------------------------------------

TEST(AcCheckSolverName, Refusals) {
  struct Case {
    const char* name;
    bool unstructured, parallel, cyclic;
    std::int32_t TypeFlowPhase, WayOfSolve;
    Parts want;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"ATDMA", true, false, false, 1, 1, {"C111 ATDMA", " /C113", ""}},
      {"ATDMA", false, true, false, 1, 1, {"C111 ATDMA", " /C114", ""}},
      {"ATDMA", true, true, false, 1, 1, {"C111 ATDMA", " /C113 /C114", ""}},
      {"SIP_PHO", false, false, true, 1, 1, {"C111 SIP_PHO", " /C116", ""}},
      {"P.SIPSOL", false, false, true, 2, 1, {"C111 P.SIPSOL", " /C116", ""}},
      {"SPKT.CG", false, false, false, 2, 2, {"C111 SPKT.CG", " /C115", ""}},
      {"P.CGS", false, false, false, 3, 2, {"C111 P.CGS", " /C115", ""}},
      {"SPKT.CG", false, false, false, 1, 2, {}},
      {"P.CGS", false, false, true, 1, 3, {}},
      {"spkt.gmres", true, true, true, 2, 3, {}},
      {"KIVA", true, true, true, 3, 3, {}},
      {"SPKT.TFQMR", false, false, false, 1, 1, {"C110", "SPKT.TFQMR", ""}},
      {"SPKTX", false, false, false, 1, 1, {"C110", "SPKTX", ""}},
      {"", false, false, false, 1, 1, {"C110", "", ""}},
      {"HYPRE", false, false, false, 1, 1, {"C111 HYPRE", "C166", ""}},
      {"hypre", false, false, false, 1, 1, {"C111 HYPRE", "C166", ""}},
  };
  for (const Case& k : cases) {
    Box b;
    HcContext& c = b.c;
    c.cas.IsUnstructured = k.unstructured;
    c.cas.IsStructured = !k.unstructured;
    c.cas.Main.IsCycleBCY = k.cyclic;
    c.cas.Phases = static_cast<hc::FlowPhase>(k.TypeFlowPhase);
    c.cas.Way = static_cast<hc::SolveWay>(k.WayOfSolve);
    // A parallel run only records the error; the collective check would stop it.
    c.run.IsParallel = k.parallel;
    std::string name = k.name;
    Parts got;
    const hctest::Ended e = hctest::run([&] { hc::acCheckSolverName(c, name); });
    if (c.err.ErrorFlag) got = {c.err.ErrorText[1], c.err.ErrorText[2], c.err.ErrorText[3]};
    EXPECT_EQ(got, k.want) << k.name;
    EXPECT_EQ(e.code, k.want.empty() || k.parallel ? INT_MIN : hc::kErrorStopCode) << k.name;
  }
}

TEST(AcCheckSolverName, FlagsAndUpperCase) {
  Box b;
  HcContext& c = b.c;
  std::string kiva = "kiva";
  hc::acCheckSolverName(c, kiva);
  EXPECT_EQ(kiva, "KIVA");
  EXPECT_FALSE(c.lsolv.FaceArraysNeeded);
  std::string spkt = "Spkt.Fom";
  hc::acCheckSolverName(c, spkt);
  EXPECT_EQ(spkt, "SPKT.FOM");
  EXPECT_TRUE(c.lsolv.FaceArraysNeeded);
  EXPECT_FALSE(c.lsolv.HypreUsed);
  ASSERT_EQ(c.lsolv.Registry.size(), 13u);
  EXPECT_EQ(c.lsolv.Registry.front().Name, "USER");
  EXPECT_EQ(c.lsolv.Registry.back().Name, "HYPRE");
}

// Each registry entry holds its solver, found by the name (trailing blanks ignored); the
// set-up, the solves of the variables and the release reach the entry's solver of each name
// the run uses, whatever object the entry holds.
TEST(AcSolverRegistry, EntriesHoldTheirSolvers) {
  Box b;
  HcContext& c = b.c;
  for (const hc::AcSolverEntry& e : c.lsolv.Registry) {
    EXPECT_NE(e.solver, nullptr) << e.Name;
    EXPECT_EQ(hc::acFindSolver(c.lsolv, e.Name + "   "), e.solver.get()) << e.Name;
  }
  EXPECT_EQ(hc::acFindSolver(c.lsolv, "SPKTX"), nullptr);
  EXPECT_EQ(hc::acFindSolver(c.lsolv, "KIVA_"), nullptr);
  struct Recorder final : hc::AcLinearSolver {
    std::vector<std::string>& log;
    std::string name;
    Recorder(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
    void setup(HcContext&) override { log.push_back(name + " setup"); }
    void solve(HcContext&) override { log.push_back(name + " solve"); }
    void release(HcContext&) override { log.push_back(name + " release"); }
  };
  std::vector<std::string> log;
  for (hc::AcSolverEntry& e : c.lsolv.Registry)
    if (e.Name == "ATDMA" || e.Name == "P.CGS") e.solver = std::make_shared<Recorder>(log, e.Name);
  c.solver.LESNames = {"P.CGS", "ATDMA"};
  hc::acSetupSolvers(c, 1);
  hc::TPhiInfo& p = b.var(1, "T");
  b.poisson(1);
  for (const char* name : {"ATDMA", "P.CGS ", "KIVA_"}) {
    p.LESSolver = name;
    hc::acRunLES(c);
  }
  hc::acSetupSolvers(c, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"P.CGS setup", "ATDMA setup", "ATDMA solve",
                                           "P.CGS solve", "P.CGS release", "ATDMA release"}));
}

// The pairing rule, then the totals and the special data of a case that passes.
TEST(AcCheckSolvers, PairingTotalsAndSpecialData) {
  {
    Box b;
    b.c.solver.LESNames = {"SPKT.GMRES", "KIVA", "KIVA_ILU"};
    EXPECT_EQ(stopParts(b.c, [&] { hc::acCheckSolvers(b.c); }),
              (Parts{"Linear Solvers SPKT.XXX and KIVA_ILU", "cannot be used together!", ""}));
  }
  Box b;
  HcContext& c = b.c;
  c.solver.LESNames = {"kiva", "ATDMA"};
  b.logical("IsStopOneIterLES", true);
  b.real("CorrEpsStopLES", 0.25f);
  hc::acCheckSolvers(c);
  EXPECT_EQ(c.solver.LESNames, (std::vector<std::string>{"KIVA", "ATDMA"}));
  EXPECT_TRUE(c.solver.IsStopOneIterLES);
  EXPECT_EQ(c.solver.CorrEpsStopLES, 0.25f);
  EXPECT_EQ(c.solver.BetaFVES, 0.1f);
  // 5 x 5 x 1 flow CVs; the 3 x 3 inner ones carry the flow-face flags of X and Y.
  EXPECT_FLOAT_EQ(c.lsolv.counts.NoCellsFlow, c.stk.glNoCVFlow);
  EXPECT_GT(c.lsolv.counts.NoCellsFlow, 1.0f);
  EXPECT_EQ(c.lsolv.counts.NoNodesX, c.stk.glNoFaceX);
  EXPECT_EQ(c.lsolv.counts.NoNodesZ, c.stk.glNoFaceZ);
}

TEST(AcSetupSolvers, UserWithoutUserCodeIs117) {
  Box b;
  b.c.solver.LESNames = {"USER"};
  EXPECT_EQ(stopParts(b.c, [&] { hc::acSetupSolvers(b.c, 1); }), (Parts{"C117", "USER", ""}));
  Box r;
  r.c.solver.LESNames = {"USER"};
  EXPECT_EQ(stopParts(r.c, [&] { hc::acSetupSolvers(r.c, 2); }), Parts{});
  std::vector<int> modes;
  hctest::addUserCode(r.c, {}, [&](int m) { modes.push_back(m); });
  hc::acSetupSolvers(r.c, 1);
  hc::TPhiInfo& p = r.var(1, "T");
  p.LESSolver = "USER";
  r.c.solve.CurPHI = &p;
  hc::acRunLES(r.c);
  hc::acSetupSolvers(r.c, 2);
  EXPECT_EQ(modes, (std::vector<int>{1, 3, 2}));
}

// A case with 600 variables sets 600 print flags (the IJ objects are faked here).
TEST(AcSolveHYPRE, PrintFlagsSizedByTheVariables) {
  Box b;
  b.c.cas.PhiINFO.e.resize(600);
  b.c.cas.IsUnstructured = true;
  struct IJ final : hc::AcUskBackends {
    std::vector<int> modes;
    void acHYPREIJ(HcContext&, int m) override { modes.push_back(m); }
  } ij;
  b.c.lsolv.usk = &ij;
  hc::acSolveHYPRE(b.c, 1);
  EXPECT_EQ(b.c.lsolv.hypre.IsHYPREParamPrint, std::vector<bool>(600, true));
  EXPECT_EQ(ij.modes, std::vector<int>{1});
}

TEST(AcHYPREUnavailable, SerialText) {
  Box b;
  EXPECT_EQ(hc::acHYPREUnavailable(b.c, 0), "");
  EXPECT_EQ(hc::acHYPREUnavailable(b.c, 10), "C166      ");
  EXPECT_EQ(hc::acHYPREUnavailable(b.c, 2), "C1");
  b.c.run.IsParallel = true;  // structured: available
  EXPECT_EQ(hc::acHYPREUnavailable(b.c, 60), std::string(60, ' '));
}

// A .kid that gives "hypre" holds HYPRE after reading, lists as HYPRE(SMG) and is refused
// serially exactly as HYPRE.
TEST(AcReadPHIVariables, LowerCaseSolverNameIsUpperCased) {
  hctest::OpenCase t("[PHI VARIABLES]\nNAME,1,\"UGX\"\nLESSOLVER,1,\"hypre\"\n[MAIN]\nNOPHI,0,1\n");
  hc::acReadMain(t.c);
  hc::acAllocCaseTables(t.c);
  hc::acReadPHIVariables(t.c);
  EXPECT_EQ(t.c.cas.PhiINFO(1).LESSolver, "HYPRE");
  const std::vector<std::string> lst = hctest::listingOf(t, hc::acListPHI);
  bool listed = false;
  for (const std::string& l : lst) listed = listed || l.find("HYPRE(SMG)") != std::string::npos;
  EXPECT_TRUE(listed);
}

// ---- entries ------------------------------------------------------------------------------

// Every structured back-end solves the Poisson system of the box from a zeroed correction: the
// boundary CVs, which no back-end writes, hold exactly 0 afterwards though the correction held
// 7 before; mode 7 solves as mode 3 does.
TEST(StkEntries, ZeroedCorrectionAndModeSeven) {
  for (const char* name : {"KIVA", "ATDMA", "SIP_PHO", "P.SIPSOL", "P.CGS"}) {
    std::vector<double> first;
    for (int mode : {3, 7}) {
      Box b;
      HcContext& c = b.c;
      hc::TPhiInfo& p = b.var(1, "T");
      p.LESSolver = name;
      p.MaxIter = 200;
      p.Eps = 1e-7f;
      b.poisson(1);
      c.solver.LESNames = {name};
      hc::acCheckSolvers(c);
      hc::acSetupSolvers(c, 1);
      std::fill(c.les.FCOR.span().begin(), c.les.FCOR.span().end(), 7.0);
      if (mode == 3) {
        hc::acRunLES(c);
      } else {
        if (std::string(name) == "KIVA") hc::acSolveKIVA(c, 7);
        if (std::string(name) == "ATDMA") hc::stkSolveATDMA(c, 7);
        if (std::string(name) == "SIP_PHO") hc::stkSolveSIPPHO(c, 7);
        if (std::string(name) == "P.SIPSOL") hc::stkSolveSIPSOL(c, 7);
        if (std::string(name) == "P.CGS") hc::stkSolveCGS(c, 7);
      }
      for (std::int32_t iy = 1; iy <= 5; ++iy)
        for (std::int32_t ix = 1; ix <= 5; ++ix) {
          const bool boundary = ix == 1 || ix == 5 || iy == 1 || iy == 5;
          if (boundary) {
            EXPECT_EQ(c.les.FCOR(ix, iy, 1), 0.0) << name << " " << ix << "," << iy;
          } else {
            EXPECT_GT(c.les.FCOR(ix, iy, 1), 0.1) << name << " " << ix << "," << iy;
          }
        }
      double sum = 0, max = 0;
      hc::stkCalcResidual(c.les, sum, max);
      EXPECT_LT(sum, 1e-4) << name;
      const std::span<double> f = c.les.FCOR.span();
      if (mode == 3) {
        first.assign(f.begin(), f.end());
      } else {
        EXPECT_EQ(std::vector<double>(f.begin(), f.end()), first) << name;
      }
      hc::acSetupSolvers(c, 2);
    }
  }
}

// The dispatch compares whole names: SPKT.GMRES hands GMRES padded to 27, SPKTX reaches
// nothing, KIVA never reaches KIVA_ILU; a variable without neighbour coupling, or with
// P2P.<name> true, gets Rp/Ap whatever its solver, without zeroing and statistics.
TEST(AcRunLES, DispatchAndPointSolution) {
  Box b;
  HcContext& c = b.c;
  hc::TPhiInfo& p = b.var(1, "T");
  b.poisson(1);
  struct Backends final : hc::AcUskBackends {
    std::vector<std::string> calls;
    void acSPARSKIT(HcContext&, std::string_view m, int mode) override {
      calls.push_back("SPKT[" + std::string(m) + "] " + std::to_string(mode));
    }
    void acKIVA_ILU(HcContext&, int mode) override {
      calls.push_back("KIVA_ILU " + std::to_string(mode));
    }
  } backends;
  c.lsolv.usk = &backends;
  c.solver.LESNames = {"KIVA"};
  hc::acSetupSolvers(c, 1);

  // The hand-over is seen on the unstructured grid, where every entry reaches its call.
  c.cas.IsUnstructured = true;
  p.LESIter = -1;
  for (const char* name : {"SPKT.GMRES", "SPKTX", "KIVA"}) {
    p.LESSolver = name;
    hc::acRunLES(c);
  }
  EXPECT_EQ(backends.calls,
            (std::vector<std::string>{"SPKT[GMRES" + std::string(22, ' ') + "] 3"}));
  // Unstructured KIVA on an empty cell list ends at the breakdown test of iteration 1.
  EXPECT_EQ(p.LESIter, 1);
  c.cas.IsUnstructured = false;
  p.LESSolver = "KIVA";
  p.LESIter = -1;
  hc::acRunLES(c);
  EXPECT_GT(p.LESIter, 0);

  // The point solution: HYPRE would stop a serial run if it were reached.
  p.LESSolver = "HYPRE";
  p.LESIter = 17;
  p.BegRes = 3;
  for (const bool p2p : {false, true}) {
    std::fill(c.les.FCOR.span().begin(), c.les.FCOR.span().end(), 7.0);
    p.LConv = p.LDifX = p.LDifY = p.LDifZ = p2p;
    if (p2p) b.logical("P2P.T", true);
    hc::acRunLES(c);
    EXPECT_EQ(c.les.FCOR(1, 1, 1), 7.0);
    EXPECT_EQ(c.les.FCOR(3, 3, 1), 1.0 / 4.0);
    EXPECT_EQ(p.LESIter, 17);
    EXPECT_EQ(p.BegRes, 3.0);
  }
  hc::acSetupSolvers(c, 2);
}

// The INFO.LESIter record after a structured SPKT solve: absent, nothing; steady, by its
// value; unsteady, at the time step INFO.TimeStep names whatever the value.
TEST(AcSolveSPARSKIT, LESIterRecord) {
  struct Case {
    const char* what;
    int present;  // -1 absent, else the value
    bool steady;
    std::int32_t timeStep;  // INFO.TimeStep, -2: absent
    bool want;
  };
  const std::vector<Case> cases = {
      {"absent", -1, true, -2, false},         {"steady true", 1, true, -2, true},
      {"steady false", 0, true, -2, false},    {"unsteady step 3", 0, false, 3, true},
      {"unsteady step 4", 1, false, 4, false}, {"unsteady no step", 1, false, -2, false},
  };
  for (const Case& k : cases) {
    Box b;
    HcContext& c = b.c;
    hc::TPhiInfo& p = b.var(1, "T");
    b.poisson(1);
    c.cas.Main.isSteady = k.steady;
    c.loop.iTime = 3;
    if (k.present >= 0) b.logical("INFO.LESIter", k.present == 1);
    if (k.timeStep != -2) b.integer("INFO.TimeStep", k.timeStep);
    p.LESSolver = "SPKT.CG";
    p.MaxIter = 3;  // stops short of the solution: the record sees a residual left
    c.solver.LESNames = {"SPKT.CG"};
    hc::acSetupSolvers(c, 1);
    p.TotRes = 11;
    p.BegRes = -1;
    p.EndRes = -1;
    hc::acRunLES(c);
    double sum = 0, max = 0;
    hc::stkCalcResidual(c.les, sum, max);
    EXPECT_EQ(p.BegRes, k.want ? 11.0 : -1.0) << k.what;
    EXPECT_EQ(p.EndRes, k.want ? sum : -1.0) << k.what;
    EXPECT_GT(sum, 0.0) << k.what;
    hc::acSetupSolvers(c, 2);
  }
}

// KIVA_ILU and every SPKT method, through their entries on a 3-D structured box, equal a dense
// direct solve of the box's calculated CVs; the boundary CVs, which the correction held 7 in
// before, end at 0, and the solve count is recorded. KIVA_ILU with a diagonal factor (lfil 0)
// needs more than one pass; mode 7 solves as mode 3 does.
TEST(CsrEntries, StructuredSolveEqualsDirectSolve) {
  struct Case {
    const char* name;
    std::int32_t lfil;  // "SPKT.LFIL"; -1: absent (9)
    int mode;
    std::int32_t minIter;
  };
  const std::vector<Case> cases = {
      {"KIVA_ILU", -1, 3, 1},  {"KIVA_ILU", 0, 3, 2},      {"KIVA_ILU", 1, 7, 2},
      {"SPKT.CG", -1, 3, 2},   {"SPKT.BCGSTAB", -1, 3, 2}, {"SPKT.FOM", 0, 3, 2},
      {"SPKT.GMRES", 0, 7, 2}, {"SPKT.FGMRES", 1, 3, 2},
  };
  const double ap = 6.5;
  for (const Case& k : cases) {
    const std::string what = std::string(k.name) + " lfil " + std::to_string(k.lfil);
    Box b({6, 5, 4});
    HcContext& c = b.c;
    hc::TPhiInfo& p = b.var(1, "T");
    p.LESSolver = k.name;
    p.MaxIter = 200;
    p.Eps = 1e-14f;
    b.real("SPKT.TOL", 1e-14f);
    if (k.lfil >= 0) b.integer("SPKT.LFIL", k.lfil);
    c.solver.Set.SpeedRES = 1e-13f;
    c.solver.LESNames = {k.name};
    hc::acCheckSolvers(c);
    hc::acSetupSolvers(c, 1);
    b.poissonVaried(1, ap);
    std::fill(c.les.FCOR.span().begin(), c.les.FCOR.span().end(), 7.0);
    p.LESIter = -1;
    if (k.mode == 3) {
      hc::acRunLES(c);
    } else if (k.name == std::string("KIVA_ILU")) {
      hc::acSolveKIVA_ILU(c, k.mode);
    } else {
      hc::acSolveSPARSKIT(c, std::string(k.name).substr(5), k.mode);
    }
    const solvetest::DenseSolution x({2, 2, 2}, {5, 4, 3}, ap);
    for (std::int32_t iz = 1; iz <= 4; ++iz)
      for (std::int32_t iy = 1; iy <= 5; ++iy)
        for (std::int32_t ix = 1; ix <= 6; ++ix) {
          const double want = x.holds({ix, iy, iz}) ? x(ix, iy, iz) : 0.0;
          EXPECT_NEAR(c.les.FCOR(ix, iy, iz), want, 1e-10)
              << what << " " << ix << "," << iy << "," << iz;
        }
    EXPECT_GE(p.LESIter, k.minIter) << what;
    EXPECT_LT(p.LESIter, 200) << what;
    hc::acSetupSolvers(c, 2);
    hc::acSetupSolvers(c, 2);  // a second release frees nothing
  }
}

TEST(AcHYPREWork, AllocFreeAndOneOf) {
  Box b;
  std::vector<double> r;
  std::vector<std::int32_t> i;
  hc::acHYPREAllocReal8(b.c, "work", r, 4, 9);
  hc::acHYPREAllocInt(b.c, "rows", i, -1, 9);
  EXPECT_EQ(r, std::vector<double>(5, 0.0));  // 1..4
  EXPECT_EQ(i.size(), 10u);                   // 1..9, the rows
  hc::acHYPREFreeReal8(r);
  hc::acHYPREFreeInt(i);
  hc::acHYPREFreeInt(i);  // not allocated: nothing
  EXPECT_TRUE(r.empty() && i.empty());
  const std::vector<std::int32_t> list{3, 5, 3};
  EXPECT_TRUE(hc::acHYPREIsOneOf(list, 5));
  EXPECT_FALSE(hc::acHYPREIsOneOf(list, 4));
  EXPECT_FALSE(hc::acHYPREIsOneOf({}, 0));
}

// ---- the solve sequence -----------------------------------------------------------------------

// UGY solved with UGX present and UGZ absent stores the mean of its fresh reference and UGX's
// stored one; with UGZ present the mean of three. A zero field gives RefCor 1.
TEST(AcSolvePHI, VelocityReferenceAndZeroField) {
  for (const bool withZ : {false, true}) {
    Box b;
    HcContext& c = b.c;
    b.var(1, "UGX").RefTot = 4.0;
    b.var(2, "UGY");
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    if (withZ) {
      b.var(3, "UGZ").RefTot = 9.0;
      c.cas.PhiIdx.IUGZ = 3;
    }
    b.fakeSequence(2.0);
    c.cas.PhiINFO(2).LESSolver = "USER";
    hctest::addUserCode(c, {}, [](int) {});
    hc::acSolvePHI(c, 2);
    const hc::TPhiInfo& p = c.cas.PhiINFO(2);
    EXPECT_TRUE(c.solve.IsCurVel);
    EXPECT_EQ(c.solve.iCurPHI, 2);
    EXPECT_DOUBLE_EQ(p.RefTot, withZ ? (4.0 + 2.0 + 9.0) / 3.0 : (4.0 + 2.0) / 2.0);
    EXPECT_EQ(p.RefCor, 1.0);
    EXPECT_TRUE(p.IsSolvedEarly);
  }
}

// The reference count by Phase and Ppoint, and the residual window by TypeResWin.
TEST(AcCalcPHIResidual, ReferenceCountAndWindow) {
  Box b;
  HcContext& c = b.c;
  hc::TPhiInfo& p = b.var(1, "T");
  c.solve.CurPHI = &p;
  c.solve.iCurPHI = 1;
  hc::AcRefCounts& k = c.lsolv.counts;
  k = {10, 20, 30, 40, 50, 60};
  struct Case {
    std::int32_t Phase, Ppoint;
    float N;
  };
  for (const Case& t : std::vector<Case>{{0, 1, 10},
                                         {1, 0, 10},
                                         {2, 1, 40},
                                         {3, 2, 50},
                                         {4, 3, 60},
                                         {4, 0, 20},
                                         {4, 5, 20},
                                         {5, 1, 30},
                                         {6, 1, 10},
                                         {9, 2, 10}}) {
    p.Phase = t.Phase;
    p.Ppoint = t.Ppoint;
    c.res.CurRefTotRes = 7.0;
    hc::acCalcPHIResidual(c, 1);
    EXPECT_EQ(p.RefMax, 7.0 / static_cast<double>(t.N + 1e-20f)) << t.Phase << " " << t.Ppoint;
  }
  c.res.CurMaxRes = 3.0;
  c.res.CurTotRes = 6.0;
  c.res.CurRefMaxCor = 0.5;
  c.res.CurRefTotRes = 12.0;
  p.Phase = 1;  // N = 10
  hc::acCalcPHIResidual(c, 1);
  c.res.CurMaxCor = 0.25;
  for (const auto& [kind, want] : std::vector<std::pair<int, double>>{{1, 3.0 / (1e-40 + 1.2)},
                                                                      {2, 6.0 / (1e-40 + 12.0)},
                                                                      {3, 0.25 / (1e-40 + 0.5)},
                                                                      {0, 0.25 / (1e-40 + 0.5)}}) {
    c.solve.TypeResWin = kind;
    hc::acCalcPHIResidual(c, 2);
    EXPECT_EQ(p.Err, static_cast<float>(want)) << kind;
  }
}

// The calling order of the sequence and its timers (the profiler on, a clock that each step
// advances: the assembly 1 s, the linear solve 10 s, the correction 100 s, the follow-ups of HG
// and TG 1000 s); PF sets the pressure stage; HG recomputes the boundary temperatures and TG
// shifts its reference, both after the timer of the solve stops (the free surface's own solve
// of VOF is a model's, handed the variable by the sweep).
TEST(AcSolvePHI, OrderTimersAndFollowUps) {
  Box b;
  HcContext& c = b.c;
  b.var(1, "PF");
  b.var(2, "VOF");
  b.var(3, "HG");
  b.var(4, "TG");
  c.cas.PhiIdx.IPF = 1;
  c.cas.PhiIdx.IVOF = 2;
  c.cas.PhiIdx.IHG = 3;
  c.cas.PhiIdx.ITG = 4;
  std::vector<std::string> log;
  double now = 0;
  c.timers.clock = [&] { return now; };
  c.loop.prof.IsSweepProf = true;
  struct Steps final : hc::AcSolveSteps {
    std::vector<std::string>& log;
    double& now;
    Steps(std::vector<std::string>& l, double& n) : log(l), now(n) {}
    void step(const char* what, double seconds) {
      log.emplace_back(what);
      now += seconds;
    }
    void stkPrepareFVE(HcContext& cc) override {
      step("prepare", 1);
      cc.res = hc::TResidual{};
      cc.res.CurRefTotRes = 1.0;
      cc.res.CurTotRes = 0.5;
    }
    void stkAddCOR(HcContext&) override { step("addcor", 100); }
    void acBoundaryTempFromHG(HcContext&) override { step("HG bound", 1000); }
    void stkShiftTempRef(HcContext&) override { step("shift", 1000); }
  } steps(log, now);
  c.solve.steps = &steps;
  for (std::int32_t i = 1; i <= 4; ++i) c.cas.PhiINFO(i).LESSolver = "USER";
  hctest::addUserCode(c, {}, [&](int m) {
    log.push_back("LES " + std::to_string(m));
    now += 10;
  });
  // Each timer by its name: level, intervals, seconds.
  const auto timer = [&](std::string_view name) {
    for (const ft::ProfTimer& t : c.timers.prof)
      if (ft::trimr(t.name) == name)
        return std::to_string(t.level) + " " + std::to_string(t.calls) + " " +
               std::to_string(static_cast<int>(t.total));
    return std::string("none");
  };
  c.solve.iPressStage = 3;
  hc::acSolvePHI(c, 1);
  EXPECT_EQ(c.solve.iPressStage, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"prepare", "LES 3", "addcor"}));
  EXPECT_EQ(timer("acSolvePHI::PF"), "1 1 111");
  EXPECT_EQ(timer("PrepareFVE::PF"), "2 1 1");
  EXPECT_EQ(timer("RunLES::PF"), "2 1 10");
  EXPECT_EQ(timer("AddCOR::PF"), "2 1 100");
  log.clear();
  hc::acSolvePHI(c, 3);
  EXPECT_EQ(log.back(), "HG bound");
  EXPECT_EQ(timer("acSolvePHI::HG"), "1 1 111");
  log.clear();
  hc::acSolvePHI(c, 4);
  EXPECT_EQ(log.back(), "shift");
  EXPECT_EQ(timer("acSolvePHI::TG"), "1 1 111");
}

// The monitor value is the field's value at the monitor CV of this process, 0 without one.
TEST(AcCalcPHIResidual, MonitorValue) {
  Box b;
  HcContext& c = b.c;
  b.var(1, "T");
  b.var(2, "S");
  c.solve.CurPHI = &c.cas.PhiINFO(2);
  c.solve.iCurPHI = 2;
  b.field(2, 2, 4, 1, 8.5);
  c.solve.IMonX = 3;
  c.solve.IMonY = 4;
  c.solve.IMonZ = 1;
  hc::acCalcPHIResidual(c, 2);
  EXPECT_EQ(c.cas.PhiINFO(2).MonValue, 0.0);  // the field holds 8.5 at (2, 4): not here
  c.solve.IMonX = 2;
  hc::acCalcPHIResidual(c, 2);
  EXPECT_EQ(c.cas.PhiINFO(2).MonValue, 8.5);
  c.solve.IMonX = 0;
  hc::acCalcPHIResidual(c, 2);
  EXPECT_EQ(c.cas.PhiINFO(2).MonValue, 0.0);
}

}  // namespace
