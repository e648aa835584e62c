// Speed of the unstructured assembly: uskPrepareFVE of a flow scalar (conductivity from a
// constant material property, a mass flux along X, QUICK) on 10^6 cells of a uniform box,
// against a hand-written loop forming the same coefficients on the raw arrays: the diffusion
// coefficient, the least-squares gradient, the conductance and the limited coefficients of
// every inner face, then the residual measures and the relaxation. Goal: uskPrepareFVE within
// 1.3 times the hand loop. The counter gap of BM_PrepareOverHand checks that both form the same
// gradients and coefficients.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <span>
#include <vector>

#include "bench/handloop.h"
#include "bench/uskbox.h"
#include "bench/usklsm.h"
#include "core/base/acContext.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskWork.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/proprows.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kN = 100;
constexpr float kCond = 0.025f;
constexpr double kFlux = 0.002;

struct Setup {
  hc::HcContext c;
  std::unique_ptr<bench::HandLSM> lsm;  // the store of the hand loop's gradient
  Setup() {
    bench::uskBenchBox(c, kN);
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, r.IpCVF, r.IpCVL, 3, 1, 5014);
    hc::uskAllocArray(c, f.reg, "clgradcor", f.clgradcor, r.IpCVF, r.IpCVL, 3, 1, 5014);
    for (cf::Array<double, 3>& v : f.clVEC)
      hc::uskAllocArray(c, f.reg, "clVEC?", v, r.IpCVF, r.IpCVL, 3, 1, 5014);
    hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, 1, 5014);
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& x = g.cells(k).Centre;
      f.usF8(k, 1) = std::sin(6.0 * x[0]) * std::cos(4.0 * x[1]) + x[2];
      f.clgrad(1, k, 1) = 6.0 * std::cos(6.0 * x[0]) * std::cos(4.0 * x[1]);
      f.clgrad(2, k, 1) = -4.0 * std::sin(6.0 * x[0]) * std::sin(4.0 * x[1]);
      f.clgrad(3, k, 1) = 1.0;
    }
    hc::TPhiInfo& p = bench::uskBenchVariable(c, 4);
    for (i32 fc = 1; fc <= g.IFXYZ_P; ++fc)
      c.uskWork.fcMflow(fc, 1) = (g.facexyz(fc).flags & hc::kUskFaceX) != 0 ? kFlux : 0.0;
    hc::AcCase& k = c.cas;
    proprows::materials(k, c.tools.os, {"Fluid"}, {}, {{1, "Cond", proprows::constant(kCond)}});
    p.TypeDiff = 3;
    p.NamDiffX = "Cond";
    p.FVESheme = hc::FVES_QUICK;
    p.Relax = 0.7f;
    k.SigmaTur.e.resize(1);
    lsm = std::make_unique<bench::HandLSM>(g);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_UskPrepareFVE(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) {
    hc::uskPrepareFVE(b.c);
    benchmark::DoNotOptimize(b.c.uskWork.G.clAp.data());
    benchmark::ClobberMemory();
  }
}

