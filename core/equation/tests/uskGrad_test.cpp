// The cell gradients of the unstructured grid: linear fields on the minigrid box (refined octant,
// jittered centres, X-periodic, a structure layer) and on octree grids compiled by casebuild,
// the rows of the face tables, the poor-mesh repair and the trace.
#include "core/equation/uskGrad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/grid/uskIter.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/uskgradbox.h"
#include "core/testing/uskgrids.h"
#include "ftools/tests/kvtest.h"

namespace hc {
namespace {

using i32 = std::int32_t;
using usktest::Vec;

// The minigrid box: 4 x 4 x 4 coarse cells, the low octant refined, centres jittered, X
// periodic, the top layer a structure.
struct Box {
  HcContext c;
  explicit Box(const std::vector<usktest::GradVar>& vars, bool solid = true, bool jitter = true) {
    MgUnstructSpec sp;
    sp.jitter = jitter;
    sp.periodicX = true;
    sp.solid = solid;
    usktest::gradBox(c, sp, vars);
  }
  // A box of plain cells, coarse(0) x coarse(1) x coarse(2), no refinement.
  Box(std::array<i32, 3> coarse, const std::vector<usktest::GradVar>& vars) {
    MgUnstructSpec sp;
    sp.coarse = coarse;
    sp.refine = false;
    usktest::gradBox(c, sp, vars);
  }
  UskGradKit kit() { return uskGradKit(c); }
  UskListView flow() const { return uskCellList(c.ugrid, kUskPhaseFlow); }
  UskListView all() const { return uskCellList(c.ugrid, kUskPhaseSpace); }
};

constexpr Vec kSlope{0.0, 2.0, -3.0};  // none along the periodic X

// Least squares gives the slope in every list cell under the three weightings, across the
// refinement interface and the periodic seam; Gauss-Green from zero stops by the 0.001 test
// within 1e-2; one Gauss-Green pass from the exact stored gradient keeps it.
TEST(UskGrad, LinearFieldOnTheMinigrid) {
  for (const i32 phase : {4, 6}) {
    SCOPED_TRACE(phase);
    Box b({{"T", phase}});
    usktest::linearField(b.c, 1, kSlope);
    const UskListView cells = phase == 4 ? b.flow() : b.all();
    for (const i32 w : {1, 2, 3}) {
      UskGradKit k = b.kit();
      k.ModelLSM_WEIGHT = w;
      usCalcPHIGrad_LSM(k, 1, true);
      EXPECT_LT(usktest::worstOf(b.c, cells, 1, kSlope), 1e-5) << w;
    }
    for (double& v : b.c.fields.clgrad.span()) v = 0;
    UskGradKit k = b.kit();
    k.MAXGRADITER = 100;
    usCalcPHIGrad_GAUSS(k, 1, false);
    EXPECT_LT(usktest::worstOf(b.c, cells, 1, kSlope), 1e-2);
    uskForOwnCells(b.all(), b.c.ugrid.grid.IsCVL, [&](i32 c) {
      for (i32 j = 1; j <= 3; ++j) b.c.fields.clgrad(j, c, 1) = kSlope[j - 1];
    });
    usCalcPHIGrad_GAUSS(k, 1, true);
    EXPECT_LT(usktest::worstOf(b.c, cells, 1, kSlope), 1e-5);
  }
}

// Octree grids compiled by casebuild, 8 cells a side (a cell between two extrapolated sides
// learns nothing of its slope across them from Gauss-Green): a box refined
// around a wall block (hanging faces), a block of structure cells inside the flow, a flat grid with
// a wall block (NFZ 1, where the third least-squares component is exactly 0 for any field).
TEST(UskGrad, LinearFieldOnOctreeGrids) {
  const struct {
    const char* name;
    std::string k;
    bool flat;
  } cases[] = {
      {"refined", usktest::edited(usktest::obstacleK(), {{"MaxLevel = 0", "MaxLevel = 1"}}), false},
      {"block", usktest::structCube(), false},
      {"flat",
       usktest::edited(usktest::obstacleK(),
                       {{"[ZZ Grid]\nZone(1) = 1, 4, 1, 1", "[ZZ Grid]\nZone(1) = 1, 1, 1, 1"}}),
       true},
  };
  const auto eight = [](std::string k) {
    for (const char* axis :
         {"[XR Grid]\nZone(1) = 1, 4", "[YFI Grid]\nZone(1) = 1, 4", "[ZZ Grid]\nZone(1) = 1, 4"}) {
      const std::size_t at = k.find(axis);
      if (at != std::string::npos) k[at + std::string(axis).size() - 1] = '8';
    }
    return k;
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const usktest::Compiled k = usktest::compile(std::string("uskgrad_") + t.name, "t", eight(t.k));
    ASSERT_EQ(k.rc, 2);
    usktest::Loaded l(k.base);
    HcContext& c = l.c;
    usktest::gradTables(c, {{"T", 4}});
    const Vec slope = t.flat ? Vec{1.0, -2.0, 0.0} : Vec{1.0, -2.0, 3.0};
    usktest::linearField(c, 1, slope);
    const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
    if (std::string(t.name) == "refined") {
      i32 levels = 0;
      for (i32 cell = 1; cell <= l.g.IsCVL; ++cell) levels |= 1 << l.g.cells(cell).level;
      EXPECT_EQ(levels, 3);  // both levels: hanging faces
    }
    for (const i32 w : {1, 2, 3}) {
      UskGradKit kt = uskGradKit(c);
      kt.ModelLSM_WEIGHT = w;
      usCalcPHIGrad_LSM(kt, 1, true);
      EXPECT_LT(usktest::worstOf(c, cells, 1, slope), 1e-5) << w;
    }
    UskGradKit kt = uskGradKit(c);
    kt.MAXGRADITER = 100;
    usCalcPHIGrad_GAUSS(kt, 1, false);
    EXPECT_LT(usktest::worstOf(c, cells, 1, slope), 1e-2);
    if (t.flat) {
      // Any field: the collapsed direction stays exactly 0.
      for (i32 cell = l.g.IpCVF; cell <= l.g.IpCVL; ++cell)
        c.fields.usF8(cell, 1) = std::sin(7.0 * cell);
      UskGradKit ks = uskGradKit(c);
      usCalcPHIGrad_LSM(ks, 1, false);
      uskForOwnCells(cells, l.g.IsCVL,
                     [&](i32 cell) { EXPECT_EQ(c.fields.clgrad(3, cell, 1), 0.0); });
    }
  }
}

// The passes, counted by the trace (the listing open, the traced cell an own list cell).
struct Traced {
  kvtest::TempDir dir;
  std::string file = dir.root() + "g.lst";
  void open(HcContext& c, i32 cell, const std::string& name) {
    c.cas.SpeDat.i.names.push_back("INFO.CELLID");
    c.cas.SpeDat.i.values.push_back(cell);
    c.cas.SpeDat.c.names.push_back("INFO.PHIGRAD");
    c.cas.SpeDat.c.values.push_back(name);
    acOpenUnitChecked(c, kLuListing, file);
  }
  std::vector<std::string> close(HcContext& c) {
    acCloseAllUnits(c.units);
    return hctest::readlines(file);
  }
  static i32 passes(const std::vector<std::string>& lines) {
    i32 n = 0;
    for (const std::string& s : lines) n += s.rfind(" IterGRAD", 0) == 0;
    return n;
  }
};

// The entry's table: VOF untouched; MAXGRADITER 0 keeps clgrad; a zero field stops after pass
// 1; UseBoundValues makes one pass.
TEST(UskGrad, PassesOfTheEntry) {
  const struct {
    const char* what;
    const char* var;
    i32 maxIter;  // -1 absent
    bool zero, bound;
    i32 passes;
    bool kept;
  } cases[] = {
      {"VOF", "VOF", -1, false, false, 0, true},
      {"MAXGRADITER 0", "T", 0, false, false, 0, true},
      {"zero field", "T", -1, true, false, 1, false},
      {"boundary values", "T", 50, false, true, 1, false},
      {"from zero", "T", 50, false, false, -1, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Box b({{t.var, 4}});
    b.c.fields.ModelCALC_GRAD = 1;
    usktest::linearField(b.c, 1, t.zero ? Vec{} : kSlope, t.zero ? 0.0 : 1.5);
    for (double& v : b.c.fields.clgrad.span()) v = 7.0;
    Traced tr;
    tr.open(b.c, b.flow().at(1), t.var);
    if (t.maxIter >= 0) {
      b.c.cas.SpeDat.i.names.push_back("MAXGRADITER");
      b.c.cas.SpeDat.i.values.push_back(t.maxIter);
    }
    usCalcPHIGrad(b.c, 1, t.bound);
    const i32 n = Traced::passes(tr.close(b.c));
    if (t.passes >= 0) {
      EXPECT_EQ(n, t.passes);
    } else {
      EXPECT_GT(n, 1);
      EXPECT_LT(n, 50);
    }
    bool kept = true;
    for (const double v : b.c.fields.clgrad.span()) kept = kept && v == 7.0;
    EXPECT_EQ(kept, t.kept);
  }
}

// A cell outside the lists of the variable keeps its slot: the boundary and contact faces of the
// structure layer add nothing to the clgrad of a flow variable, and a structure variable leaves
// the flow cells alone (Gauss-Green from zero and in one pass, least squares).
TEST(UskGrad, CellsOutsideTheListsKeepTheirSlots) {
  for (const i32 phase : {4, 5}) {
    for (const i32 method : {1, 2}) {
      for (const bool bound : {false, true}) {
        SCOPED_TRACE(std::to_string(phase) + " " + std::to_string(method) + (bound ? " b" : ""));
        Box b({{"T", phase}});
        usktest::linearField(b.c, 1, kSlope);
        for (double& v : b.c.fields.clgrad.span()) v = 7.0;
        b.c.fields.ModelCALC_GRAD = method;
        usCalcPHIGrad(b.c, 1, bound);
        const UskGrid& g = b.c.ugrid.grid;
        i32 outside = 0;
        for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
          if ((phase == 4 ? g.usmatf(c) : g.usmats(c)) != 0) continue;
          ++outside;
          for (i32 j = 1; j <= 3; ++j) EXPECT_EQ(b.c.fields.clgrad(j, c, 1), 7.0) << c;
        }
        EXPECT_GT(outside, 0);
      }
    }
  }
}

// A cell whose neighbours lie along one axis only: the other components are 0 (the reduced
// least-squares solve), not a division by zero.
TEST(UskGrad, NeighboursAlongOneAxis) {
  HcContext c;
  hctest::setup(c);
  MgUnstructSpec sp;
  sp.coarse = {6, 1, 1};
  sp.refine = false;
  mgUnstructBox(c, sp);
  usktest::gradTables(c, {{"T", 4}});  // without boundary values its boundary faces add nothing
  usktest::linearField(c, 1, {2.0, 0.0, 0.0});
  c.fields.ModelCALC_GRAD = 2;
  usCalcPHIGrad(c, 1, false);
  for (i32 cell = 2; cell <= 5; ++cell) {
    const Vec g = usktest::gradAt(c, cell, 1);
    EXPECT_NEAR(g[0], 2.0, 1e-5) << cell;
    EXPECT_EQ(g[1], 0.0);
    EXPECT_EQ(g[2], 0.0);
  }
}

// Flow-structure faces by variable (the structure layer on top; slope along Z so that they
// matter): each row of both tables, on the flow cells below the contact faces.
TEST(UskGrad, ContactFaceRows) {
  const Vec slope{0.0, 0.0, 4.0};
  const struct {
    const char* var;
    bool bound, ext;
    i32 method;
    double expect;  // dphi/dz in a flow cell under a contact face; NAN: the slope
  } cases[] = {
      // Gauss-Green: the velocity and WDIS add nothing (the cell loses its top side), the
      // turbulence, PF without extrapolation the cell value; TG the stored face value.
      {"TG", true, false, 1, NAN},
      {"TG", false, false, 1, NAN},
      {"PF", false, true, 1, NAN},
      {"T", false, false, 1, NAN},
      // Least squares: TG the stored value (TG to F), PF with IsP_BN_EXT and a plain scalar
      // nothing (free extrapolation), TG without boundary values both cells.
      {"TG", true, false, 2, NAN},
      {"PF", true, true, 2, NAN},
      {"T", true, false, 2, NAN},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.var) + " " + std::to_string(t.method) + (t.bound ? " b" : "") +
                 (t.ext ? " ext" : ""));
    Box b({{t.var, 4}}, true, false);
    b.c.fields.ModelCALC_GRAD = t.method;
    b.c.fields.IsP_BN_EXT = t.ext;
    usktest::linearField(b.c, 1, slope);
    UskGradKit k = b.kit();
    k.MAXGRADITER = 100;
    if (t.method == 1) {
      usCalcPHIGrad_GAUSS(k, 1, t.bound);
    } else {
      usCalcPHIGrad_LSM(k, 1, t.bound);
    }
    const UskGrid& g = b.c.ugrid.grid;
    const UskListView fc = uskContactFaceList(b.c.ugrid);
    ASSERT_GT(fc.size(), 0);
    for (i32 i = 1; i <= fc.size(); ++i) {
      const i32 F = std::abs(uskContactSides(g.facexyz(fc.at(i))).flow);
      const Vec gr = usktest::gradAt(b.c, F, 1);
      EXPECT_NEAR(gr[2], std::isnan(t.expect) ? slope[2] : t.expect,
                  t.method == 1 && !t.bound ? 4e-2 : 1e-4)
          << F;
    }
  }
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {

// A row of three cells along X (1/3 x 1 x 1), phi = 1.5 + 2 x, the middle cell traced: a
// two-pass Gauss-Green call and a least-squares call write the lines of gradtrace.golden; another
// variable, a cell beyond the own cells and another time step write nothing.
TEST(UskGrad, TraceOfOneCell) {
  const auto row = [](HcContext& c) {
    MgUnstructSpec sp;
    sp.coarse = {3, 1, 1};
    sp.refine = false;
    usktest::gradBox(c, sp, {{"T", 4}, {"Q", 4}});
    usktest::linearField(c, 1, {2.0, 0.0, 0.0});
    usktest::linearField(c, 2, {2.0, 0.0, 0.0});
    c.loop.iSweep = 7;
    c.cas.SpeDat.i.names.push_back("MAXGRADITER");
    c.cas.SpeDat.i.values.push_back(2);
  };
  {
    HcContext c;
    row(c);
    Traced t;
    t.open(c, 2, "T");
    c.fields.ModelCALC_GRAD = 1;
    usCalcPHIGrad(c, 1, false);
    c.fields.ModelCALC_GRAD = 2;
    usCalcPHIGrad(c, 1, true);
    EXPECT_EQ(t.close(c), hctest::readlines(std::string(KV_TESTDATA) + "/hydro/gradtrace.golden"));
  }
  const struct {
    const char* what;
    i32 cell, iphi;
    bool unsteady;
  } silent[] = {{"another variable", 2, 2, false},
                {"not an own cell", 4, 1, false},
                {"another time step", 2, 1, true}};
  for (const auto& s : silent) {
    SCOPED_TRACE(s.what);
    HcContext c;
    row(c);
    Traced t;
    t.open(c, s.cell, "T");
    if (s.unsteady) {
      c.cas.Main.isSteady = false;
      c.loop.iTime = 3;
      c.cas.SpeDat.i.names.push_back("INFO.TimeStep");
      c.cas.SpeDat.i.values.push_back(4);
    }
    for (const i32 m : {1, 2}) {
      c.fields.ModelCALC_GRAD = m;
      usCalcPHIGrad(c, s.iphi, false);
    }
    EXPECT_EQ(t.close(c), std::vector<std::string>{});
  }
}

// The least-squares fit (the matrices and the contributions of every cell) is made at the first
// gradient of its lists and points and kept: on the minigrid box (refined octant, jitter,
// periodic seam, contact faces) and on a flat box (NFZ 1: every cell solves two unknowns) the
// gradients of a curved field, the first and a repeated one, equal bit for bit those of the
// faces added one by one (as the routine adds them for a traced cell) under each weighting.
TEST(UskGrad, LeastSquaresFitIsKept) {
  const auto curved = [](HcContext& c) {
    const UskGrid& g = c.ugrid.grid;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const UskVec3& x = g.cells(k).Centre;
      c.fields.usF8(k, 1) = std::sin(3.0 * x[0]) + std::cos(2.0 * x[1]) * x[2] + 0.1 * (k % 3);
    }
  };
  for (const bool flat : {false, true}) {
    for (const i32 w : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "flat " << flat << " weight " << w);
      const auto box = [&] {
        return flat ? std::make_unique<Box>(std::array<i32, 3>{5, 4, 1},
                                            std::vector<usktest::GradVar>{{"T", 4}})
                    : std::make_unique<Box>(std::vector<usktest::GradVar>{{"T", 4}});
      };
      const std::unique_ptr<Box> kept = box(), byFace = box();
      curved(kept->c);
      curved(byFace->c);
      UskGradKit k = kept->kit();
      k.ModelLSM_WEIGHT = w;
      usCalcPHIGrad_LSM(k, 1, true);
      const std::vector<double> first(kept->c.fields.clgrad.begin(), kept->c.fields.clgrad.end());
      usCalcPHIGrad_LSM(k, 1, true);
      Traced t;
      t.open(byFace->c, 1, "T");
      UskGradKit f = byFace->kit();
      f.ModelLSM_WEIGHT = w;
      f.TraceCell = 1;
      usCalcPHIGrad_LSM(f, 1, true);
      EXPECT_FALSE(t.close(byFace->c).empty());
      const std::vector<double> one(byFace->c.fields.clgrad.begin(), byFace->c.fields.clgrad.end());
      EXPECT_EQ(first, one);
      EXPECT_EQ(std::vector<double>(kept->c.fields.clgrad.begin(), kept->c.fields.clgrad.end()),
                one);
    }
  }
}

