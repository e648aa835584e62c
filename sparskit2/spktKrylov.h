// Krylov solvers in reverse communication: spktCG, spktBCGSTAB, spktFOM, spktGMRES and
// spktFGMRES solve A x = b for the n equations of one process without seeing A or the
// preconditioner M. Each call advances the solve until it needs a product with A or a solve
// with M; it then returns with a request in ipar and the positions of the request's input and
// output vectors in the work array. The caller performs the operation and calls again with
// everything unchanged but the output vector, until ipar(1) is 0 or negative (the status).
//
// The caller sets, before the first call: ipar(2) the preconditioning (0 none, 1 left: the
// solver works on M^-1 A, 2 right: on A M^-1), ipar(3) the stop-test kind (1: converged when
// the residual norm is at most rtol x the initial norm + atol, the only kind), ipar(4) the
// length of work, ipar(5) the Krylov dimension m of the restarted solvers (15 when not above
// 1), ipar(6) the limit on the count of products (0 or less: none), fpar(1) rtol (0 <= rtol <
// 1), fpar(2) atol (>= 0, not both 0), fpar(11) = 0, the initial guess in sol, and ipar(1) = 0.
//
// Requests (ipar(1) > 0): the input u is the n values from work position ipar(8), the result
// v goes to the n values from position ipar(9) (they never overlap):
//   1  v = A u          3  v = M^-1 u (left mode only)          5  v = M^-1 u (right mode only)
//
// Statuses (ipar(1) <= 0):
//    0  converged
//   -1  the count of products reached the limit
//   -2  work too short: ipar(4) now holds the length required; sol unchanged, no request made
//   -3  break-down: a divisor exactly 0 (the restarted solvers: ipar(12) holds the code of the
//       orthogonalisation, -4 when every diagonal entry of the triangular factor was 0)
//   -4  tolerances out of range; sol unchanged, no request made
//   -9  a divisor that is not a number or is infinite
//  -10  neither converged nor at the limit: the tested norm was not a number
// On every status but -2 and -4, sol holds the initial guess plus the correction found.
//
// Every inner product is taken over the n local entries by one plain loop (spktDot), so results
// do not depend on a BLAS build. Each solver keeps what must survive between calls in its own
// state struct, so one solve per state object can be under way.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace hc {

// Integer parameters (mIPAR), positions 1..16.
struct SpktIPar {
  std::array<std::int32_t, 16> v{};
  std::int32_t& operator()(int pos) { return v[static_cast<std::size_t>(pos - 1)]; }
  std::int32_t operator()(int pos) const { return v[static_cast<std::size_t>(pos - 1)]; }
};
// Real parameters (mFPAR), positions 1..16.
struct SpktFPar {
  std::array<double, 16> v{};
  double& operator()(int pos) { return v[static_cast<std::size_t>(pos - 1)]; }
  double operator()(int pos) const { return v[static_cast<std::size_t>(pos - 1)]; }
};

// Positions of ipar.
inline constexpr int kIpReq = 1;       // request code (> 0) or status (<= 0); caller: 0 = start
inline constexpr int kIpPrecond = 2;   // preconditioning 0, 1 (left) or 2 (right)
inline constexpr int kIpStopKind = 3;  // stop-test kind (1)
inline constexpr int kIpWorkLen = 4;   // length of work; on status -2 the length required
inline constexpr int kIpKrylov = 5;    // Krylov dimension m of FOM, GMRES, FGMRES
inline constexpr int kIpLimit = 6;     // limit on the count of position 7 (<= 0: none)
inline constexpr int kIpCount = 7;     // products with A made, those for residuals included
inline constexpr int kIpIn = 8;        // work position of the request's input vector
inline constexpr int kIpOut = 9;       // work position of the request's output vector
inline constexpr int kIpResume = 10;   // where the solve resumes (0: not under way)
inline constexpr int kIpStopMet = 11;  // 1 once the stop test was met
inline constexpr int kIpSaved = 12;    // status kept over the final right solve; the
                                       // orthogonalisation code of the restarted solvers
inline constexpr int kIpFresh = 13;    // residuals computed afresh from sol
// Positions of fpar.
inline constexpr int kFpRtol = 1;
inline constexpr int kFpAtol = 2;
inline constexpr int kFpNorm0 = 3;   // initial residual norm
inline constexpr int kFpTarget = 4;  // rtol x initial norm + atol
inline constexpr int kFpNorm = 5;    // current residual norm (an estimate in FOM, GMRES, FGMRES)
inline constexpr int kFpTested = 6;  // the norm the last stop test compared with the target
inline constexpr int kFpRho = 7;     // CG, BCGSTAB: the current rho; at the end: the rate
inline constexpr int kFpAlpha = 8;   // BCGSTAB: alpha of the current iteration
inline constexpr int kFpOmega = 9;   // BCGSTAB: omega of the current iteration

