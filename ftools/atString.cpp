/*
 * Compares, converts, folds and measures blank-padded texts, with trimlen deciding in most
 * routines where a text ends. Letter case goes through fold, which treats the bytes as CP1251 or
 * UTF-8 according to the rules passed in. Number readers first test the characters against a set
 * and then let a format read the field; value texts go the other way, from a format to a fixed 16
 * bytes. Cuts at a byte limit go through os::utf8_cutbytes, except where the Windows rules make
 * each byte a character.
 */
#include "ftools/atString.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "ftools/fformat.h"
#include "os/atEncoding.h"

namespace ft {

namespace {

constexpr std::size_t kCompareLen = 128;  // working copies of comparestr
constexpr std::size_t kLongText = 128;    // strcopychars
constexpr std::size_t kValueText = 16;    // value texts
constexpr std::size_t kNumberText = 32;   // number readers

inline bool is_cont(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// CP1251 letter case: A-Z and the codes 192-223 against a-z and 224-255.
inline unsigned char cp1251_upper(unsigned char c) {
  return ((c >= 97 && c <= 122) || c >= 224) ? static_cast<unsigned char>(c - 32) : c;
}
inline unsigned char cp1251_lower(unsigned char c) {
  return ((c >= 65 && c <= 90) || (c >= 192 && c <= 223)) ? static_cast<unsigned char>(c + 32) : c;
}

void fold_cp1251(char* p, std::size_t n, bool upper) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    p[i] = static_cast<char>(upper ? cp1251_upper(c) : cp1251_lower(c));
  }
}

// UTF-8 letter case of whole characters: ASCII letters, А-Я/а-я (U+0410-U+044F) and Ё/ё
// (U+0401/U+0451). Each pair has two bytes in both cases, so the text keeps its length.
void fold_utf8(char* p, std::size_t n, bool upper) {
  for (std::size_t i = 0; i < n; ++i) {
    // Other characters are stepped over byte by byte. That cannot misread them, because
    // continuation bytes lie in 0x80-0xBF and so never look like the lead bytes 0xD0 and 0xD1.
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x80) {
      if (upper && c >= 'a' && c <= 'z') p[i] = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') p[i] = static_cast<char>(c + 32);
      continue;
    }
    if ((c != 0xD0 && c != 0xD1) || i + 1 >= n) continue;
    unsigned char d = static_cast<unsigned char>(p[i + 1]);
    if (!is_cont(d)) continue;
    if (upper) {
      if (c == 0xD0 && d >= 0xB0) {  // а-п
        d = static_cast<unsigned char>(d - 0x20);
      } else if (c == 0xD1 && d <= 0x8F) {  // р-я
        // The lower-case letters straddle two lead bytes while their capitals share one, so the
        // lead changes too: р is D1 80 and becomes Р, D0 A0.
        c = 0xD0;
        d = static_cast<unsigned char>(d + 0x20);
      } else if (c == 0xD1 && d == 0x91) {  // ё
        c = 0xD0;
        d = 0x81;
      }
    } else {
      if (c == 0xD0 && d >= 0x90 && d <= 0x9F) {  // А-П
        d = static_cast<unsigned char>(d + 0x20);
      } else if (c == 0xD0 && d >= 0xA0 && d <= 0xAF) {  // Р-Я
        c = 0xD1;
        d = static_cast<unsigned char>(d - 0x20);
      } else if (c == 0xD0 && d == 0x81) {  // Ё
        c = 0xD1;
        d = 0x91;
      }
    }
    p[i] = static_cast<char>(c);
    p[i + 1] = static_cast<char>(d);
    // Steps over the second byte, which has just been written as part of this character.
    ++i;
  }
}

// Letter case of the rules in force: CP1251 bytes under the Windows rules, else UTF-8.
inline void fold(char* p, std::size_t n, bool upper, bool win) {
  if (win)
    fold_cp1251(p, n, upper);
  else
    fold_utf8(p, n, upper);
}

// Copies s into a blank-padded buffer of kCompareLen bytes and upper-cases it.
void upper_copy(std::string_view s, char* buf, bool win) {
  // The UTF-8 cut keeps half a character out of the copy; under the Windows rules a plain byte cut
  // does.
  const std::size_t n = win ? std::min(s.size(), kCompareLen) : os::utf8_cutbytes(s, kCompareLen);
  std::memcpy(buf, s.data(), n);
  std::memset(buf + n, ' ', kCompareLen - n);
  fold(buf, n, true, win);
}

