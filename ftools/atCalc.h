// The formula language of the case compiler: %NAME% expansion, tokens, postfix order, the
// CharCode compiler (the records that the solver's calculator, ftools/atByteCode.h, loads),
// the compile-time evaluator, and the macro variables that formulas refer to.
//
// Every operation returns an integer code, 0 for success (CalcCode); atCalcMessage turns a
// code into its message. Nothing here reports or stops: the caller does.
//
// Macro variables are read through CalcMacroLookup. CalcState carries its own table
// (CalcMacroTable, filled by atCalcDefineMacro / atCalcSetMacro...); a caller that keeps the
// macro variables elsewhere sets CalcState::lookup to its own implementation.
//
// CharCode: a list of 32-byte records: record 1 the record count N, record 2 the string count
// S (each " " + an 11-column integer), S string constants, then one record per token in
// postfix order: " " + prefix + text, the prefixes "o#" operator, "f#" function call,
// "c#" number, "p#" name, "s#" string constant.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atString.h"

namespace ft {

// Capacities.
inline constexpr std::size_t calcFormulaLen = 2000;  // formula text (bytes)
inline constexpr int calcMaxTokens = 254;
inline constexpr int calcStackSize = 255;  // operator stack, output, value stack
inline constexpr int calcMaxMacros = 512;
inline constexpr std::size_t calcNameLen = 32;    // macro variable names
inline constexpr std::size_t calcTextLen = 128;   // character values (characters)
inline constexpr std::size_t calcTokenLen = 16;   // token text kept in a record
inline constexpr std::size_t calcStringLen = 32;  // string constants
inline constexpr std::size_t calcRecordLen = 32;  // CharCode records
inline constexpr int calcMaxExpansions = 20000;   // %NAME% replacements in one text

// Result codes (catalogue section "atCalc").
enum CalcCode : int {
  calcOk = 0,
  calcTooManyMacros = 1,  // "too much macrovars"
  calcMacroExists = 2,    // "macrovar with such name already exists"
  calcUndefined = 3,      // "macrovar with such name is not defined"
  calcWrongKind = 4,      // "wrong type of Macrovar"
  calcColon = 5,          // "problem with colon"
  calcNotLogical = 6,     // "data is not type of logical"
  calcDivZero = 7,        // "division by zero"
  calcNoFunction = 8,     // "Function is not defined"
  calcNotPositive = 9,    // "value must be positive"
  calcNegativeRoot = 10,  // "Square root from negative number"
  calcArgRange = 11,      // "|x| must be less or equal 1"
  calcNotFound = 12,      // "macrovar not found"
  calcNotChar = 13,       // "MacroVar is not char"
  calcBrackets = 14,      // "violated balance of bracket"
  calcEmpty = 15,         // "formula is empty"
  calcBadConstant = 16,   // "wrong constant value"
  calcTooLong = 17,       // "too long formulas" (also: %NAME% references without end)
  calcSyntax = 18,        // "syntax error" (also: values left over)
};

// Token types (F_O_TYPE).
enum CalcTokenType : std::int32_t {
  calcNumber = 1,
  calcOperator = 2,
  calcName = 3,
  calcCall = 5,
  calcOpen = 6,
  calcClose = 7,
  calcEndCall = 8,
  calcComma = 9,
  calcString = 11,
};

struct CalcToken {
  std::int32_t F_O_TYPE = 0;
  std::string F_O_STR;       // token text, at most 16 bytes
  std::int32_t ordinal = 0;  // number: slot of the constant table; string: of the string table
};

// How formulas read macro variables. A name comes as its key (atCalcMacroName: upper case,
// at most 32 bytes).
class CalcMacroLookup {
 public:
  virtual ~CalcMacroLookup() = default;
  // 0 and the value; 3 no value yet; 4 character kind; 12 no such macro variable.
  virtual int numericValue(std::string_view key, float& value) const = 0;
  // 0 and the text (trailing blanks removed); 3 no value yet; 13 not of character kind;
  // 12 no such macro variable.
  virtual int charValue(std::string_view key, std::string& text) const = 0;
};

struct CalcMacro {
  std::string name;    // upper case, at most 32 bytes
  int kind = 1;        // 1 real, 2 integer, 3 character
  float value = 0.0f;  // the integer kind holds a whole number
  std::string text;    // character value, at most 128 characters, no trailing blanks
  bool assigned = false;
};

class CalcMacroTable : public CalcMacroLookup {
 public:
  std::vector<CalcMacro> entries;
  // Entry number (1-based) of a key, 0 when absent.
  int find(std::string_view key) const;
  int numericValue(std::string_view key, float& value) const override;
  int charValue(std::string_view key, std::string& text) const override;
};

struct CalcState {
  OsRule os = OsRule::Linux;  // letter case of names and formulas (the program's rules)
  CalcMacroTable macros;
  const CalcMacroLookup* lookup = nullptr;  // when set, formulas read this instead of macros
  std::string curname;                      // name at fault after a failure
  // Working data of the passes, rebuilt by each compilation or evaluation.
  std::string CFormula, WFormula;
  std::vector<CalcToken> Formula_array;
  std::vector<float> consts;      // constant table (slot k at index k-1)
  std::vector<std::string> strs;  // string table, 32 bytes each
  std::vector<CalcToken> output;  // postfix order

