// The largest-residual reports of the unstructured grid on a line of 6 flow cells: the kept
// cell, the per-sweep table, the history of a steady and an unsteady run with its hypre form,
// and the Max/Min table of the listing.
#include "core/equation/uskMaxRes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/acModel.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"

namespace {

using namespace hc;
using uskeq::Box;
using uskeq::line;
using Lines = std::vector<std::string>;

// The line with variables T and U, T current, its records allocated as the case model does, the
// debug file open, and the special data of the keys given.
struct Reports : Box {
  kvtest::TempDir dir;
  explicit Reports(const std::vector<std::string>& logical, bool steady = true)
      : Box(line(6), {"T", "U"}) {
    flow(1.0f, 1e-3f);
    c.cas.Main.isSteady = steady;
    c.marr.u.UskFVEInfoIter.assign(2, acFreshFVEInfoIter());
    c.marr.u.UskFVEDebug.assign(2, {});
    for (const std::string& k : logical) {
      c.cas.SpeDat.l.names.push_back(k);
      c.cas.SpeDat.l.values.push_back(true);
    }
    acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
    make(1);
  }
  void text(const std::string& name, const std::string& v) {
    c.cas.SpeDat.c.names.push_back(name);
    c.cas.SpeDat.c.values.push_back(v);
  }
  Lines debug() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.root() + "case.deb");
  }
  AcFVEInfoIter& hist(i32 i = 1) {
    return c.marr.u.UskFVEInfoIter[static_cast<std::size_t>(i - 1)];
  }
};

