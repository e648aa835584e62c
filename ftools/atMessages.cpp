/*
 * Turns a message catalogue into tables of text indexed by message number, and picks the lines a
 * program prints as its usage. The file is read once into a vector of cut lines; each section is
 * then found by scanning that vector from the top, so sections may stand in any order. Loading a
 * program's tables throws when the catalogue does not open, whereas the usage falls back on
 * built-in lines and goes on.
 */
#include "ftools/atMessages.h"

#include <algorithm>
#include <cstdint>

#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"

namespace ft {

namespace {

// The catalogue's lines, each cut to the characters a reader looks at. The unit is rewound
// and read to its end (or its first read error).
std::vector<std::string> readcataloguelines(os::Unit& u) {
  std::vector<std::string> lines;
  std::string s;
  u.rewind();
  while (u.read_line(s)) {
    s.resize(os::utf8_firstchars(s, kMsgLineLen).size());
    lines.push_back(s);
  }
  return lines;
}

// Reads section `section` of the catalogue lines into table entries 1..max.
void readsection(const std::vector<std::string>& lines, int max, MsgTable& table,
                 std::string_view section) {
  // Message n sits at index n, so max messages need max + 1 entries; a longer table is not
  // shortened.
  if (max > 0 && table.size() < static_cast<std::size_t>(max) + 1) table.resize(max + 1);
  std::string header(1, '[');
  header += trimr(os::utf8_firstchars(section, kMsgSectionLen));
  header += ']';

  // The whole line must equal the header apart from trailing blanks, so a line with text after "]"
  // does not match.
  std::size_t i = 0;
  while (i < lines.size() && trimr(lines[i]) != header) ++i;
  if (i == lines.size()) return;  // no such section: the table keeps its contents

  for (++i; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty() || l[0] == '!') continue;
    if (l[0] == '[') return;
    const std::size_t hash = l.find('#');
    if (hash == std::string::npos) continue;
    std::int32_t n = 0;
    if (!strtoint(std::string_view(l).substr(0, hash), n)) continue;
    if (n < 1 || n > max) continue;
    // The one character after "#" is a separator and is dropped, whatever it is.
    std::size_t from = hash + 1;
    // Steps over a whole UTF-8 character, so the text cannot start inside one. For "12# text" hash
    // is 2, from goes from 3 to 4, and table[12] becomes "text". A number given twice keeps the
    // later text.
    if (from < l.size()) from += os::utf8_charlen(l, from);
    table[n] = trimr(os::utf8_firstchars(std::string_view(l).substr(from), kMsgTextLen));
  }
}

}  // namespace

void atreadmsgsection(os::Unit& u, int max, MsgTable& table, std::string_view section) {
  readsection(readcataloguelines(u), max, table, section);
}

std::string atcataloguename(const Tools& t) {
  return trimr(t.pathkvor) + "languages/message_" + t.lang + ".k";
}

std::string atinstallhint(const Tools& t) {
  std::string v;
  // A variable that is set but blank is reported as not set.
  const bool set = os::rawgetenv("KVOR7QT", v) && trimlen(v) > 0;
  return "Looked for " + atcataloguename(t) +
         (set ? " (install folder from KVOR7QT=" + v + ")"
              : " (KVOR7QT is not set: set it to the install folder)");
}

namespace {

void loadmessages(const Tools& t, const MsgSections& info, MsgTable& main, MsgTable* calc) {
  os::Unit u;
  if (!u.open_text_input(atcataloguename(t))) {  // a folder does not open either
    os::writeconsole(info.notfound);
    throw StopError(8, info.notfound);
  }
  const std::vector<std::string> lines = readcataloguelines(u);
  u.close();
  // Whatever the table held is discarded, so a message the section lacks shows as the placeholder.
  main.assign(static_cast<std::size_t>(info.mainmax) + 1, std::string(kMsgPlaceholder));
  main[0].clear();
  readsection(lines, info.mainmax, main, info.mainsection);
  if (calc && !info.calcsection.empty()) readsection(lines, info.calcmax, *calc, info.calcsection);
}

}  // namespace

void atloadmessages(const Tools& t, const MsgSections& p, MsgTable& main, MsgTable& calc) {
  loadmessages(t, p, main, &calc);
}
void atloadmessages(const Tools& t, const MsgSections& p, MsgTable& main) {
  loadmessages(t, p, main, nullptr);
}

// The view points into the table's own string, so it must not be used after the table is reloaded
// or destroyed.
std::string_view atmsg(const MsgTable& t, int n) {
  if (n < 1 || static_cast<std::size_t>(n) >= t.size()) return kMsgPlaceholder;
  return t[n];
}

bool athelpasked(std::span<const std::string> args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

std::vector<std::string> atusagelines(const Tools& t, const UsageText& u) {
  const int n = static_cast<int>(u.builtin.size());
  MsgTable table;
  os::Unit cat;
  if (u.first > 0 && cat.open_text_input(atcataloguename(t))) {
    const std::vector<std::string> lines = readcataloguelines(cat);
    cat.close();
    // The table has to reach the last usage message: first 41 with 3 built-in lines reads entries
    // up to 43.
    readsection(lines, u.first + n - 1, table, u.section);
  }
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    const std::size_t m = static_cast<std::size_t>(u.first + i);
    // The table stays empty when the catalogue did not open, and an entry stays empty when its
    // message is absent or blank; each case takes the built-in line.
    out.emplace_back(m < table.size() && !table[m].empty() ? table[m] : std::string(u.builtin[i]));
  }
  return out;
}

bool athelp(std::span<const std::string> args, const UsageText& u) {
  if (!athelpasked(args)) return false;
  for (const std::string& l : atusagelines(initutil(), u)) os::writeconsole(l);
  return true;
}

}  // namespace ft
