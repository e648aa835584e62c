#include "ftools/testing/allocount.h"

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
long allocations = 0;
// the allocation to fail: its size, how many of that size are still to be made before it
// (-1: none to fail), and whether it failed
std::size_t failBytes = 0;
int failAfter = -1;
bool hasFailed = false;

// Every allocation of the program: counted while a scope is open, failed when it is the one
// to fail, then taken from malloc so that each form is released by the matching free (the
// sanitizers check the pairing).
void* take(std::size_t n) noexcept {
  if (counting) ++allocations;
  if (failAfter >= 0 && n == failBytes && failAfter-- == 0) {
    hasFailed = true;
    return nullptr;
  }
  return std::malloc(n != 0 ? n : 1);
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return take(n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return take(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace kvtest {

AllocCount::AllocCount() {
  allocations = 0;
  counting = true;
}

AllocCount::~AllocCount() {
  counting = false;
}

long AllocCount::count() const {
  return allocations;
}

AllocFail::AllocFail(std::size_t bytes, int nth) {
  failBytes = bytes;
  failAfter = nth - 1;
  hasFailed = false;
}

AllocFail::~AllocFail() {
  failAfter = -1;
}

bool AllocFail::failed() const {
  return hasFailed;
}

}  // namespace kvtest
