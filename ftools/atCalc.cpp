/*
 * Turns formula text into CharCode records or a single float, and keeps the macro variables that
 * formulas read. Both routes run the same passes in a fixed order: %NAME% expansion on CFormula,
 * tokenizing into WFormula, splitting into Formula_array with its constant and string tables, then
 * postfix order in output. Each pass reads what the one before it left in CalcState, so none can
 * be skipped or reordered. Failures travel up as integer codes, and curname carries the name at
 * fault until atCalcMessage puts it in the message text.
 */
#include "ftools/atCalc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "ftools/atFormulaBuiltins.h"
#include "ftools/atMessages.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"

namespace ft {

namespace {

// The index is the result code, so the order must match CalcCode; entry 0 only fills the place of
// success.
const std::string kTexts[19] = {
    "",
    "too much macrovars",
    "macrovar with such name already exists",
    "macrovar with such name is not defined",
    "wrong type of Macrovar",
    "problem with colon",
    "data is not type of logical",
    "division by zero",
    "Function is not defined",
    "value must be positive",
    "Square root from negative number",
    "|x| must be less or equal 1",
    "macrovar not found",
    "MacroVar is not char",
    "violated balance of bracket",
    "formula is empty",
    "wrong constant value",
    "too long formulas",
    "syntax error",
};

std::string gtext(float v) {
  return trim(fwrite("(g13.6)", {v}));
}
std::string itext(std::int32_t v) {
  return trim(fwrite("(I12)", {std::int64_t{v}}));
}

// The value of a character variable: its first calcTextLen characters, trailing blanks removed.
std::string chartext(std::string_view t) {
  // Trimming comes after the cut, because the cut can leave blanks at the new end.
  return trimr(os::utf8_firstchars(t, calcTextLen));
}

// The value an integer variable holds for v: the nearest whole number, which must fit in 32
// bits; calcBadConstant otherwise.
int wholevalue(float v, float& value) {
  std::int32_t i = 0;
  // value is left untouched on failure, so setNumber keeps the variable's previous number.
  if (!nintfits(v, i)) return calcBadConstant;
  value = static_cast<float>(i);
  return 0;
}

bool isdigitc(char c) {
  return c >= '0' && c <= '9';
}
bool isletter(char c) {
  return c >= 'A' && c <= 'Z';
}

bool readReal(std::string_view text, float& v) {
  v = 0.0f;
  return listread(text, std::array<FRef, 1>{&v}) == FReadStatus::Ok;
}

// Open brackets and calls get 1, below every operator, so the popping loop of atCalcToPostfix
// stops at them. An empty token text counts as a blank and also gets 1.
int precedence(const CalcToken& t) {
  const char c = t.F_O_STR.empty() ? ' ' : t.F_O_STR[0];
  if (c == '^') return 4;
  if (c == '*' || c == '/') return 3;
  if (c == '+' || c == '-') return 2;
  return 1;
}

// The compile-time evaluator's code of a fault of a built-in function or operator.
int faultCode(FormulaFault f) {
  switch (f) {
    case FormulaFault::None:
      return 0;
    case FormulaFault::DivZero:
      return calcDivZero;
    case FormulaFault::NotPositive:
      return calcNotPositive;
    case FormulaFault::ArgRange:
      return calcArgRange;
    case FormulaFault::NegativeRoot:
      return calcNegativeRoot;
    case FormulaFault::NotLogical:
      return calcNotLogical;
    case FormulaFault::Unknown:
      break;
  }
  return calcNoFunction;
}

// Applies an operator or built-in function, found by its exact text, to the value stack
// (entries are slots of the constant table); returns the code.
int apply(CalcState& st, std::vector<int>& stack, std::string_view op) {
  // Only a one-character text can be an operator; anything else, or a character that is no
  // operator, is looked up as a built-in.
  const int oper = op.size() == 1 ? formulaOperatorNumber(op[0]) : 0;
  const int fn = oper == 0 ? formulaBuiltinNumber(op) : 0;
  if (oper == 0 && fn == 0) return calcNoFunction;
  const int na = oper != 0 ? 2 : formulaBuiltins[fn - 1].nargs;
  // Must come before the indexing below: a formula such as 2+ reaches this point with one value
  // for two operands.
  if (static_cast<int>(stack.size()) < na) return calcSyntax;
  // The result reuses the slot of the first argument, which works because every number token has
  // its own slot and is consumed once. For 2+3*4 the slots hold 2, 3, 4; the product puts 12 in
  // slot 2, then the sum puts 14 in slot 1.
  const int first = stack[stack.size() - na];
  // Arguments are copied in written order, the deepest stack entry first. The array has room for
  // three, so a built-in with more arguments needs a larger one.
  float a[3];
  for (int j = 0; j < na; ++j) a[j] = st.consts[stack[stack.size() - na + j] - 1];
  stack.resize(stack.size() - na);
  float r = 0.0f;
  const FormulaFault f = oper != 0 ? formulaOperator(oper, a[0], a[1], r)
                                   : formulaFunction<FormulaRules::CompileTime>(fn, a, r);
  if (f != FormulaFault::None) return faultCode(f);
  st.consts[first - 1] = r;
  stack.push_back(first);
  return 0;
}

// Lexical pass and splitting shared by the compiler and the evaluator, after expansion.
int frontEnd(CalcState& st, std::string_view text) {
  // Cleared first so that a failure without a name, such as unbalanced brackets, does not show a
  // name from an earlier call.
  st.curname.clear();
  st.CFormula = trimcut(text, calcFormulaLen);
  if (int code = atCalcExpandText(st, st.CFormula, calcFormulaLen); code != 0) return code;
  // Tested after expansion, since a formula made of references to blank character variables
  // becomes empty only then.
  if (trimr(st.CFormula).empty()) return calcEmpty;
  if (int code = atCalcTokenize(st); code != 0) return code;
  return atCalcSplitTokens(st);
}

std::string countRecord(int n) {
  std::string r = fwrite("(1x,i11)", {std::int64_t{n}});
  r.resize(calcRecordLen, ' ');
  return r;
}

// Blank, two-byte prefix and at most 16 bytes of text make 19 bytes at most, so the resize pads
// and does not cut.
std::string tokenRecord(std::string_view prefix, std::string_view text) {
  std::string r = " ";
  r.append(prefix);
  r.append(trimcut(trimr(text), calcTokenLen));
  r.resize(calcRecordLen, ' ');
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Macro table

std::string atCalcMacroName(std::string_view name, OsRule os) {
  // Every lookup and definition goes through this key, so names that differ only after the 32nd
  // byte mean the same variable.
  std::string n(name);
  toupper(n, os);
  return trimcut(trimr(n), calcNameLen);
}

int CalcMacroTable::find(std::string_view key) const {
  // A blank name gives an empty key, which is reported as absent without a search.
  if (key.empty()) return 0;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (entries[k].name == key) return static_cast<int>(k) + 1;
  return 0;
}

// The kind is tested before the assignment, so a character variable without a value gives
// calcWrongKind, not calcUndefined. atCalcSplitTokens depends on the difference: calcUndefined
// stops it, other codes leave the token a name.
int CalcMacroTable::numericValue(std::string_view key, float& value) const {
  const int k = find(key);
  if (k == 0) return calcNotFound;
  const CalcMacro& m = entries[k - 1];
  if (m.kind == 3) return calcWrongKind;
  if (!m.assigned) return calcUndefined;
  value = m.value;
  return 0;
}

int CalcMacroTable::charValue(std::string_view key, std::string& text) const {
  const int k = find(key);
  if (k == 0) return calcNotFound;
  const CalcMacro& m = entries[k - 1];
  if (m.kind != 3) return calcNotChar;
  if (!m.assigned) return calcUndefined;
  text = trimr(m.text);
  return 0;
}

std::string atCalcNumberText(float v) {
  const float a = std::fabs(v);
  // Zero and values outside this range take the exponent form: 0.05 as a float becomes
  // 5.00000007E-02, 14 characters, within the 16 of a record.
  if (a >= 0.1f && a < 1e9f) return trim(fwrite("(G16.9)", {v}));
  return trim(fwrite("(1PE15.8)", {v}));
}

int atCalcDefineMacro(CalcState& st, std::string_view name, int kind, std::optional<float> init) {
  // Set before the checks so that every failure below leaves the name for the message; success
  // clears it at the end.
  st.curname = trimr(name);
  const std::string key = atCalcMacroName(name, st.os);
  if (st.macros.find(key) != 0) return calcMacroExists;
  if (static_cast<int>(st.macros.entries.size()) >= calcMaxMacros) return calcTooManyMacros;
  if (kind < 1 || kind > 3) return calcWrongKind;
  // The entry is built apart and added last, so an initial value that does not fit leaves the
  // table unchanged.
  CalcMacro m;
  m.name = key;
  m.kind = kind;
  if (init) {
    m.assigned = true;
    if (kind == 1)
      m.value = *init;
    else if (kind == 2) {
      if (int code = wholevalue(*init, m.value); code != 0) return code;
    } else
      m.text = chartext(gtext(*init));
  }
  st.macros.entries.push_back(std::move(m));
  st.curname.clear();
  return 0;
}

int atCalcSetMacro(CalcState& st, std::string_view name, std::string_view text) {
  st.curname = trimr(name);
  const int k = atCalcFindMacro(st, name);
  if (k == 0) return calcNotFound;
  // Marked before the evaluation, so when formulas read st.macros the text may refer to the
  // variable itself: a first set of N to N+1 reads 0 and stores 1.
  st.macros.entries[k - 1].assigned = true;
  const int kind = st.macros.entries[k - 1].kind;
  if (kind == 3) {
    std::string t = trimr(text);
    // A leading quote marks quoted text: it and the last character are removed, so "AB" gives AB
    // and a lone quote gives an empty text.
    if (!t.empty() && t[0] == '"') {
      t.erase(0, 1);
      if (!t.empty()) t.pop_back();
    }
    st.macros.entries[k - 1].text = chartext(t);
  } else {
    float v = 0.0f;
    int code = atCalcEval(st, text, v);
    CalcMacro& m = st.macros.entries[k - 1];  // the evaluation does not change the table
    // A successful evaluation has cleared curname, so the name is put back when the rounding
    // fails.
    if (code == 0 && kind == 2 && (code = wholevalue(v, m.value)) != 0) st.curname = trimr(name);
    if (code != 0) {
      // After a failure the variable holds 0 and still counts as assigned; the old number is not
      // kept.
      m.value = 0.0f;
      return code;
    }
    if (kind == 1) m.value = v;
  }
  st.curname.clear();
  return 0;
}

namespace {
// Shared by the real and integer setters. Real and integer kinds take v, the character kind takes
// asText. Unlike atCalcSetMacro, a failure keeps the old value, and success leaves curname as it
// was.
int setNumber(CalcState& st, std::string_view name, float v, const std::string& asText) {
  const int k = atCalcFindMacro(st, name);
  if (k == 0) {
    st.curname = trimr(name);
    return calcNotFound;
  }
  CalcMacro& m = st.macros.entries[k - 1];
  if (m.kind == 2) {
    if (int code = wholevalue(v, m.value); code != 0) {
      st.curname = trimr(name);
      return code;
    }
  } else if (m.kind == 1) {
    m.value = v;
  } else {
    m.text = chartext(asText);
  }
  m.assigned = true;
  return 0;
}
}  // namespace

int atCalcSetMacroReal(CalcState& st, std::string_view name, float v) {
  return setNumber(st, name, v, gtext(v));
}

int atCalcSetMacroInt(CalcState& st, std::string_view name, std::int32_t v) {
  // The number passes through a float, which holds whole numbers exactly up to 16777216; the text
  // for a character variable is made from the integer and keeps all digits.
  return setNumber(st, name, static_cast<float>(v), itext(v));
}

int atCalcFindMacro(const CalcState& st, std::string_view name) {
  return st.macros.find(atCalcMacroName(name, st.os));
}

// Reads the table in st.macros even when st.lookup is set. On failure curname keeps the name.
int atCalcGetMacroValue(CalcState& st, std::string_view name, float& value) {
  st.curname = trimr(name);
  const int code = st.macros.numericValue(atCalcMacroName(name, st.os), value);
  if (code == 0) st.curname.clear();
  return code;
}

void atCalcGetMacroText(const CalcState& st, int k, std::string& name, std::string& text) {
  name.clear();
  text.clear();
  if (k < 1 || k > static_cast<int>(st.macros.entries.size())) return;
  const CalcMacro& m = st.macros.entries[k - 1];
  name = m.name;
  std::int32_t whole = 0;
  // The assigned flag is not consulted here: an integer variable without a value shows as 0.
  if (m.kind == 2 && nintfits(m.value, whole))  // an integer variable always holds one
    text = itext(whole);
  else if (m.kind == 1)
    text = gtext(m.value);
  else {
    text.assign(1, '"');
    text.append(trimr(m.text));
    text.push_back('"');
  }
}

int atCalcMacroCount(const CalcState& st) {
  return static_cast<int>(st.macros.entries.size());
}

void atCalcClearMacros(CalcState& st) {
  st.macros.entries.clear();
}

// ---------------------------------------------------------------------------------------
// Passes

namespace {

// Depth-first walk over the %NAME% references of a text: chain holds the names being expanded,
// clean those whose expansion is known to end (so a name shared by many texts is walked once).
bool selfref(const CalcState& st, std::string_view text, std::vector<std::string>& chain,
             std::vector<std::string>& clean, std::string& name) {
  // Percent signs are paired from left to right. A last one without a partner ends the walk as no
  // self-reference; atCalcExpandText reports it later.
  for (std::size_t pos = 0;;) {
    const std::size_t i = text.find('%', pos);
    if (i == std::string_view::npos) return false;
    const std::size_t j = text.find('%', i + 1);
    if (j == std::string_view::npos) return false;
    pos = j + 1;
    std::string key = atCalcMacroName(text.substr(i + 1, j - i - 1), st.os);
    // The chain is the path from the text down to here, so meeting one of its names again is a
    // cycle: A holding %B% and B holding %A% stops at the second A.
    if (std::find(chain.begin(), chain.end(), key) != chain.end()) {
      name = key;
      return true;
    }
    if (std::find(clean.begin(), clean.end(), key) != clean.end()) continue;
    std::string value;
    if (st.macrolookup().charValue(key, value) != 0) continue;
    chain.push_back(key);
    if (selfref(st, value, chain, clean, name)) return true;
    chain.pop_back();
    // Added only once all references in its value have been followed without a cycle, so later
    // uses can skip it.
    clean.push_back(std::move(key));
  }
}

}  // namespace

bool atCalcSelfReference(const CalcState& st, std::string_view text, std::string& name) {
  std::vector<std::string> chain, clean;
  return selfref(st, text, chain, clean, name);
}

int atCalcExpandText(CalcState& st, std::string& text, std::size_t length) {
  // The caller's text is written only at the end, so a failure leaves it as it was.
  std::string t = trimcut(text, length);
  // A reference that leads back to itself would expand without end.
  if (std::string self; atCalcSelfReference(st, t, self)) {
    st.curname = self;
    return calcTooLong;
  }
  const CalcMacroLookup& look = st.macrolookup();
  for (int count = 0;; ++count) {
    const std::size_t i = t.find('%');
    if (i == std::string::npos) break;
    const std::size_t j = t.find('%', i + 1);
    if (j == std::string::npos) return calcColon;
    const std::string name = trimcut(std::string_view(t).substr(i + 1, j - i - 1), calcNameLen);
    // Stays set if the lookup or the expansion limit fails, so the message names the reference
    // that stopped the work.
    st.curname = trimr(name);
    std::string value;
    if (int code = look.charValue(atCalcMacroName(name, st.os), value); code != 0) return code;
    // References put together from pieces of several texts can still go on without end.
    if (count >= calcMaxExpansions) return calcTooLong;
    // The value replaces the reference and the search restarts at the front, which is how
    // references inside values are expanded too. With X holding A+B, 2*%X% becomes 2*A+B; no
    // brackets are added.
    std::string r = t.substr(0, i);
    r.append(trimr(value));
    r.append(t, j + 1);
    // Cutting at each step bounds the text however much the values add. A cut inside a reference
    // leaves a single percent sign, which gives calcColon.
    t = trimcut(r, length);
    st.curname.clear();
  }
  text = trimr(t);
  return 0;
}

int atCalcTokenize(CalcState& st) {
  std::string& cf = st.CFormula;
  std::size_t open = 0, close = 0;
  // Only the totals are compared, so )( passes here and is rejected by atCalcToPostfix.
  for (char c : cf) {
    open += c == '(';
    close += c == ')';
  }
  if (open != close) return calcBrackets;
  for (std::size_t p = cf.find("**"); p != std::string::npos; p = cf.find("**", p + 2)) {
    // The blank keeps the length unchanged during the search and is dropped by the next step: 2**3
    // becomes 2^ 3, then 2^3.
    cf[p] = '^';
    cf[p + 1] = ' ';
  }
  std::string w;
  w.reserve(cf.size());
  for (char c : cf)
    if (static_cast<unsigned char>(c) > 32) w.push_back(c);
  toupper(w, st.os);
  // unary minus
  std::string u;
  u.reserve(w.size() + 16);
  for (std::size_t k = 0; k < w.size(); ++k) {
    // A minus at the start or after an opening bracket becomes a subtraction from 0, so -2^2 is
    // 0-2^2, which is -4. Call brackets are still round at this point, so a first argument is
    // covered as well.
    if (w[k] == '-' && (k == 0 || w[k - 1] == '(')) u.push_back('0');
    u.push_back(w[k]);
  }
  w = trimcut(u, calcFormulaLen);
  // exponent signs stay inside their numbers: E- / D- become E_, E+ / D+ become E!
  for (char sign : {'-', '+'}) {
    std::size_t p = 0;
    while (p + 1 < w.size()) {
      // The spacing step splits at every plus and minus, which would tear 1.5E-3 apart; as 1.5E_3
      // it stays one token until atCalcSplitTokens restores the sign. A name such as TIME-2 keeps
      // its minus, because M before the E is neither digit nor point.
      if ((w[p] == 'E' || w[p] == 'D') && w[p + 1] == sign) {
        const bool digitAfter = p + 2 < w.size() && isdigitc(w[p + 2]);
        const bool before = p == 0 || isdigitc(w[p - 1]) || w[p - 1] == '.';
        if (digitAfter && before) {
          w[p] = 'E';
          w[p + 1] = sign == '-' ? '_' : '!';
        }
        p += 2;
      } else {
        ++p;
      }
    }
  }
  // calls: NAME( ... ) becomes NAME[ ... ]
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] != '(') continue;
    const char b = w[i - 1];
    // A bracket right after a letter, digit or underscore opens a call; after an operator or
    // another bracket it only groups.
    if (!(isletter(b) || isdigitc(b) || b == '_')) continue;
    w[i] = '[';
    // Inner brackets are still round during the scan, so the depth count finds the partner of this
    // one. F(G(X),1) becomes F[G(X),1] first and F[G[X],1] when the outer loop reaches G.
    int depth = 0;
    for (std::size_t j = i + 1; j < w.size(); ++j) {
      if (w[j] == '(') {
        ++depth;
      } else if (w[j] == ')') {
        if (depth == 0) {
          w[j] = ']';
          break;
        }
        --depth;
      }
    }
  }
  // spacing
  std::string s;
  s.reserve(w.size() * 2);
  for (char c : w) {
    // No blank goes before the bracket, so a call name and its [ form one token, which
    // atCalcSplitTokens recognises by that bracket.
    if (c == '(' || c == '[') {
      s.push_back(c);
      s.push_back(' ');
    } else if (c == ')' || c == ']') {
      s.push_back(' ');
      s.push_back(c);
    } else if (std::strchr("-+/*^,", c) != nullptr) {
      s.push_back(' ');
      s.push_back(c);
      s.push_back(' ');
    } else {
      s.push_back(c);
    }
  }
  st.WFormula = trimcut(s, calcFormulaLen);
  return 0;
}

