// The halo exchanges of the unstructured grid on every rank (CTest runs them on 1, 2, 3 and 4
// ranks): on hand-built topologies of three processes and on casebuild's split of the octree
// cavity. Own cells hold values made from their global numbers and halo cells -1; after each
// exchange the halo cell IsCVL + k holds the value of the foreign cell of the k-th halo face,
// and a second round of exchanges allocates nothing.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskSubDom.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/uskcavity.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/testing/allocount.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

i32 P() {
  return mpitest::run().NoProc;
}
i32 me() {
  return mpitest::run().MyID;
}

// The global number of local cell c: its own, or the foreign cell of its halo face.
i32 global(const UskGrid& g, i32 c) {
  return c <= g.IsCVL ? c : g.HaloFaces(g.IFXYZ_L + (c - g.IsCVL)).Cell;
}

// A value of local cell c made from its global number: own cells hold it, halo cells hold
// `halo` until an exchange fills them.
template <class T>
void fill(const UskGrid& g, const std::function<void(i32, T)>& set, const std::function<T(i32)>& of,
          T halo) {
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) set(c, c <= g.IsCVL ? of(c) : halo);
}

// After an exchange every local cell holds the value of its global number.
template <class T>
void expectFilled(const UskGrid& g, const std::function<T(i32)>& get,
                  const std::function<T(i32)>& of, const std::string& what) {
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c)
    EXPECT_EQ(get(c), of(global(g, c))) << what << ", cell " << c << " of process " << me();
}

// Every halo cell untouched.
template <class T>
void expectUntouched(const UskGrid& g, const std::function<T(i32)>& get, T halo,
                     const std::string& what) {
  for (i32 c = g.IhCVF; c <= g.IhCVL && g.IhCVF > 0; ++c)
    EXPECT_EQ(get(c), halo) << what << ", cell " << c << " of process " << me();
}

// The field tables of three variables and two user variables over the local cells.
void allocFields(HcContext& c) {
  AcFields& f = c.fields;
  const i32 lo = c.ugrid.grid.IpCVF, hi = c.ugrid.grid.IpCVL;
  ASSERT_TRUE(uskAllocArray(c, f.reg, "usF8", f.usF8, lo, hi, 1, 3, 5014));
  ASSERT_TRUE(uskAllocArray(c, f.reg, "usF4", f.usF4, lo, hi, 1, 2, 5014));
  ASSERT_TRUE(uskAllocArray(c, f.reg, "clGrad", f.clgrad, lo, hi, 3, 3, 5014));
  ASSERT_TRUE(uskAllocArray(c, f.reg, "clgradcor", f.clgradcor, lo, hi, 3, 1, 5014));
}

