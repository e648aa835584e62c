// The cut pass on cast rays: a plane of normal (1, 2, 3) through a flow box, cut cell by cell
// with both constructions and checked against the exact volume fractions of the cube cut by a
// plane; a Block plate thinner than a cell; the trace of one cut cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compile/coCutPass.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/stlbox.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/usrays.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

using Lines = std::vector<std::string>;
using V3 = std::array<double, 3>;

const co::CousCutPass kNoNumbering{.coNumberCutCell = [](std::int32_t) {},
                                   .coCollectCutNodes = [] {}};

// The stage in-process up to the refinement: rays, crossing moves, refinement with its cut pass;
// its listing and debug log in the folder.
struct Cut {
  cbtest::Cast c;
  co::CousBaseGrid g;
  co::CousGridKeys keys;
  co::CousLevelZones z;
  co::CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
  int moved = -1;
};

void cutgrid(Cut& x, const kvtest::TempDir& dir, bool DbgCellTrace = false) {
  co::CoDiag d;
  co::coInitIO(d);
  cbtest::testdiag(d);
  ASSERT_TRUE(co::coOpenTextUnit(d, co::kSlotListing, dir.root() + "t.kclst", true));
  ASSERT_TRUE(co::coOpenTextUnit(d, co::kSlotDebugLog, dir.root() + "t.log", true));
  x.keys.IsCUTCELL = true;
  x.keys.CriFracEdge = 1e-4f;
  cbtest::cast(x.c, d, x.keys, x.g, "", 1);
  testing::internal::CaptureStdout();
  x.moved = co::coMoveRayCrossings(d, x.c.r, x.g, x.keys);
  co::cousRefineCells(d, x.keys, x.g, {}, DbgCellTrace, x.z, x.c.p, x.c.r, x.t, x.grid, x.w,
                      kNoNumbering);
  testing::internal::GetCapturedStdout();
  co::coCloseUnit(d, co::kSlotListing);
  co::coCloseUnit(d, co::kSlotDebugLog);
}

// ---- the inclined plane ---------------------------------------------------------------------

// The plane n.x = c, n = (1, 2, 3), through the box [0, 2]^3 of 16 fine cells a side: 8c =
// 48.45 puts every crossing of a lattice line at 0.45 of its cell along X, at 0.225 or 0.725
// along Y, at 0.15, 0.483 or 0.817 along Z: none near a node, none near the box's faces.
constexpr double kC = 48.45 / 8;
constexpr V3 kN{1, 2, 3};
constexpr int kNF = 16;
constexpr double kH = 1.0 / 8;

double dot(const V3& a, const V3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 add(const V3& a, const V3& b, double s = 1) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}

// The Block n.x >= c near the box: a tetrahedron with one face on the plane, far wider than the
// box, and its apex far along n, wound outwards.
std::vector<cbtest::Facet> halfspace() {
  const double len = std::sqrt(dot(kN, kN));
  const V3 n{kN[0] / len, kN[1] / len, kN[2] / len};
  const V3 p0{kC * kN[0] / 14, kC * kN[1] / 14, kC * kN[2] / 14};
  V3 u = cross(n, {1, 0, 0});
  const double ul = std::sqrt(dot(u, u));
  u = {u[0] / ul, u[1] / ul, u[2] / ul};
  const V3 v = cross(n, u);
  std::array<V3, 3> base;
  for (int k = 0; k < 3; ++k) {
    const double a = 2 * M_PI * k / 3;
    base[static_cast<std::size_t>(k)] = add(add(p0, u, 10 * std::cos(a)), v, 10 * std::sin(a));
  }
  const V3 apex = add(p0, n, 20);
  const V3 centre = add(p0, n, 5);
  std::vector<cbtest::Facet> t;
  const auto face = [&](V3 a, V3 b, V3 c) {
    if (dot(cross(add(b, a, -1), add(c, a, -1)), add(a, centre, -1)) < 0) std::swap(b, c);
    const auto f = [](const V3& p) {
      return ft::Vec3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    };
    t.push_back({f(a), f(b), f(c)});
  };
  face(base[0], base[1], base[2]);
  face(base[0], base[1], apex);
  face(base[1], base[2], apex);
  face(base[2], base[0], apex);
  return t;
}

// The volume below the plane m.x = alpha in the unit cube (m > 0), after Scardovelli and
// Zaleski (2000).
double planefraction(const V3& m, double alpha) {
  const auto F3 = [](double y) { return y > 0 ? y * y * y : 0.0; };
  const double sum = m[0] + m[1] + m[2];
  double v = F3(alpha);
  for (double mi : m) v += -F3(alpha - mi) + F3(alpha - sum + mi);
  return v / (6 * m[0] * m[1] * m[2]);
}

