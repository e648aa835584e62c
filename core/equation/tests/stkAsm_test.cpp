// The structured assembly on minigrid blocks: conduction of a flow scalar solved by KIVA
// against exact answers (a linear profile on a stretched line, x² − y² on a square, a·ln r + b
// across a cylindrical shell at second order), the diffusion coefficients, the face loop, the
// end steps, the pressure pin and the NaN stop. The terms alone are in stkTerms_test.cpp.
#include "core/equation/stkAsm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/case/acScheme.h"
#include "core/equation/stkDiffCoef.h"
#include "core/equation/stkFlux.h"
#include "core/testing/stkasmbox.h"

namespace {

using namespace hc;
using asmtest::AsmBox;
using i32 = std::int32_t;

// A conducting flow scalar T (TypeDiff 3, conductivity "Cond" 2.5, density 1), no convection.
void conduction(AsmBox& b) {
  TPhiInfo& p = b.var(1);
  p.Phase = 4;
  p.TypeDiff = 3;
  p.NamDiffX = "Cond";
  p.LConv = false;
  p.LTrans = false;
  b.property("Cond", 2.5f);
  b.current(1);
}

// The axis of a block laid again with the given widths of its calculated CVs (the boundary
// CVs keep width 0), and the geometry built again.
void stretchX(AsmBox& b, const std::vector<float>& w) {
  StkGridState& s = b.c.stk;
  float f = 0.0f;
  for (i32 i = 1; i <= s.g.NX; ++i) {
    const float d = i > 1 && i < s.g.NX ? w[static_cast<std::size_t>(i - 2)] : 0.0f;
    s.g.xface(i) = f;
    s.g.dx(i) = d;
    s.g.x(i) = f + 0.5f * d;
    f += d;
  }
  stkCalcGeometry(s, b.c.cas.Patches);
}

// 1-D on a stretched line with the two end CVs held: the profile is linear in the centres.
TEST(StkPrepareFVE, StretchedLineGivesTheLinearProfile) {
  const std::vector<float> w{0.25f, 0.5f, 1.0f, 0.125f, 2.0f, 0.5f, 1.0f, 0.25f};
  MgStructSpec spec;
  spec.calc = {static_cast<i32>(w.size()), 1, 1};
  AsmBox b(spec, {"T"});
  stretchX(b, w);
  conduction(b);
  const StkGridState& s = b.c.stk;
  const i32 first = 2, last = s.g.NX - 1;
  const auto exact = [&](i32 i) { return 3.0 - 1.5 * s.g.x(i); };
  b.phi(1, first, 1) = exact(first);
  b.phi(1, last, 1) = exact(last);
  stkPrepareFVE(b.c);
  // The conductance of a face is the harmonic mean over the half widths: 2.5 / distance.
  EXPECT_NEAR(b.c.stkWork.Dwork1(4, 1, 1), 2.5 / (s.g.x(4) - s.g.x(3)), 1e-12);
  b.hold(first, 1);
  b.hold(last, 1);
  b.solveAndCorrect(1);
  for (i32 i = first; i <= last; ++i) EXPECT_NEAR(b.phi(1, i, 1), exact(i), 1e-9) << i;
}

// 2-D uniform grid, T = x² − y² held on the outer ring of calculated CVs: exact inside.
TEST(StkPrepareFVE, SquareReproducesXSquaredMinusYSquared) {
  MgStructSpec spec;
  spec.calc = {6, 6, 1};
  spec.width = {0.5f, 0.5f, 1.0f};
  AsmBox b(spec, {"T"});
  conduction(b);
  const StkGridState& s = b.c.stk;
  const auto exact = [&](i32 ix, i32 iy) {
    const double x = s.g.x(ix), y = s.g.y(iy);
    return x * x - y * y;
  };
  const auto ring = [&](i32 ix, i32 iy) {
    return ix == 2 || iy == 2 || ix == s.g.NX - 1 || iy == s.g.NY - 1;
  };
  for (i32 iy = 2; iy < s.g.NY; ++iy)
    for (i32 ix = 2; ix < s.g.NX; ++ix)
      if (ring(ix, iy)) b.phi(1, ix, iy) = exact(ix, iy);
  stkPrepareFVE(b.c);
  for (i32 iy = 2; iy < s.g.NY; ++iy)
    for (i32 ix = 2; ix < s.g.NX; ++ix)
      if (ring(ix, iy)) b.hold(ix, iy);
  b.solveAndCorrect(1);
  for (i32 iy = 2; iy < s.g.NY; ++iy)
    for (i32 ix = 2; ix < s.g.NX; ++ix)
      EXPECT_NEAR(b.phi(1, ix, iy), exact(ix, iy), 1e-10) << ix << "," << iy;
}

// The largest error of radial conduction across r = 1..2 with n cells, the end CVs held at
// ln r.
double radialError(i32 n) {
  MgStructSpec spec;
  spec.TypeMesh = 2;
  spec.calc = {n, 1, 1};
  spec.origin = {1.0f, 0.0f, 0.0f};
  spec.width = {1.0f / static_cast<float>(n), 0.5f, 1.0f};
  AsmBox b(spec, {"T"});
  conduction(b);
  const StkGridState& s = b.c.stk;
  const i32 first = 2, last = s.g.NX - 1;
  b.phi(1, first, 1) = std::log(s.g.x(first));
  b.phi(1, last, 1) = std::log(s.g.x(last));
  stkPrepareFVE(b.c);
  b.hold(first, 1);
  b.hold(last, 1);
  b.solveAndCorrect(1);
  double err = 0;
  for (i32 i = first; i <= last; ++i)
    err = std::max(err, std::abs(b.phi(1, i, 1) - std::log(s.g.x(i))));
  return err;
}

TEST(StkPrepareFVE, CylindricalRadialConductionIsSecondOrder) {
  const double ratio = radialError(16) / radialError(32);
  EXPECT_GT(ratio, 3.5);
  EXPECT_LT(ratio, 4.4);
}

// The conductance across the angle falls with the radius: CVs at r = 1 and r = 2.
TEST(StkDiffCond, AngularConductanceAtRadiusTwoIsHalf) {
  MgStructSpec spec;
  spec.TypeMesh = 2;
  spec.calc = {2, 3, 1};
  spec.origin = {0.5f, 0.0f, 0.0f};
  spec.width = {1.0f, 0.25f, 1.0f};
  AsmBox b(spec, {"T"});
  conduction(b);
  ASSERT_FLOAT_EQ(b.c.stk.g.x(2), 1.0f);
  ASSERT_FLOAT_EQ(b.c.stk.g.x(3), 2.0f);
  std::fill(b.c.stkWork.GamG.span().begin(), b.c.stkWork.GamG.span().end(), 3.0f);
  b.c.stkAsm.PhaseMode = hc::AcPhaseMode::Flow;
  const auto at = [&](i32 ix) {
    stkDiffCondY(b.c, stkCvPos(b.c.stk, ix, 3, 1), FaceKind::Interior);
    return b.c.stkWork.Dwork1(ix, 3, 1);
  };
  EXPECT_DOUBLE_EQ(at(3), 0.5 * at(2));
  EXPECT_GT(at(2), 0.0);
}

// ---- diffusion coefficients -----------------------------------------------------------------

// A structure variable with blank NamDiffY and NamDiffZ gets three equal axis arrays; a block
// with NZ = 1 has no GamSZ and fills none.
TEST(StkCalcGamAniso, BlankNamesRepeatTheXConductivity) {
  for (const i32 nz : {3, 1}) {
    MgStructSpec spec;
    spec.calc = {3, 3, nz};
    spec.solid = {{2, 2, 1}, {4, 4, nz == 1 ? 1 : 4}};
    AsmBox b(spec, {"TS2"});
    TPhiInfo& p = b.var(1);
    p.Phase = 5;
    p.NamDiffX = "Lam";
    b.property("Lam", 7.0f, false);
    b.current(1);
    stkCalcDiffCoef(b.c);
    const std::array<StkDirArrays, 3>& d = b.c.stkWork.dir;
    EXPECT_FLOAT_EQ(d[0].GamS(3, 3, nz == 1 ? 1 : 3), 7.0f) << nz;
    EXPECT_EQ(d[1].GamS.span().size(), d[0].GamS.span().size());
    EXPECT_TRUE(
        std::equal(d[0].GamS.span().begin(), d[0].GamS.span().end(), d[1].GamS.span().begin()));
    if (nz == 1) {
      EXPECT_TRUE(d[2].GamS.empty());
    } else {
      EXPECT_TRUE(
          std::equal(d[0].GamS.span().begin(), d[0].GamS.span().end(), d[2].GamS.span().begin()));
    }
  }
}

// TypeDiff 2 with "#turb": ρ·ν in every CV of the allocated range (a unit Schmidt number);
// TypeDiff 2 with a name: ρ·ν / Pr in flow CVs, 0 elsewhere; TypeDiff 3: ρ·property.
TEST(StkCalcGamScalar, TypesOfDiffusion) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.solid = {{4, 2, 1}, {4, 2, 1}};
  AsmBox b(spec, {"C"});
  AcStkModelArrays& m = b.c.marr.s;
  std::fill(m.RhoG.span().begin(), m.RhoG.span().end(), 2.0f);
  std::fill(m.NuG.span().begin(), m.NuG.span().end(), 0.25f);
  b.property("Pr", 0.5f);
  TPhiInfo& p = b.var(1);
  p.Phase = 4;
  b.current(1);
  const cf::Array3<float>& G = b.c.stkWork.GamG;
  p.TypeDiff = 2;
  p.NamDiffX = "#turb";
  stkCalcDiffCoef(b.c);
  for (float g : G.span()) EXPECT_FLOAT_EQ(g, 0.5f);
  p.NamDiffX = "Pr";
  stkCalcDiffCoef(b.c);
  EXPECT_FLOAT_EQ(G(2, 2, 1), 2.0f * 0.25f / 0.5f);
  EXPECT_FLOAT_EQ(G(4, 2, 1), 0.0f);  // structure
  p.TypeDiff = 3;
  stkCalcDiffCoef(b.c);
  EXPECT_FLOAT_EQ(G(3, 3, 1), 2.0f * 0.5f);
}

