// The crossings of the rays with rotated boxes, closed triangulated surfaces and extruded
// contours: an icosphere and cubes read from STL files, with the filters of touching hits and
// the reports of inconsistent lines; a rotated box against its analytic crossings; an L-shaped
// contour as a volume and as a surface, its scans with snapped ends and missed vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "compile/coGEOInput.h"
#include "compile/cousRAY.h"
#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/stlbox.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/usrays.h"
#include "ftools/AtSTL.h"
#include "ftools/tests/kvtest.h"

namespace {

using cbtest::Cast;
using cbtest::Facet;
using cbtest::surfacepatch;
using co::CoPatch;
using co::CoPatchShape;
using co::CoPatchType;
using co::RayCrossings;

constexpr co::CoCrossType V = co::CoCrossType::Volume;

// The domain [0, 1]^3 in n base cells along each axis, MaxLevel 1 (fine lines every 1/2n).
co::CousBaseGrid cube(int n) {
  const std::vector<co::CoGridZone> z{cbtest::zone(1, n, 1, 1)};
  return cbtest::basegrid({z, z, z}, cbtest::levels(1));
}

// The table's records whose line lies in the box of lines lo..hi of both indices.
template <class Visit>
void eachline(const co::CousRayTable& t, Visit visit) {
  for (int b = 1; b <= t.n2(); ++b)
    for (int a = 1; a <= t.n1(); ++a) visit(a, b, t(a, b));
}

bool noerrors(const Cast& c) {
  return std::none_of(c.console.begin(), c.console.end(), [](const std::string& l) {
    return l.find("NoErrorCross") != std::string::npos;
  });
}

TEST(CousCrossings, IcosphereEveryLineEntersAndLeavesOnTheSphere) {
  kvtest::TempDir dir;
  const ft::Vec3 centre{0.503f, 0.497f, 0.511f};
  const float R = 0.3f;
  const CoPatch sphere = surfacepatch(dir, cbtest::icosphere(centre, R, 5));
  ASSERT_EQ(sphere.NoElement, 20480);
  const co::CousBaseGrid g = cube(16);
  for (const bool cut : {false, true}) {
    co::CousGridKeys keys;
    keys.IsCUTCELL = cut;
    Cast c;
    c.p.table = {sphere};
    cbtest::cast(c, keys, g);
    EXPECT_TRUE(noerrors(c)) << cut;
    int crossed = 0;
    for (int dir = 0; dir < 3; ++dir) {
      const co::CousRayTable& t = co::cousRayFamily(c.r, dir);
      const int T1 = co::cousTransAxis1(dir), T2 = co::cousTransAxis2(dir);
      const std::size_t s = static_cast<std::size_t>(dir);
      const std::size_t t1 = static_cast<std::size_t>(T1);
      const std::size_t t2 = static_cast<std::size_t>(T2);
      const co::CousAxisLines l1 = co::cousFineLines(g, T1);
      const co::CousAxisLines l2 = co::cousFineLines(g, T2);
      const co::CousLevelArray& m1 = T1 == 0 ? g.axp : T1 == 1 ? g.ayp : g.azp;
      const co::CousLevelArray& m2 = T2 == 0 ? g.axp : T2 == 1 ? g.ayp : g.azp;
      eachline(t, [&](int a, int b, const RayCrossings& rec) {
        SCOPED_TRACE(testing::Message()
                     << "cut " << cut << " dir " << dir << " line " << a << ", " << b);
        ASSERT_TRUE(rec.NoCross == -1 || rec.NoCross == 2);
        if (rec.NoCross != 2) return;
        ++crossed;
        const float p1 = cut ? l1.line(a) : m1(a, m1.top());
        const float p2 = cut ? l2.line(b) : m2(b, m2.top());
        const float d1 = p1 - centre[t1], d2 = p2 - centre[t2];
        const float rho2 = d1 * d1 + d2 * d2;
        if (rho2 > 0.81f * R * R) return;
        const float h = std::sqrt(R * R - rho2);
        EXPECT_NEAR(rec.CrossPoints[0], centre[s] - h, 1e-3f * R);
        EXPECT_NEAR(rec.CrossPoints[1], centre[s] + h, 1e-3f * R);
      });
    }
    EXPECT_GT(crossed, 3 * 280);  // about pi (0.3 * 32)^2 lines per direction
  }
}

TEST(CousCrossings, BinnedAndPlainTrianglesGiveTheSameRays) {
  kvtest::TempDir dir;
  const CoPatch sphere = surfacepatch(dir, cbtest::icosphere({0.503f, 0.497f, 0.511f}, 0.3f, 3));
  for (const bool cut : {false, true}) {
    co::CousGridKeys keys;
    keys.IsCUTCELL = cut;
    Cast binned, plain;
    binned.p.table = plain.p.table = {sphere};
    plain.r.BinTriangles = false;
    cbtest::cast(binned, keys, cube(8));
    cbtest::cast(plain, keys, cube(8));
    for (int dir = 0; dir < 3; ++dir) {
      const co::CousRayTable& p = co::cousRayFamily(plain.r, dir);
      eachline(co::cousRayFamily(binned.r, dir), [&](int a, int b, const RayCrossings& rec) {
        EXPECT_EQ(cbtest::contents(rec), cbtest::contents(p(a, b)))
            << "cut " << cut << " dir " << dir << " line " << a << ", " << b;
      });
    }
  }
}

TEST(CousCrossings, ALineThroughASharedEdgeEntersOnceAndLeavesOnce) {
  kvtest::TempDir dir;
  // the bottom and top faces of the cube are split along x = y: the Z lines (i, i) run
  // through the shared edges
  for (const bool cut : {false, true}) {
    co::CousGridKeys keys;
    keys.IsCUTCELL = cut;
    Cast c;
    c.p.table = {surfacepatch(dir, cbtest::boxtriangles(0.25f, 0.75f))};
    cbtest::cast(c, keys, cube(4));
    EXPECT_TRUE(noerrors(c));
    for (int i : {4, 5}) {
      const cbtest::Ray want{{0.25f, 0.75f}, {V, V}, {1, 1}, {{0, 0}, {1, 1}, {0, 0}}};
      EXPECT_EQ(cbtest::contents(c.r.rayz(i, i)), want) << cut << " " << i;
    }
  }
}

// The cube [cx - h, cx + h] x [cy - h, cy + h] x [0.25, 0.75] turned 45 degrees about Z: its
// corners on the axes through (cx, cy).
std::vector<Facet> diamond(float cx, float cy, float h) {
  std::vector<Facet> tri = cbtest::boxtriangles(0, 1);
  for (Facet& f : tri)
    for (ft::Vec3& p : f) {
      // the unit square's corners (0,0), (1,0), (1,1), (0,1) to S, E, N, W of the centre
      const float u = p[0], v = p[1];
      p = {cx + h * (u - v), cy + h * (u + v - 1), 0.25f + 0.5f * p[2]};
    }
  return tri;
}

TEST(CousCrossings, ALineGrazingATurnedCubeAtAnEdge) {
  kvtest::TempDir dir;
  // the top corner on the X line y = 0.75 (node line 7) of the cut grid, and on the X line
  // y = 0.8125 (centre line 7) of the whole-cell grid
  for (const bool cut : {false, true}) {
    co::CousGridKeys keys;
    keys.IsCUTCELL = cut;
    const float cy = cut ? 0.5f : 0.5625f;
    Cast c;
    c.p.table = {surfacepatch(dir, diamond(0.5f, cy, 0.25f))};
    cbtest::cast(c, keys, cube(4));
    const RayCrossings& top = c.r.rayx(7, 5);  // Y line 7, Z line 5 (0.5 or 0.5625)
    if (cut) {
      EXPECT_EQ(top.NoCross, -1);
    } else {
      // the two hits, of two triangles, may come in either order
      ASSERT_EQ(top.NoCross, 2);
      EXPECT_NEAR(top.CrossPoints[0], 0.5f, 1e-6f);
      EXPECT_NEAR(top.CrossPoints[1], 0.5f, 1e-6f);
    }
    // a line through the diamond below its corner: two crossings
    EXPECT_EQ(c.r.rayx(6, 5).NoCross, 2) << cut;
  }
}

// Diagnostics with the test catalogue and the debug log open.
void logdiag(co::CoDiag& d, const std::string& path) {
  co::coInitIO(d);
  cbtest::testdiag(d);
  ASSERT_TRUE(co::coOpenTextUnit(d, co::kSlotDebugLog, path, true));
}

// The debug log's lines.
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(CousCrossings, ACubeWithAHoleReportsItsInconsistentLines) {
  kvtest::TempDir dir;
  std::vector<Facet> tri = cbtest::boxtriangles(0.25f, 0.75f);
  tri.erase(tri.begin() + 2);  // the top triangle over x > y
  co::CousGridKeys keys;
  keys.DbgTestScan = true;
  co::CoDiag d;
  logdiag(d, dir.root() + "case.log");
  Cast c;
  c.p.table = {surfacepatch(dir, tri)};
  ASSERT_EQ(c.p.table[0].NoElement, 11);
  std::filesystem::create_directories(dir.path() / "res");
  cbtest::cast(c, d, keys, cube(4), dir.root() + "res/case");
  co::coCloseUnit(d, co::kSlotDebugLog);
  // the Z lines (x, y) through the hole, x > y among the centres 0.3125 .. 0.6875: 6
  EXPECT_EQ(c.console, (std::vector<std::string>{"C92 C138 ...", "C135 body", " !!! NoErrorCross=6",
                                                 "C136 body", "C137 body", "C93 C138",
                                                 "C92 C139 ...", "C93 C139"}));
  // the lines keep their single entry
  EXPECT_EQ(cbtest::contents(c.r.rayz(4, 3)).points, std::vector<float>{0.25f});
  const std::vector<std::string> log = lines(dir.root() + "case.log");
  // three reports, the first one whole: the line x = 0.4375, y = 0.3125
  EXPECT_EQ(
      std::count(log.begin(), log.end(), " ********** ERROR Scan in direction=3 *************"), 3);
  const std::vector<std::string> first = {
      "",
      " ********** ERROR Scan in direction=3 *************",
      "X=    4.3750E-01Y=    3.1250E-01",
      "",
      " ============== Output Current RAY ==================",
      "*** NoCross=    1",
      "====== Cross Points:",
      "  2.5000E-01",
      "====== PRPS_before:",
      "    0",
      "====== PRPS_after:",
      "    1",
      "====== CCrossObjID:",
      "   1",
      "====== CObjID_before:",
      "   0",
      "====== CObjID_after:",
      "   1",
      "",
      " ============== Initial Current RAY ==================",
      "*** DbNoCross=    1",
      "====== ZCross Points:",
      "  2.5000E-01",
      "====== ZFlagCrossRay:",
      "    1",
      "====== ZScaNorm:",
      " -1.0000E+00",
      "",
      "====== FaceID:         2",
      "    P1 =  2.5000E-01  2.5000E-01  2.5000E-01",
      "    P2 =  7.5000E-01  7.5000E-01  2.5000E-01",
      "    P3 =  7.5000E-01  2.5000E-01  2.5000E-01",
      "    NORM =  0.0000E+00  0.0000E+00 -1.0000E+00",
  };
  ASSERT_GE(log.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(first.size())),
            first);
  // the triangles hit by the reported lines, one facet per raw hit, in the result folder
  for (int k = 1; k <= 3; ++k) {
    ft::AtSTLRead st;
    EXPECT_EQ(ft::atOpenReadSTL(st, dir.root() + "res/rays_3_" + std::to_string(k) + ".stl"), 1)
        << k;
    ft::atCloseReadSTL(st);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "res" / "rays_3_4.stl"));
  ft::AtSTLRead st;
  ASSERT_EQ(ft::atOpenReadSTL(st, dir.root() + "res/rays_3_1.stl"), 1);
  ft::Vec3 p1, p2, p3, n;
  ASSERT_TRUE(ft::atReadSTLFacet(st, p1, p2, p3, n));
  EXPECT_EQ(p2, (ft::Vec3{0.75f, 0.75f, 0.25f}));
}

