// In-process tests of the line writers of the compiled case.
#include "compile/coKid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "compile/coIO.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"
#include "os/atOS.h"

namespace {

// Trailing blanks survive and line ends do not. A file that cannot be opened gives an empty list,
// the same as an empty file.
std::vector<std::string> lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

TEST(CoKid, WritersWriteNothingBeforeTheCaseIsOpen) {
  co::CoDiag c;
  co::coInitIO(c);
  // not even the check of a quoted text runs: the line is dropped without a finding
  EXPECT_NO_THROW(co::coPutText(c, "T", 0, "a\"b"));
  co::coPutSection(c, "MAIN");
  co::coPutInt(c, "I", 0, 1);
  co::coPutReal(c, "R", 0, 1.0f);
  co::coPutLog(c, "L", 0, true);
  co::coPutLine(c, "x,y");
  EXPECT_EQ(c.retcode, 0);
}

TEST(CoKid, KeyLinesAndTheirValueTexts) {
  kvtest::TempDir dir;
  const std::string kid = (dir.path() / "case.kid").string();
  co::CoDiag c;
  co::coInitIO(c);
  // The writers name no unit; their lines land in the file opened here as unit 1.
  ASSERT_TRUE(co::coOpenTextUnit(c, 1, kid, true));
  co::coPutSection(c, "MY DATA  ");
  co::coPutText(c, "EMPTY", 0, "");
  co::coPutText(c, "NAME  ", 12, "  a, b  ");  // leading blanks stay, trailing ones go
  co::coPutInt(c, "N", 0, -17);
  co::coPutInt(c, "BIG", 2, 2147483647);
  // Reals in fixed form carry six digits: 0 prints as 0.00000 and 123456.7 as 123457., while
  // 1234567 and 0.05 fall outside that form and take an exponent with one digit before the point.
  co::coPutReal(c, "ZERO", 0, 0.0f);
  co::coPutReal(c, "MEGA", 0, 1234567.0f);
  co::coPutReal(c, "ROUND", 0, 123456.7f);
  co::coPutReal(c, "SMALL", 0, 0.05f);
  co::coPutReal(c, "NEG", 1, -1.0e30f);
  co::coPutLog(c, "YES", 0, true);
  co::coPutLog(c, "NO", 0, false);
  co::coPutLine(c, " c#9.81                         ");
  co::coPutLine(c, "0.500000,350.000");
  // Closing first makes sure buffered lines are in the file before it is read back.
  co::coCloseUnit(c, 1);
  EXPECT_EQ(lines(kid),
            (std::vector<std::string>{"[MY DATA]", "EMPTY,0,\"\"", "NAME,12,\"  a, b\"", "N,0,-17",
                                      "BIG,2,2147483647", "ZERO,0,0.00000", "MEGA,0,1.234567E+06",
                                      "ROUND,0,123457.", "SMALL,0,5.000000E-02",
                                      "NEG,1,-1.000000E+30", "YES,0,T", "NO,0,F",
                                      " c#9.81                         ", "0.500000,350.000"}));
}

// The value is written between quotes, so a quote inside would end it early; the writer stops with
// code 8 instead.
TEST(CoKid, QuotedTextCannotBeWritten) {
  kvtest::TempDir dir;
  co::CoDiag c;
  co::coInitIO(c);
  ASSERT_TRUE(co::coOpenTextUnit(c, 1, (dir.path() / "case.kid").string(), true));
  try {
    co::coPutText(c, "T", 0, "a\"b");
    FAIL() << "no stop";
  } catch (const ft::StopError& e) {
    EXPECT_EQ(e.code, 8);
  }
  // The stop must leave no part of the line in the file.
  EXPECT_EQ(lines((dir.path() / "case.kid").string()), std::vector<std::string>{});
}

}  // namespace
