// The Z-plane block correction on a layered box of 2 x 2 x 6 cells cut over 1, 2 and 4 ranks
// (the cuts split planes): the plane sums over every rank, the plane solve by the rule of the
// periodic and inlet-generator cases, and the correction in every cell of the list, halo cells
// included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/case/uskBlockCor.h"
#include "core/equation/acSolvers.h"
#include "core/testing/blockcorr.h"
#include "core/testing/uskpoisson.h"
#include "core/testing/usksolvecase.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using uskpoisson::i32;
using uskpoisson::System;

constexpr i32 kPlanes = 6;

hc::MgUnstructSpec layered() {
  hc::MgUnstructSpec sp;
  sp.coarse = {2, 2, kPlanes};
  sp.refine = false;
  return sp;
}

// A value per plane.
double planeValue(i32 iz) {
  return 1.0 + 0.3 * iz - 0.05 * iz * iz;
}

// This rank's part of the box with the unequal face coefficients of uskpoisson, no fixed cell,
// and the right-hand side of the solution planeValue(iz) in every cell: its plane equations
// hold for planeValue too. PF switched to the block correction and set up.
struct Layered {
  System S;
  explicit Layered(const hc::NtRun& run) : S(&run, layered()) {
    hc::HcContext& c = S.c;
    const hc::UskGrid& g = c.ugrid.grid;
    std::vector<double> value(S.x.size());
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
      S.Ap[S.idx(cell)] = 0.01;
      value[S.idx(cell)] = planeValue(g.cells(cell).iz);
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b) S.Ap[S.idx(g.facebs(b).Cell)] += 0.5;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const std::size_t fi = static_cast<std::size_t>(f - 1);
      S.Ap[S.idx(g.posCell(f))] += S.apos[fi];
      S.Ap[S.idx(g.negCell(f))] += S.aneg[fi];
    }
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
      S.Rp[S.idx(cell)] = S.Ap[S.idx(cell)] * value[S.idx(cell)];
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const std::size_t fi = static_cast<std::size_t>(f - 1);
      const i32 P = g.posCell(f), N = g.negCell(f);
      S.Rp[S.idx(P)] -= S.apos[fi] * value[S.idx(N)];
      S.Rp[S.idx(N)] -= S.aneg[fi] * value[S.idx(P)];
    }
    c.ugrid.grid.IsNoRefZ = true;
    c.cas.PhiINFO.e.resize(1);
    c.cas.PhiINFO(1).Name = "PF";
    c.solve.iCurPHI = 1;
    c.solve.CurPHI = &c.cas.PhiINFO(1);
    c.cas.SpeDat.l.names = {"IsBlockCorr.PF"};
    c.cas.SpeDat.l.values = {true};
    hc::acSetupSolvers(c, 1);
  }
  ~Layered() { hc::acSetupSolvers(S.c, 2); }
  void correct() {
    std::ranges::fill(S.x, 9.0);
    hc::acZeroCorrection(S.c);
  }
};

TEST(UskBlockCorrMpi, EveryCellTakesItsPlaneSolution) {
  const hc::NtRun& run = mpitest::run();
  Layered t(run);
  const hc::UskGrid& g = t.S.c.ugrid.grid;
  if (run.NoProc > 1) {
    EXPECT_GT(g.NoCellHALO, 0);
  }
  t.correct();
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    EXPECT_NEAR(t.S.x[t.S.idx(cell)], planeValue(g.cells(cell).iz), 1e-12)
        << "cell " << cell << (cell > g.IsCVL ? " (halo)" : "");
}

// The planes solved as one cyclic system with IsCycleBCZ; with the inlet generator 1..IzLastPIG
// cyclic and the rest open (IzLastPIG = NFZ: all cyclic); else open. The oracle is the dense
// solution of the summed planes in those stretches, and every cell takes its plane's value.
TEST(UskBlockCorrMpi, StretchesOfThePeriodicAndGeneratorCases) {
  struct Case {
    bool cyclicZ, pig;
    i32 last;
  };
  for (const Case k : {Case{true, false, 0}, Case{false, true, 2}, Case{false, true, kPlanes},
                       Case{true, true, 2}, Case{false, false, 0}}) {
    SCOPED_TRACE(std::string(k.cyclicZ ? "cyclic Z " : "") + (k.pig ? "PIG " : "") +
                 std::to_string(k.last));
    Layered t(mpitest::run());
    hc::HcContext& c = t.S.c;
    c.cas.Main.IsCycleBCZ = k.cyclicZ;
    c.pig.IsPIG = k.pig;
    c.pig.IzLastPIG = k.last;
    t.correct();
    const hc::UskBlockCorState& s = c.blockCorr;
    // Each stretch [first, last] of the rule with its kind.
    struct Stretch {
      i32 first, last;
      bool cyclic;
    };
    std::vector<Stretch> parts;
    if (k.cyclicZ)
      parts = {{1, kPlanes, true}};
    else if (k.pig)
      parts = {{1, k.last, true}, {k.last + 1, kPlanes, false}};
    else
      parts = {{1, kPlanes, false}};
    for (const Stretch& p : parts) {
      const i32 n = p.last - p.first + 1;
      if (n <= 0) continue;
      const std::vector<double> want = blockcorrtest::dense(s, p.first, p.last, p.cyclic);
      for (i32 r = 0; r < n; ++r)
        EXPECT_NEAR(s.planes.cfcor(p.first + r), want[static_cast<std::size_t>(r)], 1e-12)
            << "plane " << p.first + r;
    }
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
      EXPECT_EQ(t.S.x[t.S.idx(cell)], s.planes.cfcor(g.cells(cell).iz)) << cell;
  }
}

