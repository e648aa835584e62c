// The face terms of the unstructured assembly on a line of cells: the face rule of each scheme
// at one face with unequal sides (a flux from NEG into POS), the species flux and the PISO
// copies, the TG face with species, and a step carried along 40 cells by the bounded schemes.
#include "core/equation/uskFlux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/case/acScheme.h"
#include "core/equation/uskFVE.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;
using uskeq::line;

// One face of the line (face 4: NEG cell 4, POS cell 5) with its own arrays.
struct OneFace {
  Box b{line(10), {"C"}};
  static constexpr i32 f = 4, P = 5, N = 4;
  std::vector<double> apos = std::vector<double>(40, 0.0), aneg = apos, pisoP = apos, pisoN = apos;
  std::vector<float> coflux = std::vector<float>(40, 0.0f);
  hc::UskSystem sys;
  hc::UskFluxKit k;
  double term = 0;

  OneFace() {
    hc::HcContext& c = b.c;
    EXPECT_EQ(b.grid().posCell(f), P);
    EXPECT_EQ(b.grid().negCell(f), N);
    b.make(1);
    sys = b.sys();
    k.geom = hc::uskFaceKit(c);
    k.phi = hc::uskView(c.fields.usF8, 1);
    k.grad = hc::uskGradView(c.fields.clgrad, 1);
    k.work = {hc::uskView(b.Dw1), hc::uskView(b.Dw2), hc::uskView(b.Dw3)};
    k.LConv = true;
    k.LDif = {true, true, true};
    for (i32 cell = 1; cell <= 10; ++cell) {
      c.fields.usF8(cell, 1) = 0.1 * cell * cell;
      c.fields.clgrad.comp(1, cell, 1) = 0.2 * cell;
      b.ApG(cell) = 1.0;
      b.RpG(cell) = 0.5;
    }
  }
  // F from NEG into POS, conductance D, cross term Dadd.
  void face(double F, double D, double Dadd) {
    b.Dw3(f) = F;
    b.Dw1(f) = D;
    b.Dw2(f) = Dadd;
  }
  double phi(i32 cell) { return b.c.fields.usF8(cell, 1); }
  void run(i32 scheme) {
    k.scheme = scheme;
    hc::usAddFluxZZ(k, sys, f, term);
  }
};

// F 0 and D 0 add nothing, whatever the scheme.
TEST(UsAddFluxZZ, NoFluxNoDiffusionAddsNothing) {
  for (i32 code = 1; code <= 9; ++code) {
    OneFace o;
    o.face(0, 0, 0);
    o.run(code);
    EXPECT_EQ(o.b.ApG(o.P), 1.0) << code;
    EXPECT_EQ(o.b.ApG(o.N), 1.0) << code;
    EXPECT_EQ(o.b.RpG(o.P), 0.5) << code;
    EXPECT_EQ(o.b.RpG(o.N), 0.5) << code;
    EXPECT_EQ(o.term, 0.0) << code;
  }
}

// TrueCD with FnegLin 0.5: the face carries the mean of the two values.
TEST(UsAddFluxZZ, TrueCDWithHalfWeightCarriesTheMean) {
  OneFace o;
  o.face(2.0, 0, 0);
  o.run(hc::FVES_TrueCD);
  const double mean = 0.5 * (o.phi(o.P) + o.phi(o.N));
  EXPECT_DOUBLE_EQ(o.b.RpG(o.P) - 0.5, 2.0 * (mean - o.phi(o.P)));
  EXPECT_DOUBLE_EQ(o.b.RpG(o.N) - 0.5, -2.0 * (mean - o.phi(o.N)));
  EXPECT_EQ(o.sys.Apos(o.f), 2.0);  // upwind on the implicit side
  EXPECT_EQ(o.sys.Aneg(o.f), 0.0);
  EXPECT_EQ(o.b.ApG(o.P), 3.0);
}

