// The heat equations on minigrid blocks: the diffusion coefficients of HG, TG and TS, the face
// conductances of TS with contact resistance (plain, cylindrical, cyclic), the heat-capacity
// fluxes of TG with the effective specific heat, the face coefficients of TG with species, the
// energy sources and the time terms, each against hand-computed tables; then steady conduction
// through two materials with a contact resistance, and the second-order time accuracy of the
// three-level structure time term, and convected TG against the upwind recurrence, each
// assembled by stkPrepareFVE and solved by KIVA.
#include "core/equation/stkHeat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/case/acVariant.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkGFUN.h"
#include "core/testing/stkasmbox.h"

namespace {

using namespace hc;
using asmtest::AsmBox;
using i32 = std::int32_t;

void fill(cf::Array3<float>& a, float v) {
  std::fill(a.span().begin(), a.span().end(), v);
}
void make(AsmBox& b, cf::Array3<float>& a, float v) {
  a = cf::Array3<float>(b.c.les.IDF, b.c.les.IDL, v);
}
void make(AsmBox& b, cf::Array3<double>& a, double v) {
  a = cf::Array3<double>(b.c.les.IDF, b.c.les.IDL, v);
}

// Variable iphi current with its phase's views, mask and range, as stkPrepareFVE sets them.
void arm(AsmBox& b, i32 iphi) {
  b.current(iphi);
  const StkPhaseOf ph = stkPhaseOf(b.var(iphi).Phase);
  b.c.cur.PhaseMask = ph.mask;
  b.c.stkAsm.PhaseMode = ph.mode;
  b.c.stkAsm.Scheme = b.var(iphi).FVESheme;
  stkSetPhaseArrays(b.c.stk, b.c.stkWork, b.c.les, ph.selector);
  stkLESSetSolveRange(b.c.les, b.c.split, b.var(iphi).Ppoint);
}

// Species C1..Cn at PHI numbers first..first+n-1 with the tables of their properties.
void species(AsmBox& b, i32 first, i32 n) {
  AcModel& m = b.c.model;
  m.ConcCount = n;
  m.IsConc = true;
  for (i32 k = 0; k < n; ++k) m.ConcPhi[static_cast<std::size_t>(k)] = first + k;
  AcStkModelArrays& a = b.c.marr.s;
  b.table(a.CoCP, n);
  b.table(a.CoHH, n);
  b.table(a.CoHHold, n);
  for (StkDirArrays& d : b.c.stkWork.dir) b.table(d.CoFlux, n);
}

float& col(StkTable4R4& t, i32 k, i32 ix, i32 iy, i32 iz = 1) {
  return t.view().column(k)(ix, iy, iz);
}

// Flow material 1 with the enthalpy of slots 1..8 as given.
void enthalpyRows(AsmBox& b, std::array<i32, 8> rows) {
  b.c.cas.HgId.e = {rows};
}

// ---- diffusion coefficients -----------------------------------------------------------------

// Laminar HG: Γ = λ/cp and the work array untouched; TG: Γ = λ in flow CVs and 0 in the
// structure CV whatever it held; turbulent TG with two species: Γ = λ + ρ·νt·Σcp_i·Y_i/σ with
// the mixture cp in the work array; turbulent HG only with its LTurb on.
TEST(StkCalcGamTemp, LaminarTurbulentAndStructure) {
  MgStructSpec spec;
  spec.calc = {3, 1, 1};
  spec.solid = {{4, 1, 1}, {4, 1, 1}};
  AsmBox b(spec, {"TG", "HG", "C1", "C2"});
  AcPhiIndex& x = b.c.cas.PhiIdx;
  x.ITG = 1;
  x.IHG = 2;
  AcStkModelArrays& m = b.c.marr.s;
  make(b, m.LamdaG, 0.6f);
  make(b, m.stWork3D, 7.0f);
  fill(m.CpG, 1200.0f);
  fill(m.RhoG, 2.0f);
  fill(m.NuTur, 0.01f);
  cf::Array3<float>& G = b.c.stkWork.GamG;
  fill(G, 9.0f);

  b.current(2);
  stkCalcGamHG(b.c);
  for (i32 ix = 2; ix <= 4; ++ix) {
    EXPECT_EQ(G(ix, 1, 1), 0.6f / 1200.0f) << ix;
    EXPECT_EQ(m.stWork3D(ix, 1, 1), 7.0f) << ix;
  }
  EXPECT_EQ(G(1, 1, 1), 9.0f);  // a boundary CV keeps its value

  b.current(1);
  stkCalcGamTG(b.c);
  EXPECT_EQ(G(2, 1, 1), 0.6f);
  EXPECT_EQ(G(3, 1, 1), 0.6f);
  EXPECT_EQ(G(4, 1, 1), 0.0f);

  // Turbulent, with species.
  b.c.turb.TurbModel = 1;
  acInitVariant(b.c.cas.SigmaTur(1), 0.9f);
  species(b, 3, 2);
  for (i32 ix = 2; ix <= 4; ++ix) {
    col(m.CoCP, 1, ix, 1) = 1000.0f;
    col(m.CoCP, 2, ix, 1) = 2000.0f;
    b.phi(3, ix, 1) = 0.25;
    b.phi(4, ix, 1) = 0.75;
  }
  stkCalcGamTG(b.c);
  const float cp = 1000.0f * 0.25f + 2000.0f * 0.75f;
  EXPECT_FLOAT_EQ(G(3, 1, 1), 0.6f + 2.0f * 0.01f / 0.9f * cp);
  EXPECT_EQ(m.stWork3D(3, 1, 1), cp);
  EXPECT_EQ(m.stWork3D(4, 1, 1), 0.0f);
  EXPECT_EQ(G(4, 1, 1), 0.0f);
  // LTurb of TG off: laminar again.
  b.var(1).LTurb = false;
  stkCalcGamTG(b.c);
  EXPECT_EQ(G(3, 1, 1), 0.6f);

  // Structured HG: the turbulent part only with LTurb of HG.
  b.current(2);
  b.var(2).LTurb = false;
  fill(m.stWork3D, 7.0f);
  stkCalcGamHG(b.c);
  EXPECT_EQ(G(3, 1, 1), 0.6f / 1200.0f);
  EXPECT_EQ(m.stWork3D(3, 1, 1), 7.0f);
  b.var(2).LTurb = true;
  stkCalcGamHG(b.c);
  EXPECT_FLOAT_EQ(G(3, 1, 1), 0.6f / 1200.0f + 2.0f * 0.01f / 1.0f);
  EXPECT_EQ(m.stWork3D(3, 1, 1), 1200.0f);
}

// The unstructured HG takes the turbulent part whatever LTurb of HG says.
TEST(UskCalcGamHG, TurbulentPartWithoutLTurb) {
  HcContext c;
  hctest::setup(c);
  c.cas.PhiINFO.e.assign(1, {});
  c.cas.PhiINFO(1).LTurb = false;
  c.cas.SigmaTur.e.assign(1, {});
  acInitVariant(c.cas.SigmaTur(1), 0.5f);
  c.cas.PhiIdx.IHG = 1;
  c.uskr.IpCVF = 1;
  c.uskr.IpCVL = 2;
  const auto table = [](cf::Array<float, 2>& a, float v) {
    a = cf::Array<float, 2>({1, 1}, {2, 1}, v);
  };
  AcUskModelArrays& m = c.marr.u;
  table(m.LamdaG, 0.5f);
  table(m.CpG, 1000.0f);
  table(m.RhoG, 4.0f);
  table(m.NuTur, 0.25f);
  table(m.clWork3D, 0.0f);
  cf::Array<float, 2> G;
  table(G, 0.0f);
  uskCalcGamHG(c, G);
  EXPECT_EQ(G(2, 1), 0.5f / 1000.0f);
  EXPECT_EQ(m.clWork3D(2, 1), 0.0f);
  c.turb.TurbModel = 2;
  uskCalcGamHG(c, G);
  EXPECT_FLOAT_EQ(G(2, 1), 0.5f / 1000.0f + 4.0f * 0.25f / 0.5f);
  EXPECT_EQ(m.clWork3D(1, 1), 1000.0f);
}

// The per-CV rules of the flow scalars.
TEST(StkGamRules, SchmidtDiffusivityAndTurbulentAddition) {
  MgStructSpec spec;
  spec.calc = {1, 1, 1};
  AsmBox b(spec, {"C"});
  AcStkModelArrays& m = b.c.marr.s;
  fill(m.RhoG, 2.0f);
  fill(m.NuG, 3.0f);
  fill(m.DDifG, 0.5f);
  fill(m.NuTur, 4.0f);
  fill(b.c.stkWork.GamG, 1.5f);
  acInitVariant(b.c.cas.SigmaTur(1), 0.8f);
  b.current(1);
  const CvPos q{1, 1, 1, b.c.stk.held(1, 1, 1)};
  EXPECT_EQ(stkGamSchmidtCV(b.c, q), 2.0f * 3.0f / 0.5f);
  EXPECT_EQ(stkGamDiffusivityCV(b.c, q), 1.0f);
  EXPECT_FLOAT_EQ(stkGamTurbAddCV(b.c, q), 2.0f * 4.0f / 0.8f + 1.5f);
}

// ---- conduction conductance of TS faces --------------------------------------------------------

// A solid line of CVs 2..4 and a flow CV 5, widths 1 and unit areas: the face between CVs 3
// and 4 joins 2Γ/h in series, with the contact resistance when the case has them; faces to
// the boundary and to the flow CV conduct nothing.
TEST(StkFaceCond, SeriesConductanceWithContactResistance) {
  struct Row {
    float gL, gU, R;
    bool contRes;
    float K;
  };
  const Row rows[] = {
      {2.0f, 4.0f, 0.0f, false, 4.0f * 8.0f / (4.0f + 8.0f)},
      {2.0f, 4.0f, 0.0f, true, 1.0f / (1.0f / 8.0f + 1.0f / 4.0f)},  // no resistance: plain
      {2.0f, 4.0f, 0.25f, true, 1.0f / (1.0f / 8.0f + 1.0f / 4.0f + 0.25f)},
      {2.0f, 4.0f, 0.25f, false, 4.0f * 8.0f / (4.0f + 8.0f)},  // resistances not in use
      {0.0f, 4.0f, 0.25f, true, 0.0f},
      {2.0f, 2.0f, 1.0f, true, 1.0f / (0.25f + 0.25f + 1.0f)},
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {4, 1, 1};
    spec.solid = {{2, 1, 1}, {4, 1, 1}};
    AsmBox b(spec, {"TS"});
    b.c.cas.PhiIdx.ITS = 1;
    b.var(1).Phase = 5;
    fill(b.c.marr.s.Porous, 0.0f);
    StkDirArrays& d = b.c.stkWork.dir[0];
    fill(d.GamS, 1.0f);
    d.GamS(3, 1, 1) = r.gL;
    d.GamS(4, 1, 1) = r.gU;
    make(b, d.ContRes, 0.0f);
    d.ContRes(4, 1, 1) = r.R;
    b.c.fields.IsContRes = r.contRes;
    arm(b, 1);
    make(b, b.c.stkWork.Dwork1, 9.0);
    stkFaceTermsTS(b.c, Axis::X);
    const cf::Array3<double>& D = b.c.stkWork.Dwork1;
    EXPECT_FLOAT_EQ(static_cast<float>(D(4, 1, 1)), r.K) << r.gL << " " << r.R;
    EXPECT_FLOAT_EQ(static_cast<float>(D(3, 1, 1)),
                    r.gL == 0.0f ? 0.0f : 1.0f / (0.5f + 1.0f / (2.0f * r.gL)));
    EXPECT_EQ(D(2, 1, 1), 0.0);  // boundary CV 1 to CV 2
    EXPECT_EQ(D(5, 1, 1), 0.0);  // solid CV 4 to flow CV 5
  }
}

// The solid share of a face: porosity 0.5 on both sides halves the conductance.
TEST(StkFaceCond, SolidShareOfTheFace) {
  MgStructSpec spec;
  spec.calc = {2, 1, 1};
  spec.solid = {{2, 1, 1}, {3, 1, 1}};
  AsmBox b(spec, {"TS"});
  b.c.cas.PhiIdx.ITS = 1;
  b.var(1).Phase = 5;
  fill(b.c.marr.s.Porous, 0.5f);
  fill(b.c.stkWork.dir[0].GamS, 3.0f);
  arm(b, 1);
  stkFaceTermsTS(b.c, Axis::X);
  EXPECT_FLOAT_EQ(static_cast<float>(b.c.stkWork.Dwork1(3, 1, 1)), 0.5f * 3.0f);
}

// Cylindrical, angle widths 0.5 rad: the Y conductance at radius r is the angle-width value
// 2 divided by r; cyclic Z: the wrap conductance stands at iz 2 and NZ and equals an inner
// face's.
TEST(StkFaceCond, CylindricalAngleAndCyclicWrap) {
  {
    MgStructSpec spec;
    spec.TypeMesh = 2;
    spec.calc = {2, 3, 1};
    spec.origin = {1.5f, 0.0f, 0.0f};
    spec.width = {1.0f, 0.5f, 1.0f};
    spec.solid = {{2, 2, 1}, {3, 4, 1}};
    AsmBox b(spec, {"TS"});
    b.c.cas.PhiIdx.ITS = 1;
    b.var(1).Phase = 5;
    fill(b.c.marr.s.Porous, 0.0f);
    fill(b.c.stkWork.dir[1].GamS, 1.0f);
    arm(b, 1);
    stkFaceTermsTS(b.c, Axis::Y);
    const StkGridState& s = b.c.stk;
    for (i32 ix : {2, 3}) {
      const float r = s.g.x(ix);
      const float area = std::abs(s.areas(ix, 3, 1));
      EXPECT_FLOAT_EQ(static_cast<float>(b.c.stkWork.Dwork1(ix, 3, 1)), area * 2.0f / r) << ix;
    }
  }
  {
    MgStructSpec spec;
    spec.calc = {1, 1, 4};
    spec.cyclic = {false, false, true};
    spec.solid = {{1, 1, 1}, {1, 1, 6}};
    AsmBox b(spec, {"TS"});
    b.c.cas.PhiIdx.ITS = 1;
    b.var(1).Phase = 5;
    fill(b.c.marr.s.Porous, 0.0f);
    fill(b.c.stkWork.dir[2].GamS, 2.0f);
    arm(b, 1);
    stkFaceTermsTS(b.c, Axis::Z);
    const cf::Array3<double>& D = b.c.stkWork.Dwork1;
    ASSERT_EQ(b.c.stk.g.NZ, 6);
    EXPECT_DOUBLE_EQ(D(1, 1, 4), 2.0);
    EXPECT_DOUBLE_EQ(D(1, 1, 2), 2.0);
    EXPECT_DOUBLE_EQ(D(1, 1, 6), 2.0);
  }
}

// ---- heat-capacity fluxes of TG --------------------------------------------------------------

// Dwork2 of the face between CVs 3 and 4 (mass flux 0.5): the secant cp from the enthalpies
// only with varying specific heats, an enthalpy of the material and |ΔT| ≥ DELTMIN (1).
TEST(StkFaceHeatCapFlux, EffectiveSpecificHeat) {
  struct Row {
    bool constCP;
    i32 hgRow;
    double TL, TU;
    float cp;
  };
  const Row rows[] = {
      {false, 1, 300.0, 310.0, (312000.0f - 300000.0f) / 10.0f},
      {false, 1, 310.0, 300.0, (312000.0f - 300000.0f) / -10.0f},
      {true, 1, 300.0, 310.0, 1000.0f},
      {false, 0, 300.0, 310.0, 1000.0f},
      {false, 1, 300.0, 300.5, 1000.0f},
      {false, 1, 300.0, 301.0, 12000.0f},  // |ΔT| equal to DELTMIN: the secant
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {4, 1, 1};
    AsmBox b(spec, {"TG"});
    b.c.cas.PhiIdx.ITG = 1;
    b.c.cas.DELTMIN = 1.0;
    b.c.loop.IsFlowPropDone.IsConstCP = r.constCP;
    enthalpyRows(b, {r.hgRow, 0, 0, 0, 0, 0, 0, 0});
    AcStkModelArrays& m = b.c.marr.s;
    fill(m.CpG, 1000.0f);
    make(b, m.HHG, 0.0f);
    m.HHG(3, 1, 1) = 300000.0f;
    m.HHG(4, 1, 1) = 312000.0f;
    b.phi(1, 3, 1) = r.TL;
    b.phi(1, 4, 1) = r.TU;
    b.c.stkWork.dir[0].MFlow(4, 1, 1) = 0.5f;
    arm(b, 1);
    make(b, b.c.stkWork.Dwork2, 9.0);
    stkFaceTermsTG(b.c, Axis::X);
    EXPECT_FLOAT_EQ(static_cast<float>(b.c.stkWork.Dwork2(4, 1, 1)), 0.5f * r.cp)
        << r.constCP << " " << r.hgRow << " " << r.TU;
    EXPECT_EQ(b.c.stkWork.Dwork2(2, 1, 1), 0.0);  // the boundary face
  }
}

// The wrap face of a cyclic X axis: the flux at face 2 times cp of CV 2 against CV NX − 1,
// stored at 2 and NX.
TEST(StkFaceHeatCapFlux, CyclicWrapStoredTwice) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  spec.cyclic = {true, false, false};
  AsmBox b(spec, {"TG"});
  b.c.cas.PhiIdx.ITG = 1;
  b.c.cas.DELTMIN = 1.0;
  enthalpyRows(b, {1, 0, 0, 0, 0, 0, 0, 0});
  AcStkModelArrays& m = b.c.marr.s;
  make(b, m.HHG, 0.0f);
  m.HHG(2, 1, 1) = 5000.0f;
  m.HHG(5, 1, 1) = 1000.0f;
  b.phi(1, 2, 1) = 4.0;
  b.phi(1, 5, 1) = 2.0;
  b.c.stkWork.dir[0].MFlow(2, 1, 1) = -2.0f;
  arm(b, 1);
  stkFaceTermsTG(b.c, Axis::X);
  const cf::Array3<double>& D = b.c.stkWork.Dwork2;
  EXPECT_DOUBLE_EQ(D(2, 1, 1), -2.0 * 2000.0);
  EXPECT_DOUBLE_EQ(D(6, 1, 1), -2.0 * 2000.0);
}