int atCalcSplitTokens(CalcState& st) {
  st.Formula_array.clear();
  st.consts.clear();
  st.strs.clear();
  const CalcMacroLookup& look = st.macrolookup();
  std::string_view w = st.WFormula;
  for (;;) {
    while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
    if (w.empty()) break;
    const std::size_t e = std::min(w.find(' '), w.size());
    // A token longer than 64 bytes is cut to 64, while the whole of it is taken off the text.
    std::string tok(w.substr(0, std::min<std::size_t>(e, 64)));
    w.remove_prefix(e);
    if (static_cast<int>(st.Formula_array.size()) >= calcMaxTokens) return calcTooLong;

    CalcToken t;
    // Tested before the name case, since a call token also starts with a letter. The last case
    // takes whatever is left as a number, and the read below decides whether it is one.
    if (tok.find('[') != std::string::npos) {
      t.F_O_TYPE = calcCall;
    } else if (tok.size() == 1 && std::strchr("*+-/^", tok[0]) != nullptr) {
      t.F_O_TYPE = calcOperator;
    } else if (isletter(tok[0]) || tok[0] == '$' || tok[0] == '_') {
      t.F_O_TYPE = calcName;
    } else if (tok == "(") {
      t.F_O_TYPE = calcOpen;
    } else if (tok == ")") {
      t.F_O_TYPE = calcClose;
    } else if (tok == "]") {
      t.F_O_TYPE = calcEndCall;
    } else if (tok == ",") {
      t.F_O_TYPE = calcComma;
    } else if (tok[0] == '"') {
      t.F_O_TYPE = calcString;
    } else {
      t.F_O_TYPE = calcNumber;
    }

    std::string text = tok;  // what the token's record carries
    if (t.F_O_TYPE == calcName) {
      float v = 0.0f;
      const int code = look.numericValue(atCalcMacroName(tok, st.os), v);
      if (code == calcUndefined) {
        st.curname = tok;
        return calcUndefined;
      }
      // A numeric variable is replaced by its value and goes on through the number branch below.
      // An unknown name or a character variable stays a name: atCalcCompile writes it as a p#
      // record, atCalcEval refuses it.
      if (code == 0) {
        t.F_O_TYPE = calcNumber;
        tok = atCalcNumberText(v);
        text = tok;
      }
    }
    if (t.F_O_TYPE == calcCall) {
      if (tok.back() == '[') tok.pop_back();
      text = tok;
    }
    if (t.F_O_TYPE == calcNumber) {
      for (std::size_t p = tok.find("E_"); p != std::string::npos; p = tok.find("E_", p + 2))
        tok[p + 1] = '-';
      for (std::size_t p = tok.find("E!"); p != std::string::npos; p = tok.find("E!", p + 2))
        tok[p + 1] = '+';
      float v = 0.0f;
      if (!readReal(tok, v)) {
        st.curname = tok;
        return calcBadConstant;
      }
      // Each number gets a slot of its own, even when values repeat, because apply overwrites
      // slots with results.
      st.consts.push_back(v);
      t.ordinal = static_cast<std::int32_t>(st.consts.size());
      // A record keeps 16 characters: a longer number goes as its value's own text, which
      // reads back as the same float.
      text = tok.size() <= calcTokenLen ? tok : atCalcNumberText(v);
    }
    if (t.F_O_TYPE == calcString) {
      // The outer quotes come off here; a lone quote gives an empty body and so calcBadConstant.
      // The table keeps the value read from the body, while the token keeps the body's own text.
      const std::string body = tok.size() >= 2 ? tok.substr(1, tok.size() - 2) : std::string();
      std::string v;
      if (body.empty() || listread(body, std::array<FRef, 1>{&v}) != FReadStatus::Ok) {
        st.curname = tok;
        return calcBadConstant;
      }
      st.strs.push_back(fixlen(v, calcStringLen));
      t.ordinal = static_cast<std::int32_t>(st.strs.size());
      text = body;
    }
    t.F_O_STR = trimcut(text, calcTokenLen);
    st.Formula_array.push_back(std::move(t));
  }
  return 0;
}