// One round of every exchange on the process's part of the grid of c, each checked.
void exchangeAll(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  const auto at = [&](i32 cell) { return static_cast<std::size_t>(cell - g.IpCVF); };
  std::vector<double> r8(n);
  std::vector<float> r4(n);
  std::vector<i32> i4(n);
  const std::function<double(i32)> of8 = [](i32 gc) { return 1000.5 + 1e-9 * gc; };
  const std::function<float(i32)> of4 = [](i32 gc) { return 0.25f * static_cast<float>(gc); };
  const std::function<i32(i32)> ofI = [](i32 gc) { return 3 * gc + 1; };
  const std::function<double(i32)> get8 = [&](i32 cell) { return r8[at(cell)]; };
  const std::function<float(i32)> get4 = [&](i32 cell) { return r4[at(cell)]; };
  const std::function<i32(i32)> getI = [&](i32 cell) { return i4[at(cell)]; };
  const std::function<void(i32, double)> set8 = [&](i32 cell, double v) { r8[at(cell)] = v; };
  const std::function<void(i32, float)> set4 = [&](i32 cell, float v) { r4[at(cell)] = v; };
  const std::function<void(i32, i32)> setI = [&](i32 cell, i32 v) { i4[at(cell)] = v; };

  // The cell arrays.
  fill(g, set8, of8, -1.0);
  fill(g, set4, of4, -1.0f);
  fill(g, setI, ofI, -1);
  uskReal8Exchange(g, r8);
  uskReal4Exchange(g, r4);
  uskIntExchange(g, i4);
  expectFilled(g, get8, of8, "uskReal8Exchange");
  expectFilled(g, get4, of4, "uskReal4Exchange");
  expectFilled(g, getI, ofI, "uskIntExchange");

  // The callbacks, each kind with its own pair of procedures.
  fill(g, set8, of8, -1.0);
  fill(g, set4, of4, -1.0f);
  fill(g, setI, ofI, -1);
  const auto never = [](i32) -> i32 { throw std::logic_error("a procedure of the other kind"); };
  const auto neverPut = [](i32, auto) { throw std::logic_error("a procedure of the other kind"); };
  uskExchangeByCallbackR4(g, UskExchangeKind::Real, get4, set4, never, neverPut);
  uskExchangeByCallbackR4(g, UskExchangeKind::Int, never, neverPut, getI, setI);
  uskExchangeByCallbackR8(g, get8, set8);
  expectFilled(g, get4, of4, "uskExchangeByCallbackR4, reals");
  expectFilled(g, getI, ofI, "uskExchangeByCallbackR4, integers");
  expectFilled(g, get8, of8, "uskExchangeByCallbackR8");

  // A column of the field tables: only that column's halo changes.
  AcFields& f = c.fields;
  for (i32 col = 1; col <= 3; ++col)
    fill<double>(
        g, [&](i32 cell, double v) { f.usF8(cell, col) = v; },
        [col](i32 gc) { return 10.0 * gc + col; }, col == 2 ? -1.0 : -7.0);
  uskExchangePhi(c, 2);
  expectFilled<double>(
      g, [&](i32 cell) { return f.usF8(cell, 2); }, [](i32 gc) { return 10.0 * gc + 2; },
      "uskExchangePhi(2)");
  for (i32 col : {1, 3})
    expectUntouched<double>(
        g, [&](i32 cell) { return f.usF8(cell, col); }, -7.0, "usF8 column " + std::to_string(col));
  for (i32 col = 1; col <= 2; ++col)
    fill<float>(
        g, [&](i32 cell, float v) { f.usF4(cell, col) = v; },
        [col](i32 gc) { return 0.5f * static_cast<float>(gc) + static_cast<float>(col); },
        col == 1 ? -1.0f : -7.0f);
  uskExchangeUserVar(c, 1);
  expectFilled<float>(
      g, [&](i32 cell) { return f.usF4(cell, 1); },
      [](i32 gc) { return 0.5f * static_cast<float>(gc) + 1.0f; }, "uskExchangeUserVar(1)");
  expectUntouched<float>(
      g, [&](i32 cell) { return f.usF4(cell, 2); }, -7.0f, "usF4 column 2");

  // The gradients: clGrad of variable 3, usgradbuf (-1) in 32 bits, clgradcor (0).
  for (i32 q = 1; q <= 3; ++q) {
    for (i32 col = 1; col <= 3; ++col)
      fill<double>(
          g, [&](i32 cell, double v) { f.clgrad(q, cell, col) = v; },
          [q, col](i32 gc) { return 100.0 * gc + 10 * q + col; }, col == 3 ? -1.0 : -7.0);
    fill<float>(
        g, [&](i32 cell, float v) { g.usgradbuf(cell)[q - 1] = v; },
        [q](i32 gc) { return static_cast<float>(gc) + 0.1f * static_cast<float>(q); }, -1.0f);
    fill<double>(
        g, [&](i32 cell, double v) { f.clgradcor(q, cell, 1) = v; },
        [q](i32 gc) { return 1000.0 * gc + q; }, -1.0);
  }
  uskExchangeGrad(c, 3);
  uskExchangeGrad(c, -1);
  uskExchangeGrad(c, 0);
  for (i32 q = 1; q <= 3; ++q) {
    const std::string comp = " component " + std::to_string(q);
    expectFilled<double>(
        g, [&](i32 cell) { return f.clgrad(q, cell, 3); },
        [q](i32 gc) { return 100.0 * gc + 10 * q + 3; }, "clGrad" + comp);
    for (i32 col : {1, 2})
      expectUntouched<double>(
          g, [&](i32 cell) { return f.clgrad(q, cell, col); }, -7.0,
          "clGrad of another variable" + comp);
    expectFilled<float>(
        g, [&](i32 cell) { return g.usgradbuf(cell)[q - 1]; },
        [q](i32 gc) { return static_cast<float>(gc) + 0.1f * static_cast<float>(q); },
        "usgradbuf" + comp);
    expectFilled<double>(
        g, [&](i32 cell) { return f.clgradcor(q, cell, 1); },
        [q](i32 gc) { return 1000.0 * gc + q; }, "clgradcor" + comp);
  }
}