// The kept fit of the correction's gradient follows its points: with and without IsP_BN_EXT
// (contact and boundary points present or not) and with a fixed-pressure face, in turn on one
// state, each gradient equals bit for bit the one the store forms from the list faces added
// one by one, then the points, then each cell solved.
TEST(UskCorrGrad, KeptFitFollowsThePoints) {
  Box b({{"PF", 4}});
  UskGrid& g = b.c.ugrid.grid;
  std::vector<double> fcor;
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) fcor.push_back(0.25 * (c % 11) - std::cos(c));
  const auto at = [&](i32 c) { return fcor[static_cast<std::size_t>(c - g.IpCVF)]; };
  i32 fixed = 0;  // a boundary face of a flow cell
  for (i32 f = 1; f <= g.IFBS_L && fixed == 0; ++f)
    if (g.usmatf(g.facebs(f).Cell) != 0) fixed = f;
  ASSERT_NE(fixed, 0);
  // The gradient the store forms face by face.
  const auto byStore = [&](UskGradKit& k) {
    const UskListView faces = uskFaceList(b.c.ugrid, kUskPhaseFlow);
    uskLSMClear(k);
    for (i32 i = 1; i <= faces.size(); ++i) {
      const i32 f = faces.at(i);
      uskLSMAddInnerFace(k, f, at(g.negCell(f)), at(g.posCell(f)));
    }
    const UskListView fc = uskContactFaceList(b.c.ugrid);
    if (!k.IsP_BN_EXT)
      for (i32 kf = 1; kf <= fc.size(); ++kf) {
        const UskFaceXYZ& r = g.facexyz(fc.at(kf));
        const i32 F = std::abs(uskContactSides(r).flow);
        uskLSMAddPointAt(k, F, r.Area, r.Centre, at(F), at(F));
      }
    for (i32 f = 1; f <= g.IFBS_L; ++f) {
      const UskFaceBS& r = g.facebs(f);
      if ((r.flags & 0x8000) == 0) {
        if (!k.IsP_BN_EXT) uskLSMAddPointAt(k, r.Cell, r.Area, r.Centre, at(r.Cell), at(r.Cell));
      } else if ((r.BCFlags & 1) != 0) {
        uskLSMAddPointAt(k, r.Cell, r.Area, r.Centre, at(r.Cell), 0.0);
      }
    }
    std::vector<double> x;
    uskForOwnCells(b.flow(), g.IsCVL, [&](i32 c) {
      uskLSMSolveCell(k, c);
      x.insert(x.end(), k.st->ls.lsXX.begin(), k.st->ls.lsXX.end());
    });
    return x;
  };
  const auto kept = [&](UskGradKit& k) {
    usCalcCorrGrad_LSM(k);
    std::vector<double> x;
    uskForOwnCells(b.flow(), g.IsCVL, [&](i32 c) {
      for (i32 j = 1; j <= 3; ++j) x.push_back(b.c.fields.clgradcor(j, c, 1));
    });
    return x;
  };
  for (const auto& [ext, fix] :
       {std::pair{false, false}, std::pair{true, false}, std::pair{false, false},
        std::pair{true, true}, std::pair{false, true}}) {
    SCOPED_TRACE(testing::Message() << "IsP_BN_EXT " << ext << " fixed face " << fix);
    UskFaceBS& r = g.facebs(fixed);
    r.flags = static_cast<std::uint16_t>(fix ? r.flags | 0x8000 : r.flags & 0x7fff);
    r.BCFlags = fix ? 1 : 0;
    UskGradKit k = b.kit();
    k.clFCOR = fcor;
    k.IsP_BN_EXT = ext;
    uskSetGradLists(k, 1);
    const std::vector<double> want = byStore(k);
    EXPECT_EQ(kept(k), want);
  }
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {

// The correction gradient of a linear correction field with IsP_BN_EXT (boundary and contact
// values extrapolated): its slope in every flow cell, by least squares and by Gauss-Green to
// the 0.001 test. MAXGRADITER 1 gives the plain interpolation, which the single pass of
// uskCalcFieldGrad_GAUSS makes from the same values.
TEST(UskCorrGrad, LinearCorrectionWithExtrapolatedBoundaries) {
  Box b({{"PF", 4}});
  b.c.fields.IsP_BN_EXT = true;
  usktest::linearField(b.c, 1, kSlope);
  const UskGrid& g = b.c.ugrid.grid;
  std::vector<double> fcor(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1));
  std::vector<float> f4(fcor.size());
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
    fcor[static_cast<std::size_t>(c - g.IpCVF)] = b.c.fields.usF8(c, 1);
    f4[static_cast<std::size_t>(c - g.IpCVF)] = static_cast<float>(b.c.fields.usF8(c, 1));
  }
  const auto corWorst = [&] {
    double w = 0;
    uskForOwnCells(b.flow(), g.IsCVL, [&](i32 c) {
      for (i32 j = 1; j <= 3; ++j)
        w = std::max(w, std::abs(b.c.fields.clgradcor(j, c, 1) - kSlope[j - 1]));
    });
    return w / std::sqrt(13.0);
  };
  for (const i32 method : {1, 2}) {
    SCOPED_TRACE(method);
    UskGradKit k = b.kit();
    k.clFCOR = fcor;
    k.MAXGRADITER = 100;
    uskSetGradLists(k, 1);
    if (method == 1) {
      usCalcCorrGrad_GAUSS(k);
      EXPECT_LT(corWorst(), 1e-2);
    } else {
      usCalcCorrGrad_LSM(k);
      EXPECT_LT(corWorst(), 1e-5);
    }
  }
  UskGradKit k = b.kit();
  k.clFCOR = fcor;
  k.IsP_BN_EXT = false;
  k.MAXGRADITER = 1;
  usCalcCorrGrad_GAUSS(k);
  uskCalcFieldGrad_GAUSS(k, f4);
  uskForOwnCells(b.flow(), g.IsCVL, [&](i32 c) {
    for (i32 j = 1; j <= 3; ++j)
      EXPECT_NEAR(b.c.fields.clgradcor(j, c, 1), g.usgradbuf(c)[j - 1], 1e-4) << c;
  });
}

