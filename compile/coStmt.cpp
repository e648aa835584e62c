/*
 * Splits one statement into name, argument, qualifier and values, and gives access to the result.
 * coParseStmt cuts at the first unquoted equals sign, resolves the bracketed argument of the name,
 * then strips a qualifier from the value part and splits the rest at commas. The value part is
 * also kept whole, which lets coValueFormula recover a formula whose beginning was taken for a
 * qualifier.
 */
#include "compile/coStmt.h"

#include "compile/coCalc.h"
#include "compile/coKeys.h"
#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

CoStmt coParseStmt(ft::CalcState& calc, CoDiag& d, std::string_view text) {
  CoStmt s;
  const std::string t(text);
  // A 1-based position, 0 when there is none: "NX = 5" gives 4, so substr(0, 3) is the name part
  // and substr(4) the value part.
  const int eq = ft::indexunquoted(t, '=', d.tools.os);
  std::string valpart;
  if (eq > 0) {
    const std::string namepart = coTrim(t.substr(0, eq - 1));
    const std::size_t lp = namepart.find('(');
    const std::size_t rp = namepart.find(')');
    if (lp != std::string::npos || rp != std::string::npos) {
      // rp is the first closing bracket and must end the name part, so an argument with brackets
      // of its own, as in A((1+2)*3), is reported too.
      if (lp == std::string::npos || rp == std::string::npos || rp < lp ||
          rp != namepart.size() - 1)
        coReportError(d, coMsg(d, 46));
      s.name = coCut(namepart.substr(0, lp), kNameWidth);
      const std::string arg = coTrim(namepart.substr(lp + 1, rp - lp - 1));
      if (!arg.empty() && arg[0] == '"') {
        s.argtext =
            arg.size() >= 2 ? coCut(arg.substr(1, arg.size() - 2), kNameWidth) : std::string();
        s.argindex = -1;
      } else {
        float v = 0;
        const int code = coCalcEval(calc, arg, v);
        if (code != 0) coReportError(d, coMsg(d, 47) + coCalcMessage(calc, d.msgs, code));
        s.argindex = coIntValue(d, namepart, v);
        s.argtext.clear();
      }
    } else {
      s.name = coCut(namepart, kNameWidth);
    }
    ft::toupper(s.name, d.tools.os);
    valpart = t.substr(eq);
  } else {
    valpart = t;
  }
  valpart = coTrim(valpart);
  int open = 0, close = 0;
  // Only the numbers of opening and closing brackets are compared, and brackets inside quotes
  // count as well.
  for (char ch : valpart) {
    if (ch == '(') ++open;
    if (ch == ')') ++close;
  }
  if (open != close) coReportError(d, coMsg(d, 44));
  s.valuetext = valpart;
  const int p = ft::indexunquoted(valpart, '(', d.tools.os);
  // p >= 2 requires text before the bracket, so "(1+2)" has no qualifier. For "VEC(1, 2, 3)" p is
  // 4 and last is 11, which leaves the 7 characters "1, 2, 3".
  if (p >= 2 && !valpart.empty() && valpart.back() == ')') {
    s.func = coCut(valpart.substr(0, p - 1), kNameWidth);
    ft::toupper(s.func, d.tools.os);
    const std::size_t last = valpart.size() - 1;
    valpart = coTrim(valpart.substr(p, last - p));
  }
  // These two qualifiers take everything between the brackets as one value, commas included.
  if (s.func == "MYFORM" || s.func == "TWO") {
    std::string v = valpart;
    if (!v.empty() && v[0] == '"') v = v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string();
    s.values.push_back(v);
    return s;
  }
  if (valpart.empty()) return s;
  bool inquotes = false;
  std::size_t start = 0;
  // Runs one step past the last character so that the final value is pushed without a comma after
  // it; "1,,3" gives three values, the middle one empty.
  for (std::size_t i = 0; i <= valpart.size(); ++i) {
    if (i < valpart.size()) {
      if (valpart[i] == '"') inquotes = !inquotes;
      if (valpart[i] != ',' || inquotes) continue;
      // The 201st comma is the first to be reported; 200 commas still give the permitted 201
      // values.
      if (static_cast<int>(s.values.size()) + 1 >= kMaxValues) coReportError(d, coMsg(d, 45));
    }
    s.values.push_back(valpart.substr(start, i - start));
    start = i + 1;
  }
  // Trimming comes before the quotes are removed, so blanks inside quotes survive. A value of one
  // character is left as it is, even a lone quote.
  for (auto& v : s.values) {
    v = coTrim(v);
    if (v.size() <= 1) continue;
    if (v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
  }
  return s;
}

int coStmtValueCount(const CoStmt& s) {
  return static_cast<int>(s.values.size());
}

std::string coStmtValue(const CoStmt& s, int i) {
  if (i < 1 || i > coStmtValueCount(s)) return {};
  return coCut(s.values[i - 1], kValueWidth);
}

std::string coStmtValueText(const CoStmt& s) {
  return coCut(s.valuetext, kValueWidth);
}

std::string coValueFormula(const CoStmt& s) {
  return s.func.empty() ? coStmtValue(s, 1) : coStmtValueText(s);
}

}  // namespace co
