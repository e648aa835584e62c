// The binding of the porous models' routines in a parallel run (CTest runs it on 1, 2 and 4
// ranks): every process binds the kinds a model has, and each error stops every process at the
// collective check with the message process 0 prints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPorous.h"
#include "core/testing/hctest.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;

void kindModel(HcContext&, std::int32_t) {}

// The model of the plain-pin kind.
struct PlainPins final : AcNamedModel, AcPorousKinds {
  PlainPins() : AcNamedModel("pins") {}
  bool acPorousKind(std::string_view name, FSModelProc& routine) override {
    if (name != "PLAIN_PINS") return false;
    routine = kindModel;
    return true;
  }
};

TEST(AcBindFSModelKindsParallel, KindsAndErrorsOnEveryRank) {
  struct Row {
    const char* NameVF;
    std::initializer_list<std::string> error;  // empty: bound
  };
  const Row rows[] = {{"Plain_Pins", {}},
                      {"FINE_PINS", {"C420", "FINE_PINS", "NameVF"}},
                      {"$$VF", {"C134", "Pins"}},
                      {"$$vf", {"C135", "$$vf"}}};
  for (const Row& r : rows) {
    kvtest::TempDir d;
    std::string kid;
    // The octree grid, one sub-domain a process.
    const std::string text = "[PARALL]\nNOSUBDOMUS,0," + std::to_string(mpitest::run().NoProc) +
                             "\n[POROUS MODELS]\nNAME,1,\"Pins\"\nNAMEVF,1,\"" + r.NameVF +
                             "\"\n[MAIN]\nNOFSMODEL,0,1\nTYPEMESH,0,3\n";
    if (mpitest::run().MyID == 0) kid = d.write("case.kid", text);
    HcContext c;
    hctest::readMainOn(c, mpitest::run(), kid);
    acReadPorousModels(c);
    acCloseAllUnits(c.units);
    acRegisterModel(c.models, std::make_shared<PlainPins>());
    const int code = stoptest::stopCode(c, [&] { acBindFSModelKinds(c); });
    if (r.error.size() == 0) {
      EXPECT_EQ(code, INT_MIN) << r.NameVF;
      EXPECT_EQ(c.cas.FSmodel(1).ModelProc, kindModel) << r.NameVF;
    } else {
      stoptest::expectErrorStop(code, c, r.error);
    }
  }
}

}  // namespace
