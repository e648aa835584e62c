// The turbulence framework on small compiled cases: the settings it reads and derives, the calls
// it makes of a model's row (spy rows), NuTur from NuTVar on both grid kinds, the wall override,
// the largest turbulence length and the listing block.
#include "turbulence/acTurb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/case/acVariant.h"
#include "core/equation/acModel.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskFlux.h"
#include "core/grid/stkAccess.h"
#include "core/minigrid/mgStruct.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"
#include "turbulence/acTurbLvel.h"
#include "turbulence/acTurbModels.h"
#include "turbulence/acWallLaw.h"

namespace {

using hc::i32;
using Lines = std::vector<std::string>;

// The calls a row receives, in order.
class SpyRow final : public hc::AcTurbRow {
 public:
  explicit SpyRow(Lines& log) : log_(log) {}
  std::function<void(hc::HcContext&, hc::AcTurbState&)> onRead, onInit, onSetup;

  void read(hc::HcContext& c, hc::AcTurbState& s) override {
    log_.push_back("Read");
    if (onRead) onRead(c, s);
  }
  void setup(hc::HcContext& c, hc::AcTurbState& s) override {
    log_.push_back("Setup");
    if (onSetup) onSetup(c, s);
  }
  void free(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("Free"); }
  void init(hc::HcContext& c, hc::AcTurbState& s) override {
    log_.push_back("Init");
    if (onInit) onInit(c, s);
  }
  void print(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("Print"); }
  void beginSweep(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("BeginSweep"); }
  void beforeSolve(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("BeforeSolve"); }
  void wallHeat(hc::HcContext&, hc::AcTurbState&, i32 iphi) override {
    log_.push_back("WallHeat " + std::to_string(iphi));
  }
  void sources(const hc::AcTurbState&, const hc::StkTermInputs& in, const hc::StkSystem&) override {
    log_.push_back("Sources st " + std::to_string(in.iphi));
  }
  void sources(const hc::AcTurbState&, const hc::UskTermInputs& in, const hc::UskSystem&) override {
    log_.push_back("Sources us " + std::to_string(in.iphi));
  }
  void step(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("Step"); }
  void stepReport(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("StepReport"); }
  void output(hc::HcContext&, hc::AcTurbState&) override { log_.push_back("Output"); }

 private:
  Lines& log_;
};

class SpyForce final : public hc::AcTurbLESForce {
 public:
  explicit SpyForce(Lines& log) : log_(log) {}
  void force(int code, const hc::StkTermInputs& in, const hc::StkSystem&) override {
    log_.push_back("LES " + std::to_string(code) + " " + std::to_string(in.iphi));
  }
  void force(int code, const hc::UskTermInputs& in, const hc::UskSystem&) override {
    log_.push_back("LES " + std::to_string(code) + " " + std::to_string(in.iphi));
  }

 private:
  Lines& log_;
};

// PHI numbers of the cases below.
constexpr i32 kUGX = 1, kKTUR = 2, kEPSTUR = 3, kTG = 4, kC1 = 5;

// A compiled case with UGX, KTUR, EPSTUR, TG and a species C1, the [Turbulence] lines and the
// [Main] lines given.
std::string kid(const std::string& turb, const std::string& main = "") {
  return "[PHI VARIABLES]\nNAME,1,\"UGX\"\nNAME,2,\"KTUR\"\nNAME,3,\"EPSTUR\"\nNAME,4,\"TG\"\n"
         "NAME,5,\"C1\"\n[TURBULENCE]\n" +
         turb + "[MAIN]\nNOPHI,0,5\n" + main;
}

// A constant variant of the value, kept as read.
void expectConst(const hc::TVariant& v, float value) {
  EXPECT_EQ(v.kind, cf::VariantKind::Const);
  EXPECT_FLOAT_EQ(v.value, value);
}

// A case read up to its variables with the framework registered, its rows spies of the models
// given, each logging into log.
struct TurbCase : hctest::TablesCase {
  Lines log;
  std::shared_ptr<hc::AcTurbFramework> fw;
  std::array<std::shared_ptr<SpyRow>, 13> spies{};

