#include "compile/coKeys.h"

#include <cmath>

#include "compile/coCalc.h"
#include "compile/coIO.h"
#include "compile/coKid.h"
#include "compile/coReader.h"
#include "compile/copar.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

bool hasarg(const CoContext& c) { return c.rd.stmt.argtext != "?"; }

// The first declared key of that name; nullptr when none.
const CoKey* findkey(const CoContext& c, std::string_view name) {
  for (const auto& k : c.keys)
    if (ft::comparestr(k.name, name, c.tools.os)) return &k;
  return nullptr;
}

// The value of a real or integer key; message 53 when the formula fails.
float readformula(CoContext& c) {
  float v = 0;
  const int code = coCalcEval(c, coStmtFormula(c), v);
  if (code != 0) coReportError(c, coMsg(c, 53) + coCalcMessage(c, code));
  return v;
}

void badform(CoContext& c, std::string_view key) { coReportError(c, coMsg(c, 48) + coQuoted(key)); }

// Index i of Key(i) = value for an array of n elements; message 52 outside 1..n.
std::size_t itemindex(CoContext& c, std::string_view key, std::size_t n) {
  const int i = c.rd.stmt.argindex;
  if (i < 1 || static_cast<std::size_t>(i) > n) coReportError(c, coMsg(c, 52) + coQuoted(key));
  return static_cast<std::size_t>(i - 1);
}

std::string textvalue(CoContext& c, std::string_view key, std::size_t len) {
  std::string v = coCut(coStmtValue(c, 1), 256);
  coExpandTextMacros(c, key, v, 256);
  return coCut(v, len);
}

bool readfield(CoContext& c, const CoKeyField& k, std::string* out) {
  if (!coReadText(c, k.key, *out, k.len)) return false;
  if (k.kidtext) coCheckKidText(c, k.key, *out);
  return true;
}
bool readfield(CoContext& c, const CoKeyField& k, std::int32_t* out) { return coReadInt(c, k.key, *out); }
bool readfield(CoContext& c, const CoKeyField& k, float* out) { return coReadReal(c, k.key, *out); }
bool readfield(CoContext& c, const CoKeyField& k, bool* out) { return coReadLogical(c, k.key, *out); }

}  // namespace

bool coDeclareKeys(CoContext& c) {
  const CoStmt& s = c.rd.stmt;
  if (!s.name.empty() || s.argindex != 0 || s.values.empty()) return false;
  int type;
  if (ft::comparestr(s.func, "real", 4, c.tools.os))
    type = kKeyReal;
  else if (ft::comparestr(s.func, "int", 3, c.tools.os))
    type = kKeyInt;
  else if (ft::comparestr(s.func, "log", 3, c.tools.os))
    type = kKeyLog;
  else if (ft::comparestr(s.func, "cha", 3, c.tools.os))
    type = kKeyChar;
  else if (ft::comparestr(s.func, "var", 3, c.tools.os))
    type = kKeyVariant;
  else
    return false;
  for (const auto& v : s.values) {
    if (static_cast<int>(c.keys.size()) >= kMaxKeys) coReportError(c, coMsg(c, 49));
    c.keys.push_back(CoKey{coCut(v, 32), type});
  }
  return true;
}

bool coIsKey(CoContext& c, std::string_view key, int type) {
  if (!ft::comparestr(c.rd.stmt.name, key, c.tools.os)) return false;
  if (c.curkeycheck == 1) return true;
  const CoKey* k = findkey(c, key);
  if (k == nullptr || k->type != type) coReportError(c, coMsg(c, 50) + coQuoted(key));
  return true;
}

std::string coStmtFormula(const CoContext& c) {
  if (c.rd.stmt.func.empty()) return coStmtValue(c, 1);
  return c.rd.stmt.func + "(" + coStmtValue(c, 1) + ")";
}

bool coReadText(CoContext& c, std::string_view key, std::string& out, std::size_t len) {
  if (!coIsKey(c, key, kKeyChar)) return false;
  if (hasarg(c) || !c.rd.stmt.func.empty()) badform(c, key);
  out = textvalue(c, key, len);
  return true;
}

bool coReadLogical(CoContext& c, std::string_view key, bool& out) {
  if (!coIsKey(c, key, kKeyLog)) return false;
  if (hasarg(c) || !c.rd.stmt.func.empty()) badform(c, key);
  out = coStmtLogical(c, 1);
  return true;
}

bool coReadReal(CoContext& c, std::string_view key, float& out) {
  if (!coIsKey(c, key, kKeyReal)) return false;
  if (hasarg(c) || coStmtValueCount(c) != 1) badform(c, key);
  out = readformula(c);
  return true;
}

bool coReadInt(CoContext& c, std::string_view key, std::int32_t& out) {
  if (!coIsKey(c, key, kKeyInt)) return false;
  if (hasarg(c) || coStmtValueCount(c) != 1) badform(c, key);
  out = ft::nint(readformula(c));
  return true;
}

bool coReadKeys(CoContext& c, std::initializer_list<CoKeyField> keys) {
  for (const CoKeyField& k : keys)
    if (std::visit([&](auto* out) { return readfield(c, k, out); }, k.field)) return true;
  return false;
}

