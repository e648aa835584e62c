// Text encoding: the suite writes UTF-8; input from a Windows installation may be CP1251.
// This is the one CP1251 <-> UTF-8 table of the suite.
#pragma once

#include <string>
#include <string_view>

namespace os {

bool is_valid_utf8(std::string_view s);
// Bytes of the UTF-8 character that starts at s[i]: 2, 3 or 4 for a complete multi-byte
// sequence, 1 for an ASCII byte and for any byte that does not start a complete sequence.
std::size_t utf8_charlen(std::string_view s, std::size_t i);
// The largest k <= n such that s[0..k) does not end inside a complete UTF-8 character.
std::size_t utf8_cutbytes(std::string_view s, std::size_t n);
// The first n characters of s (whole UTF-8 characters).
std::string_view utf8_firstchars(std::string_view s, std::size_t n);
// Every byte 0x80-0xFF becomes its UTF-8 character (0x98, unassigned, becomes U+FFFD).
std::string cp1251_to_utf8(std::string_view s);
// Characters without a CP1251 code become '?'; invalid UTF-8 bytes are copied unchanged.
std::string utf8_to_cp1251(std::string_view s);
// True when a file's text must be read as CP1251: not valid UTF-8 and its first line is not
// "!$CODE_UTF8".
bool text_needs_cp1251(std::string_view whole_file);

}  // namespace os