// ---- face coefficients of TG with species -----------------------------------------------------

// The face between CVs 2 (TG 300) and 3 (TG 310) with D = 50 and species fluxes 0.4 and −0.1:
// Fh, Fp, Fm from the tabulated or secant cp; the diffusion factor of the scheme; the
// neighbour coefficients with IsUPCoefFVE on and off; without diffusion along X no D at all
// (Dwork1 left over from another axis is not read).
TEST(StkFaceTGCoef, SpeciesFluxesSchemesAndUpwindCoefficients) {
  struct Row {
    i32 scheme;
    bool up, secant, withSpecies;
    bool dif = true;
  };
  const Row rows[] = {
      {1, true, false, true},        {1, false, false, true}, {2, true, false, true},
      {2, false, false, true},       {1, true, true, true},   {2, false, false, false},
      {2, true, false, true, false},  // no diffusion along X: Dwork1 is not read
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {2, 1, 1};
    AsmBox b(spec, {"TG", "C1", "C2"});
    b.c.cas.PhiIdx.ITG = 1;
    b.c.cas.DELTMIN = 1.0;
    b.var(1).FVESheme = r.scheme;
    b.var(1).LDifX = r.dif;
    b.c.fields.IsUPCoefFVE = r.up;
    enthalpyRows(b, {r.secant ? 1 : 0, 0, 0, 0, 0, 0, 0, 0});
    AcStkModelArrays& m = b.c.marr.s;
    double cp1 = 1000.0, cp2 = 2000.0;
    if (r.withSpecies) {
      species(b, 2, 2);
      col(b.c.stkWork.dir[0].CoFlux, 1, 3, 1) = 0.4f;
      col(b.c.stkWork.dir[0].CoFlux, 2, 3, 1) = -0.1f;
      col(m.CoCP, 1, 3, 1) = 1000.0f;
      col(m.CoCP, 2, 3, 1) = 2000.0f;
      col(m.CoHH, 1, 2, 1) = 10000.0f;
      col(m.CoHH, 1, 3, 1) = 25000.0f;
      if (r.secant) cp1 = (25000.0 - 10000.0) / 10.0;
    }
    b.phi(1, 2, 1) = 300.0;
    b.phi(1, 3, 1) = 310.0;
    arm(b, 1);
    b.c.stkWork.Dwork1(3, 1, 1) = 50.0;
    b.c.res.CurRefTotRes = 0.0;
    stkFaceTGCoefX(b.c, CvPos{3, 1, 1, b.c.stk.held(3, 1, 1)}, FaceKind::Interior);

    const double Fh = r.withSpecies ? 0.4 * cp1 - 0.1 * cp2 : 0.0;
    const double Fp = r.withSpecies ? 0.4 * cp1 : 0.0;
    const double Fm = r.withSpecies ? 0.1 * cp2 : 0.0;
    const double D = r.dif ? 50.0 : 0.0;
    double a = 1.0;
    if (r.scheme == 2 && r.dif) a = std::pow(std::max(0.0, 1.0 - std::abs(Fh) / D / 10.0), 5);
    const double JU = a * D + Fp, JL = a * D + Fm;
    const StkLES& L = b.c.les;
    const double tol = 1e-4;
    EXPECT_NEAR(L.Aw(3, 1, 1), r.up ? D + Fp : JU, tol) << r.scheme << r.up << r.secant;
    EXPECT_NEAR(L.Ae(2, 1, 1), r.up ? D + Fm : JL, tol) << r.scheme << r.up << r.secant;
    EXPECT_NEAR(L.Ap(3, 1, 1), D + Fp, tol);
    EXPECT_NEAR(L.Ap(2, 1, 1), D + Fm, tol);
    EXPECT_NEAR(L.Rp(3, 1, 1), -10.0 * JU, 1e-3);
    EXPECT_NEAR(L.Rp(2, 1, 1), 10.0 * JL, 1e-3);
    EXPECT_NEAR(b.c.res.CurRefTotRes, 10.0 * (JU + JL), 1e-3);
  }
}

