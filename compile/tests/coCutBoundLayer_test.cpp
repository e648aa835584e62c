// Cut boundary layers in-process (test catalogue: message N reads "C<N>"): the layer fractions,
// the offset of a contour, and the topology of the patch faces collected from the grid store of
// real compiles (a slab along the bottom wall, an L-shaped step in a corner, a square inside the
// domain; one level, three levels, three cyclic levels), then the same stores edited by hand to
// reach each fault of the topology.
#include "compile/coCutBoundLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/coSpeDat.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/cblcompiled.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CoCBLPatch;
using co::CoSegment;
using Lines = std::vector<std::string>;

// ---- layer fractions ------------------------------------------------------------------------

TEST(CoCBLFractions, GeometricSeries) {
  const struct Case {
    std::int32_t n;
    float q;
    std::vector<float> want;
  } cases[] = {
      {3, 0.5f, {4.0f / 7, 6.0f / 7, 1.0f, 0.0f}},  // the outer layers thin out
      {4, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f}},
      {1, 0.3f, {1.0f, 0.0f, 0.0f, 0.0f}},
      {2, 2.0f, {1.0f / 3, 1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<float> list(4, -1.0f);  // entries past n are cleared
    co::SetLayerFractions(list, c.n, c.q);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_NEAR(list[i], c.want[i], 1e-7) << i;
  }
}

// ---- contour offset -------------------------------------------------------------------------

// A patch of a closed contour through the points (s, t), as the 2DPATCH reader stores it.
co::CoPatches contourpatch(const std::vector<std::pair<double, double>>& pts,
                           co::CoPatchType type = co::CoPatchType::Block) {
  co::CoPatches p;
  co::CoPatch& r = p.table.emplace_back();
  r.Name = "Sq";
  r.Type = type;
  r.Shape = co::CoPatchShape::Body2D;
  r.Axis = 3;
  r.ZF = 0.1f;
  r.ZL = 0.9f;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    CoSegment& g = r.Segments.emplace_back();
    std::tie(g.sa, g.ta) = pts[i];
    std::tie(g.sb, g.tb) = pts[(i + 1) % pts.size()];
    co::coSegmentShape(g);
  }
  r.NoElement = static_cast<std::int32_t>(r.Segments.size());
  return p;
}

struct Diag {
  co::CoDiag d;
  Diag() {
    co::coInitIO(d);
    cbtest::testdiag(d);
  }
};

const std::vector<std::pair<double, double>> kSquare = {
    {0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}};

