// The built-in porous kinds: their records after stage 2 and the answers that need no cell, the
// refusals of a geometry outside its range, the listing, and the kernels of the permeabilities
// and the heat-transfer coefficients against hand values (test catalogue: text N reads "C<N>").
#include "omodels/omPorousKinds.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPorous.h"
#include "core/testing/hctest.h"
#include "omodels/omModels.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
using Params = std::vector<std::pair<std::string, float>>;

// One porous model "M" of the kind with the parameters, its routine bound by the family's
// registration.
struct KindCase : hctest::TablesCase {
  KindCase(const std::string& kind, const Params& params) : TablesCase(kid(kind, params)) {
    acReadPorousModels(c);
    registerOtherModels(c.models, c.cas);
    acBindFSModelKinds(c);
  }
  static std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
  }
  static std::string kid(const std::string& kind, const Params& params) {
    std::string t = "[POROUS MODELS]\nNAME,1,\"M\"\nNAMEVF,1,\"" + kind + "\"\n";
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      t += "PARAMNAME," + n + ",\"M." + params[i].first + "\"\nPARAMVAL," + n + "," +
           num(params[i].second) + "\n";
    }
    return t + "[MAIN]\nNOFSMODEL,0,1\nNOFSPARAM,0," + std::to_string(params.size()) + "\n";
  }
  // The answers of a stage at no cell, both filled with -1 before.
  std::pair<float, std::array<float, 3>> ask(int stage) {
    float v = -1;
    std::array<float, 3> vec{-1, -1, -1};
    acCallFSModel(c, 1, stage, CvPos{}, v, vec);
    return {v, vec};
  }
  const std::array<float, 64>& work() const { return c.cas.FSmodel(1).FSWork; }
};

const Params kBall = {{"DS", 0.01f}, {"POROUS", 0.4f}};
const Params kPerf = {{"DTUBE", 0.01f}, {"STEP1", 0.02f}, {"IDIR", 2.4f}};
const Params kThrot = {{"DTUBE", 0.01f}, {"STEP1", 0.02f}, {"DPDL", 100},
                       {"IDIR", 3},      {"LNU", 5},       {"IDIR", 9}};
const Params kFine = {{"DextTUBE", 0.025f}, {"STEP1", 0.06f}, {"H_F", 0.01f}, {"W_F", 0.001f},
                      {"S_F", 0.004f},      {"DELTF", 5e-4f}, {"CONDF", 200}};
const Params kPlain = {{"DextTUBE", 0.01f}, {"STEP1", 0.015f}};

void expectRel(float got, double want, double rel, const std::string& what) {
  EXPECT_NEAR(got, want, rel * std::abs(want) + 1e-30) << what;
}

// Stage 2 fills the record in its order (defaults where a key is absent; IDIR 2.4 taken as 2;
// the first of two equal names wins); stages 6, 8 and 9 answer its porosity, surface and tubes
// per area; every other stage gives zeros in both answers.
TEST(OmPorousKinds, RecordsAndAnswersWithoutACell) {
  struct Row {
    std::string kind;
    Params params;
    std::vector<double> record;
    double eps, a, n;
  };
  const Row rows[] = {
      {"POR_BALL", kBall, {0.01, 0.4, 2, 150, 1.75, 360, 4.4444444e-5}, 0.4, 360, 1},
      {"PERF_PLATE",
       kPerf,
       {0.01, 0.02, 2, 4, 0.22672545, 90.690175, 2886.75125},
       0.22672545,
       90.690175,
       2886.75125},
      {"THROT_PLATE",
       kThrot,
       {0.01, 0.02, 100, 3, 5, 0.22672545, 90.690175, 2886.75125},
       0.22672545,
       90.690175,
       2886.75125},
      {"FINE_PINS",
       kFine,
       {0.025, 0.06, 0.01, 0.001, 0.004, 5e-4, 200, 0.73901382, 26.199386, 320.75014, 2.4064656e-3,
        2.4504480e-4, 3.2672640e-4, 1.5289941, 1.3041420},
       0.73901382,
       26.199386,
       320.75014},
      {"PLAIN_PINS",
       kPlain,
       {0.01, 0.015, 0.59693378, 161.22647, 5132.0022},
       0.59693378,
       161.22647,
       5132.0022},
  };
  for (const Row& r : rows) {
    KindCase t(r.kind, r.params);
    const hctest::Ended e = hctest::run([&] { t.ask(2); });
    ASSERT_EQ(e.code, INT_MIN) << r.kind << ::testing::PrintToString(e.console);
    for (std::size_t i = 0; i < r.record.size(); ++i)
      expectRel(t.work()[i], r.record[i], 2e-6, r.kind + " slot " + std::to_string(i));
    for (std::size_t i = r.record.size(); i < 64; ++i) EXPECT_EQ(t.work()[i], 0.0f) << r.kind;
    const std::pair<int, double> cell[] = {{6, r.eps}, {8, r.a}, {9, r.n}};
    for (const auto& [stage, want] : cell) {
      const auto [v, vec] = t.ask(stage);
      EXPECT_EQ(v, 0.0f) << r.kind << " " << stage;
      expectRel(vec[0], want, 2e-6, r.kind + " stage " + std::to_string(stage));
      EXPECT_EQ(vec[1], 0.0f);
      EXPECT_EQ(vec[2], 0.0f);
    }
    for (const int stage : {0, 1, 4, 5, 10, 13, 21, 29, 38}) {
      const auto [v, vec] = t.ask(stage);
      EXPECT_EQ(v, 0.0f) << r.kind << " " << stage;
      EXPECT_EQ(vec, (std::array<float, 3>{0, 0, 0})) << r.kind << " " << stage;
    }
  }
}

