// Texts of the console programs: keyword comparison, number texts, letter case, fixed-width
// value texts and character counts.
//
// Texts are blank-padded; a "trimmed" text is one without its trailing blanks. Routines whose
// result has a fixed width return exactly that many bytes, blank-padded.
//
// Letter case and character counts follow the rules the program runs under (OsRule, passed by
// the program): under the Windows rules the texts are CP1251 bytes (A-Z and the codes 192-255
// fold); under the Linux rules the texts are UTF-8 and whole characters fold (A-Z, Cyrillic
// А-Я and Ё). A UTF-8 sequence is never split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ft {

// The operating-system rules a program runs under (chosen by initutil from KVOROS): the folder
// delimiter, and how letter case and character counts read the bytes of a text.
enum class OsRule { Linux, Win };

// ---- fixed-length helpers --------------------------------------------------------------

// Length of s without its trailing blanks.
std::size_t trimlen(std::string_view s);
// s without its trailing blanks.
std::string trimr(std::string_view s);
// s without its leading blanks.
std::string triml(std::string_view s);
// s without its leading and trailing blanks.
std::string trim(std::string_view s);
// s as a text of exactly n bytes: blank-padded, or cut at n bytes; a UTF-8 character that
// would be split by the cut is left out whole (its bytes become blanks).
std::string fixlen(std::string_view s, std::size_t n);
// s cut to at most n bytes as fixlen cuts it, without trailing blanks.
std::string trimcut(std::string_view s, std::size_t n);

// ---- comparison and number texts -------------------------------------------------------

// Case-blind equality of the trimmed texts; an empty text never matches. With a count, the
// first count bytes of the upper-cased 128-byte copies are compared (count <= 0: true).
bool comparestr(std::string_view a, std::string_view b, OsRule os);
bool comparestr(std::string_view a, std::string_view b, int count, OsRule os);

// Every character of the trimmed s is one of "-+0123456789" (not empty, not a lone sign).
bool isintstr(std::string_view s);
// The same with "-+0123456789.Ee".
bool isrealstr(std::string_view s);
// Reads an integer text (blanks around it allowed); false and v = 0 when it is not one.
bool strtoint(std::string_view s, std::int32_t& v);
// Reads a real text: 12, -.5, 1.5e3, 1.5+3; false and v = 0 when it is not one.
bool strtoreal(std::string_view s, float& v);
// Position (from 1) of the first c outside double quotes, letter case ignored; 0 when absent.
int indexunquoted(std::string_view s, char c, OsRule os);

// ---- letter case -----------------------------------------------------------------------

// Lower-/upper-cases s in place (byte length never changes).
void tolower(std::string& s, OsRule os);
void toupper(std::string& s, OsRule os);
// Upper case of one byte: ASCII letters; under the Windows rules also CP1251 letters.
char toupperchar(char c, OsRule os);

// ---- value texts: 16 bytes, left-adjusted, blank-padded --------------------------------

std::string inttostr(std::int32_t v);   // (i13)
std::string int2tostr(std::int16_t v);  // (i7)
std::string realtostr(float v);         // (1Pg13.6)
std::string doubletostr(double v);      // (1Pg16.8)
std::string logtostr(bool v);           // (l7)

// ---- character counts ------------------------------------------------------------------

// Number of characters of the trimmed s: bytes under the Windows rules, whole UTF-8
// characters under the Linux rules (a malformed byte counts as one character).
int strlenchars(std::string_view s, OsRule os);
// The first n characters of s, each at its own byte position, as 128 bytes.
std::string strcopychars(std::string_view s, int n, OsRule os);

}  // namespace ft
