// The wall-map file of a patch: its bytes, read back, a file that ends after the wall
// temperature, and the files the reader refuses at each stage.
#include "casefile/patch2d.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ftools/tests/kvtest.h"

namespace {

using std::string_literals::operator""s;

// Little-endian float bytes: 0x3F000000 is 0.5, 0x3F800000 is 1 and 0x40000000 is 2. The s suffix
// keeps the zero bytes, since a plain char pointer would end the string at the first one.
const std::string kHalf = "\0\0\0\x3f"s, kOne = "\0\0\x80\x3f"s, kTwo = "\0\0\0\x40"s;

// Two positions by one, so the maps hold 2 * 1 values. hwall2 is zeros with its flag unset: the
// file carries no enthalpy, and the read-back must still give two zeros.
cf::Patch2DFile teta() {
  cf::Patch2DFile p;
  p.dir = 'T';
  p.NDir2 = 2;
  p.NZ = 1;
  p.xp2 = {0.5f, 1};
  p.zp2 = {2};
  p.tau2 = {1, 2};
  p.twall2 = {0.5f, 0.5f};
  p.hwall2 = {0, 0};
  p.qwall2 = {2, 1};
  p.IsQwall = true;
  return p;
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a
// reader opens the file.
void writefile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// The bytes are compared with a hand-made string before being read back, so a mistake shared by
// writer and reader would still show.
TEST(Patch2DFile, BytesAndReadBack) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/" + cf::patch2dFileName("case ", "wall ", " 12");
  EXPECT_EQ(name, dir.str() + "/case_patch2d_wall_12.dat");
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, name, true));
    ASSERT_TRUE(cf::writePatch2D(u, teta()));
  }
  // hand-made: the tag, the counts, xp2, zp2, tau2, twall2, no enthalpy, the heat flux
  EXPECT_EQ(kvtest::bytesOf(name), "$PATCH2D Z TETA$"s + "\2\0\0\0\1\0\0\0"s + kHalf + kOne + kTwo +
                                       kOne + kTwo + kHalf + kHalf + "\0\0\0\0"s + "\1\0\0\0"s +
                                       kTwo + kOne);
  cf::Patch2DFile got;
  ASSERT_EQ(cf::readPatch2D(name, got), cf::Patch2DRead::Done);
  const cf::Patch2DFile want = teta();
  EXPECT_EQ(got.dir, 'T');
  EXPECT_EQ(got.NDir2, 2);
  EXPECT_EQ(got.NZ, 1);
  // The pairs hold pointers, so the loop compares the vectors in place without copying them.
  for (auto [a, b] : {std::pair{&got.xp2, &want.xp2},
                      {&got.zp2, &want.zp2},
                      {&got.tau2, &want.tau2},
                      {&got.twall2, &want.twall2},
                      {&got.hwall2, &want.hwall2},
                      {&got.qwall2, &want.qwall2}})
    EXPECT_EQ(*a, *b);
  EXPECT_FALSE(got.IsHwall);
  EXPECT_TRUE(got.IsQwall);
  // The direction is padded with blanks to four characters, so these tags are 16 bytes long like
  // the TETA one and the counts start at the same offset.
  EXPECT_EQ(cf::patch2dTag('X'), "$PATCH2D Z X   $");
  EXPECT_EQ(cf::patch2dTag('Y'), "$PATCH2D Z Y   $");
}

// Each case changes one part of a valid file and expects the status of the stage that meets it
// first.
TEST(Patch2DFile, EndsAfterTheWallTemperatureOrIsRefused) {
  kvtest::TempDir dir;
  const std::string head = "$PATCH2D Z X   $"s, counts = "\2\0\0\0\1\0\0\0"s;
  const std::string body = kHalf + kOne + kTwo + kOne + kTwo + kHalf + kHalf;
  struct Case {
    const char* what;
    std::string bytes;
    cf::Patch2DRead want;
  };
  // In "counts beyond the file" both counts are 0x40000000, or 1073741824; their product, 2 to the
  // power 60, would wrap to 0 in 32 bits. In the last case the flag 1 promises two enthalpies and
  // one follows.
  const Case cases[] = {
      {"ends after twall2", head + counts + body, cf::Patch2DRead::Done},
      {"ends after the first flag", head + counts + body + "\0\0\0\0"s, cf::Patch2DRead::Done},
      {"short tag", "$PATCH2D"s, cf::Patch2DRead::Open},
      {"another tag", "$PATCH3D Z X   $"s + counts + body, cf::Patch2DRead::Tag},
      {"direction Z", "$PATCH2D Z Z   $"s + counts + body, cf::Patch2DRead::Direction},
      {"NZ 0", head + "\2\0\0\0\0\0\0\0"s + body, cf::Patch2DRead::Counts},
      {"NDir2 negative", head + "\xff\xff\xff\xff\1\0\0\0"s + body, cf::Patch2DRead::Counts},
      {"counts beyond the file", head + "\0\0\0\x40\0\0\0\x40"s + body, cf::Patch2DRead::Counts},
      {"no counts", head + "\2\0"s, cf::Patch2DRead::Counts},
      {"enthalpy cut short", head + counts + body + "\1\0\0\0"s + kOne, cf::Patch2DRead::Maps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.str() + "/p.dat";
    writefile(name, c.bytes);
    cf::Patch2DFile got;
    ASSERT_EQ(cf::readPatch2D(name, got), c.want);
    // A refused file leaves tau2 empty, even in the last case, where its values were present
    // before the cut.
    if (c.want != cf::Patch2DRead::Done) {
      EXPECT_TRUE(got.tau2.empty());
      continue;
    }
    // Maps absent from the file come back as zeros of full size, with their flags unset.
    EXPECT_EQ(got.twall2, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(got.hwall2, (std::vector<float>{0, 0}));
    EXPECT_EQ(got.qwall2, (std::vector<float>{0, 0}));
    EXPECT_FALSE(got.IsHwall || got.IsQwall);
  }
  cf::Patch2DFile none;
  EXPECT_EQ(cf::readPatch2D(dir.str() + "/missing.dat", none), cf::Patch2DRead::Open);
}

}  // namespace
