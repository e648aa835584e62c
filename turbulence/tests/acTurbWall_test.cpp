// The wall-function map on the minigrid box (plain and with its refined octant) and on a
// structured block: the records of axis, corner, inclined and fluid-structure walls, the face
// bits, the wall speed, the y+ table and the fixed values at the fluid-structure walls.
#include "turbulence/acTurbWall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/stkBC.h"
#include "core/grid/stkAccess.h"
#include "core/grid/uskLists.h"
#include "core/testing/hctest.h"
#include "core/testing/stkasmbox.h"
#include "core/testing/uskeqbox.h"
#include "ftools/fformat.h"
#include "turbulence/tests/wallpatch.h"

namespace {

using hc::i32;
using hc::TWallTur;

// ---- the fill callbacks on hand-made faces -----------------------------------------------------

struct Fill {
  std::vector<TWallTur> recs = std::vector<TWallTur>(4);
  std::vector<i32> map = std::vector<i32>(10, 0);
  hc::AcTurbWallMap m{recs, map, 1};
  hc::UskIterCur w;

  // Face `face` of cell `cell` on patch ip with the axis, distance and normal.
  void face(i32 cell, i32 face, bool boundary, i32 axis, float dist, hc::UskVec3 n, i32 ip,
            i32 bc = 0) {
    w.HRWallDist = dist;
    w.HRWallNormX = n[0];
    w.HRWallNormY = n[1];
    w.HRWallNormZ = n[2];
    hc::acTurbWallFillUs(m, w, {cell, face}, boundary, axis, bc, bc, bc, ip);
  }
  const TWallTur& rec(i32 cell) const { return recs[static_cast<std::size_t>(map[cell - 1] - 1)]; }
};

TEST(AcTurbWallFillUs, InclinedFacesAxisFacesAndPatchOrder) {
  Fill f;
  const float s = std::sqrt(0.5f);
  // Cell 2: an inclined face first; later axis faces change nothing.
  f.face(2, 7, true, 0, 0.3f, {s, s, 0}, 1, 4);
  f.face(2, 8, true, 1, 0.1f, {-1, 0, 0}, 2, 5);
  f.face(2, 9, true, 3, 0.2f, {0, 0, -1}, 2, 5);
  EXPECT_EQ(f.rec(2).WFlags, 1);
  EXPECT_EQ(f.rec(2).Dist, 0.3f);
  EXPECT_EQ(f.rec(2).IFace, 7);
  EXPECT_EQ(f.rec(2).IPatch, 1);
  EXPECT_EQ(f.rec(2).IBCX, 4);
  // Cell 5: an axis face, then an inclined one: bit 0 joins the axis bit, its data overwrite.
  f.face(5, 3, true, 2, 0.1f, {0, -1, 0}, 1);
  f.face(5, 4, true, 0, 0.4f, {s, 0, s}, 1);
  EXPECT_EQ(f.rec(5).WFlags, 1 | 4);
  EXPECT_EQ(f.rec(5).Dist, 0.4f);
  EXPECT_EQ(f.rec(5).coVEL, (std::array<float, 3>{s, 0, s}));
  EXPECT_EQ(f.rec(5).IFace, 4);
  // Cell 3 on two patches with different heights: roughness of the first patch, patch and
  // conditions of the last face written.
  f.w.IsHRPatch = true;
  f.w.HRPatch = 0.002f;
  f.face(3, 11, true, 1, 0.1f, {-1, 0, 0}, 1, 6);
  f.w.HRPatch = 0.005f;
  f.face(3, 12, true, 2, 0.1f, {0, -1, 0}, 3, 7);
  EXPECT_EQ(f.rec(3).IsRough, 1);
  EXPECT_EQ(f.rec(3).HR, 0.002f);
  EXPECT_EQ(f.rec(3).IPatch, 3);
  EXPECT_EQ(f.rec(3).IBCZ, 7);
  EXPECT_EQ(f.rec(3).WFlags, 2 | 4);
  EXPECT_EQ(f.m.HRMax, 0.002f);  // raised at the record's creation only
  // Fluid-structure faces: IFace < 0 whatever the sign of the list entry.
  f.w.IsHRPatch = false;
  f.face(8, 21, false, 3, 0.1f, {0, 0, 1}, 4);
  EXPECT_EQ(f.rec(8).IFace, -21);
  f.face(8, -22, false, 3, 0.1f, {0, 0, 1}, 4);
  EXPECT_EQ(f.rec(8).IFace, -22);
  EXPECT_EQ(f.m.NoWALLTURFill, 4);
  EXPECT_EQ(f.rec(8).ICV, 8);
}

TEST(AcTurbWallRough, NegativeHeightsAndNaN) {
  std::vector<TWallTur> recs;
  std::vector<i32> map;
  hc::AcTurbWallMap m{recs, map, 0};
  hc::acTurbWallRoughSt(m, {-0.1f, true});
  hc::acTurbWallRoughSt(m, {-0.3f, true});
  EXPECT_EQ(m.HRMax, 0.0f);
  EXPECT_TRUE(m.IsRoughWall);
  hc::acTurbWallRoughSt(m, {0.5f, false});  // no datum: nothing
  EXPECT_EQ(m.HRMax, 0.0f);
  m.HRMax = std::nanf("");
  hc::acTurbWallRoughUs(m, {0.01f, true});
  EXPECT_EQ(m.HRMax, 0.01f);
}

TEST(AcTurbWallComplete, CornerWeights) {
  // Walls across X and Y: Dist = 0.5/sqrt(1/hX^2 + 1/hY^2), weights 1 - (1/h_a^2)/S, which is
  // (r_XY + r_XZ)/(1 + r_XY + r_XZ) with r_ab = (h_a/h_b)^2.
  TWallTur r;
  r.WFlags = 2 | 4;
  const float hx = 0.1f, hy = 0.05f, hz = 0.2f;
  hc::acTurbWallComplete(r, {hx, hy, hz}, false);
  const double S = 1 / (hx * hx) + 1 / (hy * hy);
  EXPECT_NEAR(r.Dist, 0.5 / std::sqrt(S), 1e-7);
  const double rxy = (hx / hy) * (hx / hy), rxz = (hx / 1e10) * (hx / 1e10);
  EXPECT_NEAR(r.coVEL[0], (rxy + rxz) / (1 + rxy + rxz), 1e-6);
  EXPECT_NEAR(r.coVEL[1], 1 - 1 / (hy * hy) / S, 1e-6);
  EXPECT_NEAR(r.coVEL[2], 1.0f, 1e-6);
  // One axis (unstructured): an own-distance record that keeps its face's data.
  TWallTur one;
  one.WFlags = 8;
  one.Dist = 0.3f;
  one.coVEL = {0, 0, 1};
  hc::acTurbWallComplete(one, {hx, hy, hz}, false);
  EXPECT_EQ(one.WFlags, 1);
  EXPECT_EQ(one.Dist, 0.3f);
  // Structured: half the width along the one wall axis.
  hc::acTurbWallComplete(one = TWallTur{}, {0.02f, 0.5f, 1}, true);
  TWallTur st;
  st.WFlags = 2;
  hc::acTurbWallComplete(st, {0.02f, 0.5f, 1}, true);
  EXPECT_FLOAT_EQ(st.Dist, 0.01f);
  EXPECT_NEAR(st.coVEL[0], 0.0f, 1e-6);
  EXPECT_NEAR(st.coVEL[1], 1.0f, 1e-6);
}

// ---- the unstructured map ----------------------------------------------------------------------

// The box of 2 x 2 x 4 coarse cells of [0, 1]^3, top layer structure, with the variables UGX,
// UGY, UGZ, KTUR: patch 1 "Floor" the low Z and high Z boundary faces (the high ones lie on
// structure cells), 2 "Side" the low X boundary faces, 3 "Solid" the contact faces, 4 "Open"
// (no wall), 5 "Empty" a wall patch without faces.
struct UsWalls {
  uskeq::Box b;
  hc::HcContext& c = b.c;
  std::vector<i32> lowZ, highZ, lowX, contact;
  hc::AcTurbState s;

