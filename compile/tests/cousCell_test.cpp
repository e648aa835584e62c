// The flat grid of the octree in-process: cells, faces and nodes of refined boxes (counts, the
// direction of every face's normal, cyclic faces, the objects of faces toward and beside a
// cube, porous faces), of a hand-built store with one split base cell (faces from the finer
// side with the fine cell's corners, the corner order of boundary faces), the objects a face
// takes from its leaf and its neighbour, the trace of a cell of an unsettled medium, the node
// keys, the consistency tests on damaged copies, and the listing of the faces with the reports
// of the cut grid's face builder.
#include "compile/cousCELL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compile/coCutGrid.h"
#include "compile/cousREFI.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/usbuilt.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/usrays.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

using cbtest::Built;
using cbtest::flatten;
using cbtest::kNoCutFaces;
using cbtest::kNoCutPass;
using cbtest::refined;
using co::ARCell;
using co::CoPatchShape;
using co::CoPatchType;
using co::CousGrid;
using co::CousOctree;
using co::UNFace;
using Lines = std::vector<std::string>;

co::CoPatch cube(CoPatchType type, float x0 = 1, float size = 2) {
  co::CoPatch p = cbtest::uspatch("Cube", type, CoPatchShape::Cube, x0, 1, 1, size, 2, 2);
  p.Volume = 4 * size;
  if (type == CoPatchType::Struct) {
    p.MatS = 1;
    p.IsWallBS = true;  // the statement's default for Struct patches
  }
  if (type == CoPatchType::Porous) {
    p.MatF = 1;
    p.Model = 1;
  }
  return p;
}

int flowof(const CousGrid& g, std::int32_t c) {
  int F = 0, S = 0, P = 0;
  co::cousDecodeMedium(g.cell(c).PRPS, F, S, P);
  return F;
}

// The axis (0-2) of a face by its flags; the cell of a boundary face.
int axisof(std::uint16_t fl) {
  if ((fl & (co::kFaceInnerX | co::kFaceSideW | co::kFaceSideE)) != 0) return 0;
  if ((fl & (co::kFaceInnerY | co::kFaceSideS | co::kFaceSideN)) != 0) return 1;
  return 2;
}

// Every face: its normal along its axis, from Cell1 to Cell2 for an inner face (toward the flow
// cell for a flow/non-flow face), into the cell for a boundary face; its centre between the
// centres of its cells; FaceNodes 5 and 6 empty.
void checknormals(const CousGrid& g) {
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    const UNFace& u = g.face(f);
    ft::Vec3 centre{}, normal{};
    const float area = co::cousFaceCentre(g, f, false, centre, normal);
    EXPECT_GT(area, 0.0f);
    EXPECT_EQ(u.FaceNodes[4], 0);
    EXPECT_EQ(u.FaceNodes[5], 0);
    const int a = axisof(u.FaceFlags);
    float sign = 1;
    if ((u.FaceFlags & co::kFaceBoundary) != 0)
      sign = u.Cell2 > 0 ? 1.0f : -1.0f;
    else if ((u.FaceFlags & co::kFaceFlowSolid) != 0 && flowof(g, u.Cell2) == 0)
      sign = -1;
    ft::Vec3 want{0, 0, 0};
    want[static_cast<std::size_t>(a)] = sign;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(normal[k], want[k], 1e-6) << k;
    if ((u.FaceFlags & co::kFaceBoundary) != 0 || u.ObjFace <= -997) continue;
    ft::Vec3 c1{}, c2{};
    co::cousCellCentre(g, u.Cell1, c1);
    co::cousCellCentre(g, u.Cell2, c2);
    const std::size_t i = static_cast<std::size_t>(a);
    EXPECT_LT(c1[i], centre[i]);
    EXPECT_LT(centre[i], c2[i]);
  }
}

struct Counts {
  std::int32_t cells, faces, inner, fs, boundary, nodes;
  bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os) {
  *os << c.cells << " cells, " << c.faces << " faces (" << c.inner << " XYZ, " << c.fs << " FS, "
      << c.boundary << " BS), " << c.nodes << " nodes";
}

Counts counts(const CousGrid& g) {
  return {g.NoCells, g.NoFaces, g.NoIFaces + g.NoFSFaces, g.NoFSFaces, g.NoBFaces, g.NoNodes};
}