  explicit TurbCase(const std::string& text, std::vector<int> models = {2}, bool force = false)
      : TablesCase(text) {
    hc::acReadPHIVariables(c);
    hc::AcTurbRows rows{};
    for (const int m : models) {
      spies[static_cast<std::size_t>(m)] = std::make_shared<SpyRow>(log);
      rows[static_cast<std::size_t>(m)] = spies[static_cast<std::size_t>(m)];
    }
    fw = std::make_shared<hc::AcTurbFramework>(rows,
                                               force ? std::make_shared<SpyForce>(log) : nullptr);
    hc::acRegisterModel(c.models, fw);
  }
  const hc::AcTurbSettings& set() const { return fw->state.set; }
  void read() { hc::acTurbRead(c); }
};

// ---- reading --------------------------------------------------------------------------------

// The delay and the ramp by model and SweepBeforeKE, in the framework and the loops' copies,
// and the sweep from which the turbulence update is allowed.
TEST(AcTurbRead, DelayAndRampByTheModel) {
  const struct {
    const char* turb;
    i32 delay, ramp, allowedFrom;
  } cases[] = {
      {"TURBMODEL,0,2\n", 100, 40, 2},
      {"TURBMODEL,0,2\nSWEEPBEFOREKE,0,7\n", 7, 2, 2},
      {"TURBMODEL,0,2\nSWEEPBEFOREKE,0,0\n", 0, 0, 1},
      {"TURBMODEL,0,2\nSWEEPBEFOREKE,0,-5\n", -5, 0, 2},
      {"TURBMODEL,0,1\nSWEEPBEFOREKE,0,50\n", 0, 0, 1},
  };
  for (const auto& k : cases) {
    TurbCase t(kid(k.turb), {1, 2});
    t.read();
    EXPECT_EQ(t.set().SweepBeforeKE, k.delay) << k.turb;
    EXPECT_EQ(t.set().NoSmoSweepKE, k.ramp) << k.turb;
    EXPECT_EQ(t.c.loop.set.SweepBeforeKE, k.delay) << k.turb;
    EXPECT_EQ(t.c.loop.set.NoSmoSweepKE, k.ramp) << k.turb;
    EXPECT_EQ(t.c.loop.set.TimeBeforeKE, 4) << k.turb;
    t.c.loop.iSweep = 1;
    EXPECT_EQ(hc::acTurbUpdateAllowed(hc::acTurbSweepState(t.c)), k.allowedFrom == 1) << k.turb;
    EXPECT_EQ(t.log, Lines{"Read"}) << k.turb;
  }
}

// The defaults of the negative constants (a zero stays), the derived powers and the y+ of the
// laminar limit, the keys of the section in any order, and IsUseWallTUR set before the Read.
TEST(AcTurbRead, ConstantsAndTheirPowers) {
  TurbCase t(
      kid("CTMU,0,-1.\nTKEFUN,0,\"trwLAUND\"\nTIMEBEFOREKE,0,9\nTURBMODEL,0,2\n"
          "NUTVAR,0,0\nCONST,0,1.E-3\nSIGMATUR,2,0\nCONST,0,0.9\n"));
  bool wallFlag = false;
  t.spies[2]->onRead = [&](hc::HcContext&, hc::AcTurbState& s) { wallFlag = s.set.IsUseWallTUR; };
  t.read();
  const hc::AcTurbSettings& s = t.set();
  EXPECT_TRUE(wallFlag);
  EXPECT_EQ(t.c.turb.TurbModel, 2);
  EXPECT_EQ(s.TKEFun, "trwLAUND");
  EXPECT_EQ(s.TimeBeforeKE, 9);
  EXPECT_FLOAT_EQ(s.CtMU, 0.09f);
  EXPECT_FLOAT_EQ(s.CtKappa, 0.41f);
  EXPECT_FLOAT_EQ(s.CtE, 8.6f);
  EXPECT_FLOAT_EQ(s.CtMasL, 2.0f);
  EXPECT_NEAR(s.CtMU075, 0.1643168, 1e-6);
  EXPECT_NEAR(s.CtMU025, 0.5477226, 1e-6);
  EXPECT_NEAR(s.CtMU05, 0.3, 1e-6);
  EXPECT_NEAR(s.CtKappaMU025, 0.2245663, 1e-6);
  EXPECT_NEAR(s.CtEMU025, 4.710414, 1e-5);
  EXPECT_NEAR(s.CtYPLUS_LAM, 11.1238, 1e-3);
  EXPECT_NEAR(s.CtYPLUS_LAM_K, s.CtYPLUS_LAM / 0.5477226, 1e-4);
  expectConst(t.c.cas.NuTVar, 1e-3f);
  expectConst(t.c.cas.SigmaTur(kKTUR), 0.9f);

  TurbCase zero(kid("TURBMODEL,0,2\nCTMU,0,0.\nCTKAPPA,0,0.4\nCTE,0,9.\nCTMASL,0,0.\n"));
  zero.read();
  EXPECT_EQ(zero.set().CtMU, 0.0f);
  EXPECT_EQ(zero.set().CtMasL, 0.0f);
  EXPECT_FLOAT_EQ(zero.set().CtKappa, 0.4f);
  EXPECT_FLOAT_EQ(zero.set().CtYPLUS_LAM, hc::acWallFuncYplusLam(0.4f, 9.0f));
}

// y+ of the laminar limit: the fixed point of ln(E y)/kappa.
TEST(AcWallFuncYplusLam, MeetsTheLogLaw) {
  for (const auto& [kappa, E] : {std::pair{0.41f, 8.6f}, std::pair{0.4f, 9.0f}}) {
    const float y = hc::acWallFuncYplusLam(kappa, E);
    EXPECT_NEAR(std::log(E * y) / kappa / y, 1.0, 2e-4) << kappa;
  }
  EXPECT_NEAR(hc::acWallFuncYplusLam(0.41f, 8.6f), 11.12, 0.005);
}

void structuredFields(hc::HcContext& c, const hc::MgStructSpec& spec);

// Without a model nothing is derived or listed, no GFUN is allocated and the sweep is left
// alone.
TEST(AcTurbRead, NoModelKeepsTheUnsetConstants) {
  TurbCase t(kid("TURBMODEL,0,0\nSWEEPBEFOREKE,0,7\n"));
  t.read();
  const hc::AcTurbSettings& s = t.set();
  for (const float v : {s.CtMU, s.CtKappa, s.CtE, s.CtMasL}) EXPECT_EQ(v, -123.0f);
  EXPECT_EQ(s.CtYPLUS_LAM, 0.0f);
  EXPECT_EQ(s.CtMU025, 0.0f);
  EXPECT_EQ(t.c.loop.set.SweepBeforeKE, 0);
  EXPECT_FALSE(t.c.turb.on());
  structuredFields(t.c, {});
  t.fw->afterGrid(t.c);
  EXPECT_FALSE(t.c.marr.s.GFUN.allocated());
  t.fw->afterInit(t.c);
  EXPECT_EQ(s.CtMAXLENTUR, 0.0f);
  EXPECT_EQ(hctest::variantLine(t.c.cas.NuTVar), "kind=0 value=0 name=[#Const] arg=-666 points=-1");
  const Lines lst = hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->listing(c); });
  EXPECT_TRUE(lst.empty());
  EXPECT_TRUE(t.log.empty());
}

