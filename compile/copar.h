// [Parall] and the variant values of the case language.
//
// A variant value is the right side of `Key = ...`:
//   <formula> or Const(<formula>)          kind 0, evaluated now
//   Virt(<routine>)   (VIRT...)             kind 1, body in the section "VF <routine>"
//   Exter(<routine>)  (EXTER...)            kind 2, routine written outside
//   MyForm(<formula>)                       kind 3, compiled to CharCode records
//   MyTable(<arg>, x1, y1, x2, y2, ...)     kind 4, inline points
//   MyTable(<arg>, FILE:<name>)             kind 4, points from a file
//   Inter(<routine>)  (INTER...)            kind 5, a routine of the solver
// The compiled-case lines of each kind are casefile/variant.h's.
#pragma once

#include <string>
#include <string_view>

#include "casefile/variant.h"
#include "compile/coContext.h"

namespace co {

// Reads [Parall] (macro-sub blocks, then the K-file) and writes [PARALL] to the compiled case.
void coReadParall(CoContext& c);
// The statement handler of [Parall].
void coParallStmt(CoContext& c);

// A fresh variant: kind 0 holding the value, or without one kind -1 (Value left as it was);
// name blank, no CharCode, no table, argument and point count 0. Releases nothing.
void coInitVariant(cf::TVariant& v);
void coInitVariant(cf::TVariant& v, float value);
// Releases the CharCode of a MyForm value and the table of a MyTable value; Kind and the
// other fields stay.
void coFreeVariant(cf::TVariant& v);

// Parses the current statement as a variant value and writes its lines at once under the
// statement's name with index 0 (declared var keys of user sections).
void coParseVariant(CoContext& c);
// Parses the current statement into v (released first) without writing; label names the
// value in messages and in the generated call lines, p and q go into those call lines.
void coParseStmtVariant(CoContext& c, std::string_view label, int p, int q, cf::TVariant& v);
// Writes the variant's lines: the key line with the index, then the lines of its kind.
// A table is also printed in the listing (with the table label) when IsPrintMyTable is set.
void coWriteVariant(CoContext& c, std::string_view key, int index, const cf::TVariant& v,
                    std::string_view tablelabel);

// Maps the reserved names of the variant's formula records (coMapFieldName), each record made
// 32 characters; a variant of another kind has none.
void coMapFieldNames(const CoContext& c, cf::TVariant& v);

// Reads the table of the current MyTable statement into c.table.
void coReadMyTable(CoContext& c);
// The listing block of a point table (only while the listing is open).
void coPrintTable(CoContext& c, std::string_view label, const cf::TVariant& v);
void coPrintPointTable(CoContext& c, std::string_view label, int arg, int n, const float* xy);
// The 17-character argument text of a table argument code.
std::string coTableArgName(const CoContext& c, int arg);

// True when no generated declaration line equals the line (letter case and trailing blanks
// ignored).
bool coIsNewDeclLine(const CoContext& c, std::string_view line);
// Directory number of the section "VF <routine>" when it is a free-text section; 0 otherwise.
int coFindVFSection(CoContext& c, std::string_view routine);

}  // namespace co
