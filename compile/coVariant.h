// Variant values of the case language: parsing a statement's value, writing its lines to the
// compiled case and printing its point table in the listing.
//
// A variant value is the right side of `Key = ...`:
//   <formula> or Const(<formula>)          Const, evaluated now
//   Virt(<routine>)   (VIRT...)             Virt, body in the section "VF <routine>"
//   Exter(<routine>)  (EXTER...)            Exter, routine written outside
//   MyForm(<formula>)                       MyForm, compiled to CharCode records
//   MyTable(<arg>, x1, y1, x2, y2, ...)     MyTable, inline points
//   MyTable(<arg>, FILE:<name>)             MyTable, points from a file
//   Inter(<routine>)  (INTER...)            Inter, a routine of the solver
// The record and its compiled-case lines are casefile/variant.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/variant.h"
#include "compile/coCommon.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxTablePoints = 1000;  // a table read from a file

// A fresh variant: Const holding the value, or without one NotDef (Value left as it was);
// name blank, no CharCode, no table, argument and point count 0. Releases nothing.
void coInitVariant(cf::TVariant& v);
void coInitVariant(cf::TVariant& v, float value);
// Releases the CharCode of a MyForm value and the table of a MyTable value; Kind and the
// other fields stay.
void coFreeVariant(cf::TVariant& v);

// Parses the statement as a variant value and writes its lines at once under the statement's
// name with index 0 (declared var keys of user sections).
void coParseVariant(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoNames& n,
                    CoUserCode& u, const CoMainSet& m, const CoStmt& s);
// Parses the statement into v (released first) without writing; label names the value in
// messages and in the generated call lines, p and q go into those call lines.
void coParseStmtVariant(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoNames& n,
                        CoUserCode& u, const CoStmt& s, std::string_view label, int p, int q,
                        cf::TVariant& v);
// Writes the variant's lines: the key line with the index, then the lines of its kind.
// A table is also printed in the listing (with the table label) when IsPrintMyTable is set.
void coWriteVariant(CoDiag& d, const CoMainSet& m, const CoNames& n, std::string_view key,
                    int index, const cf::TVariant& v, std::string_view tablelabel);
// Maps the reserved names of the variant's formula records (coMapFieldName), each record made
// 32 characters; a variant of another kind has none.
void coMapFieldNames(const CoMainSet& m, cf::TVariant& v, ft::OsRule os);

// The point table of a MyTable statement.
struct CoTableBuf {
  std::int32_t arg = 0;
  std::int32_t n = 0;
  std::vector<float> xy;  // x1, y1, x2, y2, ...
};
// Reads the table of a MyTable statement.
CoTableBuf coReadMyTable(ft::CalcState& calc, CoDiag& d, const CoNames& n, const CoStmt& s);
// The listing block of a point table (only while the listing is open).
void coPrintTable(CoDiag& d, const CoNames& n, std::string_view label, const cf::TVariant& v);
void coPrintPointTable(CoDiag& d, const CoNames& n, std::string_view label, int arg, int count,
                       const float* xy);
// The 17-character argument text of a table argument code.
std::string coTableArgName(const CoNames& n, int arg);

}  // namespace co
