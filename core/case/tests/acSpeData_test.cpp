// Special data and user data in a serial run: the tables with their spare rows, the lookups by
// the whole name, the faults of key lines and the listing (test catalogue: text N reads "C<N>").
#include "core/case/acSpeData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The case of testdata/hydro/spedata.kid read up to its user data.
struct SpeCase : hctest::OpenCase {
  explicit SpeCase(const std::string& kid) : OpenCase(kid) {
    acReadMain(c);
    acReadUserData(c);
  }
};

// Every kind holds its items and 64 spare rows; the logical kind, whose count is 0, only the
// spare rows although its section has an item. A name longer than 32 characters is found by
// its whole text only; texts and values keep what the file gives.
TEST(AcReadSpeData, TablesOfEveryKind) {
  SpeCase t(hctest::hydroFixture("spedata.kid"));
  const cf::SpeDatTables& d = t.c.cas.SpeDat;
  EXPECT_EQ(d.r.names.size(), 66u);
  EXPECT_EQ(d.r.values.size(), 66u);
  EXPECT_EQ(d.i.names.size(), 65u);
  EXPECT_EQ(d.c.values.size(), 66u);
  EXPECT_EQ(d.v.values.size(), 65u);
  EXPECT_EQ(d.l.names.size(), 64u);
  EXPECT_EQ(d.l.values.size(), 64u);
  const ft::OsRule os = t.c.tools.os;
  const std::string longName = "Name.of.forty.characters.1234567890_X400";
  float r = 0;
  EXPECT_TRUE(acGetRSpeDat(d, os, longName, r));
  EXPECT_EQ(r, -2.5e-7f);
  EXPECT_FALSE(acGetRSpeDat(d, os, longName.substr(0, 32), r));
  EXPECT_TRUE(acGetRSpeDat(d, os, "cricourant", r));
  EXPECT_EQ(r, 0.8f);
  std::int32_t i = 0;
  EXPECT_TRUE(acGetISpeDat(d, os, "NoSMO_VOF", i));
  EXPECT_EQ(i, -3);
  std::string s;
  EXPECT_TRUE(acGetCSpeDat(d, os, "HYPRE.Solver", s));
  EXPECT_EQ(s, "  PFMG  ");
  cf::SpeVec v;
  EXPECT_TRUE(acGetRVSpeDat(d, os, "Gravity", v));
  EXPECT_EQ(v.y, -9.81f);
  EXPECT_EQ(v.z, 1e10f);
  bool l = true;
  EXPECT_FALSE(acGetLSpeDat(d, os, "IsNotRead", l));
  // A spare row never matches, not even a blank name.
  EXPECT_FALSE(acGetRSpeDat(d, os, "", r));

  const AcUserData& u = t.c.cas.UserData;
  EXPECT_EQ(u.IUDat[1], 7);
  EXPECT_EQ(u.IUDat[63], -12);
  EXPECT_EQ(u.IUDat[0], 0);
  EXPECT_EQ(u.RUDat[2], 1e-31f);
  EXPECT_EQ(u.CUDat[4], "a");
  EXPECT_EQ(u.CUDat[6], "  b  ");
  EXPECT_EQ(u.CUDat[0], "");
}

// Element numbers outside 1..count (special data) or 1..64 (user data) are message 25 with the
// key and the line; a section the case needs and lacks is message 22.
TEST(AcReadSpeData, FaultsStopTheRun) {
  struct Case {
    std::string kid;
    Lines console;
  };
  const Case cases[] = {
      {"[MAIN]\nNORSPEDAT,0,1\n[REAL SPEDATA]\nNAME,2,\"x\"\n",
       {"C1 ,Line(KID)=     4", "C25", "NAME"}},
      {"[MAIN]\nNOISPEDAT,0,1\n[INT SPEDATA]\nNAME,1,\"x\"\nVALUE,0,1\n",
       {"C1 ,Line(KID)=     5", "C25", "VALUE"}},
      {"[MAIN]\nNORVSPEDAT,0,1\n[VEC SPEDATA]\nVALUE_Z,2,1.\n",
       {"C1 ,Line(KID)=     4", "C25", "VALUE_Z"}},
      {"[MAIN]\nNOCSPEDAT,0,1\n", {"C1", "C22", "char spedata", "C23"}},
  };
  for (const Case& k : cases) {
    hctest::OpenCase t(k.kid);
    const hctest::Ended e = hctest::run([&] { acReadMain(t.c); });
    EXPECT_EQ(e.code, 777) << k.kid;
    EXPECT_EQ(e.console, k.console) << k.kid;
  }
  const Case user[] = {
      {"[MAIN]\n[USER DATA]\nIUDAT,65,1\n", {"C1 ,Line(KID)=     3", "C25", "IUDAT"}},
      {"[MAIN]\n[USER DATA]\nCUDAT,0,\"x\"\n", {"C1 ,Line(KID)=     3", "C25", "CUDAT"}},
      {"[MAIN]\n", {"C1", "C22", "user data", "C23"}},
  };
  for (const Case& k : user) {
    hctest::OpenCase t(k.kid);
    acReadMain(t.c);
    const hctest::Ended e = hctest::run([&] { acReadUserData(t.c); });
    EXPECT_EQ(e.code, 777) << k.kid;
    EXPECT_EQ(e.console, k.console) << k.kid;
  }
}

