// The boundary kernels on kits over the test block, without a solver context: the terms of the
// primitives, the split of a face variable's term, the values beyond a face and the general
// condition's kinds on one CV.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/base/acContext.h"
#include "core/equation/stkBC.h"
#include "core/minigrid/mgStruct.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// The grid of the block alone: the solver context that builds it ends here.
StkGridState blockGrid(const MgStructSpec& spec) {
  HcContext c;
  mgStructBox(c, spec);
  return std::move(c.stk);
}

// An array over the held CVs of grid s, every entry v.
template <class T>
cf::Array3<T> heldArray(const StkGridState& s, T v = T{}) {
  return cf::Array3<T>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF}, {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL},
                       v);
}

// 5 x 4 x 3 calculated CVs of widths 1, 2 and 1.
MgStructSpec box() {
  MgStructSpec sp;
  sp.calc = {5, 4, 3};
  sp.width = {1.0f, 2.0f, 1.0f};
  return sp;
}

// A grid with a variable, its equation and the residual scale over the held CVs, and the
// primitives' kit over them.
struct Block {
  StkGridState s;
  cf::Array3<double> phi, Ap, Rp;
  double sum = 0;

  explicit Block(const MgStructSpec& sp)
      : s(blockGrid(sp)),
        phi(heldArray<double>(s)),
        Ap(heldArray<double>(s)),
        Rp(heldArray<double>(s)) {}

  // The kit of a variable placed at Ppoint (0 the CV centre, 1..3 the faces of X, Y, Z).
  StkBCKit kit(i32 Ppoint = 0) {
    StkBCKit k;
    k.s = &s;
    k.phi = raw(phi);
    k.Ap = raw(Ap);
    k.Rp = raw(Rp);
    k.BCFluxSum = &sum;
    stkBCSetPlace(k, Ppoint);
    return k;
  }
  CvPos cv(i32 ix, i32 iy, i32 iz) const { return {ix, iy, iz, s.held(ix, iy, iz)}; }
};

// stkBCApplyToSide on a face variable (Ppoint 1 to 3): both faces solved, Coef and Source are
// halved on each (Value is not); one face solved, everything goes to it; on a cyclic axis the
// last calculated CV sends its second half to the first calculated face. A cell value (Ppoint
// 0) keeps the term at its own CV.
TEST(StkBCApplyToSide, SplitsTheTermOverTheSolvedFaces) {
  struct Row {
    i32 Ppoint;
    bool cyclic;
    i32 at[3];         // the CV
    i32 face1, face2;  // nodes along the component's axis receiving the term (0: none)
    double share;      // of Coef and Source at each
  };
  const Row rows[] = {
      {1, false, {4, 3, 3}, 4, 5, 0.5}, {1, false, {2, 3, 3}, 3, 0, 1.0},
      {1, false, {6, 3, 3}, 6, 0, 1.0}, {1, true, {6, 3, 3}, 6, 2, 0.5},
      {2, false, {4, 3, 3}, 3, 4, 0.5}, {2, true, {4, 5, 3}, 5, 2, 0.5},
      {3, false, {4, 3, 2}, 3, 0, 1.0}, {3, false, {4, 3, 3}, 3, 4, 0.5},
      {0, false, {4, 3, 2}, 4, 0, 1.0},
  };
  for (const Row& r : rows) {
    MgStructSpec sp = box();
    const int a = r.Ppoint == 0 ? 0 : r.Ppoint - 1;
    sp.cyclic[static_cast<std::size_t>(a)] = r.cyclic;
    Block b(sp);
    const auto node = [&](i32 n, i32(&p)[3]) {
      p[0] = r.at[0], p[1] = r.at[1], p[2] = r.at[2];
      p[a] = n;
    };
    i32 p1[3], p2[3];
    node(r.face1, p1);
    node(r.face2, p2);
    b.phi(p1[0], p1[1], p1[2]) = 1.0;
    if (r.face2 != 0) b.phi(p2[0], p2[1], p2[2]) = 1.0;
    b.sum = 0.5;
    stkBCApplyToSide(b.kit(r.Ppoint), b.cv(r.at[0], r.at[1], r.at[2]), false, 8.0, 3.0, 4.0);
    const double ap = 8.0 * r.share, rp = 8.0 * r.share * (3.0 - 1.0) + 4.0 * r.share;
    const std::string what = std::to_string(r.Ppoint) + " at " + std::to_string(r.at[a]);
    EXPECT_EQ(b.Ap(p1[0], p1[1], p1[2]), ap) << what;
    EXPECT_EQ(b.Rp(p1[0], p1[1], p1[2]), rp) << what;
    if (r.face2 != 0) {
      EXPECT_EQ(b.Ap(p2[0], p2[1], p2[2]), ap) << what;
      EXPECT_EQ(b.Rp(p2[0], p2[1], p2[2]), rp) << what;
    }
    double total = 0;
    for (double v : b.Ap.span()) total += v;
    EXPECT_EQ(total, 8.0) << what;
    EXPECT_EQ(b.sum - 0.5, 20.0) << what;
  }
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
    Block b(box());
    b.phi(3, 3, 3) = 4.0;
    b.sum = 1.0;
    stkBCAddToCV(b.kit(), b.s.held(3, 3, 3), r.t);
    EXPECT_EQ(b.Ap(3, 3, 3), r.ap);
    EXPECT_EQ(b.Rp(3, 3, 3), r.rp);
    EXPECT_EQ(b.sum, 1.0 + std::abs(r.rp));
  }
}

