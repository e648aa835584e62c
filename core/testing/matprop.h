// A case on the test grids for the material-property fills and the enthalpy mode, shared by the
// serial and the MPI tests, on either grid kind: two flow materials F1 and F2 and one structure
// material S1, PHI variables by name with values that depend on the cell centre only (so every
// process of a cut grid computes what the serial grid gives the same cell), the test catalogue
// (text N reads "C<N>") and targets prefilled with kOld.
//
// Structured: 5 x 4 x 2 calculated CVs (N 7 x 6 x 4, or 7 x 6 x 1 with one CV along Z), the last
// calculated X column (ix 6) structure, flow CVs with iy >= 4 flow material 2. Unstructured: 4 x 2
// x 2 coarse cells with the low octant refined, the last X column structure, flow cells with a
// centre y above 0.5 flow material 2.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/case/acVariant.h"
#include "core/equation/acHG.h"
#include "core/equation/acMatProp.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "core/minigrid/mgStruct.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/proprows.h"

namespace matprop {

using hc::i32;

inline constexpr float kOld = -7.0f;
inline constexpr float kT0 = 300.0f;
inline constexpr float kP0 = 1.0e5f;

enum class Grid { Stk, Usk };
inline const char* gridName(Grid g) {
  return g == Grid::Stk ? "structured" : "unstructured";
}

// A cell (unstructured) or CV (structured) the process holds, its materials and centre, and
// whether the fills cover it (every unstructured cell; the property CVs of the sub-domain that
// are no empty or boundary CV).
struct Cell {
  i32 cell = 0, ix = 0, iy = 0, iz = 0;
  i32 matf = 0, mats = 0;
  std::array<float, 3> x{};
  bool covered = true;
};

using proprows::constant;
using proprows::Prop;
inline hc::TVariant bound(hc::VariantFn fn) {
  hc::TVariant t;
  t.kind = cf::VariantKind::Exter;
  t.name = "probe";
  t.fn = fn;
  return t;
}
// A table of two points over argument arg.
inline hc::TVariant table(std::int16_t arg, float x1, float y1, float x2, float y2) {
  hc::TVariant t;
  t.kind = cf::VariantKind::MyTable;
  t.name = "#MyTable";
  t.TableArg = arg;
  t.TablePoints = 2;
  t.Table = std::vector<float>{x1, y1, x2, y2};
  return t;
}

// The value of PHI variable `name` at a centre.
inline double fieldValue(const std::string& name, const std::array<float, 3>& x) {
  if (name == "TG") return 1.0 + x[0] + 10.0 * x[1] + 100.0 * x[2];
  if (name == "PF") return 2.0 * x[0] - x[1] + 0.5;
  if (name == "C1") return 0.25 + 0.1 * x[0];
  if (name == "C2") return 0.75 - 0.1 * x[0];
  if (name == "TS") return 3.0 + x[2];
  if (name == "HG") return 1000.0 * (20.0 + x[0] + 3.0 * x[1] + 7.0 * x[2]);
  return 0.0;
}

struct Case {
  hc::HcContext c;
  Grid grid;
  std::vector<std::string> names;
  std::vector<double> f8;  // structured fields over the held CVs
  std::vector<Cell> cells;
  cf::Array<float, 2> uT, uTab;  // unstructured targets: one column, three columns
  cf::Array3<float> sT;          // structured targets
  hc::StkTable4R4 sTab;