// The weighted boundary-value sum of a patch CV.
TEST(StkSumBoundValue, WeightsAndValues) {
  MgStructSpec spec;
  spec.calc = {1, 1, 1};
  AsmBox b(spec, {"TG"});
  b.c.cas.VBound.e.resize(2);
  acInitVariant(b.c.cas.VBound(1).Value, 20.0f);
  acInitVariant(b.c.cas.VBound(2).Value, 50.0f);
  StkBoundSum sum;
  const CvPos at = stkCvPos(b.c.stk, 2, 2, 2);
  stkSumBoundValue(b.c, at, 1, 0.5f, sum);
  stkSumBoundValue(b.c, at, 2, 1.5f, sum);
  EXPECT_DOUBLE_EQ(sum.Weight, 2.0);
  EXPECT_DOUBLE_EQ(sum.Sum, 0.5 * 20.0 + 1.5 * 50.0);
}

// ---- energy sources --------------------------------------------------------------------------

// A line of CVs 2..4 (NX 5) with PF 0, 10, 7, 3, 0 and UGX 2, 2, 2, −1 at faces 2..5: steady
// pressure work enters only through inflow faces; unsteady adds V·porosity·ΔPF/Δt.
TEST(StkEnergySources, PressureWorkThroughInflowFaces) {
  for (const bool unsteady : {false, true}) {
    MgStructSpec spec;
    spec.calc = {3, 1, 1};
    AsmBox b(spec, {"TG", "PF", "UGX"});
    AcPhiIndex& x = b.c.cas.PhiIdx;
    x.ITG = 1;
    x.IPF = 2;
    x.IUGX = 3;
    b.c.cas.Src.IsSrcTG_PF = true;
    b.c.cas.Main.isSteady = !unsteady;
    b.c.tgrid.dTime = 0.5;
    const double p[6] = {0, 0, 10, 7, 3, 0};
    const double u[6] = {0, 0, 2, 2, 2, -1};
    for (i32 ix = 1; ix <= 5; ++ix) {
      b.phi(2, ix, 1) = p[ix];
      b.old(2, ix, 1) = p[ix] - 1.0;
      b.phi(3, ix, 1) = u[ix];
    }
    b.phi(3, 3, 1) = std::numeric_limits<double>::quiet_NaN();  // counts as 0 at face 3
    arm(b, 1);
    b.c.res.CurRefTotRes = 0.0;
    stkEnergySources(b.c);
    const double t = unsteady ? 1.0 / 0.5 : 0.0;
    const double S2 = 2.0 * (10.0 - 0.0) + t;  // low face inflow; face 3 NaN
    const double S3 = 0.0 + t;                 // face 3 NaN, face 4 outflow
    const double S4 = 2.0 * (3.0 - 7.0) + 1.0 * (3.0 - 0.0) + t;
    EXPECT_DOUBLE_EQ(b.c.les.Rp(2, 1, 1), S2) << unsteady;
    EXPECT_DOUBLE_EQ(b.c.les.Rp(3, 1, 1), S3) << unsteady;
    EXPECT_DOUBLE_EQ(b.c.les.Rp(4, 1, 1), S4) << unsteady;
    EXPECT_DOUBLE_EQ(b.c.res.CurRefTotRes, std::abs(S2) + std::abs(S3) + std::abs(S4));
  }
}