// Two rounds: the second makes no allocation.
void exchangeTwice(HcContext& c) {
  allocFields(c);
  exchangeAll(c);
  const UskGrid& g = c.ugrid.grid;
  std::vector<double> r8(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 1.0);
  std::vector<float> r4(r8.size(), 1.0f);
  std::vector<i32> i4(r8.size(), 1);
  long made = 0;
  {
    const kvtest::AllocCount count;
    uskReal8Exchange(c.ugrid.grid, r8);
    uskReal4Exchange(c.ugrid.grid, r4);
    uskIntExchange(c.ugrid.grid, i4);
    uskExchangePhi(c, 1);
    uskExchangeUserVar(c, 2);
    for (i32 N : {1, -1, 0}) uskExchangeGrad(c, N);
    made = count.count();
  }
  EXPECT_EQ(made, 0) << "allocations of the second round";
}

struct Topology {
  const char* name;
  i32 NoCells;
  std::vector<i32> last;  // the last cell of each process
  std::vector<MgFace> faces;
};

// Three processes: a ring; processes 0 and 1 sharing one face; cell 3 of process 1 reached by
// process 0 through two faces; process 0 with three cells of eight faces, six of them halo
// faces, so that its halo cells reach past the grid's five cells.
const Topology kTopologies[] = {
    {"ring", 6, {2, 4, 6}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}}},
    {"one shared face", 6, {2, 4, 6}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {6, 4}, {3, 5}, {5, 6}}},
    {"a cell through two faces", 6, {2, 4, 6}, {{1, 3}, {2, 3}, {1, 2}, {3, 4}, {4, 5}, {4, 6}}},
    {"halo past NoCells",
     5,
     {3, 4, 5},
     {{1, 4}, {2, 4}, {3, 4}, {5, 1}, {5, 2}, {5, 3}, {1, 2}, {2, 3}, {4, 5}}},
};

TEST(UskExchange, HandBuiltTopologiesOfThreeProcesses) {
  if (P() != 3) return;
  for (const Topology& t : kTopologies) {
    SCOPED_TRACE(t.name);
    HcContext c;
    c.run = mpitest::run();
    mgFaceGrid(c.ugrid, t.NoCells, t.faces, t.last, me());
    const UskGrid& g = c.ugrid.grid;
    if (std::string(t.name) == "one shared face" && me() == 0) {
      EXPECT_EQ(g.NoSubNB, 1);
      EXPECT_EQ(g.usnumsubnb(1), 1);
    }
    if (std::string(t.name) == "a cell through two faces" && me() == 0) {
      EXPECT_EQ(g.NoCellHALO, 2);
      EXPECT_EQ(global(g, 3), 3);
      EXPECT_EQ(global(g, 4), 3);
    }
    if (std::string(t.name) == "halo past NoCells" && me() == 0) {
      EXPECT_EQ(g.IpCVL, 9);
      EXPECT_EQ(g.usgradbuf.hi(), 9);
    }
    exchangeTwice(c);
  }
}

TEST(UskExchange, CasebuildsSplitOfTheOctreeCavity) {
  ASSERT_EQ(usktest::cavity().rc, 2);
  HcContext c;
  usktest::openCavity(c);
  if (P() == 1) {
    uskSetSerialRanges(c);
  } else {
    uskReadSubDomInfo(c);
  }
  uskAllocGrid(c);
  UskGrid& g = c.ugrid.grid;
  ASSERT_FALSE(c.err.ErrorFlag);
  const std::vector<MgFace> faces = usktest::cavityFaces();
  ASSERT_EQ(static_cast<i32>(faces.size()), c.cas.Main.NoFaceXYZ);
  mgLocalFaces(g, faces, me());
  if (P() > 1) {
    EXPECT_GT(g.NoSubNB, 0);
    i32 sent = 0;
    for (i32 i = 1; i <= g.NoSubNB; ++i) sent += g.usnumsubnb(i);
    EXPECT_EQ(sent, g.NoFaceHALO);
  }
  exchangeTwice(c);
}

