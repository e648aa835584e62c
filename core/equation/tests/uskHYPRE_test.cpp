// The rows of hypre's IJ matrix on the unstructured minigrid without hypre calls: the sorted
// insertion of a column, the row starts of the box and the stop when they do not add up, and
// the fill with a pair of cells joined by two faces, whose two entries become one.
#include "les/uskHYPRE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/testing/uskpoisson.h"
#include "ftools/atStop.h"
#include "les/tests/hypreDriver.h"

namespace {

using hypretest::Driver;
using hypretest::Parts;
using uskpoisson::i32;
using uskpoisson::System;

// Rows 5, 6 and 7 with 4, 1 and 0 slots.
hc::UskHYPRE threeRows() {
  hc::UskHYPRE u;
  u.IsCVF = 5;
  u.IsCVL = 7;
  u.n = 3;
  u.kASize = 5;
  u.kIA = hc::UskArray<i32>(cf::Range{1, 4});
  u.kIA(1) = 1;
  u.kIA(2) = 5;
  u.kIA(3) = 6;
  u.kIA(4) = 6;
  u.kJA = hc::UskArray<HYPRE_BigInt>(cf::Range{1, 5});
  u.kA = hc::UskArray<double>(cf::Range{1, 5});
  return u;
}

// Each insertion stores 10·column at the slot it returns; the values move with their columns.
TEST(AcHYPREInsertColumn, SortedSlotsEqualColumnsSideBySide) {
  hc::UskHYPRE u = threeRows();
  const struct {
    i32 row, col, slot;
    std::vector<HYPRE_BigInt> cols;  // slots 1..5 afterwards
  } steps[] = {
      {5, 9, 1, {9, 0, 0, 0, 0}},   // a free slot
      {5, 7, 1, {7, 9, 0, 0, 0}},   // before a greater column
      {5, 9, 3, {7, 9, 9, 0, 0}},   // an equal column after the held one
      {5, 8, 2, {7, 8, 9, 9, 0}},   // between
      {5, 3, 1, {3, 7, 8, 9, 0}},   // a full row loses its last column
      {5, 10, 0, {3, 7, 8, 9, 0}},  // nothing greater in a full row
      {6, 4, 5, {3, 7, 8, 9, 4}},   // the row of one slot
      {6, 2, 5, {3, 7, 8, 9, 2}},   // its last slot holds the greater column: replaced
      {7, 1, 0, {3, 7, 8, 9, 2}},   // a row without slots
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.row) + " " + std::to_string(s.col));
    const i32 p = hc::acHYPREInsertColumn(u, s.row, s.col);
    EXPECT_EQ(p, s.slot);
    if (p > 0) u.kA(p) = 10.0 * s.col;
    EXPECT_EQ(std::vector<HYPRE_BigInt>(u.kJA.span().begin(), u.kJA.span().end()), s.cols);
    for (i32 k = 1; k <= 5; ++k) EXPECT_EQ(u.kA(k), 10.0 * static_cast<double>(u.kJA(k))) << k;
  }
}

// The box (refined octant, X periodic) in one part: a row per cell, a slot for its diagonal and
// one per face of the cell; a coarse cell beside the refined octant meets four fine ones.
TEST(AcHYPRERows, DiagonalAndTwoSlotsPerInnerFace) {
  System S;
  const hc::UskGrid& g = S.c.ugrid.grid;
  Driver d;
  hc::UskHYPRE u;
  hc::acHYPRERows(d.h, u, g, 1);
  EXPECT_TRUE(d.errors.empty());
  ASSERT_EQ(u.n, g.NoCells);
  EXPECT_EQ(u.kASize, g.NoCells + 2 * g.NoFaceXYZ);
  EXPECT_EQ(u.kIA(1), 1);
  EXPECT_EQ(u.kIA(u.n + 1) - 1, u.n + 2 * g.NoFaceXYZ);
  i32 widest = 0;
  for (i32 r = 1; r <= u.n; ++r) {
    EXPECT_EQ(u.kROWS(r), r);
    widest = std::max(widest, u.kIA(r + 1) - u.kIA(r));
  }
  EXPECT_EQ(widest, 1 + 5 + 4);
  hc::acHYPRERows(d.h, u, g, 2);
  EXPECT_TRUE(u.kIA.empty());
  EXPECT_TRUE(u.kROWS.empty());
}