// The Schmidt number a routine gives at its CV: 1 + ix / 2.
void sigmaByColumn(const VariantAt& at, float& value) {
  value = 1.0f + static_cast<float>(at.cv.ix) / 2.0f;
}

// With a turbulence model the eddy part ρ·νt/σ is added at each flow CV with the σ of that CV,
// whether σ is a constant or a routine of the position, and to the molecular ρ·ν of "#turb"
// (the k and ε of the k-ε models).
TEST(StkCalcGamScalar, TurbulentPartTakesSigmaAtEachCV) {
  for (const int kind : {0, 1, 2}) {
    const bool perCV = kind == 1, turb = kind == 2;
    MgStructSpec spec;
    spec.calc = {3, 2, 1};
    spec.solid = {{4, 2, 1}, {4, 2, 1}};
    AsmBox b(spec, {"C"});
    AcStkModelArrays& m = b.c.marr.s;
    std::fill(m.RhoG.span().begin(), m.RhoG.span().end(), 2.0f);
    std::fill(m.NuG.span().begin(), m.NuG.span().end(), 0.25f);
    std::fill(m.NuTur.span().begin(), m.NuTur.span().end(), 0.75f);
    b.property("Dif", 0.5f);
    TPhiInfo& p = b.var(1);
    p.Phase = 4;
    p.TypeDiff = turb ? 2 : 1;
    p.NamDiffX = turb ? "#turb" : "Dif";
    p.LTurb = true;
    b.c.turb.TurbModel = 1;
    TVariant& sigma = b.c.cas.SigmaTur(1);
    if (perCV) {
      sigma.kind = cf::VariantKind::Exter;
      sigma.fn = &sigmaByColumn;
    } else {
      acInitVariant(sigma, 0.5f);
    }
    b.current(1);
    stkCalcDiffCoef(b.c);
    const cf::Array3<float>& G = b.c.stkWork.GamG;
    const float laminar = turb ? 2.0f * 0.25f : 2.0f * 0.5f;
    for (i32 iy = 2; iy <= 3; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix) {
        if (ix == 4 && iy == 2) {
          if (!turb) {
            EXPECT_EQ(G(ix, iy, 1), 0.0f);  // structure
          }
          continue;
        }
        const float s = perCV ? 1.0f + static_cast<float>(ix) / 2.0f : 0.5f;
        EXPECT_FLOAT_EQ(G(ix, iy, 1), laminar + 2.0f * 0.75f / s) << kind << " " << ix;
      }
  }
}