  static hc::MgUnstructSpec spec(bool refine) {
    hc::MgUnstructSpec sp;
    sp.coarse = {2, 2, 4};
    sp.refine = refine;
    sp.solid = true;
    return sp;
  }
  explicit UsWalls(bool refine) : b(spec(refine), {"UGX", "UGY", "UGZ", "KTUR"}) {
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IUGZ = 3;
    x.IKTUR = 4;
    s.vars = {1, 2, 3, 0, 0, 4, 0, 0, 0};
    s.set.TurbModel = 2;
    s.set.IsUseWallTUR = true;
    s.structured = false;
    b.flow(1.0f, 1e-5f);
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 f = 1; f <= g.IFBS_L; ++f) {
      const hc::UskFaceBS& r = g.facebs(f);
      if (r.Normal[2] < 0) lowZ.push_back(f);
      if (r.Normal[2] > 0) highZ.push_back(f);
      if (r.Normal[0] < 0) lowX.push_back(f);
    }
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskFaceXYZ& r = g.facexyz(f);
      if (r.flags & hc::kUskFaceContact)
        contact.push_back(hc::uskContactSides(r).flowIsPOS ? f : -f);
    }
    c.cas.Patches.e.resize(5);
    c.cas.Patches.allocated = true;
    std::vector<i32> floor = lowZ;
    floor.insert(floor.end(), highZ.begin(), highZ.end());
    patch(1, "Floor", 4, true, floor);
    patch(2, "Side", 4, true, lowX);
    patch(3, "Solid", 5, false, contact);
    patch(4, "Open", 4, false, lowX);
    patch(5, "Empty", 4, true, {});
  }
  void patch(i32 i, std::string name, i32 type, bool wall, const std::vector<i32>& faces) {
    walltest::usPatch(c.cas, i, std::move(name), type, wall, faces);
  }
  const hc::UskGrid& g() const { return c.ugrid.grid; }
  const TWallTur* rec(i32 cell) const {
    const i32 r = c.turb.clMapWALLTUR[static_cast<std::size_t>(cell - g().IpCVF)];
    return r == 0 ? nullptr : &s.WALLTUR[static_cast<std::size_t>(r - 1)];
  }
  void build() {
    hc::uskTurbBuildWallMap(c, s);
    hc::acTurbWallViews(c, s);
  }
};

