// The pressure correction of the unstructured grid on minigrid boxes with hand-set fluxes and
// fields: the face terms of the assembly and of the second step, the conditions and sources of
// PF.
#include "core/equation/uskPress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/equation/acPressTerm.h"
#include "core/equation/uskSrc.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::HcContext;
using hc::i32;

// A box of sp with PF (variable 1) and VOF (variable 2), a flow of density 1, every work array
// of an unsteady free-surface flow, the flow set selected.
struct Press {
  uskeq::Box b;
  HcContext& c = b.c;
  hc::UskWorkArrays& w = b.w;
  explicit Press(std::initializer_list<std::string_view> names = {"PF", "VOF"},
                 const hc::MgUnstructSpec& sp = uskeq::line(2))
      : b(sp, names) {
    c.cas.PhiIdx.IPF = 1;
    c.cas.PhiIdx.IVOF = 2;
    b.flow(1.0f, 1e-3f);
    hc::uskFreeWorkArrays(c);
    w.need.IsVOFModel = w.need.HasVOF = true;
    w.need.isSteady = false;
    hc::uskInitWorkArrays(c, c.uskr, w, c.ules);
    b.make(1);
    hc::uskSetPhaseArrays(c, w, c.ules, hc::AcCoefSet::Flow);
  }
  hc::UskSystem sys() { return b.sys(); }
  hc::UskView<double> massCV() { return hc::uskView(w.clMassCV); }
  float& W(i32 cell) { return c.marr.u.clAUX(cell, hc::auxColumn(hc::AuxCol::BetaP)); }
  hc::UskPressFaceKit faceKit(bool compressible, bool gala) {
    hc::UskPressFaceKit k;
    k.g = &c.ugrid.grid;
    k.mflow = hc::uskView(w.fcMflow);
    k.ARG = hc::uskView(w.fcARG);
    k.volflow = hc::uskView(w.fcVolflow);
    k.vARG = hc::uskView(w.fcVolARG);
    k.W = hc::uskView(c.marr.u.clAUX, hc::auxColumn(hc::AuxCol::BetaP));
    k.compressible = compressible;
    k.gala = gala;
    return k;
  }
};

// ---- the face terms of the assembly ----------------------------------------------------------

// Face 1 of the two-cell line joins NEG cell 1 and POS cell 2. Each row: the variant, the mass
// flux m (the volume flux 2m with the free surface), and what the face leaves: its two
// coefficients, the two diagonals, Rp and MassCV of POS, the three sums. W is 0.1 at POS and
// 0.3 at NEG, A = 2, A' = 5.
TEST(UskPressFaceTerms, TableOfVariants) {
  struct Row {
    const char* what;
    bool compressible, gala;
    double m;
    double Apos, Aneg, ApP, ApN, RpP, MassP, term, massRef, volRef;
  };
  const float v4 = static_cast<float>(2 * 0.3);  // the volume flux rounded to single precision
  const std::vector<Row> rows = {
      {"zero flux", false, false, 0.0, 2, 2, 2, 2, 0, 0, 0, 0, 0},
      {"zero flux, compressible", true, false, 0.0, 2, 2, 2, 2, 0, 0, 0, 0, 0},
      {"zero flux, free surface", false, true, 0.0, 5, 5, 5, 5, 0, 0, 0, 0, 0},
      {"plain", false, false, 0.3, 2, 2, 2, 2, 0.3, 0.3, 0.3, 0.3, 0},
      // m > 0 comes from NEG: its density change W(N)·m joins POS's row and NEG's diagonal.
      {"compressible m > 0", true, false, 0.3, 2 + 0.3 * 0.3f, 2, 2, 2 + 0.3 * 0.3f, 0.3, 0.3, 0.3,
       0.3, 0},
      // m < 0 comes from POS.
      {"compressible m < 0", true, false, -0.3, 2, 2 + 0.3 * 0.1f, 2 + 0.3 * 0.1f, 2, -0.3, -0.3,
       0.3, 0.3, 0},
      // The free surface balances volume; the compressible flag changes nothing.
      {"free surface", true, true, 0.3, 5, 5, 5, 5, v4, 0.3, v4, 0.3, v4},
  };
  for (const Row& r : rows) {
    Press p;
    HcContext& c = p.c;
    p.w.fcMflow(1, 1) = r.m;
    p.w.fcVolflow(1, 1) = 2 * r.m;
    p.w.fcARG(1, 1) = 2;
    p.w.fcVolARG(1, 1) = 5;
    p.W(2) = 0.1f;
    p.W(1) = 0.3f;
    c.res = hc::TResidual{};
    const hc::UskSystem s = p.sys();
    hc::uskPressFaceTerms(p.faceKit(r.compressible, r.gala), s, p.massCV(), 1);
    EXPECT_DOUBLE_EQ(s.Apos(1), r.Apos) << r.what;
    EXPECT_DOUBLE_EQ(s.Aneg(1), r.Aneg) << r.what;
    EXPECT_DOUBLE_EQ(s.Ap(2), r.ApP) << r.what;
    EXPECT_DOUBLE_EQ(s.Ap(1), r.ApN) << r.what;
    EXPECT_DOUBLE_EQ(s.Rp(2), r.RpP) << r.what;
    EXPECT_DOUBLE_EQ(s.Rp(1), -r.RpP) << r.what;
    EXPECT_DOUBLE_EQ(p.w.clMassCV(2, 1), r.MassP) << r.what;
    EXPECT_DOUBLE_EQ(p.w.clMassCV(1, 1), -r.MassP) << r.what;
    EXPECT_DOUBLE_EQ(c.res.CurRefTotRes, r.term) << r.what;
    EXPECT_DOUBLE_EQ(c.res.RefMassBal, r.massRef) << r.what;
    EXPECT_DOUBLE_EQ(c.res.RefVolBal, r.volRef) << r.what;
  }
}

