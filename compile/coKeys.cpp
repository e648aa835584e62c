/*
 * Matches parsed statements against key names and stores their values as text, logical, real or
 * integer. Each typed reader first asks coIsKey and returns false with its output untouched when
 * the statement is for another key, so a caller can try one key after the other. On a match it
 * checks the form of the statement before storing: numbers are evaluated by the calculator, texts
 * have their macro references expanded. coDeclareKeys fills the key list in CoKeys, and coIsKey
 * consults it unless curkeycheck is ByName, so declarations have to be read before the keys that
 * depend on them.
 */
#include "compile/coKeys.h"

#include "compile/coCalc.h"
#include "compile/coWidths.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

// "?" marks a statement without an argument, so any other text counts as one, even an empty text.
bool hasarg(const CoStmt& s) {
  return s.argtext != "?";
}

void badform(CoDiag& d, std::string_view key) {
  coReportError(d, coMsg(d, 48) + coQuoted(key));
}

// Index i of Key(i) = value for an array of n elements; message 52 outside 1..n.
std::size_t itemindex(CoDiag& d, const CoStmt& s, std::string_view key, std::size_t n) {
  const int i = s.argindex;
  // The i < 1 test is needed for 0, which the unsigned comparison would let through. With n = 3,
  // Key(3) gives element 2, while Key(0) and Key(4) are message 52. The subtraction below relies
  // on coReportError not coming back, as 0 would wrap to the largest size_t.
  if (i < 1 || static_cast<std::size_t>(i) > n) coReportError(d, coMsg(d, 52) + coQuoted(key));
  return static_cast<std::size_t>(i - 1);
}

std::string textvalue(ft::CalcState& calc, CoDiag& d, const CoStmt& s, std::string_view key,
                      std::size_t len) {
  // The cut to len waits until the macros are expanded. A long %NAME% reference in a short field
  // would otherwise lose its closing percent sign before it could be replaced.
  std::string v = coCut(coStmtValue(s, 1), kPathWidth);
  coExpandTextMacros(calc, d, key, v, kPathWidth);
  return coCut(v, len);
}

// The typed reader of each field type.
struct FieldReader {
  // These are references, so a reader must not outlive the std::visit call in coReadKeys that it
  // is built for. The pointer type held by f.field selects the overload.
  const CoKeys& k;
  ft::CalcState& calc;
  CoDiag& d;
  const CoStmt& s;
  const CoKeyField& f;
  bool operator()(std::string* out) const {
    if (!coReadText(k, calc, d, s, f.key, *out, f.len)) return false;
    // Checked after expansion and cutting, so a double quote brought in by a macro variable is
    // found as well.
    if (f.kidtext) coCheckKidText(d, f.key, *out);
    return true;
  }
  bool operator()(std::int32_t* out) const { return coReadInt(k, calc, d, s, f.key, *out); }
  bool operator()(float* out) const { return coReadReal(k, calc, d, s, f.key, *out); }
  bool operator()(bool* out) const { return coReadLogical(k, d, s, f.key, *out); }
};

}  // namespace

const CoKey* coFindKey(const CoKeys& k, std::string_view name, ft::OsRule os) {
  // The result points into k.keys, so it can dangle once coDeclareKeys adds keys and the vector
  // grows.
  for (const auto& key : k.keys)
    if (ft::comparestr(key.name, name, os)) return &key;
  return nullptr;
}

bool coDeclareKeys(CoKeys& k, CoDiag& d, const CoStmt& s) {
  // A declaration has a qualifier and values but no name and no index. Returning false without an
  // error leaves it to the caller to treat the statement as something else.
  if (!s.name.empty() || s.argindex != 0 || s.values.empty()) return false;
  CoKeyType type;
  // Only the leading characters decide, four for real and three for the others, so integer(N)
  // declares an Int key just as int(N) does.
  if (ft::comparestr(s.func, "real", 4, d.tools.os))
    type = CoKeyType::Real;
  else if (ft::comparestr(s.func, "int", 3, d.tools.os))
    type = CoKeyType::Int;
  else if (ft::comparestr(s.func, "log", 3, d.tools.os))
    type = CoKeyType::Log;
  else if (ft::comparestr(s.func, "cha", 3, d.tools.os))
    type = CoKeyType::Char;
  else if (ft::comparestr(s.func, "var", 3, d.tools.os))
    type = CoKeyType::Variant;
  else
    return false;
  for (const auto& v : s.values) {
    // Tested before each push: with 1023 keys held, the next one is message 49.
    if (static_cast<int>(k.keys.size()) >= kMaxKeys) coReportError(d, coMsg(d, 49));
    k.keys.push_back(CoKey{coCut(v, kNameWidth), type});
  }
  return true;
}