  // calcZ: calculated CVs along Z of the structured block (1: a 2-D block).
  Case(Grid g, const std::vector<std::string>& phis, const hc::NtRun& run = {}, i32 calcZ = 2)
      : grid(g), names(phis) {
    c.run = run;
    hctest::setup(c);
    c.cas.T0 = kT0;
    c.cas.P0 = kP0;
    c.cas.SpeDat.r.names.assign(64, "");
    c.cas.SpeDat.r.values.assign(64, 0.0f);
    c.cas.PhiINFO.e.clear();
    for (const std::string& n : phis) {
      hc::TPhiInfo r;
      r.Name = n;
      c.cas.PhiINFO.e.push_back(r);
    }
    c.cas.PhiINFO.allocated = true;
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.ITG = phi("TG");
    x.IPF = phi("PF");
    x.ITS = phi("TS");
    x.IHG = phi("HG");
    hc::AcModel& m = c.model;
    for (const char* s : {"C1", "C2"})
      if (phi(s) != 0) {
        m.ConcPhi[static_cast<std::size_t>(m.ConcCount)] = phi(s);
        m.ConcName[static_cast<std::size_t>(m.ConcCount)] = s;
        m.ConcNo[static_cast<std::size_t>(m.ConcCount)] = m.ConcCount + 1;
        ++m.ConcCount;
      }
    m.IsConc = m.ConcCount > 0;
    if (g == Grid::Stk)
      buildStk(calcZ);
    else
      buildUsk();
    c.cas.Main.NoFMat = 2;
    c.cas.Main.NoSMat = 1;
    c.stk.NoFMat = 2;
    for (const Cell& k : cells)
      for (i32 i = 1; i <= static_cast<i32>(phis.size()); ++i)
        field(k, i) = fieldValue(phis[static_cast<std::size_t>(i - 1)], k.x);
  }

  i32 phi(const std::string& n) const { return hc::acFindPhi(c.cas, c.tools.os, n); }

  // Flow materials F1, F2 and structure material S1 with the rows given, in order.
  void materials(const std::vector<Prop>& rows) {
    proprows::materials(c.cas, c.tools.os, {"F1", "F2"}, {"S1"}, rows);
  }

  double& field(const Cell& k, i32 iphi) {
    if (grid == Grid::Usk) return c.fields.usF8(k.cell, iphi);
    return c.views.F8.column(iphi)(k.ix, k.iy, k.iz);
  }
  float& target(const Cell& k) { return grid == Grid::Usk ? uT(k.cell, 1) : sT(k.ix, k.iy, k.iz); }
  float& column(const Cell& k, i32 col) {
    if (grid == Grid::Usk) return uTab(k.cell, col);
    return sTab.view().column(col)(k.ix, k.iy, k.iz);
  }
  // The whole-array and the column fill of the grid kind.
  void fill(std::string_view phase, std::string_view name, i32& allConst) {
    if (grid == Grid::Usk)
      hc::uskCalcMatProp(c, phase, name, uT, allConst);
    else
      hc::stkCalcMatProp(c, phase, name, sT, allConst);
  }
  void fillColumn(std::string_view phase, std::string_view name, i32 col, i32& allConst) {
    if (grid == Grid::Usk)
      hc::uskCalcMatPropCol(c, phase, name, uTab, col, allConst);
    else
      hc::stkCalcMatPropCol(c, phase, name, sTab, col, allConst);
  }
  // The CV of a structured cell with its held position.
  hc::CvPos cv(const Cell& k) const { return hc::stkCvPos(c.stk, k.ix, k.iy, k.iz); }
  std::string where(const Cell& k) const {
    return std::string(gridName(grid)) + " process " + std::to_string(c.run.MyID) +
           (grid == Grid::Usk ? " cell " + std::to_string(k.cell)
                              : " CV " + std::to_string(k.ix) + "," + std::to_string(k.iy) + "," +
                                    std::to_string(k.iz));
  }

 private:
  void buildStk(i32 calcZ) {
    hc::MgStructSpec sp;
    sp.calc = {5, 4, calcZ};
    sp.solid.lo = {6, 1, 1};
    sp.solid.hi = {6, 9, 9};
    hc::mgStructBox(c, sp);
    c.cas.IsStructured = true;
    c.cas.IsUnstructured = false;
    hc::StkGridState& s = c.stk;
    std::array<i32, 3> lo{}, hi{};
    for (std::size_t d = 0; d < 3; ++d) {
      lo[d] = s.R[d].IDF;
      hi[d] = s.R[d].IDL;
    }
    std::size_t n = 1;
    for (std::size_t d = 0; d < 3; ++d) n *= static_cast<std::size_t>(hi[d] - lo[d] + 1);
    f8.assign(n * names.size(), 0.0);
    c.views.F8 = {f8.data(), lo, hi, static_cast<i32>(names.size())};
    sT = cf::Array3<float>(lo, hi, kOld);
    sTab = hc::stkTable4<float>(lo, hi, 3, kOld);
    for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
      for (i32 iy = lo[1]; iy <= hi[1]; ++iy)
        for (i32 ix = lo[0]; ix <= hi[0]; ++ix) {
          if (s.g.MatF(ix, iy, iz) == 1 && iy >= 4) s.g.MatF(ix, iy, iz) = 2;
          Cell k;
          k.ix = ix;
          k.iy = iy;
          k.iz = iz;
          k.matf = s.g.MatF(ix, iy, iz);
          k.mats = s.g.MatS(ix, iy, iz);
          k.x = {s.g.x(ix), s.g.y(iy), s.g.z(iz)};
          const bool range = ix >= s.R[0].IPF && ix <= s.R[0].IPL && iy >= s.R[1].IPF &&
                             iy <= s.R[1].IPL && iz >= s.R[2].IPF && iz <= s.R[2].IPL;
          k.covered = range && (s.mapcv(ix, iy, iz) & hc::kMapEmpty) == 0;
          cells.push_back(k);
        }
  }