// A fixed-pressure boundary face (bit 15, BCFlags bit 0) sees the correction 0: a constant
// correction 1 on a row of three cells (1/3 wide) gives the first cell dp'/dx = 3 by one
// Gauss-Green pass (its low face missing from the closed sum) and 6/5 by unit-weight least
// squares (the point at distance 1/6 with the difference -1, the neighbour at 1/3 with 0).
TEST(UskCorrGrad, FixedPressureFaceSeesZero) {
  Box b({3, 1, 1}, {{"PF", 4}});
  UskGrid& g = b.c.ugrid.grid;
  for (i32 f = 1; f <= g.IFBS_L; ++f)
    if (g.facebs(f).Cell == 1 && g.facebs(f).Normal[0] > 0.5f) {
      g.facebs(f).flags |= 0x8000;
      g.facebs(f).BCFlags |= 1;
    }
  const std::vector<double> fcor(3, 1.0);
  for (const auto& [method, want] : {std::pair{1, 3.0}, std::pair{2, 1.2}}) {
    UskGradKit k = b.kit();
    k.clFCOR = fcor;
    k.MAXGRADITER = 1;
    k.ModelLSM_WEIGHT = 1;
    uskSetGradLists(k, 1);
    if (method == 1) {
      usCalcCorrGrad_GAUSS(k);
    } else {
      usCalcCorrGrad_LSM(k);
    }
    EXPECT_NEAR(b.c.fields.clgradcor(1, 1, 1), want, 1e-5) << method;
    EXPECT_NEAR(b.c.fields.clgradcor(1, 3, 1), 0.0, 1e-5) << method;
  }
}