TEST(CousCrossings, ScanHitsGrowPastAThousandHits) {
  // 1200 flat triangles stacked over the Z line through (0.5, 0.5), normals alternating down
  // and up: 600 entries and 600 exits
  CoPatch p = cbtest::uspatch("stack", CoPatchType::Flow, CoPatchShape::Body3D, 0, 0, 0, 1, 1, 1);
  for (int k = 0; k < 1200; ++k) {
    co::CoTriangle t;
    const float z = 0.001f + 0.0008f * static_cast<float>(k);
    t.p1 = {0, 0, z};
    t.p2 = {1, 0, z};
    t.p3 = {0, 1, z};
    if (k % 2 == 0) std::swap(t.p2, t.p3);
    t.normal = {0, 0, k % 2 == 0 ? -1.0f : 1.0f};
    t.bmin = {0, 0, z};
    t.bmax = {1, 1, z};
    p.Triangles.push_back(t);
  }
  p.PatchMedium = 1;
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousRays r;
  r.CurPatch = 1;
  r.CurPatchRec = &p;
  co::cousCrossSurface3D(d, r, co::cousRayLine(2, 0, 0, 0.25f, 0.25f));
  ASSERT_EQ(r.CurRay.NoCross, 1200);
  EXPECT_EQ(r.NoErrorCross, 0);
  EXPECT_EQ(r.CurRay.CrossPoints[1199], 0.001f + 0.0008f * 1199.0f);
  EXPECT_EQ(r.CurRay.ObjID_after[1198], 1);
}

