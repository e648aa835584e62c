// ILUT, the partial sort, the triangular solve and the product.
#include "sparskit2/csrKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sparskit2/tests/testSupport.h"

namespace hc {
namespace {

using test::Csr;
using test::Dense;
using test::Factors;

// ---------------------------------------------------------------------------------------------
// The hand-made 5 x 5 matrix of the kernel table (columns of each row in this order):
//
//   row 1:  4 (c1)   -2 (c3)
//   row 2: -1/32 (c1)   4 (c2)   -1 (c4)
//   row 3: -1 (c1)   -1 (c2)   4 (c3)
//   row 4: -2 (c2)    4 (c4)   -1/64 (c5)
//   row 5: -2^-28 (c1)   -1 (c4)   4 (c5)
//
// Row means tnorm = sum |a| / count: 3, 161/96, 2, 385/192, (5 + 2^-28)/3.
Csr tableMatrix() {
  Csr c;
  c.n = 5;
  c.a = {4, -2, -1.0 / 32, 4, -1, -1, -1, 4, -2, 4, -1.0 / 64, -0x1p-28, -1, 4};
  c.ja = {1, 3, 1, 2, 4, 1, 2, 3, 2, 4, 5, 1, 4, 5};
  c.ia = {1, 3, 6, 9, 12, 15};
  return c;
}

struct TableCase {
  int lfil;
  double droptol;
  std::vector<double> diag;  // alu(1..5)
  std::vector<int> jlu;      // jlu(1..6)
  std::vector<int> ju;       // ju(1..5)
  std::vector<double> off;   // alu(7..jlu(6)-1)
  std::vector<int> cols;     // jlu(7..jlu(6)-1)
};

// Hand derivation (multipliers f = w(c) alu(c), eliminated in increasing column order; a
// fill-in of a U entry u of factor row c is -f u; n + 2 = 7 is the first free position).
//
// lfil 9, droptol 0 (nothing limited, nothing dropped but zeros):
//   row 1: U {c3 -2} at 7.
//   row 2: f(c1) = -1/32 * 1/4 = -1/128; row 1's c3 fills -(-1/128)(-2) = -1/64.
//          L {c1 -1/128} at 8; U in arrival order {c4 -1, c3 -1/64} at 9, 10; diagonal 4.
//   row 3: f(c1) = -1/4: diagonal 4 - (-1/4)(-2) = 7/2; f(c2) = -1 * 1/4 = -1/4: row 2's c4
//          fills -1/4, its c3 takes the diagonal to 7/2 - 1/256 = 895/256. The two equal
//          multipliers keep their order: L {c1 -1/4, c2 -1/4} at 11, 12; U {c4 -1/4} at 13.
//   row 4: f(c2) = -2/4 = -1/2: diagonal 4 - 1/2 = 7/2, row 2's c3 fills the L list with
//          -1/128; f(c3) = -1/128 * 256/895 = -2/895: diagonal 7/2 - (2/895)(1/4) =
//          3132/895. L {c2 -1/2, c3 -2/895} at 14, 15; U {c5 -1/64} at 16.
//   row 5: f(c1) = -2^-28 / 4 = -2^-30: row 1's c3 fills L with -2^-29; f(c3) = -2^-29 *
//          256/895 = -2^-21/895: row 3's c4 makes c4 -1 - 2^-23/895; f(c4) = that x 895/3132
//          = -(895 + 2^-23)/3132: row 4's c5 makes the diagonal 4 - (895 + 2^-23)/200448.
//          Partial sort of the three multipliers with the cut 3: key 2^-30; only f(c4) is
//          larger (2^-21/895 = 5.3e-10 is not) and moves ahead of it: L {c4, c1, c3} at 17-19.
// lfil 9, droptol 1e-8: rows 1-4 as above (every multiplier and U entry is far above the
//   thresholds); row 5 drops f(c1) = 2^-30 <= 1e-8, so no fill: f(c4) = -895/3132, diagonal
//   4 - 895/200448, L {c4 -895/3132} at 17.
// lfil 9, droptol 1e-2:
//   row 1 as above; row 2 drops f(c1) = 1/128 <= 0.01: U {c4 -1} at 8, diagonal 4.
//   row 3: f(c1) = -1/4 (diagonal 7/2), f(c2) = -1/4 (row 2's c4 fills -1/4): L {c1, c2} at
//          9, 10, U {c4 -1/4} at 11 (1/4 > 0.01 * 2), diagonal 7/2.
//   row 4: f(c2) = -1/2, diagonal 7/2, no c3 fill; U c5 1/64 <= 0.01 * 385/192: dropped.
//          L {c2 -1/2} at 12.
//   row 5: f(c1) dropped; f(c4) = -1 * 2/7, row 4 has no U entry: L {c4 -2/7} at 13,
//          diagonal 4.
// lfil 1: a U part keeps the diagonal only, so no factor row eliminates anything: every
//   diagonal stays 4 and each row keeps its largest multiplier a(i,c)/4 not dropped: row 2
//   c1 -1/128 (dropped at 1e-2), row 3 c1 -1/4 (the equal c2 is not moved ahead of it), row 4
//   c2 -1/2, row 5 c4 -1/4 (ahead of c1 -2^-30 at droptol 0).
// lfil 0: no entry stored at all; every diagonal stays 4.
std::vector<TableCase> tableCases() {
  const double q = 0.25;
  const double d5 = 4.0 - (895.0 + 0x1p-23) / 200448.0;
  const std::vector<double> rows14 = {-2, -1.0 / 128, -1,   -1.0 / 64,  -q,
                                      -q, -q,         -0.5, -2.0 / 895, -1.0 / 64};
  const std::vector<int> cols14 = {3, 1, 4, 3, 1, 2, 4, 2, 3, 5};
  const std::vector<double> diag14 = {q, q, 256.0 / 895, 895.0 / 3132};
  auto with = [](std::vector<double> v, std::initializer_list<double> more) {
    v.insert(v.end(), more);
    return v;
  };
  auto withi = [](std::vector<int> v, std::initializer_list<int> more) {
    v.insert(v.end(), more);
    return v;
  };
  const std::vector<int> lfil1Jlu = {7, 7, 8, 9, 10, 11}, lfil1Ju = {7, 8, 9, 10, 11};
  const std::vector<double> diag4 = {q, q, q, q, q};
  return {
      {9,
       0.0,
       with(diag14, {1.0 / d5}),
       {7, 8, 11, 14, 17, 20},
       {7, 9, 13, 16, 20},
       with(rows14, {-(895.0 + 0x1p-23) / 3132, -0x1p-30, -0x1p-21 / 895}),
       withi(cols14, {4, 1, 3})},
      {9,
       1e-8,
       with(diag14, {1.0 / (4.0 - 895.0 / 200448)}),
       {7, 8, 11, 14, 17, 18},
       {7, 9, 13, 16, 18},
       with(rows14, {-895.0 / 3132}),
       withi(cols14, {4})},
      {9,
       1e-2,
       {q, q, 2.0 / 7, 2.0 / 7, q},
       {7, 8, 9, 12, 13, 14},
       {7, 8, 11, 13, 14},
       {-2, -1, -q, -q, -q, -0.5, -2.0 / 7},
       {3, 4, 1, 2, 4, 2, 4}},
      {1, 0.0, diag4, lfil1Jlu, lfil1Ju, {-1.0 / 128, -q, -0.5, -q}, {1, 1, 2, 4}},
      {1, 1e-8, diag4, lfil1Jlu, lfil1Ju, {-1.0 / 128, -q, -0.5, -q}, {1, 1, 2, 4}},
      {1, 1e-2, diag4, {7, 7, 7, 8, 9, 10}, {7, 7, 8, 9, 10}, {-q, -0.5, -q}, {1, 2, 4}},
      {0, 0.0, diag4, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {}, {}},
      {0, 1e-8, diag4, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {}, {}},
      {0, 1e-2, diag4, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {}, {}},
  };
}

TEST(Ilut, HandMadeTable) {
  const Csr a = tableMatrix();
  for (const TableCase& t : tableCases()) {
    SCOPED_TRACE("lfil " + std::to_string(t.lfil) + " droptol " + std::to_string(t.droptol));
    const Factors f = test::factorise(a, t.lfil, t.droptol);
    ASSERT_EQ(f.code, 0);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(f.alu[i - 1], t.diag[i - 1], 1e-14) << "alu " << i;
    EXPECT_EQ(std::vector<int>(f.jlu.begin(), f.jlu.begin() + 6), t.jlu);
    EXPECT_EQ(std::vector<int>(f.ju.begin(), f.ju.begin() + 5), t.ju);
    const int end = f.jlu[5];
    ASSERT_EQ(end - 7, static_cast<int>(t.off.size()));
    for (int k = 7; k < end; ++k) {
      EXPECT_NEAR(f.alu[k - 1], t.off[k - 7], 1e-14) << "alu " << k;
      EXPECT_EQ(f.jlu[k - 1], t.cols[k - 7]) << "jlu " << k;
    }
  }
}

// Three blocks of m rows whose full factors stay sparse while a row's L columns lie m apart:
// row j of the first block couples to j + m and j + 2m, row j + m to j, j + 2m - 1 and
// j + 2m, row j + 2m to j, j + m and its neighbours in the third block. Eliminating column j
// of row j + 2m changes its entry in column j + m, and column j + m its entry in j + 2m - 1, so
// the L columns must be taken in increasing order across the wide gaps between them.
Dense threeBlocks(int m) {
  Dense d(3 * m);
  for (int j = 1; j <= m; ++j) {
    const int r1 = j, r2 = j + m, r3 = j + 2 * m;
    for (const int r : {r1, r2, r3}) d(r, r) = 4.0;
    d(r1, r2) = -1.0;
    d(r1, r3) = -0.5;
    d(r2, r1) = -0.75;
    d(r2, r3) = -1.0;
    d(r2, r3 - 1) = -0.5;
    d(r3, r1) = -0.25;
    d(r3, r2) = -1.0;
    if (j > 1) d(r3, r3 - 1) = -1.0;
    if (j < m) d(r3, r3 + 1) = -0.5;
  }
  return d;
}

// With lfil >= n and droptol 0 nothing is dropped: the factors are the dense LU without
// pivoting. With lfil 0 the factor is the diagonal alone.
TEST(Ilut, FullFillEqualsDenseLUAndLfilZeroKeepsTheDiagonal) {
  ft::RandomState rs;
  const std::vector<Dense> mats = {test::randomDominant(30, rs), test::laplacian2d(6, 5),
                                   threeBlocks(120)};
  for (const Dense& d : mats) {
    const Csr a = test::toCsr(d);
    const Factors f = test::factorise(a, a.n, 0.0);
    ASSERT_EQ(f.code, 0);
    Dense l(a.n), u(a.n);
    test::factorsToDense(f, l, u);
    const Dense lu = test::denseLU(d);
    // Each column once per row, the L part left of the diagonal and the U part right of it.
    for (int i = 1; i <= a.n; ++i) {
      std::vector<int> seen;
      for (int k = f.jlu[i - 1]; k < f.jlu[i]; ++k) {
        const int c = f.jlu[k - 1];
        EXPECT_EQ(c < i, k < f.ju[i - 1]) << "row " << i << " column " << c;
        EXPECT_EQ(std::ranges::count(seen, c), 0) << "row " << i << " column " << c;
        seen.push_back(c);
      }
    }
    for (int i = 1; i <= a.n; ++i) {
      for (int j = 1; j <= a.n; ++j) {
        if (j < i)
          EXPECT_NEAR(l(i, j), lu(i, j), 1e-12) << i << "," << j;
        else
          EXPECT_NEAR(u(i, j), lu(i, j), 1e-12 * std::fabs(lu(i, i))) << i << "," << j;
      }
    }

    const Factors f0 = test::factorise(a, 0, 0.0);
    ASSERT_EQ(f0.code, 0);
    for (int i = 1; i <= a.n + 1; ++i) EXPECT_EQ(f0.jlu[i - 1], a.n + 2);
    for (int i = 1; i <= a.n; ++i) EXPECT_DOUBLE_EQ(f0.alu[i - 1], 1.0 / d(i, i));
  }
}

// Return codes on small matrices (iwk as given).
TEST(Ilut, ReturnCodes) {
  struct Case {
    const char* what;
    Csr a;
    int lfil, iwk, code;
  };
  const Csr two{2, {4, 1, 1, 4}, {1, 2, 1, 2}, {1, 3, 5}};
  const std::vector<Case> cases = {
      {"lfil -1", two, -1, 100, kIlutBadLfil},
      {"empty row", {2, {4}, {1}, {1, 2, 2}}, 2, 100, kIlutZeroRow},
      {"zero row", {2, {4, 0, 0}, {1, 1, 2}, {1, 2, 4}}, 2, 100, kIlutZeroRow},
      // Rows 1-3 hold the diagonal only; row 4's three multipliers need positions 6-8.
      {"L part too long",
       {4, {4, 4, 4, 1, 1, 1, 4}, {1, 2, 3, 1, 2, 3, 4}, {1, 2, 3, 4, 8}},
       3,
       7,
       kIlutLFull},
      // Row 1's U part (diagonal + 1 kept) does not fit behind position 5.
      {"U part too long", {3, {4, 1, 1, 4, 4}, {1, 2, 3, 2, 3}, {1, 4, 5, 6}}, 2, 6, kIlutUFull},
      {"column outside the matrix",
       {2, {4, 1, 4}, {1, 3, 2}, {1, 3, 4}},
       2,
       100,
       kIlutInconsistent},
      {"row beyond the entries", {2, {4, 4}, {1, 2}, {1, 2, 9}}, 2, 100, kIlutInconsistent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> alu(100), w(10);
    std::vector<int> jlu(100), ju(10), jw(20);
    EXPECT_EQ(ilut(c.a.n, c.a.a, c.a.ja, c.a.ia, c.lfil, 0.0, alu, jlu, ju, c.iwk, w, jw), c.code);
  }
  // The capacity is also bounded by the arrays themselves.
  std::vector<double> alu(5), w(10);
  std::vector<int> jlu(5), ju(10), jw(20);
  EXPECT_EQ(ilut(2, two.a, two.ja, two.ia, 2, 0.0, alu, jlu, ju, 100, w, jw), kIlutUFull);
  // n = 0 stores nothing and only sets jlu(1).
  jlu.assign(5, -7);
  EXPECT_EQ(ilut(0, {}, {}, std::vector<int>{1}, 9, 0.0, alu, jlu, ju, 2, w, jw), kIlutOk);
  EXPECT_EQ(jlu, (std::vector<int>{2, -7, -7, -7, -7}));
}

// A zero pivot is never an error: it becomes (0.0001f + droptol) x tnorm, whether the row has
// no diagonal entry, a stored zero, or one that the elimination cancels.
TEST(Ilut, ZeroPivotIsReplaced) {
  const double p = 9.999999747378752e-05;
  EXPECT_EQ(kIlutPivot, p);
  struct Case {
    const char* what;
    Csr a;
    int row;
    double tnorm;
  };
  const std::vector<Case> cases = {
      {"no diagonal entry", {2, {2, 1, 3}, {2, 1, 2}, {1, 2, 4}}, 1, 2.0 / 1},
      // Row 1 has no U entry, so the elimination leaves row 2's zero as it is.
      {"stored zero", {3, {4, 1, 0, 2, 1, 5}, {1, 1, 2, 3, 2, 3}, {1, 2, 5, 7}}, 2, 3.0 / 3},
      {"cancelled", {2, {1, 1, 1, 1}, {1, 2, 1, 2}, {1, 3, 5}}, 2, 2.0 / 2},
  };
  for (const Case& c : cases) {
    for (const double droptol : {0.0, 1e-8}) {
      SCOPED_TRACE(c.what);
      const Factors f = test::factorise(c.a, c.a.n, droptol);
      ASSERT_EQ(f.code, 0);
      EXPECT_EQ(f.alu[c.row - 1], 1.0 / ((p + droptol) * c.tnorm));
    }
  }
}

// A multiplier equal to droptol and a U entry equal to droptol x tnorm are dropped; just
// below droptol both are kept.
TEST(Ilut, DropsAtEqualityExactly) {
  // Row 1: tnorm (4 + 0.5 + 1.5) / 3 = 2, so the U threshold is 0.5 at droptol 0.25.
  // Row 2: the multiplier -1 * 1/4 = -0.25.
  const Csr a{3, {4, 0.5, 1.5, -1, 4, 1}, {1, 2, 3, 1, 2, 3}, {1, 4, 6, 7}};
  const Factors at = test::factorise(a, 3, 0.25);
  ASSERT_EQ(at.code, 0);
  EXPECT_EQ(std::vector<int>(at.jlu.begin(), at.jlu.begin() + 4), (std::vector<int>{5, 6, 6, 6}));
  EXPECT_EQ(at.jlu[4], 3);     // row 1 keeps c3 1.5 only
  EXPECT_EQ(at.alu[1], 0.25);  // row 2: no elimination, diagonal 4
  // Below: row 1 keeps both; row 2 eliminates (diagonal 4 + 0.125) and its fill-in 0.375 in
  // c3 falls under the threshold (0.25 - 2^-30) x 5/2.
  const Factors below = test::factorise(a, 3, 0.25 - 0x1p-30);
  ASSERT_EQ(below.code, 0);
  EXPECT_EQ(std::vector<int>(below.jlu.begin(), below.jlu.begin() + 4),
            (std::vector<int>{5, 7, 8, 8}));
  EXPECT_EQ(below.alu[1], 1.0 / (4.0 - (-0.25) * 0.5));
}

// A column held twice in a row acts as the sum of its entries.
TEST(Ilut, ColumnHeldTwiceIsSummed) {
  // Row 2 holds column 1 twice (-1 and -0.5), row 3 its diagonal twice (2 and 2).
  const Csr twice{
      3, {4, -1, -1, 4, -0.5, -1, 2, -1, 2}, {1, 2, 1, 2, 1, 3, 3, 2, 3}, {1, 3, 7, 10}};
  const Dense d = test::toDense(twice);
  const Factors f = test::factorise(twice, 3, 0.0);
  ASSERT_EQ(f.code, 0);
  Dense l(3), u(3);
  test::factorsToDense(f, l, u);
  const Dense lu = test::denseLU(d);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(j < i ? l(i, j) : u(i, j), lu(i, j), 1e-15);
}

TEST(CsrQuickSplit, CutOutsideTheRangeAndEqualMagnitudesChangeNothing) {
  const std::vector<double> v0 = {1, -3, 2, 5};
  const std::vector<int> i0 = {10, 11, 12, 13};
  for (const int ncut : {0, -1, 5}) {
    std::vector<double> v = v0;
    std::vector<int> idx = i0;
    csrQuickSplit(v, idx, 4, ncut);
    EXPECT_EQ(v, v0);
    EXPECT_EQ(idx, i0);
  }
  // Equal magnitudes never move ahead of the key.
  for (int ncut = 1; ncut <= 4; ++ncut) {
    std::vector<double> v = {2, -2, 2, -2};
    std::vector<int> idx = {1, 2, 3, 4};
    csrQuickSplit(v, idx, 4, ncut);
    EXPECT_EQ(idx, (std::vector<int>{1, 2, 3, 4})) << ncut;
  }
}

TEST(CsrQuickSplit, PartitionsRandomArrays) {
  ft::RandomState rs;
  for (int trial = 0; trial < 200; ++trial) {
    const int m = 1 + trial % 17;
    std::vector<double> v(m);
    std::vector<int> idx(m);
    for (int p = 0; p < m; ++p) {
      // Few distinct magnitudes, both signs, so that ties occur.
      v[p] = std::floor(ft::randomuniform(rs) * 6) * (ft::randomuniform(rs) < 0.5 ? -1 : 1);
      idx[p] = p;
    }
    const std::vector<double> orig = v;
    const int ncut = 1 + trial % m;
    csrQuickSplit(v, idx, m, ncut);
    const double cut = std::fabs(v[ncut - 1]);
    for (int p = 1; p <= m; ++p) {
      if (p < ncut) {
        EXPECT_GE(std::fabs(v[p - 1]), cut);
      } else if (p > ncut) {
        EXPECT_LE(std::fabs(v[p - 1]), cut);
      }
      EXPECT_EQ(v[p - 1], orig[idx[p - 1]]);  // values and indices moved together
    }
    std::vector<int> sorted = idx;
    std::sort(sorted.begin(), sorted.end());
    for (int p = 0; p < m; ++p) EXPECT_EQ(sorted[p], p);
  }
}

// csrLUSolve inverts the product of the factors, in place as with two arrays; n = 0 does
// nothing.
TEST(CsrLUSolve, InvertsTheFactorsInPlaceAsWithTwoArrays) {
  ft::RandomState rs;
  const Dense d = test::randomDominant(30, rs);
  const Factors f = test::factorise(test::toCsr(d), 2, 1e-2);
  ASSERT_EQ(f.code, 0);
  Dense l(30), u(30);
  test::factorsToDense(f, l, u);
  const Dense lu = test::multiply(l, u);
  const std::vector<double> y = test::randomVector(30, rs);
  std::vector<double> x(30);
  csrLUSolve(30, y, x, f.alu, f.jlu, f.ju);
  EXPECT_LT(test::maxDiff(test::multiply(lu, x), y), 1e-12);
  std::vector<double> inplace = y;
  csrLUSolve(30, inplace, inplace, f.alu, f.jlu, f.ju);
  EXPECT_EQ(inplace, x);
  std::vector<double> untouched = {5.0};
  csrLUSolve(0, untouched, untouched, f.alu, f.jlu, f.ju);
  EXPECT_EQ(untouched[0], 5.0);
}

TEST(CsrMatVec, EqualsTheDenseProduct) {
  ft::RandomState rs;
  const Dense d = test::randomDominant(30, rs);
  const std::vector<double> x = test::randomVector(30, rs);
  const Csr a = test::toCsr(d);
  std::vector<double> y(30);
  csrMatVec(30, x, y, a.a, a.ja, a.ia);
  EXPECT_LT(test::maxDiff(y, test::multiply(d, x)), 1e-14);
  // An empty row gives 0; a column held twice adds both entries.
  const Csr b{3, {2, 3, 1}, {2, 2, 1}, {1, 3, 3, 4}};
  std::vector<double> z = {9, 9, 9};
  csrMatVec(3, std::vector<double>{1, 10, 100}, z, b.a, b.ja, b.ia);
  EXPECT_EQ(z, (std::vector<double>{50, 0, 1}));
}

}  // namespace
}  // namespace hc
