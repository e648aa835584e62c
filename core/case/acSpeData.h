// The special data (named values of five kinds that the solver's modules look up by name) and
// the user data (three arrays of 64 that user code and formulas address by position): read on
// process 0, sent to every process, listed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ftools/atString.h"

namespace hc {

struct HcContext;
struct AcCase;
struct AcDebugKeys;

// Every process: each kind's table of its [Main] count plus 64 spare rows (an allocation
// failure is message 20 under "ISPEDAT" for the real and integer kinds, "LSPEDAT", "CSPEDAT",
// "RVSPEDAT"); for each kind with items, in the order real, integer, logical, text, vector,
// process 0 reads its section and every process receives the items. A kind without items sends
// nothing.
void acReadSpeData(HcContext& c);
// Every process clears IUDat, RUDat and CUDat; process 0 reads [USER DATA]; every process
// receives the three arrays.
void acReadUserData(HcContext& c);
// Process 0: the special data of each kind that has items, then the user data that are set
// (integers not 0, reals of magnitude 1e-30 and above, texts of two characters and more).
void acListSpeData(HcContext& c);

// The debug keys of the special data into s.DebugKeys (names case-blind, texts cut at 16
// characters and trimmed); acReadSpeData calls it once the tables are read.
void acReadDebugKeys(AcCase& s, ft::OsRule os);

// The debug keys as the special data now hold them: those of the last read, read again when
// the tables changed since.
const AcDebugKeys& acDebugKeys(HcContext& c);

// The debug key of the name and kind, or null when the name is no debug key of that kind: a
// lookup by name (the linear-solver layer's) answers from the keys read.
const std::optional<std::int32_t>* acFindDebugKeyI(const AcDebugKeys& k, ft::OsRule os,
                                                   std::string_view name);
const std::optional<bool>* acFindDebugKeyL(const AcDebugKeys& k, ft::OsRule os,
                                           std::string_view name);
const std::optional<std::string>* acFindDebugKeyC(const AcDebugKeys& k, ft::OsRule os,
                                                  std::string_view name);

// True when the logical special datum of the name exists and is true.
bool acSpeDatIsTrue(const HcContext& c, std::string_view name);

}  // namespace hc