  void buildUsk() {
    hc::MgUnstructSpec sp;
    sp.coarse = {4, 2, 2};
    sp.solidX = 1;
    hc::mgUnstructBox(c, sp);
    c.cas.IsStructured = false;
    c.cas.IsUnstructured = true;
    hc::UskGrid& g = c.ugrid.grid;
    const auto alloc = []<class T>(cf::Array<T, 2>& t, i32 lo, i32 hi, i32 cols, T value) {
      t = cf::Array<T, 2>({lo, 1}, {hi, cols}, value);
    };
    const i32 n = static_cast<i32>(names.size());
    alloc(c.fields.usF8, g.IpCVF, g.IpCVL, n, 0.0);
    alloc(c.fields.usFBV, 1, g.IFBS_L + 1, n, 0.0);
    alloc(uT, g.IpCVF, g.IpCVL, 1, kOld);
    alloc(uTab, g.IpCVF, g.IpCVL, 3, kOld);
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
      const hc::UskCell& u = g.cells(cell);
      if (g.usmatf(cell) == 1 && u.Centre[1] > 0.5f) g.usmatf(cell) = 2;
      Cell k;
      k.cell = cell;
      k.matf = g.usmatf(cell);
      k.mats = g.usmats(cell);
      k.x = u.Centre;
      cells.push_back(k);
    }
  }
};

// ---- a routine bound to a property --------------------------------------------------------

// What a bound routine sees of an evaluation: the argument record (it is given no position).
using Seen = std::tuple<float, float, float, float, float, float, float>;  // T0 P0 T P Y1..Y3
inline Seen seen(const hc::MixPropArgs& a) {
  return {a.T0, a.P0, a.T, a.P, a.Y[0], a.Y[1], a.Y[2]};
}