// A flux that is not a number carries no density change.
TEST(UskPressFaceTerms, NaNFluxAddsNoUpwindTerm) {
  Press p;
  p.w.fcMflow(1, 1) = std::nan("");
  p.w.fcARG(1, 1) = 2;
  p.W(1) = p.W(2) = 0.5f;
  const hc::UskSystem s = p.sys();
  hc::uskPressFaceTerms(p.faceKit(true, false), s, p.massCV(), 1);
  EXPECT_EQ(s.Apos(1), 2.0);
  EXPECT_EQ(s.Aneg(1), 2.0);
}

// ---- the face terms of the second step ---------------------------------------------------------

struct Second : Press {
  hc::UskSecondPressKit kit;
  Second() {
    w.fcMflow(1, 1) = 2.0;
    w.fcARG(1, 1) = 4.0;
    w.clFCOR(1, 1) = 3.0;  // NEG
    w.clFCOR(2, 1) = 1.0;  // POS
    for (i32 k = 1; k <= 2; ++k)
      for (i32 d = 1; d <= 3; ++d) c.fields.clgradcor(d, k, 1) = 0.5 * d + k;
    c.marr.u.RhoG(1, 1) = 2.0f;
    c.marr.u.RhoG(2, 1) = 1.0f;
    W(1) = 0.05f;  // BetaP 0.1 at both
    W(2) = 0.1f;
    kit.geom = hc::uskFaceKit(c);
    kit.flux = hc::uskView(w.fcMflow);
    kit.ARG = hc::uskView(w.fcARG);
    kit.fcor = hc::uskView(w.clFCOR);
    kit.gradcor = hc::uskGradView(c.fields.clgradcor, 1);
    kit.rho = hc::uskView(c.marr.u.RhoG);
    kit.W = hc::uskView(c.marr.u.clAUX, hc::auxColumn(hc::AuxCol::BetaP));
    kit.Relax = 0.5f;
    kit.InclFacePF = true;
  }
  hc::UskView<double> Rp() { return sys().Rp; }
  hc::UskFaceXYZ& face() { return c.ugrid.grid.facexyz(1); }
  hc::UskVec3& centre(i32 cell) { return c.ugrid.grid.cells(cell).Centre; }
};

