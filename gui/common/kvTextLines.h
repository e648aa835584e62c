// Text-line routines of the GUIs that read and write statement lines (K-files, scripts, input
// files): the search that ignores quoted text, the "name = value" splitter, the wrapping of a
// long statement into " &" continuation lines and its reading side, the word wrap of a text
// shown in a dialog and the joining of edited lines. Texts are UTF-8; widths count characters,
// and no routine splits a character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gui {

// 1-based position of the first ch in s that does not stand between double quotes, 0 when
// there is none. Every '"' flips the inside-quotes state before its own comparison.
int PosOutsideQuotes(char ch, std::string_view s);
// The same for the last such ch.
int LastPosOutsideQuotes(char ch, std::string_view s);

// s without its leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view s);
// s without the double quotes around it: when s begins with '"', its first and last
// characters are dropped (a lone '"' gives ""); otherwise s as it is.
std::string StripQuotes(std::string_view s);

// Splits "name = value ! comment". 0: split; name is the trimmed text before the first '='
// outside quotes, value the trimmed text of at most 255 characters after it without its
// surrounding quotes, valuePos the 0-based place of that value in line. 1: the line is empty or
// a comment. 2: no '=' outside quotes, or nothing before it. value and valuePos change only
// when the result is 0.
int SplitAssignment(std::string_view line, std::string& name, std::string& value, int& valuePos);

// Appends one statement to list, cut into lines of at most width characters plus the marker
// " &". A cut is made only outside double quotes and before the first '!' outside them (a
// trailing comment is never cut into): after a blank that no blank follows (the blank stays at
// the end of its line) or after one of , ( ) * / that no blank follows, never before a '[' (a
// line that begins with it is a section header). The last such place within the width is
// taken, else the first one after it; a text without one stays whole, so a token or a quoted
// text is never split. A line within the width, and a comment line, are appended unchanged.
// The reader joins the lines back with ContinuesDirectly, to exactly the statement's text.
void AddWrappedLine(std::vector<std::string>& list, std::string_view line, int width);
// Whether the line after a continuation line whose text (its " &" taken off) ends the
// statement text so far is joined to it directly: the text ends in a blank, or, outside double
// quotes, in one of , ( ) * /. Otherwise the two join with one blank between them.
bool ContinuesDirectly(std::string_view text);

// Appends text to list cut into lines of at most width characters as AddWrappedLine cuts, at
// the separators blank / ( ) * + , - and without a marker.
void WrapTextLines(std::vector<std::string>& list, std::string_view text, int width);

// dest := every line trimmed, concatenated with nothing between them.
void JoinTrimmedLines(std::string& dest, const std::vector<std::string>& lines);

}  // namespace gui
