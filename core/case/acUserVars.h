// User variables (one 32-bit value per CV, for output and formulas) and user scalars (single
// values) of the case: the reader, the event texts and the listing of both tables. The events
// that compute them are in core/equation/acUserCalc.h.
#pragma once

#include <cstdint>
#include <string>

namespace hc {

struct HcContext;

// The Phase of a user variable computed over the CVs (cells) of its patch.
inline constexpr std::int32_t kPhasePatch = 7;

// The events, by their bit of EntryCalc.
enum AcUserEvent : int {
  kEvInit = 0,
  kEvBeforeSweep = 1,
  kEvAfterSweep = 2,
  kEvBeforeTime = 3,
  kEvAfterTime = 4,
  kEvSave = 5,
  kEvReport = 6,
  kEvFVE = 7,
};

// Every process. Sets the defaults of both tables; process 0 reads [User Variables] and [User
// Scalars] (a number above the table in a key line is message 25 with the key; a user-scalar
// table over anything but the time is message 102 with its key: a scalar is computed with no
// current CV); broadcasts; derives IsInternal: a variable or scalar without a Calc variant is
// a built-in one, computed by its name (core/equation/acUserCalc.h).
void acReadUserVariables(HcContext& c);

// The event text of a mask: "(" and the word of each set bit with a comma, the last comma
// replaced by ")"; "()" with no bit set. Bit 7 is "FVE:" and the PHI number, for user variables
// (withFVE) only.
std::string acUserEventText(std::int32_t mask, std::int32_t iphi, bool withFVE);

// Process 0, listing open: the user variables and the user scalars.
void acListUserVariables(HcContext& c);

}  // namespace hc
