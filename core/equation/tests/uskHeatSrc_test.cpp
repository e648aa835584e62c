// The heat terms of the unstructured TG and TS equations on the minigrid line: the pressure
// work (upwinded at the faces), the viscous heating, the periodic temperature gradient with its
// pin, the TG time term with the enthalpy secant and the TS time term, and the second-order
// convergence of transient conduction in a solid slab under the three-level scheme.
#include "core/equation/uskHeatSrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/equation/uskSrc.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

// The face between cells a and b of the box.
i32 faceBetween(const hc::UskGrid& g, i32 a, i32 b) {
  for (i32 f = 1; f <= g.IFXYZ_P; ++f)
    if ((g.posCell(f) == a && g.negCell(f) == b) || (g.posCell(f) == b && g.negCell(f) == a))
      return f;
  ADD_FAILURE() << "no face " << a << "-" << b;
  return 1;
}

// A line of 3 flow cells with TG (1), PF (2) and UGZ (3), density 1.25, porosity 0.5, CpG 2.
struct HeatBox {
  Box b{uskeq::line(3), {"TG", "PF", "UGZ"}};
  hc::HcContext& c = b.c;
  HeatBox() {
    b.flow(1.25f, 1e-3f);
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.ITG = 1;
    x.IPF = 2;
    x.IUGZ = 3;
    const double PF[] = {10, 30, 70};
    for (i32 k = 1; k <= 3; ++k) {
      c.fields.usF8(k, 2) = PF[k - 1];
      c.fields.usF8(k, 3) = 0.5 * k;
      c.marr.u.Porous(k, 1) = 0.5f;
      c.marr.u.CpG(k, 1) = 2.0f;
    }
  }
  double V(i32 k) const { return b.grid().cells(k).Volume; }
  // The sources of TG through its source pass (the model-source hook calls the heat sources).
  void sources() {
    b.make(1);
    hc::uskAddSources(c);
  }
};

// The pressure work at a face is the inflow into each side times the pressure difference toward
// the other: a face without mass flux adds nothing, and of a face with flux only its downstream
// cell takes the term, whichever way the flux runs. An unsteady run adds V·Por·(PF − PFold)/Δt.
TEST(UskAddTGHeatSources, PressureWorkIsUpwinded) {
  for (const double m : {0.6, -0.6}) {
    for (const bool steady : {true, false}) {
      HeatBox h;
      hc::HcContext& c = h.c;
      c.cas.Src.IsSrcTG_PF = true;
      c.cas.Main.isSteady = steady;
      c.tgrid.dTime = 0.5;
      for (i32 k = 1; k <= 3; ++k) c.fields.usF8OLD(k, 2) = c.fields.usF8(k, 2) - k;
      const hc::UskGrid& g = h.b.grid();
      const i32 closed = faceBetween(g, 1, 2), open = faceBetween(g, 2, 3);
      h.b.Mflow(closed, 1) = 0;
      h.b.Mflow(open, 1) = m;
      h.sources();
      std::vector<double> want(4, 0.0);
      if (!steady)
        for (i32 k = 1; k <= 3; ++k) want[k] = h.V(k) * 0.5 * k / 0.5;
      const i32 P = g.posCell(open), N = g.negCell(open);
      const double w = m / 1.25;
      const auto PF = [&](i32 k) { return c.fields.usF8(k, 2); };
      want[P] += (PF(P) - PF(N)) * std::max(w, 0.0);
      want[N] += (PF(N) - PF(P)) * std::max(-w, 0.0);
      for (i32 k = 1; k <= 3; ++k)
        EXPECT_NEAR(h.b.RpG(k, 1), want[k], 1e-12 * (1 + std::abs(want[k])))
            << "cell " << k << " flux " << m << " steady " << steady;
      // Cell 1 meets only the closed face: a steady run gives it nothing at all.
      if (steady) {
        EXPECT_EQ(h.b.RpG(1, 1), 0.0);
      }
    }
  }
}

// Viscous heating: Por·ρ·(ν + νt)·GFUN·V, the turbulent viscosity only with a turbulence model.
TEST(UskAddTGHeatSources, ViscousHeating) {
  for (const i32 turb : {0, 1}) {
    HeatBox h;
    hc::HcContext& c = h.c;
    c.cas.Src.IsSrcTG_NU = true;
    c.turb.TurbModel = turb;
    hc::AcUskModelArrays& m = c.marr.u;
    h.b.cell(m.GFUN, "GFUN", 1);
    for (i32 k = 1; k <= 3; ++k) {
      m.GFUN(k, 1) = 4.0f * k;
      m.NuTur(k, 1) = 0.25f;
    }
    c.loop.sweep.IsGFUNDone = true;  // GFUN as given
    h.sources();
    for (i32 k = 1; k <= 3; ++k) {
      const double nu = 1e-3 + (turb != 0 ? 0.25 : 0.0);
      const double want = 0.5 * 1.25 * nu * 4.0 * k * h.V(k);
      EXPECT_NEAR(h.b.RpG(k, 1), want, 1e-6 * want) << "cell " << k << " turb " << turb;
    }
  }
}