// The auxiliary members: uskCalcFieldGradCor leaves usgradbuf under both methods and clgradcor
// only under Gauss-Green; uskCalcModelGrad gives the Gauss-Green result under least squares,
// the slope of a linear field in an inner block of model cells (faces towards other cells
// count for the model cell alone, extrapolated from it) and 0 elsewhere.
TEST(UskCorrGrad, FieldAndModelGradients) {
  Box b({4, 4, 4}, {{"A", 6}});
  HcContext& c = b.c;
  UskGrid& g = c.ugrid.grid;
  usktest::linearField(c, 1, kSlope);
  for (const i32 method : {1, 2}) {
    SCOPED_TRACE(method);
    c.fields.ModelCALC_GRAD = method;
    for (double& v : c.fields.clgradcor.span()) v = 9.0;
    c.cas.SpeDat.i.names = {"MAXGRADITER"};
    c.cas.SpeDat.i.values = {100};
    uskCalcFieldGradCor(c, 1);
    bool corKept = true;
    for (const double v : c.fields.clgradcor.span()) corKept = corKept && v == 9.0;
    EXPECT_EQ(corKept, method == 2);
    // Inner cells (no boundary face): the slope in usgradbuf.
    for (const i32 cell : {22, 23, 26, 27, 38, 39, 42, 43})
      for (i32 j = 1; j <= 3; ++j)
        EXPECT_NEAR(g.usgradbuf(cell)[j - 1], kSlope[j - 1], 1e-4) << cell;
  }
  const std::vector<i32> model{22, 23, 26, 27, 38, 39, 42, 43};  // the inner 2 x 2 x 2
  for (const i32 cell : model) g.usmodelfs(cell) = 1;
  std::vector<float> field(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1));
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    field[static_cast<std::size_t>(cell - g.IpCVF)] = static_cast<float>(c.fields.usF8(cell, 1));
  std::vector<std::vector<double>> results;
  for (const i32 method : {1, 2}) {
    c.fields.ModelCALC_GRAD = method;
    uskCalcModelGrad(c, field);
    results.push_back(
        std::vector<double>(c.fields.clgradcor.span().begin(), c.fields.clgradcor.span().end()));
  }
  EXPECT_EQ(results[0], results[1]);
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const bool isModel = g.usmodelfs(cell) != 0;
    for (i32 j = 1; j <= 3; ++j)
      EXPECT_NEAR(c.fields.clgradcor(j, cell, 1), isModel ? kSlope[j - 1] : 0.0, 1e-4) << cell;
  }
}