// The unit cube turned 45 degrees about Z round its centre (cx, cy, 0.5).
CoPatch rotcub(float cx, float cy) {
  CoPatch p = cbtest::uspatch("rot", CoPatchType::Flow, CoPatchShape::RotCub, cx - 0.5f, cy - 0.5f,
                              0, 1, 1, 1);
  p.RotAngle = 45;
  p.RotAxis = 3;
  p.Origin = {cx - 0.5f, cy - 0.5f, 0};
  p.Half = {0.5f, 0.5f, 0.5f};
  ft::rotmatrix(p.RotAxis, p.RotAngle, p.Rot.data());
  co::coRotPatchBounds(p);
  p.PatchMedium = 1;
  return p;
}

// CurRay's points after the crossing routine on the line (p1, p2) along dir.
std::vector<float> rotcross(const CoPatch& p, int dir, float p1, float p2) {
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousRays r;
  r.CurPatch = 1;
  r.CurPatchRec = &p;
  co::cousCrossRotBox(d, r, co::cousRayLine(dir, 0, 0, p1, p2));
  return std::vector<float>(r.CurRay.CrossPoints.begin(),
                            r.CurRay.CrossPoints.begin() + r.CurRay.NoCross);
}

TEST(CousCrossings, RotatedBoxAgainstItsAnalyticCrossings) {
  const float cx = 2.3f, cy = 3.1f, h = std::sqrt(2.0f) / 2;
  const CoPatch p = rotcub(cx, cy);
  for (const float dy : {-0.6f, -0.3f, 0.0f, 0.1f, 0.45f, 0.7f}) {
    // X rays: transverse (Y, Z)
    const std::vector<float> x = rotcross(p, 0, cy + dy, 0.4f);
    ASSERT_EQ(x.size(), 2u) << dy;
    EXPECT_NEAR(x[0], cx - (h - std::fabs(dy)), 1e-5f) << dy;
    EXPECT_NEAR(x[1], cx + (h - std::fabs(dy)), 1e-5f) << dy;
  }
  // Z rays inside the square: its bottom and top; outside: none
  const std::vector<float> z = rotcross(p, 2, cx + 0.3f, cy - 0.2f);
  ASSERT_EQ(z.size(), 2u);
  EXPECT_NEAR(z[0], 0.0f, 1e-5f);
  EXPECT_NEAR(z[1], 1.0f, 1e-5f);
  EXPECT_TRUE(rotcross(p, 2, cx + 0.5f, cy + 0.5f).empty());
  // an X line touching only the vertical edge at the top corner
  EXPECT_TRUE(rotcross(p, 0, p.YL, 0.4f).empty());
  // Y rays (transverse Z, X) through the centre
  const std::vector<float> y = rotcross(p, 1, 0.5f, cx);
  ASSERT_EQ(y.size(), 2u);
  EXPECT_NEAR(y[0], cy - h, 1e-5f);
  EXPECT_NEAR(y[1], cy + h, 1e-5f);
}

