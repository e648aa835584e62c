// The turbulence framework in a parallel run: every process holds the settings process 0 read,
// and process 0 alone writes the listing block, the same as a serial run's; CTest runs it on 1
// and 4 ranks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/case/acVariant.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"
#include "turbulence/acTurb.h"

namespace {

using namespace hc;

const char* kCase =
    "[PHI VARIABLES]\nNAME,1,\"UGX\"\nNAME,2,\"KTUR\"\nNAME,3,\"EPSTUR\"\nNAME,4,\"TG\"\n"
    "NAME,5,\"C1\"\n[TURBULENCE]\nTURBMODEL,0,2\nSWEEPBEFOREKE,0,10\nSIGMATUR,4,0\nCONST,0,0.9\n"
    "NUTVAR,0,0\nCONST,0,2.5E-3\nTKEFUN,0,\"trwLAUND\"\nCTE,0,9.\n"
    "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNOPHI,0,5\nNOPATCH,0,2\nNX,0,10\nNZ,0,10\nISSTEADY,0,F\n";

// The settings of the framework and the variants it read, as text.
std::string settings(const HcContext& c, const AcTurbSettings& s) {
  std::ostringstream o;
  o << s.TurbModel << " " << s.TKEFun << " " << s.CtMU << " " << s.CtKappa << " " << s.CtE << " "
    << s.CtMasL << " " << s.SweepBeforeKE << " " << s.NoSmoSweepKE << " " << s.TimeBeforeKE << " "
    << s.CtYPLUS_LAM << " " << s.CtEMU025 << " " << s.CtMAXLENTUR << " "
    << acVariantToStr(c.cas.NuTVar);
  for (const TVariant& v : c.cas.SigmaTur.e) o << " " << acVariantToStr(v);
  return o.str();
}

// The case read on the run's processes with the framework (a row for TurbModel 2 that does
// nothing), initialised on a box of 2 x 1 x 3 m with the wall patch "Wall" of roughness 1.5e-4;
// the settings as text and, on process 0, the listing block in file lst.
std::string readAndList(const NtRun& run, const std::string& kid, const std::string& lst) {
  HcContext c;
  hctest::readMainOn(c, run, kid);
  acReadPHIVariables(c);
  AcTurbRows rows{};
  rows[2] = std::make_shared<AcTurbRow>();
  const auto fw = std::make_shared<AcTurbFramework>(rows);
  acRegisterModel(c.models, fw);
  acTurbRead(c);
  c.cas.PhiINFO(1).LTurb = false;
  for (std::int32_t ip = 1; ip <= 2; ++ip) {
    TPatch& p = c.cas.Patches(ip);
    p.Name = ip == 1 ? "Wall" : "Other";
    p.active = 1;
    p.Type = cf::kObjBS;
    p.IsWall = true;
  }
  c.cas.SpeDat.r = {{"Wall.HR"}, {1.5e-4f}};
  c.grid.SizeX = 2;
  c.grid.SizeY = 1;
  c.grid.SizeZ = 3;
  fw->afterInit(c);
  if (run.MyID == 0) acOpenUnitChecked(c, kLuListing, lst);
  fw->listing(c);
  acCloseAllUnits(c.units);
  return settings(c, fw->state.set);
}

TEST(AcTurbParallel, EveryProcessHoldsTheSettingsAndProcessZeroLists) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  std::string kid;
  if (run.MyID == 0) kid = d.write("case.kid", kCase);
  const std::string mine = readAndList(run, kid, d.root() + "parallel.lst");
  std::string serial;
  if (run.MyID == 0) serial = readAndList(NtRun{}, kid, d.root() + "serial.lst");
  acBcastString(run, serial);
  EXPECT_EQ(mine, serial) << "process " << run.MyID;
  EXPECT_NE(serial.find("2 trwLAUND 0.09 0.41 9 2 10 4 4"), std::string::npos) << serial;
  if (run.MyID != 0) return;
  const std::vector<std::string> lst = hctest::readlines(d.path() / "parallel.lst");
  EXPECT_EQ(lst, hctest::readlines(d.path() / "serial.lst"));
  ASSERT_GT(lst.size(), 20u);
  EXPECT_EQ(lst[1], "  ----------( Turbulence constants)----------");
  EXPECT_EQ(lst[19], "   3 TG               0.900000             ");
}

}  // namespace
