// The Z-plane block correction, serially: the plane solver against a dense solve, its pivot
// rule, the switches of the special data with their listing and their stop, and the debug table
// (test catalogue: text N reads "C<N>").
#include "core/case/uskBlockCor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/equation/acSolvers.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/blockcorr.h"
#include "core/testing/hctest.h"
#include "core/testing/uskpoisson.h"
#include "les/tests/stkPoisson.h"

namespace {

using hc::i32;
using Lines = std::vector<std::string>;
using Parts = std::vector<std::string>;

// n planes of random coefficients, diagonally dominant, in a state whose arrays are 1..n.
hc::UskBlockCorState planes(i32 n, std::uint64_t seed) {
  hc::UskBlockCorState s;
  hc::StkATDMA& p = s.planes;
  for (cf::Array1<double>* a : {&p.cap, &p.capos, &p.caneg, &p.crp, &p.cfcor, &p.calfa, &p.cbeta,
                                &p.cgamma, &p.cpp, &p.cqq})
    *a = cf::Array1<double>(n);
  for (i32 i = 1; i <= n; ++i) {
    const std::uint64_t k = seed * 1000 + static_cast<std::uint64_t>(i) * 7;
    p.capos(i) = 0.2 + lestest::hash01(k);
    p.caneg(i) = 0.2 + lestest::hash01(k + 1);
    p.cap(i) = p.capos(i) + p.caneg(i) + 0.1 + lestest::hash01(k + 2);
    p.crp(i) = 2 * lestest::hash01(k + 3) - 1;
  }
  return s;
}

double relDiff(const hc::UskBlockCorState& s, i32 first, const std::vector<double>& want) {
  double diff = 0, big = 0;
  for (std::size_t r = 0; r < want.size(); ++r) {
    big = std::max(big, std::abs(want[r]));
    const double d = std::abs(s.planes.cfcor(first + static_cast<i32>(r)) - want[r]);
    if (!(d <= diff)) diff = d;
  }
  return diff / big;
}

// Open systems of 1, 2 and 5 planes and cyclic ones of 1, 2, 3 and 7 (two planes: the cyclic
// back substitution starts at the first plane; one plane couples only to itself), also as a
// stretch of a longer system.
TEST(UskBlockCorrTDMA, EqualsADenseSolve) {
  struct Case {
    i32 n;
    bool cyclic;
  };
  for (const Case k : {Case{1, false}, Case{2, false}, Case{5, false}, Case{1, true}, Case{2, true},
                       Case{3, true}, Case{7, true}}) {
    for (const i32 first : {1, 3}) {
      SCOPED_TRACE(std::to_string(k.n) + (k.cyclic ? " cyclic" : " open") + " from " +
                   std::to_string(first));
      hc::UskBlockCorState s = planes(first + k.n + 1, static_cast<std::uint64_t>(k.n));
      const i32 last = first + k.n - 1;
      hc::uskBlockCorrTDMA(s, first, last, k.cyclic);
      EXPECT_LT(relDiff(s, first, blockcorrtest::dense(s, first, last, k.cyclic)), 1e-12);
      // The planes outside the stretch keep their correction.
      EXPECT_EQ(s.planes.cfcor(last + 1), 0.0);
      if (first > 1) {
        EXPECT_EQ(s.planes.cfcor(first - 1), 0.0);
      }
    }
  }
  // An empty stretch (the open part after an inlet generator that covers every plane) solves
  // nothing and reads no plane beyond the arrays.
  hc::UskBlockCorState s = planes(3, 9);
  hc::uskBlockCorrTDMA(s, 4, 3, false);
  for (i32 i = 1; i <= 3; ++i) EXPECT_EQ(s.planes.cfcor(i), 0.0);
}

// A pivot of at most 1e-20 in magnitude gives its plane no correction instead of a division:
// plane 2 has cap(2) = calfa(1)·caneg(2) exactly.
TEST(UskBlockCorrTDMA, SingularPlaneGetsZero) {
  for (const bool cyclic : {false, true}) {
    hc::UskBlockCorState s = planes(3, 4);
    s.planes.cap(1) = 2.0;
    s.planes.capos(1) = 1.0;
    s.planes.caneg(2) = 2.0;
    s.planes.cap(2) = 1.0;  // 2 - (1/2)·2 = 0
    s.planes.cfcor(2) = 5.0;
    hc::uskBlockCorrTDMA(s, 1, 3, cyclic);
    EXPECT_EQ(s.planes.calfa(2), 0.0) << cyclic;
    EXPECT_EQ(s.planes.cbeta(2), 0.0) << cyclic;
    if (!cyclic) {
      EXPECT_EQ(s.planes.cfcor(2), 0.0);
    }
    for (i32 i = 1; i <= 3; ++i)
      EXPECT_TRUE(std::isfinite(s.planes.cfcor(i))) << cyclic << " " << i;
  }
}

// A serial context holding a column of 3 cells stacked in Z (one cell per plane, not refined
// along Z) and the variables PF and TG, with the system
//   3 x1 - x2 = 1,  -x1 + 4 x2 - x3 = 2,  -x2 + 3 x3 = 3   (x = 2/3, 1, 4/3).
hc::MgUnstructSpec columnSpec() {
  hc::MgUnstructSpec sp;
  sp.coarse = {1, 1, 3};
  sp.refine = false;
  return sp;
}

struct Column {
  uskpoisson::System S;
  hc::HcContext& c;
  std::vector<double>& x;

