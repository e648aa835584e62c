// casebuild's diagnostics, listing and the table of numbered file slots.
//
// Slots (fixed channel numbers): 1 compiled case .kid (11), 2 K-file / system.k (8), 3 error
// file (10), 4 configuration then catalogue (9), 5 nested macro-sub file (12), 6 listing (13),
// 7 one output at a time (14), 8 one input at a time (15), 9 one output at a time (16),
// 10 geometry input (17), 11 .kgeo (18), 12 free (19), 13 .log check files (20); 14-30 none.
#pragma once

#include <string>
#include <string_view>

#include "compile/coContext.h"

namespace co {

// Sets up the slot table (slots 1-13 closed), the diagnostic context, the return code 0, and
// the program's start-up state (ft::initutil), whose rules the calculator and the timers take.
void coInitIO(CoContext& c);

// Opens a formatted text file in the slot; for writing an existing file is deleted first
// (except "con"). A slot already open, without a unit or disabled: true, nothing done.
// False when the file cannot be opened (the caller reports it), and for an output that would
// replace the K-file. "con" for writing is the console. Text read from a file that is not
// UTF-8 is converted from CP1251.
bool coOpenTextUnit(CoContext& c, int slot, const std::string& name, bool forwriting = false);
// Opens a byte stream in the slot; with replace an existing file is deleted and created anew.
// False when it cannot be opened, or is the K-file.
bool coOpenBinUnit(CoContext& c, int slot, const std::string& name, bool replace = false);
// Closes the slot's file when it is open.
void coCloseUnit(CoContext& c, int slot);
// Disables a slot (entry 0): it opens "successfully" and every write to it is skipped.
void coDisableUnit(CoContext& c, int slot);
// True when the slot holds an open file.
bool coIsOpen(const CoContext& c, int slot);
// The slot's unit (for readers and writers of the later stages).
os::Unit& coUnit(CoContext& c, int slot);
// Writes one line to the slot; skipped when the slot is not open.
void coWriteSlot(CoContext& c, int slot, std::string_view line);
// Reads one line of the slot; false at the end of the file or when the slot is not open.
bool coReadSlot(CoContext& c, int slot, std::string& line);
// Rewinds the slot's file.
void coRewindUnit(CoContext& c, int slot);

// Reports a finding: error (flag non-zero, the default) ends the compile with 8 through
// coStop (throws ft::StopError); warning (flag 0) raises the return code to 2 and returns.
void coReportError(CoContext& c, std::string_view text, int flag = 1);
// The diagnostic line of a finding (file, line, section, text), as coReportError writes it.
std::string coDiagLine(const CoContext& c, std::string_view text);

// Start (start non-zero) or end line of a compile stage.
void coReportStage(CoContext& c, std::string_view text, int start);
// One listing line (cut to 132 characters); echo also writes it to the console.
void coPrintLine(CoContext& c, std::string_view text, int echo = 0);
// A framed title line in the listing; restarts the item numbering.
void coPrintTitle(CoContext& c, std::string_view title);
// One numbered report line: number, label, dots, "= " and the value.
void coPrintItem(CoContext& c, std::string_view label, std::string_view value);

// The texts of the listing lines (pure; used by the routines above).
std::string coTitleText(std::string_view title, ft::OsRule os);
std::string coItemText(int number, std::string_view label, std::string_view value, ft::OsRule os);

// The final stop: releases the compile's stores, writes "RetCode= <code>" to the listing,
// closes every open slot and throws ft::StopError with the return code.
[[noreturn]] void coStop(CoContext& c);

}  // namespace co
