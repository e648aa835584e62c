// The layer nodes, cells and faces of the cut boundary layers in-process (test catalogue:
// message N reads "C<N>"), on the grid stores of real compiles stopped before or after the
// layers are built: a slab along the x = 0 wall, an L-shaped step in a corner, a square inside
// the domain, a pipe of radius 1 with its wall; one level, three levels, three cyclic levels.
// Some stores are edited by hand before the layers are built, to reach the rules no K-file
// reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compile/tests/cblcompiled.h"

namespace {

using cbltest::compile;
using cbltest::compileaxes;
using cbltest::Compiled;
using cbltest::Lines;
using cbltest::sqpatch;
using cbltest::StopAt;
using co::CoCBLEdgeZ;
using co::CoCBLPatch;
using co::CousGrid;
using co::UNFace;

const std::string kDomain = "Box = Domain(10, Water)\n";

// Stage 2 of the layers on the store of a compile stopped before it: "" when it builds, else
// the finding it stops with.
std::string build(Compiled& r) {
  bool built = false;
  const Lines out = cbltest::stopped([&] {
    co::CoCBLWork w = r.work();
    co::coCutBoundLayers(w, 2);
    built = true;
  });
  return built || out.empty() ? "" : out.back();
}

// A compile stopped before the layers: the store they are built on.
void before(Compiled& r, const std::string& patches, const std::string& spedata, int nfz = 1,
            const std::string& main = "") {
  compile(r, kDomain + patches, spedata, nfz, main, "", StopAt::BeforeLayers);
  ASSERT_EQ(r.code, cbltest::kStopped);
  ASSERT_EQ(r.found, Lines{});
}

const ft::Vec3& node(const Compiled& r, std::int32_t n) {
  return r.grid().node(n);
}

// ---- the layer nodes ------------------------------------------------------------------------

TEST(CoCBLNodes, SlabAlongTheWallGrowsAwayFromItsFaces) {
  // A Block slab x 0..0.6 over the whole height, moved out by 0.1, takes column 1: its patch
  // is the 5 west faces of column 2 (normal (1, 0, 0)) on every level, an open chain whose two
  // end edges lie on the walls y = 0 and y = 5. Two equal layers of 0.05.
  for (const int nfz : {1, 3}) {
    SCOPED_TRACE(nfz);
    Compiled r;
    before(r, sqpatch(0, 0, 0.6, 5, nfz), cbltest::sqlayers("0.1", 2), nfz);
    ASSERT_EQ(build(r), "");
    const CoCBLPatch& p = r.cbl();
    ASSERT_EQ(p.NoFacesOneZ, 5);
    for (std::int32_t lev = 1; lev <= nfz; ++lev)
      for (std::int32_t k = 1; k <= 6; ++k) {
        const CoCBLEdgeZ& e = p.CBLedgeZ(k, lev);
        const ft::Vec3& lo = node(r, e.iNodeLow);
        const ft::Vec3& hi = node(r, e.iNodeHigh);
        ASSERT_EQ(lo[0], 1.0f);
        const bool end = lo[1] == 0.0f || lo[1] == 5.0f;
        EXPECT_EQ(end, e.iFaceNEG < 0 || e.iFacePOS < 0) << lo[1];
        for (std::size_t i = 0; i < 2; ++i) {
          const float s = 0.05f * static_cast<float>(i + 1);
          for (const auto& [n, from] : {std::pair{e.VB[i], lo}, std::pair{e.VB_new[i], hi}}) {
            const ft::Vec3& q = node(r, n);
            EXPECT_NEAR(q[0], from[0] - s, 1e-6) << lo[1];
            EXPECT_NEAR(q[1], from[1], 1e-6) << lo[1];  // the end edges keep their y
            EXPECT_EQ(q[2], from[2]);
          }
        }
      }
  }
}

TEST(CoCBLNodes, ConvexCornerOfAStepMovesAlongTheBisector) {
  // The step x 0..2.6, y 0..1.6, moved out by 0.1, takes columns 1-3 of rows 1-2: its corner
  // edge (3, 2) is shared by the face below cell (3, 3) and the face west of cell (4, 2).
  Compiled r;
  before(r, sqpatch(0, 0, 2.6, 1.6), cbltest::sqlayers("0.1", 2));
  ASSERT_EQ(build(r), "");
  const CoCBLPatch& p = r.cbl();
  int corners = 0;
  for (std::int32_t k = 1; k <= p.NoCBLedgeZ[0]; ++k) {
    const CoCBLEdgeZ& e = p.CBLedgeZ(k, 1);
    const ft::Vec3& lo = node(r, e.iNodeLow);
    if (lo[0] != 3.0f || lo[1] != 2.0f) continue;
    ++corners;
    for (std::size_t i = 0; i < 2; ++i) {
      const ft::Vec3& q = node(r, e.VB[i]);
      const float s = 0.1f * static_cast<float>(i + 1) / 2;
      EXPECT_NEAR(std::hypot(q[0] - lo[0], q[1] - lo[1]), 2 * s / std::sqrt(2.0f), 1e-6);
      EXPECT_NEAR(q[0], 3 - s, 1e-6);
      EXPECT_NEAR(q[1], 2 - s, 1e-6);
    }
  }
  EXPECT_EQ(corners, 1);
}

// ---- counts, columns, levels ----------------------------------------------------------------

// The boundary faces of object `object`.
int boundaryfaces(const CousGrid& g, std::int32_t object) {
  int n = 0;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    n += u.ObjFace == object && (u.Cell1 == 0 || u.Cell2 == 0);
  }
  return n;
}