// A geometry outside its range stops stage 2: the plates with their own texts, the rest with 681
// after the kind, then the model and the key with its value; the derived values stay 0. The
// limits themselves (a porosity just below 1, a pitch just above the diameter) are accepted.
TEST(OmPorousKinds, RefusalsAndTheirLimits) {
  const float below1 = std::nextafter(1.0f, 0.0f), above = std::nextafter(0.01f, 1.0f);
  const auto with = [](Params p, const std::string& key, float v) {
    for (auto& [k, x] : p)
      if (k == key) x = v;
    return p;
  };
  struct Row {
    std::string kind;
    Params params;
    Lines console;  // empty: accepted
    std::size_t derived;
  };
  const Row rows[] = {
      {"POR_BALL", with(kBall, "POROUS", 1), {"C1", "POR_BALL:", "C681", "M: POROUS = 1.00000"}, 5},
      {"POR_BALL", with(kBall, "POROUS", 0), {"C1", "POR_BALL:", "C681", "M: POROUS = 0.00000"}, 5},
      {"POR_BALL", with(kBall, "DS", 0), {"C1", "POR_BALL:", "C681", "M: DS = 0.00000"}, 5},
      {"POR_BALL", with(kBall, "POROUS", below1), {}, 5},
      {"PERF_PLATE", with(kPerf, "IDIR", 0), {"C1", "PERF_PLATE:", "Неверное направление iDIR"}, 4},
      {"THROT_PLATE",
       with(kThrot, "IDIR", 3.6f),
       {"C1", "THROT_PLATE:", "Неверное направление iDIR"},
       5},
      {"PERF_PLATE", with(kPerf, "STEP1", 0.01f), {"C1", "PERF_PLATE:", "DT >= S1 !"}, 4},
      {"THROT_PLATE", with(kThrot, "STEP1", 0.005f), {"C1", "THROT_PLATE:", "DT >= S1 !"}, 5},
      {"PERF_PLATE", with(kPerf, "STEP1", above), {}, 4},
      {"PERF_PLATE",
       with(with(kPerf, "DTUBE", -0.01f), "STEP1", 0.01f),
       {"C1", "PERF_PLATE:", "C681", "M: DTUBE = -1.000000E-02"},
       4},
      {"PLAIN_PINS",
       with(kPlain, "DextTUBE", 0),
       {"C1", "PLAIN_PINS:", "C681", "M: DextTUBE = 0.00000"},
       2},
      {"PLAIN_PINS",
       with(kPlain, "STEP1", 0.01f),
       {"C1", "PLAIN_PINS:", "C681", "M: STEP1 = 1.000000E-02"},
       2},
      {"PLAIN_PINS", with(kPlain, "STEP1", std::nextafter(0.01f, 1.0f)), {}, 2},
      {"FINE_PINS",
       with(kFine, "S_F", 0.001f),
       {"C1", "FINE_PINS:", "C681", "M: S_F = 1.000000E-03"},
       7},
      {"FINE_PINS",
       with(kFine, "H_F", 0.026f),
       {"C1", "FINE_PINS:", "C681", "M: H_F = 2.600000E-02"},
       7},
      {"FINE_PINS",
       with(kFine, "S_F", 0.03f),
       {"C1", "FINE_PINS:", "C681", "M: S_F = 3.000000E-02"},
       7},
      // Fins so thick and high that nothing is left open.
      {"FINE_PINS",
       with(with(kFine, "W_F", 0.0039f), "STEP1", 0.03f),
       {"C1", "FINE_PINS:", "C681", "M: EPS = -1.09595"},
       7},
  };
  for (const Row& r : rows) {
    KindCase t(r.kind, r.params);
    const hctest::Ended e = hctest::run([&] { t.ask(2); });
    EXPECT_EQ(e.console, r.console) << r.kind << ::testing::PrintToString(r.params);
    EXPECT_EQ(e.code, r.console.empty() ? INT_MIN : 777) << r.kind;
    const auto [v, vec] = t.ask(6);
    if (r.console.empty()) {
      EXPECT_GT(vec[0], 0.0f) << r.kind;
      EXPECT_TRUE(std::isfinite(t.ask(8).second[0])) << r.kind;
    } else {
      for (std::size_t i = r.derived; i < 64; ++i) EXPECT_EQ(t.work()[i], 0.0f) << r.kind << i;
    }
  }
}

