// The listing printer and the dumps into the debug file; each expected line was worked out by
// hand from the layouts (widths, dots, column positions).
#include "core/base/acPrint.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// A serial context with the listing (unit 1) and the debug file (unit 3) open.
struct Printer {
  // Members are destroyed in reverse order, so the context goes before the folder that holds its
  // open files.
  kvtest::TempDir dir;
  HcContext c;
  Printer() {
    hctest::setup(c);
    acOpenUnit(c.units, kLuListing, dir.root() + "case.lst");
    acOpenUnit(c.units, kLuDebug, dir.root() + "case.deb");
  }
  Lines listing() {
    // Closing brings buffered lines to disk before the file is read. It closes the debug file too,
    // so a test calls listing() or debug() once, after its last print.
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.path() / "case.lst");
  }
  Lines debug() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.path() / "case.deb");
  }
};

std::string dots(int n) {
  // n must not be negative: the cast would turn it into a huge length and the string constructor
  // would throw.
  return std::string(static_cast<std::size_t>(n), '.');
}

TEST(AcPrintHeader, CentredTitles) {
  Printer p;
  // Width 20 gives a titled line of 24 characters after the two leading blanks: 8 dashes, the 8
  // characters of (Solver), 8 dashes.
  acPrintHeader(p.c, 20, "Solver");
  // The title is longer than the width; one dash is still kept on either side and the title is not
  // cut.
  acPrintHeader(p.c, 4, "Longtitle");
  // Without a title there are no brackets and the line is exactly as many dashes as the width,
  // here 5.
  acPrintHeader(p.c, 5, "");
  // Letters are counted, not bytes: the bracketed title has 10 characters, leaving 7 dashes on
  // either side. Counted as UTF-8 it would be 18 bytes and the line would come out too short.
  acPrintHeader(p.c, 20, "Давление");
  EXPECT_EQ(p.listing(), (Lines{"", "  --------(Solver)--------", "", "  -(Longtitle)-", "",
                                "  -----", "", "  -------(Давление)-------"}));
}

TEST(AcPrintItem, DottedLabelsAndValues) {
  Printer p;
  // The header's width also becomes the label width of the items after it: MaxSweep has 8 letters
  // and gets 12 dots to fill 20 columns.
  acPrintHeader(p.c, 20, "Solver");
  acPrintItemInt(p.c, "MaxSweep", 500);
  // A label of 25 letters is cut to 19 so that one dot still separates it from the equals sign.
  // The value loses its trailing blanks.
  acPrintItemText(p.c, "ABCDEFGHIJKLMNOPQRSTUVWXY", "text   ");
  acPrintItemReal(p.c, "Relax", 'R', 0.5f, "m/s");
  // The empty unit still leaves the blank that separates value and unit, so the expected line ends
  // in a blank.
  acPrintItemReal8(p.c, "Exact", 'E', 1.0, "");
  acPrintItemLogical(p.c, "Flag", true);
  acPrintItemInt(p.c, "Давление", -3);
  // The same cut on two-byte letters: 19 letters stay, which a cut by bytes would not give.
  acPrintItemInt(p.c, "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", 1);
  // Exactly 20 letters fill the label field, so nothing is cut and no dot follows.
  acPrintItemText(p.c, std::string(20, 'L'), "x");
  EXPECT_EQ(p.listing(), (Lines{
                             "",
                             "  --------(Solver)--------",
                             "  1.MaxSweep" + dots(12) + "= 500",
                             "  2.ABCDEFGHIJKLMNOPQRS.= text",
                             "  3.Relax" + dots(15) + "= 0.500000 m/s",
                             "  4.Exact" + dots(15) + "= 1.0000000 ",
                             "  5.Flag" + dots(16) + "=    T ",
                             "  6.Давление" + dots(12) + "= -3",
                             "  7.ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ.= 1",
                             "  8." + std::string(20, 'L') + "= x",
                         }));
}

