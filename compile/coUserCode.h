// The lists the user-code generator reads: generated call lines, the VF sections of the Virt
// values and the generated declaration lines; and the appends every stage that names a user
// routine makes to them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coIO.h"
#include "compile/coSections.h"
#include "ftools/atString.h"

namespace co {

inline constexpr int kMaxCallLines = 64000;         // generated call lines and VF entries
inline constexpr std::size_t kRoutineNameLen = 64;  // routine names in the generated lines

struct CoUserCode {
  std::vector<std::string> calllines;  // generated call lines, whole
  std::vector<int> vfsections;         // section-directory numbers of the VF sections
  std::vector<std::string> decllines;  // generated declaration lines, no duplicates
};

// True when no generated declaration line equals the line (letter case and trailing blanks
// ignored).
bool coIsNewDeclLine(const CoUserCode& u, std::string_view line, ft::OsRule os);

// Appends a generated call line; a list that already holds limit lines is message 55 followed
// by the suffix.
void coAddCallLine(CoDiag& d, CoUserCode& u, std::string line, int limit = kMaxCallLines,
                   std::string_view suffix = {});
// Appends the section "VF <routine>" that holds the body of a Virt routine to the VF list:
// message 54 and the routine when the K-file has no such free-text section, message 55 and the
// suffix when the list is full.
void coAddVFSection(CoDiag& d, const CoSectionDir& dir, CoUserCode& u, std::string_view routine,
                    std::string_view suffix = {});
// Appends " EXTERNAL <routine>" to the declaration lines when it is new.
void coAddExternal(CoUserCode& u, std::string_view routine, ft::OsRule os);

// How a statement names a user routine: by its qualifier, Virt... (a body in the K-file's
// section "VF <routine>") or Exter... (a routine compiled outside); None for any other.
enum class CoRoutineForm { None, Virt, Exter };
CoRoutineForm coRoutineForm(std::string_view func, ft::OsRule os);
// The lists' entries of a Virt or Exter routine and the call line that binds it: a Virt
// routine's section, or an Exter routine's declaration; the call line within the limit.
void coAddUserRoutine(CoDiag& d, const CoSectionDir& dir, CoUserCode& u, CoRoutineForm form,
                      std::string_view routine, std::string callline, int limit);

}  // namespace co
