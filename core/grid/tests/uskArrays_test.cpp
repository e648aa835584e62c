// The arrays of the unstructured grid: which groups uskAllocGrid makes for a serial run and for
// the processes of a parallel one, over which bounds, and their release by uskFreeGrid.
#include "core/grid/uskArrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/grid/uskSubDom.h"
#include "core/testing/hctest.h"
#include "ftools/testing/allocount.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using Names = std::vector<std::string>;

// A grid of 10 cells, 12 inner and 20 boundary faces, 30 nodes on 2 x 3 x 4 columns; a
// parallel run cuts it into cells 1..4 (process 0, whose 7 halo cells reach past cell 10) and
// 5..10.
struct Part {
  // The cases fill these by position in this order, so {true, false, true, 4} is process 1 of a
  // parallel VOF run with TypeMesh 4. A serial part keeps root true, because a serial run
  // allocates as the root does.
  bool parallel = false, root = true, vof = false;
  i32 TypeMesh = 3;
};

// Fills in only the counts and ranges of the grid. No array is made here, so each test can still
// change a count before it calls uskAllocGrid.
UskGridService made(const Part& p) {
  UskGridService s;
  UskGrid& g = s.grid;
  g.NoCells = 10;
  g.NoFaceXYZ = 12;
  g.NoFaceBS = 20;
  g.NoNodes = 30;
  g.NFX = 2;
  g.NFY = 3;
  g.NFZ = 4;
  g.TypeMesh = p.TypeMesh;
  g.usIsVOF = p.vof;
  if (p.parallel) {
    // The expected bounds below follow from these records: process 0 has 4 cells from 1, 3 inner
    // and 8 boundary faces, process 1 has 6 cells from 5, 7 inner and 12 boundary faces, and both
    // have 7 halo cells and one neighbour.
    uskSetSubDomRanges(g, p.root ? UskSubDomInfo{4, 1, 4, 3, 8, 7, 7, 1}
                                 : UskSubDomInfo{6, 5, 10, 7, 12, 7, 7, 1});
  } else {
    // The ranges are taken from the counts, so this has to come after them, and again after a
    // later change of a count.
    uskSetSerialRanges(g);
  }
  return s;
}

// The groups that start the list in every case, in the order they are made; the registry is
// compared as an ordered list, so a changed order fails too.
const Names kHead = {"usXF..", "CELLS",  "FaceXYZ",   "FaceBS",
                     "usMatF", "usMatS", "usModelFS", "clFlags"};

Names head(Names tail) {
  Names n = kHead;
  n.insert(n.end(), tail.begin(), tail.end());
  return n;
}

// CELL_NODES stands twice for process 0 under VOF: the first is the process's own list
// cell_nodes_sd, which process 1 gets as well, the second the list of the whole grid, which only
// the root holds.
TEST(UskAllocGrid, GroupsOfEachProcess) {
  const struct {
    const char* name;
    Part part;
    Names groups;
  } cases[] = {
      {"serial", {}, head({"usR4Buf", "NODES", "CELL_NODES", "rDen_Nodes"})},
      {"process 0",
       {true, true},
       head({"usR4Buf", "NODES", "CELL_CENTRE/Volume", "CELL_NODES", "rDen_Nodes", "HaloFaces",
             "MyFaceXYZ_ID"})},
      {"process 1", {true, false}, head({"usR4Buf", "HaloFaces", "MyFaceXYZ_ID"})},
      {"process 0, VOF",
       {true, true, true},
       head({"CELL_NODES", "usR4Buf", "NODES", "CELL_CENTRE/Volume", "CELL_NODES", "rDen_Nodes",
             "HaloFaces", "MyFaceXYZ_ID"})},
      {"process 1, VOF",
       {true, false, true},
       head({"CELL_NODES", "usR4Buf", "NODES", "HaloFaces", "MyFaceXYZ_ID"})},
      {"serial, VOF", {false, true, true}, head({"usR4Buf", "NODES", "CELL_NODES", "rDen_Nodes"})},
      {"serial, cylindrical",
       {false, true, false, 4},
       head({"usR4Buf", "NODES", "CELL_NODES", "rDen_Nodes", "usAREA_ZR_2D"})},
  };
  for (const auto& k : cases) {
    UskGridService s = made(k.part);
    // An empty string means success; otherwise the result is the name of the group that could not
    // be made.
    EXPECT_EQ(uskAllocGrid(s, k.part.parallel, k.part.root), "") << k.name;
    EXPECT_EQ(s.reg.names, k.groups) << k.name;
    const UskGrid& g = s.grid;
    // A process other than the root needs the nodes only under VOF.
    EXPECT_EQ(g.nodes.allocated(), k.part.root || k.part.vof) << k.name;
    EXPECT_EQ(g.cell_nodes_sd.allocated(), k.part.parallel && k.part.vof) << k.name;
    // A serial run has root set too but gets no cell_centre, so both conditions count.
    EXPECT_EQ(g.cell_centre.allocated(), k.part.parallel && k.part.root) << k.name;
    EXPECT_EQ(g.usAREA_ZR_2D.allocated(), k.part.TypeMesh == 4) << k.name;
  }
}

