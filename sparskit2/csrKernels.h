// Sparse kernels on matrices in compressed sparse rows: the incomplete LU factorisation with
// threshold and fill limit (ilut), the partial sort it keeps the largest entries with
// (csrQuickSplit), the triangular solve with its factors (csrLUSolve) and the product of a CSR
// matrix with a vector (csrMatVec).
//
// All four are pure functions of their arguments: no state, no output, no allocation. Arrays
// and indices are numbered from 1 (position p of an array is element p-1 of its span).
//
// Input matrix (CSR) of n rows: row i occupies positions ia(i)..ia(i+1)-1 of a (values) and ja
// (columns); column order inside a row is free, and a column held twice counts as the sum of
// its entries.
//
// Factors (modified sparse rows), capacity iwk of alu and jlu:
//   alu(i), i = 1..n    inverse of the i-th diagonal entry of U
//   jlu(1) = n + 2; row i's off-diagonal entries occupy positions jlu(i)..jlu(i+1)-1, jlu(k)
//                       holding the column of alu(k)
//   ju(i)               first U position of row i: jlu(i)..ju(i)-1 hold the multipliers of L
//                       (unit diagonal not stored), ju(i)..jlu(i+1)-1 the U part off the
//                       diagonal, each part in the order the partial sort leaves it.
#pragma once

#include <span>

namespace hc {

// Return codes of ilut.
inline constexpr int kIlutOk = 0;
inline constexpr int kIlutInconsistent = -1;  // a list longer than n, or a position or column
                                              // outside the matrix
inline constexpr int kIlutLFull = -2;         // the L part does not fit into alu/jlu
inline constexpr int kIlutUFull = -3;         // the U part does not fit into alu/jlu
inline constexpr int kIlutBadLfil = -4;       // lfil < 0
inline constexpr int kIlutZeroRow = -5;       // a row without entries or with zeros only

// The pivot that replaces a zero diagonal is (kIlutPivot + droptol) x the row's mean
// magnitude; the constant is the single-precision 0.0001.
inline constexpr double kIlutPivot = static_cast<double>(0.0001f);

// Dual-threshold incomplete LU of the n x n matrix (a, ja, ia). Each row keeps at most lfil
// multipliers in L and the diagonal plus at most lfil - 1 entries in U, the largest ones;
// a multiplier of magnitude <= droptol is dropped before it eliminates, a U entry of magnitude
// <= droptol x (the row's mean magnitude) after the elimination. iwk is the capacity of alu and
// jlu (the spans' sizes bound it too); w (n + 1 reals) and jw (2n integers) are work arrays.
// Returns one of the codes above; on a non-zero code the factors are partly written.
int ilut(int n, std::span<const double> a, std::span<const int> ja, std::span<const int> ia,
         int lfil, double droptol, std::span<double> alu, std::span<int> jlu, std::span<int> ju,
         int iwk, std::span<double> w, std::span<int> jw);

// Permutes values(1..m) and indices(1..m) alike so that |values(p)| >= |values(ncut)| for
// p < ncut and |values(p)| <= |values(ncut)| for p > ncut. ncut < 1 or ncut > m: no change.
void csrQuickSplit(std::span<double> values, std::span<int> indices, int m, int ncut);

// x = (LU)^-1 y with the factors of ilut; x may be the same array as y. Nothing for n < 1.
void csrLUSolve(int n, std::span<const double> y, std::span<double> x, std::span<const double> alu,
                std::span<const int> jlu, std::span<const int> ju);

// One row of each sweep of csrLUSolve, for callers that fuse other work into the sweeps (the
// same arithmetic in the same order). The factor arrays and x are pointers to position 1.
// Forward: row i of L^-1 y, from yi = y(i) and the rows 1..i-1 of the result in x.
inline double csrLURowLower(int i, double yi, const double* x, const double* alu, const int* jlu,
                            const int* ju) {
  double s = yi;
  const int end = ju[i - 1];
  for (int k = jlu[i - 1]; k < end; ++k) s -= alu[k - 1] * x[jlu[k - 1] - 1];
  return s;
}
// Backward: row i of U^-1 v, from vi = v(i) and the rows i+1..n of the result in x.
inline double csrLURowUpper(int i, double vi, const double* x, const double* alu, const int* jlu,
                            const int* ju) {
  double s = vi;
  const int end = jlu[i];
  for (int k = ju[i - 1]; k < end; ++k) s -= alu[k - 1] * x[jlu[k - 1] - 1];
  return alu[i - 1] * s;
}

// y(i) = sum of a(k) x(ja(k)) over the entries k of row i, in entry order (an empty row: 0).
void csrMatVec(int n, std::span<const double> x, std::span<double> y, std::span<const double> a,
               std::span<const int> ja, std::span<const int> ia);

}  // namespace hc
