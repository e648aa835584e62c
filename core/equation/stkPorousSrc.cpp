/*
 * Adds what the porous models answer in each calculated CV to the equation being assembled. One
 * helper picks the CVs, another asks a model for one stage, and the routines scale the answers by
 * the CV volume. The pressure, species and general routines write to the current views in c.les,
 * while stkPorousTGTS fills separate gas and structure arrays, whose coupling coefficients
 * stkPair.cpp uses in its elimination. A positive mass rate goes into the gas, and its sign
 * decides which phase takes up the heat that comes with it.
 */
#include "core/equation/stkPorousSrc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkHeat.h"
#include "core/grid/stkGrid.h"

namespace hc {

namespace {

// Large enough to drown every ordinary coefficient of a row, yet beyond the range of float, so it
// must stay in double arrays.
constexpr double kTie = 1e40;

// Calls f(q, model) for every calculated CV q with a porous model, iz outermost.
template <class F>
void forModelCVs(const StkGridState& s, F&& f) {
  const cf::Array3<std::int8_t>& mfs = s.g.ModelFS;
  // A case without porous models has no ModelFS array, and the loop then does nothing.
  if (mfs.span().empty()) return;
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const i32 m = mfs(ix, iy, iz);
        if (m == 0) continue;
        f(CvPos{ix, iy, iz, s.held(ix, iy, iz)}, m);
      }
}

// The model's answers to a stage at CV q: the first and the second output.
struct Answer {
  // Both start at 0, so an output the call leaves untouched counts as 0.
  float a = 0, b = 0;
};
Answer ask(HcContext& c, const CvPos& q, i32 model, int stage) {
  Answer r;
  acCallFSModel(c, model, stage, q, r.a, r.b);
  return r;
}
// The stage-10 mass rate (the second output).
double massRate(HcContext& c, const CvPos& q, i32 model) {
  return ask(c, q, model, 10).b;
}

// A linearised source at position p of the current views: c >= 0 gives Ap += c and Rp += c·(v
// - phi) + e, c < 0 Ap += |c| and Rp += e; explicit gives Rp += e only. |Rp increment| goes to
// the source norm.
void addSource(HcContext& c, Idx p, bool explicitOnly, double coef, double v, double e,
               double phi) {
  double add = e;
  if (!explicitOnly) {
    // The absolute value keeps the added diagonal from going negative. With coef 2, v 5, phi 3 and
    // e 0, Ap grows by 2 and Rp by 4.
    c.les.Ap.data[p] += std::abs(coef);
    if (coef >= 0) add += coef * (v - phi);
  }
  c.les.Rp.data[p] += add;
  c.res.CurRefTotRes += std::abs(add);
}

const double* column(HcContext& c, i32 iphi) {
  return c.fields.F8.view().column(iphi).data;
}

}  // namespace

void stkPressPorousSource(HcContext& c) {
  const bool vof = c.cas.PhiIdx.IVOF != 0;
  const double gas = c.model.DensGAS;
  const float* vol = c.stk.volume.span().data();
  double* mass = raw(c.stkWork.MassCV);
  forModelCVs(c.stk, [&](const CvPos& q, i32 m) {
    const Idx p = q.p;
    const double u = massRate(c, q, m) * vol[p];
    c.les.Rp.data[p] += vof ? u / gas : u;
    // MassCV takes the undivided mass even when Rp takes a volume, because stkPressCoefRes sums it
    // into the mass balance.
    mass[p] += u;
  });
}

