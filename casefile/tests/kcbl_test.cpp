// The boundary-layer file: its bytes, the pairs read to the end of the file whatever the word
// after the kind record says, and the files the reader refuses.
#include "casefile/kcbl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using std::string_literals::operator""s;

using kvtest::bytesOf;

TEST(BoundaryLayerFile, BytesOfThreePairsAndReadBack) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/t.kcbl";
  const std::vector<cf::KcblPair> pairs = {{4, 1}, {9, 2}, {300, 1}};
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    ASSERT_TRUE(cf::writeKcbl(u, 2, pairs));
  }
  // hand-made: the kind, the column count, the pairs as little-endian 32-bit integers
  EXPECT_EQ(bytesOf(name), "$B$CBL$3.01$"s + "\2\0\0\0"s + "\4\0\0\0\1\0\0\0"s +
                               "\x09\0\0\0\2\0\0\0"s + "\x2c\1\0\0\1\0\0\0"s);
  std::int32_t n = 0;
  std::vector<cf::KcblPair> got;
  ASSERT_TRUE(cf::readKcbl(name, n, got));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(got, pairs);
}

TEST(BoundaryLayerFile, PairsAreReadToTheEndWhateverTheCount) {
  kvtest::TempDir dir;
  const struct {
    const char* what;
    std::string bytes;
    std::int32_t count;
    std::vector<cf::KcblPair> pairs;
  } cases[] = {
      // two levels of one column: the word says 1, the file holds 2 pairs
      {"more pairs than columns",
       "$B$CBL$3.01$"s + "\1\0\0\0"s + "\5\0\0\0\1\0\0\0"s + "\6\0\0\0\1\0\0\0"s,
       1,
       {{5, 1}, {6, 1}}},
      {"no pair", "$B$CBL$3.01$"s + "\0\0\0\0"s, 0, {}},
      // another version of the same kind
      {"version 3.02", "$B$CBL$3.02$"s + "\7\0\0\0"s + "\1\0\0\0\7\0\0\0"s, 7, {{1, 7}}},
  };
  for (const auto& c : cases) {
    std::int32_t n = -1;
    std::vector<cf::KcblPair> got;
    ASSERT_TRUE(cf::readKcbl(dir.write("x.kcbl", c.bytes), n, got)) << c.what;
    EXPECT_EQ(n, c.count) << c.what;
    EXPECT_EQ(got, c.pairs) << c.what;
  }
}

TEST(BoundaryLayerFile, RefusedFilesLeaveNothing) {
  kvtest::TempDir dir;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another kind", "$B$ORD$3.01$"s + "\1\0\0\0\1\0\0\0\1\0\0\0"s},
      {"no count", "$B$CBL$3.01$"s},
      {"a short count", "$B$CBL$3.01$"s + "\1\0"s},
      {"half a pair at the end", "$B$CBL$3.01$"s + "\1\0\0\0"s + "\1\0\0\0\1\0\0\0\2\0\0\0"s},
      {"a pair cut short", "$B$CBL$3.01$"s + "\1\0\0\0"s + "\1\0\0\0\1\0"s},
  };
  for (const auto& c : cases) {
    std::int32_t n = 9;
    std::vector<cf::KcblPair> got{{9, 9}};
    EXPECT_FALSE(cf::readKcbl(dir.write("x.kcbl", c.bytes), n, got)) << c.what;
    EXPECT_EQ(n, 0) << c.what;
    EXPECT_TRUE(got.empty()) << c.what;
  }
  std::int32_t n = 0;
  std::vector<cf::KcblPair> got;
  EXPECT_FALSE(cf::readKcbl(dir.str() + "/none.kcbl", n, got));
}

}  // namespace