// A model without its row stops with 420 and the number (the numbers outside 0..12 stop in the
// placeholder's Read: turbulence/tests/acTurLES_test.cpp).
TEST(AcTurbRead, AModelNotBuiltStops) {
  for (const char* n : {"2", "9"}) {
    TurbCase t(kid(std::string("TURBMODEL,0,") + n + "\n"), {1});
    const hctest::Ended e = hctest::run([&] { t.read(); });
    EXPECT_EQ(e.code, 777) << n;
    EXPECT_EQ(e.console, (Lines{"C1", "C420", "TurbModel", n})) << n;
  }
}

// The registered folder holds the framework, which the case reading reaches, and the wall
// distance from WDIS.
TEST(TurbulenceModels, TheFrameworkIsRegisteredForEveryCase) {
  hctest::TablesCase t(kid("TURBMODEL,0,2\n"));
  hc::acReadPHIVariables(t.c);
  hc::registerTurbulenceModels(t.c.models, t.c.cas);
  ASSERT_TRUE(hc::acHasModel(t.c.models, hc::kTurbFramework));
  ASSERT_TRUE(hc::acHasModel(t.c.models, "WDIS"));
  EXPECT_EQ(t.c.models.events.size(), 2u);
  EXPECT_EQ(t.c.models.terms.size(), 2u);
  EXPECT_EQ(t.c.models.walls.size(), 1u);
  EXPECT_EQ(t.c.models.values.size(), 1u);
  // The k-epsilon model's row reads its constants.
  hc::acTurbRead(t.c);
  EXPECT_EQ(t.c.turb.TurbModel, 2);
}

// ---- dispatch ----------------------------------------------------------------------------------