// stkBCSetOuterValue: a cell value beyond the face; a face variable from the face inside, or
// both faces copied sideways; a target outside the held CVs is skipped.
TEST(StkBCSetOuterValue, CellAndFaceVariables) {
  struct Row {
    i32 Ppoint;
    i32 at[3];
    i32 dir[3];
    i32 to[3], from[3];  // to[0] 0: nothing set
    i32 to2[3], from2[3];
  };
  const Row rows[] = {
      {0, {6, 3, 2}, {1, 0, 0}, {7, 3, 2}, {6, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {0, {2, 3, 2}, {0, 0, -1}, {2, 3, 1}, {2, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {0, {1, 3, 2}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {1, {6, 3, 2}, {1, 0, 0}, {7, 3, 2}, {6, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {1, {2, 3, 2}, {-1, 0, 0}, {2, 3, 2}, {3, 3, 2}, {0, 0, 0}, {0, 0, 0}},
      {1, {3, 5, 2}, {0, 1, 0}, {4, 6, 2}, {4, 5, 2}, {3, 6, 2}, {3, 5, 2}},
      {1, {7, 5, 2}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {3, {3, 3, 4}, {0, 0, 1}, {3, 3, 5}, {3, 3, 4}, {0, 0, 0}, {0, 0, 0}},
  };
  const auto orig = [](const i32(&p)[3]) { return double(p[0] + 10 * p[1] + 100 * p[2]); };
  for (const Row& r : rows) {
    Block b(box());
    for (i32 iz = 1; iz <= 5; ++iz)
      for (i32 iy = 1; iy <= 6; ++iy)
        for (i32 ix = 1; ix <= 7; ++ix) b.phi(ix, iy, iz) = ix + 10 * iy + 100 * iz;
    stkBCSetOuterValue(b.kit(r.Ppoint), b.cv(r.at[0], r.at[1], r.at[2]), 2.0, 3.0, 1.0, r.dir[0],
                       r.dir[1], r.dir[2]);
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
          ASSERT_EQ(b.phi(ix, iy, iz), want) << r.Ppoint << " at " << ix << "," << iy << "," << iz;
        }
    EXPECT_EQ(changed, (r.to[0] != 0) + (r.to2[0] != 0)) << r.Ppoint;
  }
}

// ---- the general condition --------------------------------------------------------------------

constexpr float kFixVal = -1e30f, kFixFlux = -2e30f, kMassOnly = -3e30f, kByMass = -6e30f,
                kSame = -1.66e22f;

// The east face of CV P = (6, 3, 3): area 2, conductance D 6 per unit area (Gamma 3 over the
// node-to-face distance 0.5), phi 4 at P and -9 beyond, density 2; m the mass-flux density of
// the patch's PF condition when it has one.
struct KindRow {
  const char* what;
  float coef, value;
  bool mass;
  float m;
  double ap, rp, outer;
  bool eval = false;  // flux-evaluation mode
};

struct KindBlock : Block {
  cf::Array3<float> mass, rho;
  StkBCFaceKit k;

  explicit KindBlock(const KindRow& r)
      : Block(box()), mass(heldArray<float>(s)), rho(heldArray<float>(s, 1.0f)) {
    phi(6, 3, 3) = 4.0;
    phi(7, 3, 3) = -9.0;
    rho(6, 3, 3) = 2.0f;
    mass(6, 3, 3) = r.m;
    sum = 1e-40;
    k.eq = kit();
    k.eq.ConstValue = r.value;
    k.eq.ConstCoef = r.coef;
    k.eq.mass = r.mass ? raw(mass) : nullptr;
    k.eq.BCFluxEvalMode = r.eval;
    k.eq.RhoG = raw(rho);
  }
  void east() { stkBCGeneralCB(k, {cv(6, 3, 3), 1}, 2.0, 6.0, 1, 0, 0); }
};

TEST(StkBCGeneralCB, KindTableOnOneCV) {
  const KindRow rows[] = {
      {"FIXVAL", kFixVal, 10, false, 0, 12, 72, 10},
      {"FIXVAL inflow", kFixVal, 10, true, 1, 14, 84, 10},
      {"FIXFLUX", kFixFlux, 5, false, 0, 0, 10, 4 + 5.0 / 6.0},
      {"linear 2", 2, 10, false, 0, 3, 18, 5.5},
      {"linear -2", -2, 10, false, 0, 4, 0, 10},
      {"MASSONLY", kMassOnly, 10, false, 0, 0, 0, 10},
      {"MASSONLY inflow", kMassOnly, 10, true, 1, 2, 12, 10},
      {"BYMASS inflow", kByMass, 10, true, 1, 2, 2, 5},
      {"FIXVAL same", kFixVal, kSame, false, 0, 12, 0, 4},
      {"FIXVAL outflow", kFixVal, 10, true, -1, 12, 72, 4},
      {"FIXFLUX outflow", kFixFlux, 5, true, -1, 0, 18, 5.5},
      {"linear 2 outflow", 2, 10, true, -1, 3, 18, 4},
      {"MASSONLY outflow", kMassOnly, 10, true, -1, 0, 0, 4},
      // Flux evaluation: the whole boundary flux into Rp, Ap and the boundary value untouched.
      {"FIXVAL eval", kFixVal, 10, false, 0, 0, 72, -9, true},
      {"FIXFLUX eval", kFixFlux, 5, false, 0, 0, 10, -9, true},
      {"linear 2 eval", 2, 10, false, 0, 0, 18, -9, true},
      {"linear -2 eval", -2, 10, false, 0, 0, -24, -9, true},
  };
  for (const KindRow& r : rows) {
    KindBlock b(r);
    b.east();
    EXPECT_EQ(b.Ap(6, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.Rp(6, 3, 3), r.rp) << r.what;
    EXPECT_DOUBLE_EQ(b.phi(7, 3, 3), r.outer) << r.what;
    EXPECT_DOUBLE_EQ(b.sum, 1e-40 + (r.eval ? 0.0 : std::abs(r.rp))) << r.what;
    EXPECT_EQ(b.Ap(6, 3, 2), 0.0) << r.what;
  }
}

}  // namespace
