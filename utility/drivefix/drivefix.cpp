/*
 * Moves the absolute paths in a set of listed files from one drive to another. DrivefixMain takes
 * the new drive from the current folder, readportfile checks the whole list before anything is
 * written, rewriteconfig treats one file at a time, and rewriteportfile records the new drive
 * last. That order matters: when a configuration file fails, the list still names the old drive,
 * so another run goes over the files again.
 */
#include "utility/drivefix/drivefix.h"

#include <cstdio>

#include "ftools/atString.h"
#include "os/atOS.h"

namespace drivefix {

namespace {

constexpr std::size_t kDriveLen = 3;

void say(ut::OsRule os, std::string_view text) {
  ut::writeconsole(os, text);
}

int fail(ut::OsRule os, std::string_view text) {
  say(os, std::string(" drivefix error: ") + std::string(text));
  return 1;
}

// The part of a list-file line before its first "#" or "!", left-adjusted, without trailing
// blanks.
std::string listedname(std::string_view line) {
  return ft::trim(line.substr(0, line.find_first_of("#!")));
}

}  // namespace

bool isdrive(std::string_view s) {
  return s.size() >= kDriveLen && s[1] == ':' && s[2] == '\\';
}

// Needs d.newdrive set: with "D:\" there, "\etc\a.kcfg" becomes "D:\etc\a.kcfg", while "rel.kcfg"
// comes back unchanged.
std::string actualname(const mydata& d, std::string_view listed) {
  const bool ondrive = listed.size() >= 2 && listed[1] == ':';
  if (ondrive || listed.empty() || listed[0] != '\\') return std::string(listed);
  // the drive's letter and colon: the name brings its own "\"
  return d.newdrive.substr(0, 2) + std::string(listed);
}

void replacedrive(std::string& line, std::string_view olddrive, std::string_view newdrive) {
  // Both are drives of the same length, so a replacement never makes a new occurrence.
  for (std::size_t p = line.find(olddrive); p != std::string::npos;
       p = line.find(olddrive, p + newdrive.size()))
    line.replace(p, olddrive.size(), newdrive);
}

int readportfile(ut::OsRule os, mydata& d) {
  os::Unit u;
  if (ut::openfile(u, d.portfile) != 1) return fail(os, "Not found portable file: " + d.portfile);
  const std::string illegal = "Illegal structure of portable file: " + d.portfile;
  std::string line256;
  if (!u.read_line(line256, kLineLen) || !isdrive(line256)) return fail(os, illegal);
  d.olddrive = line256.substr(0, kDriveLen);
  // Decided before the names are read, so a missing listed file is no error while the drive is
  // unchanged.
  if (d.olddrive == d.newdrive) return -1;
  d.files.clear();
  while (u.read_line(line256, kLineLen)) {
    const std::string name = listedname(ft::trimcut(line256, kLineLen));
    if (name.empty()) continue;
    // Tested under the actual name but stored as listed, because rewriteportfile writes the names
    // back and a "\" name must keep following the current drive.
    if (!ut::isfileexists(actualname(d, name))) return fail(os, "Not found config file: " + name);
    d.files.push_back(name);
  }
  // The loop also ends on a read error; without this test a partly read list would pass as whole
  // and rewriteportfile would drop the remaining names.
  if (std::ferror(u.file())) return fail(os, illegal);
  return d.files.empty() ? -1 : 0;
}

bool rewriteconfig(const std::string& name, std::string_view olddrive, std::string_view newdrive) {
  os::Unit in;
  if (ut::openfile(in, name) != 1) return false;
  ut::ReplacingFile out;
  if (!ut::openreplacing(out, name)) return false;
  bool ok = true;
  for (std::string line; ok && in.read_line(line, kConfigLineLen);) {
    line = ft::trimcut(line, kConfigLineLen);
    replacedrive(line, olddrive, newdrive);
    ok = out.u.write_line(line);
  }
  ok = ok && !std::ferror(in.file());
  // The input is closed before the new file takes its place, since a system that locks open files
  // would refuse the replacement.
  in.close();
  return ut::closereplacing(out, ok);
}

bool rewriteportfile(const mydata& d) {
  ut::ReplacingFile out;
  if (!ut::openreplacing(out, d.portfile)) return false;
  // The next run takes just the first three characters of this line as the drive, so the note does
  // not disturb it.
  bool ok = out.u.write_line(d.newdrive + std::string(kFieldNote));
  for (const std::string& f : d.files) ok = ok && out.u.write_line(f);
  return ut::closereplacing(out, ok);
}

int DrivefixMain(const std::vector<std::string>& args, std::string_view curdir) {
  ut::Autools au;
  ut::initutil(au);
  mydata d;
  d.newdrive = std::string(curdir.substr(0, kDriveLen));
  // A current folder without a drive: the Linux rules, or the Windows rules on a system whose
  // paths have no drives.
  if (au.os == ut::OsRule::Linux || !isdrive(d.newdrive)) {
    say(au.os, kNoDrives);
    return 0;
  }
  if (args.size() != 1) return 1;
  d.portfile = ft::trimcut(args[0], kLineLen);
  const int status = readportfile(au.os, d);
  if (status != 0) return status < 0 ? 0 : status;
  say(au.os,
      " drivefix: Update USB-drive name from \"" + d.olddrive + "\" to\"" + d.newdrive + "\"");
  for (const std::string& f : d.files) {
    say(au.os, " >file: " + f);
    if (!rewriteconfig(actualname(d, f), d.olddrive, d.newdrive))
      return fail(au.os, "Cannot rewrite config file: " + f);
  }
  if (!rewriteportfile(d)) return fail(au.os, "Cannot rewrite portable file: " + d.portfile);
  return 0;
}

}  // namespace drivefix
