// Cases with formulas compiled by casebuild and run by hydrocore: the formulas read the grid's
// centres, a variable and a property field, and hold at every CV once the run has started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "usersub/runtests/usercases.h"

namespace {

using namespace runtest;

// The calculated CVs of the block along X, Y, Z, each axis of length 1.
constexpr int kCalc[3] = {5, 3, 4};

// The user variable Rho, the density field after the sweep.
const std::string kRho =
    "Used(Rho)\n"
    "Calc(\"Rho\") = MyForm(RhoG)\n"
    "EntryCalc(\"Rho\") = setof(2)\n";

// A flow of gas at rest on the structured block, nothing solved: TG starts from a formula of
// the centres, the density is a formula of TG, and the user variable Rho reads the density
// field after the sweep.
std::string formulaCase() {
  usercases::KCase k;
  k.prefix = "form";
  k.phi =
      "Used(PF, UGX, UGY, UGZ, TG)\n"
      "Solved(\"PF\") = F\n"
      "Solved(\"UGX\") = F\n"
      "Solved(\"UGY\") = F\n"
      "Solved(\"UGZ\") = F\n"
      "Solved(\"TG\") = F\n"
      "Init(\"TG\") = MyForm(SIN(XP)*COS(ZP))\n";
  for (int d = 0; d < 3; ++d) k.zones[d] = usercases::zone("1", kCalc[d]);
  k.dens = "MyForm(1000*(1-2E-4*(TG-20)))";
  k.patch = "Low = PATCH(Low, 3, 0, 0, 0, 0, 1, 1)\n";
  k.userVariables = kRho;
  return usercases::kfile(k);
}

// The centre of CV i of an axis of n calculated CVs over 0..1: the boundary CVs 1 and n + 2
// lie on the ends.
float centre(int i, int n) {
  if (i == 1) return 0.0f;
  if (i == n + 2) return 1.0f;
  return (static_cast<float>(i) - 1.5f) / static_cast<float>(n);
}

// The variable records of a results file: the PHI variables, then the saved user variables.
std::vector<std::vector<float>> records(const fs::path& file) {
  std::vector<std::vector<float>> vars;
  os::Unit u;
  const int form = cf::krsOpen(u, file.string());
  EXPECT_NE(form, 0) << file;
  if (form == 0) return vars;
  cf::KrsUnitIn in(u, form == 1);
  cf::KrsHeader h;
  EXPECT_TRUE(cf::krsReadHeader(in, h)) << file;
  for (std::int32_t i = 0; i < h.Head.NoPHI + h.Head.NoSavedUSER; ++i) {
    std::vector<float> v(static_cast<std::size_t>(cf::krsVariableSize(h.Head)));
    EXPECT_TRUE(cf::krsReadVariable(in, h.Head, v)) << file;
    vars.push_back(v);
  }
  return vars;
}

// TG = sin(x)·cos(z) and the density 1000·(1 − 2e-4·(TG − 20)) at every CV of the gas, serially
// and on 4 processes.
TEST(MyFormRun, StructuredFormulasHoldAtEveryCV) {
  Sandbox s("myform_struct");
  s.file("form.k", formulaCase());
  ASSERT_EQ(s.run(kCasebuild, {"form.k", "-nologo", "-nogenf90"}).status, 2);
  const int N[3] = {kCalc[0] + 2, kCalc[1] + 2, kCalc[2] + 2};
  for (const int ranks : {0, 4}) {
    SCOPED_TRACE(ranks);
    fs::remove(s.work() / "form0.krs");
    const Ran r =
        s.run(kHydrocore, ranks > 0 ? Lines{"form.kid", "-p:"} : Lines{"form.kid"}, ranks);
    ASSERT_EQ(r.status, 0) << joined(r.out);
    const std::vector<std::vector<float>> v = records(s.work() / "form0.krs");
    ASSERT_EQ(v.size(), 6u);  // PF, UGX, UGY, UGZ, TG, Rho
    const std::vector<float>& tg = v[4];
    const std::vector<float>& rho = v[5];
    for (int iz = 1; iz <= N[2]; ++iz)
      for (int iy = 1; iy <= N[1]; ++iy)
        for (int ix = 1; ix <= N[0]; ++ix) {
          const std::size_t k =
              static_cast<std::size_t>((ix - 1) + N[0] * ((iy - 1) + N[1] * (iz - 1)));
          const bool gas = ix > 1 && ix < N[0] && iy > 1 && iy < N[1] && iz > 1 && iz < N[2];
          if (!gas) continue;  // the boundary CVs hold no material: nothing starts there
          const float t = std::sin(centre(ix, kCalc[0])) * std::cos(centre(iz, kCalc[2]));
          EXPECT_NEAR(tg.at(k), t, 1e-6) << ix << " " << iy << " " << iz;
          EXPECT_NEAR(rho.at(k), 1000.0f * (1.0f - 2e-4f * (t - 20.0f)), 1e-3)
              << ix << " " << iy << " " << iz;
        }
  }
}

// The octree grid refined towards the low Y side, nothing solved: TG from a table of X
// (20 at x = 0 to 40 at x = 1), UGX starting from a formula of TG, the density TG/10, which
// the user variable Rho reads; the results hold cell values.
std::string octreeCase() {
  usercases::KCase k;
  k.prefix = "oct";
  k.typeMesh = 3;
  k.special = "L(\"KRS.OUTCELL\") = T\n";
  k.phi =
      "Used(TG, PF, UGX, UGY)\n"
      "Solved(\"PF\") = F\n"
      "Solved(\"UGX\") = F\n"
      "Solved(\"UGY\") = F\n"
      "Solved(\"TG\") = F\n"
      "Init(\"TG\") = MyTable(X, 0, 20, 1, 40)\n"
      "Init(\"UGX\") = MyForm(2*TG+1)\n";
  k.zones = {usercases::zone("1", 8), usercases::zone("1", 8), usercases::zone("0.1", 1)};
  k.octree = "MaxLevel = 2\nNoLayers = 1\n";
  k.dens = "MyForm(TG/10)";
  k.patch = "Low = PATCH(Low, 3, 0, 0, 0, 1, 0, 0.1)\n";
  k.userVariables = kRho;
  return usercases::kfile(k);
}

// UGX = 2·TG + 1 and the density TG/10 in every cell of the refined grid, TG within the table's
// range and reaching the cells beside both ends; on 1, 2 and 4 processes, the results of 2 and 4
// those of 1.
TEST(MyFormRun, OctreeFormulaOfATableHoldsInEveryCell) {
  Sandbox s("myform_octree");
  s.file("oct.k", octreeCase());
  std::vector<std::vector<float>> serial;
  for (const int ranks : {0, 2, 4}) {
    SCOPED_TRACE(ranks);
    Lines cb = {"oct.k", "-nologo", "-nogenf90"};
    if (ranks > 0) cb.push_back("-p:" + std::to_string(ranks));
    ASSERT_EQ(s.run(kCasebuild, cb).status, 2);
    fs::remove(s.work() / "oct0.krs");
    const Ran r = s.run(kHydrocore, ranks > 0 ? Lines{"oct.kid", "-p:"} : Lines{"oct.kid"}, ranks);
    ASSERT_EQ(r.status, 0) << joined(r.out);
    const std::vector<std::vector<float>> v = records(s.work() / "oct0.krs");
    ASSERT_EQ(v.size(), 5u);  // TG, PF, UGX, UGY, Rho
    const std::vector<float>& tg = v[0];
    const std::vector<float>& ugx = v[2];
    ASSERT_GT(tg.size(), 64u);  // refined beyond the 8 x 8 base cells
    for (std::size_t k = 0; k < tg.size(); ++k) {
      EXPECT_FLOAT_EQ(ugx[k], 2 * tg[k] + 1) << "cell " << k + 1;
      EXPECT_FLOAT_EQ(v[4][k], tg[k] / 10) << "cell " << k + 1;
      EXPECT_TRUE(tg[k] > 20 && tg[k] < 40) << "cell " << k + 1 << " " << tg[k];
    }
    const auto [lo, hi] = std::minmax_element(tg.begin(), tg.end());
    // the finest cells (a quarter of a base cell) beside x = 0 and x = 1 along the low side
    EXPECT_NEAR(*lo, 20 + 20 * (0.5 / 32), 1e-4);
    EXPECT_NEAR(*hi, 40 - 20 * (0.5 / 32), 1e-4);
    if (ranks == 0) {
      serial = v;
    } else {
      EXPECT_EQ(v, serial);
    }
  }
}

}  // namespace
