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

// A case of water with the statement "key = v" in its section: [Main] (after the case's own
// keys), [Parall], [Solver], [Control], [Internal Sources], [Turbulence] or the unstructured
// grid's.
std::string KeyKFile(const std::string& section, const std::string& key, const std::string& v) {
  const std::string st = key + " = " + v + "\n";
  cbtest::KParts k{.patches = cbtest::kWaterPatches, .properties = cbtest::kWaterProperty};
  if (section == "Main") k.main += st;
  if (section == "Parall") k.parall = st;
  if (section == "Solver") k.solver = st;
  if (section == "Control") k.control = st;
  if (section == "Internal Sources") k.tail = st;
  if (section == "Turbulence") k.turbulence = st;
  if (section == "Unstructed Cartesian Grid") {
    k.main = "PrefixResFiles = t\nTypeMesh = 3\n";
    k.tail =
        "[XR Grid]\nZone(1) = 2, 2, 1, 1\n[YFI Grid]\nZone(1) = 2, 2, 1, 1\n"
        "[ZZ Grid]\nZone(1) = 2, 2, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\n" +
        st;
  }
  const std::string text = cbtest::kfile(k);
  if (key != "WayOfSolve") return text;
  // the case's own WayOfSolve gives way to the one tested
  std::string replaced = text;
  replaced.replace(replaced.find("WayOfSolve = 2\n"), 15, "");
  return replaced;
}

// For each table's key, a K-file that compiles with every one of its values in place of V.
const std::map<std::string, std::function<std::string(const std::string&)>>& KFiles() {
  static const std::map<std::string, std::function<std::string(const std::string&)>> k = [] {
    std::map<std::string, std::function<std::string(const std::string&)>> m = {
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
           return PatchesKFile(
               "Box = Domain(10, Water)\nC = 2DPATCH(C, 10, 1, 1, 1, 1, 1, 1, sq, " + v +
               ", Water)\n");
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
    for (const cf::KFileCodeTable& t : cf::kKFileCodeTables)
      if (!m.contains(t.Key))
        m[t.Key] = [t](const std::string& v) { return KeyKFile(t.Section, t.Key, v); };
    return m;
  }();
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

namespace {

// etc/system.k declares the keys casewright writes in [Internal Sources] and [Turbulence]: a
// case states them without declarations, and casebuild carries their values into the case.
TEST(KFileCodes, SystemKDeclaresTheKeysOfInternalSourcesAndTurbulence) {
  cbtest::Sandbox sb("cw_syskeys");
  const Lines kid = cbtest::compileok(
      sb, cbtest::kfile({.tail = "DensArx = 998\nTArx = 20\nArxForce = ARX_T\nAgravX = 0\n"
                                 "AgravY = -GRAV\nAgravZ = 0\nIsSrcTG_PF = .True.\n"
                                 "IsSrcTG_NU = .False.\nDEV_MassRateZ = 2.5\nDEV_MODE = devDPDZ\n"
                                 "DEV_DPDZ = 0.5\nBCX = 1\nBCY = 2\nBCZ = 3\n"
                                 "DEV_TG_MODE = devTG_NONE\n",
                         .patches = cbtest::kWaterPatches,
                         .properties = cbtest::kWaterProperty,
                         .turbulence = "NuTVAR = 1.0E-3\nSWeepBeforeKE = 50\n"
                                       "LinearKEPS = LkeEQU\nTurbModel = 0\n"}));
  std::string all;
  for (const std::string& l : kid) all += l + "\n";
  for (const char* key : {"ARXFORCE", "DEV_MODE", "DEV_DPDZ", "SWEEPBEFOREKE", "LINEARKEPS"})
    EXPECT_NE(all.find(key), std::string::npos) << key;
}

}  // namespace

namespace {

// Every turbulence model names a block of etc/modeltur.km that sets its TurbModel and the
// variables it transports: a case of each compiles, and k-epsilon puts KTUR and EPSTUR first.
TEST(KFileCodes, EveryTurbulenceModelIsACaseOfModelturKm) {
  cbtest::Sandbox sb("cw_modeltur");
  for (std::size_t i = 0; i < std::size(cf::kTurbModelCases); ++i) {
    const std::string m = cf::kTurbModelCases[i];
    const Lines kid =
        cbtest::compileok(sb, "[Macro Sub]\nmodeltur(" + m + ")\n" +
                                  cbtest::kfile({.patches = cbtest::kWaterPatches,
                                                 .properties = cbtest::kWaterProperty}));
    ASSERT_FALSE(kid.empty()) << m;
    const Lines turb = cbtest::section(kid, "[TURBULENCE]");
    EXPECT_EQ(std::count(turb.begin(), turb.end(), "TURBMODEL,0," + std::to_string(i)), i > 0) << m;
    if (m == "trKEWall") {
      const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
      const auto names = std::find(phi.begin(), phi.end(), "NAME,1,\"KTUR\"");
      EXPECT_NE(names, phi.end());
      EXPECT_NE(std::find(names, phi.end(), "NAME,2,\"EPSTUR\""), phi.end());
      EXPECT_NE(std::find(names, phi.end(), "NAME,3,\"P\""), phi.end());
    }
  }
}

}  // namespace