TEST(CoCBLOffset, SquareCornersMoveAlongTheDiagonals) {
  std::vector<std::pair<double, double>> cw(kSquare.rbegin(), kSquare.rend());
  // a Block's solid is inside: out by h; a Flow patch's solid is outside: in by h; a clockwise
  // contour moves as its counter-clockwise twin
  const struct Case {
    const char* name;
    std::vector<std::pair<double, double>> pts;
    co::CoPatchType type;
    double lo, hi;
  } cases[] = {
      {"block_ccw", kSquare, co::CoPatchType::Block, 0.25, 0.75},
      {"block_cw", cw, co::CoPatchType::Block, 0.25, 0.75},
      {"wall_ccw", kSquare, co::CoPatchType::BlockWall, 0.25, 0.75},
      {"flow_ccw", kSquare, co::CoPatchType::Flow, 0.35, 0.65},
      {"flow_cw", cw, co::CoPatchType::Flow, 0.35, 0.65},
      {"struct_ccw", kSquare, co::CoPatchType::Struct, 0.35, 0.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diag g;
    co::CoPatches p = contourpatch(c.pts, c.type);
    const std::vector<CoSegment> before = p.table[0].Segments;
    const bool flowside = c.type == co::CoPatchType::Block || c.type == co::CoPatchType::BlockWall;
    co::OffsetContourCBL(g.d, p, 1, flowside, 0.05f);
    const co::CoPatch& r = p.table[0];
    for (std::size_t i = 0; i < r.Segments.size(); ++i) {
      const CoSegment& s = r.Segments[i];
      const CoSegment& b = before[i];
      // each corner moves h sqrt 2 along its diagonal, to the same corner of the new square
      EXPECT_NEAR(s.sa, b.sa < 0.5 ? c.lo : c.hi, 1e-6);
      EXPECT_NEAR(s.ta, b.ta < 0.5 ? c.lo : c.hi, 1e-6);
      EXPECT_NEAR(std::hypot(s.sa - b.sa, s.ta - b.ta), 0.05 * std::sqrt(2.0), 1e-6);
      const CoSegment& next = r.Segments[(i + 1) % r.Segments.size()];
      EXPECT_EQ(s.sb, next.sa);
      EXPECT_EQ(s.tb, next.ta);
      EXPECT_NEAR(s.ns, b.ns, 1e-12);  // the normals stay
      EXPECT_NEAR(s.nt, b.nt, 1e-12);
    }
    // the box of the widened segments (1e-4 of the side beyond each end); Z untouched
    const double w = 1e-4 * (c.hi - c.lo);
    for (const float v : {r.XF, r.YF}) EXPECT_NEAR(v, c.lo - w, 1e-6);
    for (const float v : {r.XL, r.YL}) EXPECT_NEAR(v, c.hi + w, 1e-6);
    EXPECT_EQ(r.ZF, 0.1f);
    EXPECT_EQ(r.ZL, 0.9f);
  }
}

TEST(CoCBLOffset, RepeatedPointLendsNoDirection) {
  // A contour file that closes itself repeats its first point: the segment of length 0 moves
  // with its ends, which move as the square's corners.
  std::vector<std::pair<double, double>> closed = kSquare;
  closed.push_back(kSquare[0]);
  Diag g;
  co::CoPatches p = contourpatch(closed);
  co::OffsetContourCBL(g.d, p, 1, true, 0.05f);
  const std::vector<CoSegment>& s = p.table[0].Segments;
  ASSERT_EQ(s.size(), 5u);
  const double want[5][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(s[i].sa, want[i][0], 1e-6) << i;
    EXPECT_NEAR(s[i].ta, want[i][1], 1e-6) << i;
  }
  EXPECT_EQ(s[4].ns, 0.0);
  EXPECT_EQ(s[4].nt, 0.0);
  EXPECT_NEAR(p.table[0].XF, 0.24995f, 1e-6);
}

TEST(CoCBLOffset, ContourThatTurnsBackIsMessage198) {
  // a needle: the contour runs out to (0.5, 2) and straight back
  Diag g;
  co::CoPatches p =
      contourpatch({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 2}, {0.5, 1.0001}, {0, 1}});
  const std::string f = cbtest::finding([&] { co::OffsetContourCBL(g.d, p, 1, true, 0.05f); });
  EXPECT_EQ(f, "C198 \"Sq\" 0.500000 , 2.00000");
}

// ---- the model and the topology of real compiles ------------------------------------------

using cbltest::compile;
using cbltest::compileaxes;
using cbltest::Compiled;
using cbltest::sqpatch;
using cbltest::StopAt;
using cbltest::stopped;
using cbltest::wallface;

// The layers of patch Sq: 0.3 high in three layers.
const std::string kSqLayers = cbltest::sqlayers("0.3", 3);

// Block contours that, moved out by 0.3, take whole cells (by their centres):
// the slab y 0..1.3 takes rows 1-2, its patch the 6 faces below row 3 (an open chain ending on
// the walls x = 0 and x = 6);
// the step x 0..2.6, y 0..1.3 takes columns 1-3 of rows 1-2, its patch the 3 faces below row
// 3 and the 2 faces west of column 4 (an open chain ending on the walls x = 0 and y = 0);
// the square 2.4..3.6 x 1.4..2.6 takes columns 3-4 of rows 2-3, its patch the 8 faces around
// them (closed).
struct Shape {
  const char* name;
  std::string patch;
  std::int32_t NoFacesOneZ;
  bool closed;
  // the cells (IX, IY) at the open ends and the side of the wall face there (1 W, 3 S)
  std::vector<std::array<int, 3>> ends;
};

std::vector<Shape> shapes(int nfz) {
  return {{"slab", sqpatch(0, 0, 6, 1.3, nfz), 6, false, {{1, 3, 1}, {6, 3, 2}}},
          {"step", sqpatch(0, 0, 2.6, 1.3, nfz), 5, false, {{1, 3, 1}, {4, 1, 3}}},
          {"square", sqpatch(2.4, 1.4, 1.2, 1.2, nfz), 8, true, {}}};
}

