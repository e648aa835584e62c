// ILUT preconditioning and the Krylov solvers on the 7-point Poisson matrix of a 64^3 grid, with
// the default settings of the SPKT solvers (fill limit 9, drop tolerance 1e-8, left
// preconditioning, Krylov dimension 15), solved to a relative residual of 1e-6 from a zero
// start. Besides the times of the kernels alone, BM_Solve reports the products with the matrix
// it needed ("products"), the fill of the factors (stored entries of L and U over those of A)
// and the share of the solve's time spent in the factorisation, the preconditioner solves, the
// products and the solver's own vector work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sparskit2/csrKernels.h"
#include "sparskit2/spktKrylov.h"
#include "sparskit2/spktSettings.h"

namespace {

using hc::SpktFPar;
using hc::SpktIPar;

constexpr int kN = 64;

struct Poisson {
  int n = kN * kN * kN;
  std::vector<double> a;
  std::vector<int> ja, ia;
  std::vector<double> rhs;
  Poisson() {
    ia.reserve(static_cast<std::size_t>(n) + 1);
    ia.push_back(1);
    auto add = [&](int col, double v) {
      a.push_back(v);
      ja.push_back(col);
    };
    for (int k = 1; k <= kN; ++k)
      for (int j = 1; j <= kN; ++j)
        for (int i = 1; i <= kN; ++i) {
          const int row = i + kN * (j - 1) + kN * kN * (k - 1);
          if (k > 1) add(row - kN * kN, -1);
          if (j > 1) add(row - kN, -1);
          if (i > 1) add(row - 1, -1);
          add(row, 6);
          if (i < kN) add(row + 1, -1);
          if (j < kN) add(row + kN, -1);
          if (k < kN) add(row + kN * kN, -1);
          ia.push_back(static_cast<int>(a.size()) + 1);
        }
    rhs.assign(static_cast<std::size_t>(n), 1.0);
  }
};

const Poisson& poisson() {
  static const Poisson p;
  return p;
}

struct Factors {
  hc::SpktSettings s;
  std::vector<double> alu, w;
  std::vector<int> jlu, ju, jw;
  explicit Factors(int n) : s(hc::spktSettings(std::nullopt, std::nullopt, n)) {
    alu.resize(static_cast<std::size_t>(s.mIWK));
    jlu.resize(static_cast<std::size_t>(s.mIWK));
    ju.resize(static_cast<std::size_t>(n) + 1);
    w.resize(static_cast<std::size_t>(n) + 1);
    jw.resize(2 * static_cast<std::size_t>(n) + 2);
  }
  int factorise(const Poisson& p) {
    return hc::ilut(p.n, p.a, p.ja, p.ia, s.mLFIL, s.mDropTol, alu, jlu, ju, s.mIWK, w, jw);
  }
  // Stored entries of L and U, the diagonal included.
  double entries(int n) const { return jlu[static_cast<std::size_t>(n)] - (n + 2) + n; }
};

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_Ilut(benchmark::State& state) {
  const Poisson& p = poisson();
  Factors f(p.n);
  for (auto _ : state) {
    if (f.factorise(p) != 0) state.SkipWithError("ilut failed");
    benchmark::ClobberMemory();
  }
  state.counters["fill"] = f.entries(p.n) / static_cast<double>(p.a.size());
}
BENCHMARK(BM_Ilut)->Unit(benchmark::kMillisecond);

void BM_LUSolve(benchmark::State& state) {
  const Poisson& p = poisson();
  Factors f(p.n);
  f.factorise(p);
  std::vector<double> x(static_cast<std::size_t>(p.n));
  for (auto _ : state) {
    hc::csrLUSolve(p.n, p.rhs, x, f.alu, f.jlu, f.ju);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_LUSolve)->Unit(benchmark::kMillisecond);

void BM_MatVec(benchmark::State& state) {
  const Poisson& p = poisson();
  std::vector<double> y(static_cast<std::size_t>(p.n));
  for (auto _ : state) {
    hc::csrMatVec(p.n, p.rhs, y, p.a, p.ja, p.ia);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_MatVec)->Unit(benchmark::kMillisecond);

// Arg 0: BCGSTAB, 1: GMRES.
void BM_Solve(benchmark::State& state) {
  const Poisson& p = poisson();
  const int n = p.n;
  const bool gmres = state.range(0) == 1;
  Factors f(n);
  const int need = gmres ? 17 * n + 167 : 8 * n;
  std::vector<double> work(static_cast<std::size_t>(need)), sol(static_cast<std::size_t>(n));
  hc::SpktBCGSTABState bst;
  hc::SpktArnoldiState gst;
  SpktIPar ipar;
  SpktFPar fpar;
  double tIlut = 0, tPre = 0, tMat = 0, tAll = 0;
  int products = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (f.factorise(p) != 0) state.SkipWithError("ilut failed");
    const auto t1 = Clock::now();
    tIlut += seconds(t0, t1);
    ipar = SpktIPar{};
    fpar = SpktFPar{};
    ipar(hc::kIpPrecond) = 1;
    ipar(hc::kIpStopKind) = 1;
    ipar(hc::kIpWorkLen) = need;
    ipar(hc::kIpKrylov) = 15;
    ipar(hc::kIpLimit) = 1000;
    fpar(hc::kFpRtol) = 1e-6;
    fpar(hc::kFpAtol) = 0.0;
    std::fill(sol.begin(), sol.end(), 0.0);
    for (;;) {
      if (gmres)
        hc::spktGMRES(gst, n, p.rhs, sol, ipar, fpar, work);
      else
        hc::spktBCGSTAB(bst, n, p.rhs, sol, ipar, fpar, work);
      const int code = ipar(hc::kIpReq);
      if (code <= 0) break;
      const auto in = std::span<const double>(work).subspan(ipar(hc::kIpIn) - 1, n);
      const auto out = std::span<double>(work).subspan(ipar(hc::kIpOut) - 1, n);
      const auto a = Clock::now();
      if (code == hc::kSpktMatVec) {
        hc::csrMatVec(n, in, out, p.a, p.ja, p.ia);
        tMat += seconds(a, Clock::now());
      } else {
        hc::csrLUSolve(n, in, out, f.alu, f.jlu, f.ju);
        tPre += seconds(a, Clock::now());
      }
    }
    tAll += seconds(t0, Clock::now());
    products = ipar(hc::kIpCount);
    if (ipar(hc::kIpReq) != hc::kSpktConverged) state.SkipWithError("the solve did not converge");
  }
  // The true relative residual of the last solve.
  std::vector<double> ax(static_cast<std::size_t>(n));
  hc::csrMatVec(n, sol, ax, p.a, p.ja, p.ia);
  double r2 = 0, b2 = 0;
  for (int i = 0; i < n; ++i) {
    r2 += (p.rhs[i] - ax[i]) * (p.rhs[i] - ax[i]);
    b2 += p.rhs[i] * p.rhs[i];
  }
  state.counters["products"] = products;
  state.counters["fill"] = f.entries(n) / static_cast<double>(p.a.size());
  state.counters["residual"] = std::sqrt(r2 / b2);
  state.counters["ilut%"] = 100 * tIlut / tAll;
  state.counters["precond%"] = 100 * tPre / tAll;
  state.counters["matvec%"] = 100 * tMat / tAll;
  state.counters["solver%"] = 100 * (tAll - tIlut - tPre - tMat) / tAll;
}
BENCHMARK(BM_Solve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
