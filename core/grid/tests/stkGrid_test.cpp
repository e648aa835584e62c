// The structured grid of the solver: ranges, interpolation factors, flag words, volumes, areas
// and totals, the serial read of a grid file, the work arrays and their phase aliases.
#include "core/grid/stkGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <tuple>

#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/grid/stkAccess.h"
#include "core/testing/hctest.h"
#include "core/testing/stkgrid_fixture.h"

namespace {

using hc::StkGridState;

using stktest::Fields;
using stktest::Grid;

TEST(StkGrid, SerialRangesAndRegistry) {
  // One grid covers three kinds of axis: X cyclic with 6 CVs, Y with a single CV, and Z with 4 CVs
  // between two boundaries.
  Grid g(6, 1, 4, 1, {true, false, false});
  const hc::StkRange& x = g.c.split.X;
  EXPECT_EQ((std::array{x.IDF, x.IDL, x.IAF, x.IAL, x.IPF, x.IPL, x.ISF, x.ISL, x.IUF, x.IUL}),
            (std::array{1, 6, 1, 6, 2, 5, 2, 5, 2, 5}));  // cyclic: first face solved
  EXPECT_EQ(x.IVF, 1);
  EXPECT_EQ(x.IVL, 5);
  const hc::StkRange& y = g.c.split.Y;
  EXPECT_EQ((std::array{y.IPF, y.IPL, y.ISF, y.IUF, y.IUL, y.IVL}), (std::array{1, 1, 1, 1, 1, 2}));
  const hc::StkRange& z = g.c.split.Z;
  // Without the cyclic link the solved faces of Z start at 3, not 2: face 2 is the low face of the
  // first inner CV and lies on the boundary.
  EXPECT_EQ((std::array{z.ISF, z.ISL, z.IUF, z.IUL}), (std::array{2, 3, 3, 3}));
  EXPECT_EQ(g.s.reg.names,
            (std::vector<std::string>{"X()...", "Y()...", "Z()...", "Volume()...", "MatF(0)",
                                      "MatS(0)", "ModelFS", "MapCV", "R4Buf", "sglVertex"}));
  EXPECT_TRUE(g.s.IsLineX);
  EXPECT_FALSE(g.s.IsBufXY);
  // The sizes are the IVF..IVL counts: one less than the CVs along X and Z (6 gives 5, 4 gives 3),
  // but 2 along Y, whose single CV has a face on either side.
  EXPECT_EQ(g.s.sglvertex.size(), 5u * 2u * 3u);
  hc::stkFreeGrid(g.s);
  EXPECT_TRUE(g.s.g.x.empty());
  EXPECT_TRUE(g.s.mapcv.empty());
  EXPECT_TRUE(g.s.reg.names.empty());
  hc::stkFreeGrid(g.s);  // a second release does nothing
}

TEST(StkGrid, InterpolationFactors) {
  cf::Array1<float> c(6), w(6), P(6), E(6);
  // Centres and widths of four inner CVs between two boundary CVs of no width. The spacing is
  // uneven so that a wrong neighbour or width changes the factors.
  const float xs[6] = {0.0f, 0.5f, 2.0f, 4.5f, 7.0f, 8.0f};
  const float ws[6] = {0.0f, 1.0f, 2.0f, 3.0f, 2.0f, 0.0f};
  for (int i = 1; i <= 6; ++i) {
    c(i) = xs[i - 1];
    w(i) = ws[i - 1];
  }
  hc::stkCalcInterpFactors1D(6, P, E, false, c, w);
  // Without a cyclic link the last inner CV takes its high face value wholly from the boundary CV,
  // whose centre lies on that face: 7 + 2 / 2 = 8.
  EXPECT_EQ(E(5), 1.0f);
  EXPECT_EQ(P(5), 0.0f);
  for (int i = 2; i <= 4; ++i) {
    // E weights the high neighbour by half the CV's own width over the distance between centres:
    // for i = 3 it is 0.5 * 2 / (4.5 - 2) = 0.4, leaving P = 0.6.
    EXPECT_FLOAT_EQ(E(i), 0.5f * w(i) / (c(i + 1) - c(i))) << i;
    EXPECT_FLOAT_EQ(P(i), 1.0f - E(i)) << i;
  }
  // The end CVs have no neighbour to interpolate with and keep their own value.
  for (int i : {1, 6}) {
    EXPECT_EQ(P(i), 1.0f);
    EXPECT_EQ(E(i), 0.0f);
  }
  hc::stkCalcInterpFactors1D(6, P, E, true, c, w);
  // Across the cyclic link CV 5 (width 2) meets CV 2 (width 1), not the boundary CV, so the widths
  // alone give the factors 2/3 and 1/3.
  EXPECT_FLOAT_EQ(E(5), 2.0f / (1.0f + 2.0f));
  EXPECT_FLOAT_EQ(P(5), 1.0f / 3.0f);

  // The factors start at 9 to show that a single CV still gets its values written.
  cf::Array1<float> c1(cf::Range{1, 1}, 0.5f), w1(cf::Range{1, 1}, 1.0f), P1(cf::Range{1, 1}, 9.0f),
      E1(cf::Range{1, 1}, 9.0f);
  hc::stkCalcInterpFactors1D(1, P1, E1, false, c1, w1);
  EXPECT_EQ(P1(1), 1.0f);
  EXPECT_EQ(E1(1), 0.0f);
}

// The axes as casebuild builds them: N = 6 along X and Y (boundary CVs of no width, inner
// widths 1, 2, 3, 2), one CV of width 0.5 along Z. Each fault of one value is named, the first
// one of the X, Y, Z order; the grid itself has none.
TEST(StkAxesFault, NamesTheFirstValueThatDoesNotHold) {
  const auto grid = [] {
    cf::StkGrid g;
    g.NX = g.NY = 6;
    // Faces 1 and 2 coincide because the first boundary CV has no width; the last face, at 8,
    // closes CV 5.
    const float faces[6] = {0, 0, 1, 3, 6, 8};
    for (auto [face, c, w] : {std::tuple{&g.xface, &g.x, &g.dx}, {&g.yface, &g.y, &g.dy}}) {
      *face = *c = *w = cf::Array1<float>(6);
      for (int i = 1; i <= 6; ++i) (*face)(i) = faces[i - 1];
      for (int i = 2; i <= 5; ++i) {
        (*w)(i) = (*face)(i + 1) - (*face)(i);
        (*c)(i) = (*face)(i) + (*w)(i) / 2;
      }
      (*c)(1) = 0;
      (*c)(6) = 8;
    }
    g.zface = cf::Array1<float>(cf::Range{1, 1}, 0.0f);
    g.z = cf::Array1<float>(cf::Range{1, 1}, 0.25f);
    g.dz = cf::Array1<float>(cf::Range{1, 1}, 0.5f);
    return g;
  };
  EXPECT_EQ(hc::stkAxesFault(grid()), "");
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    // The edits are lambdas without captures, stored as plain function pointers, so NaN and
    // infinity reach them as arguments.
    void (*edit)(cf::StkGrid&, float, float);
    const char* fault;
  };
  const Case cases[] = {
      {[](cf::StkGrid& g, float n, float) { g.x(3) = n; }, "x(3) is not a finite number"},
      {[](cf::StkGrid& g, float, float i) { g.dz(1) = -i; }, "dz(1) is not a finite number"},
      {[](cf::StkGrid& g, float n, float) { g.yface(6) = n; }, "yface(6) is not a finite number"},
      {[](cf::StkGrid& g, float, float) { g.yface(4) = 0.5f; }, "yface(4) < yface(3)"},
      {[](cf::StkGrid& g, float, float) { g.xface(1) = 0.1f; }, "xface(2) < xface(1)"},
      {[](cf::StkGrid& g, float, float) {
         // The face moves together with the width, so dx(3) still equals its face difference and
         // only the test for a positive width fails. CV 4 no longer fits either, but it comes
         // later in the order.
         g.xface(4) = g.xface(3);
         g.dx(3) = 0;
       },
       "dx(3) is not above 0"},
      {[](cf::StkGrid& g, float, float) { g.dy(4) = 2.5f; }, "dy(4) is not yface(5) - yface(4)"},
      {[](cf::StkGrid& g, float, float) { g.dx(1) = 1; }, "dx(1) is not xface(2) - xface(1)"},
      // both faults: the X one is named
      {[](cf::StkGrid& g, float n, float) {
         g.y(2) = n;
         g.dx(5) = 1.5f;
       },
       "dx(5) is not xface(6) - xface(5)"},
  };
  for (const Case& k : cases) {
    // Each edit gets a fresh grid, so faults do not add up from case to case.
    cf::StkGrid g = grid();
    k.edit(g, nan, inf);
    EXPECT_EQ(hc::stkAxesFault(g), k.fault);
  }
  // A width within the seven digits of the text form passes: faces far from 0 keep fewer of
  // the width's digits.
  cf::StkGrid g = grid();
  // Near 1003 seven digits resolve about 0.001, so a width that is off by 0.0001 must pass. The
  // centres are not shifted along, so the empty result also relies on centres not being compared
  // with faces.
  for (int i = 1; i <= 6; ++i) g.xface(i) += 1000.0f;
  g.dx(3) = 2.0001f;
  EXPECT_EQ(hc::stkAxesFault(g), "");
}