// Across the wrap face of a cyclic line (CV 5 to CV 2, NX 6) the upwind CV lies one period
// lower: a limited face (MUSCL, F > 0) takes the ratio r from the true distance between the
// centres, so the wrap face adds what the ordinary face from CV 3 to CV 4 adds for the same
// values and gradient.
TEST(StkAddFlux, WrapFaceTakesTheTrueDistance) {
  struct Row {
    i32 b, a, status;
  };
  const double F = 2.0, pb = 1.0, pa = 3.0, grad = 2.0;
  double low[2] = {}, high[2] = {};
  const Row rows[] = {{3, 4, 1}, {5, 2, 2}};
  for (int i = 0; i < 2; ++i) {
    const Row& r = rows[i];
    MgStructSpec spec;
    spec.calc = {4, 1, 1};
    spec.cyclic = {true, false, false};
    AsmBox b(spec, {"T"});
    TPhiInfo& p = b.var(1);
    p.LConv = true;
    p.FVESheme = FVES_MUSCL;
    b.current(1);
    b.c.stkAsm.Scheme = FVES_MUSCL;
    b.c.stkWork.Dwork2(r.a, 1, 1) = F;
    b.c.stkWork.Dwork1(r.a, 1, 1) = 0.0;
    b.phi(1, r.b, 1) = pb;
    b.phi(1, r.a, 1) = pa;
    b.c.marr.s.Grad_X(r.b, 1, 1) = grad;
    stkSetPhaseArrays(b.c.stk, b.c.stkWork, b.c.les, hc::AcCoefSet::Flow);
    stkAddFluxX(b.c, stkCvPos(b.c.stk, r.a, 1, 1), static_cast<FaceKind>(r.status));
    const StkGridState& s = b.c.stk;
    const double period = double{s.g.xface(6)} - s.g.xface(2);
    const double dist = double{s.g.x(r.a)} - s.g.x(r.b) + (r.status == 2 ? period : 0.0);
    ASSERT_DOUBLE_EQ(dist, 1.0) << r.status;
    const double psi =
        acLimiter(FVES_MUSCL, 0.1f, 2.0 * dist * grad / (pa - pb + 1e-20) - 1.0, s.cxp(r.b));
    EXPECT_GT(psi, 0.0);
    low[i] = b.c.les.Rp(r.b, 1, 1);
    high[i] = b.c.les.Rp(r.a, 1, 1);
    EXPECT_NEAR(low[i], -0.5 * F * psi * (pa - pb), 1e-14) << r.status;
  }
  EXPECT_DOUBLE_EQ(low[1], low[0]);
  EXPECT_DOUBLE_EQ(high[1], high[0]);
}

