// The pressure step of the unstructured grid on a sheet cut over 1, 2 and 4 processes: the
// reference cell as the first cell of process 1 (whose number is a halo cell's local number
// on process 0) shifts the level once and pins no cell of another process, a fixed pressure on
// one process fixes the level on all, and the cut gives the serial level and field.
#include <gtest/gtest.h>

#include <cmath>

#include "core/equation/acSolvers.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskSrc.h"
#include "core/testing/uskbcbox.h"
#include "core/testing/uskpressbox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using hc::HcContext;
using hc::i32;
using uskpress::Flow;

// The first cell of process 1 (of process 0 in a serial run).
i32 firstOfRank1(const HcContext& c) {
  const hc::UskGrid& g = c.ugrid.grid;
  return c.run.NoProc > 1 ? g.ussubdominfo(1).IDCF : 1;
}

TEST(UskPressMpi, ReferenceCellOfRank1CountsOnce) {
  const hc::NtRun& run = mpitest::run();
  Flow probe(8, 2, &run);
  const i32 id = firstOfRank1(probe.c);
  const hc::UskGrid& g0 = probe.b.grid();
  if (run.MyID == 0 && run.NoProc > 1) {
    // The number is also a local number of process 0: one of its halo cells.
    ASSERT_GE(id, g0.IhCVF);
    ASSERT_LE(id, g0.IhCVL);
  }
  // The strong zero pins the owner's cell only.
  {
    Flow t(8, 2, &run, id);
    HcContext& c = t.c;
    t.unsteady(0.1);
    t.speDat("IsStrongZeroPF", true);
    hc::uskPreparePressFVE(c);
    const hc::UskGrid& g = t.b.grid();
    const hc::UskSystem s = t.b.sys();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const bool pinned = s.Ap(k) >= 1e19;
      EXPECT_EQ(pinned, run.MyID == (run.NoProc > 1 ? 1 : 0) && k == id) << run.MyID << " " << k;
    }
  }
  // The level moves by the owner's correction at the cell, once.
  Flow t(8, 2, &run, id);
  HcContext& c = t.c;
  hc::uskSolvePressCorr(c);
  const hc::UskGrid& g = t.b.grid();
  const bool owner = id >= g.IsCVF && id <= g.IsCVL;
  double s = owner ? t.w.clFCOR(id, 1) : 0.0;
  hc::mpSUM_8(s);
  EXPECT_NE(s, 0.0);
  EXPECT_EQ(c.cas.P0, static_cast<float>(s));
  if (owner) {
    EXPECT_EQ(c.fields.usF8(id, 1), 0.0);
  }
  // The start-up check keeps the number on its owner only.
  hc::acCheckSolvers(c);
  EXPECT_EQ(c.solver.Set.IDCVpfZERO, owner ? id : 0);
}

// A fixed-pressure face of the last cell of the grid, held by the last process, fixes the
// level on every process.
TEST(UskPressMpi, FixedPressureOnOneProcessFixesTheLevelOnAll) {
  const hc::NtRun& run = mpitest::run();
  Flow t(8, 2, &run);
  HcContext& c = t.c;
  const hc::UskGrid& g = t.b.grid();
  ASSERT_EQ(g.NoCells, 16);
  t.fixedPressure(g.NoCells, 1, 0.0f);
  hc::uskPreparePressFVE(c);
  EXPECT_FALSE(c.loop.sweep.IsPLevelFree) << run.MyID;
}

// The closed sheet cut over the processes gives the level and the field of the serial sheet.
TEST(UskPressMpi, CutGivesTheSerialLevelAndField) {
  const hc::NtRun& run = mpitest::run();
  Flow serial(8, 4);
  hc::uskSolvePressCorr(serial.c);
  Flow t(8, 4, &run);
  hc::uskSolvePressCorr(t.c);
  EXPECT_NEAR(t.c.cas.P0, serial.c.cas.P0, 1e-6 * std::abs(serial.c.cas.P0));
  const hc::UskGrid& g = t.b.grid();
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    EXPECT_NEAR(t.c.fields.usF8(k, 1), serial.c.fields.usF8(k, 1), 1e-8) << k;
    EXPECT_NEAR(t.c.fields.usF8(k, 2), serial.c.fields.usF8(k, 2), 1e-8) << k;
  }
}

}  // namespace
