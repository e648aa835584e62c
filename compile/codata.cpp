#include "compile/codata.h"

#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coReader.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

constexpr std::size_t kNameLen = 16;

int findname(const std::vector<std::string>& table, std::string_view name, ft::OsRule os) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (ft::comparestr(table[i], name, os)) return static_cast<int>(i) + 1;
  return 0;
}

void readstatements(CoContext& c, const CoStmtHandler& handler) {
  while (coNextStmt(c)) {
    if (coDeclareKeys(c)) continue;
    handler(c);
  }
}

// Material names are stored cut to 16 characters and searched on that width, so a longer
// name finds the entry it made before.
int addmaterial(CoContext& c, std::vector<std::string>& table, std::string_view name,
                std::string_view label, std::string_view what) {
  std::string text = coCut(name, 32);
  coExpandTextMacros(c, label, text, 32);
  const std::string stored = coCut(text, kNameLen);
  const int k = findname(table, stored, c.tools.os);
  if (k > 0) return k;
  if (static_cast<int>(table.size()) >= kMaxMaterials)
    coReportError(c, "Too many " + std::string(what) + " materials (at most " +
                         std::to_string(kMaxMaterials) + "): \"" + stored + "\"");
  table.push_back(stored);
  return static_cast<int>(table.size());
}

}  // namespace

int coFindSectionDir(CoContext& c, std::string_view name) {
  c.curkeycheck = 0;
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    if (ft::comparestr(c.sections[i].name, name, c.tools.os)) {
      c.curkeycheck = c.sections[i].keycheck;
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

void coForEachStmt(CoContext& c, std::string_view section, const CoStmtHandler& handler) {
  const int k = coFindSectionDir(c, section);
  if (k == 0) return;
  const std::uint32_t mask = c.sections[k - 1].mask;
  for (std::size_t i = 0; i < c.macrosub.size() && i < kMaxMacroSub; ++i) {
    if ((mask & (std::uint32_t{1} << i)) == 0) continue;
    const std::string path =
        c.tools.pathkvor + "etc" + c.tools.dl() + c.macrosub[i].file + ".km";
    coOpenInput(c, path);
    coFindSection(c, section, c.macrosub[i].casename);
    readstatements(c, handler);
    coCloseNested(c);
  }
  coFindSection(c, section);
  readstatements(c, handler);
}

int coFindPHI(const CoContext& c, std::string_view name) {
  return findname(c.names.phi, name, c.tools.os);
}
int coFindUserVar(const CoContext& c, std::string_view name) {
  return findname(c.names.user, name, c.tools.os);
}
int coFindUserScalar(const CoContext& c, std::string_view name) {
  return findname(c.names.userscal, name, c.tools.os);
}

int coFindFSModel(const CoContext& c, std::string_view name) {
  for (std::size_t i = 0; i < c.names.fsmodel.size(); ++i)
    if (ft::comparestr(c.names.fsmodel[i].name, name, c.tools.os)) return static_cast<int>(i) + 1;
  return 0;
}

int coAddFSModel(CoContext& c, std::string_view name, int defined) {
  const std::string stored = coCut(name, kNameLen);
  const int k = coFindFSModel(c, stored);
  if (k > 0) {
    if (defined != 0) coReportError(c, coMsg(c, 161) + " " + ft::trimr(name));
    return k;
  }
  if (static_cast<int>(c.names.fsmodel.size()) >= kMaxFSModels)
    coReportError(c, "Too many porous models (at most " + std::to_string(kMaxFSModels) +
                         "): \"" + stored + "\"");
  c.names.fsmodel.push_back(CoFSModel{stored, defined});
  return static_cast<int>(c.names.fsmodel.size());
}

int coAddStructMat(CoContext& c, std::string_view name) {
  return addmaterial(c, c.names.smat, name, "Struct.Patch.PROPERTY", "structure");
}

int coAddFlowMat(CoContext& c, std::string_view name) {
  return addmaterial(c, c.names.fmat, name, "Flow.Patch.PROPERTY", "flow");
}

}  // namespace co