// An L-shaped contour in the square [0.25, 0.75]^2 of the plane of the axis, walked so that
// the figure lies on its left: the square without its quarter above 0.5 in both coordinates.
CoPatch lshape(CoPatchType type, float dz) {
  co::CoContour c;
  c.s = {0.25f, 0.75f, 0.75f, 0.5f, 0.5f, 0.25f};
  c.t = {0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f};
  co::coFitContour(c, 0.25f, 0.25f, 0.5f, 0.5f, false);
  CoPatch p =
      cbtest::uspatch("L", type, CoPatchShape::Body2D, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, dz, 3);
  EXPECT_EQ(co::coStoreContour(c, p.Segments, p.NoElement).msg, 0);
  return p;
}

TEST(CousCrossings, AnLShapedContourAsAVolume) {
  Cast c;
  c.p.table = {lshape(CoPatchType::Flow, 0.5f)};
  cbtest::cast(c, {}, cube(4));
  EXPECT_TRUE(noerrors(c));
  const auto pts = [](const RayCrossings& r) { return cbtest::contents(r).points; };
  // centre lines 3..6 at 0.3125, 0.4375, 0.5625, 0.6875; Z lines 3..6 inside the extrusion
  for (int k = 3; k <= 6; ++k)
    for (int j = 3; j <= 6; ++j) {
      SCOPED_TRACE(testing::Message() << "lines " << j << ", " << k);
      const std::vector<float> wide{0.25f, 0.75f}, narrow{0.25f, 0.5f};
      EXPECT_EQ(pts(c.r.rayx(j, k)), j <= 4 ? wide : narrow);  // along X at y_j
      EXPECT_EQ(pts(c.r.rayy(k, j)), j <= 4 ? wide : narrow);  // along Y at x_j
    }
  for (int j = 3; j <= 6; ++j)
    for (int i = 3; i <= 6; ++i) {
      SCOPED_TRACE(testing::Message() << "Z line " << i << ", " << j);
      if (i >= 5 && j >= 5)
        EXPECT_EQ(c.r.rayz(i, j).NoCross, -1);
      else
        EXPECT_EQ(pts(c.r.rayz(i, j)), (std::vector<float>{0.25f, 0.75f}));
    }
}

