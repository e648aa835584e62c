// User variables and user scalars: the case's own cell fields and single values, computed by
// the solver at chosen calculation events, as [USER VARIABLES] and [USER SCALARS] of the
// compiled case carry them. Each key line has the entry's number as its index.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kid.h"
#include "casefile/variant.h"

namespace cf {

inline constexpr std::string_view kSectionUserVars = "USER VARIABLES";
inline constexpr std::string_view kSectionUserScalars = "USER SCALARS";
inline constexpr std::size_t kUserNameLen = 16;
inline constexpr int kMaxUserVars = 511;     // user variables
inline constexpr int kMaxUserScalars = 511;  // user scalars

// The event mask: bit k selects the solver's calculation event k.
enum class UserEvent : std::int32_t {
  Init = 0,
  BeforeSweep = 1,
  AfterSweep = 2,
  BeforeTime = 3,
  AfterTime = 4,
  Save = 5,
  Report = 6,
  FVE = 7,
};
inline constexpr std::int32_t eventBit(UserEvent e) {
  return std::int32_t{1} << static_cast<int>(e);
}

// A user variable. The defaults are those of the K-file, which a reader also keeps for a
// missing key.
struct UserVar {
  std::string name;  // 16, as written
  bool saved = true;
  std::string SpeName;  // 16: the patch, or the PHI variable of an FVE variable
  std::int32_t phase = 6;
  std::int32_t entrycalc = 0;  // event mask
  std::int32_t IPHI = 0;       // PHI variable of an FVE variable
  TVariant calc;               // not defined unless given
};

inline constexpr KidField<UserVar> kUserVarFields[] = {
    {"NAME", &UserVar::name, kUserNameLen},       {"SAVED", &UserVar::saved},
    {"SPENAME", &UserVar::SpeName, kUserNameLen}, {"PHASE", &UserVar::phase},
    {"ENTRYCALC", &UserVar::entrycalc},           {"IPHI", &UserVar::IPHI},
};

// A user scalar.
struct UserScalar {
  std::string name;  // 16, as written
  bool restored = true;
  std::int32_t entrycalc = 0;  // event mask
  TVariant calc;               // not defined unless given
};

inline constexpr KidField<UserScalar> kUserScalarFields[] = {
    {"NAME", &UserScalar::name, kUserNameLen},
    {"RESTORED", &UserScalar::restored},
    {"ENTRYCALC", &UserScalar::entrycalc},
};

// The key of the calculation of both, a variant written only when it is defined.
inline constexpr std::string_view kUserCalc = "CALC";

// The lines of one entry with its number as index: its keys in table order, then CALC.
std::vector<KidItem> userVarItems(const UserVar& v, std::int32_t i);
std::vector<KidItem> userScalarItems(const UserScalar& s, std::int32_t i);

// Read a section's lines into the table, entries made as numbered (a number above the table's
// size grows it). False at the first line that is no key of the record, a bad value or an
// index outside 1..511.
bool readUserVars(std::span<const std::string> lines, std::vector<UserVar>& vars);
bool readUserScalars(std::span<const std::string> lines, std::vector<UserScalar>& scalars);

}  // namespace cf