// The loop a hand would write for the faces of an octree that carry an axis (every inner face
// of the box): the gradient by the least squares of the routine (bench/usklsm.h), then per face
// the conductance with the cross term of the centres' offsets off the axis, the ratio of the
// upwind gradient along the line of centres, the limited coefficients.
void handLoop(Setup& b) {
  hc::HcContext& c = b.c;
  const hc::UskGrid& g = c.ugrid.grid;
  hc::UskWorkArrays& w = c.uskWork;
  const i32 lo = g.IpCVF;
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - lo + 1);
  double* AP = w.G.clAp.data() - lo;
  double* RP = w.G.clRp.data() - lo;
  double* Apos = w.G.fcApos.data() - 1;
  double* Aneg = w.G.fcAneg.data() - 1;
  float* gam = w.clGamG.data() - lo;
  const double* mflow = w.fcMflow.data() - 1;
  const double* phi = c.fields.usF8.data() - lo;
  bench::handLeastSquares(g, c.fields.usF8.data(), c.fields.usFBV.data(), *b.lsm,
                          c.fields.clgrad.data());
  const double* grad = c.fields.clgrad.data() - 3 * lo;
  std::fill_n(AP + lo, n, 0.0);
  std::fill_n(RP + lo, n, 0.0);
  std::fill_n(Apos + 1, g.IFXYZ_P, 0.0);
  std::fill_n(Aneg + 1, g.IFXYZ_P, 0.0);
  for (i32 k = lo; k <= g.IpCVL; ++k) gam[k] = kCond;
  double term = 1e-40;
  const auto dot = [](const double* x, const auto& v) {
    return x[0] * v[0] + x[1] * v[1] + x[2] * v[2];
  };
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const hc::UskFaceXYZ& r = g.facexyz(f);
    const i32 P = r.POS, N = r.NEG;
    const std::size_t a = (r.flags & hc::kUskFaceX) ? 0 : (r.flags & hc::kUskFaceY) ? 1 : 2;
    const hc::UskVec3 &cp = g.cells(P).Centre, &cn = g.cells(N).Centre;
    std::array<double, 3> dP, dN;
    for (std::size_t e = 0; e < 3; ++e) {
      dP[e] = double{cp[e]} - r.Centre[e];
      dN[e] = double{r.Centre[e]} - cn[e];
    }
    const double aP = gam[P] / dP[a], aN = gam[N] / dN[a];
    const double D = aP * aN / (aP + aN + 1e-20) * r.Area;
    dP[a] = dN[a] = 0.0;
    const double Dadd = D * (dot(grad + 3 * N, dN) + dot(grad + 3 * P, dP));
    const double F = mflow[f];
    const double uB = D + std::max(F, 0.0), uA = D + std::max(-F, 0.0);
    const double delta = phi[P] - phi[N];
    const i32 U = F >= 0 ? N : P;
    const std::array<float, 3> d{cp[0] - cn[0], cp[1] - cn[1], cp[2] - cn[2]};
    double ratio = 0;
    if (!(std::abs(delta) < 1e-10))
      ratio = hc::clipto(2.0 * dot(grad + 3 * U, d) / (delta + 1e-20) - 1.0, -20.0, 20.0);
    const double wU = F >= 0 ? double{r.Weight} : 1.0 - r.Weight;
    const double K = 0.5 * std::abs(F) * hc::acLimiter(hc::FVES_QUICK, 0.1f, ratio, wU);
    Apos[f] = uB;
    Aneg[f] = uA;
    const double toP = (uB - K) * -delta + Dadd, toN = (uA - K) * delta - Dadd;
    AP[P] += uB;
    RP[P] += toP;
    AP[N] += uA;
    RP[N] += toN;
    term += std::abs(toP) + std::abs(toN);
  }
  double sum = 0, tot = 0, mx = 0, pmx = 0;
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    pmx = std::max(pmx, std::abs(phi[k]));
    tot += std::abs(RP[k]);
    sum += RP[k];
    mx = std::max(mx, std::abs(RP[k]));
    AP[k] /= 0.7f;
  }
  benchmark::DoNotOptimize(term);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(tot);
  benchmark::DoNotOptimize(mx);
  benchmark::DoNotOptimize(pmx);
  benchmark::ClobberMemory();
}

void BM_HandLoop(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) handLoop(b);
}

double coefficientGap(Setup& b) {
  hc::UskWorkArrays& w = b.c.uskWork;
  const std::vector<std::span<const double>> arrays = {w.G.clAp.span(), w.G.clRp.span(),
                                                       w.G.fcApos.span(), w.G.fcAneg.span(),
                                                       b.c.fields.clgrad.span()};
  return bench::valueGap(
      arrays, [&] { hc::uskPrepareFVE(b.c); }, [&] { handLoop(b); });
}

// The CPU time of uskPrepareFVE over that of the hand loop, both run in turn.
void BM_PrepareOverHand(benchmark::State& st) {
  Setup& b = setup();
  bench::ratioOverHand(
      st, coefficientGap(b), [&] { hc::uskPrepareFVE(b.c); }, [&] { handLoop(b); });
}

BENCHMARK(BM_UskPrepareFVE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareOverHand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
