#include "compile/coUserCode.h"

#include "ftools/atString.h"

namespace co {

bool coIsNewDeclLine(const CoUserCode& u, std::string_view line, ft::OsRule os) {
  for (const auto& d : u.decllines)
    if (ft::comparestr(d, line, os)) return false;
  return true;
}

}  // namespace co
