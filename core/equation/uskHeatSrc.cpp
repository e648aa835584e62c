/*
 * Adds the energy sources and time terms of the gas and structure temperature to the linear system
 * of the current coefficient set. The time terms are in correction form: the coefficient goes on
 * the diagonal Ap, and the coefficient times (old − present) goes into Rp. Each adding routine
 * opens an Adder on that system, feeds it cell by cell and has to end with store, because the
 * running sum of magnitudes lives in the Adder until then. Both time terms can fill columns of the
 * shared scratch array clAUX, so property views into it hold only until its next use.
 */
#include "core/equation/uskHeatSrc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/base/acContext.h"
#include "core/base/acProf.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkHeat.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskGFUN.h"
#include "core/equation/uskGrad.h"
#include "core/grid/uskIter.h"

namespace hc {

namespace {

// Read-only view of one column; field tables are given the variable's index as the column. A view
// can test false, and the routines below use that test to skip a term or pick a substitute.
template <class T>
UskView<const T> cview(const cf::Array<T, 2>& t, i32 col = 1) {
  return uskView(t, col);
}

double volume(const HcContext& c, i32 cell) {
  return c.ugrid.grid.cells(cell).Volume;
}

// Calls f(cell) for the own cells of the current phase cell list.
template <class F>
void forOwnPhaseCells(const HcContext& c, F&& f) {
  uskForOwnCells(c.ugrid.PhaseCells, c.ugrid.grid.IsCVL, f);
}

// The equation being assembled and its term sum: Ap += a, Rp += s.
struct Adder {
  UskView<double> Ap, Rp;
  double term = 0;
  // The sum continues from the context's value, so what earlier terms of the equation added is
  // kept.
  Adder(HcContext& c, const UskSystem& sys) : Ap(sys.Ap), Rp(sys.Rp), term(c.res.CurRefTotRes) {}
  // Magnitudes are summed so that opposite sources do not cancel: s = 5 followed by s = −3 changes
  // Rp by 2 but the sum by 8.
  void source(i32 P, double s) {
    Rp(P) += s;
    term += std::abs(s);
  }
  // Only the right-hand part s enters the sum; the diagonal part a does not.
  void implicit(i32 P, double a, double s) {
    Ap(P) += a;
    source(P, s);
  }
  void store(HcContext& c) const { c.res.CurRefTotRes = term; }
};

// The system of the current coefficient set.
UskSystem current(HcContext& c) {
  return uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
}

// Steps 3 and 4: the first cell of the phase list held on process 0 of a steady run.
void pinFirstCell(HcContext& c, const Adder& add) {
  if (c.run.MyID != 0 || !c.cas.Main.isSteady || c.ugrid.PhaseCells.size() == 0) return;
  // The list counts from 1, and the size test above keeps this from reading an empty list.
  const i32 P = c.ugrid.PhaseCells.at(1);
  // Assigns instead of adding, so it must follow the cell's sources. With Rp = 0 against a
  // diagonal of 1e40 the solved correction is practically 0 and the cell keeps its temperature;
  // the term sum still holds what the sources counted.
  add.Rp(P) = 0;
  add.Ap(P) = 1e40;
}

}  // namespace

void uskAddTGHeatSources(HcContext& c) {
  const AcIntSources& src = c.cas.Src;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcUskModelArrays& m = c.marr.u;
  const UskView<const float> por = cview(m.Porous), rho = cview(m.RhoG);
  Adder add(c, current(c));
  if (src.IsSrcTG_PF && x.IPF != 0) {
    const UskView<const double> PF = cview(c.fields.usF8, x.IPF);
    if (!c.cas.Main.isSteady) {
      // The reference pressure is the same at both time levels of a run.
      const double P0 = c.cas.P0, dt = c.tgrid.dTime;
      const UskView<const double> PFo = cview(c.fields.usF8OLD, x.IPF);
      forOwnPhaseCells(c, [&](i32 P) {
        // With V = 2, porosity 0.5, a pressure rise of 10 and dt = 0.1 the cell receives
        // 2·0.5·10/0.1 = 100.
        add.source(P, volume(c, P) * uskAt1(por, P) * ((P0 + PF(P)) - (P0 + PFo(P))) / dt);
      });
    }
    const UskView<const double> mflow = cview(c.uskWork.fcMflow);
    if (mflow && rho) {
      const UskFaceDensKit dens = uskFaceDensKit(c);
      const UskGrid& g = c.ugrid.grid;
      uskForEachPhaseFace(c.ugrid, '*', [&](i32 f) {
        const i32 P = g.posCell(f), N = g.negCell(f);
        double w = mflow(f) / uskFaceValueInterp(dens, f, mflow(f));
        // Zero flux over zero density gives NaN, and std::max(w, 0.0) would return that NaN, which
        // would then spread into Rp and the term sum.
        if (std::isnan(w)) w = 0;
        // One side at most gets a nonzero source per face. With PF(P) = 5 and PF(N) = 8, w = 2
        // gives P (5 − 8)·2 = −6 and N nothing; w = −2 gives N (8 − 5)·2 = 6 and P nothing.
        add.source(P, (PF(P) - PF(N)) * std::max(w, 0.0));
        add.source(N, (PF(N) - PF(P)) * std::max(-w, 0.0));
      });
    }
  }
  if (src.IsSrcTG_NU) {
    // The running sum is handed to the context before uskCalcGFUN and read back after it, so a
    // change that call makes to CurRefTotRes is not overwritten by the final store.
    add.store(c);
    uskCalcGFUN(c);
    add.term = c.res.CurRefTotRes;
    const UskView<const float> G = cview(m.GFUN), nu = cview(m.NuG);
    const UskView<const float> nut = c.turb.on() ? cview(m.NuTur) : UskView<const float>{};
    if (G && rho && nu)
      forOwnPhaseCells(c, [&](i32 P) {
        const float v = nut ? nu(P) + nut(P) : nu(P);
        add.source(P, acViscHeat(uskAt1(por, P), rho(P), v, G(P), c.ugrid.grid.cells(P).Volume));
      });
  }
  if (x.IHG == 0) {
    if (src.DEV_TG_MODE == 2) {
      const UskView<const float> cp = cview(m.CpG);
      if (x.IUGZ != 0 && rho && cp) {
        const UskView<const double> W = cview(c.fields.usF8, x.IUGZ);
        forOwnPhaseCells(c, [&](i32 P) {
          add.source(P, acTempDriveGrad(W(P), cp(P), uskAt1(por, P), rho(P),
                                        c.ugrid.grid.cells(P).Volume, src.DEV_DTDZ));
        });
      }
      // Runs after the drive term because it replaces the cell's Rp, and also when that term was
      // skipped for want of a velocity, density or heat capacity.
      pinFirstCell(c, add);
    } else if (src.DEV_MODE != 0 && src.DEV_TG_MODE == 0 && src.WhatTZEROID != 0) {
      pinFirstCell(c, add);
    }
  }
  add.store(c);
}

namespace {

// The heat capacity of TG against a level of temperature Te and enthalpy he: the secant
// (h − he)/(TG − Te) where the rule of the enthalpy secant says so, else cp.
float levelCp(bool varying, bool material, double T, double Te, float h, float he, float cp,
              double DELTMIN) {
  if (!stkUsesEnthalpySecant(varying, material, T - Te, DELTMIN)) return cp;
  // For TG = 310, Te = 300 and h − he = 10500 the result is 1050. Subtracting in double keeps the
  // digits of two close single-precision enthalpies.
  return static_cast<float>((double{h} - he) / (T - Te));
}

}  // namespace

void uskAddTimeTermTG(HcContext& c) {
  AcUskModelArrays& m = c.marr.u;
  const AcModel& md = c.model;
  const AcCase& cas = c.cas;
  const AcFields& f = c.fields;
  const i32 itg = cas.PhiIdx.ITG;
  const UskGrid& g = c.ugrid.grid;
  const bool three = md.TemporalSheme == TimeScheme::TTS_3LEVEL;
  const UskView<const double> T = cview(f.usF8, itg), To = cview(f.usF8OLD, itg);
  const UskView<const double> Too = three ? cview(f.usF8OLD_2, itg) : UskView<const double>{};
  UskView<const float> cp = cview(m.CpG), rhoO = cview(m.RhoGold), rhoOO = cview(m.RhoGold_2);
  if (!rhoO) {
    // Without velocities: the density and heat capacity of the flow materials.
    std::int32_t allConst = 0;
    uskCalcMatPropCol(c, "G", "Dens", m.clAUX, auxColumn(AuxCol::FlowDens), allConst);
    uskCalcMatPropCol(c, "G", "CP", m.clAUX, auxColumn(AuxCol::FlowCP), allConst);
    // One density column serves both old levels, and the heat capacity has its own column so that
    // the second call leaves the first result intact.
    rhoO = rhoOO = cview(m.clAUX, auxColumn(AuxCol::FlowDens));
    cp = cview(m.clAUX, auxColumn(AuxCol::FlowCP));
  }
  const UskView<const float> porO = cview(m.PorousOld), porOO = cview(m.PorousOld_2);
  // A secant needs the enthalpy at both levels; without them H is an empty view and gasH below is
  // false in every cell.
  const bool varying = !c.hg.IsCpFromHG && m.HHG.allocated() && m.HHGold.allocated();
  const UskView<const float> H = varying ? cview(m.HHG) : UskView<const float>{};
  const UskView<const float> Ho = varying ? cview(m.HHGold) : UskView<const float>{};
  const UskView<const float> Hoo = varying && three ? cview(m.HHGold_2) : UskView<const float>{};
  // Zero species leaves the Euler branch with the single capacity c1.
  const i32 nConc = md.ConcCount > 0 && m.CoCP.allocated() ? std::min(md.ConcCount, kMaxConc) : 0;
  const bool varyingConc = !c.hg.IsCpFromHG && m.CoHH.allocated() && m.CoHHold.allocated();
  const auto enthalpy = [&](i32 P, i32 slot) {
    return stkHasEnthalpy(cas.HgId.e.data(), cas.HgId.size(), g.usmatf(P), slot);
  };
  const double dt = c.tgrid.dTime, Cold = c.solver.A, Cold2 = c.solver.B;
  Adder add(c, current(c));
  forOwnPhaseCells(c, [&](i32 P) {
    const double o = volume(c, P) / dt;
    const bool gasH = H && enthalpy(P, 1);
    const float c1 =
        levelCp(gasH, true, T(P), To(P), gasH ? H(P) : 0, gasH ? Ho(P) : 0, cp(P), cas.DELTMIN);
    if (three) {
      // HHGold_2 is not part of the test for varying, so its view is checked separately before it
      // is read.
      const bool h2 = gasH && Hoo;
      const float c2 =
          levelCp(h2, true, T(P), Too(P), h2 ? H(P) : 0, h2 ? Hoo(P) : 0, cp(P), cas.DELTMIN);
      // For X = 2, Y = 0.5, o = 1, TG = 11, TGold = 10 and TGold2 = 9, Ap grows by 1.5 and Rp by
      // (−1)·2 − (−2)·0.5 = −1.
      const double X = double{rhoO(P)} * Cold * uskAt1(porO, P) * c1;
      const double Y = double{rhoOO(P)} * Cold2 * uskAt1(porOO, P) * c2;
      add.implicit(P, (X - Y) * o, ((To(P) - T(P)) * X - (Too(P) - T(P)) * Y) * o);
      return;
    }
    float cap = c1;
    if (nConc > 0) {
      cap = 0;
      for (i32 k = 1; k <= nConc; ++k) {
        const std::size_t u = static_cast<std::size_t>(k - 1);
        const bool hk = varyingConc && enthalpy(P, k);
        const float ck = levelCp(hk, true, T(P), To(P), hk ? m.CoHH(P, k) : 0,
                                 hk ? m.CoHHold(P, k) : 0, m.CoCP(P, k), cas.DELTMIN);
        // Weighted by the old mass fractions: capacities 1000 and 2000 with fractions 0.75 and
        // 0.25 give 750 + 500 = 1250.
        cap += ck * static_cast<float>(f.usF8OLD(P, md.ConcPhi[u]));
      }
    }
    const double u = cap * o * rhoO(P) * uskAt1(porO, P);
    add.implicit(P, u, (To(P) - T(P)) * u);
  });
  add.store(c);
}

void uskAddTimeTermTS(HcContext& c) {
  AcUskModelArrays& m = c.marr.u;
  std::int32_t allConst = 0;
  uskCalcMatPropCol(c, "S", "DensS", m.clAUX, auxColumn(AuxCol::StructDens), allConst);
  uskCalcMatPropCol(c, "S", "CP", m.clAUX, auxColumn(AuxCol::StructCP), allConst);
  const i32 its = c.cas.PhiIdx.ITS;
  const bool three = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
  const AcFields& f = c.fields;
  const UskView<const double> S = cview(f.usF8, its), So = cview(f.usF8OLD, its);
  const UskView<const double> Soo = three ? cview(f.usF8OLD_2, its) : UskView<const double>{};
  const UskView<const float> dens = cview(m.clAUX, auxColumn(AuxCol::StructDens));
  const UskView<const float> cp = cview(m.clAUX, auxColumn(AuxCol::StructCP));
  const UskView<const float> por = cview(m.Porous);
  // Cp is a time coefficient here; the heat capacity is the lower-case cp.
  const double dt = c.tgrid.dTime, Cold = c.solver.A, Cold2 = c.solver.B, Cp = c.solver.AmB;
  Adder add(c, current(c));
  forOwnPhaseCells(c, [&](i32 P) {
    // The solid share of the cell: porosity 0.3 leaves 0.7, a porosity above 1 is held at 0 so the
    // diagonal cannot turn negative, and without a porosity table the whole cell is solid.
    const double solid = por ? std::max(1.0 - por(P), 0.0) : 1.0;
    const double s = solid * volume(c, P) / dt * dens(P) * cp(P);
    if (three) {
      add.implicit(P, Cp * s, (Cold * (So(P) - S(P)) - Cold2 * (Soo(P) - S(P))) * s);
    } else {
      add.implicit(P, s, (So(P) - S(P)) * s);
    }
  });
  add.store(c);
}

void uskCalcGradPF(HcContext& c) {
  acSweepProfStart(c, "usCalcPHIGrad::PF", 1);
  if (c.cas.PhiIdx.IPF != 0) usCalcPHIGrad(c, c.cas.PhiIdx.IPF, true);
  acSweepProfStop(c, "usCalcPHIGrad::PF");
}

}  // namespace hc