// The constant streamwise gradient of the periodic temperature: −DTDZ·UGZ·cp·Por·ρ·V in every
// cell, and the first cell pinned on process 0 of a steady run only; the pin alone with the
// periodic drive and a temperature reference; nothing of either with HG.
TEST(UskAddTGHeatSources, PeriodicGradientAndPin) {
  struct Row {
    const char* name;
    i32 DEV_MODE, DEV_TG_MODE, WhatTZERO, MyID;
    bool steady, HG, term, pin;
  };
  const Row rows[] = {
      {"steady, process 0", 1, 2, 0, 0, true, false, true, true},
      {"steady, process 1", 1, 2, 0, 1, true, false, true, false},
      {"unsteady", 1, 2, 0, 0, false, false, true, false},
      {"with HG", 1, 2, 0, 0, true, true, false, false},
      {"shift reference", 1, 0, 1, 0, true, false, false, true},
      {"no reference", 1, 0, 0, 0, true, false, false, false},
      {"no drive", 0, 0, 1, 0, true, false, false, false},
  };
  for (const Row& r : rows) {
    HeatBox h;
    hc::HcContext& c = h.c;
    hc::AcIntSources& s = c.cas.Src;
    s.DEV_MODE = r.DEV_MODE;
    s.DEV_TG_MODE = r.DEV_TG_MODE;
    s.WhatTZEROID = r.WhatTZERO;
    s.DEV_DTDZ = 3.0f;
    c.run.MyID = r.MyID;
    c.cas.Main.isSteady = r.steady;
    if (r.HG) c.cas.PhiIdx.IHG = 2;
    h.sources();
    for (i32 k = 1; k <= 3; ++k) {
      const double term = r.term ? -3.0 * (0.5 * k) * 2.0 * 0.5 * 1.25 * h.V(k) : 0.0;
      if (k == 1 && r.pin) {
        EXPECT_EQ(h.b.ApG(1, 1), 1e40) << r.name;
        EXPECT_EQ(h.b.RpG(1, 1), 0.0) << r.name;
      } else {
        EXPECT_LT(h.b.ApG(k, 1), 1e39) << r.name;
        EXPECT_NEAR(h.b.RpG(k, 1), term, 1e-12 * (1 + std::abs(term))) << r.name << " cell " << k;
      }
    }
  }
}

// The Euler time term of TG: ρold·Porold·V/Δt·c toward TGold, c the secant of the enthalpy
// table where the temperatures differ by DELTMIN or more, CpG where they differ by less (or
// the HG step gave CpG); the three-level form with the two levels' capacities.
TEST(UskAddTimeTermTG, EnthalpySecantAndLevels) {
  struct Row {
    const char* name;
    double TGold;
    bool fromHG, three;
    double c1;
  };
  // TG 300, HHG 1000; HHGold 940 at TGold 280 (secant 3), DELTMIN 0.5, CpG 2.
  const Row rows[] = {
      {"secant", 280.0, false, false, 3.0},
      {"below DELTMIN", 299.8, false, false, 2.0},
      {"CpG from HG", 280.0, true, false, 2.0},
      {"three levels", 280.0, false, true, 3.0},
  };
  for (const Row& r : rows) {
    HeatBox h;
    hc::HcContext& c = h.c;
    hc::AcUskModelArrays& m = c.marr.u;
    h.b.materials({});
    c.cas.HgId(1)[0] = 1;
    c.cas.DELTMIN = 0.5;
    h.b.cell(m.HHG, "HHG", 1);
    h.b.cell(m.HHGold, "HHGold", 1);
    h.b.cell(m.HHGold_2, "HHGold_2", 1);
    c.cas.Main.isSteady = false;
    c.tgrid.dTime = 0.25;
    c.hg.IsCpFromHG = r.fromHG;
    c.model.TemporalSheme = r.three ? hc::TimeScheme::TTS_3LEVEL : hc::TimeScheme::TTS_IMPLICIT;
    c.solver.A = r.three ? 2.0f : 1.0f;
    c.solver.B = r.three ? 0.5f : 0.0f;
    c.solver.AmB = c.solver.A - c.solver.B;
    for (i32 k = 1; k <= 3; ++k) {
      c.fields.usF8(k, 1) = 300;
      c.fields.usF8OLD(k, 1) = r.TGold;
      c.fields.usF8OLD_2(k, 1) = 250;  // HHGold_2 800: secant 4
      m.HHG(k, 1) = 1000;
      m.HHGold(k, 1) = static_cast<float>(1000 - 3 * (300 - r.TGold));
      m.HHGold_2(k, 1) = 800;
      m.RhoGold(k, 1) = 1.5f;
      m.RhoGold_2(k, 1) = 1.75f;
      m.PorousOld(k, 1) = 0.5f;
      m.PorousOld_2(k, 1) = 0.25f;
    }
    h.b.make(1);
    hc::uskSetPhaseArrays(c, h.b.w, c.ules, hc::AcCoefSet::Flow);
    hc::uskAddTimeTermTG(c);
    for (i32 k = 1; k <= 3; ++k) {
      const double o = h.V(k) / 0.25;
      double ap, rp;
      if (r.three) {
        const double X = 1.5 * 2.0 * 0.5 * r.c1, Y = 1.75 * 0.5 * 0.25 * 4.0;
        ap = (X - Y) * o;
        rp = ((r.TGold - 300) * X - (250.0 - 300) * Y) * o;
      } else {
        ap = r.c1 * o * 1.5 * 0.5;
        rp = (r.TGold - 300) * ap;
      }
      EXPECT_NEAR(h.b.ApG(k, 1), ap, 1e-6 * ap) << r.name;
      EXPECT_NEAR(h.b.RpG(k, 1), rp, 1e-6 * std::abs(rp)) << r.name;
    }
  }
}