// The point of vertex v of the cut cell: corners from the cell's box, edge points from EdgeXYZ.
V3 vertexpoint(const co::CousBaseGrid& g, const co::ARCell& a, const co::CutInfo& r, int v) {
  const co::CoVertexOffset& o = co::coVertexOffset(v);
  const std::int32_t i[3] = {a.IX, a.IY, a.IZ};
  V3 p{};
  for (int k = 0; k < 3; ++k) {
    const co::CousAxisLines l = co::cousFineLines(g, k);
    const std::int32_t j = i[k];
    p[static_cast<std::size_t>(k)] = o[static_cast<std::size_t>(k)] == 0 ? l.F(j)
                                     : o[static_cast<std::size_t>(k)] == 2
                                         ? l.L(j)
                                         : r.EdgeXYZ.at(static_cast<std::size_t>(v - 9));
  }
  return p;
}

// Six times the signed volume the polygon's fan spans with the origin, turned by sign.
template <int N>
double fan(const co::CoPolygon<N>& p, const std::vector<V3>& pts, double sign) {
  double s = 0;
  for (int k = 2; k + 1 <= p.size(); ++k)
    s += dot(
        pts[static_cast<std::size_t>(p.at(1))],
        cross(pts[static_cast<std::size_t>(p.at(k))], pts[static_cast<std::size_t>(p.at(k + 1))]));
  return sign * s;
}

// The volume of a part from its side polygons (rings face out on E, N, H, in on W, S, L) and
// the cut face (its normal into the sunny part).
double partvolume(const std::array<co::CoSidePolygon, 6>& sides, const co::CoCutPolygon& cut,
                  double cutsign, const std::vector<V3>& pts) {
  double s = fan(cut, pts, cutsign);
  for (int f = 1; f <= 6; ++f)
    s += fan(sides[static_cast<std::size_t>(f - 1)], pts, co::cousIsHighFace(f) ? 1 : -1);
  return s / 6;
}

TEST(CoCutGeometry, InclinedPlaneCutsEveryCellItCrosses) {
  // the finest cells the plane crosses and the lattice edges it cuts, from the plane equation
  int crossed = 0;
  for (int i = 0; i < kNF; ++i)
    for (int j = 0; j < kNF; ++j)
      for (int k = 0; k < kNF; ++k) {
        const double lo = (i + 2 * j + 3 * k) * kH;
        crossed += lo < kC && kC < lo + 6 * kH ? 1 : 0;
      }
  int edges = 0;
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i <= kNF; ++i)
      for (int j = 0; j <= kNF; ++j)
        for (int k = 0; k <= kNF; ++k) {
          const int idx[3] = {i, j, k};
          if (idx[a] == kNF) continue;
          const double lo = (i + 2 * j + 3 * k) * kH;
          edges += lo < kC && kC < lo + kN[static_cast<std::size_t>(a)] * kH ? 1 : 0;
        }
  ASSERT_GT(crossed, 50);

  for (const int model : {1, 2}) {
    kvtest::TempDir dir;
    Cut x;
    x.g = cbtest::unitgrid(2, 2, 2, 3);
    x.keys.MaxLevel = 3;
    x.keys.iPrepareCutModel = model;
    x.c.p.table = {cbtest::surfacepatch(dir, halfspace(), co::CoPatchType::Block)};
    cutgrid(x, dir);
    // the plane as the surface holds it: its first triangle, in single precision
    const co::CoTriangle& base = x.c.p.table[0].Triangles.at(0);
    const auto d3 = [](const ft::Vec3& q) { return V3{q[0], q[1], q[2]}; };
    V3 m = cross(add(d3(base.p2), d3(base.p1), -1), add(d3(base.p3), d3(base.p1), -1));
    if (dot(m, kN) < 0) m = {-m[0], -m[1], -m[2]};
    const double cm = dot(m, d3(base.p1));
    ASSERT_NEAR(cm / std::sqrt(dot(m, m)) * std::sqrt(dot(kN, kN)), kC, 1e-3);
    EXPECT_EQ(x.moved, 0);
    EXPECT_EQ(x.w.cut.NoCutCells, crossed) << model;
    EXPECT_EQ(x.w.cut.NoCutToWhole, 0) << model;
    EXPECT_EQ(x.w.NoUnknowCell, 0) << model;
    EXPECT_EQ(x.w.NoUnknowPlate, 0) << model;
    EXPECT_EQ(static_cast<int>(x.t.CutInfos.size()), crossed) << model;
    std::map<std::int64_t, V3> keyed;  // the point of each cut point's key
    int checked = 0;
    co::cousForEachLeaf(x.t, [&](std::int32_t c) {
      const co::ARCell& a = x.t.at(c);
      if (a.CutInfo == 0) return;
      const co::CutInfo& r = x.t.CutInfos.at(static_cast<std::size_t>(a.CutInfo - 1));
      EXPECT_EQ(a.Lev, 3);
      EXPECT_EQ(r.PRPS_SUNNY, 1);
      EXPECT_EQ(r.PRPS_DARK, 0);
      EXPECT_EQ(r.TypeDark, co::CoCellKind::NotUsed);
      std::vector<V3> pts(21);
      for (int v = 1; v <= 20; ++v) pts[static_cast<std::size_t>(v)] = vertexpoint(x.g, a, r, v);
      const V3 low = pts[1];
      const double want = planefraction(m, (cm - dot(m, low)) / kH);
      const double cell = kH * kH * kH;
      const double sunny = partvolume(r.SunnyFaces, r.CutFace, -1, pts) / cell;
      const double dark = partvolume(r.DarkFaces, r.CutFace, 1, pts) / cell;
      EXPECT_NEAR(sunny, want, 1e-4) << model << " cell " << a.IX << " " << a.IY << " " << a.IZ;
      EXPECT_NEAR(dark, 1 - want, 1e-4) << model << " cell " << a.IX << " " << a.IY << " " << a.IZ;
      for (int v = 9; v <= 20; ++v) {
        const std::int64_t key = r.Point[static_cast<std::size_t>(v - 1)];
        if (key == 0) continue;
        const V3& p = pts[static_cast<std::size_t>(v)];
        EXPECT_NEAR((dot(m, p) - cm) / std::sqrt(dot(m, m)), 0, 1e-6);  // on the plane
        const auto [at, fresh] = keyed.emplace(key, p);
        if (fresh) continue;
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(at->second[static_cast<std::size_t>(k)], p[static_cast<std::size_t>(k)]);
      }
      ++checked;
    });
    EXPECT_EQ(checked, crossed);
    // one key per cut lattice edge, shared by the cells around it
    EXPECT_EQ(static_cast<int>(keyed.size()), edges) << model;
  }
}

