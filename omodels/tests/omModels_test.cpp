// The family of the other physical models: the order of its slots at every moment of a run, the
// L2 switch, the set-up stops of the models not built yet, and the melt and L2 name rules
// (test catalogue: text N reads "C<N>").
#include "omodels/omModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acModels.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

Lines* gTrace = nullptr;
// Whether the melting spy reports an error once the initial fields are set.
bool gErrorAtInit = false;

// A spy in a slot: every moment of the loops and of the finish, recorded with its name; the L2
// spy records the base name its results would take.
struct Spy final : AcNamedModel, AcRunEvents {
  explicit Spy(std::string_view name) : AcNamedModel(std::string(name)) {}
  void at(std::string_view moment) { gTrace->push_back(std::string(moment) + " " + name()); }
  void beforeTimeLoop(HcContext&) override { at("beforeTimeLoop"); }
  void beforeTimeStep(HcContext&) override { at("beforeTimeStep"); }
  void beforeSweep(HcContext&) override { at("beforeSweep"); }
  void afterSweep(HcContext&) override { at("afterSweep"); }
  void afterTimeStep(HcContext&) override { at("afterTimeStep"); }
  void beforeSave(HcContext&) override { at("beforeSave"); }
  void saved(HcContext&, std::string_view file) override {
    if (name() == kOmL2)
      gTrace->push_back("saveL2Results " + name() + " " +
                        omSaveL2(file.substr(file.rfind('/') + 1)));
  }
  void afterInit(HcContext& c) override {
    at("afterInit");
    if (gErrorAtInit && name() == kOmMelt) acError(c, "melt", " ", " ");
  }
  void report(HcContext&) override { at("report"); }
  void endRun(HcContext&) override { at("endRun"); }
  void finish(HcContext&) override { at("finish"); }
};

template <const std::string_view& Name>
void spyIn(AcModelRegistry& r, const AcCase&) {
  acRegisterModel(r, std::make_shared<Spy>(Name));
}

const OmSlots kSpies{spyIn<kOmL2>,  spyIn<kOmMelt>, spyIn<kOmS2S>, spyIn<kOmDPM>,
                     spyIn<kOmFan>, spyIn<kOmCond>, spyIn<kOmMHD>};
const Lines kAll = {"tbL2", "omMelt", "omS2S", "omDPM", "omFan", "omCond", "omMHD"};

// The loops' steps of the trace: each variable's solve leaves the error of the run (a steady
// run 1, never converged; an unsteady one 0, a time step of two sweeps), nothing is polled or
// written but the results step itself.
struct Steps final : AcLoopSteps {
  float err = 1.0f;
  void acSolvePHI(HcContext& c, std::int32_t i) override {
    c.cas.PhiINFO(i).Err = err;
    c.cas.PhiINFO(i).IsSolvedEarly = true;
  }
  void acCalcUserEvent(HcContext&, std::int32_t) override {}
  std::int32_t acPollCommands(HcContext&) override { return 0; }
  void acWriteKCP(HcContext&) override {}
};

// A serial run of variable UGX with the family of spies registered (L2 models declared or not).
struct TraceRun {
  kvtest::TempDir dir;
  HcContext c;
  Steps steps;
  Lines trace;
  TraceRun(bool steady, std::int32_t NoL2Model) {
    gTrace = &trace;
    hctest::setup(c);
    c.cas.Main.isSteady = steady;
    c.cas.Main.NoL2Model = NoL2Model;
    c.cas.Main.IsSaveKVORRES = false;
    c.cas.IsStructured = true;
    c.main.CaseBase = dir.root() + "pipe";
    acAllocTable(c, c.cas.PhiINFO, 1, "PhiINFO");
    c.cas.PhiINFO(1).Name = "UGX";
    c.cas.PhiINFO(1).Solved = true;
    c.cas.PhiIdx.IUGX = 1;
    acOpenUnitChecked(c, kLuListing, dir.root() + "pipe.lst");
    steps.err = steady ? 1.0f : 0.0f;
    c.loop.steps = &steps;
    omRegisterFamily(c.models, c.cas, kSpies);
  }
  void special(const std::string& name, std::int32_t v) {
    c.cas.SpeDat.i.names.push_back(name);
    c.cas.SpeDat.i.values.push_back(v);
  }
  Lines go() {
    testing::internal::CaptureStdout();
    if (c.cas.Main.isSteady) {
      acRunSteady(c);
    } else {
      acRunUnsteady(c);
    }
    testing::internal::GetCapturedStdout();
    for (AcRunEvents* m : c.models.events) m->finish(c);
    return trace;
  }
};

// Each moment's models in the family's order.
void add(Lines& want, const std::string& moment, const Lines& models = kAll) {
  for (const std::string& m : models) want.push_back(moment + " " + m);
}

