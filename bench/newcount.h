// The number of operator new calls the program made, for the benchmarks that show a loop
// allocates nothing: the program's operator new and delete count and forward to malloc/free.
// Include it in one file of a program only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> gNews{0};

void* operator new(std::size_t n) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
