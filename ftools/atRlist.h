// TRlist: a named, growable list of numbers of one element kind (float, double or 32-bit
// integer) with 1-based indexes, appending, range-tested reading and an error procedure that
// the owner may attach.
//
// Copying a list copies its storage (each copy owns its own elements); moving hands the
// storage over and leaves the source empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ft {

// Codes passed to TRlist::onerror.
enum : int {
  kRlistInitFailed =
      1,  // rlistinit could not allocate, or the kind is not 1, 2 or 3 (value: capacity)
  kRlistBadIndex = 2,    // rlistget/rlistgetint outside 1..capacity (value: the index)
  kRlistGrowFailed = 3,  // a set could not grow the list (value: the capacity)
  kRlistWrongKind =
      4,  // a set or rlistgetint whose value kind the list does not hold (value: the index)
};
// Status of rlistresize when the storage cannot be allocated.
inline constexpr int kRlistNoMemory = 5014;

class TRlist {
 public:
  // Element kinds.
  enum Kind : std::int32_t { None = 0, Real4 = 1, Real8 = 2, Int4 = 3 };

  using ErrorProc = std::function<void(int code, const std::string& name, std::int32_t value)>;

  // Attached by the owner (before rlistinit to hear of init failures).
  ErrorProc onerror;

  TRlist() = default;
  TRlist(const TRlist&) = default;
  TRlist& operator=(const TRlist&) = default;
  TRlist(TRlist&& o) noexcept;
  TRlist& operator=(TRlist&& o) noexcept;

  // Names the list (cut to 32 bytes) and allocates capacity elements of the kind; count 0,
  // growth step = capacity. New elements are 0. On failure (onerror code 1) the list holds
  // no storage.
  void rlistinit(std::string_view name, std::int32_t capacity, std::int32_t kind = Real4);

  // Store the value at index i (an index below 1 is ignored) and set count := i, growing
  // the list when i exceeds the capacity. Real values go to float or double lists (converted);
  // integers to integer lists.
  void rlistsetreal(std::int32_t i, float value);
  void rlistsetdouble(std::int32_t i, double value);
  void rlistsetint(std::int32_t i, std::int32_t value);
  // The matching set at index count + 1.
  void rlistaddreal(float value);
  void rlistadddouble(double value);
  void rlistaddint(std::int32_t value);

  // Element i of any kind as double; 0 (and onerror code 2) outside 1..capacity.
  double rlistget(std::int32_t i) const;
  // Element i of an integer list; 0 (and onerror code 2 or 4) otherwise.
  std::int32_t rlistgetint(std::int32_t i) const;

  std::int32_t rlistcount() const { return count_; }
  std::int32_t rlistcapacity() const { return capacity_; }
  // count := 0; storage and values kept.
  void rlistclear() { count_ = 0; }
  // Grows the storage by `by` elements (new ones 0); status 0, or 5014 when the storage
  // cannot be allocated (or `by` is negative), the list then unchanged.
  void rlistresize(std::int32_t by, std::int32_t& status);
  // Releases the storage; capacity and count become 0, name, kind and step are kept, so the
  // list may grow again from nothing.
  void rlistfree();
  // Deep copy of the source list (the same as assignment).
  void rlistcopy(const TRlist& src) { *this = src; }

  const std::string& name() const { return name_; }
  std::int32_t kind() const { return kind_; }
  std::int32_t step() const { return step_; }

 private:
  // Makes room for index i (capacity >= i); false (after onerror code 3) when it cannot.
  bool growfor(std::int32_t i, float f);
  // Grows the storage of the kind to n elements (new ones 0); false, unchanged, when it cannot.
  bool growstorage(std::int32_t kind, std::size_t n);
  void report(int code, std::int32_t value) const;

  std::string name_;
  std::int32_t kind_ = None;
  std::int32_t capacity_ = 0;
  std::int32_t step_ = 0;
  std::int32_t count_ = 0;
  std::vector<float> values4_;
  std::vector<double> values8_;
  std::vector<std::int32_t> valuesint_;
};

}  // namespace ft
