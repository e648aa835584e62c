/*
 * Splits one settings line by narrowing a view of it, and writes the two outputs only after the
 * last check has passed.
 */
#include "ftools/atKcfg.h"

#include <algorithm>

#include "os/atEncoding.h"

namespace ft {

bool kcfgsplitline(std::string_view line, std::size_t namelen, OsRule os, std::string& name,
                   std::string& value) {
  for (const char c : {'#', '!'}) {
    const std::size_t pos = line.find(c);
    if (pos == 0) return false;
    if (pos != std::string_view::npos) line = line.substr(0, pos);
  }
  if (trimlen(line) == 0) return false;
  std::size_t at = line.find(":=");
  std::size_t width = 2;
  // A ":=" wins even over an earlier "=": "a=b:=c" gives the name "a=b" and the value "c", because
  // "=" is searched for only when ":=" is absent.
  if (at == std::string_view::npos) {
    at = line.find('=');
    width = 1;
    if (at == std::string_view::npos) return false;
  }
  const std::string n = triml(line.substr(0, at));
  const std::string_view cut = os == OsRule::Win
                                   ? std::string_view(n).substr(0, std::min(n.size(), namelen))
                                   : os::utf8_firstchars(n, namelen);
  if (trimlen(cut) == 0) return false;
  name = trimr(cut);
  value = std::string(line.substr(at + width));
  return true;
}

}  // namespace ft