// Every event of a run reaches the row of the model once, in order; the LES family's models
// get the driving force (code 4) at every variable's sources, the sources only at the
// turbulence variables, the wall heat of TG and the species while the transport model is active
// and the map is not empty.
TEST(AcTurbFramework, EachEventReachesTheRow) {
  for (const int model : {2, 5, 7, 9, 10, 11}) {
    const std::string m = std::to_string(model);
    TurbCase t(kid("TURBMODEL,0," + m + "\nSWEEPBEFOREKE,0,0\n"), {model}, true);
    hc::HcContext& c = t.c;
    t.read();
    t.fw->afterGrid(c);
    t.fw->afterInit(c);
    t.fw->listing(c);
    c.loop.iSweep = 3;
    t.fw->beforeSweep(c);
    t.fw->beforeTurbulence(c);
    // The wall heat waits for a wall map.
    t.fw->wallCoefs(c, kTG);
    t.fw->state.WALLTUR.resize(1);
    for (const i32 iphi : {kUGX, kKTUR, kTG, kC1}) t.fw->wallCoefs(c, iphi);
    for (const i32 iphi : {kUGX, kKTUR, kEPSTUR}) {
      hc::StkTermInputs in;
      in.iphi = iphi;
      if (t.fw->addsTo(iphi)) t.fw->addTerms(in, hc::StkSystem{});
    }
    hc::UskTermInputs u;
    u.iphi = kKTUR;
    t.fw->addTerms(u, hc::UskSystem{});
    t.fw->beforeTimeStep(c);
    t.fw->report(c);
    t.fw->restartSaved(c);
    t.fw->finish(c);
    const bool les = model == 7 || model >= 9;
    Lines want{"Read",       "Setup",       "Init",       "Print",
               "BeginSweep", "BeforeSolve", "WallHeat 4", "WallHeat 5"};
    for (const i32 iphi : {kUGX, kKTUR, kEPSTUR}) {
      if (les) want.push_back("LES 4 " + std::to_string(iphi));
      if (iphi != kUGX) want.push_back("Sources st " + std::to_string(iphi));
    }
    if (les) want.push_back("LES 4 2");
    want.insert(want.end(), {"Sources us 2", "Step", "StepReport", "Output", "Free"});
    EXPECT_EQ(t.log, want) << model;
    EXPECT_EQ(t.fw->addsTo(kUGX), les) << model;
  }
}

// The wall heat is held back through the delay.
TEST(AcTurbFramework, NoWallHeatThroughTheDelay) {
  TurbCase t(kid("TURBMODEL,0,2\nSWEEPBEFOREKE,0,7\n"));
  t.read();
  t.fw->state.WALLTUR.resize(1);
  for (const i32 sweep : {7, 8}) {
    t.c.loop.iSweep = sweep;
    t.fw->wallCoefs(t.c, kTG);
  }
  EXPECT_EQ(t.log, (Lines{"Read", "WallHeat 4"}));
}

// ---- set-up and initialisation ----------------------------------------------------------------

// A structured block of the case's [Main] with the PHI table and the field arrays allocated, as
// the set-up leaves them.
void structuredFields(hc::HcContext& c, const hc::MgStructSpec& spec) {
  hc::mgStructBox(c, spec);
  c.model.IsFlow = true;
  hc::acAllocModelArrays(c);
}

// The same for an unstructured box.
void unstructuredFields(hc::HcContext& c, const hc::MgUnstructSpec& spec) {
  c.cas.IsUnstructured = true;
  c.cas.IsStructured = false;
  hc::mgUnstructBox(c, spec);
  c.model.IsFlow = true;
  hc::acAllocModelArrays(c);
}

// The buoyancy choice and koUTAU_UAST from the special data, and the arrays they ask for.
TEST(AcTurbSetup, BuoyancyAndTheKOmegaOption) {
  const struct {
    const char* buoy;
    bool heat;
    const char* want;
  } cases[] = {
      {"generalgrad", true, "GeneralGrad"},
      {" SimpleGrad ", true, "SimpleGrad"},
      {"General", true, "None"},
      {"GeneralGrad", false, "None"},
      {nullptr, true, "None"},
  };
  for (const auto& k : cases) {
    TurbCase t(k.heat ? kid("TURBMODEL,0,2\n") : kid("TURBMODEL,0,2\n"));
    if (!k.heat) t.c.cas.PhiIdx.ITG = 0;
    if (k.buoy) t.c.cas.SpeDat.c = {{"ModelKE_BUOY"}, {k.buoy}};
    t.c.cas.SpeDat.i = {{"koUTAU_UAST"}, {5}};
    t.read();
    structuredFields(t.c, {});
    t.fw->afterGrid(t.c);
    EXPECT_EQ(t.set().ModelKE_BUOY, k.want) << (k.buoy ? k.buoy : "absent");
    EXPECT_EQ(t.fw->state.arr.stKE_GBUOY.allocated(), std::string(k.want) != "None");
    EXPECT_EQ(t.c.marr.reg.has("stKE_GBUOY"), std::string(k.want) != "None");
    EXPECT_EQ(t.set().koUTAU_UAST, 2);
    EXPECT_TRUE(t.c.marr.s.GFUN.allocated());
    t.fw->finish(t.c);
    EXPECT_FALSE(t.c.marr.reg.has("stKE_GBUOY"));
  }
}