// ---- one loop over the faces of an axis ---------------------------------------------------------

// A block (cyclic along X, with a structure CV) given a flow scalar of uneven values and
// gradients, mass fluxes of both signs and uneven conductivities, ready for its face passes.
void facesBlock(AsmBox& b, i32 scheme, bool upwindCoefs) {
  TPhiInfo& p = b.var(1);
  p.Phase = 4;
  p.LConv = true;
  p.FVESheme = scheme;
  b.arm(1);
  b.c.fields.IsUPCoefFVE = upwindCoefs;
  b.c.stkAsm.Scheme = scheme;
  const StkGridState& s = b.c.stk;
  AcStkModelArrays& m = b.c.marr.s;
  for (i32 iz = 1; iz <= s.g.NZ; ++iz)
    for (i32 iy = 1; iy <= s.g.NY; ++iy)
      for (i32 ix = 1; ix <= s.g.NX; ++ix) {
        const double k = ix + 3.0 * iy + 7.0 * iz;
        b.phi(1, ix, iy, iz) = std::sin(k) + 0.1 * ix * iy;
        m.Grad_X(ix, iy, iz) = std::cos(k);
        m.Grad_Y(ix, iy, iz) = 0.5 * std::sin(2.0 * k);
        m.Grad_Z(ix, iy, iz) = -0.25 * k;
        m.Porous(ix, iy, iz) = 0.5f + 0.1f * static_cast<float>(ix % 3);
        b.c.stkWork.GamG(ix, iy, iz) = 0.5f + static_cast<float>(iy * iz) / 8.0f;
        for (int d = 0; d < 3; ++d)
          b.c.stkWork.dir[static_cast<std::size_t>(d)].MFlow(ix, iy, iz) =
              static_cast<float>(std::cos(1.3 * k + d) * (d + 1));
        b.c.stkWork.Dwork1(ix, iy, iz) = b.c.stkWork.Dwork2(ix, iy, iz) = -9.0;
      }
  b.c.res.CurRefTotRes = 1e-40;
}

