// The unstructured boundary conditions on the minigrid line: the kinds at one face (term and
// face value, paired with a PF mass inflow or not), the residual-only mode and the species
// face flux, the faces of no patch, the kind errors and the marks of the pressure faces.
#include "core/equation/uskBC.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/base/acError.h"
#include "core/testing/uskbcbox.h"
#include "core/testing/uskheatkit.h"

namespace {

using hc::i32;
using uskbc::BCBox;
using uskbc::Cond;

constexpr float kFixVal = -1e30f, kFlux = -2e30f, kMass = -3e30f, kFixPress = -4e30f,
                kFixMass = -5e30f, kByMass = -6e30f;
constexpr float kSame = -1.66e22f;

// The line of 4 cells (width 1) with T (1) and PF (2); T = 0.5 everywhere, Γ = 2, and one
// patch: the X-high face of cell 4 (distance 0.5, so g = 4), its area set to 2.
struct OneFace {
  BCBox x{uskeq::line(4), {"T", "PF"}};
  hc::HcContext& c = x.c;
  i32 f = 0;
  explicit OneFace(const std::vector<Cond>& conds) {
    c.cas.PhiIdx.IPF = 2;
    x.b.phi(1).LConv = true;
    x.field(1, 0.5);
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) x.b.GamG(k, 1) = 2.0f;
    f = x.face(4, 1);
    x.grid().facebs(f).Area = 2.0f;
    x.patch([&](i32 k) { return k == f; });
    x.conditions(conds);
  }
  double Ap() { return x.b.ApG(4, 1); }
  double Rp() { return x.b.RpG(4, 1); }
  double FBV() { return c.fields.usFBV(f, 1); }
};

// Each kind at the face: Value 3, φ 0.5, w 2, g 4 (Γ 2, d 0.5), a paired inflow a of a PF
// kind -5 patch, density 4.
struct KindCase {
  const char* what;
  float coef, value;
  double a;  // the paired PF mass rate; NaN: no PF condition
  double Ap, Rp, face;
};
std::vector<KindCase> kindCases() {
  const double none = std::numeric_limits<double>::quiet_NaN();
  return {
      {"fixed value", kFixVal, 3, none, 8, 8 * 2.5, 3},
      {"fixed value paired", kFixVal, 3, 2, 12, 12 * 2.5, 3},
      {"flux", kFlux, 3, none, 0, 6, 0.5 + 3.0 / 4},
      {"flux paired", kFlux, 3, 2, 0, (3 - 2 * 0.5) * 2, 0.5 + 3.0 / 6},
      {"exchange", 1, 3, none, 1.6, 1.6 * 2.5, (4 * 0.5 + 1 * 3) / 5.0},
      {"exchange paired", 1, 3, 2, 5.6, 5.6 * 2.5, 3},
      {"no exchange", 0, 3, none, 0, 0, 0.5},
      {"negative coefficient", -2, 3, none, 4, 0, 3},
      {"carried", kMass, 3, 2, 4, 4 * 2.5, 3},
      {"carried, outflow", kMass, 3, -1, 0, 0, 0.5},
      {"carried, nothing flows", kMass, 3, none, 0, 0, 0.5},
      {"per unit of mass", kByMass, 3, 2, 4, 4 * (3 * 2 / 4.0 - 0.5), 1.5},
      {"cell-value marker", kFixVal, kSame, none, 8, 0, 0.5},
  };
}

