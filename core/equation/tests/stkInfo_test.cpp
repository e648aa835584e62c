// The debug reports of the structured solver on small minigrid blocks: the CV trace with its
// gates and history file, the maximum-residual table, the coefficient listing, the linear-solver
// report and the mass imbalance of the face fluxes.
#include "core/equation/stkInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "core/testing/stkasmbox.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

std::size_t countOf(const Lines& lines, const std::string& start) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

// A special datum appended to its kind's table.
template <class T>
void special(cf::SpeItems<T>& items, const std::string& name, const std::type_identity_t<T>& v) {
  items.names.push_back(name);
  items.values.push_back(v);
}

// PF, UGX, UGY on a block of calc CVs of 1 x 0.5 x 1 with the debug file open in a folder of its
// own (the case named "case" there): values 10·ix + iy + 100·(variable − 1), coefficients of the
// flow set AP 4, RP 0.25, AW 1, AE 1.5, AS 0.5, AN 0.75, AL 0.125, AH 0.375 and FCOR
// 0.01·ix + 0.001·iy.
struct Box : asmtest::AsmBox {
  kvtest::TempDir dir;
  explicit Box(const std::array<i32, 3>& calc) : AsmBox(spec(calc), {"PF", "UGX", "UGY"}) {
    c.cas.PhiIdx.IPF = 1;
    c.cas.PhiIdx.IUGX = 2;
    c.cas.PhiIdx.IUGY = 3;
    c.main.CaseBase = dir.root() + "case";
    c.marr.s.StkFVEDebug.assign(3, {});
    arm(1);
    const StkLES& L = c.les;
    for (i32 iz = L.IDF[2]; iz <= L.IDL[2]; ++iz)
      for (i32 iy = L.IDF[1]; iy <= L.IDL[1]; ++iy)
        for (i32 ix = L.IDF[0]; ix <= L.IDL[0]; ++ix) {
          for (i32 i = 1; i <= 3; ++i) phi(i, ix, iy, iz) = 10 * ix + iy + 100 * (i - 1);
          L.Ap(ix, iy, iz) = 4;
          L.Rp(ix, iy, iz) = 0.25;
          L.Aw(ix, iy, iz) = 1;
          L.Ae(ix, iy, iz) = 1.5;
          L.As(ix, iy, iz) = 0.5;
          L.An(ix, iy, iz) = 0.75;
          // A direction of one CV has no neighbour coefficients.
          if (L.Al.data != nullptr) L.Al(ix, iy, iz) = 0.125;
          if (L.Ah.data != nullptr) L.Ah(ix, iy, iz) = 0.375;
          c.les.FCOR(ix, iy, iz) = 0.01 * ix + 0.001 * iy;
        }
    c.stkWork.dir[0].ApUG = cf::Array3<double>(c.les.IDF, c.les.IDL, 2.5);
    acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
  }
  static MgStructSpec spec(const std::array<i32, 3>& calc) {
    MgStructSpec s;
    s.calc = calc;
    s.width = {1.0f, 0.5f, 1.0f};
    return s;
  }
  void integer(const std::string& name, i32 v) { special(c.cas.SpeDat.i, name, v); }
  void logical(const std::string& name, bool v) { special(c.cas.SpeDat.l, name, v); }
  void text(const std::string& name, const std::string& v) { special(c.cas.SpeDat.c, name, v); }
  // Stage 1, then stages 2, 3, 4 of variable iphi and 8 in sweep `sweep`.
  void trace(i32 iphi, i32 sweep) {
    stkInfoPrintCell(c, 1);
    c.loop.iSweep = sweep;
    current(iphi);
    for (const int s : {2, 3, 4, 8}) stkInfoPrintCell(c, s);
  }
  Lines debug() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.root() + "case.deb");
  }
  Lines file(const std::string& name) { return hctest::readlines(dir.root() + name); }
};

