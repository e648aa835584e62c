// eddystat: the main program, its command line, catalogue, listing, the console's stage lines
// and the one error exit.
//
//   eddystat -i:<script> [-od:<output folder>]
//
// The script runs block by block: "oper = TimeValues", "oper = KRS" or "oper = PATCH2D" starts
// a block, which lasts to the next oper line. The listing is <output folder><script's last
// component without its extension>.lst. Exit status 0 at the end of the script, 8 on any error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ftools/atMessages.h"
#include "ftools/atTOOLS.h"
#include "ftools/atTimer.h"
#include "ftools/lsScript.h"

namespace ls {

struct LsContext;

inline constexpr int kLsMessages = 200;  // texts of the catalogue section VIDidev
inline constexpr std::size_t kLsNameMax = 256;

// The main program's state.
struct LsMain {
  ft::Tools tools;                // rules, install folder, language
  std::vector<std::string> args;  // the command-line arguments after the program name
  std::string scriptname = "?";   // -i:
  std::string outdir;             // -od:, ending with the delimiter; "" for the working folder
  std::string listname;           // the listing
  ft::MsgTable msgs;              // VIDidev: message n at msgs[n]
  ft::Timers timers;              // slot 1 TimeValues blocks, slot 2 KRS and PATCH2D blocks
};

// The error exit: "Error (<line>): <text>" while a script line is current, "Error: <text>"
// otherwise, on the console; ends the program with status 8. Nothing written is undone.
[[noreturn]] void lsError(const ft::LsScript& s, std::string_view text);
// Ends the program with the status.
[[noreturn]] void lsStop(int code);
// The catalogue message of a reader's error: 6 syntax, 7 logical, 8 integer, 9 real.
int lsErrorMessage(ft::LsErrorKind kind);

// Message n of the catalogue ("?????" when the catalogue lacks it).
std::string lsMsg(const LsMain& m, int n);

// Begin (begin not 0): "<message 11> <text> ..." and the timer slot started; end:
// "<message 12> <text>, time=hhh.mm.ss:fff" with the time since the slot was started.
void lsStageMessage(LsMain& m, std::string_view text, int begin, int slot = 1);

// The program: steps 1 to 10 of the main sequence.
void lsMain(LsContext& c);
// The usage that --help and -h print: messages 52 to 55 of VIDidev.
extern const ft::UsageText kLsUsage;
// The catalogue's section VIDidev, or the not-found line and status 8.
void lsLoadMessages(LsMain& m);
// Script name and output folder, or the usage text (status 8) or the error exit.
void lsParseArgs(LsMain& m, const ft::LsScript& s);
// The listing's name from the script name and the output folder.
std::string lsListingName(const LsMain& m);
// The three banner lines of the console and the listing.
std::vector<std::string> lsBannerLines();

}  // namespace ls