// The kinds through the walk of the patches.
TEST(UskAddBoundaryConds, KindTableAtOneFace) {
  for (const KindCase& k : kindCases()) {
    std::vector<Cond> conds = {{1, 1, k.coef, k.value}};
    if (!std::isnan(k.a)) conds.push_back({1, 2, kFixMass, static_cast<float>(k.a)});
    OneFace o(conds);
    o.x.apply(1);
    EXPECT_DOUBLE_EQ(o.Ap(), k.Ap) << k.what;
    EXPECT_DOUBLE_EQ(o.Rp(), k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(o.FBV(), k.face) << k.what;
    EXPECT_DOUBLE_EQ(o.c.res.CurRefTotRes, std::abs(k.Rp)) << k.what;
    for (i32 cell = 1; cell <= 3; ++cell) {
      EXPECT_EQ(o.x.b.ApG(cell, 1), 0.0) << k.what;
      EXPECT_EQ(o.x.b.RpG(cell, 1), 0.0) << k.what;
    }
  }
}

// The same kinds on the face kernel alone: a kit over one cell and its face, no solver.
TEST(UskBCGeneral, KindTableOnAKit) {
  for (const KindCase& k : kindCases()) {
    const bool paired = !std::isnan(k.a);
    // Cell 1 and face 1 of views that start at 0.
    std::array<double, 2> phi{0, 0.5}, fbv{}, Ap{}, Rp{};
    const std::array<float, 2> gam{0, 2}, mass{0, static_cast<float>(paired ? k.a : 0)}, rho{0, 4};
    hc::UskBCKit kit;
    kit.iphi = 1;
    kit.phi = {phi.data(), 0};
    kit.fbv = {fbv.data(), 0};
    kit.gamG = {gam.data(), 0};
    kit.rho = {rho.data(), 0};
    if (paired) kit.mass = {mass.data(), 0};
    kit.ConstValue = k.value;
    kit.ConstCoef = k.coef;
    kit.ConstKind = hc::stkBCKindOf(k.coef);
    kit.ConstSame = hc::stkBCIsSame(k.value);
    kit.src.diag = {Ap.data(), 0};
    kit.src.Rp = {Rp.data(), 0};
    kit.src.phi = kit.phi;
    double term = 0;
    hc::uskBCGeneral(kit, {1, 1, 1}, 2, 0.5, term);
    EXPECT_DOUBLE_EQ(Ap[1], k.Ap) << k.what;
    EXPECT_DOUBLE_EQ(Rp[1], k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(fbv[1], k.face) << k.what;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp)) << k.what;
    // The residual-only mode: the face's flux into Rp, the diagonal and the face value left.
    kit.ResidualOnly = true;
    Ap = Rp = fbv = {};
    hc::uskBCGeneral(kit, {1, 1, 1}, 2, 0.5, term);
    EXPECT_EQ(Ap[1], 0.0) << k.what;
    EXPECT_EQ(fbv[1], 0.0) << k.what;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp)) << k.what;
  }
}

// A face kernel's kit over cell 1 and face 1 of views that start at 0: φ 0.5, Γ 2, density 4,
// constant Value and Coef, the pairing's mass rate a (NaN: unpaired).
struct FaceKit {
  std::array<double, 2> phi{0, 0.5}, fbv{}, Ap{}, Rp{};
  std::array<float, 2> gam{0, 2}, mass{}, rho{0, 4};
  hc::UskBCKit kit;
  FaceKit(float coef, float value, double a) {
    kit.iphi = 1;
    kit.phi = {phi.data(), 0};
    kit.fbv = {fbv.data(), 0};
    kit.gamG = {gam.data(), 0};
    kit.rho = {rho.data(), 0};
    if (!std::isnan(a)) {
      mass[1] = static_cast<float>(a);
      kit.mass = {mass.data(), 0};
    }
    kit.ConstValue = value;
    kit.ConstCoef = coef;
    kit.ConstKind = hc::stkBCKindOf(coef);
    kit.ConstSame = hc::stkBCIsSame(value);
    kit.src.diag = {Ap.data(), 0};
    kit.src.Rp = {Rp.data(), 0};
    kit.src.phi = kit.phi;
  }
  FaceKit(const FaceKit&) = delete;
};