// Stage 3 lists the kind (and the finned bundle its area ratio) among the model's items.
TEST(OmPorousKinds, ListingItems) {
  const std::pair<std::string, Params> kinds[] = {{"POR_BALL", kBall},
                                                  {"PERF_PLATE", kPerf},
                                                  {"THROT_PLATE", kThrot},
                                                  {"FINE_PINS", kFine},
                                                  {"PLAIN_PINS", kPlain}};
  const char* texts[] = {"Засыпка из сфер", "Перфорированная пластина", "Трубки с заданным DPDL",
                         "Оребренные трубы вдоль оси Z", "Стержни вдоль оси Z"};
  for (std::size_t k = 0; k < 5; ++k) {
    KindCase t(kinds[k].first, kinds[k].second);
    t.ask(2);
    const Lines lst = hctest::listingOf(t, acPrintFSModels);
    ASSERT_GE(lst.size(), 6u) << kinds[k].first;
    EXPECT_EQ(lst[4], "  1.*Тип Модели.............................= " + std::string(texts[k]));
    if (k == 3) {
      EXPECT_EQ(lst[5], "  2.Area_TRUE/Area_Base.....................= 8.11538  ");
    }
  }
}

// ---- the kernels
// ---------------------------------------------------------------------------------

AcFSCell cell(float u, float v, float w, float rho, float nu) {
  AcFSCell s;
  s.u = u;
  s.v = v;
  s.w = w;
  s.rho = rho;
  s.nu = nu;
  return s;
}

AcFSCell withTG(AcFSCell s, float lam, float cp) {
  s.tg = true;
  s.lam = lam;
  s.cp = cp;
  return s;
}

// The bed at Re 5 (|U| 0.5, d 0.01, ν 1e-3): K = B/(CK1 + CK2·Re·ε/(1 − ε)) on every axis;
// α = (NUS + 1.1·Pr^0.333·(Re·ε)^0.6)·λ/d with Pr 40, 0 without TG.
TEST(OmPorousKernels, SphereBed) {
  AcPorBall p;
  p.DS = 0.01f, p.POROUS = 0.4f, p.NUS = 2, p.CK1 = 150, p.CK2 = 1.75f;
  p.a = 360, p.B = 4.4444444e-5f;
  const AcFSCell s = cell(0.3f, 0.4f, 0, 2, 1e-3f);
  const std::array<float, 3> K = acPorBallPerm(p, s);
  expectRel(K[0], 2.8520499e-07, 1e-6, "K");
  EXPECT_EQ(K[1], K[0]);
  EXPECT_EQ(K[2], K[0]);
  EXPECT_EQ(acPorBallAlpha(p, s), 0.0f);
  EXPECT_EQ(acFSPrandtl(s), 1.0f);
  const AcFSCell h = withTG(s, 0.05f, 1000);
  expectRel(acFSPrandtl(h), 40, 1e-6, "Pr");
  expectRel(acPorBallAlpha(p, h), 38.475192, 2e-5, "alpha");
}