// CV (3, 2) of a 3 x 2 block, traced for UGX in sweep 5 of a steady run: the golden blocks of
// stages 1 to 4 (hand-checked: materials 1, 0, 0, volume 1 · 0.5 · 1, centre (1.5, 0.25, 0.5);
// UGX 132 with 122 and 142 along X, 131 and 133 along Y; RP, AP, AW/AE, AS/AN of the set, no
// Z lines on the grid of one CV along Z, ApUGX 2.5; 7 iterations, FCOR 0.032, F_NEW 132.032,
// the neighbours' corrections 0.022/0.042 and 0.031/0.033; PF 32, UX 132 and UY 232 after the
// pressure correction) and the history file with its header and the line of the sweep.
TEST(StkInfoPrintCell, StagesOneToFourOfACV) {
  Box b({3, 2, 1});
  b.integer("INFO.IX", 3);
  b.integer("INFO.IY", 2);
  b.c.cas.Main.isSteady = true;
  b.var(2).LESIter = 7;
  b.trace(2, 5);
  EXPECT_EQ(b.debug(), hctest::readlines(std::string(KV_TESTDATA) + "/hydro/stkinfo_cv.golden"));
  EXPECT_EQ(b.file("case_cell_3-2-1.dat"),
            (Lines{" Iter PF UGX UGY", "5 32.000000 132.00000 232.00000"}));
}

// The gates: a CV outside the calculated ones or a required index absent traces nothing;
// INFO.IZ is not read along a direction of one CV; an unsteady run without INFO.TimeStep writes
// the first stage and the history header alone; INFO.PHI naming another variable leaves out
// stages 2-4 but not the history line; the debug file closed writes nothing.
TEST(StkInfoPrintCell, Gates) {
  const auto run = [](const std::function<void(Box&)>& setup) {
    Box b({3, 2, 1});
    b.c.cas.Main.isSteady = true;
    setup(b);
    b.trace(2, 1);
    const Lines deb = b.debug();  // closes the history file too
    return std::make_pair(deb, b.file("case_cell_3-2-1.dat"));
  };
  const std::string geometry = " *********** Геометрия, (ix,iy,iz) =    3    2    1";
  {
    const auto [deb, hist] = run([](Box& b) {
      b.integer("INFO.IX", 5);  // a boundary CV
      b.integer("INFO.IY", 2);
    });
    EXPECT_EQ(deb.size(), 0u);
    EXPECT_TRUE(hist.empty());
  }
  {
    const auto [deb, hist] = run([](Box& b) { b.integer("INFO.IX", 3); });
    EXPECT_EQ(deb.size(), 0u);
  }
  {
    const auto [deb, hist] = run([](Box& b) {
      b.integer("INFO.IX", 3);
      b.integer("INFO.IY", 2);
      b.integer("INFO.IZ", 7);
    });
    EXPECT_EQ(countOf(deb, geometry), 1u);
    EXPECT_EQ(countOf(deb, " *********** BEFORE LES: iSWEEP= "), 1u);
  }
  {
    const auto [deb, hist] = run([](Box& b) {
      b.integer("INFO.IX", 3);
      b.integer("INFO.IY", 2);
      b.c.cas.Main.isSteady = false;
      b.c.loop.iTime = 1;
    });
    EXPECT_EQ(countOf(deb, geometry), 1u);
    EXPECT_EQ(countOf(deb, " ***********"), 1u);
    EXPECT_EQ(hist, Lines{" Iter PF UGX UGY"});
  }
  {
    const auto [deb, hist] = run([](Box& b) {
      b.integer("INFO.IX", 3);
      b.integer("INFO.IY", 2);
      b.integer("INFO.TimeStep", 2);
      b.c.cas.Main.isSteady = false;
      b.c.loop.iTime = 2;
      b.text("INFO.PHI", "UGY");
    });
    EXPECT_EQ(countOf(deb, " ***********"), 1u);
    EXPECT_EQ(hist.size(), 2u);
  }
  Box b({3, 2, 1});
  b.integer("INFO.IX", 3);
  b.integer("INFO.IY", 2);
  acCloseUnit(b.c.units, kLuDebug);
  b.trace(2, 1);
  EXPECT_FALSE(std::filesystem::exists(b.dir.root() + "case_cell_3-2-1.dat"));
}

