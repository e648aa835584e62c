// The names a formula may read, bound on the test grids, the formulas loaded with them and run
// at a CV or cell, and the stops of a binding or a formula that fails (test catalogue: text N
// reads "C<N>", the calculator's code N "C<N>").
#include "usersub/acMyForm.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/case/acVariant.h"
#include "core/grid/stkAccess.h"
#include "core/testing/hctest.h"
#include "ftools/atString.h"
#include "usersub/tests/myformcase.h"

namespace {

using namespace hc;
using namespace myformcase;

const Lines kFixed = {"P0",       "T0",        "Time",      "dTime",     "DEV_DPDZ", "DEV_FLOWRATE",
                      "DEV_DTDZ", "DEV_TBULK", "DEV_TWALL", "DEV_QWALL", "DEV_TVOL", "RETAU_MID"};
const Lines kProperties = {"RhoG", "NuG", "Pore", "LamdaG"};
const Lines kWhenAllocated = {"NuTur", "GFUN", "RETN", "LDIS", "CPG", "HG", "TG"};
const Lines kGeometry = {"XP",    "YP",     "ZP",    "XFACE", "YFACE",
                         "ZFACE", "Volume", "AreaW", "AreaS", "AreaL"};
const Lines kCoefficients = {"APG", "APS", "RpG", "RpS", "FCOR", "Coef12G", "Coef12S", "GamG"};
const Lines kDirX = {"AeG", "AwG", "AeS", "AwS", "GamSX", "MFlowX"};
const Lines kDirZ = {"AhG", "AlG", "AhS", "AlS", "GamSZ", "MFlowZ"};
const Lines kL2 = {"AlfaL2", "TL2", "AlfaL2_X", "AlfaL2_Y", "AlfaL2_Z"};

// Without PHI variables, user variables or scalars the fixed scalars, the property fields, the
// geometry and the coefficients bind; the arrays a case may not have only when allocated, the
// coefficients of a direction only along more than one CV, GamS with structure materials,
// MFlow with flow materials.
TEST(AcBindMyFormNames, StructuredTable) {
  Case t;  // 4 x 4 x 1 calculated CVs
  acBindMyFormNames(t.c);
  EXPECT_TRUE(t.missing(kFixed + kProperties + kGeometry + kCoefficients).empty());
  EXPECT_EQ(t.present(kWhenAllocated + kDirX + kDirZ + kL2), (Lines{"AeG", "AwG", "AeS", "AwS"}));
  EXPECT_EQ(t.c.form.calc.vars.size(), kFixed.size() + kProperties.size() + kGeometry.size() +
                                           kCoefficients.size() + 8);  // X and Y neighbours

  Case m;
  m.c.cas.IsFlowMat = m.c.cas.IsStructMat = true;
  m.c.marr.s.NuTur = mgHeldArray<float>(m.c.stk);
  m.c.marr.s.CpG = mgHeldArray<float>(m.c.stk);
  m.c.hg.s.TTG = mgHeldArray<float>(m.c.stk);
  acBindMyFormNames(m.c);
  EXPECT_EQ(m.present(kWhenAllocated + kDirX + kDirZ),
            (Lines{"NuTur", "CPG", "TG", "AeG", "AwG", "AeS", "AwS", "GamSX", "MFlowX"}));
  EXPECT_TRUE(m.has("GamSY") && m.has("MFlowY"));
}

// The unstructured grid binds no geometry (the centres and volumes are solver functions there),
// the L2 fields only with L2 models, a structure conductance per direction of more than one
// column.
TEST(AcBindMyFormNames, UnstructuredTable) {
  MgUnstructSpec spec;
  spec.coarse = {4, 4, 1};
  spec.flat = true;  // one column along Z
  Case t(spec, {"TG"});
  acBindMyFormNames(t.c);
  EXPECT_TRUE(t.missing(kFixed + kProperties + kCoefficients + Lines{"TG"}).empty());
  EXPECT_EQ(t.present(kGeometry + kL2 + Lines{"GamSX", "GamSY", "GamSZ"}),
            (Lines{"GamSX", "GamSY"}));

  Case l2(spec, {"TG"});
  l2.c.cas.Main.NoL2Model = 1;
  acBindMyFormNames(l2.c);
  EXPECT_EQ(l2.present(kL2), (Lines{"AlfaL2", "TL2", "AlfaL2_X", "AlfaL2_Y"}));
}

// The names read the storage itself: a formula of a variable, a user variable, a centre and a
// scalar gives what they hold when it runs, at the CV it runs at; a PHI variable also names
// its number for "p#".
TEST(AcBindMyFormNames, FormulasReadTheStorage) {
  MgStructSpec spec;
  spec.calc = {4, 3, 2};
  spec.width = {0.5f, 1, 1};
  Case t({"PF", "TG"}, {"Rho"}, {"Gain"}, spec);
  acBindMyFormNames(t.c);
  TVariant v = formula("TG*Gain+Rho+XP+ZFACE");
  acLoadFormulaVariant(t.c, v, "PhiInit", "for TG", 1);
  const CvPos at = stkCvPos(t.c.stk, 3, 2, 3);
  t.c.fields.F8(3, 2, 3, 2) = 5.0;
  t.c.fields.F4(3, 2, 3, 1) = 0.25f;
  t.c.cas.UserScalar(1).Value = 2.0f;
  // x of CV 3 (the second calculated one, width 0.5) 0.75, the low Z face of CV 3: 1
  EXPECT_FLOAT_EQ(acGetVariantValue(t.c, v, at), 5.0f * 2.0f + 0.25f + 0.75f + 1.0f);
  t.c.fields.F8(3, 2, 3, 2) = -1.0;
  EXPECT_FLOAT_EQ(acGetVariantValue(t.c, v, at), -2.0f + 0.25f + 0.75f + 1.0f);
  EXPECT_EQ(ft::bcgetvar(t.c.form.calc, ft::bcfindvar(t.c.form.calc, "TG")).number, 2);
  // the clock of the run, a double, as the formula reads it
  t.c.cur.Time = 2.5;
  TVariant clock = formula("Time*2");
  acLoadFormulaVariant(t.c, clock, "PhiInit", "for TG", 1);
  EXPECT_FLOAT_EQ(acGetVariantValue(t.c, clock, at), 5.0f);
}

struct Stop {
  const char* name;
  Lines phi, user, scalars;
  Lines console;
};

// Names that cannot bind: a user variable or a user scalar named like a fixed scalar (the scalar
// wherever it stands among the scalars), a PHI variable bound twice; each names the name.
TEST(AcBindMyFormNames, DuplicateNamesStop) {
  const Stop cases[] = {
      {"user variable Time", {"TG"}, {"Time"}, {}, {"C1", "C47 MyForm", "C2 (Time)"}},
      {"first of three scalars", {}, {}, {"Time", "A", "B"}, {"C1", "C47 MyForm", "C2 (Time)"}},
      {"last scalar", {}, {}, {"A", "B", "T0"}, {"C1", "C47 MyForm", "C2 (T0)"}},
      {"PHI twice", {"TG", "tg"}, {}, {}, {"C1", "C47 MyForm", "C2 (tg)"}},
  };
  for (const Stop& k : cases) {
    Case t(k.phi, k.user, k.scalars);
    const hctest::Ended e = hctest::run([&] { acBindMyFormNames(t.c); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

// A 513th name is one too many: the calculator's text for it.
TEST(AcBindMyFormNames, TooManyNamesStop) {
  Lines phi;
  for (int i = 1; i <= ft::bcMaxVars; ++i)
    phi.push_back(ft::trim(ft::inttostr(i)).insert(0, 1, 'V'));
  Case t(phi);
  const hctest::Ended e = hctest::run([&] { acBindMyFormNames(t.c); });
  EXPECT_EQ(e.code, 777);
  ASSERT_EQ(e.console.size(), 3u);
  EXPECT_EQ(e.console[1], "C47 MyForm");
  EXPECT_EQ(e.console[2].rfind("C1 (", 0), 0u) << e.console[2];
}

// The first formula that does not load stops the run with its group, its label and the
// calculator's text: an unknown name (a Z coefficient of a block one CV deep), a cell variable
// in a scalar's formula; boundaries and sources by variable and patch, properties by material.
TEST(AcBindMyFormNames, FormulaThatDoesNotLoadStops) {
  struct Load {
    const char* name;
    void (*place)(AcCase& s, TVariant v);
    const char* text;
    Lines console;
  };
  const Load cases[] = {
      {"Z coefficient",
       [](AcCase& s, TVariant v) { s.PhiINIT(1) = v; },
       "AhG+1",
       {"C1", "C47 MyForm PhiInit", "for TG", "C3 (AHG)"}},
      {"scalar reads a field",
       [](AcCase& s, TVariant v) { s.UserScalarForm(1) = v; },
       "TG*2",
       {"C1", "C47 MyForm UserScalarForm", "for Gain", "C14 (TG)"}},
      {"boundary on a patch",
       [](AcCase& s, TVariant v) {
         s.Main.NoBound = 1;
         table(s.VBound, 3);
         table(s.Patches, 1);
         s.Patches(1).Name = "WALL            ";
         s.VBound(1) = {1, 1, TVariant{}, v};
       },
       "XYZ",
       {"C1", "C47 MyForm Boundary.Value", "for TG(WALL)", "C3 (XYZ)"}},
      {"source of the domain",
       [](AcCase& s, TVariant v) {
         s.Main.NoSource = 1;
         table(s.VSource, 1);
         s.VSource(1) = {0, 1, v, TVariant{}};
       },
       "XYZ",
       {"C1", "C47 MyForm Source.Coef", "for TG(Domain)", "C3 (XYZ)"}},
      {"structure property",
       [](AcCase& s, TVariant v) {
         s.StructMat.e = {"STEEL"};
         s.MatPropName.e = {"Dens", "Cond"};
         s.MatPropValue.e = {TVariant{}, v};
         s.MatIndex.e = {-1, -1};
         s.PropIndex.e = {1, 2};
       },
       "XYZ",
       {"C1", "C47 MyForm Property", "for STEEL.Cond", "C3 (XYZ)"}},
  };
  for (const Load& k : cases) {
    Case t({"TG"}, {}, {"Gain"});
    k.place(t.c.cas, formula(k.text));
    const hctest::Ended e = hctest::run([&] { acBindMyFormNames(t.c); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

// A formula that fails when it runs: message 48 with the calculator's text and the quantity's
// name, two quotes when it has none.
TEST(AcRunMyForm, FailureNamesTheQuantity) {
  Case t({"TG"});
  acBindMyFormNames(t.c);
  TVariant v = formula("1/TG");
  acLoadFormulaVariant(t.c, v, "PhiInit", "for TG", 1);
  const CvPos at = stkCvPos(t.c.stk, 2, 2, 1);
  for (const auto& [name, quoted] :
       {std::pair{"", "UserName= \"\""}, std::pair{"Dens  ", "UserName= \"Dens\""}}) {
    const hctest::Ended e = hctest::run([&] { acGetVariantValue(t.c, v, at, name); });
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, (Lines{"C1", "C48", "C9", quoted}));
  }
}

}  // namespace
