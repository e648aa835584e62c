/*
 * Converts text between CP1251 and UTF-8 and cuts UTF-8 strings without splitting a character. A
 * strict decoder, which also refuses overlong forms and surrogates, serves validation and the
 * conversion to CP1251; a looser one, which looks only at the lead and continuation bits, serves
 * the cutting. Both conversions use the same table, one by index and the other by linear search.
 * No state is kept between calls.
 */
#include "os/atEncoding.h"

#include <cstdint>

namespace os {
namespace {

// Unicode code points of CP1251 bytes 0x80..0xFF.
constexpr std::uint16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Three bytes are the longest form written, which is enough because the table's values all lie
// below 0x10000. For example, 0x0410 gives 0xD0 0x90.
void put_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one.
std::size_t utf8_seq(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  std::size_t n;
  std::uint32_t c;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is invalid; this test also keeps the loop below
  // inside the view.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cb & 0x3F);
  }
  // Reject overlong forms, surrogates and values past U+10FFFF.
  if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000)) return 0;
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return n;
}

}  // namespace

// Needs i < s.size(). The result is at least 1, so a loop that adds it to its index always
// advances, even over malformed bytes.
std::size_t utf8_charlen(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = 1;
  if ((c & 0xE0) == 0xC0)
    len = 2;
  else if ((c & 0xF0) == 0xE0)
    len = 3;
  else if ((c & 0xF8) == 0xF0)
    len = 4;
  if (len == 1 || i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return len;
}

std::size_t utf8_cutbytes(std::string_view s, std::size_t n) {
  if (n >= s.size()) return s.size();
  if ((static_cast<unsigned char>(s[n]) & 0xC0) != 0x80) return n;
  // A character has at most three continuation bytes, so its lead byte is at most three places
  // before n.
  const std::size_t lo = n >= 3 ? n - 3 : 0;
  for (std::size_t j = n; j-- > lo;) {
    if ((static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) continue;
    // Cuts before the lead byte only if its character reaches past n. With "A" then 0xD0 0x90 and
    // n = 2, the lead is at 1 and 2 > 1, so the result is 1.
    return utf8_charlen(s, j) > n - j ? j : n;
  }
  return n;
}

std::string_view utf8_firstchars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += utf8_charlen(s, i);
  return s.substr(0, i);
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_seq(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string cp1251_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else
      put_utf8(out, kCp1251High[b - 0x80]);
  }
  return out;
}

std::string utf8_to_cp1251(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_seq(s, i);
    if (n <= 1) {  // ASCII, or an invalid byte copied as it is
      out += s[i];
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for n = 2, 3 or 4.
    std::uint32_t c = static_cast<unsigned char>(s[i]) & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    char mapped = '?';
    for (int k = 0; k < 128; ++k) {
      // U+FFFD only fills the slot of the unassigned byte 0x98, so it must not match; it becomes
      // '?', and 0x98 does not survive a round trip.
      if (kCp1251High[k] == c && c != 0xFFFD) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out += mapped;
    i += n;
  }
  return out;
}

bool text_needs_cp1251(std::string_view whole) {
  // The marker decides before validation, so a marked text counts as UTF-8 even if it holds
  // invalid bytes.
  if (whole.substr(0, 11) == "!$CODE_UTF8") return false;
  return !is_valid_utf8(whole);
}

}  // namespace os
