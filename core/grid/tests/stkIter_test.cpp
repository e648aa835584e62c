// The structured iterators on the test block: what each visits, in which order, with which
// flags and current indices, and what the gradient and contact-resistance fills leave.
#include "core/grid/stkIter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/stkDeriv.h"
#include "core/grid/stkAccess.h"
#include "core/testing/stkiterbox.h"

namespace {

using namespace hc;
using stkitertest::Block;
using stkitertest::Visit;
using i32 = std::int32_t;

using FaceCall = std::tuple<i32, i32, i32, int>;  // ix, iy, iz, flag

// 4 x 3 calculated CVs in one Z layer (NX 6, NY 5), cyclic along X when asked; structure CVs in
// the block's numbering.
MgStructSpec flat(bool cyclicX, MgCVBox solid = {}) {
  MgStructSpec sp;
  sp.calc = {4, 3, 1};
  sp.cyclic = {cyclicX, false, false};
  sp.solid = solid;
  return sp;
}

std::vector<FaceCall> faces(Block& b, Axis d, i32 mask) {
  std::vector<FaceCall> calls;
  stkForEachFace(b.s(), d, mask, [&](const CvPos& q, FaceKind f) {
    calls.emplace_back(q.ix, q.iy, q.iz, static_cast<int>(f));
  });
  return calls;
}

// The calls on the cyclic 4 x 3 block (NX 6, NY 5): the main pass over faces 3..5 of rows 2..4
// with flag inner(ix, iy), then the wrap face of each row: once with flag 2 when wraps(iy), else
// with flag 0 at index 2 and again at index 5.
template <class Inner, class Wraps>
std::vector<FaceCall> cyclicCalls(Inner inner, Wraps wraps) {
  std::vector<FaceCall> v;
  for (i32 iy = 2; iy <= 4; ++iy)
    for (i32 ix = 3; ix <= 5; ++ix) v.emplace_back(ix, iy, 1, inner(ix, iy));
  for (i32 iy = 2; iy <= 4; ++iy) {
    if (wraps(iy)) {
      v.emplace_back(2, iy, 1, 2);
    } else {
      v.emplace_back(2, iy, 1, 0);
      v.emplace_back(5, iy, 1, 0);
    }
  }
  return v;
}

TEST(StkForEachFace, CyclicWrapFaceTable) {
  const auto all = [](i32, i32) { return 1; };
  const auto always = [](i32) { return true; };
  struct Case {
    const char* name;
    MgCVBox solid;
    i32 mask;
    std::vector<FaceCall> want;
  };
  const std::vector<Case> cases = {
      {"all flow", {}, kMapFlow, cyclicCalls(all, always)},
      {"wrap CV 5 of row 3 is structure",
       {{5, 3, 1}, {5, 3, 1}},
       kMapFlow,
       cyclicCalls([](i32 ix, i32 iy) { return ix == 5 && iy == 3 ? 0 : 1; },
                   [](i32 iy) { return iy != 3; })},
      {"structure CV selected by the mask",
       {{5, 3, 1}, {5, 3, 1}},
       kMapFlow | kMapStruct,
       cyclicCalls(all, always)},
      {"wrap CV 2 of row 2 is structure, structure mask",
       {{2, 2, 1}, {2, 2, 1}},
       kMapStruct,
       cyclicCalls([](i32, i32) { return 0; }, [](i32) { return false; })},
  };
  for (const Case& k : cases) {
    Block b(flat(true, k.solid));
    EXPECT_EQ(faces(b, Axis::X, k.mask), k.want) << k.name;
  }
}

TEST(StkForEachFace, PlainDirectionsStartAtTheBoundaryFace) {
  Block b(flat(false, {{3, 3, 1}, {3, 3, 1}}));
  // X: faces 2..5, face 2 against the boundary CV 1 (flag 0), faces 3 and 4 of row 3 touch the
  // structure CV; the last face (between CV 5 and the boundary CV 6) is not visited.
  const std::vector<FaceCall> x = faces(b, Axis::X, kMapFlow);
  ASSERT_EQ(x.size(), 12u);
  EXPECT_EQ(x[0], FaceCall(2, 2, 1, 0));
  EXPECT_EQ(x[1], FaceCall(3, 2, 1, 1));
  EXPECT_EQ(x[3], FaceCall(5, 2, 1, 1));
  EXPECT_EQ(x[5], FaceCall(3, 3, 1, 0));
  EXPECT_EQ(x[6], FaceCall(4, 3, 1, 0));
  EXPECT_EQ(x[7], FaceCall(5, 3, 1, 1));
  // Y: faces 2..4 for each column 2..5, rows outside, columns inside.
  const std::vector<FaceCall> y = faces(b, Axis::Y, kMapFlow);
  ASSERT_EQ(y.size(), 12u);
  EXPECT_EQ(y[0], FaceCall(2, 2, 1, 0));
  EXPECT_EQ(y[4], FaceCall(2, 3, 1, 1));
  EXPECT_EQ(y[5], FaceCall(3, 3, 1, 0));  // the structure CV above
  EXPECT_EQ(y[9], FaceCall(3, 4, 1, 0));  // and below
  // Z has a single CV: no faces.
  EXPECT_TRUE(faces(b, Axis::Z, kMapFlow).empty());
}

// Every iterator over a box runs IZ outermost, then IY, then IX.
TEST(StkIterators, LoopsRunIZOutermost) {
  MgStructSpec sp;
  sp.calc = {3, 3, 3};
  sp.solid = {{3, 3, 3}, {3, 3, 3}};
  Block b(sp);
  const auto key = [](const Visit& v) {
    return std::tuple(std::get<2>(v), std::get<1>(v), std::get<0>(v));
  };
  const auto ascending = [&](const std::vector<Visit>& v) {
    for (std::size_t k = 1; k < v.size(); ++k)
      if (!(key(v[k - 1]) < key(v[k]))) return false;
    return v.size() > 1;
  };
  std::vector<Visit> seen;
  const auto record = [&](const CvPos& q) { seen.push_back({q.ix, q.iy, q.iz}); };
  for (const Axis d : kAxes) {
    seen.clear();
    stkForEachFace(b.s(), d, kMapFlow, [&](const CvPos& q, FaceKind) { record(q); });
    EXPECT_EQ(seen.size(), 27u) << ax(d);
    EXPECT_TRUE(ascending(seen)) << "faces " << ax(d);
  }
  seen.clear();
  stkForEachCV(b.s(), b.c.cur.PhaseMask, 4, record);
  EXPECT_EQ(seen.size(), 27u);
  EXPECT_TRUE(ascending(seen)) << "CVs";
  seen.clear();
  cf::Array3<float> A({1, 1, 1}, {5, 5, 5});
  stkForEachPhaseCellR4(b.s(), 'G', A, [&](const CvPos& q, float&) { record(q); });
  EXPECT_EQ(seen.size(), 26u);
  EXPECT_TRUE(ascending(seen)) << "R4";
  seen.clear();
  stkForEachCycleFace(b.s(), Axis::Y,
                      [&](const CvPos& q, FaceKind, i32, i32, i32, i32) { record(q); });
  EXPECT_TRUE(ascending(seen)) << "velocity faces";
}

TEST(StkForEachCycleFace, CyclicAndPlainVelocityFaces) {
  using Call = std::tuple<int, i32, i32, i32, i32>;
  // Cyclic X, structure CV at (4, 3): row 2 has the wrap face at 2; in row 3 CV 4 is not flow
  // and CV 5 has a structure CV to its west.
  Block b(flat(true, {{4, 3, 1}, {4, 3, 1}}));
  const StkGridState& s = b.s();
  std::vector<Call> row2, row3;
  stkForEachCycleFace(s, Axis::X,
                      [&](const CvPos& q, FaceKind f, i32 lo, i32 hi, i32 mlo, i32 mhi) {
                        const int flag = static_cast<int>(f);
                        if (q.iy == 2) row2.emplace_back(flag, lo, hi, mlo, mhi);
                        if (q.iy == 3) row3.emplace_back(flag, lo, hi, mlo, mhi);
                      });
  const auto m = [&](i32 ix, i32 iy) { return s.mapcv(ix, iy, 1); };
  EXPECT_EQ(row2, (std::vector<Call>{{2, 5, 2, m(5, 2), m(2, 2)},
                                     {1, 2, 3, m(2, 2), m(3, 2)},
                                     {1, 3, 4, m(3, 2), m(4, 2)},
                                     {1, 4, 5, m(4, 2), m(5, 2)}}));
  EXPECT_EQ(row3, (std::vector<Call>{{2, 5, 2, m(5, 3), m(2, 3)},
                                     {1, 2, 3, m(2, 3), m(3, 3)},
                                     {0, 3, 4, 0, 0},
                                     {0, 4, 5, 0, 0}}));
  // Plain X: the velocity faces start at 3 (face 2 is the boundary).
  Block p(flat(false));
  std::vector<Call> first;
  stkForEachCycleFace(p.s(), Axis::X, [&](const CvPos& q, FaceKind f, i32 lo, i32 hi, i32, i32) {
    if (q.iy == 2) first.emplace_back(static_cast<int>(f), lo, hi, 0, 0);
  });
  EXPECT_EQ(first, (std::vector<Call>{{1, 2, 3, 0, 0}, {1, 3, 4, 0, 0}, {1, 4, 5, 0, 0}}));
}

TEST(StkForEachCV, PhaseMaskAndVisitedCVs) {
  MgStructSpec sp = flat(false, {{2, 2, 1}, {3, 2, 1}});
  sp.empty = {{5, 4, 1}, {5, 4, 1}};
  Block b(sp);
  // kind -> mask; kind 0 keeps the mask it finds (set to 4 first).
  const std::vector<std::pair<i32, i32>> table = {{0, 4}, {1, 6}, {2, 2}, {3, 2},
                                                  {4, 2}, {5, 4}, {6, 6}, {7, 2}};
  for (const auto& [kind, mask] : table) {
    b.c.cur.PhaseMask = 4;
    i32 n = 0, nStruct = 0, seenMask = -1;
    stkForEachCV(b.s(), b.c.cur.PhaseMask, kind, [&](const CvPos& q) {
      ++n;
      seenMask = b.c.cur.PhaseMask;
      if (stkCurMapBit2(b.s(), q)) ++nStruct;
      EXPECT_FALSE(stkCurMapBit0(b.s(), q));
    });
    EXPECT_EQ(b.c.cur.PhaseMask, mask) << kind;
    EXPECT_EQ(seenMask, mask) << kind;
    // 12 calculated CVs less the empty one, structure CVs included whatever the mask.
    EXPECT_EQ(n, 11) << kind;
    EXPECT_EQ(nStruct, 2) << kind;
  }
}

TEST(StkPhaseCells, SelectorsFillAndCopy) {
  MgStructSpec sp = flat(false, {{2, 2, 1}, {3, 2, 1}});
  sp.empty = {{5, 4, 1}, {5, 4, 1}};
  Block b(sp);
  const StkGridState& s = b.s();
  // selector -> CVs taken: 9 flow, 2 structure, 11 both; the empty CV never.
  const std::vector<std::pair<char, i32>> table = {{' ', 11}, {'*', 11}, {'G', 9},
                                                   {'L', 9},  {'S', 2},  {'X', 2}};
  for (const auto& [sel, count] : table) {
    cf::Array3<float> A({1, 1, 1}, {6, 5, 1}, -1.0f);
    i32 n = 0;
    stkForEachPhaseCellR4(s, sel, A, [&](const CvPos& q, float& v) {
      EXPECT_EQ(v, 0.0f);
      v = static_cast<float>(10 * q.ix + q.iy);
      ++n;
    });
    EXPECT_EQ(n, count) << sel;
    for (i32 iy = 1; iy <= 5; ++iy)
      for (i32 ix = 1; ix <= 6; ++ix) {
        const bool prop = ix >= 2 && ix <= 5 && iy >= 2 && iy <= 4;
        const float want = !prop                                 ? -1.0f
                           : stkSelects(sel, s.mapcv(ix, iy, 1)) ? static_cast<float>(10 * ix + iy)
                                                                 : 0.0f;
        EXPECT_EQ(A(ix, iy, 1), want) << sel << " " << ix << "," << iy;
      }
    // The same selection into a column of the auxiliary table, 0 where not selected.
    StkTable4R4 aux = stkTable4<float>({1, 1, 1}, {6, 5, 1}, 3, -1.0f);
    stkForEachPhaseCellI4(s, aux, nullptr, sel, 2, [&](float& v) { v = 5.0f; });
    const StkArray3<float> col = aux.view().column(2), other = aux.view().column(3);
    for (i32 iy = 2; iy <= 4; ++iy)
      for (i32 ix = 2; ix <= 5; ++ix) {
        EXPECT_EQ(col(ix, iy, 1), stkSelects(sel, s.mapcv(ix, iy, 1)) ? 5.0f : 0.0f);
        EXPECT_EQ(other(ix, iy, 1), -1.0f);
      }
    // The copy takes the selected CVs and leaves the others.
    cf::Array3<float> src({1, 1, 1}, {6, 5, 1}, 3.0f), dst({1, 1, 1}, {6, 5, 1}, 8.0f);
    stkCopyPhaseCellsR4(s, sel, src, dst);
    i32 copied = 0;
    for (float v : dst.span()) copied += v == 3.0f;
    EXPECT_EQ(copied, count) << sel;
  }
}

TEST(StkForEachHaloCV, SerialRunCallsNothing) {
  Block b(flat(true));
  int calls = 0;
  stkForEachHaloCV(b.s(), b.c.split, b.c.run.IsParallel, [&](char, std::string_view) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// Patches over the block (NX 6, NY 5, one Z layer) with a structure CV at (3, 3).
struct WallCase : Block {
  WallCase() : Block(flat(false, {{3, 3, 1}, {3, 3, 1}})) {
    AcCase& s = c.cas;
    const auto patch = [&](const char* name, i32 type, bool wall, std::array<i32, 4> box,
                           std::int16_t flags, std::vector<std::int16_t> map = {}) {
      TPatch p;
      p.Name = name;
      p.active = 1;
      p.Type = type;
      p.IsWall = wall;
      p.ixF = box[0], p.ixL = box[1], p.iyF = box[2], p.iyL = box[3], p.izF = p.izL = 1;
      p.SideFlags = flags;
      p.IsMapCV = !map.empty();
      p.PatchMapCV = map;
      s.Patches.e.push_back(p);
    };
    patch("WALLS", 4, true, {2, 5, 2, 2}, 4);           // the low Y side of row 2
    patch("INLET", 4, false, {2, 2, 2, 4}, 1);          // not a wall
    patch("FS", 5, false, {2, 4, 3, 3}, 0, {2, 0, 1});  // the flow CVs beside the structure
    patch("SOLIDSIDE", 4, true, {3, 3, 3, 3}, 16);      // a structure CV: no flow material
    patch("OFF", 4, true, {4, 4, 4, 4}, 8);
    s.Patches.e.back().active = 0;
    s.Patches.allocated = true;
  }
};

TEST(StkWallIterators, WallPatchesFlowCVsAndRoughness) {
  WallCase w;
  AcCase& s = w.c.cas;
  s.PhiIdx.IUGX = 1;
  s.PhiIdx.IUGY = 2;
  s.Main.NoBound = 2;
  s.VBound.e.resize(4);
  s.VBound.allocated = true;
  s.VBound(1).IPATCH = 1, s.VBound(1).IPHI = 2;  // UGY on WALLS
  s.VBound(2).IPATCH = 3, s.VBound(2).IPHI = 1;  // UGX on FS: kind 5 looks up nothing
  s.SpeDat.r.names = {"WALLS.HR"};
  s.SpeDat.r.values = {0.25f};
  using Call = std::tuple<i32, i32, int, i32, i32, i32, i32, float, bool>;
  std::vector<Call> calls;
  AcPatchRoughness hr;
  stkForEachWallPatchHR(
      w.c, hr, [&](const CvPos& q, std::int16_t flags, i32 bx, i32 by, i32 bz, i32 patch) {
        calls.emplace_back(q.ix, q.iy, flags, bx, by, bz, patch, hr.HRPatch, hr.IsHRPatch);
      });
  EXPECT_EQ(calls, (std::vector<Call>{{2, 2, 4, 0, 1, 0, 1, 0.25f, true},
                                      {3, 2, 4, 0, 1, 0, 1, 0.25f, true},
                                      {4, 2, 4, 0, 1, 0, 1, 0.25f, true},
                                      {5, 2, 4, 0, 1, 0, 1, 0.25f, true},
                                      {2, 3, 2, 0, 0, 0, 3, 0.0f, false},
                                      {4, 3, 1, 0, 0, 0, 3, 0.0f, false}}));

  std::vector<std::tuple<i32, i32, bool>> faces;
  stkForEachWallFace(w.c, [&](const CvPos& q, std::int16_t, bool isBoundary) {
    faces.emplace_back(q.ix, q.iy, isBoundary);
  });
  ASSERT_EQ(faces.size(), 6u);
  EXPECT_EQ(faces[0], std::make_tuple(2, 2, true));
  EXPECT_EQ(faces[5], std::make_tuple(4, 3, false));
}

TEST(StkWallIterators, NoRoughnessDatumLeavesEveryPatchSmooth) {
  WallCase w;
  AcPatchRoughness hr;
  hr.HRPatch = 3.0f;
  int n = 0;
  stkForEachWallPatchHR(w.c, hr, [&](std::int16_t, i32, i32, i32, i32) {
    ++n;
    EXPECT_EQ(hr.HRPatch, 0.0f);
    EXPECT_FALSE(hr.IsHRPatch);
  });
  EXPECT_EQ(n, 6);
}

TEST(StkSetContResFaces, SideFlagsChooseTheFaces) {
  MgStructSpec sp;
  sp.calc = {3, 3, 3};
  Block b(sp);
  HcContext& c = b.c;
  AcCase& s = c.cas;
  for (StkDirArrays& d : c.stkWork.dir) d.ContRes = cf::Array3<float>({1, 1, 1}, {5, 5, 5}, -1.0f);
  const auto patch = [&](i32 type, std::array<i32, 6> box, std::int16_t flags) {
    TPatch p;
    p.active = 1;
    p.Type = type;
    p.ixF = box[0], p.ixL = box[1], p.iyF = box[2], p.iyL = box[3], p.izF = box[4], p.izL = box[5];
    p.SideFlags = flags;
    s.Patches.e.push_back(p);
  };
  patch(7, {3, 3, 3, 3, 3, 3}, 16);          // only its low Z side
  patch(7, {2, 2, 2, 2, 2, 2}, 2 | 4 | 32);  // high X, low Y, high Z
  patch(4, {4, 4, 4, 4, 4, 4}, 63);          // not a contact-resistance patch
  s.Patches.allocated = true;
  const auto source = [&](i32 ipatch, i32 iphi, float v) {
    TSourceEntry e;
    e.IPATCH = ipatch;
    e.IPHI = iphi;
    acSetVariantConst(e.Value, v);
    s.VSource.e.push_back(e);
  };
  source(1, 2, 4.0f);
  source(2, 2, 6.0f);
  source(3, 2, 8.0f);
  source(2, 1, 9.0f);  // another variable
  s.Main.NoSource = 4;
  s.VSource.allocated = true;
  c.solve.iCurPHI = 2;
  stkSetContResFaces(c);
  const auto& X = c.stkWork.dir[0].ContRes;
  const auto& Y = c.stkWork.dir[1].ContRes;
  const auto& Z = c.stkWork.dir[2].ContRes;
  std::vector<std::tuple<char, i32, i32, i32, float>> set;
  for (i32 iz = 2; iz <= 4; ++iz)
    for (i32 iy = 2; iy <= 4; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix) {
        if (X(ix, iy, iz) != 0) set.emplace_back('X', ix, iy, iz, X(ix, iy, iz));
        if (Y(ix, iy, iz) != 0) set.emplace_back('Y', ix, iy, iz, Y(ix, iy, iz));
        if (Z(ix, iy, iz) != 0) set.emplace_back('Z', ix, iy, iz, Z(ix, iy, iz));
      }
  EXPECT_EQ(
      set,
      (std::vector<std::tuple<char, i32, i32, i32, float>>{
          {'Y', 2, 2, 2, 6.0f}, {'X', 3, 2, 2, 6.0f}, {'Z', 2, 2, 3, 6.0f}, {'Z', 3, 3, 3, 4.0f}}));
  // Outside the property CVs nothing is touched.
  EXPECT_EQ(Z(1, 1, 1), -1.0f);
}

TEST(StkSetContResFaces, SingleCVDirectionKeepsItsArray) {
  Block b(flat(false));
  for (StkDirArrays& d : b.c.stkWork.dir)
    d.ContRes = cf::Array3<float>({1, 1, 1}, {6, 5, 1}, -1.0f);
  stkSetContResFaces(b.c);
  EXPECT_EQ(b.c.stkWork.dir[0].ContRes(3, 3, 1), 0.0f);
  EXPECT_EQ(b.c.stkWork.dir[2].ContRes(3, 3, 1), -1.0f);  // NZ 1
}

TEST(StkCalcGradField, LinearFieldIsExactAtEveryFlowCV) {
  MgStructSpec sp;
  sp.calc = {4, 3, 5};
  sp.width = {0.5f, 0.25f, 2.0f};
  sp.origin = {1.0f, -1.0f, 0.0f};
  sp.solid = {{5, 2, 2}, {5, 4, 6}};  // a structure column: cleared to 0 there
  Block b(sp, nullptr, 2);
  b.field(2, [](double x, double y, double z) { return 3.0 * x - 2.0 * y + 0.5 * z + 1.0; });
  stkCalcGradField(b.c, 2);
  const StkGridState& s = b.s();
  const auto& gx = b.c.marr.s.Grad_X;
  const auto& gy = b.c.marr.s.Grad_Y;
  const auto& gz = b.c.marr.s.Grad_Z;
  for (i32 iz = 2; iz <= 6; ++iz)
    for (i32 iy = 2; iy <= 4; ++iy)
      for (i32 ix = 2; ix <= 5; ++ix) {
        if ((s.mapcv(ix, iy, iz) & kMapFlow) == 0) {
          EXPECT_EQ(gx(ix, iy, iz), 0.0);
          continue;
        }
        EXPECT_NEAR(gx(ix, iy, iz), 3.0, 1e-9) << ix << "," << iy << "," << iz;
        EXPECT_NEAR(gy(ix, iy, iz), -2.0, 1e-9) << ix << "," << iy << "," << iz;
        EXPECT_NEAR(gz(ix, iy, iz), 0.5, 1e-9) << ix << "," << iy << "," << iz;
      }
  // The arrays are cleared first: the boundary CVs hold 0, not the earlier contents.
  EXPECT_EQ(gx(1, 2, 2), 0.0);
}

TEST(StkCalcGradField, VelocityTakesTheStaggeredDerivatives) {
  MgStructSpec sp;
  sp.calc = {4, 4, 1};
  Block b(sp, nullptr, 2);
  b.c.cas.PhiIdx.IUGX = 1;
  // UGX lives on the low X face of its CV: u = 2x + 3y at the face x = xface(i).
  const StkArray3<double> u = b.c.views.F8.column(1);
  const StkGridState& s = b.s();
  for (i32 iy = 1; iy <= 6; ++iy)
    for (i32 ix = 1; ix <= 6; ++ix) u(ix, iy, 1) = 2.0 * s.g.xface(ix) + 3.0 * s.g.y(iy);
  stkCalcGradField(b.c, 1);
  EXPECT_NEAR(b.c.marr.s.Grad_X(3, 3, 1), 2.0, 1e-12);
  EXPECT_NEAR(b.c.marr.s.Grad_Y(3, 3, 1), 3.0, 1e-12);
  EXPECT_EQ(b.c.marr.s.Grad_Z(3, 3, 1), -7.0);  // NZ 1: not touched
}

}  // namespace
