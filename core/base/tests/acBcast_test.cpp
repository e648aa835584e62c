// Broadcasts in a serial run, process-grid neighbours and owners of global cells.
#include "core/base/acBcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace {

using namespace hc;

// A serial run changes nothing and makes no MPI call (the program's MPI check fails otherwise).
TEST(AcBcast, SerialChangesNothing) {
  // A default NtRun is a serial run. The ownership test further down has to set IsParallel, NoProc
  // and MyID by hand to get a parallel one.
  const NtRun serial;
  bool a = true, b = false, c = true, d = false;
  acBcastLogical4(serial, a, b, c, d);
  EXPECT_TRUE(a && !b && c && !d);
  std::int32_t i = 7, j = -3, k = 11, l = 0;
  acBcastInt4(serial, i, j, k, l);
  EXPECT_EQ((std::array{i, j, k, l}), (std::array<std::int32_t, 4>{7, -3, 11, 0}));
  float x = 1.5f;
  double y = 2.25;
  acBcastReal(serial, x);
  acBcastReal8(serial, y);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, 2.25);
  std::vector<float> arr = {1, 2, 3};
  // The section runs over elements 1 to 3 of an array whose first index is 1, that is the whole
  // vector, so a stray write to any element would show in the comparison.
  acBcastRealSection(serial, arr, 1, 1, 3);
  EXPECT_EQ(arr, (std::vector<float>{1, 2, 3}));
  std::string text = "abc";
  acBcastText(serial, text, 10);
  EXPECT_EQ(text, "abc");
  acBarrier(serial);
}

TEST(AcBcast, CountsAndSectionsOutsideTheArray) {
  // The run is serial, so the throws below show that counts and bounds are checked even when there
  // is nothing to send.
  NtRun r;
  std::vector<std::int32_t> a(4);
  std::vector<std::int16_t> s(4);
  EXPECT_THROW(acBcastIntArr(r, a, 5), std::out_of_range);
  // A count of 0 is legal and must not be mistaken for a bad one.
  EXPECT_NO_THROW(acBcastIntArr(r, a, 0));
  EXPECT_THROW(acBcastInt2Section(r, s, 1, 0, 2), std::out_of_range);  // array 1..4
  EXPECT_THROW(acBcastInt2Section(r, s, 1, 2, 5), std::out_of_range);
  EXPECT_NO_THROW(acBcastInt2Section(r, s, 1, 4, 4));
  // First index 9 lies outside 1..4, yet nothing is thrown: with the last index 2 below the first,
  // the section has no elements and its bounds do not matter.
  EXPECT_NO_THROW(acBcastInt2Section(r, s, 1, 9, 2));  // empty section
}

