// casebuild's diagnostics, listing and the table of numbered file slots.
//
// Slots (fixed channel numbers): 1 compiled case .kid (11), 2 K-file / system.k (8), 3 error
// file (10), 4 configuration then catalogue (9), 5 nested macro-sub file (12), 6 listing (13),
// 7 one output at a time (14), 8 one input at a time (15), 9 one output at a time (16),
// 10 geometry input (17), 11 .kgeo (18), 12 free (19), 13 .log check files (20); 14-30 none.
//
// Texts are kept without trailing blanks and cut to the widths the case language gives them,
// in characters (coCut); comparisons of names go through ft::comparestr.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coConfig.h"
#include "ftools/atTOOLS.h"
#include "ftools/atTimer.h"
#include "os/atOS.h"

namespace co {

inline constexpr int kNoSlots = 30;

// The largest text input: each is read whole into memory, and no table or K-file comes near.
inline constexpr std::uintmax_t kMaxTextInputBytes = std::uintmax_t{256} << 20;

// The slots of casebuild's own files.
inline constexpr int kSlotKid = 1;      // the compiled case .kid
inline constexpr int kSlotKFile = 2;    // the K-file, system.k
inline constexpr int kSlotError = 3;    // the error file of -err:
inline constexpr int kSlotNested = 5;   // a macro-sub file
inline constexpr int kSlotListing = 6;  // the listing .kclst
inline constexpr int kSlotOutput = 7;   // one output at a time (.kphi)
inline constexpr int kSlotInput = 8;    // one input at a time (FILE: tables)
inline constexpr int kSlotKgeo = 11;    // the geometry file .kgeo
// The grid debug log <case>.log, open when a debug key of the unstructured grid asks for it.
inline constexpr int kSlotDebugLog = 13;

// One numbered file slot: entry > 0 open (the unit number), < 0 closed (minus the unit number),
// 0 no unit or disabled. An output is written under its name with ".tmp" added (final holds the
// name it takes when it is whole).
struct CoSlot {
  int entry = 0;
  os::Unit unit;
  std::string final;
};

// The outputs of a compile. Each is written under its name with ".tmp" added; when its slot is
// closed it is written out to its disk and checked, then renamed over the earlier file of its
// name, or, while held (the program's compile), waits here. At the end of a compile that
// reached it (coStop with 0 or 2) every waiting file is put in place and every dropped file is
// deleted, so the compiled case is all new; a compile that stopped with an error (or failed
// inside) deletes the waiting files and leaves the earlier case whole. The listing, the error
// file and the debug log (the diagnostics) are put in place either way.
struct CoOutputs {
  struct Waiting {
    std::string name;  // the final name; the file is name + ".tmp"
    bool diagnostic = false;
  };
  bool held = false;  // the outputs wait for the end of the compile
  std::vector<Waiting> waiting;
  std::vector<std::string> dropped;  // deleted at the end of a compile that reached it

