#include "utility/autools.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"

namespace ut {

namespace {

constexpr std::size_t kCompareText = 128;  // comparestr's copies
constexpr std::size_t kConsoleText = 256;  // char2oem's text
constexpr std::size_t kValueText = 256;    // a value of outvalue, quoted or not

// The first n bytes of s, under the Linux rules without a split UTF-8 character.
std::string_view firstbytes(std::string_view s, std::size_t n, OsRule os) {
  return s.substr(0, os == OsRule::Win ? std::min(s.size(), n) : os::utf8_cutbytes(s, n));
}

bool isconsole(std::string_view name) {
  return name == "con";
}

}  // namespace

// ---- Texts ---------------------------------------------------------------------------------

bool comparestr(std::string_view a, std::string_view b, int n, OsRule os) {
  if (os == OsRule::Linux && n > 0) {
    // n characters of a's blank-padded copy as bytes: a character and its other case have
    // the same number of bytes, and equal bytes are equal characters.
    std::string copy(firstbytes(a, kCompareText, os));
    copy.resize(kCompareText, ' ');
    n = static_cast<int>(os::utf8_firstchars(copy, static_cast<std::size_t>(n)).size());
  }
  return ft::comparestr(a, b, n, os);
}

std::string_view firstchars(std::string_view s, std::size_t n, OsRule os) {
  return os == OsRule::Win ? s.substr(0, std::min(s.size(), n)) : os::utf8_firstchars(s, n);
}

std::string char2oem(std::string_view s) {
  std::string r(kConsoleText, ' ');
  const std::size_t n = std::min(ft::trimlen(s), kConsoleText);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 192 && c <= 239)
      c = static_cast<unsigned char>(c - 64);
    else if (c >= 240)
      c = static_cast<unsigned char>(c - 16);
    r[i] = static_cast<char>(c);
  }
  return r;
}

std::string tooltext(OsRule os, std::string_view text) {
  return os == OsRule::Win ? os::utf8_to_cp1251(text) : std::string(text);
}

std::string lowerlast(std::string_view name, OsRule os) {
  std::string r = ft::trimr(name);
  std::string last = r.substr(ft::lastcomponent(r));
  ft::tolower(last, os);
  return r.replace(ft::lastcomponent(r), std::string::npos, last);
}

// ---- Geometry ------------------------------------------------------------------------------

float arearect(const float* quad) {
  return ft::arearect(quad, quad + 3, quad + 6, quad + 9);
}

// ---- Console, result lines, rules and install folder ---------------------------------------

void writeconsole(OsRule os, std::string_view text) {
  if (os == OsRule::Win)
    os::writeconsole(ft::trimr(char2oem(text)));
  else
    os::writeconsole(ft::trimr(text));
}

void outvalue(OsRule os, std::string_view name, std::string_view value) {
  std::string v = ft::trimr(firstbytes(value, kValueText, os));
  if (v.find(' ') != std::string::npos) {
    v.insert(v.begin(), '"');
    v.push_back('"');
    v = ft::trimr(firstbytes(v, kValueText, os));
  }
  std::string line(" ");
  if (os == OsRule::Win)
    line.append(ft::trimr(name)).append("=");
  else
    std::replace(v.begin(), v.end(), '\\', '/');
  os::writeconsole(line.append(v));
}

void stopkerror(OsRule os) {
  outvalue(os, "kerror", os == OsRule::Win ? "8" : "_kerror");
  throw ft::StopError(8, "kerror");
}

int getos() {
  // The rules of the core library's start-up, so that the tools and the library agree.
  return ft::osrules() == OsRule::Linux ? 2 : 1;
}

void initutil(Autools& au) {
  au.os = getos() == 2 ? OsRule::Linux : OsRule::Win;
  au.dl = ft::pathdelim(au.os);
  std::string p;
  if (os::rawgetenv("KVOR7QT", p) && ft::trimlen(p) > 0) {
    au.pathkvor = ft::trimr(p);
  } else if (au.os == OsRule::Linux) {
    std::string home;
    if (!os::rawgetenv("HOME", home)) home.clear();
    au.pathkvor = ft::trimr(home) + "/kvor7qt";
  } else {
    au.pathkvor = "c:\\kvor7qt";
  }
}

// ---- Files ---------------------------------------------------------------------------------

int openfile(os::Unit& u, std::string_view name, bool isnew) {
  const std::string t = ft::trimr(name);
  if (isnew) {
    if (isconsole(t)) {
      u.attach_stdout();
      return 1;
    }
    ft::delete_file(t);
    return detail::result(u.open_text(t, os::OpenStatus::New));
  }
  // Only a regular file is input: a FIFO would wait for a writer, a device might never end.
  u.close();
  if (ft::checkinputfile(t) != ft::InputFileKind::Regular) return 0;
  return detail::result(u.open_text(t, os::OpenStatus::Old));
}

int openinputfile(os::Unit& u, std::string_view name) {
  const std::string t = ft::trimr(name);
  u.close();
  if (ft::checkinputfile(t) != ft::InputFileKind::Regular) return 0;
  return detail::result(u.open_text_input(t));
}

bool readrecord(os::Unit& u, std::string& line, std::size_t n, OsRule os) {
  // A CP1251 byte is one character and a UTF-8 character at most 4 bytes.
  if (!u.read_line(line, 4 * n)) return false;
  if (os == OsRule::Win) line = os::utf8_to_cp1251(line);
  line.resize(firstchars(line, n, os).size());
  return true;
}

int open_binary_file(os::Unit& u, std::string_view name, bool isnew) {
  const std::string t = ft::trimr(name);
  u.close();
  if (isnew) {
    if (isconsole(t)) return 0;
    ft::delete_file(t);
    return detail::result(os::open_binary_file(u, t, true));
  }
  if (ft::checkinputfile(t) != ft::InputFileKind::Regular) return 0;
  return detail::result(os::open_binary_file(u, t, false));
}

bool openreplacing(ReplacingFile& f, std::string_view name) {
  const std::string given = ft::trimr(name);
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::weakly_canonical(given, ec);
  f.target = ec ? given : target.string();
  f.temp = f.target + ".XXXXXX";
  return f.u.open_text_unique(f.temp, 0);
}

bool closereplacing(ReplacingFile& f, bool keep) {
  bool ok = keep && f.u.sync();
  ok = f.u.close() && ok;
  std::error_code ec;
  if (ok) {
    const std::filesystem::file_status st = std::filesystem::status(f.target, ec);
    std::filesystem::perms mode = st.permissions();
    if (ec || !std::filesystem::is_regular_file(st)) {
      // a new file: the mode a file the program creates gets
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = static_cast<std::filesystem::perms>(0666 & ~mask);
    }
    std::filesystem::permissions(f.temp, mode, ec);
    ec.clear();
    std::filesystem::rename(f.temp, f.target, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(f.temp, ec);
  return ok;
}

// ---- Typed file header ---------------------------------------------------------------------

void checkafile(std::string_view name, int& kind, std::string& ftype, std::string& version) {
  kind = 0;
  os::Unit u;  // the check's own unit, closed when it returns
  if (open_binary_file(u, name, false) == 0) return;
  std::string head;
  if (!ft::atreadchar(u, head, ft::kAtHeaderLen, true)) return;
  u.close();
  if (head[1] == 'T')
    kind = 2;
  else if (head[1] == 'B')
    kind = 1;
  else
    return;
  ftype = head.substr(3, 3);
  version = head.substr(7, 4);
}

}  // namespace ut
