// The own cells of a cell array to process 0 and back, and the micro-level (L2) data exchange
// built on them, on the unstructured test box cut over 1, 2 and 4 ranks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/case/acCore.h"
#include "core/equation/acFields.h"
#include "core/equation/uskL2Data.h"
#include "core/grid/uskRootCells.h"
#include "core/testing/uskgradbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;

// A cell array as the L2 fields are held: the whole grid on process 0, the local cells on the
// others.
std::vector<float> wholeOnRoot(const hc::UskGrid& g, const hc::NtRun& run) {
  const i32 n = run.MyID == 0 ? std::max(g.NoCells, g.IpCVL) : g.IpCVL - g.IpCVF + 1;
  return std::vector<float>(static_cast<std::size_t>(n), -1.0f);
}

// Each own cell's global number arrives on process 0 at its place; the scatter gives every
// process its block and its halo cells the values of the cells they copy.
TEST(UskRootCellsMpi, GlobalNumbersInOrderAndBack) {
  const hc::NtRun& run = mpitest::run();
  hc::UskGridService s;
  hc::MgUnstructSpec sp;
  sp.NoProc = run.NoProc;
  sp.MyID = run.MyID;
  hc::mgUnstructBox(sp, s);
  hc::UskGrid& g = s.grid;
  if (run.NoProc > 1) {
    EXPECT_GT(g.NoCellHALO, 0);
  }
  std::vector<float> a = wholeOnRoot(g, run);
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
    a[static_cast<std::size_t>(cell - g.IpCVF)] = static_cast<float>(cell);
  hc::uskSendCellsToRootR4(g, run, a);
  if (run.MyID == 0) {
    for (i32 k = 1; k <= g.NoCells; ++k)
      EXPECT_EQ(a[static_cast<std::size_t>(k - 1)], static_cast<float>(k)) << k;
  }
  std::vector<float> b = wholeOnRoot(g, run);
  if (run.MyID == 0)
    for (i32 k = 1; k <= g.NoCells; ++k) b[static_cast<std::size_t>(k - 1)] = 1000.0f + k;
  hc::uskScatterCellsFromRootR4(g, run, b);
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    EXPECT_EQ(b[static_cast<std::size_t>(cell - g.IpCVF)], 1000.0f + hc::mgGlobalCell(g, cell))
        << "cell " << cell << (cell > g.IsCVL ? " (halo)" : "");
}

// The stub porous model: stage 11 answers a linear field of the cell's centre.
float alfaAt(const hc::UskVec3& x) {
  return 2.0f + 0.5f * x[0] + 0.25f * x[1];
}
void stubModel(hc::HcContext& c, std::int32_t) {
  c.fscall.Vec = {};
  if (c.fscall.Stage == 11) c.fscall.Vec[0] = alfaAt(c.ugrid.grid.cells(c.fscall.cell).Centre);
}

