// Speed of the unstructured cell gradients on 10^6 cells of a uniform octree box (the minigrid
// box of 100 x 100 x 100 cells): Gauss-Green with one pass (boundary values, the stored
// gradient as the estimate), Gauss-Green from zero (up to 10 passes, the stop test on), and
// least squares, each against a hand-written loop over the same face arrays doing the same
// arithmetic. Goal: each within 1.3 times its hand loop per pass. The counter gap of the hand
// loops checks that both form the same gradients; "passes" is the passes the routine made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bench/usklsm.h"
#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/equation/uskGrad.h"
#include "core/grid/uskIter.h"
#include "core/minigrid/mgUnstruct.h"

namespace {

using i32 = std::int32_t;

struct Setup {
  hc::HcContext c;
  Setup() {
    hc::MgUnstructSpec sp;
    sp.coarse = {100, 100, 100};
    sp.refine = false;
    hc::mgUnstructBox(c, sp);
    for (hc::UskFaceBS& r : c.ugrid.grid.facebs.span())
      for (float& n : r.Normal) n = -n;
    c.cas.PhiINFO.e.assign(1, {});
    c.cas.PhiINFO(1).Name.assign(1, 'T');
    c.cas.PhiINFO(1).Phase = 4;
    const hc::UskGrid& g = c.ugrid.grid;
    hc::AcFields& f = c.fields;
    hc::uskAllocArray(c, f.reg, "usF8", f.usF8, g.IpCVF, g.IpCVL, 1, 1, 5014);
    hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, g.IFBS_L + 1, 1, 1, 5014);
    hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, g.IpCVF, g.IpCVL, 3, 1, 5014);
    for (cf::Array<double, 3>& v : f.clVEC)
      hc::uskAllocArray(c, f.reg, "clVEC?", v, g.IpCVF, g.IpCVL, 3, 1, 5014);
    const auto phi = [](const hc::UskVec3& x) {
      return std::sin(6.0 * x[0]) + x[1] * x[2] + std::cos(4.0 * x[2]);
    };
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) f.usF8(k, 1) = phi(g.cells(k).Centre);
    for (i32 k = 1; k <= g.IFBS_L; ++k) f.usFBV(k, 1) = phi(g.facebs(k).Centre);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The hand loop of one Gauss-Green pass into G (3 per cell from IpCVF) with the estimate est:
// clear, inner faces (value corrected along the offset of the face centre, axis faces one
// component), boundary faces with the stored value (bound) or extrapolated, the volumes.
void handGaussPass(const hc::UskGrid& g, const double* phi, const double* fbv, bool bound,
                   const hc::UskVec3* est, double* G) {
  const i32 lo = g.IpCVF;
  std::fill(G, G + 3 * static_cast<std::size_t>(g.IsCVL - lo + 1), 0.0);
  const hc::UskFaceXYZ* fx = &g.facexyz(1);
  const hc::UskCell* cells = &g.cells(lo);
  for (i32 f = 0; f < g.IFXYZ_P; ++f) {
    const hc::UskFaceXYZ& r = fx[f];
    const i32 P = std::abs(r.POS) - lo, N = std::abs(r.NEG) - lo;
    const float w = r.Weight, w1 = 1.0f - w;
    const hc::UskVec3 &xP = cells[P].Centre, &xN = cells[N].Centre;
    double v = w * phi[N] + w1 * phi[P];
    for (std::size_t j = 0; j < 3; ++j) {
      const float lin = w * xN[j] + w1 * xP[j];
      const float d = r.Centre[j] - lin;
      v += d * (w * est[N][j] + w1 * est[P][j]);
    }
    const double F = r.Area * v;
    const i32 axis = hc::uskFaceAxis(r.flags);
    if (axis != 0) {
      G[3 * N + axis - 1] += F;
      G[3 * P + axis - 1] -= F;
    } else {
      for (std::size_t j = 0; j < 3; ++j) {
        G[3 * P + j] -= r.Normal[j] * F;
        G[3 * N + j] += r.Normal[j] * F;
      }
    }
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const hc::UskFaceBS& r = g.facebs(b);
    const i32 c = r.Cell - lo;
    double v = phi[c];
    if (bound) {
      v = fbv[b - 1];
    } else {
      for (std::size_t j = 0; j < 3; ++j) v += (r.Centre[j] - cells[c].Centre[j]) * est[c][j];
    }
    for (std::size_t j = 0; j < 3; ++j) G[3 * c + j] -= r.Area * v * r.Normal[j];
  }
  for (i32 c = 0; c <= g.IsCVL - lo; ++c)
    for (std::size_t j = 0; j < 3; ++j) G[3 * c + j] /= cells[c].Volume;
}

// The largest difference between the routine's clgrad and the hand loop's gradient.
double gap(const hc::HcContext& c, const std::vector<double>& G) {
  const cf::Array<double, 3>& R = c.fields.clgrad;
  double d = 0;
  for (std::size_t i = 0; i < G.size(); ++i) d = std::max(d, std::abs(R.data()[i] - G[i]));
  return d;
}

