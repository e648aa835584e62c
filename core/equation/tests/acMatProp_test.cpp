// Material-property fills and the enthalpy mode on both grid kinds in a serial run: constants,
// bound routines and their arguments, under-relaxation, a missing property, the enthalpy-type
// value at a cell, the set-up check of HG and the temperature derived from HG.
#include "core/equation/acMatProp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/equation/acHG.h"
#include "core/equation/acModel.h"
#include "core/testing/matprop.h"

namespace {

using namespace hc;
using namespace matprop;
using Lines = std::vector<std::string>;

constexpr Grid kGrids[] = {Grid::Stk, Grid::Usk};

TEST(MatPropFill, ConstantsFillEachMaterialsCells) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    checkConstantFill(g);
  }
}

TEST(MatPropFill, BoundRoutineSeesTheCellsState) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    checkBoundFill(g);
  }
}

// A bound value of 20 into targets holding 10: new = 10 + f (20 - 10) with f the clamped
// datum, from the second sweep on; never into the scratch table.
void bound20(const hc::VariantAt&, float& v) {
  v = 20.0f;
}

TEST(MatPropFill, RelaxationClampedAndFromTheSecondSweep) {
  struct Row {
    std::optional<float> datum;
    i32 sweep;
    float factor;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {{5.0f, 2, 1.0f}, {1.0f, 2, 1.0f}, {0.0f, 2, 0.001f},       {-3.0f, 4, 0.001f},
                      {0.5f, 1, 1.0f}, {0.5f, 2, 0.5f}, {std::nullopt, 3, 1.0f}, {nan, 2, 1.0f}};
  for (Grid g : kGrids)
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(gridName(g)) + " datum " +
                   (r.datum ? std::to_string(*r.datum) : "none") + " sweep " +
                   std::to_string(r.sweep));
      Case k(g, {"TG"});
      k.materials({{1, "Dens", bound(bound20)}, {2, "Dens", constant(30.0f)}});
      if (r.datum) acSetRSpeDat(k.c, "Relax.Dens", *r.datum);
      k.c.loop.iSweep = r.sweep;
      // The scratch table of the grid kind, column 1, beside an ordinary table.
      cf::Array<float, 2>& clAUX = k.c.marr.u.clAUX;
      StkTable4R4& stAUX = k.c.marr.s.stAUX;
      clAUX = k.uTab;
      stAUX = k.sTab;
      for (Cell& x : k.cells) {
        k.target(x) = 10.0f;
        k.column(x, 1) = 10.0f;
        if (g == Grid::Usk)
          clAUX(x.cell, 1) = 10.0f;
        else
          stAUX.view().column(1)(x.ix, x.iy, x.iz) = 10.0f;
      }
      i32 flag = -1;
      k.fill("G", "Dens", flag);
      EXPECT_EQ(flag, 0);
      k.fillColumn("G", "Dens", 1, flag);
      if (g == Grid::Usk)
        uskCalcMatPropCol(k.c, "G", "Dens", clAUX, 1, flag);
      else
        stkCalcMatPropCol(k.c, "G", "Dens", stAUX, 1, flag);
      const float relaxed = r.factor == 1.0f ? 20.0f : 10.0f + r.factor * (20.0f - 10.0f);
      for (const Cell& x : k.cells) {
        const bool f1 = x.covered && x.matf == 1, f2 = x.covered && x.matf == 2;
        const float want = f1 ? relaxed : f2 ? 30.0f : 10.0f;
        EXPECT_EQ(k.target(x), want) << k.where(x);
        EXPECT_EQ(k.column(x, 1), want) << k.where(x);
        const float scratch =
            g == Grid::Usk ? clAUX(x.cell, 1) : stAUX.view().column(1)(x.ix, x.iy, x.iz);
        EXPECT_EQ(scratch, f1 ? 20.0f : f2 ? 30.0f : 10.0f) << "scratch " << k.where(x);
      }
    }
}

