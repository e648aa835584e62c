// The "#X_" patches on a flat grid built through the grid store: which solid cells take the
// patch's structure material (boxes, a closed surface, a contour), the order of overlapping
// patches, the stage and count lines.
#include "compile/cousXPatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compile/coGEOInput.h"
#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/stlbox.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"

namespace {

using co::CoPatch;
using co::CoPatchShape;
using co::CoPatchType;
using co::CousGrid;

constexpr std::int16_t kSolid = 32;  // structure material 1
constexpr std::int16_t kFlow = 1;    // flow material 1

// The 4 x 4 x 4 unit cells of [0, 4]^3 as hexahedra of the flat grid, their nodes numbered
// through the node keys; every cell a solid of structure material 1.
CousGrid flatgrid() {
  const co::CousBaseGrid b = cbtest::unitgrid(4, 4, 4, 0);
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousNodeKeys k;
  co::cousAllocNodeKeys(k, d, 8 * 64);
  std::vector<std::array<std::int32_t, 8>> pos;
  CousGrid g;
  for (std::int32_t z = 1; z <= 4; ++z)
    for (std::int32_t y = 1; y <= 4; ++y)
      for (std::int32_t x = 1; x <= 4; ++x) {
        std::array<std::int32_t, 8> cx{}, cy{}, cz{}, p{};
        co::cousCellCorners(b, x, y, z, 0, cx, cy, cz);
        for (std::size_t v = 0; v < 8; ++v) p[v] = co::cousAddNode(k, b, cx[v], cy[v], cz[v]);
        pos.push_back(p);
        co::UNCell u;
        u.IX = static_cast<std::int16_t>(x);
        u.IY = static_cast<std::int16_t>(y);
        u.IZ = static_cast<std::int16_t>(z);
        u.CellKind = co::CoCellKind::Hexa;
        u.PRPS = kSolid;
        g.UNCells.push_back(u);
      }
  g.NoNodes = co::cousNumberNodes(k, d, b, g.UNNodes);
  for (std::size_t c = 0; c < pos.size(); ++c)
    for (std::size_t v = 0; v < 8; ++v) g.UNCells[c].Nodes[v] = co::cousNodeNumber(k, pos[c][v]);
  g.NoCells = static_cast<std::int32_t>(g.UNCells.size());
  return g;
}

// Cell (x, y, z) of the grid, each 1..4.
co::UNCell& at(CousGrid& g, int x, int y, int z) {
  return g.cell(x + 4 * (y - 1) + 16 * (z - 1));
}

// An "#X_" patch of structure material S and porous model P.
CoPatch xpatch(CoPatchShape shape, float x0, float y0, float z0, float dx, float dy, float dz,
               std::int16_t S, std::int16_t P = 0, int axis = 0) {
  CoPatch p = cbtest::uspatch("#X_P", CoPatchType::Struct, shape, x0, y0, z0, dx, dy, dz, axis);
  p.MatS = S;
  p.Model = P;
  return p;
}

// The structure material of every cell, z outer, then y, then x.
std::string materials(const CousGrid& g) {
  std::string s;
  for (const co::UNCell& u : g.UNCells) {
    int F = 0, S = 0, P = 0;
    co::cousDecodeMedium(u.PRPS, F, S, P);
    s += F != 0 ? 'f' : static_cast<char>('0' + S);
  }
  return s;
}

// The console lines of the call, without the times of the stage lines.
template <class Call>
std::vector<std::string> console(Call call) {
  testing::internal::CaptureStdout();
  call();
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> v;
  for (std::size_t p = 0, e; p < out.size(); p = e + 1) {
    e = out.find('\n', p);
    if (e == std::string::npos) e = out.size();
    const std::string line = out.substr(p, e - p);
    v.push_back(line.substr(0, line.find(", time=")));
  }
  return v;
}

TEST(CousXPatches, BoxesChangeOnlySolidCellsAndTheLastOneDecides) {
  co::CoDiag d;
  cbtest::testdiag(d);
  CousGrid g = flatgrid();
  at(g, 2, 2, 2).PRPS = kFlow;  // a flow cell keeps its medium
  at(g, 3, 2, 2).PRPS = 0;      // and so does a cell without material
  at(g, 2, 3, 2).PRPS = co::kPRPSUndetermined;
  // S = 2 over the centres 1.5 .. 2.5 (the bounds on the centres are inside), then S = 3
  // over 2.5 .. 3.5 with porous model 1
  const std::vector<CoPatch> x = {
      xpatch(CoPatchShape::Cube, 1.5f, 1.5f, 1.5f, 1, 1, 1, 2),
      xpatch(CoPatchShape::Cube, 2.5f, 2.5f, 2.5f, 1, 1, 1, 3, 1),
  };
  EXPECT_EQ(console([&] { co::cousApplyXPatches(d, x, g); }),
            (std::vector<std::string>{"C92 C95 #X_P ...", " No. Cells=5", "C93 C95 #X_P",
                                      "C92 C95 #X_P ...", " No. Cells=8", "C93 C95 #X_P"}));
  // layers z = 2 and 3, rows y = 1..4, x = 1..4
  EXPECT_EQ(materials(g).substr(16, 32),
            "1111"
            "1f01"  // the flow cell and the cell without material
            "1021"  // the undetermined cell at (2, 3, 2)
            "1111"
            "1111"
            "1221"
            "1233"  // (3, 3, 3) in both patches
            "1133");
  EXPECT_EQ(at(g, 3, 3, 3).PRPS, co::cousEncodeMedium(0, 3, 1));
  EXPECT_EQ(at(g, 2, 3, 2).PRPS, co::kPRPSUndetermined);
}

TEST(CousXPatches, APatchThatChangesNothingWritesOnlyItsStageLines) {
  co::CoDiag d;
  cbtest::testdiag(d);
  CousGrid g = flatgrid();
  const std::vector<CoPatch> x = {
      xpatch(CoPatchShape::Cube, 0.6f, 0.6f, 0.6f, 0.3f, 0.3f, 0.3f, 2)};
  EXPECT_EQ(console([&] { co::cousApplyXPatches(d, x, g); }),
            (std::vector<std::string>{"C92 C95 #X_P ...", "C93 C95 #X_P"}));
  EXPECT_EQ(materials(g), std::string(64, '1'));
}

TEST(CousXPatches, ASurfaceMarksTheCellsWhoseCentresItHolds) {
  // a box turned 45 degrees about Z round (2, 2), |x - 2| + |y - 2| <= 1.5, from z = 0.25 to
  // 3.75: of the centres in its bounds those with |dx| + |dy| = 2 or 3 lie outside
  std::vector<cbtest::Facet> tri = cbtest::boxtriangles(0, 1);
  for (cbtest::Facet& f : tri)
    for (ft::Vec3& p : f)
      p = {2 + 1.5f * (p[0] - p[1]), 2 + 1.5f * (p[0] + p[1] - 1), 0.25f + 3.5f * p[2]};
  CoPatch x = xpatch(CoPatchShape::Body3D, 0.5f, 0.5f, 0.25f, 3, 3, 3.5f, 2);
  for (const cbtest::Facet& f : tri) {
    co::CoTriangle t;
    t.p1 = f[0];
    t.p2 = f[1];
    t.p3 = f[2];
    x.Triangles.push_back(t);
  }
  co::coFitSurface(x.Triangles, {{0.5f, 0.5f, 0.25f}, {3, 3, 3.5f}, false}, x.Volume, x.Area);
  x.NoElement = 12;
  co::CoDiag d;
  cbtest::testdiag(d);
  CousGrid g = flatgrid();
  EXPECT_EQ(console([&] { co::cousXPatchSurface(d, x, g); }),
            std::vector<std::string>{" No. Cells=16"});
  const std::string layer = materials(g).substr(16, 16);
  EXPECT_EQ(layer,
            "1111"
            "1221"
            "1221"
            "1111");
  EXPECT_EQ(materials(g).substr(0, 16), layer);  // every layer alike
}

TEST(CousXPatches, AContourMarksTheCellsWhoseCentresItHolds) {
  // an L in the plane of each axis: the square [1, 3]^2 without its quarter above 2 in both
  // coordinates, extruded over the whole grid
  for (int axis : {1, 2, 3}) {
    co::CoContour c;
    c.s = {1, 3, 3, 2, 2, 1};
    c.t = {1, 1, 2, 2, 3, 3};
    co::coFitContour(c, 1, 1, 2, 2, false);
    CoPatch x = xpatch(CoPatchShape::Body2D, 0, 0, 0, 4, 4, 4, 2, 0, axis);
    ASSERT_EQ(co::coStoreContour(c, x.Segments, x.NoElement).msg, 0);
    co::CoDiag d;
    cbtest::testdiag(d);
    CousGrid g = flatgrid();
    EXPECT_EQ(console([&] { co::cousXPatchContour(d, x, g); }),
              std::vector<std::string>{" No. Cells=12"});
    // the cells (2, 2), (3, 2), (2, 3) of the plane in every layer
    const auto plane = [](const co::UNCell& u, int a) {
      const int i[3] = {u.IX, u.IY, u.IZ};
      return std::array<int, 2>{i[a % 3], i[(a + 1) % 3]};
    };
    for (const co::UNCell& u : g.UNCells) {
      const auto [s, t] = plane(u, axis);
      const bool in = (s == 2 || s == 3) && (t == 2 || t == 3) && !(s == 3 && t == 3);
      EXPECT_EQ(u.PRPS, in ? co::cousEncodeMedium(0, 2, 0) : kSolid)
          << axis << " " << u.IX << u.IY << u.IZ;
    }
    EXPECT_TRUE(co::cousInsideContour(x, 1.5f, 2.5f));
    EXPECT_FALSE(co::cousInsideContour(x, 2.5f, 2.5f));
  }
}

}  // namespace
