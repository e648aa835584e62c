// The near-wall catalogue at one wall record of a small box: each entry's answers to the request
// kinds against the formulas worked out by hand, the edge cases of its guards, and the
// current-cell accessors.
#include "turbulence/acWallFun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/case/acVariant.h"
#include "core/equation/uskSrc.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/uskeqbox.h"
#include "turbulence/acKEps.h"
#include "turbulence/acTurb.h"
#include "turbulence/acWallLaw.h"

namespace {

using hc::i32;

constexpr i32 kKTUR = 4, kTG = 6, kC1 = 7;
constexpr float kRho = 2.0f, kNu = 1e-3f;

// A box with UGX, UGY, UGZ, KTUR, EPSTUR, the default constants, one wall record of cell 1 and
// the arrays the entries read; cell 1 current.
struct Cat {
  uskeq::Box b{spec(), {"UGX", "UGY", "UGZ", "KTUR", "EPSTUR", "TG", "C1"}};
  hc::HcContext& c = b.c;
  hc::AcTurbState s;
  i32 cell = 0;

  static hc::MgUnstructSpec spec() {
    hc::MgUnstructSpec sp;
    sp.coarse = {2, 2, 2};
    sp.refine = false;
    return sp;
  }
  Cat() {
    b.flow(kRho, kNu);
    b.cell(c.marr.u.LDIS, "LDIS", 1);
    b.cell(s.arr.usRETN, "RETN", 1);
    s.vars = {1, 2, 3, kTG, 0, kKTUR, 5, 0, 0};
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IUGZ = 3;
    x.IKTUR = kKTUR;
    x.IEPSTUR = 5;
    s.set.TurbModel = 2;
    hc::acTurbDerive(s.set);
    s.structured = false;
    s.WALLTUR.resize(1);
    s.nWALLTUR = 1;
    s.IWallRec = 1;
    cell = c.uskr.IpCVF;
    s.WALLTUR[0].ICV = cell;
    hc::acSetCurCell(c, cell);
    k(0.04);
  }
  hc::TWallTur& rec() { return s.WALLTUR[0]; }
  void k(double v) { c.fields.usF8(cell, kKTUR) = v; }
  void retn(float v) { s.arr.usRETN(cell, 1) = v; }
  void ldis(float v) { c.marr.u.LDIS(cell, 1) = v; }
  // The answer of the entry to the kind (the block's results set to 7 before: "untouched").
  std::pair<double, double> ask(hc::TKEFunProc f, i32 kind, double r1 = 0, double r2 = 0) {
    c.usrc.call.out1 = c.usrc.call.out2 = 7;
    c.usrc.call.model = &s;
    double o1 = 0, o2 = 0;
    hc::uskCallModelProc(c, f, kind, 0, r1, r2, o1, o2);
    return {o1, o2};
  }
};

// Every name of the catalogue, trimmed and in any letter case; another name binds nothing.
TEST(AcWallFunByName, TheCatalogue) {
  const std::pair<const char*, hc::TKEFunProc> rows[] = {
      {"trwDBS", hc::acWallFunSpalding},
      {" TRWLAUND ", hc::acWallFunLaunder},
      {"tr2lrey", hc::acTwoLayerNorrisReynolds},
      {"tr2LQEL", hc::acTwoLayerQelHassid},
      {"tr2LWOLF", hc::acTwoLayerWolfStain},
      {"tr2LEXP", hc::acTwoLayerDiaz},
      {"trHYBRID", hc::acHybridReynoldsLaunder},
      {"foo", nullptr},
      {"$$NIL", nullptr},
  };
  for (const auto& [name, f] : rows) EXPECT_EQ(hc::acWallFunByName(name), f) << name;
}

// The equilibrium entry: REU below 1 holds both results at 1; kind 3 gives CF of the log law
// (1/sqrt(CF) = ln(E·REU·sqrt(CF) + 1.001)/kappa within 1e-4) or of Spalding's law; kind 5 the
// fixed k = U²·CF/sqrt(C_mu); kind 6 at rest eps 0 (the viscous value is smaller), with external
// points C_mu^0.75·k^1.5/(kappa·Dist).
TEST(AcWallFunSpalding, FrictionAndWallValues) {
  Cat t;
  hc::TWallTur& r = t.rec();
  r.Dist = 0.01f;
  r.VelCell = 0.5f * kNu / r.Dist;
  EXPECT_EQ(t.ask(hc::acWallFunSpalding, 3), (std::pair<double, double>{1, 1}));
  r.VelCell = 2.0f;
  const auto [REU, CF] = t.ask(hc::acWallFunSpalding, 3);
  EXPECT_NEAR(REU, 2.0 * 0.01 / 1e-3, 1e-3);
  const double sc = std::sqrt(CF);
  EXPECT_NEAR(1 / sc, std::log(8.6 * REU * sc + 1.001) / 0.41, 1e-4 / sc);
  t.s.set.trwDBS_UPLUS = 2;
  EXPECT_FLOAT_EQ(static_cast<float>(t.ask(hc::acWallFunSpalding, 3).second),
                  hc::acSpaldingUplus(t.s.set, static_cast<float>(REU), false, 0));
  r.CF = 0.004f;
  const auto [c5, k5] = t.ask(hc::acWallFunSpalding, 5);
  EXPECT_EQ(c5, 1e20f);
  EXPECT_NEAR(k5, 4.0 * 0.004 / 0.3, 1e-6);
  r.VelCell = 0;
  EXPECT_EQ(t.ask(hc::acWallFunSpalding, 6), (std::pair<double, double>{1e20f, 0.0}));
  t.s.IsWALLTUR_EXT = true;
  t.s.WALLTUR_EXT.resize(1);
  EXPECT_NEAR(t.ask(hc::acWallFunSpalding, 6).second,
              std::pow(0.09, 0.75) * std::pow(0.04, 1.5) / (0.41 * 0.01), 1e-6);
  // Kinds 0, 1 and beyond 6 answer 0.
  for (const i32 kind : {0, 1, 7}) {
    EXPECT_EQ(t.ask(hc::acWallFunSpalding, kind), (std::pair<double, double>{0, 0})) << kind;
  }
}

// Launder and Spalding's entry: kind 3 the k-based log law with out1 REU; kind 5 in a cell with
// y*0 below half of y*v has L 0, so out2 0 and out1 rho·q/(y·y*v); above it the cell-averaged
// production and dissipation; kind 6 the fixed (C_mu/kappa*)·k^1.5/y.
TEST(AcWallFunLaunder, FrictionAndTheCellAveragedSources) {
  Cat t;
  hc::TWallTur& r = t.rec();
  r.VelCell = 1.5f;
  r.CF = 0.005f;
  const float q = 0.2f, ystarv = t.s.set.CtYPLUS_LAM_K, kst = t.s.set.CtKappaMU025;
  r.Dist = 0.4f * ystarv * kNu / q;  // y*0 = 0.4·y*v
  const auto [REU, CF] = t.ask(hc::acWallFunLaunder, 3);
  EXPECT_NEAR(REU, 1.5 * r.Dist / kNu, 1e-3 * REU);
  EXPECT_FLOAT_EQ(static_cast<float>(CF),
                  hc::acWallFuncCfLS(t.s.set, q * r.Dist / kNu, static_cast<float>(REU), false, 0));
  const auto [c5, w5] = t.ask(hc::acWallFunLaunder, 5);
  EXPECT_NEAR(c5, kRho * q / (r.Dist * ystarv), 1e-5 * c5);
  EXPECT_EQ(w5, 0.0);
  r.Dist = 3.0f * ystarv * kNu / q;  // L = ln 6
  const double L = std::log(6.0), y = r.Dist;
  const double G = (q / y) * (1 / ystarv + 0.09 * L / (2 * kst));
  const double ut2 = 1.5 * 1.5 * 0.005;
  const auto [c6, w6] = t.ask(hc::acWallFunLaunder, 5);
  EXPECT_NEAR(c6, kRho * G, 1e-5 * c6);
  EXPECT_NEAR(w6, ut2 * ut2 * L / (2 * kst * q * y) / G, 1e-5 * w6);
  const auto [c7, e7] = t.ask(hc::acWallFunLaunder, 6);
  EXPECT_EQ(c7, 1e20f);
  EXPECT_NEAR(e7, 0.09 / kst * std::pow(0.04, 1.5) / y, 1e-5 * e7);
}

// The two-layer entries at the wall distance and RETN of the cell: Norris and Reynolds' damping
// held to [1e-9, 1] (Re_y 0 gives 1e-9, NaN 1), Qel and Hassid's unlimited (Re_y 0: nu_t 0); kind
// 8 leaves out1 of the block; kinds 1 and 2 leave both results.
TEST(AcTwoLayer, ViscosityAndDissipation) {
  Cat t;
  t.ldis(0.02f);
  const double ck = std::pow(0.09, 0.25) * 0.2 * 0.41 * 0.02;  // C_mu^0.25·sqrt(k)·kappa·y
  t.retn(0);
  auto [l, nut] = t.ask(hc::acTwoLayerNorrisReynolds, 7);
  EXPECT_NEAR(l, 0.41 * 0.02, 1e-7);
  EXPECT_NEAR(nut, 1e-9 * ck, 1e-15);
  EXPECT_EQ(t.ask(hc::acTwoLayerQelHassid, 7).second, 0.0);
  t.retn(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(t.ask(hc::acTwoLayerNorrisReynolds, 7).second, ck, 1e-7 * ck);
  t.retn(30);
  const double fmu = 1 - std::exp(-30 / 50.5);
  EXPECT_NEAR(t.ask(hc::acTwoLayerQelHassid, 7).second, fmu * ck, 1e-6 * ck);
  const double epsk = std::pow(0.09, 0.75) * std::pow(0.04, 1.5) / (0.41 * 0.02);
  const auto [o1, eps] = t.ask(hc::acTwoLayerNorrisReynolds, 8);
  EXPECT_EQ(o1, 7.0);
  EXPECT_NEAR(eps, epsk * (5.3 / 30 + 1), 1e-5 * eps);
  EXPECT_NEAR(t.ask(hc::acTwoLayerWolfStain, 8).second, epsk / (1 - std::exp(-30 / 5.3)),
              1e-5 * epsk);
  EXPECT_NEAR(t.ask(hc::acTwoLayerDiaz, 8).second,
              0.38 * std::pow(0.04, 1.5) / 0.02 * (1 - std::exp(-0.6)) +
                  2 * kNu * 0.04 / (0.02 * 0.02) * std::exp(-0.15 * std::sqrt(30.0)),
              1e-5);
  EXPECT_EQ(t.ask(hc::acTwoLayerDiaz, 1), (std::pair<double, double>{7, 7}));
  EXPECT_EQ(t.ask(hc::acTwoLayerDiaz, 3), (std::pair<double, double>{0, 0}));
}

// The hybrid entry's switch: Re_y at the criterion sets it, below it and NaN clear it; kinds 3
// to 6 are Launder's, 7 and 8 Norris and Reynolds'.
TEST(AcHybridReynoldsLaunder, SwitchAndDelegation) {
  Cat t;
  const std::pair<float, i32> rows[] = {
      {10.0f, 1}, {9.99f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {40.0f, 1}};
  for (const auto& [re, want] : rows) {
    t.retn(re);
    t.rec().IsWallFun = 7;
    t.ask(hc::acHybridReynoldsLaunder, 9);
    EXPECT_EQ(t.rec().IsWallFun, want) << re;
  }
  t.rec().VelCell = 1;
  t.rec().Dist = 0.01f;
  t.ldis(0.01f);
  for (const i32 kind : {3, 5, 6})
    EXPECT_EQ(t.ask(hc::acHybridReynoldsLaunder, kind), t.ask(hc::acWallFunLaunder, kind));
  for (const i32 kind : {7, 8})
    EXPECT_EQ(t.ask(hc::acHybridReynoldsLaunder, kind), t.ask(hc::acTwoLayerNorrisReynolds, kind));
  EXPECT_EQ(t.ask(hc::acHybridReynoldsLaunder, 10), (std::pair<double, double>{0, 0}));
}

// The heat capacity of the cell: CpG, or with the species model the species' sum (0 without
// species); the other accessors read the current cell's values.
TEST(AcCurCell, AccessorsOfTheCurrentCell) {
  Cat t;
  t.c.marr.u.CpG(t.cell, 1) = 1005.0f;
  t.c.marr.u.LamdaG(t.cell, 1) = 0.026f;
  t.ldis(0.3f);
  t.c.fields.usF8(t.cell, 3) = 2.5;
  EXPECT_EQ(hc::acCurCellHeatCapacity(t.c), 1005.0f);
  EXPECT_EQ(hc::acCurCellConductivity(t.c), 0.026f);
  EXPECT_EQ(hc::acCurCellDensity(t.c), kRho);
  EXPECT_EQ(hc::acCurCellVisc(t.c), kNu);
  EXPECT_EQ(hc::acCurCellLDIS(t.c), 0.3f);
  EXPECT_EQ(hc::acCurCellPhi(t.c, kKTUR), 0.04);
  float u = 1, v = 1, w = 0;
  hc::acCurCellVelocity(t.c, u, v, w);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(w, 2.5f);
  t.c.model.ConcModel = 1;
  EXPECT_EQ(hc::acCurCellHeatCapacity(t.c), 0.0f);
}

// The k-epsilon model's wall heat at the record: DCondWall = max(1, REU·St·Pr)·lambda with St of
// the routine's code 4 at Pr = nu·rho·cp/lambda and sigma_T of TG; a scalar's DDifWall the same
// with Sc and its own coefficient (a diffusivity: rho·D); no routine gives the molecular values.
TEST(AcKEWFWallHeat, StantonNumbersIntoTheRecord) {
  Cat t;
  t.c.marr.u.CpG(t.cell, 1) = 1000.0f;
  t.c.marr.u.LamdaG(t.cell, 1) = 2.0f;
  t.c.marr.u.DDifG(t.cell, 1) = 4e-4f;
  t.k(1.0);
  hc::acInitVariant(t.c.cas.SigmaTur(kTG), 0.9f);
  hc::acInitVariant(t.c.cas.SigmaTur(kC1), 0.7f);
  t.c.cas.PhiINFO(kC1).TypeDiff = 1;
  hc::TWallTur& r = t.rec();
  r.VelCell = 15.0f;
  r.Dist = 0.05f;
  r.REU = 15.0f * 0.05f / kNu;
  r.CF = 0.004f;
  hc::AcKEWFRow row;
  t.s.set.TKEFunRoutine = hc::acWallFunLaunder;
  t.s.ctx = &t.c;
  const float Pr = kNu * kRho * 1000.0f / 2.0f, ystar = 1.0f * 0.05f / kNu;
  const float St = hc::acWallFuncStLS(t.s.set, ystar, r.REU, r.CF, Pr, 0.9f, false, 0);
  row.wallHeat(t.c, t.s, kTG);
  EXPECT_FLOAT_EQ(r.DCondWall, std::max(1.0f, r.REU * St * Pr) * 2.0f);
  EXPECT_GT(r.DCondWall, 2.0f);
  const float gam = kRho * 4e-4f, Sc = kNu * kRho / gam;
  const float StC = hc::acWallFuncStLS(t.s.set, ystar, r.REU, r.CF, Sc, 0.7f, false, 0);
  row.wallHeat(t.c, t.s, kC1);
  EXPECT_FLOAT_EQ(r.DDifWall, std::max(1.0f, r.REU * StC * Sc) * gam);
  EXPECT_GT(r.DDifWall, gam);
  t.s.set.TKEFunRoutine = nullptr;
  row.wallHeat(t.c, t.s, kTG);
  EXPECT_FLOAT_EQ(r.DCondWall, 2.0f);
}

}  // namespace