// A box of 4 x 6 x 1 cells (cut over 4 ranks, a part ends inside a row, so some halo cells of
// process 0 have other numbers than the cells they copy) with TG (its value and gradient set from
// each cell's global number), the porous model in every cell but those of the first column, and the
// L2 fields as the model set-up allocates them: none along Z, the one layer.
struct L2Box {
  hc::HcContext c;
  explicit L2Box(const hc::NtRun* run) {
    if (run != nullptr) c.run = *run;
    hc::MgUnstructSpec sp;
    sp.coarse = {4, 6, 1};
    sp.refine = false;
    usktest::gradBox(c, sp, {{"TG", 4}});
    hc::UskGrid& g = c.ugrid.grid;
    hctest::userKindModels(c, 1);
    hc::acSetFSModelProc(c, 1, stubModel);
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
      g.usmodelfs(cell) = g.cells(cell).ix == 1 ? 0 : 1;
      const double n = hc::mgGlobalCell(g, cell);
      c.fields.usF8(cell, 1) = 0.5 * n;
      for (i32 d = 1; d <= 3; ++d) c.fields.clgrad(d, cell, 1) = d * n;
    }
    hc::AcUskModelArrays& m = c.marr.u;
    const hc::UskRanges& r = c.uskr;
    for (auto [name, a, wanted] : {std::tuple{"AlfaL2", &m.AlfaL2, true},
                                   {"TL2", &m.TL2, true},
                                   {"AlfaL2_X", &m.AlfaL2_X, r.NFX > 1},
                                   {"AlfaL2_Y", &m.AlfaL2_Y, r.NFY > 1},
                                   {"AlfaL2_Z", &m.AlfaL2_Z, r.NFZ > 1},
                                   {"TL2_X", &m.TL2_X, r.NFX > 1},
                                   {"TL2_Y", &m.TL2_Y, r.NFY > 1},
                                   {"TL2_Z", &m.TL2_Z, r.NFZ > 1}})
      EXPECT_EQ(hc::uskAllocCellArrayR4Global(c, c.marr.reg, r, name, *a, wanted), wanted) << name;
    for (float& v : m.AlfaL2.span()) v = -1.0f;
  }
};

// Gathered on process 0: AlfaL2 from the model (untouched without one), its gradient as the
// serial run forms it (the gradient reads the halo cells before process 0's array takes the
// other blocks), TL2 = TG and the gradient of TG along X and Y; nothing along Z. Scattered
// back: every process's own and halo cells take process 0's values.
TEST(UskL2DataMpi, GatherThenScatter) {
  const hc::NtRun& run = mpitest::run();
  L2Box serial(nullptr);
  hc::acL2CellSideIn(serial.c);
  L2Box t(&run);
  hc::acL2CellSideIn(t.c);
  const hc::AcUskModelArrays& m = t.c.marr.u;
  const hc::AcUskModelArrays& w = serial.c.marr.u;
  EXPECT_FALSE(m.AlfaL2_Z.allocated());
  EXPECT_FALSE(m.TL2_Z.allocated());
  const hc::UskGrid& g = t.c.ugrid.grid;
  if (run.MyID == 0) {
    for (i32 k = 1; k <= g.NoCells; ++k) {
      const hc::UskVec3& x = serial.c.ugrid.grid.cells(k).Centre;
      const bool model = serial.c.ugrid.grid.cells(k).ix != 1;
      EXPECT_EQ(m.AlfaL2(k, 1), model ? alfaAt(x) : -1.0f) << k;
      EXPECT_NEAR(m.AlfaL2_X(k, 1), w.AlfaL2_X(k, 1), 1e-5) << k;
      EXPECT_NEAR(m.AlfaL2_Y(k, 1), w.AlfaL2_Y(k, 1), 1e-5) << k;
      EXPECT_EQ(m.TL2(k, 1), 0.5f * k) << k;
      EXPECT_EQ(m.TL2_X(k, 1), static_cast<float>(k)) << k;
      EXPECT_EQ(m.TL2_Y(k, 1), 2.0f * k) << k;
    }
    // Inside the box and away from the cells without a model the gradient is the field's
    // (cell 11 is column 3 of row 3).
    EXPECT_NEAR(w.AlfaL2_X(11, 1), 0.5, 1e-5);
  }
  hc::AcUskModelArrays& u = t.c.marr.u;
  if (run.MyID == 0) {
    for (i32 k = 1; k <= g.NoCells; ++k) {
      u.AlfaL2(k, 1) = 100.0f + k;
      u.TL2(k, 1) = 200.0f + k;
    }
  }
  hc::acL2CellSideOut(t.c);
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const float n = static_cast<float>(hc::mgGlobalCell(g, cell));
    EXPECT_EQ(u.AlfaL2(cell, 1), 100.0f + n) << cell;
    EXPECT_EQ(u.TL2(cell, 1), 200.0f + n) << cell;
  }
}

}  // namespace