// Flag words of a flow-filled 4 x 4 x 4 block, written out by hand.
TEST(StkGrid, MapCVFlowBlock) {
  // Both runs expect the same words on the boundary CVs themselves; the material there shows only
  // in the neighbour bits of the inner CVs.
  for (const bool boundaryFlow : {false, true}) {
    Grid g(4, 4, 4);
    g.uniform({1, 1, 1});
    g.fillFlow();
    if (!boundaryFlow) {
      for (std::int32_t iz = 1; iz <= 4; ++iz)
        for (std::int32_t iy = 1; iy <= 4; ++iy)
          for (std::int32_t ix = 1; ix <= 4; ++ix)
            if (ix == 1 || ix == 4 || iy == 1 || iy == 4 || iz == 1 || iz == 4)
              g.s.g.MatF(ix, iy, iz) = 0;
    }
    g.geometry();
    // Inner CV (i, j, k), i, j, k in 2..3: flow; neighbours inside are flow; each side that
    // touches the boundary gets the boundary bit, and the flow bit when the boundary CV is flow.
    for (std::int32_t iz = 1; iz <= 4; ++iz)
      for (std::int32_t iy = 1; iy <= 4; ++iy)
        for (std::int32_t ix = 1; ix <= 4; ++ix) {
          const std::int32_t idx[3] = {ix, iy, iz};
          // Counts the directions in which the CV lies at an end of the block: 0 for an inner CV,
          // 1 for a CV on a side, 2 or 3 on edges and corners, whose word stays 0.
          int outside = 0;
          for (int d = 0; d < 3; ++d) outside += (idx[d] == 1 || idx[d] == 4);
          std::int32_t want = 0;
          if (outside == 1) want = 1;
          if (outside == 0) {
            want = 2;
            // Bits 16 to 512 say that the neighbour on a side is flow, in the order low X, high X,
            // low Y, high Y, low Z, high Z. The boundary bits follow the same order from 65536
            // upwards.
            const std::int32_t lowBit[3] = {16, 64, 256}, highBit[3] = {32, 128, 512};
            const std::int32_t lowB[3] = {65536, 262144, 1048576},
                               highB[3] = {131072, 524288, 2097152};
            for (int d = 0; d < 3; ++d) {
              // With inner indices 2 and 3 only, an inner CV touches exactly one boundary per
              // direction, and its neighbour on the other side is flow in both runs.
              if (idx[d] == 2)
                want += lowB[d] + (boundaryFlow ? lowBit[d] : 0);
              else
                want += lowBit[d];
              if (idx[d] == 3)
                want += highB[d] + (boundaryFlow ? highBit[d] : 0);
              else
                want += highBit[d];
            }
          }
          EXPECT_EQ(g.s.mapcv(ix, iy, iz), want) << ix << iy << iz << " " << boundaryFlow;
        }
    // The same word for one corner CV spelled out without the loop, as a check on the formula:
    // flow on the three high sides, boundary on the three low ones.
    const std::int32_t base = 2 + 32 + 128 + 512 + 65536 + 262144 + 1048576;
    EXPECT_EQ(g.s.mapcv(2, 2, 2), base + (boundaryFlow ? 16 + 64 + 256 : 0));
  }
}

