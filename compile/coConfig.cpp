/*
 * Loads the message texts and builds the table of named configuration values. coReadConfig feeds
 * the file line by line to coSetConfigValue, which expands references against the entries stored
 * so far, so the order of the lines matters. Storing and lookup bring names to the same form
 * through lowername.
 */
#include "compile/coConfig.h"

#include <algorithm>

#include "ftools/atKcfg.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace co {

namespace {

// The throw keeps the noreturn promise when the handler is empty or comes back, so callers need no
// path after an error.
[[noreturn]] void fail(const CoErrorFn& error, const std::string& text) {
  if (error) error(text);
  throw ft::StopError(8, text);
}

// Names that agree in their first 32 characters, letter case aside, are one entry.
std::string lowername(std::string_view name, ft::OsRule os) {
  std::string s = ft::trimr(os::utf8_firstchars(name, kCoConfigNameLen));
  ft::tolower(s, os);
  return s;
}

}  // namespace

CoMessages coLoadMessages(const ft::Tools& t, const ft::MsgTable& calcdefaults) {
  CoMessages m;
  m.calc = calcdefaults;
  // Entries are numbered from 1, so 19 places are needed for entry 18 to be reached by its own
  // number.
  if (m.calc.size() < kCoCalcMessageCount + 1) m.calc.resize(kCoCalcMessageCount + 1);
  const ft::MsgSections sections{"Compiler", kCoMessageCount, "atCalc", kCoCalcMessageCount,
                                 "Error: Not found (or corrupt) MESSAGE.K"};
  try {
    ft::atloadmessages(t, sections, m.compiler, m.calc);
  } catch (const ft::StopError&) {
    os::writeconsole(ft::atinstallhint(t));
    throw;
  }
  return m;
}

int coFindConfigKey(const CoConfig& cfg, std::string_view name) {
  const std::string key = lowername(name, cfg.os);
  for (std::size_t i = 0; i < cfg.entries.size(); ++i)
    if (cfg.entries[i].name == key) return static_cast<int>(i) + 1;
  return 0;
}

std::string coGetConfigValue(const CoConfig& cfg, std::string_view name) {
  const int k = coFindConfigKey(cfg, name);
  return k > 0 ? cfg.entries[k - 1].value : std::string();
}

void coSetConfigValue(CoConfig& cfg, std::string_view name, std::string_view value,
                      const CoErrorFn& error) {
  // Each byte of v carries the nesting depth of the reference that produced it (0: written in
  // the file). A replacement gets the deepest level of the reference it replaces plus one, so
  // a value that keeps producing its own reference is stopped at a bounded depth. With depths
  // bounded and v at most 128 characters the loop always ends.
  std::string v(os::utf8_firstchars(value, kCoConfigValueLen));
  std::vector<int> depth(v.size(), 0);
  for (;;) {
    const std::size_t p = v.find("$(");
    if (p == std::string::npos) break;
    const std::size_t q = v.find(')', p + 2);
    if (q == std::string::npos) break;
    // The range takes in the whole reference, from the dollar sign to the closing bracket. If A is
    // no entry and its environment text is $(A), successive rounds give d = 1, 2 and so on up to
    // 16, and the next, 17, is the error.
    const int d = *std::max_element(depth.begin() + p, depth.begin() + q + 1) + 1;
    if (d > kCoConfigMaxDepth)
      fail(error,
           "kvor.kcfg: $(...) references nested more than 16 deep (a value refers to itself): " +
               ft::trimr(name));
    const std::string ref = ft::trimr(
        os::utf8_firstchars(std::string_view(v).substr(p + 2, q - p - 2), kCoConfigNameLen));
    std::string repl;
    // The name being set still has its old value here, so a later line giving X the value $(X)/bin
    // extends the earlier X.
    if (const int k = coFindConfigKey(cfg, ref); k > 0) {
      repl = cfg.entries[k - 1].value;
    } else if (!ref.empty()) {
      os::rawgetenv(ref.c_str(), repl);
      repl = ft::trimr(repl);
    }
    std::string nv = v.substr(0, p) + repl + v.substr(q + 1);
    std::vector<int> nd(depth.begin(), depth.begin() + p);
    nd.insert(nd.end(), repl.size(), d);
    nd.insert(nd.end(), depth.begin() + q + 1, depth.end());
    // The cut counts characters but the vectors run by bytes, so nd takes its length from the cut
    // text; the two must stay equally long for the depth lookup of the next round.
    nv.resize(os::utf8_firstchars(nv, kCoConfigValueLen).size());
    nd.resize(nv.size());
    v = std::move(nv);
    depth = std::move(nd);
  }

  int k = coFindConfigKey(cfg, name);
  if (k == 0) {
    // The limit is tested for new names only; with 128 entries stored, an existing one can still
    // be given another value.
    if (cfg.entries.size() >= static_cast<std::size_t>(kCoConfigMax))
      fail(error, "kvor.kcfg: more than 128 names, cannot store " + ft::trimr(name));
    cfg.entries.push_back({lowername(name, cfg.os), {}});
    k = static_cast<int>(cfg.entries.size());
  }
  cfg.entries[k - 1].value = ft::trim(v);
}

void coReadConfig(CoConfig& cfg, const ft::Tools& t, const CoErrorFn& error) {
  cfg.entries.clear();
  // The rule must be set before the first line is stored, since lowername applies it to each name.
  cfg.os = t.os;
  const std::string file = ft::trimr(t.pathkvor) + "etc/kvor.kcfg";
  os::Unit u;
  if (!u.open_text(file, os::OpenStatus::Old)) fail(error, "Not found kvor.kcfg");
  std::string line;
  while (u.read_line(line)) {
    // A file with CR LF line ends would otherwise leave the CR at the end of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string name, value;
    if (!ft::kcfgsplitline(os::utf8_firstchars(line, kCoConfigLineLen), kCoConfigNameLen,
                           ft::OsRule::Linux, name, value))
      continue;
    coSetConfigValue(cfg, name, os::utf8_firstchars(value, kCoConfigValueLen), error);
  }
  u.close();
}

}  // namespace co