// The VOF condition and source on their kits alone (liquid 1000, gas 1, weight 2, the cell's
// VOF 0.5, Value carried by the mass a of the pairing): the volume the mass brings of the
// liquid, a·u/(u·1000 + (1 − u)·1) per unit weight with u the inflow's Value, the cell's on
// outflow, clipped to 0..1; the condition's face takes the inflow's Value or the cell's and
// keeps the face's volume flow. Any kind but -3 adds nothing and is refused; the residual-only
// mode leaves the norm and the face value.
TEST(UskVOFKernels, VolumeOfTheLiquidOnAKit) {
  struct Case {
    const char* what;
    float coef, value, a;
    double Rp, flow, face;
    bool refused;
  };
  const double in = 2 / 250.75, out = -1 / 500.5;
  const Case cases[] = {
      {"inflow", kMass, 0.25f, 2, 2 * in * 0.25, 2 * in, 0.25, false},
      {"outflow", kMass, 0.25f, -1, 2 * out * 0.5, 2 * out, 0.5, false},
      {"inflow of more than liquid", kMass, 1.5f, 2, 2 * 0.002, 2 * 0.002, 1.5, false},
      {"inflow of less than gas", kMass, -0.5f, 2, 0, 2 * 2.0, -0.5, false},
      {"fixed value", kFixVal, 0.25f, 2, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    FaceKit f(k.coef, k.value, k.a);
    std::array<float, 2> flow{};
    hc::UskBCVOFKit b;
    b.face = f.kit;
    b.DensFLU = 1000;
    b.DensGAS = 1;
    b.volFlow = {flow.data(), 0};
    double term = 0;
    EXPECT_EQ(hc::uskBCVOF(b, {1, 1, 1}, 2, term), !k.refused) << k.what;
    EXPECT_DOUBLE_EQ(f.Rp[1], k.Rp) << k.what;
    EXPECT_FLOAT_EQ(flow[1], static_cast<float>(k.flow)) << k.what;
    EXPECT_DOUBLE_EQ(f.fbv[1], k.face) << k.what;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp)) << k.what;
    EXPECT_EQ(f.Ap[1], 0.0) << k.what;
    b.face.ResidualOnly = true;
    f.Rp = f.fbv = {};
    hc::uskBCVOF(b, {1, 1, 1}, 2, term);
    EXPECT_DOUBLE_EQ(f.Rp[1], k.Rp) << k.what;
    EXPECT_EQ(f.fbv[1], 0.0) << k.what;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp)) << k.what;

    // The source: the same volume per unit weight.
    hc::UskSrcVOFKit s;
    s.DensFLU = 1000;
    s.DensGAS = 1;
    s.src.add = f.kit.src;
    s.src.mass = f.kit.mass;
    s.src.ConstValue = k.value;
    s.src.ConstCoef = k.coef;
    s.src.ConstKind = f.kit.ConstKind;
    f.Rp = {};
    term = 0;
    EXPECT_EQ(hc::uskSrcVOF(s, {1, 0, 0}, 2, term), !k.refused) << k.what;
    EXPECT_DOUBLE_EQ(f.Rp[1], k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp)) << k.what;
  }
}

