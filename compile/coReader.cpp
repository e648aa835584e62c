#include "compile/coReader.h"

#include <cmath>

#include "compile/coCalc.h"
#include "compile/coIO.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kStmtCols = 128;    // columns of a statement line
constexpr std::size_t kHeaderCols = 132;  // columns searched for a header
constexpr std::size_t kRawCols = 256;     // columns of a raw line

bool readline(CoContext& c, std::string& line) { return coReadSlot(c, c.rd.unit, line); }

// A header line "[name]..." matches the sought section when the text between "[" and the first
// "]" equals as many leading characters of the name (letter case ignored); "[]" matches any.
bool headermatch(std::string_view l, std::string_view sought, ft::OsRule os) {
  if (l.empty() || l[0] != '[') return false;
  const std::size_t p = l.find(']');
  if (p == std::string_view::npos) return false;
  const std::string_view inner = l.substr(1, p - 1);
  if (inner.empty()) return true;
  return ft::comparestr(inner, sought, static_cast<int>(inner.size()), os);
}

// The text between "#case(" and the first ")" of a case line (the rest without a ")").
std::string_view casetext(std::string_view l) {
  std::string_view t = l.substr(6);
  const std::size_t p = t.find(')');
  return p == std::string_view::npos ? t : t.substr(0, p);
}

void clearstmt(CoStmt& s) {
  s.name.clear();
  s.argindex = 0;
  s.argtext.assign(1, '?');
  s.func.clear();
  s.valuetext.clear();
  s.values.clear();
}

void endsection(CoContext& c) {
  c.rd.insection = false;
  c.rd.section.clear();
}

}  // namespace

bool coIsCaseLine(std::string_view line, ft::OsRule os) {
  return line.size() >= 6 && ft::comparestr(line.substr(0, 6), "#case(", 6, os);
}

void coOpenInput(CoContext& c, const std::string& name) {
  const std::string fname = ft::trimr(name);
  if (fname.empty()) coReportError(c, coMsg(c, 40));
  if (c.rd.mode == 0) {
    if (coIsOpen(c, 2)) return;
    if (!coOpenTextUnit(c, 2, fname)) coReportError(c, coMsg(c, 40) + " " + fname);
    c.rd.mode = 1;
    c.rd.unit = 2;
  } else {
    if (coIsOpen(c, 5)) return;
    c.rd.savedfile = c.rd.filename;
    c.rd.savedsection = c.rd.section;
    c.rd.savedline = c.rd.line;
    c.rd.savedheaderline = c.rd.headerline;
    if (!coOpenTextUnit(c, 5, fname)) coReportError(c, coMsg(c, 40) + " " + fname);
    c.rd.mode = 2;
    c.rd.unit = 5;
  }
  c.rd.line = 0;
  c.rd.headerline = 0;
  c.rd.buf.clear();
  c.rd.insection = false;
  c.rd.section.clear();
  c.rd.filename = coCut(fname, 128);
}

void coFindSection(CoContext& c, std::string_view name, std::string_view casename) {
  if (c.rd.mode == 0) return;
  c.rd.section = coCut(name, 35);
  coRewindUnit(c, c.rd.unit);
  c.rd.line = 0;
  c.rd.headerline = 0;
  c.rd.insection = false;
  const bool nested = c.rd.mode == 2;
  if (nested && ft::trimr(name).empty()) {
    c.rd.insection = true;
    return;
  }
  std::string line;
  const std::string cname = ft::trimr(casename);
  if (cname.empty() || !nested) {
    while (readline(c, line)) {
      ++c.rd.line;
      if (headermatch(ft::fixlen(line, kHeaderCols), name, c.tools.os)) {
        c.rd.insection = true;
        c.rd.headerline = c.rd.line;
        return;
      }
    }
    coReportError(c, coMsg(c, 41) + coQuoted(name));
    return;
  }
  bool inblock = false;
  bool blockfound = false;
  while (readline(c, line)) {
    ++c.rd.line;
    const std::string l = ft::trimcut(line, kHeaderCols);
    if (coIsCaseLine(l, c.tools.os)) {
      if (inblock) break;  // the next block ends the selected one
      const std::string_view t = casetext(l);
      if (!ft::trimr(t).empty() && ft::comparestr(t, cname, static_cast<int>(t.size()), c.tools.os)) {
        inblock = true;
        blockfound = true;
      }
      continue;
    }
    if (inblock && headermatch(l, name, c.tools.os)) {
      c.rd.insection = true;
      c.rd.headerline = c.rd.line;
      return;
    }
  }
  if (!blockfound)
    coReportError(c, coMsg(c, 42) + " #case(" + cname + ")", 0);
  else
    coReportError(c, coMsg(c, 43) + coQuoted(name), 0);
  endsection(c);
}

bool coNextStmt(CoContext& c) {
  clearstmt(c.rd.stmt);
  if (c.rd.mode == 0 || !c.rd.insection) return false;
  c.rd.buf.clear();
  std::string raw;
  bool complete = false;
  while (readline(c, raw)) {
    ++c.rd.line;
    std::string l = ft::trimcut(raw, kStmtCols);
    if ((!l.empty() && l[0] == '[') || (c.rd.mode == 2 && coIsCaseLine(l, c.tools.os))) break;
    l = ft::triml(l);
    bool inquotes = false;
    bool comment = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
      unsigned char ch = static_cast<unsigned char>(l[i]);
      if (ch < 32) {
        l[i] = ' ';
        continue;
      }
      if (ch == '"') {
        inquotes = !inquotes;
      } else if (ch == '!' && !inquotes) {
        if (i == 0) {
          comment = true;
        } else {
          l.resize(i);
        }
        break;
      }
    }
    if (comment) continue;
    l = ft::trimr(l);
    if (l.empty()) continue;
    const bool cont = l.back() == '&';
    if (cont) l.pop_back();
    c.rd.buf = ft::trimr(c.rd.buf) + " " + l;
    if (c.rd.buf.size() > kStmtLen) c.rd.buf = ft::trimcut(c.rd.buf, kStmtLen);
    if (!cont) {
      complete = true;
      break;
    }
  }
  if (!complete) {
    endsection(c);
    if (ft::trimr(c.rd.buf).empty()) return false;
  }
  coParseStmt(c, c.rd.buf);
  return true;
}