// Operators, open brackets and calls wait in ops while values go straight to output. 2*(3+4) gives
// 2 3 4 + *.
int atCalcToPostfix(CalcState& st) {
  std::vector<CalcToken> ops;
  ops.reserve(calcStackSize);
  st.output.clear();
  // False means the output is full; popToOutput also returns false on an empty stack. Callers turn
  // both into calcSyntax.
  auto emit = [&](const CalcToken& t) {
    if (static_cast<int>(st.output.size()) >= calcStackSize) return false;
    st.output.push_back(t);
    return true;
  };
  auto popToOutput = [&]() {
    if (ops.empty()) return false;
    CalcToken t = std::move(ops.back());
    ops.pop_back();
    return emit(t);
  };
  for (const CalcToken& t : st.Formula_array) {
    switch (t.F_O_TYPE) {
      case calcNumber:
      case calcName:
      case calcString:
        if (!emit(t)) return calcSyntax;
        break;
      case calcOpen:
      case calcCall:
        if (static_cast<int>(ops.size()) >= calcStackSize) return calcSyntax;
        ops.push_back(t);
        break;
      case calcClose:
        while (!ops.empty() && ops.back().F_O_TYPE != calcOpen)
          if (!popToOutput()) return calcSyntax;
        if (ops.empty()) return calcSyntax;
        // The round bracket has done its work and is dropped without reaching the output.
        ops.pop_back();
        break;
      case calcEndCall:
        while (!ops.empty() && ops.back().F_O_TYPE != calcCall)
          if (!popToOutput()) return calcSyntax;
        // The call itself follows its arguments into the output, where it acts like an operator on
        // them.
        if (!popToOutput()) return calcSyntax;
        break;
      case calcComma:
        if (ops.empty()) break;
        // Finishes the operators of the argument just ended; the call stays on the stack for the
        // next one.
        while (!ops.empty() && ops.back().F_O_TYPE != calcCall)
          if (!popToOutput()) return calcSyntax;
        if (ops.empty()) return calcSyntax;
        break;
      case calcOperator:
        // Popping on equal precedence makes operators group from the left, the power included:
        // 8-3-2 is 3, and 2^3^2 is 8^2, or 64.
        while (!ops.empty() && precedence(ops.back()) >= precedence(t))
          if (!popToOutput()) return calcSyntax;
        if (static_cast<int>(ops.size()) >= calcStackSize) return calcSyntax;
        ops.push_back(t);
        break;
      default:
        return calcSyntax;
    }
  }
  while (!ops.empty())
    if (!popToOutput()) return calcSyntax;
  // Brackets and commas never reach the output of a well-formed formula.
  for (const CalcToken& t : st.output)
    if (t.F_O_TYPE != calcNumber && t.F_O_TYPE != calcName && t.F_O_TYPE != calcString &&
        t.F_O_TYPE != calcOperator && t.F_O_TYPE != calcCall)
      return calcSyntax;
  return 0;
}

