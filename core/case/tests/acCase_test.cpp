// The case in a serial run: [Main] read with its defaults and checks, the case tables, the
// case checks, the named stop and the cell-list search (test catalogue: text N reads "C<N>").
#include "core/case/acCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acVersion.h"
#include "core/case/acKid.h"
#include "core/case/acVariant.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

using Case = hctest::OpenCase;

// A [Main] without keys: a steady structured Cartesian case with no variables, binary files,
// the title "Kvor7QT problem", one calculated CV per direction and a process grid of one.
TEST(AcReadMain, DefaultsOfAnEmptySection) {
  Case t("[Main]\n");
  acReadMain(t.c);
  const AcCase& s = t.c.cas;
  EXPECT_EQ(hctest::mainLines(s.Main), hctest::mainLines(cf::KidMain{}));
  EXPECT_EQ(s.Main.VarTitle, "Kvor7QT problem");
  EXPECT_TRUE(s.Main.isSteady);
  EXPECT_EQ(s.Main.NoPHI, 0);
  EXPECT_TRUE(s.IsStructCart && s.IsStructured);
  EXPECT_FALSE(s.IsUnstructured || s.IsCylindrical || s.IsSIMPLE || s.IsPISO);
  EXPECT_EQ(t.c.units[kLuResultsOut].mode, kUnitBinary);
  EXPECT_EQ(t.c.units[kLuGrid].mode, kUnitBinary);
  EXPECT_EQ(s.NoCalcCV, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(s.CalcCVF, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(s.CalcCVL, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(t.c.split.NoSD, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_FALSE(t.c.units.isOpen(kLuDebug));
}

TEST(AcReadMain, KeysFlagsAndRanges) {
  Case t(
      "[PARALL]\nTYPESPLIT,0,2\n[main]\n"
      "VARTITLE,0,\"Канал, 2D\"\nISBINFORMAT,0,F\nwayofsolve,0,3\nTYPEMESH,0,2\n"
      "NX,0,1\nNY,0,12\nNZ,0,0\nNOFMAT,0,2\nNOL2MODEL,0,1\nISDBGMAIN,0,T\nUNKNOWN,0,5\n");
  acReadMain(t.c);
  const AcCase& s = t.c.cas;
  EXPECT_EQ(s.Main.VarTitle, "Канал, 2D");
  EXPECT_FALSE(s.IsStructCart);
  EXPECT_TRUE(s.IsStructured && s.IsCylindrical && s.IsSIMPLE && s.IsPISO);
  EXPECT_TRUE(s.IsFlowMat && s.IsL2Model);
  EXPECT_FALSE(s.IsStructMat || s.IsFSModel);
  EXPECT_EQ(t.c.units[kLuResultsOut].mode, kUnitText);
  EXPECT_EQ(t.c.units[kLuGrid].mode, kUnitText);
  EXPECT_EQ(s.NoCalcCV, (std::array<std::int32_t, 3>{1, 10, -2}));
  EXPECT_EQ(s.CalcCVF, (std::array<std::int32_t, 3>{1, 2, 2}));
  EXPECT_EQ(s.CalcCVL, (std::array<std::int32_t, 3>{1, 11, -1}));
  // [Parall] is read only in a parallel run: its defaults hold serially.
  EXPECT_EQ(s.Parall.TypeSplit, 1);
  ASSERT_TRUE(t.c.units.isOpen(kLuDebug));
  acCloseAllUnits(t.c.units);
  EXPECT_EQ(hctest::readlines(t.dir.path() / "case.deb"), Lines{" ----[ Debug information] ----"});
}

// Values that index fixed tables later, and negative counts, stop with message 403, the key,
// the value and its range, on the line that gave it.
TEST(AcReadMain, ValuesOutsideTheirRanges) {
  struct Bad {
    const char* line;
    Lines parts;
  };
  const Bad cases[] = {
      {"TYPEMESH,0,5", {"C403", "TYPEMESH", "5 (1..4)"}},
      {"STARTMODE,0,0", {"C403", "STARTMODE", "0 (1..3)"}},
      {"WAYOFSOLVE,0,4", {"C403", "WAYOFSOLVE", "4 (1..3)"}},
      {"TYPEFLOWPHASE,0,0", {"C403", "TYPEFLOWPHASE", "0 (1..3)"}},
      {"MODELCELLTONODES,0,3", {"C403", "MODELCELLTONODES", "3 (1..2)"}},
      {"NOPHI,0,-1", {"C403", "NOPHI", "-1 (0..255)"}},
      {"NoCELLS,0,-5", {"C403", "NoCELLS", "-5 (>= 0)"}},
      {"NZ,0,-1", {"C403", "NZ", "-1 (>= 0)"}},
      // counts beyond what casebuild writes (the fuzz's NOPHI of 1000000 took 2 GB) and levels
      // beyond the masks
      {"NOPHI,0,1000000", {"C403", "NOPHI", "1000000 (0..255)"}},
      {"NOUSER,0,512", {"C403", "NOUSER", "512 (0..511)"}},
      {"NOUSERSCAL,0,600", {"C403", "NOUSERSCAL", "600 (0..511)"}},
      {"MAXLEVEL,0,40", {"C403", "MAXLEVEL", "40 (0..39)"}},
  };
  for (const Bad& k : cases) {
    Case t(std::string("[Main]\nNX,0,5\n") + k.line + "\n");
    const hctest::Ended e = hctest::run([&] { acReadMain(t.c); });
    EXPECT_EQ(e.code, 777) << k.line;
    Lines want = {"C1 ,Line(KID)=     3"};
    want.insert(want.end(), k.parts.begin(), k.parts.end());
    EXPECT_EQ(e.console, want) << k.line;
  }
}

TEST(AcReadMain, MissingSectionIsMessage22) {
  Case t("[PARALL]\nTYPESPLIT,0,1\n");
  const hctest::Ended e = hctest::run([&] { acReadMain(t.c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C22", "main", "C23"}));
}

// The tables by the counts; two spare boundary entries even without boundary conditions.
TEST(AcAllocCaseTables, SizesByTheCounts) {
  Case t(
      "[Main]\nNOPHI,0,3\nNOUSERSCAL,0,2\nNOPATCH,0,4\nNOFMAT,0,1\nNOPROPERTY,0,5\n"
      "NOPROPNAME,0,2\n");
  acReadMain(t.c);
  acAllocCaseTables(t.c);
  const AcCase& s = t.c.cas;
  EXPECT_EQ(s.PhiINFO.size(), 3);
  EXPECT_EQ(s.PhiINIT.size(), 3);
  EXPECT_EQ(s.SigmaTur.size(), 3);
  EXPECT_EQ(s.PhiINIT(3).kind, cf::VariantKind::NotDef);
  EXPECT_EQ(s.PhiINIT(3).name, "#NotDef");
  EXPECT_FALSE(s.UserInfo.allocated || s.UserValue.allocated);
  EXPECT_EQ(s.UserScalarForm.size(), 2);
  EXPECT_EQ(s.Patches.size(), 4);
  EXPECT_EQ(s.Patches(4).NoCells, 0);
  EXPECT_TRUE(s.Patches(4).clLIst.empty());
  EXPECT_FALSE(s.VSource.allocated || s.DH_SRC.allocated);
  ASSERT_EQ(s.VBound.size(), 2);
  EXPECT_EQ(s.DH_BC(2), (std::array<float, 8>{}));
  EXPECT_EQ(s.VBound(2).Value.kind, cf::VariantKind::NotDef);
  EXPECT_EQ(s.HgId(1), (std::array<std::int32_t, 8>{}));
  EXPECT_FALSE(s.StructMat.allocated);
  EXPECT_EQ(s.MatPropName.size(), 2);
  EXPECT_EQ(s.MatPropValue.size(), 5);
  EXPECT_EQ(s.MatIndex.size(), 5);
  EXPECT_EQ(s.PropIndex.size(), 5);
}

// The finish releases each table once, and again finds nothing to release; a checked release of
// a table already released names it in lower case.
TEST(AcFreeCaseData, ReleasesOnce) {
  Case t("[Main]\nNOPHI,0,2\nNOSOURCE,0,1\n");
  acReadMain(t.c);
  acAllocCaseTables(t.c);
  AcCase& s = t.c.cas;
  acFreeCaseData(t.c);
  EXPECT_FALSE(s.PhiINFO.allocated || s.PhiINIT.allocated || s.VSource.allocated ||
               s.VBound.allocated || s.DH_BC.allocated);
  EXPECT_TRUE(s.PhiINIT.e.empty());
  const hctest::Ended again = hctest::run([&] { acFreeCaseData(t.c); });
  EXPECT_EQ(again.code, INT_MIN);
  const hctest::Ended twice = hctest::run([&] { acFreeTable(t.c, s.PhiINIT, "phiinit"); });
  EXPECT_EQ(twice.code, 777);
  EXPECT_EQ(twice.console, (Lines{"C1", "C20", "phiinit"}));
}

// Serially the checks of acCheckCase stop at once with their messages.
TEST(AcCheckCase, CombinationsOfSettings) {
  struct Check {
    const char* name;
    const char* main;
    Lines console;
  };
  const Check cases[] = {
      {"L2 on a structured grid", "NOL2MODEL,0,1\nNOFSMODEL,0,1\n", {"C1", "C131"}},
      {"L2 count",
       "TYPEMESH,0,3\nNOL2MODEL,0,1\nNOFSMODEL,0,2\n",
       {"C1", "C132", "NoL2Model=1", "NoFSModel=2"}},
      {"PIMPLE steady", "WAYOFSOLVE,0,3\n", {"C1", "C19", ":PIMPLE & IsSTEADY = .TRUE.", "!!!"}},
      {"PIMPLE unsteady", "WAYOFSOLVE,0,3\nISSTEADY,0,F\n", {}},
      {"L2 counts equal", "TYPEMESH,0,4\nNOL2MODEL,0,2\nNOFSMODEL,0,2\n", {}},
  };
  for (const Check& k : cases) {
    Case t(std::string("[Main]\n") + k.main);
    acReadMain(t.c);
    const hctest::Ended e = hctest::run([&] { acCheckCase(t.c); });
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

// A solved pressure needs a velocity variable (the pressure correction works on them): without
// one the run is refused at start-up with message 510 and the name.
TEST(AcCheckCase, PressureWithoutVelocity) {
  struct Check {
    Lines names;
    bool solved;
    Lines console;
  };
  const Check cases[] = {
      {{"PF"}, true, {"C1", "C510", "PF"}},
      {{"PF", "TG"}, true, {"C1", "C510", "PF"}},
      {{"PF"}, false, {}},
      {{"PF", "ULZ"}, true, {}},
      {{"TG", "PF", "UGX"}, true, {}},
      {{"TG"}, true, {}},
  };
  for (const Check& k : cases) {
    Case t("[Main]\n");
    acReadMain(t.c);
    AcCase& s = t.c.cas;
    s.PhiINFO.e.resize(k.names.size());
    s.PhiINFO.allocated = true;
    for (std::size_t i = 0; i < k.names.size(); ++i) {
      TPhiInfo& p = s.PhiINFO.e[i];
      p.Name = k.names[i];
      p.Solved = k.names[i] != "PF" || k.solved;
      const auto at = static_cast<std::int32_t>(i + 1);
      if (p.Name == "PF") s.PhiIdx.IPF = at;
      if (p.Name == "UGX") s.PhiIdx.IUGX = at;
      if (p.Name == "ULZ") s.PhiIdx.IULZ = at;
      if (p.Name == "TG") s.PhiIdx.ITG = at;
    }
    const hctest::Ended e = hctest::run([&] { acCheckCase(t.c); });
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : 777) << k.names.size() << k.solved;
    EXPECT_EQ(e.console, k.console) << k.names.size() << k.solved;
  }
}

// The variants of the case are checked in order (NuTVar, each variable's initial value and
// SigmaTur, each defined user value and user-scalar formula), each with its group and the
// context "for " + the 16-character name; the first that cannot be evaluated stops the run. The
// property values follow, those of the flow materials first, with the context "for " + the
// material's and the property's names.
TEST(AcCheckCaseVariants, OrderAndContexts) {
  struct Check {
    const char* name;
    void (*set)(AcCase&);
    Lines console;
  };
  const Check cases[] = {
      {"every variant evaluates", [](AcCase&) {}, {}},
      {"unbound NuTVar",
       [](AcCase& s) {
         s.NuTVar.kind = cf::VariantKind::Exter;
         s.NuTVar.name = "NuT";
       },
       {"C1", "C104 {NuT}:", "NuTVar"}},
      {"formula initial value",
       [](AcCase& s) {
         s.PhiINIT(2).kind = cf::VariantKind::MyForm;
         s.PhiINIT(2).CharCode.emplace();
       },
       {"C1", "C420", "PhiInit", "for UGX"}},
      {"SigmaTur not defined",
       [](AcCase& s) { acInitVariant(s.SigmaTur(1)); },
       {"C1", "C103", "SigmaTur", "for PF"}},
      {"user value",
       [](AcCase& s) {
         s.UserValue(1).kind = cf::VariantKind::Virt;
         s.UserValue(1).name = "Heat";
       },
       {"C1", "C104 {Heat}:", "UserValue", "for U1"}},
      {"user-scalar formula",
       [](AcCase& s) {
         s.UserScalarForm(1).kind = cf::VariantKind::Inter;
         s.UserScalarForm(1).name = "Sum";
       },
       {"C1", "C104 {Sum}:", "UserScalarForm", "for S1"}},
      {"mass rate of the periodic drive",
       [](AcCase& s) { acInitVariant(s.MassRateZ); },
       {"C1", "C103", "MassRateZ"}},
      {"boundary value on a patch",
       [](AcCase& s) {
         s.VBound(1).Value.kind = cf::VariantKind::Exter;
         s.VBound(1).Value.name = "Wall";
       },
       {"C1", "C104 {Wall}:", "Boundary.Value", "for UGX             (Lid)"}},
      {"source coefficient over the domain",
       [](AcCase& s) { acInitVariant(s.VSource(1).Coef); },
       {"C1", "C103", "Source.Coef", "for PF              (Domain)"}},
      {"structure property before a flow property",
       [](AcCase& s) {
         s.MatPropValue(1).kind = cf::VariantKind::Virt;
         s.MatPropValue(1).name = "SteelRho";
         acInitVariant(s.MatPropValue(3));
       },
       {"C1", "C103", "FlowProperty", "for Water.Dens"}},
      {"structure property",
       [](AcCase& s) {
         s.MatPropValue(1).kind = cf::VariantKind::Virt;
         s.MatPropValue(1).name = "SteelRho";
       },
       {"C1", "C104 {SteelRho}:", "StructProperty", "for Steel.Dens"}},
  };
  for (const Check& k : cases) {
    Case t(
        "[MAIN]\nNOPHI,0,2\nNOUSER,0,1\nNOUSERSCAL,0,1\nNOFMAT,0,1\nNOSMAT,0,1\n"
        "NOPROPERTY,0,3\nNOPROPNAME,0,2\nNOPATCH,0,1\nNOBOUND,0,1\nNOSOURCE,0,1\n");
    acReadMain(t.c);
    acAllocCaseTables(t.c);
    AcCase& s = t.c.cas;
    s.PhiINFO(1).Name = "PF";
    s.PhiINFO(2).Name = "UGX";
    s.UserInfo(1).Name = "U1";
    s.UserScalar(1).Name = "S1";
    for (std::int32_t i = 1; i <= 2; ++i) {
      acInitVariant(s.PhiINIT(i), 0.0f);
      acInitVariant(s.SigmaTur(i), 1.0f);
    }
    acInitVariant(s.NuTVar, 0.0f);
    acInitVariant(s.MassRateZ, 0.0f);
    s.Patches(1).Name = "Lid";
    s.VBound(1).IPATCH = 1;
    s.VBound(1).IPHI = 2;
    s.VSource(1).IPHI = 1;
    for (TSourceEntry* e : {&s.VBound(1), &s.VSource(1)}) {
      acInitVariant(e->Coef, 1.0f);
      acInitVariant(e->Value, 0.0f);
    }
    s.FlowMat(1) = "Water";
    s.StructMat(1) = "Steel";
    s.MatPropName(1) = "Visc";
    s.MatPropName(2) = "Dens";
    const std::int16_t mat[] = {-1, 1, 1}, prop[] = {2, 1, 2};
    for (std::int32_t i = 1; i <= 3; ++i) {
      s.MatIndex(i) = mat[i - 1];
      s.PropIndex(i) = prop[i - 1];
      acInitVariant(s.MatPropValue(i), 1.0f);
    }
    k.set(s);
    const hctest::Ended e = hctest::run([&] { acCheckCaseVariants(t.c); });
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

TEST(UskCellListPos, BinarySearchWithinTheCellRange) {
  const std::vector<std::int32_t> list = {3, 5, 8, 13, 21};
  struct Find {
    std::int32_t cell, count, IpCVF;
    std::int32_t pos;
  };
  const Find cases[] = {
      {3, 5, 1, 1},  {21, 5, 1, 5}, {8, 5, 1, 3},
      {4, 5, 1, 0},  {22, 5, 1, 0}, {3, 5, 4, 0},  // below IpCVF: not searched
      {3, 0, 1, 0},                                // an empty list
      {21, 9, 1, 5},  // a count beyond the list reads no further than the list
  };
  for (const Find& k : cases)
    EXPECT_EQ(uskCellListPos(k.cell, list, k.count, k.IpCVF, 30), k.pos)
        << k.cell << "/" << k.count;
  EXPECT_EQ(uskCellListPos(31, list, 5, 1, 30), 0);
}

TEST(AcPatchKindLabel, EveryKind) {
  AcCase s;
  s.Patches.e.resize(10);
  const Lines want = {"Volume  ", "Surface ", "POINT   ", "BS      ", "FS-face ",
                      "SF-face ", "SS-face ", "???     ", "???     ", "BS(Wall)"};
  for (std::int32_t i = 1; i <= 9; ++i) s.Patches(i).Type = i;
  s.Patches(9).Type = 0;
  s.Patches(10).Type = 4;
  s.Patches(10).IsWall = true;
  s.Patches(1).IsWall = true;  // the wall flag marks boundary patches only
  for (std::int32_t i = 1; i <= 10; ++i) EXPECT_EQ(acPatchKindLabel(s, i), want[i - 1]) << i;
  EXPECT_EQ(acPatchKindLabel(s, 0), "???     ");
  EXPECT_EQ(acPatchKindLabel(s, 11), "???     ");
}

}  // namespace
