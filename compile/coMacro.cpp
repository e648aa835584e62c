#include "compile/coMacro.h"

#include "compile/coCalc.h"
#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coReader.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

// The macro kind a declaration's qualifier gives: 1 macro, 2 macroint, 3 macrochar; 0 none.
int macrokind(const std::string& func, ft::OsRule os) {
  if (!ft::comparestr(func, "macro", 5, os)) return 0;
  if (ft::comparestr(func, "macrochar", 9, os)) return 3;
  if (ft::comparestr(func, "macroint", 8, os)) return 2;
  return 1;
}

std::string etcfile(const ft::Tools& t, std::string_view name) {
  return t.pathkvor + "etc" + t.dl() + std::string(name);
}

}  // namespace

void coReadSystemMacros(CoContext& c) {
  c.nosysmacro = 0;
  coOpenInput(c, etcfile(c.tools, "system.k"));
  coFindSection(c, "Macro");
  while (coNextStmt(c)) {
    const int kind = macrokind(coStmtFunc(c), c.tools.os);
    if (kind != 0) {
      for (int i = 1; i <= coStmtValueCount(c); ++i) {
        const std::string name = coStmtValue(c, i);
        const int code = coCalcDefineMacro(c, name, kind);
        if (code != 0)
          coReportError(c, coMsg(c, 65) + coQuoted(name) + ":" + coCalcMessage(c, code));
      }
    } else if (!coStmtName(c).empty() && coStmtValueCount(c) == 1) {
      const int code = coCalcSetMacro(c, coStmtName(c), coStmtValue(c, 1));
      if (code != 0) coReportError(c, coMsg(c, 66) + coCalcMessage(c, code));
    }
  }
  c.nosysmacro = coCalcMacroCount(c);
  coFindSection(c, "Variables");
  while (coNextStmt(c)) {
    if (!coDeclareKeys(c)) coReportError(c, coMsg(c, 51));
  }
  coCloseNested(c);
}

void coReadMacroVars(CoContext& c) {
  c.nokmacro = c.nosysmacro;
  coForEachStmt(c, "Macro Variables", coMacroStmtHandler);
  c.nokmacro = coCalcMacroCount(c);
}

void coMacroStmtHandler(CoContext& c) {
  const int kind = macrokind(coStmtFunc(c), c.tools.os);
  if (kind != 0) {
    for (int i = 1; i <= coStmtValueCount(c); ++i) {
      const int code = coCalcDefineMacro(c, coStmtValue(c, i), kind);
      if (code != 0) coReportError(c, coMsg(c, 65) + coCalcMessage(c, code));
    }
    return;
  }
  if (!coStmtName(c).empty()) {
    const int code = coCalcSetMacro(c, coStmtName(c), coTrim(coStmtValueText(c)));
    if (code != 0) coReportError(c, coMsg(c, 66) + " " + coCalcMessage(c, code));
    return;
  }
  coReportError(c, coMsg(c, 67));
}

void coReadMacroSub(CoContext& c, int slot) {
  c.macrosub.clear();
  coRewindUnit(c, slot);
  std::string line;
  bool found = false;
  while (coReadSlot(c, slot, line)) {
    if (ft::comparestr(ft::fixlen(line, 10), "[Macro Sub", 10, c.tools.os)) {
      found = true;
      break;
    }
  }
  if (!found) return;
  while (coReadSlot(c, slot, line)) {
    std::string l = ft::trimcut(line, 132);
    if (!l.empty() && l[0] == '[') break;
    if (!l.empty() && l[0] == '!') continue;
    const std::size_t bang = l.find('!');
    if (bang != std::string::npos) l.resize(bang);
    const std::size_t lp = l.find('(');
    if (lp == std::string::npos || lp < 1) continue;
    if (static_cast<int>(c.macrosub.size()) >= kMaxMacroSub) coReportError(c, coMsg(c, 62));
    CoMacroSub e;
    e.file = coCut(ft::triml(l.substr(0, lp)), 16);
    ft::tolower(e.file, c.tools.os);
    std::string rest = l.substr(lp + 1);
    const std::size_t rp = rest.find(')');
    if (rp != std::string::npos) rest.resize(rp);
    e.casename = coCut(ft::triml(rest), 16);
    c.macrosub.push_back(e);
  }
  for (std::size_t i = 0; i < c.macrosub.size(); ++i) {
    const std::string& file = c.macrosub[i].file;
    if (!coOpenTextUnit(c, 5, etcfile(c.tools, file + ".km")))
      coReportError(c, coMsg(c, 63) + coQuoted(file));
    while (coReadSlot(c, 5, line)) {
      const std::string l = ft::trimcut(line, 132);
      if (l.empty() || l[0] != '[') continue;
      const std::size_t rb = l.find(']');
      if (rb == std::string::npos || rb < 2) continue;
      const std::string name = coTrim(l.substr(1, rb - 1));
      const int k = coFindSectionDir(c, name);
      if (k == 0) {
        coCloseUnit(c, 5);
        coReportError(c, coMsg(c, 64) + coQuoted(name));
      }
      c.sections[k - 1].mask |= std::uint32_t{1} << i;
    }
    coCloseUnit(c, 5);
  }
}

}  // namespace co
