// Typed keys: declarations of user-section keys, the key check, the typed readers of the
// current statement, and the copy of user-section statements into the compiled case.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "compile/coContext.h"

namespace co {

// Key types of the declarations.
enum CoKeyType { kKeyReal = 0, kKeyInt = 1, kKeyLog = 2, kKeyChar = 3, kKeyVariant = 4 };

// True when the current statement is a declaration line (real(...), int(...), log(...),
// cha(...), var(...)); its keys are then registered.
bool coDeclareKeys(CoContext& c);
// True when the current statement is the key (in a user section: declared with that type).
bool coIsKey(CoContext& c, std::string_view key, int type);

bool coReadText(CoContext& c, std::string_view key, std::string& out, std::size_t len);
bool coReadLogical(CoContext& c, std::string_view key, bool& out);
bool coReadReal(CoContext& c, std::string_view key, float& out);
bool coReadInt(CoContext& c, std::string_view key, std::int32_t& out);
// One key of a settings section and the field its value goes into: a text (cut to len, and
// with kidtext checked as a text of the compiled case), an integer, a real or a logical.
struct CoKeyField {
  std::string_view key;
  std::variant<std::string*, std::int32_t*, float*, bool*> field;
  std::size_t len = 0;
  bool kidtext = false;
};
// Reads the current statement into the field of the first key in the list that it is (by the
// typed reader of the field's type); false when it is none of them.
bool coReadKeys(CoContext& c, std::initializer_list<CoKeyField> keys);

// Key(i) = value into element i (1-based) of the array.
bool coReadTextItem(CoContext& c, std::string_view key, std::span<std::string> out, std::size_t len);
bool coReadLogicalItem(CoContext& c, std::string_view key, std::span<bool> out);
bool coReadRealItem(CoContext& c, std::string_view key, std::span<float> out);
bool coReadIntItem(CoContext& c, std::string_view key, std::span<std::int32_t> out);

// Value i of the current statement read as a logical (T, Y, F, N; a leading "." skipped).
bool coStmtLogical(CoContext& c, int i);
// Evaluates the formula; a failure is the error "<label>: <calculator message>".
float coEvalFormula(CoContext& c, std::string_view label, std::string_view formula);
// Replaces the %NAME% references of character macro variables in place; the text keeps the
// given width (longer results are cut). A reference that leads back to itself is an error.
void coExpandTextMacros(CoContext& c, std::string_view label, std::string& text,
                        std::size_t width = 256);
// The formula of a real or integer key: the qualifier, "(", value 1 and ")", or value 1.
std::string coStmtFormula(const CoContext& c);

// Reads the value part of the current statement again as written when the reader took its
// end for a qualifier with bracketed values (Run (fast) as RUN applied to fast, 2*(h+1) as
// "2*" applied to h+1): the values are then the value part split at its commas. The name and
// the argument stay; a statement without a qualifier is left as it is.
void coStmtValuesAsWritten(CoContext& c);

// Copies the current statement of a user section into the compiled case by its declared type.
void coTypedStmtHandler(CoContext& c);
void coPutUserReal(CoContext& c);
void coPutUserInt(CoContext& c);
void coPutUserLog(CoContext& c);
void coPutUserChar(CoContext& c);

}  // namespace co