class UsWallMap : public ::testing::TestWithParam<bool> {};

TEST_P(UsWallMap, AxisCornerAndContactRecords) {
  UsWalls t(GetParam());
  t.build();
  const hc::UskGrid& g = t.g();
  // One record per distinct flow cell of a wall face.
  std::set<i32> cells;
  for (i32 f : t.lowZ) cells.insert(g.facebs(f).Cell);
  for (i32 f : t.lowX)
    if (g.usmatf(g.facebs(f).Cell) != 0) cells.insert(g.facebs(f).Cell);
  std::set<i32> contactCells;
  for (i32 h : t.contact) contactCells.insert(h > 0 ? g.posCell(h) : g.negCell(-h));
  cells.insert(contactCells.begin(), contactCells.end());
  ASSERT_EQ(t.s.nWALLTUR, static_cast<i32>(cells.size()));
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const TWallTur* r = t.rec(cell);
    ASSERT_EQ(r != nullptr, cells.count(cell) == 1) << cell;
    if (r != nullptr) {
      EXPECT_EQ(r->ICV, cell);
    }
  }
  // A floor cell away from the side: the face's distance and normal.
  for (i32 f : t.lowZ) {
    const hc::UskFaceBS& bs = g.facebs(f);
    if (bs.Centre[0] < 0.5f) continue;
    const TWallTur& r = *t.rec(bs.Cell);
    EXPECT_EQ(r.WFlags, 1);
    EXPECT_EQ(r.Dist, bs.Dist);
    EXPECT_EQ(r.coVEL, (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(r.IFace, f);
    EXPECT_EQ(r.IPatch, 1);
  }
  // The cell in the corner of floor and side (fine cells of 0.25 x 0.25 x 0.125 when refined,
  // else 0.5 x 0.5 x 0.25).
  const float hx = GetParam() ? 0.25f : 0.5f, hz = GetParam() ? 0.125f : 0.25f;
  i32 corner = 0;
  for (i32 f : t.lowX)
    for (i32 e : t.lowZ)
      if (g.facebs(f).Cell == g.facebs(e).Cell && g.facebs(f).Centre[1] < hx)
        corner = g.facebs(f).Cell;
  ASSERT_NE(corner, 0);
  const TWallTur& r = *t.rec(corner);
  EXPECT_EQ(r.WFlags, 2 | 8);
  const float S = 1 / (hx * hx) + 1 / (hz * hz);
  EXPECT_FLOAT_EQ(r.Dist, 0.5f / std::sqrt(S));
  EXPECT_FLOAT_EQ(r.coVEL[0], 1 - 1 / (hx * hx) / S);
  EXPECT_NEAR(r.coVEL[1], 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(r.coVEL[2], 1 - 1 / (hz * hz) / S);
  EXPECT_EQ(r.IPatch, 2);  // written last
  // The cells under the structure: stationary walls, IFace the negated inner face.
  for (i32 h : t.contact) {
    const i32 f = std::abs(h);
    const TWallTur& w = *t.rec(h > 0 ? g.posCell(f) : g.negCell(f));
    EXPECT_EQ(w.IBCX, 0);
    EXPECT_EQ(w.IBCY, 0);
    EXPECT_EQ(w.IBCZ, 0);
    if (w.WFlags == 1) {
      EXPECT_EQ(w.IFace, -f);
    }
    EXPECT_LT(w.IFace, 0);
  }
  // The face bits: 64 where the POS cell has a record, 128 where the NEG cell has one.
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::uint16_t b = g.facexyz(f).CycFlags;
    EXPECT_EQ((b & hc::kUskCycWallPOS) != 0, t.rec(g.posCell(f)) != nullptr) << f;
    EXPECT_EQ((b & hc::kUskCycWallNEG) != 0, t.rec(g.negCell(f)) != nullptr) << f;
  }
  // The core views hold the records' values.
  t.s.WALLTUR[2].IsWallFun = 1;
  hc::acTurbWallViews(t.c, t.s);
  ASSERT_EQ(t.c.turb.WALLTUR.size(), t.s.WALLTUR.size());
  EXPECT_EQ(t.c.turb.WALLTUR[2], 1);
  EXPECT_EQ(t.c.turb.WALLTUR[1], 0);
  EXPECT_EQ(t.s.WallDist[2], t.s.WALLTUR[2].Dist);
  EXPECT_EQ(t.c.stkBC.wall.MapWALLTUR, nullptr);  // the structured view stays empty
}

INSTANTIATE_TEST_SUITE_P(PlainAndRefined, UsWallMap, ::testing::Bool());

TEST(UskTurbBuildWallMap, LVELNoWallsAndFree) {
  UsWalls t(false);
  // LVEL: the roughness alone, no map.
  t.c.cas.SpeDat.r.names = {"Side.HR"};
  t.c.cas.SpeDat.r.values = {0.003f};
  t.s.set.TurbModel = 1;
  t.build();
  EXPECT_TRUE(t.c.turb.clMapWALLTUR.empty());
  EXPECT_EQ(t.s.nWALLTUR, 0);
  EXPECT_TRUE(t.s.IsRoughWall);
  EXPECT_EQ(t.s.HRMax, 0.003f);
  // A grid without wall faces: no records; the update and the report do nothing.
  t.s.set.TurbModel = 2;
  for (i32 i : {1, 2, 5}) t.c.cas.Patches(i).IsWall = false;
  t.c.cas.Patches(3).active = 0;
  t.build();
  EXPECT_EQ(t.s.nWALLTUR, 0);
  EXPECT_TRUE(t.s.WALLTUR.empty());
  EXPECT_TRUE(t.c.turb.WALLTUR.empty());
  hc::uskTurbUpdateWallMap(t.c, t.s);
  // With records, acTurbWallFree drops them and the views.
  for (i32 i : {1, 2}) t.c.cas.Patches(i).IsWall = true;
  t.build();
  EXPECT_GT(t.s.nWALLTUR, 0);
  hc::acTurbWallFree(t.c, t.s);
  EXPECT_EQ(t.s.nWALLTUR, 0);
  EXPECT_TRUE(t.c.turb.clMapWALLTUR.empty());
  EXPECT_TRUE(t.c.turb.WALLTUR.empty());
}

// ---- the wall speed
// ------------------------------------------------------------------------------

TEST(UskTurbUpdateWallMap, MovingLidMarkerAndLimit) {
  UsWalls t(false);
  // The floor moves at 1 along x (UGX's condition on patch 1); the UGY condition is the marker
  // of "the cell's own value"; the fluid is at rest but for v = 0.5.
  hc::AcCase& cas = t.c.cas;
  cas.Main.NoBound = 2;
  cas.VBound.e.resize(4);
  cas.VBound.allocated = true;
  const auto cond = [&](i32 row, i32 phi, float v) {
    cas.VBound(row).IPATCH = 1;
    cas.VBound(row).IPHI = phi;
    hc::acInitVariant(cas.VBound(row).Value, v);
  };
  cond(1, 1, 1.0f);
  cond(2, 2, -1.66e22f);
  for (i32 cell = t.g().IpCVF; cell <= t.g().IpCVL; ++cell) t.c.fields.usF8(cell, 2) = 0.5;
  t.build();
  hc::uskTurbUpdateWallMap(t.c, t.s);
  const i32 f = t.lowZ.back();  // a floor face away from the side
  const i32 cell = t.g().facebs(f).Cell;
  const TWallTur& r = *t.rec(cell);
  ASSERT_EQ(r.WFlags, 1);
  EXPECT_EQ(r.IBCX, 1);
  EXPECT_EQ(r.IBCY, 2);
  EXPECT_FLOAT_EQ(r.VelCell, 1.0f);
  // A cell under the structure at rest: VelCell 0, which the limit raises to 0.001·nu/Dist.
  for (i32 k = t.g().IpCVF; k <= t.g().IpCVL; ++k) t.c.fields.usF8(k, 2) = 0.0;
  hc::uskTurbUpdateWallMap(t.c, t.s);
  const i32 rest = t.s.nWALLTUR;
  ASSERT_LT(t.s.WALLTUR.back().IFace, 0);
  hc::TWallTur& w = t.s.WALLTUR[static_cast<std::size_t>(rest - 1)];
  EXPECT_EQ(w.VelCell, 0.0f);
  hc::acTurbLimitREU(t.s, rest, 1e-5f);
  EXPECT_FLOAT_EQ(w.VelCell, 0.001f * (1e-5f + 1e-20f) / w.Dist);
}

TEST(AcTurbWallSpeed, NormalAndWeights) {
  TWallTur own;
  own.WFlags = 1;
  own.coVEL = {0, 0, 1};
  // Only the part parallel to the wall counts.
  EXPECT_FLOAT_EQ(hc::acTurbWallSpeed(own, {3, 4, 7}, {0, 0, 0}), 5.0f);
  TWallTur axes;
  axes.WFlags = 2 | 4;
  axes.coVEL = {0.2f, 0.8f, 1.0f};
  EXPECT_FLOAT_EQ(hc::acTurbWallSpeed(axes, {1, 2, 3}, {1, 0, 0}), std::sqrt(0.8f * 4 + 1.0f * 9));
}

// ---- the y+ table
// --------------------------------------------------------------------------------

std::vector<std::string> reportLines(hc::HcContext& c, const hc::AcTurbState& s) {
  kvtest::TempDir dir;
  const std::string file = dir.root() + "case.lst";
  hc::acOpenUnitChecked(c, hc::kLuListing, file);
  hc::uskTurbYplusReport(c, s);
  hc::acCloseAllUnits(c.units);
  return hctest::readlines(file);
}

TEST(UskTurbYplusReport, Lines) {
  UsWalls t(false);
  t.build();
  for (i32 cell = t.g().IpCVF; cell <= t.g().IpCVL; ++cell) t.c.fields.usF8(cell, 4) = 0.04;
  float y = 1.0f;
  for (TWallTur& r : t.s.WALLTUR) r.YPLUS = (y += 0.5f);
  const std::vector<std::string> lines = reportLines(t.c, t.s);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "=========== Turbulence Parameters ==========");
  EXPECT_EQ(lines[2], " # Patch Name      RetN(min)     RetN(max)  YPLUS(min)  YPLUS(max)");
  // The floor's high faces lie on structure cells: RetN 0 and YPLUS(min) 0 from them; the
  // others sqrt(0.04)·0.125/1e-5.
  EXPECT_EQ(lines[3].substr(0, 21), "   1 Floor           ");
  EXPECT_EQ(lines[3].substr(21, 26), "   0.0000       2500.0    ");
  EXPECT_EQ(lines[3].substr(47, 12), "   0.0000   ");
  // ... but they come last in the patch's list and leave YPLUS(max) the records' largest.
  float most = 0;
  for (i32 f : t.lowZ) most = std::max(most, t.rec(t.g().facebs(f).Cell)->YPLUS);
  EXPECT_EQ(lines[3].substr(60), ft::fwrite("(1x,g12.5)", {most}));
  EXPECT_EQ(lines[4].substr(0, 21), "   2 Side            ");
  EXPECT_EQ(lines[5].substr(0, 21), "   3 Solid           ");
  // A wall patch without faces keeps its initial extremes.
  EXPECT_EQ(lines[6], "   4 Empty             0.10000E+21  -1.0000      0.10000E+21  -1.0000    ");
}

