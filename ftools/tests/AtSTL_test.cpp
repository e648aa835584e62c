/*
 * Checks the STL reader and writer through real files in a temporary folder. The reading tests
 * build a file's content in memory, write it out and pass its path to readall, which opens it,
 * takes facets up to the announced count and closes it. The writing tests go through open, add and
 * close with an AtSTLSave, then compare the file's bytes or read it back with readall. Facets
 * carry their number in a coordinate, so a lost or reordered facet shows up as a wrong value.
 */
#include "ftools/AtSTL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

using ft::Vec3;

namespace {

// Binary mode keeps line ends and null bytes as they are on disk, so sizes and texts can be
// compared exactly. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The seven lines of a text facet with the vertices (0,0,0), (1,0,0), (0,1,0) shifted by z.
std::string facet(int z, const std::string& indent = "  ") {
  // All three vertices share z, so the z read back tells which facet it was.
  const std::string zs = std::to_string(z);
  return indent + "facet normal 0 0 1\n" + indent + "  outer loop\n" + indent + "    vertex 0 0 " +
         zs + "\n" + indent + "    vertex 1 0 " + zs + "\n" + indent + "    vertex 0 1 " + zs +
         "\n" + indent + "  endloop\n" + indent + "endfacet\n";
}

// Removes the first occurrence only. The part must occur in s: otherwise find gives npos and erase
// throws std::out_of_range.
std::string without(std::string s, const std::string& part) {
  return s.erase(s.find(part), part.size());
}

// Binary STL bytes: the header count and n facets whose first vertex x is the facet's number.
std::string binary(std::int32_t count, int n, std::size_t extra = 0) {
  // The 80 header bytes are filled with 'h', so the header does not begin with "solid" as a text
  // file does.
  std::string s(80, 'h');
  // The stored count is independent of n, which lets a case make the header disagree with the
  // facets that follow.
  s.append(reinterpret_cast<const char*>(&count), 4);
  for (int i = 0; i < n; ++i) {
    // In the file the normal comes first, then the three vertices; for i = 1 that is (0,0,1),
    // (2,0,0), (1,0,0), (0,1,0). Read::facets holds the normal last instead.
    float v[12] = {0, 0, 1, static_cast<float>(i + 1), 0, 0, 1, 0, 0, 0, 1, 0};
    s.append(reinterpret_cast<const char*>(v), sizeof v);
    // Two more bytes after the 48 of the floats make up the 50 bytes of a facet.
    s.append(2, '\0');
  }
  s.append(extra, '\0');
  return s;
}

// Facets read until the reader stops: count is the number atOpenReadSTL gave.
struct Read {
  int count = 0;
  std::vector<std::array<Vec3, 4>> facets;  // p1, p2, p3, normal
  bool stopped = false;                     // a facet could not be read before the count
};

Read readall(const std::string& path) {
  Read r;
  ft::AtSTLRead st;
  r.count = ft::atOpenReadSTL(st, path);
  // A file that is rejected gives count 0, so the loop is skipped and only the read beyond the
  // count below is tried.
  for (int i = 0; i < r.count; ++i) {
    std::array<Vec3, 4> f;
    if (!ft::atReadSTLFacet(st, f[0], f[1], f[2], f[3])) {
      r.stopped = true;
      break;
    }
    r.facets.push_back(f);
  }
  Vec3 a, b, c, d;
  // This runs after a stopped read and for a rejected or missing file too, so the reader must go
  // on refusing in those states as well.
  EXPECT_FALSE(ft::atReadSTLFacet(st, a, b, c, d)) << "a facet beyond the count";
  ft::atCloseReadSTL(st);
  return r;
}

}  // namespace