// The single face loop of stkAddFacesAxis leaves the coefficients, residuals, work arrays and
// term sum the three passes (conductances, mass-flux copy, face coefficients) leave, bit for
// bit, for each kind of scheme, with and without diffusion along the axis and with the
// upwind or the scheme coefficients in the matrix. A structure CV at index 2 of the cyclic
// axis blocks the wrap face of its row; the face loop visits it again at index 5, where the
// ordinary face 5 of that row keeps its conductance and mass flux. A second block has rows of
// 300 CVs, which the face loop takes in several stretches, with a structure CV at the start of
// the second stretch.
TEST(StkAddFacesAxis, EqualsTheThreePasses) {
  struct Case {
    i32 scheme;
    bool upwindCoefs, LDif;
  };
  const Case cases[] = {{FVES_UPWIND, true, true},  {FVES_POWER, false, true},
                        {FVES_POWER, true, false},  {FVES_SUPERMAK, false, true},
                        {FVES_MUSCL, true, true},   {FVES_GAMMA, false, true},
                        {FVES_TrueCD, false, false}};
  MgStructSpec small;
  small.calc = {4, 3, 3};
  small.cyclic = {true, false, false};
  small.solid = {{2, 3, 2}, {2, 3, 2}};  // blocks the wrap face of row (3, 2)
  MgStructSpec rows = small;
  rows.calc = {300, 2, 2};
  rows.solid = {{131, 2, 2}, {131, 2, 2}};
  for (const MgStructSpec* spec : {&small, &rows})
    for (const Case& k : cases) {
      AsmBox one(*spec, {"T"}), three(*spec, {"T"});
      facesBlock(one, k.scheme, k.upwindCoefs);
      facesBlock(three, k.scheme, k.upwindCoefs);
      for (const Axis axis : kAxes) {
        stkAddFacesAxis(one.c, axis, k.LDif);
        if (k.LDif) stkAddDiffAxis(three.c, axis);
        stkAddConvAxis(three.c, axis);
        stkAddFluxAxis(three.c, axis, k.LDif);
      }
      const std::string at = "NX " + std::to_string(spec->calc[0]) + " scheme " +
                             std::to_string(k.scheme) + (k.LDif ? " LDif" : "");
      const StkLES& a = one.c.les;
      const StkLES& b = three.c.les;
      const std::pair<const StkArray3<double>*, const StkArray3<double>*> views[] = {
          {&a.Ap, &b.Ap}, {&a.Rp, &b.Rp}, {&a.Aw, &b.Aw}, {&a.Ae, &b.Ae},
          {&a.As, &b.As}, {&a.An, &b.An}, {&a.Al, &b.Al}, {&a.Ah, &b.Ah}};
      for (const auto& [x, y] : views)
        for (std::int64_t i = 0; i < x->size(); ++i) ASSERT_EQ(x->data[i], y->data[i]) << at;
      for (cf::Array3<double> StkWorkArrays::*w : {&StkWorkArrays::Dwork1, &StkWorkArrays::Dwork2})
        EXPECT_TRUE(std::ranges::equal((one.c.stkWork.*w).span(), (three.c.stkWork.*w).span()))
            << at;
      EXPECT_EQ(one.c.res.CurRefTotRes, three.c.res.CurRefTotRes) << at;
      EXPECT_GT(one.c.res.CurRefTotRes, 1.0) << at;
      // Face 5 of the row whose wrap face is blocked keeps its conductance.
      if (k.LDif && spec == &small) {
        EXPECT_GT(a.Aw(5, 3, 2), 0.0) << at;
        EXPECT_GT(a.Ae(4, 3, 2), 0.0) << at;
      }
    }
}

// ---- the INFO trace of the face coefficients --------------------------------------------------

// The trace block of one side of a face: the header, then the eleven values (as 1PG12.5 writes
// them) under their dotted labels; letter names the neighbour's side.
std::vector<std::string> traceBlock(const std::string& side, const std::string& letter, bool x,
                                    const std::vector<std::string>& v) {
  const std::vector<std::string> labels{
      x ? " DConf......................=" : " DConv......................=",
      " DDiff......................=",
      " AP(Before).................=",
      " RP(Before).................=",
      " Add(AP)....................=",
      " A" + letter + "(tru)....................=",
      " F(" + letter + ").......................=",
      " F(P).......................=",
      " ADD(RP)....................=",
      " RP(after)..................=",
      " AP(After)..................="};
  std::vector<std::string> out{
      "", " ======= AddFluX_ZZ(T,грань " + side + "): iSWEEP=     7,  ============="};
  for (std::size_t i = 0; i < labels.size(); ++i) out.push_back(labels[i] + v[i]);
  return out;
}

