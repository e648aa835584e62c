// A view of consecutive values numbered from 1, as the CSR, factor and work arrays of the
// sparse kernels and the Krylov solvers are numbered. The view knows its bounds 1..size();
// builds with assertions (no NDEBUG) check every index against them.
#pragma once

#include <climits>
#include <cstddef>
#include <span>
#include <stdexcept>

namespace hc {

template <class T>
class Vec1 {
 public:
  Vec1() = default;
  Vec1(T* data, int n) : p_(data), n_(n < 0 ? 0 : n) {}
  template <class U>
  Vec1(std::span<U> s)
      : p_(s.data()), n_(s.size() > std::size_t{INT_MAX} ? INT_MAX : static_cast<int>(s.size())) {}

  T& operator()(int i) const {
#ifndef NDEBUG
    if (i < 1 || i > n_) throw std::out_of_range("Vec1: index outside 1..size");
#endif
    return p_[i - 1];
  }
  int size() const {
    return n_;
  }

  // The count values from position first on, numbered from 1 again.
  Vec1 part(int first, int count) const {
#ifndef NDEBUG
    if (count < 0 || first < 1 || (count > 0 && first - 1 > n_ - count))
      throw std::out_of_range("Vec1: part outside 1..size");
#endif
    return Vec1(p_ + (first - 1), count);
  }
  std::span<T> span() const {
    return std::span<T>(p_, static_cast<std::size_t>(n_));
  }

 private:
  T* p_ = nullptr;
  int n_ = 0;
};

}  // namespace hc
