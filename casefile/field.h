// The arrays of the grids and fields the programs share: one owning array of rank 1 to 4 with
// inclusive bounds lo..hi per index, the first index fastest (the X-fastest layout of the
// structured fields, a 1-based numbering or any other lower bound), and one view over 3-D data
// with a count of such arrays stored one after another (a 4-D table: a field table with the
// variable as fourth index, or a face table).
//
// An Array owns its storage: it is empty until created with its bounds, and its storage goes
// with it (release() empties it early). An array created over bounds counts as allocated,
// even over an empty range, until it is released. A View only points into storage that lives
// elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ftools/atStop.h"

namespace cf {

// n arrays of equal 3-D bounds lo..hi (inclusive per direction, X fastest) stored one after
// another; n is 1 for a plain 3-D array. An element is (ix, iy,
// iz) of array 1, or (ix, iy, iz, N) of array N.
template <class T>
struct View {
  T* data = nullptr;
  std::array<std::int32_t, 3> lo{1, 1, 1};
  std::array<std::int32_t, 3> hi{0, 0, 0};
  std::int32_t n = 0;  // Array::view sets it; a 3-D view made by hand may leave it 0

  std::int64_t extent(int d) const { return std::int64_t{hi[d]} - lo[d] + 1; }
  // The elements of one array.
  std::int64_t size() const { return extent(0) * extent(1) * extent(2); }
  T& operator()(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return data[(ix - lo[0]) + extent(0) * ((iy - lo[1]) + extent(1) * (iz - lo[2]))];
  }
  T& operator()(std::int32_t ix, std::int32_t iy, std::int32_t iz, std::int32_t N) const {
    return data[(ix - lo[0]) + extent(0) * ((iy - lo[1]) + extent(1) * (iz - lo[2])) +
                (N - 1) * size()];
  }
  // Array N (1..n) as a view of its own; another N throws ft::StopError (777).
  View<T> column(std::int32_t N) const {
    if (N < 1 || N > n)
      throw ft::StopError(777, "structured exchange: array " + std::to_string(N) +
                                   " of a table of " + std::to_string(n));
    return {data + (N - 1) * size(), lo, hi, 1};
  }
};

// The bounds lo..hi of a one-dimensional array, named so that a pair of values in braces never
// passes for them: `a = {2, 5}` does not compile, `cf::ArrayLo1<int>(cf::Range{2, 5})` is the
// array 2..5.
struct Range {
  std::int32_t lo = 1, hi = 0;
};

// An owning array of rank R with bounds lo..hi per index (hi < lo along some index: empty).
// FromOne fixes every lower bound at 1, so that an element is found without reading the bound
// (the axes of the structured grid, read in the inner loops); creating it with another lower
// bound throws ft::StopError (777).
template <class T, int R, bool FromOne = false>
class Array {
 public:
  using Bounds = std::array<std::int32_t, R>;

  Array() {
    lo_.fill(1);
    hi_.fill(0);
  }
  Array(const Bounds& lo, const Bounds& hi, T value = T{})
      : lo_(lo), hi_(hi), v_(count(), value), made_(true) {
    if constexpr (FromOne)
      for (int d = 0; d < R; ++d)
        if (lo_[d] != 1)
          throw ft::StopError(777,
                              "an array from 1 given the lower bound " + std::to_string(lo_[d]));
  }
  // A one-dimensional array over the bounds r, or 1..n.
  explicit Array(Range r, T value = T{}) requires(R == 1)
      : Array(Bounds{r.lo}, Bounds{r.hi}, value) {}
  explicit Array(std::int32_t n) requires(R == 1) : Array(Bounds{1}, Bounds{n}) {}

