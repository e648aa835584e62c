#include "compile/coKid.h"

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "ftools/atString.h"

namespace co {

namespace {

void putline(CoContext& c, std::string_view key, int index, std::string_view value) {
  if (!coIsOpen(c, 1)) return;
  coWriteSlot(c, 1, ft::trimr(key) + "," + coIntToStr(index) + "," + std::string(value));
}

}  // namespace

std::string coIntToStr(std::int32_t v) { return ft::trimr(ft::inttostr(v)); }
std::string coRealToStr(float v) { return ft::trimr(ft::realtostr(v)); }
std::string coLogToStr(bool v) { return ft::trimr(ft::logtostr(v)); }

void coWriteUserSections(CoContext& c) {
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    const CoSection s = c.sections[i];
    if (s.mode != 1 || s.keycheck != 0) continue;
    coPutSection(c, s.name);
    coForEachStmt(c, s.name, coTypedStmtHandler);
  }
}

void coPutSection(CoContext& c, std::string_view name) {
  coWriteSlot(c, 1, coJoin({"[", ft::trimr(name), "]"}));
}

void coPutText(CoContext& c, std::string_view key, int index, std::string_view text) {
  putline(c, key, index, coJoin({"\"", ft::trimr(text), "\""}));
}

void coPutInt(CoContext& c, std::string_view key, int index, std::int32_t value) {
  putline(c, key, index, coIntToStr(value));
}

void coPutReal(CoContext& c, std::string_view key, int index, float value) {
  putline(c, key, index, coRealToStr(value));
}

void coPutLog(CoContext& c, std::string_view key, int index, bool value) {
  putline(c, key, index, coLogToStr(value));
}

}  // namespace co
