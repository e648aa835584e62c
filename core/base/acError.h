// The solver's fatal-error service and its message catalogue.
//
// Any routine of any process records a fatal error with acError: three message parts and, for
// input errors of the compiled case, the .kid line number. A serial run prints it at once and
// stops through the run's stop (FinishState::Stop, the driver's acSolverStop). A parallel run only
// records it; every process meets the others in the collective check acCheckErrors, which brings
// the message of the lowest failing process to process 0, prints it there and stops every process
// together.
//
// Every user-facing text of the solver is a catalogue number: section "Solver" (1000 texts,
// "?????" where the file defines none) and the calculator's section "atByteCode" (18 texts over
// built-in English defaults), read on process 0 and broadcast.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/acErrorState.h"
#include "ftools/atMessages.h"

namespace hc {

struct HcContext;

// Characters kept of each error text.
inline constexpr std::size_t kErrorTextLen = 160;

// Exit code of a recorded fatal error.
inline constexpr int kErrorStopCode = 777;

// Message tag of the transfer of a failing process's code and texts to process 0.
inline constexpr int kErrorTag = 2000;

inline constexpr int kSolverTexts = 1000;

inline constexpr int kByteCodeTexts = 18;

// Solver text n; "?????" for a number outside 1..1000 or before the catalogue is read.
std::string_view acMsg(const MessageCatalog& m, int n);

// Records an error. withLine asks for the line number of the compiled case in the header
// (given only while the .kid is open). Serial run: prints it and stops (does not return).
void acError(HcContext& c, std::string_view p1, std::string_view p2, std::string_view p3,
             bool withLine = false);

// Records the error and prints it at once without a stop: for the finish, which is ending the
// run already.
void acErrorAtFinish(HcContext& c, std::string_view p1, std::string_view p2, std::string_view p3);

bool acIsError(const ErrorState& e);

// The collective check; every process calls it at the same point. Returns only when no
// process has recorded an error; otherwise stops every process (process 0 and the failing
// process with the error's code, the others with their own, normally 0).
void acCheckErrors(HcContext& c);

// After an allocation: a non-zero status records the allocation error naming the array and
// returns true; 0 returns false.
bool acCheckAlloc(HcContext& c, int status, std::string_view name);

// Prints the recorded error: the header, the extra line and the non-blank parts, to the listing
// (indented by 1, 2 and 6 blanks) when it is open, and to the console without indentation.
void acPrintError(HcContext& c);

void acSetStopCode(ErrorState& e, std::int32_t code);

// Process 0: text 143, " : " and the text, to the listing (when open) and the console.
void acPrintMessage(HcContext& c, std::string_view text);

// Loads the catalogue on process 0 and gives it to every process. A catalogue that cannot be
// read ends every process with status 8 after the line "Error: Not found (or corrupt) MESSAGE.K";
// process 0 adds the file it looked for and where its install folder came from.
void acReadMessages(HcContext& c);

}  // namespace hc
