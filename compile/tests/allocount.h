// Allocations made while a scope lives: the compile test program replaces the global
// allocation functions (allocount.cpp) so that the per-cell and per-face routines of the grid
// store can be shown to allocate nothing, and so that an allocation can be made to fail.
#pragma once

#include <cstddef>

namespace cbtest {

class AllocCount {
 public:
  AllocCount();
  ~AllocCount();
  AllocCount(const AllocCount&) = delete;
  AllocCount& operator=(const AllocCount&) = delete;
  // Allocations since the scope began.
  long count() const;
};

// While the scope lives, the nth allocation of exactly `bytes` bytes fails (std::bad_alloc, or
// a null pointer from the nothrow forms); the others are made.
class AllocFail {
 public:
  AllocFail(std::size_t bytes, int nth = 1);
  ~AllocFail();
  AllocFail(const AllocFail&) = delete;
  AllocFail& operator=(const AllocFail&) = delete;
  // Whether the allocation has failed.
  bool failed() const;
};

}  // namespace cbtest