// The cell of patch face j.
const co::UNCell& pcell(const Compiled& r, const CoCBLPatch& p, std::int32_t j) {
  return r.c.us.grid.cell(p.pface(j).iCell);
}

// Checks the faces and vertical edges of every level of the record.
void checkEdges(const Compiled& r, const CoCBLPatch& p, const Shape& s, int nfz) {
  const co::CousGrid& g = r.c.us.grid;
  ASSERT_EQ(p.NoFacesOneZ, s.NoFacesOneZ);
  EXPECT_EQ(p.NoPFaces, s.NoFacesOneZ * nfz);
  const auto key = [&](std::int32_t k, std::int32_t iz) {
    const co::UNCell& c = pcell(r, p, p.PFaceByZID(k, iz));
    return (c.IY - 1) * 6 + c.IX;
  };
  std::set<std::int32_t> seen;
  for (std::int32_t iz = 1; iz <= nfz; ++iz) {
    SCOPED_TRACE(iz);
    for (std::int32_t k = 1; k <= p.NoFacesOneZ; ++k) {
      const std::int32_t j = p.PFaceByZID(k, iz);
      seen.insert(j);
      EXPECT_EQ(p.pface(j).iz, iz);
      EXPECT_EQ(pcell(r, p, j).IZ, iz);
      if (k > 1) {
        EXPECT_LT(key(k - 1, iz), key(k, iz));
      }
      EXPECT_EQ(key(k, iz), key(k, 1));  // the same column at each position
    }
    const std::int32_t edges = p.NoCBLedgeZ[static_cast<std::size_t>(iz - 1)];
    EXPECT_EQ(edges, s.NoFacesOneZ + (s.closed ? 0 : 1));
    std::vector<std::int32_t> ends;
    for (std::int32_t k = 1; k <= edges; ++k) {
      const co::CoCBLEdgeZ& e = p.CBLedgeZ(k, iz);
      const ft::Vec3& lo = g.UNNodes.at(static_cast<std::size_t>(e.iNodeLow - 1));
      const ft::Vec3& hi = g.UNNodes.at(static_cast<std::size_t>(e.iNodeHigh - 1));
      EXPECT_LT(lo[2], hi[2]);  // vertical, low end first
      EXPECT_EQ(lo[0], hi[0]);
      EXPECT_EQ(lo[1], hi[1]);
      // each side: a patch face of the level that names this edge, or an open end
      for (const auto [face, pf, back] :
           {std::array{e.iFaceNEG, e.iPFaceNEG, 0}, std::array{e.iFacePOS, e.iPFacePOS, 1}}) {
        if (face < 0) {
          EXPECT_EQ(pf, 0);
          ends.push_back(-face);
          continue;
        }
        ASSERT_GT(pf, 0);
        EXPECT_EQ(p.pface(pf).iFaceID, face);
        EXPECT_EQ(back == 1 ? p.pface(pf).iEdgeNEG : p.pface(pf).iEdgePOS, k);
      }
    }
    std::vector<std::int32_t> want;
    for (const auto& [ix, iy, side] : s.ends) want.push_back(wallface(g, ix, iy, iz, side));
    std::sort(ends.begin(), ends.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ends, want);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(p.NoPFaces));
}

TEST(CoCBLTopology, OneLevel) {
  for (const Shape& s : shapes(1)) {
    SCOPED_TRACE(s.name);
    Compiled r;
    compile(r, "Box = Domain(10, Water)\n" + s.patch, kSqLayers);
    EXPECT_EQ(r.code, cbltest::kStopped);
    EXPECT_EQ(r.found, Lines{});
    ASSERT_EQ(r.c.us.cbl.NoCBLpatch, 1);
    const CoCBLPatch& p = r.cbl();
    checkEdges(r, p, s, 1);
    EXPECT_EQ(p.CBLedgeXY.rows(), 0);  // one level: no links
  }
}

