// Materials and properties in a serial run: the lookups, the use of a property over the
// materials, the preparation (enthalpy rows, H0G, compressibility), the species check, the
// reading and the listing (test catalogue: text N reads "C<N>").
#include "core/case/acProps.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/acModel.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
constexpr ft::OsRule kOs = ft::OsRule::Linux;

// A property row: material +m (flow) or -m (structure), the name, and a constant value or, with
// none, a formula.
struct Prop {
  std::int16_t mat;
  std::string name;
  std::optional<float> value;
};

// Materials F1.. and S1.. with the rows given, in order; property names numbered as they first
// appear.
void materials(AcCase& s, int nf, int ns, const std::vector<Prop>& rows) {
  s.Main.NoFMat = nf;
  s.Main.NoSMat = ns;
  s.Main.NoProperty = static_cast<std::int32_t>(rows.size());
  const auto alloc = [](auto& t, std::size_t n) {
    t.e.assign(n, {});
    t.allocated = true;
  };
  alloc(s.FlowMat, static_cast<std::size_t>(nf));
  alloc(s.HgId, static_cast<std::size_t>(nf));
  alloc(s.StructMat, static_cast<std::size_t>(ns));
  for (int i = 1; i <= nf; ++i) s.FlowMat(i) = kvtest::numbered('F', i);
  for (int i = 1; i <= ns; ++i) s.StructMat(i) = kvtest::numbered('S', i);
  alloc(s.MatPropName, 0);
  alloc(s.MatPropValue, rows.size());
  alloc(s.MatIndex, rows.size());
  alloc(s.PropIndex, rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::int32_t j = acFindPropName(s, kOs, rows[r].name);
    if (j == 0) {
      s.MatPropName.e.push_back(rows[r].name);
      j = s.MatPropName.size();
    }
    s.Main.NoPropName = s.MatPropName.size();
    s.MatIndex.e[r] = rows[r].mat;
    s.PropIndex.e[r] = static_cast<std::int16_t>(j);
    TVariant& v = s.MatPropValue.e[r];
    if (rows[r].value) {
      acInitVariant(v, *rows[r].value);
    } else {
      v.kind = cf::VariantKind::MyForm;
      v.CharCode.emplace(1, "1");
    }
  }
}

// The PHI variables of the names, and the species settings acReadModel derives from them.
void variables(HcContext& c, const Lines& names) {
  c.cas.PhiINFO.e.assign(names.size(), {});
  c.cas.PhiINFO.allocated = true;
  for (std::size_t i = 0; i < names.size(); ++i) c.cas.PhiINFO.e[i].Name = names[i];
  acReadModel(c);
}

TEST(MaterialLookups, ByNameAndMaterial) {
  AcCase s;
  materials(s, 2, 2,
            {{1, "Dens", 1000.0f},
             {-1, "Cond", 45.0f},
             {-2, "Cond", std::nullopt},
             {2, "Dens", 1.2f},
             {1, "Dens", 5.0f}});
  EXPECT_EQ(acFindFlowMat(s, kOs, "f2"), 2);
  EXPECT_EQ(acFindStructMat(s, kOs, "S1 "), 1);
  EXPECT_EQ(acFindFlowMat(s, kOs, "S1"), 0);
  EXPECT_EQ(acFindPropName(s, kOs, "cond"), 2);
  EXPECT_EQ(acFindPropName(s, kOs, ""), 0);
  EXPECT_EQ(acFindMatPropRow(s, kOs, false, 2, "Cond"), 3);
  EXPECT_EQ(acFindMatProp(s, kOs, false, 2, "Cond"), &s.MatPropValue(3));
  EXPECT_EQ(acFindMatPropRow(s, kOs, true, 1, "DENS"), 1);  // the first row wins
  EXPECT_EQ(acFindMatPropRow(s, kOs, true, 2, "Cond"), 0);
  EXPECT_EQ(acFindMatProp(s, kOs, true, 1, "Visc"), nullptr);
  float v = 9;
  EXPECT_TRUE(acGetConstMatProp(s, kOs, true, "Dens", v));
  EXPECT_EQ(v, 1000.0f);
  EXPECT_TRUE(acGetConstMatProp(s, kOs, false, "Cond", v));
  EXPECT_EQ(v, 45.0f);
  // Material 1 only; a missing property or one that is no constant gives false and 0.
  materials(s, 2, 1, {{2, "Dens", 1.0f}, {1, "CP", std::nullopt}});
  EXPECT_FALSE(acGetConstMatProp(s, kOs, true, "Dens", v));
  EXPECT_EQ(v, 0.0f);
  v = 9;
  EXPECT_FALSE(acGetConstMatProp(s, kOs, true, "CP", v));
  EXPECT_EQ(v, 0.0f);
}