TEST(CoCBLCells, CountsColumnsAndLevels) {
  const struct Case {
    const char* name;
    std::string patch;
    int nfz;
    bool cyclic;
    std::int32_t edges;  // vertical edges of a level
  } cases[] = {
      {"slab, one level", sqpatch(0, 0, 6, 1.3), 1, false, 7},
      {"square, three levels", sqpatch(2.4, 1.4, 1.2, 1.2, 3), 3, false, 8},
      {"step, three cyclic levels", sqpatch(0, 0, 2.6, 1.3, 3), 3, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Compiled r;
    before(r, c.patch, cbltest::sqlayers("0.3", 3), c.nfz, c.cyclic ? "IsCycleBCZ = T\n" : "");
    const CousGrid old = r.grid();
    ASSERT_EQ(build(r), "");
    const CousGrid& g = r.grid();
    const CoCBLPatch& p = r.cbl();
    const std::int32_t L = p.NoLayerCells, iPatch = p.iPatch;
    ASSERT_EQ(L, 3);
    EXPECT_EQ(g.NoCells - old.NoCells, L * p.NoPFaces);
    EXPECT_EQ(g.NoNodes - old.NoNodes, L * c.edges * (c.nfz + 1));
    EXPECT_EQ(g.UNCells.size(), static_cast<std::size_t>(g.NoCells));
    EXPECT_EQ(g.UNNodes.size(), static_cast<std::size_t>(g.NoNodes));
    EXPECT_EQ(g.FlagCells, std::vector<std::uint16_t>(static_cast<std::size_t>(g.NoCells), 0));
    EXPECT_EQ(g.CellListSize - old.CellListSize, 9 * L * p.NoPFaces);
    // the patch keeps its boundary faces; the totals are the counts of the faces by kind
    EXPECT_EQ(boundaryfaces(g, iPatch), boundaryfaces(old, iPatch));
    int inner = 0, bound = 0, fs = 0;
    for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
      const UNFace& u = g.face(f);
      if (u.Cell1 == 0 || u.Cell2 == 0)
        ++bound;
      else if ((u.FaceFlags & co::kFaceFlowSolid) != 0)
        ++fs;
      else
        ++inner;
    }
    EXPECT_EQ(g.NoFaces, static_cast<std::int32_t>(g.UNFaces.size()));
    EXPECT_EQ(inner, g.NoIFaces);
    EXPECT_EQ(bound, g.NoBFaces);
    EXPECT_EQ(fs, g.NoFSFaces);
    // the horizontal layer faces: none on one level; on three levels one per position, layer
    // and interface, the bottom and the top on the boundary unless Z is cyclic
    std::int32_t zfaces = 0, zbound = 0;
    for (std::int32_t f = old.NoFaces + 1; f <= g.NoFaces; ++f) {
      const UNFace& u = g.face(f);
      const ft::Vec3& a = node(r, static_cast<std::int32_t>(u.FaceNodes[0]));
      const ft::Vec3& b = node(r, static_cast<std::int32_t>(u.FaceNodes[1]));
      const ft::Vec3& e = node(r, static_cast<std::int32_t>(u.FaceNodes[2]));
      if (a[2] != b[2] || b[2] != e[2]) continue;
      ++zfaces;
      zbound += u.Cell1 == 0 || u.Cell2 == 0;
      EXPECT_NE(u.FaceFlags & (co::kFaceSideL | co::kFaceSideH | co::kFaceInnerZ), 0);
    }
    const std::int32_t levels = c.nfz == 1 ? 0 : c.cyclic ? c.nfz : c.nfz + 1;
    EXPECT_EQ(zfaces, L * p.NoFacesOneZ * levels);
    EXPECT_EQ(zbound, c.nfz == 1 || c.cyclic ? 0 : 2 * L * p.NoFacesOneZ);
    // columns: the cells of one position and layer share CBLLayer on every level; the columns
    // are 1 .. positions x layers
    std::set<std::int32_t> columns;
    for (std::int32_t k = 1; k <= p.NoFacesOneZ; ++k)
      for (std::int32_t m = 1; m <= L; ++m) {
        const auto at = [&](std::int32_t iz) {
          return g.cell(p.pface(p.PFaceByZID(k, iz)).iNewCell[static_cast<std::size_t>(m - 1)]);
        };
        columns.insert(at(1).CBLLayer);
        for (std::int32_t iz = 1; iz <= c.nfz; ++iz) {
          EXPECT_EQ(at(iz).CBLLayer, at(1).CBLLayer);
          EXPECT_EQ(at(iz).IZ, iz);
          EXPECT_EQ(at(iz).CellKind, co::CoCellKind::Hexa);
        }
      }
    EXPECT_EQ(columns.size(), static_cast<std::size_t>(L * p.NoFacesOneZ));
    EXPECT_EQ(*columns.begin(), 1);
    EXPECT_EQ(*columns.rbegin(), r.c.us.cbl.NoCBLLayers);
    // the nodes of an interface are those of both levels
    for (std::int32_t v = 2; v <= c.nfz; ++v)
      for (std::int32_t q = 1; q <= p.NoCBLedgeXY[static_cast<std::size_t>(v - 1)]; ++q) {
        const co::CoCBLEdgeXY& R = p.CBLedgeXY(q, v);
        const co::CoCBLPFace& below = p.pface(R.iPFaceLow);
        const co::CoCBLPFace& above = p.pface(R.iPFaceHigh);
        EXPECT_EQ(p.CBLedgeZ(below.iEdgeNEG, v - 1).VB_new, p.CBLedgeZ(above.iEdgeNEG, v).VB);
        EXPECT_EQ(p.CBLedgeZ(below.iEdgePOS, v - 1).VB_new, p.CBLedgeZ(above.iEdgePOS, v).VB);
      }
  }
}