TEST(StkGrid, MapCVCyclicPatchAndEmptyCV) {
  Grid g(6, 4, 1, 1, {true, false, false});
  g.uniform({1, 1, 1});
  g.fillFlow();
  g.s.g.MatF(3, 2, 1) = 0;  // an empty inner CV
  // A boundary patch on the west side over the plane ix = 2 .. 3 (flag W on every CV).
  g.c.cas.Patches.e.resize(1);
  // The patch also covers the empty CV (3, 2), whose word must come out as 1 all the same.
  hc::TPatch& p = g.c.cas.Patches.e[0];
  p.active = 1;
  p.Type = cf::kObjBS;
  p.ixF = 2;
  p.ixL = 3;
  p.iyF = 2;
  p.iyL = 3;
  p.izF = p.izL = 1;
  p.SideFlags = 1 + 4;
  g.geometry();
  // The copies across the cyclic X are taken before the Y boundary bits are added: they carry
  // the material and neighbour bits of CVs 5 and 2.
  for (std::int32_t iy = 2; iy <= 3; ++iy) {
    EXPECT_EQ(g.s.mapcv(1, iy, 1), g.s.mapcv(5, iy, 1) & 0xFFFF);
    EXPECT_EQ(g.s.mapcv(6, iy, 1), g.s.mapcv(2, iy, 1) & 0xFFFF);
    for (std::int32_t ix = 1; ix <= 6; ++ix)
      EXPECT_EQ(g.s.mapcv(ix, iy, 1) & (65536 | 131072), 0) << ix;
  }
  // CV (2, 2): no W boundary bit anyway (cyclic), the S boundary bit cleared by flag 4.
  EXPECT_EQ(g.s.mapcv(2, 2, 1), 2 + 16 + 64 + 128);  // E neighbour (3, 2) empty
  // The N boundary bit 524288 stays, because the patch flags name only W and S.
  EXPECT_EQ(g.s.mapcv(2, 3, 1), 2 + 16 + 32 + 64 + 128 + 524288);
  EXPECT_EQ(g.s.mapcv(4, 2, 1), 2 + 32 + 64 + 128 + 262144);  // outside the patch
  EXPECT_EQ(g.s.mapcv(3, 2, 1), 1);
  EXPECT_EQ(g.s.volume(3, 2, 1), 0.0f);
  hc::stkCalcGridTotals(g.c.run, g.s);
  // There are 4 x 2 inner CVs and one is empty, which leaves 7. With unit widths the flow volume
  // is 7 as well.
  EXPECT_EQ(g.s.glNoCVSpace, 7.0f);
  EXPECT_EQ(g.s.glNoCVFlow, 7.0f);
  EXPECT_FLOAT_EQ(g.s.glVolFlow, 7.0f);

  // Side flag W over ix = 2 clears only bit 16 (65536) there, in a non-cyclic block; a per-CV
  // map is used in place of the single flags.
  Grid h(4, 4, 1);
  h.uniform({1, 1, 1});
  h.fillFlow();
  h.c.cas.Patches.e.resize(1);
  hc::TPatch& q = h.c.cas.Patches.e[0];
  q.active = 1;
  q.Type = cf::kObjBS;
  q.ixF = q.ixL = 2;
  q.iyF = 2;
  q.iyL = 3;
  q.izF = q.izL = 1;
  q.IsMapCV = true;
  // One entry per CV of the patch box, here iy = 2 and then iy = 3: the first clears the W bit,
  // the second clears nothing. That is why 65536 is missing at (2, 2) and present at (2, 3).
  q.PatchMapCV = {1, 0};
  q.SideFlags = 8;  // not used with a map
  h.geometry();
  EXPECT_EQ(h.s.mapcv(2, 2, 1), 2 + 16 + 32 + 64 + 128 + 262144);
  EXPECT_EQ(h.s.mapcv(2, 3, 1), 2 + 16 + 32 + 64 + 128 + 65536 + 524288);
  EXPECT_EQ(h.s.mapcv(3, 2, 1), 2 + 16 + 32 + 64 + 128 + 131072 + 262144);
}

