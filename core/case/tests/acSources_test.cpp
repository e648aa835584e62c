// Sources, boundary conditions and internal sources in a serial run: reading, the spare
// entries, the periodic-flow drive, the DH columns, the listing and the binding of routines to
// variants (test catalogue: text N reads "C<N>").
#include "core/case/acSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/case/acPHI.h"
#include "core/case/acVariant.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The case read up to its sources: [Main], the case tables, [PHI Variables]; then the given
// special data and the sources.
struct SrcCase : hctest::TablesCase {
  SrcCase(const std::string& main, const std::string& sections)
      : TablesCase("[PHI VARIABLES]\nNAME,1,\"UGX\"\nNAME,2,\"TG\"\n[MAIN]\nNOPHI,0,2\n" + main +
                   sections) {
    acReadPHIVariables(c);
  }
  void read() { acReadSources(c); }
};

// Three conditions and two sources whose listing shows every rule of the value and
// coefficient texts; the conditions of TG carry DH coefficients of the species digits 1, 2
// and 3.
const char* kMainTables = "NOPATCH,0,1\nNOBOUND,0,3\nNOSOURCE,0,2\n";
const char* kTables =
    "[BOUNDARY CONDITIONS]\n"
    "IPHI,1,1\nIPATCH,1,1\nCOEF,1,0\nCONST,0,-7.E30\nVAL,1,0\nCONST,0,-1.66E22\n"
    "IPHI,2,2\nIPATCH,2,0\nCOEF,2,0\nCONST,0,-8.E30\nVAL,2,2\nNAMESUBR,0,\"Wall\"\n"
    "DH.C1,2,0.5\nDH.C2,2,1.E-12\nDH.C3,2,-2.5\n"
    "IPHI,3,2\nIPATCH,3,1\nCOEF,3,0\nCONST,0,12.5\nVAL,3,4\nNOPOINTTABLE,0,1\n"
    "NOARGTABLE,0,-1\n0.,1.\nDH.C3,3,4.\nDH.C9,3,7.\n"
    "[SOURCES]\n"
    "IPHI,1,1\nIPATCH,1,1\nCOEF,1,0\nCONST,0,-7.E30\nVAL,1,0\nCONST,0,3.\n"
    "IPHI,2,2\nCOEF,2,0\nCONST,0,-8.E30\nVAL,2,0\nCONST,0,0.\n"
    "[Internal Sources]\nArxForce,0,2\nAGravY,0,-9.81\nTArx,0,293.\nIsSrcTG_NU,0,T\n"
    "DEV_TG_MODE,0,1\nDEV_MASSRATEZ,0,0\nCONST,0,0.25\n";

// A constant of the value.
TVariant constant(float v) {
  TVariant r;
  acInitVariant(r, v);
  return r;
}

// Species C1 and C3.
void speciesC1C3(HcContext& c) {
  AcModel& s = c.model;
  s.IsConc = true;
  s.ConcCount = 2;
  s.ConcNo = {1, 3};
  s.ConcName[0] = "C1";
  s.ConcName[1] = "C3";
}

Lines listing(SrcCase& t) {
  return hctest::listingOf(t, acListSources);
}

// The lines of the listing from the first that starts with `from`, n of them.
Lines part(const Lines& l, const std::string& from, std::size_t n) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind(from, 0) == 0)
      return Lines(l.begin() + static_cast<long>(i),
                   l.begin() + static_cast<long>(std::min(l.size(), i + n)));
  return {};
}

