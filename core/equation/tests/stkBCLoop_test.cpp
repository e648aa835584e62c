// The structured boundary loops on a 5 x 4 x 3 box: the order of the CVs and faces with their
// areas, distances and sides, clipping, phase weights, wall distances and measures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "core/testing/stkbcbox.h"

namespace {

using namespace hc;
using bctest::BCBox;
using bctest::PatchSpec;
using i32 = std::int32_t;

// 5 x 4 x 3 calculated CVs of widths 0.5, 0.25 and 1 (CV centres along X from 0.25).
MgStructSpec box(i32 TypeMesh = 1) {
  MgStructSpec sp;
  sp.calc = {5, 4, 3};
  sp.width = {0.5f, 0.25f, 1.0f};
  sp.TypeMesh = TypeMesh;
  if (TypeMesh == 2) sp.origin = {1.0f, 0.0f, 0.0f};
  sp.solid = {{4, 5, 4}, {4, 5, 4}};  // one structure CV
  return sp;
}

constexpr std::int16_t W = 0x01, E = 0x02, S = 0x04, N = 0x08, L = 0x10, H = 0x20;

// One face call of stkForEachPatchCV.
struct Call {
  i32 ix, iy, iz;
  double A;
  float Dist;
  i32 dix, diy, diz, side;
  bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Call& c) {
  return o << "(" << c.ix << "," << c.iy << "," << c.iz << " A=" << c.A << " d=" << c.Dist
           << " dir=" << c.dix << c.diy << c.diz << " side=" << c.side << ")";
}

// The position a loop hands over: its held position is that of its indices.
void expectHeld(const BCBox& b, const CvPos& at) {
  EXPECT_EQ(at.p, b.c.stk.held(at.ix, at.iy, at.iz)) << at.ix << "," << at.iy << "," << at.iz;
}

std::vector<Call> faces(BCBox& b, i32 patch) {
  std::vector<Call> out;
  b.bc().iCurPatch = patch;
  stkForEachPatchCV(b.c, 7,
                    [&](const BcPos& q, i32 arg, double A, float d, i32 dix, i32 diy, i32 diz) {
                      EXPECT_EQ(arg, 7);
                      expectHeld(b, q.cv);
                      out.push_back({q.cv.ix, q.cv.iy, q.cv.iz, A, d, dix, diy, diz, q.side});
                    });
  return out;
}

// A per-CV side map over the box 2..3 x 2..2 x 2..3 (X fastest): E+W, none, E+N+L, W.
PatchSpec mapped() {
  return {"MAP", 4, {2, 3, 2, 2, 2, 3}, 0, {E | W, 0, E | N | L, W}};
}

// Faces in the order E, W, N, S, H, L, X innermost, with the areas and node-to-face distances
// of the box; a word with E and W gives two calls with side 0 (W), E + N + L gives L (4).
TEST(StkForEachPatchCV, VisitsFacesInOrderWithAreasAndDistances) {
  BCBox b(box(), {"T"}, {mapped()});
  b.current(1);
  const double ax = 0.25 * 1.0, ay = 0.5 * 1.0, az = 0.5 * 0.25;
  EXPECT_EQ(faces(b, 1), (std::vector<Call>{
                             {2, 2, 2, ax, 0.25f, 1, 0, 0, 0},
                             {2, 2, 2, ax, 0.25f, -1, 0, 0, 0},
                             {2, 2, 3, ax, 0.25f, 1, 0, 0, 4},
                             {2, 2, 3, ay, 0.125f, 0, 1, 0, 4},
                             {2, 2, 3, az, 0.5f, 0, 0, -1, 4},
                             {3, 2, 3, ax, 0.25f, -1, 0, 0, 0},
                         }));
}

// On the cylindrical grid the Y distances (both forms) are multiplied by the radius of the CV;
// X and Z distances are not. A face variable on its own faces gets the CV width.
TEST(StkForEachPatchCV, DistancesOnCylindricalGridAndForFaceVariables) {
  const std::vector<PatchSpec> p = {{"NS", 4, {3, 3, 2, 2, 2, 2}, N | S | E, {}}};
  struct Row {
    i32 mesh;
    const char* var;
    float dE, dN, dS;
  };
  // x(3) = 1 + 0.5 + 0.25 = 1.75 on the cylindrical grid.
  const Row rows[] = {
      {1, "T", 0.25f, 0.125f, 0.125f},
      {2, "T", 0.25f, 0.125f * 1.75f, 0.125f * 1.75f},
      {1, "UGX", 0.5f, 0.125f, 0.125f},
      {1, "UGY", 0.25f, 0.25f, 0.25f},
      {2, "UGY", 0.25f, 0.25f * 1.75f, 0.25f * 1.75f},
  };
  for (const Row& r : rows) {
    BCBox b(box(r.mesh), {r.var}, p);
    b.var(1).Phase = 4;
    b.current(1);
    const std::vector<Call> got = faces(b, 1);
    ASSERT_EQ(got.size(), 3u) << r.var;
    EXPECT_FLOAT_EQ(got[0].Dist, r.dE) << r.mesh << r.var;
    EXPECT_FLOAT_EQ(got[1].Dist, r.dN) << r.mesh << r.var;
    EXPECT_FLOAT_EQ(got[2].Dist, r.dS) << r.mesh << r.var;
    const StkGridState& s = b.s();
    EXPECT_EQ(got[1].A, std::abs(double{s.areas(3, 3, 2)})) << r.mesh << r.var;
    EXPECT_EQ(got[2].A, std::abs(double{s.areas(3, 2, 2)})) << r.mesh << r.var;
  }
}

// Along an axis of one CV the two faces of a CV are its own face: a high side takes the CV's
// area and the distance of its low side.
TEST(StkForEachPatchCV, SideAlongAnAxisOfOneCV) {
  MgStructSpec sp = box();
  sp.calc = {5, 4, 1};
  sp.width = {0.5f, 0.25f, 0.1f};
  sp.solid = {};
  BCBox b(sp, {"T"}, {{"TOP", 4, {3, 3, 3, 3, 1, 1}, H | L, {}}});
  b.var(1).Phase = 4;
  b.current(1);
  EXPECT_EQ(
      faces(b, 1),
      (std::vector<Call>{{3, 3, 1, std::abs(double{b.s().areal(3, 3, 1)}), 0.05f, 0, 0, 1, 4},
                         {3, 3, 1, std::abs(double{b.s().areal(3, 3, 1)}), 0.05f, 0, 0, -1, 4}}));
  EXPECT_EQ(b.s().areal(3, 3, 1), 0.5f * 0.25f);
}

// The lower ends of the box are taken as stored, the upper ends clipped to the last own CV;
// the unclipped face loop visits the whole box, without the phase weight.
TEST(StkForEachPatchCV, UpperEndsClippedLowerEndsAsStored) {
  BCBox b(box(), {"T"}, {{"Y", 4, {3, 6, 5, 5, 2, 2}, N, {}}});
  b.var(1).Phase = 4;
  b.current(1);
  b.bc().LoopLast[0] = 4;
  for (i32 ix = 2; ix <= 6; ++ix) b.c.marr.s.Porous(ix, 5, 2) = 0.5f;
  std::vector<i32> at;
  for (const Call& c : faces(b, 1)) {
    at.push_back(c.ix);
    EXPECT_EQ(c.A, 0.5 * 0.5);
  }
  EXPECT_EQ(at, (std::vector<i32>{3, 4}));
  at.clear();
  stkForEachPatchCVValue2(b.c, [&](const BcPos& q, double A, i32, i32 diy, i32) {
    expectHeld(b, q.cv);
    at.push_back(q.cv.ix);
    EXPECT_EQ(A, 0.5);
    EXPECT_EQ(diy, 1);
  });
  EXPECT_EQ(at, (std::vector<i32>{3, 4, 5, 6}));
}

// stkPhaseWeight through the point-patch measure: all CVs 1, flow the porosity, structure 1 -
// porosity with a negative or NaN value 0; a point CV outside the phase calls nothing.
TEST(StkForEachPatchCVValue, PointPatchMeasureIsThePhaseWeight) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    i32 phase, ix;  // CV (ix, 5, 4): 4 is the structure CV, 3 a flow CV
    float porous;
    double weight;  // NaN: no call
  };
  const Row rows[] = {
      {1, 3, 0.25f, 1.0}, {4, 3, 0.25f, 0.25}, {5, 4, 0.25f, 0.75}, {5, 4, 1.5f, 0.0},
      {5, 4, NAN, 0.0},   {4, 4, 0.25f, nan},  {5, 3, 0.25f, nan},  {6, 4, 0.25f, 1.0},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {"T"}, {{"P", 3, {r.ix, r.ix, 5, 5, 4, 4}, 0x80, {}}});
    b.var(1).Phase = r.phase;
    b.current(1);
    b.c.marr.s.Porous(r.ix, 5, 4) = r.porous;
    b.bc().iCurPatch = 1;
    std::vector<double> got;
    stkForEachPatchCVValue(b.c, 0, [&](i32, double M) { got.push_back(M); });
    if (std::isnan(r.weight)) {
      EXPECT_TRUE(got.empty()) << r.phase << " " << r.ix;
    } else {
      EXPECT_EQ(got, std::vector<double>{r.weight}) << r.phase << " " << r.porous;
    }
  }
}