TEST(StkGrid, CylindricalVolumesAreasAndTotals) {
  const float r1 = 0.5f, r2 = 2.0f, dth = 0.75f, L = 3.0f;
  Grid g(8, 5, 6, 2);
  // The boundary CVs take no width, so the extents are divided by the inner counts 6, 3 and 4. The
  // inner radius r1 is the origin along X.
  g.uniform({(r2 - r1) / 6, dth / 3, L / 4}, {r1, 0, 0});
  g.fillFlow();
  g.geometry();
  double sum = 0;
  for (float v : g.s.volume.span()) sum += v;
  // The exact volume of the ring sector: 0.5 * (4 - 0.25) * 0.75 * 3 = 4.21875. Summing over the
  // whole array also requires the boundary CVs to add nothing.
  EXPECT_NEAR(sum, 0.5 * (r2 * r2 - r1 * r1) * dth * L, 1e-6 * sum);
  hc::stkCalcGridTotals(g.c.run, g.s);
  EXPECT_NEAR(g.s.glVolSpace, sum, 1e-6 * sum);
  EXPECT_EQ(g.s.glNoCVFlow, 6.0f * 3 * 4);
  // Flow faces over the solved velocity faces: X 3..7, Y 3..4, Z 3..5.
  EXPECT_EQ(g.s.glNoFaceX, 5.0f * 3 * 4);
  EXPECT_EQ(g.s.glNoFaceY, 6.0f * 2 * 4);
  EXPECT_EQ(g.s.glNoFaceZ, 6.0f * 3 * 3);
  // The area of a radial face is arc length times height, taken at the radius of the face and not
  // at the centre; face 2 lies at r1.
  EXPECT_EQ(g.s.areaw(2, 3, 3), g.s.g.dy(3) * g.s.g.dz(3) * r1);

  // When the radius starts at 0 the first face shrinks to a line, so its area must be exactly 0
  // while the next one stays positive.
  Grid axis(4, 3, 1, 2);
  axis.uniform({1, 0.5f, 1}, {0, 0, 0});
  axis.fillFlow();
  axis.geometry();
  EXPECT_EQ(axis.s.g.xface(2), 0.0f);
  EXPECT_EQ(axis.s.areaw(2, 2, 1), 0.0f);
  EXPECT_GT(axis.s.areaw(3, 2, 1), 0.0f);

  Grid none(4, 4, 4, 1, {}, 0, 1);
  none.uniform({1, 1, 1});
  for (auto& v : none.s.g.MatS.span()) v = 1;
  none.geometry();
  hc::stkCalcGridTotals(none.c.run, none.s);
  // Without a flow face the count is 1e-20 and not 0, so a comparison with zero does not detect
  // this case.
  EXPECT_EQ(none.s.glNoFaceX, 1e-20f);
  EXPECT_EQ(none.s.glNoFaceY, 1e-20f);
  EXPECT_EQ(none.s.glNoFaceZ, 1e-20f);
  EXPECT_EQ(none.s.glNoCVStruct, 8.0f);
  // Bit 4 marks the solid CV itself and bits 1024 to 32768 its six solid neighbours. All six are
  // set because the boundary CVs were filled too.
  EXPECT_EQ(none.s.mapcv(2, 2, 2) & 0xFFFF, 4 + 1024 + 2048 + 4096 + 8192 + 16384 + 32768);
}