// The poor-mesh repair: a poor cell takes the mean of its neighbours that are not poor, a poor
// cell with only poor neighbours keeps its own; TG only with IsPOOR_MESH_TGS.
TEST(UskGrad, PoorMeshRepair) {
  for (const char* var : {"T", "TG"}) {
    for (const bool tgs : {false, true}) {
      SCOPED_TRACE(std::string(var) + (tgs ? " TGS" : ""));
      Box b({5, 1, 1}, {{var, 4}});
      UskGrid& g = b.c.ugrid.grid;
      // Cells 1..5 along X, 3, 4, 5 poor: 3 has the good neighbour 2, 4 and 5 only poor ones.
      for (const i32 cell : {3, 4, 5}) g.clflags(cell) |= 1;
      for (i32 cell = 1; cell <= 5; ++cell)
        for (i32 j = 1; j <= 3; ++j) b.c.fields.clgrad(j, cell, 1) = 10.0 * cell + j;
      UskGradKit k = b.kit();
      k.IsPOOR_MESH = true;
      k.IsPOOR_MESH_TGS = tgs;
      uskSetGradLists(k, 1);
      uskGradPoorMesh(k, UskGradTarget::clgrad, 1);
      const bool on = std::string(var) == "T" || tgs;
      EXPECT_EQ(b.c.fields.clgrad(1, 3, 1), on ? 21.0 : 31.0);  // its good neighbour 2
      EXPECT_EQ(b.c.fields.clgrad(2, 4, 1), 42.0);              // neighbours 3 and 5 poor: kept
      EXPECT_EQ(b.c.fields.clgrad(3, 5, 1), 53.0);
      EXPECT_EQ(b.c.fields.clgrad(1, 2, 1), 21.0);
    }
  }
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {

// The boundary rows of both methods on a row of three cells (1/3 wide), phi = 1.5 + 2x, the
// stored gradient exact, every boundary value exact but usFBV 100 at the low X face of cell 1,
// whose dphi/dx then tells the value its low face took (one pass, UseBoundValues): Gauss-Green
// 3 (2.1667 - v): 2 exact or extrapolated, 1 the cell value, 6.5 zero, -293.5 usFBV; unit-
// weight least squares 2 for no point, 1.6 the cell value (difference 0), 3.8 zero, -116.2 usFBV.
TEST(UskGrad, BoundaryFaceRows) {
  constexpr double kFBV = -293.5, kCell = 1.0, kExact = 2.0, kZero = 6.5;
  constexpr double lFBV = -116.2, lCell = 1.6, lNone = 2.0, lZero = 3.8;
  const struct {
    const char* var;
    std::uint16_t flags, BCFlags;
    bool wall, ext;
    i32 method;
    double want;
  } cases[] = {
      {"T", 0, 0, false, false, 1, kFBV},          {"T", 0, 0, true, false, 1, kExact},
      {"KTUR", 0, 0, true, false, 1, kCell},       {"KTUR", 0, 0, false, false, 1, kFBV},
      {"PF", 0x8000, 1, false, false, 1, kFBV},    {"PF", 0x8000, 0, false, false, 1, kCell},
      {"PF", 0x8000, 0, false, true, 1, kExact},   {"PF", 0, 0, false, false, 1, kCell},
      {"WDIS", 0x1000, 0, false, false, 1, kZero}, {"WDIS", 0, 0, false, false, 1, kCell},
      {"T", 0, 0, true, false, 2, lFBV},           {"KTUR", 0, 0, true, false, 2, lCell},
      {"PF", 0x8000, 1, false, false, 2, lFBV},    {"PF", 0x8000, 0, false, false, 2, lNone},
      {"PF", 0, 0, false, false, 2, lCell},        {"PF", 0, 0, false, true, 2, lNone},
      {"WDIS", 0x1000, 0, false, false, 2, lZero}, {"WDIS", 0, 0, false, false, 2, lCell},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.var) + " " + std::to_string(t.flags) + " " +
                 std::to_string(t.BCFlags) + (t.wall ? " wall" : "") + (t.ext ? " ext" : "") +
                 " method " + std::to_string(t.method));
    Box b({3, 1, 1}, {{t.var, 4}});
    HcContext& c = b.c;
    UskGrid& g = c.ugrid.grid;
    usktest::linearField(c, 1, {2.0, 0.0, 0.0});
    for (i32 cell = 1; cell <= 3; ++cell) c.fields.clgrad(1, cell, 1) = 2.0;
    for (i32 f = 1; f <= g.IFBS_L; ++f)
      if (g.facebs(f).Cell == 1 && g.facebs(f).Normal[0] > 0.5f) {
        g.facebs(f).flags |= t.flags;
        g.facebs(f).BCFlags |= t.BCFlags;
        c.fields.usFBV(f, 1) = 100.0;
      }
    if (t.wall) {
      c.turb.WALLTUR = {1};
      c.turb.clMapWALLTUR = {1, 0, 0};
    }
    c.fields.IsP_BN_EXT = t.ext;
    c.fields.ModelCALC_GRAD = t.method;
    c.fields.ModelLSM_WEIGHT = 1;
    usCalcPHIGrad(c, 1, true);
    EXPECT_NEAR(c.fields.clgrad(1, 1, 1), t.want, 1e-4 * std::abs(t.want));
  }
}

