// The database blocks rewritten into property statements, and the long statement lines of the
// temporary file split so that the statement reader reassembles them whole.
#include "compile/coProp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/tests/casebuild_finding.h"
#include "ftools/atString.h"

namespace {

using Lines = std::vector<std::string>;

const Lines kDB = {
    "! the head of the file",
    "[F#Water]",
    "!#RusName=Вода",
    "Dens = 1000 ! kg/m3",
    "  Visc =1.0E-6   ",
    "! Cond = 5",
    "Not an entry",
    "   ",
    "Key with blanks = a = b !",
    "    [F#Later]",  // not a header: it does not begin with "["
    "[F#WaterSalt]",
    "Salt = 35",
    "[s#STEEL  ]",
    "Cond=50",
    "[F#" + std::string(40, 'k'),  // no "]": not a header, and not an entry of the block before
    "[F#Long]",
    std::string(60, 'K') + " = 1",
    "V = " + std::string(300, '1'),
};

TEST(CoCopyDBSection, BlocksBecomePropertyStatements) {
  const struct {
    const char* prefix;
    const char* material;
    Lines want;
  } cases[] = {
      // comment lines and blank lines go, a comment is cut off, a line without "=" passes
      {"F#",
       "Water",
       {"PROP(\"Water.Dens\") =  1000", "PROP(\"Water.Visc\") = 1.0E-6", "Not an entry",
        "PROP(\"Water.Key with blanks\") =  a = b", "    [F#Later]"}},
      // the block of Water does not serve WaterSalt, nor the other way round
      {"F#", "WaterSalt", {"PROP(\"WaterSalt.Salt\") =  35"}},
      // the header without regard to letter case and trailing blanks; the material trimmed
      {"S#", "Steel  ", {"PROP(\"Steel.Cond\") = 50"}},
      // the key cut to 50 characters, the statement to 256
      {"F#",
       "Long",
       {"PROP(\"Long." + std::string(50, 'K') + "\") =  1",
        ft::trimcut("PROP(\"Long.V\") =  " + std::string(300, '1'), 256)}},
  };
  co::CoDiag d;
  cbtest::testdiag(d);
  for (const auto& c : cases) {
    Lines got;
    EXPECT_EQ(cbtest::finding([&] { got = co::coCopyDBSection(d, kDB, c.prefix, c.material); }), "")
        << c.material;
    EXPECT_EQ(got, c.want) << c.material;
  }
}

TEST(CoCopyDBSection, MissingBlockIsMessage156) {
  co::CoDiag d;
  cbtest::testdiag(d);
  const auto copy = [&](const char* prefix, const char* material) {
    return cbtest::finding([&] { co::coCopyDBSection(d, kDB, prefix, material); });
  };
  EXPECT_EQ(copy("F#", "Wat"), "C156 \"F#Wat\"");  // a block is found by its whole name
  EXPECT_EQ(copy("S#", "Water"), "C156 \"S#Water\"");
  EXPECT_EQ(copy("F#", "Later"), "C156 \"F#Later\"");
  EXPECT_EQ(copy("F#", std::string(40, 'k').c_str()), "C156 \"F#" + std::string(40, 'k') + "\"");
}

// What the statement reader makes of the lines: each cut to 128 columns and trimmed, a closing
// "&" taken off and the next line joined with one blank.
std::string joined(const Lines& lines) {
  std::string s;
  for (const auto& line : lines) {
    std::string l = ft::trimcut(line, 128);
    const bool more = !l.empty() && l.back() == '&';
    if (more) l.pop_back();
    s = s.empty() ? ft::trimr(l) : ft::trimr(s) + " " + ft::triml(l);
  }
  return s;
}

TEST(CoStmtLines, LongLinesAreContinued) {
  const std::string table =
      "PROP(\"Water.CP\") = MyTable(X, 0, 4217, 10, 4192, 20, 4182, 30, "
      "4178, 40, 4179, 50, 4181, 60, 4184, 70, 4190, 80, 4196, 90, 4205, "
      "100, 4216)";
  const std::string commas = "V = " + ft::trimr(std::string(150, ',')) + "1";
  const std::string solid = "V = " + std::string(300, '9');
  const struct {
    std::string line;
    std::size_t pieces;
    std::string reads;  // the statement the reader assembles
  } cases[] = {
      {"PROP(\"Water.Dens\") = 1000", 1, "PROP(\"Water.Dens\") = 1000"},
      {std::string(128, 'x'), 1, std::string(128, 'x')},
      // cut at a blank
      {table, 2, table},
      {table + "   ", 2, table},
      // after the blank, cut after a comma: the blank the reader puts there changes no value
      {commas, 3, "V = " + std::string(127, ',') + " " + std::string(23, ',') + "1"},
      // no blank or comma: cut after 127 characters (the calculator reads past blanks)
      {solid, 4,
       "V = " + std::string(127, '9') + " " + std::string(127, '9') + " " + std::string(46, '9')},
  };
  for (const auto& c : cases) {
    const Lines got = co::coStmtLines(c.line);
    EXPECT_EQ(got.size(), c.pieces) << c.line;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(got[i].size(), 128u) << c.line;
      EXPECT_EQ(got[i].back() == '&', i + 1 < got.size()) << c.line;
    }
    EXPECT_EQ(joined(got), c.reads) << c.line;
  }
}

}  // namespace
