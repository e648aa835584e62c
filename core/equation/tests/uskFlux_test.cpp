// The face terms of the unstructured assembly on a line of cells: the face rule of each scheme
// at one face with unequal sides (a flux from NEG into POS), the species flux and the PISO
// copies, the TG face with species, and a step carried along 40 cells by the bounded schemes.
#include "core/equation/uskFlux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/case/acScheme.h"
#include "core/equation/uskFVE.h"
#include "core/grid/uskIter.h"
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
      c.fields.clgrad(1, cell, 1) = 0.2 * cell;
      b.ApG(cell, 1) = 1.0;
      b.RpG(cell, 1) = 0.5;
    }
  }
  // F from NEG into POS, conductance D, cross term Dadd.
  void face(double F, double D, double Dadd) {
    b.Dw3(f, 1) = F;
    b.Dw1(f, 1) = D;
    b.Dw2(f, 1) = Dadd;
  }
  double phi(i32 cell) { return b.c.fields.usF8(cell, 1); }
  void run(i32 scheme) {
    k.scheme = scheme;
    hc::usAddFluxZZ(k, sys, f, term);
  }
};

// The oblique face of a tilted pair (two cells of width 1, the face on x = 1 + 0.5·(y − 0.5):
// normal (1, −0.5, 0)/√1.25, area √1.25, centre (1, 0.5, 0.5)), the POS cell's centre moved
// to (1.7, 0.6, 0.5): DeltP = 0.65/√1.25, DeltN = 0.5/√1.25 and the offsets from the normal
// through the face centre rP = (0.18, 0.36, 0), rN = (0.1, 0.2, 0); Γ 2.3 gives
// D = 1.25·Γ/1.15 = 2.5 and Dadd = D·(∇φN·rN + ∇φP·rP). The conductivity of a solid's oblique
// face is that of the normal's largest component (X); the poor-mesh flag drops the cross term.
// The face's coefficients are D on both sides and its flux D·(φP − φN) − Dadd leaves P.
TEST(UskFaceConductance, ObliqueFaceOfATiltedPairByHand) {
  hc::MgUnstructSpec sp = line(2);
  sp.tilt = 0.5f;
  Box b(sp, {"T"});
  hc::HcContext& c = b.c;
  hc::UskGrid& g = c.ugrid.grid;
  ASSERT_EQ(g.IFXYZ_P, 1);
  const i32 f = 1, P = g.posCell(f), N = g.negCell(f);
  ASSERT_EQ(P, 2);
  EXPECT_EQ(hc::uskFaceAxis(g.facexyz(f).flags), 0);
  EXPECT_NEAR(g.facexyz(f).Area, std::sqrt(1.25), 1e-6);
  g.cells(P).Centre = {1.7f, 0.6f, 0.5f};
  const std::array<double, 3> gN{1, 3, 0}, gP{2, 1, 5};
  for (i32 d = 1; d <= 3; ++d) {
    c.fields.clgrad(d, N, 1) = gN[static_cast<std::size_t>(d - 1)];
    c.fields.clgrad(d, P, 1) = gP[static_cast<std::size_t>(d - 1)];
  }
  // The solid's conductivities by axis (a grid of one column along Y and Z keeps no arrays of
  // its own for them).
  std::array<cf::Array<float, 2>, 3> gamS;
  for (std::size_t d = 0; d < 3; ++d) b.cell(gamS[d], "gamS", 1);
  for (const i32 k : {N, P}) {
    b.GamG(k, 1) = 2.3f;
    gamS[0](k, 1) = 2.3f;
    gamS[1](k, 1) = 9.0f;
    gamS[2](k, 1) = 7.0f;
  }
  const cf::Array<float, 2>& gam = b.GamG;
  hc::UskDiffKit k;
  k.geom = hc::uskFaceKit(c);
  k.gam = hc::uskView(gam);
  k.LDif = {true, true, true};
  k.grad = hc::uskGradView(c.fields.clgrad, 1);
  const double D = 1.25 * 2.3 / 1.15, cross = 0.1 * 1 + 0.2 * 3 + 0.18 * 2 + 0.36 * 1;
  const double tol = 1e-6;
  hc::UskConductance r = hc::uskFaceConductance(k, f);
  EXPECT_NEAR(r.D, D, tol * D);
  EXPECT_NEAR(r.Dadd, D * cross, tol * D);
  // A solid's: the normal's largest component is X's.
  hc::UskDiffKit s = k;
  s.aniso = true;
  for (std::size_t d = 0; d < 3; ++d) s.gamS[d] = hc::uskView(std::as_const(gamS[d]));
  r = hc::uskFaceConductance(s, f);
  EXPECT_NEAR(r.D, D, tol * D);
  g.facexyz(f).CycFlags |= hc::kUskCycPoor;
  r = hc::uskFaceConductance(k, f);
  EXPECT_NEAR(r.D, D, tol * D);
  EXPECT_EQ(r.Dadd, 0.0);
  g.facexyz(f).CycFlags = 0;

  // The face's coefficients: no flow, diffusion on a face of no axis.
  b.make(1);
  hc::UskSystem sys = b.sys();
  hc::UskFluxKit fk;
  fk.geom = k.geom;
  fk.phi = hc::uskView(c.fields.usF8, 1);
  fk.grad = k.grad;
  fk.work = k.work = {hc::uskView(b.Dw1), hc::uskView(b.Dw2), hc::uskView(b.Dw3)};
  fk.LDif = {true, true, true};
  fk.scheme = hc::FVES_UPWIND;
  c.fields.usF8(N, 1) = 1.0;
  c.fields.usF8(P, 1) = 1.4;
  hc::usDiFluxZZ(k, f);
  double term = 0;
  hc::usAddFluxZZ(fk, sys, f, term);
  const double flux = D * 0.4 - D * cross;
  EXPECT_NEAR(sys.Apos(f), D, tol * D);
  EXPECT_NEAR(sys.Aneg(f), D, tol * D);
  EXPECT_NEAR(b.ApG(P, 1), D, tol * D);
  EXPECT_NEAR(b.RpG(P, 1), -flux, tol * D);
  EXPECT_NEAR(b.RpG(N, 1), flux, tol * D);
}