// In the extra_line case 15 lines stand between solid and endsolid, and 15 / 7 gives 2 facets. The
// first reads well, the second meets the color line and fails, so the count is 2 and stopped is
// true.
TEST(AtSTL, TextFilesCountedAndRead) {
  struct Case {
    const char* name;
    std::string text;
    int count;
    bool stopped = false;
  } cases[] = {
      {"plain", "solid cube\n" + facet(1) + facet(2) + "endsolid cube\n", 2},
      {"no_indent", "solid\n" + facet(1, "") + "endsolid\n", 1},
      {"indented_tabs", "   solid x\n" + facet(1, "\t\t") + "\tendsolid x\n", 1},
      {"mixed_case",
       "Solid X\n  Facet Normal 0 0 1\n    Outer Loop\n      Vertex 0 0 1\n"
       "      Vertex 1 0 1\n      Vertex 0 1 1\n    EndLoop\n  EndFacet\nEndSolid X\n",
       1},
      {"blank_lines", "\nsolid x\n\n" + facet(1) + "\n   \n" + facet(2) + "\nendsolid x\n", 2},
      {"crlf",
       "solid x\r\n  facet normal 0 0 1\r\n outer loop\r\n vertex 0 0 1\r\n"
       " vertex 1 0 1\r\n vertex 0 1 1\r\n endloop\r\n endfacet\r\nendsolid\r\n",
       1},
      {"commas",
       "solid x\nfacet normal 0,0,1\nouter loop\nvertex 0,0,1\nvertex 1, 0, 1\n"
       "vertex 0 1 1\nendloop\nendfacet\nendsolid\n",
       1},
      // rejected: no endsolid, a line missing, no solid line, a word that only begins "solid"
      {"no_endsolid", "solid x\n" + facet(1), 0},
      {"line_missing", "solid x\n" + facet(1) + without(facet(2), "    endloop\n") + "endsolid\n",
       0},
      {"no_solid", "object x\n" + facet(1) + "endsolid\n", 0},
      {"solidx", "solidx\n" + facet(1) + "endsolid\n", 0},
      {"empty_solid", "solid x\nendsolid x\n", 0},
      {"empty_file", "", 0},
      // counted (the lines are a seventh more than the facets), but a facet reads a line of
      // another kind; and a vertex line holds two numbers
      {"extra_line", "solid x\n" + facet(1) + "color 1 0 0\n" + facet(2) + "endsolid\n", 2, true},
      {"bad_vertex",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\nvertex 1 0 1\n"
       "vertex 0 1 1\nendloop\nendfacet\nendsolid\n",
       1, true},
  };
  kvtest::TempDir dir;
  for (const auto& c : cases) {
    const Read r = readall(dir.write(std::string(c.name) + ".stl", c.text));
    EXPECT_EQ(r.count, c.count) << c.name;
    EXPECT_EQ(r.stopped, c.stopped) << c.name;
    // A stopped case holds fewer facets than its count, and only the stop itself matters there.
    if (c.stopped) continue;
    for (std::size_t i = 0; i < r.facets.size(); ++i) {
      // The cases number their facets from 1, so facet i lies at z = i + 1.
      const float z = static_cast<float>(i + 1);
      EXPECT_EQ(r.facets[i][0], (Vec3{0, 0, z})) << c.name;
      EXPECT_EQ(r.facets[i][1], (Vec3{1, 0, z})) << c.name;
      EXPECT_EQ(r.facets[i][2], (Vec3{0, 1, z})) << c.name;
      EXPECT_EQ(r.facets[i][3], (Vec3{0, 0, 1})) << c.name;
    }
  }
}

// The number of facets follows from the size, (size - 84) / 50 without the remainder: 30 extra
// bytes after two facets give 130 / 50 = 2. A header count of zero or below gives way to that
// number, while a count of 3 needs 234 bytes and the file of 184 is rejected.
TEST(AtSTL, BinaryFilesCountedFromTheirSize) {
  struct Case {
    const char* name;
    std::string bytes;
    int count;
  } cases[] = {
      {"count_matches", binary(2, 2), 2},
      {"count_zero", binary(0, 3), 3},
      {"count_negative", binary(-1, 1), 1},
      {"count_too_high", binary(3, 2), 0},  // 84 + 2 x 50 bytes
      {"partial_facet_ignored", binary(0, 2, 30), 2},
      {"no_facet", binary(0, 0), 0},
      {"shorter_than_head", std::string(60, 'x'), 0},
  };
  kvtest::TempDir dir;
  for (const auto& c : cases) {
    const Read r = readall(dir.write(std::string(c.name) + ".stl", c.bytes));
    EXPECT_EQ(r.count, c.count) << c.name;
    // An assertion rather than an expectation, because the loop below indexes facets up to
    // c.count.
    ASSERT_EQ(r.facets.size(), static_cast<std::size_t>(c.count)) << c.name;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(r.facets[i][0], (Vec3{static_cast<float>(i + 1), 0, 0})) << c.name;
      EXPECT_EQ(r.facets[i][2], (Vec3{0, 1, 0})) << c.name;
      EXPECT_EQ(r.facets[i][3], (Vec3{0, 0, 1})) << c.name;
    }
  }
  EXPECT_EQ(readall(dir.str() + "/missing.stl").count, 0);
}