  const CalcMacroLookup& macrolookup() const { return lookup ? *lookup : macros; }
};

// Upper-case macro name, cut to 32 bytes, trailing blanks removed.
std::string atCalcMacroName(std::string_view name, OsRule os);
// The text of a value as a "c#" record and a numeric macro variable carry it: nine
// significant digits, fixed notation from 0.1 to below 1e9, otherwise d.ddddddddE+dd.
// At most 16 characters; reads back as the same float.
std::string atCalcNumberText(float v);

// ---- passes and the compiler ----
// True when a %NAME% reference of the text leads, through the values of the character macro
// variables, back to a variable already being expanded; name receives that variable (its key).
// References to names without a character value are passed over.
bool atCalcSelfReference(const CalcState& st, std::string_view text, std::string& name);
// Expands every %NAME% reference of the text, which is taken as `length` bytes long: the
// result is cut to that length (trailing blanks removed). A text with a reference that leads
// back to itself is left alone: calcTooLong, curname the variable.
int atCalcExpandText(CalcState& st, std::string& text, std::size_t length = calcFormulaLen);
int atCalcTokenize(CalcState& st);     // CFormula -> WFormula
int atCalcSplitTokens(CalcState& st);  // WFormula -> Formula_array, consts, strs
int atCalcToPostfix(CalcState& st);    // Formula_array -> output
int atCalcCompile(CalcState& st, std::string_view text, std::vector<std::string>& charcode);

// ---- the compile-time evaluator ----
int atCalcEval(CalcState& st, std::string_view text, float& value);

// ---- macro variables (of st.macros) ----
// An integer variable takes the nearest whole number of its value, which must be finite and
// fit in 32 bits: calcBadConstant otherwise.
int atCalcDefineMacro(CalcState& st, std::string_view name, int kind,
                      std::optional<float> init = std::nullopt);
int atCalcSetMacro(CalcState& st, std::string_view name, std::string_view text);
int atCalcSetMacroReal(CalcState& st, std::string_view name, float v);
int atCalcSetMacroInt(CalcState& st, std::string_view name, std::int32_t v);
int atCalcFindMacro(const CalcState& st, std::string_view name);
int atCalcGetMacroValue(CalcState& st, std::string_view name, float& value);
// The name and the value as text of entry k; both empty when k is out of range.
void atCalcGetMacroText(const CalcState& st, int k, std::string& name, std::string& text);
int atCalcMacroCount(const CalcState& st);
void atCalcClearMacros(CalcState& st);

// ---- messages ----
// Built-in texts of the codes 1 to 18 as a message table (entry 0 unused).
std::span<const std::string> atCalcDefaultTexts();
// The message of a code, at most 60 characters, trailing blanks removed; empty for codes
// outside 1-18. texts: the table loaded from the catalogue (entry k for code k); entries it
// lacks fall back to the built-in texts.
std::string atCalcMessage(const CalcState& st, int code, std::span<const std::string> texts = {});

}  // namespace ft
