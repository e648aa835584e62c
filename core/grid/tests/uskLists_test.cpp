// The phase lists and the sparse-row index of casebuild's grids read serially: the unit cube
// of 4 x 4 x 4 cells around a Copper cube of 2 x 2 x 2 cells, and the all-flow octree cavity;
// and the rows of hand-made grids (a cell of 200 faces, a face list that does not fit its cell
// list).
#include "core/grid/uskLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/uskRead.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/uskgrids.h"
#include "ftools/atStop.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// A compiled case read serially, each compiled once per test program in a folder of its own.
struct Loaded {
  HcContext c;
  const UskGrid& g = c.ugrid.grid;
  const UskLists& l = c.ugrid.lists;
  const UskCSRIndex& csr = c.ugrid.csr;
  explicit Loaded(const std::string& base) {
    usktest::openSerial(c, base);
    uskLoadGrid(c);
  }
};

std::unique_ptr<Loaded> load(const std::string& name) {
  static std::map<std::string, usktest::Compiled> done;
  auto found = done.find(name);
  if (found == done.end()) {
    const std::string folder =
        std::string("usklists_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    usktest::Compiled k;
    if (name == "struct") {
      k = usktest::compile(folder, "t", usktest::structCube());

    } else {
      k = usktest::compile(folder, "cavityoct", usktest::edited(usktest::cavityK(), {}));
    }
    found = done.emplace(name, k).first;
  }
  EXPECT_EQ(found->second.rc, 2) << name;
  return std::make_unique<Loaded>(found->second.base);
}

i32 lastRowEntry(const UskRowIndex& r) {
  return r.AINDEX(r.AINDEX.hi()) - 1;
}

// The Copper cube: explicit lists of 56 flow and 8 structure cells, 108 flow, 12 structure and
// 24 contact faces (own counts equal serially), the rows of every phase, and the positions of
// each face's cells in its phase's cell list.
TEST(UskBuildCellFaceLists, StructureCubeListsAndRows) {
  const auto k = load("struct");
  const UskGrid& g = k->g;
  const UskLists& l = k->l;
  ASSERT_EQ(g.NoCells, 64);
  ASSERT_EQ(g.IFXYZ_P, 144);
  EXPECT_EQ(l.NoFlowCells, 56);
  EXPECT_EQ(l.NoStructCells, 8);
  EXPECT_EQ(l.NoFlowFaces, 108);
  EXPECT_EQ(l.NoStructFaces, 12);
  EXPECT_EQ(l.NoFCFaces, 24);
  EXPECT_EQ(l.NoFlowCellsOwn, 56);
  EXPECT_EQ(l.NoStructCellsOwn, 8);
  EXPECT_EQ(l.NoFlowFacesOwn, 108);
  EXPECT_EQ(l.NoStructFacesOwn, 12);
  EXPECT_EQ(l.NoFCFacesOwn, 24);
  EXPECT_EQ(l.clFlowList.size(), 56u);
  EXPECT_EQ(l.fcFCList.size(), 24u);
  EXPECT_TRUE(std::is_sorted(l.clFlowList.begin(), l.clFlowList.end()));
  EXPECT_TRUE(std::is_sorted(l.fcStructList.begin(), l.fcStructList.end()));
  for (const i32 c : l.clStructList) EXPECT_NE(g.usmats(c), 0) << c;
  for (const i32 f : l.fcFCList) {
    const UskContactSides s = uskContactSides(g.facexyz(f));
    EXPECT_GT(g.usmatf(s.flow), 0) << f;
    EXPECT_GT(g.usmats(s.solid), 0) << f;
  }
  // The 6 x 16 boundary faces of the box have no object.
  EXPECT_EQ(l.NoFaceBS0, 96);

  HcContext& c = k->c;
  uskAddLESARRAYS(c, 1);
  const UskCSRIndex& csr = k->csr;
  EXPECT_EQ(lastRowEntry(csr.csrSpaceBeg), 352);  // 64 + 2 * 144
  EXPECT_EQ(lastRowEntry(csr.csrFlowBeg), 272);   // 56 + 2 * 108
  EXPECT_EQ(lastRowEntry(csr.csrStructBeg), 32);  // 8 + 2 * 12
  EXPECT_EQ(csr.csrFlowBeg.AINDEX.size(), 57);
  struct Phase {
    const std::vector<i32>& cells;
    const std::vector<i32>& faces;
    const std::vector<i32>& pos;
    const std::vector<i32>& neg;
  };
  for (const Phase& p :
       {Phase{l.clFlowList, l.fcFlowList, csr.flowles_pos, csr.flowles_neg},
        Phase{l.clStructList, l.fcStructList, csr.structles_pos, csr.structles_neg}}) {
    ASSERT_EQ(p.pos.size(), p.faces.size());
    for (std::size_t i = 0; i < p.faces.size(); ++i) {
      const i32 f = p.faces[i];
      EXPECT_EQ(p.cells[static_cast<std::size_t>(p.pos[i] - 1)], g.posCell(f)) << f;
      EXPECT_EQ(p.cells[static_cast<std::size_t>(p.neg[i] - 1)], g.negCell(f)) << f;
    }
  }
  uskAddLESARRAYS(c, 2);
  EXPECT_FALSE(csr.csrSpaceBeg.exists());
  EXPECT_FALSE(csr.csrFlowBeg.exists());
  EXPECT_TRUE(csr.flowles_pos.empty());
}

// The all-flow cavity: no lists, the implicit counts, no structure, only the rows of all cells.
TEST(UskBuildCellFaceLists, AllFlowCavityIsImplicit) {
  const auto k = load("cavity");
  const UskGrid& g = k->g;
  const UskLists& l = k->l;
  const cf::KidMain& m = k->c.cas.Main;
  EXPECT_EQ(l.NoFlowCells, -m.NoCELLS);
  EXPECT_EQ(l.NoFlowCellsOwn, -m.NoCELLS);
  EXPECT_EQ(l.NoFlowFaces, -m.NoFaceXYZ);
  EXPECT_EQ(l.NoStructCells, 0);
  EXPECT_EQ(l.NoStructFaces, 0);
  EXPECT_EQ(l.NoFCFaces, 0);
  EXPECT_TRUE(l.clFlowList.empty() && l.fcFlowList.empty() && l.clStructList.empty() &&
              l.fcStructList.empty() && l.fcFCList.empty());
  uskAddLESARRAYS(k->c, 1);
  const UskCSRIndex& csr = k->csr;
  EXPECT_EQ(lastRowEntry(csr.csrSpaceBeg), m.NoCELLS + 2 * m.NoFaceXYZ);
  EXPECT_FALSE(csr.csrFlowBeg.exists());
  EXPECT_FALSE(csr.csrStructBeg.exists());
  EXPECT_TRUE(csr.flowles_pos.empty() && csr.structles_pos.empty());
  EXPECT_EQ(g.usLevelMaskX[0], (1 << g.MaxLevel) - 1);
}

// A cell of 200 faces (cell 1 beside cells 2..201): its row holds 201 entries, the rows rise.
TEST(UskAddLESARRAYS, CellOfTwoHundredFaces) {
  std::vector<MgFace> faces;
  for (i32 c = 2; c <= 201; ++c) faces.push_back({1, c});
  UskGridService s;
  const std::vector<i32> last{201};
  mgFaceGrid(s, 201, faces, last, 0);
  for (i32 c = 1; c <= 201; ++c) s.grid.usmatf(c) = 1;
  ASSERT_TRUE(uskBuildLists(s.grid, s.lists).empty());
  ASSERT_EQ(uskAddLESARRAYS(s.grid, s.lists, s.csr, 1), 0);
  const UskArray<i32>& a = s.csr.csrSpaceBeg.AINDEX;
  EXPECT_EQ(a(1), 1);
  EXPECT_EQ(a(2), 202);
  for (i32 k = 2; k <= 201; ++k) EXPECT_EQ(a(k + 1), a(k) + 2) << k;
  EXPECT_EQ(a(202) - 1, 201 + 2 * 200);
}

// A phase face whose cell is not in the phase's cell list: code 1 (flow) or 2 (structure);
// the context's form stops a serial run with the text.
TEST(UskAddLESARRAYS, FaceOutsideItsCellListIsAnInternalError) {
  const std::vector<MgFace> faces{{1, 2}, {2, 3}};
  UskGridService s;
  const std::vector<i32> last{3};
  mgFaceGrid(s, 3, faces, last, 0);
  for (const int phase : {1, 2}) {
    UskLists l;
    std::vector<i32>& cells = phase == 1 ? l.clFlowList : l.clStructList;
    std::vector<i32>& list = phase == 1 ? l.fcFlowList : l.fcStructList;
    cells = {1, 2};
    list = {2};  // face 2 joins cell 3, not in the list
    (phase == 1 ? l.NoFlowCells : l.NoStructCells) = 2;
    (phase == 1 ? l.NoFlowCellsOwn : l.NoStructCellsOwn) = 2;
    (phase == 1 ? l.NoFlowFaces : l.NoStructFaces) = 1;
    UskCSRIndex csr;
    EXPECT_EQ(uskAddLESARRAYS(s.grid, l, csr, 1), phase);
  }
  HcContext c;
  hctest::setup(c);
  c.ugrid = std::move(s);
  c.ugrid.lists.clFlowList = {1, 2};
  c.ugrid.lists.NoFlowCells = c.ugrid.lists.NoFlowCellsOwn = 2;
  c.ugrid.lists.fcFlowList = {2};
  c.ugrid.lists.NoFlowFaces = 1;
  EXPECT_THROW(uskAddLESARRAYS(c, 1), ft::StopError);
  EXPECT_EQ(c.err.ErrorText[1], "uskAddLESARRAYS: Internal Error = 1");
}

}  // namespace
