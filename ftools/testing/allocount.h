// Allocations made while a scope lives: a test program that links kv_allocount has the global
// allocation functions replaced (allocount.cpp), so that a routine can be shown to allocate
// nothing and an allocation can be made to fail.
#pragma once

#include <cstddef>

namespace kvtest {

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

}  // namespace kvtest