TEST(CousCrossings, AnLShapedContourAsASurface) {
  Cast c;
  c.p.table = {lshape(CoPatchType::BS, 0)};
  cbtest::cast(c, {}, cube(4));
  for (int j = 3; j <= 6; ++j)
    for (int i = 3; i <= 6; ++i) {
      SCOPED_TRACE(testing::Message() << "Z line " << i << ", " << j);
      // the plane moved 0.399 of a cell below its grid line by the patch preparation
      if (i >= 5 && j >= 5) {
        EXPECT_EQ(c.r.rayz(i, j).NoCross, -1);
      } else {
        EXPECT_EQ(
            cbtest::contents(c.r.rayz(i, j)),
            (cbtest::Ray{{0.25f - 0.399f * 0.125f}, {co::CoCrossType::BS}, {1}, {{0, 0}, {0, 0}}}));
      }
    }
  EXPECT_FALSE(c.r.rayx(4, 4).NoCross > 0);
}

// The scan of a contour patch along figure axis `axis` at c, on a ray along X.
struct Scan {
  co::CoDiag d;
  co::CousRays r;
  co::CousRayLine line = co::cousRayLine(0, 0, 0, 0, 0);
  explicit Scan(const CoPatch& p) {
    cbtest::testdiag(d);
    r.CurPatch = 1;
    r.CurPatchRec = &p;
  }
  std::vector<float> hits(int axis, float c, bool raw = false) {
    co::cousScanContour(d, r, line, axis, c);
    std::vector<float> v;
    for (const co::CousHit& h : raw ? r.ScanHits.raw : r.ScanHits.hits) v.push_back(h.v);
    return v;
  }
};