// Measures of the other patch kinds: a volume patch weighs the volumes of its CVs with bit
// 0x80, a surface patch the areas of the flagged faces, the whole sub-domain every CV.
TEST(StkForEachPatchCVValue, VolumeSurfaceAndDomainMeasures) {
  BCBox b(
      box(), {"T"},
      {{"V", 1, {2, 3, 2, 2, 2, 2}, 0, {0x80, 0}}, {"S", 5, {2, 2, 2, 3, 3, 3}, 0, {E | N, H}}});
  b.var(1).Phase = 4;
  b.current(1);
  for (i32 ix = 2; ix <= 6; ++ix) b.c.marr.s.Porous(ix, 2, 2) = 0.5f;
  using Visit = std::tuple<i32, i32, i32, double, i32>;
  std::vector<Visit> got;
  const auto measure = [&](i32 patch) {
    got.clear();
    b.bc().iCurPatch = patch;
    stkForEachPatchCVValue(b.c, 0, [&](const BcPos& q, i32, double M) {
      expectHeld(b, q.cv);
      got.emplace_back(q.cv.ix, q.cv.iy, q.cv.iz, M, q.side);
    });
    return got;
  };
  const double vol = 0.5 * 0.25 * 1.0;
  EXPECT_EQ(measure(1), (std::vector<Visit>{{2, 2, 2, 0.5 * vol, 0}}));
  EXPECT_EQ(measure(2), (std::vector<Visit>{{2, 2, 3, 0.25 + 0.5, 3}, {2, 3, 3, 0.125, 5}}));
  const std::vector<Visit> all = measure(0);
  EXPECT_EQ(all.size(), 5u * 4u * 3u - 1u);  // the structure CV is not in the flow
  EXPECT_EQ(all.front(), (Visit{2, 2, 2, 0.5 * vol, 0}));
  EXPECT_EQ(all.back(), (Visit{6, 5, 4, vol, 0}));
}

