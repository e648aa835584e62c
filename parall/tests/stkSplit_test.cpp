// Tests of the structured split without MPI: the choice of the process grid, the topology as a
// function of the process number and the counts, the index ranges, the links and the reports.
//
// The golden reports in golden/ were written by hand and checked against gfortran: a small
// program wrote the same labels and values with the same write statements (list-directed, and
// the formats "(/a)", "(a)", "(a,l4)", "(a,i5)", "(a,6(1x,i5))", "(a,i2,a,i4)"), and its output
// was byte for byte the golden. The values in them were worked out by hand from the rank
// arithmetic (X fastest) and the split rules.
#include "parall/stkSplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"
#include "parall/tests/stkTestGrid.h"

namespace {

using hc::StkRange;
using hc::StkSplit;
using hc::TSplitLink;
using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

std::vector<std::string> golden(const std::string& name) {
  return stktest::readLines(std::string(KV_PARALL_GOLDEN) + "/" + name);
}

// ---- process grid ------------------------------------------------------------------------------

TEST(MpChooseProcGrid, ChoosesTheLeastInterface) {
  struct Case {
    A3 Nc;
    i32 NoProc;
    A3 want;
  };
  const Case cases[] = {
      {{100, 100, 100}, 4, {2, 2, 1}},    // all maxima 4: order Z, Y, X, first minimum kept
      {{200, 50, 1}, 4, {4, 1, 1}},       // costs 300 (4,1,1), 500 (2,2,1), 1200 (1,4,1)
      {{50000, 50000, 1}, 4, {2, 2, 1}},  // the start cost 2*4*2.5e9 needs 64 bits
      {{3, 100, 100}, 4, {1, 2, 2}},      // 3 calculated CVs are never cut
      {{2, 2, 40}, 4, {1, 1, 4}},
      {{8, 1, 1}, 4, {4, 1, 1}},  // at most Nc / 2 parts: 4 parts of 2 CVs
      {{7, 9, 1}, 1, {1, 1, 1}},
      {{60, 40, 30}, 12, {3, 2, 2}},
  };
  for (const Case& c : cases) {
    A3 NoSD = {9, 9, 9};
    bool failed = true;
    hc::mpChooseProcGrid(c.Nc[0], c.Nc[1], c.Nc[2], c.NoProc, NoSD, failed);
    EXPECT_FALSE(failed) << c.Nc[0] << "x" << c.Nc[1] << "x" << c.Nc[2] << " on " << c.NoProc;
    EXPECT_EQ(NoSD, c.want) << c.Nc[0] << "x" << c.Nc[1] << "x" << c.Nc[2] << " on " << c.NoProc;
  }
}

TEST(MpChooseProcGrid, FailsWhenNoSplitExistsAndKeepsTheCounts) {
  struct Case {
    A3 Nc;
    i32 NoProc;
  };
  const Case cases[] = {
      {{10, 1, 1}, 7},  // 10 CVs take at most 5 parts, 7 has no other divisor
      {{3, 3, 3}, 2},   // no direction may be cut
      {{100, 100, 100}, 0},
  };
  for (const Case& c : cases) {
    A3 NoSD = {1, 2, 3};
    bool failed = false;
    hc::mpChooseProcGrid(c.Nc[0], c.Nc[1], c.Nc[2], c.NoProc, NoSD, failed);
    EXPECT_TRUE(failed) << c.Nc[0] << " on " << c.NoProc;
    EXPECT_EQ(NoSD, (A3{1, 2, 3}));
  }
}

TEST(StkCheckSubDomains, NamesTheFirstDirectionWithMoreSubDomainsThanCVs) {
  struct Case {
    A3 NoSD, N;
    char dir;
    i32 count, Nc;
  };
  const Case cases[] = {
      {{4, 1, 1}, {5, 10, 10}, 'X', 4, 3},
      {{1, 2, 2}, {10, 10, 3}, 'Z', 2, 1},
      {{3, 1, 1}, {5, 2, 1}, 0, 0, 0},  // 3 over 3 CVs is fine; N = 2 unsplit has no CV
      {{1, 1, 1}, {1, 1, 1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const hc::StkExcessSplit e = hc::stkCheckSubDomains(c.NoSD, c.N);
    EXPECT_EQ(e.dir, c.dir);
    EXPECT_EQ(e.NoSD, c.count);
    EXPECT_EQ(e.Nc, c.Nc);
  }
}

// ---- topology ----------------------------------------------------------------------------------

TEST(StkSetupTopology, PlacesTheProcessAndLinksItsNeighboursByKind) {
  struct Case {
    A3 NoSD;
    i32 MyID;
    A3 pos;
    std::array<i32, 6> side;  // W, E, S, N, L, H
    std::map<int, i32> diag;  // slot -> neighbour, the others empty
    const char* report;       // golden file of the topology report, or none
  };
  const Case cases[] = {
      {{4, 1, 1}, 2, {2, 0, 0}, {1, 3, -1, -1, -1, -1}, {}, nullptr},
      {{1, 3, 1}, 1, {0, 1, 0}, {-1, -1, 0, 2, -1, -1}, {}, "ypipe.txt"},
      {{1, 1, 3}, 2, {0, 0, 2}, {-1, -1, -1, -1, 1, -1}, {}, "zpipe.txt"},
      {{3, 3, 1},
       4,
       {1, 1, 0},
       {3, 5, 1, 7, -1, -1},
       {{2, 0}, {3, 2}, {1, 8}, {4, 6}},
       "xypipe.txt"},
      {{3, 1, 3},
       4,
       {1, 0, 1},
       {3, 5, -1, -1, 1, 7},
       {{6, 0}, {7, 2}, {5, 8}, {8, 6}},
       "xzpipe.txt"},
      {{1, 3, 3},
       4,
       {0, 1, 1},
       {-1, -1, 3, 5, 1, 7},
       {{10, 0}, {12, 2}, {9, 8}, {11, 6}},
       "yzpipe.txt"},
      {{2, 3, 2},
       5,
       {1, 2, 0},
       {4, -1, 3, -1, -1, 11},
       {{2, 2}, {8, 10}, {11, 9}, {15, 8}},
       "xyzpipe.txt"},
      // XZ-PIPE keeps IySD 0 and S, N empty; its one diagonal is WH (slot 8).
      {{2, 1, 2}, 1, {1, 0, 0}, {0, -1, -1, -1, -1, 3}, {{8, 2}}, nullptr},
      {{1, 1, 1}, 0, {0, 0, 0}, {-1, -1, -1, -1, -1, -1}, {}, nullptr},
  };
  kvtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.NoSD[0]) + "x" + std::to_string(c.NoSD[1]) + "x" +
                 std::to_string(c.NoSD[2]) + " process " + std::to_string(c.MyID));
    StkSplit s;
    s.NoSD = c.NoSD;
    s.IxSD = s.IySD = s.IzSD = 7;
    const hc::NtRun run = stktest::run(c.NoSD[0] * c.NoSD[1] * c.NoSD[2], c.MyID);
    stktest::Report rep(dir.root() + "report.txt");
    hc::stkSetupTopology(s, run, stktest::kPure, rep.unit());
    EXPECT_EQ((A3{s.IxSD, s.IySD, s.IzSD}), c.pos);
    const TSplitLink* sides[6] = {&s.W_Side, &s.E_Side, &s.S_Side, &s.N_Side, &s.L_Side, &s.H_Side};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(sides[k]->LinkID, c.side[k]) << "side "
                                             << "WESNLH"[k];
      EXPECT_EQ(sides[k]->IsLINK, c.side[k] != -1) << "side "
                                                   << "WESNLH"[k];
    }
    for (int slot = 1; slot <= 20; ++slot) {
      const auto it = c.diag.find(slot);
      const i32 want = it == c.diag.end() ? -1 : it->second;
      EXPECT_EQ(s.BI_DIAG[slot - 1].LinkID, want) << "slot " << slot;
      EXPECT_EQ(s.BI_DIAG[slot - 1].IsLINK, want != -1) << "slot " << slot;
    }
    const std::vector<std::string> lines = rep.lines();
    if (c.report) {
      EXPECT_EQ(lines, golden(c.report));
    }
  }
}

