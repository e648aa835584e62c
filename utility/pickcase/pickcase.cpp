/*
 * Reads a session file line by line and prints one entry name, led by the folder of the argument.
 * PickcaseMain opens the file and hands each record to pickentry through a shared pickdata, where
 * a usable line overwrites the starred or the starless candidate. The choice between them waits
 * for the end of the file, since a later line can still replace either. A wrong argument count, a
 * file that does not open and the lack of an entry end in stopkerror.
 */
#include "utility/pickcase/pickcase.h"

#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace pickcase {

namespace {

constexpr std::size_t kNameText = 128;  // the argument, an entry kept
constexpr std::size_t kLineText = 256;  // a line of the session file

}  // namespace

void pickentry(pickdata& d, ut::OsRule os) {
  std::string& l = d.line;
  if (!l.empty() && l[0] == '[') return;  // group and level headers
  const std::size_t bang = l.find('!');
  if (bang == 0) return;
  // Text after "!" goes first, so a "#" or a star in it cannot count.
  if (bang != std::string::npos) l.resize(bang);
  if (ft::trimlen(l) == 0) return;
  const std::size_t hash = l.find('#');
  if (hash == std::string::npos) return;
  d.entry = ft::triml(l.substr(0, hash));
  // The last ".k" ends the name and what follows it is dropped: "* case2.k # text" gives "*
  // case2", then "case2" once the star and the blanks are off. ".K" is tried only when no ".k" is
  // found.
  std::size_t ext = d.entry.rfind(".k");
  if (ext == std::string::npos) ext = d.entry.rfind(".K");
  if (ext == std::string::npos) return;
  d.entry.resize(ext);
  const bool star = !d.entry.empty() && d.entry[0] == '*';
  std::string& kept = star ? d.active : d.fallback;
  kept = ft::trimr(ut::firstchars(ft::triml(star ? d.entry.substr(1) : d.entry), kNameText, os));
}

int PickcaseMain(const std::vector<std::string>& args) {
  ut::Autools au;
  ut::initutil(au);
  return ft::runguarded("pickcase", [&] {
    if (args.size() != 1) ut::stopkerror(au.os);
    pickdata d;
    d.listfile = ft::trimr(ut::firstchars(args[0], kNameText, au.os));
    const std::string path = ft::findinputfile(d.listfile, au.os);
    os::Unit u;
    if (path.empty() || ut::openinputfile(u, path) == 0) ut::stopkerror(au.os);
    const std::size_t cut = d.listfile.rfind(au.dl);
    // The folder comes from the argument, not from the path that findinputfile returned, so the
    // answer keeps the caller's form.
    d.folder = cut == std::string::npos ? std::string() : d.listfile.substr(0, cut + 1);
    while (ut::readrecord(u, d.line, kLineText, au.os)) pickentry(d, au.os);
    u.close();
    const std::string& entry = d.active.empty() ? d.fallback : d.active;
    if (entry.empty()) ut::stopkerror(au.os);
    ut::outvalue(au.os, "k_file", d.folder + entry);
  });
}

}  // namespace pickcase