// "PHIE" of all cells with boundary values: across a jump of clGamG (1 in cell 1, 3 beyond)
// the face value is the conductance-weighted mean 0.75 of 0 and 1, fitted at the face plane:
// cell 1 gets 4.5 (with its low face at -0.75), where a plain scalar gets 3.3. The
// axisymmetric term of the 2D sector grid: component 1 loses usAREA_ZR_2D phi / V.
TEST(UskGrad, PHIEAndTheAxisymmetricTerm) {
  for (const char* name : {"PHIE", "T"}) {
    Box b({3, 1, 1}, {{name, 6}});
    HcContext& c = b.c;
    const UskGrid& g = c.ugrid.grid;
    for (i32 cell = 1; cell <= 3; ++cell) c.fields.usF8(cell, 1) = cell - 1.0;
    for (i32 f = 1; f <= g.IFBS_L; ++f) c.fields.usFBV(f, 1) = -0.75;
    const std::vector<float> gam{1.0f, 3.0f, 3.0f};
    UskGradKit k = b.kit();
    k.clGamG = gam;
    k.ModelLSM_WEIGHT = 1;
    usCalcPHIGrad_LSM(k, 1, true);
    EXPECT_NEAR(c.fields.clgrad(1, 1, 1), std::string(name) == "PHIE" ? 4.5 : 3.3, 1e-5) << name;
  }
  Box b({3, 1, 1}, {{"T", 4}});
  HcContext& c = b.c;
  UskGrid& g = c.ugrid.grid;
  usktest::linearField(c, 1, {2.0, 0.0, 0.0});
  UskGradKit k = b.kit();
  k.MAXGRADITER = 1;
  usCalcPHIGrad_GAUSS(k, 1, false);
  const double plain = c.fields.clgrad(1, 2, 1);
  g.TypeMesh = kUskCylindrical;
  g.usAREA_ZR_2D = UskArray<float>(cf::Range{g.IpCVF, g.IpCVL}, 0.25f);
  usCalcPHIGrad_GAUSS(k, 1, false);
  EXPECT_NEAR(c.fields.clgrad(1, 2, 1), plain - 0.25 * 2.5 / (1.0 / 3.0), 1e-5);
}

}  // namespace
}  // namespace hc
