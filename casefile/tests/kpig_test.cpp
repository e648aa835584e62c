// The inlet generator file: the bytes written, read back, and the files the reader refuses.
#include "casefile/kpig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using std::string_literals::operator""s;

using kvtest::bytesOf;

TEST(InletGeneratorFile, BytesOfTwoFacesAndReadBack) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/t.kpig";
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    const std::vector<std::int32_t> neg = {5, 7}, pos = {9, 300};
    ASSERT_TRUE(cf::writeKpig(u, 1.5f, neg, pos));
  }
  // hand-made: the kind, 1.5 as a little-endian 32-bit real (0x3FC00000), the count, the
  // cells below the plane, the cells above it (20 + 8 x 2 bytes)
  EXPECT_EQ(bytesOf(name), "$B$PIZ$3.01$"s + "\0\0\xc0\x3f"s + "\2\0\0\0"s + "\5\0\0\0\7\0\0\0"s +
                               "\x09\0\0\0\x2c\x01\0\0"s);
  cf::Kpig k;
  ASSERT_TRUE(cf::readKpig(name, k));
  EXPECT_EQ(k.SizePIG, 1.5f);
  EXPECT_EQ(k.cellnegid_in, (std::vector<std::int32_t>{5, 7}));
  EXPECT_EQ(k.cellposid_in, (std::vector<std::int32_t>{9, 300}));
}

TEST(InletGeneratorFile, RefusedFilesLeaveNothing) {
  kvtest::TempDir dir;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another kind", "$B$ORD$3.01$"s + "\0\0\x80\x3f"s + "\1\0\0\0\1\0\0\0\2\0\0\0"s},
      {"a negative count", "$B$PIZ$3.01$"s + "\0\0\x80\x3f"s + "\xff\xff\xff\xff"s},
      // a count far beyond the file is refused before its lists are made
      {"shorter than its count",
       "$B$PIZ$3.01$"s + "\0\0\x80\x3f"s + "\xff\xff\xff\x7f"s + "\1\0\0\0\2\0\0\0"s},
      {"one list short",
       "$B$PIZ$3.01$"s + "\0\0\x80\x3f"s + "\2\0\0\0"s + "\1\0\0\0\2\0\0\0\3\0\0\0"s},
      {"no count", "$B$PIZ$3.01$"s + "\0\0\x80\x3f"s},
  };
  for (const auto& c : cases) {
    cf::Kpig k{2.0f, {9}, {9}};
    EXPECT_FALSE(cf::readKpig(dir.write("x.kpig", c.bytes), k)) << c.what;
    EXPECT_TRUE(k.cellnegid_in.empty() && k.cellposid_in.empty() && k.SizePIG == 0) << c.what;
  }
  cf::Kpig k;
  EXPECT_FALSE(cf::readKpig(dir.str() + "/none.kpig", k));
}

}  // namespace
