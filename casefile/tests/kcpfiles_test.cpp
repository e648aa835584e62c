// The companion files of an unstructured restart file: the bytes of their heads and cell
// arrays, the heads the old-level reader refuses, their names and the gradient axes.
#include "casefile/kcpfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using std::string_literals::operator""s;

using kvtest::bytesOf;

// 1.5f, -2.0f and 0.25f as little-endian IEEE singles.
const std::string k15 = "\0\0\xc0\x3f"s, kM2 = "\0\0\0\xc0"s, kQ = "\0\0\x80\x3e"s;

// The kind takes 12 bytes and the two counts 4 each, so the cell values start at byte 20 and the
// whole file is 32 bytes.
TEST(KcpFiles, GradientHeadAndArraysAsBytes) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/t.kcpgrad";
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    // If 99.0f were written, four more bytes would stand after NoPHI and the byte comparison below
    // would fail.
    ASSERT_TRUE(cf::kcpGradWriteHead(u, {3, 2, 99.0f}));  // a .kcpgrad holds no time step
    const std::vector<float> a = {1.5f, -2.0f, 0.25f};
    ASSERT_TRUE(cf::kcpWriteCells(u, a));
  }
  EXPECT_EQ(bytesOf(name), "$KCP-GRAD$$$"s + "\3\0\0\0"s + "\2\0\0\0"s + k15 + kM2 + kQ);
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, name, false));
  cf::KcpHead h;
  ASSERT_TRUE(cf::kcpGradReadHead(u, h));
  EXPECT_EQ(h.NoCELLS, 3);
  EXPECT_EQ(h.NoPHI, 2);
  std::vector<float> a(3);
  EXPECT_TRUE(cf::kcpReadCells(u, a));
  EXPECT_EQ(a, (std::vector<float>{1.5f, -2.0f, 0.25f}));
  // another kind, a kind of another letter case, a head cut short
  for (const std::string& bad :
       {"$KCP-OLD2$$$"s + "\3\0\0\0\2\0\0\0"s, "$kcp-grad$$$"s + "\3\0\0\0\2\0\0\0"s,
        "$KCP-GRAD$$$"s + "\3\0\0\0\2\0"s}) {
    // Each pass overwrites the same file and opens it through a new unit, so no read position
    // carries over. The last case holds 18 of the head's 20 bytes.
    os::Unit b;
    ASSERT_TRUE(os::open_binary_file(b, dir.write("b.kcpgrad", bad), false));
    EXPECT_FALSE(cf::kcpGradReadHead(b, h)) << bad;
  }
}

TEST(KcpFiles, OldLevelHeadWrittenAndReadBack) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/t.kcp00";
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    // The head's count is not checked against the array: 4500 cells are announced but two values
    // follow.
    ASSERT_TRUE(cf::kcpOldWriteHead(u, {4500, 7, 0.25f}));
    const std::vector<float> a = {-2.0f, 1.5f};
    ASSERT_TRUE(cf::kcpWriteCells(u, a));
  }
  // 4500 = 0x1194
  EXPECT_EQ(bytesOf(name), "$KCP-OLD2$$$"s + "\x94\x11\0\0"s + "\7\0\0\0"s + kQ + kM2 + k15);
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, name, false));
  cf::KcpHead h;
  ASSERT_TRUE(cf::kcpOldReadHead(u, h));
  EXPECT_EQ(h.NoCELLS, 4500);
  EXPECT_EQ(h.NoPHI, 7);
  EXPECT_EQ(h.dTime, 0.25f);
  // The length of the array, not NoCELLS, sets how many values are read, so it must be sized
  // before the call.
  std::vector<float> a(2);
  EXPECT_TRUE(cf::kcpReadCells(u, a));
  EXPECT_EQ(a, (std::vector<float>{-2.0f, 1.5f}));
  // The head of 24 bytes and two singles used up all 32 bytes, so a further read must fail.
  EXPECT_FALSE(cf::kcpReadCells(u, a)) << "past the end";
}

TEST(KcpFiles, OldLevelHeadsRefused) {
  kvtest::TempDir dir;
  // The first two cases have the full 24 bytes, so only their kind can refuse them. The third has
  // the right kind but ends at byte 20, before dTime.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a gradient file", "$KCP-GRAD$$$"s + "\3\0\0\0\2\0\0\0"s + kQ},
      {"an older kind", "$KCP-OLD1$$$"s + "\3\0\0\0\2\0\0\0"s + kQ},
      {"no time step", "$KCP-OLD2$$$"s + "\3\0\0\0\2\0\0\0"s},
      {"a short kind", "$KCP-OLD"s},
  };
  for (const auto& k : cases) {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, dir.write("x.kcp00", k.bytes), false));
    cf::KcpHead h;
    EXPECT_FALSE(cf::kcpOldReadHead(u, h)) << k.what;
  }
}

TEST(KcpFiles, NamesBesideTheCase) {
  // Blanks at the end of the case name are dropped before the extension is added, and the folder
  // is kept.
  EXPECT_EQ(cf::kcpGradName("run/pipe   "), "run/pipe.kcpgrad");
  EXPECT_EQ(cf::kcpOldName("run/pipe   "), "run/pipe.kcp00");
}

TEST(KcpFiles, GradientAxesAreThoseOfMoreThanOneColumn) {
  // The flags follow the order of the arguments, and a count of 2 is already enough to set one.
  EXPECT_EQ(cf::kcpGradAxes(4, 4, 1), (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(cf::kcpGradAxes(1, 8, 1), (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(cf::kcpGradAxes(2, 2, 2), (std::array<bool, 3>{true, true, true}));
}

}  // namespace