// The low-Reynolds arrays of TurbModel 8 on the unstructured grid; an LDIS request of the Read
// allocates LDIS without USE_LDIS.
TEST(AcTurbSetup, LowReynoldsArraysAndTheLDISRequest) {
  TurbCase t(kid("TURBMODEL,0,8\n"), {8});
  t.spies[8]->onRead = [](hc::HcContext& c, hc::AcTurbState&) { c.turb.RequestLDIS = true; };
  t.read();
  unstructuredFields(t.c, {});
  t.fw->afterGrid(t.c);
  EXPECT_TRUE(t.c.marr.u.LDIS.allocated());
  EXPECT_TRUE(t.c.marr.u.GFUN.allocated());
  EXPECT_TRUE(t.fw->state.arr.usKE_SDLOW.allocated());
  EXPECT_TRUE(t.fw->state.arr.usKE_SELOW.allocated());
  EXPECT_FALSE(t.fw->state.arr.usKE_GBUOY.allocated());
  EXPECT_TRUE(t.c.marr.reg.has("usKE_SDLOW"));
}

// The synthetic inlet is not built: its datum stops the set-up.
TEST(AcTurbSetup, TheSyntheticInletStops) {
  TurbCase t(kid("TURBMODEL,0,2\n"));
  t.c.cas.SpeDat.c = {{"GST.Inlet"}, {"inlet"}};
  t.read();
  structuredFields(t.c, {});
  const hctest::Ended e = hctest::run([&] { t.fw->afterGrid(t.c); });
  EXPECT_EQ(e.console, (Lines{"C1", "C420", "GST.Inlet"}));
}

// A TKEFun routine bound by the model gets code 1 at the initialisation and 2 in the listing.
std::vector<std::int32_t> gTKEFunCodes;
void spyTKEFun(hc::HcContext& c) {
  gTKEFunCodes.push_back(c.usrc.call.code);
}

// NuTVar of a constant below 1e-10 becomes "trLVEL", bound to the LVEL function; a restart
// with both transport variables restored starts the model at once, one with KTUR alone keeps
// the delay.
TEST(AcTurbInitFields, TrLVELRestartAndTheRoutine) {
  const struct {
    const char* nutvar;
    bool ktur, epstur;
    const char* variant;
    i32 delay;
  } cases[] = {
      {"", true, true, "kind=5 value=0 name=[trLVEL] arg=-666 points=-1", 0},
      {"NUTVAR,0,0\nCONST,0,-2.\n", true, false, "kind=5 value=0 name=[trLVEL] arg=-666 points=-1",
       100},
      {"NUTVAR,0,0\nCONST,0,0.5\n", false, true,
       "kind=0 value=0.5 name=[#Const] arg=-666 points=-1", 100},
  };
  for (const auto& k : cases) {
    TurbCase t(kid(std::string("TURBMODEL,0,2\n") + k.nutvar, "STARTMODE,0,3\n"));
    t.read();
    structuredFields(t.c, {});
    t.c.cas.PhiINFO(kKTUR).Restored = k.ktur;
    t.c.cas.PhiINFO(kEPSTUR).Restored = k.epstur;
    t.spies[2]->onInit = [](hc::HcContext&, hc::AcTurbState& s) {
      s.set.TurbSolveList = {kKTUR, kEPSTUR};
      s.set.TKEFunRoutine = spyTKEFun;
    };
    gTKEFunCodes.clear();
    t.fw->afterGrid(t.c);
    t.fw->afterInit(t.c);
    t.fw->listing(t.c);
    EXPECT_EQ(gTKEFunCodes, (std::vector<std::int32_t>{1, 2})) << k.nutvar;
    EXPECT_EQ(hctest::variantLine(t.c.cas.NuTVar), k.variant) << k.nutvar;
    EXPECT_EQ(t.c.loop.set.SweepBeforeKE, k.delay) << k.nutvar;
    EXPECT_EQ(t.c.loop.set.NoSmoSweepKE, k.delay == 0 ? 0 : 40) << k.nutvar;
    EXPECT_EQ(t.c.loop.set.TimeBeforeKE, k.delay == 0 ? 0 : 4) << k.nutvar;
    EXPECT_EQ(t.c.loop.set.TurbPhi[0], kKTUR);
    EXPECT_EQ(t.c.loop.set.TurbPhi[1], kEPSTUR);
    // trLVEL is the LVEL model's function, and asks for the wall distance at the read.
    if (t.c.cas.NuTVar.kind == cf::VariantKind::Inter) {
      EXPECT_EQ(t.c.cas.NuTVar.fn, &hc::acTurbLvelNuT);
      EXPECT_TRUE(t.c.turb.RequestLDIS);
    }
  }
}