// With the wall distance on, every face of a CV gets the distance of its wall record, and
// 1e20 without one (or without a wall map).
TEST(StkForEachPatchCV, WallDistanceFromTheWallRecords) {
  BCBox b(box(), {"T"}, {{"WALL", 4, {2, 3, 2, 2, 2, 2}, W | S, {}, true}});
  b.var(1).Phase = 4;
  b.current(1);
  b.bc().UseWallDist = true;
  std::vector<float> got;
  for (const Call& c : faces(b, 1)) got.push_back(c.Dist);
  EXPECT_EQ(got, (std::vector<float>{1e20f, 1e20f, 1e20f, 1e20f}));
  cf::Array3<i32> map(b.c.les.IDF, b.c.les.IDL, 0);
  map(3, 2, 2) = 2;
  const std::vector<float> dist = {0.5f, 0.03f};
  b.bc().wall = {map.span().data(), dist};
  got.clear();
  for (const Call& c : faces(b, 1)) got.push_back(c.Dist);
  EXPECT_EQ(got, (std::vector<float>{1e20f, 1e20f, 0.03f, 0.03f}));
}

// stkVisitPatchCVs: the box CVs in the phase (those with a side word when mapped), the side from
// the word; the whole sub-domain with side 0.
TEST(StkVisitPatchCVs, MappedAndUniformPatches) {
  BCBox b(box(), {"T"}, {mapped(), {"U", 4, {5, 6, 3, 3, 4, 4}, S | N, {}}});
  b.var(1).Phase = 4;
  b.current(1);
  using Visit = std::tuple<i32, i32, i32, i32>;
  std::vector<Visit> got;
  const auto visit = [&](i32 patch) {
    got.clear();
    b.bc().iCurPatch = patch;
    stkVisitPatchCVs(b.c, 0, [&](const BcPos& q, i32) {
      expectHeld(b, q.cv);
      got.emplace_back(q.cv.ix, q.cv.iy, q.cv.iz, q.side);
    });
    return got;
  };
  EXPECT_EQ(visit(1), (std::vector<Visit>{{2, 2, 2, 0}, {2, 2, 3, 4}, {3, 2, 3, 0}}));
  EXPECT_EQ(visit(2), (std::vector<Visit>{{5, 3, 4, 2}, {6, 3, 4, 2}}));
  EXPECT_EQ(visit(0).size(), 59u);
}