// TG with species on its kit alone (Value 3, weight 2, g 4, no pairing): the species sums of
// the cell, Σ c·q+ 0.5 (a negative sum counts as 0), Σ h·q 0.25 and Σ DH·q+ 0.125, stand in
// for the fluid's mass flow: the flux kind takes (Value − Σ h·q + Σ DH·q+)·w, the others the
// coefficient with Σ c·q+ in place of a+ and the source Σ DH·q+·w. Kind -6 is refused.
TEST(UskBCTempConc, SpeciesSumsOnAKit) {
  struct Case {
    const char* what;
    float coef, cm;
    double Ap, Rp, face;
    bool refused;
  };
  const double K = (0.5 + 4.0 / 5) * 2, K0 = 4.0 / 5 * 2;
  const Case cases[] = {
      {"flux", kFlux, 0.5f, 0, (3 - 0.25) * 2 + 0.125 * 2, (4 * 0.5 + 3) / 4, false},
      {"exchange", 1, 0.5f, K, K * 2.5 + 0.25, (4 * 0.5 + 3) / 5.0, false},
      {"fixed value", kFixVal, 0.5f, 9, 9 * 2.5 + 0.25, 3, false},
      {"exchange, species flowing out", 1, -0.5f, K0, K0 * 2.5 + 0.25, (4 * 0.5 + 3) / 5.0, false},
      {"per unit of mass", kByMass, 0.5f, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    FaceKit f(k.coef, 3, std::numeric_limits<double>::quiet_NaN());
    const std::array<float, 2> cm{0, k.cm}, Hm{0, 0.25f}, Q{0, 0.125f};
    hc::UskBCTempConcKit t;
    t.face = f.kit;
    t.sums = {{cm.data(), 0}, {Hm.data(), 0}, {Q.data(), 0}};
    double term = 0;
    EXPECT_EQ(hc::uskBCTempConc(t, {1, 1, 1}, 2, 0.5, term), !k.refused) << k.what;
    EXPECT_DOUBLE_EQ(f.Ap[1], k.Ap) << k.what;
    EXPECT_DOUBLE_EQ(f.Rp[1], k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(f.fbv[1], k.face) << k.what;
    EXPECT_DOUBLE_EQ(term, k.Rp) << k.what;
  }
}

// TG at the face, CpG 2 and DH 0.25: without mass flow a fixed value is the conductance alone;
// with it the mass carries CpG and DH, a fixed value is an exchange of 1e20 and the flux kind
// takes the cell's enthalpy Cp·TG out.
TEST(UskBCTemp, KindsAtOneFace) {
  struct Case {
    const char* what;
    float coef;
    double a;  // NaN: no PF condition
    double Ap, Rp, face;
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"fixed value", kFixVal, none, 8, 20, 3},
      {"fixed value with mass", kFixVal, 2, 16, 16 * 2.5 + 1, 3},
      {"flux with mass", kFlux, 2, 0, (3 - 1.0 * 2) * 2 + 1, 0.5 + 3.0 / 6},
      {"carried", kMass, 2, 8, 8 * 2.5 + 1, 3},
      {"exchange", 1, none, 1.6, 4, 1.0},
  };
  for (const Case& k : cases) {
    std::vector<Cond> conds = {{1, 1, k.coef, 3}};
    if (!std::isnan(k.a)) conds.push_back({1, 2, kFixMass, static_cast<float>(k.a)});
    OneFace o(conds);
    hc::HcContext& c = o.c;
    c.cas.PhiIdx.ITG = 1;
    c.cas.DH_BC(1)[0] = 0.25f;
    for (i32 cell = c.uskr.IpCVF; cell <= c.uskr.IpCVL; ++cell) c.marr.u.CpG(cell, 1) = 2.0f;
    o.x.apply(1);
    EXPECT_DOUBLE_EQ(o.Ap(), k.Ap) << k.what;
    EXPECT_DOUBLE_EQ(o.Rp(), k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(o.FBV(), k.face) << k.what;
  }
}

// TG of one fluid on its kit alone (Value 3, weight 2, g 4, DH 0.25): a fixed value without
// mass flow is the conductance alone; a paired inflow of 2 carries the heat capacity, CpG 1, or
// while the specific heats vary the secant of the material's enthalpy between the cell
// (stored 1) and Value (6): (1 − 6)/(0.5 − 3) = 2; the flux kind takes out the cell's
// enthalpy from the reference 0.5, CpG·TG or the stored one. Kind -6 is refused.
TEST(UskBCTemp, HeatOfTheInflowOnAKit) {
  struct Case {
    const char* what;
    float coef;
    double a;  // the paired mass rate; NaN: unpaired
    bool varying;
    double Ap, Rp, face;
    bool refused;
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"fixed value", kFixVal, none, true, 8, 8 * 2.5, 3, false},
      {"carried", kMass, 2, false, 4, 4 * 2.5 + 1, 3, false},
      {"carried, the secant", kMass, 2, true, 8, 8 * 2.5 + 1, 3, false},
      {"flux", kFlux, 2, false, 0, (3 - 1.0 * 2) * 2 + 1, (6 * 0.5 + 3) / 6, false},
      {"flux, the stored enthalpy", kFlux, 2, true, 0, (3 - 1.5 * 2) * 2 + 1, (6 * 0.5 + 3) / 6,
       false},
      {"per unit of mass", kByMass, 2, true, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    FaceKit f(k.coef, 3, k.a);
    const uskheat::HeatKit heat(k.varying);
    const hc::UskBCTempKit t{f.kit, heat.kit, 0.25};
    double term = 0;
    EXPECT_EQ(hc::uskBCTemp(t, {1, 1, 1}, 2, 0.5, 6, term), !k.refused) << k.what;
    EXPECT_DOUBLE_EQ(f.Ap[1], k.Ap) << k.what;
    EXPECT_DOUBLE_EQ(f.Rp[1], k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(f.fbv[1], k.face) << k.what;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp)) << k.what;
  }
}

// The mass rate of the paired PF condition by its kind, seen through a carried T (Sp = a+·w):
// a fixed pressure 1000·(Value − Pc), a resistance Coef·(Value − Pc), an opening
// sqrt(2·|Coef|·|Value − Pb|) with Pb extrapolated to the face by the PF gradient and the sign
// of Value − Pc.
TEST(UskPFMassRate, KindsOfThePairedCondition) {
  struct Case {
    const char* what;
    float coef;
    double a;
  };
  // Value 1, Pc 0.5, PF gradient 0.4 along X, the face 0.5 beyond the centre: Pb 0.7.
  const Case cases[] = {{"fixed pressure", kFixPress, 500},
                        {"resistance", 2, 1},
                        {"opening", -2, std::sqrt(2 * 2 * 0.3)}};
  for (const Case& k : cases) {
    OneFace o({{1, 1, kMass, 3}, {1, 2, k.coef, 1}});
    hc::HcContext& c = o.c;
    o.x.field(2, 0.5);
    for (i32 cell = c.uskr.IpCVF; cell <= c.uskr.IpCVL; ++cell) c.fields.clgrad(1, cell, 2) = 0.4;
    o.x.apply(1);
    // clAUX keeps the rate in single precision.
    EXPECT_NEAR(o.Ap(), k.a * 2, 1e-6 * k.a) << k.what;
    EXPECT_NEAR(o.Rp(), k.a * 2 * 2.5, 1e-6 * k.a) << k.what;
  }
}

// The face value from the condition alone with a PF condition on the patch: Value on inflow
// (per unit of mass over the density for kind -6), the cell value on outflow.
TEST(UskSetBoundValuesPHI, InflowValueOutflowCellValue) {
  struct Case {
    const char* what;
    float coef, m;
    double face;
  };
  const Case cases[] = {{"inflow", kFixVal, 2, 3},
                        {"outflow", kFixVal, -1, 0.5},
                        {"per unit of mass", kByMass, 2, 3 * 2 / 4.0}};
  for (const Case& k : cases) {
    OneFace o({{1, 1, k.coef, 3}, {1, 2, kFixMass, k.m}});
    hc::uskSetBoundValuesPHI(o.c, 1);
    EXPECT_DOUBLE_EQ(o.FBV(), k.face) << k.what;
    EXPECT_EQ(o.Ap(), 0.0) << k.what;
  }
}

// A velocity's coefficient goes to its sink; the residual-only mode adds the whole flux to Rp
// and nothing else; a species keeps the flux per unit area of the face.
TEST(UskAddBoundaryConds, VelocitySinkResidualOnlyAndSpeciesFlux) {
  {
    OneFace o({{1, 1, kFixVal, 3}});
    o.c.cas.PhiIdx.IUGX = 1;
    o.x.apply(1);
    EXPECT_EQ(o.Ap(), 0.0);
    EXPECT_DOUBLE_EQ(o.x.b.SrcMinus[0](4, 1), 8.0);
    EXPECT_DOUBLE_EQ(o.Rp(), 8 * 2.5);
  }
  {
    OneFace o({{1, 1, 1, 3}, {1, 2, kFixMass, 2}});
    hc::HcContext& c = o.c;
    o.x.b.make(1);
    hc::uskSetSourcePHI(c, 0, 1);
    c.usrc.ResidualOnly = true;
    c.ubc.bc = 1;
    c.ubc.pairPF = 2;
    c.fields.usFBV(o.f, 1) = 7;
    hc::uskApplyBoundPatch(c, 1);
    // (Value − φ)·Sp + a·w·φ with Sp = (a + c·g/(g + c))·w.
    EXPECT_DOUBLE_EQ(o.Rp(), 2.5 * 5.6 + 2 * 2 * 0.5);
    EXPECT_EQ(o.Ap(), 0.0);
    EXPECT_EQ(o.FBV(), 7.0);
  }
  {
    OneFace o({{1, 1, 1, 3}});
    hc::HcContext& c = o.c;
    c.model.IsConc = true;
    c.model.ConcCount = 1;
    c.model.ConcPhi[0] = 1;
    cf::Array<float, 2>& flux = o.x.b.w.bsCoFlux;
    EXPECT_TRUE(
        hc::uskAllocArray(c, o.x.b.w.reg, "bsCoFlux", flux, 1, c.uskr.IFBS_L + 1, 1, 1, 5014));
    o.x.apply(1);
    EXPECT_FLOAT_EQ(flux(o.f, 1), 1.6f * 2.5f / 2);
  }
}

// TG with two species on a flux condition: the species' face fluxes (0.4 in, 0.2 out) carry
// their heat capacities, enthalpies and the TG condition's DH coefficients into the sums of
// the face's cell, cleared first (the outflow's heat capacity in column 8, nothing in 7); the
// flux kind takes (Value − Σ h·q + Σ DH·q+)·w.
TEST(UskBCTempConc, SpeciesFluxesFillTheirSums) {
  BCBox x(uskeq::line(4), {"TG", "C1", "C2"});
  hc::HcContext& c = x.c;
  c.cas.PhiIdx.ITG = 1;
  c.model.IsConc = true;
  c.model.ConcCount = 2;
  c.model.ConcPhi = {2, 3, 0, 0, 0, 0, 0, 0};
  hc::AcUskModelArrays& m = c.marr.u;
  x.b.cell(m.CoCP, "CoCP", 2);
  x.b.cell(m.CoHH, "CoHH", 2);
  c.cas.H0G[0] = 5;
  c.cas.H0G[1] = 7;
  for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
    m.CoCP(k, 1) = 1000;
    m.CoCP(k, 2) = 1500;
    m.CoHH(k, 1) = 20;
    m.CoHH(k, 2) = 30;
    for (i32 col = 4; col <= 8; ++col) m.clAUX(k, col) = 99;
  }
  x.field(1, 350);
  const i32 f = x.face(4, 1);
  x.grid().facebs(f).Area = 2.0f;
  x.patch([&](i32 k) { return k == f; });
  x.conditions({{1, 1, kFlux, 3}, {1, 2, kFlux, 0}, {1, 3, kFlux, 0}});
  c.cas.DH_BC.e.assign(3, {});
  c.cas.DH_BC(1)[0] = 0.3f;
  c.cas.DH_BC(1)[1] = 0.4f;
  cf::Array<float, 2>& flux = x.b.w.bsCoFlux;
  ASSERT_TRUE(hc::uskAllocArray(c, x.b.w.reg, "bsCoFlux", flux, 1, c.uskr.IFBS_L + 1, 1, 2, 5014));
  flux(f, 1) = 0.4f;
  flux(f, 2) = -0.2f;
  x.apply(1);
  const double sums[] = {1000 * 0.4, 25 * 0.4 - 37 * 0.2, 0.3 * 0.4, 0, 1500 * 0.2};
  for (i32 col = 4; col <= 8; ++col)
    EXPECT_NEAR(m.clAUX(4, col), sums[col - 4], 1e-6 * 400) << "column " << col;
  EXPECT_EQ(m.clAUX(3, 4), 99.0f);  // not a cell of the patch
  EXPECT_EQ(x.b.ApG(4, 1), 0.0);
  EXPECT_NEAR(x.b.RpG(4, 1), (3 - sums[1] + sums[2]) * 2, 1e-5);
}

