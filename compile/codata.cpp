/*
 * Feeds the statements of one section to a handler and keeps the name tables that several stages
 * share. The iteration reads the selected macro-sub files and then the K-file through the same
 * loop, which holds declaration lines back from the handler. The tables are searched from the
 * front, and the add functions append only when the search fails. Entries are not reordered here,
 * so a number handed out keeps its meaning.
 */
#include "compile/codata.h"

#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

namespace {

// Reads on from where the reader stands, so the caller must have found the section first.
void readstatements(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoStmtHandler& handler) {
  while (coNextStmt(rd, d, calc)) {
    if (coDeclareKeys(rd.keys, d, rd.stmt)) continue;
    handler(rd.stmt);
  }
}

// Material names are stored cut to 16 characters and searched on that width, so a longer
// name finds the entry it made before.
int addmaterial(ft::CalcState& calc, CoDiag& d, std::vector<std::string>& table,
                std::string_view name, std::string_view label, std::string_view what) {
  std::string text = coCut(name, kNameWidth);
  // Macros are expanded at the 32-character width, before the cut to 16, so the shorter cut falls
  // on the expanded text and not on a macro reference.
  coExpandTextMacros(calc, d, label, text, kNameWidth);
  const std::string stored = coCut(text, kVarNameWidth);
  const int k = coFindName(table, stored, d.tools.os);
  if (k > 0) return k;
  // Tested only after the lookup, so a table holding all 64 names still gives the numbers of those
  // it has.
  if (static_cast<int>(table.size()) >= kMaxMaterials)
    coReportError(d, "Too many " + std::string(what) + " materials (at most " +
                         std::to_string(kMaxMaterials) + "): \"" + stored + "\"");
  table.push_back(stored);
  return static_cast<int>(table.size());
}

}  // namespace

void coForEachStmt(CoReader& rd, CoDiag& d, ft::CalcState& calc, std::string_view section,
                   const CoStmtHandler& handler) {
  // Set before the lookup, so a section absent from the directory leaves the Declared checking
  // behind and not that of the section read before.
  rd.keys.curkeycheck = CoKeyCheck::Declared;
  const int k = coFindSectionDir(rd.dir, section, d.tools.os);
  if (k == 0) return;
  rd.keys.curkeycheck = rd.dir.sections[k - 1].keycheck;
  const std::uint32_t mask = rd.dir.sections[k - 1].mask;
  // Bit i of the mask selects entry i: a mask of 5 (binary 101) reads entries 0 and 2 and skips
  // entry 1.
  for (std::size_t i = 0; i < rd.macrosub.size() && i < kMaxMacroSub; ++i) {
    if ((mask & (std::uint32_t{1} << i)) == 0) continue;
    coOpenInput(rd, d, rd.macrosub[i].path);
    coFindSection(rd, d, section, rd.macrosub[i].casename);
    readstatements(rd, d, calc, handler);
    coCloseNested(rd, d);
  }
  coFindSection(rd, d, section);
  readstatements(rd, d, calc, handler);
}

int coFindName(std::span<const std::string> table, std::string_view name, ft::OsRule os) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (ft::comparestr(table[i], name, os)) return static_cast<int>(i) + 1;
  return 0;
}

int coFindPHI(const CoNames& n, std::string_view name, ft::OsRule os) {
  return coFindName(n.phi, name, os);
}
int coFindUserVar(const CoNames& n, std::string_view name, ft::OsRule os) {
  return coFindName(n.user, name, os);
}
int coFindUserScalar(const CoNames& n, std::string_view name, ft::OsRule os) {
  return coFindName(n.userscal, name, os);
}

int coFindFSModel(const CoNames& n, std::string_view name, ft::OsRule os) {
  for (std::size_t i = 0; i < n.fsmodel.size(); ++i)
    if (ft::comparestr(n.fsmodel[i].name, name, os)) return static_cast<int>(i) + 1;
  return 0;
}

int coAddFSModel(CoNames& n, CoDiag& d, std::string_view name, int defined) {
  const std::string stored = coCut(name, kVarNameWidth);
  const int k = coFindFSModel(n, stored, d.tools.os);
  // With defined 0 a known name just gives its number; with another value it is also reported with
  // message 161. The stored defined value stays as the first call set it.
  if (k > 0) {
    if (defined != 0) coReportError(d, coMsg(d, 161) + " " + ft::trimr(name));
    return k;
  }
  if (static_cast<int>(n.fsmodel.size()) >= kMaxFSModels)
    coReportError(d, "Too many porous models (at most " + std::to_string(kMaxFSModels) + "): \"" +
                         stored + "\"");
  n.fsmodel.push_back(CoFSModel{stored, defined});
  return static_cast<int>(n.fsmodel.size());
}

int coAddStructMat(CoNames& n, ft::CalcState& calc, CoDiag& d, std::string_view name) {
  return addmaterial(calc, d, n.smat, name, "Struct.Patch.PROPERTY", "structure");
}

int coAddFlowMat(CoNames& n, ft::CalcState& calc, CoDiag& d, std::string_view name) {
  return addmaterial(calc, d, n.fmat, name, "Flow.Patch.PROPERTY", "flow");
}

}  // namespace co
