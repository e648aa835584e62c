// The test grids on 1, 2 and 4 ranks: the unstructured halo exchanges give every halo cell its
// owner's value, the volume totals are the serial box's, and the structured block split over
// the ranks holds what the serial block holds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/acSolvers.h"
#include "core/minigrid/mgStruct.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

UskGridService box(bool full) {
  const NtRun& run = mpitest::run();
  MgUnstructSpec sp;
  sp.refine = true;
  sp.jitter = full;
  sp.periodicX = full;
  sp.solid = full;
  sp.NoProc = run.NoProc;
  sp.MyID = run.MyID;
  UskGridService s;
  mgUnstructBox(sp, s);
  return s;
}

TEST(MgUnstructMpi, HaloExchangesGiveTheOwnersValues) {
  for (bool full : {false, true}) {
    UskGridService s = box(full);
    UskGrid& g = s.grid;
    if (mpitest::run().NoProc > 1) {
      EXPECT_GT(g.NoSubNB, 0);
    }
    const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    std::vector<double> r8(n, -1.0);
    std::vector<float> r4(n, -1.0f);
    std::vector<i32> i4(n, -1);
    for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
      const std::size_t k = static_cast<std::size_t>(c - g.IpCVF);
      r8[k] = 1000.5 + 1.0e-9 * c;
      r4[k] = 0.25f * static_cast<float>(c);
      i4[k] = 3 * c + 1;
    }
    uskReal8Exchange(g, r8);
    uskReal4Exchange(g, r4);
    uskIntExchange(g, i4);
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
      const std::size_t k = static_cast<std::size_t>(c - g.IpCVF);
      const i32 gc = mgGlobalCell(g, c);
      EXPECT_EQ(r8[k], 1000.5 + 1.0e-9 * gc) << "cell " << c;
      EXPECT_EQ(r4[k], 0.25f * static_cast<float>(gc)) << "cell " << c;
      EXPECT_EQ(i4[k], 3 * gc + 1) << "cell " << c;
    }
    // A second exchange of other values through the same buffers.
    for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) i4[static_cast<std::size_t>(c - g.IpCVF)] = -c;
    uskIntExchange(g, i4);
    for (i32 c = g.IhCVF; c <= g.IhCVL && g.IhCVF > 0; ++c)
      EXPECT_EQ(i4[static_cast<std::size_t>(c - g.IpCVF)], -mgGlobalCell(g, c));
  }
}

// The volume totals of the box with its top coarse layer structure: every process's whole-grid
// volumes and counts are the sums over the serial box, those its geometry fixes (a unit cube of
// 120 cells, 16 of them structure filling a quarter), and the linear solvers' set-up takes its
// reference counts from them.
TEST(UskCalcVolumes, WholeGridSumsOfTheSerialBox) {
  MgUnstructSpec sp;
  sp.jitter = sp.periodicX = sp.solid = true;
  UskGridService one;
  mgUnstructBox(sp, one);
  const UskGrid& w = one.grid;
  float flow = 0, solid = 0, space = 0, nflow = 0, nsolid = 0;
  for (i32 c = 1; c <= w.NoCells; ++c) {
    space += w.cells(c).Volume;
    (w.usmats(c) != 0 ? solid : flow) += w.cells(c).Volume;
    (w.usmats(c) != 0 ? nsolid : nflow) += 1.0f;
  }
  EXPECT_EQ(space, 1.0f);
  EXPECT_EQ(solid, 0.25f);
  EXPECT_EQ(nsolid, 16.0f);

  HcContext c;
  hctest::setup(c);
  c.run = mpitest::run();
  c.cas.IsUnstructured = true;
  c.cas.IsStructured = false;
  mgUnstructBox(c, sp);
  const UskGrid& g = c.ugrid.grid;
  EXPECT_EQ(g.glVolSpace, space);
  EXPECT_EQ(g.glVolFlow, flow);
  EXPECT_EQ(g.glVolStruct, solid);
  EXPECT_EQ(g.glNoCellSpace, 120.0f);
  EXPECT_EQ(g.glNoCellFlow, nflow);
  EXPECT_EQ(g.glNoCellStruct, nsolid);
  EXPECT_EQ(g.NoCellSpace, static_cast<float>(g.IsCVL - g.IsCVF + 1));
  EXPECT_EQ(c.usk.glVolStruct, solid);
  EXPECT_EQ(c.usk.VolFlow, g.VolFlow);

  acRegisterSolvers(c);
  acCheckSolvers(c);
  const AcRefCounts& k = c.lsolv.counts;
  EXPECT_EQ(k.NoCellsAll, 120.0f);
  EXPECT_EQ(k.NoCellsFlow, nflow);
  EXPECT_EQ(k.NoCellsStruct, nsolid);
  EXPECT_EQ(k.NoNodesX, nflow);
  EXPECT_EQ(k.NoNodesY, nflow);
  EXPECT_EQ(k.NoNodesZ, nflow);
}

