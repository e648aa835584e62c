// The flow-property update on both grid kinds, serially: which arrays each sweep refreshes and
// which it leaves alone (an array keeps kUntouched when no routine wrote it), the conductivity,
// the gas mixtures against the mixing rules evaluated by hand, the expansion and
// compressibility coefficients, the volume-weighted mean of |value|, and the start-up refusal
// of byWILKE without TG (test catalogue: text N reads "C<N>").
#include "core/equation/acFlowProp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/case/acScheme.h"
#include "core/equation/acModel.h"
#include "core/testing/flowprop.h"

namespace {

using namespace hc;
using namespace flowprop;
using Names = std::vector<std::string>;

class FlowProp : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Grids, FlowProp, testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "usk" : "stk"); });

std::vector<Prop> operator+(std::vector<Prop> a, const std::vector<Prop>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Per material m (1, 2): the value v[m - 1].
float bymat(const Case& t, const At& a, float v1, float v2) {
  return t.material(a) == 1 ? v1 : v2;
}

// Every flow cell of the case holds the expected value in the array; a structure cell keeps
// kUntouched.
template <class Get, class Want>
void expectCells(Case& t, Get get, Want want, const std::string& what) {
  for (const At& a : t.flow) ASSERT_EQ(get(a), want(a)) << what << " cell " << a.cell << a.ix;
  for (const At& a : t.solid) ASSERT_EQ(get(a), kUntouched) << what << " structure";
}
void expectUntouched(Case& t, const Arr& w, const std::string& what) {
  for (const At& a : t.flow) ASSERT_EQ(t.at(w, a), kUntouched) << what;
}

// Constant "Dens", "Visc", "CP" and "Pran": sweep 1 fills RhoG, NuG, CpG and LamdaG = rho cp nu
// / Pr; the later sweeps fill nothing (the arrays keep what the test wrote over them).
TEST_P(FlowProp, ConstantsFillOnceAndConductivityFromPrandtl) {
  Case t(GetParam(), {"PF", "TG"});
  t.props(Case::both("Dens", 1.2f, 0.9f) + Case::both("Visc", 1.5e-5f, 3e-5f) +
          Case::both("CP", 1005, 2000) + Case::both("Pran", 0.7f, 0.8f) +
          std::vector<Prop>{{-1, "Dens", constant(7800)}});
  acCalcFlowProp(t.c);
  const auto rho = [&](const At& a) { return bymat(t, a, 1.2f, 0.9f); };
  const auto nu = [&](const At& a) { return bymat(t, a, 1.5e-5f, 3e-5f); };
  const auto cp = [&](const At& a) { return bymat(t, a, 1005, 2000); };
  expectCells(
      t, [&](const At& a) { return t.at(kRhoG, a); }, rho, "RhoG");
  expectCells(
      t, [&](const At& a) { return t.at(kNuG, a); }, nu, "NuG");
  expectCells(
      t, [&](const At& a) { return t.at(kCpG, a); }, cp, "CpG");
  expectCells(
      t, [&](const At& a) { return t.at(kLamdaG, a); },
      [&](const At& a) { return rho(a) * cp(a) * nu(a) / bymat(t, a, 0.7f, 0.8f); }, "LamdaG");
  expectUntouched(t, kHHG, "HHG: CP is constant");
  const AcFlowPropFlags& f = t.c.loop.IsFlowPropDone;
  EXPECT_TRUE(f.IsConstDens && f.IsConstVisc && f.IsConstCP && f.IsConstCond);
  for (int sweep = 2; sweep <= 3; ++sweep) {
    t.untouch();
    acCalcFlowProp(t.c);
    for (const Arr* w : {&kRhoG, &kNuG, &kCpG, &kHHG, &kLamdaG})
      expectUntouched(t, *w, "sweep " + std::to_string(sweep));
  }
}

// A table "CP" is filled every sweep with "H", and the conductivity follows it; the constant
// density and viscosity are not filled again.
TEST_P(FlowProp, VaryingHeatCapacityRefreshesEverySweep) {
  Case t(GetParam(), {"TG"});
  const std::int32_t tg = t.phiNo("TG");
  t.props(Case::both("Dens", 1, 2) + Case::both("Visc", 1, 1) + Case::both("Pran", 2, 2) +
          std::vector<Prop>{{1, "CP", table(tg, 0, 1000, 100, 2000)},
                            {2, "CP", constant(500)},
                            {1, "H", constant(11)},
                            {2, "H", constant(22)}});
  for (const At& a : t.flow) t.phi(a, tg) = 50;
  for (int sweep = 1; sweep <= 3; ++sweep) {
    t.untouch();
    // Kept from sweep 1 on: the conductivity takes what the arrays hold.
    const float rho = sweep == 1 ? 1.0f : 7.0f;
    if (sweep > 1) {
      t.set(kRhoG, rho);
      t.set(kNuG, 1.0f);
    }
    acCalcFlowProp(t.c);
    const auto cp = [&](const At& a) { return bymat(t, a, 1500, 500); };
    expectCells(
        t, [&](const At& a) { return t.at(kCpG, a); }, cp, "CpG");
    expectCells(
        t, [&](const At& a) { return t.at(kHHG, a); },
        [&](const At& a) { return bymat(t, a, 11, 22); }, "HHG");
    expectCells(
        t, [&](const At& a) { return t.at(kLamdaG, a); },
        [&](const At& a) { return (sweep == 1 ? bymat(t, a, 1, 2) : rho) * cp(a) * 1.0f / 2.0f; },
        "LamdaG");
    if (sweep > 1) {
      for (const At& a : t.flow) ASSERT_EQ(t.at(kRhoG, a), rho) << "RhoG filled again";
    }
  }
}

// TypeDiff 3 with a blank NamDiffX reads "Cond" (no "Pran" needed); a name given is read
// instead; without TG only RhoG and NuG are filled; with VOF nothing is.
TEST_P(FlowProp, ConductivityPropertyNoTemperatureAndVOF) {
  {
    Case t(GetParam(), {"TG"});
    t.props(Case::both("Dens", 1, 1) + Case::both("Visc", 1, 1) + Case::both("CP", 1, 1) +
            Case::both("Cond", 0.025f, 0.6f) + Case::both("Lam", 3, 4));
    t.c.cas.PhiINFO(1).TypeDiff = 3;
    t.c.cas.PhiINFO(1).NamDiffX = "    ";
    acCalcFlowProp(t.c);
    expectCells(
        t, [&](const At& a) { return t.at(kLamdaG, a); },
        [&](const At& a) { return bymat(t, a, 0.025f, 0.6f); }, "Cond");
    EXPECT_TRUE(t.c.loop.IsFlowPropDone.IsConstCond);
    t.c.loop.IsFlowPropDone = {};
    t.c.cas.PhiINFO(1).NamDiffX = "Lam";
    acCalcFlowProp(t.c);
    expectCells(
        t, [&](const At& a) { return t.at(kLamdaG, a); },
        [&](const At& a) { return bymat(t, a, 3, 4); }, "Lam");
  }
  {
    Case t(GetParam(), {"PF"});
    t.props(Case::both("Dens", 1, 2) + Case::both("Visc", 3, 4));
    acCalcFlowProp(t.c);
    expectCells(
        t, [&](const At& a) { return t.at(kNuG, a); },
        [&](const At& a) { return bymat(t, a, 3, 4); }, "NuG");
    for (const Arr* w : {&kCpG, &kHHG, &kLamdaG}) expectUntouched(t, *w, "without TG");
  }
  {
    Case t(GetParam(), {"TG", "VOF"});
    t.props({});  // no property at all: a fill would stop the run
    acCalcFlowProp(t.c);
    for (const Arr* w : {&kRhoG, &kNuG, &kCpG, &kHHG, &kLamdaG}) expectUntouched(t, *w, "VOF");
  }
}

// A material without the property stops the run (105 with the name, 106 with the material).
TEST_P(FlowProp, MissingPropertyStops) {
  Case t(GetParam(), {"TG"});
  t.props(Case::both("Dens", 1, 1) + std::vector<Prop>{{1, "Visc", constant(1)}});
  const hctest::Ended e = hctest::run([&] { acCalcFlowProp(t.c); });
  EXPECT_EQ(e.code, kErrorStopCode);
  EXPECT_EQ(t.c.err.ErrorText[1].rfind("C105", 0), 0u) << t.c.err.ErrorText[1];
  EXPECT_EQ(t.c.err.ErrorText[2], "C106 \"Gas\"");
}

// Two species, "CP.C1" constant and "CP.C2" a table: both CoCP and both CoHH columns are filled
// every sweep, and the conductivity uses the mixture cp = sum CoCP(i) Y(i).
TEST_P(FlowProp, SpeciesHeatCapacities) {
  Case t(GetParam(), {"TG", "C1", "C2"});
  const std::int32_t tg = t.phiNo("TG");
  t.props(Case::both("Dens", 2, 2) + Case::both("Visc", 3, 3) + Case::both("Pran", 4, 4) +
          Case::both("CP.C1", 100, 100) + Case::both("H.C1", 5, 5) + Case::both("H.C2", 6, 6) +
          std::vector<Prop>{{1, "CP.C2", table(tg, 0, 0, 10, 1000)},
                            {2, "CP.C2", table(tg, 0, 0, 10, 1000)}});
  for (const At& a : t.flow) {
    t.phi(a, tg) = 2;
    t.phi(a, 2) = 0.25;
    t.phi(a, 3) = 0.75;
  }
  for (int sweep = 1; sweep <= 3; ++sweep) {
    t.untouch();
    t.set(kRhoG, 2);  // the constant density and viscosity are filled once only
    t.set(kNuG, 3);
    acCalcFlowProp(t.c);
    for (const At& a : t.flow) {
      ASSERT_EQ(t.at(kCoCP, 1, a), 100.0f);
      ASSERT_EQ(t.at(kCoCP, 2, a), 200.0f);
      ASSERT_EQ(t.at(kCoHH, 1, a), 5.0f);
      ASSERT_EQ(t.at(kCoHH, 2, a), 6.0f);
      const float cp = 100.0f * 0.25f + 200.0f * 0.75f;
      ASSERT_EQ(t.at(kLamdaG, a), 2.0f * cp * 3.0f / 4.0f);
    }
    EXPECT_FALSE(t.c.loop.IsFlowPropDone.IsConstCP);
  }
}

// The species properties of a two-gas mixture: viscosities mu, molar masses M, conductivities
// lambda on both flow materials.
std::vector<Prop> gases(bool withDens = false) {
  std::vector<Prop> p = Case::both("MolW.C1", 2, 2) + Case::both("MolW.C2", 32, 32) +
                        Case::both("DinVisc.C1", 8.8e-6f, 8.8e-6f) +
                        Case::both("DinVisc.C2", 2.0e-5f, 2.0e-5f) +
                        Case::both("Cond.C1", 0.18f, 0.18f) +
                        Case::both("Cond.C2", 0.026f, 0.026f) + Case::both("CP.C1", 14000, 14000) +
                        Case::both("CP.C2", 920, 920) + Case::both("Pran", 0.7f, 0.7f);
  if (withDens) p = p + Case::both("Dens.C1", 0.08f, 0.08f) + Case::both("Dens.C2", 1.3f, 1.3f);
  return p;
}

// Wilke's rule by hand: sum_i X_i v_i / sum_j X_j Phi_ij with Phi_ij = f [1 + (mu_i/mu_j)^1/2
// (M_j/M_i)^1/4]^2 / (8 (1 + M_i/M_j))^1/2.
double wilkeByHand(const std::vector<double>& X, const std::vector<double>& mu,
                   const std::vector<double>& M, const std::vector<double>& v, double f) {
  double mix = 0;
  for (std::size_t i = 0; i < X.size(); ++i) {
    double den = 0;
    for (std::size_t j = 0; j < X.size(); ++j) {
      const double t = 1 + std::sqrt(mu[i] / mu[j]) * std::pow(M[j] / M[i], 0.25);
      den += X[j] * (i == j ? 1.0 : f * t * t / std::sqrt(8 * (1 + M[i] / M[j])));
    }
    mix += X[i] * v[i] / den;
  }
  return mix;
}

// byWILKE: density P0/8314/(T0 + TG) Mmix whatever PF (P0 + PF with IsWILKE_PABS), viscosity
// and conductivity by Wilke's rule; with TypeDiff 3 the conductivity is refreshed every sweep.
TEST_P(FlowProp, WilkeMixture) {
  for (const bool pabs : {false, true}) {
    Case t(GetParam(), {"PF", "TG", "C1", "C2"});
    t.props(gases());
    t.c.model.ConcModel = 2;
    t.c.model.IsWILKE_PABS = pabs;
    t.c.cas.T0 = 273.15f;
    t.c.cas.P0 = 101325.0f;
    t.c.cas.PhiINFO(2).TypeDiff = 3;
    double k = 0;
    for (const At& a : t.flow) {
      t.phi(a, 1) = 1000 + 17 * k;  // PF
      t.phi(a, 2) = 20 + k;         // TG
      t.phi(a, 3) = 0.1 + 0.01 * k;
      t.phi(a, 4) = 1 - t.phi(a, 3);
      ++k;
    }
    for (int sweep = 1; sweep <= 2; ++sweep) {
      t.untouch();
      acCalcFlowProp(t.c);
      for (const At& a : t.flow) {
        const float y1 = static_cast<float>(t.phi(a, 3)), y2 = static_cast<float>(t.phi(a, 4));
        const float s = y1 / 2.0f + y2 / 32.0f;
        const float Mmix = 1.0f / s;
        const float P = pabs ? static_cast<float>(101325.0 + t.phi(a, 1)) : 101325.0f;
        const float rho = static_cast<float>(double{P} / 8314.0f / (273.15f + t.phi(a, 2)) * Mmix);
        ASSERT_EQ(t.at(kRhoG, a), rho) << pabs;
        const std::vector<double> X{(y1 / 2.0f) / s, (y2 / 32.0f) / s};
        const std::vector<double> mu{8.8e-6f, 2.0e-5f}, M{2, 32};
        const double mumix = wilkeByHand(X, mu, M, mu, 1.0);
        ASSERT_NEAR(t.at(kNuG, a) * t.at(kRhoG, a), mumix, 1e-6 * mumix);
        const double lmix = wilkeByHand(X, mu, M, {0.18f, 0.026f}, 1.065);
        ASSERT_NEAR(t.at(kLamdaG, a), lmix, 1e-6 * lmix) << "sweep " << sweep;
      }
    }
    EXPECT_FALSE(t.c.loop.IsFlowPropDone.IsConstDens);
    EXPECT_FALSE(t.c.loop.IsFlowPropDone.IsConstCond);
  }
}

// One species: X = 1, so the mixture gives the species' own viscosity and conductivity; byCONC
// weighs density, viscosity and conductivity by the mole fractions.
TEST_P(FlowProp, OneSpeciesAndByConc) {
  {
    Case t(GetParam(), {"TG", "C1"});
    t.props(Case::both("MolW.C1", 28, 28) + Case::both("DinVisc.C1", 1.8e-5f, 1.8e-5f) +
            Case::both("Cond.C1", 0.025f, 0.025f));
    t.c.model.ConcModel = 2;
    t.c.cas.T0 = 300;
    t.c.cas.P0 = 1e5f;
    for (const At& a : t.flow) t.phi(a, 2) = 1;
    t.usk ? uskCalcMixtureRhoNu(t.c) : stkCalcMixtureRhoNu(t.c);
    t.usk ? uskCalcMixtureCond(t.c) : stkCalcMixtureCond(t.c);
    for (const At& a : t.flow) {
      EXPECT_FLOAT_EQ(t.at(kNuG, a) * t.at(kRhoG, a), 1.8e-5f);
      EXPECT_FLOAT_EQ(t.at(kLamdaG, a), 0.025f);
    }
  }
  Case t(GetParam(), {"TG", "C1", "C2"});
  t.props(gases(true));
  t.c.model.ConcModel = 1;
  for (const At& a : t.flow) {
    t.phi(a, 2) = 0.5;
    t.phi(a, 3) = 0.5;
  }
  acCalcFlowProp(t.c);
  const float s = 0.5f / 2 + 0.5f / 32;
  const float x1 = 0.5f / 2 / s, x2 = 0.5f / 32 / s;
  for (const At& a : t.flow) {
    EXPECT_FLOAT_EQ(t.at(kRhoG, a), x1 * 0.08f + x2 * 1.3f);
    EXPECT_FLOAT_EQ(t.at(kNuG, a) * t.at(kRhoG, a), x1 * 8.8e-6f + x2 * 2.0e-5f);
  }
}

// The argument record the bound routine of the test reads.
const MixPropArgs* gArgs = nullptr;
// A species viscosity bound as a routine: T + P / 1000 + Y(1) / 10, relative values.
void viscosityRoutine(const VariantAt&, float& value) {
  value = gArgs->T + gArgs->P / 1000.0f + gArgs->Y[0] / 10.0f;
}

// A species property bound to a routine sees the cell's TG and PF (relative to T0 and P0) and
// its mass fractions: with one species the mixture viscosity is that value in every cell.
TEST_P(FlowProp, SpeciesRoutineSeesTheCell) {
  Case t(GetParam(), {"PF", "TG", "C1"});
  TVariant routine;
  routine.kind = cf::VariantKind::Exter;
  routine.fn = &viscosityRoutine;
  t.props(Case::both("MolW.C1", 28, 28) + Case::both("Cond.C1", 1, 1) +
          std::vector<Prop>{{1, "DinVisc.C1", routine}, {2, "DinVisc.C1", routine}});
  gArgs = &t.c.matprop.acPropArgs;
  t.c.model.ConcModel = 2;
  t.c.cas.T0 = 300;
  t.c.cas.P0 = 1e5f;
  double k = 0;
  for (const At& a : t.flow) {
    t.phi(a, 1) = 2000 + 1000 * k;  // PF
    t.phi(a, 2) = 5 + k;            // TG
    t.phi(a, 3) = 1;
    ++k;
  }
  t.usk ? uskCalcMixtureRhoNu(t.c) : stkCalcMixtureRhoNu(t.c);
  for (const At& a : t.flow) {
    const float want =
        static_cast<float>(t.phi(a, 2)) + static_cast<float>(t.phi(a, 1)) / 1000.0f + 0.1f;
    ASSERT_FLOAT_EQ(t.at(kNuG, a) * t.at(kRhoG, a), want);
  }
  EXPECT_EQ(gArgs->T0, 300.0f);
  EXPECT_EQ(gArgs->P0, 1e5f);
  gArgs = nullptr;
}

// BetaP of byWILKE is Mmix / 8314 / (T0 + TG) (T0 alone at TG 0); BetaT and BetaP without a
// mixture model are the properties; byCONC weighs "BetaT." + species, a missing one stops.
TEST_P(FlowProp, ExpansionAndCompressibility) {
  const auto beta = [](Case& t) { t.usk ? uskCalcBeta(t.c) : stkCalcBeta(t.c); };
  const auto betap = [](Case& t) { t.usk ? uskCalcBetaP(t.c) : stkCalcBetaP(t.c); };
  {
    Case t(GetParam(), {"TG", "C1", "C2"});
    t.props(gases());
    t.c.model.ConcModel = 2;
    t.c.cas.T0 = 293;
    std::int32_t k = 0;
    for (const At& a : t.flow) {
      t.phi(a, 1) = (k++ % 2) * 7.5;
      t.phi(a, 2) = 0.3;
      t.phi(a, 3) = 0.7;
    }
    betap(t);
    const float Mmix = 1.0f / (0.3f / 2 + 0.7f / 32);
    for (const At& a : t.flow) {
      const double want = double{Mmix} * 1.2027904e-4 / (293 + t.phi(a, 1));
      ASSERT_NEAR(t.at(kAux, 1, a), want, 1e-6 * want);
      if (t.phi(a, 1) == 0) {
        ASSERT_NEAR(t.at(kAux, 1, a), Mmix * 1.2027904e-4 / 293, 1e-6 * want);
      }
    }
  }
  {
    Case t(GetParam(), {"TG"});
    t.props(Case::both("BetaT", 3.4e-3f, 2e-4f) + Case::both("BetaP", 1e-5f, 2e-5f));
    beta(t);
    expectCells(
        t, [&](const At& a) { return t.at(kAux, 1, a); },
        [&](const At& a) { return bymat(t, a, 3.4e-3f, 2e-4f); }, "BetaT");
    betap(t);
    expectCells(
        t, [&](const At& a) { return t.at(kAux, 1, a); },
        [&](const At& a) { return bymat(t, a, 1e-5f, 2e-5f); }, "BetaP");
  }
  Case t(GetParam(), {"TG", "C1", "C2"});
  t.props(gases(true) + Case::both("BetaT.C1", 1e-3f, 1e-3f) +
          Case::both("BetaT.C2", 3e-3f, 3e-3f));
  t.c.model.ConcModel = 1;
  for (const At& a : t.flow) {
    t.phi(a, 2) = 0.5;
    t.phi(a, 3) = 0.5;
  }
  beta(t);
  const float s = 0.5f / 2 + 0.5f / 32;
  for (const At& a : t.flow)
    EXPECT_FLOAT_EQ(t.at(kAux, 1, a), 0.5f / 2 / s * 1e-3f + 0.5f / 32 / s * 3e-3f);
  t.props(gases(true) + Case::both("BetaT.C1", 1e-3f, 1e-3f));
  const hctest::Ended e = hctest::run([&] { beta(t); });
  EXPECT_EQ(e.code, kErrorStopCode);
  EXPECT_EQ(t.c.err.ErrorText[1], "C105 \"BetaT.C2\"");
  EXPECT_EQ(t.c.err.ErrorText[2], "C106 \"Air\"");
}

// The two callbacks add volume and |value| x volume of the cell given; over the flow cells the
// mean equals the hand sum.
TEST_P(FlowProp, AbsoluteMean) {
  Case t(GetParam(), {"PF", "TG"});
  AcAbsAvg avg;
  avg.iAvgPHI = 2;
  double vol = 0, sum = 0, k = 0;
  for (const At& a : t.flow) {
    t.phi(a, 2) = (static_cast<int>(k) % 3 - 1) * (1 + k);
    vol += t.volume(a);
    sum += std::abs(t.phi(a, 2)) * t.volume(a);
    ++k;
  }
  for (const At& a : t.flow) {
    t.usk ? uskCellAbsAvgAdd(t.c.ugrid.grid, t.c.fields.usF8, a.cell, avg)
          : stkCellAbsAvgAdd(t.c.stk, t.c.views, t.cv(a), avg);
  }
  EXPECT_GT(sum, 0);
  EXPECT_DOUBLE_EQ(avg.AvgVolSum, vol);
  EXPECT_DOUBLE_EQ(avg.AvgAbsSum / (1e-20 + avg.AvgVolSum), sum / vol);
}

// byWILKE without TG stops at start-up with 448 (status 777, 9 as the process's exit status);
// with TG, or with byCONC, it passes.
TEST(FlowPropModel, WilkeNeedsTemperature) {
  for (const auto& [names, model, stops] :
       {std::tuple{Names{"PF", "C1", "C2"}, 2, true}, std::tuple{Names{"TG", "C1", "C2"}, 2, false},
        std::tuple{Names{"PF", "C1", "C2"}, 1, false}}) {
    Case t(false, names);
    t.c.model.ConcModel = model;
    const hctest::Ended e = hctest::run([&] { acCheckModel(t.c); });
    EXPECT_EQ(e.code, stops ? kErrorStopCode : INT_MIN) << model;
    if (stops) {
      EXPECT_EQ(e.code % 256, 9);
      EXPECT_EQ(t.c.err.ErrorText[1], "C448");
    }
  }
}

}  // namespace