TEST(CoCBLTopology, ThreeLevels) {
  for (const bool cyclic : {false, true}) {
    for (const Shape& s : shapes(3)) {
      SCOPED_TRACE(std::string(s.name) + (cyclic ? " cyclic" : ""));
      Compiled r;
      compile(r, "Box = Domain(10, Water)\n" + s.patch, kSqLayers, 3,
              cyclic ? "IsCycleBCZ = T\n" : "");
      EXPECT_EQ(r.code, cbltest::kStopped);
      EXPECT_EQ(r.found, Lines{});
      ASSERT_EQ(r.c.us.cbl.NoCBLpatch, 1);
      const CoCBLPatch& p = r.cbl();
      checkEdges(r, p, s, 3);
      // the links: the same column above and below, the levels on either side
      const int last = cyclic ? 3 : 4;
      for (std::int32_t v = 1; v <= 4; ++v) {
        SCOPED_TRACE(v);
        const std::int32_t n = p.NoCBLedgeXY[static_cast<std::size_t>(v - 1)];
        EXPECT_EQ(n, v <= last ? s.NoFacesOneZ : 0);
        std::set<std::int32_t> faces;
        for (std::int32_t k = 1; k <= n; ++k) {
          const co::CoCBLEdgeXY& e = p.CBLedgeXY(k, v);
          faces.insert(e.iFace);
          const co::UNFace& u = r.c.us.grid.face(e.iFace);
          EXPECT_EQ(e.iPatchFace, u.ObjFace);
          EXPECT_EQ(e.FaceFlags, static_cast<std::int16_t>(u.FaceFlags));
          const std::int32_t below = v == 1 ? (cyclic ? 3 : 0) : v - 1;
          const std::int32_t above = v == 4 ? 0 : v;
          for (const auto [pf, level] :
               {std::array{e.iPFaceLow, below}, std::array{e.iPFaceHigh, above}}) {
            if (level == 0) {
              EXPECT_EQ(pf, 0);
              continue;
            }
            ASSERT_GT(pf, 0);
            EXPECT_EQ(p.pface(pf).iz, level);
          }
          if (e.iPFaceLow != 0 && e.iPFaceHigh != 0) {
            EXPECT_EQ(pcell(r, p, e.iPFaceLow).IX, pcell(r, p, e.iPFaceHigh).IX);
            EXPECT_EQ(pcell(r, p, e.iPFaceLow).IY, pcell(r, p, e.iPFaceHigh).IY);
          }
        }
        EXPECT_EQ(faces.size(), static_cast<std::size_t>(n));
      }
    }
  }
}

TEST(CoCBLModel, GatesLeaveTheContourWhereItIs) {
  // a grid split along Z: no table, the contour unmoved, the compile ends
  Compiled r;
  compile(r, "Box = Domain(10, Water)\n" + sqpatch(0, 0, 6, 1.3, 2), kSqLayers, 2, "",
          "IsNoRefZ = F\n");
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.c.us.cbl.NoCBLpatch, 0);
  EXPECT_EQ(r.c.patches.table[0].YL, 1.3f);
  EXPECT_EQ(r.found, Lines{});
  // one cell along X or Y: the items are not even looked at (no warning for a patch that does
  // not exist)
  for (const char* axis :
       {"[XR Grid]\nZone(1) = 6, 6, 1, 1\n", "[YFI Grid]\nZone(1) = 5, 5, 1, 1\n"}) {
    SCOPED_TRACE(axis);
    Compiled one;
    compileaxes(one, "Box = Domain(10, Water)\nV = PATCH(V, 5, 0, 0, 0, 1, 1, 1)\n",
                "C(\"CBLpatch\") = \"Nope\"\n", axis, "", "");
    EXPECT_EQ(one.code, -1);
    EXPECT_EQ(one.found, Lines{});
    EXPECT_EQ(one.c.us.cbl.NoCBLpatch, 0);
  }
}

TEST(CoCBLModel, NoCreateCBLCellMovesTheContourOnly) {
  Compiled r;
  compile(r, "Box = Domain(10, Water)\n" + sqpatch(0, 0, 6, 1.3),
          kSqLayers + "L(\"CBL.NoCreateCBLCell\") = T\n");
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.c.us.cbl.NoCBLpatch, 0);
  EXPECT_TRUE(r.c.us.cbl.CBLpatch.empty());
  EXPECT_NEAR(r.c.patches.table[0].YL, 1.6 + 1e-4 * 1.9, 1e-5);
  // rows 1 and 2 are taken
  EXPECT_EQ(r.c.us.grid.NoCells, 18);
}

// ---- the faults of the topology, on edited copies of a real store ---------------------------

// The finding that the topology of the store stops with.
std::string resort(Compiled& r);

