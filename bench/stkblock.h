// The structured Poisson block of the linear-solver benchmarks: calc[d] calculated CVs along
// each axis that has more than one (a boundary CV at each end), unit conductances, correction 0
// on the boundary CVs, a source that varies from CV to CV; and a KIVA solve of it with a fixed
// iteration count.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "les/stkKIVA.h"
#include "les/stkLES.h"
#include "parall/stkSplit.h"

namespace stkblock {

using i32 = std::int32_t;

// The source of the calculated CV (ix, iy, iz).
inline double source(i32 ix, i32 iy, i32 iz) {
  return std::sin(0.37 * ix + 0.11 * iy * iy + 0.05 * iz) + 0.2;
}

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
          set.Rp(ix, iy, iz) = source(ix, iy, iz);
          ref += std::abs(set.Rp(ix, iy, iz));
        }
  }
};

// The solver's view of a variable whose solves run `limit` iterations (the stop test never
// holds).
struct FixedCount {
  hc::LesPhi stat;
  i32 limit = 0;
  hc::LesCurrent cur;

  FixedCount() {
    cur.acGetPHIMaxIter = [this] { return limit; };
    cur.acLESConverged = [](double, double, double) { return false; };
    cur.CurPHI = &stat;
  }
  FixedCount(const FixedCount&) = delete;
  FixedCount& operator=(const FixedCount&) = delete;
};

// A solve of the Block's system with a fixed iteration count.
struct FixedRun {
  hc::StkKIVA kiva;
  FixedCount count;

  explicit FixedRun(Block& b) {
    if (!hc::stkKIVAAlloc(kiva, b.L).empty()) throw std::runtime_error("allocation failed");
  }
  // Seconds taken by a solve of n iterations from a zero correction.
  double seconds(Block& b, i32 n) {
    std::ranges::fill(b.L.FCOR.span(), 0.0);
    count.limit = n;
    const auto t0 = std::chrono::steady_clock::now();
    hc::stkKIVASolve(kiva, b.L, count.cur, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

}  // namespace stkblock