// The periodic temperature drive at a CV with w = UGZ 2, cp 1000, ρ 1.5, porosity 0.5, V 1,
// DEV_DTDZ 0.1: mode 2 subtracts DTDZ·w·cp·porosity·ρ·V; mode 1 scales by the wall-temperature
// factor and adds nothing where TG is the wall temperature; a case with HG has no drive terms.
TEST(StkEnergySources, PeriodicTemperatureDrive) {
  struct Row {
    i32 mode;
    bool hg;
    double T;
    double S;
  };
  const double q = double{0.1f} * 2.0 * (1000.0 * 0.5 * 1.5 * 1.0);
  const Row rows[] = {
      {2, false, 5.0, -q},   {1, false, 5.0, (20.0 - 5.0) / (20.0 - 8.0 + 1e-10) * -q},
      {1, false, 20.0, 0.0}, {2, true, 5.0, 0.0},
      {1, true, 5.0, 0.0},   {0, false, 5.0, 0.0},
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {1, 1, 1};
    AsmBox b(spec, {"TG", "UGZ", "HG"});
    AcPhiIndex& x = b.c.cas.PhiIdx;
    x.ITG = 1;
    x.IUGZ = 2;
    if (r.hg) x.IHG = 3;
    AcIntSources& src = b.c.cas.Src;
    src.DEV_TG_MODE = r.mode;
    src.DEV_DTDZ = 0.1f;
    src.DEV_TWALL = 20.0f;
    src.DEV_TBULK = 8.0f;
    AcStkModelArrays& m = b.c.marr.s;
    fill(m.CpG, 1000.0f);
    fill(m.RhoG, 1.5f);
    fill(m.Porous, 0.5f);
    b.phi(1, 1, 1) = r.T;
    b.phi(2, 1, 1) = 2.0;
    arm(b, r.hg ? 3 : 1);
    stkEnergySources(b.c);
    EXPECT_NEAR(b.c.les.Rp(1, 1, 1), r.S, 1e-9 * q) << r.mode << " " << r.hg << " " << r.T;
  }
}

