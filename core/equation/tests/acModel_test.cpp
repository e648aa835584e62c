// The model settings derived from the PHI variables, the special data and the constants of flow
// material 1 (test catalogue: text N reads "C<N>").
#include "core/equation/acModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/case/acVariant.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// A context holding PHI variables of the names, the text, real and logical special data given,
// and flow material 1 with the VOF model's material constants (and the thermal ones).
struct ModelCase {
  HcContext c;
  // Each SpeItems argument pairs a list of names with a list of values by position, so
  // {{"CriCourant"}, {5.0f}} gives CriCourant the value 5. The order of the constants matters too,
  // because their values are derived from it below.
  ModelCase(const Lines& vars, cf::SpeItems<std::string> texts = {}, cf::SpeItems<float> reals = {},
            cf::SpeItems<bool> logs = {},
            const Lines& constants = {"Dens.FLU", "Dens.GAS", "Visc.FLU", "Visc.GAS", "Cond.GAS",
                                      "Cond.FLU", "CP.GAS", "CP.FLU"}) {
    hctest::setup(c);
    AcCase& s = c.cas;
    s.PhiINFO.e.assign(vars.size(), {});
    // The position in vars becomes the variable's number, counted from 1. The ConcPhi expectations
    // rely on this.
    for (std::size_t i = 0; i < vars.size(); ++i) s.PhiINFO.e[i].Name = vars[i];
    s.SpeDat.c = std::move(texts);
    s.SpeDat.r = std::move(reals);
    s.SpeDat.l = std::move(logs);
    s.Main.NoFMat = 1;
    // Starts at 3 so that the change to 1 in a case without velocities can be seen.
    s.Main.WayOfSolve = 3;
    s.FlowMat.e = {"Water"};
    s.MatPropName.e = constants;
    for (std::size_t i = 0; i < constants.size(); ++i) {
      s.MatPropValue.e.emplace_back();
      // Each constant's value is its 1-based position in the list: with the default list Dens.FLU
      // is 1 and Visc.GAS is 4, and a ninth entry would be 9. The expected values in the tests
      // follow from this, so reordering the list changes them.
      acInitVariant(s.MatPropValue.e.back(), static_cast<float>(i + 1));
      // MatIndex, PropIndex and MatPropValue are parallel tables. Row i + 1 ties property i + 1 to
      // material 1, so all three must grow together.
      s.MatIndex.e.push_back(1);
      s.PropIndex.e.push_back(static_cast<std::int16_t>(i + 1));
    }
  }
  // The reference points into this object's own context and is valid only as long as the ModelCase
  // lives. Reading also alters c.cas, for example Main.WayOfSolve, so the tests build a new
  // ModelCase for each set of inputs.
  const AcModel& read() {
    acReadModel(c);
    return c.model;
  }
};

