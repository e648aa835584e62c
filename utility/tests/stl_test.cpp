// STL files written and read through the utility module, and damaged files.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"
#include "utility/autools.h"

namespace {

using ut::Vec3;

// The facets of a file read through the module until the reader stops.
struct Loaded {
  // What the open reported; facets.size() is what could then be read, and on a damaged file the
  // two can differ.
  int count = 0;
  std::string title;
  bool binary = false;
  std::vector<std::array<Vec3, 4>> facets;  // P1, P2, P3, normal
};

Loaded load(const std::string& path) {
  ut::Autools au;
  Loaded r;
  r.count = ut::atopenloadstl(au.stlin, path, r.title);
  r.binary = au.stlin.mode == ft::StlMode::Binary;
  std::array<Vec3, 4> f;
  // The index is tested before the read, so no facet past the count is asked for here.
  for (int i = 0; i < r.count && ut::atreadfacetstl(au.stlin, f[0], f[1], f[2], f[3]); ++i)
    r.facets.push_back(f);
  // After a facet that failed this is a second try, which must fail as well.
  EXPECT_FALSE(ut::atreadfacetstl(au.stlin, f[0], f[1], f[2], f[3])) << "beyond the count";
  ut::atcloseloadstl(au.stlin);
  return r;
}

// Binary STL bytes: the 80-byte header, the count and n facets (normal +z, P1 x = facet + 1).
std::string binary(std::string header, std::int32_t count, int n, std::size_t extra = 0) {
  header.resize(80, '\0');
  // The count goes in as given, whatever n is, so a head can promise more or fewer facets than
  // follow.
  header.append(reinterpret_cast<const char*>(&count), 4);
  for (int i = 0; i < n; ++i) {
    // In the file the normal comes before the points, while Loaded keeps it last. Facet 0 has P1 =
    // P2 = (1, 0, 0) and so no area, yet carries the normal +z.
    const float v[12] = {0, 0, 1, static_cast<float>(i + 1), 0, 0, 1, 0, 0, 0, 1, 0};
    header.append(reinterpret_cast<const char*>(v), sizeof v);
    // These two bytes make a facet 48 + 2 = 50 bytes, so n facets without extra give a file of 84
    // + 50n: 234 bytes for 3.
    header.append(2, '\0');
  }
  return header.append(extra, 'z');
}

// Seven lines, the 7F of the case names. P1 = P2 here too, so the +z expected back must be the one
// in the file, not one computed from the points.
std::string facet(const std::string& normal = "facet normal 0 0 1") {
  return normal + "\nouter loop\nvertex 1 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
}

const float kSquare[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(AutoolsStl, BinaryFileBytes) {
  kvtest::TempDir dir;
  const std::string path = dir.root() + "b.stl";
  ut::Autools au;
  // The blanks after the path must not become part of the file name: the bytes are read back from
  // path without them.
  ASSERT_TRUE(ut::atopensavestl(au.stlout, path + "  ", "Rotate STL", 3, true));
  EXPECT_TRUE(au.isbin_out());
  ut::ataddrectstl(au.stlout, kSquare[0], kSquare[1], kSquare[2], kSquare[3]);
  // P2 = P3 gives no direction for a normal; the facet is still written, with the normal 0 0 0.
  ASSERT_TRUE(ut::ataddfacetstl(au.stlout, kSquare[0], kSquare[1], kSquare[1]));  // degenerate
  ASSERT_TRUE(ut::atclosesavestl(au.stlout));
  const std::string bytes = kvtest::bytesOf(path);
  ASSERT_EQ(bytes.size(), 234u);
  EXPECT_EQ(bytes.substr(0, 80), "Rotate STL" + std::string(70, '\0'));
  std::int32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  EXPECT_EQ(count, 3);

  const Loaded r = load(path);
  EXPECT_EQ(r.count, 3);
  EXPECT_TRUE(r.binary);
  EXPECT_EQ(r.title, "Rotate STL");
  ASSERT_EQ(r.facets.size(), 3u);
  // the square counter-clockwise seen from +z: two facets with the normal +z
  EXPECT_EQ(r.facets[0][3], (Vec3{0, 0, 1}));
  EXPECT_EQ(r.facets[1][3], (Vec3{0, 0, 1}));
  // The second facet joins corners 1, 3 and 4, so the square is split along the diagonal from its
  // first corner.
  EXPECT_EQ(r.facets[1][0], (Vec3{0, 0, 0}));
  EXPECT_EQ(r.facets[1][1], (Vec3{1, 1, 0}));
  EXPECT_EQ(r.facets[1][2], (Vec3{0, 1, 0}));
  EXPECT_EQ(r.facets[2][3], (Vec3{0, 0, 0}));
}

TEST(AutoolsStl, TextFileLines) {
  kvtest::TempDir dir;
  const std::string path = dir.root() + "t.stl";
  ut::Autools au;
  ASSERT_TRUE(ut::atopensavestl(au.stlout, path, "lathe  ", 0, false));
  EXPECT_FALSE(au.isbin_out());
  // p2 - p1 = (1, 0, 0) and p3 - p1 = (0, 1.002, 0); their cross product (0, 0, 1.002) must be
  // scaled to the unit normal in the file.
  const float p1[3] = {1.5f, -2e-3f, 10}, p2[3] = {2.5f, -2e-3f, 10}, p3[3] = {1.5f, 1, 10};
  ASSERT_TRUE(ut::ataddfacetstl(au.stlout, p1, p2, p3));
  ASSERT_TRUE(ut::atclosesavestl(au.stlout));
  // Fixed numbers have six significant digits, so 1.5 gets five decimals and 10 gets four; -0.002
  // takes the exponent form. The blanks after the title are gone.
  EXPECT_EQ(kvtest::bytesOf(path),
            "solid lathe\nfacet normal 0.00000 0.00000 1.00000\nouter loop\n"
            "vertex 1.50000 -2.000000E-03 10.0000\nvertex 2.50000 -2.000000E-03 10.0000\n"
            "vertex 1.50000 1.00000 10.0000\nendloop\nendfacet\nendsolid\n");
  const Loaded r = load(path);
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(r.binary);
  EXPECT_EQ(r.title, "solid lathe");
  ASSERT_EQ(r.facets.size(), 1u);
  EXPECT_EQ(r.facets[0][0], (Vec3{1.5f, -2e-3f, 10}));
}

TEST(AutoolsStl, LongTitlesCutAt80) {
  kvtest::TempDir dir;
  const std::string title = std::string(85, 't') + "ABCDE";
  ut::Autools au;
  // One writer serves both forms, so a close must leave it fit to be opened again.
  for (bool isbin : {true, false}) {
    const std::string path = dir.root() + (isbin ? "b.stl" : "t.stl");
    ASSERT_TRUE(ut::atopensavestl(au.stlout, path, title, 0, isbin));
    ASSERT_TRUE(ut::atclosesavestl(au.stlout));
    const std::string bytes = kvtest::bytesOf(path);
    // Binary: 80 title bytes and the four zero bytes of a count of 0. Text: 6 + 80 + 1 = 87, since
    // the writer's limit leaves "solid " out.
    EXPECT_EQ(bytes.substr(0, isbin ? 84 : 87), isbin ? std::string(80, 't') + std::string(4, '\0')
                                                      : "solid " + std::string(80, 't') + "\n");
  }
  // the title read back is the first line of the file, at most 80 bytes
  const std::string path = dir.write("r.stl", "solid " + title + "\n" + facet() + "endsolid\n");
  const Loaded r = load(path);
  EXPECT_EQ(r.count, 1);
  // Reading counts "solid " within the limit: 6 + 74 = 80.
  EXPECT_EQ(r.title, "solid " + std::string(74, 't'));
}

TEST(AutoolsStl, FilesCountedOrRejected) {
  const std::string sevenf = "solid x\n" + facet() + facet();
  struct Case {
    const char* what;
    std::string bytes;
    int count;
    bool binary;
    std::string title;
  } cases[] = {
      {"binary, count 0 from the size", binary("h", 0, 4), 4, true, "h"},
      {"binary, count 5 against 4 facets", binary("h", 5, 4), 0, true, "h"},
      {"text, 7F + 1 lines", sevenf + "color 1\n" + "endsolid\n", 2, false, "solid x"},
      {"text, 7F + 7 lines", sevenf + "a\nb\nc\nd\ne\nf\ng\nendsolid\n", 0, false, "solid x"},
      {"text, no endsolid", sevenf, 0, false, "solid x"},
      {"text, solid without a title", "solid\n" + facet() + "endsolid\n", 1, false, "solid"},
      {"text, indented, mixed case",
       "\t Solid Part\n\n   Facet Normal 0 0 1\n\tOuter Loop\n  VERTEX 1 0 0\n  vertex 1 0 0\n"
       "  Vertex 0 1 0\n EndLoop\n\n EndFacet\n  ENDSOLID part\n",
       1, false, "Solid Part"},
      // the second line tells the form: a binary head whose second line mentions a facet is
      // taken for text (and then has no "endsolid"), one without is binary
      {"second line '  facet normal 0 0 1'", binary("solid a\n  facet normal 0 0 1\n", 1, 1), 0,
       false, "solid a"},
      {"second line 'xFACETx'", binary("solid a\nxFACETx\n", 1, 1), 0, false, "solid a"},
      {"two lines without a facet", binary("solid a\nsecond line\n", 1, 1), 1, true, "solid a"},
  };
  kvtest::TempDir dir;
  int i = 0;
  for (const Case& c : cases) {
    const Loaded r = load(dir.write(kvtest::numbered('c', ++i), c.bytes));
    EXPECT_EQ(r.count, c.count) << c.what;
    EXPECT_EQ(r.facets.size(), static_cast<std::size_t>(c.count)) << c.what;
    // The form is compared only for accepted files, so binary has no effect in a row with count 0.
    if (c.count > 0) {
      EXPECT_EQ(r.binary, c.binary) << c.what;
    }
    EXPECT_EQ(r.title, c.title) << c.what;
    for (const auto& f : r.facets) {
      // P3 and the normal are the same in text and binary facets; P1 is left out because its x
      // grows with the index in binary files.
      EXPECT_EQ(f[2], (Vec3{0, 1, 0})) << c.what;
      EXPECT_EQ(f[3], (Vec3{0, 0, 1})) << c.what;
    }
  }
}

// Damaged files give a count of 0 or a facet that cannot be read, and nothing else.
TEST(AutoolsStl, DamagedFiles) {
  // The length is given because a string made from the bare literal would end at the first NUL.
  // The title must end there, while the facet after that line stays readable.
  const std::string nulltitle = std::string("solid a\0b\0\0c\n", 13) + facet() + "endsolid\n";
  struct Case {
    const char* what;
    std::string bytes;
    // A binary count of 0 or -1 gives way to the whole facets the size allows: 84 + 2 * 50 + 30 =
    // 214 bytes hold 2. A positive count beyond the size rejects the file; 2147483647 facets would
    // need 107374182434 bytes, more than 32 bits can express.
    int count;
    // Facets read before the first failure. Bad numbers are found only on reading their facet:
    // with letters in the second of two, the count is 2 and one is readable.
    int readable;
    std::string title;
  } cases[] = {
      {"binary cut inside a facet", binary("h", 3, 2, 30), 0, 0, "h"},
      {"binary cut inside a facet, count 0", binary("h", 0, 2, 30), 2, 2, "h"},
      {"header only", binary("h", 0, 0), 0, 0, "h"},
      {"header only, count 1", binary("h", 1, 0), 0, 0, "h"},
      {"count 2^31 - 1, short size", binary("h", 2147483647, 2), 0, 0, "h"},
      {"count -1", binary("h", -1, 1), 1, 1, "h"},
      {"head cut short", binary("h", 1, 1).substr(0, 82), 0, 0, "h"},
      {"title only", std::string(40, 'h'), 0, 0, ""},
      {"empty", "", 0, 0, ""},
      {"one byte", "\n", 0, 0, ""},
      {"text cut inside a facet", "solid x\n" + facet().substr(0, 50), 0, 0, "solid x"},
      {"letters in a vertex line",
       "solid x\n" + facet() +
           "facet normal 0 0 1\nouter loop\nvertex 1 a 0\nvertex 1 0 0\n"
           "vertex 0 1 0\nendloop\nendfacet\nendsolid\n",
       2, 1, "solid x"},
      {"vertex line short of a number",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 0\nvertex 1 0 0\nvertex 0 1 0\n"
       "endloop\nendfacet\nendsolid\n",
       1, 0, "solid x"},
      {"NUL bytes in a text title", nulltitle, 1, 1, "solid a"},
      {"NUL bytes in a binary title", binary(std::string("ab\0cd", 5), 0, 1), 1, 1, "ab"},
      {"NUL bytes in a binary title, short size", binary(std::string("\0\0x", 3), 9, 1), 0, 0, ""},
      {"no line end in a long binary file", binary(std::string(80, 'h'), 0, 3000), 3000, 3000,
       std::string(80, 'h')},
  };
  kvtest::TempDir dir;
  int i = 0;
  for (const Case& c : cases) {
    const Loaded r = load(dir.write(kvtest::numbered('d', ++i), c.bytes));
    EXPECT_EQ(r.count, c.count) << c.what;
    EXPECT_EQ(r.facets.size(), static_cast<std::size_t>(c.readable)) << c.what;
    EXPECT_EQ(r.title, c.title) << c.what;
  }
  // load also reads and closes after the failed open, so both calls must cope with a reader that
  // has no file.
  EXPECT_EQ(load(dir.root() + "missing.stl").count, 0);
  EXPECT_EQ(load(dir.str()).count, 0) << "a folder";
}

// After a failed open the writer must refuse facets, and the close must report failure too.
TEST(AutoolsStl, WriterWithoutAFile) {
  ut::Autools au;
  EXPECT_FALSE(ut::atopensavestl(au.stlout, "/no/such/folder/x.stl", "t", 0, true));
  EXPECT_FALSE(ut::ataddfacetstl(au.stlout, kSquare[0], kSquare[1], kSquare[2]));
  ut::ataddrectstl(au.stlout, kSquare[0], kSquare[1], kSquare[2], kSquare[3]);
  EXPECT_FALSE(ut::atclosesavestl(au.stlout));
}

}  // namespace