// The plates (D 0.5, ν 0.25, so Re = 2·v, v along Y): the perforated plate's laminar K = D²/32
// at Re 2200 exactly, the transition at 2400 meeting 0.316/Re^0.25, the 0.184 branch above
// 50000, 0.01·K across; the throttle's factor clamped to 100 and 0.01; the Nusselt number LNU at
// 2400 and continuous at 10000.
TEST(OmPorousKernels, Plates) {
  AcPlate p;
  p.DTUBE = 0.5f, p.STEP1 = 1, p.IDIR = 2, p.LNU = 4;
  const auto at = [](float Re) { return cell(0.3f, Re / 2, -0.2f, 1, 0.25f); };
  const std::array<float, 3> lam = acPlatePerm(p, false, at(2200));
  EXPECT_EQ(lam[1], 0.0078125f);
  EXPECT_EQ(lam[0], 0.01f * 0.0078125f);
  EXPECT_EQ(lam[2], lam[0]);
  expectRel(acPlatePerm(p, false, at(2400))[1], 0.0046144983, 1e-5, "K 2400");
  expectRel(acPlatePerm(p, false, at(60000))[1], 4.0891325e-4, 1e-5, "K 60000");
  // The throttle: K = 2D²/(C·λf·Re), λf·Re = 64 in the laminar range.
  AcPlate q = p;
  q.DPDL = 1e30f;
  expectRel(acPlatePerm(q, true, at(1000))[1], 0.5 / (100 * 64), 1e-5, "C 100");
  q.DPDL = 0;
  const std::array<float, 3> open = acPlatePerm(q, true, at(1000));
  expectRel(open[1], 0.5 / (0.01 * 64), 1e-5, "C 0.01");
  expectRel(open[2], 0.01 * 0.5 / (0.01 * 64), 1e-5, "C 0.01 across");
  // Heat transfer, λ 0.1 and Pr 2.5.
  const auto tg = [&](float Re) { return withTG(at(Re), 0.1f, 1.0f); };
  expectRel(acPlateAlpha(p, tg(2400)), 4 * 0.1 / 0.5, 1e-6, "LNU");
  const float left = acPlateAlpha(p, tg(10000)), right = acPlateAlpha(p, tg(10000.5f));
  expectRel(right, left, 1e-4, "N1");
  const double Pr = 2.5, N1 = 39.29631 * Pr / (1.07 + 0.79612195 * (std::pow(Pr, 0.666) - 1));
  expectRel(left, N1 * 0.1 / 0.5, 1e-5, "N1 value");
  EXPECT_EQ(acPlateAlpha(p, at(5000)), 0.0f);
}

// The finned bundle of the records' test: stage 7 continuous at Re 10 and (K, K, K/50); the
// Nusselt branches on both sides of 1, 20000 and 200000 against the correlation in double.
TEST(OmPorousKernels, FinnedBundle) {
  AcFinePins p;
  p.D = 0.025f, p.S1 = 0.06f, p.H = 0.01f, p.W = 0.001f, p.SF = 0.004f, p.DELTF = 5e-4f;
  p.CONDF = 200, p.eps = 0.73901382f, p.a = 26.199386f, p.n = 320.75014f;
  p.Af = 2.4064656e-3f, p.Ab = 2.4504480e-4f, p.At = 3.2672640e-4f, p.rh = 1.5289941f,
  p.rp = 1.3041420f;
  const double Dc = 0.026, Df = 0.046, S2 = 1.7320508 * 0.06 * 0.5;
  // The speed giving the Reynolds number of the pressure drop (ratio rp) or the heat (rh).
  const auto at = [&](double Re, double r) {
    return cell(static_cast<float>(Re * 1e-3 / (r * Dc)), 0, 0, 1, 1e-3f);
  };
  const std::array<float, 3> K10 = acFinePinsPerm(p, at(10, 1.3041420));
  expectRel(acFinePinsPerm(p, at(10.001, 1.3041420))[0], K10[0], 1e-4, "K at 10");
  EXPECT_EQ(K10[1], K10[0]);
  expectRel(K10[2], K10[0] / 50, 1e-6, "K/50");
  const double Pr = 0.7, lam = 0.03;
  const double G =
      std::pow(0.06 / S2, 0.2) * std::pow(0.004 / Dc, 0.18) / std::pow(0.01 / Dc, 0.14);
  const auto want = [&](double Re) {
    const double Nu = Re < 1        ? 0.192 * G * std::pow(Pr, 0.36)
                      : Re < 20000  ? 0.192 * G * std::pow(Re, 0.65) * std::pow(Pr, 0.36)
                      : Re < 200000 ? 0.0507 * G * std::pow(Re, 0.8) * std::pow(Pr, 0.4)
                                    : 0.0081 * G * std::pow(Re, 0.95) * std::pow(Pr, 0.4);
    const double ac = Nu * lam / Dc, m = std::sqrt(2 * ac / (200 * 0.001));
    const double X = m * 0.01 * (1 + 0.05) * (1 + 0.35 * std::log(Df / Dc));
    const double E = std::tanh(X) / X * (1 - 0.058 * X), Af = 2.4064656e-3, Ab = 2.4504480e-4;
    return ac * (E * Af / (Af + Ab) + Ab / (Af + Ab)) * (Af + Ab) / 3.2672640e-4;
  };
  for (const double Re : {0.5, 1.001, 19990.0, 20010.0, 199900.0, 200100.0}) {
    // ρ·ν·Cp/λ = Pr.
    const AcFSCell s = withTG(at(Re, 1.5289941), static_cast<float>(lam), 0.7f * 0.03f / 1e-3f);
    expectRel(acFinePinsAlpha(p, s), want(Re), 2e-4, "Re " + std::to_string(Re));
  }
  EXPECT_EQ(acFinePinsAlpha(p, at(5000, 1.5289941)), 0.0f);
}

