// The linear solvers and the solve sequence on the structured split of 1, 2 and 4 processes:
// the monitor value comes from the process that owns the monitor CV; hypre's structured solve
// is reached through its entry; the refusals of a parallel run are recorded on every process;
// the reason HYPRE cannot be used in a parallel unstructured run with porous models.
#include <HYPRE_utilities.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/testing/solvebox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using solvetest::Box;

std::int32_t P() {
  return mpitest::run().NoProc;
}

// 10 x 4 x 1 CVs split along X: 8 calculated CVs, 2 on each of 4 processes.
struct SplitBox : Box {
  SplitBox() : Box({10, 4, 1}, &mpitest::run(), {P(), 1, 1}) {}
  bool owns(std::int32_t ix) const {
    const hc::StkRange& r = c.split.range(0);
    return ix >= r.ISF && ix <= r.ISL;
  }
};

// The monitor CV (9, 2, 1) lies on the last process; the others hold no monitor CV (0) and
// their field holds another value there, which must not count.
TEST(AcCalcPHIResidual, MonitorValueOfTheOwner) {
  SplitBox b;
  hc::HcContext& c = b.c;
  b.var(1, "T");
  c.solve.iCurPHI = 1;
  c.solve.CurPHI = &c.cas.PhiINFO(1);
  const bool owner = b.owns(9);
  EXPECT_EQ(owner, mpitest::run().MyID == P() - 1);
  c.solve.IMonX = owner ? 9 : 0;
  c.solve.IMonY = owner ? 2 : 0;
  c.solve.IMonZ = owner ? 1 : 0;
  b.field(1, c.les.IDF[0], 2, 1, owner ? 0.0 : 99.0);
  if (owner) b.field(1, 9, 2, 1, 8.5);
  c.res.CurMinPHI = -1.0 - mpitest::run().MyID;
  c.res.CurMaxPHI = 1.0 + mpitest::run().MyID;
  hc::acCalcPHIResidual(c, 2);
  EXPECT_EQ(c.cas.PhiINFO(1).MonValue, 8.5);
  EXPECT_EQ(c.cas.PhiINFO(1).CurMinValue, -static_cast<double>(P()));
  EXPECT_EQ(c.cas.PhiINFO(1).CurMaxValue, static_cast<double>(P()));
}

// "hypre" passes the check in a parallel structured run (refused serially: 111 and 166), and
// its solve reaches hypre's structured solver: the Poisson system is solved on every process.
TEST(AcSolveHYPRE, ReachedInAParallelRun) {
  HYPRE_Init();
  {
    SplitBox b;
    hc::HcContext& c = b.c;
    hc::TPhiInfo& p = b.var(1, "T");
    p.MaxIter = 50;
    p.Err = 1.0f;  // the default tolerance 0.001·Eps / Err
    c.solver.LESNames = {"hypre"};
    std::string name = c.solver.LESNames[0];
    hc::acCheckSolverName(c, name);
    EXPECT_EQ(name, "HYPRE");
    EXPECT_FALSE(c.err.ErrorFlag);
    {
      c.solver.LESNames = {name};
      p.LESSolver = name;
      c.lsolv.HypreUsed = true;
      hc::acSetupSolvers(c, 1);
      b.poisson(1);
      std::fill(c.les.FCOR.span().begin(), c.les.FCOR.span().end(), 7.0);
      hc::acRunLES(c);
      double sum = 0, max = 0;
      hc::stkCalcResidual(c.les, sum, max);
      EXPECT_LT(sum, 1e-3);
      EXPECT_GT(p.LESIter, 0);
      EXPECT_EQ(c.les.FCOR(c.les.IDF[0], 1, 1), 0.0);  // boundary CV: zeroed, never written
      hc::acSetupSolvers(c, 2);
    }
  }
  HYPRE_Finalize();
}

// The correction equation of SplitBox with Rp varied, set up and solved through the entry of
// name; `lfil` is "SPKT.LFIL".
void solveThroughEntry(Box& b, const char* name, std::int32_t lfil) {
  hc::HcContext& c = b.c;
  hc::TPhiInfo& p = b.var(1, "T");
  p.LESSolver = name;
  p.MaxIter = 200;
  p.Eps = 1e-12f;
  b.real("SPKT.TOL", 1e-14f);
  b.integer("SPKT.LFIL", lfil);
  c.solver.Set.SpeedRES = 1e-12f;
  c.solver.LESNames = {name};
  hc::acSetupSolvers(c, 1);
  b.poissonVaried(1, 4.5);
  std::fill(c.les.FCOR.span().begin(), c.les.FCOR.span().end(), 7.0);
  p.LESIter = -1;
  hc::acRunLES(c);
}

