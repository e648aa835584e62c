/*
 * Keeps a named list of numbers in the one of three vectors that fits its element kind, and grows
 * that vector when a value is stored past its end. A store passes a kind test, then growfor
 * chooses the growth, rlistresize checks the range and growstorage replaces the vector. capacity_
 * must match the size of the vector in use, because stores and reads rely on it for their bounds.
 */
#include "ftools/atRlist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace ft {

namespace {

constexpr std::size_t kNameBytes = 32;

// The name as the list keeps it: at most 32 bytes, cut at the last whole UTF-8 character,
// trailing blanks dropped.
std::string listname(std::string_view s) {
  return trimcut(s, kNameBytes);
}

// Grows v to n elements (new ones 0) without losing the old ones on failure.
template <class T>
bool growvector(std::vector<T>& v, std::size_t n) {
  // The enlarged copy is complete before the swap, so a failed allocation leaves v as it was. n
  // must be at least v.size(), or the copy would run past the end of nv.
  try {
    std::vector<T> nv(n, T{});
    std::copy(v.begin(), v.end(), nv.begin());
    v.swap(nv);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

bool TRlist::growstorage(std::int32_t kind, std::size_t n) {
  switch (kind) {
    case Real4:
      return growvector(values4_, n);
    case Real8:
      return growvector(values8_, n);
    case Int4:
      return growvector(valuesint_, n);
    default:
      return false;
  }
}

TRlist::TRlist(TRlist&& o) noexcept
    : onerror(std::move(o.onerror)),
      name_(std::move(o.name_)),
      kind_(o.kind_),
      capacity_(o.capacity_),
      step_(o.step_),
      count_(o.count_),
      values4_(std::move(o.values4_)),
      values8_(std::move(o.values8_)),
      valuesint_(std::move(o.valuesint_)) {
  // The vectors have been moved out, so the source's capacity and count must drop to 0 as well, or
  // its bounds tests would let reads reach elements that are gone.
  o.kind_ = None;
  o.step_ = 0;
  o.rlistfree();
}

TRlist& TRlist::operator=(TRlist&& o) noexcept {
  if (this != &o) {
    TRlist tmp(std::move(o));
    onerror = std::move(tmp.onerror);
    name_ = std::move(tmp.name_);
    kind_ = tmp.kind_;
    capacity_ = tmp.capacity_;
    step_ = tmp.step_;
    count_ = tmp.count_;
    values4_.swap(tmp.values4_);
    values8_.swap(tmp.values8_);
    valuesint_.swap(tmp.valuesint_);
  }
  return *this;
}

void TRlist::report(int code, std::int32_t value) const {
  if (onerror) onerror(code, name_, value);
}

void TRlist::rlistinit(std::string_view name, std::int32_t capacity, std::int32_t kind) {
  name_ = listname(name);
  // The old storage goes first: growvector cannot shrink a vector, and a failed init must leave
  // capacity and count at 0.
  rlistfree();
  if (capacity < 0 || !growstorage(kind, static_cast<std::size_t>(capacity))) {
    // A valid kind survives a failed allocation, so later stores may still grow the list from
    // nothing; an invalid one becomes None, which growstorage refuses.
    kind_ = (kind == Real4 || kind == Real8 || kind == Int4) ? kind : None;
    report(kRlistInitFailed, capacity);
    return;
  }
  kind_ = kind;
  step_ = capacity;
  capacity_ = capacity;
}

void TRlist::rlistresize(std::int32_t by, std::int32_t& status) {
  status = 0;
  if (by == 0) return;
  const std::int64_t want = static_cast<std::int64_t>(capacity_) + by;
  if (by < 0 || want > std::numeric_limits<std::int32_t>::max()) {
    status = kRlistNoMemory;
    return;
  }
  if (!growstorage(kind_, static_cast<std::size_t>(want))) {
    status = kRlistNoMemory;
    return;
  }
  capacity_ = static_cast<std::int32_t>(want);
}

bool TRlist::growfor(std::int32_t i, float f) {
  if (i <= capacity_) return true;
  const std::int64_t beyond = static_cast<std::int64_t>(i) - capacity_;
  std::int64_t by = beyond;
  // With step 10, capacity 10 and f 0.5, index 11 gives 5 + 10 * 0 = 5, so capacity 15. Index 38
  // lies 28 beyond and gives 5 + 10 * 2 = 25, which is then raised to 28. With step 0 an append
  // grows the list by one element.
  if (step_ > 0)
    by = nint(static_cast<float>(step_) * f) + static_cast<std::int64_t>(step_) * (beyond / step_);
  // One growth step may fall short of a far index: grow at least up to it.
  by = std::max(by, beyond);
  const std::int64_t room =
      std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(capacity_);
  by = std::min(by, room);
  std::int32_t status = 0;
  rlistresize(static_cast<std::int32_t>(by), status);
  if (status != 0 || i > capacity_) {
    report(kRlistGrowFailed, capacity_);
    return false;
  }
  return true;
}

void TRlist::rlistsetreal(std::int32_t i, float value) {
  if (i <= 0) return;
  if (kind_ == Int4) {
    report(kRlistWrongKind, i);
    return;
  }
  if (!growfor(i, 0.5f)) return;
  // Kind None has capacity 0 and cannot grow, so only Real4 or Real8 gets this far.
  if (kind_ == Real4)
    values4_[static_cast<std::size_t>(i - 1)] = value;
  else
    values8_[static_cast<std::size_t>(i - 1)] = static_cast<double>(value);
  // The count follows the last index stored, even downwards: storing at 3 in a list of 10 makes it
  // 3, and the next append writes index 4.
  count_ = i;
}

void TRlist::rlistsetdouble(std::int32_t i, double value) {
  if (i <= 0) return;
  if (kind_ == Int4) {
    report(kRlistWrongKind, i);
    return;
  }
  if (!growfor(i, 0.4f)) return;
  if (kind_ == Real8)
    values8_[static_cast<std::size_t>(i - 1)] = value;
  else
    values4_[static_cast<std::size_t>(i - 1)] = static_cast<float>(value);
  count_ = i;
}

void TRlist::rlistsetint(std::int32_t i, std::int32_t value) {
  if (i <= 0) return;
  if (kind_ == Real4 || kind_ == Real8) {
    report(kRlistWrongKind, i);
    return;
  }
  if (!growfor(i, 0.4f)) return;
  valuesint_[static_cast<std::size_t>(i - 1)] = value;
  count_ = i;
}

void TRlist::rlistaddreal(float value) {
  rlistsetreal(count_ + 1, value);
}
void TRlist::rlistadddouble(double value) {
  rlistsetdouble(count_ + 1, value);
}
void TRlist::rlistaddint(std::int32_t value) {
  rlistsetint(count_ + 1, value);
}

double TRlist::rlistget(std::int32_t i) const {
  // Tested against the capacity, not the count, so elements past the count read as 0 or as values
  // kept by rlistclear.
  if (i < 1 || i > capacity_) {
    report(kRlistBadIndex, i);
    return 0.0;
  }
  const auto k = static_cast<std::size_t>(i - 1);
  switch (kind_) {
    case Real4:
      return static_cast<double>(values4_[k]);
    case Real8:
      return values8_[k];
    case Int4:
      return static_cast<double>(valuesint_[k]);
    default:
      return 0.0;
  }
}

std::int32_t TRlist::rlistgetint(std::int32_t i) const {
  if (i < 1 || i > capacity_) {
    report(kRlistBadIndex, i);
    return 0;
  }
  if (kind_ != Int4) {
    report(kRlistWrongKind, i);
    return 0;
  }
  return valuesint_[static_cast<std::size_t>(i - 1)];
}

void TRlist::rlistfree() {
  release(values4_);
  release(values8_);
  release(valuesint_);
  capacity_ = 0;
  count_ = 0;
}

}  // namespace ft