TEST(CoCBLCells, CornersFollowTheCellTable) {
  // A layer cell of the square on level 2: its corners are the inner and outer nodes of its
  // two edges, and each layer starts where the layer below it ends.
  Compiled r;
  before(r, sqpatch(2.4, 1.4, 1.2, 1.2, 3), cbltest::sqlayers("0.3", 3), 3);
  ASSERT_EQ(build(r), "");
  const CoCBLPatch& p = r.cbl();
  for (const co::CoCBLPFace& F : p.PFaces) {
    const CoCBLEdgeZ& EP = p.CBLedgeZ(F.iEdgePOS, F.iz);
    const CoCBLEdgeZ& EN = p.CBLedgeZ(F.iEdgeNEG, F.iz);
    std::array<std::int64_t, 4> inner = {EP.iNodeLow, EN.iNodeLow, EP.iNodeHigh, EN.iNodeHigh};
    for (std::size_t k = 0; k < 3; ++k) {
      const co::UNCell& u = r.grid().cell(F.iNewCell[k]);
      const std::array<std::int64_t, co::kCellNodes> want = {
          inner[0], inner[1],     EN.VB[k],     EP.VB[k], inner[2],
          inner[3], EN.VB_new[k], EP.VB_new[k], 0,        0};
      EXPECT_EQ(u.Nodes, want);
      for (int v = 1; v <= 8; ++v) EXPECT_EQ(ft::cutcodeget(u.CutCode, v), v);
      inner = {EP.VB[k], EN.VB[k], EP.VB_new[k], EN.VB_new[k]};
      const co::UNCell& cell = r.grid().cell(F.iCell);
      EXPECT_EQ((std::array{u.IX, u.IY, u.IZ}), (std::array{cell.IX, cell.IY, cell.IZ}));
      EXPECT_EQ(u.LEV, cell.LEV);
      EXPECT_EQ(u.PRPS, cell.PRPS);
      EXPECT_EQ(u.ObjVOL, cell.ObjVOL);
    }
  }
}