TEST(AtSTL, TextFileFramedByTitleAndEndsolid) {
  kvtest::TempDir dir;
  const std::string path = dir.str() + "/t.stl";
  ft::AtSTLSave st;
  // The title's trailing blanks must not reach the file, and the count of 0 does not keep the text
  // form from taking a facet.
  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "Cube patch A   ", 0, false));
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 0.5f, 0};
  ASSERT_TRUE(ft::atAddFacetSTL(st, a, b, c));
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
  // hand-checked: the normal of (2,0,0) x (0,0.5,0) is (0,0,1); numbers as (1Pg13.6) trimmed
  EXPECT_EQ(slurp(path),
            "solid Cube patch A\nfacet normal 0.00000 0.00000 1.00000\nouter loop\n"
            "vertex 0.00000 0.00000 0.00000\nvertex 2.00000 0.00000 0.00000\n"
            "vertex 0.00000 0.500000 0.00000\nendloop\nendfacet\nendsolid\n");

  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "", 0, false));  // replaces the file
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
  // An empty title is written as one blank, which gives two blanks after "solid".
  EXPECT_EQ(slurp(path), "solid  \nendsolid\n");

  // A title of 100 characters is cut to 80 in the text form.
  const std::string longtitle(100, 'x');
  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, longtitle, 0, false));
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
  EXPECT_EQ(slurp(path), "solid " + std::string(80, 'x') + "\nendsolid\n");
}

TEST(AtSTL, BinaryHeadAndFacetBytes) {
  kvtest::TempDir dir;
  const std::string path = dir.str() + "/b.stl";
  ft::AtSTLSave st;
  // The count given at the opening is what the head must hold, so it is 2 for the two triangles of
  // one quad.
  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "Title", 2, true));
  const float a[3] = {0, 0, 0}, b[3] = {0, 3, 0}, c[3] = {0, 0, 4}, d[3] = {0, 3, 4};
  // The corners go round the quad's edge, a, b, d, c; the first triangle written is a, b, d, as
  // the floats checked below show.
  ft::atAddQuadSTL(st, a, b, d, c);
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
  const std::string bytes = slurp(path);
  ASSERT_EQ(bytes.size(), 84u + 2 * 50u);
  EXPECT_EQ(bytes.substr(0, 80), "Title" + std::string(75, '\0'));
  std::int32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  EXPECT_EQ(count, 2);
  float f[12];
  // The facet is copied out because its floats start at an arbitrary byte of the string, which
  // must not be read through a float pointer.
  std::memcpy(f, bytes.data() + 84, sizeof f);
  // (0,3,0) x (0,3,4) = (12,0,0): the unit normal is +X
  EXPECT_EQ(std::vector<float>(f, f + 12),
            (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 3, 4}));
  // The floats end at 84 + 48 = 132, where the facet's two closing bytes stand.
  EXPECT_EQ(bytes.substr(132, 2), std::string(2, '\0'));
}

TEST(AtSTL, WrittenFilesReadBack) {
  kvtest::TempDir dir;
  // Fractions without an exact decimal form and sizes from 1e-9 to 1e6 exercise both the fixed and
  // the exponent form of the text numbers.
  const float p[4][3] = {{0.1f, 1.0f / 3, -2.5e-3f},
                         {7.25f, 123456.7f, 1e-9f},
                         {-3.0f, 0.0f, 2.0f / 7},
                         {1e6f, -1e-6f, 4.0f}};
  for (bool bin : {false, true}) {
    const std::string path = dir.str() + (bin ? "/rb.stl" : "/rt.stl");
    ft::AtSTLSave st;
    ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "round trip", 2, bin));
    ft::atAddTriSTL(st, p[0], p[1], p[2]);
    ft::atAddTriSTL(st, p[0], p[2], p[3]);
    ASSERT_TRUE(ft::atCloseSaveSTL(st));
    const Read r = readall(path);
    ASSERT_EQ(r.count, 2) << bin;
    // Must list the points in the same order as the two atAddTriSTL calls above.
    const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i)
      for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 3; ++k) {
          const float want = p[tri[i][v]][k];
          // Binary floats must come back bit for bit. Text keeps at least six significant digits,
          // so the error is at most half a unit of the sixth, 5e-6 of the value: 123456.7 comes
          // back as 123457, off by 0.3 where 0.6 is allowed. For 0 the tolerance is 0.
          if (bin)
            EXPECT_EQ(r.facets[i][v][k], want);
          else
            EXPECT_NEAR(r.facets[i][v][k], want, 5e-6f * std::abs(want)) << i << v << k;
        }
  }
}