TEST(StkAccess, IndexTable) {
  struct Shift {
    std::int32_t i, step;
    bool cyclic;
    std::int32_t want;
  };
  // In a cyclic range 1..10 the end CVs are copies of 9 and 2, so a step past an end lands on the
  // CV beyond that copy: 1 goes down to 9 and 10 up to 2. Without the link the result is 0,
  // meaning no CV.
  for (const Shift& t : {Shift{1, -1, true, 9}, Shift{10, 1, true, 2}, Shift{1, -1, false, 0},
                         Shift{10, 1, false, 0}, Shift{5, 1, false, 6}, Shift{5, -1, true, 4},
                         Shift{7, 0, false, 7}})
    EXPECT_EQ(hc::stkShiftIndex(t.i, 1, 10, t.step, t.cyclic), t.want) << t.i << " " << t.step;

  Grid g(5, 4, 3);
  // Linear numbers start at 1 and run fastest along X, then Y. A layer has 5 * 4 = 20 CVs, so 20
  // ends layer 1 and 21 opens layer 2.
  for (std::int64_t n = 1; n <= 60; ++n) {
    std::int32_t i = 0, j = 0, k = 0;
    hc::stkIndexToIJK(g.s, n, i, j, k);
    EXPECT_EQ(hc::stkLinearIndex(g.s, i, j, k), n);
  }
  std::int32_t i = 0, j = 0, k = 0;
  hc::stkIndexToIJK(g.s, 20, i, j, k);
  EXPECT_EQ((std::array{i, j, k}), (std::array{5, 4, 1}));
  hc::stkIndexToIJK(g.s, 21, i, j, k);
  EXPECT_EQ((std::array{i, j, k}), (std::array{1, 1, 2}));

  const std::vector<float> t{0, 1, 2, 3, 4};
  // The result is the 1-based entry at or below x, held within 2..n-1: 2.5 lies above entry 3
  // (value 2) and gives 3, while 0.5 would give 1 and is raised to 2. Values outside the table end
  // at 2 or 4.
  for (const auto& [x, want] : {std::pair{0.5f, 2}, {3.5f, 4}, {9.0f, 4}, {-1.0f, 2}, {2.5f, 3}})
    EXPECT_EQ(hc::acFindInterval(5, t, x), want) << x;
  EXPECT_EQ(hc::acFindInterval(1, t, 7.0f), 1);

  // Flags 16 and 32 win over the lower flag set with them: 17 = 16 + 1 gives 4 and 40 = 32 + 8
  // gives 5. Of two flags on one axis the low side wins, so 3 gives 0 and 12 gives 2.
  for (const auto& [flags, want] : {std::pair{17, 4}, {1, 0}, {2, 1}, {3, 0}, {12, 2}, {40, 5}})
    EXPECT_EQ(hc::stkSetSideCode(static_cast<std::int16_t>(flags)), want) << flags;

  // Neighbour materials wrap only around a cyclic direction and read 0 without materials.
  Grid cyc(6, 1, 1, 1, {true, false, false});
  // Each CV's material is its own index, so the returned value names the CV that was read.
  for (std::int32_t ix = 1; ix <= 6; ++ix) cyc.s.g.MatF(ix, 1, 1) = static_cast<std::int8_t>(ix);
  EXPECT_EQ(hc::stkNeighbourMatF(cyc.s, hc::stkCvPos(cyc.s, 1, 1, 1), -1, 0, 0), 5);
  const hc::CvPos last = hc::stkCvPos(cyc.s, 6, 1, 1);
  EXPECT_EQ(hc::stkNeighbourMatF(cyc.s, last, 1, 0, 0), 2);
  EXPECT_EQ(hc::stkNeighbourMatS(cyc.s, last, 1, 0, 0), 0);  // NoSMat 0
  cyc.s.IsCycleBC[0] = false;
  EXPECT_EQ(hc::stkNeighbourMatF(cyc.s, last, 1, 0, 0), 0);

  std::int32_t a = 0, b = 9;
  // The range 0..9 shrinks to the inner CVs 2..4. A range that misses them returns false and sets
  // both ends to 0, so the old values must not be used afterwards.
  EXPECT_TRUE(hc::stkClipToPropRange(g.s, hc::Axis::X, a, b));
  EXPECT_EQ((std::array{a, b}), (std::array{2, 4}));
  a = 5;
  b = 7;
  EXPECT_FALSE(hc::stkClipToPropRange(g.s, hc::Axis::X, a, b));
  EXPECT_EQ((std::array{a, b}), (std::array{0, 0}));
  EXPECT_FALSE(hc::stkIsAtSubdomainLink(g.s, 2, 2, 2));  // serial: no links
}

