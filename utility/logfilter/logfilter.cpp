#include "utility/logfilter/logfilter.h"

#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace logfilter {

namespace {

constexpr std::size_t kArgText = 256;   // an argument as read
constexpr std::size_t kNameText = 128;  // the log name
constexpr std::size_t kLineText = 256;  // a line of the log
constexpr std::size_t kRestText = 130;  // the rest of a location line after its colon

}  // namespace

void gfortran(std::string& line, int& result, ut::OsRule os) {
  if (const std::size_t p = line.find("In file"); p != std::string::npos) {
    line = ft::trimr(p + 8 < line.size() ? line.substr(p + 8) : std::string()) + ":";
    result = 4;
    return;
  }
  for (const char* pattern : {".f08:", ".F08:", ".f90:", ".F90:", ".FOR:", ".for:", ".f:", ".F:"}) {
    const std::size_t p = line.find(pattern);
    if (p == std::string::npos) continue;
    const std::size_t colon = p + std::string_view(pattern).size();
    std::string rest(ut::firstchars(std::string_view(line).substr(colon), kRestText, os));
    // A location already in file:line:column: form (today's compilers write it so) has no
    // "." to turn, and is still a location.
    const std::size_t digits = rest.find_first_not_of("0123456789");
    const bool numbered =
        digits > 0 && digits != std::string::npos && (rest[digits] == ':' || rest[digits] == '.');
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) {
      if (numbered) result = 4;
      return;
    }
    rest[dot] = ':';
    line = line.substr(0, colon) + ft::trimr(rest);
    result = 4;
    return;
  }
}

int LogfilterMain(const std::vector<std::string>& args) {
  ut::Autools au;
  ut::initutil(au);
  return ft::runguarded("logfilter", [&] {
    logdata d;
    for (const std::string& arg : args) {
      const std::string a = ft::trimr(ut::firstchars(arg, kArgText, au.os));
      if (a == "-nd")
        d.isdelete = false;
      else
        d.logname = ft::trimr(ut::firstchars(a, kNameText, au.os));
    }
    const std::string path = ft::findinputfile(d.logname, au.os);
    os::Unit u;
    if (path.empty() || ut::openinputfile(u, path) == 0) return;
    while (ut::readrecord(u, d.line, kLineText, au.os)) {
      gfortran(d.line, d.result, au.os);
      ut::writeconsole(au.os, d.line);
    }
    u.close();
    if (d.isdelete) ut::delete_file(path);
    ft::stopcode(d.result);
  });
}

}  // namespace logfilter