TEST(UskAllocGrid, BoundsOfTheArrays) {
  struct Bounds {
    i32 lo, hi;
    bool operator==(const Bounds&) const = default;
  };
  // Generic because the arrays differ in element type; lo and hi are compared together, so a
  // failure concerns the whole range.
  const auto of = [](const auto& a) { return Bounds{a.lo(), a.hi()}; };
  // Serial: the whole grid.
  UskGridService s = made({});
  ASSERT_EQ(uskAllocGrid(s, false, true), "");
  const UskGrid& g = s.grid;
  EXPECT_EQ(of(g.cells), (Bounds{1, 10}));
  EXPECT_EQ(of(g.facexyz), (Bounds{1, 12}));
  EXPECT_EQ(of(g.facebs), (Bounds{1, 21}));  // a spare record
  EXPECT_EQ(of(g.usz), (Bounds{1, 4}));
  // 12 is the number of inner faces, which is larger than the 10 cells.
  EXPECT_EQ(of(g.usr4buf), (Bounds{1, 12}));
  EXPECT_EQ(of(g.usgradbuf), (Bounds{1, 10}));
  EXPECT_EQ(of(g.den_nodes), (Bounds{1, 30}));
  // The node lists of the boundary faces have no spare record, unlike facebs with its 21.
  EXPECT_EQ(of(g.face_bs_nodes), (Bounds{1, 20}));

  // Process 0 of the parallel run: its halo (cells 5..11) reaches past cell 10.
  UskGridService p0 = made({true, true});
  ASSERT_EQ(uskAllocGrid(p0, true, true), "");
  const UskGrid& a = p0.grid;
  // 4 own cells and 7 halo cells end at 11.
  EXPECT_EQ(of(a.cells), (Bounds{1, 11}));
  EXPECT_EQ(of(a.usgradbuf), (Bounds{1, 11}));
  EXPECT_EQ(of(a.usr4buf), (Bounds{1, 12}));
  // The root's centres and volumes cover the whole grid, not its own cells 1..4 and their halo.
  EXPECT_EQ(of(a.cell_centre), (Bounds{1, 10}));
  EXPECT_EQ(of(a.cell_volume), (Bounds{1, 10}));
  // The halo faces are numbered on from the 3 own inner faces: 3 + 1 = 4 to 3 + 7 = 10.
  EXPECT_EQ(of(a.HaloFaces), (Bounds{4, 10}));
  EXPECT_EQ(of(a.facebs), (Bounds{1, 9}));
  // Eight rows (7 halo cells and a spare) in two columns (one neighbour and a spare).
  EXPECT_EQ(a.ussendbufr.size(), 16);
  EXPECT_EQ(a.usrecvbufi.size(), 16);
  EXPECT_EQ(a.ussendbufr8.size(), 16 * kUskR8BufValues);
  EXPECT_EQ(a.usrequests.size(), 2);

  // Process 1: its own cells only in the staging buffers.
  UskGridService p1 = made({true, false, true});
  ASSERT_EQ(uskAllocGrid(p1, true, false), "");
  const UskGrid& b = p1.grid;
  // Cells keep their whole-grid numbers, so the range starts at 5, and the 7 halo cells follow the
  // last own cell: 10 + 7 = 17.
  EXPECT_EQ(of(b.cells), (Bounds{5, 17}));
  EXPECT_EQ(of(b.usr4buf), (Bounds{5, 10}));
  EXPECT_EQ(of(b.usgradbuf), (Bounds{5, 17}));
  EXPECT_EQ(of(b.nodes), (Bounds{1, 30}));
  // 7 inner faces, 7 halo faces and a spare give 15; the boundary faces below give 12 + 1 = 13.
  EXPECT_EQ(of(b.face_xyz_nodes_sd), (Bounds{1, 15}));
  EXPECT_EQ(of(b.face_bs_nodes_sd), (Bounds{1, 13}));

  // No boundary face: the spare record alone.
  UskGridService none = made({});
  // made() has already set the ranges for 20 boundary faces, so they are set again for the new
  // count.
  none.grid.NoFaceBS = 0;
  uskSetSerialRanges(none.grid);
  ASSERT_EQ(uskAllocGrid(none, false, true), "");
  EXPECT_EQ(of(none.grid.facebs), (Bounds{1, 1}));
}

// Every array of the parts the release knows, by its allocation.
bool anyAllocated(const UskGrid& g) {
  // One array often stands for its group, as usxf does for usxl, so an array that is not listed
  // here can stay allocated without these tests noticing.
  return g.usxf.allocated() || g.usz.allocated() || g.cells.allocated() || g.facexyz.allocated() ||
         g.facebs.allocated() || g.clflags.allocated() || g.usmodelfs.allocated() ||
         g.usr4buf.allocated() || g.usgradbuf.allocated() || g.nodes.allocated() ||
         g.phi_nodes.allocated() || g.rden_nodes.allocated() || g.cell_nodes.allocated() ||
         g.cell_bites.allocated() || g.den_nodes.allocated() || g.face_xyz_nodes.allocated() ||
         g.cell_nodes_sd.allocated() || g.face_xyz_nodes_sd.allocated() ||
         g.cell_centre.allocated() || g.usAREA_ZR_2D.allocated() || g.ussubdominfo.allocated() ||
         g.usidsubnb.allocated() || g.HaloFaces.allocated() || g.usrecvbufi.allocated() ||
         g.ussendbufr8.allocated() || g.usrequests.allocated() || g.MyFaceXYZ_ID.allocated();
}

