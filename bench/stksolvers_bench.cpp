// The structured linear solvers on the seven-point Poisson system of a 2-D block of 256^2 and a
// 3-D block of 64^3 calculated CVs (unit conductances, correction 0 on the boundary CVs, a
// source that varies from CV to CV), each solved from a zero correction until its own residual
// sum falls below 1e-6 of the start residual. Reported per solve: the iterations or passes
// ("iters") and the relative residual of the result as stkCalcResidual measures it ("relres").
// Goal: P.CGS takes at most the time of KIVA.
//
// KIVA_ILU solves the 3-D block over the CSR store with its ILUT factors (fill limit "SPKT.LFIL"
// as named, drop tolerance 1e-8); it also reports the entries of the factors ("fill") and the
// shares of the solve time taken by the fill of the store ("fillshare"), the factorisation
// ("ilutshare") and the iterations ("runshare"). Goal: KIVA_ILU takes at most the time of KIVA.
//
// KIVAIteration and ResidualSweep: one KIVA iteration (diagonal scaling, serial) on the same
// system over 128^3 calculated CVs (and, for the iteration, over 128^2, 256^2 and 512^2 CVs of
// a 2-D block), against one residual sweep of stkCalcResidual on it; "nsPerCV" is the
// iteration time per calculated CV. An
// iteration is timed as the difference of a solve of kIters iterations and one of none (the
// set-up before the loop cancels), divided by kIters; the sweep is timed in the same loop, and
// "ratio" is the iteration time over the sweep time. Goal: ratio at most 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/stkblock.h"
#include "les/acKIVA_ILU.h"
#include "les/stkATDMA.h"
#include "les/stkCGS.h"
#include "les/stkKIVA.h"
#include "les/stkLES.h"
#include "les/stkSIP.h"
#include "parall/stkSplit.h"

namespace {

using i32 = std::int32_t;

enum Solver { KIVA, ATDMA, SIPPHO, SIPSOL, CGS };

using stkblock::Block;

// KIVA_ILU with the driver's services reduced to what a solve needs: the ILUT settings, a
// fatal error as an exception, and the sweep profiler timing its phases by label suffix.
void BM_KIVA_ILU(benchmark::State& state, std::array<i32, 3> calc, i32 lfil) {
  Block b(calc);
  hc::AcHYPREDriver d;
  d.acGetISpeDat = [lfil](std::string_view key, i32& v) {
    v = lfil;
    return key == "SPKT.LFIL";
  };
  d.acGetRSpeDat = [](std::string_view, float&) { return false; };
  d.acError = [](std::string_view a, std::string_view, std::string_view) {
    throw std::runtime_error(std::string(a));
  };
  d.acCheckErrors = [] {};
  d.acCheckAlloc = [](int status, std::string_view) { return status != 0; };
  using Clock = std::chrono::steady_clock;
  std::map<std::string, double> spent;
  Clock::time_point started;
  d.acSweepProfStart = [&](std::string_view, int) { started = Clock::now(); };
  d.acSweepProfStop = [&](std::string_view label) {
    spent[std::string(label.substr(label.find("::") + 2))] +=
        std::chrono::duration<double>(Clock::now() - started).count();
  };
  hc::LesPhi stat;
  stat.Name = "PF";
  const double stop = 1e-6 * b.ref;
  hc::AcCSRCurrent cc;
  cc.cur.les.CurPHI = &stat;
  cc.cur.les.acGetPHIMaxIter = [] { return 100000; };
  cc.cur.les.acLESConverged = [stop](double, double sumRes, double) { return sumRes < stop; };
  hc::AcCSR csr;
  hc::AcKIVA_ILU k;
  hc::acKIVA_ILUInit(k, csr, d, hc::acCSRStkSizes(b.L));
  const hc::AcCSRSystem sys{&b.L, nullptr, false};
  // The Run phase encloses none of the others: each label's time is its own.
  std::int64_t solves = 0, iters = 0;
  for (auto _ : state) {
    std::ranges::fill(b.L.FCOR.span(), 0.0);
    hc::acKIVA_ILUSolve(k, csr, d, sys, cc);
    iters += stat.LESIter;
    ++solves;
  }
  double sum = 0, max = 0;
  hc::stkCalcResidual(b.L, sum, max);
  const double total = spent["FillCSR."] + spent["ilut."] + spent["Run."];
  state.counters["iters"] = static_cast<double>(iters) / static_cast<double>(solves);
  state.counters["relres"] = sum / b.ref;
  state.counters["fill"] = static_cast<double>(csr.mJLU(csr.mNRow + 1) - 1);
  state.counters["fillshare"] = spent["FillCSR."] / total;
  state.counters["ilutshare"] = spent["ilut."] / total;
  state.counters["runshare"] = spent["Run."] / total;
}

void BM_Solve(benchmark::State& state, std::array<i32, 3> calc, Solver solver) {
  Block b(calc);
  hc::LesCurrent cur;
  cur.acGetPHIMaxIter = [] { return 100000; };
  const double stop = 1e-6 * b.ref;
  hc::LesPhi stat;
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

using stkblock::FixedRun;

constexpr std::array<i32, 3> k128{128, 128, 128};
constexpr i32 kIters = 10;

// One residual sweep, timed alone.
double sweepSeconds(const Block& b) {
  double sum = 0, max = 0;
  const auto t0 = std::chrono::steady_clock::now();
  hc::stkCalcResidual(b.L, sum, max);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(max);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_KIVAIteration(benchmark::State& state, std::array<i32, 3> calc) {
  Block b(calc);
  FixedRun run(b);
  double iterTotal = 0, sweepTotal = 0;
  for (auto _ : state) {
    const double none = run.seconds(b, 0);
    const double many = run.seconds(b, kIters);
    const double iter = std::max(many - none, 0.0) / kIters;
    sweepTotal += sweepSeconds(b);
    iterTotal += iter;
    state.SetIterationTime(iter);
  }
  state.counters["ratio"] = iterTotal / sweepTotal;
  state.counters["nsPerCV"] = 1e9 * iterTotal / static_cast<double>(state.iterations()) /
                              (static_cast<double>(calc[0]) * calc[1] * calc[2]);
}

void BM_ResidualSweep(benchmark::State& state) {
  Block b(k128);
  for (auto _ : state) state.SetIterationTime(sweepSeconds(b));
}

BENCHMARK_CAPTURE(BM_KIVAIteration, 3D_128, k128)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_KIVAIteration, 2D_128, (std::array<i32, 3>{128, 128, 1}))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_KIVAIteration, 2D_256, (std::array<i32, 3>{256, 256, 1}))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_KIVAIteration, 2D_512, (std::array<i32, 3>{512, 512, 1}))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_ResidualSweep)->Unit(benchmark::kMillisecond)->UseManualTime();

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
BENCHMARK_CAPTURE(BM_KIVA_ILU, KIVA_ILU_3D_LFIL9, k3D, 9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KIVA_ILU, KIVA_ILU_3D_LFIL1, k3D, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KIVA_ILU, KIVA_ILU_3D_LFIL0, k3D, 0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