// An X face whose cell centres differ from the face centre in x only: no offset across the
// normal, no term, the flux unchanged; the same whatever the stored normal's deviation.
TEST(UskSecondPressFaceTerms, AxisFaceWithoutOffsetGetsNothing) {
  Second t;
  t.face().Normal = {0.99f, 0.1f, 0.0f};
  hc::uskSecondPressFaceTerms(t.kit, t.Rp(), 1);
  EXPECT_EQ(t.Rp()(1), 0.0);
  EXPECT_EQ(t.Rp()(2), 0.0);
  EXPECT_EQ(t.w.fcMflow(1, 1), 2.0);
}

// POS's centre 0.2 off the face line in y: a = (0, -0.2, 0), b = 0, so
// D = -0.2·g_y(POS)·A·Relax; the flux becomes F + D.
TEST(UskSecondPressFaceTerms, OffsetPOSCentreGivesTheNonOrthogonalTerm) {
  Second t;
  t.centre(2)[1] += 0.2f;
  hc::uskSecondPressFaceTerms(t.kit, t.Rp(), 1);
  const double gy = 0.5 * 2 + 2;
  const double dy = static_cast<double>(t.face().Centre[1] - t.centre(2)[1]);
  const double D = static_cast<float>(dy * gy * 4.0 * 0.5);
  EXPECT_NEAR(D, -0.2 * gy * 2.0, 1e-6);
  EXPECT_EQ(t.Rp()(2), D);
  EXPECT_EQ(t.Rp()(1), -D);
  EXPECT_EQ(t.w.fcMflow(1, 1), 2.0 + D);
}

// A face whose POS offset is at most 0.001 of the two offsets (here NEG is off the line, POS is
// not) gets no non-orthogonal term but keeps its compressible term: γ times the blended
// density-change flux minus the upwind one,
//   J = γ·[I·(t·c(N) + (1 − t)·c(P)) − F⁺·(k_N/ρ_N)·c(N)],  I = k_f·F/ρ_f.
// With AlfaPF_CDS 0 the compressible term is 0.
TEST(UskSecondPressFaceTerms, CompressibleTermSurvivesTheSkip) {
  for (const float gamma : {0.5f, 0.0f}) {
    Second t;
    t.centre(1)[1] += 0.2f;
    t.kit.compressible = true;
    t.kit.AlfaPF_CDS = gamma;
    hc::uskSecondPressFaceTerms(t.kit, t.Rp(), 1);
    // Upwind NEG (F = 2 > 0): ρ_f = 2 + γ·(1.5 − 2), k_f = 0.1.
    const double rf = 2 + gamma * (1.5 - 2), I = 0.1 * 2 / rf;
    const double J = gamma * (I * (0.5 * 3 + 0.5 * 1) - 2 * (0.1 / 2) * 3);
    EXPECT_NEAR(t.Rp()(2), J, 1e-7) << gamma;
    EXPECT_EQ(t.Rp()(1), -t.Rp()(2)) << gamma;
    EXPECT_EQ(t.w.fcMflow(1, 1), 2.0) << gamma;
    if (gamma == 0.0f) {
      EXPECT_EQ(t.Rp()(2), 0.0);
    }
  }
}

// ---- conditions and sources --------------------------------------------------------------------

// The current entry of PF at boundary face bf of cell 1 (its low X side, position at) with
// constant Value and Coef, as the boundary loop leaves it.
struct Cond : Press {
  i32 bf = 0;
  hc::UskPos at;
  explicit Cond(std::initializer_list<std::string_view> names = {"PF", "VOF"}) : Press(names) {
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 f = 1; f <= g.IFBS_L && bf == 0; ++f)
      if (g.facebs(f).Cell == 1 && g.facebs(f).Normal[0] < 0) bf = f;
    hc::uskSetSourcePHI(c, 0, 1);
    at = {1, bf, 1};
    c.fields.usF8(1, 1) = 10.0;
    c.loop.sweep.IsPLevelFree = true;
    c.res = hc::TResidual{};
  }
  void entry(double Value, double Coef) {
    c.usrc.IsConstValue = c.usrc.IsConstCoef = true;
    c.usrc.ConstValue = static_cast<float>(Value);
    c.usrc.ConstCoef = static_cast<float>(Coef);
  }
  double Ap() { return sys().Ap(1); }
  double Rp() { return sys().Rp(1); }
};