// The end step keeps the free cell of the largest |RP| (a fixed cell's larger RP passes), the
// first on ties, and the first free cell when every RP is 0; the record takes RP, AP and the
// value there.
TEST(UskKeepMaxResCell, LargestFreeResidualFirstOnTies) {
  struct Case {
    const char* what;
    std::vector<double> rp;
    i32 fixed, want;
  };
  const std::vector<Case> cases = {{"tie", {0.5, -2, 1, 2, 9, 0}, 5, 2},
                                   {"all zero", {0, 0, 0, 0, 0, 0}, 0, 1},
                                   {"all zero, first fixed", {0, 0, 0, 0, 0, 0}, 1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reports t({});
    for (i32 i = 1; i <= 6; ++i) {
      t.ApG(i, 1) = i == k.fixed ? 1e40 : 1.0 + i;
      t.RpG(i, 1) = k.rp[static_cast<std::size_t>(i - 1)];
      t.c.fields.usF8(i, 1) = 10.0 * i;
    }
    uskCalcCoefRes(t.c);
    EXPECT_EQ(t.c.res.ResMaxCell, k.want);
    const AcFVEDebug& d = t.c.marr.u.UskFVEDebug[0];
    EXPECT_EQ(d.ResMaxCell, k.want);
    EXPECT_EQ(d.RP, k.rp[static_cast<std::size_t>(k.want - 1)]);
    EXPECT_EQ(d.AP, t.ApG(k.want, 1));
    EXPECT_EQ(d.F, 10.0 * k.want);
  }
}

// The per-sweep table of the kept cells: steady and unsteady titles, the variable that
// PrintMAXRES.PHI names (a name that is no variable: every one), a variable without a cell
// passed over; nothing without the key.
TEST(UskPrintMaxResCells, Table) {
  const std::string head =
      " -- PHI -- CellID ---- (ifx   ify   ifz) ------- RP ---------- AP --------- F -----";
  const std::string rowT =
      "T                           3     3     1     1   2.50000E-01   4.00000E+00   3.00000E+01";
  const std::string rowU =
      "U                           6     6     1     1  -1.00000E+00   7.00000E+00  -6.00000E+01";
  const auto fill = [](Reports& t) {
    t.c.marr.u.UskFVEDebug[0] = {3, 0.25, 4.0, 30.0};
    t.c.marr.u.UskFVEDebug[1] = {6, -1.0, 7.0, -60.0};
    t.c.loop.iSweep = 12;
    t.c.loop.iTime = 4;
  };
  const std::string steady = " *********** iSWEEP=           12 *************************";
  for (const auto& [phi, rows] : {std::pair<std::string, Lines>{"", {rowT, rowU}},
                                  {"U", {rowU}},
                                  {"Nothing", {rowT, rowU}}}) {
    SCOPED_TRACE(phi);
    Reports t({"PrintMAXRES"});
    fill(t);
    if (!phi.empty()) t.text("PrintMAXRES.PHI", phi);
    uskPrintMaxResCells(t.c);
    Lines want = {"", steady, head};
    want.insert(want.end(), rows.begin(), rows.end());
    EXPECT_EQ(t.debug(), want);
  }
  {
    Reports t({"PrintMAXRES"}, false);
    fill(t);
    t.c.marr.u.UskFVEDebug[1].ResMaxCell = 0;
    uskPrintMaxResCells(t.c);
    EXPECT_EQ(t.debug(),
              (Lines{"", " ******** iTIME=          4  iSWEEP=         12 ****************", head,
                     rowT}));
  }
  Reports t({});
  fill(t);
  uskPrintMaxResCells(t.c);
  EXPECT_EQ(t.debug(), Lines{});
}

// One sweep's row of T at cell 2 through both modes, as the solve sequence makes it.
void logSweep(Reports& t, i32 s, const std::string& solver) {
  t.c.loop.iSweep = s;
  TPhiInfo& p = t.phi(1);
  p.LESSolver = solver;
  t.ApG(2, 1) = 4.0;
  t.RpG(2, 1) = -0.5;
  t.c.fields.usF8(2, 1) = 1.0 / 3.0;
  uskLogMaxRes(t.c, 1, 2);
  p.RefTot = 2.0;
  p.RefCor = 4.0;
  p.BegRes = 1.0;
  p.EndRes = 0.5;
  p.TotRes = 8.0;
  p.MaxCor = 2.0;
  p.LESIter = 7;
  p.FinalRelRes = 1e-3;
  uskLogMaxRes(t.c, 2, 0);
}

// 2500 steady sweeps record and print rows 1-2000 only; F is kept in single precision and the
// measures over their references.
TEST(UskLogMaxRes, SteadyHistoryStopsAt2000Sweeps) {
  Reports t({"INFO.PrintMAXRES"});
  for (i32 s = 1; s <= 2500; ++s) logSweep(t, s, "KIVA");
  const AcFVEInfoIter& h = t.hist();
  EXPECT_EQ(h.CellID[1999], 2);
  EXPECT_EQ(h.F[0], static_cast<double>(1.0f / 3.0f));
  EXPECT_EQ(h.BegRes[0], 0.5);
  EXPECT_EQ(h.EndRes[0], 0.25);
  EXPECT_EQ(h.TotRes[0], 4.0);
  EXPECT_EQ(h.MaxCor[0], 0.5);
  t.c.cur.Time = 0;
  uskPrintMaxRes(t.c);
  const Lines deb = t.debug();
  ASSERT_EQ(deb.size(), 2u + 2u + 1u + 2000u + 2u + 1u);
  EXPECT_EQ(deb[1], " ************** iTIME=          0  Time=    0.000     ****************");
  EXPECT_EQ(deb[3], " ======== PHI= T =======================");
  EXPECT_EQ(deb[4],
            " - iSweep -- CellID --- RP ------- AP ---- F ------- MaxCor --- TotRes --- "
            "BegRes --- EndRes --- NoLESiter ---");
  EXPECT_EQ(deb[5],
            "    1           2 -5.000E-01  4.000E+00  3.333E-01  5.000E-01  4.000E+00  "
            "5.000E-01  2.500E-01     7");
  EXPECT_EQ(deb[2004].substr(0, 17), " 2000           2");
  // U has no row.
  EXPECT_EQ(deb[2006], " ======== PHI= U =======================");
}

// Unsteady: only the time step INFO.TimeStep names (none when it is absent) records and
// prints; a variable solved by hypre takes EndRes and MaxCor from the residual recomputed after
// its solve and shows TotRes under BegRes; INFO.PrintMAXRES.PHI selects the variable.
TEST(UskLogMaxRes, UnsteadyStepAndHypre) {
  {
    Reports t({"INFO.PrintMAXRES"}, false);
    t.c.loop.iTime = 1;
    logSweep(t, 1, "KIVA");
    uskPrintMaxRes(t.c);
    EXPECT_EQ(t.hist().CellID[0], 0);
    EXPECT_EQ(t.debug(), Lines{});
  }
  Reports t({"INFO.PrintMAXRES"}, false);
  t.c.cas.SpeDat.i.names.push_back("INFO.TimeStep");
  t.c.cas.SpeDat.i.values.push_back(3);
  t.text("INFO.PrintMAXRES.PHI", "T");
  t.c.loop.iTime = 3;
  // The system after its solve: RP - AP·FCOR plus the couplings of the neighbours' FCOR.
  for (i32 k = 1; k <= 6; ++k) t.FCOR(k, 1) = 0.0;
  t.FCOR(2, 1) = 0.25;
  t.FCOR(3, 1) = -1.0;
  const UskSystem s = t.sys();
  for (i32 f = 1; f <= t.grid().IFXYZ_P; ++f) {
    s.Apos(f) = 1.0;
    s.Aneg(f) = 2.0;
  }
  logSweep(t, 1, "HYPRE");
  double end = 0, maxCor = 0;
  uskCalcResidualAfterSolve(t.c, end, maxCor);
  EXPECT_EQ(maxCor, 1.0);
  std::vector<double> r(7, 0.0);
  for (i32 k = 1; k <= 6; ++k) r[static_cast<std::size_t>(k)] = s.Rp(k) - s.Ap(k) * t.FCOR(k, 1);
  for (i32 f = 1; f <= t.grid().IFXYZ_P; ++f) {
    const i32 P = t.grid().posCell(f), N = t.grid().negCell(f);
    r[static_cast<std::size_t>(P)] += t.FCOR(N, 1);
    r[static_cast<std::size_t>(N)] += 2.0 * t.FCOR(P, 1);
  }
  double want = 0;
  for (i32 k = 1; k <= 6; ++k) want += std::abs(r[static_cast<std::size_t>(k)]);
  EXPECT_DOUBLE_EQ(end, want);
  EXPECT_EQ(t.RpG(2, 1), -0.5);  // the system stays
  EXPECT_DOUBLE_EQ(t.hist().EndRes[0], want / 2.0);
  EXPECT_DOUBLE_EQ(t.hist().MaxCor[0], 0.25);
  t.c.cur.Time = 1.5;
  uskPrintMaxRes(t.c);
  const Lines deb = t.debug();
  ASSERT_EQ(deb.size(), 6u);
  EXPECT_EQ(deb[1], " ************** iTIME=          3  Time=    1.500     ****************");
  EXPECT_EQ(deb[4],
            " - iSweep -- CellID --- RP ------- AP ---- F ------- MaxCor --- FinalRelRes "
            "--- BegRes --- EndRes --- NoLESiter ---");
  EXPECT_EQ(deb[5].substr(0, 61), "    1           2 -5.000E-01  4.000E+00  3.333E-01  2.500E-01");
  EXPECT_EQ(deb[5].substr(61, 22), "  1.000E-03  4.000E+00");
}

// The Max/Min table at a save: NaN never wins, the first cell wins ties, user variables in single
// precision; with no cells -1e30 and 1e30 with cell 0.
TEST(UskPrintMinMaxPhi, Table) {
  Reports t({});
  kvtest::TempDir d;
  acOpenUnitChecked(t.c, kLuListing, d.root() + "case.lst");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> T = {nan, 2, -1, 2, -1, 0.5};
  for (i32 k = 1; k <= 6; ++k) {
    t.c.fields.usF8(k, 1) = T[static_cast<std::size_t>(k - 1)];
    t.c.fields.usF8(k, 2) = 1.0 / 3.0;
  }
  t.c.cas.Main.NoUSER = 1;
  t.c.cas.UserInfo.e.assign(1, {});
  t.c.cas.UserInfo(1).Name = "Q";
  t.cell(t.c.fields.usF4, "usF4", 1);
  for (i32 k = 1; k <= 6; ++k) t.c.fields.usF4(k, 1) = static_cast<float>(k) / 7.0f;
  uskPrintMinMaxPhi(t.c);
  t.c.ugrid.grid.NoCells = 0;
  uskPrintMinMaxPhi(t.c);
  acCloseAllUnits(t.c.units);
  const Lines phiHead = {"", "-------------- Max/Min PHI variables --------------",
                         "  Name         MaxVALUE     MaxID    MinVALUE     MinID"};
  const Lines userHead = {"", "-------------- Max/Min USER variables --------------",
                          "  Name        MaxVALUE     MaxID    MinVALUE     MinID"};
  const std::string none = "   -1.0000E+30         0   1.0000E+30         0";
  Lines want = phiHead;
  want.push_back("T                     2.000             2   -1.000             3");
  want.push_back("U                    0.3333             1   0.3333             1");
  want.insert(want.end(), userHead.begin(), userHead.end());
  want.push_back("Q                    0.8571             6   0.1429             1");
  want.insert(want.end(), phiHead.begin(), phiHead.end());
  want.push_back("T                " + none);
  want.push_back("U                " + none);
  want.insert(want.end(), userHead.begin(), userHead.end());
  want.push_back("Q                " + none);
  EXPECT_EQ(hctest::readlines(d.root() + "case.lst"), want);
}

}  // namespace