TEST(StkAccess, FaceValuesVelocityAndMixture) {
  Grid g(5, 4, 1);
  g.uniform({1, 1, 1});
  g.fillFlow();
  g.geometry();
  Fields f(g.s, 4);  // 1 VOF, 2 UGX, 3 UGY, 4 species
  hc::CvPos cur = hc::stkCvPos(g.s, 2, 2, 1);
  f.at(2, 2, 1, 1) = 0.2;
  f.at(3, 2, 1, 1) = 0.6;
  std::vector<float> frac(5 * 4, 0.0f);
  hc::StkModelArrays m;
  m.FracVOFX = {frac.data(), {1, 1, 1}, {5, 4, 1}};
  // Without the stored fraction the face value is the linear mix of the two CVs; equal widths make
  // both factors 0.5, which gives 0.4.
  EXPECT_FLOAT_EQ(hc::stkFaceValueInterp(g.s, m, f.F8, 1, false, cur, hc::Axis::X, 2, 3),
                  g.s.cxp(2) * 0.2f + g.s.cxe(2) * 0.6f);
  for (const auto& [stored, want] :
       {std::pair{1.2f, 1.0f}, {std::nanf(""), 0.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}}) {
    // The stored fraction of a face sits at the index of the CV on its high side. It replaces the
    // CV values and is held to 0..1, with NaN read as 0.
    m.FracVOFX(3, 2, 1) = stored;
    EXPECT_EQ(hc::stkFaceValueInterp(g.s, m, f.F8, 1, true, cur, hc::Axis::X, 2, 3), want)
        << stored;
  }
  f.at(2, 2, 1, 1) = 1.5;
  EXPECT_EQ(hc::stkGetVOFClipped(f.F8, 1, 2, 2, 1), 1.0);
  f.at(2, 2, 1, 1) = -0.1;
  EXPECT_EQ(hc::stkGetVOFClipped(f.F8, 1, 2, 2, 1), 0.0);

  hc::AcPhiIndex idx;
  idx.IUGX = 2;
  idx.IUGY = 3;
  for (std::int32_t ix = 1; ix <= 5; ++ix) f.at(ix, 3, 1, 2) = ix;  // UGX = face index
  f.at(4, 3, 1, 3) = 10;
  f.at(4, 4, 1, 3) = 20;
  cur = hc::stkCvPos(g.s, 4, 3, 1);  // IPXL
  double u = 0, v = 0, w = 0;
  hc::stkCurVelocity8(g.s, f.F8, idx, cur, u, v, w);
  // Face 5 also holds a value, so averaging by mistake would give 4.5.
  EXPECT_EQ(u, 4.0);   // the low face alone
  EXPECT_EQ(v, 10.0);  // iy = IPYL: the low face alone, not (10 + 20) / 2
  EXPECT_EQ(w, 0.0);   // no UGZ
  cur = hc::stkCvPos(g.s, 3, 2, 1);
  f.at(3, 2, 1, 2) = 3;
  f.at(4, 2, 1, 2) = 5;
  hc::stkCurVelocity8(g.s, f.F8, idx, cur, u, v, w);
  EXPECT_EQ(u, 4.0);  // mean of faces 3 and 4

  hc::AcModel sp;
  sp.ConcCount = 1;
  sp.ConcPhi[0] = 4;
  sp.ConcMolW[0] = 0.029f;
  sp.IsConc = true;
  // With a single species at mass fraction 1, the mixture has that species' molar mass and a mole
  // fraction of 1.
  f.at(3, 2, 1, 4) = 1.0;
  hc::StkMixState mix;
  EXPECT_FLOAT_EQ(hc::stkCalcMixtureMolarMass(f.F8, sp, cur, mix), 0.029f);
  EXPECT_FLOAT_EQ(mix.ConcMolFrac[0], 1.0f);
  EXPECT_FLOAT_EQ(mix.MixMolW, 0.029f);
  // Without species the result is 0, so a caller must check it before dividing by it.
  sp.ConcCount = 0;
  EXPECT_EQ(hc::stkCalcMixtureMolarMass(f.F8, sp, cur, mix), 0.0f);
}