// A healthy compile of the shape with its layers, stopped before they are built, with the
// topology of its patch; ready for the topology to run again.
void healthy(Compiled& r, const Shape& s, int nfz) {
  compile(r, "Box = Domain(10, Water)\n" + s.patch, kSqLayers, nfz, "", "", StopAt::BeforeLayers);
  ASSERT_EQ(r.code, cbltest::kStopped);
  ASSERT_EQ(r.found, Lines{});
  ASSERT_EQ(r.c.us.cbl.NoCBLpatch, 1);
  ASSERT_EQ(resort(r), "");
}

// The finding that the topology of the store stops with.
std::string resort(Compiled& r) {
  const Lines out = stopped([&] {
    co::CoCBLWork w = r.work();
    co::coSortCBLFaces(w, 1);
  });
  return out.empty() ? "" : out.back();
}

// The faces of patch Sq in the store.
std::vector<std::int32_t> patchfaces(const Compiled& r) {
  std::vector<std::int32_t> out;
  for (std::int32_t f = 1; f <= r.c.us.grid.NoFaces; ++f)
    if (r.c.us.grid.face(f).ObjFace == r.cbl().iPatch) out.push_back(f);
  return out;
}

TEST(CoCBLFaults, EditedStores) {
  const Shape slab = shapes(3)[0];
  {
    SCOPED_TRACE("the same store again");
    Compiled r;
    healthy(r, slab, 3);
    EXPECT_EQ(resort(r), "");
  }
  {
    SCOPED_TRACE("one face per level");
    // only the faces of column 1 stay in the patch: the middle position of a level of one face
    // is that face, and the topology holds
    Compiled r;
    healthy(r, slab, 3);
    for (const std::int32_t f : patchfaces(r)) {
      co::UNFace& u = r.c.us.grid.face(f);
      if (r.c.us.grid.cell(std::max(u.Cell1, u.Cell2)).IX != 1) u.ObjFace = 0;
    }
    EXPECT_EQ(resort(r), "");
    EXPECT_EQ(r.cbl().NoFacesOneZ, 1);
    EXPECT_EQ(r.cbl().NoCBLedgeZ, (std::vector<std::int32_t>{2, 2, 2}));
    EXPECT_EQ(r.cbl().NoCBLedgeXY, (std::vector<std::int32_t>{1, 1, 1, 1}));
  }
  {
    SCOPED_TRACE("no face");
    Compiled r;
    healthy(r, slab, 3);
    for (const std::int32_t f : patchfaces(r)) r.c.us.grid.face(f).ObjFace = 0;
    EXPECT_EQ(resort(r), "CBL:: patch=Sq : Нет граней патча !");
  }
  {
    SCOPED_TRACE("a level of another column set");
    Compiled r;
    healthy(r, slab, 3);
    for (std::int32_t j = 1; j <= r.cbl().NoPFaces; ++j)
      if (r.cbl().pface(j).iz == 3) ++r.c.us.grid.cell(r.cbl().pface(j).iCell).IY;
    EXPECT_EQ(resort(r), "CBL:: patch=Sq Not Correct Sorting PFaceByZID !");
  }
  {
    SCOPED_TRACE("a reversed face");
    Compiled r;
    healthy(r, slab, 3);
    // the last face of level 1: its neighbours made their edges before it
    std::int32_t last = 0;
    for (std::int32_t j = 1; j <= r.cbl().NoPFaces; ++j)
      if (r.cbl().pface(j).iz == 1) last = j;
    const co::CoCBLPFace pf = r.cbl().pface(last);
    auto& nodes = r.c.us.grid.face(pf.iFaceID).FaceNodes;
    std::reverse(nodes.begin(), nodes.begin() + 4);
    EXPECT_EQ(resort(r), " Create CBLedge (1): edgeID > 0: CellFace=" + std::to_string(pf.iCell));
  }
  {
    SCOPED_TRACE("three faces on one edge");
    Compiled r;
    healthy(r, slab, 3);
    // Faces are made in column order: the face at position 2 walks the edge it shares with
    // the first backwards and makes the next. The last face of the level, given its nodes,
    // comes to the first edge with both sides taken.
    const co::CoCBLPatch& p = r.cbl();
    for (std::int32_t k = 2; k <= p.NoFacesOneZ; ++k)
      ASSERT_LT(p.PFaceByZID(k - 1, 1), p.PFaceByZID(k, 1));
    const co::CoCBLPFace& second = p.pface(p.PFaceByZID(2, 1));
    const co::CoCBLPFace& last = p.pface(p.PFaceByZID(p.NoFacesOneZ, 1));
    const std::int32_t cell = last.iCell;
    r.c.us.grid.face(last.iFaceID).FaceNodes = r.c.us.grid.face(second.iFaceID).FaceNodes;
    EXPECT_EQ(resort(r), " Create CBLedgeZ (2): edgeID < 0: CellFace=" + std::to_string(cell));
  }
  {
    SCOPED_TRACE("a link whose lower cell has no patch face");
    Compiled r;
    healthy(r, slab, 3);
    const co::CoCBLEdgeXY e = r.cbl().CBLedgeXY(1, 2);
    // a cell of the top row of level 1
    std::int32_t other = 0;
    for (std::int32_t c = 1; c <= r.c.us.grid.NoCells; ++c)
      if (r.c.us.grid.cell(c).IY == 5 && r.c.us.grid.cell(c).IZ == 1) other = c;
    r.c.us.grid.face(e.iFace).Cell1 = other;
    EXPECT_EQ(resort(r),
              " Create CBLedgeXY: negPface not Found!: CellBNFace=" + std::to_string(other));
  }
  {
    SCOPED_TRACE("a link lost");
    Compiled r;
    healthy(r, slab, 3);
    const co::CoCBLEdgeXY e = r.cbl().CBLedgeXY(1, 2);
    r.c.us.grid.face(e.iFace).FaceFlags &= static_cast<std::uint16_t>(~co::kFaceInnerZ);
    EXPECT_EQ(resort(r), " Create CBLedgeXY: iz/NoCBLedgeXY/NoFacesOneZ , iz= 2, 5, 6");
  }
  {
    SCOPED_TRACE("two links too many");
    // two Z-normal faces between cells without patch faces take the cells of a link: 8 links
    // on an interface of 6 positions, counted before any is stored
    Compiled r;
    healthy(r, slab, 3);
    const co::CoCBLEdgeXY e = r.cbl().CBLedgeXY(1, 2);
    const co::UNFace& link = r.c.us.grid.face(e.iFace);
    int moved = 0;
    for (std::int32_t f = 1; f <= r.c.us.grid.NoFaces && moved < 2; ++f) {
      co::UNFace& u = r.c.us.grid.face(f);
      if (u.FaceFlags != co::kFaceInnerZ || u.ObjFace != 0 || f == e.iFace) continue;
      if (co::FindPFace(r.cbl(), u.Cell2, r.c.us.grid.cell(u.Cell2).IZ, co::kFaceS) != 0) continue;
      u.Cell1 = link.Cell1;
      u.Cell2 = link.Cell2;
      ++moved;
    }
    ASSERT_EQ(moved, 2);
    EXPECT_EQ(resort(r), " Create CBLedgeXY: iz/NoCBLedgeXY/NoFacesOneZ , iz= 2, 8, 6");
  }
  {
    SCOPED_TRACE("an obstacle's underside above a patch cell");
    Compiled r;
    healthy(r, slab, 3);
    const co::CoCBLEdgeXY e = r.cbl().CBLedgeXY(1, 3);
    co::UNFace& u = r.c.us.grid.face(e.iFace);
    const std::int32_t below = u.Cell1;
    u.Cell2 = 0;
    u.FaceFlags = co::kFaceBoundary | co::kFaceSideH;
    EXPECT_EQ(resort(r),
              " Create CBLedgeXY: negPface not Found!: CellBNFace=" + std::to_string(below));
  }
}

