/*
 * Prints the oldest update archive not yet recorded as applied, or a word for none or an error.
 * pickupdate lists the update folder and reads update.kcfg into one mydata table; markapplied then
 * blanks the archives the record names, and chooseupdate takes the earliest date among the rest,
 * so this order matters. The exit status is 0 even on an error, which leaves the printed value as
 * the only sign.
 */
#include "utility/updatepick/updatepick.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "ftools/fformat.h"
#include "os/atOS.h"

namespace updatepick {

namespace fs = std::filesystem;

static_assert(kUpdateKcfgFrame.size() == 43);

namespace {

constexpr std::string_view kZip = ".zip";
constexpr std::string_view kFullSet = "_all.zip";
constexpr std::size_t kDateLen = 12;  // "dd.mm.yy.zip"

bool iszip(const std::string& name) {
  // Names beginning with a dot are hidden: the folder listing of the update script skips them.
  return name.size() > kZip.size() && name.front() != '.' && name.ends_with(kZip);
}

// A two-digit pair as the (i2) edit reads it.
bool readpair(std::string_view s, int& v) {
  std::int32_t x = 0;
  const ft::FRef out[] = {&x};
  if (ft::fread("(i2)", s, out) != ft::FReadStatus::Ok) return false;
  v = x;
  return true;
}

}  // namespace

// A missing folder counts as an empty one; false means that the listing broke off.
bool listupdates(const std::string& folder, mydata& d) {
  d.updatefiles.clear();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type cannot be found out is skipped without ending the
    // listing.
    std::error_code ek;
    const std::string name = it->path().filename().string();
    if (iszip(name) && it->is_regular_file(ek) && name.find(kFullSet) == std::string::npos)
      names.push_back(name);
  }
  if (ec) return false;
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) d.updatefiles.push_back(ft::trimcut(n, kNameLen));
  return true;
}

bool makeupdatekcfg(const std::string& name) {
  if (ut::isfileexists(name)) return true;
  os::Unit u;
  if (ut::openfile(u, name, true) != 1) return false;
  bool ok = true;
  // The write stands before ok so that later lines, and the close below, still run after a
  // failure.
  for (std::string_view l : kUpdateKcfgHeader) ok = u.write_line(l) && ok;
  ok = u.close() && ok;
  // A partial file left here would count as existing on the next run and never be completed.
  if (!ok) ut::delete_file(name);
  return ok;
}

bool readupdatekcfg(const std::string& name, mydata& d) {
  d.useupdatefiles.clear();
  os::Unit u;
  if (ut::openfile(u, name) != 1) return false;
  for (std::string fstr; u.read_line(fstr, kLineLen);) {
    fstr = ft::trimcut(fstr, kLineLen);
    fstr = fstr.substr(0, fstr.find('#'));
    if (ft::trimlen(fstr) == 0) continue;
    d.useupdatefiles.push_back(ft::trimcut(fstr, kNameLen));
  }
  return true;
}

void markapplied(mydata& d) {
  for (const std::string& used : d.useupdatefiles)
    for (std::string& f : d.updatefiles)
      if (ft::trimr(f) == ft::trimr(used)) f.clear();
}

bool archivedate(std::string_view name, int& day, int& month, int& year) {
  const std::size_t L = ft::trimlen(name);
  if (L < kDateLen) return false;
  // In "update_15.10.22.zip", 19 characters long, the date starts at 19 - 12 = 7.
  const std::string_view date = name.substr(L - kDateLen);
  return readpair(date.substr(0, 2), day) && readpair(date.substr(3, 2), month) &&
         readpair(date.substr(6, 2), year);
}

std::string chooseupdate(const mydata& d) {
  const std::string* choice = nullptr;
  std::tuple<int, int, int> earliest;
  for (const std::string& f : d.updatefiles) {
    if (ft::trimlen(f) == 0) continue;
    int day = 0, month = 0, year = 0;
    // One undated archive still in the table makes the whole result an error, even after a usable
    // choice.
    if (!archivedate(f, day, month, year)) return std::string(kError2);
    // Year first: 31.12.22 gives (22, 12, 31), which sorts before the (23, 1, 1) of 01.01.23.
    const std::tuple<int, int, int> key{year, month, day};
    // Strictly earlier, so of equal dates the first in the sorted list stays.
    if (!choice || key < earliest) {
      choice = &f;
      earliest = key;
    }
  }
  return choice ? ft::trimr(*choice) : std::string(kNone);
}

std::string pickupdate(const ut::Autools& au) {
  mydata d;
  if (!listupdates(au.pathkvor + au.dl + "update", d)) return std::string(kError1);
  if (d.updatefiles.empty()) return std::string(kNone);
  const std::string kcfg = au.pathkvor + au.dl + "etc" + au.dl + std::string(kUpdateKcfg);
  if (!makeupdatekcfg(kcfg) || !readupdatekcfg(kcfg, d)) return std::string(kError1);
  markapplied(d);
  return chooseupdate(d);
}

int UpdatepickMain() {
  ut::Autools au;
  ut::initutil(au);
  ut::outvalue(au.os, "FILEUPDATE", pickupdate(au));
  return 0;
}

}  // namespace updatepick