// The plain bundle (d 0.01, s 0.015, r 1.5): flow along Z alone (β 0) takes the laminar
// longitudinal coefficient (8.5·r − 1.9)·λ/d_h; at β 27 half of it and half of the cross one;
// RotDir 2 at 30° turns (u, 0, 0) into along 0.5·u, across cos 30°·u.
TEST(OmPorousKernels, PlainBundle) {
  AcPlainPins p;
  p.d = 0.01f, p.s = 0.015f, p.eps = 0.59693378f, p.a = 161.22647f, p.n = 5132.0022f;
  const AcPinsTurn none;
  const double dh = (2.25 / 0.906899 - 1) * 0.01, lam = 0.6;
  const AcFSCell along = withTG(cell(0, 0, 1, 1, 1e-3f), 0.6f, 600.0f);
  expectRel(acPlainPinsAlpha(p, none, along), 10.85 * lam / dh, 1e-5, "beta 0");
  EXPECT_EQ(acPlainPinsAlpha(p, none, cell(0, 0, 1, 1, 1e-3f)), 0.0f);
  // β = 27: |U| 1 as before, so q and the longitudinal part are the same.
  const float b = 27.0f / 57.295826f;
  const AcFSCell mixed = withTG(cell(std::sin(b), 0, std::cos(b), 1, 1e-3f), 0.6f, 600.0f);
  const double q = 1.0 / 1e-3, Rec = 0.59693378 * q * 0.01 * 1.5 / 0.5;
  const double Nuc =
      (0.296473 + 0.0142268 * 27 - 7.06788e-05 * 27 * 27) * 1.04 * std::pow(Rec, 0.4);
  expectRel(acPlainPinsAlpha(p, none, mixed), 0.5 * 10.85 * lam / dh + 0.5 * Nuc * lam / 0.01, 1e-4,
            "beta 27");
  // The turned model.
  const AcPinsTurn turned{2, std::cos(30.0f / 57.295826f), std::sin(30.0f / 57.295826f)};
  const AcFSCell x = withTG(cell(0.2f, 0, 0, 1, 1e-3f), 0.6f, 0.6f);
  const AcFSCell split =
      withTG(cell(0.2f * turned.CosRot, 0, 0.2f * turned.SinRot, 1, 1e-3f), 0.6f, 0.6f);
  const std::array<float, 3> Kt = acPlainPinsPerm(p, turned, x),
                             K0 = acPlainPinsPerm(p, none, split);
  for (std::size_t i = 0; i < 3; ++i) expectRel(Kt[i], K0[i], 1e-5, "K " + std::to_string(i));
  expectRel(acPlainPinsAlpha(p, turned, x), acPlainPinsAlpha(p, none, split), 1e-5, "alpha turned");
  // Along the tubes at rest: the product λ·Re of the lowest range.
  const double lRe = (1.9 * std::pow(0.5, 0.3333) + 0.41) * 64;
  expectRel(acPlainPinsPerm(p, none, cell(0, 0, 0, 1, 1e-3f))[2], 2 * dh * dh / lRe, 1e-5,
            "Ka rest");
}

}  // namespace