// A limited scheme with F > 0 adds -0.5·F·ψ·(φP - φN) to Rp(N) and the opposite to the upwind
// part of Rp(P), ψ the limiter of the ratio from the NEG cell's gradient along P - N; equal
// values give r 0; the records of the POS cell hold r, ψ, r/(1 + r).
TEST(UsAddFluxZZ, LimitedSchemesMoveHalfTheLimitedDifference) {
  for (const i32 code : {3, 4, 5, 6, 8}) {
    for (const bool equal : {false, true}) {
      OneFace o;
      hc::HcContext& c = o.b.c;
      std::vector<float> R(12, -1.0f), PSI(12, -1.0f), NORM(12, -1.0f);
      o.k.records[0] = {{R.data(), 1}, {PSI.data(), 1}, {NORM.data(), 1}, {}};
      if (equal) c.fields.usF8(o.P, 1) = c.fields.usF8(o.N, 1);
      const double F = 3.0, D = 0.25;
      o.face(F, D, 0);
      o.run(code);
      const double dphi = o.phi(o.P) - o.phi(o.N);
      const double r = equal ? 0.0 : 2.0 * (0.2 * o.N * 1.0) / (dphi + 1e-20) - 1.0;
      const double psi = hc::acLimiter(code, 0.1f, r, 0.5);
      EXPECT_DOUBLE_EQ(o.b.RpG(o.N) - 0.5, D * dphi - 0.5 * F * psi * dphi) << code;
      EXPECT_DOUBLE_EQ(o.b.RpG(o.P) - 0.5, -(D + F) * dphi + 0.5 * F * psi * dphi) << code;
      EXPECT_EQ(o.sys.Apos(o.f), D + F);
      EXPECT_EQ(o.sys.Aneg(o.f), D);
      EXPECT_FLOAT_EQ(R[o.P - 1], static_cast<float>(r)) << code;
      EXPECT_FLOAT_EQ(PSI[o.P - 1], static_cast<float>(psi)) << code;
      EXPECT_FLOAT_EQ(NORM[o.P - 1], static_cast<float>(r / (1 + r))) << code;
      EXPECT_EQ(R[o.N - 1], -1.0f);
    }
  }
}

// Codes 1 and 2: the cross term scaled by the scheme factor; without IsUPCoefFVE the implicit
// and the explicit coefficient are one; with it the power law keeps the upwind pair implicit.
TEST(UsAddFluxZZ, UpwindAndPowerLawCoefficients) {
  for (const i32 code : {1, 2})
    for (const bool up : {false, true}) {
      OneFace o;
      o.k.IsUPCoefFVE = up;
      const double F = -1.5, D = 0.5, Dadd = 0.125;
      o.face(F, D, Dadd);
      o.run(code);
      const hc::SchemeCoefs s = hc::acSchemeCoefs(code, F, D);
      const double dphi = o.phi(o.P) - o.phi(o.N);
      EXPECT_DOUBLE_EQ(o.b.RpG(o.P) - 0.5, s.aP * -dphi + s.r * Dadd) << code << up;
      EXPECT_DOUBLE_EQ(o.b.RpG(o.N) - 0.5, s.aN * dphi - s.r * Dadd) << code << up;
      EXPECT_EQ(o.sys.Apos(o.f), up ? s.uP : s.aP);
      EXPECT_EQ(o.sys.Aneg(o.f), up ? s.uN : s.aN);
      EXPECT_NE(o.sys.Apos(o.f), o.sys.Aneg(o.f));
      if (code == 2) {
        EXPECT_GT(s.r, 0.0);
        EXPECT_LT(s.r, 1.0);
      }
    }
}

// The species flux: φP·F + H + C into the POS cell; the PISO copies of a velocity's
// coefficients.
TEST(UsAddFluxZZ, SpeciesFluxAndPisoCopies) {
  OneFace o;
  o.k.coflux = {o.coflux.data(), 1};
  o.k.AposPISO = {o.pisoP.data(), 1};
  o.k.AnegPISO = {o.pisoN.data(), 1};
  const double F = 2.0;
  o.face(F, 0.5, 0.25);
  o.run(hc::FVES_UPWIND);
  const double toP = o.b.RpG(o.P) - 0.5;
  EXPECT_FLOAT_EQ(o.coflux[o.f - 1], static_cast<float>(o.phi(o.P) * F + toP));
  EXPECT_EQ(o.pisoP[o.f - 1], o.sys.Apos(o.f));
  EXPECT_EQ(o.pisoN[o.f - 1], o.sys.Aneg(o.f));
  EXPECT_EQ(o.pisoP[o.f], 0.0);
}

// OMTUR drops the explicit part on a face of two finest cells where it outweighs the implicit
// difference.
TEST(UsAddFluxZZ, OmegaDropsALargeCrossTermOnTheFinestLevel) {
  for (const bool omega : {false, true}) {
    OneFace o;
    o.k.omega = omega;
    o.k.MaxLevel = 0;
    o.face(0.0, 0.5, 10.0);
    o.run(hc::FVES_UPWIND);
    const double dphi = o.phi(o.P) - o.phi(o.N);
    EXPECT_DOUBLE_EQ(o.b.RpG(o.P) - 0.5, -0.5 * dphi + (omega ? 0.0 : 10.0)) << omega;
  }
}

