// Numeric utilities: the nearest whole number, table look-up with linear and bilinear
// interpolation, a guard against NaN and huge values, two small integer sorts, a general in-place
// quicksort driven by callbacks, and a reproducible uniform and normal random-number generator.
//
// Table arithmetic is single precision (float); the random numbers are double.
// Positions in tables are 1-based, as in the data files: findinterval returns i with
// axis(i) <= v <= axis(i+1), where axis(1) is the first point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ft {

// A one-dimensional view of n values that may lie `stride` elements apart, for example one
// column of a table stored row by row. Indexing is 0-based like std::span.
template <class T>
struct StridedView {
  T* data = nullptr;
  std::size_t n = 0;
  std::ptrdiff_t stride = 1;

  StridedView() = default;
  StridedView(T* p, std::size_t count, std::ptrdiff_t st = 1) : data(p), n(count), stride(st) {}
  template <class U>
  StridedView(std::span<U> s) : data(s.data()), n(s.size()), stride(1) {}
  template <class U>
  StridedView(const std::vector<U>& v) : data(v.data()), n(v.size()), stride(1) {}

  std::size_t size() const { return n; }
  T& operator[](std::size_t i) const { return data[static_cast<std::ptrdiff_t>(i) * stride]; }
};

using Axis = StridedView<const float>;

// Interval of the ascending axis holding v: i in 1..n-1 with axis(i) <= v <= axis(i+1);
// 1 for v at or below the first point, n-1 at or above the last. An axis of fewer than two
// points has no interval: 0. A NaN position gives 1. For an axis that is not ascending the
// search may end on 0.
int findinterval(float v, Axis axis);

// The nearest whole number to v, halves away from zero (2.5 gives 3, -2.5 gives -3).
std::int32_t nint(float v);

// The nearest whole number to v as nint gives it, when v is finite and that number lies in the
// 32-bit range; otherwise false and out = 0. Every integer a case gives goes through it, so no
// value outside the range is ever cast to an integer.
bool nintfits(float v, std::int32_t& out);

// y at x by linear interpolation in the table (xs, ys) of xs.size() points; below the first
// point ys(1), above the last ys(n) (no extrapolation); one point: ys(1). An empty table, a
// ys shorter than xs, or an axis in which no interval is found gives 0. A NaN x gives NaN.
// Two equal neighbouring points: x on them gives the value of the first.
float interptable(float x, Axis xs, Axis ys);

// The same on a table of n rows stored column by column (table(n,2): n x values, then n y
// values): column 2 at x of column 1.
float interptable2(float x, int n, std::span<const float> table);

// Bilinear value at (x, y) of table(nx, ny) stored column by column (table(i,j) at
// (i-1) + (j-1) nx), nx and ny being the axis sizes. A point beyond the axes is extrapolated
// linearly from the end cell. An axis of one point makes the table constant along it; an
// empty axis, a table smaller than nx ny or an axis that is not ascending gives 0.
float interptable2d(float x, float y, Axis xaxis, Axis yaxis, std::span<const float> table);

// Each NaN becomes dflt; then values above 1e20 become 1e20 and below -1e20 become -1e20.
void clampnan(std::span<float> a, float dflt);

// Exchange sort of the values (stable: equal values keep their order).
void sortint(std::span<std::int32_t> a);
// Sorts the keys the same way, making the same exchanges in `other`, which must hold at least
// as many values as `key` (std::invalid_argument otherwise).
void sortintpair(std::span<std::int32_t> key, std::span<std::int32_t> other);

// Non-recursive quicksort of the elements lo..hi of data that only the callbacks know.
// Index 0 names a temporary element held by the caller.
//   save(i)          temporary := element i
//   swap(i, j)       exchange elements i and j
//   assign(i, j)     element i := element j (j may be 0)
//   greater(i, j)    element i > element j
//   notless(i, 0)    element i >= temporary
//   notgreater(i, 0) element i <= temporary
// Segments of 15 elements or fewer are sorted by straight insertion. failed is set to 1 when
// the stack of 50 bounds overflows (the data is then only partly sorted), else 0.
inline constexpr int kQuicksortInsertion = 15;
inline constexpr int kQuicksortStack = 50;

template <class Save, class Swap, class Assign, class Greater, class NotLess, class NotGreater>
void quicksortcb(int lo, int hi, Save&& save, Swap&& swap, Assign&& assign, Greater&& greater,
                 NotLess&& notless, NotGreater&& notgreater, int& failed) {
  int stack[kQuicksortStack];
  int top = 0;  // bounds held
  failed = 0;
  int l = lo, r = hi;
  for (;;) {
    if (r - l < kQuicksortInsertion) {
      for (int k = l + 1; k <= r; ++k) {
        save(k);
        int m = k - 1;
        while (m >= l && !notgreater(m, 0)) {
          assign(m + 1, m);
          --m;
        }
        assign(m + 1, 0);
      }
      if (top == 0) return;
      r = stack[--top];
      l = stack[--top];
      continue;
    }
    // Median of three: element l <= element l+1 <= element r afterwards.
    const int c = l + (r - l) / 2;
    swap(c, l + 1);
    if (greater(l + 1, r)) swap(l + 1, r);
    if (greater(l, r)) swap(l, r);
    if (greater(l, l + 1)) swap(l, l + 1);
    // Partition around the pivot element l+1.
    int i = l + 1, j = r;
    save(l + 1);
    for (;;) {
      do ++i;
      while (!notless(i, 0));
      do --j;
      while (!notgreater(j, 0));
      if (j < i) break;
      swap(i, j);
    }
    assign(l + 1, j);
    assign(j, 0);
    // Push the larger part, go on with the smaller.
    if (top + 2 > kQuicksortStack) {
      failed = 1;
      return;
    }
    if (r - i + 1 >= j - l) {
      stack[top++] = i;
      stack[top++] = r;
      r = j - 1;
    } else {
      stack[top++] = l;
      stack[top++] = j - 1;
      l = i;
    }
  }
}

// State of the random-number generator: a minimal standard (Park-Miller) generator with a
// Bays-Durham shuffle table. Both seed words start at 0, so the first call of each generator
// starts from seed 1. The table and the last output are shared by the two generators.
struct RandomState {
  std::int32_t seeduniform = 0;
  std::int32_t seedgauss = 0;
  std::int32_t table[32] = {};
  std::int32_t last = 0;
  double held = 0.0;
  bool hasheld = false;
};

// Uniform deviate in (0, 0.99999988]; restart starts the sequence again from seed 1.
double randomuniform(RandomState& st, bool restart = false);
// Standard normal deviate (polar method; values come in pairs, the second held for the next
// call); restart starts again from seed 1 and drops a held value.
double randomgauss(RandomState& st, bool restart = false);

}  // namespace ft
