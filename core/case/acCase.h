// The case in the solver: the [Main] and [Parall] values, the flags derived from them, and the
// case tables that the readers of the case sections fill, with the routines that read the case
// in its fixed order, check it and release it at finish.
//
// Only process 0 reads the compiled case; every reader broadcasts what it read, so every
// process calls every reader and holds the same case data afterwards.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "casefile/kid.h"
#include "casefile/props.h"
#include "casefile/spedat.h"
#include "casefile/userdata.h"
#include "casefile/variant.h"
#include "core/base/acError.h"
#include "core/case/acCaseState.h"
#include "core/case/acCore.h"
#include "core/case/acSourceData.h"
#include "ftools/atByteCode.h"

namespace hc {

struct HcContext;

// ---- checked keys ----------------------------------------------------------------------------

// The allowed values lo..hi of an integer key of a casefile key table (hi kKeyNoBound: no upper
// bound).
inline constexpr std::int32_t kKeyNoBound = INT32_MAX;

template <class R>
struct KeyRange {
  std::int32_t R::*member;
  std::int32_t lo, hi;
};

// Records message 403 with the key, the value and its allowed values, on the .kid line that
// gave it.
void acKeyOutOfRange(HcContext& c, std::string_view key, std::int32_t v, std::int32_t lo,
                     std::int32_t hi);

// After the key accessor took the line of field f: its value when the ranges hold the field and
// the value is outside its range is message 403 (acKeyOutOfRange).
template <class R>
void acCheckKeyRange(HcContext& c, const cf::KidField<R>& f, std::span<const KeyRange<R>> ranges,
                     const R& r) {
  const auto m = std::get_if<std::int32_t R::*>(&f.member);
  if (m == nullptr) return;
  for (const KeyRange<R>& k : ranges) {
    if (k.member != *m) continue;
    const std::int32_t v = r.**m;
    if (v < k.lo || v > k.hi) acKeyOutOfRange(c, f.key.name, v, k.lo, k.hi);
    return;
  }
}

// ---- reading order ----------------------------------------------------------------------------

// Sets the [Main] and [Parall] defaults, reads [Main] on process 0 (values that index fixed
// tables later, and every count, are checked with their line), broadcasts, derives the flags,
// switches the results and grid units to text when IsBinFormat is false, computes the
// calculated-CV ranges, reads the special data, reads and checks [Parall] in a parallel run,
// chooses or checks the process grid of a structured split, and opens the debug and parallel
// information files.
void acReadMain(HcContext& c);

// Allocates the case tables by the counts of [Main]; an allocation that fails is message 20
// naming the table, and the tables after it are not allocated.
void acAllocCaseTables(HcContext& c);

// Reads the remaining sections through their readers, in the fixed order, with two collective
// checks.
void acReadCase(HcContext& c);

// Checks combinations of settings that no reader can check alone: a cyclic direction split over
// processes (45), L2 models (131, 132), PIMPLE in a steady run (a named stop) and a solved
// pressure PF without any velocity variable (510 with the name). Every process calls it: the
// data are the same on all, process 0 records the errors.
void acCheckCase(HcContext& c);

// Checks every variant of the case tables (acPrintVariant), each followed by a collective check.
void acCheckCaseVariants(HcContext& c);

// Releases the case tables, each when it is allocated (the finish then releases the run's data,
// acFreeRunData).
void acFreeCaseData(HcContext& c);

// ---- tables ------------------------------------------------------------------------------------

// Allocates the table with n fresh elements; false after recording message 20 with the name
// when the memory cannot be had (or n is negative).
template <class T>
bool acAllocTable(HcContext& c, CaseTable<T>& table, std::int64_t n, std::string_view name) {
  try {
    table.e.assign(static_cast<std::size_t>(n), T{});
  } catch (const std::exception&) {  // no memory, or more elements than a vector holds
    std::vector<T>().swap(table.e);
    acCheckAlloc(c, 1, name);
    return false;
  }
  table.allocated = true;
  return true;
}

// Releases the table. Releasing a table that is not allocated is message 20 with the name when
// a name is given (the checked releases), and nothing otherwise.
template <class T>
void acFreeTable(HcContext& c, CaseTable<T>& table, std::string_view checkedName = {}) {
  if (!table.allocated) {
    if (!checkedName.empty()) acCheckAlloc(c, 1, checkedName);
    return;
  }
  std::vector<T>().swap(table.e);
  table.allocated = false;
}

// The 8-character label of the patch's kind: "Volume  ", "Surface ", "POINT   ", "BS      "
// ("BS(Wall)" for a wall), "FS-face ", "SF-face ", "SS-face "; "???     " for any other kind
// and for a number that names no patch.
std::string acPatchKindLabel(const AcCase& s, std::int32_t patch);

}  // namespace hc