// The structure line of n cells (every column structure material 1) with TS alone: density 2,
// heat capacity 3, conductivity 4.
struct SolidLine {
  Box b;
  hc::HcContext& c = b.c;
  static hc::MgUnstructSpec spec(i32 n) {
    hc::MgUnstructSpec s = uskeq::line(n);
    s.solidX = n;
    return s;
  }
  explicit SolidLine(i32 n) : b(spec(n), {"TS"}) {
    b.flow(1.0f, 1e-3f);
    b.materials({{-1, "DensS", proprows::constant(2.0f)},
                 {-1, "CP", proprows::constant(3.0f)},
                 {-1, "Cond", proprows::constant(4.0f)}});
    c.cas.PhiIdx.ITS = 1;
    b.phi(1).Phase = 5;
    b.phi(1).LConv = false;
    b.phi(1).NamDiffX = "Cond";
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) c.marr.u.Porous(k, 1) = 0.0f;
  }
};

// The TS time term: (1 − Por)·V/Δt·DensS·CP toward TSold; a wholly porous cell (Por 1) has no
// solid capacity.
TEST(UskAddTimeTermTS, SolidShareOfTheCapacity) {
  for (const float por : {0.0f, 0.25f, 1.0f}) {
    SolidLine s(3);
    hc::HcContext& c = s.c;
    c.cas.Main.isSteady = false;
    c.tgrid.dTime = 0.5;
    for (i32 k = 1; k <= 3; ++k) {
      c.marr.u.Porous(k, 1) = por;
      c.fields.usF8(k, 1) = 20;
      c.fields.usF8OLD(k, 1) = 10;
    }
    s.b.make(1);
    hc::uskSetPhaseArrays(c, s.b.w, c.ules, hc::AcCoefSet::Struct);
    hc::uskAddTimeTermTS(c);
    for (i32 k = 1; k <= 3; ++k) {
      const double a = (1.0 - por) * s.b.grid().cells(k).Volume / 0.5 * 2.0 * 3.0;
      EXPECT_NEAR(s.b.ApS(k, 1), a, 1e-12 * (1 + a)) << por;
      EXPECT_NEAR(s.b.RpS(k, 1), -10.0 * a, 1e-12 * (1 + a)) << por;
    }
  }
}

// Transient conduction in a solid slab of 20 cells, the end cells held at 0, from a sine
// profile to t = 40 (the profile decays to about 1/2) under the three-level scheme (its first step
// Euler): the difference to a run with Δt/16 falls by at least 3.5 when Δt halves.
TEST(UskAddTimeTermTS, ThreeLevelSchemeIsSecondOrder) {
  constexpr i32 n = 20;
  const auto run = [&](i32 steps) {
    SolidLine s(n);
    hc::HcContext& c = s.c;
    c.cas.Main.isSteady = false;
    c.model.TemporalSheme = hc::TimeScheme::TTS_3LEVEL;
    c.tgrid.dTime = 40.0 / steps;
    hc::AcFields& f = c.fields;
    for (i32 k = 1; k <= n; ++k) f.usF8(k, 1) = std::sin(M_PI * (k - 1) / (n - 1));
    for (i32 step = 1; step <= steps; ++step) {
      for (i32 k = 1; k <= n; ++k) {
        f.usF8OLD_2(k, 1) = f.usF8OLD(k, 1);
        f.usF8OLD(k, 1) = f.usF8(k, 1);
      }
      c.solver.A = step == 1 ? 1.0f : 2.0f;
      c.solver.B = step == 1 ? 0.0f : 0.5f;
      c.solver.AmB = c.solver.A - c.solver.B;
      s.b.assemble(1);
      s.b.hold(1, [&](i32 k, double& v) {
        v = 0;
        return k == 1 || k == n;
      });
      s.b.solveAndCorrect();
    }
    std::vector<double> T;
    for (i32 k = 1; k <= n; ++k) T.push_back(f.usF8(k, 1));
    return T;
  };
  const std::vector<double> ref = run(160), coarse = run(10), fine = run(20);
  double eCoarse = 0, eFine = 0;
  for (std::size_t k = 0; k < ref.size(); ++k) {
    eCoarse = std::max(eCoarse, std::abs(coarse[k] - ref[k]));
    eFine = std::max(eFine, std::abs(fine[k] - ref[k]));
  }
  EXPECT_GT(eFine, 0.0);
  EXPECT_GE(eCoarse / eFine, 3.5) << eCoarse << " " << eFine;
}

}  // namespace
