/*
 * Defines macro variables in the calculator, assigns their values, and records which sections the
 * macro-sub files hold. The system file and the K-file share macrokind, which tells declarations
 * from assignments, and setmacro, which stores a value. coReadSystemMacros has to run before
 * coReadMacroVars, which builds on its count, and it also registers the declared keys in rd.keys.
 * coReadMacroSub works on raw text lines instead of parsed statements and leaves its result in
 * rd.macrosub and in the masks of the section directory.
 */
#include "compile/coMacro.h"

#include <algorithm>

#include "compile/coCalc.h"
#include "compile/coWidths.h"
#include "compile/codata.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr int kMacroInt = 2;

// The macro kind a declaration's qualifier gives: 1 macro, 2 macroint, 3 macrochar; 0 none.
int macrokind(const std::string& func, ft::OsRule os) {
  // All three words begin with macro, so this test only rules out other qualifiers. The longer
  // words have to be tried before the fall-through to 1, which also takes any other word starting
  // with macro.
  if (!ft::comparestr(func, "macro", 5, os)) return 0;
  if (ft::comparestr(func, "macrochar", 9, os)) return 3;
  if (ft::comparestr(func, "macroint", 8, os)) return kMacroInt;
  return 1;
}

// Assigns a macro variable from a text; returns the calculator's code. The value of an integer
// variable is read as every integer of the case is (coIntValue).
int setmacro(ft::CalcState& calc, CoDiag& d, std::string_view name, std::string_view text) {
  // The calculator counts its macros from 1 and gives 0 for an unknown name, hence entries[k - 1].
  // An unknown name goes to coCalcSetMacro, whose code then tells the caller.
  const int k = ft::atCalcFindMacro(calc, name);
  if (k == 0 || calc.macros.entries[k - 1].kind != kMacroInt)
    return coCalcSetMacro(calc, name, text);
  float v = 0;
  // A formula that fails returns before the variable is touched. Otherwise the result is rounded,
  // so 2.6 is stored as 3.
  if (const int code = coCalcEval(calc, text, v); code != 0) return code;
  return ft::atCalcSetMacroInt(calc, name, coIntValue(d, name, v));
}

}  // namespace

void coReadSystemMacros(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoMacros& m) {
  m.nosysmacro = 0;
  coOpenInput(rd, d, coEtcFile(d.tools, "system.k"));
  coFindSection(rd, d, "Macro");
  while (coNextStmt(rd, d, calc)) {
    const CoStmt& s = rd.stmt;
    const int kind = macrokind(s.func, d.tools.os);
    if (kind != 0) {
      for (int i = 1; i <= coStmtValueCount(s); ++i) {
        const std::string name = coStmtValue(s, i);
        const int code = coCalcDefineMacro(calc, name, kind);
        if (code != 0)
          coReportError(d, coMsg(d, 65) + coQuoted(name) + ":" + coCalcMessage(calc, d.msgs, code));
      }
    } else if (!s.name.empty() && coStmtValueCount(s) == 1) {
      const int code = setmacro(calc, d, s.name, coStmtValue(s, 1));
      if (code != 0) coReportError(d, coMsg(d, 66) + coCalcMessage(calc, d.msgs, code));
    }
  }
  // Taken before the K-file is read, so it covers the system macros alone.
  m.nosysmacro = coCalcMacroCount(calc);
  coFindSection(rd, d, "Variables");
  while (coNextStmt(rd, d, calc)) {
    // Every statement of this section has to be a declaration; anything else is message 51.
    if (!coDeclareKeys(rd.keys, d, rd.stmt)) coReportError(d, coMsg(d, 51));
  }
  coCloseNested(rd, d);
}

void coReadMacroVars(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoMacros& m) {
  m.nokmacro = m.nosysmacro;
  coForEachStmt(rd, d, calc, "Macro Variables",
                [&](const CoStmt& s) { coMacroStmtHandler(calc, d, s); });
  // This is a running total: with 10 system macros and 3 new ones from the K-file it is 13.
  m.nokmacro = coCalcMacroCount(calc);
}

