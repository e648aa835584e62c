// A driver that answers the Krylov solvers' requests with the sparse kernels, recording them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sparskit2/spktKrylov.h"
#include "sparskit2/tests/testSupport.h"

namespace hc::test {

// One request a solver made: its code, the work positions of its input and output, and the
// count of products (ipar(7)) when it was made.
struct Request {
  int code, in, out, count;
  bool operator==(const Request&) const = default;
};

inline std::string toString(const std::vector<Request>& log) {
  std::string s;
  for (const Request& r : log)
    s += std::to_string(r.code) + ":" + std::to_string(r.in) + ">" + std::to_string(r.out) + "@" +
         std::to_string(r.count) + " ";
  return s;
}

// A solver bound to its state: called with (n, rhs, sol, ipar, fpar, work).
using Solver = std::function<void(int, std::span<const double>, std::span<double>, SpktIPar&,
                                  SpktFPar&, std::span<double>)>;

// Answers the solver's requests until it ends: products with the matrix by csrMatVec, the
// preconditioner solves by csrLUSolve with m (the identity when m is null). After each
// answer, hook (when given) may look at the request and change its output. Returns the
// number of calls of the solver; the requests go to log when given.
using Hook = std::function<void(const SpktIPar&, const SpktFPar&, std::span<double> out)>;

// Far more calls than any solve of the tests needs: a solve that runs away fails its test.
inline constexpr int kMaxCalls = 20000;

inline int drive(const Solver& solver, const Csr& a, const Factors* m, std::span<const double> rhs,
                 std::span<double> sol, SpktIPar& ipar, SpktFPar& fpar, std::span<double> work,
                 std::vector<Request>* log = nullptr, const Hook& hook = {}) {
  const int n = a.n;
  ipar(kIpReq) = 0;
  int calls = 0;
  for (;;) {
    solver(n, rhs, sol, ipar, fpar, work);
    ++calls;
    const int code = ipar(kIpReq);
    if (code <= 0) return calls;
    if (calls > kMaxCalls) {
      ADD_FAILURE() << "the solve did not end within " << kMaxCalls << " calls";
      return calls;
    }
    if (log) log->push_back({code, ipar(kIpIn), ipar(kIpOut), ipar(kIpCount)});
    const auto in =
        std::span<const double>(work).subspan(static_cast<std::size_t>(ipar(kIpIn) - 1), n);
    const auto out = work.subspan(static_cast<std::size_t>(ipar(kIpOut) - 1), n);
    if (code == kSpktMatVec)
      csrMatVec(n, in, out, a.a, a.ja, a.ia);
    else if (m)
      csrLUSolve(n, in, out, m->alu, m->jlu, m->ju);
    else
      for (int i = 0; i < n; ++i) out[i] = in[i];
    if (hook) hook(ipar, fpar, out);
  }
}

// The usual parameters: preconditioning mode, limit, Krylov dimension and tolerances.
inline void setParams(SpktIPar& ipar, SpktFPar& fpar, int mode, int worklen, int limit = 0,
                      int krylov = 15, double rtol = 1e-10, double atol = 0.0) {
  ipar = SpktIPar{};
  fpar = SpktFPar{};
  ipar(kIpPrecond) = mode;
  ipar(kIpStopKind) = 1;
  ipar(kIpWorkLen) = worklen;
  ipar(kIpKrylov) = krylov;
  ipar(kIpLimit) = limit;
  fpar(kFpRtol) = rtol;
  fpar(kFpAtol) = atol;
}

enum class Method { kCG, kBCGSTAB, kFOM, kGMRES, kFGMRES };

inline const char* methodName(Method m) {
  switch (m) {
    case Method::kCG:
      return "CG";
    case Method::kBCGSTAB:
      return "BCGSTAB";
    case Method::kFOM:
      return "FOM";
    case Method::kGMRES:
      return "GMRES";
    default:
      return "FGMRES";
  }
}

// A solver of the method with a state of its own.
inline Solver makeSolver(Method m) {
  switch (m) {
    case Method::kCG: {
      auto st = std::make_shared<SpktCGState>();
      return [st](int n, std::span<const double> rhs, std::span<double> sol, SpktIPar& ip,
                  SpktFPar& fp, std::span<double> w) { spktCG(*st, n, rhs, sol, ip, fp, w); };
    }
    case Method::kBCGSTAB: {
      auto st = std::make_shared<SpktBCGSTABState>();
      return [st](int n, std::span<const double> rhs, std::span<double> sol, SpktIPar& ip,
                  SpktFPar& fp, std::span<double> w) { spktBCGSTAB(*st, n, rhs, sol, ip, fp, w); };
    }
    default: {
      auto st = std::make_shared<SpktArnoldiState>();
      auto fn = m == Method::kFOM ? spktFOM : m == Method::kGMRES ? spktGMRES : spktFGMRES;
      return [st, fn](int n, std::span<const double> rhs, std::span<double> sol, SpktIPar& ip,
                      SpktFPar& fp, std::span<double> w) { fn(*st, n, rhs, sol, ip, fp, w); };
    }
  }
}

// The work length each method requires for n equations and Krylov dimension m.
inline int workLength(Method meth, int n, int m = 15) {
  const int tail = m * (m + 1) / 2 + 3 * m + 2;
  switch (meth) {
    case Method::kCG:
      return 5 * n;
    case Method::kBCGSTAB:
      return 8 * n;
    case Method::kFGMRES:
      return n * (2 * m + 2) + tail;
    default:
      return n * (m + 2) + tail;
  }
}

}  // namespace hc::test