void stkPorousTGTS(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcModel& md = c.model;
  StkGridState& s = c.stk;
  StkWorkArrays& w = c.stkWork;
  AcStkModelArrays& ma = c.marr.s;
  const double* TG = column(c, x.ITG);
  // Without a structure temperature TS aliases TG, so every term in ts - tg becomes 0.
  const double* TS = x.ITS != 0 ? column(c, x.ITS) : TG;
  double *ApG = raw(w.G.Ap), *RpG = raw(w.G.Rp), *ApS = raw(w.S.Ap), *RpS = raw(w.S.Rp);
  double *C12G = raw(w.Coef12G), *C12S = raw(w.Coef12S);
  const float* vol = s.volume.span().data();
  const float* cpg = ma.CpG.span().data();
  const bool species = md.ConcCount > 0;
  std::array<const double*, kMaxConc> Y{};
  for (i32 j = 0; j < md.ConcCount && species; ++j)
    Y[static_cast<std::size_t>(j)] = column(c, md.ConcPhi[static_cast<std::size_t>(j)]);
  const i32 uTG = species ? acFindUserVar(c.cas, c.tools.os, "iSRC_POROUS_TG") : 0;
  const i32 uTS = species ? acFindUserVar(c.cas, c.tools.os, "iSRC_POROUS_TS") : 0;
  const auto userAt = [&](i32 u, Idx p) -> float* {
    if (u == 0 || c.fields.F4.empty() || u > c.fields.F4.hi(3)) return nullptr;
    return c.fields.F4.view().column(u).data + p;
  };

  forModelCVs(s, [&](const CvPos& q, i32 m) {
    const Idx p = q.p;
    const double V = vol[p];
    const double tg = TG[p], ts = TS[p];
    if (!species) {
      const double wr = massRate(c, q, m);
      const double A = ask(c, q, m, 12).a;
      const double B = ask(c, q, m, 29).a;
      double l = cpg != nullptr ? double{cpg[p]} : 1.0;
      if (stkUsesEnthalpySecant(c, q, tg - ts)) {
        const float h =
            stkGetCellMatProp(c, s.g.MatF(q.ix, q.iy, q.iz), static_cast<float>(ts), 1, q);
        // The slope of enthalpy between the two temperatures replaces cp, so l·(ts - tg) is the
        // exact enthalpy difference: 1200 at tg and 1000 at ts, 100 degrees apart, give l = 2. The
        // division needs tg - ts nonzero, and that difference is handed to the test that selects
        // this path.
        l = (double{ma.HHG.span()[static_cast<std::size_t>(p)]} - h) / (tg - ts);
      }
      // Mass carries heat just to the phase that receives it, which is why the two coupling
      // coefficients differ. With l = 1000 and A = 50, a rate of 0.2 gives F = 250 and As = 50; a
      // rate of -0.2 swaps them.
      const double E = std::max(wr, 0.0);
      const double F = E * l + A;
      const double G = (E * B + F * (ts - tg)) * V;
      RpG[p] += G;
      c.res.CurRefTotRes += std::abs(G);
      C12G[p] += F * V;
      const double Es = std::max(-wr, 0.0);
      const double As = l * Es + A;
      RpS[p] += (-Es * B + As * (tg - ts)) * V;
      C12S[p] += As * V;
      return;
    }
    const double A0 = massRate(c, q, m);
    const i32 K = acFSModelMassMode(c, m);
    double Fg = ask(c, q, m, 12).a, Fs = Fg, Qg = 0, Qs = 0;
    for (i32 j = 0; j < md.ConcCount; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      // The stages go by the species number n, whereas Y and CoCP go by the position j in the
      // list; the two need not agree.
      const i32 n = md.ConcNo[k];
      const double y = Y[k][p];
      double X = 0;
      if (K == 1) {
        const Answer r = ask(c, q, m, 20 + n);
        // X is the species mass entering the gas per volume. With r.a = 0.3, A0 = 0.1, r.b = 0.5
        // and y = 0.2 it is 0.4·0.3 + 0.02 = 0.14. For a kind other than 1 or 2 it stays 0,
        // leaving plain heat transfer.
        X = (double{r.a} + std::max(A0, 0.0)) * (double{r.b} - y) + A0 * y;
      } else if (K == 2) {
        X = A0 * double{ask(c, q, m, 12 + n).a};
      }
      const double Q = ask(c, q, m, 28 + n).a;
      const double cj = ma.CoCP.view().column(j + 1).data[p];
      Fg += std::max(X, 0.0) * cj;
      Qg += std::max(X, 0.0) * Q;
      Fs += std::max(-X, 0.0) * cj;
      Qs += std::max(-X, 0.0) * Q;
    }
    const double Kg = Fg * (ts - tg) + Qg;
    const double Ks = Fs * (tg - ts) - Qs;
    RpG[p] += Kg * V;
    C12G[p] += Fg * V;
    c.res.CurRefTotRes += std::abs(Kg * V);
    RpS[p] += Ks * V;
    C12S[p] += Fs * V;
    // The user variables get the source per volume, before the factor V.
    if (float* u = userAt(uTG, p)) *u = static_cast<float>(Kg);
    if (float* u = userAt(uTS, p)) *u = static_cast<float>(Ks);
  });

  // Without a model the temperature of the other phase follows the one the CV has.
  const cf::Array3<std::int8_t>& mfs = s.g.ModelFS;
  const bool models = !mfs.span().empty();
  const std::int32_t* map = s.mapcv.span().data();
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        if (models && mfs(ix, iy, iz) != 0) continue;
        const Idx p = s.held(ix, iy, iz);
        const i32 kind = map[p] & (kMapFlow | kMapStruct);
        if (kind == kMapFlow) {
          // Assignment, not addition: the row's earlier content is dropped. With TG = 350 and TS =
          // 300 the row reads 1e40·correction = 50e40, so TS moves by 50 to the TG used here. CVs
          // with both phase bits or neither are left as they are.
          RpS[p] = (TG[p] - TS[p]) * kTie;
          ApS[p] = kTie;
        } else if (kind == kMapStruct) {
          RpG[p] = (TS[p] - TG[p]) * kTie;
          ApG[p] = kTie;
        }
      }
}

