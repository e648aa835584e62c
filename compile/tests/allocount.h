// Allocations made while a scope lives: the compile test program replaces the global
// allocation functions (allocount.cpp) so that the per-cell and per-face routines of the grid
// store can be shown to allocate nothing.
#pragma once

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

}  // namespace cbtest
