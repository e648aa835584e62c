// The services of the porous-model table in a serial run: the parameters, the look-up by name,
// the binding of the routines and its errors, the current model's calls and the listing section
// (test catalogue: text N reads "C<N>").
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPorous.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The stub routine: answers every stage with the model's number and (stage, 2, 3), recording
// the stages; a built-in kind's routine answers zeros to a stage it does not know.
std::vector<int> seen;
void stubModel(HcContext& c, std::int32_t model) {
  seen.push_back(c.fscall.Stage);
  c.fscall.Value = static_cast<float>(model);
  c.fscall.Vec = {static_cast<float>(c.fscall.Stage), 2.0f, 3.0f};
}
void kindModel(HcContext& c, std::int32_t) {
  c.fscall.Value = 0;
  c.fscall.Vec = {};
  if (c.fscall.Stage == 7) c.fscall.Vec = {1e-9f, 2e-9f, 3e-9f};
}

// A model that has the routine of one kind.
struct Kinds final : AcNamedModel, AcPorousKinds {
  std::string kind;
  std::vector<std::string> asked;
  explicit Kinds(std::string k) : AcNamedModel("kinds"), kind(std::move(k)) {}
  bool acPorousKind(std::string_view name, FSModelProc& routine) override {
    asked.emplace_back(name);
    if (name != kind) return false;
    routine = kindModel;
    return true;
  }
};

// Models "bed" and "BED2", the parameters of both and one written in lower case.
const char* kBed =
    "[POROUS MODELS]\nNAME,1,\"bed\"\nNAMEVF,1,\"$$VF\"\nMASSMODE,1,1\nNAME,2,\"BED2\"\n"
    "NAMEVF,2,\"por_ball\"\nPARAMNAME,1,\"BED.DS\"\nPARAMVAL,1,0.004\nPARAMNAME,2,\"bed.eps\"\n"
    "PARAMVAL,2,0.4\nPARAMNAME,3,\"BED2.X\"\nPARAMVAL,3,7.\n"
    "[MAIN]\nNOFSMODEL,0,2\nNOFSPARAM,0,3\n";

struct Bed : hctest::TablesCase {
  explicit Bed(const char* kid = kBed) : TablesCase(kid) { acReadPorousModels(c); }
};