// A convected scalar without diffusion along the line, the face fluxes those of a PF inflow of
// 0.5 at X = 0 and the same outflow at X = 4: every cell takes the inflow value, and the
// outflow face the cell's.
TEST(UskAddBoundaryConds, ConvectedScalarTakesTheInflowValue) {
  BCBox x(uskeq::line(4), {"C", "PF"});
  hc::HcContext& c = x.c;
  c.cas.PhiIdx.IPF = 2;
  hc::TPhiInfo& p = x.b.phi(1);
  p.Phase = 1;
  p.LConv = true;
  p.LDifX = p.LDifY = p.LDifZ = false;
  const i32 in = x.face(1, -1), out = x.face(4, 1);
  x.patch([&](i32 f) { return f == in; });
  x.patch([&](i32 f) { return f == out; });
  x.conditions(
      {{1, 2, kFixMass, 0.5f}, {2, 2, kFixMass, -0.5f}, {1, 1, kMass, 2}, {2, 1, kMass, 7}});
  for (i32 f = 1; f <= x.grid().IFXYZ_P; ++f) x.b.Mflow(f, 1) = 0.5 * x.grid().facexyz(f).Area;
  for (int pass = 0; pass < 5; ++pass) {
    x.b.assemble(1);
    x.b.solveAndCorrect();
  }
  for (i32 k = 1; k <= 4; ++k) EXPECT_NEAR(c.fields.usF8(k, 1), 2.0, 1e-12) << k;
  EXPECT_DOUBLE_EQ(c.fields.usFBV(in, 1), 2.0);
  EXPECT_NEAR(c.fields.usFBV(out, 1), 2.0, 1e-12);
}