// testdata/hydro/spedata.golden, checked by hand: each block's header of width 40 ("Character
// SPEDAT", 16 characters: (40 - 16 + 2) / 2 = 13 "-" on each side), its column line and rule,
// rows (1x,i3,1x,a32,1x,...) with the name cut to 32 characters and the text value trimmed in
// quotes; no logical block (count 0); the user data under text 53: IUDAT 2 and 64, RUDAT 4
// (1e-29) and 5 but not 3 (1e-31), CUDAT 6 ("ab") but not 5 ("a") or 7 (" b " trims to one
// character).
TEST(AcListSpeData, Golden) {
  SpeCase t(hctest::hydroFixture("spedata.kid"));
  EXPECT_EQ(hctest::listingOf(t, acListSpeData),
            hctest::readlines(std::string(KV_TESTDATA) + "/hydro/spedata.golden"));
}

// The debug keys: read once by name without regard to letter case, texts cut at 16 characters
// and trimmed, absent keys empty whatever their kind; the keys follow the tables when a datum is
// set (acSetISpeDat) or the tables are written by hand, and a key of another kind's name is not
// read.
TEST(AcDebugKeys, ReadByNameAndAgainAfterAChange) {
  HcContext c;
  cf::SpeDatTables& t = c.cas.SpeDat;
  t.i.names = {"info.cellid", "INFO.IX", ""};
  t.i.values = {14, 3, 0};
  t.c.names = {"Info.Phi", "INFO.PrintMAXRES.PHI"};
  t.c.values = {"UGX  ", "A name of twenty chars"};
  t.l.names = {"INFO.LESIter", "INFO.CELLID"};
  t.l.values = {false, true};
  const AcDebugKeys& k = acDebugKeys(c);
  EXPECT_EQ(k.CELLID, 14);
  EXPECT_EQ(k.IX, 3);
  EXPECT_FALSE(k.IY);
  EXPECT_FALSE(k.TimeStep);
  EXPECT_EQ(k.PHI, "UGX");
  EXPECT_EQ(k.InfoPrintMAXRES_PHI, "A name of twenty");
  EXPECT_EQ(k.LESIter, false);
  EXPECT_FALSE(k.InfoPrintMAXRES);
  EXPECT_FALSE(k.PHIGRAD);
  // A found key's row of another value, a spare row taking a new datum: the keys are read again.
  t.i.values[0] = 15;
  EXPECT_EQ(acDebugKeys(c).CELLID, 15);
  acSetISpeDat(c, "INFO.TimeStep", 7);
  EXPECT_EQ(acDebugKeys(c).TimeStep, 7);
  t.l.names.push_back("INFO.PrintMAXRES");
  t.l.values.push_back(true);
  EXPECT_EQ(acDebugKeys(c).InfoPrintMAXRES, true);
  // What a lookup of the linear-solver layer finds by name.
  ASSERT_NE(acFindDebugKeyL(k, c.tools.os, "info.printmaxres"), nullptr);
  EXPECT_EQ(*acFindDebugKeyL(k, c.tools.os, "info.printmaxres"), true);
  EXPECT_EQ(acFindDebugKeyL(k, c.tools.os, "INFO.CELLID"), nullptr);
  EXPECT_EQ(*acFindDebugKeyI(k, c.tools.os, "INFO.CELLID"), 15);
  EXPECT_EQ(acFindDebugKeyC(k, c.tools.os, "HYPRE.Solver"), nullptr);
}

}  // namespace
