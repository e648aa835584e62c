// The dense direct solution of a linear system, the oracle of the linear-solver tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace lestest {

// x with A x = b for the n x n matrix A stored row by row (Gaussian elimination with partial
// pivoting).
inline std::vector<double> gaussSolve(std::vector<double> A, std::vector<double> b) {
  const std::size_t n = b.size();
  std::vector<double> x(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t piv = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::abs(A[i * n + k]) > std::abs(A[piv * n + k])) piv = i;
    if (piv != k) {
      for (std::size_t j = 0; j < n; ++j) std::swap(A[k * n + j], A[piv * n + j]);
      std::swap(b[k], b[piv]);
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      const double m = A[i * n + k] / A[k * n + k];
      if (m == 0) continue;
      for (std::size_t j = k; j < n; ++j) A[i * n + j] -= m * A[k * n + j];
      b[i] -= m * b[k];
    }
  }
  for (std::size_t k = n; k-- > 0;) {
    double v = b[k];
    for (std::size_t j = k + 1; j < n; ++j) v -= A[k * n + j] * x[j];
    x[k] = v / A[k * n + k];
  }
  return x;
}

}  // namespace lestest