// A contour of the given points in the square [0, 1]^2. The reader widens the ranges of the
// segments a little; `exact` takes them back to the end points, where a scan through a vertex
// misses both of its segments.
CoPatch contour(std::vector<float> s, std::vector<float> t, bool exact = false) {
  co::CoContour c;
  c.s = std::move(s);
  c.t = std::move(t);
  co::coFitContour(c, 0, 0, 1, 1, false);
  CoPatch p = cbtest::uspatch("C", CoPatchType::Flow, CoPatchShape::Body2D, 0, 0, 0, 1, 1, 1, 3);
  EXPECT_EQ(co::coStoreContour(c, p.Segments, p.NoElement).msg, 0);
  p.PatchMedium = 1;
  if (exact)
    for (co::CoSegment& g : p.Segments) {
      g.smin = std::min(g.sa, g.sb);
      g.smax = std::max(g.sa, g.sb);
      g.tmin = std::min(g.ta, g.tb);
      g.tmax = std::max(g.ta, g.tb);
    }
  return p;
}

TEST(CousCrossings, ContourScansSnapToEndsAndMissMonotoneVertices) {
  // a right triangle: the hypotenuse hit 0.0005 from its end at (0, 1) snaps to it
  const CoPatch tri = contour({0, 1, 0}, {0, 0, 1});
  Scan a(tri);
  EXPECT_EQ(a.hits(1, 0.9995f, true), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(a.hits(1, 0.5f), (std::vector<float>{0.0f, 0.5f}));
  // a pentagon passing its vertex (1, 0.5) upwards: the scan at 0.5 misses both of its
  // segments, leaving one hit, which gives none; with the ranges of the reader it finds
  // the vertex twice, once after the filter
  const CoPatch penta = contour({0, 0.75f, 1, 0.75f, 0}, {0, 0, 0.5f, 1, 1}, true);
  Scan b(penta);
  EXPECT_TRUE(b.hits(1, 0.5f).empty());
  EXPECT_EQ(b.r.NoErrorCross, 0);
  EXPECT_EQ(b.hits(1, 0.25f), (std::vector<float>{0.0f, 0.875f}));
  const CoPatch widened = contour({0, 0.75f, 1, 0.75f, 0}, {0, 0, 0.5f, 1, 1});
  Scan w(widened);
  EXPECT_EQ(w.hits(1, 0.5f, true), (std::vector<float>{0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(w.hits(1, 0.5f), (std::vector<float>{0.0f, 1.0f}));
}

TEST(CousCrossings, AnInconsistentScanIsReported) {
  kvtest::TempDir dir;
  // a U open at the top, its left side split at y = 0.5: the scan at 0.5 misses the left side
  const CoPatch u =
      contour({0, 1, 1, 0.7f, 0.7f, 0.3f, 0.3f, 0, 0}, {0, 0, 1, 1, 0.3f, 0.3f, 1, 1, 0.5f}, true);
  Scan s(u);
  s.r.DbgTestScan = true;
  s.line.i1 = 5;  // the Y line
  s.line.i2 = 3;  // the Z line
  logdiag(s.d, dir.root() + "case.log");
  EXPECT_EQ(s.hits(1, 0.5f), (std::vector<float>{0.3f, 0.7f, 1.0f}));
  EXPECT_EQ(s.r.NoErrorCross, 1);
  co::coCloseUnit(s.d, co::kSlotDebugLog);
  EXPECT_EQ(lines(dir.root() + "case.log"),
            (std::vector<std::string>{
                "",
                " ********** ERROR Scan 2D in direction=1 *************",
                " iFIX/iyFIX/izFIX =          0         5         3",
                " Scanning   = along X_FIG",
                " Value Y_FIG =   5.0000E-01",
                "",
                " ============== Source ray ======================",
                "*** NoCross=    3",
                "====== Cross Points:",
                "  3.0000E-01  7.0000E-01  1.0000E+00",
                "====== ZFlagCrossRay:",
                "   -1    1   -1",
                "",
                " ============== Final ray ==================",
                "*** NoCross=    3",
                "====== Cross Points:",
                "  3.0000E-01  7.0000E-01  1.0000E+00",
                "====== ZFlagCrossRay:",
                "   -1    1   -1",
            }));
}

}  // namespace
