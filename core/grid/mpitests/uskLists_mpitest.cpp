// The phase lists and the sparse-row index of the structure cube (casebuild's unit cube of
// 4 x 4 x 4 cells around a Copper cube of 2 x 2 x 2) read in parallel: on every rank own
// entries come first, halo entries after them, halo faces add no row entry, the positions of a
// face's cells point into its phase's cell list, and the own entries of all ranks add up to
// the serial lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/base/acContext.h"
#include "core/grid/uskLists.h"
#include "core/grid/uskPatchLists.h"
#include "core/grid/uskRead.h"
#include "core/testing/hctest.h"
#include "core/testing/uskcavity.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

i32 own(const std::vector<i32>& list, i32 count, i32 last) {
  i32 n = 0;
  for (i32 k = 1; k <= (count < 0 ? -count : count); ++k)
    if ((list.empty() ? k : list[static_cast<std::size_t>(k - 1)]) <= last) ++n;
  return n;
}

TEST(UskBuildCellFaceLists, OwnEntriesFirstAndNoRowsOfHaloFaces) {
  const usktest::Compiled k = usktest::compileSplit("usklists_struct", "t", usktest::structCube());
  ASSERT_EQ(k.rc, 2);
  HcContext c;
  usktest::loadCompiled(c, k);
  uskAddLESARRAYS(c, 1);
  const UskGrid& g = c.ugrid.grid;
  const UskLists& l = c.ugrid.lists;
  const UskCSRIndex& csr = c.ugrid.csr;

  // Own entries first: the first Own entries are own cells (faces), the others halo ones.
  struct List {
    const std::vector<i32>& list;
    i32 count, countOwn, lastOwn;
  };
  for (const List& t : {List{l.clFlowList, l.NoFlowCells, l.NoFlowCellsOwn, g.IsCVL},
                        List{l.clStructList, l.NoStructCells, l.NoStructCellsOwn, g.IsCVL},
                        List{l.fcFlowList, l.NoFlowFaces, l.NoFlowFacesOwn, g.IFXYZ_L},
                        List{l.fcStructList, l.NoStructFaces, l.NoStructFacesOwn, g.IFXYZ_L},
                        List{l.fcFCList, l.NoFCFaces, l.NoFCFacesOwn, g.IFXYZ_L}}) {
    const i32 n = t.count < 0 ? -t.count : t.count;
    const i32 m = t.countOwn < 0 ? -t.countOwn : t.countOwn;
    EXPECT_EQ(own(t.list, t.count, t.lastOwn), m);
    for (std::size_t i = 0; i < t.list.size(); ++i)
      EXPECT_EQ(t.list[i] <= t.lastOwn, static_cast<i32>(i) < m) << i;
    EXPECT_LE(m, n);
  }

  // Rows: the diagonal and two entries per own face of the phase, none for a halo face.
  const i32 n = g.IsCVL - g.IsCVF + 1;
  EXPECT_EQ(csr.csrSpaceBeg.AINDEX(n + 1) - 1, n + 2 * g.IFXYZ_L);
  for (i32 r = 1; r <= n; ++r) EXPECT_GT(csr.csrSpaceBeg.AINDEX(r + 1), csr.csrSpaceBeg.AINDEX(r));
  struct Phase {
    const UskRowIndex& rows;
    const std::vector<i32>& cells;
    const std::vector<i32>& faces;
    const std::vector<i32>& pos;
    i32 count, countOwn, facesOwn;
  };
  for (const Phase& p : {Phase{csr.csrFlowBeg, l.clFlowList, l.fcFlowList, csr.flowles_pos,
                               l.NoFlowCells, l.NoFlowCellsOwn, l.NoFlowFacesOwn},
                         Phase{csr.csrStructBeg, l.clStructList, l.fcStructList, csr.structles_pos,
                               l.NoStructCells, l.NoStructCellsOwn, l.NoStructFacesOwn}}) {
    EXPECT_EQ(p.rows.exists(), p.count > 0);
    if (p.count <= 0) continue;
    // Without own cells of the phase the one row start is left 0.
    EXPECT_EQ(p.rows.AINDEX(p.countOwn + 1) - 1, p.countOwn > 0 ? p.countOwn + 2 * p.facesOwn : -1);
    for (std::size_t i = 0; i < p.faces.size(); ++i) {
      const i32 at = p.pos[i];
      ASSERT_GT(at, 0);
      EXPECT_EQ(p.cells[static_cast<std::size_t>(at - 1)], g.posCell(p.faces[i]));
      // A halo cell lies after the own cells.
      EXPECT_EQ(at > p.countOwn, g.posCell(p.faces[i]) > g.IsCVL);
    }
  }

  // The own entries of all ranks are the serial lists: 56 and 8 cells, 108, 12 and 24 faces;
  // a face shared by two ranks is a halo face on both.
  std::vector<double> sums{double(own(l.clFlowList, l.NoFlowCells, g.IsCVL)),
                           double(own(l.clStructList, l.NoStructCells, g.IsCVL)),
                           double(own(l.fcFlowList, l.NoFlowFaces, g.IFXYZ_L)),
                           double(own(l.fcStructList, l.NoStructFaces, g.IFXYZ_L)),
                           double(own(l.fcFCList, l.NoFCFaces, g.IFXYZ_L))};
  for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_P; ++f) {
    const bool flow = g.usmatf(g.posCell(f)) > 0 && g.usmatf(g.negCell(f)) > 0;
    const bool solid = g.usmats(g.posCell(f)) > 0 && g.usmats(g.negCell(f)) > 0;
    sums[2] += flow ? 0.5 : 0;
    sums[3] += solid ? 0.5 : 0;
    sums[4] += g.facexyz(f).flags & kUskFaceContact ? 0.5 : 0;
  }
  if (c.run.IsParallel) mpSUMN_8(sums.data(), static_cast<int>(sums.size()));
  EXPECT_EQ(sums, (std::vector<double>{56, 8, 108, 12, 24}));
}