// Faces of no patch: the normal velocity component gets Porous·A/d·Γ towards 0 and the face
// value 0, the tangential one zero gradient and no coefficient; values only in mode 2; the cell
// value for every variable in mode 3. A patch without a condition is zero gradient.
TEST(UskWallFaces, ImpermeableAndFreeOfShear) {
  BCBox x(uskeq::line(4), {"UGX", "UGY", "T"});
  hc::HcContext& c = x.c;
  c.cas.PhiIdx.IUGX = 1;
  c.cas.PhiIdx.IUGY = 2;
  for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) x.b.GamG(k, 1) = 2.0f;
  c.marr.u.Porous(4, 1) = 0.5f;
  x.field(1, 0.25);
  x.field(2, 0.75);
  x.field(3, 1.5);
  const i32 f = x.face(4, 1), side = x.face(4, 2), in = x.face(1, -1);
  x.patch([&](i32 k) { return k == side; });
  x.conditions({{1, 3, kFixVal, 9}});
  x.apply(1);
  EXPECT_DOUBLE_EQ(x.b.SrcMinus[0](4, 1), 0.5 * 1 / 0.5 * 2);
  EXPECT_EQ(x.b.ApG(4, 1), 0.0);
  EXPECT_DOUBLE_EQ(x.b.RpG(4, 1), -0.5 * 1 / 0.5 * 2 * 0.25);
  EXPECT_EQ(c.fields.usFBV(f, 1), 0.0);
  EXPECT_EQ(c.fields.usFBV(side, 1), 0.25);  // a patch without a UGX condition
  EXPECT_EQ(c.fields.usFBV(in, 1), 0.0);     // the inlet face has an object of its own
  x.b.make(2);
  x.apply(2);
  EXPECT_EQ(c.fields.usFBV(f, 2), 0.75);
  // The Y faces of cell 4 other than the patch's: one wall face, normal to UGY.
  const i32 low = x.face(4, -2);
  EXPECT_EQ(c.fields.usFBV(low, 2), 0.0);
  EXPECT_DOUBLE_EQ(x.b.SrcMinus[1](4, 1), 0.5 * 1 / 0.5 * 2);

  c.fields.usFBV(f, 1) = 5;
  const double sink = x.b.SrcMinus[0](4, 1);
  hc::uskSetBoundValuesPHI(c, 1);
  EXPECT_EQ(c.fields.usFBV(f, 1), 0.0);
  EXPECT_EQ(x.b.SrcMinus[0](4, 1), sink);
  EXPECT_EQ(c.usrc.iphi, 2);  // the current variable stays
  hc::uskSetZeroGradBound(c, 1);
  EXPECT_EQ(c.fields.usFBV(f, 1), 0.25);
  // T has a condition on the patch: its value from the condition alone (not a wall: zero
  // gradient), and the walls' cell value.
  hc::uskSetBoundValuesPHI(c, 3);
  EXPECT_EQ(c.fields.usFBV(side, 3), 1.5);
  EXPECT_EQ(c.fields.usFBV(f, 3), 1.5);
  c.cas.Patches(1).IsWall = true;
  hc::uskSetBoundValuesPHI(c, 3);
  EXPECT_EQ(c.fields.usFBV(side, 3), 9.0);
}

