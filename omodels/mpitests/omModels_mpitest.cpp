// The set-up stops of the family on 1 and 2 ranks: each model not built yet stops every process
// at the collective check, process 0 printing 420 with the model and the datum; a field of the
// magnetohydrodynamics model without the potential PHIE stops so too.
#include <gtest/gtest.h>

#include <string>

#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acPHI.h"
#include "core/case/acSpeData.h"
#include "core/testing/hctest.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"
#include "omodels/omModels.h"

namespace {

using namespace hc;

TEST(OmReadModelsParallel, EachStopOnEveryRank) {
  struct Row {
    const char* kid;
    std::initializer_list<std::string> error;
  };
  const Row rows[] = {
      {"[PHI VARIABLES]\n[USER DATA]\n[MAIN]\nNOL2MODEL,0,1\nNOFSMODEL,0,1\n",
       {"C420", "tbL2", "NoL2Model=1"}},
      {"[PHI VARIABLES]\nNAME,1,\"MELT\"\n[USER DATA]\n[MAIN]\nNOPHI,0,1\n",
       {"C420", "omMelt", "MELT"}},
      {"[PHI VARIABLES]\n[USER DATA]\n[INTERNAL SOURCES]\nBCZ,0,0\nCONST,0,0.5\n[MAIN]\n",
       {"MHD model:", "C124 PHIE"}},
  };
  for (const Row& r : rows) {
    kvtest::TempDir d;
    std::string kid;
    // The octree grid, one sub-domain a process.
    std::string text = std::string("[PARALL]\nNOSUBDOMUS,0,") +
                       std::to_string(mpitest::run().NoProc) + "\n" + r.kid;
    text.replace(text.find("[MAIN]\n"), 7, "[MAIN]\nTYPEMESH,0,3\n");
    if (mpitest::run().MyID == 0) kid = d.write("case.kid", text);
    HcContext c;
    hctest::readMainOn(c, mpitest::run(), kid);
    acReadPHIVariables(c);
    acReadUserData(c);
    registerOtherModels(c.models, c.cas);
    const int code = stoptest::stopCode(c, [&] {
      for (AcRunEvents* m : c.models.events) m->afterRead(c);
    });
    acCloseAllUnits(c.units);
    stoptest::expectErrorStop(code, c, r.error);
  }
}

}  // namespace