// ---- time terms --------------------------------------------------------------------------------

// TG at a flow CV of volume 1 with Δt 0.5, ρold 2, porosity old 0.5, ρold2 3, porosity old2
// 0.25, cp 1000, TG 1, old 2, old2 4; with enthalpies HHG 5000, HHGold 3000, HHGold_2 1000.
TEST(StkTimeTermTG, OneAndThreeLevelRows) {
  struct Row {
    i32 scheme;
    float A, B;
    bool enthalpy;
    double AP, RP;
  };
  const double w = 2.0 * 0.5 * 1.0 / 0.5;  // ρold·porosity·V/Δt
  const double cs = (5000.0 - 3000.0) / (1.0 - 2.0);
  const double cs2 = static_cast<float>((5000.0 - 1000.0) / (1.0 - 4.0));
  const double Lw = 2.0 * 2.0 * 0.5 * 1000.0, Mw = 3.0 * 0.5 * 0.25 * 1000.0;
  const double Ls = 2.0 * 2.0 * 0.5 * cs, Ms = 3.0 * 0.5 * 0.25 * cs2;
  const Row rows[] = {
      {1, 1, 0, false, w * 1000.0, w * 1000.0 * (2.0 - 1.0)},
      {1, 1, 0, true, w * cs, w * cs * (2.0 - 1.0)},
      // The first step of the three-level scheme is the one-level form.
      {2, 1, 0, false, w * 1000.0, w * 1000.0 * (2.0 - 1.0)},
      {2, 2, 0.5f, false, (Lw - Mw) / 0.5, (Lw * 2.0 - Mw * 4.0) / 0.5 - (Lw - Mw) / 0.5},
      {2, 2, 0.5f, true, (Ls - Ms) / 0.5, (Ls * 2.0 - Ms * 4.0) / 0.5 - (Ls - Ms) / 0.5},
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {1, 1, 1};
    AsmBox b(spec, {"TG"});
    b.c.cas.PhiIdx.ITG = 1;
    b.c.cas.DELTMIN = 1.0;
    b.c.model.TemporalSheme = static_cast<TimeScheme>(r.scheme);
    b.c.solver.A = r.A;
    b.c.solver.B = r.B;
    b.c.solver.AmB = r.A - r.B;
    b.c.tgrid.dTime = 0.5;
    enthalpyRows(b, {r.enthalpy ? 1 : 0, 0, 0, 0, 0, 0, 0, 0});
    AcStkModelArrays& m = b.c.marr.s;
    fill(m.CpG, 1000.0f);
    fill(m.RhoGold, 2.0f);
    fill(m.PorousOld, 0.5f);
    fill(m.RhoGold_2, 3.0f);
    fill(m.PorousOld_2, 0.25f);
    make(b, m.HHG, 5000.0f);
    make(b, m.HHGold, 3000.0f);
    make(b, m.HHGold_2, 1000.0f);
    b.phi(1, 1, 1) = 1.0;
    b.old(1, 1, 1) = 2.0;
    b.old2(1, 1, 1) = 4.0;
    arm(b, 1);
    b.c.res.CurRefTotRes = 0.0;
    stkTimeTermTG(b.c);
    EXPECT_NEAR(b.c.les.Ap(1, 1, 1), r.AP, 1e-9 * std::abs(r.AP)) << r.scheme << r.enthalpy;
    EXPECT_NEAR(b.c.les.Rp(1, 1, 1), r.RP, 1e-9 * std::abs(r.RP)) << r.scheme << r.enthalpy;
    EXPECT_NEAR(b.c.res.CurRefTotRes, std::abs(r.RP), 1e-9 * std::abs(r.RP));
  }
}

