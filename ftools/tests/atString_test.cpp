/*
 * Checks the string helpers with tables of inputs and hand-worked results, many of them run under
 * both rule sets that rules(win) returns. Under the Windows rules a byte is a character and CP1251
 * letters are folded; under the Linux rules text is UTF-8, so a Cyrillic letter takes two bytes
 * and must be folded, counted and copied as a whole. The same input therefore often has two
 * expected results. Non-ASCII inputs are byte escapes or come from u8, so they do not depend on
 * the encoding of the source file.
 */
#include "ftools/atString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ftools/atTOOLS.h"
#include "ftools/tests/kvtest.h"

namespace {

using kvtest::rules;

const char* rulename(bool win) {
  return win ? "win" : "linux";
}

// UTF-8 of one code point (test-side encoder, independent of the library).
std::string u8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Works on bytes and also cuts when s is longer than n, without regard for whole characters, so
// the expected text has to fit already.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// CP1251 "Скорость" / "СКОРОСТЬ".
const std::string kCpSmall = "\xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC";
const std::string kCpCaps = "\xD1\xCA\xCE\xD0\xCE\xD1\xD2\xDC";

// ---- fixed-length helpers --------------------------------------------------------------

TEST(FixLen, PadsCutsAndKeepsWholeCharacters) {
  // want is exactly n bytes. A character that does not fit is dropped whole and blanks fill its
  // place: an a and the three bytes of €, cut to 3, leave a and two blanks. Bytes that form no
  // UTF-8 sequence are cut at n as they stand.
  struct Case {
    std::string s;
    std::size_t n;
    std::string want;
  } cases[] = {
      {"abc", 5, "abc  "},
      {"abcdef", 3, "abc"},
      {"", 0, ""},
      {"", 2, "  "},
      {"a\xD0\xAF", 3, "a\xD0\xAF"},      // aЯ fits
      {"a\xD0\xAF", 2, "a "},             // Я would be split
      {"a\xE2\x82\xAC", 3, "a  "},        // € would be split after 2 of its 3 bytes
      {"a\xE2\x82\xAC", 2, "a "},         // ... after 1
      {"a\xF0\x9F\x98\x80z", 4, "a   "},  // 4-byte character
      {"a\xF0\x9F\x98\x80z", 5, "a\xF0\x9F\x98\x80"},
      {"a\xC0\xC1", 2, "a\xC0"},                    // CP1251 bytes: a plain byte cut
      {"\xB0\xB1\xB2\xB3\xB4", 3, "\xB0\xB1\xB2"},  // stray continuation bytes
  };
  for (const auto& c : cases) {
    const std::string r = ft::fixlen(c.s, c.n);
    EXPECT_EQ(r, c.want) << c.s << " " << c.n;
    EXPECT_EQ(r.size(), c.n);  // the cut without its trailing blanks
    EXPECT_EQ(ft::trimcut(c.s, c.n), ft::trimr(c.want)) << c.s << " " << c.n;
  }
  EXPECT_EQ(ft::trimcut("ab   ", 10), "ab");
  // The cut comes before the trim: four bytes hold ab and two blanks, which are then removed.
  // Trimming first would find nothing to remove and leave the blanks.
  EXPECT_EQ(ft::trimcut("ab   cd", 4), "ab");
}

TEST(FixLen, TrimHelpers) {
  EXPECT_EQ(ft::trimr("  ab  "), "  ab");
  EXPECT_EQ(ft::triml("  ab  "), "ab  ");
  EXPECT_EQ(ft::trimr("    "), "");
  EXPECT_EQ(ft::triml("    "), "");
  EXPECT_EQ(ft::trim("  a b  "), "a b");
  EXPECT_EQ(ft::trim("    "), "");
  EXPECT_EQ(ft::trimlen("ab\t "), 3u);  // only blanks are trailing blanks
}

// ---- comparestr ------------------------------------------------------------------------

struct CompareCase {
  std::string a, b;
  int count;  // kNoCount: without a count
  bool win, linux;
};
// Has to be a value that no case uses as a count, since 0 and -1 are real counts in the table and
// make two non-empty texts match.
constexpr int kNoCount = -9999;

TEST(CompareStr, Table) {
  const std::string x130(130, 'x');
  const std::string skor = "\xD0\xA1\xD0\xBA\xD0\xBE\xD1\x80\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C";
  const std::string caps = "\xD0\xA1\xD0\x9A\xD0\x9E\xD0\xA0\xD0\x9E\xD0\xA1\xD0\xA2\xD0\xAC";
  const std::string skalka = "\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xBB\xD0\xBA\xD0\xB0";  // Скалка
  // Counts are in bytes under both rule sets. Скорость and СКОРОСТЬ share D0 A1 D0, so a count of
  // 3 matches under both; the fourth byte is BA against 9A, which the Linux rules fold as part of
  // a letter. Past the end of a text blanks are compared: COND with a count of 5 sets a blank
  // against the U.
  const CompareCase cases[] = {
      {"solver", "SOLVER", kNoCount, true, true},
      {"Solver", "Solver    ", kNoCount, true, true},
      {" Solver", "Solver", kNoCount, false, false},
      {"   ", "  ", kNoCount, false, false},
      {"", "", kNoCount, false, false},
      {"", "A", 0, false, false},  // an empty text never matches, even with a count
      {"COND", "CONDUCTIVITY", kNoCount, false, false},
      {"COND", "CONDUCTIVITY", 4, true, true},
      {"cond", "CONDUCTIVITY", 5, false, false},
      {"AB", "ABX", 3, false, false},
      {"AB", "AB", 3, true, true},  // runs into the blanks after both texts
      {"AB", "ABC", 2, true, true},
      {"A", "B", 0, true, true},
      {"A", "B", -1, true, true},
      {"ABC", "ABD", 200, false, false},
      {x130 + "A", x130 + "B", 200, true, true},  // only 128 characters are compared
      {x130 + "A", x130 + "B", kNoCount, true, true},
      {"p", "P", kNoCount, true, true},
      {"a1_b", "A1_B", kNoCount, true, true},
      {"[", "{", kNoCount, false, false},  // 0x5B and 0x7B are not a letter pair
      // CP1251 Cyrillic: folded under the Windows rules only.
      {kCpSmall, kCpCaps, kNoCount, true, false},
      {"\xB8", "\xA8", kNoCount, false, false},  // CP1251 ё/Ё are not folded
      // UTF-8 Cyrillic: folded under the Linux rules only.
      {skor, caps, kNoCount, false, true},
      {u8(0x451) + "\xD0\xBB\xD0\xBA\xD0\xB0", u8(0x401) + "\xD0\x9B\xD0\x9A\xD0\x90", kNoCount,
       false, true},                                  // ёлка / ЁЛКА
      {u8(0x44F), u8(0x42F), kNoCount, false, true},  // я / Я
      {skor, caps, 4, false, true},                   // two letters
      {skor, caps, 3, true, true},                    // a count inside a letter
      {skor, skalka, 4, true, true},                  // Ск / Ск
      {skor, skalka, 6, false, false},                // Ско / Ска
      {skor, skalka, kNoCount, false, false},
      {"\xD0\xB0", "\xD0\x90", kNoCount, false, true},  // а / А
      {"\xE2\x82\xAC", "\xE2\x82\xAC", kNoCount, true, true},
  };
  for (bool win : {true, false}) {
    const ft::OsRule os = rules(win);
    for (const auto& c : cases) {
      const bool want = win ? c.win : c.linux;
      const bool got = c.count == kNoCount ? ft::comparestr(c.a, c.b, os)
                                           : ft::comparestr(c.a, c.b, c.count, os);
      EXPECT_EQ(got, want) << rulename(win) << " [" << c.a << "] [" << c.b << "] " << c.count;
      // Symmetric in its two texts.
      const bool rev = c.count == kNoCount ? ft::comparestr(c.b, c.a, os)
                                           : ft::comparestr(c.b, c.a, c.count, os);
      EXPECT_EQ(rev, want) << rulename(win) << " reversed [" << c.a << "] [" << c.b << "]";
    }
  }
}

TEST(CompareStr, UTF8CharacterAtTheCopyLimitIsNotSplit) {
  const ft::OsRule os = rules(false);
  const std::string head(127, 'x');
  const std::string a = head + u8(0x42F);  // Я over bytes 128-129
  const std::string b = head + u8(0x44F);  // я
  // Я is D0 AF and я is D1 8F. If the lead byte alone were kept at position 128, D0 would meet D1
  // and the texts would differ, so the letter must not be split. A Q at that position still has to
  // count as a difference.
  EXPECT_TRUE(ft::comparestr(a, b, os));
  EXPECT_TRUE(ft::comparestr(a, b, 128, os));
  EXPECT_FALSE(ft::comparestr(a, head + "Q", 128, os));
}

// ---- number texts ----------------------------------------------------------------------

TEST(NumberTexts, IsIntAndIsReal) {
  // Both checks look at the characters used more than at their order: 1-2 passes as an integer
  // although strtoint refuses it, so a true result does not promise a conversion. Trailing blanks
  // are ignored, a leading one is refused, and a sign alone fails.
  struct Case {
    std::string s;
    bool isint, isreal;
  } cases[] = {
      {"12", true, true},   {"12   ", true, true}, {" 12", false, false}, {"+", false, false},
      {"-", false, false},  {"1-2", true, true},   {"1.5", false, true},  {"1e5", false, true},
      {"1E5", false, true}, {"", false, false},    {"   ", false, false}, {"abc", false, false},
      {".", false, true},   {"1,5", false, false}, {"+-", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ft::isintstr(c.s), c.isint) << "[" << c.s << "]";
    EXPECT_EQ(ft::isrealstr(c.s), c.isreal) << "[" << c.s << "]";
  }
}

TEST(NumberTexts, StrToInt) {
  // The limit of 32 characters cuts silently: 32 zeros before 42 succeed with 0, so success does
  // not mean that the whole text was used. A value outside the 32-bit range fails instead of
  // wrapping.
  struct Case {
    std::string s;
    bool ok;
    std::int32_t v;
  } cases[] = {
      {"  12  ", true, 12},
      {"+5", true, 5},
      {"-7", true, -7},
      {"1-2", false, 0},
      {"+", false, 0},
      {"12.0", false, 0},
      {"", false, 0},
      {"    ", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {std::string(30, '0') + "42", true, 42},          // 32 characters
      {"   " + std::string(30, '0') + "42", true, 42},  // leading blanks do not count
      {std::string(32, '0') + "42", true, 0},           // only 32 characters are read
  };
  for (const auto& c : cases) {
    // Starts at 77, so a failed conversion has to set v to 0 and not leave it alone.
    std::int32_t v = 77;
    EXPECT_EQ(ft::strtoint(c.s, v), c.ok) << "[" << c.s << "]";
    EXPECT_EQ(v, c.v) << "[" << c.s << "]";
  }
}

TEST(NumberTexts, StrToReal) {
  // A sign alone can start the exponent: 1.5+3 is 1.5 * 1000 and 1.5-2 is 1.5 / 100. An e with no
  // digits after it is refused.
  struct Case {
    std::string s;
    bool ok;
    float v;
  } cases[] = {
      {"12", true, 12.0f},   {"1.5e3", true, 1500.0f}, {"1.5E3", true, 1500.0f},
      {"-.5", true, -0.5f},  {"1.5+3", true, 1500.0f}, {"1.5-2", true, 0.015f},
      {"abc", false, 0.0f},  {"", false, 0.0f},        {"  3.25  ", true, 3.25f},
      {"+", false, 0.0f},    {"-", false, 0.0f},       {"1.5e", false, 0.0f},
      {"1..5", false, 0.0f}, {"+7", true, 7.0f},       {"1e-2", true, 0.01f},
  };
  for (const auto& c : cases) {
    float v = 77.0f;
    EXPECT_EQ(ft::strtoreal(c.s, v), c.ok) << "[" << c.s << "]";
    EXPECT_FLOAT_EQ(v, c.v) << "[" << c.s << "]";
  }
}

TEST(NumberTexts, IndexUnquoted) {
  // Results are 1-based, with 0 for not found. In the first case the comma at 4 lies between the
  // quotes at 2 and 6, so the one at 7 is found. The quote state changes before the comparison:
  // with a quote as the key, the opening one at 3 is passed over and the closing one at 5 is
  // found.
  struct Case {
    std::string s;
    char c;
    int win, linux;
  } cases[] = {
      {"a\"b,c\",d,e", ',', 7, 7},  // the comma inside quotes is skipped
      {"\"xd\"d", 'D', 5, 5},       // upper-case key finds the small letter
      {"abc", 'z', 0, 0},
      {"ab\"c\"", '"', 5, 5},  // the closing quote itself is outside
      {"ab,   ", ' ', 0, 0},   // trailing blanks are not searched
      {"", ',', 0, 0},
      {"x\xE0y", '\xC0', 2, 0},  // CP1251 а/А fold under the Windows rules only
  };
  for (bool win : {true, false}) {
    const ft::OsRule os = rules(win);
    for (const auto& c : cases)
      EXPECT_EQ(ft::indexunquoted(c.s, c.c, os), win ? c.win : c.linux)
          << rulename(win) << " [" << c.s << "] " << c.c;
  }
}

// ---- letter case -----------------------------------------------------------------------

TEST(LetterCase, BothRuleSets) {
  // A hex escape takes in every hex digit that follows, so \xD1 and the A after it have to be two
  // literals. Under the Linux rules a folded letter keeps its length of two bytes but may change
  // both: р is D1 80 and Р is D0 A0.
  struct Case {
    bool win;
    std::string s, upper, lower;
  } cases[] = {
      {true, "abcXYZ09\xE0\xFF\xC0\xDF\xA8\xB8  ", "ABCXYZ09\xC0\xDF\xC0\xDF\xA8\xB8  ",
       "abcxyz09\xE0\xFF\xE0\xFF\xA8\xB8  "},
      {false, "Hello, \xD0\x9C\xD0\xB8\xD1\x80! \xD0\x81\xD0\xB6  ",  // Hello, Мир! Ёж
       "HELLO, \xD0\x9C\xD0\x98\xD0\xA0! \xD0\x81\xD0\x96  ",
       "hello, \xD0\xBC\xD0\xB8\xD1\x80! \xD1\x91\xD0\xB6  "},
      // Other characters, CP1251 bytes and broken sequences stay as they are under Linux rules.
      {false, "\xE2\x82\xAC\xF0\x9F\x98\x80z", "\xE2\x82\xAC\xF0\x9F\x98\x80Z",
       "\xE2\x82\xAC\xF0\x9F\x98\x80z"},
      {false, "\xE0\xFF\xC0\xDF", "\xE0\xFF\xC0\xDF", "\xE0\xFF\xC0\xDF"},
      {false,
       "\xD1"
       "A",
       "\xD1"
       "A",
       "\xD1"
       "a"},
      {false, "\xD1\x90\xD1\x9F\xD0\x80", "\xD1\x90\xD1\x9F\xD0\x80",
       "\xD1\x90\xD1\x9F\xD0\x80"},  // ѐ џ Ѐ: outside the folded letters
  };
  for (const auto& c : cases) {
    const ft::OsRule os = rules(c.win);
    std::string u = c.s, l = c.s;
    ft::toupper(u, os);
    ft::tolower(l, os);
    EXPECT_EQ(u, c.upper) << rulename(c.win) << " [" << c.s << "]";
    EXPECT_EQ(l, c.lower) << rulename(c.win) << " [" << c.s << "]";
  }
}

TEST(LetterCase, WholeCyrillicAlphabetInUTF8) {
  const ft::OsRule os = rules(false);
  std::vector<std::pair<char32_t, char32_t>> pairs;  // capital, small
  // The 32 pairs lie 0x20 apart. From k = 16 on, the small letter is 0x440 or above and its lead
  // byte is D1 against D0 for the capital, so folding has to change both bytes. Ё and ё lie
  // outside this run and are added separately.
  for (char32_t k = 0; k < 32; ++k) pairs.push_back({0x410 + k, 0x430 + k});
  pairs.push_back({0x401, 0x451});
  for (const auto& [cap, small] : pairs) {
    std::string up = u8(small), lo = u8(cap);
    ft::toupper(up, os);
    ft::tolower(lo, os);
    EXPECT_EQ(up, u8(cap)) << std::hex << static_cast<unsigned>(small);
    EXPECT_EQ(lo, u8(small)) << std::hex << static_cast<unsigned>(cap);
  }
}

TEST(LetterCase, WholeCP1251Table) {
  const ft::OsRule os = rules(true);
  for (int c = 1; c < 256; ++c) {
    const bool small = (c >= 'a' && c <= 'z') || c >= 224;
    const bool capital = (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 223);
    const char ch = static_cast<char>(c);
    // Where char is signed, bytes above 127 are negative; the cast brings them back to 128 to 255
    // for the comparison with c.
    EXPECT_EQ(static_cast<unsigned char>(ft::toupperchar(ch, os)), small ? c - 32 : c) << c;
    std::string l(1, ch);
    ft::tolower(l, os);
    if (c != ' ') {
      EXPECT_EQ(static_cast<unsigned char>(l[0]), capital ? c + 32 : c) << c;
    }
  }
}

TEST(LetterCase, ToUpperCharUnderLinuxRulesTouchesOnlyASCII) {
  const ft::OsRule os = rules(false);
  // One byte cannot hold a Cyrillic letter in UTF-8. 0xB0 can be the second byte of а (D0 B0), and
  // changing it without knowing its lead byte would damage other characters that contain it.
  EXPECT_EQ(ft::toupperchar('a', os), 'A');
  EXPECT_EQ(ft::toupperchar('z', os), 'Z');
  EXPECT_EQ(ft::toupperchar('1', os), '1');
  EXPECT_EQ(ft::toupperchar('\xE0', os), '\xE0');
  EXPECT_EQ(ft::toupperchar('\xB0', os), '\xB0');
}

// ---- value texts -----------------------------------------------------------------------

TEST(ValueTexts, EditDescriptorExamples) {
  // want leaves out the padding. In plain form a float shows six significant digits, so 123456.7
  // gives 123457., while 0.05 and 1234567 go to exponent form with seven; a double shows eight and
  // nine. A three-digit exponent takes the place of the E, as in +100.
  struct Case {
    std::string got, want;
  } cases[] = {
      {ft::inttostr(42), "42"},
      {ft::inttostr(-7), "-7"},
      {ft::inttostr(2147483647), "2147483647"},
      {ft::inttostr(INT32_MIN), "-2147483648"},
      {ft::inttostr(0), "0"},
      {ft::int2tostr(42), "42"},
      {ft::int2tostr(-32768), "-32768"},
      {ft::realtostr(1.0f), "1.00000"},
      {ft::realtostr(123456.7f), "123457."},
      {ft::realtostr(1234567.0f), "1.234567E+06"},
      {ft::realtostr(0.05f), "5.000000E-02"},
      {ft::realtostr(0.0f), "0.00000"},
      {ft::realtostr(-1.0f), "-1.00000"},
      {ft::realtostr(0.1f), "0.100000"},
      {ft::doubletostr(1.0), "1.0000000"},
      {ft::doubletostr(123456789.0), "1.23456789E+08"},
      {ft::doubletostr(1.0e100), "1.00000000+100"},
      {ft::doubletostr(0.0), "0.0000000"},
      {ft::logtostr(true), "T"},
      {ft::logtostr(false), "F"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, pad(c.want, 16));
  // Spelled out in full, ten digits and six blanks, so that the width of 16 does not rest on pad
  // alone.
  EXPECT_EQ(ft::inttostr(2147483647), "2147483647      ");
}

// ---- character counts ------------------------------------------------------------------

TEST(CharCounts, StrLenChars) {
  const std::string mir = "\xD0\x9C\xD0\xB8\xD1\x80";  // Мир
  // Trailing blanks are not counted. Under the Linux rules a complete sequence counts as one
  // character; in a broken one each byte counts, so E2 82 x gives 3.
  struct Case {
    std::string s;
    int win, linux;
  } cases[] = {
      {mir, 6, 3},
      {mir + "   ", 6, 3},
      {"", 0, 0},
      {"    ", 0, 0},
      {"ab  ", 2, 2},
      {"\xE2\x82\xAC", 3, 1},      // €: one character of three bytes
      {"\xF0\x9F\x98\x80", 4, 1},  // one character of four bytes
      {"a\xE2\x82\xAC"
       "b",
       5, 3},
      {"\xD0", 1, 1},  // a lone lead byte
      {"\xD0"
       "A",
       2, 2},  // a lead byte without its continuation
      {"\xE2\x82"
       "x",
       3, 3},           // a cut 3-byte sequence counts byte by byte
      {kCpCaps, 8, 8},  // CP1251 bytes are no UTF-8 sequences
  };
  for (bool win : {true, false}) {
    const ft::OsRule os = rules(win);
    for (const auto& c : cases)
      EXPECT_EQ(ft::strlenchars(c.s, os), win ? c.win : c.linux)
          << rulename(win) << " [" << c.s << "]";
  }
}

TEST(CharCounts, StrCopyChars) {
  const std::string mir = "\xD0\x9C\xD0\xB8\xD1\x80";
  const std::string x127(127, 'x');
  // n counts characters of the rule set: 3 of Мир are the bytes D0 9C D0 under Windows and all six
  // bytes under Linux. The result is 128 bytes in both, so at the limit Windows keeps the D0 of Я
  // as byte 128 and Linux leaves a blank there. A count of 0 or -1 gives blanks alone.
  struct Case {
    std::string s;
    int n;
    std::string win, linux;
  } cases[] = {
      {mir, 2, "\xD0\x9C", "\xD0\x9C\xD0\xB8"},
      {mir, 3, "\xD0\x9C\xD0", mir},
      {mir, 10, mir, mir},
      {mir, 0, "", ""},
      {mir, -1, "", ""},
      {"   ", 3, "", ""},
      {"a\xE2\x82\xAC"
       "b",
       2, "a\xE2", "a\xE2\x82\xAC"},
      {" a b", 2, " a", " a"},
      {x127 + "\xD0\xAF", 200, x127 + "\xD0", x127},  // Я is not split at 128 bytes
  };
  for (bool win : {true, false}) {
    const ft::OsRule os = rules(win);
    for (const auto& c : cases) {
      const std::string r = ft::strcopychars(c.s, c.n, os);
      EXPECT_EQ(r, pad(win ? c.win : c.linux, 128)) << rulename(win) << " [" << c.s << "] " << c.n;
    }
  }
}

}  // namespace