TEST(CoCBLStages, LaterStagesAndTheRelease) {
  Compiled r;
  compile(r, "Box = Domain(10, Water)\n" + shapes(1)[0].patch, kSqLayers);
  ASSERT_EQ(r.code, cbltest::kStopped);
  co::CoCBLWork w = r.work();
  const std::string file = r.dir.root() + "t.kcbl";
  // 3 writes the file and marks the 18 layer cells; codes outside 1-4 leave the data; 4
  // releases it
  co::coCutBoundLayers(w, 3);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::count(r.grid().FlagCells.begin(), r.grid().FlagCells.end(), co::kFlagBoundLayer),
            18);
  for (const int code : {0, 5}) {
    co::coCutBoundLayers(w, code);
    EXPECT_EQ(r.c.us.cbl.NoCBLpatch, 1) << code;
  }
  co::coCutBoundLayers(w, 4);
  EXPECT_EQ(r.c.us.cbl.NoCBLpatch, 0);
  EXPECT_TRUE(r.c.us.cbl.CBLpatch.empty());
  // without patches stage 2 lists nothing, and 3 leaves no file of an earlier compile
  EXPECT_EQ(stopped([&] { co::coCutBoundLayers(w, 2); }), Lines{});
  co::coCutBoundLayers(w, 3);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CoCBLFaults, SecondChainOnALevel) {
  // the faces above the top row join the patch: two open chains of 6 faces, 14 edges where a
  // level has room for 13
  Compiled r;
  healthy(r, shapes(1)[0], 1);
  co::CousGrid& g = r.c.us.grid;
  const auto patch = static_cast<std::int16_t>(r.cbl().iPatch);
  for (std::int32_t ix = 1; ix <= 6; ++ix) g.face(wallface(g, ix, 5, 1, 4)).ObjFace = patch;
  const Lines out = stopped([&] {
    co::CoCBLWork w = r.work();
    co::coSortCBLFaces(w, 1);
  });
  ASSERT_EQ(out.size(), 5u) << ::testing::PrintToString(out);
  EXPECT_EQ(out[0], " Патч = Sq");
  EXPECT_EQ(out[1], " NoFacesOneZ = 12");
  // the east end of the second chain, the last edge made
  EXPECT_EQ(out[2], " node1(x,y,z) = 6.00000 , 5.00000 , 0.00000");
  EXPECT_EQ(out[3], " node2(x,y,z) = 6.00000 , 5.00000 , 1.00000");
  EXPECT_EQ(out[4],
            " CreateEdgesZ: Неверная структура граничного патча. Используйте "
            "L(\"CBL.NoCreateCBLCell\")=.True.");
}

