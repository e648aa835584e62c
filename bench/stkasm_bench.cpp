// Speed of the structured assembly: stkPrepareFVE of a flow scalar (conductivity from a constant
// material property, mass fluxes along X, power-law scheme) on 128^3 calculated CVs, against a
// hand-written loop forming the same coefficients on the raw arrays: the diffusion coefficient,
// the conductances and face coefficients of the three axes, then relaxation and the residual
// measures. Goal: stkPrepareFVE within 1.3 times the hand loop. The counter gap of
// BM_PrepareOverHand checks that both form the same coefficients.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <span>
#include <vector>

#include "bench/handloop.h"
#include "core/base/acContext.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/stkAsm.h"
#include "core/grid/stkGrid.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kN = 130;  // 128 calculated CVs and two boundary CVs per direction

struct Setup {
  hc::HcContext c;
  std::vector<double> work;
  Setup() {
    cf::KidMain& m = c.cas.Main;
    m.NX = m.NY = m.NZ = kN;
    m.NoFMat = 1;
    hc::stkSetSerialRanges(c);
    hc::StkGridState& s = c.stk;
    hc::stkAllocGrid(c, s);
    for (cf::Array1<float>* a : {&s.g.dx, &s.g.dy, &s.g.dz})
      for (i32 i = 1; i <= kN; ++i) (*a)(i) = i == 1 || i == kN ? 0.0f : 0.0078125f;
    for (cf::Array1<float>* a : {&s.g.x, &s.g.y, &s.g.z})
      for (i32 i = 1; i <= kN; ++i) (*a)(i) = 0.0078125f * static_cast<float>(i);
    for (auto& v : s.g.MatF.span()) v = 1;
    hc::stkCalcGeometry(s, c.cas.Patches);
    c.stkWork.need.NoFMat = 1;
    hc::stkInitWorkArrays(c, s, c.stkWork, c.les);
    hc::AcStkModelArrays& a = c.marr.s;
    const auto lo = c.les.IDF, hi = c.les.IDL;
    for (cf::Array3<float>* x : {&a.RhoG, &a.NuG, &a.DDifG, &a.Porous})
      *x = cf::Array3<float>(lo, hi, 1.0f);
    std::fill(a.RhoG.span().begin(), a.RhoG.span().end(), 1.2f);
    c.fields.F8 = hc::stkTable4<double>(lo, hi, 1);
    double v = 0;
    for (double& p : c.fields.F8) p = std::sin(v += 0.001);
    c.views.F8 = c.fields.F8.view();
    std::fill(c.stkWork.dir[0].MFlow.span().begin(), c.stkWork.dir[0].MFlow.span().end(), 0.002);

    hc::AcCase& k = c.cas;
    k.PhiINFO.e.assign(1, {});
    hc::TPhiInfo& p = k.PhiINFO(1);
    p.Name.assign(1, 'T');
    p.Phase = 4;
    p.TypeDiff = 3;
    p.NamDiffX = "Cond";
    p.FVESheme = hc::FVES_POWER;
    p.Relax = 0.7f;
    k.FlowMat.e = {"Fluid"};
    k.MatPropName.e = {"Cond"};
    k.MatPropValue.e.emplace_back();
    hc::acInitVariant(k.MatPropValue.e.back(), 0.025f);
    k.MatIndex.e = {1};
    k.PropIndex.e = {1};
    c.solve.iCurPHI = 1;
    c.solve.CurPHI = &k.PhiINFO(1);
    c.fields.IsUPCoefFVE = false;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_StkPrepareFVE(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) {
    hc::stkPrepareFVE(b.c);
    benchmark::DoNotOptimize(b.c.les.Ap.data);
    benchmark::ClobberMemory();
  }
}

// The same coefficients by hand: GamG = ρ·Cond, per axis the harmonic-mean conductance weighted
// by the face's flow fraction (the case has a porosity array, so stkPrepareFVE weights by it) and
// the power-law pair of each face between calculated CVs, then AP/Relax and the measures.
void handLoop(Setup& b) {
  hc::HcContext& c = b.c;
  const hc::StkGridState& s = c.stk;
  hc::StkCoefSet& G = c.stkWork.G;
  double* AP = G.Ap.span().data();
  double* RP = G.Rp.span().data();
  double* lowC[3] = {G.Aw.span().data(), G.As.span().data(), G.Al.span().data()};
  double* highC[3] = {G.Ae.span().data(), G.An.span().data(), G.Ah.span().data()};
  float* gam = c.stkWork.GamG.span().data();
  const float* rho = c.marr.s.RhoG.span().data();
  const float* por = c.marr.s.Porous.span().data();
  const float* area[3] = {s.areaw.span().data(), s.areas.span().data(), s.areal.span().data()};
  const float* width[3] = {s.g.dx.span().data(), s.g.dy.span().data(), s.g.dz.span().data()};
  const double* mflow[3] = {c.stkWork.dir[0].MFlow.span().data(),
                            c.stkWork.dir[1].MFlow.span().data(),
                            c.stkWork.dir[2].MFlow.span().data()};
  const double* phi = c.fields.F8.data();
  const std::int32_t* map = s.mapcv.span().data();
  const std::ptrdiff_t stride[3] = {1, s.HeldSY, s.HeldSZ};
  const std::size_t n = s.volume.span().size();
  const float cond = 0.025f;
  std::fill(AP, AP + n, 0.0);
  std::fill(RP, RP + n, 0.0);
  for (int d = 0; d < 3; ++d) {
    std::fill(lowC[d], lowC[d] + n, 0.0);
    std::fill(highC[d], highC[d] + n, 0.0);
  }
  for (std::size_t i = 0; i < n; ++i) gam[i] = (map[i] & 3) == 2 ? rho[i] * cond : gam[i];
  double term = 1e-40;
  for (int d = 0; d < 3; ++d) {
    const std::ptrdiff_t sd = stride[d];
    for (i32 iz = 2; iz < kN; ++iz)
      for (i32 iy = 2; iy < kN; ++iy) {
        std::ptrdiff_t pa = s.held(2, iy, iz);
        for (i32 ix = 2; ix < kN; ++ix, ++pa) {
          const i32 ia = d == 0 ? ix : d == 1 ? iy : iz;
          const std::ptrdiff_t pb = pa - sd;
          if ((map[pa] & 2) == 0 || (map[pb] & 2) == 0) continue;
          const double Ha = double{gam[pa]} * 2.0 / width[d][ia - 1];
          const double Hb = double{gam[pb]} * 2.0 / width[d][ia - 2];
          const float fr = hc::acFaceFraction(hc::AcPhaseMode::Flow, por[pa], por[pb]);
          const double D = double{area[d][pa]} * fr * (Ha * Hb / (Ha + Hb + 1e-20));
          const double F = mflow[d][pa];
          const hc::SchemeCoefs k = hc::acSchemeCoefs(hc::FVES_POWER, F, D);
          lowC[d][pa] = k.aP;
          AP[pa] += k.aP;
          const double Na = (phi[pb] - phi[pa]) * k.aP;
          RP[pa] += Na;
          highC[d][pb] = k.aN;
          AP[pb] += k.aN;
          const double Nb = (phi[pa] - phi[pb]) * k.aN;
          RP[pb] += Nb;
          term += std::abs(Na) + std::abs(Nb);
        }
      }
  }
  double sum = 0, tot = 0, mx = 0;
  for (i32 iz = 2; iz < kN; ++iz)
    for (i32 iy = 2; iy < kN; ++iy) {
      std::ptrdiff_t p = s.held(2, iy, iz);
      for (i32 ix = 2; ix < kN; ++ix, ++p) {
        if ((map[p] & 2) == 0) {
          AP[p] = 1e40;
          RP[p] = 0;
          continue;
        }
        tot += std::abs(RP[p]);
        sum += RP[p];
        mx = std::max(mx, std::abs(RP[p]));
        AP[p] /= 0.7f;
      }
    }
  benchmark::DoNotOptimize(term);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(tot);
  benchmark::DoNotOptimize(mx);
  benchmark::ClobberMemory();
}

void BM_HandLoop(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) handLoop(b);
}

// The largest relative difference between the coefficients stkPrepareFVE forms and those of the
// hand loop (AP, RP and the six neighbour arrays): 0 when both form the same coefficients.
double coefficientGap(Setup& b) {
  hc::StkCoefSet& G = b.c.stkWork.G;
  std::vector<std::span<const double>> arrays;
  for (cf::Array3<double>* a : {&G.Ap, &G.Rp, &G.Aw, &G.Ae, &G.As, &G.An, &G.Al, &G.Ah})
    arrays.emplace_back(a->span());
  return bench::valueGap(
      arrays, [&] { hc::stkPrepareFVE(b.c); }, [&] { handLoop(b); });
}

// The CPU time of stkPrepareFVE over that of the hand loop, both run in turn.
void BM_PrepareOverHand(benchmark::State& st) {
  Setup& b = setup();
  bench::ratioOverHand(
      st, coefficientGap(b), [&] { hc::stkPrepareFVE(b.c); }, [&] { handLoop(b); });
}

BENCHMARK(BM_StkPrepareFVE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareOverHand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