// The count of materials whose value is not a constant; -1 for a name that is no property; a
// material without the property is messages 105 and 106.
TEST(AcCountMatProp, CountsAndMissingMaterial) {
  HcContext c;
  hctest::setup(c);
  materials(c.cas, 2, 2,
            {{-1, "Cond", std::nullopt}, {-2, "Cond", 45.0f}, {1, "Cond", std::nullopt}});
  EXPECT_EQ(acCountMatProp(c, "S", "Cond"), 1);
  EXPECT_EQ(acCountMatProp(c, "X", "Cond"), 0);
  EXPECT_EQ(acCountMatProp(c, "G", "Visc"), -1);
  const hctest::Ended e = hctest::run([&] { acCountMatProp(c, "l", "Cond"); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C105 Cond", "C106 \"F2\""}));
}

TEST(AcPropertyUse, WalkOverTheMaterials) {
  struct Case {
    const char* name;
    std::vector<Prop> rows;
    std::int32_t use;
  };
  const Case cases[] = {
      {"material 1 lacks it, material 2 a formula", {{2, "Dens", std::nullopt}}, 0},
      {"constants 0.0 and 1e-12", {{1, "Dens", 0.0f}, {2, "Dens", 1e-12f}}, 0},
      {"one constant 2.0", {{1, "Dens", 0.0f}, {2, "Dens", 2.0f}}, 1},
      {"a formula first", {{1, "Dens", std::nullopt}, {2, "Dens", 2.0f}}, 2},
      {"a formula after a constant", {{1, "Dens", 2.0f}, {2, "Dens", std::nullopt}}, 2},
      {"structure rows do not count", {{-1, "Dens", std::nullopt}}, 0},
  };
  for (const Case& k : cases) {
    AcCase s;
    materials(s, 2, 1, k.rows);
    EXPECT_EQ(acPropertyUse(s, kOs, "L", "Dens"), k.use) << k.name;
    EXPECT_EQ(acPropertyUse(s, kOs, "G", "dens"), k.use) << k.name;
  }
  AcCase s;
  materials(s, 1, 1, {{1, "Dens", 2.0f}, {-1, "Dens", std::nullopt}});
  EXPECT_EQ(acPropertyUse(s, kOs, "S", "Dens"), 2);
}