TEST(AcGetFSParam, ByTheCurrentModelsName) {
  Bed t;
  t.c.fscall.Model = 1;
  float v = -1;
  EXPECT_TRUE(acGetFSParam(t.c, "DS", v));
  EXPECT_EQ(v, 0.004f);
  EXPECT_TRUE(acGetFSParam(t.c, "EPS", v, false));
  EXPECT_EQ(v, 0.4f);
  // Not there, optional: false and 0 without a message.
  v = -1;
  const hctest::Ended quiet = hctest::run([&] { EXPECT_FALSE(acGetFSParam(t.c, "XX", v, false)); });
  EXPECT_EQ(quiet.code, INT_MIN);
  EXPECT_TRUE(quiet.console.empty());
  EXPECT_EQ(v, 0.0f);
  // Required: 129 with the name looked for.
  const hctest::Ended e = hctest::run([&] { acGetFSParam(t.c, "XX", v); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C129", " bed.XX"}));
  // A name of 101 characters is looked for as its first 100.
  const std::string key(97, 'K');
  const hctest::Ended cut = hctest::run([&] { acGetFSParam(t.c, key, v); });
  ASSERT_EQ(cut.console.size(), 3u);
  EXPECT_EQ(cut.console[2], " bed." + std::string(96, 'K'));
}

TEST(AcFindFSModel, WithoutRegardToCase) {
  Bed t;
  EXPECT_EQ(acFindFSModel(t.c, "BED"), 1);
  EXPECT_EQ(acFindFSModel(t.c, "bed2 "), 2);
  EXPECT_EQ(acFindFSModel(t.c, "BE"), 0);
}

// Each built-in kind, in any letter case, is asked of the models by its upper-case name: bound by
// the model that has it, else 420 naming it. "$$VF" needs the user routine (134); any other name,
// "$$vf" among them, is 135.
TEST(AcBindFSModelKinds, KindsUserRoutinesAndErrors) {
  struct Row {
    const char* NameVF;
    const char* kind;  // the model registered has this kind ("" none)
    bool bound;        // a user routine was bound before
    Lines console;     // empty: bound
  };
  const Row rows[] = {
      {"FINE_PINS", "FINE_PINS", false, {}},
      {"perf_plate", "PERF_PLATE", false, {}},
      {"Throt_Plate", "THROT_PLATE", false, {}},
      {"PLAIN_PINS", "PLAIN_PINS", false, {}},
      {"por_ball", "POR_BALL", false, {}},
      {"por_ball", "", false, {"C1", "C420", "POR_BALL", "NameVF"}},
      {"PLAIN_PINS", "FINE_PINS", false, {"C1", "C420", "PLAIN_PINS", "NameVF"}},
      {"$$VF", "", true, {}},
      {"$$VF", "", false, {"C1", "C134", "P"}},
      {"$$vf", "", false, {"C1", "C135", "$$vf"}},
      {"FOO", "FOO", false, {"C1", "C135", "FOO"}},
  };
  for (const Row& r : rows) {
    Bed t((std::string("[POROUS MODELS]\nNAME,1,\"P\"\nNAMEVF,1,\"") + r.NameVF +
           "\"\n[MAIN]\nNOFSMODEL,0,1\n")
              .c_str());
    auto kinds = std::make_shared<Kinds>(r.kind);
    if (*r.kind) acRegisterModel(t.c.models, kinds);
    if (r.bound) acSetFSModelProc(t.c, 1, stubModel);
    const hctest::Ended e = hctest::run([&] { acBindFSModelKinds(t.c); });
    EXPECT_EQ(e.console, r.console) << r.NameVF << " " << r.kind;
    EXPECT_EQ(e.code, r.console.empty() ? INT_MIN : 777) << r.NameVF;
    if (r.console.empty()) {
      EXPECT_EQ(t.c.cas.FSmodel(1).ModelProc, r.bound ? stubModel : kindModel) << r.NameVF;
    }
  }
}

// A user routine binds only to a model of the table whose kind is "$$VF".
TEST(AcSetFSModelProc, OnlyAUserKindOfTheTable) {
  for (const std::int32_t model : {0, 2, 3}) {
    Bed t;
    const hctest::Ended e = hctest::run([&] { acSetFSModelProc(t.c, model, stubModel); });
    EXPECT_EQ(e.code, 777) << model;
    EXPECT_EQ(e.console, (Lines{"C1", "C133", "IFS= " + std::to_string(model)})) << model;
  }
  Bed t;
  acSetFSModelProc(t.c, 1, stubModel);
  EXPECT_EQ(t.c.cas.FSmodel(1).ModelProc, stubModel);
}

// The current model answers acCallFSModelR8 and the tubes per area (stage 9 at the first cell);
// a stage a built-in kind does not know gives zeros; every stage reaches every model in order.
TEST(AcCallFSModel, CurrentModelStagesAndZeros) {
  Bed t;
  TFSModel& ball = t.c.cas.FSmodel(2);
  t.c.cas.FSmodel(1).ModelProc = stubModel;
  ball.ModelProc = kindModel;
  seen.clear();
  float v = -1;
  std::array<float, 3> vec{-1, -1, -1};
  acCallFSModel(t.c, 2, 29, CvPos{}, v, vec);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(vec, (std::array<float, 3>{0, 0, 0}));
  t.c.fscall.Model = 1;
  acCallFSModelR8(t.c, 12, v, vec, 3.5);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(vec[0], 12.0f);
  acFSModelTubesPerArea(t.c, v, 0.0);
  EXPECT_EQ(v, 9.0f);
  acCallAllFSModels(t.c, 4);
  EXPECT_EQ(seen, (std::vector<int>{12, 9, 4}));
}

// The section of the listing: the title, each model's header, its stage 3 (here a line of the
// stub), the mass source's mode and the parameters that begin with the model's name: "bed" also
// lists "BED2.X".
TEST(AcPrintFSModels, Golden) {
  Bed t;
  t.c.cas.FSmodel(1).ModelProc = [](HcContext& c, std::int32_t) {
    if (c.fscall.Stage == 3) acPrintNote(c, " stage 3 of bed");
  };
  const Lines lst = hctest::listingOf(t, acPrintFSModels);
  const Lines want = {
      "",
      "  --------------------(C2)--------------------",
      "",
      "  --------------( FS( 1): \"bed\")--------------",
      " stage 3 of bed",
      "  1.C3......................................= Default",
      "  2..DS.....................................= 4.000000E-03  ",
      "  3..eps....................................= 0.400000  ",
      "  4.2.X.....................................= 7.00000  ",
      "",
      "  -------------( FS( 2): \"BED2\")-------------",
      "  1.C3......................................= None",
      "  2..X......................................= 7.00000  ",
  };
  EXPECT_EQ(lst, want);
  // Without porous models: nothing.
  hctest::TablesCase none("[MAIN]\n");
  EXPECT_TRUE(hctest::listingOf(none, acPrintFSModels).empty());
}

}  // namespace
