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

#include "core/grid/uskPatchLists.h"
#include "core/grid/uskRead.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/uskgrids.h"
#include "ftools/atStop.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// A compiled case read serially, with its lists and rows.
struct Loaded : usktest::Loaded {
  const UskLists& l = c.ugrid.lists;
  const UskCSRIndex& csr = c.ugrid.csr;
  using usktest::Loaded::Loaded;
};

// Each case compiled once per test program, in a folder named after the first test that reads
// it (CTest runs each test in a program of its own).
std::unique_ptr<Loaded> load(const std::string& name) {
  static std::map<std::string, usktest::Compiled> done;
  auto found = done.find(name);
  if (found == done.end()) {
    const std::string folder =
        std::string("usklists_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    usktest::Compiled k;
    if (name == "struct") {
      k = usktest::compile(folder, "t", usktest::structCube());
    } else if (name == "struct sf") {
      std::string text = usktest::structCube();
      text.insert(text.find("Cube = PATCH(Cube, 8"), "IsCreateSF = T\n");
      k = usktest::compile(folder, "t", text);
    } else if (name == "patches") {
      k = usktest::compile(folder, "t", usktest::patchKinds());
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

const TPatch& patch(const Loaded& k, std::string_view name) {
  for (const TPatch& p : k.c.cas.Patches.e)
    if (p.Name == name) return p;
  ADD_FAILURE() << "no patch " << name;
  static const TPatch none;
  return none;
}

// The contact faces of the Copper cube seen from the flow (FS_, mode 11) and from the
// structure (SF_, mode -6): 24 faces each; FS_ lists the 12 faces of the cube's low sides,
// whose flow cell is NEG (CycFlags bit 0 clear), as -f and the 12 of its high sides as +f,
// each with the flow cell; SF_ the same faces with the other cells and signs.
TEST(UskPatchLists, ContactFacesFromEitherSide) {
  const auto k = load("struct sf");
  const UskGrid& g = k->g;
  const TPatch& fs = patch(*k, "FS_Cube");
  const TPatch& sf = patch(*k, "SF_Cube");
  EXPECT_EQ(fs.Type, 5);
  EXPECT_EQ(sf.Type, 6);
  ASSERT_EQ(fs.NoFaces, 24);
  ASSERT_EQ(sf.NoFaces, 24);
  EXPECT_EQ(fs.NoCells, 24);
  EXPECT_EQ(fs.active, 1);
  int negative = 0;
  for (std::size_t i = 0; i < 24; ++i) {
    const i32 f = fs.fcLIst[i] < 0 ? -fs.fcLIst[i] : fs.fcLIst[i];
    const UskFaceXYZ& r = g.facexyz(f);
    EXPECT_TRUE(r.flags & kUskFaceContact) << f;
    EXPECT_EQ(sf.fcLIst[i], -fs.fcLIst[i]) << f;
    if (fs.fcLIst[i] < 0) {
      ++negative;
      EXPECT_EQ(r.CycFlags & kUskCycContactFlowPOS, 0) << f;
      EXPECT_EQ(fs.clLIst[i], g.negCell(f)) << f;
      EXPECT_EQ(sf.clLIst[i], g.posCell(f)) << f;
    } else {
      EXPECT_EQ(fs.clLIst[i], g.posCell(f)) << f;
      EXPECT_EQ(sf.clLIst[i], g.negCell(f)) << f;
    }
    EXPECT_GT(g.usmatf(fs.clLIst[i]), 0) << f;
    EXPECT_GT(g.usmats(sf.clLIst[i]), 0) << f;
  }
  EXPECT_EQ(negative, 12);
}

// A patch of each kind, with the counts casebuild wrote: the cube's 8 cells, the volume's 16
// cells of the lowest layer (by the fine box), the porous faces (PF_, mode 10) and the faces
// between Copper and Steel (SS_, mode 13) as face lists with cell count 0, the surface at
// y = 0.5 seen from below (direction -2): the 16 Y faces by their NEG cell, negative; the
// point's one cell.
TEST(UskPatchLists, EachKindWithItsCounts) {
  const auto k = load("patches");
  const UskGrid& g = k->g;
  for (const TPatch& p : k->c.cas.Patches.e) {
    SCOPED_TRACE(p.Name);
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.NoFaces, p.NoFacesFile);
    EXPECT_EQ(p.fcLIst.size(), static_cast<std::size_t>(p.NoFaces));
    EXPECT_EQ(p.clLIst.size(), static_cast<std::size_t>(p.NoCells));
    EXPECT_TRUE(std::is_sorted(p.clLIst.begin(), p.clLIst.end()) || p.Type != 1);
  }
  const TPatch& cube = patch(*k, "Cube");
  EXPECT_EQ(cube.clLIst.size(), 8u);
  for (const i32 c : cube.clLIst) EXPECT_EQ(g.cells(c).ObjID, cube.ObjID) << c;
  const TPatch& v = patch(*k, "V");
  EXPECT_EQ(v.USType, kUskPatchByFineCells);
  EXPECT_EQ(v.NoCells, 16);
  for (const i32 c : v.clLIst) EXPECT_EQ(g.cells(c).iz, 1) << c;
  for (const char* name : {"PF_P", "SS_Cube"}) {
    const TPatch& p = patch(*k, name);
    SCOPED_TRACE(name);
    EXPECT_EQ(p.NoCells, 0);
    EXPECT_TRUE(p.clLIst.empty());
    EXPECT_EQ(p.NoFaces, std::string_view(name) == "PF_P" ? 3 : 4);
    for (const i32 f : p.fcLIst)
      EXPECT_TRUE(g.facexyz(f).flags &
                  (std::string_view(name) == "PF_P" ? kUskFacePorous : kUskFaceSolidPair))
          << f;
  }
  const TPatch& su = patch(*k, "Su");
  EXPECT_EQ(su.USType, kUskPatchByFineFaces);
  EXPECT_EQ(su.ObjID, -2);
  ASSERT_EQ(su.NoFaces, 16);
  for (std::size_t i = 0; i < 16; ++i) {
    const i32 f = -su.fcLIst[i];
    ASSERT_GT(f, 0);
    EXPECT_TRUE(g.facexyz(f).flags & kUskFaceY) << f;
    EXPECT_EQ(su.clLIst[i], g.facexyz(f).NEG) << f;
    EXPECT_EQ(g.cells(su.clLIst[i]).iy, 2) << f;
  }
  const TPatch& pt = patch(*k, "Pt");
  EXPECT_EQ(pt.clLIst, (std::vector<i32>{pt.ObjID}));
  EXPECT_EQ(pt.NoCells, 1);
}

// A patch whose object matches nothing is made inactive; kinds 0 and 8 get no lists and stay
// active; a face mode outside the table gives nothing; a whole-grid cell patch that finds other
// than its grid file's count stops with Solver 5 naming the patch.
TEST(UskPatchLists, EmptyForeignKindsAndAWrongStoredCount) {
  const auto k = load("patches");
  HcContext& c = k->c;
  for (const char* name : {"Cube", "FS_Cube", "BS_T", "Su", "Pt"}) {
    SCOPED_TRACE(name);
    TPatch p = patch(*k, name);
    p.ObjID = p.Type == 3 ? c.ugrid.grid.NoCells + 1 : 99;
    p.NoCellsFile = 0;
    uskBuildPatchLists(c, p);
    EXPECT_EQ(p.active, 0);
    EXPECT_EQ(p.NoCells, 0);
    EXPECT_EQ(p.NoFaces, 0);
    EXPECT_TRUE(p.clLIst.empty() && p.fcLIst.empty());
  }
  for (const i32 type : {0, 8}) {
    TPatch p;
    p.Type = type;
    p.active = 1;
    p.ObjID = 1;
    uskBuildPatchLists(c, p);
    EXPECT_EQ(p.active, 1) << type;
    EXPECT_TRUE(p.clLIst.empty() && p.fcLIst.empty()) << type;
  }
  TPatch p = patch(*k, "FS_Cube");
  SetFaceListByObjID(c, p.ObjID, 5, p);
  EXPECT_EQ(p.NoFaces, 0);
  EXPECT_TRUE(p.fcLIst.empty());

  TPatch wrong = patch(*k, "Cube");
  wrong.NoCellsFile = 7;
  EXPECT_THROW(uskBuildPatchLists(c, wrong), ft::StopError);
  EXPECT_EQ(c.err.ErrorText[1], "C5");
  EXPECT_EQ(c.err.ErrorText[2], "Cube");
  EXPECT_LE(wrong.clLIst.size(), 8u);
}

// The getters on the first of two parts of the chain 1-2-3-4 (own cells 1, 2, halo cell 3):
// with the halo switch off the cell getter turns true at the first halo cell, in the implicit
// and in the explicit form; with it on never; the face getters give the list's faces; the
// selectors' kinds 0 and 7 give no cells.
TEST(UskGetters, FirstHaloCellInBothForms) {
  const std::vector<MgFace> faces{{1, 2}, {2, 3}, {3, 4}};
  UskGridService s;
  const std::vector<i32> last{2, 4};
  mgFaceGrid(s, 4, faces, last, 0);
  UskGrid& g = s.grid;
  ASSERT_EQ(g.IsCVL, 2);
  ASSERT_EQ(g.IpCVL, 3);
  for (const bool implicit : {true, false}) {
    SCOPED_TRACE(implicit);
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) g.usmatf(c) = 1;
    if (!implicit) g.usmatf(1) = 0;
    ASSERT_TRUE(uskBuildLists(g, s.lists).empty());
    EXPECT_EQ(s.lists.NoFlowCells, implicit ? -3 : 2);
    std::vector<i32> own, all;
    i32 cell = 0;
    for (i32 i = 1; i <= (implicit ? 3 : 2); ++i) {
      if (!uskGetFlowCell(s, i, false, cell)) own.push_back(cell);
      EXPECT_FALSE(uskGetFlowCell(s, i, true, cell));
      all.push_back(cell);
    }
    EXPECT_EQ(own, implicit ? (std::vector<i32>{1, 2}) : (std::vector<i32>{2}));
    EXPECT_EQ(all, implicit ? (std::vector<i32>{1, 2, 3}) : (std::vector<i32>{2, 3}));
    uskSetPhaseCellList(s, kUskPhaseFlow);
    EXPECT_EQ(uskGetPhaseCell(s, implicit ? 3 : 2, false, cell), true);
    EXPECT_EQ(cell, 3);
    uskSetPhaseFaceList(s, kUskPhaseFlow);
    std::vector<i32> fl;
    for (i32 i = 1; i <= s.PhaseFaces.size(); ++i) {
      fl.push_back(uskGetFCFace(s, i));
      EXPECT_EQ(fl.back(), uskGetFlowFace(s, i));
    }
    // Face 1 (cells 1, 2) is own, face 2 (2 and halo 3) a halo face.
    EXPECT_EQ(fl, implicit ? (std::vector<i32>{1, 2}) : (std::vector<i32>{2}));
  }
  EXPECT_EQ(s.lists.NoStructCells, 0);
  for (const int kind : {0, 7}) {
    uskSetPhaseCellList(s, kind);
    EXPECT_EQ(s.PhaseCells.size(), 0) << kind;
  }
}

}  // namespace
