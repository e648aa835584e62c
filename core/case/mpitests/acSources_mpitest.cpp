// Sources, boundary conditions, internal sources and porous models in a parallel run; CTest
// runs it on 1 to 4 ranks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/case/acPorous.h"
#include "core/case/acSources.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;

// Every kind of entry: a moving-lid condition, a wall entry, a source with a table, TG
// conditions with DH coefficients, a formula, internal sources and two porous models.
const char* kCase =
    "[PHI VARIABLES]\nNAME,1,\"UGX\"\nNAME,2,\"TG\"\n"
    "[BOUNDARY CONDITIONS]\n"
    "IPHI,1,1\nIPATCH,1,1\nCOEF,1,0\nCONST,0,-1.E30\nVAL,1,0\nCONST,0,0.7\n"
    "IPHI,2,1\nIPATCH,2,2\nCOEF,2,0\nCONST,0,-1.E30\nVAL,2,0\nCONST,0,0.\n"
    "IPHI,3,2\nIPATCH,3,2\nCOEF,3,2\nNAMESUBR,0,\"Heat\"\nVAL,3,3\nNOFORMSTR,0,2\n\"T=1\"\n"
    "\"+2\"\nDH.C1,3,0.5\nDH.C3,3,-2.5\n"
    "[SOURCES]\n"
    "IPHI,1,2\nIPATCH,1,0\nCOEF,1,0\nCONST,0,-8.E30\nVAL,1,4\nNOPOINTTABLE,0,2\n"
    "NOARGTABLE,0,-3\n0.,1.\n1.,3.\nDH.C8,1,1.E-3\n"
    "[Internal Sources]\nArxForce,0,3\nAGravZ,0,-9.81\nDensArx,0,998.\nIsSrcTG_PF,0,T\n"
    "DEV_MODE,0,2\nDEV_DPDZ,0,4.5\nDEV_TG_MODE,0,2\nDEV_MASSRATEZ,0,1\nNAMESUBR,0,\"Rate\"\n"
    "[POROUS MODELS]\nPARAMVAL,1,2.5\nNAME,1,\"Bed\"\nNAMEVF,1,\"POR_BALL\"\nROTDIR,1,3\n"
    "ROTANGLE,1,45.\nROTBCENTRE.Y,1,0.25\nNAME,2,\"Plate\"\nPARAMNAME,1,\"Bed.Porosity\"\n"
    "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNX,0,10\nNY,0,10\nNOPHI,0,2\nNOPATCH,0,2\nNOBOUND,0,"
    "3\nNOSOURCE,0,1\nNOFSMODEL,0,2\nNOFSPARAM,0,1\n"
    "ISSTEADY,0,F\n";

// Reads the case on the run (process 0 reads the file) and returns the tables' lines.
std::vector<std::string> readcase(const NtRun& run, const std::string& kid) {
  HcContext c;
  hctest::readMainOn(c, run, kid);
  acReadPHIVariables(c);
  acReadSources(c);
  acReadPorousModels(c);
  acCheckErrors(c);
  acCloseAllUnits(c.units);
  return hctest::sourceLines(c.cas);
}

std::string joined(const std::vector<std::string>& l) {
  std::string s;
  for (const std::string& x : l) s += x + "\n";
  return s;
}

// Every process holds what a serial run of the same case reads.
TEST(AcReadSourcesParallel, EveryProcessHoldsTheSerialTables) {
  kvtest::TempDir d;
  std::string kid;
  if (mpitest::run().MyID == 0) kid = d.write("case.kid", kCase);
  const std::string mine = joined(readcase(mpitest::run(), kid));
  std::string serial;
  if (mpitest::run().MyID == 0) serial = joined(readcase(NtRun{}, kid));
  acBcastString(mpitest::run(), serial);
  EXPECT_EQ(mine, serial) << "process " << mpitest::run().MyID;
  EXPECT_NE(serial.find("DH=0.5;0;-2.5;"), std::string::npos) << serial;
  EXPECT_NE(serial.find("[Bed.Porosity] 2.5"), std::string::npos) << serial;
}

// A structured parallel run cannot drive the flow by its mass rate: every process records
// messages 126 and 127, and the reader returns.
TEST(AcReadSourcesParallel, MassRateDriveRefusedOnStructuredSplit) {
  const NtRun& run = mpitest::run();
  if (run.NoProc < 2) GTEST_SKIP() << "a parallel run";
  kvtest::TempDir d;
  HcContext c;
  c.run = run;
  hctest::setup(c);
  if (run.MyID == 0)
    acKidOpen(
        c,
        d.write(
            "case.kid",
            "[Internal "
            "Sources]\nDEV_MODE,0,1\n[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNX,0,10\nNY,0,10\nNZ,0,1\n"));
  acReadMain(c);
  acAllocCaseTables(c);
  acReadSources(c);
  EXPECT_TRUE(acIsError(c.err));
  EXPECT_EQ(c.err.ErrorText[1], "C126");
  EXPECT_EQ(c.err.ErrorText[2], "C127");
  EXPECT_EQ(c.cas.Src.ModelMassRateID, 1) << "the settings after the check are not derived";
  acCloseAllUnits(c.units);
}

}  // namespace