// F 0 and D 0 add nothing, whatever the scheme.
TEST(UsAddFluxZZ, NoFluxNoDiffusionAddsNothing) {
  for (i32 code = 1; code <= 9; ++code) {
    OneFace o;
    o.face(0, 0, 0);
    o.run(code);
    EXPECT_EQ(o.b.ApG(o.P, 1), 1.0) << code;
    EXPECT_EQ(o.b.ApG(o.N, 1), 1.0) << code;
    EXPECT_EQ(o.b.RpG(o.P, 1), 0.5) << code;
    EXPECT_EQ(o.b.RpG(o.N, 1), 0.5) << code;
    EXPECT_EQ(o.term, 0.0) << code;
  }
}

// TrueCD with FnegLin 0.5: the face carries the mean of the two values.
TEST(UsAddFluxZZ, TrueCDWithHalfWeightCarriesTheMean) {
  OneFace o;
  o.face(2.0, 0, 0);
  o.run(hc::FVES_TrueCD);
  const double mean = 0.5 * (o.phi(o.P) + o.phi(o.N));
  EXPECT_DOUBLE_EQ(o.b.RpG(o.P, 1) - 0.5, 2.0 * (mean - o.phi(o.P)));
  EXPECT_DOUBLE_EQ(o.b.RpG(o.N, 1) - 0.5, -2.0 * (mean - o.phi(o.N)));
  EXPECT_EQ(o.sys.Apos(o.f), 2.0);  // upwind on the implicit side
  EXPECT_EQ(o.sys.Aneg(o.f), 0.0);
  EXPECT_EQ(o.b.ApG(o.P, 1), 3.0);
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
      EXPECT_DOUBLE_EQ(o.b.RpG(o.N, 1) - 0.5, D * dphi - 0.5 * F * psi * dphi) << code;
      EXPECT_DOUBLE_EQ(o.b.RpG(o.P, 1) - 0.5, -(D + F) * dphi + 0.5 * F * psi * dphi) << code;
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
      EXPECT_DOUBLE_EQ(o.b.RpG(o.P, 1) - 0.5, s.aP * -dphi + s.r * Dadd) << code << up;
      EXPECT_DOUBLE_EQ(o.b.RpG(o.N, 1) - 0.5, s.aN * dphi - s.r * Dadd) << code << up;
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
  const double toP = o.b.RpG(o.P, 1) - 0.5;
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
    EXPECT_DOUBLE_EQ(o.b.RpG(o.P, 1) - 0.5, -0.5 * dphi + (omega ? 0.0 : 10.0)) << omega;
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
  EXPECT_DOUBLE_EQ(o.b.RpG(o.P, 1) - 0.5, -dT * (pos + 300.0 * r) + 4.0 * r);
  EXPECT_DOUBLE_EQ(o.b.RpG(o.N, 1) - 0.5, dT * (neg + 300.0 * r) - 4.0 * r);
  EXPECT_DOUBLE_EQ(term, std::abs(o.b.RpG(o.P, 1) - 0.5) + std::abs(o.b.RpG(o.N, 1) - 0.5));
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
    for (i32 f = 1; f <= b.grid().IFXYZ_P; ++f) b.Mflow(f, 1) = 1.0;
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

// The one face pass of the assembly against its three steps run in turn (conductances,
// convective fluxes, coefficients) on a jittered periodic box with a refined octant and a
// structure layer: every scheme, conductances formed, zero or left as they stand, the flux of a
// scalar or of TG, the whole phase or the flow faces; the same values to the last bit.
TEST(UskAddFaceTerms, OnePassEqualsTheThreeSteps) {
  hc::MgUnstructSpec sp;
  sp.jitter = true;
  sp.periodicX = true;
  sp.solid = true;
  Box b(sp, {"C"});
  hc::HcContext& c = b.c;
  b.flow(1.2f, 1e-3f);
  const hc::UskGrid& g = b.grid();
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const hc::UskVec3& x = g.cells(k).Centre;
    c.fields.usF8(k, 1) = std::sin(5.0 * x[0]) * std::cos(3.0 * x[1]) + x[2] * x[2];
    for (i32 d = 1; d <= 3; ++d) c.fields.clgrad(d, k, 1) = std::cos(2.0 * d * x[d - 1]);
    b.GamG(k, 1) = 0.5f + x[1];
    c.marr.u.Porous(k, 1) = 0.6f + 0.4f * x[2];
    c.marr.u.CpG(k, 1) = 1000.0f + 100.0f * x[0];
  }
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) b.Mflow(f, 1) = 0.01 * std::sin(1.7 * f);
  const std::size_t nc = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  std::vector<float> R(nc), PSI(nc);
  std::vector<float> coflux(static_cast<std::size_t>(g.IFXYZ_P));
  std::vector<cf::Array<double, 2>*> arrays = {&b.ApG,   &b.RpG,           &b.AposG,
                                               &b.AnegG, &b.Dw1,           &b.Dw2,
                                               &b.Dw3,   &b.w.fcApos_UXYZ, &b.w.fcAneg_UXYZ};
  enum class Flux { Scalar, TG, None };
  for (const i32 code : {1, 2, 3, 4, 5, 6, 7, 8, 9})
    for (const hc::UskFaceDiff cond :
         {hc::UskFaceDiff::Form, hc::UskFaceDiff::Zero, hc::UskFaceDiff::Work})
      for (const Flux flux : {Flux::Scalar, Flux::TG, Flux::None})
        for (const i32 phase : {1, 4}) {
          SCOPED_TRACE(testing::Message()
                       << "code " << code << " conductances " << static_cast<int>(cond) << " flux "
                       << static_cast<int>(flux) << " phase " << phase);
          b.phi(1).Phase = phase;
          b.make(1);
          hc::UskFaceTermsKit k;
          hc::UskDiffKit& dk = k.diff;
          dk.geom = hc::uskFaceKit(c);
          dk.gam = hc::uskView(std::as_const(b.GamG));
          dk.porous = hc::uskView(std::as_const(c.marr.u.Porous));
          dk.PhaseMode = phase == 4 ? hc::AcPhaseMode::Flow : hc::AcPhaseMode::All;
          dk.LDif = {true, false, true};
          dk.grad = hc::uskGradView(c.fields.clgrad, 1);
          dk.work = {hc::uskView(b.Dw1), hc::uskView(b.Dw2), hc::uskView(b.Dw3)};
          k.conductances = cond;
          hc::UskFluxKit& x = k.flux;
          x.geom = dk.geom;
          x.phi = hc::uskView(std::as_const(c.fields.usF8), 1);
          x.grad = dk.grad;
          x.work = dk.work;
          x.scheme = code;
          x.PhaseMode = dk.PhaseMode;
          x.LConv = flux != Flux::None;
          x.LDif = cond == hc::UskFaceDiff::Work ? std::array<bool, 3>{} : dk.LDif;
          x.omega = code == 3;
          x.MaxLevel = g.MaxLevel;
          x.coflux = {coflux.data(), 1};
          x.AposPISO = hc::uskView(b.w.fcApos_UXYZ);
          x.AnegPISO = hc::uskView(b.w.fcAneg_UXYZ);
          x.records[1] = {{R.data(), g.IpCVF}, {PSI.data(), g.IpCVF}, {}, {}};
          k.mflow = hc::uskView(std::as_const(b.Mflow));
          hc::UskTGFaceKit tg;
          tg.g = &g;
          tg.TG = x.phi;
          tg.mflow = k.mflow;
          tg.CpG = hc::uskView(std::as_const(c.marr.u.CpG));
          tg.work = x.work;
          if (flux == Flux::TG) k.tg = &tg;
          const hc::UskSystem sys = b.sys();
          // The arrays as the pass finds them, the work values of an earlier variable.
          const auto start = [&] {
            for (cf::Array<double, 2>* a : arrays)
              for (double& v : a->span())
                v = 0.25 * std::cos(0.3 * static_cast<double>(&v - a->data()));
            std::fill(R.begin(), R.end(), -1.0f);
            std::fill(PSI.begin(), PSI.end(), -1.0f);
            std::fill(coflux.begin(), coflux.end(), -1.0f);
            c.res.CurRefTotRes = 1e-40;
          };
          const auto formed = [&] {
            std::vector<std::vector<double>> v;
            for (cf::Array<double, 2>* a : arrays)
              v.emplace_back(a->span().begin(), a->span().end());
            v.emplace_back(R.begin(), R.end());
            v.emplace_back(PSI.begin(), PSI.end());
            v.emplace_back(coflux.begin(), coflux.end());
            v.push_back({c.res.CurRefTotRes});
            return v;
          };
          start();
          if (cond == hc::UskFaceDiff::Form) hc::uskAddDiffFluxes(c.ugrid, dk);
          if (cond == hc::UskFaceDiff::Zero)
            hc::uskForEachPhaseFace(c.ugrid, '*', [&](i32 f) { b.Dw1(f, 1) = b.Dw2(f, 1) = 0.0; });
          if (flux == Flux::Scalar) hc::uskAddConvFluxes(c.ugrid, k.mflow, x.work);
          if (flux == Flux::TG) hc::uskAddConvFluxesTG(c.ugrid, tg);
          hc::uskAddFaceCoefs(c.ugrid, x, sys);
          const std::vector<std::vector<double>> steps = formed();
          start();
          hc::uskAddFaceTerms(c.ugrid, k, sys);
          const std::vector<std::vector<double>> pass = formed();
          ASSERT_EQ(pass.size(), steps.size());
          for (std::size_t a = 0; a < steps.size(); ++a) {
            std::size_t differ = 0;
            for (std::size_t i = 0; i < steps[a].size(); ++i)
              if (std::memcmp(&steps[a][i], &pass[a][i], sizeof(double)) != 0) ++differ;
            EXPECT_EQ(differ, 0u) << "array " << a;
          }
          // Terms were added but where neither a flux nor a conductance is.
          if (flux != Flux::None || cond == hc::UskFaceDiff::Form) {
            EXPECT_GT(steps.back()[0], 1e-6);
          }
        }
}

}  // namespace