TEST(AcPrintItem, NumbersBeyond99AreStars) {
  Printer p;
  acPrintHeader(p.c, 4, "T");
  for (int i = 1; i <= 100; ++i) acPrintItemInt(p.c, "n", i);
  const Lines l = p.listing();
  // The header takes two lines, a blank one and the title, so item i is element i + 1 of the
  // listing: 2 + 100 = 102 lines. The item number has two columns, and 100 overflows them into
  // asterisks, while the value is printed in full.
  ASSERT_EQ(l.size(), 102u);
  EXPECT_EQ(l[100], " 99.n...= 99");
  EXPECT_EQ(l[101], " **.n...= 100");
}

TEST(AcPrintBanner, ListingAndConsoleWithAndWithoutTheEdition) {
  const Lines ten = {std::string(56, '='),
                     "        N      ",
                     "   *****^*****    : Kvor:",
                     "   *         *    : Version 9.99 (x)",
                     " A >    *    > E  :------------------------------------",
                     "   *         *    : notice",
                     "   *****^*****    :------------------------------------",
                     "        S         ",
                     std::string(56, '='),
                     " "};
  Printer p;
  // The missing-text mark in place of text 125 means that no edition is named, and the banner ends
  // after its ten common lines.
  p.c.msg.Solver[125] = "?????";
  const hctest::Ended e = hctest::run([&] { acPrintBannerConsole(p.c, "9.99 (x)", "notice   "); });
  EXPECT_EQ(e.console, ten);
  acPrintBannerListing(p.c, "9.99 (x)", "notice   ");
  // With a real text in 125 the second listing banner gains four lines, so the listing holds 10 +
  // 10 + 4.
  p.c.msg.Solver[125] = "Учебная";
  acPrintBannerListing(p.c, "9.99 (x)", "notice");
  Lines want = ten;
  want.insert(want.end(), ten.begin(), ten.end());
  want.insert(want.end(),
              {"*** ------", "*** Edition of this installation                : Учебная",
               "*** Given with the suite's licence. ", "*** ------"});
  EXPECT_EQ(p.listing(), want);
}

TEST(AcPrintSolverLine, Prefix) {
  Printer p;
  acPrintSolverLine(p.c, "Start   ");
  EXPECT_EQ(p.listing(), Lines{" Solver :-) Start"});
}

// A 2 x 2 plane with a given format: the offsets number columns and rows, the unset-cell mark
// shows stars, a value too wide for its field asterisks.
TEST(AcPrintSection, LayoutOfOneBlock) {
  Printer p;
  std::vector<float> v = {1.5f, -2.25f, -1.952e-7f, 1000.0f};
  // The braces give the lowest and highest index of each direction. X runs fastest, so the first
  // two values form row 1 and the last two row 2.
  const StkArray3<const float> a{v.data(), {1, 1, 1}, {2, 2, 1}};
  // The offsets are added to the printed numbers: columns 1 and 2 become 11 and 12, rows 1 and 2
  // become 21 and 22. In f6.2 the value 1000.00 needs 7 places and has 6.
  acPrintRealSection(p.c, a, 'z', 1, "T", "f6.2", {10, 20, 0});
  // A column is the field and one blank, 6 + 1 = 7, so two columns need 14 dashes after the bar.
  const std::string rule = " ----|--------------";
  EXPECT_EQ(p.debug(), (Lines{"", "Section Iz=  1 : T :  1", rule, " Y/X=|   11     12  ", rule,
                              "  21 |  1.50  -2.25 ", "  22 |  ***  ****** ", rule}));
}