TEST(CoCBLTopology, EndFaceOfTheCellOrOfANeighbour) {
  // On the slab's grid of one level every cell has boundary faces below and above (L, H).
  Compiled r;
  healthy(r, shapes(1)[0], 1);
  const co::CousGrid& g = r.c.us.grid;
  const std::int32_t patch = r.cbl().iPatch;
  const auto cellat = [&](int ix, int iy) {
    for (std::int32_t c = 1; c <= g.NoCells; ++c)
      if (g.cell(c).IX == ix && g.cell(c).IY == iy) return c;
    return 0;
  };
  // the corner cell: the later of its two wall faces, W and N (not L or H)
  EXPECT_EQ(co::FindEndFace(g, cellat(1, 5), patch),
            std::max(wallface(g, 1, 5, 1, 1), wallface(g, 1, 5, 1, 4)));
  // a cell on the patch with no wall: the first boundary face of its neighbours (2, 3), (4, 3)
  // and (3, 4) that is not the patch's, of any side
  std::int32_t first = 0;
  for (const auto [ix, iy] : {std::array{2, 3}, std::array{4, 3}, std::array{3, 4}})
    for (const int side : {5, 6}) {
      const std::int32_t f = wallface(g, ix, iy, 1, side);
      if (first == 0 || f < first) first = f;
    }
  EXPECT_EQ(co::FindEndFace(g, cellat(3, 3), patch), first);
}

TEST(CoCBLFaults, OpenEndWithoutNeighbourIs199) {
  Compiled r;
  healthy(r, shapes(1)[0], 1);
  // every boundary face now belongs to the patch: an open end finds no other
  co::CousGrid& g = r.c.us.grid;
  const auto patch = static_cast<std::int16_t>(r.cbl().iPatch);
  for (std::int32_t f = 1; f <= g.NoFaces; ++f)
    if (g.face(f).Cell1 == 0 || g.face(f).Cell2 == 0) g.face(f).ObjFace = patch;
  EXPECT_EQ(co::FindEndFace(g, r.cbl().pface(1).iCell, patch), 0);
  EXPECT_EQ(stopped([&] {
              co::CoCBLWork w = r.work();
              co::CreateEdgesZ(w);
            }),
            Lines{"C199 \"Sq\""});
}

}  // namespace
