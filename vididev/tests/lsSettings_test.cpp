/*
 * Feeds short settings scripts through the statement parser and lsReadSettings, checks what they
 * leave in LsSettings and GraphScript, then tests variable lookup and rounding down to a power of
 * two. The script tests share applyscript, which carries both objects through a whole script, so a
 * later statement acts on what an earlier one left. The lookup and rounding tests call their
 * functions directly.
 */
#include "vididev/lsSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vididev/lsGraph.h"
#include "vididev/tests/lstest.h"

namespace {

// The settings and the graph-script object after the statements of a script, each offered to
// lsReadSettings; the statements that were no setting.
struct Applied {
  ls::LsSettings set;
  ls::GraphScript g;
  std::vector<std::string> others;
};
// A reader error is not caught here but passes to the caller, which the bad-word test relies on.
// The directory is declared before the script object so that it is destroyed after it.
void applyscript(Applied& a, const std::string& script) {
  kvtest::TempDir d;
  ft::LsScript s;
  lstest::openscript(s, d, script);
  while (ft::lsParseStatement(s))
    if (!ls::lsReadSettings(s, a.set, a.g)) a.others.push_back(ft::lsGetStatementName(s));
}

TEST(LsSettings, IntegerSettingsTakeOnlyTheirRange) {
  struct Case {
    std::string script;
    int graphsize, msgsize, width;
  };
  // A well-formed number out of range is skipped without an error and the value in force stays: in
  // the last case 12 is taken, then 0 is refused, leaving 12 and not the default 11. Both ends, 4
  // and 23 for the fonts, 1 and 9 for the width, are accepted.
  const Case cases[] = {
      {"", 11, 10, 3},
      {"PlotFontSize = 30\nPlotMSGFontSize = 3\nPlotLineWidth = 10", 11, 10, 3},
      {"PlotFontSize = 4\nPlotMSGFontSize = 23\nPlotLineWidth = 1", 4, 23, 1},
      {"PlotFontSize = 23\nPlotMSGFontSize = 4\nPlotLineWidth = 9", 23, 4, 9},
      {"plotfontsize = 12\nPlotFontSize = 0", 12, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Applied a;
    applyscript(a, c.script + "\n");
    EXPECT_EQ(a.g.GraphFontSize, c.graphsize);
    EXPECT_EQ(a.g.MsgFontSize, c.msgsize);
    EXPECT_EQ(a.g.LineWidth, c.width);
  }
}

TEST(LsSettings, BlocksResetTheirSettingsButKeepTheColours) {
  Applied a;
  applyscript(
      a,
      "IsPLOT = F\nIsOUT = yes\nIsPYTHON = .T.\nIsFluct = T\nPrefixOutFiles = run1_\n"
      "FracPoints = 0.5\nTolCompare = 1e-2\nPlotLineColor = Green\nPlotLineColor2 = Fuchsia\n"
      "PlotMarkerColor(Navy)\nPlotFontSize = 14\nSignal(U)\nFile = probe.dat\n");
  EXPECT_FALSE(a.set.IsPLOT);
  EXPECT_TRUE(a.set.IsOUT);
  EXPECT_TRUE(a.set.IsPYTHON);
  EXPECT_TRUE(a.set.IsFluct);
  EXPECT_EQ(a.set.PrefixOutFiles, "run1_");
  EXPECT_EQ(a.set.FracPoints, 0.5f);
  EXPECT_EQ(a.set.TolCompare, 1e-2f);
  EXPECT_EQ(a.others, (std::vector<std::string>{"Signal", "File"}));
  // Moved off their reset values by hand, since the script above does not set them; otherwise the
  // checks after the reset would prove nothing.
  a.set.F0 = 10.0f;
  a.set.A = 1e-3f;

  ls::lsResetSettings(a.set);  // the next block
  EXPECT_TRUE(a.set.IsPLOT);
  EXPECT_FALSE(a.set.IsOUT);
  EXPECT_FALSE(a.set.IsPYTHON);
  EXPECT_FALSE(a.set.IsFluct);
  EXPECT_EQ(a.set.PrefixOutFiles, "?");
  EXPECT_EQ(a.set.FracPoints, 0.02f);
  EXPECT_EQ(a.set.TolCompare, 0.001f);
  EXPECT_EQ(a.set.F0, -1.0f);
  EXPECT_EQ(a.set.A, 0.0f);
  // Colours, font sizes and line width hold for the run; names are cut to six characters.
  const ls::LsColours defaults;
  // Starting from the defaults and changing only the entries the script named also shows that the
  // other colours were left alone.
  std::array<std::string, ls::kLsColours> line = defaults.line, marker = defaults.marker;
  line[0] = "Green";
  line[1] = "Fuchsi";
  marker[0] = "Navy";
  EXPECT_EQ(a.set.colours.line, line);
  EXPECT_EQ(a.set.colours.marker, marker);
  EXPECT_EQ(a.g.GraphFontSize, 14);
}

TEST(LsSettings, BadWordsThrowTheReadersError) {
  struct Case {
    std::string line;
    ft::LsErrorKind kind;
  };
  const Case cases[] = {
      {"IsPLOT = 1", ft::LsErrorKind::Logical},
      {"IsOUT = ", ft::LsErrorKind::Syntax},
      {"PlotFontSize = 12.5", ft::LsErrorKind::Integer},
      {"PlotLineWidth = big", ft::LsErrorKind::Integer},
      {"FracPoints = 1.5d0", ft::LsErrorKind::Real},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Applied a;
    // Stays empty if nothing is thrown, and an empty optional equals no kind, so a missing error
    // fails the check.
    std::optional<ft::LsErrorKind> got;
    try {
      applyscript(a, c.line + "\n");
    } catch (const ft::LsScriptError& e) {
      got = e.kind;
    }
    EXPECT_EQ(got, c.kind);
  }
}

TEST(LsSettings, VariableTexts) {
  const std::vector<std::string> names{"U", "V", "W", "Pres", "V"};
  struct Case {
    std::string text;
    int n1, n2;
    std::string name, fname;
  };
  // Numbers count from 1, and 0 means not found. A failed product zeroes both numbers and sets the
  // name to "?" but leaves fname as it was, hence the "prev" seed; a single unknown name is still
  // copied.
  const Case cases[] = {
      {"U", 1, 0, "U", "U"},       {"pres", 4, 0, "pres", "pres"},
      {"V", 5, 0, "V", "V"},  // a later equal name wins
      {"Q", 0, 0, "Q", "Q"},  // not loaded: the names all the same
      {"U*V", 1, 5, "U*V", "UxV"}, {"w*u", 3, 1, "w*u", "wxu"},
      {"U*Q", 0, 0, "?", "prev"},  {"U*V*W", 0, 0, "?", "prev"},  // the second part holds a "*"
      {"U*", 0, 0, "?", "prev"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ls::LsVariable v;
    v.fname = "prev";
    int n1 = -1, n2 = -1;
    ls::lsParseVarPair(names, c.text, v, n1, n2, ft::OsRule::Linux);
    EXPECT_EQ(n1, c.n1);
    EXPECT_EQ(n2, c.n2);
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.fname, c.fname);
  }
  EXPECT_EQ(ls::lsFindVariable(names, "pres ", ft::OsRule::Linux), 4);
  // Unlike lsParseVarPair, which gives 5 for the repeated V.
  EXPECT_EQ(ls::lsFindVariable(names, "V", ft::OsRule::Linux), 2);  // the first one
  EXPECT_EQ(ls::lsFindVariable(names, "Q", ft::OsRule::Linux), 0);
  EXPECT_EQ(ls::lsFindVariable({}, "U", ft::OsRule::Linux), 0);
}

TEST(LsSettings, Pow2Floor) {
  // Anything below 1 gives 1. The largest int gives 2^30, because 2^31 does not fit in an int.
  const std::pair<int, int> cases[] = {
      {1000, 512}, {1024, 1024}, {1, 1},       {0, 1},
      {-5, 1},     {3, 2},       {1025, 1024}, {2147483647, 1073741824}};
  for (const auto& [n, p] : cases) EXPECT_EQ(ls::lsPow2Floor(n), p) << n;
}

}  // namespace