// ---- the faces ------------------------------------------------------------------------------

TEST(CoCBLFaces, OldPatchFacesBecomeInner) {
  // The square's faces on all four sides of their cells: each is inner between its cell and
  // the first layer, its object gone; the high sides (E, N) turn round. Further flags by
  // hand on the one-level square: no side (a cut face), the wall bit, which goes, and other
  // bits, which stay. The outer wall face carries the patch, a wall when the old face was one.
  const struct Edit {
    std::uint16_t before, after;
    bool reversed;
  } edits[] = {{0x1001, 0x4000, false},
               {0x1011, 0x0040, false},
               {0x0421, 0x0440, true},
               {0x2003, 0x2008, false}};
  for (const int nfz : {3, 1}) {
    SCOPED_TRACE(nfz);
    Compiled r;
    before(r, sqpatch(2.4, 1.4, 1.2, 1.2, nfz), cbltest::sqlayers("0.3", 3), nfz);
    CousGrid& g = r.c.us.grid;
    const auto patch = r.cbl().iPatch;
    std::vector<std::int32_t> faces;
    for (std::int32_t f = 1; f <= g.NoFaces; ++f)
      if (g.face(f).ObjFace == patch) faces.push_back(f);
    if (nfz == 1)
      for (std::size_t i = 0; i < std::size(edits); ++i)
        g.face(faces[i]).FaceFlags = edits[i].before;
    const CousGrid old = g;
    ASSERT_EQ(build(r), "");
    std::map<std::uint16_t, int> sides;
    for (const co::CoCBLPFace& F : r.cbl().PFaces) {
      const UNFace& was = old.face(F.iFaceID);
      const UNFace& u = g.face(F.iFaceID);
      const std::int32_t first = F.iNewCell[0];
      std::uint16_t after = 0;
      bool reversed = false;
      const std::size_t e = static_cast<std::size_t>(
          std::find(faces.begin(), faces.end(), F.iFaceID) - faces.begin());
      if (nfz == 1 && e < std::size(edits)) {
        after = edits[e].after;
        reversed = edits[e].reversed;
      } else {
        ++sides[was.FaceFlags];
        const bool high = (was.FaceFlags & (co::kFaceSideE | co::kFaceSideN)) != 0;
        after = (was.FaceFlags & (co::kFaceSideW | co::kFaceSideE)) != 0 ? co::kFaceInnerX
                                                                         : co::kFaceInnerY;
        reversed = high;
      }
      EXPECT_EQ(u.FaceFlags, after) << was.FaceFlags;
      EXPECT_EQ(u.ObjFace, 0);
      const std::array<std::int32_t, 2> cells =
          was.Cell1 == 0 ? std::array{first, was.Cell2} : std::array{was.Cell1, first};
      EXPECT_EQ((std::array{u.Cell1, u.Cell2}), cells);
      std::array<std::int64_t, co::kFaceNodes> nodes = was.FaceNodes;
      if (reversed) std::reverse(nodes.begin(), nodes.begin() + 4);
      EXPECT_EQ(u.FaceNodes, nodes) << was.FaceFlags;
    }
    // every side of the square, twice on each level (less the edited faces)
    if (nfz == 3) {
      EXPECT_EQ(sides,
                (std::map<std::uint16_t, int>{{0x0011, 6}, {0x0021, 6}, {0x0003, 6}, {0x0005, 6}}));
    }
    // the outer wall faces: one per patch face, the patch's object, a wall after a wall
    std::multiset<std::uint16_t> walls;
    for (std::int32_t f = old.NoFaces + 1; f <= g.NoFaces; ++f)
      if (g.face(f).ObjFace == patch) walls.insert(g.face(f).FaceFlags);
    EXPECT_EQ(walls.size(), r.cbl().PFaces.size());
    EXPECT_EQ(walls.count(0x1001), nfz == 1 ? 2u : 0u);
  }
}