// With species the one-level capacity is Σ cp_j·Y_j(old), cp_j tabulated or the secant of the
// species enthalpies.
TEST(StkTimeTermTG, SpeciesCapacity) {
  for (const bool secant : {false, true}) {
    MgStructSpec spec;
    spec.calc = {1, 1, 1};
    AsmBox b(spec, {"TG", "C1", "C2"});
    b.c.cas.PhiIdx.ITG = 1;
    b.c.cas.DELTMIN = 1.0;
    b.c.tgrid.dTime = 1.0;
    species(b, 2, 2);
    enthalpyRows(b, {secant ? 1 : 0, 0, 0, 0, 0, 0, 0, 0});
    AcStkModelArrays& m = b.c.marr.s;
    make(b, m.HHG, 0.0f);
    col(m.CoCP, 1, 1, 1) = 1000.0f;
    col(m.CoCP, 2, 1, 1) = 2000.0f;
    col(m.CoHH, 1, 1, 1) = 9000.0f;
    col(m.CoHHold, 1, 1, 1) = 3000.0f;
    b.phi(1, 1, 1) = 12.0;
    b.old(1, 1, 1) = 10.0;
    b.old(2, 1, 1) = 0.25;
    b.old(3, 1, 1) = 0.75;
    arm(b, 1);
    stkTimeTermTG(b.c);
    const double cp1 = secant ? (9000.0 - 3000.0) / 2.0 : 1000.0;
    const double a = cp1 * 0.25 + 2000.0 * 0.75;
    EXPECT_DOUBLE_EQ(b.c.les.Ap(1, 1, 1), a) << secant;
    EXPECT_DOUBLE_EQ(b.c.les.Rp(1, 1, 1), a * (10.0 - 12.0)) << secant;
  }
}

// A case without velocities has no density or heat-capacity arrays: the TG time term takes the
// density 2 and heat capacity 1000 of the flow material (V 1, Δt 0.5, TG 1, old 2, old2 4), in
// both schemes; the periodic temperature drive, carried by an axial velocity the case does not
// have, adds nothing.
TEST(StkTimeTermTG, WithoutFlowTakesTheMaterialCapacity) {
  struct Row {
    i32 scheme;
    float A, B;
    double AP, RP;
  };
  const double w = 2.0 * 1000.0 / 0.5;
  const Row rows[] = {
      {1, 1, 0, w, w * (2.0 - 1.0)},
      {2, 2, 0.5f, w * 1.5, w * (2.0 * 2.0 - 0.5 * 4.0) - w * 1.5 * 1.0},
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {1, 1, 1};
    AsmBox b(spec, {"TG"});
    b.c.cas.PhiIdx.ITG = 1;
    b.c.model.TemporalSheme = static_cast<TimeScheme>(r.scheme);
    b.c.solver.A = r.A;
    b.c.solver.B = r.B;
    b.c.solver.AmB = r.A - r.B;
    b.c.tgrid.dTime = 0.5;
    AcStkModelArrays& m = b.c.marr.s;
    for (cf::Array3<float>* a : {&m.RhoG, &m.RhoGold, &m.RhoGold_2, &m.NuG, &m.CpG})
      *a = cf::Array3<float>();
    b.property("Dens", 2.0f);
    b.property("CP", 1000.0f);
    b.phi(1, 1, 1) = 1.0;
    b.old(1, 1, 1) = 2.0;
    b.old2(1, 1, 1) = 4.0;
    arm(b, 1);
    stkTimeTermTG(b.c);
    EXPECT_NEAR(b.c.les.Ap(1, 1, 1), r.AP, 1e-9 * r.AP) << r.scheme;
    EXPECT_NEAR(b.c.les.Rp(1, 1, 1), r.RP, 1e-9 * std::abs(r.RP)) << r.scheme;
    b.c.les.Rp(1, 1, 1) = 0.0;
    b.c.cas.Src.DEV_TG_MODE = 2;
    b.c.cas.Src.DEV_DTDZ = 0.1f;
    stkEnergySources(b.c);
    EXPECT_EQ(b.c.les.Rp(1, 1, 1), 0.0) << r.scheme;
  }
}