// The fixed value of KTUR's wall condition at the contact faces: Gamma·area/distance towards
// it at each flow cell under the structure, nothing at the boundary faces; "FixFlux" nothing.
TEST(AcTurbStructWallUs, FixedValueAtTheContactFacesOnly) {
  for (const bool fixed : {true, false}) {
    UsWalls t(false);
    hc::AcCase& cas = t.c.cas;
    cas.Main.NoBound = 0;
    cas.VBound.e.resize(2);
    hc::acInitVariant(cas.VBound(1).Coef, fixed ? -1e30f : -2e30f);
    hc::acInitVariant(cas.VBound(1).Value, 0.3f);
    for (i32 cell = t.g().IpCVF; cell <= t.g().IpCVL; ++cell) {
      t.b.GamG(cell, 1) = 2.0f;
      t.c.fields.usF8(cell, 4) = 1.0;
    }
    cf::Array<double, 2> Ap = t.b.ApG, Rp = t.b.RpG;
    hc::UskCellSourceKit k;
    k.diag = hc::uskView(Ap);
    k.Rp = hc::uskView(Rp);
    k.phi = hc::uskView(std::as_const(t.c.fields.usF8), 4);
    double term = 0;
    hc::uskTurbStructWalls(t.c, t.s, 4, k, term);
    std::map<i32, double> want;
    for (i32 h : t.contact) {
      const i32 f = std::abs(h);
      const hc::UskFaceXYZ& r = t.g().facexyz(f);
      const i32 cell = h > 0 ? t.g().posCell(f) : t.g().negCell(f);
      const float d = std::abs(r.Centre[2] - t.g().cells(cell).Centre[2]);
      if (fixed) want[cell] += double{2.0f * r.Area / d};
    }
    double sum = 0;
    for (i32 cell = t.g().IpCVF; cell <= t.g().IpCVL; ++cell) {
      const double sp = want.count(cell) ? want[cell] : 0.0;
      EXPECT_NEAR(Ap(cell, 1), sp, 1e-6 * (1 + sp)) << fixed << " " << cell;
      EXPECT_NEAR(Rp(cell, 1), sp * (0.3 - 1.0), 1e-6 * (1 + sp)) << fixed << " " << cell;
      sum += sp * 0.7;
    }
    EXPECT_NEAR(term, sum, 1e-6 * (1 + sum));
    EXPECT_EQ(want.empty(), !fixed);
  }
}