TEST(UskFreeGrid, ReleasesEveryArrayOnce) {
  for (const Part& p : {Part{}, Part{true, true, true}, Part{true, false, true, 4}}) {
    UskGridService s = made(p);
    if (p.parallel) {
      // ussubdominfo is not made by uskAllocGrid, yet the parallel release expects it and frees it
      // with the rest.
      ASSERT_TRUE(uskAllocSubDomInfo(s, 2));
    }
    ASSERT_EQ(uskAllocGrid(s, p.parallel, p.root), "");
    EXPECT_EQ(uskFreeGrid(s, p.parallel, p.root), "");
    EXPECT_FALSE(anyAllocated(s.grid));
    EXPECT_TRUE(s.reg.names.empty());
    // The first release emptied the registry, so arrays that are already gone do not count as
    // missing.
    EXPECT_EQ(uskFreeGrid(s, p.parallel, p.root), "") << "a second release";
  }
  UskGridService never = made({});
  EXPECT_EQ(uskFreeGrid(never, false, true), "") << "never allocated";
}

// The registry still names the group while one of its arrays is gone; the release reports the
// first such array by name.
TEST(UskFreeGrid, AnArrayMissingFromItsGroupStops) {
  const struct {
    const char* name;
    Part part;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*drop)(UskGrid&);
  } cases[] = {
      {"usxl", {}, [](UskGrid& g) { g.usxl.release(); }},
      {"cells", {}, [](UskGrid& g) { g.cells.release(); }},
      {"cell_bites", {}, [](UskGrid& g) { g.cell_bites.release(); }},
      {"face_bs_nodes_sd", {true, false, true}, [](UskGrid& g) { g.face_bs_nodes_sd.release(); }},
      {"ussubdominfo", {true, false}, [](UskGrid& g) { g.ussubdominfo.release(); }},
      {"usrecvbufi", {true, true}, [](UskGrid& g) { g.usrecvbufi.release(); }},
  };
  for (const auto& k : cases) {
    UskGridService s = made(k.part);
    if (k.part.parallel) {
      ASSERT_TRUE(uskAllocSubDomInfo(s, 2));
    }
    ASSERT_EQ(uskAllocGrid(s, k.part.parallel, k.part.root), "");
    k.drop(s.grid);
    // The case's name is the expected result here, not just a label, so it must match the array's
    // name exactly.
    EXPECT_EQ(uskFreeGrid(s, k.part.parallel, k.part.root), k.name);
  }
  // The context's release stops through the error path.
  HcContext c;
  hctest::setup(c);
  c.ugrid = made({});
  ASSERT_EQ(uskAllocGrid(c.ugrid, false, true), "");
  c.ugrid.grid.cells.release();
  // The overload on the context returns no name; it ends the run, which hctest::run catches so
  // that the code and the error texts can be checked.
  const hctest::Ended e = hctest::run([&] { uskFreeGrid(c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(c.err.ErrorText[1], "Attempt to DEALLOCATE unallocated 'cells'");
}

// A group that cannot be made: the later groups are not made, and the release afterwards takes
// what was made without finding anything missing.
TEST(UskAllocGrid, AFailedGroupEndsTheAllocation) {
  UskGridService s = made({});
  // The failure is chosen by size in bytes, here 1234 * 12 = 14808, so the count is an odd one
  // that no earlier group asks for.
  s.grid.NoNodes = 1234;  // "NODES" asks for 1234 nodes of 12 bytes
  {
    const kvtest::AllocFail fail(1234 * sizeof(UskVec3));
    EXPECT_EQ(uskAllocGrid(s, false, true), "NODES");
    // Shows that the failure was really triggered and the result does not come from another cause.
    EXPECT_TRUE(fail.failed());
  }
  // The failed group itself is not registered, which is why the release below does not look for
  // its arrays.
  EXPECT_EQ(s.reg.names, head({"usR4Buf"}));
  EXPECT_FALSE(s.grid.cell_nodes.allocated());
  EXPECT_EQ(uskFreeGrid(s, false, true), "");
  EXPECT_FALSE(anyAllocated(s.grid));

  HcContext c;
  hctest::setup(c);
  c.ugrid = made({});
  c.ugrid.grid.NoNodes = 1234;
  const kvtest::AllocFail fail(1234 * sizeof(UskVec3));
  // The same failure through the context: the run ends with code 777 and the group's name goes
  // into the error text instead of being returned.
  const hctest::Ended e = hctest::run([&] { uskAllocGrid(c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(c.err.ErrorText[1], "C20");
  EXPECT_EQ(c.err.ErrorText[2], "NODES");
}

}  // namespace