// The history line stops at 256 characters, however many variables there are.
TEST(StkInfoPrintCell, HistoryLineOf256Characters) {
  MgStructSpec sp = Box::spec({3, 2, 1});
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back("VARIABLE_" + std::to_string(i));
  asmtest::AsmBox b(sp, names);
  kvtest::TempDir dir;
  b.c.main.CaseBase = dir.root() + "case";
  b.c.cas.SpeDat.i.names = {"INFO.IX", "INFO.IY"};
  b.c.cas.SpeDat.i.values = {3, 2};
  acOpenUnitChecked(b.c, kLuDebug, dir.root() + "case.deb");
  for (i32 i = 1; i <= 30; ++i) b.phi(i, 3, 2) = -1.0 / 3.0;
  stkInfoPrintCell(b.c, 1);
  b.c.loop.iSweep = 12;
  stkInfoPrintCell(b.c, 8);
  acCloseAllUnits(b.c.units);
  const Lines h = hctest::readlines(dir.root() + "case_cell_3-2-1.dat");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_LE(h[0].size(), 256u);
  EXPECT_EQ(h[1].size(), 256u);
  EXPECT_EQ(h[1].substr(0, 19), "12 -0.33333333 -0.3");
}

// The kept CV of each variable in the table of the sweep, under the steady and the unsteady
// header; a variable whose largest residual is nowhere shows CV 0 and zeros; PrintMAXRES.PHI
// naming a variable restricts the table to it, naming none prints every variable.
TEST(StkPrintMaxRes, TableOfTheKeptCVs) {
  const std::string column =
      " -- PHI ------IX --- IY ---- IZ ------- RP ---------- AP --------- F -----";
  const std::string pf =
      "PF                  3    2    1   2.50000E-01   4.00000E+00   3.20000E+01";
  const std::string ugx =
      "UGX                 0    2    1   0.00000E+00   0.00000E+00   0.00000E+00";
  const std::string ugy =
      "UGY                 2    3    1   2.50000E-01   4.00000E+00   2.23000E+02";
  const auto run = [&](const std::function<void(Box&)>& setup) {
    Box b({3, 2, 1});
    b.c.cas.Main.isSteady = true;
    b.logical("PrintMAXRES", true);
    b.current(1);
    stkKeepMaxResCell(b.c, 3, 2, 1);
    b.current(2);
    stkKeepMaxResCell(b.c, 3, 2, 1);
    stkKeepMaxResCell(b.c, 0, 2, 1);
    b.current(3);
    stkKeepMaxResCell(b.c, 2, 3, 1);
    b.c.loop.iSweep = 4;
    setup(b);
    stkPrintMaxRes(b.c);
    return b.debug();
  };
  EXPECT_EQ(run([](Box&) {}),
            (Lines{"", " *********** iSWEEP=            4 *************************", column, pf,
                   ugx, ugy}));
  EXPECT_EQ(
      run([](Box& b) { b.text("PrintMAXRES.PHI", "UGY"); }),
      (Lines{"", " *********** iSWEEP=            4 *************************", column, ugy}));
  EXPECT_EQ(run([](Box& b) { b.text("PrintMAXRES.PHI", "NOSUCH"); }).size(), 6u);
  EXPECT_EQ(run([](Box& b) {
              b.c.cas.Main.isSteady = false;
              b.c.loop.iTime = 2;
              b.integer("INFO.TimeStep", 2);
            }),
            (Lines{"", " ******** iTIME=          2  iSWEEP=          4 ****************", column,
                   pf, ugx, ugy}));
  EXPECT_EQ(run([](Box& b) {
              b.c.cas.Main.isSteady = false;
              b.c.loop.iTime = 2;
            }),
            Lines{});
}

// The record keeps the neighbour coefficients of the directions of more than one CV only.
TEST(StkKeepMaxResCell, CoefficientsOfTheDirections) {
  for (const i32 nz : {1, 2}) {
    Box b({3, 2, nz});
    b.current(2);
    stkKeepMaxResCell(b.c, 3, 2, nz == 1 ? 1 : 2);
    const StkFVEDebugRec& r = b.c.marr.s.StkFVEDebug[1];
    EXPECT_EQ(std::vector<double>({r.AE, r.AW, r.AS, r.AN}),
              std::vector<double>({1.5, 1.0, 0.5, 0.75}))
        << nz;
    EXPECT_EQ(std::vector<double>({r.AL, r.AH}),
              nz == 1 ? std::vector<double>({0.0, 0.0}) : std::vector<double>({0.125, 0.375}))
        << nz;
  }
}