void BM_GaussOnePass(benchmark::State& st) {
  Setup& s = setup();
  hc::UskGradKit k = hc::uskGradKit(s.c);
  for (auto _ : st) hc::usCalcPHIGrad_GAUSS(k, 1, true);
  st.counters["passes"] = 1;
}
BENCHMARK(BM_GaussOnePass)->Unit(benchmark::kMillisecond);

void BM_GaussOnePassHand(benchmark::State& st) {
  Setup& s = setup();
  const hc::UskGrid& g = s.c.ugrid.grid;
  std::vector<double> G(3 * static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1));
  std::vector<hc::UskVec3> est(G.size() / 3);
  const cf::Array<double, 3>& R = s.c.fields.clgrad;
  for (auto _ : st) {
    for (std::size_t i = 0; i < est.size(); ++i)
      for (std::size_t j = 0; j < 3; ++j) est[i][j] = static_cast<float>(R.data()[3 * i + j]);
    handGaussPass(g, s.c.fields.usF8.data(), s.c.fields.usFBV.data(), true, est.data(), G.data());
    benchmark::DoNotOptimize(G.data());
  }
  hc::UskGradKit k = hc::uskGradKit(s.c);
  hc::usCalcPHIGrad_GAUSS(k, 1, true);
  st.counters["gap"] = gap(s.c, G);
}
BENCHMARK(BM_GaussOnePassHand)->Unit(benchmark::kMillisecond);

void BM_GaussFromZero(benchmark::State& st) {
  Setup& s = setup();
  hc::UskGradKit k = hc::uskGradKit(s.c);
  k.MAXGRADITER = 10;
  for (auto _ : st) hc::usCalcPHIGrad_GAUSS(k, 1, false);
}
BENCHMARK(BM_GaussFromZero)->Unit(benchmark::kMillisecond);

// The hand loop of the passes from zero with the stop test of the routine.
void BM_GaussFromZeroHand(benchmark::State& st) {
  Setup& s = setup();
  const hc::UskGrid& g = s.c.ugrid.grid;
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  std::vector<double> G(3 * n);
  std::vector<hc::UskVec3> est(n);
  i32 passes = 0;
  for (auto _ : st) {
    std::fill(est.begin(), est.end(), hc::UskVec3{});
    for (passes = 1; passes <= 10; ++passes) {
      handGaussPass(g, s.c.fields.usF8.data(), s.c.fields.usFBV.data(), false, est.data(),
                    G.data());
      std::array<double, 3> change{}, sum{};
      for (std::size_t c = 0; c < n; ++c)
        for (std::size_t j = 0; j < 3; ++j) {
          const double v = G[3 * c + j];
          change[j] = std::max(change[j], std::abs(v - est[c][j]));
          sum[j] += std::abs(v);
          est[c][j] = static_cast<float>(v);
        }
      double norm = 0;
      for (const double x : sum) norm += (x / n) * (x / n);
      norm = std::sqrt(norm);
      if (change[0] / (norm + 1e-20) < 0.001 && change[1] / (norm + 1e-20) < 0.001 &&
          change[2] / (norm + 1e-20) < 0.001)
        break;
    }
    benchmark::DoNotOptimize(G.data());
  }
  hc::UskGradKit k = hc::uskGradKit(s.c);
  k.MAXGRADITER = 10;
  hc::usCalcPHIGrad_GAUSS(k, 1, false);
  st.counters["gap"] = gap(s.c, G);
  st.counters["passes"] = std::min(passes, 10);
}
BENCHMARK(BM_GaussFromZeroHand)->Unit(benchmark::kMillisecond);

void BM_LeastSquares(benchmark::State& st) {
  Setup& s = setup();
  hc::UskGradKit k = hc::uskGradKit(s.c);
  for (auto _ : st) hc::usCalcPHIGrad_LSM(k, 1, true);
}
BENCHMARK(BM_LeastSquares)->Unit(benchmark::kMillisecond);

// The hand loop of the Gauss-weighted least squares (bench/usklsm.h).
void BM_LeastSquaresHand(benchmark::State& st) {
  Setup& s = setup();
  const hc::UskGrid& g = s.c.ugrid.grid;
  bench::HandLSM store(g);
  std::vector<double> G(store.B.size());
  for (auto _ : st) {
    bench::handLeastSquares(g, s.c.fields.usF8.data(), s.c.fields.usFBV.data(), store, G.data());
    benchmark::DoNotOptimize(G.data());
  }
  hc::UskGradKit k = hc::uskGradKit(s.c);
  hc::usCalcPHIGrad_LSM(k, 1, true);
  st.counters["gap"] = gap(s.c, G);
}
BENCHMARK(BM_LeastSquaresHand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