bool coReadTextItem(CoContext& c, std::string_view key, std::span<std::string> out, std::size_t len) {
  if (!coIsKey(c, key, kKeyChar)) return false;
  const std::size_t i = itemindex(c, key, out.size());
  if (!c.rd.stmt.func.empty()) badform(c, key);
  out[i] = textvalue(c, key, len);
  return true;
}

bool coReadLogicalItem(CoContext& c, std::string_view key, std::span<bool> out) {
  if (!coIsKey(c, key, kKeyLog)) return false;
  const std::size_t i = itemindex(c, key, out.size());
  if (!c.rd.stmt.func.empty()) badform(c, key);
  out[i] = coStmtLogical(c, 1);
  return true;
}

bool coReadRealItem(CoContext& c, std::string_view key, std::span<float> out) {
  if (!coIsKey(c, key, kKeyReal)) return false;
  const std::size_t i = itemindex(c, key, out.size());
  if (coStmtValueCount(c) != 1) badform(c, key);
  out[i] = readformula(c);
  return true;
}

bool coReadIntItem(CoContext& c, std::string_view key, std::span<std::int32_t> out) {
  if (!coIsKey(c, key, kKeyInt)) return false;
  const std::size_t i = itemindex(c, key, out.size());
  if (coStmtValueCount(c) != 1) badform(c, key);
  out[i] = ft::nint(readformula(c));
  return true;
}

bool coStmtLogical(CoContext& c, int i) {
  const std::string v = coStmtValue(c, i);
  char ch = ' ';
  if (!v.empty()) ch = v[0] == '.' ? (v.size() > 1 ? v[1] : ' ') : v[0];
  ch = ft::toupperchar(ch, c.tools.os);
  if (ch == 'T' || ch == 'Y') return true;
  if (ch == 'F' || ch == 'N') return false;
  badform(c, c.rd.stmt.name);
  return false;
}

float coEvalFormula(CoContext& c, std::string_view label, std::string_view formula) {
  float v = 0;
  const int code = coCalcEval(c, formula, v);
  if (code != 0) coReportError(c, ft::trimr(label) + ": " + coCalcMessage(c, code));
  return v;
}

void coExpandTextMacros(CoContext& c, std::string_view label, std::string& text,
                        std::size_t width) {
  std::string self;
  if (ft::atCalcSelfReference(c.calc, text, self))
    coReportError(c, ft::trimr(label) + ": macro variable %" + self + "% refers to itself");
  text = ft::fixlen(text, width);
  const int code = coCalcExpandText(c, text);
  if (code != 0) coReportError(c, ft::trimr(label) + ": " + coCalcMessage(c, code));
  text = ft::trimr(text);
}

void coStmtValuesAsWritten(CoContext& c) {
  CoStmt& s = c.rd.stmt;
  if (s.func.empty()) return;
  const CoStmt kept = s;
  // the comma added at the end keeps the reader from taking a qualifier again; it makes one
  // more, empty value (or, after an odd number of quotes, ends the last value)
  coParseStmt(c, "X = " + coStmtValueText(c) + ",");
  if (!s.values.empty()) {
    std::string& last = s.values.back();
    if (last.empty())
      s.values.pop_back();
    else if (last.back() == ',')
      last.pop_back();
  }
  s.name = kept.name;
  s.argindex = kept.argindex;
  s.argtext = kept.argtext;
  s.valuetext = kept.valuetext;
}

void coTypedStmtHandler(CoContext& c) {
  const std::string name = c.rd.stmt.name;
  const CoKey* k = findkey(c, name);
  if (k == nullptr) coReportError(c, coMsg(c, 50) + coQuoted(name));
  if (c.rd.stmt.argindex == -1) coReportError(c, coMsg(c, 69) + coQuoted(name));
  switch (k->type) {
    case kKeyReal: coPutUserReal(c); break;
    case kKeyInt: coPutUserInt(c); break;
    case kKeyLog: coPutUserLog(c); break;
    case kKeyChar: coPutUserChar(c); break;
    case kKeyVariant: coParseVariant(c); break;
    default: coReportError(c, coMsg(c, 51) + coQuoted(name));
  }
}

void coPutUserReal(CoContext& c) {
  const CoStmt& s = c.rd.stmt;
  if (coStmtValueCount(c) != 1) badform(c, s.name);
  const float v = readformula(c);
  coPutReal(c, s.name, s.argindex, v);
}

void coPutUserInt(CoContext& c) {
  const CoStmt& s = c.rd.stmt;
  if (coStmtValueCount(c) != 1) badform(c, s.name);
  const int v = ft::nint(readformula(c));
  coPutInt(c, s.name, s.argindex, v);
}

void coPutUserLog(CoContext& c) {
  const CoStmt& s = c.rd.stmt;
  if (coStmtValueCount(c) != 1) badform(c, s.name);
  const bool v = coStmtLogical(c, 1);
  coPutLog(c, s.name, s.argindex, v);
}

void coPutUserChar(CoContext& c) {
  coStmtValuesAsWritten(c);
  const CoStmt& s = c.rd.stmt;
  if (coStmtValueCount(c) != 1) badform(c, s.name);
  std::string v = coCut(coStmtValue(c, 1), 128);
  coExpandTextMacros(c, "MacroChar", v, 128);
  coPutText(c, s.name, s.argindex, v);
}

}  // namespace co
