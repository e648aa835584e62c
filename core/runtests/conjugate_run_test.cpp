// A composite wall compiled by casebuild and run by hydrocore: gas at rest (conductivity 1)
// beside a solid slab (conductivity 4) along X, the outer ends held at fixed temperatures, the
// faces between them an interface patch the compiler creates. The steady temperature is
// piecewise linear: one heat flux through the resistances in series, the interface at the
// temperature they give. Both ways of joining the gas and the structure reach it, the
// interface exchange between the two solves (IsCoupledSolveTGS false) and the one coupled
// system, serially and on 2 processes split inside the gas or on the interface itself, the
// gas on either process; each split run gives the serial results.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/runtests/wallcase.h"

namespace {

using namespace runtest;

// The temperature of each inner CV (2..kCells + 1, x at its centre) in the results file: TG in
// the gas, TS in the solid (the last two variables).
std::vector<double> wallProfile(const Sandbox& s, const Wall& w) {
  const Krs k = readKrs(s.work() / "wall0.krs");
  std::vector<double> t;
  const std::size_t n = w.flowCase ? 4 : 2;
  if (k.vars.size() != n) {
    ADD_FAILURE() << "variables " << k.vars.size();
    return t;
  }
  for (int i = 2; i <= kCells + 1; ++i) {
    const double x = (i - 1.5) / kCells;
    t.push_back(k.vars[n - (w.gas(x) ? 2 : 1)].at(static_cast<std::size_t>(i - 1)));
  }
  return t;
}

// Runs the wall serially and on 2 processes (20 CVs split 10 | 10 at x = 0.5): the profile,
// the fluxes on both sides and across the interface and the interface temperature they give,
// and the split run's values against the serial run's.
void checkWall(const Wall& w) {
  SCOPED_TRACE(w.name());
  const double h = 1.0 / kCells;
  Sandbox s("conjugate");
  s.file("wall.k", wallCase(w));
  ASSERT_EQ(s.run(kCasebuild, {"wall.k", "-nologo", "-nogenf90"}).status, 2);
  std::vector<double> serial;
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    fs::remove(s.work() / "wall0.krs");
    const Ran r =
        s.run(kHydrocore, ranks > 0 ? Lines{"wall.kid", "-p:"} : Lines{"wall.kid"}, ranks);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(ranToEnd(r.out));
    const std::vector<double> t = wallProfile(s, w);
    ASSERT_EQ(t.size(), static_cast<std::size_t>(kCells));
    for (int n = 0; n < kCells; ++n) {
      const double want = wallExact(w, (n + 0.5) * h);
      EXPECT_NEAR(t[n], want, 1e-5 * want) << "CV " << n + 2;
    }
    // The flux on each side from two CVs of one material, and across the interface from the
    // CVs beside it through the two half-CV resistances; the interface temperature those give.
    const int c = static_cast<int>(std::lround(w.interface / h)) - 1;  // last CV before it
    const double q = wallFlux(w);
    const double qLow = w.cond(0) * (t[c - 1] - t[c]) / h;
    const double qHigh = w.cond(1) * (t[c + 1] - t[c + 2]) / h;
    const double qAcross = (t[c] - t[c + 1]) / (0.5 * h / w.cond(0) + 0.5 * h / w.cond(1));
    for (const double f : {qLow, qHigh, qAcross}) EXPECT_NEAR(f, q, 1e-5 * q);
    const double ti = t[c] - qAcross * 0.5 * h / w.cond(0);
    EXPECT_NEAR(ti, wallExact(w, w.interface), 1e-5 * ti);
    if (ranks == 0) {
      serial = t;
    } else {
      for (int n = 0; n < kCells; ++n)
        EXPECT_NEAR(t[n], serial[n], 1e-6 * serial[n]) << "CV " << n + 2;
    }
  }
}

// The interface at 0.5 puts the split on it, with the gas on the first or the second process;
// at 0.7 (gas left) or 0.3 (gas right) the split lies inside the gas.
TEST(ConjugateCase, CompositeWallByTheInterfaceExchange) {
  for (const Wall& w : {Wall{0.5, true, false}, Wall{0.5, false, false}, Wall{0.7, true, false},
                        Wall{0.3, false, false}})
    checkWall(w);
}

// The default of a case with gas and structure: the temperatures solved as one system, which
// the balance-equation sweep and the SIMPLE sweep both reach.
TEST(ConjugateCase, CompositeWallAsOneSystem) {
  for (const Wall& w : {Wall{0.5, true, true}, Wall{0.5, false, true}, Wall{0.7, true, true},
                        Wall{0.3, false, true}, Wall{0.5, false, true, true}})
    checkWall(w);
}

// IsPrintMinMaxTS on the steady wall (gas up to 0.5, the solid beyond) with two volume patches
// beside the slab's own: the listing's table holds the slab (its first and last CVs' centres
// 0.975 and 0.525) and the patch over x 0.6 .. 0.9 (0.875 and 0.625) with the exact TS there
// (T0 0), not the patch in the gas, the same rows on 1 and on 2 processes.
TEST(ConjugateCase, MinMaxTSOfTheVolumePatches) {
  const Wall w{0.5, true, false};
  std::string k = wallCase(w);
  const auto insert = [&](const std::string& after, const std::string& text) {
    const std::size_t at = k.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    k.insert(at + after.size(), text);
  };
  insert("[Special Data]\n", "L(\"IsPrintMinMaxTS\") = T\n");
  insert("[Patches]\n",
         "Probe = PATCH(Probe, 5, 0.6, 0, 0, 0.3, 0.1, 0.1)\n"
         "GasProbe = PATCH(GasProbe, 5, 0.1, 0, 0, 0.2, 0.1, 0.1)\n");
  Sandbox s("conjugate_minmaxts");
  s.file("wall.k", k);
  ASSERT_EQ(s.run(kCasebuild, {"wall.k", "-nologo", "-nogenf90"}).status, 2);
  std::vector<Lines> tables;
  for (const int ranks : {0, 2}) {
    const Ran r =
        s.run(kHydrocore, ranks > 0 ? Lines{"wall.kid", "-p:"} : Lines{"wall.kid"}, ranks);
    ASSERT_EQ(r.status, 0) << ranks;
    const Lines lst = readlines(s.work() / "wall.lst");
    const auto at = std::find(lst.begin(), lst.end(),
                              "=========== Min/Max TS in STRUCT patches ====================");
    ASSERT_LT(at + 3, lst.end()) << ranks;
    // The rows: the patch number in (i4), then a blank.
    static const std::regex row(R"( *[0-9]+ .*)");
    Lines rows;
    for (auto l = at + 3; l != lst.end() && l->size() > 4 && std::regex_match(l->substr(0, 5), row);
         ++l)
      rows.push_back(*l);
    tables.push_back(rows);
  }
  ASSERT_EQ(tables[0].size(), 2u);
  const std::pair<const char*, std::array<double, 2>> want[] = {
      {" Slab            ", {0.975, 0.525}}, {" Probe           ", {0.875, 0.625}}};
  for (std::size_t n = 0; n < 2; ++n) {
    EXPECT_EQ(tables[0][n].substr(4, 17), want[n].first);
    std::istringstream in(tables[0][n].substr(21));
    double lo = 0, hi = 0;
    in >> lo >> hi;
    EXPECT_NEAR(lo, wallExact(w, want[n].second[0]), 1e-3) << n;
    EXPECT_NEAR(hi, wallExact(w, want[n].second[1]), 1e-3) << n;
  }
  EXPECT_EQ(tables[1], tables[0]);
}

}  // namespace