constexpr double kKind = 1e30;

// Each row: Value, Coef, weight; the diagonal, the mass inflow (Rp and MassCV), whether the
// level stays free and the face value of PF. The cell pressure is 10.
TEST(UsBC_PF, TableOfKinds) {
  struct Row {
    const char* what;
    double Value, Coef, w;
    double Ap, Rp;
    bool free;
    double FBV;
  };
  const std::vector<Row> rows = {
      {"fixed mass flux 0", 0, -5 * kKind, 2, 0, 0, true, 10},
      {"fixed mass flux", 3, -5 * kKind, 2, 0, 6, true, 10},
      {"fixed pressure at the cell's", 10, -4 * kKind, 2, 2000, 0, false, 10},
      {"fixed pressure", 12, -4 * kKind, 2, 2000, 4000, false, 12},
      {"resistance", 12, 3, 2, 6, 12, false, 12},
  };
  for (const Row& r : rows) {
    Cond t;
    t.entry(r.Value, r.Coef);
    const hc::AcPressTerm p = hc::usBC_PF(hc::uskPressEntryKit(t.c), t.at, r.w);
    EXPECT_DOUBLE_EQ(t.Ap(), r.Ap) << r.what;
    EXPECT_DOUBLE_EQ(t.Rp(), r.Rp) << r.what;
    EXPECT_DOUBLE_EQ(t.w.clMassCV(1, 1), r.Rp) << r.what;
    EXPECT_EQ(!p.fixes, r.free) << r.what;
    EXPECT_DOUBLE_EQ(t.c.fields.usFBV(t.bf, 1), r.FBV) << r.what;
    EXPECT_DOUBLE_EQ(t.c.res.CurRefTotRes, std::abs(r.Rp)) << r.what;
    EXPECT_DOUBLE_EQ(t.c.res.RefMassBal, std::abs(r.Rp)) << r.what;
  }
}

// An opening with a quadratic loss: Value 11 above the cell's 10 gives inflow even though the
// pressure extrapolated to the face (10 + 0.5·4 = 12) lies above Value; the size comes from
// the face pressure: K = sqrt(2·|Coef|·|11 − 12|).
TEST(UsBC_PF, QuadraticLossTakesItsSignFromTheCell) {
  Cond t;
  t.c.fields.clgrad(1, 1, 1) = -4.0;  // the face lies at x - 0.5 of the centre
  t.entry(11, -2);
  const hc::AcPressTerm p = hc::usBC_PF(hc::uskPressEntryKit(t.c), t.at, 3);
  const double K = std::sqrt(2 * 2 * 1.0);
  EXPECT_DOUBLE_EQ(t.Rp(), 3 * K);
  EXPECT_GT(t.Rp(), 0);
  EXPECT_DOUBLE_EQ(t.Ap(), 3 * 2 / K);
  EXPECT_TRUE(p.fixes);
}

// The outlet pressure with a vanishing momentum diagonal: coefficient 1000, flux ρ·U·n.
TEST(UsBC_PF, OutletPressureWithoutMomentumDiagonal) {
  Cond t({"PF", "VOF", "UGX"});
  t.c.marr.u.RhoG(1, 1) = 2.0f;
  t.c.cas.PhiIdx.IUGX = 3;
  hc::AcFields& f = t.c.fields;
  f.usF8(1, 3) = 1.5;
  t.entry(0, -7 * kKind);
  double flux = 0, coef = 0;
  const hc::UskPressEntryKit k = hc::uskPressEntryKit(t.c);
  hc::uskBoundPressFlux(k, t.at, 0, flux, coef);
  const double n = t.c.ugrid.grid.facebs(t.bf).Normal[0];
  EXPECT_EQ(coef, 1000.0);
  EXPECT_DOUBLE_EQ(flux, 2.0 * 1.5 * n);
  EXPECT_TRUE(hc::usBC_PF(k, t.at, 0.5).fixes);
  EXPECT_DOUBLE_EQ(t.Ap(), 500.0);
  EXPECT_DOUBLE_EQ(t.Rp(), 0.5 * flux);
}