bool compare_impl(std::string_view a, std::string_view b, bool hascount, int count, OsRule os) {
  // Blank texts are refused before the count is looked at, so a count of 0 matches only two
  // non-blank texts. Without a count, unequal byte lengths settle the matter early, which works
  // because folding keeps lengths. With count 3, LIST matches lisp on LIS; with count 4, LI
  // against list fails, as the padding blanks are compared with ST.
  const std::size_t la = trimlen(a), lb = trimlen(b);
  if (la == 0 || lb == 0) return false;
  if (la != lb && !hascount) return false;
  long n = hascount ? count : static_cast<long>(la);
  if (n <= 0) return true;
  // Keeps memcmp inside the two copies.
  if (n > static_cast<long>(kCompareLen)) n = kCompareLen;
  const bool win = os == OsRule::Win;
  char ca[kCompareLen], cb[kCompareLen];
  upper_copy(a, ca, win);
  upper_copy(b, cb, win);
  return std::memcmp(ca, cb, static_cast<std::size_t>(n)) == 0;
}

bool all_of_set(std::string_view s, std::string_view set) {
  // Only the characters are tested, not their order: 1-2 passes here, and it is left to the format
  // reader to accept or refuse it.
  const std::size_t n = trimlen(s);
  if (n == 0) return false;
  if (n == 1 && (s[0] == '+' || s[0] == '-')) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (set.find(s[i]) == std::string_view::npos) return false;
  return true;
}

// The number text of the readers: leading blanks removed, cut to kNumberText bytes, trimmed.
std::string number_text(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  if (p == std::string_view::npos) return {};
  // Blanks inside the text stay, and the set tests of the callers then refuse it, which is what
  // read_number needs.
  std::string_view t = s.substr(p, kNumberText);
  return std::string(t.substr(0, trimlen(t)));
}

// Reads a number text (at most kNumberText bytes, no blanks inside) as one field. The field
// of the format is kNumberText wide: the blanks that make the text up to it are ignored, so
// it reads as a field of exactly the text's width.
template <class T>
bool read_number(const FFormat& f, const std::string& t, T& v) {
  // Read into a local first, so that a failed read leaves v at the 0 its caller has set.
  T x{};
  const FRef out = &x;
  LinesSource src(std::span<const std::string>(&t, 1));
  if (fread(f, src, std::span<const FRef>(&out, 1)) != FReadStatus::Ok) return false;
  v = x;
  return true;
}

std::string value_text(const FFormat& f, FArg a) {
  const std::string r = fwrite(f, std::span<const FArg>(&a, 1));
  // The leading blanks of the format's field are dropped before padding: 42 in a 13-wide field
  // ends up as 42 followed by 14 blanks.
  const std::size_t p = r.find_first_not_of(' ');
  return fixlen(p == std::string::npos ? std::string_view() : std::string_view(r).substr(p),
                kValueText);
}

}  // namespace

// ---- fixed-length helpers --------------------------------------------------------------

