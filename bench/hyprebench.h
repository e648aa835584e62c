// What the hypre benchmarks share: a random number of an index, the slowest rank's time of a
// step, the median of the repeats, the hypre layer's driver with the special data of the solve,
// no listing, and a stop of every rank on any error, the pressure variable of the solve, the
// timed rounds of our solve against the direct one and the figures printed.
#pragma once

#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/case/acCore.h"
#include "les/acHYPRE.h"

namespace hyprebench {

inline double hash01(std::uint64_t a) {
  a += 0x9e3779b97f4a7c15ULL;
  a = (a ^ (a >> 30)) * 0xbf58476d1ce4e5b9ULL;
  a = (a ^ (a >> 27)) * 0x94d049bb133111ebULL;
  a ^= a >> 31;
  return static_cast<double>(a >> 11) * 0x1.0p-53;
}

// The slowest rank's time of f.
template <class F>
double timed(F f) {
  MPI_Barrier(MPI_COMM_WORLD);
  const double t0 = MPI_Wtime();
  f();
  double t = MPI_Wtime() - t0;
  MPI_Allreduce(MPI_IN_PLACE, &t, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return t;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The largest of d over all ranks.
inline double maxOverRanks(double d) {
  MPI_Allreduce(MPI_IN_PLACE, &d, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return d;
}

// The largest difference between two vectors of the same length, over all ranks.
inline double maxDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (std::size_t k = 0; k < a.size(); ++k) d = std::max(d, std::abs(a[k] - b[k]));
  return maxOverRanks(d);
}

// The pressure variable PF solved by hypre with an iteration limit, and the current-variable
// record of the hypre layer that points at it.
struct PressVar {
  hc::TPhiInfo pf;
  hc::HypreCurrent cur;

  explicit PressVar(std::int32_t maxIter) {
    pf.Name = "PF";
    pf.LESSolver = "HYPRE";
    pf.MaxIter = maxIter;
    cur.iCurPHI = 1;
    cur.les.CurPHI = &pf;
    cur.les.acGetPHIMaxIter = [maxIter] { return maxIter; };
  }
  PressVar(const PressVar&) = delete;
  PressVar& operator=(const PressVar&) = delete;
};

// The slowest rank's times of the rounds, alternating: our solve, our fill alone, the direct
// solve.
struct Rounds {
  std::vector<double> ours, fills, plain;
};
template <class Ours, class Fill, class Plain>
Rounds alternate(int repeats, Ours ours, Fill fill, Plain plain) {
  Rounds r;
  for (int k = 0; k < repeats; ++k) {
    r.ours.push_back(timed(ours));
    r.fills.push_back(timed(fill));
    r.plain.push_back(timed(plain));
  }
  return r;
}

// The figures of a run (rank 0 prints them): the matvec difference mv of the two matrices, the
// iterations, the largest difference of the corrections, and the medians of the rounds with
// our solve named `ours`.
inline void report(int MyID, const std::string& ours, const Rounds& r, double mv, int ourIter,
                   int directIter, double diff) {
  if (MyID != 0) return;
  const double tOurs = median(r.ours), tFill = median(r.fills), tPlain = median(r.plain);
  const std::string first = "  " + ours + " (fill to read-back) ";
  const auto label = [&](std::string s) {
    if (s.size() < first.size()) s.resize(first.size(), ' ');
    return s;
  };
  std::printf("  matvec difference of the two matrices: %.3g\n", mv);
  std::printf("  iterations: ours %d, direct %d (%s)\n", ourIter, directIter,
              ourIter == directIter ? "equal" : "NOT EQUAL");
  std::printf("  largest difference of the corrections: %.3g\n", diff);
  std::printf("%s%9.1f ms (median of %zu)\n", first.c_str(), tOurs * 1e3, r.ours.size());
  std::printf("%s%9.1f ms (%.1f%%)\n", label("    of which the fill").c_str(), tFill * 1e3,
              100 * tFill / tOurs);
  std::printf("%s%9.1f ms\n", label("  direct (create to destroy)").c_str(), tPlain * 1e3);
  std::printf("  ratio %.2f (goal: at most 1.20)\n", tOurs / tPlain);
}

// The driver of h on process MyID with the text and real special data given (kept by the
// caller for the run). An error is printed and every rank aborts at the next check.
inline void bindDriver(hc::AcHYPRE& h, std::int32_t MyID,
                       const std::map<std::string, std::string>& texts,
                       const std::map<std::string, float>& reals) {
  hc::AcHYPREDriver& d = h.drv;
  d.MyID = MyID;
  d.acGetCSpeDat = [&texts](std::string_view k, std::string& v) {
    const auto it = texts.find(std::string(k));
    v = it == texts.end() ? "" : it->second;
    return it != texts.end();
  };
  d.acGetISpeDat = [](std::string_view, std::int32_t& v) {
    v = 0;
    return false;
  };
  d.acGetRSpeDat = [&reals](std::string_view k, float& v) {
    const auto it = reals.find(std::string(k));
    v = it == reals.end() ? 0.0f : it->second;
    return it != reals.end();
  };
  d.acGetLSpeDat = [](std::string_view, bool& v) {
    v = false;
    return false;
  };
  static bool error = false;
  d.acError = [MyID](std::string_view a, std::string_view b, std::string_view c) {
    std::printf("rank %d: %s %s %s\n", MyID, std::string(a).c_str(), std::string(b).c_str(),
                std::string(c).c_str());
    error = true;
  };
  d.acCheckErrors = [] {
    int any = error ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (any) MPI_Abort(MPI_COMM_WORLD, 9);
  };
  d.acCheckAlloc = [&d](int status, std::string_view name) {
    if (status != 0) d.acError("allocation", name, "");
    return status != 0;
  };
  d.acMsg = [](int n) { return "message " + std::to_string(n); };
}

}  // namespace hyprebench
