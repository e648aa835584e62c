// The script reader of the post-processors and their small file routines.
//
// A script is a text file of statements, one a line (at most 256 characters are read of a
// line). Characters below code 32 count as blanks; "!" outside double quotes starts a comment
// that runs to the end of the line; blank and comment lines are skipped but counted. A block
// (a top-level statement) starts with the line "oper = <name>" (oper in any letter case);
// inside a block a statement is "Name = word, word, ..." or "Name(word, word, ...)". Words
// are separated by commas outside double quotes; a word in double quotes may hold commas,
// blanks and "!" and loses its quotes. At most 64 words.
//
// Errors of the reader and of the word conversions throw LsScriptError with their kind; the
// reader's state is left as it was, so the program's error exit, which catches it, shows the
// line that was read last and turns the kind into a text of its own catalogue.
#pragma once

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ftools/atString.h"
#include "os/atOS.h"

namespace ft {

inline constexpr std::size_t kLsLineLen = 256;  // characters read of a script line
inline constexpr std::size_t kLsNameLen = 32;   // a statement or block name
inline constexpr int kLsMaxWords = 64;          // words of a statement

// What was wrong with a script line or a word.
enum class LsErrorKind {
  Syntax,   // no "=" and no "(" before a ")", a blank argument part, more than 64 words
  Logical,  // a word read as a logical is not Y, T, N or F (after an optional ".")
  Integer,  // a word read as an integer is not an integer text
  Real,     // a word read as a real is not a real text
};

struct LsScriptError : std::runtime_error {
  LsErrorKind kind;
  explicit LsScriptError(LsErrorKind k) : std::runtime_error("script error"), kind(k) {}
};

// The reader's state. Texts are held without trailing blanks.
struct LsScript {
  OsRule os = OsRule::Linux;  // letter case of the name comparisons
  os::Unit unit;              // the script, opened by the program (lsOpenText)
  std::string line;           // the line delivered last by lsReadLine
  int lineno = 0;             // physical lines read so far; 0 before the first and after the end
  std::string linenotext;     // lineno as text (any number of digits)
  std::string name = "?";     // name of the current statement
  std::string block = "?";    // name of the current block (the last oper line)
  int blockline = 0;          // lineno at which the block name was taken
  std::string args;           // argument text of the current statement
  int nwords = 0;             // words of the current statement, 0..64
  std::array<std::string, kLsMaxWords> words;  // word k at words[k - 1]
};

// The next non-blank line with its comment removed, left-adjusted, as the current line. False
// at the end of the script (or on a read error): the current line is then blank and the line
// number 0.
bool lsReadLine(LsScript& s);
// Moves to the next block: true with the block name set. The oper line that ended the previous
// block's statements is that block's start and is not read again. False at the end.
bool lsNextStatement(LsScript& s);
// Reads the next statement of the current block into the name and words. False at an oper
// line (whose block name is then stored for lsNextStatement) or at the end of the script.
bool lsParseStatement(LsScript& s);

int lsWordCount(const LsScript& s);
// Word k (from 1) cut to at most len bytes at a whole character; "" when k is not a word. A
// blank word is a single blank.
std::string lsGetWord(const LsScript& s, int k, std::size_t len = kLsLineLen);
// Word k as a logical: its first character, or its second after a ".": Y or T true, N or F
// false (either case).
bool lsGetWordBool(const LsScript& s, int k);
std::int32_t lsGetWordInt(const LsScript& s, int k);
float lsGetWordReal(const LsScript& s, int k);
// Read as a single-precision real and widened: a double-precision word carries single precision.
double lsGetWordReal8(const LsScript& s, int k);
const std::string& lsGetStatementName(const LsScript& s);

// "Error (<line>): " and the text while a line is current, else "Error: " and the text.
std::string lsErrorText(const LsScript& s, std::string_view text);

// Splits a line of blank-separated words (characters below code 32 count as blanks; a word in
// double quotes may hold blanks and loses its quotes) into the table, each word left-adjusted
// and cut to len bytes at a whole character. Returns the number of words stored; the walk
// stops when the table is full, and the entries after the last word are blank.
int lsSplitWords(std::string_view text, std::span<std::string> table, std::size_t len);

// With isnew an existing file of the name is deleted first (never one named "con") and the file
// is made as a new text file for writing; without it an existing file is opened for reading (a
// file that is not UTF-8 is read as CP1251). True when the file is open.
bool lsOpenText(os::Unit& u, std::string_view name, bool isnew = false);
// The same for a binary stream.
bool lsOpenBinary(os::Unit& u, std::string_view name, bool isnew = false);
void lsCloseFile(os::Unit& u);

// The typed header of a file ("$B$KRS$3.01$"): kind 1 for a binary file, 2 for a text file, with
// the three-character kind text and the four-character version; kind 0 (and the texts left as
// they were) for a missing file, one shorter than a header or one whose form character is
// neither. The file is read on a unit of its own.
void lsReadFileHeader(std::string_view name, int& kind, std::string& kindtext,
                      std::string& version);

// postbatch's names of the same file routines.
inline bool lsOpenStream(os::Unit& u, std::string_view name, bool isnew = false) {
  return lsOpenBinary(u, name, isnew);
}
inline void lsReadKind(std::string_view name, int& mode, std::string& kind, std::string& version) {
  lsReadFileHeader(name, mode, kind, version);
}
inline void lsCloseUnit(os::Unit& u) {
  lsCloseFile(u);
}

}  // namespace ft
