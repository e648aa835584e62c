// The unstructured linear system of the variable being solved, as the assembly leaves it for
// the linear solvers: for every cell P of the current phase cell list
//
//   clAp(P)·x(P) = Σ (neighbour coefficient)·x(neighbour) + clRp(P)
//
// where each inner face f of the current phase face list couples its POS and NEG cells:
// fcApos(f) is the coefficient of NEG in POS's equation, fcAneg(f) that of POS in NEG's
// equation; x is the correction clFCOR that the solver returns. A cell whose diagonal exceeds
// kUskFixedAp holds a fixed value.
//
// The views point at arrays the assembly owns (the coefficient set of the current phase):
// cell arrays hold the local cells IpCVF..IpCVL (element c - IpCVF), face arrays the inner
// faces 1..IFXYZ_P (element f - 1). The current phase lists are those of the grid service
// (UskGridService::PhaseCells, PhaseFaces).
#pragma once

#include <span>

#include "les/stkLES.h"

namespace hc {

// Diagonal above which a cell holds a fixed value: the single-precision 9e39 widened.
inline constexpr double kUskFixedAp = kStkFixedAp;

struct UskLES {
  std::span<const double> clAp, clRp;      // by cell
  std::span<const double> fcApos, fcAneg;  // by inner face
  std::span<double> clFCOR;                // by cell, halo cells included
  // A parallel run exchanges halos and reduces over the processes; a serial run makes no MPI
  // call.
  bool IsParallel = false;
};

}  // namespace hc