TEST(StkSetupTopology, OneByOneByOneIsAnXyzPipeWithoutLinks) {
  kvtest::TempDir dir;
  StkSplit s;
  stktest::Report rep(dir.root() + "report.txt");
  hc::stkSetupTopology(s, stktest::run(1, 0), stktest::kPure, rep.unit());
  const std::vector<std::string> lines = rep.lines();
  // Empty line, title, 4 value lines, 3 pairs of side links, 20 diagonal links.
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[1], " --- XYZ-PIPE topology is used ---");
  EXPECT_EQ(lines[8], "  L_linkID.........=          -1  H_linkID=          -1");
  EXPECT_EQ(lines[9], " BI_DIAG( 1)%linkID....=  -1");
}

TEST(StkSetupTopology, ReportsOnlyIntoAnOpenFile) {
  StkSplit s;
  s.NoSD = {2, 2, 1};
  os::Unit closed;
  hc::stkSetupTopology(s, stktest::run(4, 3), stktest::kPure, &closed);
  EXPECT_EQ(s.W_Side.LinkID, 2);
  hc::stkSetupTopology(s, stktest::run(4, 3), stktest::kPure, nullptr);
  hc::stkPrintLink(nullptr, "W-Side", s.W_Side);
  hc::stkPrintLink(&closed, "W-Side", s.W_Side);
  EXPECT_FALSE(closed.is_open());
}

