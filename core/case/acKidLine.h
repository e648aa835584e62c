// The line rules of the compiled-case reader, without files or errors: how one line of the
// .kid splits into comma-separated fields, and how a field's text converts to a number or a
// logical. The reader (core/case/acKid.h) applies them to the lines it reads and reports what
// fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "casefile/kid.h"

namespace hc {

// The limits of a line (casefile/kid.h).
using cf::kKidMaxFields;
using cf::kKidMaxLineChars;

// The reader's state: the current line split into fields, and where the reader stands.
struct KidLine {
  std::string line;    // the current line, left-adjusted, without trailing blanks
  int FieldCount = 0;  // fields of the current line; 0 when there is no current line
  // Field n (1..FieldCount) is line[FieldStart[n-1], FieldEnd[n-1]), after quote removal.
  std::array<std::size_t, kKidMaxFields> FieldStart{}, FieldEnd{};
  std::int32_t LineNo = 0;    // lines read since the file was opened or last rewound
  bool SectionOpen = false;   // lines of the found section can be read
  std::string SectionName;    // the name last searched
  bool SectionsSeen = false;  // the last search met a section header
  std::string ConvText;       // the field text being converted
};

// How a line split.
enum class KidSplit {
  Fields,         // one or more fields
  Blank,          // nothing but blanks
  TooLong,        // more than kKidMaxLineChars characters
  TooManyFields,  // more than kKidMaxFields fields
  OpenQuote,      // a double quote that is never closed
};

// Splits the line into the state's fields: leading and trailing blanks go; a double quote
// toggles the quoted state and stays in the text; a comma outside quotes ends a field. A field
// that begins with a double quote loses it, and loses its last character when that is the
// closing quote. Blanks inside fields stay. Anything but Fields leaves no field.
KidSplit acKidSplitLine(KidLine& k, std::string_view raw);

// Field n of the current line; empty when n is outside 1..FieldCount.
std::string_view acKidField(const KidLine& k, int n);

// The text a real converter reads: the field with a point inserted when it has none, before
// the first "e", else before the first "E", else after its last non-blank character (so 100
// reads as 100. and 1e5 as 1.e5, never as implied decimals).
std::string acKidPointRule(std::string_view field);

// The converters read the whole text as Fortran formatted input of its own width (G for
// reals, I for integers, L for logicals): blanks are ignored, and a text that does not read
// as its type, or is blank, gives false and leaves the value 0 (false).
bool acKidReadReal(std::string_view text, float& v);
bool acKidReadReal8(std::string_view text, double& v);
bool acKidReadInt(std::string_view text, std::int32_t& v);
bool acKidReadLogical(std::string_view text, bool& v);

// The name between the first "[" and the first "]" when the line is a section header: its
// first character is "[" and it holds a "]".
bool acKidHeaderName(std::string_view line, std::string& name);

}  // namespace hc