bool coIsKey(const CoKeys& k, CoDiag& d, const CoStmt& s, std::string_view key, CoKeyType type) {
  if (!ft::comparestr(s.name, key, d.tools.os)) return false;
  // In this mode a matching name is enough, and neither the declaration nor its type is looked at.
  if (k.curkeycheck == CoKeyCheck::ByName) return true;
  const CoKey* found = coFindKey(k, key, d.tools.os);
  // The types must be equal. A key declared with var is therefore message 50 in the readers here,
  // which ask for Real, Int, Log or Char.
  if (found == nullptr || found->type != type) coReportError(d, coMsg(d, 50) + coQuoted(key));
  return true;
}

void coCheckKidText(CoDiag& d, std::string_view key, std::string_view text) {
  if (text.find('"') != std::string_view::npos)
    coReportError(d, coMsg(d, 73) + " " + ft::trimr(key));
}

std::string coStmtFormula(const CoStmt& s) {
  if (s.func.empty()) return coStmtValue(s, 1);
  // Puts back together what the reader took apart: 2*(h+1), held as the qualifier "2*" and the
  // value h+1, becomes one formula again.
  return s.func + "(" + coStmtValue(s, 1) + ")";
}

float coKeyValue(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  float v = 0;
  const int code = coCalcEval(calc, coStmtFormula(s), v);
  if (code != 0) coReportError(d, coMsg(d, 53) + coCalcMessage(calc, d.msgs, code));
  return v;
}

bool coReadText(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                std::string_view key, std::string& out, std::size_t len) {
  if (!coIsKey(k, d, s, key, CoKeyType::Char)) return false;
  if (hasarg(s) || !s.func.empty()) badform(d, key);
  out = textvalue(calc, d, s, key, len);
  return true;
}

bool coReadLogical(const CoKeys& k, CoDiag& d, const CoStmt& s, std::string_view key, bool& out) {
  if (!coIsKey(k, d, s, key, CoKeyType::Log)) return false;
  if (hasarg(s) || !s.func.empty()) badform(d, key);
  out = coStmtLogical(d, s, 1);
  return true;
}

bool coReadReal(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                std::string_view key, float& out) {
  if (!coIsKey(k, d, s, key, CoKeyType::Real)) return false;
  // A qualifier is accepted here, unlike for texts and logicals, because it is part of the
  // formula. There has to be exactly one value, since coStmtFormula passes on value 1 alone.
  if (hasarg(s) || coStmtValueCount(s) != 1) badform(d, key);
  out = coKeyValue(calc, d, s);
  return true;
}

bool coReadInt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
               std::string_view key, std::int32_t& out) {
  if (!coIsKey(k, d, s, key, CoKeyType::Int)) return false;
  if (hasarg(s) || coStmtValueCount(s) != 1) badform(d, key);
  out = coIntValue(d, key, coKeyValue(calc, d, s));
  return true;
}

bool coReadKeys(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                std::initializer_list<CoKeyField> keys) {
  // The first matching key ends the search, so the order of the list matters if a name occurs
  // twice. The field pointer is followed without a null check, but only for the key that matches.
  for (const CoKeyField& f : keys)
    if (std::visit(FieldReader{k, calc, d, s, f}, f.field)) return true;
  return false;
}

bool coReadTextItem(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                    std::string_view key, std::span<std::string> out, std::size_t len) {
  if (!coIsKey(k, d, s, key, CoKeyType::Char)) return false;
  // The argument is the element index here, so it is range-checked instead of being refused with
  // hasarg.
  const std::size_t i = itemindex(d, s, key, out.size());
  if (!s.func.empty()) badform(d, key);
  out[i] = textvalue(calc, d, s, key, len);
  return true;
}