// With the listing open and INFO.IX/IY/IZ naming CV (3, 3, 3) of a 3 x 3 x 3 block, the
// assembly writes the trace of each face of that CV around its update: X (mass flux 0.5,
// upwind), then Y and Z (no flux), conductance 2.5 everywhere, φ = ix + 10·iy + 100·iz.
TEST(StkAddFlux, TraceBlocksOfTheInfoCV) {
  MgStructSpec spec;
  spec.calc = {3, 3, 3};
  AsmBox b(spec, {"T"});
  conduction(b);
  TPhiInfo& p = b.var(1);
  p.LConv = true;
  p.FVESheme = FVES_UPWIND;
  b.c.loop.iSweep = 7;
  for (i32 iz = 1; iz <= 5; ++iz)
    for (i32 iy = 1; iy <= 5; ++iy)
      for (i32 ix = 1; ix <= 5; ++ix) b.phi(1, ix, iy, iz) = ix + 10.0 * iy + 100.0 * iz;
  for (double& f : b.c.stkWork.dir[0].MFlow.span()) f = 0.5;
  cf::SpeItems<std::int32_t>& info = b.c.cas.SpeDat.i;
  info.names = {"INFO.IX", "INFO.IY", "INFO.IZ"};
  info.values = {3, 3, 3};
  kvtest::TempDir dir;
  const std::string file = dir.root() + "case.lst";
  acOpenUnitChecked(b.c, kLuListing, file);
  stkPrepareFVE(b.c);
  acCloseAllUnits(b.c.units);
  std::vector<std::string> want;
  for (const auto& blk :
       {traceBlock("WW", "W", true,
                   {"  0.50000    ", "   2.5000    ", "   0.0000    ", "   0.0000    ",
                    "   3.0000    ", "   3.0000    ", "   332.00    ", "   333.00    ",
                    "  -3.0000    ", "  -3.0000    ", "   3.0000    "}),
        traceBlock("EE", "E", true,
                   {"  0.50000    ", "   2.5000    ", "   3.0000    ", "  -3.0000    ",
                    "   2.5000    ", "   2.5000    ", "   334.00    ", "   333.00    ",
                    "   2.5000    ", " -0.50000    ", "   5.5000    "}),
        traceBlock("SS", "S", false,
                   {"   0.0000    ", "   2.5000    ", "   5.5000    ", " -0.50000    ",
                    "   2.5000    ", "   2.5000    ", "   323.00    ", "   333.00    ",
                    "  -25.000    ", "  -25.500    ", "   8.0000    "}),
        traceBlock("NN", "N", false,
                   {"   0.0000    ", "   2.5000    ", "   8.0000    ", "  -25.500    ",
                    "   2.5000    ", "   2.5000    ", "   343.00    ", "   333.00    ",
                    "   25.000    ", " -0.50000    ", "   10.500    "}),
        traceBlock("LL", "L", false,
                   {"   0.0000    ", "   2.5000    ", "   10.500    ", " -0.50000    ",
                    "   2.5000    ", "   2.5000    ", "   233.00    ", "   333.00    ",
                    "  -250.00    ", "  -250.50    ", "   13.000    "}),
        traceBlock("HH", "H", false,
                   {"   0.0000    ", "   2.5000    ", "   13.000    ", "  -250.50    ",
                    "   2.5000    ", "   2.5000    ", "   433.00    ", "   333.00    ",
                    "   250.00    ", " -0.50000    ", "   15.500    "})})
    want.insert(want.end(), blk.begin(), blk.end());
  EXPECT_EQ(hctest::readlines(file), want);
  // The row of the CV ends as the last block shows it.
  EXPECT_DOUBLE_EQ(b.c.les.Rp(3, 3, 3), -0.5);
}

// ---- end steps --------------------------------------------------------------------------------

// A 3 x 2 block with a structure CV at (3, 3) and a flow scalar T: the structure CV leaves the
// flow pass with AP 1e40 and RP 0; with MinValue 0 a CV whose value is exactly 0 stays out of
// the residual sum.
TEST(StkCalcCoefRes, OutsideFixedAndLimits) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.solid = {{3, 3, 1}, {3, 3, 1}};
  AsmBox b(spec, {"T"});
  TPhiInfo& p = b.var(1);
  p.Phase = 4;
  p.MinValue = 0.0;
  p.Relax = 0.5f;
  b.arm(1);
  for (double& v : b.c.stkWork.G.Rp.span()) v = 1.0;
  for (double& v : b.c.stkWork.G.Ap.span()) v = 4.0;
  b.c.les.Rp(3, 3, 1) = 7.0;
  b.c.les.Rp(2, 2, 1) = -3.0;
  b.phi(1, 2, 2) = 0.0;  // exactly 0: out of the sum, in the signed sum and the maximum
  for (i32 iy = 2; iy <= 3; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix)
      if (ix != 2 || iy != 2) b.phi(1, ix, iy) = -0.5 * ix;
  stkCalcCoefRes(b.c);
  EXPECT_EQ(b.c.les.Ap(3, 3, 1), 1e40);
  EXPECT_EQ(b.c.les.Rp(3, 3, 1), 0.0);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(2, 2, 1), 8.0);
  EXPECT_DOUBLE_EQ(b.c.res.CurTotRes, 4.0);
  EXPECT_DOUBLE_EQ(b.c.res.CurSumRes, 4.0 - 3.0);
  EXPECT_DOUBLE_EQ(b.c.res.CurMaxRes, 3.0);
  EXPECT_DOUBLE_EQ(b.c.res.CurRefMaxCor, 2.0);
  EXPECT_EQ(b.c.res.ResMaxCell, stkLinearIndex(b.c.stk, 2, 2, 1));
}

