// A parsed K-file statement: Name(Arg) = Qualifier(values) or a bare value list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coIO.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxValues = 201;
inline constexpr std::size_t kStmtLen = 5000;

struct CoStmt {
  std::string name;                 // 32, upper case; blank without "="
  int argindex = 0;                 // 0 no brackets, -1 quoted argument, else the formula's value
  std::string argtext = "?";        // 32
  std::string func;                 // qualifier, 32, upper case
  std::string valuetext;            // whole value part, left-adjusted
  std::vector<std::string> values;  // at most 201
};

// Parses a complete statement text (what the reader assembles from the lines): the name and
// its argument (a formula argument is evaluated), the qualifier and the values.
CoStmt coParseStmt(ft::CalcState& calc, CoDiag& d, std::string_view text);

// Number of values.
int coStmtValueCount(const CoStmt& s);
// Value i (1-based), its first 1000 characters; "" when i is out of range.
std::string coStmtValue(const CoStmt& s, int i);
// The whole value text, its first 1000 characters.
std::string coStmtValueText(const CoStmt& s);
// The formula of a numeric value: value 1, or the whole value part when the reader took a
// function of the formula or its bracketed end for a qualifier (MAX(1, 2), 2*(h+1)).
std::string coValueFormula(const CoStmt& s);

}  // namespace co