// charcode is replaced only on success, so after a failure the caller still has its old records.
int atCalcCompile(CalcState& st, std::string_view text, std::vector<std::string>& charcode) {
  if (int code = frontEnd(st, text); code != 0) return code;
  if (int code = atCalcToPostfix(st); code != 0) return code;
  if (st.output.empty()) return calcSyntax;  // brackets or commas only: no value
  std::vector<std::string> recs;
  recs.reserve(2 + st.strs.size() + st.output.size());
  recs.push_back(std::string());  // N, written last
  recs.push_back(countRecord(static_cast<int>(st.strs.size())));
  for (const std::string& s : st.strs) recs.push_back(fixlen(s, calcRecordLen));
  for (const CalcToken& t : st.output) {
    const char* prefix = t.F_O_TYPE == calcOperator ? "o#"
                         : t.F_O_TYPE == calcCall   ? "f#"
                         : t.F_O_TYPE == calcNumber ? "c#"
                         : t.F_O_TYPE == calcName   ? "p#"
                                                    : "s#";
    recs.push_back(tokenRecord(prefix, t.F_O_STR));
  }
  // N counts itself and the string count: 1+2 has no strings and three tokens, so N is 5.
  recs[0] = countRecord(static_cast<int>(recs.size()));
  charcode = std::move(recs);
  st.curname.clear();
  return 0;
}

