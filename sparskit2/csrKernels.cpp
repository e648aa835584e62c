// Sparse kernels: ILUT, its partial sort, the triangular solve with the factors, the product.
#include "sparskit2/csrKernels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sparskit2/spktArray.h"

namespace hc {

namespace {

void swapEntries(Vec1<double> values, Vec1<int> indices, int p, int q) {
  std::swap(values(p), values(q));
  std::swap(indices(p), indices(q));
}

// csrQuickSplit on views; ilut splits parts of its work arrays with it.
void quickSplit(Vec1<double> values, Vec1<int> indices, int m, int ncut) {
  if (ncut < 1 || ncut > m) return;
  int first = 1, last = m;
  for (;;) {
    // The entry at first is the key; the entries of larger magnitude gather right behind it,
    // and the key then moves to the end of that group, at mid.
    int mid = first;
    const double key = std::fabs(values(mid));
    for (int p = first + 1; p <= last; ++p) {
      if (std::fabs(values(p)) > key) {
        ++mid;
        swapEntries(values, indices, mid, p);
      }
    }
    swapEntries(values, indices, mid, first);
    if (mid == ncut) return;
    if (mid > ncut)
      last = mid - 1;
    else
      first = mid + 1;
  }
}

}  // namespace

void csrQuickSplit(std::span<double> values, std::span<int> indices, int m, int ncut) {
  quickSplit(Vec1<double>(values), Vec1<int>(indices), m, ncut);
}

int ilut(int n, std::span<const double> a, std::span<const int> ja, std::span<const int> ia,
         int lfil, double droptol, std::span<double> alu, std::span<int> jlu, std::span<int> ju,
         int iwk, std::span<double> w, std::span<int> jw) {
  if (lfil < 0) return kIlutBadLfil;
  const Vec1<const double> A(a);
  const Vec1<const int> JA(ja), IA(ia);
  const Vec1<double> ALU(alu), W(w);
  const Vec1<int> JLU(jlu), JU(ju), JW(jw);
  // Positions beyond the arrays never count as capacity.
  const int cap = std::min({iwk, ALU.size(), JLU.size()});
  const int nnzcap = std::min(A.size(), JA.size());

  // ju0: the next free position of alu/jlu. jw(n+1..2n) maps a column of the current row to
  // its position in w (0: absent); jw(1..n) holds the columns of the row's L list (from 1)
  // and U list (from the diagonal position i on).
  int ju0 = n + 2;
  JLU(1) = ju0;
  for (int j = 1; j <= n; ++j) JW(n + j) = 0;
  if (n <= 0) return kIlutOk;
  const Vec1<int> map = JW.part(n + 1, n);

  for (int ii = 1; ii <= n; ++ii) {
    const int j1 = IA(ii), j2 = IA(ii + 1) - 1;
    if (j2 >= j1 && (j1 < 1 || j2 > nnzcap)) return kIlutInconsistent;
    double tnorm = 0.0;
    for (int k = j1; k <= j2; ++k) tnorm += std::fabs(A(k));
    if (tnorm == 0.0) return kIlutZeroRow;
    tnorm /= static_cast<double>(static_cast<float>(j2 - j1 + 1));

    // Unpack the row: the L entries from position 1 on, the diagonal at ii, the U entries from
    // ii+1 on, each part in arrival order. A column held twice adds to its first entry. next:
    // the smallest L column.
    int lenu = 1, lenl = 0, next = ii;
    JW(ii) = ii;
    W(ii) = 0.0;
    map(ii) = ii;
    for (int j = j1; j <= j2; ++j) {
      const int k = JA(j);
      const double t = A(j);
      if (k < 1 || k > n) return kIlutInconsistent;
      const int pos = map(k);
      if (pos != 0) {
        W(pos) += t;
      } else if (k < ii) {
        ++lenl;
        JW(lenl) = k;
        W(lenl) = t;
        map(k) = lenl;
        next = std::min(next, k);
      } else {
        ++lenu;
        const int jpos = ii + lenu - 1;
        JW(jpos) = k;
        W(jpos) = t;
        map(k) = jpos;
      }
    }

    // Eliminate the L entries in increasing column order. Positions 1..jj hold the entries
    // done, jj+1..lenl those still to do; the kept multipliers go to positions 1..len in the
    // order of their elimination. Each fill-in of the L list lies above the column being
    // eliminated, so the next column to do is the first one from `next` on that the map still
    // holds: a short forward scan of the map finds it when the columns lie close together,
    // otherwise a search of the entries still to do.
    int jj = 0, len = 0;
    while (jj < lenl) {
      const int todo = lenl - jj;
      const int stop = std::min(ii, next + 8 * todo + 8);
      int jrow = next;
      for (; jrow + 8 <= stop; jrow += 8) {
        const int* m = &map(jrow);
        if ((m[0] | m[1] | m[2] | m[3] | m[4] | m[5] | m[6] | m[7]) != 0) break;
      }
      while (jrow < stop && map(jrow) == 0) ++jrow;
      if (jrow == stop) {
        jrow = JW(jj + 1);
        for (int p = jj + 2; p <= lenl; ++p) jrow = std::min(jrow, JW(p));
      }
      const int pos = map(jrow);
      ++jj;
      if (pos != jj) {
        // The entry to do at jj moves to the position freed.
        const int moved = JW(jj);
        JW(pos) = moved;
        map(moved) = pos;
        const double v = W(pos);
        W(pos) = W(jj);
        W(jj) = v;
      }
      map(jrow) = 0;
      next = jrow + 1;
      const double fact = W(jj) * ALU(jrow);
      if (std::fabs(fact) <= droptol) continue;
      for (int kk = JU(jrow); kk <= JLU(jrow + 1) - 1; ++kk) {
        const double s = fact * ALU(kk);
        const int j = JLU(kk);
        const int jpos = map(j);
        if (jpos != 0) {
          W(jpos) -= s;
        } else if (j > ii) {
          ++lenu;
          if (lenu > n) return kIlutInconsistent;
          const int i = ii + lenu - 1;
          JW(i) = j;
          map(j) = i;
          W(i) = -s;
        } else {
          ++lenl;
          if (lenl > n) return kIlutInconsistent;
          JW(lenl) = j;
          map(j) = lenl;
          W(lenl) = -s;
        }
      }
      ++len;
      W(len) = fact;
      JW(len) = jrow;
    }
    for (int k = 1; k <= lenu; ++k) map(JW(ii + k - 1)) = 0;

    // L part: the lfil largest kept multipliers.
    lenl = len;
    len = std::min(lenl, lfil);
    quickSplit(W, JW, lenl, len);
    for (int k = 1; k <= len; ++k) {
      if (ju0 > cap) return kIlutLFull;
      ALU(ju0) = W(k);
      JLU(ju0) = JW(k);
      ++ju0;
    }
    JU(ii) = ju0;

    // U part: drop the small entries (keeping the order of the others), then the diagonal
    // and the lfil - 1 largest of the rest.
    len = 0;
    for (int k = 1; k <= lenu - 1; ++k) {
      if (std::fabs(W(ii + k)) > droptol * tnorm) {
        ++len;
        W(ii + len) = W(ii + k);
        JW(ii + len) = JW(ii + k);
      }
    }
    lenu = len + 1;
    len = std::min(lenu, lfil);
    quickSplit(W.part(ii + 1, lenu - 1), JW.part(ii + 1, lenu - 1), lenu - 1, len);
    if (len > cap - ju0) return kIlutUFull;
    for (int k = ii + 1; k <= ii + len - 1; ++k) {
      ALU(ju0) = W(k);
      JLU(ju0) = JW(k);
      ++ju0;
    }

    if (W(ii) == 0.0) W(ii) = (kIlutPivot + droptol) * tnorm;
    ALU(ii) = 1.0 / W(ii);
    JLU(ii + 1) = ju0;
  }
  return kIlutOk;
}

void csrLUSolve(int n, std::span<const double> y, std::span<double> x, std::span<const double> alu,
                std::span<const int> jlu, std::span<const int> ju) {
  if (n < 1) return;
  const Vec1<const double> Y(y), ALU(alu);
  const Vec1<double> X(x);
  const Vec1<const int> JLU(jlu), JU(ju);
  const double* a = &ALU(1);
  const int* c = &JLU(1);
  const int* u = &JU(1);
  for (int i = 1; i <= n; ++i) X(i) = csrLURowLower(i, Y(i), &X(1), a, c, u);
  for (int i = n; i >= 1; --i) X(i) = csrLURowUpper(i, X(i), &X(1), a, c, u);
}

void csrMatVec(int n, std::span<const double> x, std::span<double> y, std::span<const double> a,
               std::span<const int> ja, std::span<const int> ia) {
  const Vec1<const double> X(x), A(a);
  const Vec1<double> Y(y);
  const Vec1<const int> JA(ja), IA(ia);
  for (int i = 1; i <= n; ++i) {
    double t = 0.0;
    for (int k = IA(i); k <= IA(i + 1) - 1; ++k) t += A(k) * X(JA(k));
    Y(i) = t;
  }
}

}  // namespace hc
