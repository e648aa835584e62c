// Typed keys: declarations of user-section keys, the key check and the typed readers of a
// statement.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compile/coIO.h"
#include "compile/coSections.h"
#include "compile/coStmt.h"
#include "ftools/atCalc.h"

namespace co {

// Key types of the declarations.
enum class CoKeyType { Real, Int, Log, Char, Variant };

inline constexpr int kMaxKeys = 1023;

struct CoKey {
  std::string name;  // 32, as written
  CoKeyType type = CoKeyType::Real;
};

// The declared keys of the user sections, and the key checking of the section being read.
struct CoKeys {
  std::vector<CoKey> keys;
  CoKeyCheck curkeycheck = CoKeyCheck::Declared;
};

// The first declared key of that name; nullptr when none.
const CoKey* coFindKey(const CoKeys& k, std::string_view name, ft::OsRule os);
// True when the statement is a declaration line (real(...), int(...), log(...), cha(...),
// var(...)); its keys are then registered.
bool coDeclareKeys(CoKeys& k, CoDiag& d, const CoStmt& s);
// True when the statement is the key (in a user section: declared with that type).
bool coIsKey(const CoKeys& k, CoDiag& d, const CoStmt& s, std::string_view key, CoKeyType type);

bool coReadText(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                std::string_view key, std::string& out, std::size_t len);
bool coReadLogical(const CoKeys& k, CoDiag& d, const CoStmt& s, std::string_view key, bool& out);
bool coReadReal(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                std::string_view key, float& out);
bool coReadInt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
               std::string_view key, std::int32_t& out);
// One key of a settings section and the field its value goes into: a text (cut to len, and
// with kidtext checked as a text of the compiled case), an integer, a real or a logical.
struct CoKeyField {
  std::string_view key;
  std::variant<std::string*, std::int32_t*, float*, bool*> field;
  std::size_t len = 0;
  bool kidtext = false;
};
// Reads the statement into the field of the first key in the list that it is (by the typed
// reader of the field's type); false when it is none of them.
bool coReadKeys(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                std::initializer_list<CoKeyField> keys);

// Key(i) = value into element i (1-based) of the array.
bool coReadTextItem(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                    std::string_view key, std::span<std::string> out, std::size_t len);
bool coReadLogicalItem(const CoKeys& k, CoDiag& d, const CoStmt& s, std::string_view key,
                       std::span<bool> out);
bool coReadRealItem(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                    std::string_view key, std::span<float> out);
bool coReadIntItem(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                   std::string_view key, std::span<std::int32_t> out);

// Value i of the statement read as a logical (T, Y, F, N; a leading "." skipped).
bool coStmtLogical(CoDiag& d, const CoStmt& s, int i);
// Evaluates the formula; a failure is the error "<label>: <calculator message>".
float coEvalFormula(ft::CalcState& calc, CoDiag& d, std::string_view label,
                    std::string_view formula);
// Replaces the %NAME% references of character macro variables in place; the text keeps the
// given width in characters (longer results are cut). A reference that leads back to itself is
// an error.
void coExpandTextMacros(ft::CalcState& calc, CoDiag& d, std::string_view label, std::string& text,
                        std::size_t width = 256);
// Error (catalogue message 73, the key) when the text holds a double quote, which would end
// the quoted value of its line in the compiled case early.
void coCheckKidText(CoDiag& d, std::string_view key, std::string_view text);
// The formula of a real or integer key: the qualifier, "(", value 1 and ")", or value 1.
std::string coStmtFormula(const CoStmt& s);
// The value of that formula; message 53 when it cannot be evaluated.
float coKeyValue(ft::CalcState& calc, CoDiag& d, const CoStmt& s);
// The integer a key takes for the value: its nearest whole number. Every integer of a case is
// read through it; a value that is not finite or lies outside the 32-bit range is message 182,
// the key in double quotes, " = " and the value.
std::int32_t coIntValue(CoDiag& d, std::string_view key, float v);

// The statement with its value part read again as written, for when the reader took its end
// for a qualifier with bracketed values (Run (fast) as RUN applied to fast, 2*(h+1) as "2*"
// applied to h+1): the values are then the value part split at its commas. The name and the
// argument stay; a statement without a qualifier comes back as it is.
CoStmt coStmtValuesAsWritten(ft::CalcState& calc, CoDiag& d, const CoStmt& s);

}  // namespace co
