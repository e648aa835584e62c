// The profile files of a developed-flow section: their layouts against hand-made goldens, and
// the runs and variables that write none.
#include "core/equation/stkFinish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/testing/stkiterbox.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// A steady serial section with CreateDevVel true: variables UGZ (1) and TG (2), UGZ = ix + 10·iy,
// TG = 0.5, density ρ(ix, iy) from rho.
struct FinishBox : stkitertest::Block {
  kvtest::TempDir dir;
  template <class R>
  FinishBox(std::array<i32, 3> calc, R rho) : Block(spec(calc), nullptr, 2) {
    c.cas.PhiIdx.IUGZ = 1;
    c.cas.PhiIdx.ITG = 2;
    c.cas.Main.isSteady = true;
    c.main.CaseBase = dir.root() + "duct";
    c.cas.SpeDat.l.names.emplace_back("CreateDevVel");
    c.cas.SpeDat.l.values.push_back(true);
    field(1, [](double, double, double) { return 0.0; });
    const StkArray3<double> u = c.views.F8.column(1), t = c.views.F8.column(2);
    const StkGridState& s = c.stk;
    c.marr.s.RhoG = cf::Array3<float>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF},
                                      {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, 1.0f);
    for (i32 iy = 1; iy <= s.g.NY; ++iy)
      for (i32 ix = 1; ix <= s.g.NX; ++ix) {
        u(ix, iy, 1) = ix + 10.0 * iy;
        t(ix, iy, 1) = 0.5;
        c.marr.s.RhoG(ix, iy, 1) = rho(ix, iy);
      }
  }
  static MgStructSpec spec(std::array<i32, 3> calc) {
    MgStructSpec sp;
    sp.calc = calc;
    sp.width = {0.5f, 0.25f, 1.0f};
    return sp;
  }
  std::string file(const char* suffix) const { return dir.root() + "duct" + suffix; }
  std::vector<std::string> lines(const char* suffix) const {
    return hctest::readlines(file(suffix));
  }
};

// 3 x 3 calculated CVs (NX = NY = 5), density 4 in the column ix = 1 and 2 elsewhere: the
// coordinates and the 25 values run on six to a line; the mass flux keeps the stored density
// of the boundary CVs.
TEST(StkFinishResults, TwoDimensionalTables) {
  FinishBox b({3, 3, 1}, [](i32 ix, i32) { return ix == 1 ? 4.0f : 2.0f; });
  stkFinishResults(b.c);
  const std::vector<std::string> head = {
      "         5         5",
      "  0.00000E+00  2.50000E-01  7.50000E-01  1.25000E+00  1.50000E+00",
      "  0.00000E+00  1.25000E-01  3.75000E-01  6.25000E-01  7.50000E-01",
  };
  std::vector<std::string> ugz = head;
  for (const char* l :
       {"  1.10000E+01  1.20000E+01  1.30000E+01  1.40000E+01  1.50000E+01  2.10000E+01",
        "  2.20000E+01  2.30000E+01  2.40000E+01  2.50000E+01  3.10000E+01  3.20000E+01",
        "  3.30000E+01  3.40000E+01  3.50000E+01  4.10000E+01  4.20000E+01  4.30000E+01",
        "  4.40000E+01  4.50000E+01  5.10000E+01  5.20000E+01  5.30000E+01  5.40000E+01",
        "  5.50000E+01"})
    ugz.emplace_back(l);
  EXPECT_EQ(b.lines("_ugz.dat"), ugz);
  std::vector<std::string> pf = head;
  for (const char* l :
       {"  4.40000E+01  2.40000E+01  2.60000E+01  2.80000E+01  3.00000E+01  8.40000E+01",
        "  4.40000E+01  4.60000E+01  4.80000E+01  5.00000E+01  1.24000E+02  6.40000E+01",
        "  6.60000E+01  6.80000E+01  7.00000E+01  1.64000E+02  8.40000E+01  8.60000E+01",
        "  8.80000E+01  9.00000E+01  2.04000E+02  1.04000E+02  1.06000E+02  1.08000E+02",
        "  1.10000E+02"})
    pf.emplace_back(l);
  EXPECT_EQ(b.lines("_pf.dat"), pf);
  std::vector<std::string> tg = head;
  for (int k = 0; k < 4; ++k)
    tg.emplace_back(
        "  5.00000E-01  5.00000E-01  5.00000E-01  5.00000E-01  5.00000E-01  5.00000E-01");
  tg.emplace_back("  5.00000E-01");
  EXPECT_EQ(b.lines("_tg.dat"), tg);
  EXPECT_FALSE(std::filesystem::exists(b.file("_ktur.dat")));
}