// Relax −0.5 on a fixed CV and a free one of PhaseMode 0 (Phase 1): 2·V added to both (CVs of
// 2^60 so that the sum shows beside the fixed diagonal); the fixed one counts nowhere.
TEST(StkCalcCoefRes, FalseTimeStepRelaxesFixedCVs) {
  MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.width = {1048576.0f, 1048576.0f, 1048576.0f};
  spec.solid = {{3, 3, 1}, {3, 3, 1}};
  AsmBox b(spec, {"T"});
  TPhiInfo& p = b.var(1);
  p.Phase = 1;
  p.Relax = -0.5f;
  b.arm(1);
  const double V = std::ldexp(1.0, 60);
  for (double& v : b.c.stkWork.G.Ap.span()) v = 4.0;
  for (double& v : b.c.stkWork.G.Rp.span()) v = 1.0;
  b.c.les.Ap(2, 2, 1) = 1e20;
  b.c.les.Rp(2, 2, 1) = 100.0;
  stkCalcCoefRes(b.c);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(2, 2, 1), 1e20 + 2.0 * V);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(3, 2, 1), 4.0 + 2.0 * V);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(3, 3, 1), 4.0 + 2.0 * V);  // structure CVs are in a PhaseMode 0 pass
  EXPECT_DOUBLE_EQ(b.c.res.CurMaxRes, 1.0);
  EXPECT_DOUBLE_EQ(b.c.res.CurTotRes, 5.0);
}

// The temperatures' end steps: TG in a structure CV with TS solved is tied to TS; a free flow
// CV of TG with Relax −0.5 gets 2·cp·ρ·V·porosity; TS in a flow CV with TG solved is tied to TG
// and its free CVs get 2·ρ·cp·V·(1 − porosity); a TG CV fixed already keeps its AP.
TEST(StkCoefResTemp, TiesAndFalseTimeSteps) {
  MgStructSpec spec;
  spec.calc = {3, 1, 1};
  spec.solid = {{4, 1, 1}, {4, 1, 1}};
  AsmBox b(spec, {"TG", "TS"});
  b.c.cas.PhiIdx.ITG = 1;
  b.c.cas.PhiIdx.ITS = 2;
  b.var(1).Phase = 1;
  b.var(2).Phase = 1;
  b.var(1).Relax = -0.5f;
  b.var(2).Relax = -0.5f;
  b.property("Dens", 8.0f, false);
  b.property("CP", 3.0f, false);
  AcStkModelArrays& m = b.c.marr.s;
  std::fill(m.CpG.span().begin(), m.CpG.span().end(), 5.0f);
  std::fill(m.RhoG.span().begin(), m.RhoG.span().end(), 2.0f);
  std::fill(m.Porous.span().begin(), m.Porous.span().end(), 0.75f);
  for (i32 ix = 2; ix <= 4; ++ix) {
    b.phi(1, ix, 1) = 10.0 + ix;
    b.phi(2, ix, 1) = 20.0 + ix;
  }
  b.arm(1);
  b.c.les.Ap(2, 1, 1) = 1e30;
  b.c.les.Ap(3, 1, 1) = 1.0;
  stkCalcCoefRes(b.c);
  EXPECT_EQ(b.c.les.Ap(4, 1, 1), 1e40);
  EXPECT_EQ(b.c.les.Rp(4, 1, 1), (24.0 - 14.0) * 1e40);
  EXPECT_EQ(b.c.les.Ap(2, 1, 1), 1e30);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(3, 1, 1), 1.0 + 2.0 * 5.0 * 2.0 * 1.0 * 0.75);
  EXPECT_DOUBLE_EQ(b.c.res.CurRefMaxCor, 13.0);

  b.arm(2);
  for (double& v : b.c.stkWork.G.Ap.span()) v = 1.0;
  stkCalcCoefRes(b.c);
  EXPECT_EQ(b.c.les.Ap(3, 1, 1), 1e40);
  EXPECT_EQ(b.c.les.Rp(3, 1, 1), (13.0 - 23.0) * 1e40);
  EXPECT_DOUBLE_EQ(b.c.les.Ap(4, 1, 1), 1.0 + 2.0 * 8.0 * 3.0 * 1.0 * 0.25);
}

// A NaN residual stops the run naming the variable, the sweep and the CV.
TEST(StkCalcCoefRes, NaNResidualStops) {
  MgStructSpec spec;
  spec.calc = {5, 3, 2};
  AsmBox b(spec, {"T0", "T1"});
  b.var(2).Phase = 4;
  b.arm(2);
  b.c.loop.iSweep = 12;
  b.c.les.Rp(5, 3, 2) = std::nan("");
  const hctest::Ended e = hctest::run([&] { stkCalcCoefRes(b.c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", " RP NAN detected! PHI=T1", "iSWEEP= 12",
                                                 "ix,iy,iz= 5 3 2"}));
}

