// The timing of the halo-exchange benchmarks under mpirun: an exchange of ours against a plain
// one, each timed over blocks of iterations, alternating, the best block counting; the time of
// a block is that of the slowest rank.
#pragma once

#include <mpi.h>

#include <algorithm>
#include <utility>

namespace halobench {

// Seconds per exchange of the slowest rank over n exchanges.
template <class F>
double timed(int n, F exchange) {
  MPI_Barrier(MPI_COMM_WORLD);
  const double t0 = MPI_Wtime();
  for (int i = 0; i < n; ++i) exchange();
  double t = (MPI_Wtime() - t0) / n;
  MPI_Allreduce(MPI_IN_PLACE, &t, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return t;
}

// The best seconds per exchange of ours and of the plain one over seven blocks of n each.
template <class Ours, class Plain>
std::pair<double, double> best(int n, Ours ours, Plain plain) {
  double a = 1e30, b = 1e30;
  for (int round = 0; round < 7; ++round) {
    a = std::min(a, timed(n, ours));
    b = std::min(b, timed(n, plain));
  }
  return {a, b};
}

}  // namespace halobench