// TS at a structure CV: ρ 4, cp 500, V 1, Δt 0.5; porosity 1 gives no capacity.
TEST(StkTimeTermTS, RowsOfBothSchemes) {
  struct Row {
    i32 scheme;
    float porosity;
    double AP, RP;
  };
  const double w = 4.0 * 500.0 * 1.0 / 0.5;
  const Row rows[] = {
      {1, 0.0f, w, w * (2.0 - 1.0)},
      {1, 0.25f, w * 0.75, w * 0.75 * (2.0 - 1.0)},
      {1, 1.0f, 0.0, 0.0},
      {2, 0.0f, w * 1.5, w * (2.0 * 2.0 - 0.5 * 4.0 - 1.5 * 1.0)},
  };
  for (const Row& r : rows) {
    MgStructSpec spec;
    spec.calc = {1, 1, 1};
    spec.solid = {{1, 1, 1}, {1, 1, 1}};
    AsmBox b(spec, {"TS"});
    b.c.cas.PhiIdx.ITS = 1;
    b.var(1).Phase = 5;
    b.property("Dens", 4.0f, false);
    b.property("CP", 500.0f, false);
    b.c.model.TemporalSheme = static_cast<TimeScheme>(r.scheme);
    b.c.solver.A = 2.0f;
    b.c.solver.B = 0.5f;
    b.c.solver.AmB = 1.5f;
    b.c.tgrid.dTime = 0.5;
    fill(b.c.marr.s.Porous, r.porosity);
    b.phi(1, 1, 1) = 1.0;
    b.old(1, 1, 1) = 2.0;
    b.old2(1, 1, 1) = 4.0;
    arm(b, 1);
    stkTimeTermTS(b.c);
    EXPECT_NEAR(b.c.les.Ap(1, 1, 1), r.AP, 1e-9 * w) << r.scheme << " " << r.porosity;
    EXPECT_NEAR(b.c.les.Rp(1, 1, 1), r.RP, 1e-9 * w) << r.scheme << " " << r.porosity;
  }
}

// A contact-resistance patch on the low X face of CV (ix, 1, 1) with resistance R for
// variable its, the case's contact-resistance flag and the face arrays.
void contactPatch(AsmBox& b, i32 its, i32 ix, float R) {
  AcCase& cas = b.c.cas;
  TPatch patch;
  patch.Name = "contact";
  patch.active = 1;
  patch.Type = cf::kObjSSFace;
  patch.ixF = patch.ixL = ix;
  patch.iyF = patch.iyL = patch.izF = patch.izL = 1;
  patch.SideFlags = 1;
  cas.Patches.e = {patch};
  TSourceEntry e;
  e.IPATCH = 1;
  e.IPHI = its;
  acInitVariant(e.Coef, 0.0f);
  acInitVariant(e.Value, R);
  cas.VSource.e = {e};
  cas.Main.NoSource = 1;
  b.c.fields.IsContRes = true;
  for (StkDirArrays& d : b.c.stkWork.dir) make(b, d.ContRes, 0.0f);
}

// The TS coefficients formed for the TG pass take the contact resistances of TS; TG stays
// the current variable.
TEST(StkCalcGamTS, ContactResistancesOfTSDuringTheTGPass) {
  MgStructSpec spec;
  spec.calc = {4, 1, 1};
  spec.solid = {{2, 1, 1}, {5, 1, 1}};
  AsmBox b(spec, {"TG", "TS"});
  b.c.cas.PhiIdx.ITG = 1;
  b.c.cas.PhiIdx.ITS = 2;
  b.var(2).Phase = 5;
  b.var(2).NamDiffX = "Cond";
  b.property("Cond", 3.0f, false);
  contactPatch(b, 2, 4, 0.5f);
  b.current(1);
  stkCalcGamTS(b.c);
  EXPECT_EQ(b.c.solve.iCurPHI, 1);
  EXPECT_EQ(b.c.stkWork.dir[0].ContRes(4, 1, 1), 0.5f);
  EXPECT_EQ(b.c.stkWork.dir[0].GamS(3, 1, 1), 3.0f);
}

// ---- assembled and solved ----------------------------------------------------------------------

// A structure line of CVs 2..7, unit widths: CVs 2..4 of material 1 (conductivity 1), 5..7
// of material 2 (conductivity 4), a contact resistance 0.5 on the face between CVs 4 and 5
// from a contact-resistance patch, the ends held at 0 and 10. The temperatures follow the
// series resistances 1, 1, 1/8 + 1/2 + 1/2, 1/4, 1/4 between the centres.
TEST(StkPrepareFVE, TwoMaterialsWithContactResistance) {
  MgStructSpec spec;
  spec.calc = {6, 1, 1};
  spec.solid = {{2, 1, 1}, {7, 1, 1}};
  AsmBox b(spec, {"TS"});
  AcCase& cas = b.c.cas;
  cas.PhiIdx.ITS = 1;
  TPhiInfo& p = b.var(1);
  p.Phase = 5;
  p.LConv = false;
  p.NamDiffX = "Cond";
  cas.StructMat.e = {"Solid", "Solid2"};
  b.property("Cond", 1.0f, false);
  const std::int16_t cond = cas.PropIndex.e.back();  // the second material's row of "Cond"
  cas.MatPropName.e.push_back("Cond");
  cas.MatPropValue.e.emplace_back();
  acInitVariant(cas.MatPropValue.e.back(), 4.0f);
  cas.MatIndex.e.push_back(-2);
  cas.PropIndex.e.push_back(cond);
  cas.Main.NoSMat = 2;
  b.c.stk.NoSMat = 2;
  for (i32 ix = 5; ix <= 7; ++ix) b.c.stk.g.MatS(ix, 1, 1) = 2;
  fill(b.c.marr.s.Porous, 0.0f);
  contactPatch(b, 1, 5, 0.5f);

  b.phi(1, 2, 1) = 0.0;
  b.phi(1, 7, 1) = 10.0;
  b.current(1);
  stkPrepareFVE(b.c);
  EXPECT_FLOAT_EQ(b.c.stkWork.dir[0].ContRes(5, 1, 1), 0.5f);
  b.hold(2, 1);
  b.hold(7, 1);
  b.solveAndCorrect(1);
  const double R[6] = {0.0, 1.0, 1.0, 0.125 + 0.5 + 0.5, 0.25, 0.25};
  const double total = R[1] + R[2] + R[3] + R[4] + R[5];
  double sum = 0.0;
  for (i32 ix = 2; ix <= 7; ++ix) {
    sum += R[ix - 2];
    EXPECT_NEAR(b.phi(1, ix, 1), 10.0 * sum / total, 1e-5 * 10.0) << ix;
  }
}

