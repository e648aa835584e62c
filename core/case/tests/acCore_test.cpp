// The turbulence reader's defaults, and the stops of a case that needs what no model of the
// run provides yet (Solver 420 with the feature's name and a detail).
#include "core/case/acCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/case/acCase.h"
#include "core/run/acMain.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

using Case = hctest::TablesCase;

// Every SigmaTur is the constant 1 and NuTVar the constant 0; TurbModel is read from
// [Turbulence] when the case has it (other keys belong to the models) and is 0 otherwise.
TEST(AcTurbRead, DefaultsAndTheModel) {
  for (const char* kid :
       {"[TURBULENCE]\nSIGMATUR,1,2\nTURBMODEL,0,0\nCTMU,0,0.09\n[MAIN]\nNOPHI,0,2\n",
        "[MAIN]\nNOPHI,0,2\n"}) {
    Case t(kid);
    t.c.turb.TurbModel = 7;
    acTurbRead(t.c);
    EXPECT_EQ(t.c.turb.TurbModel, 0) << kid;
    EXPECT_FALSE(acIsError(t.c.err)) << kid;
    for (std::int32_t i = 1; i <= 2; ++i)
      EXPECT_EQ(hctest::variantLine(t.c.cas.SigmaTur(i)),
                "kind=0 value=1 name=[#Const] arg=-666 points=-1")
          << kid;
    EXPECT_EQ(hctest::variantLine(t.c.cas.NuTVar),
              "kind=0 value=0 name=[#Const] arg=-666 points=-1");
  }
}

// Each feature that is not built yet stops the start-up at its own step; the same settings
// without the feature pass.
TEST(AcStopNotAvailable, FeaturesNotBuiltYet) {
  struct Stop {
    const char* name;
    const char* kid;
    void (*step)(HcContext&);
    Lines console;  // empty: the step passes
  };
  const Stop cases[] = {
      {"turbulence model",
       "[TURBULENCE]\nTURBMODEL,0,2\n[MAIN]\n",
       acTurbRead,
       {"C1", "C420", "TurbModel", "2"}},
      {"no porous model", "[MAIN]\nNOFSMODEL,0,0\n", acBindFSModelKinds, {}},
      {"new run", "[MAIN]\nSTARTMODE,0,1\n", acInitState, {}},
  };
  for (const Stop& k : cases) {
    Case t(k.kid);
    const hctest::Ended e = hctest::run([&] { k.step(t.c); });
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

// The rule of a case that asks for a model: a model registered under the name the case asks
// for lets the step pass (the turbulence framework's name leaves the section to it), a model of
// another name does not.
TEST(AcRequireModel, ARegisteredModelOfTheNamePasses) {
  struct Named final : AcNamedModel {
    using AcNamedModel::AcNamedModel;
  };
  for (const char* name : {"TurbModel", "VOF"}) {
    Case t("[TURBULENCE]\nTURBMODEL,0,2\n[MAIN]\n");
    acRegisterModel(t.c.models, std::make_shared<Named>(name));
    const hctest::Ended e = hctest::run([&] { acTurbRead(t.c); });
    const bool turb = std::string(name) == "TurbModel";
    EXPECT_EQ(e.code, turb ? INT_MIN : 777) << name;
    EXPECT_EQ(t.c.turb.TurbModel, turb ? 0 : 2) << name;
    EXPECT_EQ(e.console, turb ? Lines() : Lines({"C1", "C420", "TurbModel", "2"})) << name;
  }
}

}  // namespace