// The listing of sweep PrintCFVE.Sweep (else MaxSweep): AP, RP and the neighbour coefficients of
// X and Y on a grid of one CV along Z, for the variable PrintCFVE.PHI names; a 3-D grid, another
// sweep, another variable or "*" print nothing.
TEST(StkFVECOEFtoLST, SectionsOfTheCoefficients) {
  const auto run = [](const std::array<i32, 3>& calc, i32 sweep,
                      const std::function<void(Box&)>& setup) {
    Box b(calc);
    b.logical("PrintCFVE", true);
    b.var(2).RefMax = 0.5;
    b.var(2).LESIter = 3;
    b.current(2);
    b.c.loop.iSweep = sweep;
    setup(b);
    stkFVECOEFtoLST(b.c);
    return b.debug();
  };
  const Lines d = run({3, 2, 1}, 100, [](Box&) {});
  ASSERT_GE(d.size(), 3u);
  EXPECT_EQ(d[1], " ===== stkFVECOEFtoLST: iSWEEP=     100 ==================");
  EXPECT_EQ(d[2], " CurPHI%RefMaxRes =    0.500000    ");
  EXPECT_EQ(d[3], " CurPHI%NoLESIter =    3");
  Lines titles;
  for (const std::string& l : d)
    if (l.rfind("Section", 0) == 0) titles.push_back(l);
  EXPECT_EQ(titles, (Lines{"Section IZ=  1 : AP[UGX] :  1", "Section IZ=  1 : RP[UGX] :  1",
                           "Section IZ=  1 : AE[UGX] :  1", "Section IZ=  1 : AW[UGX] :  1",
                           "Section IZ=  1 : AN[UGX] :  1", "Section IZ=  1 : AS[UGX] :  1"}));
  EXPECT_EQ(run({3, 2, 1}, 7, [](Box& b) { b.integer("PrintCFVE.Sweep", 7); }).size(), d.size());
  EXPECT_EQ(run({3, 2, 1}, 7, [](Box&) {}), Lines{});
  EXPECT_EQ(run({3, 2, 1}, 100, [](Box& b) { b.text("PrintCFVE.PHI", "PF"); }), Lines{});
  EXPECT_EQ(run({3, 2, 1}, 100, [](Box& b) { b.text("PrintCFVE.PHI", "*"); }), Lines{});
  EXPECT_EQ(run({3, 2, 1}, 100, [](Box& b) { b.text("PrintCFVE.PHI", "UGX"); }).size(), d.size());
  EXPECT_EQ(run({3, 2, 2}, 100, [](Box&) {}), Lines{});
}

// The report of a sweep: every variable's last solve over its scales, the pressure passes that
// iterated, and the mass imbalance over the residual scale of PF in a serial run only.
TEST(StkPrintLESIter, LinesOfTheSweep) {
  const auto run = [](bool steady, bool parallel) {
    Box b({3, 2, 1});
    b.logical("INFO.LESIter", true);
    b.c.cas.Main.isSteady = steady;
    b.c.loop.iSweep = 3;
    b.c.loop.iTime = 2;
    if (!steady) b.integer("INFO.TimeStep", 2);
    b.c.run.IsParallel = parallel;
    for (i32 i = 1; i <= 3; ++i) {
      TPhiInfo& p = b.var(i);
      p.LESSolver = i == 1 ? "KIVA_ILU" : "KIVA";
      p.LESIter = 10 * i;
      p.BegRes = 0.5;
      p.EndRes = 2e-3;
      p.MaxCor = 0.25;
      p.RefTot = 10;
      p.RefCor = 0.5;
    }
    b.c.lsolv.PressStageStat = {LesStat{5, 4.0, 0.02}, LesStat{0, 1.0, 1.0}, LesStat{2, 1.0, 0.5}};
    // One CV's outflow of 3 along X.
    b.c.stkWork.dir[0].MFlow = cf::Array3<double>(b.c.les.IDF, b.c.les.IDL, 0.0);
    b.c.stkWork.dir[0].MFlow(4, 2, 1) = 3.0;
    stkPrintLESIter(b.c);
    return b.debug();
  };
  const Lines steady = {
      "",
      " === LES SOLVER, iSWEEP=       3 ===================",
      "PF: LESIter{KIVA_ILU} =  10  BegRes =   5.00E-02 EndRes =   2.00E-04 MaxCOR =   0.50    ",
      "UGX: LESIter{KIVA} =  20  BegRes =   5.00E-02 EndRes =   2.00E-04 MaxCOR =   0.50    ",
      "UGY: LESIter{KIVA} =  30  BegRes =   5.00E-02 EndRes =   2.00E-04 MaxCOR =   0.50    ",
      " PF(SIMPLE): LESIter{KIVA_ILU} =   5  BegRes =   0.40     EndRes =   2.00E-03",
      " PF(2-th CORR): LESIter{KIVA_ILU} =   2  BegRes =   0.10     EndRes =   5.00E-02",
      "*TotRes после коррекции скоростей=   0.60    "};
  EXPECT_EQ(run(true, false), steady);
  Lines unsteady = steady;
  unsteady[1] = " === LES SOLVER, iSWEEP=       3 ,iTime=       2 ===================";
  unsteady.pop_back();
  EXPECT_EQ(run(false, true), unsteady);
}