// The records of the halo cells as the parallel read fills them: the box's halo cells cleared,
// then each field of the cell accessors exchanged, integers (the cell's indices, object, level
// and flag word), reals (volume, centre, size), materials and node lists; every halo cell then
// holds the record of its foreign cell in the whole box.
TEST(UskExchange, CellRecordsThroughTheCellAccessors) {
  MgUnstructSpec sp;
  sp.jitter = sp.solid = sp.usIsVOF = true;
  UskGridService whole;
  mgUnstructBox(sp, whole);
  sp.NoProc = P();
  sp.MyID = me();
  UskGridService part;
  mgUnstructBox(sp, part);
  UskGrid& g = part.grid;
  for (i32 c = g.IhCVF; c <= g.IhCVL && g.IhCVF > 0; ++c) {
    g.cells(c) = UskCell{};
    g.clflags(c) = 0;
    g.usmatf(c) = g.usmats(c) = g.usmodelfs(c) = 0;
    g.cell_nodes_sd(c) = UskCellNodes{};
  }
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) g.clflags(c) = static_cast<std::uint16_t>(c % 7);
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) g.usmodelfs(c) = static_cast<std::int8_t>(c % 3);
  UskCellAccess a{&g, 0};
  const auto getI = [&a](i32 c) { return uskGetCellInt(a, c); };
  const auto putI = [&a](i32 c, i32 v) { uskPutCellInt(a, c, v); };
  const auto getR = [&a](i32 c) { return uskGetCellReal(a, c); };
  const auto putR = [&a](i32 c, float v) { uskPutCellReal(a, c, v); };
  const auto getM = [&a](i32 c) { return uskGetCellMat(a, c); };
  const auto putM = [&a](i32 c, i32 v) { uskPutCellMat(a, c, v); };
  const auto getN = [&a](i32 c) { return uskGetCellNode(a, c); };
  const auto putN = [&a](i32 c, i32 v) { uskPutCellNode(a, c, v); };
  const auto none = [](i32) { return 0; };
  const auto drop = [](i32, auto) {};
  for (a.usExchangeField = 1; a.usExchangeField <= 6; ++a.usExchangeField)
    uskExchangeByCallbackR4(g, UskExchangeKind::Int, none, drop, getI, putI);
  for (a.usExchangeField = 1; a.usExchangeField <= 7; ++a.usExchangeField)
    uskExchangeByCallbackR4(g, UskExchangeKind::Real, getR, putR, none, drop);
  for (a.usExchangeField = 1; a.usExchangeField <= 3; ++a.usExchangeField)
    uskExchangeByCallbackR4(g, UskExchangeKind::Int, none, drop, getM, putM);
  for (a.usExchangeField = 1; a.usExchangeField <= kUskCellNodeSlots; ++a.usExchangeField)
    uskExchangeByCallbackR4(g, UskExchangeKind::Int, none, drop, getN, putN);
  for (i32 c = g.IhCVF; c <= g.IhCVL && g.IhCVF > 0; ++c) {
    const i32 gc = global(g, c);
    const UskCell &h = g.cells(c), &w = whole.grid.cells(gc);
    EXPECT_EQ(std::vector<i32>({h.ix, h.iy, h.iz, h.ObjID, h.level}),
              std::vector<i32>({w.ix, w.iy, w.iz, w.ObjID, w.level}))
        << "cell " << c;
    EXPECT_EQ(h.Volume, w.Volume);
    EXPECT_EQ(h.Centre, w.Centre);
    EXPECT_EQ(h.size, w.size);
    EXPECT_EQ(g.clflags(c), gc % 7);
    EXPECT_EQ(g.usmatf(c), whole.grid.usmatf(gc));
    EXPECT_EQ(g.usmats(c), whole.grid.usmats(gc));
    EXPECT_EQ(g.usmodelfs(c), gc % 3);
    EXPECT_EQ(g.cell_nodes_sd(c), whole.grid.cell_nodes(gc));
  }
}

}  // namespace