TEST(StkAccess, InfoSelectAndAllocators) {
  Grid g(6, 5, 1);
  g.c.cas.Main.isSteady = true;
  cf::SpeDatTables& t = g.c.cas.SpeDat;
  t.i.names = {"INFO.IX", "INFO.IY"};
  t.i.values = {3, 4};
  hc::StkInfo info;
  hc::stkInfoSelectCell(g.c, g.s, info, 1, 0);
  // INFO.IZ is not given, but the grid has one CV along Z, so that index is filled in as 1.
  EXPECT_EQ((std::array{info.InfoIX, info.InfoIY, info.InfoIZ}), (std::array{3, 4, 1}));
  hc::stkInfoSelectCell(g.c, g.s, info, 0, 0);  // no debug unit: nothing
  EXPECT_EQ((std::array{info.InfoIX, info.InfoIY, info.InfoIZ}), (std::array{0, 0, 0}));
  // One index out of range drops the whole selection, even though IY = 4 is valid.
  t.i.values = {6, 4};  // IX outside the calculated CVs 2..5
  hc::stkInfoSelectCell(g.c, g.s, info, 1, 0);
  EXPECT_EQ((std::array{info.InfoIX, info.InfoIY, info.InfoIZ}), (std::array{0, 0, 0}));
  // A grid of one CV along every direction needs no key, but without any there is no trace.
  Grid one(1, 1, 1);
  one.c.cas.Main.isSteady = true;
  hc::stkInfoSelectCell(one.c, one.s, info, 1, 0);
  EXPECT_EQ((std::array{info.InfoIX, info.InfoIY, info.InfoIZ}), (std::array{0, 0, 0}));
  one.c.cas.SpeDat.i.names = {"INFO.IZ"};
  // The 9 is ignored along a direction of one CV; the mere presence of a key turns the trace on.
  one.c.cas.SpeDat.i.values = {9};
  hc::stkInfoSelectCell(one.c, one.s, info, 1, 0);
  EXPECT_EQ((std::array{info.InfoIX, info.InfoIY, info.InfoIZ}), (std::array{1, 1, 1}));

  hc::StkRegistry reg;
  hc::StkTable4R4 t4;
  EXPECT_TRUE(hc::stkAllocArray4DR4(g.c, reg, g.s, "CoFluxX", t4, 0, true));
  EXPECT_TRUE(reg.has("CoFluxX"));  // created, without values
  EXPECT_TRUE(t4.empty());
  cf::Array3<float> r4;
  // An array that is not needed returns false and leaves no name in the registry, unlike the empty
  // table above.
  EXPECT_FALSE(hc::stkAllocArrayR4(g.c, reg, g.s, "GamG", r4, false));
  EXPECT_TRUE(r4.empty());
  EXPECT_TRUE(hc::stkAllocArrayR4(g.c, reg, g.s, "GamG", r4, true, 2.5f));
  EXPECT_EQ(r4(1, 1, 1), 2.5f);
  EXPECT_EQ(r4.extent(0) * r4.extent(1) * r4.extent(2), 30);
  EXPECT_EQ(reg.names, (std::vector<std::string>{"CoFluxX", "GamG"}));
  hc::stkFreeArray(reg, "CoFluxX", t4);
  hc::stkFreeArrayR4(reg, "GamG", r4);
  hc::stkFreeArrayR4(reg, "GamG", r4);  // not allocated: nothing
  EXPECT_TRUE(reg.names.empty());
  EXPECT_FALSE(reg.has("CoFluxX"));
}