// A steady run of 3 sweeps with a periodic save at sweep 2: the sweep moments, no save moment at
// the periodic save, one before the final report and save, no time-step moment; the L2 results
// for each results file, by its name.
TEST(OmFamily, SteadyTrace) {
  TraceRun t(true, 1);
  t.c.loop.set.MaxSweep = 3;
  t.special("BegOutSweepRES", 2);
  t.special("StepOutSweepRES", 10);
  Lines want;
  for (int k = 1; k <= 3; ++k) {
    add(want, "beforeSweep");
    add(want, "afterSweep");
    if (k == 2) want.emplace_back("saveL2Results tbL2 pipe1.");
  }
  add(want, "beforeSave");
  add(want, "report");
  want.emplace_back("saveL2Results tbL2 pipe0.");
  add(want, "finish");
  EXPECT_EQ(t.go(), want);
}

// An unsteady run of 2 steps of 2 sweeps, a results file each step; without L2 models (an L2
// name on a porous model notwithstanding) the L2 slot does nothing.
TEST(OmFamily, UnsteadyTraceAndTheL2Switch) {
  for (const std::int32_t NoL2Model : {1, 0}) {
    TraceRun t(false, NoL2Model);
    t.c.tgrid.dTime = 0.1;
    t.c.tgrid.RunEndTime = 100.0;
    t.c.tgrid.TimeNextRes = 0.1;
    t.special("MaxTimeStep", 2);
    acAllocTable(t.c, t.c.cas.FSmodel, 1, "FSmodel");
    t.c.cas.FSmodel(1).L2Name = "tbVAPOR";
    Lines models = kAll;
    if (NoL2Model == 0) models.erase(models.begin());
    Lines want;
    add(want, "beforeTimeLoop", models);
    for (int step = 1; step <= 2; ++step) {
      add(want, "beforeTimeStep", models);
      for (int k = 1; k <= 2; ++k) {
        add(want, "beforeSweep", models);
        add(want, "afterSweep", models);
      }
      add(want, "afterTimeStep", models);
      add(want, "beforeSave", models);
      add(want, "report", models);
      if (NoL2Model != 0) want.push_back("saveL2Results tbL2 pipe" + std::to_string(step) + ".");
    }
    add(want, "endRun", models);
    add(want, "finish", models);
    EXPECT_EQ(t.go(), want) << NoL2Model;
  }
}

void spyFamily(AcModelRegistry& r, const AcCase& cas) {
  omRegisterFamily(r, cas, kSpies);
}

// A run that stops at start-up, before the grid (its file is missing) or once the initial fields
// are set (the melting model reports an error there), finishes each model once, set up or not:
// one error report, exit status 9.
TEST(OmFamily, AStopAtStartUpFinishesEachModelOnce) {
  const Lines models(kAll.begin() + 1, kAll.end());  // no L2 models in the case
  for (const bool missingGrid : {true, false}) {
    kvtest::EnvGuard env;
    env.set("KVOR7QT", std::string(KV_TESTSTAGE) + "/");
    kvtest::TempDir d;
    const std::string kid = hctest::writeSmallest(d, "case.kid");
    if (missingGrid) std::filesystem::remove(d.path() / "case.kgr");
    Lines trace;
    gTrace = &trace;
    gErrorAtInit = !missingGrid;
    HcContext c;
    c.args = {kid};
    c.models.folders = {spyFamily};
    const hctest::Ended e = hctest::run([&] { acSolverMain(c); });
    gErrorAtInit = false;
    EXPECT_EQ(acExitStatus(e.code), 9) << missingGrid;
    EXPECT_EQ(std::count(e.console.begin(), e.console.end(), "C1"), 1) << missingGrid;
    Lines want;
    if (!missingGrid) want.emplace_back("afterInit omMelt");  // the error stops at once
    add(want, "finish", models);
    EXPECT_EQ(trace, want) << missingGrid;
  }
}

TEST(OmFamily, TheBuiltFamilyRegistersItsCheckParticlesFansAndMHD) {
  AcModelRegistry r;
  registerOtherModels(r, AcCase{});
  ASSERT_EQ(r.models.size(), 4u);
  EXPECT_EQ(r.models[0]->name(), "omReadModels");
  EXPECT_EQ(r.models[1]->name(), "omDPM");
  EXPECT_EQ(r.models[2]->name(), "omFan");
  EXPECT_EQ(r.models[3]->name(), "omMHD");
}

// ---- the set-up stops --------------------------------------------------------------------