// ---- the structured map
// --------------------------------------------------------------------------

// A block of 4 x 4 calculated CVs 0.02 m wide, with UGX, UGY, KTUR: patch 1 "Floor" the low Y
// sides of row iy 2, patch 2 "Left" the low X sides of column ix 2.
struct StWalls {
  asmtest::AsmBox b;
  hc::HcContext& c = b.c;
  hc::AcTurbState s;
  static hc::MgStructSpec spec(i32 TypeMesh) {
    hc::MgStructSpec sp;
    sp.calc = {4, 4, 1};
    sp.TypeMesh = TypeMesh;
    sp.origin = {TypeMesh == 2 ? 1.0f : 0.0f, 0, 0};
    sp.width = {0.02f, 0.02f, 1.0f};
    return sp;
  }
  explicit StWalls(i32 TypeMesh = 1) : b(spec(TypeMesh), {"UGX", "UGY", "KTUR"}) {
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IKTUR = 3;
    s.vars = {1, 2, 0, 0, 0, 3, 0, 0, 0};
    s.set.TurbModel = 2;
    s.structured = true;
    c.cas.Patches.e.resize(2);
    c.cas.Patches.allocated = true;
    patch(1, "Floor", 4, {2, 5, 2, 2}, 4);
    patch(2, "Left", 4, {2, 2, 2, 5}, 1);
  }
  hc::TPatch& patch(i32 i, std::string name, i32 type, std::array<i32, 4> box, std::int16_t flags) {
    hc::TPatch& p = c.cas.Patches(i);
    name.resize(16, ' ');
    p.Name = name;
    p.Type = type;
    p.IsWall = type == 4;
    p.active = 1;
    p.ixF = box[0];
    p.ixL = box[1];
    p.iyF = box[2];
    p.iyL = box[3];
    p.izF = p.izL = 1;
    p.SideFlags = flags;
    return p;
  }
  const TWallTur* rec(i32 ix, i32 iy) const {
    const i32 r = c.turb.MapWALLTUR[static_cast<std::size_t>(c.stk.held(ix, iy, 1))];
    return r == 0 ? nullptr : &s.WALLTUR[static_cast<std::size_t>(r - 1)];
  }
};

