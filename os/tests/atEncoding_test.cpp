/*
 * Checks the conversions between CP1251 and UTF-8, the detection that chooses between them, and
 * cutting a text by characters. One test goes through a real file, so that detection on opening
 * and conversion on reading are tried together.
 */
#include "os/atEncoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "os/atOS.h"

namespace {

TEST(Encoding, Cp1251LettersRoundTrip) {
  // "Тест Ёё" in CP1251, then every CP1251 byte with a character of its own.
  const std::string cp = "\xD2\xE5\xF1\xF2 \xA8\xB8";
  EXPECT_EQ(os::cp1251_to_utf8(cp), "Тест Ёё");
  EXPECT_EQ(os::utf8_to_cp1251("Тест Ёё"), cp);
  std::string all;
  // The counter is an int because a one-byte type could never reach 0x100 to end the loop.
  for (int b = 0x20; b < 0x100; ++b)
    if (b != 0x98 && b != 0x7F) all += static_cast<char>(b);
  const std::string u = os::cp1251_to_utf8(all);
  EXPECT_TRUE(os::is_valid_utf8(u));
  EXPECT_EQ(os::utf8_to_cp1251(u), all);
}

TEST(Encoding, Utf8Validity) {
  // The invalid samples are CP1251 letters, an overlong form (C0 AF), a surrogate (ED A0 80) and a
  // sequence cut short (E2 82).
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain ascii", true},      {"Скорость", true},          {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true}, {"\xD2\xE5\xF1\xF2", false}, {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},    {"\xE2\x82", false},         {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(os::is_valid_utf8(c.text), c.valid) << c.text;
  // The marker in the first line decides even though the bytes after it are not valid UTF-8.
  EXPECT_FALSE(os::text_needs_cp1251("!$CODE_UTF8\n\xD2\xE5"));
  EXPECT_TRUE(os::text_needs_cp1251("[Main]\n\xD2\xE5"));
  EXPECT_FALSE(os::text_needs_cp1251("[Main]\nТест"));
}

TEST(Encoding, TextInputConvertsWindowsFiles) {
  const std::string name = "enc_input_test.k";
  {
    std::ofstream f(name, std::ios::binary);
    // The ofstream is binary and writes CR LF itself, so read_line has both a carriage return to
    // drop and letters to convert.
    f << "[Main]\r\nTitle = \xD2\xE5\xF1\xF2\r\n";
  }
  os::Unit u;
  ASSERT_TRUE(u.open_text_input(name));
  std::string line;
  ASSERT_TRUE(u.read_line(line));
  EXPECT_EQ(line, "[Main]");
  ASSERT_TRUE(u.read_line(line));
  EXPECT_EQ(line, "Title = Тест");
  EXPECT_FALSE(u.read_line(line));
  u.close();
  std::remove(name.c_str());
}

TEST(Utf8, FirstChars) {
  EXPECT_EQ(os::utf8_firstchars("abc", 2), "ab");
  EXPECT_EQ(os::utf8_firstchars("жжж", 2), "жж");
  EXPECT_EQ(os::utf8_firstchars("ab", 5), "ab");
  EXPECT_EQ(os::utf8_firstchars("a\xd0", 5), "a\xd0");  // a truncated sequence counts byte by byte
}

}  // namespace