// Flow material 2 without the property: the cells of material 1 are filled, then the run
// stops. Returns the console of the stop.
Lines checkMissing(Grid g, bool column) {
  Case k(g, {"TG"});
  k.materials({{1, "Visc", constant(1.0f)}, {-1, "Visc", constant(2.0f)}});
  i32 flag = -1;
  const hctest::Ended e = hctest::run([&] {
    if (column)
      k.fillColumn("G", "Visc", 1, flag);
    else
      k.fill("G", "Visc", flag);
  });
  EXPECT_NE(e.code, INT_MIN) << "the run goes on";
  for (const Cell& x : k.cells) {
    const float v = column ? k.column(x, 1) : k.target(x);
    EXPECT_EQ(v, x.covered && x.matf == 1 ? 1.0f : kOld) << k.where(x);
  }
  return e.console;
}

// Flow material 2 without "Visc": 105 with the name (quoted by the structured whole-array fill
// only) and 106 with the material's name quoted, after material 1 was filled.
TEST(MatPropFill, MissingPropertyStopsAfterTheMaterialsBefore) {
  struct Row {
    Grid g;
    bool column;
    const char* name;
  };
  for (const Row& r : {Row{Grid::Stk, false, "C105 \"Visc\""}, Row{Grid::Stk, true, "C105 Visc"},
                       Row{Grid::Usk, false, "C105 Visc"}, Row{Grid::Usk, true, "C105 Visc"}}) {
    SCOPED_TRACE(std::string(gridName(r.g)) + (r.column ? " column" : " whole"));
    EXPECT_EQ(checkMissing(r.g, r.column), (Lines{"C1", r.name, "C106 \"F2\""}));
  }
}

// The enthalpy-type value at a cell: 0 without a row and for a constant; a bound routine gets
// the temperature given and the cell's pressure and species; a table over TG reads the
// temperature given through TG, which is restored.
TEST(MatPropCell, EnthalpyValueAtTheCellGiven) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    Case k(g, {"TG", "PF", "C1", "C2"});
    const i32 TG = k.phi("TG");
    k.materials({{1, "H", bound(probe)},
                 {2, "H", table(static_cast<std::int16_t>(TG), kT0, 5.0f, kT0 + 100.0f, 205.0f)},
                 {1, "H.C1", constant(9.0f)}});
    k.c.cas.HgId(1) = {1, 3, 0, 0, 0, 0, 0, 0};
    k.c.cas.HgId(2) = {2, 0, 0, 0, 0, 0, 0, 0};
    i32 checked = 0;
    for (const Cell& x : k.cells) {
      if (!x.covered || x.matf == 0) continue;
      ++checked;
      const auto value = [&](i32 m, float T, i32 slot) {
        return g == Grid::Usk ? uskGetCellMatProp(k.c, m, T, slot, x.cell)
                              : stkGetCellMatProp(k.c, m, T, slot, k.cv(x));
      };
      watch(k);
      EXPECT_EQ(value(1, 42.0f, 1), 84.5f) << k.where(x);
      ASSERT_EQ(gSeen.size(), 1u);
      const auto [T0, P0, T, P, Y1, Y2, Y3] = gSeen.front();
      EXPECT_EQ(T, 42.0f);
      EXPECT_EQ(T0, kT0);
      EXPECT_EQ(P0, kP0);
      EXPECT_EQ(P, static_cast<float>(k.field(x, k.phi("PF"))));
      EXPECT_EQ(Y2, static_cast<float>(k.field(x, k.phi("C2"))));
      const double tg = k.field(x, TG);
      EXPECT_NEAR(value(2, 40.0f, 1), 85.0f, 1e-3f) << k.where(x);
      EXPECT_EQ(k.field(x, TG), tg) << "TG restored";
      EXPECT_EQ(value(1, 42.0f, 2), 0.0f) << "a constant";
      EXPECT_EQ(value(2, 42.0f, 2), 0.0f) << "no row";
      EXPECT_EQ(value(3, 42.0f, 1), 0.0f) << "no material";
    }
    EXPECT_GT(checked, 0);
  }
}