// The number of columns per block follows the column width: 75 / 12 = 6 by default for real(4)
// fields, 75 / 14 = 5 for real(8) fields; the last block holds the rest, none when there is none.
TEST(AcPrintSection, BlocksOfColumns) {
  struct Case {
    int columns;
    bool phi;
    std::vector<std::size_t> widths;  // of the rule of each block, with its leading blank
  };
  // The row label takes 6 characters. Twenty columns split into 6, 6, 6 and 2: three rules of 6 +
  // 6 * 12 = 78 and one of 6 + 2 * 12 = 30. Eighteen fill three blocks exactly, with no empty
  // fourth. Eleven real(8) columns give 5, 5 and 1: 6 + 5 * 14 = 76 twice, then 20.
  const Case cases[] = {
      {20, false, {78, 78, 78, 30}},
      {18, false, {78, 78, 78}},
      {11, true, {76, 76, 20}},
  };
  for (const Case& k : cases) {
    Printer p;
    const std::vector<float> v4(static_cast<std::size_t>(k.columns), 1.0f);
    const std::vector<double> v8(v4.begin(), v4.end());
    if (k.phi) {
      // An empty format and, in the other branch, a blank one both select the default field.
      acPrintPhiSection(p.c, {v8.data(), {1, 1, 1}, {k.columns, 1, 1}}, 'Z', 1, "P", "", {0, 0, 0});
    } else {
      acPrintRealSection(p.c, {v4.data(), {1, 1, 1}, {k.columns, 1, 1}}, 'Z', 1, "T", " ",
                         {0, 0, 0});
    }
    const Lines d = p.debug();
    std::vector<std::size_t> widths;
    int block = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
      // Block headings are found by their first word; the line right after a heading is the rule
      // whose length is measured.
      if (d[i].rfind("Section", 0) != 0) continue;
      ++block;
      EXPECT_EQ(d[i], "Section IZ=  1 : " + std::string(k.phi ? "P" : "T") + " :  " +
                          std::to_string(block));
      widths.push_back(d[i + 1].size());
    }
    EXPECT_EQ(widths, k.widths) << k.columns;
  }
}

// The axis picks the plane; an index outside the array is moved to its nearest plane; limits
// narrow the columns and rows.
TEST(AcPrintSection, PlanesAndLimits) {
  Printer p;
  // values 100*ix + 10*iy + iz over 2 x 3 x 2
  std::vector<float> v;
  // The loop over ix is innermost because the array view expects X to run fastest; in another
  // order the printed values would no longer name their own cell.
  for (int iz = 1; iz <= 2; ++iz)
    for (int iy = 1; iy <= 3; ++iy)
      for (int ix = 1; ix <= 2; ++ix) v.push_back(static_cast<float>(100 * ix + 10 * iy + iz));
  const StkArray3<const float> a{v.data(), {1, 1, 1}, {2, 3, 2}};
  // Index 99 is beyond ix = 1..2, so plane 2 is printed and all its values begin with 2.
  acPrintRealSection(p.c, a, 'X', 99, "A", "f4.0", {0, 0, 0});
  // Index -5 moves to plane 1. The limits are first and last column, then first and last row; row
  // 9 does not exist, so the rows stop at 2. The heading keeps the axis letter in the case it was
  // given.
  acPrintRealSection(p.c, a, 'y', -5, "B", "f4.0", {0, 0, 0}, SectionLimits{2, 2, 2, 9});
  const Lines d = p.debug();
  // X: plane ix = 2, columns iy 1..3, rows iz 1..2 (cw 5)
  EXPECT_EQ(d[1], "Section IX=  2 : A :  1");
  EXPECT_EQ(d[3], " Z/Y=|   1    2    3 ");
  EXPECT_EQ(d[5], "   1 |211. 221. 231. ");
  EXPECT_EQ(d[6], "   2 |212. 222. 232. ");
  // y: plane iy = 1, column ix 2 only, row iz 2 only
  EXPECT_EQ(d[9], "Section Iy=  1 : B :  1");
  EXPECT_EQ(d[11], " Z/X=|   2 ");
  EXPECT_EQ(d[13], "   2 |212. ");
  // The first section has 8 lines: a blank, the heading, a rule, the column numbers, a rule, two
  // rows and a rule. The second has one row less, and 8 + 7 = 15.
  EXPECT_EQ(d.size(), 15u);
}