// ---- a plate thinner than a cell --------------------------------------------------------------

TEST(CoCutGeometry, ThinPlateCrossesAnEdgeTwice) {
  kvtest::TempDir dir;
  Cut x;
  x.g = cbtest::unitgrid(2, 2, 2, 3);
  x.keys.MaxLevel = 3;
  x.keys.DbgCutCell = true;
  // a Block 0.03 thick inside the fine cells 0.375 .. 0.5 along X
  x.c.p.table = {cbtest::uspatch("plate", co::CoPatchType::Block, co::CoPatchShape::Cube, 0.40f, -1,
                                 -1, 0.03f, 4, 4)};
  cutgrid(x, dir);
  EXPECT_EQ(x.w.cut.NoCutCells, 0);
  EXPECT_EQ(x.w.NoUnknowCell, 0);
  const Lines log = kvtest::readlines(dir.root() + "t.log");
  const auto block =
      std::find(log.begin(), log.end(), " ========== More Intersections ==================");
  ASSERT_NE(block, log.end());
  ASSERT_GE(log.end() - block, 6);
  EXPECT_EQ(block[1], " Cell ix,iy,iz =    4    1    1");
  EXPECT_EQ(block[2], " scaDIR, iEDGE =  1  1");
  EXPECT_EQ(block[3], "#..Frac...Prps_before...Prps_after");
  EXPECT_EQ(block[4], "  1   0.200       1      0");
  EXPECT_EQ(block[5], "  2   0.440       0      1");
  // the cells along the plate are whole flow cells: the plate is lost
  co::cousForEachLeaf(x.t, [&](std::int32_t c) {
    EXPECT_EQ(x.t.at(c).PRPS, 1) << x.t.at(c).IX << " " << x.t.at(c).IY << " " << x.t.at(c).IZ;
  });
}

// ---- the trace of one cut cell ----------------------------------------------------------------