// KIVA_ILU solves the whole block over the processes: every process's CVs equal the dense
// solve of all calculated CVs, and the halo CVs hold the neighbours' values after the entry's
// exchange. With a diagonal factor (lfil 0) the passes do not depend on the split: the count
// equals that of a serial solve of the same block.
TEST(AcSolveKIVA_ILU, WholeBlockOverTheProcesses) {
  for (const std::int32_t lfil : {9, 0}) {
    SplitBox b;
    solveThroughEntry(b, "KIVA_ILU", lfil);
    const hc::HcContext& c = b.c;
    const solvetest::DenseSolution x({2, 2, 1}, {9, 3, 1}, 4.5);
    for (std::int32_t iy = 1; iy <= 4; ++iy)
      for (std::int32_t ix = c.les.IDF[0]; ix <= c.les.IDL[0]; ++ix) {
        const double want = x.holds({ix, iy, 1}) ? x(ix, iy, 1) : 0.0;
        EXPECT_NEAR(c.les.FCOR(ix, iy, 1), want, 1e-10)
            << "lfil " << lfil << " " << ix << "," << iy;
      }
    Box serial({10, 4, 1});
    solveThroughEntry(serial, "KIVA_ILU", lfil);
    EXPECT_GT(c.cas.PhiINFO(1).LESIter, 0);
    if (lfil == 0) {
      EXPECT_EQ(c.cas.PhiINFO(1).LESIter, serial.c.cas.PhiINFO(1).LESIter);
    }
    hc::acSetupSolvers(b.c, 2);
    hc::acSetupSolvers(serial.c, 2);
  }
}

// An SPKT solver solves each process's own CVs alone (the CVs of the other processes held at
// 0), and the entry's exchange then brings the neighbours' values into the halo.
TEST(AcSolveSPARSKIT, OwnBlockOnEveryProcess) {
  for (const char* name : {"SPKT.GMRES", "SPKT.BCGSTAB"}) {
    SplitBox b;
    solveThroughEntry(b, name, 9);
    const hc::HcContext& c = b.c;
    const hc::StkRange& own = c.split.range(0);
    const std::int32_t first = std::max(own.ISF, 2), last = std::min(own.ISL, 9);
    const solvetest::DenseSolution x({first, 2, 1}, {last, 3, 1}, 4.5);
    for (std::int32_t iy = 2; iy <= 3; ++iy)
      for (std::int32_t ix = first; ix <= last; ++ix)
        EXPECT_NEAR(c.les.FCOR(ix, iy, 1), x(ix, iy, 1), 1e-10) << name << " " << ix << "," << iy;
    // The halo CV left of the block is the last own CV of the process before.
    if (first > 2) {
      EXPECT_NE(c.les.FCOR(first - 1, 2, 1), 0.0) << name;
    }
    EXPECT_GT(c.cas.PhiINFO(1).LESIter, 0) << name;
    hc::acSetupSolvers(b.c, 2);
  }
}

// A parallel run (every run of these tests, one process included) records the refusal on
// every process; the collective check would then stop it.
TEST(AcCheckSolverName, ParallelRefusalsOnEveryProcess) {
  SplitBox b;
  hc::HcContext& c = b.c;
  std::string atdma = "ATDMA";
  hc::acCheckSolverName(c, atdma);
  ASSERT_TRUE(c.err.ErrorFlag);
  EXPECT_EQ(c.err.ErrorText[1], "C111 ATDMA");
  EXPECT_EQ(c.err.ErrorText[2], " /C114");
}

// Parallel, unstructured, with porous models: the porous text with two blanks after G,
// padded; without porous models, blank.
TEST(AcHYPREUnavailable, PorousModelsOnTheUnstructuredGrid) {
  SplitBox b;
  hc::HcContext& c = b.c;
  c.cas.IsUnstructured = true;
  c.cas.Main.NoFSModel = 1;
  const std::string porous = "G  + S porous phases" + std::string(40, ' ');
  EXPECT_EQ(hc::acHYPREUnavailable(c, 60), porous);
  c.cas.Main.NoFSModel = 0;
  EXPECT_EQ(hc::acHYPREUnavailable(c, 60), std::string(60, ' '));
}

}  // namespace
