// The [Solver] settings and the time-step control in a parallel run: every process holds the
// settings process 0 read, and every process takes the step of the fastest flow of any process;
// CTest runs it on 1 to 4 ranks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/case/acSolverSet.h"
#include "core/testing/flowgrid.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;

const char* kCase =
    "[PHI VARIABLES]\nNAME,1,\"PF\"\nNAME,2,\"UGX\"\nLESSOLVER,2,\"hypre\"\nFVESheme,2,4\n"
    "[SOLVER]\nMAXSWEEP,0,77\nTIMESOLUTION,0,2.\nLESSOLVER,0,\"kiva\"\nTEMPORALSHEME,0,2\n"
    "IXPFZERO,0,3\nIYPFZERO,0,4\n"
    "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNOPHI,0,2\nNX,0,10\nNY,0,10\nISSTEADY,0,F\n";

TEST(AcReadSolverParallel, EveryProcessHoldsWhatProcessZeroRead) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  HcContext c;
  hctest::readMainOn(c, run, d.write("case.kid", kCase));
  acReadPHIVariables(c);
  acReadSolver(c);
  acCloseAllUnits(c.units);
  const cf::KidSolver& k = c.solver.Set;
  EXPECT_EQ(k.MaxSweep, 77);
  EXPECT_EQ(k.TimeSolution, 120.0f);
  EXPECT_EQ(k.TemporalSheme, 2);
  EXPECT_EQ(k.LESSolver, "KIVA");
  EXPECT_EQ(c.solver.IxpfZERORead, 3);
  EXPECT_EQ(c.solver.IypfZERORead, 4);
  EXPECT_EQ(c.solver.IzpfZERORead, 1);
  EXPECT_EQ(c.solver.LESNames, (std::vector<std::string>{"KIVA", "HYPRE"}));
  EXPECT_EQ(c.cas.PhiINFO(1).FVESheme, 2);
  EXPECT_EQ(c.cas.PhiINFO(2).FVESheme, 4);
}

// Process p moves its flow at speed p + 1: every process takes the limit of the fastest.
TEST(AcAdaptTimeStepParallel, EveryProcessTakesTheFastestLimit) {
  const NtRun& run = mpitest::run();
  hctest::FlowGrid g(6, 6, 0.1f, run);
  g.c.tgrid.NoTimeZone = 1;
  g.c.tgrid.zone(1) = TTimeZone{0.0f, 10.0f, 1.0f, 1.0f, 0};
  g.c.model.CriCourant = 0.5f;
  g.velocity(1, run.MyID + 1.0);
  acAdaptTimeStep(g.c);
  EXPECT_DOUBLE_EQ(g.c.tgrid.dTime, 0.5 * static_cast<double>(0.1f) / run.NoProc)
      << "process " << run.MyID;
}

}  // namespace
