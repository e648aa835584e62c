// The porous-model terms and the pair services on a two-CV block with the stub model, each
// against hand-computed rows: the gas/structure exchange of TG with and without species, the
// ties of CVs without a model, the species and pressure-correction sources, the generic term
// of other variables, the interface exchange, the elimination of the pair, the species sums
// and the volume-fraction gradient.
#include "core/equation/stkPorousSrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/stkCoupled.h"
#include "core/equation/stkPair.h"
#include "core/testing/stkcouplebox.h"

namespace {

using namespace hc;
using couplebox::PairBox;
using couplebox::stub;
using i32 = std::int32_t;

// CVs 2 and 3 along X, width 0.5: CV 2 porous (flow and structure material, model 1), CV 3
// flow alone; TG = 10, TS = 4 in both.
MgStructSpec twoCVs() {
  MgStructSpec sp;
  sp.calc = {2, 1, 1};
  sp.width = {0.5f, 1.0f, 1.0f};
  return sp;
}

struct Two : PairBox {
  explicit Two(const std::vector<std::string>& extra = {}) : PairBox(twoCVs(), extra) {
    shareStructure({2, 1, 1}, {2, 1, 1});
    porousModel({2, 1, 1}, {2, 1, 1});
    stub = {};
    for (i32 ix = 1; ix <= 4; ++ix) {
      phi(1, ix) = 10.0;
      phi(2, ix) = 4.0;
    }
    arm(1);
  }
  double V() { return c.stk.volume(2, 1, 1); }
  StkWorkArrays& w() { return c.stkWork; }
};

// w = 0: only A couples, the same on both sides; w > 0: the gas gets l·w and w·B, the
// structure only A; w < 0: the structure gets l·|w| and −|w|·B, the gas only A.
TEST(StkPorousTGTS, ExchangeByMassRate) {
  struct Row {
    float w, A, B;
  };
  const Row rows[] = {{0.0f, 3.0f, 7.0f}, {2.0f, 3.0f, 7.0f}, {-2.0f, 3.0f, 7.0f}};
  for (const Row& r : rows) {
    Two b;
    stub.stage[10] = {0.0f, r.w};
    stub.stage[12] = {r.A, 0.0f};
    stub.stage[29] = {r.B, 0.0f};
    std::fill(b.c.marr.s.CpG.span().begin(), b.c.marr.s.CpG.span().end(), 5.0f);
    stkPorousTGTS(b.c);
    const double V = b.V(), l = 5.0, dT = 4.0 - 10.0;
    const double E = std::max<double>(r.w, 0), Es = std::max<double>(-r.w, 0);
    EXPECT_NEAR(b.w().G.Rp(2, 1, 1), (E * r.B + (E * l + r.A) * dT) * V, 1e-9) << r.w;
    EXPECT_NEAR(b.w().Coef12G(2, 1, 1), (E * l + r.A) * V, 1e-9) << r.w;
    EXPECT_NEAR(b.w().S.Rp(2, 1, 1), (-Es * r.B - (Es * l + r.A) * dT) * V, 1e-9) << r.w;
    EXPECT_NEAR(b.w().Coef12S(2, 1, 1), (Es * l + r.A) * V, 1e-9) << r.w;
    EXPECT_EQ(b.w().G.Ap(2, 1, 1), 0.0) << r.w;
    EXPECT_NEAR(b.c.res.CurRefTotRes, std::abs(b.w().G.Rp(2, 1, 1)), 1e-9) << r.w;
    // CV 3 is flow without a model: its TS follows TG.
    EXPECT_EQ(b.w().S.Ap(3, 1, 1), 1e40);
    EXPECT_EQ(b.w().S.Rp(3, 1, 1), 6.0 * 1e40);
    EXPECT_EQ(b.w().G.Ap(3, 1, 1), 0.0);
  }
}

// A structure CV without a model ties TG to TS; a CV of both materials without one gets
// neither tie.
TEST(StkPorousTGTS, TiesOfCVsWithoutAModel) {
  Two b;
  b.c.stk.g.ModelFS(2, 1, 1) = 0;
  b.c.stk.g.MatF(3, 1, 1) = 0;
  b.c.stk.g.MatS(3, 1, 1) = 1;
  stkBuildMapCV(b.c.stk, b.c.cas.Patches);
  stkPorousTGTS(b.c);
  EXPECT_EQ(b.w().G.Ap(3, 1, 1), 1e40);
  EXPECT_EQ(b.w().G.Rp(3, 1, 1), -6.0 * 1e40);
  EXPECT_EQ(b.w().S.Ap(3, 1, 1), 0.0);
  EXPECT_EQ(b.w().G.Ap(2, 1, 1), 0.0);
  EXPECT_EQ(b.w().S.Ap(2, 1, 1), 0.0);
}

// Two species C1, C3 (numbers 1 and 3) with specific heats 2 and 5, kind 1 and kind 2; the
// exchanged mass X of each species goes to the side it flows into with its c and Q; the user
// variables receive the per-volume terms.
TEST(StkPorousTGTS, SpeciesKinds) {
  for (const i32 kind : {1, 2}) {
    Two b({"C1", "C3"});
    AcModel& m = b.c.model;
    m.IsConc = true;
    m.ConcCount = 2;
    m.ConcPhi = {3, 4};
    m.ConcNo = {1, 3};
    b.table(b.c.marr.s.CoCP, 2);
    for (i32 ix = 1; ix <= 4; ++ix) {
      b.c.marr.s.CoCP.view().column(1)(ix, 1, 1) = 2.0f;
      b.c.marr.s.CoCP.view().column(2)(ix, 1, 1) = 5.0f;
      b.phi(3, ix) = 0.25;
      b.phi(4, ix) = 0.75;
    }
    b.c.cas.UserInfo.e.resize(2);
    b.c.cas.UserInfo(1).Name = "iSRC_POROUS_TG";
    b.c.cas.UserInfo(2).Name = "iSRC_POROUS_TS";
    b.table4(2);
    b.c.cas.FSmodel(1).MassMode = kind;
    stub.stage[10] = {0.0f, 0.5f};   // A0
    stub.stage[12] = {3.0f, 0.0f};   // A
    stub.stage[21] = {1.0f, 0.8f};   // kind 1, C1: R, Y*
    stub.stage[23] = {2.0f, 0.1f};   // kind 1, C3
    stub.stage[13] = {0.6f, 0.0f};   // kind 2, C1
    stub.stage[15] = {-0.4f, 0.0f};  // kind 2, C3
    stub.stage[29] = {11.0f, 0.0f};  // Q of C1
    stub.stage[31] = {13.0f, 0.0f};  // Q of C3
    stkPorousTGTS(b.c);
    double X1, X3;
    if (kind == 1) {
      X1 = (1.0 + 0.5) * (double{0.8f} - 0.25) + 0.5 * 0.25;
      X3 = (2.0 + 0.5) * (double{0.1f} - 0.75) + 0.5 * 0.75;
    } else {
      X1 = 0.5 * double{0.6f};
      X3 = 0.5 * double{-0.4f};
    }
    const auto pos = [](double v) { return std::max(v, 0.0); };
    const double Fg = 3.0 + pos(X1) * 2 + pos(X3) * 5;
    const double Fs = 3.0 + pos(-X1) * 2 + pos(-X3) * 5;
    const double Kg = Fg * (4.0 - 10.0) + pos(X1) * 11 + pos(X3) * 13;
    const double Ks = Fs * (10.0 - 4.0) - pos(-X1) * 11 - pos(-X3) * 13;
    const double V = b.V();
    EXPECT_NEAR(b.w().G.Rp(2, 1, 1), Kg * V, 1e-9) << kind;
    EXPECT_NEAR(b.w().Coef12G(2, 1, 1), Fg * V, 1e-9) << kind;
    EXPECT_NEAR(b.w().S.Rp(2, 1, 1), Ks * V, 1e-9) << kind;
    EXPECT_NEAR(b.w().Coef12S(2, 1, 1), Fs * V, 1e-9) << kind;
    EXPECT_FLOAT_EQ(b.c.fields.F4.view().column(1)(2, 1, 1), static_cast<float>(Kg)) << kind;
    EXPECT_FLOAT_EQ(b.c.fields.F4.view().column(2)(2, 1, 1), static_cast<float>(Ks)) << kind;
  }
}

// Species 3 by kind: 1 pulls towards Y* with (max(t, 0) + E)·V; 2 with t > 0 pulls with t·V,
// with t <= 0 is the explicit (Y* − Y)·t·V; another kind adds nothing.
TEST(StkPorousConcSource, ByKind) {
  struct Row {
    i32 kind;
    float t;
    double ap, rp;
  };
  const double V = 0.5;
  const double Y = 0.2;
  const Row rows[] = {
      {1, 2.0f, (2.0 + 1.5) * V, (2.0 + 1.5) * V * (double{0.7f} - Y)},
      {1, -2.0f, 1.5 * V, 1.5 * V * (double{0.7f} - Y)},
      {2, 2.0f, 2.0 * V, 2.0 * V * (double{0.9f} - Y)},
      {2, -2.0f, 0.0, (double{0.9f} - Y) * -2.0 * V},
      {2, 0.0f, 0.0, 0.0},
      {3, 2.0f, 0.0, 0.0},
  };
  for (const Row& r : rows) {
    Two b({"C3"});
    b.c.cas.FSmodel(1).MassMode = r.kind;
    stub.stage[10] = {0.0f, r.t};
    stub.stage[23] = {1.5f, 0.7f};
    stub.stage[15] = {0.9f, 0.0f};
    b.phi(3, 2) = Y;
    b.arm(3);
    stkPorousConcSource(b.c, 3);
    EXPECT_NEAR(b.c.les.Ap(2, 1, 1), r.ap, 1e-12) << r.kind << " " << r.t;
    EXPECT_NEAR(b.c.les.Rp(2, 1, 1), r.rp, 1e-12) << r.kind << " " << r.t;
    EXPECT_NEAR(b.c.res.CurRefTotRes, std::abs(r.rp), 1e-12) << r.kind << " " << r.t;
  }
}

// PF: Rp and MassCV take f·V; with the free surface Rp takes f·V / Dens.GAS, MassCV f·V.
TEST(StkPressPorousSource, FreeSurfaceDividesRpByGasDensity) {
  for (const bool vof : {false, true}) {
    Two b({"PF", "VOF"});
    b.c.cas.PhiIdx.IPF = 3;
    b.c.cas.PhiIdx.IVOF = vof ? 4 : 0;
    b.c.model.DensGAS = 4.0f;
    stub.stage[10] = {9.0f, 2.0f};
    b.arm(3);
    stkPressPorousSource(b.c);
    const double u = 2.0 * b.V();
    EXPECT_NEAR(b.c.les.Rp(2, 1, 1), vof ? u / 4.0 : u, 1e-12) << vof;
    EXPECT_NEAR(b.c.stkWork.MassCV(2, 1, 1), u, 1e-12) << vof;
    EXPECT_EQ(b.c.les.Ap(2, 1, 1), 0.0) << vof;
  }
}

// Another variable asks stage 10 (a negative or NaN answer counts as 0) and index + 37; a
// structure variable asks only index + 37. (c + d)·V pulls towards v.
TEST(StkAddPorousModelSources, CoefficientsAndStages) {
  struct Row {
    const char* name;
    i32 phase;
    float d;
    std::vector<int> asked;
    double a;
  };
  const float nan = std::nanf("");
  const Row rows[] = {
      {"K", 4, 1.5f, {10, 40}, 2.0 + 1.5},
      {"K", 4, -1.5f, {10, 40}, 2.0},
      {"K", 4, nan, {10, 40}, 2.0},
      {"SX", 5, 1.5f, {40}, 2.0},
  };
  for (const Row& r : rows) {
    Two b({r.name});
    b.var(3).Phase = r.phase;
    stub.stage[10] = {0.0f, r.d};
    stub.stage[40] = {2.0f, 6.0f};
    b.phi(3, 2) = 1.0;
    b.arm(3);
    stub.asked.clear();
    stkAddPorousModelSources(b.c);
    EXPECT_EQ(stub.asked, r.asked) << r.name << r.d;
    const double a = r.a * b.V();
    EXPECT_NEAR(b.c.les.Ap(2, 1, 1), a, 1e-12) << r.name << r.d;
    EXPECT_NEAR(b.c.les.Rp(2, 1, 1), a * (6.0 - 1.0), 1e-12) << r.name << r.d;
  }
}

// The explicit interface: c = kg·ks / (kg + ks)·A into the gas CV as a source toward TS(N) and
// into the structure CV's equation; a structure of zero conduction exchanges nothing.
TEST(StkInterfaceTGTS, SeriesConductanceAndZeroConduction) {
  for (const float gs : {4.0f, 0.0f}) {
    MgStructSpec sp;
    sp.calc = {2, 1, 1};
    sp.width = {0.5f, 1.0f, 1.0f};
    sp.solid = {{3, 1, 1}, {3, 1, 1}};
    PairBox b(sp);
    b.porosityByMaterial();
    b.interfacePatch({2, 1, 1}, {2, 1, 1}, 2);
    b.phi(1, 2) = 10.0;
    b.phi(2, 3) = 4.0;
    b.arm(1);
    std::fill(b.c.stkWork.GamG.span().begin(), b.c.stkWork.GamG.span().end(), 3.0f);
    cf::Array3<float>& GamS = b.c.stkWork.dir[0].GamS;
    std::fill(GamS.span().begin(), GamS.span().end(), gs);
    stkInterfaceTGTS(b.c);
    const double kg = 3.0 / 0.25, ks = 2.0 * gs / 0.5;
    const double A = std::abs(double{b.c.stk.areaw(3, 1, 1)});
    const double cc = kg * ks / (kg + ks + 1e-40) * A;
    StkWorkArrays& w = b.c.stkWork;
    EXPECT_NEAR(w.G.Ap(2, 1, 1), cc, 1e-12) << gs;
    EXPECT_NEAR(w.G.Rp(2, 1, 1), cc * (4.0 - 10.0), 1e-12) << gs;
    EXPECT_NEAR(w.S.Ap(3, 1, 1), cc, 1e-12) << gs;
    EXPECT_NEAR(w.S.Rp(3, 1, 1), cc * (10.0 - 4.0), 1e-12) << gs;
    EXPECT_EQ(w.G.Ae(2, 1, 1), 0.0) << gs;
    // The coupled form sets the coefficients between the two CVs as well.
    std::fill(w.G.Ap.span().begin(), w.G.Ap.span().end(), 0.0);
    std::fill(w.S.Ap.span().begin(), w.S.Ap.span().end(), 0.0);
    stkCoupledInterfaceTGTS(b.c);
    EXPECT_NEAR(w.G.Ae(2, 1, 1), cc, 1e-12) << gs;
    EXPECT_NEAR(w.G.Aw(3, 1, 1), cc, 1e-12) << gs;
    EXPECT_NEAR(w.G.Ap(2, 1, 1), cc, 1e-12) << gs;
    EXPECT_NEAR(w.S.Ap(3, 1, 1), cc, 1e-12) << gs;
  }
}

// The gas pass: Coef12G 0 leaves the gas equation; ApS 0 gives m = Coef12G / Coef12S. The
// structure pass adds h·(RpG + the gas neighbour terms), across a cyclic X axis for CVs 2 and
// N − 1.
TEST(StkPairEliminate, GasAndStructurePasses) {
  MgStructSpec sp;
  sp.calc = {3, 1, 1};
  sp.cyclic = {true, false, false};
  PairBox b(sp);
  b.shareStructure({2, 1, 1}, {4, 1, 1});
  StkWorkArrays& w = b.c.stkWork;
  for (i32 ix = 2; ix <= 4; ++ix) {
    w.G.Ap(ix, 1, 1) = 10.0;
    w.G.Rp(ix, 1, 1) = 1.0;
    w.S.Ap(ix, 1, 1) = 6.0;
    w.S.Rp(ix, 1, 1) = 2.0;
    w.G.Aw(ix, 1, 1) = 0.5 * ix;
    w.G.Ae(ix, 1, 1) = 0.25 * ix;
    b.c.les.FCOR(ix, 1, 1) = 100.0 * ix;
  }
  w.Coef12G(2, 1, 1) = 0.0;  // plain gas equation
  w.Coef12G(3, 1, 1) = 3.0;
  w.Coef12S(3, 1, 1) = 4.0;
  w.S.Ap(4, 1, 1) = 0.0;  // m = Coef12G / Coef12S
  w.Coef12G(4, 1, 1) = 3.0;
  w.Coef12S(4, 1, 1) = 4.0;
  stkPairEliminate(b.c, 1, 1, 2);
  EXPECT_EQ(b.c.solve.iCurPHI, 1);
  EXPECT_EQ(b.c.les.Ap(2, 1, 1), 10.0);
  EXPECT_EQ(b.c.les.Rp(2, 1, 1), 1.0);
  EXPECT_NEAR(b.c.les.Ap(3, 1, 1), 10.0 + 3.0 / 10.0 * 6.0, 1e-12);
  EXPECT_NEAR(b.c.les.Rp(3, 1, 1), 1.0 + 3.0 / 10.0 * 2.0, 1e-12);
  EXPECT_NEAR(b.c.les.Ap(4, 1, 1), 10.0, 1e-12);
  EXPECT_NEAR(b.c.les.Rp(4, 1, 1), 1.0 + 0.75 * 2.0, 1e-12);
  EXPECT_EQ(b.c.les.Ap.data, w.ZZ.Ap.span().data());

  stkPairEliminate(b.c, 0, 1, 2);
  EXPECT_EQ(b.c.solve.iCurPHI, 2);
  // Neighbours: CV 2's low is CV 4 (N − 1), CV 4's high is CV 2.
  const double d[5] = {0, 0, 200, 300, 400};
  const double nbW[5] = {0, 0, 4, 2, 3}, nbE[5] = {0, 0, 3, 4, 2};
  for (i32 ix = 2; ix <= 4; ++ix) {
    const double h = w.Coef12S(ix, 1, 1) / (w.Coef12G(ix, 1, 1) + 10.0 + 1e-40);
    const double l =
        1.0 + 0.5 * ix * d[static_cast<int>(nbW[ix])] + 0.25 * ix * d[static_cast<int>(nbE[ix])];
    EXPECT_NEAR(b.c.les.Ap(ix, 1, 1), w.S.Ap(ix, 1, 1) + h * 10.0, 1e-12) << ix;
    EXPECT_NEAR(b.c.les.Rp(ix, 1, 1), 2.0 + h * l, 1e-9) << ix;
  }
  EXPECT_EQ(b.c.les.Aw.data, w.S.Aw.span().data());
}

// The species sums: below 1e-5 nothing changes; "SumConcTru" receives the sum; with
// "IsSumConcCORR" on the species are divided by it.
TEST(StkSumConcCorr, SumsAndCorrection) {
  for (const bool correct : {false, true}) {
    Two b({"C1", "C2"});
    AcModel& m = b.c.model;
    m.IsConc = true;
    m.ConcCount = 2;
    m.ConcPhi = {3, 4};
    b.c.cas.UserInfo.e.resize(1);
    b.c.cas.UserInfo(1).Name = "SumConcTru";
    b.table4(1);
    acSetLSpeDat(b.c, "IsSumConcCORR", correct);
    b.phi(3, 2) = 0.3;
    b.phi(4, 2) = 0.9;
    b.phi(3, 3) = 4e-6;
    b.phi(4, 3) = 5e-6;
    stkSumConcCorr(b.c);
    EXPECT_FLOAT_EQ(b.c.fields.F4.view().column(1)(2, 1, 1), 1.2f);
    EXPECT_FLOAT_EQ(b.c.fields.F4.view().column(1)(3, 1, 1), 9e-6f);
    EXPECT_DOUBLE_EQ(b.phi(3, 2), correct ? 0.3 / 1.2 : 0.3);
    EXPECT_DOUBLE_EQ(b.phi(4, 2), correct ? 0.9 / 1.2 : 0.9);
    EXPECT_DOUBLE_EQ(b.phi(3, 3), 4e-6);
  }
}

// The gradient of a CV; the Z component is 0 on a block with NZ = 1.
TEST(StkVOFGradAt, SingleCVAxisGivesZero) {
  Two b;
  for (cf::Array3<float>& a : b.c.marr.s.stVOF_GRAD)
    a = cf::Array3<float>(b.c.les.IDF, b.c.les.IDL, 2.5f);
  std::array<float, 3> g{9, 9, 9};
  stkVOFGradAt(b.c, g, 2, 1, 1);
  EXPECT_EQ(g, (std::array<float, 3>{2.5f, 0.0f, 0.0f}));
}

}  // namespace
