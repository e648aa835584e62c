/*
 * Adds the terms of porous models to the cell equations for mass, heat, species and the remaining
 * variables. Each routine walks the own cells with a nonzero model number through forModelCells,
 * asks the model for its numbers by request code, and scales the terms it adds to the equations by
 * the cell volume. The heat, species and general routines carry the residual reference
 * CurRefTotRes in a local sum and write it back after the loop, so nothing else may add to it
 * during the walk. The mass routine leaves that reference alone.
 */
#include "core/equation/uskPorousSrc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkHeat.h"
#include "core/equation/uskSrc.h"

namespace hc {

namespace {

// The model's two outputs for a request at cell P.
struct Answer {
  float out1 = 0, out2 = 0;
};
// The model's second output arrives in a three-component vector, of which only component 0 is
// kept. Both outputs start at 0, so an output the model leaves unset reads as 0.
Answer ask(HcContext& c, i32 model, int code, i32 P) {
  Answer r;
  std::array<float, 3> vec{};
  acCallFSModel(c, model, code, P, r.out1, vec);
  r.out2 = vec[0];
  return r;
}

double noNaN(double v) {
  return std::isnan(v) ? 0.0 : v;
}

// Calls f(cell, model) for the own cells of the current phase list that have a porous model.
template <class F>
void forModelCells(const HcContext& c, F&& f) {
  const UskGrid& g = c.ugrid.grid;
  // An empty usmodelfs has no entry to index, so the walk must end before the first lookup.
  if (g.usmodelfs.empty()) return;
  uskForOwnCells(c.ugrid.PhaseCells, g.IsCVL, [&](i32 P) {
    const i32 m = g.usmodelfs(P);
    if (m != 0) f(P, m);
  });
}

double volume(const HcContext& c, i32 P) {
  return c.ugrid.grid.cells(P).Volume;
}

// The column of user variable `name` of the user table, null when it has none.
UskView<float> userColumn(HcContext& c, const char* name) {
  const i32 u = acFindUserVar(c.cas, c.tools.os, name);
  // Columns count from 1, so 0 means the name was not found. The empty view returned here tests
  // false, which is how the caller knows to skip the output.
  if (u == 0 || !c.fields.usF4.allocated() || u > c.fields.usF4.hi(1)) return {};
  return uskView(c.fields.usF4, u);
}

}  // namespace

void uskAddPorousMassSource(HcContext& c) {
  const bool gala = c.model.IsGALA;
  const double gas = c.model.DensGAS;
  const UskView<double> Rp = c.usrc.sys.Rp, mass = uskView(c.uskWork.clMassCV);
  forModelCells(c, [&](i32 P, i32 m) {
    const double S = ask(c, m, 10, P).out2 * volume(c, P);
    // With IsGALA the right-hand side balances volume, so S = 0.6 at a gas density of 1.2 enters
    // as 0.5, while the mass balance below still receives 0.6.
    Rp(P) += gala ? S / gas : S;
    if (mass) mass(P) += S;
  });
}

void uskAddPorousHeatSources(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcModel& md = c.model;
  const AcCase& cas = c.cas;
  const UskGrid& g = c.ugrid.grid;
  UskWorkArrays& w = c.uskWork;
  AcUskModelArrays& ma = c.marr.u;
  AcFields& f = c.fields;
  // Without a TS variable the gas temperature stands in for it, so ts - tg is 0 and only the heat
  // carried by the rate remains.
  const i32 its = x.ITS != 0 ? x.ITS : x.ITG;
  const i32 nConc = std::min(md.ConcCount, kMaxConc);
  const bool L2 = nConc == 0 && cas.IsL2Model;
  const UskView<float> uTG = userColumn(c, "iSRC_POROUS_TG");
  const UskView<float> uTS = userColumn(c, "iSRC_POROUS_TS");
  const bool secant = !c.hg.IsCpFromHG && ma.HHG.allocated();
  double term = c.res.CurRefTotRes;
  forModelCells(c, [&](i32 P, i32 model) {
    const double V = volume(c, P);
    const double tg = f.usF8(P, x.ITG), ts = f.usF8(P, its);
    if (L2) {
      const double A = ask(c, model, 8, P).out2, B = ask(c, model, 11, P).out2;
      // The two exchange coefficients act as resistances in series: A = 2 with AlfaL2 = B = 10
      // gives 2 / (0.1 + 0.1) = 10.
      const double a = A / (1.0 / double{ma.AlfaL2(P, 1)} + 1.0 / B);
      const double add = (double{ma.TL2(P, 1)} - tg) * a * V;
      w.G.clRp(P, 1) += add;
      w.G.clAp(P, 1) += a * V;
      term += std::abs(add);
      return;
    }
    // std::max(rate, 0.0) returns a NaN first argument unchanged, so a NaN rate has to become 0
    // here or it would spread through the species and heat terms.
    const double rate = noNaN(ask(c, model, 10, P).out2);
    const double alpha = ask(c, model, 12, P).out2;
    double e = 0, d = 0, l = 0, n = 0;
    if (nConc > 0) {
      const i32 kind = acFSModelMassMode(c, model);
      for (i32 j = 0; j < nConc; ++j) {
        const std::size_t u = static_cast<std::size_t>(j);
        const i32 k = md.ConcNo[u];
        const double Y = f.usF8(P, md.ConcPhi[u]);
        double p = 0;
        if (kind == 1) {
          const Answer r = ask(c, model, 20 + k, P);
          // Example: r.out1 = 0.2, rate = 0.1, r.out2 = 0.5 and Y = 0.3 give 0.3 * 0.2 + 0.1 * 0.3
          // = 0.09.
          p = (double{r.out1} + std::max(rate, 0.0)) * (double{r.out2} - Y) + rate * Y;
        } else if (kind == 2) {
          p = double{ask(c, model, 12 + k, P).out2} * rate;
        }
        const double v = ask(c, model, 28 + k, P).out2, cp = ma.CoCP(P, j + 1);
        // The sign of p picks the side: a positive p feeds e and l of the gas, a negative one d
        // and n of the structure. With p = -2, v contributes -2 * v to n and nothing to l.
        e += std::max(p, 0.0) * cp;
        d += std::max(-p, 0.0) * cp;
        l += std::max(p, 0.0) * v;
        n -= std::max(-p, 0.0) * v;
      }
    } else {
      const double q = ask(c, model, 29, P).out2;
      double cp = ma.CpG.allocated() ? double{ma.CpG(P, 1)} : 1.0;
      const i32 mat = g.usmatf(P);
      if (stkUsesEnthalpySecant(secant, stkHasEnthalpy(cas.HgId.e.data(), cas.HgId.size(), mat, 1),
                                tg - ts, cas.DELTMIN)) {
        const float h = uskGetCellMatProp(c, mat, static_cast<float>(ts), 1, P);
        // This cp makes cp * (tg - ts) equal the enthalpy difference: 1200 - 1000 over 100 degrees
        // gives 2. The DELTMIN test above keeps the divisor away from 0.
        cp = (double{ma.HHG(P, 1)} - h) / (tg - ts);
      }
      const double up = std::max(rate, 0.0), down = std::max(-rate, 0.0);
      e = up * cp;
      d = down * cp;
      l = up * q;
      n = -down * q;
    }
    // alpha enters G and H with opposite temperature differences, so that exchange cancels between
    // the two sets; only the gas part counts in the residual reference.
    const double G = (e + alpha) * (ts - tg) + l;
    const double H = (d + alpha) * (tg - ts) + n;
    w.G.clRp(P, 1) += V * G;
    w.G.clCoef12(P, 1) += (e + alpha) * V;
    w.S.clRp(P, 1) += V * H;
    w.S.clCoef12(P, 1) += (d + alpha) * V;
    term += std::abs(V * G);
    if (uTG) uTG(P) = static_cast<float>(G);
    if (uTS) uTS(P) = static_cast<float>(H);
  });
  c.res.CurRefTotRes = term;
}

void uskAddPorousSpeciesSource(HcContext& c, std::int32_t& k) {
  const UskCellSourceKit kit = uskCellSourceKit(c.usrc);
  double term = c.res.CurRefTotRes;
  forModelCells(c, [&](i32 P, i32 model) {
    const i32 kind = acFSModelMassMode(c, model);
    if (kind != 1 && kind != 2) return;
    const double V = volume(c, P);
    const double rate = ask(c, model, 10, P).out2;
    if (kind == 1) {
      const Answer r = ask(c, model, 20 + k, P);
      uskAddCellSource(kit, P, false, (std::max(rate, 0.0) + r.out1) * V, r.out2, 0, term);
      return;
    }
    const double s = ask(c, model, 12 + k, P).out2;
    if (rate > 0) {
      uskAddCellSource(kit, P, false, V * rate, s, 0, term);
    } else {
      // As a linear source a negative rate would weaken the diagonal, so it goes in explicitly: V
      // = 0.5, rate = -2, s = 0.3 and a current value of 0.1 give -0.2.
      uskAddCellSource(kit, P, true, 0, 0, V * rate * (s - kit.phi(P)), term);
    }
  });
  c.res.CurRefTotRes = term;
}

void uskAddPorousModelSources(HcContext& c) {
  const UskCellSourceKit kit = uskCellSourceKit(c.usrc);
  const bool structure = c.usrc.PhaseMode == AcPhaseMode::Struct;
  const int stage = 37 + c.usrc.iphi;
  double term = c.res.CurRefTotRes;
  forModelCells(c, [&](i32 P, i32 model) {
    double d = 0;
    if (!structure) {
      d = ask(c, model, 10, P).out2;
      if (std::isnan(d) || d < 0) d = 0;
    }
    const Answer r = ask(c, model, stage, P);
    // Example: r.out1 = -5, d = 1 and a volume of 2 give -8. The source then uses 8 toward the
    // cell's current value, which pulls the value nowhere and only damps its change.
    const double coef = (double{r.out1} + d) * volume(c, P);
    // A negative coefficient only strengthens the diagonal.
    uskAddCellSource(kit, P, false, std::abs(coef), coef >= 0 ? double{r.out2} : kit.phi(P), 0,
                     term);
  });
  c.res.CurRefTotRes = term;
}

}  // namespace hc
