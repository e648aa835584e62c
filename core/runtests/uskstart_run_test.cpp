// The start-up of hydrocore in this process on the octree cavity as casebuild compiles it (test
// catalogue: text N reads "C<N>"): the arrays the steady and the unsteady PISO cavity get, the
// structure diffusion array of the single Z column borrowed from X, the linear system pointed
// at the flow set, and the finish releasing the work arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The octree cavity example with the lines edited (each line equal to a first replaced by its
// second) compiled by casebuild in the sandbox.
void compileCavity(Sandbox& s, const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text;
  for (std::string l :
       hctest::readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k")) {
    for (const auto& [from, to] : edits)
      if (l == from) l = to;
    text += l + "\n";
  }
  s.file("cavityoct.k", text);
  ASSERT_EQ(
      s.run(std::string(KV_BIN) + "/casebuild", {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
}

// The registries after the start-up of the steady cavity and of its unsteady three-level PISO
// variant: the work arrays, the model arrays and the field tables, each in its order.
TEST(UskStartUp, RegistriesOfTheCompiledCavity) {
  const Lines head = {"fcDwork1", "fcDwork2", "fcDwork3",  "clApG",     "clApS",   "clRpG",
                      "clRpS",    "clFCOR",   "clCoef12G", "clCoef12S", "clGamG",  "clGamSX",
                      "clGamSY",  "fcAposG",  "fcAnegG",   "fcAposS",   "fcAnegS", "fcMflow"};
  const Lines tail = {"fcARG", "clAPUXYZ", "clMassCV", "clSourceMINUS_X", "clSourceMINUS_Y"};
  const Lines model = {"UskFVEDebug", "UskFVEInfoIter", "Porous", "clAUX", "clWork3D",
                       "clInt3D",     "RhoG",           "NuG",    "DDifG"};
  // The KIVA solver's vectors follow the field tables in their registry.
  const Lines kiva = {"KIV_B", "KIV_FB", "KIV_Q", "KIV_QB", "KIV_PK", "KIV_RK", "KIV_WRK"};
  const Lines fields = {"usF8", "usFBV", "clGrad", "clgradcor", "clVEC?", "clVEC?", "clVEC?"};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    Lines work, model, fields;
  };
  const Case cases[] = {
      {"steady", {}, joined({head, tail}), model, joined({fields, kiva})},
      {"PISO",
       {{"WayOfSolve = 2", "WayOfSolve = 3"},
        {"IsSteady = T", "IsSteady = F"},
        {"FVESheme = 3", "FVESheme = 3\nTemporalSheme = 2"},
        {"[Parall]", "[Time Grid]\nTZone(0, 1, 0.1, 0.5, 0)\n[Parall]"}},
       joined({head,
               {"clDrho_dtau"},
               tail,
               {"fcApos_UXYZ", "fcAneg_UXYZ", "clH_VECX", "clH_VECY", "clCorr_UGX", "clCorr_UGY"}}),
       {"UskFVEDebug", "UskFVEInfoIter", "Porous", "PorousOld", "PorousOld_2", "clAUX", "clWork3D",
        "clInt3D", "RhoG", "NuG", "DDifG", "RhoGold", "RhoGold_2"},
       joined({{"usF8", "usF8OLD", "usF8OLD_2", "usFBV", "clGrad", "clgradcor", "clVEC?", "clVEC?",
                "clVEC?"},
               kiva})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Sandbox s(std::string("uskstart_") + k.name);
    compileCavity(s, k.edits);
    if (HasFatalFailure()) return;
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"cavityoct.kid"};
    hc::acSolverInit(c);
    const hc::UskWorkArrays& w = c.uskWork;
    EXPECT_EQ(w.reg.names, k.work);
    EXPECT_EQ(c.marr.reg.names, k.model);
    EXPECT_EQ(c.fields.reg.names, k.fields);
    // One Z column: Z borrows the structure diffusion array of X.
    EXPECT_EQ(c.uskr.NFZ, 1);
    EXPECT_EQ(c.uskWork.clGamS(2).data(), w.clGamSXYZ[0].data());
    // The linear system starts on the flow set.
    EXPECT_EQ(c.ules.clAp.data(), w.G.clAp.data());
    EXPECT_EQ(c.ules.fcApos.data(), w.G.fcApos.data());
    EXPECT_EQ(w.G.clAp.hi(0), c.ugrid.grid.IpCVL);
    const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(c.uskWork.reg.names.empty());
    EXPECT_TRUE(c.ules.clAp.empty());
  }
}

// A relaxation factor of 0 for a velocity of the octree cavity stops the start-up with message
// 449 naming the variable, as it does on the structured grid.
TEST(UskStartUp, RelaxZeroOfAVelocityIsMessage449) {
  Sandbox s("uskstart_relax0");
  compileCavity(s, {{"Relax(\"UGX\") = 0.9", "Relax(\"UGX\") = 0"}});
  if (HasFatalFailure()) return;
  hctest::InFolder here(s.work());
  hc::HcContext c;
  c.args = {"cavityoct.kid"};
  const hctest::Ended e = hctest::run([&] { hc::acSolverInit(c); });
  EXPECT_EQ(e.code, 777);
  const auto has = [&](const std::string& line) {
    return std::find(e.console.begin(), e.console.end(), line) != e.console.end();
  };
  EXPECT_TRUE(has("C449")) << testing::PrintToString(e.console);
  EXPECT_TRUE(has("UGX")) << testing::PrintToString(e.console);
}

}  // namespace
