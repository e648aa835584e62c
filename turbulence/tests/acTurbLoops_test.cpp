// The turbulence framework in the solver's loops: the example cavity with KTUR and EPSTUR,
// compiled by casebuild and run in this process with a spy row for TurbModel 2 registered the
// way the program registers its model folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/testing/hctest.h"
#include "core/testing/uskgrids.h"
#include "turbulence/acTurb.h"
#include "turbulence/tests/runcase.h"

namespace {

using hc::i32;
using Lines = std::vector<std::string>;

// What the run showed the spies: per sweep, the solves of the turbulence variables, NuTur at a
// flow CV when the row's BeginSweep is called and the ramp factor there.
Lines gLog;

// The k-epsilon row's stand-in: its Init lists KTUR and EPSTUR and gives them walls of no flux;
// each BeginSweep records NuTur and the ramp, then sets NuTur to a value of its own.
class LoopRow final : public hc::AcTurbRow {
 public:
  static constexpr float kOwnNuTur = 2e-6f;
  void init(hc::HcContext& c, hc::AcTurbState& s) override {
    s.set.TurbSolveList = {s.vars.KTUR, s.vars.EPSTUR};
    for (int slot = 1; slot <= 2; ++slot) {
      hc::TSourceEntry& w = hc::acTurbWallCond(c, slot);
      hc::acSetVariantConst(w.Coef, -2e30f);
      hc::acSetVariantConst(w.Value, 0.0f);
    }
  }
  void beginSweep(hc::HcContext& c, hc::AcTurbState&) override {
    cf::Array3<float>& nut = c.marr.s.NuTur;
    float f = 0;
    const bool ramp = hc::acTurbRampFactor(hc::acTurbSweepState(c), f);
    std::ostringstream line;
    line << c.loop.iSweep << " NuTur " << nut(4, 4, 1) << " ramp "
         << (ramp ? std::to_string(f).substr(0, 4) : "no");
    gLog.push_back(line.str());
    for (float& v : nut.span()) v = kOwnNuTur;
  }
};

// Records the solves of KTUR and EPSTUR with their sweep.
class Solves final : public hc::AcNamedModel, public hc::AcRunEvents {
 public:
  Solves() : hc::AcNamedModel("solves") {}
  void afterSolve(hc::HcContext& c, i32 iphi) override {
    const hc::AcPhiIndex& x = c.cas.PhiIdx;
    if (iphi == x.IKTUR || iphi == x.IEPSTUR)
      gLog.push_back(std::to_string(c.loop.iSweep) + " solve " +
                     ft::trimr(c.cas.PhiINFO(iphi).Name));
  }
};

void registerSpies(hc::AcModelRegistry& r, const hc::AcCase&) {
  hc::AcTurbRows rows{};
  rows[2] = std::make_shared<LoopRow>();
  hc::acRegisterModel(r, std::make_shared<hc::AcTurbFramework>(rows));
  hc::acRegisterModel(r, std::make_shared<Solves>());
}

std::string cavityK() {
  return usktest::edited(
      std::filesystem::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k",
      {{"N = 40", "N = 8"},
       {"MaxSweep = 3000", "MaxSweep = 10"},
       {"Used(PF, UGX, UGY)", "Used(PF, UGX, UGY, KTUR, EPSTUR)"},
       {"PROP(\"Water.Visc\") = Nu",
        "PROP(\"Water.Visc\") = Nu\nPROP(\"Water.DDif.KTUR\") = Nu\n"
        "PROP(\"Water.DDif.EPSTUR\") = Nu"},
       {"[Properties]",
        "[Turbulence]\nint(TurbModel)\nint(SweepBeforeKE)\nvar(NuTVar)\n"
        "TurbModel = 2\nSweepBeforeKE = 5\nNuTVar = 1.0E-6\n[Properties]"}});
}

// The case compiled and run to its end in this process with the spies; the log cleared first.
void runCavity(const std::string& folder, const std::string& k) {
  gLog.clear();
  const hctest::Ended e = turbtest::runCompiled(folder, "cavity", k, registerSpies);
  EXPECT_EQ(e.code, INT_MIN) << ::testing::PrintToString(e.console);
}

// A delay of 5 sweeps and a ramp of 2: KTUR and EPSTUR are solved from sweep 2 on (held back,
// not solved by the catch-all step, in sweep 1); NuTur comes from NuTVar at the start of every
// sweep through the delay and the ramp and stays the model's after; the ramp factors are
// (sweep - 5)/2 in sweeps 5 to 7.
TEST(AcTurbLoops, DelayAndRampOnTheCavity) {
  runCavity("turb_cavity", cavityK());
  Lines want;
  for (int sweep = 1; sweep <= 10; ++sweep) {
    const std::string s = std::to_string(sweep);
    const char* ramp[] = {"0.00", "0.50", "1.00"};
    want.push_back(s + " NuTur " + (sweep <= 7 ? "1e-06" : "2e-06") + " ramp " +
                   (sweep >= 5 && sweep <= 7 ? ramp[sweep - 5] : "no"));
    if (sweep >= 2) want.insert(want.end(), {s + " solve KTUR", s + " solve EPSTUR"});
  }
  EXPECT_EQ(gLog, want);
}

// Unsteady, with TimeBeforeKE 3: the first two time steps start with the delay again (KTUR
// first solved in their second sweep); from step 3 on the delay is 0 and KTUR is solved from
// the first sweep, NuTur still from NuTVar through the ramp of 2 sweeps.
TEST(AcTurbLoops, UnsteadyDropsTheDelayFromTimeBeforeKE) {
  std::string k = cavityK();
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"IsSteady = T", "IsSteady = F"},
        {"[XR Grid]", "[Time Grid]\nTZone(0, 0.5, 0.1, 1.0, 0)\n[XR Grid]"},
        {"SweepBeforeKE = 5\n", "SweepBeforeKE = 5\nint(TimeBeforeKE)\nTimeBeforeKE = 3\n"}}) {
    const std::size_t at = k.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    k.replace(at, from.size(), to);
  }
  runCavity("turb_cavity_unsteady", k);
  // Per time step (a sweep numbered 1 starts one): the sweep of the first KTUR solve and the
  // ramp factors of its first two sweeps.
  Lines steps;
  std::string step;
  bool solved = false;
  for (const std::string& l : gLog) {
    if (l.rfind("1 NuTur", 0) == 0) {
      if (!step.empty()) steps.push_back(step);
      step = l.substr(l.find("ramp"));
      solved = false;
    } else if (l.rfind("2 NuTur", 0) == 0) {
      step.append(" ").append(l, l.find("ramp"));
    } else if (!solved && l.find("solve KTUR") != std::string::npos) {
      step.append(", KTUR from sweep ").append(l, 0, l.find(' '));
      solved = true;
    }
  }
  steps.push_back(step);
  const std::string delayed = "ramp no ramp no, KTUR from sweep 2";
  const std::string direct = "ramp 0.50, KTUR from sweep 1 ramp 1.00";
  EXPECT_EQ(steps, (Lines{delayed, delayed, direct, direct, direct}));
}

}  // namespace