int atCalcEval(CalcState& st, std::string_view text, float& value) {
  value = 0.0f;
  if (int code = frontEnd(st, text); code != 0) return code;
  // Names still here have no numeric value at this stage, so they are refused before any
  // arithmetic.
  for (const CalcToken& t : st.Formula_array) {
    if (t.F_O_TYPE == calcName) {
      st.curname = t.F_O_STR;
      return calcUndefined;
    }
    if (t.F_O_TYPE == calcString) {  // a string has no value
      st.curname = t.F_O_STR;
      return calcBadConstant;
    }
  }
  if (int code = atCalcToPostfix(st); code != 0) return code;
  // Holds slot numbers of st.consts, not values; apply reads and writes the values through them.
  std::vector<int> stack;
  stack.reserve(calcStackSize);
  for (const CalcToken& t : st.output) {
    if (t.F_O_TYPE == calcOperator || t.F_O_TYPE == calcCall) {
      if (int code = apply(st, stack, trimr(t.F_O_STR)); code != 0) return code;
    } else {
      if (static_cast<int>(stack.size()) >= calcStackSize) return calcSyntax;
      stack.push_back(t.ordinal);
    }
  }
  // Exactly one value must be left: surplus arguments or stray values are a syntax error.
  if (stack.size() != 1) return calcSyntax;
  value = st.consts[stack.back() - 1];
  st.curname.clear();
  return 0;
}

// ---------------------------------------------------------------------------------------
// Messages

std::span<const std::string> atCalcDefaultTexts() {
  return kTexts;
}

std::string atCalcMessage(const CalcState& st, int code, std::span<const std::string> texts) {
  if (code < 1 || code > 18) return std::string();
  // Entry k serves code k, so a table needs more than code entries: one of 18 entries has none for
  // code 18 and falls back to the built-in text.
  std::string t = static_cast<int>(texts.size()) > code ? texts[code] : kTexts[code];
  const std::string name = trimr(st.curname);
  if (!name.empty()) t = trimr(t) + " (" + name + ")";
  // The limit applies after the name is added, so a long text can cut the name short. It counts
  // characters, so a multi-byte letter is not split.
  return trimr(os::utf8_firstchars(t, 60));
}

}  // namespace ft
