// User variables (one 32-bit value per CV, for output and formulas) and user scalars (single
// values), with the events that compute them: the case reader, the event dispatch, the
// computation of a variable over its CVs or its patch, the end layers of a structured variable,
// and the listing of both tables.
#pragma once

#include <cstdint>
#include <string>

namespace hc {

struct HcContext;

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
// current CV); broadcasts; derives IsInternal. A variable or scalar without a Calc variant
// that an event computes stops with message 420 naming it (no built-in routine is available).
void acReadUserVariables(HcContext& c);

// Raises event k (0..7): computes the user variables whose mask has bit k (for k 7 only those
// whose IPHI is curPhi), each followed by a collective check, then for k < 7 the user scalars.
void acCalcUserEvent(HcContext& c, int k, std::int32_t curPhi = 0);

// Computes user variable i over its CVs (structured grid) or cells (unstructured grid).
void CalcUser(HcContext& c, std::int32_t i);

// Computes the user scalars of event k, each at no position (CV (0, 0, 0), or cell 0); a
// collective check follows.
void acCalcUserScalars(HcContext& c, int k);

// Fills the end layers of structured user variable i along each axis of more than one CV: a
// periodic axis gives both end layers the value interpolated on the face between N-1 and 2;
// otherwise the first and last layer, where this process holds them, copy their neighbours.
void stkSetUserVarBounds(HcContext& c, std::int32_t i);

// The event text of a mask: "(" and the word of each set bit with a comma, the last comma
// replaced by ")"; "()" with no bit set. Bit 7 is "FVE:" and the PHI number, for user variables
// (withFVE) only.
std::string acUserEventText(std::int32_t mask, std::int32_t iphi, bool withFVE);

// Process 0, listing open: the user variables and the user scalars.
void acListUserVariables(HcContext& c);

}  // namespace hc
