// The structured linear solvers on the seven-point Poisson system of a 2-D block of 256^2 and a
// 3-D block of 64^3 calculated CVs (unit conductances, correction 0 on the boundary CVs, a
// source that varies from CV to CV), each solved from a zero correction until its own residual
// sum falls below 1e-6 of the start residual. Reported per solve: the iterations or passes
// ("iters") and the relative residual of the result as stkCalcResidual measures it ("relres").
// Goal: P.CGS takes at most the time of KIVA.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "les/stkATDMA.h"
#include "les/stkCGS.h"
#include "les/stkKIVA.h"
#include "les/stkLES.h"
#include "les/stkSIP.h"
#include "parall/stkSplit.h"

namespace {

using i32 = std::int32_t;

enum Solver { KIVA, ATDMA, SIPPHO, SIPSOL, CGS };

struct Block {
  hc::StkSplit split;
  hc::StkLES L;
  hc::StkCoefSet set;
  double ref = 0;  // the start residual: sum of |Rp|

  explicit Block(std::array<i32, 3> calc) {
    std::array<i32, 3> N{};
    for (int d = 0; d < 3; ++d) {
      N[d] = calc[d] > 1 ? calc[d] + 2 : 1;
      split.range(d) = hc::stkSplitRange(N[d], 1, 0, false, false, false);
    }
    hc::stkLESSetBlock(L, split, N, {false, false, false});
    hc::stkAllocCoefSet(set, L);
    hc::stkViewCoefSet(L, set);
    for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
      for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
        for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) {
          double ap = 0;
          const std::array<std::array<double*, 2>, 3> pairs{
              {{&set.Aw(ix, iy, iz), &set.Ae(ix, iy, iz)},
               {&set.As(ix, iy, iz), &set.An(ix, iy, iz)},
               {&set.Al(ix, iy, iz), &set.Ah(ix, iy, iz)}}};
          for (int d = 0; d < 3; ++d)
            if (N[d] > 1) {
              *pairs[d][0] = *pairs[d][1] = 1;
              ap += 2;
            }
          set.Ap(ix, iy, iz) = ap;
          set.Rp(ix, iy, iz) = std::sin(0.37 * ix + 0.11 * iy * iy + 0.05 * iz) + 0.2;
          ref += std::abs(set.Rp(ix, iy, iz));
        }
  }
};

void BM_Solve(benchmark::State& state, std::array<i32, 3> calc, Solver solver) {
  Block b(calc);
  hc::LesCurrent cur;
  cur.acGetPHIMaxIter = [] { return 100000; };
  const double stop = 1e-6 * b.ref;
  hc::TPhiInfo stat;
  cur.CurPHI = &stat;
  std::int64_t iters = 0;  // calls of the stop test: one per iteration or pass
  cur.acLESConverged = [stop, &iters](double, double sumRes, double) {
    ++iters;
    return sumRes < stop;
  };
  hc::StkKIVA kiva;
  hc::StkATDMA atdma;
  hc::StkSIPPHO sippho;
  hc::StkSIPSOL sipsol;
  hc::StkCGS cgs;
  const std::string_view failed = solver == KIVA     ? hc::stkKIVAAlloc(kiva, b.L)
                                  : solver == ATDMA  ? hc::stkATDMAAlloc(atdma, b.L)
                                  : solver == SIPPHO ? hc::stkSIPPHOAlloc(sippho, b.L)
                                  : solver == SIPSOL ? hc::stkSIPSOLAlloc(sipsol, b.L)
                                                     : hc::stkCGSAlloc(cgs, b.L);
  if (!failed.empty()) {
    state.SkipWithError("allocation failed");
    return;
  }
  std::int64_t solves = 0;
  for (auto _ : state) {
    std::ranges::fill(b.L.FCOR.span(), 0.0);
    switch (solver) {
      case KIVA:
        hc::stkKIVASolve(kiva, b.L, cur, 0);
        break;
      case ATDMA:
        hc::stkATDMASolve(atdma, b.L, cur);
        break;
      case SIPPHO:
        hc::stkSIPPHOSolve(sippho, b.L, cur);
        break;
      case SIPSOL:
        hc::stkSIPSOLSolve(sipsol, b.L, cur, hc::kSIPSOLAlfa);
        break;
      case CGS:
        hc::stkCGSSolve(cgs, b.L, cur);
        break;
    }
    ++solves;
  }
  double sum = 0, max = 0;
  hc::stkCalcResidual(b.L, sum, max);
  state.counters["iters"] = static_cast<double>(iters) / static_cast<double>(solves);
  state.counters["relres"] = sum / b.ref;
}

constexpr std::array<i32, 3> k2D{256, 256, 1};
constexpr std::array<i32, 3> k3D{64, 64, 64};

BENCHMARK_CAPTURE(BM_Solve, KIVA_2D, k2D, KIVA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, ATDMA_2D, k2D, ATDMA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, SIP_PHO_2D, k2D, SIPPHO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, P_SIPSOL_2D, k2D, SIPSOL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, P_CGS_2D, k2D, CGS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, KIVA_3D, k3D, KIVA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, ATDMA_3D, k3D, ATDMA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, SIP_PHO_3D, k3D, SIPPHO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, P_SIPSOL_3D, k3D, SIPSOL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, P_CGS_3D, k3D, CGS)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