// HgId: a species' enthalpy row where its heat capacity is no constant; without species the row
// of "H" where "CP" is no constant (0 without "H"); with VOF and no species row 1 of material 1.
// H0G moves from species digits to concentration positions. IsCompressible from a BetaP of a
// flow material, or from the byWILKE mixture.
TEST(AcPrepareMaterials, EnthalpyRowsH0GAndCompressibility) {
  {
    HcContext c;
    hctest::setup(c);
    materials(c.cas, 2, 0,
              {{1, "CP.C3", std::nullopt},
               {1, "H.C3", 1.0f},
               {2, "CP.C1", std::nullopt},
               {2, "H.C1", 2.0f},
               {1, "CP.C1", 5.0f},
               {1, "H.C1", 2.0f}});
    c.cas.H0G = {10, 20, 30, 40, 50, 60, 70, 80};
    variables(c, {"C1", "PF", "C3"});
    acPrepareMaterials(c);
    EXPECT_EQ(c.cas.HgId(1), (std::array<std::int32_t, 8>{0, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.cas.HgId(2), (std::array<std::int32_t, 8>{4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.cas.H0G, (std::array<float, 8>{10, 30, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(c.cas.IsCompressible);
  }
  {
    HcContext c;
    hctest::setup(c);
    materials(c.cas, 3, 0,
              {{1, "CP", std::nullopt},
               {2, "CP", std::nullopt},
               {2, "H", 1.0f},
               {3, "CP", 1.0f},
               {3, "H", 1.0f},
               {2, "BetaP", 1e-3f}});
    variables(c, {"TG"});
    acPrepareMaterials(c);
    EXPECT_EQ(c.cas.HgId(1)[0], 0);
    EXPECT_EQ(c.cas.HgId(2)[0], 3);
    EXPECT_EQ(c.cas.HgId(3)[0], 0);
    // BetaP walks from material 1, which lacks it: no use.
    EXPECT_FALSE(c.cas.IsCompressible);
  }
  {
    HcContext c;
    hctest::setup(c);
    materials(c.cas, 1, 0,
              {{1, "BetaP", 1e-3f},
               {1, "CP", std::nullopt},
               {1, "Dens.FLU", 1.0f},
               {1, "Dens.GAS", 1.0f},
               {1, "Visc.FLU", 1.0f},
               {1, "Visc.GAS", 1.0f}});
    variables(c, {"VOF"});
    acPrepareMaterials(c);
    EXPECT_EQ(c.cas.HgId(1)[0], 1);
    EXPECT_TRUE(c.cas.IsCompressible);
  }
  {
    HcContext c;
    hctest::setup(c);
    materials(c.cas, 1, 0, {});
    c.cas.SpeDat.c = {{"PropConcModel"}, {"byWILKE"}};
    variables(c, {"C2"});
    acPrepareMaterials(c);
    EXPECT_TRUE(c.cas.IsCompressible);
  }
}

// The species properties of a flow material: the rows in order DinVisc, Cond (with TG), MolW,
// Dens (byCONC); the first missing one is 105 and 106; a molar mass that is no constant above 0
// is 421 with the property and the material.
TEST(AcCheckMaterialProps, SpeciesProperties) {
  const std::vector<Prop> full = {{1, "DinVisc.C1", 1.0f}, {1, "MolW.C1", 28.0f},
                                  {1, "DinVisc.C2", 1.0f}, {1, "MolW.C2", 32.0f},
                                  {1, "Cond.C1", 1.0f},    {1, "Dens.C1", 1.0f},
                                  {1, "Cond.C2", 1.0f},    {1, "Dens.C2", 1.0f}};
  {
    HcContext c;
    hctest::setup(c);
    materials(c.cas, 1, 0, full);
    c.cas.SpeDat.c = {{"PropConcModel"}, {"byCONC"}};
    variables(c, {"C1", "C2", "TG"});
    acCheckMaterialProps(c, 1);
    EXPECT_EQ(c.model.ConcMolW[0], 28.0f);
    EXPECT_EQ(c.model.ConcMolW[1], 32.0f);
    EXPECT_EQ(c.cas.ConcProp[1].DinVisc, 3);
    EXPECT_EQ(c.cas.ConcProp[1].Cond, 7);
    EXPECT_EQ(c.cas.ConcProp[1].Dens, 8);
  }
  struct Case {
    const char* name;
    std::vector<Prop> rows;
    Lines console;
  };
  const Case cases[] = {
      {"Cond.C2 missing with TG",
       {{1, "DinVisc.C1", 1.0f},
        {1, "Cond.C1", 1.0f},
        {1, "MolW.C1", 28.0f},
        {1, "DinVisc.C2", 1.0f}},
       {"C1", "C105 \"Cond.C2\"", "C106 \"F1\""}},
      {"MolW.C1 by a formula",
       {{1, "DinVisc.C1", 1.0f}, {1, "Cond.C1", 1.0f}, {1, "MolW.C1", std::nullopt}},
       {"C1", "C421", "\"MolW.C1\"", "\"F1\""}},
      {"MolW.C1 of 0",
       {{1, "DinVisc.C1", 1.0f}, {1, "Cond.C1", 1.0f}, {1, "MolW.C1", 0.0f}},
       {"C1", "C421", "\"MolW.C1\"", "\"F1\""}},
  };
  for (const Case& k : cases) {
    HcContext c;
    hctest::setup(c);
    materials(c.cas, 1, 0, k.rows);
    variables(c, {"C1", "C2", "TG"});
    const hctest::Ended e = hctest::run([&] { acCheckMaterialProps(c, 1); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

// The materials of a compiled case read with [Main].
using MatCase = hctest::TablesCase;

TEST(AcReadMaterials, TablesOfTheCase) {
  MatCase t(hctest::hydroFixture("materials.kid"));
  acReadMaterials(t.c);
  const AcCase& s = t.c.cas;
  EXPECT_EQ(s.FlowMat.e, (Lines{"Water", "Air"}));
  EXPECT_EQ(s.StructMat.e, (Lines{"Steel"}));
  EXPECT_EQ(s.P0, 101325.0f);
  EXPECT_EQ(s.T0, 273.15f);
  EXPECT_EQ(s.DELTMIN, 0.5);
  EXPECT_EQ(s.H0G, (std::array<float, 8>{100, 0, 300, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.MatPropName.size(), 14);
  EXPECT_EQ(s.MatPropName(12), "Dens");
  EXPECT_EQ(acFindMatPropRow(s, kOs, false, 1, "Dens"), 13);
  EXPECT_EQ(s.MatPropValue(13).kind, cf::VariantKind::Virt);
  EXPECT_EQ(s.MatPropValue(10).kind, cf::VariantKind::MyTable);
  EXPECT_EQ(acFindMatPropRow(s, kOs, true, 2, "Dens.FLU"), 11);
}

// Without property values the names are still read and DELTMIN stays 0; without materials
// their sections are not needed.
TEST(AcReadMaterials, NoPropertyValues) {
  MatCase t("[MAIN]\nNOFMAT,0,1\n[FLOW MATERIALS]\nNAME,1,\"Water\"\n");
  acReadMaterials(t.c);
  EXPECT_EQ(t.c.cas.FlowMat.e, (Lines{"Water"}));
  EXPECT_EQ(t.c.cas.DELTMIN, 0.0);
  MatCase none("[MAIN]\n");
  acReadMaterials(none.c);
  EXPECT_FALSE(acIsError(none.c.err));
}

// A MATINDEX naming no material (0, beyond the flow or the structure materials) and a PROPINDEX
// naming no property name are message 25 with the key and the line.
TEST(AcReadMaterials, IndexesNamingNothing) {
  const char* main =
      "[MAIN]\nNOFMAT,0,2\nNOSMAT,0,1\nNOPROPERTY,0,1\nNOPROPNAME,0,1\n"
      "[FLOW MATERIALS]\n[STRUCT MATERIALS]\n[PROPERTIES]\nPROPNAME,1,\"Dens\"\n";
  struct Case {
    const char* line;
    const char* key;
  };
  const Case cases[] = {
      {"MATINDEX,1,0", "MATINDEX"}, {"MATINDEX,1,3", "MATINDEX"},   {"MATINDEX,1,-2", "MATINDEX"},
      {"MATINDEX,2,1", "MATINDEX"}, {"PROPINDEX,1,2", "PROPINDEX"}, {"PROPINDEX,1,0", "PROPINDEX"},
      {"H0G,9,1.", "H0G"},          {"NAME,3,\"X\"", "NAME"}};
  for (const Case& k : cases) {
    std::string kid = std::string(main) + k.line + "\n";
    if (std::string(k.key) == "NAME")
      kid = "[MAIN]\nNOFMAT,0,2\n[FLOW MATERIALS]\n" + std::string(k.line) + "\n";
    MatCase t(kid);
    const hctest::Ended e = hctest::run([&] { acReadMaterials(t.c); });
    EXPECT_EQ(e.code, 777) << k.line;
    ASSERT_EQ(e.console.size(), 3u) << k.line;
    EXPECT_EQ(e.console[1], "C25") << k.line;
    EXPECT_EQ(e.console[2], k.key) << k.line;
  }
  MatCase ok(std::string(main) + "MATINDEX,1,-1\nPROPINDEX,1,1\n");
  acReadMaterials(ok.c);
  EXPECT_EQ(ok.c.cas.MatIndex(1), -1);
  EXPECT_EQ(ok.c.cas.PropIndex(1), 1);
}

Lines listing(hctest::OpenCase& t) {
  return hctest::listingOf(t, acListMaterials);
}

// testdata/hydro/materials.golden, checked by hand (README there).
TEST(AcListMaterials, Golden) {
  MatCase t(hctest::hydroFixture("materials.kid"));
  acReadMaterials(t.c);
  variables(t.c, {"C1", "TG", "C3", "VOF"});
  acPrepareMaterials(t.c);
  EXPECT_EQ(listing(t), hctest::readlines(std::string(KV_TESTDATA) + "/hydro/materials.golden"));
}

// With only C2 the one species item holds the H0G given for digit 2.
TEST(AcListMaterials, OneSpecies) {
  MatCase t(
      "[MAIN]\nNOFMAT,0,1\nNOPROPERTY,0,1\nNOPROPNAME,0,1\n[FLOW MATERIALS]\nNAME,1,\"Gas\"\n"
      "[PROPERTIES]\nH0G,1,1.\nH0G,2,2.5\nPROPNAME,1,\"Dens\"\nMATINDEX,1,1\nPROPINDEX,1,1\n"
      "PROPVALUE,1,0\nCONST,0,1.\n");
  acReadMaterials(t.c);
  variables(t.c, {"C2"});
  acPrepareMaterials(t.c);
  const Lines l = listing(t);
  const Lines species = {"  6.IsWILKE_PABS............................=    F ",
                         "  7.C56(C2).................................= 2.50000 "};
  ASSERT_GE(l.size(), 9u);
  EXPECT_EQ(Lines(l.begin() + 7, l.begin() + 9), species);
  EXPECT_EQ(l[9], "");
}

}  // namespace
