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

// The code of an identifier of the [Patches] tables, or of the number.
int CodeOf(const std::string& v) {
  for (const cf::KFileCodeTable& t : cf::kKFileCodeTables)
    if (std::string_view(t.Section) == "Patches")
      for (const cf::KFileCode& c : t.Codes)
        if (v == c.Ident) return c.Code;
  return std::stoi(v);
}

// A case of 2 x 2 x 2 cells with the [Patches] lines (a contour sq.2gr in its folder), a
// Struct patch of Steel and the further lines of the porous zone Z.
std::string PatchesKFile(const std::string& patches, const std::string& porous = "") {
  return cbtest::kfile(
      {.tail = "[XR Grid]\nZone(1) = 2, 2, 1, 1\n[YFI Grid]\nZone(1) = 2, 2, 1, 1\n"
               "[ZZ Grid]\nZone(1) = 2, 2, 1, 1\n",
       .patches = patches + "H = PATCH(H, 8, 1, 1, 1, 1, 1, 1, Steel)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n",
       .porous = "InterFace(\"Z\") = Internal(Mesh)\nL2Model(\"Z\") = Tubes\n" + porous});
}

// A statement of the type v that casebuild accepts.
std::string PatchOfType(const std::string& v) {
  static const std::map<int, std::string> rest = {
      {1, "0, 0, 0, 1, 1, 1"},           {2, "0, 0, 0, 1, 1, 1"},
      {3, "0, 0, 0, 0, 1, 1"},           {4, "0, 0, 0, 0, 1, 1"},
      {5, "0, 0, 0, 1, 1, 1"},           {6, "1, 1, 1, 0, 1, 1, 1"},
      {7, "1, 1, 1, 0, 0, 0"},           {8, "0, 0, 0, 1, 1, 1, Steel"},
      {9, "0, 0, 0, 1, 1, 1, Steel, Z"}, {10, "0, 0, 0, 1, 1, 1, Water"}};
  return "Box = Domain(10, Water)\nP = PATCH(P, " + v + ", " + rest.at(CodeOf(v)) + ")\n";
}

// For each table's key, a K-file that compiles with every one of its values in place of V.
const std::map<std::string, std::function<std::string(const std::string&)>>& KFiles() {
  static const std::map<std::string, std::function<std::string(const std::string&)>> k = {
      {"TypeMesh",
       [](const std::string& v) {
         return cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = " + v + "\n",
                               .patches = cbtest::kWaterPatches,
                               .properties = cbtest::kWaterProperty});
       }},
      // [Patches]: the patch types each in a statement that takes it, the domain's media, the
      // sides of DPATCH and of a Surface patch, the axes of 2DPATCH
      {"PatchType", [](const std::string& v) { return PatchesKFile(PatchOfType(v)); }},
      {"DomainMedium",
       [](const std::string& v) {
         return PatchesKFile("Box = Domain(" + v + ", " +
                             (CodeOf(v) == 2   ? ""
                              : CodeOf(v) == 8 ? "Steel"
                                               : "Water") +
                             ")\nPool = PATCH(Pool, 10, 0, 0, 0, 1, 1, 1, Water)\n");
       }},
      {"Side",
       [](const std::string& v) {
         return PatchesKFile("Box = Domain(10, Water)\nS = DPATCH(S, 4, " + v + ")\n");
       }},
      {"SurfSide",
       [](const std::string& v) {
         return PatchesKFile("Box = Domain(10, Water)\nS = PATCH(S, 6, 1, 1, 1, 0, 1, 1, " + v +
                             ")\n");
       }},
      {"Direction",
       [](const std::string& v) {
         return PatchesKFile("Box = Domain(10, Water)\nC = 2DPATCH(C, 10, 1, 1, 1, 1, 1, 1, sq, " +
                             v + ", Water)\n");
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
      {"EntryCalc",
       [](const std::string& v) {
         return cbtest::kfile(
             {.uservars =
                  "Used(T)\nCalc(\"T\") = 1\nFVE_PHI(\"T\") = P\nEntryCalc(\"T\") = setof(" + v +
                  ")\n"});
       }},
      {"MassMode",
       [](const std::string& v) {
         return PatchesKFile(PatchOfType("Porous"), "MassMode(\"Z\") = " + v + "\n");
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
  sb.file("sq.2gr", "0, 0\n1, 0\n1, 1\n0, 1\n");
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
