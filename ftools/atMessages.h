// Message catalogue of the console programs: the section reader and the loader that each
// program calls with its own sections (MsgSections).
//
// The catalogue is the text file <pathkvor>languages/message_<lang>.k. Its lines:
//   ! comment                  ignored everywhere
//   [Name]                     section header (first column, exact letter case, blanks after it)
//   N# text                    message N of the current section; the one character after "#"
//                              is dropped, the text runs to column 180 and is cut to 160
// Anything else is ignored; inside a section a line beginning with "[" ends the section.
// Widths count characters (a Cyrillic letter is one character, two bytes of UTF-8).
//
// The catalogue ships in UTF-8. The loaders open it with Unit::open_text_input, so a file that
// is not valid UTF-8 and does not begin with the line "!$CODE_UTF8" (one from a Windows
// installation) is read as CP1251.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace ft {

// A table of messages: entry N (1..max) is message N; entry 0 is unused. Entries hold their
// text without trailing blanks.
using MsgTable = std::vector<std::string>;

inline constexpr std::size_t kMsgTextLen = 160;    // characters kept of a message text
inline constexpr std::size_t kMsgLineLen = 180;    // characters of a catalogue line looked at
inline constexpr std::size_t kMsgSectionLen = 16;  // characters of a section name used
inline constexpr std::string_view kMsgPlaceholder = "?????";

// Reads section `section` of the catalogue open on `u` into table entries 1..max. The unit is
// rewound first and is neither opened nor closed; entries the section lacks keep what they
// held (a table shorter than max + 1 is extended with empty entries). A missing section leaves
// the table unchanged.
void atreadmsgsection(os::Unit& u, int max, MsgTable& table, std::string_view section);

// What a program loads from the catalogue: its main section, its calculator's section (empty
// when it has none) with their table sizes, and its console text for a catalogue that cannot
// be opened. Each program names its own.
struct MsgSections {
  std::string_view mainsection;  // filled with placeholders, then from the catalogue
  int mainmax = 0;
  std::string_view calcsection;  // the calculator's section; empty when the program has none
  int calcmax = 0;
  std::string notfound;  // console text when the catalogue cannot be opened
};

// <pathkvor>languages/message_<lang>.k of the program's start-up state.
std::string atcataloguename(const Tools& t);

// The console line a program adds after its text for a catalogue that cannot be opened: the
// file looked for and where the install folder came from (the environment variable KVOR7QT,
// or the home folder when it is not set).
std::string atinstallhint(const Tools& t);

// Loads a program's sections from the catalogue of its start-up state. The main table becomes
// mainmax + 1 entries of "?????" before it is read. The calculator table, for programs that
// have one, is passed in holding the calculator's built-in texts (entries 1..18) and keeps
// those the catalogue lacks; it is left alone for the others.
// A catalogue that cannot be opened: the program's text goes to the console (writeconsole)
// and StopError(8) is thrown.
void atloadmessages(const Tools& t, const MsgSections& p, MsgTable& main, MsgTable& calc);
void atloadmessages(const Tools& t, const MsgSections& p, MsgTable& main);

// Message n of a table; "?????" when n lies outside the table.
std::string_view atmsg(const MsgTable& t, int n);

// The usage of a console program, which it prints for "--help" or "-h": messages first,
// first + 1, ... of its section of the catalogue, one console line each. The built-in lines
// (the English texts, line i standing for message first + i) stand in for a catalogue that
// cannot be opened and for a message it lacks.
struct UsageText {
  std::string_view section;
  int first = 0;
  std::span<const std::string_view> builtin;
};

// True when an argument is exactly "--help" or "-h".
bool athelpasked(std::span<const std::string> args);

// The usage lines from the catalogue of the start-up state.
std::vector<std::string> atusagelines(const Tools& t, const UsageText& u);

// When the arguments ask for the usage (athelpasked): prints the usage lines of the catalogue
// of the environment's start-up state (initutil) on the console and returns true; the program
// then ends with status 0 without doing anything else. False otherwise, printing nothing.
bool athelp(std::span<const std::string> args, const UsageText& u);

}  // namespace ft
