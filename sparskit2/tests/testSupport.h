// Small dense and sparse matrices for the kernel and solver tests, with independent dense
// computations to compare with.
#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "ftools/atNumeric.h"
#include "sparskit2/csrKernels.h"
#include "sparskit2/spktSettings.h"

namespace hc::test {

// A dense n x n matrix, row by row, indexed from 1.
struct Dense {
  int n = 0;
  std::vector<double> v;
  explicit Dense(int size) : n(size), v(static_cast<std::size_t>(size) * size, 0.0) {}
  double& operator()(int i, int j) { return v[static_cast<std::size_t>(i - 1) * n + (j - 1)]; }
  double operator()(int i, int j) const { return v[static_cast<std::size_t>(i - 1) * n + (j - 1)]; }
};

// A CSR matrix; the vectors hold positions 1.. as elements 0..
struct Csr {
  int n = 0;
  std::vector<double> a;
  std::vector<int> ja, ia;
};

// The non-zero entries of d, row by row in column order.
inline Csr toCsr(const Dense& d) {
  Csr c;
  c.n = d.n;
  c.ia.push_back(1);
  for (int i = 1; i <= d.n; ++i) {
    for (int j = 1; j <= d.n; ++j) {
      if (d(i, j) != 0.0) {
        c.a.push_back(d(i, j));
        c.ja.push_back(j);
      }
    }
    c.ia.push_back(static_cast<int>(c.a.size()) + 1);
  }
  return c;
}

// The matrix of a CSR store (entries of one column summed).
inline Dense toDense(const Csr& c) {
  Dense d(c.n);
  for (int i = 1; i <= c.n; ++i)
    for (int k = c.ia[i - 1]; k < c.ia[i]; ++k) d(i, c.ja[k - 1]) += c.a[k - 1];
  return d;
}

// The 5-point Laplacian of an nx x ny grid (4 on the diagonal, -1 to each neighbour).
inline Dense laplacian2d(int nx, int ny) {
  Dense d(nx * ny);
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      const int r = i + nx * (j - 1);
      d(r, r) = 4.0;
      if (i > 1) d(r, r - 1) = -1.0;
      if (i < nx) d(r, r + 1) = -1.0;
      if (j > 1) d(r, r - nx) = -1.0;
      if (j < ny) d(r, r + nx) = -1.0;
    }
  }
  return d;
}

// A non-symmetric matrix with about a third of its off-diagonal entries set (values in
// (-1, 1)) and a diagonal larger than the sum of the magnitudes of its row.
inline Dense randomDominant(int n, ft::RandomState& rs) {
  Dense d(n);
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (j == i || ft::randomuniform(rs) > 0.33) continue;
      d(i, j) = 2.0 * ft::randomuniform(rs) - 1.0;
      sum += std::fabs(d(i, j));
    }
    d(i, i) = sum + 0.5 + ft::randomuniform(rs);
  }
  return d;
}

inline std::vector<double> randomVector(int n, ft::RandomState& rs) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = 2.0 * ft::randomuniform(rs) - 1.0;
  return v;
}

inline std::vector<double> multiply(const Dense& d, const std::vector<double>& x) {
  std::vector<double> y(static_cast<std::size_t>(d.n), 0.0);
  for (int i = 1; i <= d.n; ++i)
    for (int j = 1; j <= d.n; ++j) y[i - 1] += d(i, j) * x[j - 1];
  return y;
}

inline Dense multiply(const Dense& a, const Dense& b) {
  Dense c(a.n);
  for (int i = 1; i <= a.n; ++i)
    for (int j = 1; j <= a.n; ++j)
      for (int k = 1; k <= a.n; ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

// Dense LU without pivoting, in place: U on and above the diagonal, the multipliers of L
// below it.
inline Dense denseLU(Dense d) {
  for (int k = 1; k <= d.n; ++k)
    for (int i = k + 1; i <= d.n; ++i) {
      d(i, k) /= d(k, k);
      for (int j = k + 1; j <= d.n; ++j) d(i, j) -= d(i, k) * d(k, j);
    }
  return d;
}

// x with d x = b, by Gaussian elimination with partial pivoting.
inline std::vector<double> denseSolve(Dense d, std::vector<double> b) {
  const int n = d.n;
  for (int k = 1; k <= n; ++k) {
    int p = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(d(i, k)) > std::fabs(d(p, k))) p = i;
    for (int j = 1; j <= n; ++j) std::swap(d(k, j), d(p, j));
    std::swap(b[k - 1], b[p - 1]);
    for (int i = k + 1; i <= n; ++i) {
      const double f = d(i, k) / d(k, k);
      for (int j = k; j <= n; ++j) d(i, j) -= f * d(k, j);
      b[i - 1] -= f * b[k - 1];
    }
  }
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = n; i >= 1; --i) {
    double s = b[i - 1];
    for (int j = i + 1; j <= n; ++j) s -= d(i, j) * x[j - 1];
    x[i - 1] = s / d(i, i);
  }
  return x;
}

// ILUT factors of a matrix, with the capacity the solver gives them.
struct Factors {
  int n = 0;
  std::vector<double> alu;
  std::vector<int> jlu, ju;
  int code = 0;
};

inline Factors factorise(const Csr& c, int lfil, double droptol) {
  Factors f;
  f.n = c.n;
  const int iwk = spktIlutCapacity(c.n, lfil);
  f.alu.assign(static_cast<std::size_t>(iwk), 0.0);
  f.jlu.assign(static_cast<std::size_t>(iwk), 0);
  f.ju.assign(static_cast<std::size_t>(c.n) + 1, 0);
  std::vector<double> w(static_cast<std::size_t>(c.n) + 1);
  std::vector<int> jw(2 * static_cast<std::size_t>(c.n) + 2);
  f.code = ilut(c.n, c.a, c.ja, c.ia, lfil, droptol, f.alu, f.jlu, f.ju, iwk, w, jw);
  return f;
}

// The unit lower factor L and the upper factor U that the factors stand for.
inline void factorsToDense(const Factors& f, Dense& l, Dense& u) {
  l = Dense(f.n);
  u = Dense(f.n);
  for (int i = 1; i <= f.n; ++i) {
    l(i, i) = 1.0;
    u(i, i) = 1.0 / f.alu[i - 1];
    for (int k = f.jlu[i - 1]; k < f.ju[i - 1]; ++k) l(i, f.jlu[k - 1]) += f.alu[k - 1];
    for (int k = f.ju[i - 1]; k < f.jlu[i]; ++k) u(i, f.jlu[k - 1]) += f.alu[k - 1];
  }
}

inline double maxDiff(std::span<const double> x, std::span<const double> y) {
  double d = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - y[i]));
  return d;
}

}  // namespace hc::test
