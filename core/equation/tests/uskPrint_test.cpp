// The field and coefficient listings on small minigrid boxes: the coefficient listing of a 3 x 3
// sheet against a hand computation and its gates, the field listings on flat, refined and
// three-dimensional grids, the gradient of a linear field, the faces of a channel cyclic in X
// (serially, as each of two processes holds it, and with its store edited by hand) and the
// cell report.
#include "core/equation/uskPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acIO.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskPatchLists.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"
#include "core/testing/uskgradbox.h"

namespace {

using namespace hc;
using uskeq::Box;
using Lines = std::vector<std::string>;

using hctest::countStarting;

bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The rows of the first section titled title (the texts after each row's "|", split at blanks),
// its rows in the printed order.
std::vector<Lines> section(const Lines& deb, const std::string& title) {
  const auto at = std::find_if(deb.begin(), deb.end(), [&](const std::string& l) {
    return l.rfind("Section I", 0) == 0 && l.find(" : " + title + " :") != std::string::npos;
  });
  std::vector<Lines> rows;
  if (at == deb.end()) return rows;
  // The rule, the column numbers and the rule, then the rows up to the closing rule.
  for (auto l = at + 4; l != deb.end() && l->find("---") == std::string::npos; ++l) {
    std::istringstream in(l->substr(l->find('|') + 1));
    Lines row;
    for (std::string t; in >> t;) row.push_back(t);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::vector<double>> numbers(const std::vector<Lines>& rows) {
  std::vector<std::vector<double>> v;
  for (const Lines& r : rows) {
    v.emplace_back();
    for (const std::string& t : r) v.back().push_back(std::strtod(t.c_str(), nullptr));
  }
  return v;
}

// A box with the debug file open in a folder of its own.
struct Listed : Box {
  kvtest::TempDir dir;
  Listed(const MgUnstructSpec& sp, std::initializer_list<std::string_view> names,
         const NtRun& run = NtRun{})
      : Box(sp, names, &run) {
    flow(1.0f, 1e-3f);
    acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
    make(1);
  }
  Lines debug() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.root() + "case.deb");
  }
};

MgUnstructSpec refinedSheet() {
  MgUnstructSpec sp;
  sp.coarse = {4, 4, 1};
  sp.flat = true;
  return sp;
}

// ---- the coefficient listing ----------------------------------------------------------------

// A 3 x 3 sheet, UGX current at sweep 3: AP 4 in every cell, RP the cell number, every face's
// coefficient 1 toward its POS cell and 2 toward its NEG cell, except the faces of the middle
// cell, which carry 0. By hand (a cell is NEG of its high X and Y faces, POS of its low ones):
// corner (1,1) 2 + 2, the middle 0, corner (3,3) 1 + 1, every other cell 3; over AP 4.
struct Coefs : Listed {
  Coefs() : Listed(uskeq::line(3, 3), {"UGX", "UGY"}) {
    logical("PrintCFVE", true);
    c.loop.iSweep = 3;
    c.loop.set.MaxSweep = 3;
    uskSetPhaseArrays(c, w, c.ules, hc::AcCoefSet::Flow);
    const UskGrid& g = grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      ApG(k, 1) = 4;
      RpG(k, 1) = k;
    }
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const bool middle = g.posCell(f) == 5 || g.negCell(f) == 5;
      AposG(f, 1) = middle ? 0 : 1;
      AnegG(f, 1) = middle ? 0 : 2;
    }
  }
};

