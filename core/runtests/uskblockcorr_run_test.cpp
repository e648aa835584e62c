// The block correction in a case compiled by casebuild: steady conduction along Z in a column
// of 2 x 2 x 20 cells not refined along Z (a source q between two walls held at T_w, the sides
// without a condition), so the exact solution T_w + q/(2k)·(z(L − z) + h²/4) is the same in
// every cell of a plane. With L("IsBlockCorr.T1") = T the plane system gives the linear solver
// the exact correction, and one KIVA iteration leaves the exact field; the listing names the
// variable and I("BlockCorr.ISWEEP") writes the plane table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/run/acMain.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

constexpr int kLayers = 20;
constexpr double kH = 0.125, kL = kLayers * kH;
constexpr double kK = 4.0, kTw = 20.0, kQ = 64.0;

double exact(double z) {
  return kTw + kQ / (2 * kK) * (z * (kL - z) + kH * kH / 4);
}

std::string num(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

std::string columnCase(bool corrected) {
  const std::string side = "Zone(1) = " + num(2 * kH) + ", 2, 1, 1\n";
  const auto plane = [](const std::string& name, const std::string& z) {
    return name + " = PATCH(" + name + ", 3, 0, 0, " + z + ", " + num(2 * kH) + ", " + num(2 * kH) +
           ", 0)\n";
  };
  const auto cond = [](const std::string& at) {
    return "COEF(\"" + at + ".T1\") = BC_FIXVAL\nVAL(\"" + at + ".T1\") = " + num(kTw) + "\n";
  };
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Steady conduction along a layered column.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Column\"\n"
         "PrefixResFiles = column\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 3\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "L(\"IsBlockCorr.T1\") = " +
         std::string(corrected ? "T" : "F") +
         "\n"
         "I(\"BlockCorr.ISWEEP\") = 0\n"
         "[PHI Variables]\n"
         "Used(T1)\n"
         "LConv(\"T1\") = F\n"
         "TypeDiff(\"T1\") = 3\n"
         "NamDiff(\"T1\") = \"Cond\"\n"
         "Init(\"T1\") = 0\n"
         "MaxIter(\"T1\") = 1\n"
         "Eps(\"T1\") = 1.0E-12\n"
         "[Solver]\n"
         "MaxSweep = 5\n"
         "Eps = 1.0E-9\n"
         "LESSolver = \"KIVA\"\n"
         "[XR Grid]\n" +
         side + "[YFI Grid]\n" + side + "[ZZ Grid]\nZone(1) = " + num(kL) + ", " +
         std::to_string(kLayers) +
         ", 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 0\n"
         "IsNoRefZ = T\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Steel.Dens\") = 1\n"
         "PROP(\"Steel.Visc\") = 1\n"
         "PROP(\"Steel.Cond\") = " +
         num(kK) +
         "\n"
         "[Patches]\n"
         "Box = Domain(10, Steel)\n" +
         plane("Bottom", "0") + plane("Top", num(kL)) + "[Boundary Conditions]\n" + cond("Bottom") +
         cond("Top") +
         "[Sources]\n"
         "COEF(\"T1\") = SR_FIXSOURCE\nVAL(\"T1\") = " +
         num(kQ) +
         "\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The largest difference of a cell from the exact value, over the exact maximum rise.
double solvedOnce(bool corrected, Lines& listing, Lines& table) {
  Sandbox box(std::string("uskblockcorr_") + (corrected ? "on" : "off"));
  box.file("column.k", columnCase(corrected));
  EXPECT_EQ(box.run(kCasebuild, {"column.k", "-nologo", "-nogenf90"}).status, 2);
  double worst = 0;
  {
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"column.kid"};
    hc::acSolverInit(c);
    hc::acCalcFlowProp(c);
    for (float& v : c.marr.u.Porous.span()) v = 1.0f;
    EXPECT_TRUE(c.ugrid.grid.IsNoRefZ);
    hc::acSolvePHI(c, 1);
    const hc::UskGrid& g = c.ugrid.grid;
    EXPECT_EQ(g.NFZ, kLayers);
    for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      const double z = g.cells(k).Centre[2];
      worst = std::max(worst, std::abs(c.fields.usF8(k, 1) - exact(z)));
    }
    const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
    EXPECT_EQ(e.code, 0);
  }
  for (const std::string& l : readlines(box.work() / "column.lst"))
    if (l.find("Block Corr Model") != std::string::npos) listing.push_back(l);
  const fs::path dump = box.work() / "column_blockcorr_T1.dat";
  if (fs::exists(dump)) table = readlines(dump);
  return worst / (kQ / (8 * kK) * kL * kL);
}

TEST(UskBlockCorrRun, OneIterationFromTheExactPlaneCorrection) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Lines listing, table;
  EXPECT_LT(solvedOnce(true, listing, table), 1e-5);
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_NE(listing[0].find("= T1"), std::string::npos) << listing[0];
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kLayers + 1));
  EXPECT_EQ(table[0], "iZ   AP  AH  AL  RP  FCOR");
  EXPECT_EQ(table[1].substr(0, 5), "    1");
  // Without the correction one iteration is far from the solution, and nothing is listed or
  // written.
  Lines none, noTable;
  EXPECT_GT(solvedOnce(false, none, noTable), 0.1);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(noTable.empty());
}

}  // namespace