// Request codes and statuses.
inline constexpr int kSpktMatVec = 1;
inline constexpr int kSpktLeftSolve = 3;
inline constexpr int kSpktRightSolve = 5;
inline constexpr int kSpktConverged = 0;
inline constexpr int kSpktLimit = -1;
inline constexpr int kSpktShortWork = -2;
inline constexpr int kSpktBreakdown = -3;
inline constexpr int kSpktBadTolerance = -4;
inline constexpr int kSpktAbnormal = -9;
inline constexpr int kSpktNotANumber = -10;
// Orthogonalisation codes of the restarted solvers (ipar(12)).
inline constexpr int kMgsZeroVector = -1;
inline constexpr int kMgsAbnormal = -2;
inline constexpr int kMgsDependent = -3;
inline constexpr int kMgsNoDiagonal = -4;  // every diagonal entry of R was 0

// Krylov dimension of the restarted solvers when ipar(5) is not above 1.
inline constexpr int kSpktKrylovDefault = 15;

// Preconditioning of the solve under way, from ipar(2) at its start.
struct SpktFlags {
  bool left = false;
  bool right = false;
};

struct SpktCGState {
  SpktFlags flags;
  int resume = 0;  // 0: idle
  int op = 0;      // progress of the operator application under way
  double rho = 0;
};

struct SpktBCGSTABState {
  SpktFlags flags;
  int resume = 0;
  int op = 0;
  double rho = 0, alpha = 0, omega = 0;
};

// State of spktFOM, spktGMRES and spktFGMRES (one object per solver).
struct SpktArnoldiState {
  SpktFlags flags;
  int resume = 0;
  int op = 0;
  int m = 0;  // Krylov dimension
  int k = 0;  // current step of the cycle
  // Positions before the first entry of the packed R, and of c, s and g.
  std::int64_t iR = 0, iC = 0, iS = 0, iG = 0;
};

// The inner product of x and y (n values each), summed in order from 0.
double spktDot(int n, const double* x, const double* y);

// Common start of a solve: -2 when ipar(4) or the work span is shorter than required, the
// flags from ipar(2), positions 7-13 cleared, -4 for tolerances out of range, fpar(3..10)
// cleared and work(1..required) set to 0. False when the solve ends at once.
bool spktInit(SpktFlags& flags, SpktIPar& ipar, SpktFPar& fpar, std::int64_t required,
              std::span<double> work);
// Break-down test of a divisor d: true (ipar(1) = -3 for 0, -9 for a NaN or an infinity) when
// dividing by d is not sound.
bool spktBreakdown(double d, SpktIPar& ipar);
// Stop test of CG and BCGSTAB on the residual r (n values): true to stop, with ipar(1) = -1
// when the count reached the limit (the norm is then not computed), else ipar(11) = 1.
bool spktStopTest(int n, const double* r, SpktIPar& ipar, SpktFPar& fpar);
// Final status, convergence rate (fpar(7)) and sol = sol + d (n values).
void spktFinish(int n, std::span<double> sol, const double* d, SpktIPar& ipar, SpktFPar& fpar);

// Conjugate gradients on M^-1 A (left), A M^-1 (right) or A, with the Euclidean inner
// product; work of 5n.
void spktCG(SpktCGState& st, int n, std::span<const double> rhs, std::span<double> sol,
            SpktIPar& ipar, SpktFPar& fpar, std::span<double> work);
// Stabilised bi-conjugate gradients, shadow residual the initial residual; work of 8n.
void spktBCGSTAB(SpktBCGSTABState& st, int n, std::span<const double> rhs, std::span<double> sol,
                 SpktIPar& ipar, SpktFPar& fpar, std::span<double> work);

// Restarted full orthogonalisation method, GMRES and flexible GMRES. Work: n(m+2) +
// m(m+1)/2 + 3m + 2 for FOM and GMRES, n(2m+2) + m(m+1)/2 + 3m + 2 for FGMRES, laid out as
// the basis v(1..m+1) in slots 1..m+1 (slot k: positions (k-1)n+1..kn), a scratch slot m+2,
// for FGMRES z(1..m) in slots m+3..2m+2, then the packed triangular factor R (column k of the
// Hessenberg matrix from position iR + k(k-1)/2 + 1, m(m+1)/2 + 1 positions), the cosines c
// (m), the sines s (m) and the right-hand side g (m+1) of the small least-squares system.
void spktFOM(SpktArnoldiState& st, int n, std::span<const double> rhs, std::span<double> sol,
             SpktIPar& ipar, SpktFPar& fpar, std::span<double> work);
void spktGMRES(SpktArnoldiState& st, int n, std::span<const double> rhs, std::span<double> sol,
               SpktIPar& ipar, SpktFPar& fpar, std::span<double> work);
void spktFGMRES(SpktArnoldiState& st, int n, std::span<const double> rhs, std::span<double> sol,
                SpktIPar& ipar, SpktFPar& fpar, std::span<double> work);

// The plane rotation (c, s) that maps (x, y) to (r, 0): x becomes r >= 0; y may be
// overwritten. (0, 0) and a NaN give c = 1, s = 0, r = 0.
void spktGivens(double& x, double& y, double& c, double& s);

// Modified Gram-Schmidt with selective re-orthogonalisation of the vector in slot k+1 of basis
// (slots of n values) against slots 1..k: column(1..k+1) receives the coefficients and the
// remaining norm, and slot k+1 is normalised. Returns 0, or -1 (zero vector), -2 (abnormal
// numbers; nothing written in either case) or -3 (the vector vanished: not scaled).
int spktMGSReorth(int n, std::span<double> basis, int k, std::span<double> column);

}  // namespace hc
