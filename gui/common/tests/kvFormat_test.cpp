/*
 * Pins down gui::kvFormat, a printf-like formatter whose output differs from C's in places such as
 * the digits of an exponent. A table pairs one format and one argument with the exact text
 * expected, and a second test lists calls that must end in gui::FormatError. The tests share no
 * state, so a new directive needs just a new row.
 */
#include "gui/common/kvFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using gui::kvFormat;

// The literal picks the kind of argument: 42LL is an integer, 1.5 a real number, QString a text.
// The kind is checked against the directive, so a plain int or a char literal is no substitute
// here.
struct FormatCase {
  const char* format;
  gui::FormatArg arg;
  const char* text;
};

TEST(KvFormat, DirectiveTable) {
  const double inf = std::numeric_limits<double>::infinity();
  // Without a precision %f gives two decimals. In %e the precision counts significant digits, not
  // decimals: 1234.5 with %.3e is 1.23E+003. Exponents have at least three digits.
  const std::vector<FormatCase> cases = {
      {"%d", 42LL, "42"},
      {"%5d|", -42LL, "  -42|"},
      {"%-5d|", 42LL, "42   |"},
      {"%.3d", -7LL, "-007"},
      {"%s", QString("Канал"), "Канал"},
      {"%-8s|", QString("Канал"), "Канал   |"},  // widths count characters
      {"%8s|", QString("ab"), "      ab|"},
      {"%.2s", QString("abc"), "ab"},
      {"%f", 1.5, "1.50"},
      {"%-6.2f", 21.0, "21.00 "},
      {"%-6.2f", 8.0, "8.00  "},
      {"%8.3f", -2.5, "  -2.500"},
      {"%.0f", 2.5, "2"},
      {"%.1f", 0.25, "0.2"},  // 0.25 is exact: ties to even
      {"%f", 3LL, "3.00"},
      {"%e", 1.5, "1.50000000000000E+000"},
      {"%.3e", 1234.5, "1.23E+003"},
      {"%.3e", -0.000123456, "-1.23E-004"},
      {"%.3e", 1e-300, "1.00E-300"},
      {"%.1e", 5.0, "5E+000"},
      {"%12.3e|", 1.0, "   1.00E+000|"},
      {"%.5g", 0.5, "0.5"},
      {"%.5g", 123456.0, "1.2346E+005"},
      {"%.5g", 12345.0, "12345"},
      {"%.5g", 1.5e-7, "1.5E-007"},
      {"%.5g", 0.0001, "0.0001"},
      {"%.5g", 0.00001, "1E-005"},
      {"%.5g", 1e100, "1E+100"},
      {"%g", 100.0, "100"},
      {"%g", 0.1, "0.1"},
      {"%.5g", -0.0, "-0"},
      {"%G", 2.0, "2"},
      {"%.5g", inf, "INF"},
      {"%8.2f|", -inf, "    -INF|"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(kvFormat(c.format, {c.arg}), c.text) << c.format;
  EXPECT_EQ(kvFormat("%d%% of %s: %5.1f", {3LL, QString("всех"), 12.34}), "3% of всех:  12.3");
  EXPECT_EQ(kvFormat("no directive", {}), "no directive");
}

// An integer is accepted by %f (3LL gives 3.00), but a real number is refused by %d.
TEST(KvFormat, FormatErrors) {
  EXPECT_THROW(kvFormat("%d", {1.5}), gui::FormatError);
  EXPECT_THROW(kvFormat("%s", {1LL}), gui::FormatError);
  EXPECT_THROW(kvFormat("%f", {QString("x")}), gui::FormatError);
  EXPECT_THROW(kvFormat("%d %d", {1LL}), gui::FormatError);
  EXPECT_THROW(kvFormat("%x", {1LL}), gui::FormatError);
  EXPECT_THROW(kvFormat("%0:s", {QString("x")}), gui::FormatError);
  EXPECT_THROW(kvFormat("%*d", {1LL}), gui::FormatError);
  EXPECT_THROW(kvFormat("50%", {}), gui::FormatError);
  EXPECT_THROW(kvFormat("%99999f", {1.0}), gui::FormatError);
}

}  // namespace