  std::int64_t extent(int d) const { return std::int64_t{hi_[d]} - lo_[d] + 1; }
  std::int32_t lo(int d = 0) const { return lo_[d]; }
  std::int32_t hi(int d = 0) const { return hi_[d]; }
  const Bounds& lower() const { return lo_; }
  const Bounds& upper() const { return hi_; }
  // The number of elements.
  std::int32_t size() const { return static_cast<std::int32_t>(v_.size()); }
  bool empty() const { return v_.empty(); }
  bool allocated() const { return made_; }
  // True when the index lies within the bounds (never for an empty array).
  template <class... I>
  bool holds(I... i) const {
    static_assert(sizeof...(I) == R);
    if (empty()) return false;
    const Bounds at{static_cast<std::int32_t>(i)...};
    for (int d = 0; d < R; ++d)
      if (at[d] < lo_[d] || at[d] > hi_[d]) return false;
    return true;
  }
  template <class... I>
  T& operator()(I... i) {
    static_assert(sizeof...(I) == R);
    return v_[offset({static_cast<std::int32_t>(i)...})];
  }
  template <class... I>
  const T& operator()(I... i) const {
    static_assert(sizeof...(I) == R);
    return v_[offset({static_cast<std::int32_t>(i)...})];
  }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::span<T> span() { return v_; }
  std::span<const T> span() const { return v_; }
  T* begin() { return v_.data(); }
  T* end() { return v_.data() + v_.size(); }
  const T* begin() const { return v_.data(); }
  const T* end() const { return v_.data() + v_.size(); }
  // The elements whose last index is N, in their order (they lie one after another: the last
  // index runs slowest); empty when another index has an empty range.
  std::span<T> column(std::int32_t N) requires(R >= 2) {
    const std::size_t n = columnSize();
    return {v_.data() + n * static_cast<std::size_t>(N - lo_[R - 1]), n};
  }
  std::span<const T> column(std::int32_t N) const requires(R >= 2) {
    const std::size_t n = columnSize();
    return {v_.data() + n * static_cast<std::size_t>(N - lo_[R - 1]), n};
  }
  // The array as a view: its first three indices, and the fourth as the count of arrays.
  View<T> view() requires(R == 3 || R == 4) {
    View<T> w{v_.data(), {lo_[0], lo_[1], lo_[2]}, {hi_[0], hi_[1], hi_[2]}, 1};
    if constexpr (R == 4) w.n = static_cast<std::int32_t>(extent(3) > 0 ? extent(3) : 0);
    return w;
  }
  // Frees the storage; the array is empty (bounds 1..0) afterwards.
  void release() { *this = Array(); }

 private:
  std::size_t count() const {
    std::size_t n = 1;
    for (int d = 0; d < R; ++d) {
      if (extent(d) <= 0) return 0;
      n *= static_cast<std::size_t>(extent(d));
    }
    return n;
  }
  // The elements of one value of the last index.
  std::size_t columnSize() const {
    std::size_t n = 1;
    for (int d = 0; d < R - 1; ++d) {
      if (extent(d) <= 0) return 0;
      n *= static_cast<std::size_t>(extent(d));
    }
    return n;
  }
  std::size_t offset(const Bounds& at) const {
    if constexpr (FromOne && R == 1) {
      return static_cast<std::size_t>(at[0] - 1);
    } else if constexpr (R == 1) {
      return static_cast<std::size_t>(at[0] - lo_[0]);
    } else if constexpr (R == 3) {
      return static_cast<std::size_t>(
          (at[0] - lo_[0]) + extent(0) * ((at[1] - lo_[1]) + extent(1) * (at[2] - lo_[2])));
    } else {
      std::int64_t k = 0;
      for (int d = R - 1; d >= 0; --d) k = k * extent(d) + (at[d] - lo_[d]);
      return static_cast<std::size_t>(k);
    }
  }
  Bounds lo_, hi_;
  std::vector<T> v_;
  bool made_ = false;
};

// A one-dimensional array 1..n, and one with any lower bound.
template <class T>
using Array1 = Array<T, 1, true>;
template <class T>
using ArrayLo1 = Array<T, 1>;
template <class T>
using Array3 = Array<T, 3>;
template <class T>
using Array4 = Array<T, 4>;

}  // namespace cf