void coParseStmt(CoContext& c, std::string_view text) {
  CoStmt& s = c.rd.stmt;
  clearstmt(s);
  const std::string t(text);
  const int eq = ft::indexunquoted(t, '=', c.tools.os);
  std::string valpart;
  if (eq > 0) {
    const std::string namepart = coTrim(t.substr(0, eq - 1));
    const std::size_t lp = namepart.find('(');
    const std::size_t rp = namepart.find(')');
    if (lp != std::string::npos || rp != std::string::npos) {
      if (lp == std::string::npos || rp == std::string::npos || rp < lp ||
          rp != namepart.size() - 1)
        coReportError(c, coMsg(c, 46));
      s.name = coCut(namepart.substr(0, lp), 32);
      const std::string arg = coTrim(namepart.substr(lp + 1, rp - lp - 1));
      if (!arg.empty() && arg[0] == '"') {
        s.argtext = arg.size() >= 2 ? coCut(arg.substr(1, arg.size() - 2), 32) : std::string();
        s.argindex = -1;
      } else {
        float v = 0;
        const int code = coCalcEval(c, arg, v);
        if (code != 0) coReportError(c, coMsg(c, 47) + coCalcMessage(c, code));
        s.argindex = ft::nint(v);
        s.argtext.clear();
      }
    } else {
      s.name = coCut(namepart, 32);
    }
    ft::toupper(s.name, c.tools.os);
    valpart = t.substr(eq);
  } else {
    valpart = t;
  }
  valpart = coTrim(valpart);
  int open = 0, close = 0;
  for (char ch : valpart) {
    if (ch == '(') ++open;
    if (ch == ')') ++close;
  }
  if (open != close) coReportError(c, coMsg(c, 44));
  s.valuetext = valpart;
  const int p = ft::indexunquoted(valpart, '(', c.tools.os);
  if (p >= 2 && !valpart.empty() && valpart.back() == ')') {
    s.func = coCut(valpart.substr(0, p - 1), 32);
    ft::toupper(s.func, c.tools.os);
    const std::size_t last = valpart.size() - 1;
    valpart = coTrim(valpart.substr(p, last - p));
  }
  if (s.func == "MYFORM" || s.func == "TWO") {
    std::string v = valpart;
    if (!v.empty() && v[0] == '"') v = v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string();
    s.values.push_back(v);
    return;
  }
  if (valpart.empty()) return;
  bool inquotes = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= valpart.size(); ++i) {
    if (i < valpart.size()) {
      if (valpart[i] == '"') inquotes = !inquotes;
      if (valpart[i] != ',' || inquotes) continue;
      if (static_cast<int>(s.values.size()) + 1 >= kMaxValues) coReportError(c, coMsg(c, 45));
    }
    s.values.push_back(valpart.substr(start, i - start));
    start = i + 1;
  }
  for (auto& v : s.values) {
    v = coTrim(v);
    if (v.size() <= 1) continue;
    if (v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
  }
}

bool coNextLine(CoContext& c, std::string& line) {
  clearstmt(c.rd.stmt);
  if (c.rd.mode == 0 || !c.rd.insection) return false;
  std::string raw;
  if (readline(c, raw)) {
    const std::string l = ft::fixlen(raw, kRawCols);
    if (!(l[0] == '[') && !(c.rd.mode == 2 && coIsCaseLine(l, c.tools.os))) {
      ++c.rd.line;
      line = ft::trimr(l);
      return true;
    }
  }
  endsection(c);
  return false;
}

void coCloseNested(CoContext& c) {
  if (c.rd.mode == 1) {
    coCloseUnit(c, 2);
    c.rd.mode = 0;
    c.rd.unit = 0;
  } else if (c.rd.mode == 2) {
    c.rd.filename = c.rd.savedfile;
    c.rd.section = c.rd.savedsection;
    c.rd.line = c.rd.savedline;
    c.rd.headerline = c.rd.savedheaderline;
    coCloseUnit(c, 5);
    c.rd.unit = 2;
    c.rd.mode = 1;
  }
  c.rd.insection = false;
}

std::string coStmtName(const CoContext& c) { return c.rd.stmt.name; }
std::string coStmtArgText(const CoContext& c) { return c.rd.stmt.argtext; }
int coStmtArgIndex(const CoContext& c) { return c.rd.stmt.argindex; }
std::string coStmtFunc(const CoContext& c) { return c.rd.stmt.func; }
int coStmtValueCount(const CoContext& c) { return static_cast<int>(c.rd.stmt.values.size()); }

std::string coStmtValue(const CoContext& c, int i) {
  if (i < 1 || i > coStmtValueCount(c)) return {};
  return coCut(c.rd.stmt.values[i - 1], 1000);
}

std::string coStmtValueText(const CoContext& c) { return coCut(c.rd.stmt.valuetext, 1000); }

}  // namespace co