// Transient conduction in a solid slab with the three-level time term (the first step one
// level): the difference to a run with Δt/16 falls by at least 3.5 when Δt halves.
TEST(StkPrepareFVE, ThreeLevelStructureTimeTermIsSecondOrder) {
  const auto run = [](double dt, i32 steps) {
    MgStructSpec spec;
    spec.calc = {12, 1, 1};
    spec.width = {1.0f / 12.0f, 1.0f, 1.0f};
    spec.solid = {{2, 1, 1}, {13, 1, 1}};
    AsmBox b(spec, {"TS"});
    b.c.cas.PhiIdx.ITS = 1;
    TPhiInfo& p = b.var(1);
    p.Phase = 5;
    p.LConv = false;
    p.NamDiffX = "Cond";
    b.property("Cond", 1.0f, false);
    b.property("Dens", 1.0f, false);
    b.property("CP", 1.0f, false);
    fill(b.c.marr.s.Porous, 0.0f);
    b.c.cas.Main.isSteady = false;
    b.c.model.TemporalSheme = TimeScheme::TTS_3LEVEL;
    b.c.tgrid.dTime = dt;
    const StkGridState& s = b.c.stk;
    const double x0 = s.g.x(2), x1 = s.g.x(13);
    const double pi = std::acos(-1.0);
    for (i32 ix = 2; ix <= 13; ++ix) b.phi(1, ix, 1) = std::sin(pi * (s.g.x(ix) - x0) / (x1 - x0));
    b.phi(1, 2, 1) = 0.0;
    b.phi(1, 13, 1) = 0.0;
    for (i32 n = 1; n <= steps; ++n) {
      b.c.fields.F8OLD_2 = b.c.fields.F8OLD;
      b.c.fields.F8OLD = b.c.fields.F8;
      b.c.solver.A = n == 1 ? 1.0f : 2.0f;
      b.c.solver.B = n == 1 ? 0.0f : 0.5f;
      b.c.solver.AmB = n == 1 ? 1.0f : 1.5f;
      b.current(1);
      stkPrepareFVE(b.c);
      b.hold(2, 1);
      b.hold(13, 1);
      b.solveAndCorrect(1);
    }
    std::vector<double> out;
    for (i32 ix = 2; ix <= 13; ++ix) out.push_back(b.phi(1, ix, 1));
    return out;
  };
  const double dt = 0.008;
  const std::vector<double> ref = run(dt / 16.0, 160);
  const auto diff = [&](const std::vector<double>& v) {
    double d = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) d = std::max(d, std::abs(v[i] - ref[i]));
    return d;
  };
  const double e1 = diff(run(dt, 10));
  const double e2 = diff(run(dt / 2.0, 20));
  EXPECT_GT(e1, 1e-6);
  EXPECT_GE(e1 / e2, 3.5) << e1 << " " << e2;
}

// TG convected along a line of CVs 2..7 with mass flux 0.002 and cp 1000 (F = 2) and conducted
// with λ 1 over unit widths (D = 1), upwind, the ends held at 0 and 1: the assembly through the
// bound heat routines gives the upwind recurrence T(i) = (D·T(i+1) + (D + F)·T(i−1)) / (2D + F),
// whose solution is (rⁱ⁻² − 1) / (r⁵ − 1) with r = (D + F) / D.
TEST(StkPrepareFVE, ConvectedTemperatureFollowsTheUpwindRecurrence) {
  MgStructSpec spec;
  spec.calc = {6, 1, 1};
  AsmBox b(spec, {"TG"});
  b.c.cas.PhiIdx.ITG = 1;
  TPhiInfo& p = b.var(1);
  p.Phase = 4;
  p.FVESheme = 1;
  AcStkModelArrays& m = b.c.marr.s;
  make(b, m.LamdaG, 1.0f);
  fill(m.CpG, 1000.0f);
  for (i32 ix = 3; ix <= 7; ++ix) b.c.stkWork.dir[0].MFlow(ix, 1, 1) = 0.002f;
  b.phi(1, 2, 1) = 0.0;
  b.phi(1, 7, 1) = 1.0;
  b.current(1);
  stkPrepareFVE(b.c);
  EXPECT_FLOAT_EQ(static_cast<float>(b.c.stkWork.Dwork2(4, 1, 1)), 2.0f);
  b.hold(2, 1);
  b.hold(7, 1);
  b.solveAndCorrect(1);
  const double r = 3.0;
  for (i32 ix = 2; ix <= 7; ++ix)
    EXPECT_NEAR(b.phi(1, ix, 1), (std::pow(r, ix - 2) - 1.0) / (std::pow(r, 5) - 1.0), 1e-6) << ix;
}

}  // namespace