// The store of the slab along the bottom wall (the 6 faces below row 3, in three layers)
// before its layers, and the boundary face beside its west end, west of cell (1, 3).
void westend(Compiled& r, std::int32_t& west) {
  before(r, sqpatch(0, 0, 6, 1.3), cbltest::sqlayers("0.3", 3));
  west = cbltest::wallface(r.grid(), 1, 3, 1, 1);
  ASSERT_NE(west, 0);
}

TEST(CoCBLFaces, SideFacesOfAnOpenEndTakeTheBoundary) {
  // The slab's open ends lie on the walls x = 0 and x = 6, faces without object; made a wall
  // of object 7 by hand, the side faces there take both.
  Compiled r;
  std::int32_t west = 0;
  ASSERT_NO_FATAL_FAILURE(westend(r, west));
  CousGrid& g = r.c.us.grid;
  g.face(west).FaceFlags |= co::kFaceWall;
  g.face(west).ObjFace = 7;
  const std::int32_t faces = g.NoFaces, cells = g.NoCells;
  ASSERT_EQ(build(r), "");
  std::multiset<std::pair<std::int16_t, std::uint16_t>> ends;
  int inner = 0;
  for (std::int32_t f = faces + 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if (u.ObjFace == r.cbl().iPatch) continue;  // the outer wall
    if (u.Cell1 != 0 && u.Cell2 != 0) {
      ++inner;
      EXPECT_EQ(u.FaceFlags, co::kFaceFree);
      EXPECT_EQ(u.ObjFace, 0);
      continue;
    }
    ends.insert({u.ObjFace, u.FaceFlags});
    EXPECT_GT(std::max(u.Cell1, u.Cell2), cells);
  }
  // 5 inner edges and 6 faces of 3 layers: 15 side faces between stacks, 12 between layers
  EXPECT_EQ(inner, 15 + 12);
  EXPECT_EQ(ends,
            (std::multiset<std::pair<std::int16_t, std::uint16_t>>{
                {0, 0x0001}, {0, 0x0001}, {0, 0x0001}, {7, 0x1001}, {7, 0x1001}, {7, 0x1001}}));
}

// ---- faults ---------------------------------------------------------------------------------

TEST(CoCBLFaults, GrowthDirectionWithNothingLeftIs199) {
  // The boundary face beside the slab's west end made a face normal to Y: the layers there
  // would slide along Y, which the patch's faces are normal to.
  Compiled r;
  std::int32_t west = 0;
  ASSERT_NO_FATAL_FAILURE(westend(r, west));
  r.c.us.grid.face(west).FaceFlags = co::kFaceBoundary | co::kFaceSideS;
  EXPECT_EQ(build(r), "C199 \"Sq\"");
}

TEST(CoCBLFaults, PatchFaceWithCellsOnBothSides) {
  // one face of the slab given a cell on its outer side
  Compiled r;
  before(r, sqpatch(0, 0, 6, 1.3), cbltest::sqlayers("0.3", 3));
  CousGrid& g = r.c.us.grid;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    UNFace& u = g.face(f);
    if (u.ObjFace != r.cbl().iPatch) continue;
    (u.Cell1 == 0 ? u.Cell1 : u.Cell2) = 1;
    EXPECT_EQ(build(r), "CBL:: patch=Sq : C173 " + std::to_string(std::max(u.Cell1, u.Cell2)));
    break;
  }
}

TEST(CoCBLFaults, LayersThickerThanTheFaceTurnACellInsideOut) {
  // Cells of 0.05; a tiny block in the corner moved out by 0.15 takes 3 x 3 cells, its
  // corner at (0.15, 0.15). The layers of 0.15 move the corner edge to (0, 0), beyond the
  // edges next to it: the first face in grid order whose layer turns, below cell (3, 4)
  // (the cells go along Y first).
  Compiled r;
  compileaxes(r, kDomain + sqpatch(0, 0, 0.01, 0.01), cbltest::sqlayers("0.15", 1),
              "[XR Grid]\nZone(1) = 0.5, 10, 1, 1\n[YFI Grid]\nZone(1) = 0.4, 8, 1, 1\n", "", "",
              StopAt::BeforeLayers);
  ASSERT_EQ(r.code, cbltest::kStopped);
  std::int32_t cell = 0;
  for (std::int32_t c = 1; c <= r.grid().NoCells; ++c)
    if (r.grid().cell(c).IX == 3 && r.grid().cell(c).IY == 4) cell = c;
  EXPECT_EQ(cell, 11);
  EXPECT_EQ(build(r),
            "*ОШИБКА: Нельзя построить HEXA-ячейку: iBNCell=" + std::to_string(cell) + ", Патч=Sq");
}

