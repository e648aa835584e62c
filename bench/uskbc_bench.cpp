// Speed of the unstructured boundary conditions: uskAddBoundaryConds of a flow scalar with
// constant variants on 10^6 cells of a uniform box (the X-low faces held at a value, the X-high
// faces exchanging with an outside value, the Y-low faces a fixed flux, every other boundary
// face a face of no patch), against a hand-written loop adding the same terms and face values
// on the raw arrays. Goal: uskAddBoundaryConds within 1.5 times the hand loop. The counter gap
// of BM_BoundaryCondsOverHand checks that both form the same coefficients and face values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "bench/handloop.h"
#include "bench/uskbox.h"
#include "core/base/acContext.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskIter.h"
#include "core/minigrid/mgUnstruct.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kN = 100;
constexpr float kGam = 0.025f;
// Value and Coef of the three patches: held, exchange, flux.
constexpr float kHeld = 3.0f, kOut = 1.0f, kCoef = 10.0f, kFlux = 0.5f;

struct Setup {
  hc::HcContext c;
  std::vector<i32> held, cooled, heated, walls;
  Setup() {
    bench::uskBenchBox(c, kN);
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, r.IpCVF, r.IpCVL, 3, 1, 5014);
    hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, 1, 5014);
    hc::UskGrid& g = c.ugrid.grid;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) f.usF8(k, 1) = 0.001 * (k % 997);
    bench::uskBenchVariable(c, 1);
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) c.uskWork.clGamG(k, 1) = kGam;
    hc::AcCase& k = c.cas;
    // The three patches by the side of their faces; the others' faces belong to no patch.
    std::vector<i32>* side[3] = {&held, &cooled, &heated};
    const i32 dir[3] = {-1, 1, -2};
    for (i32 fc = 1; fc <= g.IFBS_L; ++fc) {
      hc::UskFaceBS& b = g.facebs(fc);
      b.ObjID = 0;
      const i32 d = hc::uskFaceSignedDir(b.flags);
      bool in = false;
      for (int s = 0; s < 3; ++s)
        if (d == dir[s]) {
          side[s]->push_back(fc);
          b.ObjID = static_cast<std::int16_t>(7 + s);
          in = true;
        }
      if (!in) walls.push_back(fc);
    }
    c.ugrid.lists.NoFaceBS0 = static_cast<i32>(walls.size());
    const float coef[3] = {-1e30f, kCoef, -2e30f}, value[3] = {kHeld, kOut, kFlux};
    k.Main.NoBound = 3;
    k.VBound.e.assign(5, {});
    k.DH_BC.e.assign(5, {});
    for (int s = 0; s < 3; ++s) {
      hc::TPatch t;
      t.active = 1;
      t.Type = 4;
      t.fcLIst = *side[s];
      t.NoFaces = static_cast<i32>(t.fcLIst.size());
      k.Patches.e.push_back(t);
      hc::TSourceEntry& e = k.VBound.e[static_cast<std::size_t>(s)];
      e.IPATCH = s + 1;
      e.IPHI = 1;
      hc::acInitVariant(e.Coef, coef[s]);
      hc::acInitVariant(e.Value, value[s]);
    }
  }
  void zero() {
    std::ranges::fill(c.uskWork.G.clAp.span(), 0.0);
    std::ranges::fill(c.uskWork.G.clRp.span(), 0.0);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Both add into Ap and Rp as they stand; only the comparison of the values clears them first.
void conditions(Setup& b) {
  hc::uskAddBoundaryConds(b.c);
  benchmark::DoNotOptimize(b.c.uskWork.G.clAp.data());
  benchmark::ClobberMemory();
}

void handLoop(Setup& b) {
  hc::HcContext& c = b.c;
  const hc::UskGrid& g = c.ugrid.grid;
  hc::UskWorkArrays& w = c.uskWork;
  const i32 lo = g.IpCVF;
  double* AP = w.G.clAp.data() - lo;
  double* RP = w.G.clRp.data() - lo;
  const float* gam = w.clGamG.data() - lo;
  const double* phi = c.fields.usF8.data() - lo;
  double* fbv = c.fields.usFBV.data() - 1;
  double term = c.res.CurRefTotRes;
  for (const i32 f : b.held) {
    const hc::UskFaceBS& r = g.facebs(f);
    const i32 P = r.Cell;
    const double K = (0.0 + gam[P] / double{r.Dist}) * r.Area;
    const double add = K * (kHeld - phi[P]);
    AP[P] += K;
    RP[P] += add;
    term += std::abs(add);
    fbv[f] = kHeld;
  }
  for (const i32 f : b.cooled) {
    const hc::UskFaceBS& r = g.facebs(f);
    const i32 P = r.Cell;
    const double D = gam[P] / double{r.Dist}, C = kCoef;
    const double K = (0.0 + C * D / (D + C + 1e-40)) * r.Area;
    const double add = K * (kOut - phi[P]);
    AP[P] += K;
    RP[P] += add;
    term += std::abs(add);
    fbv[f] = (D * phi[P] + C * double{kOut}) / (C + D);
  }
  for (const i32 f : b.heated) {
    const hc::UskFaceBS& r = g.facebs(f);
    const i32 P = r.Cell;
    const double D = gam[P] / double{r.Dist};
    const double add = (kFlux - 0.0 * phi[P]) * r.Area;
    RP[P] += add;
    term += std::abs(add);
    fbv[f] = (D * phi[P] + kFlux) / D;
  }
  for (const i32 f : b.walls) fbv[f] = phi[g.facebs(f).Cell];
  c.res.CurRefTotRes = term;
  benchmark::DoNotOptimize(AP);
  benchmark::ClobberMemory();
}

void BM_UskAddBoundaryConds(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) conditions(b);
}

void BM_HandLoop(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) handLoop(b);
}

double termGap(Setup& b) {
  std::vector<std::span<const double>> arrays;
  for (cf::Array<double, 2>* a : {&b.c.uskWork.G.clAp, &b.c.uskWork.G.clRp, &b.c.fields.usFBV})
    arrays.emplace_back(a->span());
  return bench::valueGap(
      arrays,
      [&] {
        b.zero();
        conditions(b);
      },
      [&] {
        b.zero();
        handLoop(b);
      });
}

// The CPU time of uskAddBoundaryConds over that of the hand loop, both run in turn.
void BM_BoundaryCondsOverHand(benchmark::State& st) {
  Setup& b = setup();
  bench::ratioOverHand(
      st, termGap(b), [&] { conditions(b); }, [&] { handLoop(b); });
}

BENCHMARK(BM_UskAddBoundaryConds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryCondsOverHand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