// The cell (2, 1, 1) of the cut below: X from 1 to 2, the plane x = 1.5 across its X edges, the
// Block (medium 0, object 1) beyond it; corners 1, 4, 5, 8 sunny, 2, 3, 6, 7 dark, the cut
// points 9, 11, 13, 15; every polygon a quadrilateral in its ring's direction (S: 1, 5, 13, 9
// from corner 1), the cut face 13, 15, 11, 9 facing -X, into the sunny part; no dark part.
const Lines kTracedCell{
    "",
    " ========= ARCell%CutInfo =====================",
    " ix,iy,iz =      2     1     1",
    " ----- Dir =      1",
    "  *iEDGE=  1 Frac= 0.5000 PRPS(B/A)=    1   0 ObjVOL(B/A)=    0   1 ObjCross=    1",
    "  *iEDGE=  2 Frac= 0.5000 PRPS(B/A)=    1   0 ObjVOL(B/A)=    0   1 ObjCross=    1",
    "  *iEDGE=  3 Frac= 0.5000 PRPS(B/A)=    1   0 ObjVOL(B/A)=    0   1 ObjCross=    1",
    "  *iEDGE=  4 Frac= 0.5000 PRPS(B/A)=    1   0 ObjVOL(B/A)=    0   1 ObjCross=    1",
    " ----- Dir =      2",
    "  .iEDGE=  1 PRPS=    1 ObjVOL=    0",
    "  .iEDGE=  2 PRPS=    1 ObjVOL=    0",
    "  .iEDGE=  3 PRPS=    0 ObjVOL=    1",
    "  .iEDGE=  4 PRPS=    0 ObjVOL=    1",
    " ----- Dir =      3",
    "  .iEDGE=  1 PRPS=    1 ObjVOL=    0",
    "  .iEDGE=  2 PRPS=    0 ObjVOL=    1",
    "  .iEDGE=  3 PRPS=    0 ObjVOL=    1",
    "  .iEDGE=  4 PRPS=    1 ObjVOL=    0",
    " ------------------- NodesState ----------------------------- ",
    "       Y                 S-----------------X-----------------D",
    "       |               / |                                 / |",
    "       +-- X         /   |                               /   |",
    "      /            /     |                             /     |",
    "      Z          /       |                           /       |",
    "               /         |                         /         |",
    "             /           |                       /           |",
    "           /             |                     /             |",
    "         S-----------------X-----------------D               |",
    "         |               |                   |               |",
    "         |               |                   |               |",
    "         |               |                   |               |",
    "         |               S-----------------X-|---------------D",
    "         |             /                     |             /",
    "         |           /                       |           /",
    "         |         /                         |         /",
    "         |       /                           |       /",
    "         |     /                             |     /",
    "         |   /                               |   /",
    "         | /                                 | /",
    "         S-----------------X-----------------D",
    " ------------------------------------------------------------- ",
    " ----- Sunny faces -----",
    "PRPS_SUNNY....= [F=1]           ",
    "OBJVOL_SUNNY..=    0",
    "PRPS_DARK.....= [Block]         ",
    "OBJVOL_DARK...=    1",
    " Vertex of Face \"W\" :   1  4  8  5",
    " Vertex of Face \"E\" : none!",
    " Vertex of Face \"S\" :  13  9  1  5",
    " Vertex of Face \"N\" :  15 11  4  8",
    " Vertex of Face \"L\" :   9 11  4  1",
    " Vertex of Face \"H\" :  13 15  8  5",
    " ----- Dark faces -----",
    " Vertex of Face \"W\" : none!",
    " Vertex of Face \"E\" :   2  3  7  6",
    " Vertex of Face \"S\" :   9 13  6  2",
    " Vertex of Face \"N\" :  11 15  7  3",
    " Vertex of Face \"L\" :  11  9  2  3",
    " Vertex of Face \"H\" :  15 13  6  7",
    " ----- Cut face -----",
    "OBJ_CUT.......=     1",
    " Vertex of Face \"CUT\" :  13 15 11  9",
    " Type of SUNNY CELL : HexaHedron",
    " Type of DARK  CELL : notUsed   ",
};

TEST(CoCutGeometry, TracedCell) {
  kvtest::TempDir dir;
  Cut x;
  // 3 x 2 x 2 unit cells; a Block from x = 1.5 on cuts the cells of the second layer
  x.g = cbtest::unitgrid(3, 2, 2, 0);
  x.keys.MaxLevel = 0;
  x.keys.iDbgIX = 2;
  x.keys.iDbgIY = 1;
  x.keys.iDbgIZ = 1;
  x.c.p.table = {cbtest::uspatch("blk", co::CoPatchType::Block, co::CoPatchShape::Cube, 1.5f, -1,
                                 -1, 2, 4, 4)};
  cutgrid(x, dir, true);
  EXPECT_EQ(x.w.cut.NoCutCells, 4);
  // after the rays of the cell, before and after the crossing moves, its cut
  const Lines log = kvtest::readlines(dir.root() + "t.log");
  const auto at = std::find(log.begin(), log.end(), kTracedCell[1]);
  ASSERT_NE(at, log.end());
  EXPECT_EQ(Lines(at - 1, log.end()), kTracedCell);
}

}  // namespace