TEST(UskFVECOEFtoLST, SumOfNeighboursOverAPByHand) {
  Coefs t;
  t.integer("PrintCFVE.Sweep", 3);
  uskFVECOEFtoLST(t.c);
  const Lines deb = t.debug();
  EXPECT_TRUE(has(deb, " ***uskFVECOEFtoLST: iSWEEP=       3"));
  for (const char* s : {" *********** CELLS VALUE =\"AP[UGX]\" *************************",
                        " *********** CELLS VALUE =\"RP[UGX]\" *************************",
                        " *********** CELLS VALUE =\"Sum(ANB)/AP[UGX]\" *************************"})
    EXPECT_TRUE(has(deb, s)) << s;
  using Table = std::vector<std::vector<double>>;
  EXPECT_EQ(numbers(section(deb, "AP[UGX]")), Table(3, std::vector<double>(3, 4.0)));
  EXPECT_EQ(numbers(section(deb, "RP[UGX]")), (Table{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  EXPECT_EQ(numbers(section(deb, "Sum(ANB)/AP[UGX]")),
            (Table{{1, 0.75, 0.75}, {0.75, 0, 0.75}, {0.75, 0.75, 0.5}}));
}

// The gates: the sweep (PrintCFVE.Sweep, else MaxSweep), the variable (PrintCFVE.PHI: "*" and a
// name of no variable suppress it), the key itself, and a refined or a three-dimensional grid.
TEST(UskFVECOEFtoLST, SweepVariableAndGridGates) {
  struct Case {
    const char* what;
    i32 sweep;        // PrintCFVE.Sweep, 0 absent
    i32 maxSweep;     // the Solver key
    const char* phi;  // PrintCFVE.PHI, null absent
    bool printed;
  };
  for (const Case& k :
       {Case{"MaxSweep without the key", 0, 3, nullptr, true},
        Case{"another MaxSweep", 0, 4, nullptr, false}, Case{"another sweep", 2, 3, nullptr, false},
        Case{"the variable named", 3, 9, "ugx", true}, Case{"another variable", 3, 9, "UGY", false},
        Case{"a star", 3, 9, "*", false}, Case{"no such variable", 3, 9, "NOPE", false}}) {
    SCOPED_TRACE(k.what);
    Coefs t;
    t.c.loop.set.MaxSweep = k.maxSweep;
    if (k.sweep != 0) t.integer("PrintCFVE.Sweep", k.sweep);
    if (k.phi != nullptr) t.text("PrintCFVE.PHI", k.phi);
    uskFVECOEFtoLST(t.c);
    EXPECT_EQ(countStarting(t.debug(), " ***uskFVECOEFtoLST"), k.printed ? 1u : 0u);
  }
  {
    Coefs t;
    t.c.cas.SpeDat.l.values[0] = false;
    uskFVECOEFtoLST(t.c);
    EXPECT_EQ(t.debug(), Lines{});
  }
  for (const MgUnstructSpec& sp : {refinedSheet(), uskeq::line(2, 2)}) {
    MgUnstructSpec s = sp;
    if (!s.flat) s.coarse[2] = 2;  // a 2 x 2 x 2 box
    Listed t(s, {"UGX"});
    t.logical("PrintCFVE", true);
    t.c.loop.iSweep = t.c.loop.set.MaxSweep;
    uskFVECOEFtoLST(t.c);
    EXPECT_EQ(t.debug(), Lines{});
  }
}

// ---- the field listings ---------------------------------------------------------------------

// Two PHI and one user variable of a box, with their values the cell numbers (T), ten times
// them (P) and the negated numbers (U1).
struct Fields : Listed {
  explicit Fields(const MgUnstructSpec& sp) : Listed(sp, {"T", "PF"}) {
    c.cas.Main.NoUSER = 1;
    c.cas.UserInfo.e.resize(1);
    c.cas.UserInfo.allocated = true;
    c.cas.UserInfo(1).Name = "U1";
    cell(c.fields.usF4, "usF4", 1);
    const UskGrid& g = grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      c.fields.usF8(k, 1) = k;
      c.fields.usF8(k, 2) = 10.0 * k;
      c.fields.usF4(k, 1) = -static_cast<float>(k);
    }
  }
};

// Unrefined 3 x 2 sheet: one picture per variable in the Z direction titled by the 16-character
// name, PHI before user; PrintPHI alone leaves out the user variable and PrintUSER the PHI ones.
TEST(UskPrintPhiUser, PicturesOfAnUnrefinedSheet) {
  Fields t(uskeq::line(3, 2));
  t.logical("PrintPHI", true);
  t.logical("PrintUSER", true);
  uskPrintPhiUser(t.c);
  const Lines deb = t.debug();
  using Table = std::vector<std::vector<double>>;
  EXPECT_EQ(numbers(section(deb, "T               ")), (Table{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(numbers(section(deb, "PF              ")), (Table{{10, 20, 30}, {40, 50, 60}}));
  EXPECT_EQ(numbers(section(deb, "U1              ")), (Table{{-1, -2, -3}, {-4, -5, -6}}));
  EXPECT_EQ(countStarting(deb, "Section IZ=  1 : "), 3u);
  const auto at = [&](const char* name) {
    return std::find_if(deb.begin(), deb.end(), [&](const std::string& l) {
      return l.find(std::string(" : ") + name) != std::string::npos;
    });
  };
  EXPECT_LT(at("PF "), at("U1 "));
  for (const char* key : {"PrintPHI", "PrintUSER"}) {
    Fields one(uskeq::line(3, 2));
    one.logical(key, true);
    uskPrintPhiUser(one.c);
    EXPECT_EQ(countStarting(one.debug(), "Section IZ=  1 : "),
              key == std::string("PrintPHI") ? 2u : 1u);
  }
}

// A refined sheet: per variable the quoted title, the column line and one row per own and halo
// cell, "(1x,I9,3(1x,i3),1x,1Pg12.5)"; a three-dimensional box: nothing.
TEST(UskPrintPhiUser, CellListsOfARefinedSheetNothingIn3D) {
  {
    Fields t(refinedSheet());
    t.logical("PrintPHI", true);
    t.logical("PrintUSER", true);
    uskPrintPhiUser(t.c);
    const Lines deb = t.debug();
    const i32 n = t.grid().IpCVL - t.grid().IpCVF + 1;
    EXPECT_TRUE(has(deb, " *********** PHI =\"T\" *************************"));
    EXPECT_TRUE(has(deb, " *********** PHI =\"PF\" *************************"));
    EXPECT_TRUE(has(deb, " *********** UserField =\"U1\" *************************"));
    EXPECT_EQ(countStarting(deb, "  iCELL   ix    iy     iz      Value"), 3u);
    EXPECT_EQ(deb.size(), static_cast<std::size_t>(3 * (n + 3)));
    const UskCell& x = t.grid().cells(5);
    char row[64];
    std::snprintf(row, sizeof row, " %9d %3d %3d %3d   5.0000    ", 5, x.ix, x.iy, x.iz);
    EXPECT_TRUE(has(deb, row)) << row;
  }
  MgUnstructSpec cube;
  cube.coarse = {2, 2, 2};
  Fields t(cube);
  t.logical("PrintPHI", true);
  t.logical("PrintUSER", true);
  uskPrintPhiUser(t.c);
  EXPECT_EQ(t.debug(), Lines{});
}

// With its key the face table titled "MassFlux" (on the sheet, the pictures of the two face
// directions); without it nothing.
TEST(UskPrintMassFlux, FaceTableUnderItsKey) {
  for (const bool key : {true, false}) {
    Listed t(uskeq::line(3, 2), {"UGX"});
    if (key) t.logical("PrintMassFlux", true);
    uskPrintMassFlux(t.c);
    const Lines deb = t.debug();
    EXPECT_EQ(has(deb, " *********** FACES VALUE =\"MassFlux\" *************************"), key);
    EXPECT_EQ(countStarting(deb, "Section IZ=  1 : DIR_"), key ? 2u : 0u);
  }
}

// ---- the gradient listing -------------------------------------------------------------------

// The gradient of T = 1.5 + 2x - 3y computed on a 4 x 3 sheet: the GRAD_X_ picture holds 2 and
// the GRAD_Y_ one -3 in every box; on a refined sheet the list holds both in every row. Index 0
// lists the pressure correction's gradient under "FCOR".
TEST(UskPrintPhiAndGrad, GradientOfALinearField) {
  const usktest::Vec slope{2.0, -3.0, 0.0};
  for (const bool refined : {false, true}) {
    SCOPED_TRACE(refined);
    MgUnstructSpec sp = refined ? refinedSheet() : uskeq::line(4, 3);
    HcContext c;
    usktest::gradBox(c, sp, {{"T", 4}});
    kvtest::TempDir dir;
    acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
    usktest::linearField(c, 1, slope);
    usCalcPHIGrad(c, 1, true);
    uskPrintPhiAndGrad(c, 1);
    acCloseAllUnits(c.units);
    const Lines deb = hctest::readlines(dir.root() + "case.deb");
    if (!refined) {
      for (const auto& [title, v] :
           {std::pair<const char*, double>{"GRAD_X_T", 2.0}, {"GRAD_Y_T", -3.0}}) {
        const std::vector<std::vector<double>> got = numbers(section(deb, title));
        ASSERT_EQ(got.size(), 3u) << title;
        for (const auto& row : got)
          for (const double x : row) EXPECT_NEAR(x, v, 1e-3) << title;
      }
      EXPECT_EQ(countStarting(deb, "Section IZ=  1 : GRAD_Z_"), 0u);
      continue;
    }
    EXPECT_TRUE(has(deb, " *********** GRAD_PHI =\"T\" *************************"));
    EXPECT_TRUE(has(deb, "  iCELL   ix    iy     iz      Grad_X  Grad_Y    Grad_Z"));
    const UskGrid& g = c.ugrid.grid;
    ASSERT_EQ(deb.size(), static_cast<std::size_t>(g.IpCVL - g.IpCVF + 4));
    for (std::size_t r = 3; r < deb.size(); ++r) {
      std::istringstream in(deb[r]);
      double cell = 0, ix = 0, iy = 0, iz = 0, gx = 0, gy = 0, gz = 0;
      in >> cell >> ix >> iy >> iz >> gx >> gy >> gz;
      EXPECT_NEAR(gx, 2.0, 1e-3) << deb[r];
      EXPECT_NEAR(gy, -3.0, 1e-3) << deb[r];
      EXPECT_NEAR(gz, 0.0, 1e-3) << deb[r];
    }
  }
  HcContext c;
  usktest::gradBox(c, uskeq::line(2, 2), {{"T", 4}});
  kvtest::TempDir dir;
  acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
  for (i32 k = c.ugrid.grid.IpCVF; k <= c.ugrid.grid.IpCVL; ++k) c.fields.clgradcor(1, k, 1) = 7;
  uskPrintPhiAndGrad(c, 0);
  acCloseAllUnits(c.units);
  const Lines deb = hctest::readlines(dir.root() + "case.deb");
  EXPECT_EQ(numbers(section(deb, "GRAD_X_FCOR")), (std::vector<std::vector<double>>(2, {7, 7})));
  EXPECT_EQ(numbers(section(deb, "GRAD_Y_FCOR")), (std::vector<std::vector<double>>(2, {0, 0})));
}

// ---- the patch faces ------------------------------------------------------------------------

// A channel cyclic in X (4 x 2 cells unless given) as process me of procs holds it, with the
// patch "CYCLE_BS_X" of its periodic faces.
struct Cyclic : Listed {
  static MgUnstructSpec cyclic(MgUnstructSpec sp) {
    sp.periodicX = true;
    return sp;
  }
  static NtRun part(i32 procs, i32 me) {
    NtRun r;
    r.NoProc = procs;
    r.MyID = me;
    return r;
  }
  explicit Cyclic(const MgUnstructSpec& sp = uskeq::line(4, 2), i32 procs = 1, i32 me = 0)
      : Listed(cyclic(sp), {"T"}, part(procs, me)) {
    TPatch& p = uskeq::onePatch(c.cas, "CYCLE_BS_X", cf::kObjSurface);
    p.ObjID = kMgObjPeriodic;
    uskBuildPatchLists(c, p);
  }
  // The rows of the listing: the numbers and markers of each face.
  std::vector<Lines> rows() {
    const Lines deb = debug();
    std::vector<Lines> r;
    const auto at = std::find(deb.begin(), deb.end(),
                              " --- iFACE --- iPatchCell --- iPos --- iNeg --- iPOS_ABS --- "
                              "iNEG_ABS ---");
    EXPECT_NE(at, deb.end());
    if (at == deb.end()) return r;
    for (auto l = at + 1; l != deb.end(); ++l) {
      std::istringstream in(*l);
      Lines row;
      for (std::string t; in >> t;) row.push_back(t);
      r.push_back(row);
    }
    return r;
  }
};

// Serially the two wrap faces (cell 4 to 1 and 8 to 5) with "...." markers and no halo numbers.
TEST(UskPrintPatchFaces, ChannelCyclicInX) {
  Cyclic t;
  uskPrintPatchFaces(t.c, "cycle_bs_x");
  const std::vector<Lines> rows = t.rows();
  ASSERT_EQ(rows.size(), 2u);
  for (const Lines& r : rows) {
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[3], "....");
    EXPECT_EQ(r[5], "....");
    EXPECT_EQ(r[6], "0");
    EXPECT_EQ(r[7], "0");
    const i32 pos = std::stoi(r[2]), neg = std::stoi(r[4]);
    EXPECT_EQ(t.grid().cells(pos).ix, 1);
    EXPECT_EQ(t.grid().cells(neg).ix, 4);
  }
}

// A channel of 4 cells cut over two processes (cells 1-2 and 3-4): the wrap face is a halo face
// on both, its halo side shown as stored (negative) with its global number, the markers "....".
TEST(UskPrintPatchFaces, HaloCellsWithTheirGlobalNumbersOnTwoProcesses) {
  for (const i32 me : {0, 1}) {
    SCOPED_TRACE(me);
    Cyclic t(uskeq::line(4), 2, me);
    uskPrintPatchFaces(t.c, "CYCLE_BS_X");
    const std::vector<Lines> rows = t.rows();
    ASSERT_EQ(rows.size(), 1u);
    const Lines& r = rows[0];
    const UskGrid& g = t.grid();
    const UskFaceXYZ& x = g.facexyz(std::abs(std::stoi(r[0])));
    EXPECT_GT(std::abs(std::stoi(r[0])), g.IFXYZ_L);
    EXPECT_EQ(std::stoi(r[2]), x.POS);
    EXPECT_EQ(std::stoi(r[4]), x.NEG);
    EXPECT_EQ(r[3], "....");
    EXPECT_EQ(r[5], "....");
    // Process 0 holds cell 1 (POS) and sees cell 4 across; process 1 the other way round.
    EXPECT_EQ(r[6], me == 0 ? "0" : "1");
    EXPECT_EQ(r[7], me == 0 ? "4" : "0");
  }
}

// On a store edited by hand each marker appears for its case: X faces carry all four in the
// first marker; a Y face its err2 in the second; a Z face err2 in the second unless it is
// flagged CYCLE(Z)_PIZ.
TEST(UskPrintPatchFaces, EachErrorOnAHandEditedStore) {
  struct Case {
    const char* what;
    std::uint16_t cyc;
    int move;  // 0 none; 1 POS one column along X; 2 NEG one column back along X; 3 NEG along Y;
               // 4 NEG along Z
    std::array<const char*, 2> marks;
  };
  for (const Case& k : {Case{"X, POS not in column 1", 2, 1, {"err1", "...."}},
                        Case{"X, NEG not in the last column", 2, 2, {"err2", "...."}},
                        Case{"X, rows differ", 2, 3, {"err3", "...."}},
                        Case{"X, layers differ", 2, 4, {"err4", "...."}},
                        Case{"Y, the last row", 4, 0, {"err3", "err2"}},
                        Case{"Z, the last layer", 8, 0, {"err3", "err2"}},
                        Case{"Z with PIZ", 8 | 512, 0, {"err3", "...."}}}) {
    SCOPED_TRACE(k.what);
    Cyclic t;
    UskGrid& g = t.c.ugrid.grid;
    const i32 f = std::abs(t.c.cas.Patches(1).fcLIst[0]);
    UskFaceXYZ& x = g.facexyz(f);
    x.CycFlags = k.cyc;
    UskCell& pos = g.cells(g.posCell(f));
    UskCell& neg = g.cells(g.negCell(f));
    if (k.move == 1) pos.ix = 2;
    if (k.move == 2) neg.ix = 3;
    if (k.move == 3) neg.iy = static_cast<std::int16_t>(neg.iy + 1);
    if (k.move == 4) neg.iz = 2;
    // Read as a Y or Z pair, the wrap face of row 1 joins cells of columns 1 and 4 (err3) and
    // its NEG lies short of the last row (NFY 2) or, with NFZ made 2, of the last layer (err2).
    if (k.move == 0) g.NFZ = 2;
    uskPrintPatchFaces(t.c, "CYCLE_BS_X");
    const std::vector<Lines> rows = t.rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][3], k.marks[0]);
    EXPECT_EQ(rows[0][5], k.marks[1]);
  }
}

// A name of no patch: the one line and nothing else.
TEST(UskPrintPatchFaces, UnknownPatch) {
  Cyclic t;
  uskPrintPatchFaces(t.c, "NOPATCH");
  EXPECT_EQ(t.debug(), (Lines{"", " Patch =\"NOPATCH\" not found!"}));
}

// ---- the cell report ------------------------------------------------------------------------

// Own cells only, each with its PHI values; the NuT/NuG line only with a turbulent viscosity,
// the GFUN line only with the generation array.
TEST(UskPrintCellReport, OwnCellsOnly) {
  for (const bool turbulent : {true, false}) {
    SCOPED_TRACE(turbulent);
    Fields t(uskeq::line(3, 2));
    AcUskModelArrays& m = t.c.marr.u;
    if (turbulent) {
      for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) {
        m.NuTur(k, 1) = 1.0f;
        m.NuG(k, 1) = 0.5f;
      }
      t.cell(m.GFUN, "GFUN", 1);
      m.GFUN(2, 1) = 0.5f;
    } else {
      m.NuTur = cf::Array<float, 2>{};
    }
    const std::vector<i32> cells{2, 0, 99, 6};
    uskPrintCellReport(t.c, "after  ", cells);
    Lines want{"========== after ======================", "   iCELL =            2",
               "   T                =    2.00000    ", "   PF               =    20.0000    "};
    if (turbulent) {
      want.push_back("   NuT/NuG =    2.00000    ");
      want.push_back("   GFUN =   0.500000    ");
    }
    const Lines deb = t.debug();
    ASSERT_GE(deb.size(), want.size());
    EXPECT_EQ(Lines(deb.begin(), deb.begin() + static_cast<long>(want.size())), want);
    EXPECT_EQ(deb.size(), 2 * want.size());
    EXPECT_EQ(countStarting(deb, "   iCELL = "), 2u);
    EXPECT_TRUE(has(deb, "   iCELL =            6"));
  }
}

}  // namespace