TEST(AcProcIndex3D, InsideAndOutside) {
  // The process number is ix + nx * (iy + ny * iz), X running fastest: 1 + 2 * (2 + 3 * 1) = 11,
  // the last process of a 2 x 3 x 2 grid.
  EXPECT_EQ(acProcIndex3D(1, 2, 1, 2, 3, 2), 1 + 2 * (2 + 3 * 1));
  EXPECT_EQ(acProcIndex3D(0, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(acProcIndex3D(-1, 0, 0, 2, 2, 2), -1);
  // Position iy = 2 is one past the edge. The bare formula would give 0 + 2 * 2 = 4, the number of
  // a real process in the next layer, so the range check has to come before the arithmetic.
  EXPECT_EQ(acProcIndex3D(0, 2, 0, 2, 2, 2), -1);
  EXPECT_EQ(acProcIndex3D(0, 0, 2, 2, 2, 2), -1);
}

TEST(AcProcNeighbours3D, SingleProcessHasNone) {
  const ProcNeighbours3D p = acProcNeighbours3D(0, 1, 1, 1);
  EXPECT_EQ((std::array{p.ix, p.iy, p.iz}), (std::array{0, 0, 0}));
  for (std::int32_t n : p.face) EXPECT_EQ(n, -1);
  for (std::int32_t n : p.diag) EXPECT_EQ(n, -1);
}

// In a 3 x 3 x 3 grid the middle process (13) has all 26 neighbours; each is the process at
// its offset, and they are 26 different processes.
TEST(AcProcNeighbours3D, MiddleOfAThreeCube) {
  const ProcNeighbours3D p = acProcNeighbours3D(13, 3, 3, 3);
  EXPECT_EQ((std::array{p.ix, p.iy, p.iz}), (std::array{1, 1, 1}));
  // The faces come in the order west, east, south, north, low, high. With 3 parts per direction
  // the steps are 1, 3 and 9: 13 - 1, 13 + 1, 13 - 3, 13 + 3, 13 - 9 and 13 + 9.
  EXPECT_EQ(p.face, (std::array<std::int32_t, 6>{12, 14, 10, 16, 4, 22}));
  std::vector<bool> seen(27, false);
  for (std::int32_t n : p.face) seen[n] = true;
  // Slot k of the diagonals belongs to entry k of kStkDiagOffsets, so the two must keep the same
  // order. The leading 1 in each sum is the middle process's own position.
  for (std::size_t k = 0; k < p.diag.size(); ++k) {
    const auto& o = kStkDiagOffsets[k];
    EXPECT_EQ(p.diag[k], (1 + o[0]) + 3 * ((1 + o[1]) + 3 * (1 + o[2]))) << k;
    // Tested before the mark is set, so a process listed twice, or a diagonal repeating a face,
    // fails at its own slot.
    EXPECT_FALSE(seen[p.diag[k]]) << k;
    seen[p.diag[k]] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 26);
  EXPECT_FALSE(seen[13]);
}

// Process 5 of 2 x 3 x 2 sits at (1, 2, 0): west 4, south 3, high 11.
TEST(AcProcNeighbours3D, CornerOfAGrid) {
  const ProcNeighbours3D p = acProcNeighbours3D(5, 2, 3, 2);
  EXPECT_EQ((std::array{p.ix, p.iy, p.iz}), (std::array{1, 2, 0}));
  // The process is last in X and Y and first in Z, which leaves no east, north or low neighbour.
  // The others are 5 - 1 = 4, 5 - 2 = 3 and 5 + 2 * 3 = 11.
  EXPECT_EQ(p.face, (std::array<std::int32_t, 6>{4, -1, 3, -1, -1, 11}));
}

TEST(AcProcNeighbours2D, TableOfPositions) {
  struct Case {
    std::int32_t id;
    int nx, ny;
    int ix, iy;
    std::array<std::int32_t, 4> face, diag;
  };
  // Faces are listed west, east, south, north; diagonals go round from south-west through
  // south-east and north-east to north-west. Process 4 in the middle of 3 x 3 shows the full
  // order: {0, 2, 8, 6}.
  const Case cases[] = {
      {3, 2, 2, 1, 1, {2, -1, 1, -1}, {0, -1, -1, -1}},
      {0, 2, 2, 0, 0, {-1, 1, -1, 2}, {-1, -1, 3, -1}},
      {4, 3, 3, 1, 1, {3, 5, 1, 7}, {0, 2, 8, 6}},
      {0, 1, 1, 0, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
  };
  for (const Case& k : cases) {
    const ProcNeighbours2D p = acProcNeighbours2D(k.id, k.nx, k.ny);
    EXPECT_EQ(p.ix, k.ix) << k.id;
    EXPECT_EQ(p.iy, k.iy) << k.id;
    EXPECT_EQ(p.face, k.face) << k.id;
    EXPECT_EQ(p.diag, k.diag) << k.id;
  }
}

TEST(AcFindOwnerProc, RangesOfTheSplit) {
  // Both ends of a range belong to it, and the position in the list, from 0, is the process
  // number.
  const std::vector<SubDomRange> r = {{1, 10}, {11, 25}, {26, 30}};
  EXPECT_EQ(acFindOwnerProc(r, 3, 0), -1);  // below the first range
  EXPECT_EQ(acFindOwnerProc(r, 3, 1), 0);
  EXPECT_EQ(acFindOwnerProc(r, 3, 10), 0);
  EXPECT_EQ(acFindOwnerProc(r, 3, 11), 1);
  EXPECT_EQ(acFindOwnerProc(r, 3, 30), 2);
  EXPECT_EQ(acFindOwnerProc(r, 3, 31), -1);
  EXPECT_EQ(acFindOwnerProc(r, 2, 26), -1);  // only the first NoPROC ranges count
  EXPECT_EQ(acFindOwnerProc(r, 0, 5), -1);
  // Overlapping ranges: the first process wins.
  EXPECT_EQ(acFindOwnerProc(std::vector<SubDomRange>{{1, 10}, {5, 20}}, 2, 7), 0);
}

TEST(AcOwnsCell, SerialOwnsAllAndParallelItsRange) {
  const std::vector<SubDomRange> r = {{1, 10}, {11, 25}};
  // The range list is empty here, so a serial run has to answer before it looks up a range.
  EXPECT_TRUE(acOwnsCell(NtRun{}, {}, 1000));
  NtRun p;
  p.IsParallel = true;
  p.NoProc = 2;
  // Process 1 has the second range, 11..25. Both ends and the cells just outside them are tried.
  p.MyID = 1;
  EXPECT_FALSE(acOwnsCell(p, r, 10));
  EXPECT_TRUE(acOwnsCell(p, r, 11));
  EXPECT_TRUE(acOwnsCell(p, r, 25));
  EXPECT_FALSE(acOwnsCell(p, r, 26));
}

TEST(AcSplitInfo, ClearAndSetBoxes) {
  TSplitLink link;
  // Values different from the cleared state are set first, so that the checks after
  // acInitSplitInfo prove a reset and not merely fresh defaults.
  link.IsLINK = true;
  link.LinkID = 3;
  link.NoSend = 8;
  acSetSplitInfo(link.SendRect, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(link.SendRect, (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
  acInitSplitInfo(link);
  EXPECT_FALSE(link.IsLINK);
  // The cleared link is -1 and not 0, because 0 is the number of a real process.
  EXPECT_EQ(link.LinkID, -1);
  EXPECT_EQ(link.SendRect, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(link.RecvRect, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(link.NoSend + link.NoRecv, 0);
}

}  // namespace