// The work arrays each kind of case gets, by name and in order, and where the phase aliases
// point.
TEST(StkWork, ArrayMatrixAndPhaseAliases) {
  using Names = std::vector<std::string>;
  // The lists are compared in order, so a change in the order of allocation fails this test as
  // much as a missing array does.
  const Names common{"Dwork1", "Dwork2", "MassCV",  "ApG",     "ApS", "RpG",
                     "RpS",    "FCOR",   "Coef12G", "Coef12S", "GamG"};
  const auto dirFlow = [](const char* hi, const char* lo, const char* X) {
    const std::string h = hi, l = lo, x = X;
    return Names{h + "G", l + "G", h + "S", l + "S", "MFlow" + x, "ApUG" + x};
  };
  const auto join = [](std::initializer_list<Names> parts) {
    Names all;
    for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    std::array<std::int32_t, 3> N;
    hc::StkWorkNeeds need;
    Names want;
  };
  hc::StkWorkNeeds flow;
  flow.NoFMat = 1;
  flow.HasUG = {true, true, true};
  hc::StkWorkNeeds piso = flow;
  piso.IsPISO = true;
  // Dropping UGY shows that the extra PISO arrays follow the velocities solved, while the Y
  // direction keeps its own coefficients.
  piso.HasUG = {true, false, true};
  hc::StkWorkNeeds species = flow;
  species.ConcCount = 2;
  species.IsConc = true;
  hc::StkWorkNeeds pair = flow;
  pair.NoSMat = 1;
  // Solving both TG and TS is the one case here that brings the ZZ arrays, ApZZ and RpZZ.
  pair.HasTG = pair.HasTS = true;
  pair.IsContRes = true;
  // Default needs, with no flow material: MassCV and the MFlow arrays drop out of the list, but
  // the coefficients remain.
  hc::StkWorkNeeds nomat;
  const std::vector<Case> cases = {
      {"3-D flow",
       {5, 4, 4},
       flow,
       join(
           {common, dirFlow("Ae", "Aw", "X"), dirFlow("An", "As", "Y"), dirFlow("Ah", "Al", "Z")})},
      {"NZ = 1",
       {5, 4, 1},
       flow,
       join({common, dirFlow("Ae", "Aw", "X"), dirFlow("An", "As", "Y")})},
      {"PISO without UGY",
       {5, 4, 1},
       piso,
       join({common,
             dirFlow("Ae", "Aw", "X"),
             {"H_VECX", "Corr_UGX", "Ae_UGX", "Aw_UGX", "Ae_UGZ", "Aw_UGZ"},
             dirFlow("An", "As", "Y"),
             {"An_UGX", "As_UGX", "An_UGZ", "As_UGZ"}})},
      {"species",
       {5, 4, 1},
       species,
       join(
           {common, dirFlow("Ae", "Aw", "X"), {"CoFluxX"}, dirFlow("An", "As", "Y"), {"CoFluxY"}})},
      {"TG and TS, contact resistance",
       {5, 1, 4},
       pair,
       join({{"Dwork1", "Dwork2", "MassCV", "ApG", "ApS", "ApZZ", "RpG", "RpS", "RpZZ", "FCOR",
              "Coef12G", "Coef12S", "GamG", "ContResX", "ContResZ"},
             {"AeG", "AwG", "AeS", "AwS", "GamSX", "MFlowX", "ApUGX"},
             {"AhG", "AlG", "AhS", "AlS", "GamSZ", "MFlowZ", "ApUGZ"}})},
      {"NoFMat 0", {4, 4, 1}, nomat, {"Dwork1",  "Dwork2",  "ApG",  "ApS", "RpG", "RpS",  "FCOR",
                                      "Coef12G", "Coef12S", "GamG", "AeG", "AwG", "AeS",  "AwS",
                                      "ApUGX",   "AnG",     "AsG",  "AnS", "AsS", "ApUGY"}},
  };
  for (const Case& k : cases) {
    Grid g(k.N[0], k.N[1], k.N[2]);
    hc::StkWorkArrays w;
    w.need = k.need;
    hc::StkLES L;
    hc::stkInitWorkArrays(g.c, g.s, w, L);
    EXPECT_EQ(w.reg.names, k.want) << k.what;
    // Initialisation already leaves the aliases on the G set, before any call of
    // stkSetPhaseArrays.
    EXPECT_EQ(L.Ap.data, w.G.Ap.span().data()) << k.what;
    EXPECT_EQ(L.Rp.data, w.G.Rp.span().data()) << k.what;
    EXPECT_EQ(L.Aw.data, w.G.Aw.span().data()) << k.what;
    for (double v : w.G.Ap.span()) ASSERT_EQ(v, 0.0);
    if (k.need.IsConc) {
      // The last dimension of the flux table runs over the species, so its upper bound is
      // ConcCount.
      EXPECT_EQ(w.dir[0].CoFlux.hi(3), 2);
    }

    struct Kind {
      int kind;
      const hc::StkCoefSet* diag;
      const hc::StkCoefSet* nb;
    };
    // Kinds 4 and 5 take the diagonal and right side from ZZ but the neighbour coefficients from G
    // or S. Where ZZ was not allocated, their Ap and Rp must be null rather than keep the previous
    // target.
    for (const Kind& p :
         {Kind{1, &w.S, &w.S}, Kind{3, &w.G, &w.G}, Kind{4, &w.ZZ, &w.G}, Kind{5, &w.ZZ, &w.S}}) {
      hc::stkSetPhaseArrays(g.s, w, L, static_cast<hc::AcCoefSet>(p.kind));
      EXPECT_EQ(L.Ap.data, p.diag->Ap.empty() ? nullptr : p.diag->Ap.span().data())
          << k.what << " kind " << p.kind;
      EXPECT_EQ(L.Rp.data, p.diag->Rp.empty() ? nullptr : p.diag->Rp.span().data());
      EXPECT_EQ(L.Ae.data, p.nb->Ae.span().data()) << k.what << " kind " << p.kind;
      if (k.N[1] > 1) {
        EXPECT_EQ(L.An.data, p.nb->An.span().data());
      }
      if (k.N[2] == 1) {
        EXPECT_EQ(L.Ah.data, nullptr) << k.what << " kind " << p.kind;
        EXPECT_EQ(L.Al.data, nullptr) << k.what << " kind " << p.kind;
      } else {
        EXPECT_EQ(L.Al.data, p.nb->Al.span().data()) << k.what << " kind " << p.kind;
      }
    }
    // The aliases hold no storage of their own, so freeing must clear them too, or L would still
    // point at released arrays.
    hc::stkFreeWorkArrays(w, L);
    EXPECT_TRUE(w.reg.names.empty()) << k.what;
    EXPECT_TRUE(w.G.Ap.empty());
    EXPECT_EQ(L.Ap.data, nullptr);
  }
}

}  // namespace
