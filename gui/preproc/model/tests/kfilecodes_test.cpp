// The identifiers casewright writes for numbered keys against casebuild: each is an integer
// macro of etc/system.k with its code, and a K-file naming them compiles as one with the
// numbers.
#include "casefile/kfilecodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ftools/tests/casebuild_run.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/testing/ModelFakes.h"

namespace {

using Lines = std::vector<std::string>;

// For each table's key, a K-file that compiles with every one of its values in place of V.
const std::map<std::string, std::function<std::string(const std::string&)>>& KFiles() {
  static const std::map<std::string, std::function<std::string(const std::string&)>> k = {
      {"TypeMesh",
       [](const std::string& v) {
         return cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = " + v + "\n",
                               .patches = cbtest::kWaterPatches,
                               .properties = cbtest::kWaterProperty});
       }},
      {"Zone",
       [](const std::string& v) {
         return cbtest::kfile({.tail = "[XR Grid]\n zone(1, 4, 1.5, " + v + ")\n"});
       }},
      {"TZone",
       [](const std::string& v) {
         return cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = 1\nIsSteady = F\n",
                               .tail = "[Time Grid]\nTZone(0, 1, 0.1, 1, " + v + ")\n"});
       }},
      {"FVESheme",
       [](const std::string& v) {
         return cbtest::kfile({.phi = "Used(P)\nFVESheme(\"P\") = " + v + "\n"});
       }},
  };
  return k;
}

TEST(KFileCodes, EveryIdentifierIsAnIntegerMacroOfSystemK) {
  cw::testing::RecordingNotifier n;
  cw::ModelState state(n);
  const cw::TAMacros macros(state, std::string(KV_SOURCE) + "/dist/");
  for (const cf::KFileCodeTable& t : cf::kKFileCodeTables)
    for (const cf::KFileCode& c : t.Codes) {
      const auto v = std::find_if(macros.SystemVars.begin(), macros.SystemVars.end(),
                                  [&](const cw::TMacroVar& m) { return m.Name == c.Ident; });
      ASSERT_NE(v, macros.SystemVars.end()) << t.Key << " " << c.Ident;
      EXPECT_EQ(v->Kind, cw::kMacroInt) << c.Ident;
      EXPECT_EQ(v->Value, static_cast<float>(c.Code)) << c.Ident;
    }
}

TEST(KFileCodes, CasebuildCompilesTheIdentifiersAsTheirNumbers) {
  cbtest::Sandbox sb("cw_kfilecodes");
  for (const cf::KFileCodeTable& t : cf::kKFileCodeTables) {
    const auto k = KFiles().find(t.Key);
    ASSERT_NE(k, KFiles().end()) << "no K-file for " << t.Key;
    for (const cf::KFileCode& c : t.Codes) {
      const Lines byNumber = cbtest::compileok(sb, k->second(std::to_string(c.Code)));
      ASSERT_FALSE(byNumber.empty()) << c.Ident;
      EXPECT_EQ(cbtest::compileok(sb, k->second(c.Ident)), byNumber) << c.Ident;
    }
  }
}

}  // namespace