  CoOutputs() = default;
  CoOutputs(const CoOutputs&) = delete;
  CoOutputs& operator=(const CoOutputs&) = delete;
  // A compile that ends without coStop (an internal error) leaves the earlier case whole.
  ~CoOutputs();
};

// Where a finding is: the file being read, the last line read, the line of the current
// section's header and the section's name. The statement reader keeps it up to date.
struct CoWhere {
  std::string file;  // 128
  int line = 0;
  int headerline = 0;
  std::string section;  // 35
};

// Diagnostics, listing and file slots, with the catalogue their texts come from and the
// program's start-up state (the rules, the install folder, the catalogue language).
struct CoDiag {
  ft::Tools tools;
  std::array<CoSlot, kNoSlots + 1> slot;  // slot k at slot[k]; slot[0] unused
  int retcode = 0;                        // 0, 2 after a warning, 8 after an error
  int item = 0;                           // counter of the numbered report lines
  ft::Timers timers;                      // timer slot 1 measures the compile stages
  CoMessages msgs;                        // compiler messages 1-200, calculator messages 1-18
  CoWhere where;
  bool offline = false;  // -offline: line numbers relative to the header
  std::string kfile;     // the K-file, which no output may replace
  CoOutputs outputs;
};

// Sets up the slot table (slots 1-13 closed), the return code 0, and the program's start-up
// state (ft::initutil), whose rules the timers take.
void coInitIO(CoDiag& d);

// Opens a formatted text file in the slot; for writing the file is created under the name with
// ".tmp" added (CoOutputs), the earlier file of the name staying until the compile ends (except
// "con", the console, and a device, which is written to). A slot already open, without a unit or
// disabled: true, nothing done. False when the file cannot be opened (the caller reports it): an
// output that would replace the K-file or a folder (which stays), an input that is not a regular
// file or a link to one (a device or a FIFO is never opened). An input of more than
// kMaxTextInputBytes is an error. Text read from a file that is not UTF-8 is converted from
// CP1251.
bool coOpenTextUnit(CoDiag& d, int slot, const std::string& name, bool forwriting = false);
// Opens a byte stream in the slot; with replace the file is created as an output of
// coOpenTextUnit is. False when it cannot be opened, is the K-file or a folder, or (for reading)
// is not a regular file or a link to one.
bool coOpenBinUnit(CoDiag& d, int slot, const std::string& name, bool replace = false);
// True when a folder (or a link to one) has the name: an output cannot be made in its place.
bool coIsFolder(std::string_view name);
// Closes the slot's file when it is open. An output is written out to its disk and waits for
// the end of the compile; one that could not be written whole is deleted and is an error
// (message 76 with its name).
void coCloseUnit(CoDiag& d, int slot);
// The closed output of the name put in place now, for a later step reads it (true when it was
// waiting and is in place).
bool coPlaceOutput(CoDiag& d, const std::string& name);
// The earlier file of the name is deleted when the compile ends (at once when the outputs are
// not held): an output this compile does not make; a waiting output of the name is deleted now.
void coDropOutput(CoDiag& d, const std::string& name);
// Takes a file that a writer of its own (VTK) has written whole under name + ".tmp" as an output
// of the slots is taken; false when it could not be put in place.
bool coAddOutput(CoDiag& d, const std::string& name);
// The end of the waiting outputs: with keep (a compile that reached its end) every waiting file
// is put in place and every dropped one deleted; otherwise the waiting files are deleted and only
// the diagnostics are put in place. The name of the first file that could not be put in place
// (deleted), empty when none.
std::string coEndOutputs(CoOutputs& o, bool keep);
// Disables a slot (entry 0): it opens "successfully" and every write to it is skipped.
void coDisableUnit(CoDiag& d, int slot);
// True when the slot holds an open file.
bool coIsOpen(const CoDiag& d, int slot);
// The slot's unit (for readers and writers of the later stages).
os::Unit& coUnit(CoDiag& d, int slot);
// Writes one line to the slot; skipped when the slot is not open.
void coWriteSlot(CoDiag& d, int slot, std::string_view line);
// Reads one line of the slot; false at the end of the file or when the slot is not open.
bool coReadSlot(CoDiag& d, int slot, std::string& line);
// Reads the whole text file through the slot (opened, read, closed); false when it cannot be
// opened.
bool coReadLines(CoDiag& d, int slot, const std::string& name, std::vector<std::string>& lines);

// How grave a finding is.
enum class CoSeverity { Warning, Error };
// Reports a finding: an error ends the compile with 8 through coStop (throws ft::StopError),
// its line marked "Error: " on the console, in the error file and in the listing; a warning
// raises the return code to 2 and returns, its line marked "Warning: " in the listing only.
void coReportError(CoDiag& d, std::string_view text, CoSeverity severity = CoSeverity::Error);
// The diagnostic line of a finding (file, line, section, text), as coReportError writes it.
std::string coDiagLine(const CoDiag& d, std::string_view text);

enum class CoStageLine { Start, End };
// The start or end line of a compile stage.
void coReportStage(CoDiag& d, std::string_view text, CoStageLine which);
// One listing line (cut to 132 characters); echo also writes it to the console.
void coPrintLine(CoDiag& d, std::string_view text, bool echo = false);
// A framed title line in the listing; restarts the item numbering.
void coPrintTitle(CoDiag& d, std::string_view title);
// One numbered report line: number, label, dots, "= " and the value.
void coPrintItem(CoDiag& d, std::string_view label, std::string_view value);

// The texts of the listing lines (pure; used by the routines above).
std::string coTitleText(std::string_view title, ft::OsRule os);
std::string coItemText(int number, std::string_view label, std::string_view value, ft::OsRule os);

// The final stop: closes the slots of the case's outputs (one that is not whole is an error,
// message 76 with its name, return code 8), writes "RetCode= <code>" to the listing, closes the
// other slots, ends the outputs (coEndOutputs: kept with 0 or 2) and throws ft::StopError with
// the return code.
[[noreturn]] void coStop(CoDiag& d);

// Compiler message n (1-200) without trailing blanks.
std::string coMsg(const CoDiag& d, int n);

// The text cut to n characters (whole UTF-8 characters; a byte that starts none counts as
// one), without trailing blanks.
std::string coCut(std::string_view s, std::size_t n);
// The text cut or blank-padded to n characters (a listing column that keeps its alignment).
std::string coPad(std::string_view s, std::size_t n);
// The text without its leading and trailing blanks.
std::string coTrim(std::string_view s);
// The parts joined into one text.
inline std::string coJoin(std::initializer_list<std::string_view> parts) {
  std::string r;
  for (auto p : parts) r.append(p);
  return r;
}
// The name a message is about, as appended to the message: a blank, then the name without
// its trailing blanks in double quotes.
std::string coQuoted(std::string_view name);

}  // namespace co
