// The cell order file and the sub-domain file: bytes and lines written, read back, and the
// files the readers refuse.
#include "casefile/cord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using std::string_literals::operator""s;

using kvtest::bytesOf;

TEST(CellOrderFile, BytesOfThreeCellsAndReadBack) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/t.cord";
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    const std::vector<std::int64_t> New = {2, 3, 1}, Old = {3, 1, 2};
    ASSERT_TRUE(cf::writeCord(u, New, Old));
  }
  // hand-made: the kind, the count, both maps as little-endian 32-bit integers (16 + 8 x 3)
  EXPECT_EQ(bytesOf(name), "$B$ORD$3.01$"s + "\3\0\0\0"s + "\2\0\0\0\3\0\0\0\1\0\0\0"s +
                               "\3\0\0\0\1\0\0\0\2\0\0\0"s);
  std::vector<std::int32_t> New, Old;
  ASSERT_TRUE(cf::readCord(name, New, Old));
  EXPECT_EQ(New, (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(Old, (std::vector<std::int32_t>{3, 1, 2}));
}

TEST(CellOrderFile, RefusedFilesLeaveNothing) {
  kvtest::TempDir dir;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another kind", "$B$KGR$3.01$"s + "\1\0\0\0\1\0\0\0\1\0\0\0"s},
      {"a negative count", "$B$ORD$3.01$"s + "\xff\xff\xff\xff"s},
      {"shorter than its count", "$B$ORD$3.01$"s + "\2\0\0\0\1\0\0\0\2\0\0\0\2\0\0\0"s},
      {"no count", "$B$ORD$3.01$"s},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> New{9}, Old{9};
    EXPECT_FALSE(cf::readCord(dir.write("x.cord", c.bytes), New, Old)) << c.what;
    EXPECT_TRUE(New.empty() && Old.empty()) << c.what;
  }
  std::vector<std::int32_t> New, Old;
  EXPECT_FALSE(cf::readCord(dir.str() + "/none.cord", New, Old));
}

TEST(SubDomainFile, LinesOfSevenColumnsOfTenAndReadBack) {
  const cf::SubDomRec s{4, 1, 4, 3, 10, 2, 2, 1};
  EXPECT_EQ(cf::uparLine(s),
            "         1         4         3        10         2         2         1");
  EXPECT_EQ(cf::uparLine({1, 1234567890, 1234567890, 0, 0, 0, 0, 0}).substr(0, 20),
            "12345678901234567890");
  kvtest::TempDir dir;
  const std::string name = dir.write("t.upar", "$T$PAR$3.01$\n" + cf::uparLine(s) + "\n" +
                                                   cf::uparLine({3, 5, 7, 2, 7, 4, 4, 2}) + "\n");
  std::vector<cf::SubDomRec> t;
  ASSERT_TRUE(cf::readUpar(name, t));
  EXPECT_EQ(t, (std::vector<cf::SubDomRec>{s, {3, 5, 7, 2, 7, 4, 4, 2}}));
  for (const std::string& bad : {"$T$KID$3.01$\n"s, "$T$PAR$3.01$\n         1       abc\n"s})
    EXPECT_FALSE(cf::readUpar(dir.write("bad.upar", bad), t)) << bad;
}

}  // namespace
