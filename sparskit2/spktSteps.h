// What the Krylov solvers of spktKrylov.cpp and spktArnoldi.cpp share: work slots,
// requests, the application of the (preconditioned) operator and the plain vector loops.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "sparskit2/spktKrylov.h"

namespace hc {

// First value of slot k (slots of n values from work position 1).
inline double* spktSlot(std::span<double> work, int n, int k) {
  return work.data() + static_cast<std::ptrdiff_t>(k - 1) * n;
}

// Work position of the first value of slot k. Every slot lies within a work length that fits
// in ipar(4), so the position does too.
inline std::int32_t spktSlotPos(int n, int k) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(k - 1) * n + 1);
}

// Issues request code with input slot in and output slot out.
inline void spktRequest(SpktIPar& ipar, int code, int n, int in, int out) {
  ipar(kIpReq) = code;
  ipar(kIpIn) = spktSlotPos(n, in);
  ipar(kIpOut) = spktSlotPos(n, out);
}

// One application out = op(in) of the operator the solver works on (M^-1 A left, A M^-1
// right, A without preconditioning), through the scratch slot s between its two requests:
//   right: request 5 from in into s, then request 1 from s into out;
//   left:  request 1 from in into s, then request 3 from s into out;
//   none:  request 1 from in into out.
// phase is 0 when the application starts. Returns true when it issued a request (the solver
// returns to its caller and calls again with the same phase), false once the result is in
// out (phase is 0 again).
inline bool spktApplyOp(int& phase, const SpktFlags& f, int n, SpktIPar& ipar, int in, int out,
                        int s) {
  switch (phase) {
    case 0:
      if (f.right) {
        spktRequest(ipar, kSpktRightSolve, n, in, s);
        phase = 1;
      } else if (f.left) {
        spktRequest(ipar, kSpktMatVec, n, in, s);
        phase = 2;
      } else {
        spktRequest(ipar, kSpktMatVec, n, in, out);
        phase = 3;
      }
      return true;
    case 1:
      spktRequest(ipar, kSpktMatVec, n, s, out);
      phase = 3;
      return true;
    case 2:
      spktRequest(ipar, kSpktLeftSolve, n, s, out);
      phase = 3;
      return true;
    default:
      phase = 0;
      return false;
  }
}

// Convergence rate: log10(fpar(3) / fpar(6)) per product made beyond those for fresh
// residuals; 0 when normsValid (the solver's test of the two norms) fails or no such product
// was made.
inline double spktRate(const SpktIPar& ipar, const SpktFPar& fpar, bool normsValid) {
  if (!normsValid || ipar(kIpCount) <= ipar(kIpFresh)) return 0.0;
  return std::log10(fpar(kFpNorm0) / fpar(kFpTested)) / (ipar(kIpCount) - ipar(kIpFresh));
}

// After every call of a solver: where its solve resumes (10 x its step + the phase of the
// operator application), or 0 once the solve has ended.
template <class State>
void markResume(const State& st, SpktIPar& ipar) {
  ipar(kIpResume) = ipar(kIpReq) > 0 ? 10 * st.resume + st.op : 0;
}

// Plain loops over n values.
inline void spktCopy(int n, const double* x, double* y) {
  for (int i = 0; i < n; ++i) y[i] = x[i];
}
// z = x - y
inline void spktSub(int n, const double* x, const double* y, double* z) {
  for (int i = 0; i < n; ++i) z[i] = x[i] - y[i];
}
// y = y + a x
inline void spktAxpy(int n, double a, const double* x, double* y) {
  for (int i = 0; i < n; ++i) y[i] = y[i] + a * x[i];
}
// x = a x
inline void spktScale(int n, double a, double* x) {
  for (int i = 0; i < n; ++i) x[i] = a * x[i];
}

}  // namespace hc