TEST(MgUnstructMpi, ContextBoxHoldsThisProcessPart) {
  HcContext c;
  c.run = mpitest::run();
  MgUnstructSpec sp;
  sp.solid = true;
  sp.periodicX = true;
  mgUnstructBox(c, sp);
  const UskGrid& g = c.ugrid.grid;
  EXPECT_EQ(c.cas.Main.TypeMesh, 3);
  EXPECT_EQ(c.cas.Main.NoCELLS, 120);
  EXPECT_EQ(c.cas.Main.NoFaceALL, g.NoFaceXYZ + g.NoFaceBS);
  EXPECT_TRUE(c.cas.Main.IsCycleBCX);
  EXPECT_EQ(c.usk.NoCells, 120);
  EXPECT_NEAR(c.usk.glVolStruct, 0.25, 1e-6);
  // The parts cover the cells once, in rank order.
  i32 own = g.IsCVL - g.IsCVF + 1, below = g.IsCVF - 1;
  std::vector<i32> firsts(static_cast<std::size_t>(c.run.NoProc), 0);
  firsts[static_cast<std::size_t>(c.run.MyID)] = g.IsCVF;
  if (c.run.NoProc > 1) {
    mpSUM_I(own);
    for (i32& f : firsts) mpSUM_I(f);
  }
  EXPECT_EQ(own, 120);
  EXPECT_EQ(firsts[0], 1);
  for (std::size_t p = 1; p < firsts.size(); ++p) EXPECT_GT(firsts[p], firsts[p - 1]);
  EXPECT_EQ(below, firsts[static_cast<std::size_t>(c.run.MyID)] - 1);
}

TEST(MgStructMpi, SplitBlockHoldsTheSerialBlock) {
  MgStructSpec sp;
  sp.calc = {6, 4, 4};
  sp.width = {0.5f, 1.0f, 0.25f};
  sp.solid = {{3, 2, 2}, {4, 5, 3}};
  sp.empty = {{7, 5, 5}, {7, 5, 5}};
  for (int variant = 0; variant < 2; ++variant) {
    if (variant == 1) {
      sp.TypeMesh = 2;
      sp.origin = {1.0f, 0.0f, 0.0f};
      sp.width = {0.25f, 0.1f, 1.0f};
      sp.cyclic = {false, true, false};
      // The cyclic direction cut too: each part's end layers lie on another process.
      const i32 P = mpitest::run().NoProc;
      if (P == 2) sp.NoSD = {1, 2, 1};
      if (P == 4) sp.NoSD = {2, 2, 1};
    }
    HcContext one;
    hctest::setup(one);
    mgStructBox(one, sp);
    HcContext c;
    c.run = mpitest::run();
    hctest::setup(c);
    mgStructBox(c, sp);
    ASSERT_FALSE(c.err.ErrorFlag);
    const StkGridState &a = c.stk, &b = one.stk;
    const std::array<StkRange, 3>& R = a.R;
    for (i32 iz = R[2].IPF; iz <= R[2].IPL; ++iz)
      for (i32 iy = R[1].IPF; iy <= R[1].IPL; ++iy)
        for (i32 ix = R[0].IPF; ix <= R[0].IPL; ++ix) {
          ASSERT_EQ(a.mapcv(ix, iy, iz), b.mapcv(ix, iy, iz))
              << variant << ": " << ix << "," << iy << "," << iz;
          ASSERT_EQ(a.volume(ix, iy, iz), b.volume(ix, iy, iz));
          ASSERT_EQ(a.g.MatS(ix, iy, iz), b.g.MatS(ix, iy, iz));
        }
    EXPECT_NEAR(a.glVolFlow, b.glVolFlow, 1e-5 * b.glVolFlow);
    EXPECT_NEAR(a.glVolStruct, b.glVolStruct, 1e-5 * b.glVolStruct);
    EXPECT_EQ(a.glNoCVSpace, b.glNoCVSpace);
    EXPECT_EQ(a.glNoCVStruct, 16.0f);
  }
}

}  // namespace
