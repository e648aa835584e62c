// The K-file statement reader: opens the K-file and the macro-sub files read inside it,
// positions the reader at a section (inside a "#case(" block of a macro-sub file when one is
// selected) and delivers the section's statements or raw lines.
//
// Statements are read from the first 128 columns of a line (bytes, cut at a whole character);
// "!" starts a comment outside double quotes; a line ending in "&" continues on the next one.
#pragma once

#include <string>
#include <string_view>

#include "compile/coContext.h"

namespace co {

// Opens an input file: the K-file (or a file read on its own) in slot 2, or, while one is
// open, a macro-sub file nested in slot 5.
void coOpenInput(CoContext& c, const std::string& name);
// Positions the reader at the section's first line (with a case name in nested reading,
// inside that "#case(" block).
void coFindSection(CoContext& c, std::string_view name, std::string_view casename = {});
// Reads and parses the next statement of the current section; false at its end.
bool coNextStmt(CoContext& c);
// The next raw line of the current section (up to 256 columns, unchanged); false at its end.
bool coNextLine(CoContext& c, std::string& line);
// Closes the file of the current mode and returns to the enclosing one.
void coCloseNested(CoContext& c);

// Accessors of the current statement.
std::string coStmtName(const CoContext& c);
std::string coStmtArgText(const CoContext& c);
int coStmtArgIndex(const CoContext& c);
std::string coStmtFunc(const CoContext& c);
int coStmtValueCount(const CoContext& c);
std::string coStmtValue(const CoContext& c, int i);  // "" when i is out of range; first 1000
std::string coStmtValueText(const CoContext& c);     // first 1000

// Parses a complete statement text (what the reader assembles from the lines) into c.rd.stmt.
void coParseStmt(CoContext& c, std::string_view text);

// True when the line begins with "#case(" (letter case ignored).
bool coIsCaseLine(std::string_view line, ft::OsRule os);

}  // namespace co