TEST(HGModel, EnthalpyGivesTheTemperature) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    checkHG(g);
  }
  SCOPED_TRACE("2-D block: no Z layers");
  checkHG(Grid::Stk, {}, 1);
}

// The model read runs the check and allocates the arrays of the mode; their release goes with
// the model arrays. HG beside TG stops the read.
TEST(HGModel, ReadModelChecksAndAllocates) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    Case k(g, {"PF", "HG"});
    hgMaterials(k);
    acReadModel(k.c);
    const StkRegistry& reg = k.c.marr.reg;
    EXPECT_EQ(k.c.hg.TempRow, 3);
    EXPECT_TRUE(reg.has("CpG"));
    EXPECT_TRUE(reg.has("TTG"));
    EXPECT_EQ(reg.has("usTG_BS"), g == Grid::Usk);
    EXPECT_FALSE(reg.has("HHG"));
    if (g == Grid::Usk) {
      EXPECT_EQ(k.c.hg.u.usTG_BS.hi(0), k.c.ugrid.grid.IFBS_L + 1);
    } else {
      EXPECT_EQ(k.c.views.TTG.data, k.c.hg.s.TTG.span().data()) << "tables over -5 read TTG";
    }
    acFreeModelArrays(k.c);
    EXPECT_FALSE(reg.has("CpG"));
    EXPECT_FALSE(reg.has("TTG"));
    EXPECT_FALSE(reg.has("usTG_BS"));

    Case t(g, {"TG", "HG"});
    hgMaterials(t);
    const hctest::Ended e = hctest::run([&] { acReadModel(t.c); });
    EXPECT_EQ(e.console, (Lines{"C1", "PHI variable HG:", "C187"}));
  }
}

// The set-up refusals, each "PHI variable HG:" with the text, and the case that passes.
TEST(HGModel, SetUpRefusals) {
  struct Row {
    const char* what;
    Lines phis;
    bool cp, tOnMaterial2;
    i32 devMode, devTGMode;
    const char* text;  // nullptr: accepted
  };
  const Row rows[] = {
      {"TG too", {"TG", "HG"}, true, false, 0, 0, "C187"},
      {"TS too", {"HG", "TS"}, true, false, 0, 0, "C187"},
      {"species", {"HG", "C1"}, true, false, 0, 0, "C188"},
      {"no CP", {"HG"}, false, false, 0, 0, "C189"},
      {"DEV_MODE", {"HG"}, true, false, 2, 0, "C190"},
      {"DEV_TG_MODE", {"HG"}, true, false, 0, 1, "C190"},
      {"T on material 2 only", {"HG"}, true, true, 0, 0, "C105 T(Hg)"},
      {"accepted", {"HG", "PF"}, true, false, 0, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Case k(Grid::Stk, r.phis);
    std::vector<Prop> props = {{-1, "CP", constant(500.0f)}};
    if (r.cp) props.push_back({2, "CP", constant(1000.0f)});
    props.push_back({static_cast<std::int16_t>(r.tOnMaterial2 ? 2 : 1), "T", constant(7.0f)});
    k.materials(props);
    k.c.cas.Src.DEV_MODE = r.devMode;
    k.c.cas.Src.DEV_TG_MODE = r.devTGMode;
    const hctest::Ended e = hctest::run([&] { acCheckHGModel(k.c); });
    if (r.text == nullptr) {
      EXPECT_EQ(e.code, INT_MIN);
      EXPECT_EQ(k.c.hg.TempRow, static_cast<i32>(props.size()));
    } else {
      EXPECT_NE(e.code, INT_MIN);
      EXPECT_EQ(e.console, (Lines{"C1", "PHI variable HG:", r.text}));
    }
  }
}

// "T" a table over PF: each cell's temperature follows its own pressure, in the cells and on
// the boundary faces (their own cells), and a bound "CP" sees that temperature.
TEST(HGModel, TemperatureAtEachCellsOwnState) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    Case k(g, {"PF", "HG"});
    k.c.cas.P0 = 0.0f;
    const i32 PF = k.phi("PF");
    k.materials({{1, "CP", bound(probe)},
                 {2, "CP", constant(1000.0f)},
                 {1, "T", table(static_cast<std::int16_t>(PF), -100.0f, -100.0f, 100.0f, 100.0f)}});
    acCheckHGModel(k.c);
    acAllocHG(k.c);
    watch(k);
    bool isConstCP = false;
    acUpdateHG(k.c, isConstCP);
    std::vector<float> temperatures;
    for (const Cell& x : k.cells) {
      if (!x.covered) continue;
      const float pf = static_cast<float>(k.field(x, PF));
      const float ttg = g == Grid::Usk ? k.c.hg.u.TTG(x.cell, 1) : k.c.hg.s.TTG(x.ix, x.iy, x.iz);
      EXPECT_NEAR(ttg, pf, 1e-5f) << k.where(x);
      if (x.matf != 1) continue;
      temperatures.push_back(ttg);
      const float cp =
          g == Grid::Usk ? k.c.marr.u.CpG(x.cell, 1) : k.c.marr.s.CpG(x.ix, x.iy, x.iz);
      EXPECT_EQ(cp, 2.0f * ttg + 0.5f) << k.where(x);
    }
    std::vector<float> seenT;
    for (const Seen& e : gSeen) seenT.push_back(std::get<2>(e));
    std::sort(temperatures.begin(), temperatures.end());
    std::sort(seenT.begin(), seenT.end());
    EXPECT_FALSE(seenT.empty());
    EXPECT_EQ(seenT, temperatures);
    if (g == Grid::Usk) {
      const UskGrid& u = k.c.ugrid.grid;
      acBoundaryTempFromHG(k.c);
      for (i32 b = 1; b <= u.IFBS_L; ++b)
        EXPECT_NEAR(k.c.hg.u.usTG_BS(b, 1), k.c.fields.usF8(u.facebs(b).Cell, PF), 1e-5f)
            << "boundary face " << b;
    }
  }
}

}  // namespace