// ---- a pipe -------------------------------------------------------------------------------

// 24 points on the unit circle.
std::string circle() {
  std::string s;
  for (int k = 0; k < 24; ++k) {
    const double a = 2 * 3.14159265358979 * k / 24;
    s += std::to_string(std::cos(a)) + ", " + std::to_string(std::sin(a)) + "\n";
  }
  return s;
}

// Water inside a circle of radius 1 about (1.2, 1.2) in a Block domain of 24 x 24 cells of
// 0.1 on nfz levels, moved in by the layers' 0.1: its stepped wall lies inside the circle.
// Two fluid layers, and the Steel wall of the Struct patch Tube (a box in a corner) in two
// layers of 0.025.
void pipe(Compiled& r, int nfz, const std::string& main = "") {
  const std::string spedata =
      "C(\"CBLpatch\") = \"Pipe\"\nR(\"CBLsize.Pipe\") = 0.1\nI(\"CBLNoSubCell.Pipe\") = 2\n"
      "R(\"CBLRadiusPIPE.Pipe\") = 1\nV(\"CBLCenterPIPE.Pipe\") = 1.2, 1.2, 0\n"
      "C(\"CBLStructPatch.Pipe\") = \"Tube\"\nR(\"CBLHwall.Pipe\") = 0.05\n"
      "I(\"CBLNoWallCell.Pipe\") = 2\n";
  const std::string n = std::to_string(nfz);
  compileaxes(r,
              "Box = Domain(2)\nPipe = 2DPATCH(Pipe, 10, 0.2, 0.2, 0, 2, 2, " + n +
                  ", circle, 3, Water)\nTube = PATCH(Tube, 8, 0, 0, 0, 0.2, 0.2, " + n +
                  ", Steel)\n",
              spedata,
              "[XR Grid]\nZone(1) = 2.4, 24, 1, 1\n[YFI Grid]\nZone(1) = 2.4, 24, 1, 1\n"
              "[ZZ Grid]\nZone(1) = " +
                  n + ", " + n + ", 1, 1\n",
              main, "IsNoRefZ = T\n", StopAt::BeforeLayers, {{"circle.2gr", circle()}});
}

TEST(CoCBLPipe, LayersGrowRadiallyToTheCircleAndIntoTheWall) {
  Compiled r;
  pipe(r, 3);
  ASSERT_EQ(r.code, cbltest::kStopped);
  ASSERT_EQ(r.found, Lines{});
  const CousGrid old = r.grid();
  ASSERT_EQ(build(r), "");
  const CousGrid& g = r.grid();
  const CoCBLPatch& p = r.cbl();
  ASSERT_EQ(p.NoLayerCells, 4);
  ASSERT_EQ(p.IsStructWall, 1);
  // every edge: its layer nodes on the radius through it, the last fluid layer on the circle,
  // the wall layers 0.025 and 0.05 beyond it
  const float want[4] = {0, 1, 1.025f, 1.05f};
  for (std::int32_t lev = 1; lev <= 3; ++lev)
    for (std::int32_t k = 1; k <= p.NoCBLedgeZ[static_cast<std::size_t>(lev - 1)]; ++k) {
      const CoCBLEdgeZ& e = p.CBLedgeZ(k, lev);
      const ft::Vec3& lo = node(r, e.iNodeLow);
      const float x0 = lo[0] - 1.2f, y0 = lo[1] - 1.2f, r0 = std::hypot(x0, y0);
      ASSERT_LT(r0, 1.0f);  // the stepped wall lies inside the circle
      for (std::size_t i = 0; i < 4; ++i) {
        const ft::Vec3& q = node(r, e.VB[i]);
        const float x = q[0] - 1.2f, y = q[1] - 1.2f, radius = std::hypot(x, y);
        EXPECT_NEAR(x * y0 - y * x0, 0, 1e-5);  // on the radius
        EXPECT_GT(radius, r0);
        if (i > 0) {
          EXPECT_LT(std::fabs(radius - want[i]), 1e-5 * 1);
        }
        EXPECT_EQ(q[2], lo[2]);
      }
    }
  // the wall cells take the Struct patch and its medium
  const std::int32_t tube = p.iStructPatch;
  ASSERT_GT(tube, 0);
  for (const co::CoCBLPFace& F : p.PFaces)
    for (std::size_t k = 0; k < 4; ++k) {
      const co::UNCell& u = g.cell(F.iNewCell[k]);
      EXPECT_EQ(u.PRPS, k < 2 ? g.cell(F.iCell).PRPS : p.StructMedium);
      EXPECT_EQ(u.ObjVOL, k < 2 ? g.cell(F.iCell).ObjVOL : tube);
    }
  EXPECT_NE(p.StructMedium, 0);
  // faces: the fluid/wall interface of every patch face, and the outer wall; the ends of the
  // pipe (its faces on the bottom and the top of the domain) reach over the layers
  int interfaces = 0, walls = 0, ends = 0;
  for (std::int32_t f = old.NoFaces + 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if (u.ObjFace == tube) {
      ++interfaces;
      EXPECT_EQ(u.FaceFlags, 0x4800);
      EXPECT_EQ(g.cell(u.Cell1).PRPS, g.cell(p.PFaces[0].iCell).PRPS);  // the fluid first
      EXPECT_EQ(g.cell(u.Cell2).PRPS, p.StructMedium);
    }
    if (u.ObjFace != p.iPatch) continue;
    if ((u.FaceFlags & (co::kFaceSideL | co::kFaceSideH)) != 0) {
      ++ends;
      EXPECT_EQ(u.FaceFlags & ~(co::kFaceSideL | co::kFaceSideH), 0x1001);
    } else {
      ++walls;
      EXPECT_EQ(u.FaceFlags, 0x0001);
    }
  }
  EXPECT_EQ(interfaces, p.NoPFaces);
  EXPECT_EQ(walls, p.NoPFaces);
  EXPECT_EQ(ends, 2 * 4 * p.NoFacesOneZ);
  EXPECT_EQ(g.NoFSFaces - old.NoFSFaces, p.NoPFaces);
}