// stkForEachOpenBoundaryFace: faces of boundary patches without a condition of the variable,
// then the open outer faces (every domain face not covered by a boundary patch).
TEST(StkForEachOpenBoundaryFace, PatchesWithoutConditionThenOpenFaces) {
  BCBox b(box(), {"T", "C"},
          {{"WEST", 4, {2, 2, 2, 5, 2, 4}, W, {}}, {"EAST", 4, {6, 6, 2, 5, 2, 4}, E, {}}});
  b.var(1).Phase = 4;
  b.var(2).Phase = 4;
  b.conditions({{2, 2, 0.0f, 1.0f}});
  b.current(2);
  i32 count[6] = {};
  i32 patchFaces = 0;
  stkForEachOpenBoundaryFace(b.c, 0,
                             [&](const BcPos& q, i32, double A, float, i32 dix, i32 diy, i32 diz) {
                               expectHeld(b, q.cv);
                               if (A != 0) {
                                 ++patchFaces;
                                 EXPECT_EQ(dix, -1);
                                 EXPECT_EQ(b.bc().iCurPatch, 1);
                                 return;
                               }
                               const i32 k = dix != 0   ? (dix > 0 ? 1 : 0)
                                             : diy != 0 ? (diy > 0 ? 3 : 2)
                                                        : (diz > 0 ? 5 : 4);
                               ++count[k];
                               EXPECT_EQ(q.side, k);  // an open face is handed with its own side
                               const i32 at[3] = {q.cv.ix, q.cv.iy, q.cv.iz}, n[3] = {7, 6, 5};
                               const i32 a = k / 2;
                               EXPECT_EQ(at[a], k % 2 ? n[a] - 1 : 2);
                             });
  EXPECT_EQ(patchFaces, 12);  // WEST has no condition of C; EAST has one
  // W and E covered by the patches; S, N: 5 x 3 faces; L, H: 5 x 4 faces.
  EXPECT_EQ(std::vector<i32>(count, count + 6), (std::vector<i32>{0, 0, 15, 15, 20, 20}));
}

// A velocity component along an axis of one CV is a cell value for the loops and primitives.
TEST(StkBCSelectPhi, ComponentAlongAnAxisOfOneCVIsACellValue) {
  MgStructSpec flat = box();
  flat.calc = {5, 4, 1};
  flat.solid = {};
  BCBox b(flat, {"UGZ"});
  b.var(1).Phase = 4;
  b.current(1);
  EXPECT_EQ(b.bc().CurPpoint, 0);
  EXPECT_EQ(b.kit().CurPpoint, 0);
}

}  // namespace