void stkPorousConcSource(HcContext& c, std::int32_t n) {
  const float* vol = c.stk.volume.span().data();
  const double* Y = column(c, c.solve.iCurPHI);
  forModelCVs(c.stk, [&](const CvPos& q, i32 m) {
    const Idx p = q.p;
    const i32 K = acFSModelMassMode(c, m);
    const double V = vol[p];
    if (K == 1) {
      const double t = massRate(c, q, m);
      const Answer r = ask(c, q, m, 20 + n);
      // This equals the exchanged mass X of stkPorousTGTS less t·y, so the two routines must be
      // changed together; the same holds for kind 2.
      addSource(c, p, false, (std::max(t, 0.0) + r.a) * V, r.b, 0, Y[p]);
    } else if (K == 2) {
      const double t = massRate(c, q, m);
      const double ystar = ask(c, q, m, 12 + n).a;
      const double cf = V * t;
      if (t > 0) {
        addSource(c, p, false, cf, ystar, 0, Y[p]);
      } else {
        // A negative cf passed as coefficient would lose its pull towards ystar in addSource, so
        // the term goes in explicitly. With V = 1, t = -0.2, ystar = 0.5 and Y = 0.3, Rp changes
        // by -0.04 and Ap stays.
        addSource(c, p, true, 0, 0, (ystar - Y[p]) * cf, Y[p]);
      }
    }
  });
}

void stkAddPorousModelSources(HcContext& c) {
  const i32 iphi = c.solve.iCurPHI;
  const bool structure = c.solve.CurPHI->Phase == 5;
  const float* vol = c.stk.volume.span().data();
  const double* phi = column(c, iphi);
  forModelCVs(c.stk, [&](const CvPos& q, i32 m) {
    const Idx p = q.p;
    double d = 0;
    if (!structure) {
      d = massRate(c, q, m);
      if (std::isnan(d) || d < 0) d = 0;
    }
    const Answer r = ask(c, q, m, iphi + 37);
    // If the summed coefficient is negative, addSource just enlarges the diagonal, since e is 0
    // here.
    addSource(c, p, false, (double{r.a} + d) * vol[p], r.b, 0, phi[p]);
  });
}

}  // namespace hc
