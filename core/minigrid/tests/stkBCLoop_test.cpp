// The structured boundary loops and their two primitives on a 5 x 4 x 3 box: the order of the
// CVs and faces with their areas, distances and sides, clipping, phase weights, wall
// distances, measures, the split of a face variable's term and the values beyond a face.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "core/minigrid/tests/stkbcbox.h"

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

std::vector<Call> faces(BCBox& b, i32 patch) {
  std::vector<Call> out;
  b.bc().iCurPatch = patch;
  stkForEachPatchCV(b.c, 7, [&](i32 arg, double A, float d, i32 dix, i32 diy, i32 diz) {
    EXPECT_EQ(arg, 7);
    const StkBCState& s = b.bc();
    out.push_back({s.ixC, s.iyC, s.izC, A, d, dix, diy, diz, s.CurSide});
  });
  return out;
}

// A per-CV side map over the box 2..3 x 2..2 x 2..3 (X fastest): E+W, none, E+N+L, W.
PatchSpec mapped() {
  return {"MAP", 4, {2, 3, 2, 2, 2, 3}, 0, {E | W, 0, E | N | L, W}};
}

// Faces in the order E, W, N, S, H, L, X innermost, with the areas and node-to-face distances
// of the box; a word with E and W gives two calls with CurSide 0 (W), E + N + L gives L (4).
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
  // Each loop leaves the indices one past its range.
  EXPECT_EQ(b.bc().ixC, 4);
  EXPECT_EQ(b.bc().iyC, 3);
  EXPECT_EQ(b.bc().izC, 4);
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
  stkForEachPatchCVValue2(b.c, [&](double A, i32, i32 diy, i32) {
    at.push_back(b.bc().ixC);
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
    stkForEachPatchCVValue(b.c, 0, [&](i32, double M) {
      const StkBCState& s = b.bc();
      got.emplace_back(s.ixC, s.iyC, s.izC, M, s.CurSide);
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

// stkVisitPatchCVs: the box CVs in the phase (those with a side word when mapped), CurSide from
// the word; the whole sub-domain with CurSide 0.
TEST(StkVisitPatchCVs, MappedAndUniformPatches) {
  BCBox b(box(), {"T"}, {mapped(), {"U", 4, {5, 6, 3, 3, 4, 4}, S | N, {}}});
  b.var(1).Phase = 4;
  b.current(1);
  using Visit = std::tuple<i32, i32, i32, i32>;
  std::vector<Visit> got;
  const auto visit = [&](i32 patch) {
    got.clear();
    b.bc().iCurPatch = patch;
    stkVisitPatchCVs(b.c, 0, [&](i32) {
      const StkBCState& s = b.bc();
      EXPECT_EQ(b.c.cur.ix, s.ixC);
      got.emplace_back(s.ixC, s.iyC, s.izC, s.CurSide);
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
  stkForEachOpenBoundaryFace(b.c, 0, [&](i32, double A, float, i32 dix, i32 diy, i32 diz) {
    if (A != 0) {
      ++patchFaces;
      EXPECT_EQ(dix, -1);
      EXPECT_EQ(b.bc().iCurPatch, 1);
      return;
    }
    const StkBCState& s = b.bc();
    const i32 k = dix != 0 ? (dix > 0 ? 1 : 0) : diy != 0 ? (diy > 0 ? 3 : 2) : (diz > 0 ? 5 : 4);
    ++count[k];
    const i32 at[3] = {s.ixC, s.iyC, s.izC}, n[3] = {7, 6, 5};
    const i32 a = k / 2;
    EXPECT_EQ(at[a], k % 2 ? n[a] - 1 : 2);
  });
  EXPECT_EQ(patchFaces, 12);  // WEST has no condition of C; EAST has one
  // W and E covered by the patches; S, N: 5 x 3 faces; L, H: 5 x 4 faces.
  EXPECT_EQ(std::vector<i32>(count, count + 6), (std::vector<i32>{0, 0, 15, 15, 20, 20}));
}

// stkBCApplyToSide on a face variable (Ppoint 1 to 3): both faces solved, Coef and Source are
// halved on each (Value is not); one face solved, everything goes to it; on a cyclic axis the
// last calculated CV sends its second half to the first calculated face. A velocity component
// along an axis of one CV keeps the term at its own index.
TEST(StkBCApplyToSide, SplitsTheTermOverTheSolvedFaces) {
  struct Row {
    const char* var;
    bool cyclic;
    i32 at[3];         // the current CV
    i32 face1, face2;  // nodes along the component's axis receiving the term (0: none)
    double share;      // of Coef and Source at each
  };
  const Row rows[] = {
      {"UGX", false, {4, 3, 3}, 4, 5, 0.5}, {"UGX", false, {2, 3, 3}, 3, 0, 1.0},
      {"UGX", false, {6, 3, 3}, 6, 0, 1.0}, {"UGX", true, {6, 3, 3}, 6, 2, 0.5},
      {"UGY", false, {4, 3, 3}, 3, 4, 0.5}, {"UGY", true, {4, 5, 3}, 5, 2, 0.5},
      {"UGZ", false, {4, 3, 2}, 3, 0, 1.0}, {"UGZ", false, {4, 3, 3}, 3, 4, 0.5},
  };
  for (const Row& r : rows) {
    MgStructSpec sp = box();
    sp.solid = {};
    const int a = r.var[2] - 'X';
    sp.cyclic[static_cast<std::size_t>(a)] = r.cyclic;
    BCBox b(sp, {r.var});
    b.var(1).Phase = 4;
    b.current(1);
    StkBCState& s = b.bc();
    s.ixC = r.at[0];
    s.iyC = r.at[1];
    s.izC = r.at[2];
    const auto node = [&](i32 n, i32(&p)[3]) {
      p[0] = r.at[0], p[1] = r.at[1], p[2] = r.at[2];
      p[a] = n;
    };
    i32 p1[3], p2[3];
    node(r.face1, p1);
    node(r.face2, p2);
    b.phi(1, p1[0], p1[1], p1[2]) = 1.0;
    if (r.face2 != 0) b.phi(1, p2[0], p2[1], p2[2]) = 1.0;
    const double res0 = b.c.res.CurRefTotRes;
    stkBCApplyToSide(b.c, false, 8.0, 3.0, 4.0);
    const double ap = 8.0 * r.share, rp = 8.0 * r.share * (3.0 - 1.0) + 4.0 * r.share;
    EXPECT_EQ(b.c.les.Ap(p1[0], p1[1], p1[2]), ap) << r.var << r.at[a];
    EXPECT_EQ(b.c.les.Rp(p1[0], p1[1], p1[2]), rp) << r.var << r.at[a];
    if (r.face2 != 0) {
      EXPECT_EQ(b.c.les.Ap(p2[0], p2[1], p2[2]), ap) << r.var << r.at[a];
      EXPECT_EQ(b.c.les.Rp(p2[0], p2[1], p2[2]), rp) << r.var << r.at[a];
    }
    double total = 0;
    for (double v : b.c.stkWork.G.Ap.span()) total += v;
    EXPECT_EQ(total, 8.0) << r.var << r.at[a];
    EXPECT_EQ(b.c.res.CurRefTotRes - res0, 20.0) << r.var << r.at[a];
  }
  // UGZ along an axis of one CV: a cell value, the term at the CV itself.
  MgStructSpec flat = box();
  flat.calc = {5, 4, 1};
  flat.solid = {};
  BCBox b(flat, {"UGZ"});
  b.var(1).Phase = 4;
  b.current(1);
  EXPECT_EQ(b.bc().CurPpoint, 0);
  b.bc().ixC = 3, b.bc().iyC = 4, b.bc().izC = 1;
  stkBCApplyToSide(b.c, false, 2.0, 5.0, 0.0);
  EXPECT_EQ(b.c.les.Ap(3, 4, 1), 2.0);
  EXPECT_EQ(b.c.les.Rp(3, 4, 1), 10.0);
}

// stkBCAddToCV: flux only, a positive and a negative coefficient; BCFluxSum takes |Rp added|.
TEST(StkBCAddToCV, CorrectionFormTerms) {
  struct Row {
    StkBCTerm t;
    double ap, rp;
  };
  const Row rows[] = {
      {{10.0, 2.0, 1.0, true}, 0.0, 1.0},
      {{10.0, 2.0, 1.0, false}, 2.0, 2.0 * (10.0 - 4.0) + 1.0},
      {{10.0, -2.0, -1.0, false}, 2.0, -1.0},
      {{1.0, 3.0, 0.0, false}, 3.0, 3.0 * (1.0 - 4.0)},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {"T"});
    b.current(1);
    b.phi(1, 3, 3, 3) = 4.0;
    b.c.res.CurRefTotRes = 1.0;
    stkBCAddToCV(b.c, 3, 3, 3, r.t);
    EXPECT_EQ(b.c.les.Ap(3, 3, 3), r.ap);
    EXPECT_EQ(b.c.les.Rp(3, 3, 3), r.rp);
    EXPECT_EQ(b.c.res.CurRefTotRes, 1.0 + std::abs(r.rp));
  }
}

// stkBCSetOuterValue: a cell value beyond the face; a face variable from the face inside, or
// both faces copied sideways; a target outside the held CVs is skipped.
TEST(StkBCSetOuterValue, CellAndFaceVariables) {
  struct Row {
    const char* var;
    i32 at[3];
    i32 dir[3];
    i32 to[3], from[3];  // to[0] 0: nothing set
    i32 to2[3], from2[3];
  };
  const Row rows[] = {
      {"T", {6, 3, 2}, {1, 0, 0}, {7, 3, 2}, {6, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {"T", {2, 3, 2}, {0, 0, -1}, {2, 3, 1}, {2, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {"T", {1, 3, 2}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"UGX", {6, 3, 2}, {1, 0, 0}, {7, 3, 2}, {6, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {"UGX", {2, 3, 2}, {-1, 0, 0}, {2, 3, 2}, {3, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {"UGX", {3, 5, 2}, {0, 1, 0}, {4, 6, 2}, {4, 5, 2}, {3, 6, 2}, {3, 5, 2}},
      {"UGX", {7, 5, 2}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"UGZ", {3, 3, 4}, {0, 0, 1}, {3, 3, 5}, {3, 3, 4}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {r.var});
    b.current(1);
    const StkArray3<double> F = b.c.fields.F8.view().column(1);
    for (i32 iz = 1; iz <= 5; ++iz)
      for (i32 iy = 1; iy <= 6; ++iy)
        for (i32 ix = 1; ix <= 7; ++ix) F(ix, iy, iz) = ix + 10 * iy + 100 * iz;
    b.bc().ixC = r.at[0], b.bc().iyC = r.at[1], b.bc().izC = r.at[2];
    stkBCSetOuterValue(b.c, 2.0, 3.0, 1.0, r.dir[0], r.dir[1], r.dir[2]);
    const auto orig = [](const i32(&p)[3]) { return double(p[0] + 10 * p[1] + 100 * p[2]); };
    i32 changed = 0;
    for (i32 iz = 1; iz <= 5; ++iz)
      for (i32 iy = 1; iy <= 6; ++iy)
        for (i32 ix = 1; ix <= 7; ++ix) {
          const i32 p[3] = {ix, iy, iz};
          double want = orig(p);
          if (r.to[0] != 0 && ix == r.to[0] && iy == r.to[1] && iz == r.to[2])
            want = (3.0 * orig(r.from) + 1.0) / 2.0;
          if (r.to2[0] != 0 && ix == r.to2[0] && iy == r.to2[1] && iz == r.to2[2])
            want = (3.0 * orig(r.from2) + 1.0) / 2.0;
          if (want != orig(p)) ++changed;
          ASSERT_EQ(F(ix, iy, iz), want) << r.var << " at " << ix << "," << iy << "," << iz;
        }
    EXPECT_EQ(changed, (r.to[0] != 0) + (r.to2[0] != 0)) << r.var;
  }
}

}  // namespace
