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
    for (double& v : b.c.fields.clgrad.v.span()) v = 0;
    UskGradKit k = b.kit();
    k.MAXGRADITER = 100;
    usCalcPHIGrad_GAUSS(k, 1, false);
    EXPECT_LT(usktest::worstOf(b.c, cells, 1, kSlope), 1e-2);
    uskForOwnCells(b.all(), b.c.ugrid.grid.IsCVL, [&](i32 c) {
      for (i32 j = 1; j <= 3; ++j) b.c.fields.clgrad.comp(j, c, 1) = kSlope[j - 1];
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
                     [&](i32 cell) { EXPECT_EQ(c.fields.clgrad.comp(3, cell, 1), 0.0); });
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
    for (double& v : b.c.fields.clgrad.v.span()) v = 7.0;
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
    for (const double v : b.c.fields.clgrad.v.span()) kept = kept && v == 7.0;
    EXPECT_EQ(kept, t.kept);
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

}  // namespace
}  // namespace hc