// Sources know the fixed mass flux and the fixed pressure; every other kind, the outlet
// pressure and negative coefficients included, is a resistance Coef·w towards Value.
TEST(UskAddSourcePF, OtherKindsAreResistances) {
  const double kind7 = static_cast<float>(-7 * kKind);
  struct Row {
    double Value, Coef, Ap, Rp;
    bool free;
  };
  for (const Row& r : std::vector<Row>{{4, -5 * kKind, 0, 8, true},
                                       {12, -4 * kKind, 2000, 4000, false},
                                       {10, -7 * kKind, kind7 * 2, 0, false},
                                       {11, -2, -4, -4, false},
                                       {12, 3, 6, 12, false}}) {
    Cond t;
    t.entry(r.Value, r.Coef);
    const hc::AcPressTerm p = hc::uskAddSourcePF(hc::uskPressEntryKit(t.c), t.at, 2);
    EXPECT_DOUBLE_EQ(t.Ap(), r.Ap) << r.Coef;
    EXPECT_DOUBLE_EQ(t.Rp(), r.Rp) << r.Coef;
    EXPECT_EQ(!p.fixes, r.free) << r.Coef;
  }
}

// With the free surface the mass of a condition becomes volume by the boundary mixture density,
// and the face's volume flow is DMASS/ρ_b once: DMASS already carries the face weight.
TEST(UsBC_PF, FreeSurfaceFaceVolumeFlowCarriesTheWeightOnce) {
  Cond t;
  t.c.model.IsGALA = true;
  t.c.model.DensFLU = 1000.0f;
  t.c.model.DensGAS = 1.0f;
  t.c.fields.usF8(1, 2) = 0.5;
  t.entry(11, -4 * kKind);
  hc::usBC_PF(hc::uskPressEntryKit(t.c), t.at, 2);
  const double rho = 0.5 * 1000 + 0.5 * 1;
  EXPECT_DOUBLE_EQ(t.Ap(), 2000 / rho);
  EXPECT_DOUBLE_EQ(t.Rp(), 2000 / rho);
  EXPECT_DOUBLE_EQ(t.w.clMassCV(1, 1), 2000.0);
  EXPECT_FLOAT_EQ(t.w.fcVolFlowBV(t.bf, 1), static_cast<float>(2000 / rho));
  EXPECT_DOUBLE_EQ(t.c.res.RefVolBal, 2000 / rho);
  EXPECT_DOUBLE_EQ(t.c.res.RefMassBal, 2000.0);
}

// The inflow of a condition with the VOF condition's Value takes the mixture density of that
// Value, the cell's where the Value is the cell-value marker or where mass flows out.
TEST(UsBC_PF, FreeSurfaceInflowTakesTheVOFValue) {
  struct Row {
    const char* what;
    double Value;  // of PF: 11 inflow, 9 outflow
    float vof;
    double rho;
  };
  const double cell = 0.5 * 1000 + 0.5 * 1;
  for (const Row& r : std::vector<Row>{{"inflow", 11, 1.0f, 1000},
                                       {"inflow of the cell's", 11, -1.66e22f, cell},
                                       {"outflow", 9, 1.0f, cell}}) {
    Cond t;
    t.c.model.IsGALA = true;
    t.c.model.DensFLU = 1000.0f;
    t.c.model.DensGAS = 1.0f;
    t.c.fields.usF8(1, 2) = 0.5;
    t.entry(r.Value, -4 * kKind);
    const hc::AcPressTerm p = hc::usBC_PF(hc::uskPressEntryKit(t.c), t.at, 2, r.vof);
    EXPECT_DOUBLE_EQ(t.Rp(), p.DMASS / r.rho) << r.what;
    EXPECT_DOUBLE_EQ(t.Ap(), 2000 / r.rho) << r.what;
  }
}

}  // namespace