TEST(AtSTL, NothingWrittenWithoutAnOpenFile) {
  ft::AtSTLSave st;
  const float a[3] = {0, 0, 0};
  // This call returns nothing, so the test can only show that it does no harm; the next two report
  // the absent file as false.
  ft::atAddTriSTL(st, a, a, a);  // no file: nothing happens
  EXPECT_FALSE(ft::atAddFacetSTL(st, a, a, a));
  EXPECT_FALSE(ft::atCloseSaveSTL(st));
  kvtest::TempDir dir;
  EXPECT_FALSE(ft::atOpenSaveSTL(st, dir.str() + "/no/such/folder/x.stl", "t", 0, false));
}

TEST(AtSTL, BinaryFacetsAcrossBlocksAndStates) {
  kvtest::TempDir dir;
  // Seven facets more than a block's bytes can hold, so the facets cannot all wait in one block
  // and a partly filled one remains at the end.
  const int n = static_cast<int>(ft::kStlBlockBytes / ft::kStlFacetBytes) + 7;
  auto vertex = [](int i, int k) {
    // Whole numbers and halves are exact in a float, which allows the comparison with EXPECT_EQ
    // after the round trip.
    return ft::Vec3{static_cast<float>(i), static_cast<float>(k), 0.5f * static_cast<float>(i)};
  };
  const std::string path = dir.str() + "/big.stl";
  {
    ft::AtSTLSave st;
    ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "big", n, true));
    for (int i = 0; i < n; ++i) {
      const ft::Vec3 a = vertex(i, 0), b = vertex(i, 1), c = vertex(i + 1, 0);
      ASSERT_TRUE(ft::atAddFacetSTL(st, a.data(), b.data(), c.data()));
    }
    // not closed: the facets still held are written when the state ends
  }
  const Read r = readall(path);
  ASSERT_EQ(r.count, n);
  ASSERT_EQ(r.facets.size(), static_cast<std::size_t>(n));
  // Index n - 8 is the last facet that a block's bytes could hold, so the samples cover the start,
  // the middle, the region of the block's end and the last facet.
  for (int i : {0, n / 2, n - 8, n - 1}) {
    EXPECT_EQ(r.facets[i][0], vertex(i, 0)) << i;
    EXPECT_EQ(r.facets[i][2], vertex(i + 1, 0)) << i;
  }

  // a state given another one's value writes its own facets first; a state made from another
  // takes its facets along
  const std::string p1 = dir.str() + "/one.stl", p2 = dir.str() + "/two.stl";
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  ft::AtSTLSave s1, s2;
  ASSERT_TRUE(ft::atOpenSaveSTL(s1, p1, "one", 2, true));
  ASSERT_TRUE(ft::atOpenSaveSTL(s2, p2, "two", 1, true));
  ft::atAddTriSTL(s1, a, b, c);
  ft::atAddTriSTL(s1, a, c, b);
  ft::atAddTriSTL(s2, a, b, c);
  // The facet still held by s2 must go to two.stl before s2 takes over one.stl; the next line
  // reads that file while s2 is still alive.
  s2 = std::move(s1);
  EXPECT_EQ(readall(p2).count, 1);
  ft::AtSTLSave s3(std::move(s2));
  // Only s3 is closed: it must have received both the open file and the two facets through two
  // moves.
  ASSERT_TRUE(ft::atCloseSaveSTL(s3));
  EXPECT_EQ(readall(p1).count, 2);
}

TEST(AtSTL, FailedWriteReportedAtClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  for (bool bin : {true, false}) {
    ft::AtSTLSave st;
    // Opening succeeds since the device fails only when data are written to it.
    ASSERT_TRUE(ft::atOpenSaveSTL(st, "/dev/full", "full", 1, bin)) << bin;
    ft::atAddTriSTL(st, a, b, c);
    // atAddTriSTL has no result, so the close has to write what is still held and report any
    // failure.
    EXPECT_FALSE(ft::atCloseSaveSTL(st)) << "the device is full: the file is not whole " << bin;
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never deleted";
}