bool coReadLogicalItem(const CoKeys& k, CoDiag& d, const CoStmt& s, std::string_view key,
                       std::span<bool> out) {
  if (!coIsKey(k, d, s, key, CoKeyType::Log)) return false;
  const std::size_t i = itemindex(d, s, key, out.size());
  if (!s.func.empty()) badform(d, key);
  out[i] = coStmtLogical(d, s, 1);
  return true;
}

bool coReadRealItem(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                    std::string_view key, std::span<float> out) {
  if (!coIsKey(k, d, s, key, CoKeyType::Real)) return false;
  const std::size_t i = itemindex(d, s, key, out.size());
  if (coStmtValueCount(s) != 1) badform(d, key);
  out[i] = coKeyValue(calc, d, s);
  return true;
}

bool coReadIntItem(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                   std::string_view key, std::span<std::int32_t> out) {
  if (!coIsKey(k, d, s, key, CoKeyType::Int)) return false;
  const std::size_t i = itemindex(d, s, key, out.size());
  if (coStmtValueCount(s) != 1) badform(d, key);
  out[i] = coIntValue(d, key, coKeyValue(calc, d, s));
  return true;
}

bool coStmtLogical(CoDiag& d, const CoStmt& s, int i) {
  const std::string v = coStmtValue(s, i);
  char ch = ' ';
  // Only one character decides: ".true." gives t, "no" gives n. An empty value and a lone "."
  // leave a blank, which ends in message 48 under the statement's name.
  if (!v.empty()) ch = v[0] == '.' ? (v.size() > 1 ? v[1] : ' ') : v[0];
  ch = ft::toupperchar(ch, d.tools.os);
  if (ch == 'T' || ch == 'Y') return true;
  if (ch == 'F' || ch == 'N') return false;
  badform(d, s.name);
  return false;
}

float coEvalFormula(ft::CalcState& calc, CoDiag& d, std::string_view label,
                    std::string_view formula) {
  float v = 0;
  const int code = coCalcEval(calc, formula, v);
  if (code != 0) coReportError(d, ft::trimr(label) + ": " + coCalcMessage(calc, d.msgs, code));
  return v;
}

void coExpandTextMacros(ft::CalcState& calc, CoDiag& d, std::string_view label, std::string& text,
                        std::size_t width) {
  std::string self;
  // Looked for before anything is replaced, while text is still as the caller passed it.
  if (ft::atCalcSelfReference(calc, text, self))
    coReportError(d, ft::trimr(label) + ": macro variable %" + self + "% refers to itself");
  // the calculator cuts at bytes: room for width characters of up to four bytes each, then the
  // width in characters
  text = coCut(text, width);
  const int code = coCalcExpandText(calc, text, width * kMaxCharBytes);
  if (code != 0) coReportError(d, ft::trimr(label) + ": " + coCalcMessage(calc, d.msgs, code));
  text = coCut(text, width);
}

std::int32_t coIntValue(CoDiag& d, std::string_view key, float v) {
  std::int32_t out = 0;
  if (!ft::nintfits(v, out))
    coReportError(d, coMsg(d, 182) + coQuoted(key) + " = " + ft::atCalcNumberText(v));
  return out;
}

CoStmt coStmtValuesAsWritten(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  if (s.func.empty()) return s;
  // the comma added at the end keeps the reader from taking a qualifier again; it makes one
  // more, empty value (or, after an odd number of quotes, ends the last value)
  CoStmt w = coParseStmt(calc, d, "X = " + coStmtValueText(s) + ",");
  if (!w.values.empty()) {
    std::string& last = w.values.back();
    // Removes the trace of the added comma, which is either the extra empty value or, inside an
    // unclosed quote, the last character of the last value.
    if (last.empty())
      w.values.pop_back();
    else if (last.back() == ',')
      last.pop_back();
  }
  // Replaces the dummy name and restores the fields that belong to the original statement, so
  // later key checks and messages see the real key.
  w.name = s.name;
  w.argindex = s.argindex;
  w.argtext = s.argtext;
  w.valuetext = s.valuetext;
  return w;
}

}  // namespace co