// Three calculated CVs along X (NX = 5, NY = 1), UGZ = ix + 10, density ix: the first and last
// lines of the mass flux take the density of the calculated CV beside them (2 and 4).
TEST(StkFinishResults, OneDimensionalProfiles) {
  FinishBox b({3, 1, 1}, [](i32 ix, i32) { return static_cast<float>(ix); });
  stkFinishResults(b.c);
  EXPECT_EQ(b.lines("_pf.dat"), (std::vector<std::string>{
                                    "    5",
                                    "   0.0000       22.000    ",
                                    "  0.25000       24.000    ",
                                    "  0.75000       39.000    ",
                                    "   1.2500       56.000    ",
                                    "   1.5000       60.000    ",
                                }));
  EXPECT_EQ(b.lines("_ugz.dat")[1], "   0.0000       11.000    ");
  EXPECT_EQ(b.lines("_ugz.dat")[5], "   1.5000       15.000    ");
}

// Along Y: the coordinates are the Y centres.
TEST(StkFinishResults, OneDimensionalAlongY) {
  FinishBox b({1, 2, 1}, [](i32, i32) { return 1.0f; });
  stkFinishResults(b.c);
  EXPECT_EQ(b.lines("_ugz.dat"), (std::vector<std::string>{
                                     "    4",
                                     "   0.0000       11.000    ",
                                     "  0.12500       21.000    ",
                                     "  0.37500       31.000    ",
                                     "  0.50000       41.000    ",
                                 }));
}

TEST(StkFinishResults, RunsThatWriteNoProfile) {
  struct Row {
    const char* name;
    void (*change)(FinishBox&);
  };
  const Row rows[] = {
      {"unsteady", [](FinishBox& b) { b.c.cas.Main.isSteady = false; }},
      {"parallel", [](FinishBox& b) { b.c.run.IsParallel = true; }},
      {"CreateDevVel false", [](FinishBox& b) { b.c.cas.SpeDat.l.values[0] = false; }},
      {"CreateDevVel missing", [](FinishBox& b) { b.c.cas.SpeDat.l.names[0] = "Other"; }},
      {"NZ > 1", [](FinishBox& b) { b.c.stk.g.NZ = 3; }},
      {"one CV", [](FinishBox& b) { b.c.stk.g.NX = b.c.stk.g.NY = 1; }},
  };
  for (const Row& r : rows) {
    FinishBox b({3, 3, 1}, [](i32, i32) { return 1.0f; });
    r.change(b);
    stkFinishResults(b.c);
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.root())) << r.name;
  }
  // Without UGZ neither velocity file; TG still comes.
  FinishBox b({3, 3, 1}, [](i32, i32) { return 1.0f; });
  b.c.cas.PhiIdx.IUGZ = 0;
  stkFinishResults(b.c);
  EXPECT_FALSE(std::filesystem::exists(b.file("_pf.dat")));
  EXPECT_FALSE(std::filesystem::exists(b.file("_ugz.dat")));
  EXPECT_TRUE(std::filesystem::exists(b.file("_tg.dat")));
}

}  // namespace