// Every entry, the DH columns and the spare conditions as read; DH.C9 (no such digit) is
// ignored.
TEST(AcReadSources, EntriesVariantsDHAndSpareConditions) {
  SrcCase t(kMainTables, kTables);
  t.read();
  const AcCase& s = t.c.cas;
  ASSERT_EQ(s.VBound.size(), 5);
  EXPECT_EQ(s.VBound(1).IPATCH, 1);
  EXPECT_EQ(s.VBound(2).IPHI, 2);
  EXPECT_EQ(s.VBound(2).Value.kind, cf::VariantKind::Exter);
  EXPECT_EQ(s.DH_BC(2), (std::array<float, 8>{0.5f, 1e-12f, -2.5f, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.DH_BC(3), (std::array<float, 8>{0, 0, 4.0f, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.VSource(2).IPATCH, 0);
  EXPECT_EQ(s.VSource(2).Coef.value, -8e30f);
  for (std::int32_t i : {4, 5}) {
    EXPECT_EQ(s.VBound(i).IPATCH, 0);
    EXPECT_EQ(s.VBound(i).IPHI, 0);
    EXPECT_EQ(hctest::variantLine(s.VBound(i).Coef), hctest::variantLine(constant(0)));
    EXPECT_EQ(hctest::variantLine(s.VBound(i).Value), hctest::variantLine(constant(0)));
  }
  EXPECT_EQ(s.Src.ArxForce, 2);
  EXPECT_EQ(s.Src.AGravY, -9.81f);
  EXPECT_EQ(s.Src.TArx, 293.0f);
  EXPECT_TRUE(s.Src.IsSrcTG_NU);
  EXPECT_FALSE(s.Src.IsSrcTG_PF);
  EXPECT_EQ(s.Src.DEV_TG_MODE, 1);
  EXPECT_EQ(acVariantToStr(s.MassRateZ), acVariantToStr(constant(0.25f)));
}

// NoSource 0: no source table and no [Sources] looked for; NoBound 0: the two spare entries
// only. A case without [Internal Sources] keeps the defaults, MassRateZ a constant 0.
TEST(AcReadSources, NoEntriesAndNoSections) {
  SrcCase t("", "");
  t.read();
  const AcCase& s = t.c.cas;
  EXPECT_FALSE(s.VSource.allocated);
  EXPECT_EQ(s.VBound.size(), 2);
  EXPECT_EQ(s.VBound(1).Coef.kind, cf::VariantKind::Const);
  EXPECT_EQ(s.VBound(2).Value.value, 0.0f);
  EXPECT_EQ(s.Src.ArxForce, 1);
  EXPECT_EQ(s.Src.DevDPDZCur, 1.0f);
  EXPECT_EQ(s.Src.DEV_TBULK, 6.66e-21f);
  EXPECT_EQ(s.Src.MassRateWork[0], -999.0);
  EXPECT_EQ(s.MassRateZ.kind, cf::VariantKind::Const);
  EXPECT_TRUE(part(listing(t), " #   Patch", 1).empty()) << "items only, no table";
}

// The drive the grid can carry and the settings derived from the special data.
TEST(AcReadSources, PeriodicDriveTable) {
  struct Case {
    const char* name;
    bool unstructured, cyclicZ, steady;
    std::int32_t NZ;
    const char* internal;
    std::vector<std::pair<std::string, std::string>> texts;
    std::int32_t DEV_MODE;
    float DevDPDZCur;
    std::int32_t ModelMassRateID, WhatTZEROID, StepDPDZ;
  };
  const Case cases[] = {
      {"structured NZ>1 drops the drive",
       false,
       false,
       true,
       3,
       "DEV_MODE,0,2\n",
       {},
       0,
       1,
       1,
       0,
       100},
      {"structured NZ=1 keeps it", false, false, true, 1, "DEV_MODE,0,2\n", {}, 2, 1, 1, 0, 100},
      {"mass rate with a gradient",
       false,
       false,
       true,
       1,
       "DEV_MODE,0,1\nDEV_DPDZ,0,5.\n",
       {},
       1,
       5,
       1,
       0,
       100},
      {"mass rate, cyclic Z",
       true,
       true,
       true,
       3,
       "DEV_MODE,0,1\nDEV_DPDZ,0,5.\n",
       {},
       1,
       5,
       1,
       0,
       100},
      {"mass rate, no cyclic Z",
       true,
       false,
       true,
       3,
       "DEV_MODE,0,1\nDEV_DPDZ,0,5.\n",
       {},
       0,
       1,
       1,
       0,
       100},
      {"gradient, no cyclic Z", true, false, true, 3, "DEV_MODE,0,2\n", {}, 2, 1, 1, 0, 100},
      {"newton", false, false, true, 1, "", {{"ModelMassRate", "newton"}}, 0, 1, 2, 0, 100},
      {"Simple structured unsteady",
       false,
       false,
       false,
       1,
       "",
       {{"ModelMassRate", "Simple"}},
       0,
       1,
       5,
       0,
       100},
      {"Simple structured steady",
       false,
       false,
       true,
       1,
       "",
       {{"ModelMassRate", "Simple"}},
       0,
       1,
       1,
       0,
       100},
      {"Simple unstructured",
       true,
       false,
       false,
       1,
       "",
       {{"ModelMassRate", "SIMPLE"}},
       0,
       1,
       4,
       0,
       100},
      {"TZERO absent, heat flux", false, false, true, 1, "DEV_TG_MODE,0,2\n", {}, 0, 1, 1, 1, 100},
      {"TZERO absent, heat flux, time model",
       false,
       false,
       false,
       1,
       "DEV_TG_MODE,0,2\n",
       {},
       0,
       1,
       5,
       0,
       100},
      {"TZERO given", false, false, true, 1, "", {{"WhatTZERO", "tvol"}}, 0, 1, 1, 2, 100},
  };
  for (const Case& k : cases) {
    SrcCase t("", std::string("[Internal Sources]\n") + k.internal);
    AcCase& s = t.c.cas;
    s.IsUnstructured = k.unstructured;
    s.IsStructured = !k.unstructured;
    s.Main.IsCycleBCZ = k.cyclicZ;
    s.Main.isSteady = k.steady;
    s.Main.NZ = k.NZ;
    for (const auto& [name, text] : k.texts) {
      s.SpeDat.c.names.push_back(name);
      s.SpeDat.c.values.push_back(text);
    }
    if (std::string(k.name) == "newton") {
      s.SpeDat.i.names.push_back("StepDPDZ");
      s.SpeDat.i.values.push_back(7);
    }
    t.read();
    EXPECT_EQ(s.Src.DEV_MODE, k.DEV_MODE) << k.name;
    EXPECT_EQ(s.Src.DevDPDZCur, k.DevDPDZCur) << k.name;
    EXPECT_EQ(s.Src.ModelMassRateID, k.ModelMassRateID) << k.name;
    EXPECT_EQ(s.Src.WhatTZEROID, k.WhatTZEROID) << k.name;
    EXPECT_EQ(s.Src.StepDPDZ, std::string(k.name) == "newton" ? 7 : k.StepDPDZ) << k.name;
  }
}

// Faulty key lines stop with the key and the line: numbers outside the tables are message 25,
// model codes outside their values message 422 with the value.
TEST(AcReadSources, FaultyKeyLines) {
  struct Case {
    const char* section;
    Lines console;
  };
  const Case cases[] = {
      {"[BOUNDARY CONDITIONS]\nIPHI,4,1\n", {"C1 ,Line(KID)=     9", "C25", "IPHI"}},
      {"[BOUNDARY CONDITIONS]\nDH.C2,-1,1.\n", {"C1 ,Line(KID)=     9", "C25", "DH.C2"}},
      {"[BOUNDARY CONDITIONS]\nIPATCH,1,2\n", {"C1 ,Line(KID)=     9", "C25", "IPATCH"}},
      {"[BOUNDARY CONDITIONS]\nIPHI,1,0\n", {"C1 ,Line(KID)=     9", "C25", "IPHI"}},
      {"[BOUNDARY CONDITIONS]\nVAL,5,0\nCONST,0,1.\n", {"C1 ,Line(KID)=     9", "C25", "VAL"}},
      {"[BOUNDARY CONDITIONS]\n[Internal Sources]\nDEV_MODE,0,3\n",
       {"C1 ,Line(KID)=    10", "C422", "DEV_MODE", "3"}},
      {"[BOUNDARY CONDITIONS]\n[Internal Sources]\nArxForce,0,0\n",
       {"C1 ,Line(KID)=    10", "C422", "ArxForce", "0"}},
      {"[BOUNDARY CONDITIONS]\n[Internal Sources]\nDEV_TG_MODE,0,-1\n",
       {"C1 ,Line(KID)=    10", "C422", "DEV_TG_MODE", "-1"}},
  };
  for (const Case& k : cases) {
    SrcCase t("NOPATCH,0,1\nNOBOUND,0,3\n", k.section);
    const hctest::Ended e = hctest::run([&] { t.read(); });
    EXPECT_EQ(e.code, 777) << k.section;
    EXPECT_EQ(e.console, k.console) << k.section;
  }
}

// The drive's update cadence StepDPDZ below 1 stops at set-up with the key and the value (the
// sweep test divides by it); without a drive it is not used.
TEST(AcReadSources, StepDPDZBelowOneStopsADrive) {
  struct Case {
    const char* dev;
    std::int32_t step;
    bool stops;
  };
  for (const Case& k : {Case{"DEV_MODE,0,2\n", 0, true}, Case{"DEV_MODE,0,2\n", -3, true},
                        Case{"DEV_MODE,0,2\n", 1, false}, Case{"", 0, false}}) {
    SrcCase t("NOPATCH,0,1\nNOBOUND,0,3\n",
              std::string("[BOUNDARY CONDITIONS]\n[Internal Sources]\n") + k.dev);
    t.c.cas.SpeDat.i.names = {"StepDPDZ"};
    t.c.cas.SpeDat.i.values = {k.step};
    const hctest::Ended e = hctest::run([&] { t.read(); });
    if (!k.stops) {
      EXPECT_EQ(e.code, INT_MIN) << k.step;
      continue;
    }
    EXPECT_EQ(e.code, 777) << k.step;
    EXPECT_EQ(e.console, (Lines{"C1", "C422", "StepDPDZ", std::to_string(k.step)})) << k.step;
  }
}

// Species C1 and C3 only: the TG conditions hold the coefficient of digit 1 in column 1 and
// that of digit 3 in column 2; other entries, the spare ones and a case without species keep
// theirs.
TEST(AcReorderDH, ColumnsOfTheCaseSpecies) {
  SrcCase t(kMainTables, kTables);
  t.read();
  AcCase& s = t.c.cas;
  s.DH_BC(1) = {9, 9, 9, 9, 9, 9, 9, 9};  // UGX: left alone
  s.DH_BC(4) = {1, 2, 3, 4, 5, 6, 7, 8};  // spare: left alone
  acReorderDH(t.c);
  EXPECT_EQ(s.DH_BC(2), (std::array<float, 8>{0.5f, 1e-12f, -2.5f, 0, 0, 0, 0, 0}));
  speciesC1C3(t.c);
  acReorderDH(t.c);
  EXPECT_EQ(s.DH_BC(2), (std::array<float, 8>{0.5f, -2.5f, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.DH_BC(3), (std::array<float, 8>{0, 4.0f, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.DH_BC(1), (std::array<float, 8>{9, 9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(s.DH_BC(4), (std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The tables of the listing. Checked by hand against the line format (i3,1x,a16,1x,a8,
// 3(1x,a11)): -7e30 is OutPress on a condition and a number (1Pg11.4 gives the E form with
// one digit before the point) on a source, -8e30 the reverse; -1.66e22 is Same; a routine is
// Virtual; the DH lines (g12.4) follow the reordering and skip |DH| < 1e-10.
TEST(AcListSources, TablesAndDHLines) {
  SrcCase t(kMainTables, kTables);
  t.read();
  t.c.cas.Patches(1).Name = "Lid";
  speciesC1C3(t.c);
  acReorderDH(t.c);
  const Lines l = listing(t);
  EXPECT_EQ(
      part(l, " #   Patch", 14),
      (Lines{" #   Patch            Phi              Val        Coef",
             " --- ---------------- ---------------- ----------- -----------",
             "  1 Lid              UGX      Same        OutPress   ",
             "  2 Domain           TG       Virtual     -8.0000E+30",
             "  3 Lid              TG       MyTable(-1)   12.50    ", "", "--- C95 ---",
             " DH.C1(\"Domain\")=   0.5000    ", " DH.C3(\"Domain\")=   -2.500    ",
             " DH.C3(\"Lid\")=    4.000    ", "", "  -------------------(C96)-------------------",
             "", " #   Patch            Phi              Val        Coef"}));
  EXPECT_EQ(part(l, "  1 Lid              UGX        3.000", 3),
            (Lines{"  1 Lid              UGX        3.000     -7.0000E+30",
                   "  2 Domain           TG         0.000     ContResi   "}));
  const std::string all = [&] {
    std::string a;
    for (const std::string& x : l) a += x + "\n";
    return a;
  }();
  for (const char* item : {"= C88", "= -9.81000 м/s^2", "C93.", "= by MassRate", "C91"})
    EXPECT_EQ(item == std::string("= by MassRate"), all.find(item) == std::string::npos) << item;
  EXPECT_NE(all.find("MassRateZ"), std::string::npos);
}

// Binding a routine by table name: the variant must be Virt or Ext; an unknown table, an index
// outside the table and a variant of another kind are refused with the table and the label,
// and nothing is bound.
void proc(const VariantAt&, float& v) {
  v = 42.0f;
}

TEST(AcSetVarProc, BindsOnlyRoutineVariantsOfKnownTables) {
  SrcCase t(kMainTables, kTables);
  t.read();
  AcCase& s = t.c.cas;
  s.VBound(3).Value.kind = cf::VariantKind::Exter;
  acSetVarProc(t.c, "bc.val", 3, 0, proc);
  ASSERT_NE(s.VBound(3).Value.fn, nullptr);
  float v = 0;
  s.VBound(3).Value.fn(VariantAt{}, v);
  EXPECT_EQ(v, 42.0f);

  struct Refused {
    const char* table;
    std::int32_t i;
    Lines console;
  };
  const Refused cases[] = {
      {"bc.val", 1, {"C1", "C73", "bc.val", "[    1,    0]"}},
      {"bc.value", 2, {"C1", "C73", "bc.value", "[    2,    0]"}},
      {"BC.VAL", 99999, {"C1", "C73", "BC.VAL", "[99999,    0]"}},
  };
  for (const Refused& k : cases) {
    // A stop within the finish keeps the case tables, so they can be looked at after it.
    SrcCase r(kMainTables, kTables);
    r.read();
    r.c.fin = FinishState{true, 777};
    AcCase& rs = r.c.cas;
    const hctest::Ended e = hctest::run([&] { acSetVarProc(r.c, k.table, k.i, 0, proc); });
    std::vector<bool> unbound;
    for (std::int32_t i = 1; i <= rs.VBound.size(); ++i)
      unbound.insert(unbound.end(),
                     {rs.VBound(i).Coef.fn == nullptr, rs.VBound(i).Value.fn == nullptr});
    EXPECT_EQ(e.code, 777) << k.table;
    EXPECT_EQ(e.console, k.console) << k.table;
    EXPECT_EQ(unbound, std::vector<bool>(10, true)) << k.table;
  }
  const hctest::Ended e = hctest::run([&] { acCheckVarProc(t.c, "MyValue", s.VSource(1).Coef); });
  EXPECT_EQ(e.console, (Lines{"C1", "C73", "MyValue"}));
}

// Int property values get the built-in functions by name; a name none matches stays unbound.
TEST(AcBindPropFunctions, UnknownNameStaysUnbound) {
  SrcCase t("NOPROPERTY,0,2\nNOPROPNAME,0,1\n", "");
  AcCase& s = t.c.cas;
  s.MatPropValue(1).kind = cf::VariantKind::Inter;
  s.MatPropValue(1).name = "no_such_function";
  acInitVariant(s.MatPropValue(2), 1.0f);
  acBindPropFunctions(t.c);
  EXPECT_EQ(s.MatPropValue(1).fn, nullptr);
  const hctest::Ended e =
      hctest::run([&] { acPrintVariant(t.c, s.MatPropValue(1), "FlowProperty", "for W.DENS"); });
  EXPECT_EQ(e.console, (Lines{"C1", "C104 {no_such_function}:", "FlowProperty", "for W.DENS"}));
}

}  // namespace