// The lines of the listing that report errors of the tests.
Lines errorlines(const Lines& lst) {
  Lines e;
  for (const std::string& l : lst)
    if (l.rfind("! No. Error", 0) == 0) e.push_back(l);
  return e;
}

TEST(CousFlatGrid, CountsAndNormalsOfRefinedBoxes) {
  const struct {
    const char* name;
    int MaxLevel;
    std::vector<co::CoPatch> patches;
    std::array<bool, 3> cyclic;
    Counts want;
  } cases[] = {
      {"box", 2, {}, {}, {64, 240, 144, 0, 96, 125}},
      {"cyclic_x", 2, {}, {true, false, false}, {64, 224, 160, 0, 64, 125}},
      {"struct_cube", 0, {cube(CoPatchType::Struct)}, {}, {64, 240, 144, 24, 96, 125}},
      {"block_cube", 0, {cube(CoPatchType::Block)}, {}, {56, 228, 108, 0, 120, 124}},
      {"porous_end", 0, {cube(CoPatchType::Porous, 0)}, {}, {64, 240, 144, 0, 96, 125}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Built b;
    refined(b, c.MaxLevel, c.patches, 1, c.cyclic);
    EXPECT_EQ(counts(b.grid), c.want);
    EXPECT_EQ(errorlines(b.listing()), Lines{});
    EXPECT_EQ(b.console.find("! No. Error"), std::string::npos);
    checknormals(b.grid);
  }
}

TEST(CousFlatGrid, CyclicFacesJoinTheLastColumnToTheFirst) {
  Built b;
  refined(b, 2, {}, 1, {true, false, false});
  std::int32_t cyclic = 0;
  for (const UNFace& u : b.grid.UNFaces) {
    if (u.ObjFace != -997) continue;
    ++cyclic;
    EXPECT_EQ(u.FaceFlags, co::kFaceInnerX);
    EXPECT_EQ(b.grid.cell(u.Cell1).IX, 13);  // base column 4 at MaxLevel 2
    EXPECT_EQ(b.grid.cell(u.Cell2).IX, 1);
  }
  EXPECT_EQ(cyclic, 16);
  // nothing but X faces are cyclic, and no boundary face is left along X
  for (const UNFace& u : b.grid.UNFaces) {
    EXPECT_TRUE(u.ObjFace == 0 || u.ObjFace == -997) << u.ObjFace;
    EXPECT_EQ(u.FaceFlags & (co::kFaceSideW | co::kFaceSideE), 0);
  }
}

// Of a refined box with a cube: the faces toward the cube (a neighbour without medium), and
// the other boundary faces (the domain's end, also of the cells beside the cube).
using FaceKinds = std::map<std::pair<std::int16_t, std::uint16_t>, int>;  // (object, flags)
struct CubeFaces {
  FaceKinds toward, outer;
};

CubeFaces cubefaces(const CousGrid& g) {
  CubeFaces r;
  for (const UNFace& u : g.UNFaces) {
    if ((u.FaceFlags & co::kFaceBoundary) == 0) continue;
    const std::int32_t c = u.Cell1 + u.Cell2;
    const co::UNCell& x = g.cell(c);
    // a face on the domain's end lies on line 1 or 5 of its axis
    const int a = axisof(u.FaceFlags);
    const std::int32_t i = a == 0 ? x.IX : a == 1 ? x.IY : x.IZ;
    const bool low = u.Cell2 == c;
    const bool end = low ? i == 1 : i == 4;
    const std::uint16_t sides = co::kFaceSideW | co::kFaceSideE | co::kFaceSideS | co::kFaceSideN |
                                co::kFaceSideL | co::kFaceSideH;
    ++(end ? r.outer : r.toward)[{u.ObjFace, static_cast<std::uint16_t>(u.FaceFlags & ~sides)}];
  }
  return r;
}

TEST(CousFlatGrid, FacesTowardABlockCubeCarryItAndTheDomainsEndDoesNot) {
  for (const CoPatchType type : {CoPatchType::Block, CoPatchType::BlockWall}) {
    SCOPED_TRACE(static_cast<int>(type));
    Built b;
    refined(b, 0, {cube(type)}, 1);
    const CubeFaces f = cubefaces(b.grid);
    const std::uint16_t flags =
        type == CoPatchType::BlockWall ? co::kFaceBoundary | co::kFaceWall : co::kFaceBoundary;
    EXPECT_EQ(f.toward, (FaceKinds{{{1, flags}, 24}}));
    EXPECT_EQ(f.outer, (FaceKinds{{{0, co::kFaceBoundary}, 96}}));
  }
}

TEST(CousFlatGrid, APorousBoxAtTheDomainsEndKeepsItsObjectOnlyTowardTheFlow) {
  Built b;
  refined(b, 0, {cube(CoPatchType::Porous, 0)}, 1);
  std::int32_t porous = 0;
  for (const UNFace& u : b.grid.UNFaces) {
    if ((u.FaceFlags & co::kFaceBoundary) != 0) {
      EXPECT_EQ(u.ObjFace, 0);
      continue;
    }
    if ((u.FaceFlags & co::kFacePorous) == 0) continue;
    ++porous;
    EXPECT_EQ(u.ObjFace, 1);
  }
  // the box [0, 2] x [1, 3]^2 meets the flow on its E side and its four long sides
  EXPECT_EQ(porous, 4 + 4 * 4);
}

TEST(CousFlatGrid, FacesBetweenFlowAndASolidCubeAreWallsCountedApart) {
  Built b;
  refined(b, 0, {cube(CoPatchType::Struct)}, 1);
  std::int32_t fs = 0;
  for (const UNFace& u : b.grid.UNFaces) {
    if ((u.FaceFlags & co::kFaceFlowSolid) == 0) continue;
    ++fs;
    const std::uint16_t axis = u.FaceFlags & (co::kFaceInnerX | co::kFaceInnerY | co::kFaceInnerZ);
    EXPECT_EQ(u.FaceFlags, co::kFaceFlowSolid | co::kFaceWall | axis);
    EXPECT_TRUE(axis == co::kFaceInnerX || axis == co::kFaceInnerY || axis == co::kFaceInnerZ);
    EXPECT_EQ(u.ObjFace, 1);
  }
  EXPECT_EQ(fs, 24);
}

// ---- a hand-built store ------------------------------------------------------------------------

// 2 x 2 x 2 base cells of medium 1, MaxLevel 1; base cells `split` split; the leaves numbered.
void store(Built& b, std::vector<std::int32_t> split) {
  b.keys.MaxLevel = 1;
  b.g = cbtest::unitgrid(2, 2, 2, 1);
  co::cousCreateCoarseCells(b.t, b.d, b.g, {}, 1);
  for (const std::int32_t c : split) co::cousAddChildren(b.t, b.d, b.g, c);
  co::cousForEachLeaf(b.t,
                      [&](std::int32_t c) { co::cousNumberLeaves(b.t, b.grid, kNoCutPass, c); });
}

TEST(CousFlatGrid, ASplitCellGetsItsFacesFromItsFineCells) {
  Built b;
  store(b, {1});
  flatten(b);
  EXPECT_EQ(counts(b.grid), (Counts{15, 66, 33, 0, 33, 46}));
  EXPECT_EQ(errorlines(b.listing()), Lines{});
  checknormals(b.grid);
  std::int32_t mixed = 0;
  for (const UNFace& u : b.grid.UNFaces) {
    const auto level = [&](std::int32_t c) { return c > 0 ? int{b.grid.cell(c).LEV} : -1; };
    // the face's corners are corners of its finer cell (Cell2 on a tie)
    const std::int32_t fine = level(u.Cell1) > level(u.Cell2) ? u.Cell1 : u.Cell2;
    const auto& nodes = b.grid.cell(fine).Nodes;
    for (std::size_t j = 0; j < 4; ++j)
      EXPECT_NE(std::find(nodes.begin(), nodes.begin() + 8, u.FaceNodes[j]), nodes.begin() + 8);
    if (u.Cell1 > 0 && u.Cell2 > 0 && level(u.Cell1) != level(u.Cell2)) ++mixed;
  }
  // three sides of the split cell, four fine faces each; no coarse face covers them
  EXPECT_EQ(mixed, 12);
}

TEST(CousFlatGrid, BoundaryFacesTakeTheirCellsCornersInwards) {
  Built b;
  store(b, {});
  flatten(b);
  // the corners of the boundary face on each side, by the cell's corner numbers
  const std::array<std::pair<std::uint16_t, std::array<int, 4>>, 6> sides{{
      {co::kFaceSideW, {1, 4, 8, 5}},
      {co::kFaceSideE, {6, 7, 3, 2}},
      {co::kFaceSideS, {1, 5, 6, 2}},
      {co::kFaceSideN, {3, 7, 8, 4}},
      {co::kFaceSideL, {1, 2, 3, 4}},
      {co::kFaceSideH, {8, 7, 6, 5}},
  }};
  std::int32_t seen = 0;
  for (const UNFace& u : b.grid.UNFaces) {
    if ((u.FaceFlags & co::kFaceBoundary) == 0) continue;
    for (const auto& [bit, corners] : sides) {
      if ((u.FaceFlags & bit) == 0) continue;
      ++seen;
      const auto& nodes = b.grid.cell(u.Cell1 + u.Cell2).Nodes;
      for (std::size_t j = 0; j < 4; ++j)
        EXPECT_EQ(u.FaceNodes[j], nodes[static_cast<std::size_t>(corners[j] - 1)]) << bit;
    }
  }
  EXPECT_EQ(seen, 24);
}

// The object and flags of the faces of leaf 1 (base cell (1, 1, 1)) of a 2 x 2 x 2 store: its
// W face on the domain's end and its E face toward base cell 3 (ix 2), after `prepare`.
template <class Prepare>
std::pair<UNFace, UNFace> leafonefaces(std::vector<co::CoPatch> patches, Prepare prepare) {
  Built b;
  store(b, {});
  b.c.p.table = std::move(patches);
  prepare(b.t);
  // numbers again: a leaf made empty has none
  b.grid.NoCells = 0;
  co::cousForEachLeaf(b.t,
                      [&](std::int32_t c) { co::cousNumberLeaves(b.t, b.grid, kNoCutPass, c); });
  flatten(b);
  UNFace w{}, e{};
  for (const UNFace& u : b.grid.UNFaces) {
    if (u.Cell2 == 1 && (u.FaceFlags & co::kFaceSideW) != 0) w = u;
    if (u.Cell1 == 1 && (u.FaceFlags & (co::kFaceSideE | co::kFaceInnerX)) != 0) e = u;
  }
  return {w, e};
}

TEST(CousFlatGrid, ObjectsOfFacesFromTheLeafAndItsNeighbour) {
  const auto patch = [](CoPatchType type, int axis) {
    co::CoPatch r = cbtest::uspatch("P", type, CoPatchShape::Plate, 0, 0, 0, 0, 1, 1, axis);
    r.IsWallBS = type == CoPatchType::Struct;  // as the statement sets it by default
    r.IsBSWallPatch = type == CoPatchType::BSWall;
    return r;
  };
  const std::vector<co::CoPatch> patches = {
      patch(CoPatchType::Struct, 0), patch(CoPatchType::Block, 0), patch(CoPatchType::BSWall, -1)};
  const std::uint16_t W = co::kFaceBoundary | co::kFaceSideW;
  const std::uint16_t E = co::kFaceBoundary | co::kFaceSideE;
  struct Want {
    std::int16_t wobj;
    std::uint16_t wflags;
    std::int16_t eobj;
    std::uint16_t eflags;
  };
  const struct {
    const char* name;
    std::function<void(CousOctree&)> prepare;
    Want want;
  } cases[] = {
      // inside its own object: the domain's end is the object's (IsWallBS makes it a wall)
      {"inside",
       [](CousOctree& t) { t.at(1).ObjCross = t.at(1).ObjVOL = 1; },
       {1, W | co::kFaceWall, 0, co::kFaceInnerX}},
      // beside another object: not on the domain's end
      {"beside", [](CousOctree& t) { t.at(1).ObjCross = 2; }, {0, W, 0, co::kFaceInnerX}},
      // toward a leaf without medium: the leaf's object, else the neighbour's
      {"toward_empty_own",
       [](CousOctree& t) {
         t.at(3).PRPS = 0;
         t.at(3).ObjCross = 2;
         t.at(1).ObjCross = 1;
       },
       {0, W, 1, E | co::kFaceWall}},
      {"toward_empty_neighbours",
       [](CousOctree& t) {
         t.at(3).PRPS = 0;
         t.at(3).ObjCross = 2;
       },
       {0, W, 2, E}},
      // a BS(Wall) plate facing W in a slot: the W face only
      {"plate",
       [](CousOctree& t) {
         t.at(1).ObjSlot = {0, 3, 0};
       },
       {3, W | co::kFaceWall, 0, co::kFaceInnerX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [w, e] = leafonefaces(patches, c.prepare);
    EXPECT_EQ(w.ObjFace, c.want.wobj);
    EXPECT_EQ(w.FaceFlags, c.want.wflags);
    EXPECT_EQ(e.ObjFace, c.want.eobj);
    EXPECT_EQ(e.FaceFlags, c.want.eflags);
  }
}

TEST(CousAddLeafCells, ACellOfAnUnsettledMediumIsTracedWithDbgUnCreate) {
  for (const bool dbg : {false, true}) {
    SCOPED_TRACE(dbg);
    Built b;
    b.keys.DbgUnCreate = dbg;
    store(b, {});
    b.t.at(6).PRPS = co::kPRPSOpen;  // base cell (ix 1, iy 2, iz 2): fine indices 1, 3, 3
    flatten(b);
    EXPECT_EQ(b.grid.cell(6).PRPS, co::kPRPSOpen);
    EXPECT_EQ(
        b.debuglog(),
        dbg ? Lines{" Error UN PRPS: IX,IY,IZ,LEV, PRPS =       1       3       3       0    -999"}
            : Lines{});
  }
}

// ---- node keys ----------------------------------------------------------------------------------

TEST(CoKeyOfVertex, CellsAroundANodeOrAnEdgeAgree) {
  const co::CousBaseGrid g = cbtest::unitgrid(4, 4, 4, 1);  // 8 fine cells per axis
  // the node at lattice lines (4, 5, 6): the eight cells around it
  std::set<std::int64_t> node;
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 2; ++dy)
      for (int dz = 0; dz < 2; ++dz)
        node.insert(
            co::coKeyOfVertex(g, 3 + dx, 4 + dy, 5 + dz, 2 - 2 * dx, 2 - 2 * dy, 2 - 2 * dz));
  ASSERT_EQ(node.size(), 1u);
  // half-step lattice: (2 x 3, 2 x 4, 2 x 5) with strides 17 and 17 x 17
  EXPECT_EQ(*node.begin(), 1 + 6 + 8 * 17 + 10 * 289);
  // the midpoint of the Z edge at lines (4, 5): the four cells around it, offset 1 along Z
  std::set<std::int64_t> edge;
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 2; ++dy)
      edge.insert(co::coKeyOfVertex(g, 3 + dx, 4 + dy, 2, 2 - 2 * dx, 2 - 2 * dy, 1));
  ASSERT_EQ(edge.size(), 1u);
  EXPECT_EQ(*edge.begin(), 1 + 6 + 8 * 17 + 3 * 289);
}

TEST(CoHexCellNodes, AHexahedronOfItsCornerKeys) {
  const co::CousBaseGrid g = cbtest::unitgrid(4, 4, 4, 1);
  CousGrid grid;
  grid.UNCells.resize(2);
  grid.NoCells = 2;
  // a base cell (2 fine steps) and the fine cell beside it along +X
  grid.cell(1).IX = grid.cell(1).IY = grid.cell(1).IZ = 1;
  grid.cell(2).IX = 3;
  grid.cell(2).IY = grid.cell(2).IZ = 1;
  grid.cell(2).LEV = 1;
  co::coHexCellNodes(grid, g, 1);
  co::coHexCellNodes(grid, g, 2);
  EXPECT_EQ(grid.CellListSize, 18);
  EXPECT_EQ(grid.NoCellNodeEntries, 16);
  const co::UNCell& a = grid.cell(1);
  EXPECT_EQ(a.CellKind, co::CoCellKind::Hexa);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(ft::cutcodeget(a.CutCode, k), k);
  EXPECT_EQ(ft::cutcodeget(a.CutCode, 9), 0);
  EXPECT_EQ(a.Nodes[8], 0);
  EXPECT_EQ(a.Nodes[0], co::coKeyOfVertex(g, 1, 1, 1, 0, 0, 0));
  EXPECT_EQ(a.Nodes[6], co::coKeyOfVertex(g, 3, 3, 3, 0, 0, 0));  // corner 7 of the coarse cell
  // the fine cell's corner 1 is the coarse cell's corner 2
  EXPECT_EQ(grid.cell(2).Nodes[0], a.Nodes[1]);
  EXPECT_EQ(grid.cell(2).Nodes[1], co::coKeyOfVertex(g, 3, 1, 1, 2, 0, 0));
}

// ---- consistency tests on damaged copies
// ----------------------------------------------------------

// The refined 4^3 box at MaxLevel 0, its faces built and the octree kept for the tests.
void boxfaces(Built& b) {
  b.keys.MaxLevel = 0;
  b.g = cbtest::unitgrid(4, 4, 4, 0);
  cbtest::cast(b.c, b.d, b.keys, b.g, "", 1);
  testing::internal::CaptureStdout();
  co::cousRefineCells(b.d, b.keys, b.g, {}, false, {}, b.c.p, b.c.r, b.t, b.grid, b.w, kNoCutPass);
  co::cousCreateUNCells(b.d, b.keys, b.g, b.t, b.grid, kNoCutFaces);
  co::cousCreateUNFaces(b.d, b.keys, b.g, b.c.p, b.t, b.grid, b.cc, kNoCutFaces);
  testing::internal::GetCapturedStdout();
}

// The listing lines of the tests from their first stage line on, times cut off.
Lines testlines(Built& b) {
  testing::internal::CaptureStdout();
  co::cousTestCellsFaces(b.d, b.keys, b.g, b.t, b.grid);
  b.console = testing::internal::GetCapturedStdout();
  Lines lst = b.listing();
  auto at = std::find(lst.begin(), lst.end(), "C92 Test Cells #1 ...");
  Lines out(at, lst.end());
  for (std::string& l : out)
    if (const std::size_t t = l.find(", time="); t != std::string::npos) l.resize(t);
  return out;
}

TEST(CousTestCellsFaces, ABoundaryFaceWithTwoCells) {
  Built b;
  boxfaces(b);
  for (UNFace& u : b.grid.UNFaces)
    if ((u.FaceFlags & co::kFaceBoundary) != 0) {
      u.Cell1 = u.Cell2 = 7;
      break;
    }
  EXPECT_EQ(testlines(b),
            (Lines{"C92 Test Cells #1 ...", "C93 Test Cells #1", "", " ", "C92 Test Faces #1 ...",
                   "! No. Error Pos/Neg Cells of Faces=1", "C93 Test Faces #1", ""}));
  EXPECT_NE(b.console.find("\n! No. Error Pos/Neg Cells of Faces=1\n"), std::string::npos);
}

TEST(CousTestCellsFaces, AnInnerFaceWithoutItsSecondCell) {
  Built b;
  boxfaces(b);
  for (UNFace& u : b.grid.UNFaces)
    if ((u.FaceFlags & co::kFaceBoundary) == 0) {
      u.Cell2 = 0;
      break;
    }
  const Lines l = testlines(b);
  EXPECT_NE(std::find(l.begin(), l.end(), "! No. Error Pos/Neg Cells of Faces=1"), l.end());
}

TEST(CousTestCellsFaces, AClearedQuarterMarkIsReportedWithTheCells) {
  for (const bool dbg : {false, true}) {
    SCOPED_TRACE(dbg);
    Built b;
    b.keys.DbgTestCell = dbg;
    boxfaces(b);
    // base cell 6 (ix 2, iy 2, iz 1) loses the mark of its N face toward cell 7
    ARCell& c = b.t.at(6);
    c.FaceID &= ~(1 << (4 * (co::kFaceN - 1) + 1));
    EXPECT_EQ(
        testlines(b),
        (Lines{"C92 Test Cells #1 ...", "! No. Error Test Internal Faces of Cells=1",
               "C93 Test Cells #1", "", " ", "C92 Test Faces #1 ...", "C93 Test Faces #1", ""}));
    const Lines log = b.debuglog();
    if (!dbg) {
      EXPECT_EQ(log, Lines{});
      continue;
    }
    EXPECT_EQ(log, (Lines{"", " ======= Error of Test Cell #1  ==============",
                          "  ---- Cur CELL ----", " Face of cur cell =  4",
                          " PRPS cur cell =     1", " IX,IY,IZ,LEV =    2    2    1    0",
                          " FACEID(1:4) =          0          0          0          0", "",
                          "  ---- NB CELL ----", " OPP Face of NB cell =  3",
                          " PRPS of NB cell =     1", " IX,IY,IZ,LEV =    2    3    1    0",
                          " OPP FACEID(1:4) =          1          0          0          0"}));
  }
}

TEST(CousTestCellsFaces, TwoMarksOnAnOuterFaceAreAnExternalError) {
  Built b;
  boxfaces(b);
  co::cousSetSubFaceBit(b.t.at(1).FaceID, co::kFaceW, 2);
  const Lines l = testlines(b);
  EXPECT_EQ(l.at(1), "! No. Error Test External Faces of Cells=1");
}

TEST(CousCreateUNFaces, ReportsOfTheCutGridsFaceBuilder) {
  Built b;
  store(b, {});
  b.keys.IsCUTCELL = true;
  const co::CousCutFaces fake{.coCountCutCellFaces = [](std::int32_t) {},
                              .coMakeCutCellFaces = [&b](std::int32_t) { b.cc.NoCutSideFaces = 7; },
                              .ConvertFaceVertex =
                                  [&b] {
                                    b.cc.NoSideMismatch = 3;
                                    b.cc.NoBadFaceVertex = 2;
                                    b.cc.BadFaceVertex = {{12, 4, 0, {1, 2, 3}, {0, 0, 0}},
                                                          {15, 5, 2, {2, 2, 1}, {2, 1, 1}}};
                                  },
                              .coCutCellNodes = [](std::int32_t, std::int32_t, int) {}};
  testing::internal::CaptureStdout();
  bool stopped = false;
  try {
    co::cousCreateUNFaces(b.d, b.keys, b.g, b.c.p, b.t, b.grid, b.cc, fake);
  } catch (const ft::StopError&) {
    stopped = true;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(stopped);
  EXPECT_NE(out.find("\n!!! WARNING: NoErrorCutFaces(CReateUsualCutFace)=3\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find(": C148"), std::string::npos) << out;
  const Lines lst = b.listing();
  const auto at = std::find(lst.begin(), lst.end(), "  5. No. Cut Faces......................= 7");
  ASSERT_LE(10, lst.end() - at) << ::testing::PrintToString(lst);
  EXPECT_EQ(Lines(at + 1, at + 10),
            (Lines{"!!! WARNING: NoErrorCutFaces(CReateUsualCutFace)=3", "",
                   ":-( Internal ERROR of ConvertFaceVertex. NoErrorCutFaces=         2",
                   " ====== iFACE=         12 ======", "   iPOS=          4 (     1     2     3)",
                   "   iNEG=          0 (     0     0     0)",
                   " ====== iFACE=         15 ======", "   iPOS=          5 (     2     2     1)",
                   "   iNEG=          2 (     2     1     1)"}));
}

// ---- listing ------------------------------------------------------------------------------------

TEST(CousCreateUNFaces, ListsTheCountsAndTheNodes) {
  Built b;
  store(b, {1});
  flatten(b);
  const Lines lst = b.listing();
  const auto block = [&](const std::string& start, std::size_t n) {
    const auto at = std::find(lst.begin(), lst.end(), start);
    if (static_cast<std::size_t>(lst.end() - at) < n) return Lines{};
    Lines out(at, at + static_cast<std::ptrdiff_t>(n));
    for (std::string& l : out)
      if (const std::size_t t = l.find(", time="); t != std::string::npos) l.resize(t);
    return out;
  };
  EXPECT_EQ(block("C92 C183 UNCells ...", 2), (Lines{"C92 C183 UNCells ...", "C93 C183 UNCells"}));
  EXPECT_EQ(block("C92 C183 UNFaces ...", 9),
            (Lines{"C92 C183 UNFaces ...", "C93 C183 UNFaces", "", " ",
                   "   -------------------(C186)-------------------",
                   "  1.NoFaceALL...........................= 66",
                   "  2.NoFaceXYZ...........................= 33",
                   "  3.NoFaceFS............................= 0",
                   "  4.NoFaceBS............................= 33"}));
  EXPECT_EQ(block("C92 C183 UNNodes ...", 6),
            (Lines{"C92 C183 UNNodes ...", " ", "   -------------------(C186)-------------------",
                   "  1.NoNodes.............................= 46", "", "C93 C183 UNNodes"}));
}

}  // namespace
