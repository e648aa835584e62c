// The porous-model terms of the unstructured equations with a stub model answering by request
// code: a uniform porous box whose gas and solid temperatures relax toward each other, the
// heat terms of a rate of either sign with the user variables that receive them, the species
// sources by model kind and the mass source of PF.
#include "core/equation/uskPorousSrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "core/case/acCore.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkPair.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

// The stub model's answers by request code: (first output, second output).
std::map<int, std::array<float, 2>> answers;

void stubModel(hc::HcContext& c, i32) {
  hc::AcFSCall& f = c.fscall;
  const auto it = answers.find(f.Stage);
  const std::array<float, 2> a = it == answers.end() ? std::array<float, 2>{} : it->second;
  f.Value = a[0];
  f.Vec = {a[1], 0, 0};
}

// A line of n porous cells: every cell of flow material F1 and structure material S1 with
// model 1 (the stub, of kind `kind`), TG (1) and TS (2) over all of them, the gas density 1.5
// and heat capacity 2, the solid's "DensS" 3 and "CP" 4, porosity 0.25.
struct PorousBox {
  Box b;
  hc::HcContext& c = b.c;
  i32 n;
  PorousBox(i32 cells, i32 kind, std::initializer_list<std::string_view> names = {"TG", "TS"})
      : b(uskeq::line(cells), names), n(cells) {
    b.flow(1.5f, 1e-3f);
    b.materials({{-1, "DensS", proprows::constant(3.0f)},
                 {-1, "CP", proprows::constant(4.0f)},
                 {-1, "Cond", proprows::constant(1.0f)}});
    c.cas.Main.NoFMat = c.cas.Main.NoSMat = 1;
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.ITG = 1;
    x.ITS = 2;
    b.phi(2).Phase = 5;
    b.phi(2).NamDiffX = "Cond";
    hc::UskGrid& g = c.ugrid.grid;
    hc::UskLists& l = c.ugrid.lists;
    l.NoStructCells = l.NoStructCellsOwn = -n;
    for (i32 k = 1; k <= n; ++k) {
      g.usmats(k) = 1;
      g.usmodelfs(k) = 1;
      c.marr.u.Porous(k, 1) = c.marr.u.PorousOld(k, 1) = c.marr.u.PorousOld_2(k, 1) = 0.25f;
      c.marr.u.CpG(k, 1) = 2.0f;
    }
    c.cas.Main.NoFSModel = 1;
    hctest::userKindModels(c, 1);
    c.cas.FSmodel(1).MassMode = kind;
    hc::acSetFSModelProc(c, 1, stubModel);
    answers.clear();
  }
  double V(i32 k) const { return b.grid().cells(k).Volume; }
  // One implicit time step of the pair: both assembled, each eliminated and solved in turn.
  void step() {
    hc::AcFields& f = c.fields;
    for (i32 k = 1; k <= n; ++k)
      for (const i32 v : {1, 2}) f.usF8OLD(k, v) = f.usF8(k, v);
    b.assemble(1);
    b.assemble(2);
    for (const int mode : {1, 0}) {
      hc::uskPairEliminate(c, mode, 1, 2);
      b.solveAndCorrect();
    }
  }
};

// A uniform box relaxes as TG − TS ∝ exp(−λt) with λ = α·(1/(ερc)_g + 1/((1 − ε)ρc)_s): within
// 1 % at t = 1/λ in 100 implicit steps, the total enthalpy (ερc)_g·TG + ((1 − ε)ρc)_s·TS held.
TEST(UskAddPorousHeatSources, UniformBoxRelaxes) {
  PorousBox p(3, 0);
  hc::HcContext& c = p.c;
  const double alpha = 0.8, gas = 0.25 * 1.5 * 2.0, solid = 0.75 * 3.0 * 4.0;
  answers[12] = {0, static_cast<float>(alpha)};
  const double lambda = alpha * (1 / gas + 1 / solid);
  c.cas.Main.isSteady = false;
  c.tgrid.dTime = 1.0 / lambda / 100;
  for (i32 k = 1; k <= 3; ++k) {
    c.fields.usF8(k, 1) = 400;
    c.fields.usF8(k, 2) = 300;
  }
  const double H0 = gas * 400 + solid * 300;
  for (int s = 0; s < 100; ++s) p.step();
  for (i32 k = 1; k <= 3; ++k) {
    const double tg = c.fields.usF8(k, 1), ts = c.fields.usF8(k, 2);
    EXPECT_NEAR((tg - ts) / 100.0, std::exp(-1.0), 0.01 * std::exp(-1.0)) << k;
    EXPECT_NEAR(gas * tg + solid * ts, H0, 1e-9 * H0) << k;
  }
}

