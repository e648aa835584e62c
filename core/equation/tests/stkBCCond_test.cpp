// The structured boundary conditions on the test block through the solver: the general condition
// with the mass of the PF condition, the flux evaluation, the temperature, the errors, the
// conditions of the pressure correction and the refresh of the boundary CVs after a correction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/stkbcbox.h"

namespace {

using namespace hc;
using bctest::BCBox;
using bctest::PatchSpec;
using i32 = std::int32_t;

constexpr std::int16_t W = 0x01, E = 0x02, S = 0x04, N = 0x08, L = 0x10, H = 0x20;
constexpr float kFixVal = -1e30f, kFixFlux = -2e30f, kMassOnly = -3e30f, kFixPress = -4e30f,
                kFixMass = -5e30f, kByMass = -6e30f, kOutPress = -7e30f, kSame = -1.66e22f;

// 5 x 4 x 3 calculated CVs of widths 1, 2 and 1: the east face of CV (6, 3, 3) has area 2 and
// lies 0.5 from its node.
MgStructSpec box() {
  MgStructSpec sp;
  sp.calc = {5, 4, 3};
  sp.width = {1.0f, 2.0f, 1.0f};
  return sp;
}

const PatchSpec kEast{"EAST", 4, {6, 6, 3, 3, 3, 3}, E, {}};

// The kind table: Gamma 3 and distance 0.5 give D = 6 per unit area, A = 2, phi 4, density 2.
struct KindRow {
  const char* what;
  float coef, value;
  bool mass;  // the patch has a PF condition FIXMASS of mass-flux density m
  float m;    //
  double ap, rp, outer;
};

BCBox kindBox(const KindRow& r) {
  BCBox b(box(), {"PF", "T"}, {kEast});
  b.var(1).Phase = 4;
  b.var(2).Phase = 4;
  std::vector<BCBox::Cond> conds = {{1, 2, r.coef, r.value}};
  if (r.mass) conds.push_back({1, 1, kFixMass, r.m});
  b.conditions(conds);
  b.current(2);
  b.c.stkWork.GamG(6, 3, 3) = 3.0f;
  b.c.marr.s.RhoG(6, 3, 3) = 2.0f;
  b.phi(2, 6, 3, 3) = 4.0;
  b.phi(2, 7, 3, 3) = -9.0;
  return b;
}

// The general condition through the solver (its kinds are the kernel's, stkBCKernel_test): the
// patch's PF condition gives the mass-flux density, the conductance is Gamma over the distance.
TEST(StkApplyBoundaryConds, GeneralConditionWithTheMassOfThePFCondition) {
  const KindRow r = {"FIXVAL inflow", kFixVal, 10, true, 1, 14, 84, 10};
  BCBox b = kindBox(r);
  b.c.res.CurRefTotRes = 1e-40;
  stkApplyBoundaryConds(b.c);
  EXPECT_EQ(b.c.les.Ap(6, 3, 3), r.ap);
  EXPECT_EQ(b.c.les.Rp(6, 3, 3), r.rp);
  EXPECT_DOUBLE_EQ(b.phi(2, 7, 3, 3), r.outer);
  EXPECT_DOUBLE_EQ(b.c.res.CurRefTotRes, 1e-40 + std::abs(r.rp));
  EXPECT_EQ(b.c.les.Ap(6, 3, 2), 0.0);
}

// In flux-evaluation mode the condition adds the whole boundary flux to Rp and changes neither
// Ap nor the boundary value.
TEST(StkApplyOneBC, FluxEvaluationChangesRpOnly) {
  BCBox b = kindBox({"linear -2", -2, 10, false, 0, 0, -24, -9});
  StkBCState& s = b.bc();
  s.iCurPatch = 1;
  s.iCurBC = acFindBound(b.c.cas, 1, 2);
  s.MassBC = 0;
  s.BCFluxEvalMode = true;
  stkApplyOneBC(b.c);
  EXPECT_EQ(b.c.les.Ap(6, 3, 3), 0.0);
  EXPECT_EQ(b.c.les.Rp(6, 3, 3), -24.0);
  EXPECT_EQ(b.phi(2, 7, 3, 3), -9.0);
}

// The wall functions' face coefficient (5) at every CV asked.
struct WallFunctions final : AcNamedModel, AcWallModel {
  WallFunctions() : AcNamedModel("wall functions") {}
  bool treats(i32) const override { return true; }
  double wallGamma(const AcWallFace&) override {
    ++asked;
    return 5.0;
  }
  int asked = 0;
};

// A fixed value on a wall patch of a turbulent variable with the wall-function map: within the
// start delay of the transport model (sweep 5 of SweepBeforeKE 5) the laminar conductance
// Γ·A/D (Ap 12), past it the wall functions' coefficient over the wall record's distance.
TEST(StkApplyBoundaryConds, WallFunctionsWaitForTheTurbulenceDelay) {
  for (const bool past : {false, true}) {
    BCBox b(box(), {"T"}, {{"EAST", 4, {6, 6, 3, 3, 3, 3}, E, {}, true}});
    b.var(1).Phase = 4;
    b.var(1).LTurb = true;
    b.conditions({{1, 1, kFixVal, 10}});
    b.current(1);
    b.c.stkWork.GamG(6, 3, 3) = 3.0f;
    b.phi(1, 6, 3, 3) = 4.0;
    cf::Array3<i32> map(b.c.les.IDF, b.c.les.IDL, 0);
    map(6, 3, 3) = 1;
    const std::vector<float> dist = {0.125f};
    b.bc().wall = {map.span().data(), dist};
    auto wall = std::make_shared<WallFunctions>();
    acRegisterModel(b.c.models, wall);
    b.c.turb.TurbModel = 3;
    b.c.loop.iSweep = 5;
    b.c.loop.set.SweepBeforeKE = past ? 4 : 5;
    stkApplyBoundaryConds(b.c);
    EXPECT_EQ(wall->asked > 0, past);
    if (past) {
      EXPECT_GT(b.c.les.Ap(6, 3, 3), 12.0);
    } else {
      EXPECT_EQ(b.c.les.Ap(6, 3, 3), 12.0);
    }
  }
}

// BCFluxSum sums the magnitudes of the terms; a boundary patch without a condition of the
// variable leaves its equation alone and copies the inner value outwards.
TEST(StkApplyBoundaryConds, FluxSumAndPatchWithoutCondition) {
  BCBox b(box(), {"T"},
          {{"EAST", 4, {6, 6, 3, 4, 3, 3}, E, {}}, {"WEST", 4, {2, 2, 3, 3, 3, 3}, W, {}}});
  b.var(1).Phase = 4;
  b.conditions({{1, 1, kFixVal, 10}});
  b.current(1);
  for (i32 iy : {3, 4}) b.c.stkWork.GamG(6, iy, 3) = 3.0f;
  b.phi(1, 6, 3, 3) = 4.0;
  b.phi(1, 6, 4, 3) = 16.0;
  b.phi(1, 2, 3, 3) = 2.5;
  b.c.res.CurRefTotRes = 1.0;
  stkApplyBoundaryConds(b.c);
  EXPECT_EQ(b.c.les.Rp(6, 3, 3), 72.0);
  EXPECT_EQ(b.c.les.Rp(6, 4, 3), -72.0);
  EXPECT_EQ(b.c.res.CurRefTotRes, 145.0);
  EXPECT_EQ(b.c.les.Ap(2, 3, 3), 0.0);
  EXPECT_EQ(b.c.les.Rp(2, 3, 3), 0.0);
  EXPECT_EQ(b.phi(1, 1, 3, 3), 2.5);
}

// The temperature: a fixed value without a mass flow is the Dirichlet term; with inflow the
// heat capacity flux c m+ joins the coefficient and the source carries H m A.
TEST(StkApplyBoundaryConds, TemperatureConditions) {
  const KindRow rows[] = {
      {"FIXVAL", kFixVal, 10, false, 0, 12, 72, 10},
      {"FIXFLUX", kFixFlux, 5, false, 0, 0, 10, 4 + 5.0 / 6.0},
      // K = (c m+ + Coef D / (D + Coef)) A = (1 + 1.5) 2; source H m A = 4 x 1 x 2
      {"linear 2 inflow", 2, 10, true, 1, 5, 5 * 6 + 8, 10},
  };
  for (const KindRow& r : rows) {
    BCBox b(box(), {"PF", "TG"}, {kEast});
    b.var(1).Phase = 4;
    b.var(2).Phase = 4;
    std::vector<BCBox::Cond> conds = {{1, 2, r.coef, r.value}};
    if (r.mass) conds.push_back({1, 1, kFixMass, r.m});
    b.conditions(conds);
    b.current(2);
    b.c.stkWork.GamG(6, 3, 3) = 3.0f;
    b.phi(2, 6, 3, 3) = 4.0;
    stkApplyBoundaryConds(b.c);
    EXPECT_EQ(b.c.les.Ap(6, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.c.les.Rp(6, 3, 3), r.rp) << r.what;
    EXPECT_DOUBLE_EQ(b.phi(2, 7, 3, 3), r.outer) << r.what;
  }
}

// The temperature with inflow m 1 (A 2, D 6, TG 4, Val 10, CpG 3, HHG 100, H0 7) when the
// material's enthalpy "H" is the table 50 T: the face's specific heat is the secant
// (HHG − h(Val)) / (TG − Val) = (100 − 500) / −6 from |TG − Val| = DELTMIN on, the CV's CpG
// below it, with constant specific heats or without an enthalpy of the material; the enthalpy
// carried is HHG + H0, or CpG TG + H0 = 19 with constant specific heats. With a VOF variable
// h(Val) is the mixture's (Val − T0)(Y c1 + (1 − Y) c0): T0 2, densities 3 and 1, specific heats
// 40 and 20, so 8 x 35 = 280 at volume fraction 0.5 (Y 0.75) and 8 x 20 = 160 without a VOF
// condition; the free-surface model (a wall model) gives the wall conductance GamG / Dist of
// the CV.
struct VOFWall final : AcNamedModel, AcWallModel {
  VOFWall() : AcNamedModel("VOF") {}
  bool treats(i32) const override { return true; }
  double wallGamma(const AcWallFace& f) override { return f.gam; }
};

TEST(StkApplyBoundaryConds, TemperatureTabulatedEnthalpy) {
  struct Row {
    const char* what;
    float coef, value;
    double deltmin;
    bool constCP;
    i32 hgRow;
    int vof;  // 0 no VOF variable, 1 VOF with a condition of volume fraction 0.5, 2 without one
    double ap, rp;
  };
  const double s = 400.0 / 6.0;  // the secant specific heat without VOF
  const Row rows[] = {
      // K = (c m+ + 2 D / (D + 2)) A, Rp += K (Val − TG) + H m A
      {"secant", 2, 10, 1, false, 1, 0, (s + 1.5) * 2, (s + 1.5) * 2 * 6 + 107 * 2},
      {"|dT| equal to DELTMIN", 2, 10, 6, false, 1, 0, (s + 1.5) * 2, (s + 1.5) * 12 + 214},
      {"|dT| below DELTMIN", 2, 10, 6.5, false, 1, 0, 9, 9 * 6 + 214},
      {"constant specific heats", 2, 10, 1, true, 1, 0, 9, 9 * 6 + 19 * 2},
      {"no enthalpy of the material", 2, 10, 1, false, 0, 0, 9, 9 * 6 + 214},
      {"MASSONLY", kMassOnly, 10, 1, false, 1, 0, s * 2, s * 12 + 214},
      {"FIXVAL", kFixVal, 10, 1, false, 1, 0, (s + 6) * 2, (s + 6) * 12 + 214},
      // flux only: (Val − H m) A
      {"FIXFLUX", kFixFlux, 5, 1, false, 1, 0, 0, (5 - 107) * 2},
      {"FIXFLUX constant specific heats", kFixFlux, 5, 1, true, 1, 0, 0, (5 - 19) * 2},
      // c = (100 − 280) / −6 = 30 and (100 − 160) / −6 = 10
      {"VOF", 2, 10, 1, false, 1, 1, 31.5 * 2, 31.5 * 12 + 214},
      {"VOF without its condition", 2, 10, 1, false, 1, 2, 11.5 * 2, 11.5 * 12 + 214},
  };
  for (const Row& r : rows) {
    std::vector<std::string> vars = {"PF", "TG"};
    if (r.vof != 0) vars.push_back("VOF");
    BCBox b(box(), vars, {kEast});
    for (i32 i = 1; i <= static_cast<i32>(vars.size()); ++i) b.var(i).Phase = 4;
    std::vector<BCBox::Cond> conds = {{1, 1, kFixMass, 1.0f}, {1, 2, r.coef, r.value}};
    if (r.vof == 1) conds.push_back({1, 3, kMassOnly, 0.5f});
    b.conditions(conds);
    AcCase& cas = b.c.cas;
    cas.DELTMIN = r.deltmin;
    cas.H0G[0] = 7.0f;
    cas.HgId.e = {{r.hgRow, 0, 0, 0, 0, 0, 0, 0}};
    cas.HgId.allocated = true;
    TVariant h;
    h.kind = cf::VariantKind::MyTable;
    h.name = "#MyTable";
    h.TableArg = 2;
    h.TablePoints = 2;
    h.Table = std::vector<float>{0.0f, 0.0f, 100.0f, 5000.0f};
    cas.MatPropValue.e = {h};
    cas.MatPropValue.allocated = true;
    AcModel& md = b.c.model;
    if (r.vof != 0) {
      acRegisterModel(b.c.models, std::make_shared<VOFWall>());
      cas.T0 = 2.0f;
      md.DensFLU = 3.0f;
      md.DensGAS = 1.0f;
      md.CPFLU = 40.0f;
      md.CPGAS = 20.0f;
    }
    b.c.loop.IsFlowPropDone.IsConstCP = r.constCP;
    AcStkModelArrays& m = b.c.marr.s;
    m.HHG = cf::Array3<float>(b.c.les.IDF, b.c.les.IDL, 0.0f);
    m.HHG(6, 3, 3) = 100.0f;
    m.CpG(6, 3, 3) = 3.0f;
    b.c.stkWork.GamG(6, 3, 3) = 3.0f;
    b.phi(2, 6, 3, 3) = 4.0;
    b.current(2);
    stkApplyBoundaryConds(b.c);
    EXPECT_NEAR(b.c.les.Ap(6, 3, 3), r.ap, 1e-9 * std::abs(r.ap)) << r.what;
    EXPECT_NEAR(b.c.les.Rp(6, 3, 3), r.rp, 1e-9 * std::abs(r.rp)) << r.what;
    EXPECT_EQ(b.phi(2, 6, 3, 3), 4.0) << r.what << ": TG restored after the table";
  }
}

// The volume fraction: a MASSONLY condition adds the volume flux of the VOF phase and, on
// inflow, takes its value outwards and into the face fraction.
TEST(StkApplyBoundaryConds, VOFMassOnlyAddsTheVolumeFlux) {
  BCBox b(box(), {"PF", "VOF"}, {kEast});
  b.var(1).Phase = 4;
  b.var(2).Phase = 4;
  b.conditions({{1, 2, kMassOnly, 0.5f}, {1, 1, kFixMass, 1.0f}});
  b.c.model.DensFLU = 1000.0f;
  b.c.model.DensGAS = 1.0f;
  b.c.marr.s.FracVOF[0] = cf::Array3<float>(b.c.les.IDF, b.c.les.IDL, 0.0f);
  b.current(2);
  b.c.res.CurRefTotRes = 0;
  stkApplyBoundaryConds(b.c);
  const double w = 2.0 * 1.0 / (0.5 * 1000.0 + 0.5 * 1.0) * 0.5;
  EXPECT_DOUBLE_EQ(b.c.les.Rp(6, 3, 3), w);
  EXPECT_EQ(b.c.les.Ap(6, 3, 3), 0.0);
  EXPECT_DOUBLE_EQ(b.c.res.CurRefTotRes, w);
  EXPECT_EQ(b.phi(2, 7, 3, 3), 0.5);
  EXPECT_EQ(b.c.marr.s.FracVOF[0](7, 3, 3), 0.5f);
}

// With species tracking the species condition keeps its boundary flux density per face; the
// temperature condition then takes the heat-capacity, enthalpy and DH sums of the species in
// place of the single fluid's.
TEST(StkApplyBoundaryConds, TemperatureWithSpeciesSums) {
  BCBox b(box(), {"PF", "C1", "TG"}, {kEast});
  for (i32 i = 1; i <= 3; ++i) b.var(i).Phase = 4;
  b.conditions({{1, 1, kFixMass, 1.0f}, {1, 2, kFixVal, 0.2f}, {1, 3, 2.0f, 10.0f}});
  b.c.cas.DH_BC(3)[0] = 0.5f;
  AcModel& m = b.c.model;
  m.IsConc = true;
  m.ConcCount = 1;
  m.ConcPhi[0] = 2;
  b.table(b.c.stkWork.dir[0].CoFlux, 1);
  b.table(b.c.marr.s.CoCP, 1);
  b.table(b.c.marr.s.CoHH, 1);
  b.c.marr.s.CoCP.view().column(1)(6, 3, 3) = 2.0f;
  b.c.marr.s.CoHH.view().column(1)(6, 3, 3) = 10.0f;
  b.c.stkWork.GamG(6, 3, 3) = 3.0f;
  b.phi(2, 6, 3, 3) = 0.1;
  b.phi(3, 6, 3, 3) = 4.0;

  b.current(2);
  stkApplyBoundaryConds(b.c);
  // K = (m+ + D) A = 14; flux = K (0.2 - 0.1) + m A 0.1 = 1.6 through A = 2
  EXPECT_NEAR(b.c.stkWork.dir[0].CoFlux.view().column(1)(7, 3, 3), 0.8, 1e-6);

  for (double& v : b.c.stkWork.G.Ap.span()) v = 0;
  for (double& v : b.c.stkWork.G.Rp.span()) v = 0;
  b.current(3);
  stkApplyBoundaryConds(b.c);
  // sums: c m+ = 2 x 0.8, H m = 10 x 0.8, DH = 0.5 x 0.8; K = (1.6 + 2 D / (D + 2)) A
  const double K = (1.6 + 1.5) * 2.0, S = (8.0 + 0.4) * 2.0;
  EXPECT_NEAR(b.c.les.Ap(6, 3, 3), K, 1e-5);
  EXPECT_NEAR(b.c.les.Rp(6, 3, 3), K * 6.0 + S, 1e-5);
  EXPECT_EQ(b.phi(3, 7, 3, 3), 10.0);  // inflow: the condition's value
}

// BYMASS on the temperature and a VOF condition other than MASSONLY stop the run with their
// catalogue texts.
TEST(StkApplyBoundaryConds, ForbiddenKindsStop) {
  struct Row {
    const char* var;
    float coef;
    std::vector<std::string> console;
  };
  const Row rows[] = {
      {"TG", kByMass, {"C1", "C118", "TG"}},
      {"VOF", kFixVal, {"C1", "C150"}},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {r.var}, {kEast});
    b.var(1).Phase = 4;
    b.conditions({{1, 1, r.coef, 1.0f}});
    b.current(1);
    const hctest::Ended e = hctest::run([&] { stkApplyBoundaryConds(b.c); });
    EXPECT_EQ(e.code, 777) << r.var;
    EXPECT_EQ(e.console, r.console) << r.var;
  }
}

// ---- the pressure correction ------------------------------------------------------------------

struct PressRow {
  const char* what;
  PatchSpec patch;
  float coef, value;
  double ap, rp;
  i32 face;        // MFlowX index of the face
  double mflow;    // stored there
  double outer;    // PF beyond the face
  bool levelFree;  // the pin flag after the condition
};

TEST(StkBCPressCorrCB, PressureCorrectionKinds) {
  const PatchSpec west{"WEST", 4, {2, 2, 3, 3, 3, 3}, W, {}};
  const PressRow rows[] = {
      {"FIXPRESS", kEast, kFixPress, 3, 2000, 5000, 7, -5000, 3, false},
      {"FIXMASS", kEast, kFixMass, 3, 0, 6, 7, -6, 0.5, true},
      {"FIXMASS west", west, kFixMass, 3, 0, 6, 2, 6, 0.5, true},
      {"linear", kEast, 4, 3, 8, 20, 7, -20, 3, false},
      {"FIXPRESS west", west, kFixPress, 3, 2000, 5000, 2, 5000, 3, false},
  };
  for (const PressRow& r : rows) {
    BCBox b(box(), {"PF", "UGX"}, {r.patch});
    b.var(1).Phase = 4;
    b.conditions({{1, 1, r.coef, r.value}});
    b.current(1);
    const i32 ix = r.patch.box[0];
    b.phi(1, ix, 3, 3) = 0.5;
    b.phi(1, ix + (r.face == 7 ? 1 : -1), 3, 3) = -1;
    b.c.loop.sweep.IsPLevelFree = true;
    b.c.res.CurRefTotRes = 0;
    b.c.res.RefMassBal = 0;
    stkApplyBoundaryConds(b.c);
    EXPECT_EQ(b.c.les.Ap(ix, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.c.les.Rp(ix, 3, 3), r.rp) << r.what;
    EXPECT_EQ(b.c.stkWork.MassCV(ix, 3, 3), r.rp) << r.what;
    EXPECT_EQ(b.c.res.CurRefTotRes, std::abs(r.rp)) << r.what;
    EXPECT_EQ(b.c.res.RefMassBal, std::abs(r.rp)) << r.what;
    EXPECT_EQ(b.c.stkWork.dir[0].MFlow(r.face, 3, 3), r.mflow) << r.what;
    EXPECT_EQ(b.phi(1, ix + (r.face == 7 ? 1 : -1), 3, 3), r.outer) << r.what;
    EXPECT_EQ(b.c.loop.sweep.IsPLevelFree, r.levelFree) << r.what;
  }
}

// The outlet-pressure condition on an east side: P = (6, 3, 3), its inner neighbour (5, 3, 3),
// the face between them at index 6; with ApU below 1e-30 the fixed form.
TEST(StkBCPressCorrCB, OutletPressureFormula) {
  for (const double ApU : {3.0, 1e-31}) {
    BCBox b(box(), {"PF", "UGX"}, {kEast});
    b.var(1).Phase = 4;
    b.conditions({{1, 1, kOutPress, 3.0f}});
    b.current(1);
    const StkGridState& s = b.s();
    ASSERT_EQ(s.cxp(5), 0.5f);
    ASSERT_EQ(s.cxe(5), 0.5f);
    b.phi(1, 5, 3, 3) = 1.0;
    b.phi(1, 6, 3, 3) = 0.5;
    b.phi(2, 6, 3, 3) = 0.5;  // U at the face
    b.c.stkWork.dir[0].ApUG(6, 3, 3) = ApU;
    b.c.marr.s.RhoG(6, 3, 3) = 2.0f;
    b.c.marr.s.stAUX.view().column(9)(6, 3, 3) = 4.0f;
    stkApplyBoundaryConds(b.c);
    double K, I;
    if (ApU > 1) {
      // delta = 1, h = 0.5, a = ApU delta / (2 + 0.5 x 2) = 1, PF_f = 0.75, b = 2.25
      K = 2.0 * 3.0 * 1.0 / 0.5;
      I = -2.0 * (4.0 / 1.0 + 0.5) - 2.0 * 3.0 * ((0.5 - 3.0) * 1.0 / 0.5 + 2.25);
    } else {
      K = 1000;
      I = -2.0 * 0.5;
    }
    EXPECT_DOUBLE_EQ(b.c.les.Ap(6, 3, 3), K * 2) << ApU;
    EXPECT_DOUBLE_EQ(b.c.les.Rp(6, 3, 3), I * 2) << ApU;
    EXPECT_DOUBLE_EQ(b.c.stkWork.dir[0].MFlow(7, 3, 3), -I * 2) << ApU;
    EXPECT_EQ(b.phi(1, 7, 3, 3), 3.0) << ApU;
  }
}

// The mass-flux density of a PF condition per kind, as the convected variables take it.
TEST(StkBCMassFlowCB, MassFluxDensityPerKind) {
  struct Row {
    float coef, value;
    double m;
  };
  const Row rows[] = {
      {kFixMass, 3, 3},       {kFixPress, 3, 2500}, {4, 3, 10},
      {kOutPress, 3, 7.5},  // the outlet formula of the test above, per unit area
      {kFixMass, kSame, 0.5},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {"PF", "UGX"}, {kEast});
    b.var(1).Phase = 4;
    b.var(2).Phase = 4;
    b.conditions({{1, 1, r.coef, r.value}});
    b.current(2);
    b.phi(1, 5, 3, 3) = 1.0;
    b.phi(1, 6, 3, 3) = 0.5;
    b.phi(2, 6, 3, 3) = 0.5;
    b.c.stkWork.dir[0].ApUG(6, 3, 3) = 3.0;
    b.c.marr.s.RhoG(6, 3, 3) = 2.0f;
    b.c.marr.s.stAUX.view().column(9)(6, 3, 3) = 4.0f;
    b.bc().iCurPatch = 1;
    stkBCEvalVariants(b.c, 1);
    const StkBCKit pf = stkBCPressKit(b.c);
    stkVisitPatchCVs(b.c, 1, [&](const BcPos& q, i32) { stkBCMassFlowCB(b.c, pf, q); });
    EXPECT_DOUBLE_EQ(b.c.marr.s.stAUX.view().column(1)(6, 3, 3), r.m) << r.coef;
  }
}

// ---- boundary values ----------------------------------------------------------------------

// stkRefreshBoundaryValues: a wall takes its Value, an inflow its Value (BYMASS: Value x
// inflow / density / area), outflow, conditions other than a fixed value, patches without a
// condition and open faces zero gradient; the current variable is restored.
TEST(StkRefreshBoundaryValues, OuterValuesByCondition) {
  BCBox b(box(), {"PF", "T"},
          {{"WALL", 4, {2, 2, 3, 3, 3, 3}, W, {}, true},
           {"IN", 4, {6, 6, 3, 3, 3, 3}, E, {}},
           {"OUT", 4, {4, 4, 5, 5, 3, 3}, N, {}},
           {"NONE", 4, {4, 4, 2, 2, 3, 3}, S, {}},
           {"LIN", 4, {3, 3, 3, 3, 2, 2}, L, {}},
           {"FIX", 4, {3, 3, 3, 3, 4, 4}, H, {}}});
  b.var(1).Phase = 4;
  b.var(2).Phase = 4;
  b.conditions({{1, 2, 2, 7},
                {2, 2, kByMass, 6},
                {2, 1, kFixMass, 1},
                {3, 2, kFixVal, 9},
                {3, 1, kFixMass, -1},
                {5, 2, 2, 7},
                {6, 2, kFixVal, 9}});
  b.current(1);
  const StkArray3<double> T = b.c.fields.F8.view().column(2);
  for (i32 iz = 1; iz <= 5; ++iz)
    for (i32 iy = 1; iy <= 6; ++iy)
      for (i32 ix = 1; ix <= 7; ++ix) T(ix, iy, iz) = ix + 10 * iy + 100 * iz;
  b.c.stkWork.dir[0].MFlow(7, 3, 3) = -8.0f;  // inflow through an east face
  b.c.stkWork.dir[1].MFlow(4, 6, 3) = 3.0f;   // outflow through a north face
  b.c.marr.s.RhoG(6, 3, 3) = 2.0f;
  stkRefreshBoundaryValues(b.c, 2);
  EXPECT_EQ(T(1, 3, 3), 7.0);
  EXPECT_EQ(T(7, 3, 3), 6.0 * 8.0 / 2.0 / 2.0);
  EXPECT_EQ(T(4, 6, 3), 354.0);
  EXPECT_EQ(T(4, 1, 3), 324.0);
  EXPECT_EQ(T(3, 3, 1), 233.0);
  EXPECT_EQ(T(3, 3, 5), 9.0);
  EXPECT_EQ(T(1, 5, 4), 452.0);  // an open west face
  EXPECT_EQ(T(5, 4, 5), 445.0);  // an open high face
  EXPECT_EQ(b.bc().iCurPhi, 1);

  // Only the patches without a condition, and the open faces.
  for (i32 iz = 1; iz <= 5; ++iz)
    for (i32 iy = 1; iy <= 6; ++iy)
      for (i32 ix = 1; ix <= 7; ++ix) T(ix, iy, iz) = ix + 10 * iy + 100 * iz;
  stkRefreshUnsetBoundaryValues(b.c, 2);
  EXPECT_EQ(T(1, 3, 3), 331.0);
  EXPECT_EQ(T(3, 3, 5), 533.0);
  EXPECT_EQ(T(4, 1, 3), 324.0);
  EXPECT_EQ(T(1, 5, 4), 452.0);
  EXPECT_EQ(b.bc().iCurPhi, 1);
}

}  // namespace