TEST(StkSetupTopology, RejectsAProcessGridThatDoesNotHoldTheProcesses) {
  for (const A3 NoSD : {A3{2, 2, 1}, A3{0, 3, 1}, A3{3, 1, -1}}) {
    StkSplit s;
    s.NoSD = NoSD;
    EXPECT_THROW(hc::stkSetupTopology(s, stktest::run(3, 0), stktest::kPure, nullptr),
                 ft::StopError);
  }
}

// ---- ranges ------------------------------------------------------------------------------------

void expectRange(const StkRange& r, const std::array<i32, 12>& want) {
  const std::array<i32, 12> got = {r.IDF, r.IDL, r.ISF, r.ISL, r.IUF, r.IUL,
                                   r.IPF, r.IPL, r.IAF, r.IAL, r.IVF, r.IVL};
  EXPECT_EQ(got, want) << "ID, IS, IU, IP, IA, IV";
}

TEST(StkSplitRange, TableOfSplitAndUnsplitDirections) {
  struct Case {
    i32 N, P, k;
    bool cyclic, low, high;
    std::array<i32, 12> want;  // ID, IS, IU, IP, IA, IV (first, last)
  };
  const Case cases[] = {
      // NX = 12 over 3 sub-domains: base 3, rem 1.
      {12, 3, 0, false, false, true, {1, 6, 2, 5, 3, 5, 2, 6, 1, 5, 1, 6}},
      {12, 3, 1, false, true, true, {5, 9, 6, 8, 6, 8, 5, 9, 6, 8, 4, 9}},
      {12, 3, 2, false, true, false, {8, 12, 9, 11, 9, 11, 8, 11, 9, 12, 7, 11}},
      // One CV: every range 1..1, the vertices 1..2.
      {1, 1, 0, false, false, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
      {1, 1, 0, true, false, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
      // Unsplit: a cyclic direction solves its first face, a walled one does not.
      {10, 1, 0, true, false, false, {1, 10, 2, 9, 2, 9, 2, 9, 1, 10, 1, 9}},
      {10, 1, 0, false, false, false, {1, 10, 2, 9, 3, 9, 2, 9, 1, 10, 1, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("N " + std::to_string(c.N) + " P " + std::to_string(c.P) + " k " +
                 std::to_string(c.k));
    expectRange(hc::stkSplitRange(c.N, c.P, c.k, c.cyclic, c.low, c.high), c.want);
  }
}

// The split of every process of a process grid, built without MPI.
std::vector<StkSplit> splitAll(const A3& NoSD, const A3& N) {
  const i32 P = NoSD[0] * NoSD[1] * NoSD[2];
  std::vector<StkSplit> all(P);
  for (i32 id = 0; id < P; ++id) {
    all[id].NoSD = NoSD;
    EXPECT_EQ(hc::stkSplitDomain(all[id], stktest::run(P, id), N, {false, false, false},
                                 stktest::kPure, nullptr),
              "");
  }
  return all;
}

// For random blocks of N >= 4 CVs and process grids of at most 4 parts per direction (never
// more parts than calculated CVs): the ranges of each direction tile the block, and the two
// ends of every link agree on the CVs that travel.
TEST(StkSplitDomain, RangesTileTheBlockAndLinksAgreeOnBothEnds) {
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 60; ++trial) {
    A3 N, NoSD;
    for (int d = 0; d < 3; ++d) {
      N[d] = std::uniform_int_distribution<i32>(4, 14)(rng);
      NoSD[d] = std::uniform_int_distribution<i32>(1, std::min<i32>(4, N[d] - 2))(rng);
    }
    SCOPED_TRACE("N " + std::to_string(N[0]) + "," + std::to_string(N[1]) + "," +
                 std::to_string(N[2]) + " NoSD " + std::to_string(NoSD[0]) + "," +
                 std::to_string(NoSD[1]) + "," + std::to_string(NoSD[2]));
    const std::vector<StkSplit> all = splitAll(NoSD, N);
    for (int d = 0; d < 3; ++d) {
      // The processes along direction d at position 0 of the other two directions.
      const i32 step = d == 0 ? 1 : d == 1 ? NoSD[0] : NoSD[0] * NoSD[1];
      i32 nextS = 2, nextU = 3, nextA = 1;
      for (i32 k = 0; k < NoSD[d]; ++k) {
        const StkSplit& s = all[k * step];
        const StkRange& r = s.range(d);
        const bool low = k > 0, high = k + 1 < NoSD[d];
        EXPECT_EQ(r.ISF, nextS) << "IS of " << k;
        EXPECT_LE(r.ISF, r.ISL) << "IS of " << k;
        EXPECT_EQ(r.IUF, nextU) << "IU of " << k;
        EXPECT_EQ(r.IAF, nextA) << "IA of " << k;
        nextS = r.ISL + 1;
        nextU = r.IUL + 1;
        nextA = r.IAL + 1;
        EXPECT_EQ(r.IPF, r.ISF - (low ? 1 : 0));
        EXPECT_EQ(r.IPL, r.ISL + (high ? 1 : 0));
        EXPECT_EQ(r.IDF, low ? r.ISF - 1 : 1);
        EXPECT_EQ(r.IDL, high ? r.ISL + 1 : N[d]);
        EXPECT_EQ(r.IVF, r.IPF - 1);
        EXPECT_EQ(r.IVL, r.IPL);
        EXPECT_EQ(s.Shift[d], r.IDF - 1);
      }
      EXPECT_EQ(nextS, N[d]) << "IS ends at N-1";
      EXPECT_EQ(nextU, N[d]) << "IU ends at N-1";
      EXPECT_EQ(nextA, N[d] + 1) << "IA ends at N";
    }
    for (i32 id = 0; id < static_cast<i32>(all.size()); ++id) {
      const StkSplit& s = all[id];
      const auto check = [&](const TSplitLink& l, const TSplitLink& (*back)(const StkSplit&)) {
        if (!l.IsLINK) return;
        const TSplitLink& b = back(all[l.LinkID]);
        EXPECT_EQ(b.LinkID, id);
        EXPECT_EQ(l.NoSend, b.NoRecv);
        EXPECT_EQ(l.NoRecv, b.NoSend);
        EXPECT_EQ(l.SendRect, b.RecvRect) << "process " << id << " to " << l.LinkID;
        EXPECT_EQ(l.RecvRect, b.SendRect) << "process " << id << " from " << l.LinkID;
        EXPECT_GT(l.NoSend, 0);
      };
      check(s.E_Side, [](const StkSplit& t) -> const TSplitLink& { return t.W_Side; });
      check(s.W_Side, [](const StkSplit& t) -> const TSplitLink& { return t.E_Side; });
      check(s.N_Side, [](const StkSplit& t) -> const TSplitLink& { return t.S_Side; });
      check(s.S_Side, [](const StkSplit& t) -> const TSplitLink& { return t.N_Side; });
      check(s.H_Side, [](const StkSplit& t) -> const TSplitLink& { return t.L_Side; });
      check(s.L_Side, [](const StkSplit& t) -> const TSplitLink& { return t.H_Side; });
      for (int slot = 0; slot < 20; ++slot) {
        const TSplitLink& l = s.BI_DIAG[slot];
        if (!l.IsLINK) continue;
        // The partner's link back has the opposite offset.
        const auto& o = hc::kStkDiagOffsets[slot];
        const auto opposite = std::find(hc::kStkDiagOffsets.begin(), hc::kStkDiagOffsets.end(),
                                        std::array<int, 3>{-o[0], -o[1], -o[2]});
        const TSplitLink& b = all[l.LinkID].BI_DIAG[opposite - hc::kStkDiagOffsets.begin()];
        EXPECT_EQ(b.LinkID, id) << "slot " << slot + 1;
        EXPECT_EQ(l.SendRect, b.RecvRect) << "slot " << slot + 1;
        EXPECT_EQ(l.NoSend, b.NoRecv) << "slot " << slot + 1;
      }
    }
  }
}

// ---- links and buffers -------------------------------------------------------------------------

TEST(StkSetupLinks, TwoByTwoSendsPlanesAndOneColumnOverTheCorner) {
  const A3 N = {10, 9, 6};  // calculated 2..9, 2..8, 2..5
  const std::vector<StkSplit> all = splitAll({2, 2, 1}, N);
  const StkSplit& p0 = all[0];
  EXPECT_EQ(p0.X.ISL, 5);
  EXPECT_EQ(p0.Y.ISL, 5);
  EXPECT_EQ(p0.E_Side.SendRect, (std::array<i32, 6>{5, 5, 2, 5, 2, 5}));
  EXPECT_EQ(p0.E_Side.RecvRect, (std::array<i32, 6>{6, 6, 2, 5, 2, 5}));
  EXPECT_EQ(p0.E_Side.NoSend, 16);
  EXPECT_EQ(p0.N_Side.SendRect, (std::array<i32, 6>{2, 5, 5, 5, 2, 5}));
  const TSplitLink& en = p0.BI_DIAG[0];
  EXPECT_EQ(en.LinkID, 3);
  EXPECT_EQ(en.SendRect, (std::array<i32, 6>{5, 5, 5, 5, 2, 5}));
  EXPECT_EQ(en.RecvRect, (std::array<i32, 6>{6, 6, 6, 6, 2, 5}));
  for (const StkSplit& s : all) {
    EXPECT_EQ(s.NoDiag, 1);
    EXPECT_EQ(s.MaxNoDiag, 4);
    EXPECT_EQ(s.sendbuf8_diag.size(), 5u);  // (MaxNoDiag + 1) x NoDiag
    EXPECT_EQ(s.irecvbuf_diag.size(), 5u);
  }
  // Side buffers hold the largest plane: process 0 sends 16 CVs east and 16 north.
  EXPECT_EQ(p0.sendbuf8.size(), 16u);
  EXPECT_EQ(p0.recvbuf.size(), 16u);
  EXPECT_EQ(p0.isendbuf.size(), 16u);
}

TEST(StkSetupLinks, AProcessWithoutLinksGetsEmptyBuffersAndNoDiagonalOnes) {
  StkSplit s;
  s.recvbuf8.assign(3, 1.0);  // left from an earlier set-up
  EXPECT_EQ(hc::stkSplitDomain(s, stktest::run(1, 0), {8, 8, 8}, {true, false, false},
                               stktest::kPure, nullptr),
            "");
  EXPECT_EQ(s.NoDiag, 0);
  EXPECT_TRUE(s.sendbuf.empty() && s.recvbuf8.empty() && s.isendbuf.empty());
  EXPECT_TRUE(s.sendbuf8_diag.empty() && s.irecvbuf_diag.empty());
  EXPECT_EQ(s.X.IUF, 2);  // cyclic
  EXPECT_EQ(s.Y.IUF, 3);
  EXPECT_EQ(s.Shift, (A3{0, 0, 0}));
}

TEST(StkSetupLinks, APlaneBeyondAnMpiCountFailsItsBufferSetWithoutAllocating) {
  // 49998 x 49998 CVs in a plane: more values than one message can count.
  StkSplit s;
  s.NoSD = {2, 1, 1};
  EXPECT_EQ(hc::stkSplitDomain(s, stktest::run(2, 0), {10, 50000, 50000}, {false, false, false},
                               stktest::kPure, nullptr),
            "SendBuf");
  EXPECT_TRUE(s.sendbuf.empty() && s.sendbuf8.empty() && s.recvbuf8.empty());
}

TEST(StkReleaseBuffers, FreesEveryBuffer) {
  std::vector<StkSplit> all = splitAll({2, 2, 1}, {10, 10, 4});
  StkSplit& s = all[0];
  ASSERT_FALSE(s.sendbuf8_diag.empty());
  hc::stkReleaseBuffers(s);
  EXPECT_EQ(s.sendbuf.capacity() + s.recvbuf.capacity() + s.isendbuf.capacity() +
                s.irecvbuf.capacity() + s.sendbuf8.capacity() + s.recvbuf8.capacity() +
                s.sendbuf8_diag.capacity() + s.recvbuf8_diag.capacity() +
                s.isendbuf_diag.capacity() + s.irecvbuf_diag.capacity(),
            0u);
}

// ---- the information file ----------------------------------------------------------------------

TEST(StkSplitDomain, WritesTopologyRangesAndLinkRecordsOfAnXPipe) {
  kvtest::TempDir dir;
  for (i32 id : {0, 1}) {
    StkSplit s;
    s.NoSD = {2, 1, 1};
    stktest::Report rep(dir.root() + "INFOPAR.P00" + std::to_string(id));
    EXPECT_EQ(hc::stkSplitDomain(s, stktest::run(2, id), {12, 5, 1}, {false, false, false},
                                 stktest::kPure, rep.unit()),
              "");
    EXPECT_EQ(rep.lines(), golden("xpipe_p" + std::to_string(id) + ".txt")) << "process " << id;
  }
}

}  // namespace
