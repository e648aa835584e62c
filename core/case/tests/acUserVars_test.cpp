// User variables and user scalars in a serial run: reading, the refusals, the event texts, the
// listing and the computation over the CVs of a small structured grid (test catalogue: text N
// reads "C<N>").
#include "core/case/acUserVars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/equation/acUserCalc.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

TEST(AcUserEventText, BitsInOrder) {
  struct Case {
    std::int32_t mask, iphi;
    bool withFVE;
    const char* text;
  };
  const Case cases[] = {
      {129, 3, true, "(Init,FVE:3)"},
      {0, 3, true, "()"},
      {127, 0, true, "(Init,BeforeSweep,AfterSweep,BeforeTime,AfterTime,Save,Report)"},
      {128, 12, true, "(FVE:12)"},
      {128 + 4, 1, false, "(AfterSweep)"},
      {128, 1, false, "()"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(acUserEventText(k.mask, k.iphi, k.withFVE), k.text) << k.mask;
}

// Two variables and two scalars; lines of a record in any order, one variable saved not.
const char* kCase =
    "[USER VARIABLES]\nNAME,2,\"Heat\"\nCALC,1,0\nCONST,0,2.5\nNAME,1,\"Mark\"\nPHASE,1,7\n"
    "SPENAME,1,\"Lid\"\nENTRYCALC,1,129\nIPHI,1,3\nSAVED,2,F\nCALC,2,4\nNOPOINTTABLE,0,2\n"
    "NOARGTABLE,0,-1\n0.,1.\n1.,3.\nENTRYCALC,2,1\nPHASE,2,5\n"
    "[USER SCALARS]\nNAME,1,\"Flux\"\nCALC,1,0\nCONST,0,7.\nENTRYCALC,1,64\nRESTORED,1,F\n"
    "NAME,2,\"Clock\"\nCALC,2,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,-4\n0.,0.\n10.,20.\n"
    "ENTRYCALC,2,8\n"
    "[MAIN]\nNOUSER,0,2\nNOUSERSCAL,0,2\nNOPHI,0,3\n";

TEST(AcReadUserVariables, RecordsVariantsAndListing) {
  hctest::TablesCase t(kCase);
  acReadUserVariables(t.c);
  const AcCase& s = t.c.cas;
  const TUserInfo& mark = s.UserInfo(1);
  EXPECT_EQ(mark.Name, "Mark");
  EXPECT_EQ(mark.SpeName, "Lid");
  EXPECT_EQ(mark.Phase, 7);
  EXPECT_EQ(mark.EntryCalc, 129);
  EXPECT_EQ(mark.IPHI, 3);
  EXPECT_TRUE(mark.Saved);
  EXPECT_FALSE(mark.IsInternal);
  const TUserInfo& heat = s.UserInfo(2);
  EXPECT_FALSE(heat.Saved);
  EXPECT_EQ(heat.Phase, 5);
  EXPECT_EQ(s.UserValue(2).kind, cf::VariantKind::MyTable);
  EXPECT_EQ(s.UserScalar(1).Name, "Flux");
  EXPECT_FALSE(s.UserScalar(1).Restored);
  EXPECT_TRUE(s.UserScalar(2).Restored);
  EXPECT_FALSE(s.UserScalar(2).IsInternal);

  const Lines got = hctest::listingOf(t, acListUserVariables);
  // Checked by hand against the row formats; the cell text counts characters, not bytes.
  const Lines want = {
      "",
      "  --------------(USER Variables)--------------",
      "  1.C50.....................................= 2",
      "  2.C51.....................................= 1",
      "",
      "  #   Name            Saved Calculate     \"Select Cells\"            Calc. \"Points\"",
      " --- ---------------- ----- -------------- ---------------------     ----------------",
      "   1 Mark                 T 2.50000               Патч:Lid             (Init,FVE:3)",
      "   2 Heat                 F MyTable(-1)           All STRUCT           (Init)",
      "",
      "  -------------------(C52)-------------------",
      "  #   Name            Restored Calculate      Calc. \"Points\"",
      " --- ---------------- -------- -------------- ----------------",
      "   1 Flux                    F  7.00000               (Report)",
      "   2 Clock                   T  MyTable(-4)           (BeforeTime)",
  };
  EXPECT_EQ(got, want);
}

// Refused sections: numbers above the tables (25), a scalar table over x (102); a variable or
// scalar that an event computes without a Calc variant is a built-in one, accepted.
TEST(AcReadUserVariables, RefusedSections) {
  struct Case {
    std::string text;
    int code;
    Lines console;
  };
  const std::string main = "[MAIN]\nNOUSER,0,1\nNOUSERSCAL,0,1\n";
  const std::string calc = "CALC,1,0\nCONST,0,1.\n";
  const Case cases[] = {
      {"[USER VARIABLES]\nNAME,2,\"A\"\n" + calc + "[USER SCALARS]\n" + calc,
       777,
       {"C1 ,Line(KID)=     2", "C25", "Name"}},
      {"[USER VARIABLES]\n" + calc + "[USER SCALARS]\n" + calc + "ENTRYCALC,3,1\n",
       777,
       {"C1 ,Line(KID)=     7", "C25", "EntryCalc"}},
      {"[USER VARIABLES]\n" + calc +
           "[USER SCALARS]\nCALC,1,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,-1\n0.,0.\n1.,1.\n",
       777,
       {"C1", "C102", "Calc"}},
      {"[USER VARIABLES]\nNAME,1,\"Wall_Dist\"\nENTRYCALC,1,1\n[USER SCALARS]\n" + calc,
       INT_MIN,
       {}},
      {"[USER VARIABLES]\n" + calc + "[USER SCALARS]\nNAME,1,\"Mass\"\nENTRYCALC,1,4\n",
       INT_MIN,
       {}},
  };
  for (const Case& k : cases) {
    hctest::TablesCase t(k.text + main);
    const hctest::Ended e = hctest::run([&] { acReadUserVariables(t.c); });
    EXPECT_EQ(e.code, k.code) << k.text;
    EXPECT_EQ(e.console, k.console) << k.text;
  }
}

// A variable without Calc and without events is accepted and lists "Internal".
TEST(AcReadUserVariables, InternalWithoutEventsAccepted) {
  hctest::TablesCase t("[USER VARIABLES]\nNAME,1,\"Wall_Dist\"\n[MAIN]\nNOUSER,0,1\n");
  const hctest::Ended e = hctest::run([&] { acReadUserVariables(t.c); });
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_TRUE(t.c.cas.UserInfo(1).IsInternal);
}

// The scalars of an event are computed at no position: a table over the X centre reads no CV
// (the centres of CVs 1 to 3 would give 10); the others keep their values.
TEST(AcCalcUserScalars, EventMaskAndNoPosition) {
  hctest::TablesCase t(kCase);
  acReadUserVariables(t.c);
  t.c.cur.Time = 5;
  acCalcUserScalars(t.c, kEvBeforeTime);
  EXPECT_EQ(t.c.cas.UserScalar(2).Value, 10.0f);
  EXPECT_EQ(t.c.cas.UserScalar(1).Value, 0.0f);
  acCalcUserScalars(t.c, kEvReport);
  EXPECT_EQ(t.c.cas.UserScalar(1).Value, 7.0f);
  const std::vector<float> xc = {5, 6, 7};
  t.c.views.XC = xc;
  t.c.cas.UserScalarForm(2).TableArg = -1;
  acCalcUserScalars(t.c, kEvBeforeTime);
  EXPECT_EQ(t.c.cas.UserScalar(2).Value, 0.0f);
}

}  // namespace

namespace {

using namespace hc;

// A serial structured grid of NX x NY x 1 CVs with a user-variable table over the held CVs, every
// value -9, and the centres along X at 10 * ix.
struct UserGrid {
  hctest::TablesCase t;
  std::vector<float> f4, xc;
  UserGrid(const std::string& kid, std::int32_t NX, std::int32_t NY) : t(kid) {
    HcContext& c = t.c;
    c.cas.Main.NX = NX, c.cas.Main.NY = NY, c.cas.Main.NZ = 1;
    stkSetSerialRanges(c);
    stkAllocGrid(c, c.stk);
    acReadUserVariables(c);
    f4.assign(static_cast<std::size_t>(NX * NY) * 2u, -9.0f);
    c.views.F4 = {f4.data(), {1, 1, 1}, {NX, NY, 1}, 2};
    for (std::int32_t i = 1; i <= NX; ++i) xc.push_back(10.0f * static_cast<float>(i));
    c.views.XC = xc;
  }
  float at(std::int32_t ix, std::int32_t iy, std::int32_t i = 1) {
    return t.c.views.F4.column(i)(ix, iy, 1);
  }
};

const std::string kMain2 = "[MAIN]\nNOUSER,0,2\nNOPHI,0,3\nNOPATCH,0,1\n";

// Phase 4 only in flow CVs, 5 only in structure CVs; CVs with bit 0 set are skipped; the end
// layers copy their neighbours.
TEST(CalcUser, PhasesAndEndLayers) {
  UserGrid g(
      "[USER VARIABLES]\nCALC,1,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,-1\n0.,0.\n100.,100.\n"
      "PHASE,1,4\nCALC,2,0\nCONST,0,5.\nPHASE,2,5\n" +
          kMain2,
      5, 3);
  StkGridState& s = g.t.c.stk;
  for (std::int32_t ix = 1; ix <= 5; ++ix)
    for (std::int32_t iy = 1; iy <= 3; ++iy) s.mapcv(ix, iy, 1) = 2;  // flow
  s.mapcv(3, 2, 1) = 4;                                               // structure
  s.mapcv(4, 2, 1) = 2 | 1;                                           // flow, bit 0 set
  CalcUser(g.t.c, 1);
  CalcUser(g.t.c, 2);
  EXPECT_EQ(g.at(2, 2), 20.0f);
  EXPECT_EQ(g.at(3, 2), -9.0f);
  EXPECT_EQ(g.at(4, 2), -9.0f);
  EXPECT_EQ(g.at(1, 2), 20.0f) << "layer 1 copies layer 2";
  EXPECT_EQ(g.at(5, 2), -9.0f) << "layer N copies layer N-1";
  EXPECT_EQ(g.at(2, 1), 20.0f) << "layer 1 along Y";
  EXPECT_EQ(g.at(3, 2, 2), 5.0f);
  EXPECT_EQ(g.at(2, 2, 2), -9.0f);
}

// A periodic X gives both end layers the value interpolated between N-1 and 2.
TEST(CalcUser, PeriodicEndLayers) {
  UserGrid g(
      "[USER VARIABLES]\nCALC,1,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,-1\n0.,0.\n100.,100.\n"
      "PHASE,1,6\n" +
          kMain2,
      5, 1);
  StkGridState& s = g.t.c.stk;
  s.IsCycleBC[0] = true;
  for (std::int32_t ix = 1; ix <= 5; ++ix) s.mapcv(ix, 1, 1) = 2;
  s.cxp(4) = 0.25f, s.cxe(4) = 0.75f;
  CalcUser(g.t.c, 1);
  EXPECT_EQ(g.at(4, 1), 40.0f);
  EXPECT_EQ(g.at(1, 1), 0.25f * 40.0f + 0.75f * 20.0f);
  EXPECT_EQ(g.at(5, 1), g.at(1, 1));
}

// Phase 7: the patch's box, skipping CVs its mask marks 0; a patch not in use on the process
// computes nothing; an unknown patch is message 49.
TEST(CalcUser, PatchVariables) {
  UserGrid g(
      "[USER VARIABLES]\nCALC,1,0\nCONST,0,3.\nPHASE,1,7\nSPENAME,1,\"lid\"\n"
      "ENTRYCALC,1,129\nIPHI,1,2\nCALC,2,0\nCONST,0,4.\nPHASE,2,7\nSPENAME,2,\"Nope\"\n" +
          kMain2,
      5, 3);
  TPatch& p = g.t.c.cas.Patches(1);
  p.Name = "Lid";
  p.ixF = 2, p.ixL = 4, p.iyF = 3, p.iyL = 3, p.izF = 1, p.izL = 1;
  p.IsMapCV = true;
  p.PatchMapCV = {1, 0, 1};
  CalcUser(g.t.c, 1);
  EXPECT_EQ(g.at(2, 3), -9.0f) << "an inactive patch computes nothing";
  p.active = 1;
  acCalcUserEvent(g.t.c, kEvFVE, 3);
  EXPECT_EQ(g.at(2, 3), -9.0f) << "FVE of another variable";
  acCalcUserEvent(g.t.c, kEvFVE, 2);
  EXPECT_EQ(g.at(2, 3), 3.0f);
  EXPECT_EQ(g.at(3, 3), -9.0f);
  EXPECT_EQ(g.at(4, 3), 3.0f);
  const hctest::Ended e = hctest::run([&] { CalcUser(g.t.c, 2); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C49", "Nope", "subroutine CalcUser"}));
}

}  // namespace
