// The validation dump: its bytes as written, the dump read back, and the dumps the reader
// refuses before it sizes anything by their counts.
#include "casefile/validdump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using std::string_literals::operator""s;

// Writes a dump of two cells and two variables piece by piece in file order, compares the raw
// bytes, then reads the same file back through readValidDump.
TEST(ValidDump, BytesAsWrittenAndReadBack) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/d.result";
  cf::ValidDumpHead h;
  h.NX = 2;
  h.NY = 1;
  h.NZ = 1;
  h.NoIter = 7;
  h.RunTime = "00:01:02";
  // The T takes one byte and each Cyrillic letter two, so three letters end at byte 7 and a fourth
  // would end at byte 9; one blank fills the eighth byte.
  h.names = {"PF", "TТемпература"};  // cut at the last whole character of 8 bytes
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    ASSERT_TRUE(cf::writeValidDumpHead(u, h));
    ASSERT_TRUE(cf::writeValidDumpFlags(u, std::vector<std::uint8_t>{0, 1}));
    ASSERT_TRUE(cf::writeValidDumpValues(u, std::vector<float>{1.5f, -2.0f}));
    ASSERT_TRUE(cf::writeValidDumpValues(u, std::vector<float>{0.25f, 0.0f}));
  }
  // The literals carry the s suffix because they hold zero bytes, at which a plain C string would
  // end. The five counts are 2, 1, 1, 2 and 7, low byte first; 1.5 is 0x3fc00000 and so appears as
  // 00 00 c0 3f.
  const std::string expected = "KV7QTRES"s + "\2\0\0\0\1\0\0\0\1\0\0\0\2\0\0\0\7\0\0\0"s +
                               "00:01:02     " + "PF      " + "TТем" + " " + "\0\1"s +
                               "\0\0\xc0\x3f\0\0\0\xc0\0\0\x80\x3e\0\0\0\0"s;
  EXPECT_EQ(kvtest::bytesOf(name), expected);
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, name, false));
  cf::ValidDump d;
  ASSERT_TRUE(cf::readValidDump(u, d));
  EXPECT_EQ(d.head.NX, 2);
  EXPECT_EQ(d.head.NoIter, 7);
  // The reader does not trim texts, so the padding blanks are part of what is compared.
  EXPECT_EQ(d.head.RunTime, "00:01:02     ");
  EXPECT_EQ(d.head.names, (std::vector<std::string>{"PF      ", "TТем "}));
  EXPECT_EQ(d.flags, (std::vector<std::uint8_t>{0, 1}));
  // With two cells, variable 2 starts at index (2 - 1) * 2 = 2, where 0.25 stands.
  EXPECT_EQ(d.values, (std::vector<float>{1.5f, -2.0f, 0.25f, 0.0f}));
}

TEST(ValidDump, RefusedDumps) {
  kvtest::TempDir dir;
  // All four counts are 1 and NoIter is 0, followed by a blank run time.
  const std::string head = "\1\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0"s + std::string(13, ' ');
  // After the head come 8 bytes of name, 1 flag and 4 bytes of value, 13 in all; the case cut
  // short leaves 12 and is refused.
  const std::string whole = head + "PF      " + "\0"s + "\0\0\xc0\x3f"s;
  const struct {
    const char* why;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"whole", "KV7QTRES"s + whole, true},
      {"another signature", "KV7QTRE_"s + whole, false},
      {"cut short", "KV7QTRES"s + whole.substr(0, whole.size() - 1), false},
      {"a negative count", "KV7QTRES"s + "\xff\xff\xff\xff"s + whole.substr(4), false},
      // 2^30 cells along X: far more bytes than the file holds
      {"counts beyond the file", "KV7QTRES"s + "\0\0\0\x40"s + whole.substr(4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, dir.write("d.result", c.bytes), false));
    cf::ValidDump d;
    EXPECT_EQ(cf::readValidDump(u, d), c.ok);
  }
}

}  // namespace