TEST(AcReadModel, Species) {
  // C5 is deliberately listed before C2, with other variables between them, to separate species
  // order from variable order.
  ModelCase two({"PF", "C5", "UGX", "C2"}, {{"PropConcModel"}, {"byCONC"}}, {},
                {{"IsWILKE_PABS"}, {true}});
  const AcModel& m = two.read();
  EXPECT_EQ(m.ConcCount, 2);
  EXPECT_EQ(m.ConcName, (std::array<std::string, 8>{"C2", "C5", "", "", "", "", "", ""}));
  EXPECT_EQ(m.ConcNo, (std::array<std::int32_t, 8>{2, 5, 0, 0, 0, 0, 0, 0}));
  // Species are sorted by their number, not by their place in the case: C2 comes first and is
  // variable 4, C5 follows and is variable 2. Unused slots stay 0.
  EXPECT_EQ(m.ConcPhi, (std::array<std::int32_t, 8>{4, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(m.IsConc);
  EXPECT_TRUE(m.IsWILKE_PABS);
  EXPECT_EQ(m.ConcModel, 1);
  EXPECT_EQ(m.PropConcModel, "byCONC");
  EXPECT_EQ(m.ConcMolW[0], 1.0f);

  // Without species the model and IsWILKE_PABS are not read.
  ModelCase none({"PF", "UGX"}, {{"PropConcModel"}, {"byWILKE"}}, {}, {{"IsWILKE_PABS"}, {true}});
  const AcModel& n = none.read();
  EXPECT_EQ(n.ConcModel, 0);
  // "?" is what the name holds when the key is not read, although the case supplies byWILKE.
  EXPECT_EQ(n.PropConcModel, "?");
  EXPECT_FALSE(n.IsWILKE_PABS);
  EXPECT_FALSE(n.IsConc);

  struct Case {
    const char* text;
    std::int32_t model;
  };
  // Letter case and trailing blanks do not count, but the whole word must match: "byWILKEx" gives
  // 0 rather than 2.
  for (const Case& k : {Case{"bywilke", 2}, Case{"BYWILKE  ", 2}, Case{"byWILKEx", 0},
                        Case{"byconc", 1}, Case{"", 0}}) {
    ModelCase t({"C1"}, {{"PropConcModel"}, {k.text}});
    EXPECT_EQ(t.read().ConcModel, k.model) << k.text;
  }
}

// Without velocities the balance equations are solved alone (WayOfSolve 1); IsGALA only with
// VOF; the Courant limit.
TEST(AcReadModel, FlowGalaAndCourant) {
  ModelCase still({"PF", "TG"});
  EXPECT_FALSE(still.read().IsFlow);
  EXPECT_EQ(still.c.cas.Main.WayOfSolve, 1);
  EXPECT_FALSE(still.c.cas.IsSIMPLE);
  // One velocity component, here ULZ, is enough to count as flow and keep WayOfSolve at 3.
  ModelCase flow({"PF", "ULZ"});
  EXPECT_TRUE(flow.read().IsFlow);
  EXPECT_EQ(flow.c.cas.Main.WayOfSolve, 3);
  EXPECT_FALSE(flow.c.model.IsGALA);
  EXPECT_FALSE(flow.c.model.IsVOFModel);

  struct Case {
    Lines vars;
    cf::SpeItems<float> reals;
    float CriCourant;
  };
  // With VOF a limit above 1 is replaced by 0.5, not cut to 1: 5 becomes 0.5, while 0.8 and
  // exactly 1 are kept. Without VOF the 5 stands, and an absent key gives 1001.
  const Case cases[] = {
      {{"PF", "VOF"}, {{"CriCourant"}, {5.0f}}, 0.5f},
      {{"PF", "VOF"}, {{"CriCourant"}, {0.8f}}, 0.8f},
      {{"PF", "VOF"}, {{"CriCourant"}, {1.0f}}, 1.0f},
      {{"PF"}, {{"CriCourant"}, {5.0f}}, 5.0f},
      {{"PF"}, {}, 1001.0f},
      {{"VOF"}, {}, 0.5f},
  };
  for (const Case& k : cases) {
    ModelCase t(k.vars, {}, k.reals);
    const AcModel& m = t.read();
    EXPECT_EQ(m.CriCourant, k.CriCourant) << k.vars.size();
    // Looks at the last name only, so a row that uses VOF must list it last.
    EXPECT_EQ(m.IsGALA, k.vars.back() == "VOF");
    EXPECT_EQ(m.IsVOFModel, k.vars.back() == "VOF");
  }
}

// The VOF keys: defaults, upper-casing and the fallbacks of values outside their lists.
TEST(AcReadModel, VofKeys) {
  ModelCase plain({"VOF"});
  const AcModel& d = plain.read();
  EXPECT_EQ(d.ModelVOF, "VOF_TSUI");
  EXPECT_EQ(d.SweepVOFModelID, "ONESWEEP");
  EXPECT_EQ(d.VofForFMassID, "LIN");
  EXPECT_EQ(d.ModelCurvVOF, "BYNORMCV");
  EXPECT_EQ(d.NoSMO_VOF, 2);
  EXPECT_TRUE(d.IsSMO_VOFPROP);
  EXPECT_TRUE(d.IsCorrOutFlux);
  EXPECT_TRUE(d.IsGlobalCourant);
  EXPECT_EQ(d.MAX_VOFCOR_ITER, 60);
  EXPECT_EQ(d.CoefCompressVOF, 1.0f);
  EXPECT_EQ(d.DensFLU, 1.0f);
  EXPECT_EQ(d.ViscGAS, 4.0f);
  EXPECT_EQ(d.SigmaFG, 0.0f);
  EXPECT_EQ(d.ModelMassTransfVOF, "");  // not read without TG
  EXPECT_FALSE(d.IsVOFMassTransf);

  struct Case {
    const char* name;
    Lines vars;
    cf::SpeItems<std::string> texts;
    cf::SpeItems<bool> logs;
    // A pointer to member lets each row choose which string of the model is compared.
    std::string AcModel::*field;
    const char* want;
  };
  // A short name gains its prefix, as CICSAM becomes VOF_CICSAM. With TG the sweep default is
  // EXPLICIT instead of ONESWEEP, and an unknown sweep falls back to it as well. FRACTRU survives
  // only when IsSMO_VOFPROP is false; that flag defaults to true, which turns it into LIN.
  const Case cases[] = {
      {"CICSAM", {"VOF"}, {{"ModelVOF"}, {"CICSAM"}}, {}, &AcModel::ModelVOF, "VOF_CICSAM"},
      {"vof_tsui", {"VOF"}, {{"ModelVOF"}, {"vof_tsui"}}, {}, &AcModel::ModelVOF, "VOF_TSUI"},
      {"implicit",
       {"VOF"},
       {{"SweepVOFModelID"}, {"implicit"}},
       {},
       &AcModel::SweepVOFModelID,
       "IMPLICIT"},
      {"sweep with TG", {"VOF", "TG"}, {}, {}, &AcModel::SweepVOFModelID, "EXPLICIT"},
      {"bad sweep with TG",
       {"VOF", "TG"},
       {{"SweepVOFModelID"}, {"twice"}},
       {},
       &AcModel::SweepVOFModelID,
       "EXPLICIT"},
      {"FRACTRU smoothed",
       {"VOF"},
       {{"VofForFMassID"}, {"FRACTRU"}},
       {},
       &AcModel::VofForFMassID,
       "LIN"},
      {"fractru not smoothed",
       {"VOF"},
       {{"VofForFMassID"}, {"fractru"}},
       {{"IsSMO_VOFPROP"}, {false}},
       &AcModel::VofForFMassID,
       "FRACTRU"},
      {"byNormFace",
       {"VOF"},
       {{"ModelCurvVOF"}, {"byNormFace"}},
       {},
       &AcModel::ModelCurvVOF,
       "BYNORMFACE"},
      {"mass transfer outside the list",
       {"VOF", "TG"},
       {{"ModelMassTransfVOF"}, {"MASSGF_LEEX"}},
       {},
       &AcModel::ModelMassTransfVOF,
       "MASSGF_NONE"},
      {"massgf_lee",
       {"VOF", "TG"},
       {{"ModelMassTransfVOF"}, {"massgf_lee"}},
       {},
       &AcModel::ModelMassTransfVOF,
       "MASSGF_LEE"},
  };
  for (const Case& k : cases) {
    ModelCase t(k.vars, k.texts, {}, k.logs);
    EXPECT_EQ(t.read().*k.field, k.want) << k.name;
  }

  // Phase change: both saturation constants, cleared by a model outside the list.
  const Lines sat = {"Dens.FLU", "Dens.GAS", "Visc.FLU", "Visc.GAS", "Cond.GAS",
                     "Cond.FLU", "CP.GAS",   "CP.FLU",   "VOF_TSAT", "VOF_DHSAT"};
  // No mass-transfer model is named here, so the default one leaves phase change on. VOF_TSAT is
  // ninth in the list and therefore reads 9.
  ModelCase lee({"VOF", "TG"}, {}, {}, {}, sat);
  EXPECT_TRUE(lee.read().IsVOFMassTransf);
  EXPECT_EQ(lee.c.model.VOF_TSAT, 9.0f);
  EXPECT_EQ(lee.c.model.CoefVOF_MT_LEE, 1000.0f);
  // Both saturation constants are present, so only the unknown model name can switch the transfer
  // off.
  ModelCase off({"VOF", "TG"}, {{"ModelMassTransfVOF"}, {"boil"}}, {}, {}, sat);
  EXPECT_FALSE(off.read().IsVOFMassTransf);
  // VOF_DHSAT is supplied with the value 9, yet the model keeps 0 because its partner VOF_TSAT is
  // absent.
  ModelCase half({"VOF", "TG"}, {}, {}, {},
                 {"Dens.FLU", "Dens.GAS", "Visc.FLU", "Visc.GAS", "Cond.GAS", "Cond.FLU", "CP.GAS",
                  "CP.FLU", "VOF_DHSAT"});
  EXPECT_FALSE(half.read().IsVOFMassTransf);
  EXPECT_EQ(half.c.model.VOF_DHSAT, 0.0f);
}

// A VOF material constant that is absent or no constant: message 105, the name and "for VOF
// model"; the thermal ones only with TG.
TEST(AcReadModel, VofConstantsMissing) {
  ModelCase formula({"VOF"});
  // The table is 1-based, so row 2 is the second constant. The name is still found, but its kind
  // is now a formula, which is refused.
  formula.c.cas.MatPropValue(2).kind = cf::VariantKind::MyForm;  // "Dens.GAS"
  formula.c.cas.MatPropValue(2).CharCode.emplace(1, "1");
  hctest::Ended e = hctest::run([&] { formula.read(); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C105", "Dens.GAS", "for VOF model"}));

  ModelCase cold({"VOF"}, {}, {}, {}, {"Dens.FLU", "Dens.GAS", "Visc.FLU", "Visc.GAS"});
  EXPECT_TRUE(cold.read().IsVOFModel);
  ModelCase hot({"VOF", "TG"}, {}, {}, {}, {"Dens.FLU", "Dens.GAS", "Visc.FLU", "Visc.GAS"});
  // All four thermal constants are absent but only Cond.GAS is reported: the read stops at the
  // first one it misses.
  e = hctest::run([&] { hot.read(); });
  EXPECT_EQ(e.console, (Lines{"C1", "C105", "Cond.GAS", "for VOF model"}));
}

}  // namespace