TEST(StkTurbBuildWallMap, HalfWidthCornerAndViews) {
  StWalls t;
  hc::stkTurbBuildWallMap(t.c, t.s);
  hc::acTurbWallViews(t.c, t.s);
  ASSERT_EQ(t.s.nWALLTUR, 7);
  const TWallTur& floor = *t.rec(4, 2);
  EXPECT_EQ(floor.WFlags, 4);
  EXPECT_FLOAT_EQ(floor.Dist, 0.01f);
  EXPECT_EQ(floor.ICV, hc::stkLinearIndex(t.c.stk, 4, 2, 1));
  EXPECT_EQ(floor.IPatch, 1);
  const TWallTur& corner = *t.rec(2, 2);
  EXPECT_EQ(corner.WFlags, 2 | 4);
  EXPECT_FLOAT_EQ(corner.Dist, 0.01f / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(corner.coVEL[0], 0.5f);
  EXPECT_NEAR(corner.coVEL[2], 1.0f, 1e-6);
  EXPECT_EQ(corner.IPatch, 2);
  EXPECT_EQ(t.rec(3, 3), nullptr);
  // The structured conditions' view: the map and the distances.
  EXPECT_EQ(t.c.stkBC.wall.MapWALLTUR, t.c.turb.MapWALLTUR.data());
  EXPECT_FLOAT_EQ(hc::stkbc::wallDist(t.c.stkBC.wall, t.c.stk.held(4, 2, 1)), 0.01f);
  EXPECT_EQ(hc::stkbc::wallDist(t.c.stkBC.wall, t.c.stk.held(3, 3, 1)), 1e20f);
  // Both X sides on a wall: one bit for X.
  t.patch(2, "Left", 4, {2, 2, 2, 5}, 3);
  hc::stkTurbBuildWallMap(t.c, t.s);
  EXPECT_EQ(t.rec(2, 4)->WFlags, 2);
  EXPECT_FLOAT_EQ(t.rec(2, 4)->Dist, 0.01f);
}

TEST(StkTurbUpdateWallMap, MovingLid) {
  StWalls t;
  hc::AcCase& cas = t.c.cas;
  cas.Main.NoBound = 1;
  cas.VBound.e.resize(3);
  cas.VBound(1).IPATCH = 1;
  cas.VBound(1).IPHI = 1;
  hc::acInitVariant(cas.VBound(1).Value, 1.0f);
  t.c.cas.Patches(2).active = 0;
  hc::stkTurbBuildWallMap(t.c, t.s);
  ASSERT_EQ(t.s.nWALLTUR, 4);
  EXPECT_EQ(t.rec(3, 2)->IBCX, 1);
  hc::stkTurbUpdateWallMap(t.c, t.s);
  EXPECT_NEAR(t.rec(3, 2)->VelCell, 1.0f, 1e-6);
}

// ---- the fluid-structure walls --------------------------------------------------------------

struct StructWall : StWalls {
  cf::Array3<double> Ap, Rp;
  double flux = 0;
  hc::StkBCKit k;
  explicit StructWall(i32 TypeMesh, float coef, i32 type = 5, std::int16_t flags = 3)
      : StWalls(TypeMesh) {
    c.cas.Patches.e.resize(1);
    patch(1, "Solid", type, {3, 3, 3, 3}, flags);
    c.cas.Main.NoBound = 0;
    c.cas.VBound.e.resize(2);
    hc::acInitVariant(c.cas.VBound(1).Coef, coef);  // KTUR's slot
    hc::acInitVariant(c.cas.VBound(1).Value, 0.25f);
    c.stkWork.GamG = cf::Array3<float>(c.les.IDF, c.les.IDL, 2.0f);
    Ap = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
    Rp = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
    for (i32 ix = 1; ix <= 6; ++ix)
      for (i32 iy = 1; iy <= 6; ++iy) c.fields.F8(ix, iy, 1, 3) = 1.0;
    k.s = &c.stk;
    k.phi = c.fields.F8.view().column(3).data;
    k.Ap = Ap.span().data();
    k.Rp = Rp.span().data();
    k.BCFluxSum = &flux;
    hc::stkBCSetPlace(k, 0);
    hc::stkTurbStructWalls(c, s, 3, k);
  }
  double F(i32 ix, i32 iy) const { return c.fields.F8(ix, iy, 1, 3); }
};

TEST(AcTurbStructWallSt, FixedValueOtherKindsAndBoundaryPatches) {
  // Both X sides fixed at 0.25: two sources |A|·Gamma/d = 0.02·2/0.01, both neighbours 0.
  StructWall fix(1, -1e30f);
  EXPECT_NEAR(fix.Ap(3, 3, 1), 2 * 4.0, 1e-5);
  EXPECT_NEAR(fix.Rp(3, 3, 1), 2 * 4.0 * (0.25 - 1.0), 1e-5);
  EXPECT_NEAR(fix.flux, 6.0, 1e-5);
  EXPECT_EQ(fix.F(2, 3), 0.0);
  EXPECT_EQ(fix.F(4, 3), 0.0);
  EXPECT_EQ(fix.F(3, 2), 1.0);
  // "FixFlux" and a positive Coef: no source, the neighbours take the CV's value.
  for (const float coef : {-2e30f, 5.0f}) {
    StructWall other(1, coef);
    other.c.fields.F8(3, 3, 1, 3) = 1.0;
    EXPECT_EQ(other.Ap(3, 3, 1), 0.0) << coef;
    EXPECT_EQ(other.F(2, 3), 1.0) << coef;
  }
  // A wall boundary patch gets nothing.
  StructWall bound(1, -1e30f, 4);
  EXPECT_EQ(bound.Ap(3, 3, 1), 0.0);
  EXPECT_EQ(bound.F(2, 3), 1.0);
}

TEST(AcTurbStructWallSt, CylindricalYSidesOverTheRadius) {
  StructWall x(2, -1e30f, 5, 3);
  StructWall y(2, -1e30f, 5, 12);
  const hc::StkGridState& g = x.c.stk;
  const double r = g.g.x(3);
  const double ax = std::fabs(g.areaw(3, 3, 1)) * 2 / (g.g.x(3) - g.g.xface(3)) +
                    std::fabs(g.areaw(4, 3, 1)) * 2 / (g.g.xface(4) - g.g.x(3));
  EXPECT_NEAR(x.Ap(3, 3, 1) / ax, 1.0, 1e-5);
  const double ay = (std::fabs(g.areas(3, 3, 1)) * 2 / (g.g.y(3) - g.g.yface(3)) +
                     std::fabs(g.areas(3, 4, 1)) * 2 / (g.g.yface(4) - g.g.y(3))) /
                    r;
  EXPECT_NEAR(y.Ap(3, 3, 1) / ay, 1.0, 1e-5);
}

}  // namespace