// CtMAXLENTUR's L: periodic and single-cell axes are left out; the angle of a cylindrical grid
// gives 0.5·SizeX·SizeY; no axis left gives 1e28.
TEST(AcTurbMaxLength, TheAxesThatCount) {
  const struct {
    const char* name;
    hc::AcTurbLengthKit k;
    float L;
  } cases[] = {
      {"X periodic, Y of one cell", {{2, 3, 5}, {10, 1, 8}, {true, false, false}, false}, 5},
      {"all axes", {{2, 3, 5}, {10, 4, 8}, {}, false}, 2},
      {"cylindrical", {{2, 3, 50}, {10, 4, 8}, {true, false, false}, true}, 3},
      {"none", {{2, 3, 5}, {4, 1, 1}, {true, false, false}, false}, 1e28f},
  };
  for (const auto& k : cases) EXPECT_FLOAT_EQ(hc::acTurbMaxLength(k.k), k.L) << k.name;
}

// The framework's CtMAXLENTUR from the grid of a case: CtMasL·SizeZ with X periodic and one cell
// along Y.
TEST(AcTurbInitFields, LargestLengthOfTheGrid) {
  TurbCase t(kid("TURBMODEL,0,2\nCTMASL,0,3.\n", "NX,0,10\nNY,0,1\nNZ,0,8\nISCYCLEBCX,0,T\n"));
  t.read();
  t.c.grid.SizeX = 2;
  t.c.grid.SizeY = 3;
  t.c.grid.SizeZ = 5;
  t.fw->afterInit(t.c);
  EXPECT_FLOAT_EQ(t.set().CtMAXLENTUR, 15.0f);
}

// ---- NuTur from NuTVar --------------------------------------------------------------------------

// The relaxation factor by model, datum and sweep.
TEST(AcTurbNuTurRelax, RelaxationOfLVELFromTheSecondSweep) {
  const float nan = std::nanf("");
  const struct {
    i32 model, sweep;
    bool datum;
    float value;
    bool relax;
    float r;
  } cases[] = {
      {1, 2, true, 5.0f, true, 1.0f},    {1, 2, true, 0.0f, true, 0.001f},
      {1, 2, true, nan, true, 1.0f},     {1, 2, true, 0.25f, true, 0.25f},
      {1, 1, true, 0.25f, false, 1.0f},  {2, 2, true, 0.25f, false, 1.0f},
      {1, 2, false, 0.25f, false, 1.0f},
  };
  for (const auto& k : cases) {
    TurbCase t(kid("TURBMODEL,0," + std::to_string(k.model) + "\n"), {1, 2});
    if (k.datum) t.c.cas.SpeDat.r = {{"Relax.NuTur"}, {k.value}};
    t.read();
    t.c.loop.iSweep = k.sweep;
    const hc::AcNuTurRelax kit = hc::acTurbNuTurRelax(t.c, t.fw->state);
    EXPECT_EQ(kit.relax, k.relax) << k.model << " " << k.sweep << " " << k.value;
    EXPECT_FLOAT_EQ(kit.r, k.r) << k.model << " " << k.sweep << " " << k.value;
  }
  EXPECT_FLOAT_EQ(hc::acTurbNuTurValue({true, 0.25f}, 1.0f, 3.0f), 1.5f);
  EXPECT_FLOAT_EQ(hc::acTurbNuTurValue({false, 0.25f}, 1.0f, 3.0f), 3.0f);
}

// A constant NuTVar at the structured flow CVs of the calculated range, 0 at its structure CVs,
// the boundary CVs left; through the delay and ramp only, at every sweep of LVEL.
TEST(StkTurbNuTurFromVar, FlowCVsTakeTheValueOthersZero) {
  TurbCase t(kid("TURBMODEL,0,2\nSWEEPBEFOREKE,0,5\nNUTVAR,0,0\nCONST,0,1.E-3\n"));
  t.read();
  hc::MgStructSpec spec;
  spec.calc = {3, 2, 1};
  spec.solid = {{3, 3, 1}, {3, 3, 1}};
  structuredFields(t.c, spec);
  cf::Array3<float>& nut = t.c.marr.s.NuTur;
  const auto expectNut = [&](int sweep, bool set) {
    for (i32 iy = 1; iy <= 4; ++iy)
      for (i32 ix = 1; ix <= 5; ++ix) {
        const bool calc = set && ix >= 2 && ix <= 4 && iy >= 2 && iy <= 3;
        const float want = !calc ? 7.0f : (ix == 3 && iy == 3) ? 0.0f : 1e-3f;
        EXPECT_FLOAT_EQ(nut(ix, iy, 1), want) << sweep << ": " << ix << " " << iy;
      }
  };
  for (const int sweep : {1, 7}) {  // the ramp of 2 ends with sweep 7
    std::fill(nut.span().begin(), nut.span().end(), 7.0f);
    t.c.loop.iSweep = sweep;
    t.fw->beforeSweep(t.c);
    expectNut(sweep, true);
  }
  std::fill(nut.span().begin(), nut.span().end(), 7.0f);
  t.c.loop.iSweep = 8;
  t.fw->beforeSweep(t.c);
  expectNut(8, false);
  EXPECT_EQ(t.log, (Lines{"Read", "BeginSweep", "BeginSweep", "BeginSweep"}));
}

