/*
 * Works out the rules, home folder and language a program runs with, and reads its arguments and
 * file names under those rules. osrules comes first, since its answer decides the path delimiter
 * and the letter case used by the other routines; initutil gathers the results in one Tools value.
 * Path routines build on each other: fixpathdelim unifies the delimiters, fixfolderpath adds the
 * closing one, and findinputfile searches for a file despite differences in case.
 */
#include "ftools/atTOOLS.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace ft {

namespace {

constexpr std::size_t kArgLen = 128;      // a command-line argument
constexpr std::size_t kLocaleLine = 256;  // a line of etc/locale.k

// Bytes of the character that starts s under the rules (one byte under the Windows rules; a
// whole UTF-8 character under the Linux rules).
std::size_t first_char_len(std::string_view s, OsRule os) {
  if (s.empty()) return 0;
  if (os == OsRule::Win) return 1;
  return os::utf8_charlen(s, 0);
}

// The language of the locale file, or "" when the file has no usable line.
std::string locale_language(const std::string& path, OsRule os) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of a CRLF line, so it is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = triml(std::string_view(line).substr(0, kLocaleLine));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // Lower-casing lets Language=EN match the keyword and also gives the code as en.
    ft::tolower(line, os);
    if (line.find("language") == std::string::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    return fixlen(std::string_view(line).substr(eq + 1), 2);
  }
  return {};
}

}  // namespace

OsRule osrules() {
  std::string v;
  if (!os::rawgetenv("KVOROS", v) || trimlen(v) == 0) return OsRule::Linux;
  // Only the first five bytes decide, so Linux64 selects the Linux rules, while another non-blank
  // value such as unix selects the Windows rules. The case is folded by hand because the rules are
  // not known yet.
  std::string head = v.substr(0, 5);
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return head == "linux" ? OsRule::Linux : OsRule::Win;
}

Tools initutil() {
  Tools t;
  // Set first, because the default folder, fixfolderpath and the locale reader all depend on it.
  t.os = osrules();
  const bool islinux = t.os == OsRule::Linux;

  std::string p;
  if (!os::rawgetenv("KVOR7QT", p) || trimlen(p) == 0) {
    if (islinux) {
      std::string home;
      // Without HOME the default folder becomes /kvor7qt/.
      if (!os::rawgetenv("HOME", home)) home.clear();
      p = trimr(home) + "/kvor7qt/";
    } else {
      p = "c:\\kvor7qt\\";
    }
  }
  t.pathkvor = fixfolderpath(p, t.os);
  t.lang = "ru";
  const std::string lang = locale_language(t.pathkvor + "etc" + t.dl() + "locale.k", t.os);
  if (!lang.empty()) t.lang = lang;
  return t;
}

bool getargkey(std::span<const std::string> args, std::string_view key, std::string& value,
               OsRule os) {
  value.clear();
  for (int i = 1; i <= static_cast<int>(args.size()); ++i) {
    const std::string arg = getarg(args, i, os);
    const std::string_view rest = std::string_view(arg).substr(first_char_len(arg, os));
    // The first character is dropped whatever it is, and only the first colon splits: -in:c:\data
    // gives the name in and the value c:\data. Without a colon the key is found with an empty
    // value.
    const std::size_t colon = rest.find(':');
    const std::string_view name = colon == std::string_view::npos ? rest : rest.substr(0, colon);
    if (!comparestr(name, key, os)) continue;
    if (colon == std::string_view::npos) return true;
    std::string v(rest.substr(colon + 1));
    if (!v.empty() && v[0] == '"') v.erase(0, 1);
    const std::size_t last = trimlen(v);
    // The closing quote becomes a blank, which trimr then removes along with the padding from
    // getarg.
    if (last > 0 && v[last - 1] == '"') v[last - 1] = ' ';
    value = trimr(v);
    return true;
  }
  return false;
}

std::string getarg(std::span<const std::string> args, int n, OsRule os) {
  std::string a;
  // n counts from 1; outside the range the text stays empty and is returned as 128 blanks.
  if (n >= 1 && n <= static_cast<int>(args.size())) a = args[static_cast<std::size_t>(n - 1)];
  if (os == OsRule::Win) {
    a.resize(kArgLen, ' ');
    return a;
  }
  return fixlen(a, kArgLen);
}

std::string getenvdefault(std::string_view name, std::string_view def) {
  std::string v;
  // A variable that is set but blank counts as absent. The temporary string supplies the
  // terminating zero that a string_view need not have.
  if (!os::rawgetenv(std::string(name).c_str(), v) || trimlen(v) == 0) return std::string(def);
  return v;
}

std::string fixpathdelim(std::string_view path, OsRule os) {
  std::string r = trimr(path);
  const bool win = os == OsRule::Win;
  for (char& c : r) {
    if (win && c == '/') c = '\\';
    if (!win && c == '\\') c = '/';
  }
  return r;
}

std::string fixfolderpath(std::string_view path, OsRule os) {
  std::string r = fixpathdelim(path, os);
  // The current folder is returned as an empty text, so a file name can be appended to it
  // directly.
  if (r.empty() || r == ".") return {};
  if (r.back() != pathdelim(os)) r += pathdelim(os);
  return r;
}

std::size_t lastcomponent(std::string_view path) {
  // Both delimiters count under either rule: dir/a.txt gives 4, and a name without a folder gives
  // 0.
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string findinputfile(std::string_view name, OsRule os) {
  const std::string given = fixpathdelim(name, os);
  if (given.empty()) return {};
  if (isfileexists(given)) return given;

  const std::size_t cut = lastcomponent(given);
  const std::string folder = given.substr(0, cut);
  const std::string last = given.substr(cut);
  if (last.empty()) return {};

  // Only the last component varies in case; the folder must exist as written. The lower-case name
  // is tried first, before the whole folder is scanned.
  std::string lower = last;
  ft::tolower(lower, os);
  if (lower != last && isfileexists(folder + lower)) return folder + lower;

  std::string upper = last;
  ft::toupper(upper, os);
  std::string best;  // the first match in name order, so the choice does not depend on the
                     // order of the folder listing
  std::error_code ec;
  const std::filesystem::path dir(folder.empty() ? std::string(".") : folder);
  // The error_code forms make an unreadable folder end the loop instead of throwing.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    std::string key = entry;
    ft::toupper(key, os);
    if (key != upper || !isfileexists(it->path().string())) continue;
    // Comparison is by bytes, so DATA.txt wins over Data.TXT.
    if (best.empty() || entry < best) best = entry;
  }
  return best.empty() ? std::string() : folder + best;
}

// Clang is tested before GNU because it defines __GNUC__ as well. The parts join into a text such
// as LINUX: GNU C++ 13.2.0 (x64).
std::string compilerinfo() {
#if defined(_WIN32)
  std::string s = "WINDOWS: ";
#elif defined(__linux__)
  std::string s = "LINUX: ";
#elif defined(__APPLE__)
  std::string s = "MACOS: ";
#else
  std::string s = "UNIX: ";
#endif
#if defined(__clang__)
  s += "Clang C++ " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) +
       "." + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  s += "GNU C++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
       std::to_string(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
  s += "MSVC " + std::to_string(_MSC_VER);
#else
  s += "C++";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  s += " (x64)";
#elif defined(__aarch64__) || defined(_M_ARM64)
  s += " (arm64)";
#elif defined(__i386__) || defined(_M_IX86)
  s += " (x86)";
#else
  s += " (" + std::to_string(sizeof(void*) * 8) + "-bit)";
#endif
  return s;
}

}  // namespace ft