// At a save on a grid of one CV along Z: section 1 across Z of mapcv, of every PHI variable and
// of every user variable, each under its name, the no-value mark of a user variable shown as
// stars (in the row of iy 2); only the sections the keys ask for, none without a direction of
// one CV.
TEST(StkPrintSections, PlanesOfTheSave) {
  const auto run = [](const std::array<i32, 3>& calc, const std::vector<std::string>& keys) {
    Box b(calc);
    for (const std::string& k : keys) b.logical(k, true);
    b.c.cas.UserInfo.e.resize(1);
    b.c.cas.UserInfo.e[0].Name = "Speed";
    stkheld::table(b.c, b.c.fields.F4, 1);
    b.c.views.F4 = b.c.fields.F4.view();
    b.c.views.F4.column(1)(3, 2, 1) = -1.952e-7f;
    stkPrintSections(b.c);
    Lines titles;
    for (const std::string& l : b.debug()) {
      if (l.rfind("Section", 0) == 0) titles.push_back(l);
      if (l.find("  ***") != std::string::npos) titles.push_back(l.substr(0, 5) + "***");
    }
    return titles;
  };
  EXPECT_EQ(run({3, 2, 1}, {"PrintMAP", "PrintPHI", "PrintUSER"}),
            (Lines{"Section IZ=  1 : MapCV :  1", "Section IZ=  1 : MapCV :  2",
                   "Section IZ=  1 : PF :  1", "Section IZ=  1 : UGX :  1",
                   "Section IZ=  1 : UGY :  1", "Section IZ=  1 : Speed :  1", "   2 ***"}));
  EXPECT_EQ(run({3, 2, 1}, {"PrintUSER"}), (Lines{"Section IZ=  1 : Speed :  1", "   2 ***"}));
  EXPECT_EQ(run({3, 2, 1}, {}), Lines{});
  EXPECT_EQ(run({3, 2, 2}, {"PrintMAP", "PrintPHI", "PrintUSER"}), Lines{});
}

// The mass imbalance of face fluxes from a stream function ψ(x, y) on a 10 x 8 x 1 grid,
// MFlowX = ψ(low Y face) − ψ(high Y face) and MFlowY = ψ(high X face) − ψ(low X face) at each
// CV's low face, is 0 to rounding; one inner flux changed by δ adds |δ| in each of its two CVs.
TEST(StkContinuityResidual, FluxesOfAStreamFunction) {
  asmtest::AsmBox b(Box::spec({10, 8, 1}), {"PF"});
  HcContext& c = b.c;
  const auto psi = [](double x, double y) { return std::sin(x) * std::cos(0.7 * y) + x * y; };
  cf::Array3<double>& fx = c.stkWork.dir[0].MFlow;
  cf::Array3<double>& fy = c.stkWork.dir[1].MFlow;
  fx = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
  fy = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
  const cf::StkGrid& g = c.stk.g;
  double total = 0;
  for (i32 iy = 2; iy <= 10; ++iy)
    for (i32 ix = 2; ix <= 12; ++ix) {
      // The faces of CV (ix, iy): low X at xface(ix), low Y at yface(iy).
      const double x0 = g.xface(ix), y0 = g.yface(iy);
      if (iy <= 9) {
        fx(ix, iy, 1) = psi(x0, y0) - psi(x0, g.yface(iy + 1));
        total += std::abs(fx(ix, iy, 1));
      }
      if (ix <= 11) {
        fy(ix, iy, 1) = psi(g.xface(ix + 1), y0) - psi(x0, y0);
        total += std::abs(fy(ix, iy, 1));
      }
    }
  EXPECT_LE(stkContinuityResidual(c), 1e-12 * total);
  const double delta = 0.375;
  fx(6, 4, 1) += delta;
  EXPECT_NEAR(stkContinuityResidual(c), 2 * delta, 1e-12 * total);
}

}  // namespace