// With IsStrongZeroPF, a free pressure level and an unsteady run the reference CV of PF leaves
// the assembly with AP 1e20 (single precision widened) and RP 0; a scalar's is not pinned.
TEST(StkPrepareFVE, StrongZeroPinsOnlyThePressure) {
  MgStructSpec spec;
  spec.calc = {3, 3, 1};
  AsmBox b(spec, {"PF", "T"});
  b.c.cas.PhiIdx.IPF = 1;
  b.var(1).Phase = 4;
  b.var(2).Phase = 4;
  b.var(2).LConv = false;
  b.var(2).NamDiffX = "Cond";
  b.var(2).TypeDiff = 3;
  b.property("Cond", 1.0f);
  b.c.cas.Main.isSteady = false;
  b.c.tgrid.dTime = 1.0;
  b.c.cas.SpeDat.l.names.emplace_back("IsStrongZeroPF");
  b.c.cas.SpeDat.l.values.push_back(true);
  cf::KidSolver& k = b.c.solver.Set;
  k.IxpfZERO = 3;
  k.IypfZERO = 2;
  k.IzpfZERO = 1;
  // The pressure's own steps recorded in place of run.
  struct Press final : StkAsmSteps {
    std::vector<std::string> calls;
    void stkPreparePressFVE(HcContext&) override { calls.push_back("press"); }
    void stkPressCoefRes(HcContext&) override { calls.push_back("pressres"); }
  } press;
  b.c.stkAsm.steps = &press;
  b.current(1);
  stkPrepareFVE(b.c);
  EXPECT_EQ(press.calls, (std::vector<std::string>{"press", "pressres"}));
  EXPECT_EQ(b.c.les.Ap(3, 2, 1), 1.0000000200408773e20);
  EXPECT_EQ(b.c.les.Rp(3, 2, 1), 0.0);
  b.current(2);
  stkPrepareFVE(b.c);
  EXPECT_LT(b.c.les.Ap(3, 2, 1), 1e3);
  EXPECT_GT(b.c.les.Ap(3, 2, 1), 1.0);
  // No free level: nothing pinned.
  b.c.loop.sweep.IsPLevelFree = false;
  b.current(1);
  stkPrepareFVE(b.c);
  EXPECT_EQ(b.c.les.Ap(3, 2, 1), 0.0);
}

// ---- cyclic axes and the per-face copies ----------------------------------------------------

// Cyclic X with NX 6: the wrap face couples CVs 2 and 5 only, its conductance stands at faces 2
// and 6, and the boundary CVs 1 and 6 get no coefficients.
TEST(StkPrepareFVE, CyclicWrapFaceCouplesTheLastAndFirstCVs) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  spec.cyclic = {true, false, false};
  AsmBox b(spec, {"T"});
  conduction(b);
  ASSERT_EQ(b.c.stk.g.NX, 6);
  for (i32 ix = 2; ix <= 5; ++ix) b.phi(1, ix, 1) = 10.0 * ix;
  stkPrepareFVE(b.c);
  const StkLES& L = b.c.les;
  const double D = 2.5;  // conductivity over the distance 1 of the centres
  EXPECT_DOUBLE_EQ(L.Aw(2, 1, 1), D);
  EXPECT_DOUBLE_EQ(L.Ae(5, 1, 1), D);
  EXPECT_DOUBLE_EQ(b.c.stkWork.Dwork1(2, 1, 1), D);
  EXPECT_DOUBLE_EQ(b.c.stkWork.Dwork1(6, 1, 1), D);
  for (i32 ix : {1, 6}) {
    EXPECT_EQ(L.Aw(ix, 1, 1), 0.0) << ix;
    EXPECT_EQ(L.Ae(ix, 1, 1), 0.0) << ix;
    EXPECT_EQ(L.Ap(ix, 1, 1), 0.0) << ix;
  }
  // RP(2) holds the flux from CV 5 across the wrap face and from CV 3.
  EXPECT_DOUBLE_EQ(L.Rp(2, 1, 1), D * (50.0 - 20.0) + D * (30.0 - 20.0));
}

// The mass-flux copy into DConv: code 0 stores 0, code 1 the face's flux, code 2 the fluxes of
// faces 2 and NX.
TEST(StkCopyMFlowFace, CodesOfTheFace) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  spec.cyclic = {true, false, false};
  AsmBox b(spec, {"T"});
  b.current(1);
  cf::Array3<double>& M = b.c.stkWork.dir[0].MFlow;
  cf::Array3<double>& D = b.c.stkWork.Dwork2;
  for (i32 ix = 1; ix <= 6; ++ix) {
    M(ix, 1, 1) = 1.5f * ix;
    D(ix, 1, 1) = -1.0;
  }
  const auto copy = [&](i32 ix, int status) {
    stkCopyMFlowFaceX(b.c, stkCvPos(b.c.stk, ix, 1, 1), static_cast<FaceKind>(status));
  };
  copy(3, 1);
  copy(4, 0);
  copy(2, 2);
  EXPECT_EQ(D(3, 1, 1), 4.5);
  EXPECT_EQ(D(4, 1, 1), 0.0);
  EXPECT_EQ(D(2, 1, 1), 3.0);
  EXPECT_EQ(D(6, 1, 1), 9.0);
  EXPECT_EQ(D(5, 1, 1), -1.0);
}

}  // namespace