// The patches of every kind read in parallel: cell lists hold own cells only, a surface by the
// fine box never takes a halo cell, the point is active on its owner alone; the own cells of
// the cell patches and the faces of the face patches (a halo face on both of its ranks) add
// up to the grid file's counts.
TEST(UskPatchLists, OwnCellsAndThePointOnItsOwner) {
  const usktest::Compiled k = usktest::compileSplit("usklists_patches", "t", usktest::patchKinds());
  ASSERT_EQ(k.rc, 2);
  HcContext c;
  usktest::loadCompiled(c, k);
  const UskGrid& g = c.ugrid.grid;
  std::vector<double> counts, expected;
  for (const TPatch& p : c.cas.Patches.e) {
    SCOPED_TRACE(p.Name);
    for (const i32 cell : p.clLIst) {
      EXPECT_GE(cell, g.IsCVF);
      if (p.Type == 1 || p.Type == 3 || p.USType == kUskPatchByFineFaces) {
        EXPECT_LE(cell, g.IsCVL);
      }
    }
    if (p.Type == 3) {
      const bool mine = p.ObjID >= g.IsCVF && p.ObjID <= g.IsCVL;
      EXPECT_EQ(p.active, mine ? 1 : 0);
      EXPECT_EQ(p.NoCells, mine ? 1 : 0);
    }
    double n = p.Type == 1 || p.Type == 3 ? p.NoCells : 0;
    // A halo face is listed by both of its ranks, except by the fine box (only the rank owning
    // the side cell); boundary faces are own faces.
    const bool once = p.Type == 4 || p.USType == kUskPatchByFineFaces;
    for (const i32 f : p.fcLIst) n += (f < 0 ? -f : f) > g.IFXYZ_L && !once ? 0.5 : 1;
    counts.push_back(n);
    expected.push_back(p.Type == 1 || p.Type == 3 ? p.NoCellsFile : p.NoFacesFile);
  }
  if (c.run.IsParallel) mpSUMN_8(counts.data(), static_cast<int>(counts.size()));
  EXPECT_EQ(counts, expected);
}

}  // namespace