// The same on the unstructured grid, relaxed under LVEL from the second sweep: every flow cell
// of the process, structure cells left.
TEST(UskTurbNuTurFromVar, FlowCellsTakeTheValueRelaxedUnderLVEL) {
  TurbCase t(kid("TURBMODEL,0,1\nNUTVAR,0,0\nCONST,0,1.E-3\n"), {1});
  t.c.cas.SpeDat.r = {{"Relax.NuTur"}, {0.5f}};
  t.read();
  hc::MgUnstructSpec spec;
  spec.coarse = {2, 2, 2};
  spec.refine = false;
  spec.solid = true;
  unstructuredFields(t.c, spec);
  cf::Array<float, 2>& nut = t.c.marr.u.NuTur;
  const hc::UskGrid& g = t.c.ugrid.grid;
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) nut(k, 1) = 3e-3f;
  std::vector<bool> inFlow(static_cast<std::size_t>(g.IpCVL + 1), false);
  const hc::UskListView list = hc::uskCellList(t.c.ugrid, hc::kUskPhaseFlow);
  for (i32 i = 1; i <= list.size(); ++i) inFlow[static_cast<std::size_t>(list.at(i))] = true;
  const auto flow = [&](i32 k) { return inFlow[static_cast<std::size_t>(k)]; };
  for (const int sweep : {1, 2}) {
    t.c.loop.iSweep = sweep;
    t.fw->beforeSweep(t.c);
  }
  int flowCells = 0;
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    // sweep 1 sets 1e-3, sweep 2 relaxes half-way from it to the same value
    EXPECT_FLOAT_EQ(nut(k, 1), flow(k) ? 1e-3f : 3e-3f) << k;
    flowCells += flow(k) ? 1 : 0;
  }
  EXPECT_GT(flowCells, 0);
  EXPECT_LT(flowCells, g.IpCVL - g.IpCVF + 1);
  EXPECT_TRUE(t.log == Lines{"Read"});
}

// ---- the wall override ----------------------------------------------------------------------

// A record of the map gives its wall values by the variable; the turbulence variables and a
// cell without a record keep the ordinary value; both grid kinds through the wall model.
TEST(AcTurbFaceGamma, TheRecordsValuesByVariable) {
  TurbCase t(kid("TURBMODEL,0,2\n"));
  t.read();
  hc::AcTurbState& s = t.fw->state;
  hc::TWallTur r;
  r.DViscWall = 11;
  r.DCondWall = 22;
  r.DDifWall = 33;
  s.WALLTUR = {r};
  const struct {
    i32 iphi;
    double want;
  } cases[] = {{kUGX, 11}, {kTG, 22}, {kC1, 33}, {kKTUR, 0.5}, {kEPSTUR, 0.5}};
  // Structured: CV position 4 has record 1; unstructured: local cell 3 (IpCVF 2).
  t.c.turb.MapWALLTUR = {0, 0, 0, 0, 1, 0};
  t.c.turb.clMapWALLTUR = {0, 1, 0};
  s.IpCVF = 2;
  for (const bool structured : {true, false}) {
    s.structured = structured;
    for (const auto& k : cases) {
      hc::AcWallFace f;
      f.iphi = k.iphi;
      f.cv.p = 4;
      f.cell = 3;
      f.gam = 0.5;
      EXPECT_TRUE(t.fw->treats(k.iphi));
      EXPECT_DOUBLE_EQ(hc::acWallGamma(t.c.models, f), k.want) << structured << " " << k.iphi;
      f.cv.p = 3;
      f.cell = 4;
      EXPECT_DOUBLE_EQ(hc::acWallGamma(t.c.models, f), 0.5) << structured << " " << k.iphi;
    }
  }
  s.WALLTUR.clear();
  EXPECT_FALSE(t.fw->treats(kUGX));
}