// TG with species: the coefficients of the species' enthalpy fluxes, the scheme factor on the
// conductance, the upwind sums on the implicit side.
TEST(UskFaceConvTGConc, SpeciesEnthalpyFluxes) {
  OneFace o;
  hc::HcContext& c = o.b.c;
  std::vector<float> cp1(10, 1000.0f), cp2(10, 2000.0f), q1(40, 0.0f), q2(40, 0.0f);
  q1[o.f - 1] = 0.5f;
  q2[o.f - 1] = -0.25f;
  hc::UskTGFaceKit k;
  k.g = &c.ugrid.grid;
  k.TG = hc::uskView(c.fields.usF8, 1);
  k.nConc = 2;
  k.CoCP[0] = {cp1.data(), 1};
  k.CoCP[1] = {cp2.data(), 1};
  k.CoFlux[0] = {q1.data(), 1};
  k.CoFlux[1] = {q2.data(), 1};
  k.work = o.k.work;
  k.scheme = hc::FVES_POWER;
  o.face(0, 300.0, 4.0);
  double term = 0;
  hc::uskFaceConvTGConc(k, o.sys, o.f, term);
  const double pos = 500.0, neg = 500.0, S = 0.0;
  const double r = hc::acSchemeCoefs(hc::FVES_POWER, S, 300.0).r;
  const double dT = o.phi(o.P) - o.phi(o.N);
  EXPECT_EQ(o.sys.Apos(o.f), pos + 300.0);
  EXPECT_EQ(o.sys.Aneg(o.f), neg + 300.0);
  EXPECT_DOUBLE_EQ(o.b.RpG(o.P) - 0.5, -dT * (pos + 300.0 * r) + 4.0 * r);
  EXPECT_DOUBLE_EQ(o.b.RpG(o.N) - 0.5, dT * (neg + 300.0 * r) - 4.0 * r);
  EXPECT_DOUBLE_EQ(term, std::abs(o.b.RpG(o.P) - 0.5) + std::abs(o.b.RpG(o.N) - 0.5));
}

// A step carried by a uniform face flux along 40 cells (Courant number 0.5, implicit Euler),
// the inlet cell held at 1: the passes of every time step repeated to convergence keep the
// bounded schemes within [0, 1], and the step moves downstream.
TEST(UskAddFaceCoefs, BoundedSchemesKeepAStepWithinItsBounds) {
  for (const i32 code : {4, 5, 6, 8}) {
    Box b(line(40), {"C"});
    hc::HcContext& c = b.c;
    hc::TPhiInfo& p = b.phi(1);
    p.Phase = 1;
    p.FVESheme = code;
    p.LDifX = p.LDifY = p.LDifZ = false;
    p.Relax = 0.5f;
    c.cas.Main.isSteady = false;
    c.tgrid.dTime = 0.5;
    for (i32 f = 1; f <= b.grid().IFXYZ_P; ++f) b.Mflow(f) = 1.0;
    // Every boundary face a face of no patch: zero-gradient boundary values for the gradient.
    for (i32 f = 1; f <= b.grid().IFBS_L; ++f) c.ugrid.grid.facebs(f).ObjID = 0;
    c.ugrid.lists.NoFaceBS0 = b.grid().IFBS_L;
    for (i32 k = 1; k <= 40; ++k) c.fields.usF8(k, 1) = k <= 10 ? 1.0 : 0.0;
    double lo = 0, hi = 1, worst = 0;
    for (int step = 0; step < 30; ++step) {
      for (i32 k = 1; k <= 40; ++k) c.fields.usF8OLD(k, 1) = c.fields.usF8(k, 1);
      double change = 1;
      for (int pass = 0; pass < 400 && change > 1e-12; ++pass) {
        b.assemble(1);
        b.hold(1, [](i32 k, double& v) {
          v = 1.0;
          return k == 1;
        });
        b.solveAndCorrect();
        change = c.res.CurMaxCor;
      }
      worst = std::max(worst, change);
      for (i32 k = 1; k <= 40; ++k) {
        lo = std::min(lo, c.fields.usF8(k, 1));
        hi = std::max(hi, c.fields.usF8(k, 1));
      }
    }
    EXPECT_LT(worst, 1e-10) << code;
    EXPECT_GT(lo, -1e-6) << code;
    EXPECT_LT(hi, 1 + 1e-6) << code;
    // After 30 steps of 0.5 cell the front stands near cell 25.
    EXPECT_GT(c.fields.usF8(20, 1), 0.9) << code;
    EXPECT_LT(c.fields.usF8(32, 1), 0.1) << code;
  }
}

}  // namespace
