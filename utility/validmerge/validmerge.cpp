/*
 * Copies a K-file up to its Special Data header, writes the new reference block there and copies
 * the rest without the earlier values. ValidmergeMain drives three passes: readpart copies
 * unfiltered, validinfo.txt goes between the two markers, and testoper decides about each
 * remaining line. The input unit keeps its position from the first pass to the last, so their
 * order is fixed. Write failures gather in one flag, and closereplacing gets it to decide whether
 * the output takes its place.
 */
#include "utility/validmerge/validmerge.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "casefile/validinfo.h"
#include "ftools/atString.h"

namespace validmerge {

namespace {

void say(ut::OsRule os, std::string_view text) {
  ut::writeconsole(os, std::string(" *Error validmerge: ") + std::string(text));
}

int fail(ut::OsRule os, std::string_view text) {
  say(os, text);
  return 1;
}

std::string lowered(std::string_view s, ut::OsRule os) {
  std::string l(s);
  ut::tolower(l, os);
  return l;
}

// The next input line as it is copied: cut at 256 characters, without trailing blanks.
bool nextline(os::Unit& in, std::string& line) {
  if (!in.read_line(line, kLineLen)) return false;
  line = ft::trimcut(line, kLineLen);
  return true;
}

// The two names are one file (also through another spelling or a link).
bool samefile(const std::string& a, const std::string& b) {
  // An output that does not exist yet gives false or an error code; both count as a different
  // file.
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string addedmarker(int day, int month, int year) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", day, month, year);
  return std::string(kAddedMarker) + date;
}

std::string addedmarker() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0 and tm_year from 1900: 0 and 125 become month 1 and year 2025.
  return addedmarker(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}

bool testoper(std::string_view line, ut::OsRule os) {
  // The text is searched in the whole line, so a comment quoting such a statement is dropped too,
  // while a blank before the parenthesis prevents a match. The markers are compared with their
  // letter case.
  static const std::string statement = lowered(cf::kValidStatement, ut::OsRule::Linux);
  return lowered(line, os).find(statement) != std::string::npos ||
         line.find(kAddedMarker) != std::string_view::npos ||
         line.find(kFinishMarker) != std::string_view::npos;
}

bool readpart(os::Unit& in, os::Unit& out, ut::OsRule os, bool& ok) {
  for (std::string line; nextline(in, line);) {
    // Written before it is tested, so the header itself is in the copy and the block follows it.
    ok = out.write_line(line) && ok;
    if (lowered(line.substr(0, kSpecialHeader.size()), os) == kSpecialHeader) return true;
  }
  return false;
}

int ValidmergeMain(const std::vector<std::string>& args) {
  ut::Autools au;
  ut::initutil(au);
  if (args.size() != 2) return fail(au.os, "Command line = myKCOPY K-in K-out");
  mydata d{ft::trimcut(args[0], kLineLen), ft::trimcut(args[1], kLineLen)};
  constexpr std::string_view files = "Input/Output files";
  // The output replaces a file only when it is whole, and never the input itself.
  if (samefile(d.kin, d.kout)) return fail(au.os, files);
  os::Unit in, info;
  if (ut::openfile(in, d.kin) != 1 || ut::openfile(info, std::string(cf::kValidInfoFile)) != 1)
    return fail(au.os, files);
  ut::ReplacingFile out;
  if (!ut::openreplacing(out, d.kout)) return fail(au.os, files);
  bool ok = true;
  if (!readpart(in, out.u, au.os, ok)) {
    ut::closereplacing(out, false);
    // readpart returns false at a read error as well as at the end of the input; only the stream's
    // error flag tells them apart.
    if (std::ferror(in.file())) return fail(au.os, files);
    return fail(au.os, "Not found section [Special Data] in " + d.kin);
  }
  ok = out.u.write_line(addedmarker()) && ok;
  for (std::string line; nextline(info, line);) ok = out.u.write_line(line) && ok;
  ok = out.u.write_line(kFinishMarker) && ok;
  for (std::string line; nextline(in, line);)
    if (!testoper(line, au.os)) ok = out.u.write_line(line) && ok;
  // The copy loops also end at a read error, so without this test a shortened copy would replace
  // the output.
  ok = ok && !std::ferror(in.file()) && !std::ferror(info.file());
  if (!ut::closereplacing(out, ok)) return fail(au.os, files);
  return 0;
}

}  // namespace validmerge