void coMacroStmtHandler(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  const int kind = macrokind(s.func, d.tools.os);
  if (kind != 0) {
    for (int i = 1; i <= coStmtValueCount(s); ++i) {
      const int code = coCalcDefineMacro(calc, coStmtValue(s, i), kind);
      if (code != 0) coReportError(d, coMsg(d, 65) + coCalcMessage(calc, d.msgs, code));
    }
    return;
  }
  if (!s.name.empty()) {
    // Takes the whole value text and not just value 1, so a value containing commas stays in one
    // piece.
    const int code = setmacro(calc, d, s.name, coTrim(coStmtValueText(s)));
    if (code != 0) coReportError(d, coMsg(d, 66) + " " + coCalcMessage(calc, d.msgs, code));
    return;
  }
  coReportError(d, coMsg(d, 67));
}

void coReadMacroSub(CoReader& rd, CoDiag& d, int kfile) {
  rd.macrosub.clear();
  // the K-file's lines after its [Macro Sub] header, up to the next header
  const std::vector<std::string>& lines = rd.files[kfile].lines;
  // fixlen brings each line to 10 characters first, so lines shorter than the header can be
  // compared too.
  auto it = std::find_if(lines.begin(), lines.end(), [&d](const std::string& line) {
    return ft::comparestr(ft::fixlen(line, 10), "[Macro Sub", 10, d.tools.os);
  });
  if (it == lines.end()) return;
  for (++it; it != lines.end(); ++it) {
    std::string l = coCut(*it, kHeaderColumns);
    if (!l.empty() && l[0] == '[') break;
    if (!l.empty() && l[0] == '!') continue;
    const std::size_t bang = l.find('!');
    if (bang != std::string::npos) l.resize(bang);
    const std::size_t lp = l.find('(');
    // A line without "(" or with nothing before it names no file and is skipped.
    if (lp == std::string::npos || lp < 1) continue;
    if (static_cast<int>(rd.macrosub.size()) >= kMaxMacroSub) coReportError(d, coMsg(d, 62));
    CoMacroSub e;
    // The line "  pump(base) ! note" gives the file pump and the casename base. If ")" is missing,
    // the rest of the line is taken as the casename.
    e.file = coCut(ft::triml(l.substr(0, lp)), kVarNameWidth);
    std::string rest = l.substr(lp + 1);
    const std::size_t rp = rest.find(')');
    if (rp != std::string::npos) rest.resize(rp);
    e.casename = coCut(ft::triml(rest), kVarNameWidth);
    rd.macrosub.push_back(e);
  }
  // This loop reads more files into rd, so the reference lines and the iterator it, which point
  // into rd.files, are no longer used from here on.
  for (std::size_t i = 0; i < rd.macrosub.size(); ++i) {
    CoMacroSub& e = rd.macrosub[i];
    e.path = coFindEtcFile(d.tools, e.file + ".km");
    const int k = e.path.empty() ? -1 : coReadTextFile(rd, d, kSlotNested, e.path);
    // A file that is not found and one that cannot be read both end here with k below 0. The loop
    // below uses k as an index and relies on the error not coming back.
    if (k < 0) coReportError(d, coMsg(d, 63) + coQuoted(e.file));
    for (const std::string& line : rd.files[k].lines) {
      const std::string l = coCut(line, kHeaderColumns);
      if (l.empty() || l[0] != '[') continue;
      const std::size_t rb = l.find(']');
      // Skips "[]", where rb is 1, and headers without a closing bracket.
      if (rb == std::string::npos || rb < 2) continue;
      const std::string name = coTrim(l.substr(1, rb - 1));
      const int sec = coFindSectionDir(rd.dir, name, d.tools.os);
      if (sec == 0) coReportError(d, coMsg(d, 64) + coQuoted(name));
      // Bit i stands for entry i of rd.macrosub: the third file sets the value 4. The shift is 32
      // bits wide, so kMaxMacroSub must not exceed 32. Section numbers start at 1, with 0 for not
      // found.
      rd.dir.sections[sec - 1].mask |= std::uint32_t{1} << i;
    }
  }
}

}  // namespace co
