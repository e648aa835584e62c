#include "utility/argecho/argecho.h"

#include "ftools/atString.h"
#include "os/atEncoding.h"
#include "os/atOS.h"
#include "utility/autools.h"

namespace argecho {

namespace {

constexpr std::size_t kLine = 128;  // the joined line and each argument, in characters

// The first kLine characters of s: bytes under the Windows rules, whole UTF-8 characters
// under the Linux rules.
std::string first(std::string_view s, ft::OsRule os) {
  return std::string(os == ft::OsRule::Win ? s.substr(0, kLine) : os::utf8_firstchars(s, kLine));
}

// The file of unit 77: the one FORT77 names, else fort.77 in the current folder.
std::string unit77() {
  std::string name;
  if (os::rawgetenv("FORT77", name) && !name.empty()) return name;
  return "fort.77";
}

}  // namespace

int ArgechoMain(const std::vector<std::string>& args) {
  ut::Autools au;
  ut::initutil(au);
  if (args.empty()) {
    os::writeconsole(" ");  // one blank item
    return 0;
  }
  std::string line = first(args[0], au.os);
  for (std::size_t i = 1; i < args.size(); ++i)
    line = first(ft::trimr(line).append(1, ' ').append(ft::trimr(first(args[i], au.os))), au.os);
  line = ft::trimr(line);

  const std::string file = unit77();
  os::Unit u77;
  if (!u77.open_text(file, os::OpenStatus::Replace) ||
      !u77.write_line(std::string(" >>>>").append(line).append("<<<<")) || !u77.close()) {
    ut::writeconsole(au.os,
                     ut::tooltext(au.os, " *Ошибка: не удается записать файл: ").append(file));
    return 0;
  }
  ut::writeconsole(au.os, std::string(" ").append(line));
  return 0;
}

}  // namespace argecho
