// The state of the module of core/base/acIO.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "casefile/spedat.h"
#include "control/ctlUnits.h"
#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace hc {

inline constexpr std::int32_t kUnitText = 2;  // formatted sequential

inline constexpr std::int32_t kAccessRead = 1;  // read an existing file

// One logical unit. The entry is open exactly when its unit number is positive; opening and
// closing only flip the sign, so a closed entry reopens on the same number.
struct UnitEntry {
  std::int32_t unit = 0;  // runtime unit number: > 0 open, < 0 closed, 0 no unit
  std::int32_t mode = kUnitText;
  std::int32_t kind = kAccessRead;
  os::Unit file;  // the open file while unit > 0
  bool isOpen() const { return unit > 0; }
};

struct UnitTable {
  static constexpr int kUnits = 30;
  std::array<UnitEntry, kUnits> e;
  // Entry L (1..30).
  UnitEntry& operator[](int L) { return e.at(static_cast<std::size_t>(L - 1)); }
  const UnitEntry& operator[](int L) const { return e.at(static_cast<std::size_t>(L - 1)); }
  // Whether L names an entry of the table and that entry is open.
  bool isOpen(int L) const { return L >= 1 && L <= kUnits && (*this)[L].isOpen(); }
};

}  // namespace hc
