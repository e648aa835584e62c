// End-to-end runs of casebuild on Russian texts: the widths of the case language count
// characters, so a text reaches the compiled case and the listing whole, from a UTF-8 K-file as
// from a CP1251 one; the names of the binary variables file keep their byte width.
#include <gtest/gtest.h>

#include "ftools/tests/casebuild_run.h"
#include "os/atEncoding.h"

using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// n Cyrillic letters, the lower-case alphabet over and over from letter `from`.
std::string cyr(int n, int from = 0) {
  static const char* const kAbc[] = {"а", "б", "в", "г", "д", "е", "ё", "ж", "з", "и", "й",
                                     "к", "л", "м", "н", "о", "п", "р", "с", "т", "у", "ф",
                                     "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я"};
  std::string s;
  for (int i = 0; i < n; ++i) s += kAbc[(from + i) % 33];
  return s;
}

// A K-file that compiles to its end with the title block in [Main], a Special Data text, a
// PHI variable of 16 Cyrillic letters and two character keys of a user section.
std::string kfile(const std::string& title) {
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 1\n" + title,
       .spedata = "C(\"Текст\") = " + cyr(100, 1) + "\n",
       .phi = "Used(АБВГДЕЖЗИЙКЛМНОП)\n",
       // s2 = ... is a line of 200 characters: only its first 128 are read
       .tail = "[My Data]\ncha(s, s2)\ns = " + cyr(100, 2) + "\ns2 = " + cyr(195, 3) + "\n"});
}

struct TextCase {
  const char* name;
  bool cp1251;        // the K-file in CP1251 (converted on reading) or in UTF-8
  std::string title;  // the lines that give VariantTitle
  std::string want;   // the title the compiled case and the listing carry
};

}  // namespace

TEST(CasebuildText, RussianTextsKeepTheirLength) {
  const std::string t72 = cyr(72), a = cyr(61, 5), b = cyr(61, 9), c = cyr(60, 11);
  const TextCase cases[] = {
      // 87 characters, 159 bytes in UTF-8
      {"one_line_utf8", false, "VariantTitle = " + t72 + "\n", t72},
      {"one_line_cp1251", true, "VariantTitle = " + t72 + "\n", t72},
      // 122 letters over two lines, joined by a blank
      {"continued_utf8", false, "VariantTitle = " + a + " &\n" + b + "\n", a + " " + b},
      {"continued_cp1251", true, "VariantTitle = " + a + " &\n" + b + "\n", a + " " + b},
      // 182 characters over three lines: the title keeps its first 160
      {"too_long_utf8", false, "VariantTitle = " + c + " &\n" + c + " &\n" + c + "\n",
       c + " " + c + " " + c.substr(0, 38 * 2)},
  };
  for (const TextCase& k : cases) {
    SCOPED_TRACE(k.name);
    Sandbox sb(k.name);
    const std::string text = kfile(k.title);
    sb.file("case.k", k.cp1251 ? os::utf8_to_cp1251(text) : text);
    const Result r = sb.run({"case.k", "-nologo", "-list"});
    ASSERT_EQ(r.rc, 2);
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    EXPECT_EQ(cbtest::section(kid, "[MAIN]")[1], "VARTITLE,0,\"" + k.want + "\"");
    EXPECT_EQ(cbtest::section(kid, "[CHAR SPEDATA]"),
              (Lines{"[CHAR SPEDATA]", "NAME,1,\"Текст\"", "VALUE,1,\"" + cyr(100, 1) + "\""}));
    EXPECT_EQ(cbtest::section(kid, "[MY DATA]"),
              (Lines{"[MY DATA]", "S,0,\"" + cyr(100, 2) + "\"", "S2,0,\"" + cyr(123, 3) + "\""}));
    const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
    ASSERT_GE(phi.size(), 2u);
    EXPECT_EQ(phi[1], "NAME,1,\"АБВГДЕЖЗИЙКЛМНОП\"");
    // the variables file keeps a name in 16 bytes: eight Cyrillic letters
    const std::string kphi = cbtest::readbytes(sb.work() / "t.kphi");
    ASSERT_GE(kphi.size(), 40u);
    EXPECT_EQ(kphi.substr(24, 16), "АБВГДЕЖЗ");
    const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
    EXPECT_NE(
        std::find(lst.begin(), lst.end(), "  1.VariantTitle........................= " + k.want),
        lst.end());
  }
}