// The coupled solve of the pair: the 2n linear equations of TG and TS as assembled, each side
// with its own face links and the cell's exchange C12 between the two (the gas row
// (ApG + C12G)·δG − Σ a·δG_nb − C12G·δS = RpG, the solid row alike), by Gaussian elimination;
// the corrections δG (cells 1..n) and δS.
std::vector<double> coupledCorrections(const Box& b, i32 n) {
  const i32 m = 2 * n;
  std::vector<std::vector<double>> A(static_cast<std::size_t>(m), std::vector<double>(m + 1, 0.0));
  const auto at = [&](i32 row, i32 col) -> double& {
    return A[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  };
  for (i32 k = 1; k <= n; ++k) {
    const i32 g = k - 1, s = n + k - 1;
    at(g, g) = b.ApG(k, 1) + b.C12G(k, 1);
    at(g, s) = -b.C12G(k, 1);
    at(g, m) = b.RpG(k, 1);
    at(s, s) = b.ApS(k, 1) + b.C12S(k, 1);
    at(s, g) = -b.C12S(k, 1);
    at(s, m) = b.RpS(k, 1);
  }
  const hc::UskGrid& grid = b.grid();
  for (i32 f = 1; f <= grid.IFXYZ_L; ++f) {
    const i32 P = grid.posCell(f) - 1, N = grid.negCell(f) - 1;
    at(P, N) -= b.AposG(f, 1);
    at(N, P) -= b.AnegG(f, 1);
    at(n + P, n + N) -= b.AposS(f, 1);
    at(n + N, n + P) -= b.AnegS(f, 1);
  }
  for (i32 i = 0; i < m; ++i)
    for (i32 r = i + 1; r < m; ++r) {
      const double q = at(r, i) / at(i, i);
      for (i32 j = i; j <= m; ++j) at(r, j) -= q * at(i, j);
    }
  std::vector<double> x(static_cast<std::size_t>(m));
  for (i32 i = m - 1; i >= 0; --i) {
    double v = at(i, m);
    for (i32 j = i + 1; j < m; ++j) v -= at(i, j) * x[static_cast<std::size_t>(j)];
    x[static_cast<std::size_t>(i)] = v / at(i, i);
  }
  return x;
}

// One implicit step of a line of 3 porous cells, gas conducting 0.6, TG and TS apart and
// uneven, exchanging α = 0.8 per unit volume: the pair solve of the sweep (acSolvePairPHI:
// eliminating the pair and solving each side in turn) gives the coupled solve of the step. With a
// solid that does not conduct, the gas pass is exact and one pass gives it (1e-10); with a
// conducting solid the gas pass misses the solid's links, and the passes repeated within the step
// converge to it.
TEST(UskPairEliminate, PairSolvedInTurnEqualsTheCoupledSolve) {
  for (const bool solidConducts : {false, true}) {
    PorousBox p(3, 0);
    hc::HcContext& c = p.c;
    // The structure's faces too: every inner face joins two cells of both phases.
    ASSERT_TRUE(hc::uskBuildLists(c.ugrid.grid, c.ugrid.lists).empty());
    answers[12] = {0, 0.8f};
    c.cas.Main.isSteady = false;
    c.tgrid.dTime = 0.5;
    p.b.phi(2).LDifX = p.b.phi(2).LDifY = p.b.phi(2).LDifZ = solidConducts;
    const double tg0[] = {400, 380, 350}, ts0[] = {300, 320, 310};
    for (i32 k = 1; k <= 3; ++k) {
      c.marr.u.LamdaG(k, 1) = 0.6f;
      c.fields.usF8(k, 1) = c.fields.usF8OLD(k, 1) = tg0[k - 1];
      c.fields.usF8(k, 2) = c.fields.usF8OLD(k, 2) = ts0[k - 1];
    }
    p.b.assemble(1);
    p.b.assemble(2);
    const std::vector<double> d = coupledCorrections(p.b, 3);
    ASSERT_NE(p.b.AposG(1, 1), 0.0);
    EXPECT_EQ(p.b.AposS(1, 1) != 0.0, solidConducts);
    ASSERT_GT(p.b.C12G(2, 1), 0.0);
    // The largest distance of TG and TS from the coupled solve's.
    const auto off = [&] {
      double e = 0;
      for (i32 k = 1; k <= 3; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        e = std::max(e, std::abs(c.fields.usF8(k, 1) - (tg0[i] + d[i])));
        e = std::max(e, std::abs(c.fields.usF8(k, 2) - (ts0[i] + d[i + 3])));
      }
      return e;
    };
    const double start = off();
    // The pair solve of the sweep: both assembled, each side eliminated and solved by KIVA.
    for (const i32 i : {1, 2}) {
      p.b.phi(i).MaxIter = 2000;
      p.b.phi(i).Eps = 1e-15f;
    }
    c.solver.LESNames = {"KIVA"};
    hc::acRegisterSolvers(c);
    hc::acCheckSolvers(c);
    hc::acSetupSolvers(c, 1);
    for (int pass = 0; pass < (solidConducts ? 40 : 1); ++pass) {
      hc::acSolvePairPHI(c, 1, 2);
      if (pass == 0 && solidConducts) {
        EXPECT_GT(off(), 1e-6 * start);
      }
    }
    hc::acSetupSolvers(c, 2);
    EXPECT_EQ(c.solve.iCurPHI, 2);
    EXPECT_GT(start, 1.0);
    EXPECT_LT(off(), 1e-10 * 400) << solidConducts;
  }
}

// The two-temperature terms of one cell: a positive rate heats the gas side by m·q, a negative
// one takes m·q from the solid side; the heat capacity is CpG; G and H go to the user
// variables "iSRC_POROUS_TG" and "iSRC_POROUS_TS".
TEST(UskAddPorousHeatSources, RateOfEitherSign) {
  for (const float m : {1.5f, -1.5f}) {
    PorousBox p(1, 0);
    hc::HcContext& c = p.c;
    c.cas.UserInfo.e.resize(2);
    c.cas.UserInfo(1).Name = "iSRC_POROUS_TG";
    c.cas.UserInfo(2).Name = "iSRC_POROUS_TS";
    p.b.cell(c.fields.usF4, "usF4", 2);
    answers[10] = {0, m};
    answers[12] = {0, 0.5f};
    answers[29] = {0, 7.0f};
    c.fields.usF8(1, 1) = 350;
    c.fields.usF8(1, 2) = 300;
    p.b.make(1);
    hc::uskSetPhaseArrays(c, p.b.w, c.ules, hc::AcCoefSet::Flow);
    hc::uskAddPorousHeatSources(c);
    const double up = std::max<double>(m, 0), down = std::max<double>(-m, 0), V = p.V(1);
    const double G = up * 7 + (up * 2 + 0.5) * (300 - 350);
    const double H = -down * 7 + (down * 2 + 0.5) * (350 - 300);
    EXPECT_NEAR(p.b.RpG(1, 1), V * G, 1e-9) << m;
    EXPECT_NEAR(p.b.C12G(1, 1), (up * 2 + 0.5) * V, 1e-12) << m;
    EXPECT_NEAR(p.b.RpS(1, 1), V * H, 1e-9) << m;
    EXPECT_NEAR(p.b.C12S(1, 1), (down * 2 + 0.5) * V, 1e-12) << m;
    EXPECT_FLOAT_EQ(c.fields.usF4(1, 1), static_cast<float>(G)) << m;
    EXPECT_FLOAT_EQ(c.fields.usF4(1, 2), static_cast<float>(H)) << m;
  }
}

// The species source by model kind at one cell of species C2 (Y = 0.25): kind 1 the linear
// source (max(m, 0) + a)·V toward b; kind 2 with m > 0 m·V toward c, with m < 0 the explicit
// m·V·(c − Y); kind 3 nothing.
TEST(UskAddPorousSpeciesSource, ByModelKind) {
  struct Row {
    i32 kind;
    float m;
    double Ap, Rp;
  };
  const double Y = 0.25, a = 2.0, bv = 0.75, cs = 0.6;
  const Row rows[] = {
      {1, 0.5f, (0.5 + a), (0.5 + a) * (bv - Y)},
      {1, -0.5f, a, a * (bv - Y)},
      {2, 0.5f, 0.5, 0.5 * (cs - Y)},
      {2, -0.5f, 0.0, -0.5 * (cs - Y)},
      {3, 0.5f, 0.0, 0.0},
  };
  for (const Row& r : rows) {
    PorousBox p(1, r.kind, {"TG", "TS", "C2"});
    hc::HcContext& c = p.c;
    hc::AcModel& md = c.model;
    md.IsConc = true;
    md.ConcCount = 1;
    md.ConcPhi[0] = 3;
    md.ConcNo[0] = 2;
    c.fields.usF8(1, 3) = Y;
    answers[10] = {0, r.m};
    answers[22] = {static_cast<float>(a), static_cast<float>(bv)};
    answers[14] = {0, static_cast<float>(cs)};
    p.b.make(3);
    hc::uskAddSources(c);
    const double V = p.V(1);
    EXPECT_NEAR(p.b.ApG(1, 1), r.Ap * V, 1e-6 * V) << r.kind << " " << r.m;
    EXPECT_NEAR(p.b.RpG(1, 1), r.Rp * V, 1e-6 * V) << r.kind << " " << r.m;
  }
}

// PF's source m·V, divided by the gas density with the free-surface model only, into the cell's
// mass sum.
TEST(UskAddPorousMassSource, DividedByTheGasDensityWithGALA) {
  for (const bool gala : {false, true}) {
    PorousBox p(2, 0, {"TG", "TS", "PF"});
    hc::HcContext& c = p.c;
    c.cas.PhiIdx.IPF = 3;
    c.model.IsGALA = gala;
    c.model.DensGAS = 4.0;
    answers[10] = {0, 2.0f};
    p.b.make(3);
    hc::uskSetPhaseArrays(c, p.b.w, c.ules, hc::AcCoefSet::Flow);
    c.usrc.sys = p.b.sys();
    std::fill(p.b.w.clMassCV.span().begin(), p.b.w.clMassCV.span().end(), 0.0);
    hc::uskAddPorousMassSource(c);
    for (i32 k = 1; k <= 2; ++k) {
      const double S = 2.0 * p.V(k);
      EXPECT_NEAR(p.b.RpG(k, 1), gala ? S / 4.0 : S, 1e-12) << gala;
      EXPECT_NEAR(p.b.w.clMassCV(k, 1), S, 1e-12) << gala;
    }
  }
}

// Any other variable (Y = 0.25) of the flow or the structure: the stage-40 coefficient a and
// value v with the flow's rate m (negative or NaN 0; the structure takes none) give the linear
// source (a + m)·V toward v; a negative coefficient only adds its size to the diagonal.
TEST(UskAddPorousModelSources, CoefficientAndRateTowardTheValue) {
  struct Row {
    bool structure;
    float a, m;
    double Ap, Rp;
  };
  const double Y = 0.25, v = 0.75;
  const float nan = std::nanf("");
  const Row rows[] = {
      {false, 2.0f, 0.5f, 2.5, 2.5 * (v - Y)}, {false, 2.0f, -0.5f, 2.0, 2.0 * (v - Y)},
      {false, 2.0f, nan, 2.0, 2.0 * (v - Y)},  {false, -3.0f, 0.5f, 2.5, 0.0},
      {true, 2.0f, 0.5f, 2.0, 2.0 * (v - Y)},
  };
  for (const Row& r : rows) {
    PorousBox p(1, 0, {"TG", "TS", "X1"});
    hc::HcContext& c = p.c;
    if (r.structure) p.b.phi(3).Phase = 5;
    c.fields.usF8(1, 3) = Y;
    answers[10] = {0, r.m};
    answers[40] = {r.a, static_cast<float>(v)};
    p.b.make(3);
    hc::uskAddSources(c);
    const double V = p.V(1);
    const double Ap = r.structure ? p.b.ApS(1, 1) : p.b.ApG(1, 1);
    const double Rp = r.structure ? p.b.RpS(1, 1) : p.b.RpG(1, 1);
    EXPECT_NEAR(Ap, r.Ap * V, 1e-6 * V) << r.structure << " " << r.a << " " << r.m;
    EXPECT_NEAR(Rp, r.Rp * V, 1e-6 * V) << r.structure << " " << r.a << " " << r.m;
  }
}

}  // namespace