// The flow fraction Porous starts at 1 in every cell of flow material and in the boundary
// cells, and at 0 in a cell of structure material alone; an unsteady run's earlier levels
// start equal to it.
TEST(FlowFraction, OneButInStructureCells) {
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    Case k(g, {"PF"});
    k.c.cas.Main.isSteady = false;
    i32 solid = 0, other = 0;
    if (g == Grid::Usk) {
      for (cf::Array<float, 2>* t :
           {&k.c.marr.u.Porous, &k.c.marr.u.PorousOld, &k.c.marr.u.PorousOld_2}) {
        *t = cf::Array<float, 2>({k.c.ugrid.grid.IpCVF, 1}, {k.c.ugrid.grid.IpCVL, 1}, kOld);
      }
    } else {
      const cf::Array3<std::int32_t>& map = k.c.stk.mapcv;
      const std::array<i32, 3> lo{map.lo(0), map.lo(1), map.lo(2)};
      const std::array<i32, 3> hi{map.hi(0), map.hi(1), map.hi(2)};
      for (cf::Array3<float>* a :
           {&k.c.marr.s.Porous, &k.c.marr.s.PorousOld, &k.c.marr.s.PorousOld_2})
        *a = cf::Array3<float>(lo, hi, kOld);
    }
    acFSModelsInit(k.c);
    for (const Cell& x : k.cells) {
      const bool structure = x.matf == 0 && x.mats != 0;
      (structure ? solid : other) += 1;
      const float want = structure ? 0.0f : 1.0f;
      if (g == Grid::Usk) {
        EXPECT_EQ(k.c.marr.u.Porous(x.cell, 1), want) << k.where(x);
        EXPECT_EQ(k.c.marr.u.PorousOld_2(x.cell, 1), want) << k.where(x);
      } else {
        EXPECT_EQ(k.c.marr.s.Porous(x.ix, x.iy, x.iz), want) << k.where(x);
        EXPECT_EQ(k.c.marr.s.PorousOld(x.ix, x.iy, x.iz), want) << k.where(x);
      }
    }
    EXPECT_GT(solid, 0);
    EXPECT_GT(other, 0);
  }
}
