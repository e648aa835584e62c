/*
 * Builds a table of lower-case names and expanded values from a settings file, then looks up in it
 * the names asked for. The file is read once from top to bottom, and addmacros expands a value
 * before storing it, so a reference sees the definitions above it and not those below. Output
 * starts after the last line is read, so the latest definition of a name is the one printed.
 */
#include "utility/cfgquery/cfgquery.h"

#include "ftools/atKcfg.h"
#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace cfgquery {

namespace {

constexpr std::size_t kArgText = 80;     // an argument as read
constexpr std::size_t kNameText = 32;    // a name of the file or of the command line
constexpr std::size_t kValueText = 128;  // a value
constexpr std::size_t kLineText = 256;   // a line of the file

// Stored names and probes both pass through here, so indmacro can compare with plain ==; names
// that agree in their first 32 characters count as one.
std::string lowername(std::string_view name, ut::OsRule os) {
  std::string s = ft::trimr(ut::firstchars(name, kNameText, os));
  ut::tolower(s, os);
  return s;
}

}  // namespace

int indmacro(const mydata& d, std::string_view name, ut::OsRule os) {
  const std::string probe = lowername(name, os);
  for (int i = 0; i < d.nomacros(); ++i)
    if (d.macros[i].name == probe) return i + 1;
  return 0;
}

void addmacros(mydata& d, std::string_view name, std::string_view value, ut::OsRule os) {
  std::string buf(ut::firstchars(value, kValueText, os));
  for (int n = 0; n < kMaxSubstitutions; ++n) {
    const std::size_t p = buf.find("$(");
    if (p == std::string::npos) break;
    const std::size_t q = buf.find(')', p + 2);
    if (q == std::string::npos) break;
    const std::string ref(
        ut::firstchars(std::string_view(buf).substr(p + 2, q - p - 2), kNameText, os));
    std::string repl;
    if (const int k = indmacro(d, ref, os); k > 0) {
      repl = d.macros[k - 1].value;
    } else if (ft::trimlen(ref) > 0 && os::rawgetenv(ft::trimr(ref).c_str(), repl)) {
      repl = ft::trimr(repl);
    }
    // With inner holding "$(", the value "$(inner)outer)" becomes "$(outer)" here, and the next
    // pass finds that new reference.
    buf = buf.substr(0, p) + repl + buf.substr(q + 1);
    // Cutting on each pass keeps a value that names itself from growing past 128 characters.
    buf.resize(ut::firstchars(buf, kValueText, os).size());
  }
  // Looked up after the expansion, so a redefinition can use its own earlier value: with k at
  // "one", "$(k)x" stores "onex".
  int k = indmacro(d, name, os);
  if (k == 0) {
    d.macros.push_back({lowername(name, os), {}});
    k = d.nomacros();
  }
  d.macros[k - 1].value = ft::trim(buf);
}

int CfgqueryMain(const std::vector<std::string>& args) {
  ut::Autools au;
  ut::initutil(au);
  return ft::runguarded("cfgquery", [&] {
    if (args.empty()) ut::stopkerror(au.os);
    mydata d;
    std::string file = ft::trimr(au.pathkvor) + au.dl + "etc" + au.dl + "kvor.kcfg";
    for (const std::string& arg : args) {
      const std::string a(ut::firstchars(arg, kArgText, au.os));
      if (!a.empty() && (a[0] == '-' || a[0] == '/')) {
        if (a.compare(1, 2, "f:") == 0) file = ft::trimr(a.substr(3));
        continue;
      }
      d.setnames.push_back(ft::trimr(ut::firstchars(a, kNameText, au.os)));
    }
    const std::string path = ft::findinputfile(file, au.os);
    os::Unit u;
    if (path.empty() || ut::openinputfile(u, path) == 0) ut::stopkerror(au.os);
    std::string name, value;
    while (ut::readrecord(u, d.line, kLineText, au.os))
      if (ft::kcfgsplitline(d.line, kNameText, au.os, name, value))
        addmacros(d, name, value, au.os);
    u.close();
    // A file without settings is a failure, while an unknown name in a good file prints _blank.
    if (d.nomacros() == 0) ut::stopkerror(au.os);
    for (const std::string& n : d.setnames) {
      const int k = indmacro(d, n, au.os);
      ut::outvalue(au.os, n, k > 0 ? d.macros[k - 1].value : std::string("_blank"));
    }
  });
}

}  // namespace cfgquery
