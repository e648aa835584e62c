// The cell geometry file: a whole file read back field by field, the writer giving the same
// bytes, and the files the reader refuses, each leaving nothing read.
#include "casefile/kvtk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "casefile/tests/kvtkfile.h"
#include "ftools/tests/kvtest.h"

namespace {

using cf::KvtkStatus;
using kvtktest::Bytes;
using kvtktest::kvtkFile;

// Four cells: a hexahedron, two pyramids around the extra point 13 (the centre of cell 2), a
// hexahedron; cut cells split into 2 and 0 VTK cells.
kvtktest::Geometry sample() {
  return {{2},
          {2, 0},
          {{1, 2, 3, 4, 5, 6, 7, 8},
           {2, 9, 10, 3, 13},
           {6, 11, 12, 7, 13},
           {9, 10, 11, 12, 2, 3, 6, 7}},
          {12, 14, 14, 12}};
}

TEST(KvtkRead, WholeFile) {
  kvtest::TempDir d;
  cf::KvtkGeometry g;
  ASSERT_EQ(cf::kvtkRead(d.write("case.kvtk", kvtkFile(sample())), g), KvtkStatus::Ok);
  EXPECT_EQ(g.NoCellsVTK, 4);
  EXPECT_EQ(g.CellListSize, 9 + 6 + 6 + 9);
  EXPECT_EQ(g.NoExtraPoints, 1);
  EXPECT_EQ(g.NoSplitBytes, 2);
  EXPECT_EQ(g.ExtraPointCells, std::vector<std::int32_t>{2});
  EXPECT_EQ(g.SplitCounts, (std::vector<std::int8_t>{2, 0}));
  EXPECT_EQ(g.CellList,
            (std::vector<std::int32_t>{8, 1, 2,  3,  4, 5,  6, 7, 8,  5,  2,  9, 10, 3, 13,
                                       5, 6, 11, 12, 7, 13, 8, 9, 10, 11, 12, 2, 3,  6, 7}));
  EXPECT_EQ(g.CellTypes, (std::vector<std::int8_t>{12, 14, 14, 12}));
}

// What the reader took from a hand-laid file, written again, is the same file byte for byte.
TEST(KvtkWrite, GivesTheBytesTheReaderTook) {
  kvtest::TempDir d;
  const std::string bytes = kvtkFile(sample());
  cf::KvtkGeometry g;
  ASSERT_EQ(cf::kvtkRead(d.write("case.kvtk", bytes), g), KvtkStatus::Ok);
  os::Unit u;
  ASSERT_TRUE(u.open_binary(d.root() + "again.kvtk", os::OpenStatus::Replace));
  ASSERT_TRUE(cf::kvtkWrite(u, g));
  u.close();
  std::ifstream in(d.root() + "again.kvtk", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST(KvtkRead, RefusedFiles) {
  kvtest::TempDir d;
  kvtktest::Geometry big = sample();
  big.cells[1] = std::vector<std::int32_t>(21, 1);
  kvtktest::Geometry none = sample();
  none.cells[1].clear();
  const std::string whole = kvtkFile(sample());
  struct Case {
    const char* what;
    std::string bytes;
    KvtkStatus status;
  };
  const std::vector<Case> cases{
      {"another kind", kvtkFile(sample(), "$B$ORD$3.01$"), KvtkStatus::BadKind},
      {"text kind", kvtkFile(sample(), "$T$VTK$3.01$"), KvtkStatus::BadKind},
      {"shorter than a kind record", "$B$VT", KvtkStatus::BadKind},
      {"counts cut short", Bytes{}.text("$B$VTK$3.01$").i32(1).i32(9).b, KvtkStatus::Truncated},
      {"negative count", Bytes{}.text("$B$VTK$3.01$").i32(1).i32(9).i32(-1).i32(0).b,
       KvtkStatus::BadCounts},
      {"a billion cells", Bytes{}.text("$B$VTK$3.01$").i32(1000000000).i32(9).i32(0).i32(0).b,
       KvtkStatus::Truncated},
      {"last type missing", whole.substr(0, whole.size() - 1), KvtkStatus::Truncated},
      {"cell of 21 points", kvtkFile(big), KvtkStatus::BadCell},
      {"cell of no point", kvtkFile(none), KvtkStatus::BadCell},
      // A list size one short: the last cell overruns it (the last byte is spare).
      {"list size short", kvtkFile(sample(), "$B$VTK$3.01$", 29) + "xxxx", KvtkStatus::BadCell},
      // A list size one long, padded so the file is long enough: the cells end before it.
      {"list size long", kvtkFile(sample(), "$B$VTK$3.01$", 31) + "xxxx", KvtkStatus::BadCell},
  };
  for (const Case& c : cases) {
    cf::KvtkGeometry g;
    EXPECT_EQ(cf::kvtkRead(d.write("bad.kvtk", c.bytes), g), c.status) << c.what;
    EXPECT_EQ(g.NoCellsVTK, 0) << c.what;
    EXPECT_TRUE(g.CellList.empty()) << c.what;
  }
  cf::KvtkGeometry g;
  EXPECT_EQ(cf::kvtkRead(d.root() + "none.kvtk", g), KvtkStatus::Missing);
  std::filesystem::create_directory(d.path() / "dir.kvtk");
  EXPECT_EQ(cf::kvtkRead(d.root() + "dir.kvtk", g), KvtkStatus::Missing);
}

}  // namespace