  explicit Column(bool layered = true) : S(nullptr, columnSpec()), c(S.c), x(S.x) {
    std::ranges::copy(std::array{3.0, 4.0, 3.0}, S.Ap.begin());
    std::ranges::copy(std::array{1.0, 2.0, 3.0}, S.Rp.begin());
    std::ranges::fill(S.apos, 1.0);
    std::ranges::fill(S.aneg, 1.0);
    c.ugrid.grid.IsNoRefZ = layered;
    c.cas.PhiINFO.e.resize(2);
    c.cas.PhiINFO(1).Name = "PF";
    c.cas.PhiINFO(2).Name = "TG";
  }
  void switches(std::vector<std::string> names, std::vector<bool> values) {
    c.cas.SpeDat.l.names = std::move(names);
    c.cas.SpeDat.l.values = std::move(values);
  }
  // The linear solve's start for variable iphi: the zeroing, then the correction.
  void zero(i32 iphi) {
    c.solve.iCurPHI = iphi;
    c.solve.CurPHI = &c.cas.PhiINFO(iphi);
    x.assign(3, 7.0);
    hc::acZeroCorrection(c);
  }
};

// The switches through the solvers' set-up and their listing item: the last datum of a name
// wins, a true one appends the name (as the datum writes it) each time, a name is found
// without regard to case and cut to 16 characters; without a true one there is no item and the
// correction stays zero.
TEST(UskBlockCorr, SwitchesOfTheSpecialData) {
  struct Case {
    std::vector<std::string> names;
    std::vector<bool> values;
    bool pf, tg;
    Lines listing;
  };
  const std::string item = "  1.Block Corr Model........................= ";
  const Case cases[] = {
      {{"IsBlockCorr.PF"}, {true}, true, false, {item + "PF"}},
      {{"IsBlockCorr.PF", "IsBlockCorr.PF"}, {true, false}, false, false, {item + "PF"}},
      {{"IsBlockCorr.PF", "IsBlockCorr.PF"}, {true, true}, true, false, {item + "PF, PF"}},
      {{"ISBLOCKCORR.tg", "IsBlockCorr.PF"}, {true, true}, true, true, {item + "tg, PF"}},
      {{"IsBlockCorr.PF", "IsBlockCorrTG"}, {false, true}, false, false, {}},
      {{"isblockcorr.TG                  X"}, {true}, false, true, {item + "TG"}},
      {{}, {}, false, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.names.empty() ? "none" : k.names[0] + " ...");
    Column t;
    t.switches(k.names, k.values);
    hc::acSetupSolvers(t.c, 1);
    hctest::OpenCase lst("[MAIN]\n");
    lst.c.blockCorr = t.c.blockCorr;
    const auto listing = [](hc::HcContext& c) {
      c.print.ItemLabelWidth = 40;  // as the header of the solver section sets it
      hc::uskBlockCorr(c, 3);
    };
    EXPECT_EQ(hctest::listingOf(lst, listing), k.listing);
    t.zero(1);
    EXPECT_NEAR(t.x[1], k.pf ? 1.0 : 0.0, 1e-15);
    if (!k.pf) {
      EXPECT_EQ(t.x, std::vector<double>(3, 0.0));
    }
    t.zero(2);
    EXPECT_NEAR(t.x[1], k.tg ? 1.0 : 0.0, 1e-15);
    hc::acSetupSolvers(t.c, 2);
    EXPECT_FALSE(t.c.blockCorr.planes.cap.allocated());
  }
}

// Every cell starts from its plane's solution; a grid refined along Z ignores the switches,
// even one that names no variable.
TEST(UskBlockCorr, ColumnSolvedPerPlaneOnlyWhenLayered) {
  Column t;
  t.switches({"IsBlockCorr.PF"}, {true});
  hc::acSetupSolvers(t.c, 1);
  t.zero(1);
  const std::vector<double> want{2.0 / 3, 1.0, 4.0 / 3};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(t.x[i], want[i], 1e-15) << i;

  Column r(false);
  r.switches({"IsBlockCorr.PF", "IsBlockCorr.NOSUCH"}, {true, true});
  EXPECT_EQ(hctest::run([&] { hc::acSetupSolvers(r.c, 1); }).code, INT_MIN);
  EXPECT_FALSE(r.c.blockCorr.IsAnyBlockCorr);
  r.zero(1);
  EXPECT_EQ(r.x, std::vector<double>(3, 0.0));
}

// The switch table has one entry per variable: a case of 300 variables corrects its last.
TEST(UskBlockCorr, SwitchOfTheThreeHundredthVariable) {
  Column t;
  t.c.cas.PhiINFO.e.resize(300);
  t.c.cas.PhiINFO(300).Name = "V300";
  t.switches({"IsBlockCorr.V300"}, {true});
  hc::acSetupSolvers(t.c, 1);
  EXPECT_EQ(t.c.blockCorr.IsBlockCorr.size(), 300u);
  t.zero(300);
  EXPECT_NEAR(t.x[2], 4.0 / 3, 1e-15);
  t.zero(1);
  EXPECT_EQ(t.x, std::vector<double>(3, 0.0));
}

// A name of no variable stops the set-up with "IsBlockCorr operator", text 529 and the name
// (status 777, 9 as an exit status); the scan stops there.
TEST(UskBlockCorr, NameOfNoVariableStops) {
  Column t;
  t.switches({"IsBlockCorr.PF", "IsBlockCorr.VV", "IsBlockCorr.ZZ"}, {true, true, true});
  const hctest::Ended e = hctest::run([&] { hc::acSetupSolvers(t.c, 1); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_EQ((Parts{t.c.err.ErrorText[1], t.c.err.ErrorText[2], t.c.err.ErrorText[3]}),
            (Parts{"IsBlockCorr operator", "C529", "VV"}));
}

// "BlockCorr.ISWEEP" (and "BlockCorr.ITIME" in an unsteady run) at the current sweep (step)
// writes the plane system of the column as <case>_blockcorr_<name>.dat, hand-checked; another
// sweep or step, or a variable name that would leave the case's folder, writes nothing.
TEST(UskBlockCorrDump, PlaneTableOfTheSweep) {
  kvtest::TempDir dir;
  const Lines golden = {
      "iZ   AP  AH  AL  RP  FCOR",
      "    1   3.0000       1.0000       0.0000       1.0000      0.66667    ",
      "    2   4.0000       1.0000       1.0000       2.0000       1.0000    ",
      "    3   3.0000       0.0000       1.0000       3.0000       1.3333    ",
  };
  struct Case {
    bool steady;
    i32 sweep, step;
    std::string name;
    bool written;
  };
  const Case cases[] = {{true, 4, 0, "PF", true},
                        {true, 3, 0, "PF", false},
                        {false, 4, 2, "PF", true},
                        {false, 4, 1, "PF", false},
                        {true, 4, 0, "../PF", false},
                        {true, 4, 0, "P/F", false},
                        {true, 4, 0, std::string("P\\F"), false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " sweep " + std::to_string(k.sweep));
    Column t;
    t.c.main.CaseBase = dir.root() + "case";
    t.c.cas.Main.isSteady = k.steady;
    t.c.cas.PhiINFO(1).Name = k.name;
    t.switches({"IsBlockCorr." + k.name}, {true});
    hc::acSetupSolvers(t.c, 1);
    t.c.cas.SpeDat.i.names = {"BlockCorr.ISWEEP", "BlockCorr.ITIME"};
    t.c.cas.SpeDat.i.values = {4, 2};
    t.c.loop.iSweep = k.sweep;
    t.c.loop.iTime = k.step;
    const std::filesystem::path file = dir.root() + "case_blockcorr_" + k.name + ".dat";
    std::filesystem::remove(file);
    t.zero(1);
    EXPECT_EQ(std::filesystem::exists(file), k.written);
    if (k.written) {
      EXPECT_EQ(hctest::readlines(file), golden);
    }
    EXPECT_NEAR(t.x[2], 4.0 / 3, 1e-15);
  }
}

}  // namespace
