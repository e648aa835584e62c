// The lists the user-code generator reads: generated call lines, the VF sections of the Virt
// values and the generated declaration lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ftools/atString.h"

namespace co {

inline constexpr int kMaxCallLines = 64000;  // generated call lines and VF entries

struct CoUserCode {
  std::vector<std::string> calllines;  // generated call lines (80)
  std::vector<int> vfsections;         // section-directory numbers of the VF sections
  std::vector<std::string> decllines;  // generated declaration lines (80), no duplicates
};

// True when no generated declaration line equals the line (letter case and trailing blanks
// ignored).
bool coIsNewDeclLine(const CoUserCode& u, std::string_view line, ft::OsRule os);

}  // namespace co