// The argument record of each evaluation, in the order of the calls.
inline Case* gCase = nullptr;
inline std::vector<Seen> gSeen;
// The probe gives 2 T + 0.5 and records what it saw.
inline void probe(const hc::VariantAt&, float& v) {
  const hc::MixPropArgs& a = gCase->c.matprop.acPropArgs;
  gSeen.push_back(seen(a));
  v = 2.0f * a.T + 0.5f;
}
inline void watch(Case& k) {
  gCase = &k;
  gSeen.clear();
}
inline std::vector<Seen> sorted(std::vector<Seen> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// ---- checks shared by the serial and the MPI tests ------------------------------------------

// Constants: every covered cell of each material gets its material's value and the flag 1
// (a relaxation datum does not act on constants); other cells keep their values; a column fill
// touches its column only; a phase without materials leaves target and flag alone.
inline void checkConstantFill(Grid g, const hc::NtRun& run = {}) {
  Case k(g, {"TG", "PF", "C1", "C2", "TS"}, run);
  k.materials({{1, "Dens", constant(1.5f)},
               {2, "Dens", constant(2.5f)},
               {-1, "Cond", constant(4.0f)},
               {1, "Cond", constant(0.1f)},
               {2, "Cond", constant(0.2f)}});
  hc::acSetRSpeDat(k.c, "Relax.Dens", 0.5f);
  k.c.loop.iSweep = 3;
  i32 flag = -1;
  k.fill("G#turb", "Dens            ", flag);
  EXPECT_EQ(flag, 1);
  flag = -1;
  k.fill("S", "Cond", flag);
  EXPECT_EQ(flag, 1);
  flag = -1;
  k.fillColumn("L", "Cond", 2, flag);
  EXPECT_EQ(flag, 1);
  i32 flow = 0, solid = 0;
  for (const Cell& x : k.cells) {
    const bool f1 = x.covered && x.matf == 1, f2 = x.covered && x.matf == 2;
    const bool s1 = x.covered && x.mats == 1;
    flow += f1 || f2;
    solid += s1;
    EXPECT_EQ(k.target(x), f1 ? 1.5f : f2 ? 2.5f : s1 ? 4.0f : kOld) << k.where(x);
    EXPECT_EQ(k.column(x, 2), f1 ? 0.1f : f2 ? 0.2f : kOld) << k.where(x);
    EXPECT_EQ(k.column(x, 1), kOld) << k.where(x);
    EXPECT_EQ(k.column(x, 3), kOld) << k.where(x);
  }
  EXPECT_GT(flow, 0) << k.where(k.cells[0]);
  if (run.NoProc <= 1) {
    EXPECT_GT(solid, 0);
  }
  // No structure materials: nothing happens.
  k.c.cas.Main.NoSMat = 0;
  const std::vector<float> before =
      g == Grid::Usk ? std::vector<float>(k.uT.begin(), k.uT.end())
                     : std::vector<float>(k.sT.span().begin(), k.sT.span().end());
  flag = 7;
  k.fill("S", "Dens", flag);
  EXPECT_EQ(flag, 7);
  const std::vector<float> after = g == Grid::Usk
                                       ? std::vector<float>(k.uT.begin(), k.uT.end())
                                       : std::vector<float>(k.sT.span().begin(), k.sT.span().end());
  EXPECT_EQ(after, before);
}

// A bound property: evaluated once per covered cell of its material, given T0, P0, the cell's
// temperature and pressure as stored (relative to them) and its species values, its value
// stored in that cell; flag 0. The structure phase passes TS and neither pressure nor species.
inline void checkBoundFill(Grid g, const hc::NtRun& run = {}) {
  Case k(g, {"TG", "PF", "C1", "C2", "TS"}, run);
  k.materials({{1, "Visc", bound(probe)}, {2, "Visc", constant(3.0f)}, {-1, "Visc", bound(probe)}});
  const i32 TG = k.phi("TG"), PF = k.phi("PF"), C1 = k.phi("C1"), C2 = k.phi("C2"),
            TS = k.phi("TS");
  for (const char* phase : {"G", "S"}) {
    watch(k);
    i32 flag = -1;
    k.fill(phase, "Visc", flag);
    EXPECT_EQ(flag, 0) << phase;
    const bool flowPhase = phase[0] == 'G';
    std::vector<Seen> want;
    for (const Cell& x : k.cells) {
      const bool probed = x.covered && (flowPhase ? x.matf == 1 : x.mats == 1);
      if (!probed) continue;
      const auto f = [&](i32 iphi) {
        return flowPhase ? static_cast<float>(k.field(x, iphi)) : 0.0f;
      };
      const float T = static_cast<float>(k.field(x, flowPhase ? TG : TS));
      want.emplace_back(kT0, kP0, T, f(PF), f(C1), f(C2), 0.0f);
      EXPECT_EQ(k.target(x), 2.0f * T + 0.5f) << phase << " " << k.where(x);
    }
    if (flowPhase || run.NoProc <= 1) {
      EXPECT_FALSE(want.empty()) << phase;
    }
    EXPECT_EQ(sorted(gSeen), sorted(want)) << phase << " " << gridName(g);
  }
  for (const Cell& x : k.cells) {
    if (x.covered && x.matf == 2) {
      EXPECT_EQ(k.target(x), 3.0f) << k.where(x);
    } else if (!x.covered) {
      EXPECT_EQ(k.target(x), kOld) << k.where(x);
    }
  }
}

// The materials of the enthalpy case: constant "CP" 1000 on both flow materials and "T" on flow
// material 1 a two-point table over HG giving h / 1000.
inline void hgMaterials(Case& k) {
  k.materials({{1, "CP", constant(1000.0f)},
               {2, "CP", constant(1000.0f)},
               {1, "T", table(static_cast<std::int16_t>(k.phi("HG")), 0.0f, 0.0f, 1.0e6f, 1000.0f)},
               {-1, "Cond", constant(4.0f)}});
}

// The structured boundary layers the sub-domain owns: a CV outside the property range along
// exactly one direction of more than one CV, on the global boundary, and inside it along the
// others.
inline bool onOwnedLayer(const hc::StkGridState& s, const Cell& x) {
  const std::array<i32, 3> i{x.ix, x.iy, x.iz};
  int out = 0;
  for (std::size_t d = 0; d < 3; ++d) {
    const hc::StkRange& r = s.R[d];
    if (i[d] >= r.IPF && i[d] <= r.IPL) continue;
    if (s.N(static_cast<int>(d)) <= 1 || (i[d] != 1 && i[d] != s.N(static_cast<int>(d))))
      return false;
    ++out;
  }
  return out == 1;
}

// HG with constant CP 1000 and T(h) = h / 1000: the update gives TTG = h / 1000 in every
// covered cell, CpG 1000 in the flow cells, the heat-capacity flag set, and calls the
// conductivity routine once, after TTG; the boundary step converts the boundary values
// (unstructured) or the boundary layers the sub-domain owns (structured).
inline void checkHG(Grid g, const hc::NtRun& run = {}, i32 calcZ = 2) {
  Case k(g, {"PF", "HG"}, run, calcZ);
  hgMaterials(k);
  hc::acCheckHGModel(k.c);
  hc::acAllocHG(k.c);
  const i32 HG = k.phi("HG");
  hc::HcContext& c = k.c;
  const auto ttg = [&](const Cell& x) -> float {
    return g == Grid::Usk ? c.hg.u.TTG(x.cell, 1) : c.hg.s.TTG(x.ix, x.iy, x.iz);
  };
  const auto cp = [&](const Cell& x) -> float {
    return g == Grid::Usk ? c.marr.u.CpG(x.cell, 1) : c.marr.s.CpG(x.ix, x.iy, x.iz);
  };
  const auto expected = [&](const Cell& x) { return static_cast<float>(k.field(x, HG)) / 1000.0f; };
  bool isConstCP = false;
  int conductivity = 0;
  if (hc::acUpdateHG(c, isConstCP)) {
    ++conductivity;
    for (const Cell& x : k.cells)
      if (x.covered) {
        EXPECT_NEAR(ttg(x), expected(x), 1e-4f) << "TTG before the conductivity " << k.where(x);
      }
  }
  EXPECT_TRUE(isConstCP);
  EXPECT_EQ(conductivity, 1);
  for (const Cell& x : k.cells) {
    EXPECT_NEAR(ttg(x), x.covered ? expected(x) : 0.0f, 1e-4f) << k.where(x);
    EXPECT_EQ(cp(x), x.covered && x.matf != 0 ? 1000.0f : 0.0f) << k.where(x);
  }
  if (g == Grid::Usk) {
    const hc::UskGrid& u = c.ugrid.grid;
    for (i32 b = 1; b <= u.IFBS_L; ++b) c.fields.usFBV(b, HG) = 1000.0 * (b + 0.5);
    hc::acBoundaryTempFromHG(c);
    for (i32 b = 1; b <= u.IFBS_L; ++b)
      EXPECT_NEAR(c.hg.u.usTG_BS(b, 1), b + 0.5f, 1e-4f) << "boundary face " << b;
    EXPECT_EQ(c.hg.u.usTG_BS(u.IFBS_L + 1, 1), 0.0f) << "the spare entry";
    for (const Cell& x : k.cells)
      EXPECT_EQ(k.field(x, HG), fieldValue("HG", x.x)) << "HG restored " << k.where(x);
  } else {
    hc::acBoundaryTempFromHG(c);
    i32 layer = 0;
    for (const Cell& x : k.cells) {
      const bool owned = onOwnedLayer(c.stk, x);
      layer += owned;
      EXPECT_NEAR(ttg(x), x.covered || owned ? expected(x) : 0.0f, 1e-4f) << k.where(x);
    }
    EXPECT_GT(layer, 0) << "every sub-domain of this grid touches the boundary";
  }
  hc::acFreeHG(c);
  EXPECT_FALSE(c.marr.reg.has("TTG"));
  EXPECT_EQ(c.views.TTG.data, nullptr);
}

}  // namespace matprop