// Kind -6 on TG stops with Solver 118 naming the variable; any kind but -3 on VOF with 150.
TEST(UskAddBoundaryConds, KindErrorsStop) {
  struct Case {
    const char* name;
    float coef;
    std::vector<std::string> text;
  };
  const Case cases[] = {{"TG", kByMass, {"C118", "TG"}}, {"VOF", kFixVal, {"C150"}}};
  for (const Case& k : cases) {
    BCBox x(uskeq::line(4), {k.name});
    hc::HcContext& c = x.c;
    if (k.name == std::string("TG")) {
      c.cas.PhiIdx.ITG = 1;
    } else {
      c.cas.PhiIdx.IVOF = 1;
    }
    x.patch([&](i32 f) { return f == x.face(4, 1); });
    x.conditions({{1, 1, k.coef, 1}});
    const hctest::Ended e = hctest::run([&] { x.apply(1); });
    EXPECT_EQ(e.code, hc::kErrorStopCode) << k.name;
    for (std::size_t i = 0; i < k.text.size(); ++i)
      EXPECT_EQ(c.err.ErrorText[i + 1], k.text[i]) << k.name;
  }
}

// A PF condition of kind -4 sets bit 15 and the fixed-pressure bit, -5 bit 15 alone, and a
// Coef evaluated per cell (whatever it gives) bit 15 alone; a patch of another variable nothing.
TEST(UskMarkPressBoundFaces, BitsByKind) {
  BCBox x(uskeq::line(4), {"T", "PF"});
  hc::HcContext& c = x.c;
  c.cas.PhiIdx.IPF = 2;
  const i32 faces[] = {x.face(4, 1), x.face(4, 2), x.face(4, -2), x.face(4, 3)};
  for (const i32 f : faces) x.patch([&](i32 k) { return k == f; });
  x.conditions({{1, 2, kFixPress, 0}, {2, 2, kFixMass, 0}, {3, 2, 0, 0}, {4, 1, kFixPress, 0}});
  hc::TVariant& v = c.cas.VBound(3).Coef;
  v.kind = cf::VariantKind::Virt;
  v.fn = [](const hc::VariantAt&, float& value) { value = kFixPress; };
  hc::uskMarkPressBoundFaces(c);
  const std::uint16_t want[][2] = {{0x8000, 1}, {0x8000, 0}, {0x8000, 0}, {0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const hc::UskFaceBS& r = x.grid().facebs(faces[i]);
    EXPECT_EQ(r.flags & 0x8000, want[i][0]) << i;
    EXPECT_EQ(r.BCFlags & 1, want[i][1]) << i;
  }
}

}  // namespace