// A case that switches a model on stops at set-up with 420 naming the model and the datum;
// with the model in its slot it passes.
TEST(OmReadModels, EachModelNotBuiltStops) {
  struct Row {
    const char* what;
    const char* kid;  // the compiled case's other sections
    void (*set)(HcContext&);
    Lines console;
  };
  const auto none = [](HcContext&) {};
  const Row rows[] = {
      {"L2 models",
       "[MAIN]\nNOL2MODEL,0,2\nTYPEMESH,0,3\n",
       none,
       {"C1", "C420", "tbL2", "NoL2Model=2"}},
      {"L2 models on a structured grid (the case check's 131)",
       "[MAIN]\nNOL2MODEL,0,2\n",
       none,
       {}},
      {"melting",
       "[MAIN]\n",
       [](HcContext& c) {
         acAllocTable(c, c.cas.PhiINFO, 2, "PhiINFO");
         c.cas.PhiINFO(1).Name = "Melt2";
         c.cas.PhiINFO(2).Name = "melt ";
       },
       {"C1", "C420", "omMelt", "melt"}},
      {"particles (built: asks for nothing)",
       "[MAIN]\n",
       [](HcContext& c) {
         c.cas.SpeDat.l = {{"ISUSELDPM"}, {true}};
       },
       {}},
      {"particles off",
       "[MAIN]\n",
       [](HcContext& c) {
         c.cas.SpeDat.l = {{"ISUSELDPM"}, {false}};
       },
       {}},
      {"condensation",
       "[MAIN]\nNOFSMODEL,0,1\n",
       [](HcContext& c) {
         c.cas.PhiIdx.ITS = 1;
         c.cas.SpeDat.r = {{"GVAPOR"}, {-2.0f}};
       },
       {"C1", "C420", "omCond", "GVapor"}},
      {"condensation without TS",
       "[MAIN]\nNOFSMODEL,0,1\n",
       [](HcContext& c) {
         c.cas.SpeDat.r = {{"GVAPOR"}, {-2.0f}};
       },
       {}},
  };
  for (const bool spies : {false, true})
    for (const Row& r : rows) {
      hctest::TablesCase t(r.kid);
      r.set(t.c);
      omRegisterFamily(t.c.models, t.c.cas, spies ? kSpies : OmSlots{});
      const hctest::Ended e = hctest::run([&] {
        for (AcRunEvents* m : t.c.models.events) m->afterRead(t.c);
      });
      const Lines want = spies ? Lines{} : r.console;
      EXPECT_EQ(e.console, want) << r.what << " " << spies;
      EXPECT_EQ(e.code, want.empty() ? INT_MIN : 777) << r.what;
    }
}

// Radiation zones are patches, named by the grid: "#R_" in any case. Fans are built: a patch
// "#F_" asks for nothing.
TEST(OmReadModels, RadiationAndFansByTheirPatches) {
  struct Row {
    const char* patch;
    Lines console;
  };
  const Row rows[] = {
      {"#r_hot", {"C1", "C420", "omS2S", "#r_hot"}}, {"#F_FAN1", {}}, {"#X_WALL", {}}};
  for (const Row& r : rows) {
    hctest::TablesCase t("[MAIN]\n");
    acAllocTable(t.c, t.c.cas.Patches, 1, "Patches");
    t.c.cas.Patches(1).Name = r.patch;
    omRegisterFamily(t.c.models, t.c.cas, OmSlots{});
    const hctest::Ended e = hctest::run([&] {
      for (AcRunEvents* m : t.c.models.events) m->afterGrid(t.c);
    });
    EXPECT_EQ(e.console, r.console) << r.patch;
  }
}

// ---- the name rules ----------------------------------------------------------------------

TEST(OmCheckMeltPhi, TheMeltInAnyCase) {
  HcContext c;
  hctest::setup(c);
  const Lines names = {"MELT", "melt ", "Melt", "Melt2", "XMelt"};
  acAllocTable(c, c.cas.PhiINFO, static_cast<std::int64_t>(names.size()), "PhiINFO");
  for (std::size_t i = 0; i < names.size(); ++i)
    c.cas.PhiINFO(static_cast<std::int32_t>(i + 1)).Name = names[i];
  const std::vector<bool> melt = {true, true, true, false, false};
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(omCheckMeltPhi(c, static_cast<std::int32_t>(i + 1)), melt[i]) << names[i];
}

TEST(OmSaveL2, BaseNameOfTheResults) {
  const std::pair<const char*, const char*> cases[] = {{"pipe12.krs", "pipe12."},
                                                       {"pipe0.vtk", "pipe0."},
                                                       {"run.v2/pipe", ""},
                                                       {"run.v2/pipe3.krs", "run.v2/pipe3."},
                                                       {"pipe", ""}};
  for (const auto& [name, base] : cases) EXPECT_EQ(omSaveL2(name), base) << name;
}

// The values other parts ask of the models: 0 while no model has them.
TEST(OmModelValues, ZeroWithoutAModel) {
  struct Zone final : AcNamedModel, AcModelValues {
    Zone() : AcNamedModel("zone") {}
    bool zoneRadFlow(std::string_view zone, float& w) override {
      if (zone != "#R_HOT") return false;
      w = 12.5f;
      return true;
    }
  };
  HcContext c;
  EXPECT_EQ(omS2SZoneRadFlow(c.models, "#R_HOT"), 0.0f);
  EXPECT_EQ(omMHDForceSum(c, 0, 1), 0.0);
  acRegisterModel(c.models, std::make_shared<Zone>());
  EXPECT_EQ(omS2SZoneRadFlow(c.models, "#R_HOT"), 12.5f);
  EXPECT_EQ(omS2SZoneRadFlow(c.models, "#R_COLD"), 0.0f);
  EXPECT_EQ(omMHDForceSum(c, 0, 1), 0.0);
}

}  // namespace
