// The cell order file and the sub-domain file: bytes and lines written, read back, and the
// files the readers refuse.
#include "casefile/cord.h"

#include <gtest/gtest.h>

#include <filesystem>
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
      {"a byte after the maps", "$B$ORD$3.01$"s + "\2\0\0\0\1\0\0\0\2\0\0\0\2\0\0\0\1\0\0\0\0"s},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> New{9}, Old{9};
    EXPECT_FALSE(cf::readCord(dir.write("x.cord", c.bytes), New, Old)) << c.what;
    EXPECT_TRUE(New.empty() && Old.empty()) << c.what;
  }
  std::vector<std::int32_t> New, Old;
  EXPECT_FALSE(cf::readCord(dir.str() + "/none.cord", New, Old));
}

// The .cord of 4500 cells (its second map copied in pieces of 2000, 2000 and 500) gives a .sord
// of 16 + 4 x 4500 bytes: the kind, the count and the second map, which reads back as the
// .sord's first; the .cord's first map reads back as its own.
TEST(CellOrderMap, SordHoldsTheSecondMapOfTheCord) {
  kvtest::TempDir dir;
  const std::string cord = dir.str() + "/t.cord", sord = dir.str() + "/t.sord";
  constexpr std::int32_t n = 4500;
  std::vector<std::int64_t> New(n), Old(n);
  for (std::int32_t i = 0; i < n; ++i) {
    New[static_cast<std::size_t>(i)] = (i * 7) % n + 1;
    Old[static_cast<std::size_t>((i * 7) % n)] = i + 1;
  }
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, cord, true));
    ASSERT_TRUE(cf::writeCord(u, New, Old));
  }
  ASSERT_EQ(cf::copySord(cord, sord, n), cf::SordCopy::Done);
  const std::string b = bytesOf(sord);
  ASSERT_EQ(b.size(), 16u + 4u * n);
  EXPECT_EQ(b.substr(0, 16), "$B$ORD$3.01$"s + "\x94\x11\0\0"s);
  EXPECT_EQ(b.substr(16), bytesOf(cord).substr(16 + 4 * n));
  std::vector<std::int32_t> map;
  ASSERT_TRUE(cf::readOrderMap(sord, n, 1, map));
  EXPECT_EQ(std::vector<std::int64_t>(map.begin(), map.end()), Old);
  ASSERT_TRUE(cf::readOrderMap(cord, n, 2, map));
  EXPECT_EQ(std::vector<std::int64_t>(map.begin(), map.end()), New);
  // A reader takes any kind record of the family, as the regridding tool writes it.
  std::string other = b;
  other.replace(0, 12, "$B$ORD$2.22$");
  ASSERT_TRUE(cf::readOrderMap(dir.write("r.sord", other), n, 1, map));
  EXPECT_EQ(map[0], Old[0]);
}

// A .cord that is missing, of another kind or count, or short gives no .sord (an unfinished
// one is deleted); the reader refuses the same files, a map of another count and bytes after
// the last map.
TEST(CellOrderMap, RefusedFilesGiveNoSord) {
  kvtest::TempDir dir;
  const std::string sord = dir.str() + "/t.sord";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another kind", "$B$KGR$3.01$"s + "\2\0\0\0\1\0\0\0\2\0\0\0\2\0\0\0\1\0\0\0"s},
      {"another count", "$B$ORD$3.01$"s + "\1\0\0\0\1\0\0\0\1\0\0\0"s},
      {"a second map cut short", "$B$ORD$3.01$"s + "\2\0\0\0\1\0\0\0\2\0\0\0\2\0\0\0"s},
      {"no count", "$B$ORD$3.01$"s},
      {"a byte after the maps", "$B$ORD$3.01$"s + "\2\0\0\0\1\0\0\0\2\0\0\0\2\0\0\0\1\0\0\0\0"s},
  };
  for (const auto& c : cases) {
    const std::string cord = dir.write("x.cord", c.bytes);
    EXPECT_EQ(cf::copySord(cord, sord, 2), cf::SordCopy::BadCord) << c.what;
    EXPECT_FALSE(std::filesystem::exists(sord)) << c.what;
    std::vector<std::int32_t> map{9};
    EXPECT_FALSE(cf::readOrderMap(cord, 2, 2, map)) << c.what;
    EXPECT_TRUE(map.empty()) << c.what;
  }
  EXPECT_EQ(cf::copySord(dir.str() + "/none.cord", sord, 2), cf::SordCopy::BadCord);
  std::vector<std::int32_t> map;
  EXPECT_FALSE(
      cf::readOrderMap(dir.write("s.sord", "$B$ORD$3.01$"s + "\2\0\0\0\1\0\0\0"s), 2, 1, map));
  for (const std::string& tail : {"\0"s, "\0\0\0\0"s, std::string(100, '\0')})
    EXPECT_FALSE(cf::readOrderMap(
        dir.write("s.sord", "$B$ORD$3.01$"s + "\2\0\0\0\1\0\0\0\2\0\0\0"s + tail), 2, 1, map));
}

// The regridding tool's form: its own kind record, pieces of 10000 integers (a map of 25000
// cells in three pieces, one of 20000 in two), the same bytes after the kind; a .sord that
// cannot be made is told from a .cord that cannot be read.
TEST(CellOrderMap, SordOfAnotherKindAndPieceSize) {
  kvtest::TempDir dir;
  for (const std::int32_t n : {25000, 20000}) {
    std::vector<std::int64_t> New(static_cast<std::size_t>(n)), Old(New.size());
    for (std::int32_t i = 0; i < n; ++i) {
      New[static_cast<std::size_t>(i)] = (i * 7) % n + 1;
      Old[static_cast<std::size_t>((i * 7) % n)] = i + 1;
    }
    const std::string stem = dir.str() + "/r" + std::to_string(n);
    const std::string cord = stem + ".cord", sord = stem + "_inter.sord";
    {
      os::Unit u;
      ASSERT_TRUE(os::open_binary_file(u, cord, true));
      ASSERT_TRUE(cf::writeCord(u, New, Old));
    }
    ASSERT_EQ(cf::copySord(cord, sord, n, "$B$ORD$2.22$", 10000), cf::SordCopy::Done);
    const std::string b = bytesOf(sord);
    EXPECT_EQ(b.substr(0, 12), "$B$ORD$2.22$");
    EXPECT_EQ(b.substr(12), bytesOf(cord).substr(12, 4) + bytesOf(cord).substr(16 + 4 * n)) << n;
    EXPECT_EQ(cf::copySord(cord, dir.str() + "/no/such/folder.sord", n, "$B$ORD$2.22$", 10000),
              cf::SordCopy::BadSord);
  }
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