// The wall map through the framework's call points on a structured block with a moving floor:
// built after the grid (the model's Setup sees the records and sets IsWallFun, which the core's
// view takes), the wall speed refreshed once the update is allowed, the y+ table in the report
// of a transport model, everything released at the finish.
TEST(AcTurbFramework, WallMapAtItsCallPoints) {
  TurbCase t(kid("TURBMODEL,0,2\nSWEEPBEFOREKE,0,5\n"));
  t.read();
  hc::MgStructSpec spec;
  spec.calc = {3, 3, 1};
  spec.width = {0.02f, 0.02f, 1.0f};
  hc::mgStructBox(t.c, spec);
  const hc::StkGridState& g = t.c.stk;
  t.c.fields.F8 = hc::stkTable4<double>({g.R[0].IDF, g.R[1].IDF, g.R[2].IDF},
                                        {g.R[0].IDL, g.R[1].IDL, g.R[2].IDL}, 5);
  t.c.marr.s.NuG = hc::mgHeldArray(g, 1e-5f);
  t.c.marr.s.NuTur = hc::mgHeldArray(g, 0.0f);
  hc::AcCase& cas = t.c.cas;
  cas.Patches.e.resize(1);
  cas.Patches.allocated = true;
  hc::TPatch& p = cas.Patches(1);
  p.Name = "Floor           ";
  p.Type = 4;
  p.IsWall = true;
  p.active = 1;
  p.ixF = 2;
  p.ixL = 4;
  p.iyF = p.iyL = 2;
  p.izF = p.izL = 1;
  p.SideFlags = 4;
  cas.VBound.e.resize(3);  // the condition and the two rows of TurbWallCond
  cas.VBound(1).IPATCH = 1;
  cas.VBound(1).IPHI = kUGX;
  hc::acInitVariant(cas.VBound(1).Value, 2.0f);
  cas.Main.NoBound = 1;
  std::size_t seen = 0;
  t.spies[2]->onSetup = [&](hc::HcContext&, hc::AcTurbState& s) {
    seen = s.WALLTUR.size();
    for (hc::TWallTur& r : s.WALLTUR) r.IsWallFun = 1;
  };
  t.fw->afterGrid(t.c);
  EXPECT_EQ(seen, 3u);
  EXPECT_EQ(t.c.turb.WALLTUR, (std::vector<i32>{1, 1, 1}));
  EXPECT_FLOAT_EQ(hc::stkbc::wallDist(t.c.stkBC.wall, t.c.stk.held(3, 2, 1)), 0.01f);
  hc::AcTurbState& s = t.fw->state;
  t.c.loop.iSweep = 1;
  t.fw->beforeSweep(t.c);
  EXPECT_EQ(s.WALLTUR[0].VelCell, 0.0f);  // not in the first sweep of a delayed model
  t.c.loop.iSweep = 2;
  t.fw->beforeSweep(t.c);
  EXPECT_FLOAT_EQ(s.WALLTUR[0].VelCell, 2.0f);
  for (hc::TWallTur& r : s.WALLTUR) r.YPLUS = 30.0f;
  const Lines lst = hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->report(c); });
  ASSERT_GE(lst.size(), 4u);
  EXPECT_EQ(lst[1], "=========== Turbulence Parameters ==========");
  EXPECT_EQ(lst[3], "   1 Floor              0.0000       0.0000       30.000       30.000    ");
  t.fw->finish(t.c);
  EXPECT_TRUE(s.WALLTUR.empty());
  EXPECT_TRUE(t.c.turb.MapWALLTUR.empty());
  EXPECT_EQ(t.c.stkBC.wall.MapWALLTUR, nullptr);
}

// ---- the listing
// ---------------------------------------------------------------------------------

// The block of the case summary: the constants (TimeBeforeKE in an unsteady run only), the
// SigmaTur table of the turbulent variables, the roughness of the one wall patch with ".HR";
// CtMAXLENTUR is CtMasL·SizeX (X and Z of several cells, Y of one).
TEST(AcTurbPrintConstants, TheListingBlock) {
  for (const bool steady : {true, false}) {
    TurbCase t(
        kid("TURBMODEL,0,2\nSWEEPBEFOREKE,0,10\nSIGMATUR,4,0\nCONST,0,0.9\n",
            std::string("NOPATCH,0,2\nNX,0,4\nNZ,0,5\nISSTEADY,0,") + (steady ? "T" : "F") + "\n"));
    t.c.cas.PhiINFO(kUGX).LTurb = false;
    t.read();
    for (i32 ip = 1; ip <= 2; ++ip) {
      hc::TPatch& p = t.c.cas.Patches(ip);
      p.Name = ip == 1 ? "Wall" : "Other";
      p.active = 1;
      p.Type = cf::kObjBS;
      p.IsWall = true;
    }
    t.c.cas.SpeDat.r = {{"Wall.HR"}, {1.5e-4f}};
    t.c.grid.SizeX = 2;
    t.c.grid.SizeY = 1;
    t.c.grid.SizeZ = 3;
    t.fw->afterInit(t.c);
    const Lines lst = hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->listing(c); });
    const std::string golden = steady ? "steady" : "unsteady";
    EXPECT_EQ(lst, hctest::readlines(std::string(KV_TESTDATA) + "/hydro/turb_constants_" + golden +
                                     ".golden"))
        << golden;
  }
}

}  // namespace