// A halo face with no own cell (both numbers negative) adds a slot to kASize but to no row.
TEST(AcHYPRERows, SlotsThatDoNotAddUpStop) {
  System S;
  hc::UskGrid& g = S.c.ugrid.grid;
  const i32 f = g.IFXYZ_L;
  g.IFXYZ_L -= 1;
  g.NoFaceHALO = 1;
  g.facexyz(f).POS = -g.facexyz(f).POS;
  g.facexyz(f).NEG = -g.facexyz(f).NEG;
  Driver d;
  hc::UskHYPRE u;
  EXPECT_THROW(hc::acHYPRERows(d.h, u, g, 1), ft::StopError);
  // n + 2·(faces - 1) + 1 slots expected, one fewer counted.
  const std::string want = "myID=   0 iCC=       " + std::to_string(g.NoCells + 2 * f - 2) +
                           " kSize=       " + std::to_string(g.NoCells + 2 * f - 1);
  EXPECT_EQ(d.errors, (std::vector<Parts>{{"HYPRE: {iCC /= kASize}",
                                           want + std::string(60 - want.size(), ' '), " "}}));
}

// 2 x 2 x 2 cells with X periodic: cells 1 and 2 (and each such pair) meet across an inner
// face and across the periodic side. Row 1 holds columns 1, 2, 3, 5 after the fill, its entry
// at 2 the sum of both faces' coefficients; the rows follow one another from slot 1.
TEST(AcHYPREFillIJ, PairJoinedByTwoFacesGivesOneSummedEntry) {
  hc::MgUnstructSpec sp;
  sp.coarse = {2, 2, 2};
  sp.refine = false;
  sp.periodicX = true;
  System S(nullptr, sp);
  const hc::UskGrid& g = S.c.ugrid.grid;
  Driver d;
  hc::UskHYPRE u;
  hc::acHYPRERows(d.h, u, g, 1);
  u.kA = hc::UskArray<double>(cf::Range{1, u.kASize});
  u.kJA = hc::UskArray<HYPRE_BigInt>(cf::Range{1, u.kASize});
  u.kNCOLS = hc::UskArray<HYPRE_Int>(cf::Range{1, u.n});
  ASSERT_EQ(u.kIA(2) - u.kIA(1), 5);  // diagonal and four faces
  hc::acHYPREFillIJ(u, g, S.c.ules);

  // The entry of column N in row P: minus the coefficient of each face between them.
  const auto entry = [&](i32 P, i32 N) {
    double v = 0;
    for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
      const std::size_t k = static_cast<std::size_t>(f - 1);
      if (g.posCell(f) == P && g.negCell(f) == N) v -= S.apos[k];
      if (g.negCell(f) == P && g.posCell(f) == N) v -= S.aneg[k];
    }
    return v;
  };
  double pairFaces = 0;
  for (i32 f = 1; f <= g.IFXYZ_L; ++f)
    if ((g.posCell(f) == 1 && g.negCell(f) == 2) || (g.posCell(f) == 2 && g.negCell(f) == 1))
      ++pairFaces;
  ASSERT_EQ(pairFaces, 2);

  i32 slot = 1;
  for (i32 r = 1; r <= u.n; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(u.kNCOLS(r), 4);
    for (i32 k = 0; k < 4; ++k) {
      const i32 col = static_cast<i32>(u.kJA(slot + k));
      if (k > 0) {
        EXPECT_LT(u.kJA(slot + k - 1), col);
      }
      EXPECT_EQ(u.kA(slot + k), col == r ? S.Ap[S.idx(r)] : entry(r, col)) << col;
    }
    slot += 4;
  }
  EXPECT_EQ(u.kJA(1), 1);
  EXPECT_EQ(u.kJA(2), 2);
  EXPECT_EQ(u.kJA(3), 3);
  EXPECT_EQ(u.kJA(4), 5);
  EXPECT_NE(entry(1, 2), entry(2, 1));
  for (i32 s = slot; s <= u.kASize; ++s) EXPECT_EQ(u.kJA(s), 0);
}

}  // namespace