TEST(AcPrintMapSection, FlagLettersInBlocksOfFour) {
  Printer p;
  std::vector<std::int32_t> v(5, 0);
  v[0] = (1 << 0) | (1 << 4) | (1 << 10);
  // The fifth cell has all sixteen flags set and falls alone into the second block.
  v[4] = 0xffff;
  acPrintMapSection(p.c, {v.data(), {1, 1, 1}, {5, 1, 1}}, 'Z', 1, {0, 0, 0});
  const Lines d = p.debug();
  // A block with one row has 6 lines from its heading to its last rule; the one blank line stands
  // before the first block, so 1 + 2 * 6 = 13.
  ASSERT_EQ(d.size(), 13u);
  EXPECT_EQ(d[1], "Section IZ=  1 : MapCV :  1");
  // Sixteen letters and a blank make a column of 17: 6 + 4 * 17 = 74.
  EXPECT_EQ(d[2].size(), 74u);
  const std::string gap(16, ' ');
  EXPECT_EQ(d[3], " Y/X=|" + std::string(9, ' ') + "1" + gap + "2" + gap + "3" + gap + "4" +
                      std::string(7, ' '));
  EXPECT_EQ(d[5], "   1 |B...w.....W..... ................ ................ ................ ");
  EXPECT_EQ(d[7], "Section IZ=  1 : MapCV :  2");
  EXPECT_EQ(d[11], "   1 |BGS.wesnlhWESNLH ");
}

TEST(AcFlagText, BitsAndLetters) {
  EXPECT_EQ(acFlagText(0), "................");
  // Bit n, counted from 0, is character n of the text: bits 0, 4 and 10 show as B, w and W.
  EXPECT_EQ(acFlagText((1 << 0) | (1 << 4) | (1 << 10)), "B...w.....W.....");
  // Bit 3 has no letter and stays a dot even when set, as it does in the next line with all bits
  // set.
  EXPECT_EQ(acFlagText(1 << 3), "................");
  EXPECT_EQ(acFlagText(-1), "BGS.wesnlhWESNLH");
}

TEST(AcDbg, LabelValueLines) {
  Printer p;
  // Labels lose their trailing blanks. Real(8) values show 7 significant digits and real(4) values
  // 5; the four blanks after a number are the room a G format keeps for an exponent.
  acDbgReal8Pair(p.c, "A  ", 1.0, "B", 2.0);
  acDbgReal8(p.c, "A", -0.25);
  acDbgRealPair(p.c, "x", 0.5f, "y", 100.0f);
  acDbgReal(p.c, "x", 0.5f);
  acDbgInt3(p.c, "i", 1, "j", -2, "k", 3);
  acDbgIntPair(p.c, "i", 1, "j", 2);
  acDbgInt(p.c, "n", 42);
  acDbgLogical(p.c, "ok", true);
  acDbgText(p.c, "name  ", "P");
  EXPECT_EQ(p.debug(), (Lines{
                           " A=   1.000000     , B=   2.000000    ",
                           " A= -0.2500000    ",
                           " x=  0.50000     , y=   100.00    ",
                           " x=  0.50000    ",
                           " i=       1 , j=      -2 , k=       3",
                           " i=       1 , j=       2",
                           " n=      42",
                           " ok=   T",
                           " name=P",
                       }));
}

TEST(AcItemFormat, DottedLabelInAFormat) {
  HcContext c;
  // The label width is set directly, since no header is printed here.
  c.print.ItemLabelWidth = 10;
  EXPECT_EQ(acItemFormat(c, "Relax", 2), "(' ',i2,'.','Relax.....=',g13.5,1x,a)");
  EXPECT_EQ(acItemFormat(c, "On", 0), "(' ',i2,'.','On........=',l4,1x,a)");
  // A quote inside the label is doubled so that the format's own string does not end there. The
  // padding counts the label as written: 4 characters and 6 dots make 10.
  EXPECT_EQ(acItemFormat(c, "it's", 4), "(' ',i2,'.','it''s......=',1x,a,1x,a)");
  // A string in place of the kind number is taken over as the value's format.
  EXPECT_EQ(acItemFormat(c, "Own", "f8.3"), "(' ',i2,'.','Own.......=',f8.3,1x,a)");
  // Kind 5 has no format and throws instead of producing a broken one.
  EXPECT_THROW(acItemFormat(c, "x", 5), std::out_of_range);
}

}  // namespace