// The pressure correction of a channel of 2 x 2 x 64 cubes along Z (walls around it, the
// pressure held at the outlet face z = L, so the system is a Laplacian of the cell distances),
// solved by KIVA for a few right-hand sides as successive sweeps would give them (mass
// imbalances that shrink from sweep to sweep), with and without its block correction: the
// same field at the stop test, in fewer iterations in total.
TEST(UskBlockCorrMpi, ChannelSolvedByKivaInFewerIterations) {
  const hc::NtRun& run = mpitest::run();
  constexpr i32 kLayers = 64;
  hc::MgUnstructSpec sp;
  sp.coarse = {2, 2, kLayers};
  sp.extent = {0.5f, 0.5f, 16.0f};
  sp.refine = false;
  constexpr int kSweeps = 2;
  std::vector<std::vector<double>> fields[2];
  i32 iterations[2] = {0, 0};
  for (const int corrected : {0, 1}) {
    uskpoisson::SolveCase t(&run, sp, hc::kUskPhaseSpace, "KIVA", -1, 1e-9f);
    System& S = t.S;
    hc::HcContext& c = S.c;
    const hc::UskGrid& g = c.ugrid.grid;
    std::ranges::fill(S.Ap, 0.0);
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskFaceXYZ& r = g.facexyz(f);
      const hc::UskVec3& p = g.cells(g.posCell(f)).Centre;
      const hc::UskVec3& n = g.cells(g.negCell(f)).Centre;
      const double d = std::hypot(p[0] - n[0], p[1] - n[1], p[2] - n[2]);
      const std::size_t fi = static_cast<std::size_t>(f - 1);
      S.apos[fi] = S.aneg[fi] = r.Area / d;
      S.Ap[S.idx(g.posCell(f))] += r.Area / d;
      S.Ap[S.idx(g.negCell(f))] += r.Area / d;
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const hc::UskFaceBS& r = g.facebs(b);
      if ((r.flags & 0x100) != 0) S.Ap[S.idx(r.Cell)] += r.Area / r.Dist;
    }
    c.ugrid.grid.IsNoRefZ = true;
    if (corrected == 1) {
      c.cas.SpeDat.l.names = {"IsBlockCorr.PF"};
      c.cas.SpeDat.l.values = {true};
    }
    hc::uskBlockCorr(c, hc::kBlockCorrSetup);
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
      const double scale = std::pow(0.1, sweep);
      for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
        const std::uint64_t k = static_cast<std::uint64_t>(S.global[S.idx(cell)]) * 31 + sweep;
        S.Rp[S.idx(cell)] = scale * (0.2 + lestest::hash01(k)) * g.cells(cell).Volume;
      }
      double ref = S.refRes();
      if (c.run.IsParallel) hc::mpSUM_8(ref);
      c.res.CurRefTotRes = ref;
      t.solve(0.0);
      ASSERT_GT(t.pf.LESIter, 0);
      iterations[corrected] += t.pf.LESIter;
      fields[corrected].push_back(t.byGlobal(g.NoCells));
    }
    if (c.run.NoProc > 1) {
      EXPECT_GT(g.NoCellHALO, 0);
    }
  }
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    double big = 0, diff = 0;
    for (std::size_t k = 0; k < fields[0][sweep].size(); ++k) {
      big = std::max(big, std::abs(fields[0][sweep][k]));
      diff = std::max(diff, std::abs(fields[1][sweep][k] - fields[0][sweep][k]));
    }
    EXPECT_LT(diff, 1e-6 * big) << "sweep " << sweep;
  }
  EXPECT_LT(iterations[1], iterations[0]);
  if (run.MyID == 0)
    std::printf("channel of %d layers, KIVA iterations: %d, with block correction %d\n", kLayers,
                iterations[0], iterations[1]);
}

}  // namespace
