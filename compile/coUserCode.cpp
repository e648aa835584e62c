/*
 * Fills the lists of CoUserCode. coAddUserRoutine combines the single appends for a statement that
 * names a routine, according to the form coRoutineForm finds in its qualifier.
 */
#include "compile/coUserCode.h"

#include <utility>

#include "ftools/atString.h"

namespace co {

bool coIsNewDeclLine(const CoUserCode& u, std::string_view line, ft::OsRule os) {
  for (const auto& d : u.decllines)
    if (ft::comparestr(d, line, os)) return false;
  return true;
}

void coAddCallLine(CoDiag& d, CoUserCode& u, std::string line, int limit, std::string_view suffix) {
  // Tested before the append, so the list can hold exactly limit lines.
  if (static_cast<int>(u.calllines.size()) >= limit)
    coReportError(d, coMsg(d, 55) + std::string(suffix));
  u.calllines.push_back(std::move(line));
}

void coAddVFSection(CoDiag& d, const CoSectionDir& dir, CoUserCode& u, std::string_view routine,
                    std::string_view suffix) {
  // Directory numbers start at 1; 0 means not found.
  const int k = coFindVFSection(dir, routine, d.tools.os);
  if (k == 0) coReportError(d, coMsg(d, 54) + coQuoted(routine));
  if (static_cast<int>(u.vfsections.size()) >= kMaxCallLines)
    coReportError(d, coMsg(d, 55) + std::string(suffix));
  u.vfsections.push_back(k);
}

void coAddExternal(CoUserCode& u, std::string_view routine, ft::OsRule os) {
  const std::string decl = " EXTERNAL " + ft::trimr(routine);
  // Several statements may name one routine, but it is declared once.
  if (coIsNewDeclLine(u, decl, os)) u.decllines.push_back(decl);
}

CoRoutineForm coRoutineForm(std::string_view func, ft::OsRule os) {
  // Only the leading characters count, so Virtual is accepted as well as Virt.
  if (ft::comparestr(func, "VIRT", 4, os)) return CoRoutineForm::Virt;
  if (ft::comparestr(func, "EXTER", 5, os)) return CoRoutineForm::Exter;
  return CoRoutineForm::None;
}

void coAddUserRoutine(CoDiag& d, const CoSectionDir& dir, CoUserCode& u, CoRoutineForm form,
                      std::string_view routine, std::string callline, int limit) {
  // Looked up before the call line is added, so a missing body is reported first.
  if (form == CoRoutineForm::Virt) coAddVFSection(d, dir, u, routine);
  coAddCallLine(d, u, std::move(callline), limit);
  if (form == CoRoutineForm::Exter) coAddExternal(u, routine, d.tools.os);
}

}  // namespace co