std::size_t trimlen(std::string_view s) {
  // Only the space character counts as a blank; a tab or a zero byte ends the trimming.
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

std::string trimr(std::string_view s) {
  return std::string(s.substr(0, trimlen(s)));
}

std::string triml(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string trim(std::string_view s) {
  return triml(s.substr(0, trimlen(s)));
}

std::string fixlen(std::string_view s, std::size_t n) {
  // The cut can come out shorter than n, and resize fills the gap: яз is 4 bytes, so with n = 3
  // the result is я and one blank.
  std::string r(s.substr(0, os::utf8_cutbytes(s, n)));
  r.resize(n, ' ');
  return r;
}

std::string trimcut(std::string_view s, std::size_t n) {
  return trimr(s.substr(0, os::utf8_cutbytes(s, n)));
}

// ---- comparison and number texts -------------------------------------------------------

bool comparestr(std::string_view a, std::string_view b, OsRule os) {
  return compare_impl(a, b, false, 0, os);
}

bool comparestr(std::string_view a, std::string_view b, int count, OsRule os) {
  return compare_impl(a, b, true, count, os);
}

bool isintstr(std::string_view s) {
  return all_of_set(s, "-+0123456789");
}

bool isrealstr(std::string_view s) {
  return all_of_set(s, "-+0123456789.Ee");
}

bool strtoint(std::string_view s, std::int32_t& v) {
  v = 0;
  const std::string t = number_text(s);
  if (!isintstr(t)) return false;
  // The field width equals kNumberText, the longest text number_text returns. The format is built
  // once, on the first call.
  static const FFormat f("(i32)");
  return read_number(f, t, v);
}

bool strtoreal(std::string_view s, float& v) {
  v = 0.0f;
  std::string t = number_text(s);
  // An integer text gets a fraction, so 12 is read as 12.0. An empty text fails both tests and
  // ends as false.
  if (isintstr(t)) t += ".0";
  if (!isrealstr(t)) return false;
  static const FFormat f("(f32.0)");
  return read_number(f, t, v);
}

int indexunquoted(std::string_view s, char c, OsRule os) {
  const std::size_t n = trimlen(s);
  const char uc = toupperchar(c, os);
  bool quoted = false;
  for (std::size_t i = 0; i < n; ++i) {
    // The state flips before the test, so an opening quote counts as quoted and a closing one as
    // outside. In "a=b"=c the search for = passes over position 3 and returns 6. Positions count
    // bytes, not characters.
    if (s[i] == '"') quoted = !quoted;
    if (!quoted && toupperchar(s[i], os) == uc) return static_cast<int>(i + 1);
  }
  return 0;
}

// ---- letter case -----------------------------------------------------------------------

void tolower(std::string& s, OsRule os) {
  fold(s.data(), trimlen(s), false, os == OsRule::Win);
}

void toupper(std::string& s, OsRule os) {
  fold(s.data(), trimlen(s), true, os == OsRule::Win);
}

char toupperchar(char c, OsRule os) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (os == OsRule::Win) return static_cast<char>(cp1251_upper(u));
  // A Cyrillic letter takes two bytes in UTF-8, so a single byte can be folded only when it is
  // ASCII.
  return (u >= 'a' && u <= 'z') ? static_cast<char>(u - 32) : c;
}

// ---- value texts -----------------------------------------------------------------------

std::string inttostr(std::int32_t v) {
  static const FFormat f("(i13)");
  return value_text(f, static_cast<std::int64_t>(v));
}

std::string int2tostr(std::int16_t v) {
  static const FFormat f("(i7)");
  return value_text(f, static_cast<std::int64_t>(v));
}

std::string realtostr(float v) {
  static const FFormat f("(1Pg13.6)");
  return value_text(f, v);
}

std::string doubletostr(double v) {
  static const FFormat f("(1Pg16.8)");
  return value_text(f, v);
}

std::string logtostr(bool v) {
  static const FFormat f("(l7)");
  return value_text(f, v);
}

// ---- character counts ------------------------------------------------------------------

int strlenchars(std::string_view s, OsRule os) {
  const std::size_t n = trimlen(s);
  if (os == OsRule::Win || n == 0) return static_cast<int>(n);
  int count = 0;
  // The view ends at n, so a damaged last character cannot draw in the trailing blanks. дом is 6
  // bytes and counts as 3.
  for (std::size_t i = 0; i < n; i += os::utf8_charlen(s.substr(0, n), i)) ++count;
  return count;
}

std::string strcopychars(std::string_view s, int n, OsRule os) {
  std::string r(kLongText, ' ');
  if (os == OsRule::Win) {
    const std::size_t m = std::min({s.size(), static_cast<std::size_t>(std::max(n, 0)), kLongText});
    std::memcpy(r.data(), s.data(), m);
    return r;
  }
  if (trimlen(s) == 0) return r;
  std::size_t i = 0;
  // Blanks in s count as characters here. For да! with n = 2 the loop copies 4 bytes, and the
  // other 124 stay blank.
  for (int k = 0; k < n && i < s.size(); ++k) {
    const std::size_t len = os::utf8_charlen(s, i);
    // Stops before a character that would not fit whole into the 128 bytes.
    if (i + len > kLongText) break;
    std::memcpy(r.data() + i, s.data() + i, len);
    i += len;
  }
  return r;
}

}  // namespace ft