TEST(CoCBLPipe, CellsWithTwoFacesKeepTheirColumnsOnEveryLevel) {
  // The stepped circle's corner cells carry two patch faces each. Each position holds the same
  // face (cell column and side) on every level, one link per face joins two levels, and the
  // layer cells of one position share their column.
  for (const bool cyclic : {false, true}) {
    SCOPED_TRACE(cyclic);
    Compiled r;
    pipe(r, 3, cyclic ? "IsCycleBCZ = T\n" : "");
    ASSERT_EQ(r.code, cbltest::kStopped);
    ASSERT_EQ(build(r), "");
    const CoCBLPatch& p = r.cbl();
    const CousGrid& g = r.grid();
    std::map<std::pair<int, int>, int> faces;  // by the cell's (IX, IY), on level 1
    for (std::int32_t k = 1; k <= p.NoFacesOneZ; ++k) {
      const co::CoCBLPFace& one = p.pface(p.PFaceByZID(k, 1));
      ++faces[{g.cell(one.iCell).IX, g.cell(one.iCell).IY}];
      for (std::int32_t iz = 2; iz <= 3; ++iz) {
        const co::CoCBLPFace& F = p.pface(p.PFaceByZID(k, iz));
        EXPECT_EQ(g.cell(F.iCell).IX, g.cell(one.iCell).IX);
        EXPECT_EQ(g.cell(F.iCell).IY, g.cell(one.iCell).IY);
        EXPECT_EQ(F.iSide, one.iSide);
        for (std::size_t m = 0; m < 4; ++m)
          EXPECT_EQ(g.cell(F.iNewCell[m]).CBLLayer, g.cell(one.iNewCell[m]).CBLLayer);
      }
    }
    EXPECT_GT(
        std::count_if(faces.begin(), faces.end(), [](const auto& e) { return e.second == 2; }), 4);
    for (std::int32_t v = 1; v <= (cyclic ? 3 : 4); ++v) {
      ASSERT_EQ(p.NoCBLedgeXY[static_cast<std::size_t>(v - 1)], p.NoFacesOneZ);
      for (std::int32_t q = 1; q <= p.NoFacesOneZ; ++q) {
        const co::CoCBLEdgeXY& R = p.CBLedgeXY(q, v);
        if (R.iPFaceLow != 0 && R.iPFaceHigh != 0) {
          EXPECT_EQ(p.pface(R.iPFaceLow).iSide, p.pface(R.iPFaceHigh).iSide);
        }
      }
    }
  }
}

}  // namespace
