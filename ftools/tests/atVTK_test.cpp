/*
 * Checks the VTK writer in its text form (mode 1) and its binary form (mode 2). A file is built by
 * calls in a fixed order: open with the counts, points, the start of the cells, the cells, their
 * types, fields on cells, a restart, fields on points, close. A refused or failed call is
 * remembered by the writer and makes the close return false. The first tests compare bytes, the
 * next ones provoke failures, and the last ones let VTK's own reader report what it finds in files
 * written from a known fixture.
 */
#include "ftools/atVTK.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"

using namespace ft;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test and process under the system temporary folder (test binaries of
// several build folders may run at once).
class VtkTest : public ::testing::Test {
 protected:
  // The test name alone is not enough, because several processes may run the same test; the
  // process number sets them apart. Since such numbers come round again, a folder left by an
  // earlier run is removed first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string n =
        "kv_vtk_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise make nested folders.
    for (char& c : n)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / n;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // After a failed check the folder stays, so the written files can be looked at.
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// Read in binary, so line ends arrive as they are in the file. A missing file gives an empty
// string, the same as an empty file.
std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary values in a legacy VTK file have the highest byte first. The shifts give that order on
// any host: 12 becomes 00 00 00 0C.
std::string be32(std::uint32_t v) {
  std::string s(4, '\0');
  s[0] = static_cast<char>(v >> 24);
  s[1] = static_cast<char>(v >> 16);
  s[2] = static_cast<char>(v >> 8);
  s[3] = static_cast<char>(v);
  return s;
}
// The bits are copied, not the value converted, so 1.0f becomes 3F 80 00 00.
std::string bef(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return be32(u);
}
std::string bei(std::int32_t i) {
  return be32(static_cast<std::uint32_t>(i));
}

// ---------------------------------------------------------------- names and counts

TEST(VtkName, DerivedInTheLastComponent) {
  // Only the last component is searched for a dot, so the one in "out.d/res" stays. What follows
  // the last dot is replaced, trailing blanks are dropped, and a name without a dot gets ".vtk"
  // added.
  const std::pair<const char*, const char*> cases[] = {
      {"result.dat", "result.vtk"},
      {"result", "result.vtk"},
      {"result.vtk", "result.vtk"},
      {"a.b.c", "a.b.vtk"},
      {"res   ", "res.vtk"},
      {"out.d/res", "out.d/res.vtk"},
      {"out.d/res.x", "out.d/res.vtk"},
      {"/tmp/x.y/z.kid", "/tmp/x.y/z.vtk"},
      {"dir/", "dir/.vtk"},
      {"./run", "./run.vtk"},
      {"trailing.", "trailing.vtk"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(vtkfilename(in), out) << in;
  // The limit of 256 bytes applies to the finished name, so with 300 letters there is no room left
  // for the extension.
  EXPECT_EQ(vtkfilename(std::string(300, 'a')).size(), 256u);
  // Cut at a whole UTF-8 character: 'a' then two-byte letters.
  std::string cyr = "a";
  // The name is one byte and then pairs, so a cut at 256 would split a letter. 1 + 127 * 2 = 255
  // bytes are kept.
  for (int i = 0; i < 150; ++i) cyr += "\xD0\x96";
  EXPECT_EQ(vtkfilename(cyr), cyr.substr(0, 255));
}

TEST(VtkName, NodeWidthAndCountTexts) {
  // The width is the number of digits but at least 4, and from ten digits on it is 11. The counts
  // are written by inttostrvtk as text at the left of a 16-character field.
  const std::pair<std::int64_t, int> widths[] = {
      {0, 4},         {9999, 4},        {10000, 5},       {12345, 5},    {99999, 5},
      {100000, 6},    {999999, 6},      {1000000, 7},     {10000000, 8}, {100000000, 9},
      {999999999, 9}, {1000000000, 11}, {2147483647, 11},
  };
  for (const auto& [n, w] : widths) EXPECT_EQ(vtknodewidth(n), w) << n;
  EXPECT_EQ(inttostrvtk(12), "12              ");
  EXPECT_EQ(inttostrvtk(0), "0               ");
  EXPECT_EQ(inttostrvtk(-5), "-5              ");
  EXPECT_EQ(inttostrvtk(2147483647), "2147483647      ");
}

// ---------------------------------------------------------------- byte-exact output

TEST_F(VtkTest, TextHexahedronFile) {
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("cube.dat"), "Cube test  ", 8, 1, kVtkHexahedra, 1));
  EXPECT_EQ(w.filename, path("cube.vtk"));
  EXPECT_FALSE(w.binary());
  // The two low bits of k are x and y, and the upper four points lie at z = -1.5, so k runs over
  // the corners row by row.
  for (int k = 0; k < 8; ++k)
    EXPECT_TRUE(ataddpointvtk(w, float(k & 1), float((k >> 1) & 1), k < 4 ? 0.0f : -1.5f));
  EXPECT_TRUE(atbegincellsvtk(w));
  // Nodes are numbered from 1 in the calls and from 0 in the file, so 1, 2, 4, 3 is written as 0 1
  // 3 2. The order swaps the last two of each face because a hexahedron goes round its face while
  // the points were added in rows.
  const std::int32_t hex[] = {1, 2, 4, 3, 5, 6, 8, 7};
  EXPECT_TRUE(ataddcellvtk(w, hex));
  EXPECT_TRUE(atcelltypesvtk(w));
  const float p[] = {0.25f};
  EXPECT_TRUE(atscalarvtk(w, "p  ", p, kVtkCellData));
  // Makes the next field write a new data heading. Without it the point field would follow under
  // CELL_DATA.
  atrestartdatavtk(w);
  const std::vector<float> t{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 123456.0f};
  EXPECT_TRUE(atscalarvtk(w, "t", t, 0));  // only the first 8 values are taken
  EXPECT_TRUE(atbeginvectorsvtk(w, "v"));
  // The call before this writes only the heading of the field; the vectors then come one by one,
  // one for each point.
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(ataddvectorvtk(w, 1.0f, -2.0f, 0.001f * k));
  EXPECT_TRUE(atclosevtk(w));
  const std::string expect =
      "# vtk DataFile Version 3.0\n"
      "Cube test\n"
      "ASCII\n"
      "DATASET UNSTRUCTURED_GRID\n"
      "POINTS 8 float\n"
      "  0.00000E+00  0.00000E+00  0.00000E+00\n"
      "  1.00000E+00  0.00000E+00  0.00000E+00\n"
      "  0.00000E+00  1.00000E+00  0.00000E+00\n"
      "  1.00000E+00  1.00000E+00  0.00000E+00\n"
      "  0.00000E+00  0.00000E+00 -1.50000E+00\n"
      "  1.00000E+00  0.00000E+00 -1.50000E+00\n"
      "  0.00000E+00  1.00000E+00 -1.50000E+00\n"
      "  1.00000E+00  1.00000E+00 -1.50000E+00\n"
      "CELLS 1 9\n"
      "    8    0    1    3    2    4    5    7    6\n"
      "CELL_TYPES 1\n"
      "12\n"
      "CELL_DATA 1\n"
      "SCALARS p float 1\n"
      "LOOKUP_TABLE default\n"
      "  2.5000E-01\n"
      "POINT_DATA 8\n"
      "SCALARS t float 1\n"
      "LOOKUP_TABLE default\n"
      "  0.0000E+00  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00  6.0000E+00  "
      "7.0000E+00\n"
      "VECTORS v float\n"
      "  1.00000E+00 -2.00000E+00  0.00000E+00\n"
      "  1.00000E+00 -2.00000E+00  1.00000E-03\n"
      "  1.00000E+00 -2.00000E+00  2.00000E-03\n"
      "  1.00000E+00 -2.00000E+00  3.00000E-03\n"
      "  1.00000E+00 -2.00000E+00  4.00000E-03\n"
      "  1.00000E+00 -2.00000E+00  5.00000E-03\n"
      "  1.00000E+00 -2.00000E+00  6.00000E-03\n"
      "  1.00000E+00 -2.00000E+00  7.00000E-03\n";
  EXPECT_EQ(slurp(path("cube.vtk")), expect);
}

// No mode is passed, and the binary form is the default.
TEST_F(VtkTest, BinaryTriangleFile) {
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("tri"), "T", 3, 1, kVtkTriangles));
  EXPECT_TRUE(w.binary());
  EXPECT_TRUE(ataddpointvtk(w, 0, 0, 0));
  EXPECT_TRUE(ataddpointvtk(w, 1, 0, 0));
  EXPECT_TRUE(ataddpointvtk(w, 0, 1, 0.5f));
  EXPECT_TRUE(atbegincellsvtk(w, 999));  // the list size of a fixed kind is the writer's own
  // A triangle takes three nodes, so the 77 behind them is not written. The other three become 0,
  // 2, 1.
  const std::int32_t tri[] = {1, 3, 2, 77};
  EXPECT_TRUE(ataddcellvtk(w, tri));
  EXPECT_TRUE(atcelltypesvtk(w));  // nothing for polygons
  const double c[] = {-2.5};
  EXPECT_TRUE(atscalar8vtk(w, "c", c, kVtkCellData));
  EXPECT_TRUE(atclosevtk(w));
  // In the binary form each heading after the points is preceded by two line ends, which part it
  // from the raw bytes before it. The list size is 1 * (3 + 1) = 4 and not the 999 that was
  // passed.
  const std::string expect =
      std::string("# vtk DataFile Version 3.0\nT\nBINARY\nDATASET POLYDATA\n\n") +
      "POINTS 3 float\n" + bef(0) + bef(0) + bef(0) + bef(1) + bef(0) + bef(0) + bef(0) + bef(1) +
      bef(0.5f) + "\n\nPOLYGONS 1 4\n" + bei(3) + bei(0) + bei(2) + bei(1) + "\n\nCELL_DATA 1\n" +
      "\n\nSCALARS c float 1\n" + "\n\nLOOKUP_TABLE default\n" + bef(-2.5f);
  EXPECT_EQ(slurp(path("tri.vtk")), expect);
}

TEST_F(VtkTest, DoubleScalarsAreWrittenAsFloatsInText) {
  // The field is declared float: a double below the float range must not reach the file as
  // "1.0000-120" (no "E"), which readers misread; 1.00005 becomes the float 1.0000499.
  struct C {
    double v;
    const char* text;
  };
  const C cases[] = {{1.00005, "  1.0000E+00"},
                     {-2.5, " -2.5000E+00"},
                     {0.000123455, "  1.2345E-04"},
                     {1e-120, "  0.0000E+00"}};
  for (const auto& c : cases) {
    VtkWriter w;
    // One cell and no points are declared, so the field holds exactly one value and its line is
    // the last in the file.
    ASSERT_TRUE(atopenvtk(w, path("s8"), "t", 0, 1, kVtkPolygons, 1));
    ASSERT_TRUE(atbegincellsvtk(w, 0));
    const double one[] = {c.v};
    ASSERT_TRUE(atscalar8vtk(w, "d", one, kVtkCellData));
    ASSERT_TRUE(atclosevtk(w));
    const std::string s = slurp(path("s8.vtk"));
    // The searched heading is 21 characters long with its line end, so the comparison starts at
    // the value and runs to the end of the file.
    EXPECT_EQ(s.substr(s.find("LOOKUP_TABLE default\n") + 21), std::string(c.text) + "\n") << c.v;
  }
}

TEST_F(VtkTest, BinaryHeaderAndCellLine) {
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("ten.res"), "ten cells", 8, 10, kVtkHexahedra));
  for (int k = 0; k < 8; ++k) ataddpointvtk(w, 0, 0, 0);
  ASSERT_TRUE(atbegincellsvtk(w));
  const std::int32_t hex[] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int c = 0; c < 10; ++c) ASSERT_TRUE(ataddcellvtk(w, hex));
  ASSERT_TRUE(atcelltypesvtk(w));
  ASSERT_TRUE(atclosevtk(w));
  const std::string s = slurp(path("ten.vtk"));
  EXPECT_EQ(s.substr(0, 27), "# vtk DataFile Version 3.0\n");
  const std::string head =
      "# vtk DataFile Version 3.0\nten cells\nBINARY\nDATASET UNSTRUCTURED_GRID\n\nPOINTS 8 "
      "float\n";
  ASSERT_EQ(s.substr(0, head.size()), head);
  // Each point is three floats of 4 bytes, so the block of eight points takes 96 bytes.
  const std::size_t cells = head.size() + 8 * 12;
  EXPECT_EQ(s.substr(cells, 14), "\n\nCELLS 10 90\n");
  EXPECT_EQ(s.substr(cells + 14, 8), bei(8) + bei(0));
  // The cell heading is 14 bytes long. Each of the ten cells is its count and eight nodes, nine
  // integers of 4 bytes, which is also why the heading says 10 * 9 = 90. The text from here to the
  // end must be the types alone.
  const std::size_t types = cells + 14 + 10 * 9 * 4;
  EXPECT_EQ(
      s.substr(types), "\n\nCELL_TYPES 10\n" + [] {
        std::string t;
        for (int i = 0; i < 10; ++i) t += bei(12);
        return t;
      }());
}

TEST_F(VtkTest, PointsAndCellListsInOneCallWriteTheSameBytes) {
  // A polygon file of 600 points (more than one write block) and cells of 3, 4, 0 and 20
  // nodes, written point by point and cell by cell, and in two calls; both forms.
  std::vector<std::array<float, 3>> pts;
  for (int k = 0; k < 600; ++k) pts.push_back({0.5f * k, -1.0f / (k + 1), 1e-3f * k});
  const std::vector<std::vector<std::int32_t>> cells = {
      {1, 2, 3}, {600, 4, 5, 599}, {}, std::vector<std::int32_t>(20, 7)};
  std::vector<std::int32_t> list;
  for (const auto& c : cells) {
    // In the joined list each cell is its node count followed by its nodes. For 3, 4, 0 and 20
    // nodes that makes 4 + 5 + 1 + 21 = 31 entries, the size that atbegincellsvtk is given.
    list.push_back(static_cast<std::int32_t>(c.size()));
    list.insert(list.end(), c.begin(), c.end());
  }
  for (const int mode : {1, kVtkBinary}) {
    // Both files go through the same calls except for the points and the cells. A failed ASSERT
    // leaves only this lambda, so the comparison after it still runs.
    const auto write = [&](const std::string& name, bool bulk) {
      VtkWriter w;
      ASSERT_TRUE(atopenvtk(w, path(name), "p", 600, 4, kVtkPolygons, mode));
      if (bulk) {
        ASSERT_TRUE(ataddpointsvtk(w, pts));
      } else {
        for (const auto& p : pts) ASSERT_TRUE(ataddpointvtk(w, p[0], p[1], p[2]));
      }
      ASSERT_TRUE(atbegincellsvtk(w, static_cast<std::int64_t>(list.size())));
      if (bulk) {
        ASSERT_TRUE(ataddcelllistvtk(w, list));
      } else {
        for (const auto& c : cells) ASSERT_TRUE(ataddcellvtk(w, c));
      }
      ASSERT_TRUE(atclosevtk(w));
    };
    write("one", false);
    write("all", true);
    EXPECT_EQ(slurp(path("all.vtk")), slurp(path("one.vtk"))) << mode;
  }
  // Lists that do not hold their counts write nothing and fail the file.
  const std::vector<std::vector<std::int32_t>> bad = {{3, 1, 2}, {-1, 1}, {2, 1, 2, 4}};
  for (const auto& l : bad) {
    VtkWriter w;
    ASSERT_TRUE(atopenvtk(w, path("bad"), "b", 0, 1, kVtkPolygons));
    ASSERT_TRUE(atbegincellsvtk(w, 3));
    EXPECT_FALSE(ataddcelllistvtk(w, l)) << l.size();
    EXPECT_FALSE(atclosevtk(w));
    EXPECT_FALSE(fs::exists(path("bad.vtk")));
  }
  VtkWriter hex;  // a fixed kind takes only its own count
  ASSERT_TRUE(atopenvtk(hex, path("hex"), "h", 8, 1, kVtkHexahedra));
  ASSERT_TRUE(atbegincellsvtk(hex));
  // The list is complete in itself, but its count of 4 is not the 8 of a hexahedron.
  const std::int32_t four[] = {4, 1, 2, 3, 4};
  EXPECT_FALSE(ataddcelllistvtk(hex, four));
}

TEST_F(VtkTest, VariableCellsEndAtTheFirstZero) {
  for (int mode : {1, 2}) {
    VtkWriter w;
    ASSERT_TRUE(atopenvtk(w, path("mix" + std::to_string(mode)), "m", 8, 1, kVtkMixed, mode));
    for (int k = 0; k < 8; ++k) ataddpointvtk(w, 0, 0, 0);
    ASSERT_TRUE(atbegincellsvtk(w, 5));
    std::array<std::int32_t, 20> nodes{};
    // The value at index 4 stays zero and ends the cell, so four nodes are written and the 3 at
    // index 5 is not. The list size passed before is therefore 4 + 1 = 5.
    nodes[0] = 5, nodes[1] = 6, nodes[2] = 7, nodes[3] = 8, nodes[5] = 3;  // 3 after the first 0
    ASSERT_TRUE(ataddcellvtk(w, nodes));
    ASSERT_TRUE(atclosevtk(w));
    const std::string s = slurp(path("mix" + std::to_string(mode) + ".vtk"));
    if (mode == 2)
      EXPECT_NE(s.find("\n\nCELLS 1 5\n" + bei(4) + bei(4) + bei(5) + bei(6) + bei(7)),
                std::string::npos);
    else
      EXPECT_NE(s.find("\nCELLS 1 5\n    4    4    5    6    7\n"), std::string::npos) << s;
  }
}

// The count stands on the first line with eight nodes, and each further line takes up to eight
// more: 20 nodes are split into 8, 8 and 4. With all 20 places filled there is no zero to end the
// cell.
TEST_F(VtkTest, LongCellsContinueOnNextLines) {
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("q"), "q", 20, 1, kVtkMixed, 1));
  for (int k = 0; k < 20; ++k) ataddpointvtk(w, 0, 0, 0);
  ASSERT_TRUE(atbegincellsvtk(w, 21));
  std::array<std::int32_t, 20> nodes;
  for (int k = 0; k < 20; ++k) nodes[k] = k + 1;
  ASSERT_TRUE(ataddcellvtk(w, nodes));
  const std::int8_t types[] = {25};
  ASSERT_TRUE(atcelltypesvtk(w, types));
  ASSERT_TRUE(atclosevtk(w));
  const std::string s = slurp(path("q.vtk"));
  EXPECT_NE(s.find("CELLS 1 21\n"
                   "   20    0    1    2    3    4    5    6    7\n"
                   "    8    9   10   11   12   13   14   15\n"
                   "   16   17   18   19\n"
                   "CELL_TYPES 1\n25\n"),
            std::string::npos)
      << s;
}

TEST_F(VtkTest, WideNodeNumbers) {
  VtkWriter w;
  // With 12345 points the node numbers need five digits, so each takes six columns with its blank,
  // while the count keeps its five. Mode 0 gives the text form as well.
  ASSERT_TRUE(atopenvtk(w, path("wide"), "w", 12345, 1, kVtkLines, 0));
  for (int k = 0; k < 12345; ++k) ASSERT_TRUE(ataddpointvtk(w, float(k), 0, 0));
  ASSERT_TRUE(atbegincellsvtk(w, 3));
  const std::int32_t line[] = {12345, 1};
  ASSERT_TRUE(ataddcellvtk(w, line));
  ASSERT_TRUE(atclosevtk(w));
  const std::string s = slurp(path("wide.vtk"));
  EXPECT_NE(s.find("\nLINES 1 3\n    2 12344     0\n"), std::string::npos);
  EXPECT_NE(s.find("\n  1.23440E+04  0.00000E+00  0.00000E+00\n"), std::string::npos);
}

TEST_F(VtkTest, TypeAndValueLinesHoldTen) {
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("ten"), "t", 1, 12, kVtkMixed, 1));
  ataddpointvtk(w, 0, 0, 0);
  atbegincellsvtk(w, 24);
  // One node ended by a zero, so each cell takes two places in the list and twelve cells take the
  // 24 passed above.
  const std::int32_t vtx[] = {1, 0};
  for (int c = 0; c < 12; ++c) ataddcellvtk(w, vtx);
  std::vector<std::int8_t> types(12, 1);
  // A type of two digits at the end shows that the columns hold for it too. Twelve types and
  // twelve values both break into lines of ten and two.
  types[11] = 42;
  ASSERT_TRUE(atcelltypesvtk(w, types));
  std::vector<float> v(12);
  for (int i = 0; i < 12; ++i) v[i] = 1.5f * i;
  ASSERT_TRUE(atscalarvtk(w, "s", v, kVtkCellData));
  ASSERT_TRUE(atclosevtk(w));
  const std::string s = slurp(path("ten.vtk"));
  EXPECT_NE(s.find("\nCELL_TYPES 12\n 1  1  1  1  1  1  1  1  1  1\n 1 42\nCELL_DATA 12\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("\nLOOKUP_TABLE default\n"
                   "  0.0000E+00  1.5000E+00  3.0000E+00  4.5000E+00  6.0000E+00"
                   "  7.5000E+00  9.0000E+00  1.0500E+01  1.2000E+01  1.3500E+01\n"
                   "  1.5000E+01  1.6500E+01\n"),
            std::string::npos)
      << s;
}

// A data heading is written for the first field and then not again until a restart. Fields a and b
// therefore share one CELL_DATA line, and field u follows without a heading of its own.
TEST_F(VtkTest, DataHeaders) {
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("d"), "d", 3, 1, kVtkTriangles, 1));
  for (int k = 0; k < 3; ++k) ataddpointvtk(w, 0, 0, 0);
  atbegincellsvtk(w);
  const std::int32_t tri[] = {1, 2, 3};
  ataddcellvtk(w, tri);
  const float one[] = {1};
  ASSERT_TRUE(atscalarvtk(w, "a", one, kVtkCellData));
  ASSERT_TRUE(atscalarvtk(w, "b", one, kVtkCellData));
  ASSERT_TRUE(atbeginvectorsvtk(w, "u"));  // after cell scalars: no POINT_DATA line
  for (int k = 0; k < 3; ++k) ataddvectorvtk(w, 0, 0, 0);
  atrestartdatavtk(w);
  ASSERT_TRUE(atbeginvectorsvtk(w, "v"));  // restarted: always POINT_DATA
  for (int k = 0; k < 3; ++k) ataddvectorvtk(w, 0, 0, 0);
  ASSERT_TRUE(atclosevtk(w));
  const std::string s = slurp(path("d.vtk"));
  const auto count = [&](const std::string& what) {
    int n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("CELL_DATA 1\n"), 1);
  EXPECT_EQ(count("POINT_DATA 3\n"), 1);
  EXPECT_LT(s.find("VECTORS u float"), s.find("POINT_DATA 3"));
  EXPECT_LT(s.find("POINT_DATA 3"), s.find("VECTORS v float"));
}

// The old file is much longer than the new one, so comparing the whole text shows that none of it
// is left. Counts of zero are allowed and give headings with nothing below them.
TEST_F(VtkTest, ExistingFileIsReplaced) {
  {
    std::ofstream old(path("r.vtk"));
    old << std::string(5000, 'x');
  }
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("r.txt"), "new", 0, 0, kVtkPolygons, 1));
  ASSERT_TRUE(atbegincellsvtk(w, 0));
  ASSERT_TRUE(atclosevtk(w));
  EXPECT_EQ(
      slurp(path("r.vtk")),
      "# vtk DataFile Version 3.0\nnew\nASCII\nDATASET POLYDATA\nPOINTS 0 float\nPOLYGONS 0 0\n");
}

// ---------------------------------------------------------------- failures

TEST_F(VtkTest, RefusedCalls) {
  // A writer that was never opened refuses each call, the close included.
  VtkWriter w;
  // Closed writer.
  EXPECT_FALSE(ataddpointvtk(w, 0, 0, 0));
  EXPECT_FALSE(atbegincellsvtk(w));
  EXPECT_FALSE(atclosevtk(w));
  // Bad kind or counts: no file.
  EXPECT_FALSE(atopenvtk(w, path("k0"), "t", 1, 1, 0));
  EXPECT_FALSE(atopenvtk(w, path("k7"), "t", 1, 1, 7));
  EXPECT_FALSE(atopenvtk(w, path("neg"), "t", -1, 1, 1));
  EXPECT_FALSE(fs::exists(path("k0.vtk")) || fs::exists(path("k7.vtk")) ||
               fs::exists(path("neg.vtk")));
  // A folder that does not exist: neither binary nor text can be opened.
  EXPECT_FALSE(atopenvtk(w, path("none/x"), "t", 1, 1, 1));
  EXPECT_FALSE(w.isopen());

  // Each call here is turned down for having too few values for the declared counts: four nodes
  // for a hexahedron and one value for two cells. The file can no longer be complete, so the close
  // has to return false.
  for (int mode : {1, 2}) {
    ASSERT_TRUE(atopenvtk(w, path("short" + std::to_string(mode)), "t", 2, 2, kVtkHexahedra, mode));
    const std::int32_t four[] = {1, 2, 3, 4};
    EXPECT_FALSE(ataddcellvtk(w, four));  // a hexahedron needs 8 nodes
    const float one[] = {1};
    EXPECT_FALSE(atscalarvtk(w, "s", one, kVtkCellData));  // 2 values needed
    EXPECT_FALSE(atscalarcolvtk(w, "s", StridedView<const float>(one, 1), 0));
    EXPECT_TRUE(w.dataheaderdue);  // no header written for a refused field
    const std::string name = w.filename;
    EXPECT_FALSE(atclosevtk(w));  // parts of the file were refused
    const std::string text = slurp(name);
    EXPECT_EQ(text.find("SCALARS"), std::string::npos);
    EXPECT_EQ(text.find("_DATA"), std::string::npos);
  }
  ASSERT_TRUE(atopenvtk(w, path("types"), "t", 1, 2, kVtkMixed, 1));
  // Mixed cells have no type that follows from the kind, so the call needs exactly one for each
  // cell. One for two is refused, and so is none.
  const std::int8_t one[] = {12};
  EXPECT_FALSE(atcelltypesvtk(w, one));  // one type for two cells
  EXPECT_FALSE(atcelltypesvtk(w));
  EXPECT_FALSE(atclosevtk(w));
  // A fresh file starts without the old failure.
  ASSERT_TRUE(atopenvtk(w, path("fresh"), "t", 0, 0, kVtkLines, 1));
  EXPECT_TRUE(atclosevtk(w));
}

// The unit holds one byte for each type. Two bytes for three cells end the read early, and the
// failure has to show both in this call and in the close.
TEST_F(VtkTest, MixedTypesUnitRunsShort) {
  {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path("types.bin"), os::OpenStatus::New));
    const std::int8_t t[] = {10, 12};
    u.write_bytes(t, 2);
  }
  os::Unit in;
  ASSERT_TRUE(in.open_binary(path("types.bin"), os::OpenStatus::Old));
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("m"), "t", 1, 3, kVtkMixed));
  EXPECT_FALSE(atcelltypesmixedvtk(w, in));
  EXPECT_FALSE(atclosevtk(w));  // the file is incomplete
}

TEST_F(VtkTest, WriteFailureIsReported) {
  // Limit the file size so that writes fail part-way (EFBIG instead of the signal).
  struct sigaction ign {
  }, old{};
  // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write itself fail with an error the writer can see.
  ign.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ign, &old), 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the saved value can be set
  // again without special rights.
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Results are only collected while the limit holds. They are checked after the limit and the
  // signal are restored, so no test report is written under the limit.
  bool results[4] = {};
  for (int mode : {1, 2}) {
    VtkWriter w;
    const bool opened =
        atopenvtk(w, path("big" + std::to_string(mode)), "t", 10000, 0, kVtkPolygons, mode);
    bool all = true;
    // The add stands on the left of &&, so it is called for all 10000 points even after one has
    // failed. The points need 120000 bytes in binary and more in text, far above the 2000 allowed.
    for (int k = 0; k < 10000; ++k) all = ataddpointvtk(w, 1, 2, 3) && all;
    results[mode == 1 ? 0 : 2] = opened;
    // False only if the close failed and at least one point was refused as well. The close stands
    // first, so it always runs.
    results[mode == 1 ? 1 : 3] = atclosevtk(w) || all;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_TRUE(results[0]);
  EXPECT_FALSE(results[1]) << "text";
  EXPECT_TRUE(results[2]);
  EXPECT_FALSE(results[3]) << "binary";
}

// The file is written under its temporary name: while it is written, and after a write that
// failed (a full disk), the earlier file of the name stays whole and no temporary file is left;
// a whole file takes its place. With keeptemp the whole file waits under the temporary name.
TEST_F(VtkTest, EarlierFileStaysUntilTheNewOneIsWhole) {
  const std::string earlier = std::string(5000, 'x');
  std::ofstream(path("r.vtk")) << earlier;
  VtkWriter w;
  ASSERT_TRUE(atopenvtk(w, path("r"), "new", 0, 0, kVtkPolygons, 1));
  // Opening has already written to the temporary name, yet the earlier file must be untouched.
  EXPECT_EQ(slurp(path("r.vtk")), earlier);
  EXPECT_TRUE(fs::exists(path("r.vtk.tmp")));
  w.failed = true;  // a write failed
  EXPECT_FALSE(atclosevtk(w));
  EXPECT_EQ(slurp(path("r.vtk")), earlier);
  EXPECT_FALSE(fs::exists(path("r.vtk.tmp")));
  // The flag is set before opening and must still count at the close: the whole file then stays
  // under the temporary name and the earlier one keeps its place.
  w.keeptemp = true;
  ASSERT_TRUE(atopenvtk(w, path("r"), "new", 0, 0, kVtkPolygons, 1));
  ASSERT_TRUE(atbegincellsvtk(w, 0));
  ASSERT_TRUE(atclosevtk(w));
  EXPECT_EQ(slurp(path("r.vtk")), earlier);
  EXPECT_NE(slurp(path("r.vtk.tmp")), earlier);
  w.keeptemp = false;
  // The temporary file of the step before still exists here. Opening must accept it, and the close
  // then moves the new file over the earlier one.
  ASSERT_TRUE(atopenvtk(w, path("r"), "new", 0, 0, kVtkPolygons, 1));
  ASSERT_TRUE(atbegincellsvtk(w, 0));
  ASSERT_TRUE(atclosevtk(w));
  EXPECT_NE(slurp(path("r.vtk")), earlier);
  EXPECT_FALSE(fs::exists(path("r.vtk.tmp")));
  // a folder of the name cannot be replaced: the writer does not open
  fs::create_directories(path("d.vtk"));
  EXPECT_FALSE(atopenvtk(w, path("d"), "new", 0, 0, kVtkPolygons, 1));
  EXPECT_FALSE(fs::exists(path("d.vtk.tmp")));
}

// ---------------------------------------------------------------- read back by VTK

// A dataset written in every section, and what VTK's reader must report for it.
struct Fixture {
  // The kind decides which of the other fields count: types is filled only for mixed cells, with
  // one entry for each cell in the same order.
  int kind;
  std::vector<std::array<float, 3>> points;
  std::vector<std::vector<std::int32_t>> cells;  // 1-based nodes
  std::vector<std::int8_t> types;                // kind 4
};

Fixture fixture(int kind) {
  Fixture f;
  f.kind = kind;
  // A 3 x 3 x 3 lattice of points 0.5 apart.
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) f.points.push_back({0.5f * i, 0.5f * j, -0.5f * k});
  // Gives the number, from 1, of a lattice point in the order the points were added, with i
  // running fastest. The centre n(1, 1, 1) is 1 + 1 + 3 + 9 = 14, the node the two hexahedra
  // share.
  const auto n = [](int i, int j, int k) { return 1 + i + 3 * j + 9 * k; };
  const std::vector<std::int32_t> hexa{n(0, 0, 0), n(1, 0, 0), n(1, 1, 0), n(0, 1, 0),
                                       n(0, 0, 1), n(1, 0, 1), n(1, 1, 1), n(0, 1, 1)};
  const std::vector<std::int32_t> hexb{n(1, 1, 1), n(2, 1, 1), n(2, 2, 1), n(1, 2, 1),
                                       n(1, 1, 2), n(2, 1, 2), n(2, 2, 2), n(1, 2, 2)};
  switch (kind) {
    case kVtkHexahedra:
      f.cells = {hexa, hexb, hexa};
      break;
    case kVtkQuads:
      f.cells = {{1, 2, 5, 4}, {5, 6, 9, 8}};
      break;
    case kVtkTriangles:
      f.cells = {{1, 2, 4}, {2, 5, 4}, {27, 26, 24}};
      break;
    // Cells of 1, 2, 3, 4, 5, 6, 8 and 20 nodes, so each length is seen with the type that fits
    // it. The 20-node cell simply takes the first 20 points: the test looks at the node numbers
    // and not at the shape.
    case kVtkMixed: {
      std::vector<std::int32_t> quadratic;
      for (int k = 1; k <= 20; ++k) quadratic.push_back(k);
      f.cells = {{1, 2, 4, 10},         hexa,      {1, 2, 5, 4, 14},
                 {1, 2, 4, 10, 11, 13}, quadratic, {1, 2, 3},
                 {1, 2, 5, 4},          {26, 27},  {14}};
      f.types = {10, 12, 14, 13, 25, 5, 9, 3, 1};
      break;
    }
    case kVtkPolygons:
      // Three, four, five and six nodes, since the reader reports triangles and quads under types
      // of their own and the longer ones as polygons.
      f.cells = {{1, 2, 4}, {1, 2, 5, 4}, {1, 2, 3, 6, 5}, {10, 11, 14, 13, 12, 20}};
      break;
    default:
      f.cells = {{1, 2}, {1, 2, 3, 6, 9}, {27, 1}};
      break;
  }
  return f;
}

// The VTK cell type the reader reports for a cell of the fixture.
int readtype(const Fixture& f, std::size_t c) {
  const std::size_t k = f.cells[c].size();
  switch (f.kind) {
    case kVtkHexahedra:
      return 12;
    case kVtkMixed:
      return f.types[c];
    case kVtkLines:
      return k == 2 ? 3 : 4;
    default:
      return k == 3 ? 5 : k == 4 ? 9 : 7;
  }
}

// Nine significant digits are enough to tell any two floats apart, so a value that changed in the
// file also changes the text.
std::string g9(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// Values all written exactly by the five-digit text formats too.
float pressure(std::size_t c) {
  return 0.25f * float(c) - 1.0f;
}
// Passed as double and stored as float. The value for cell 1 is 100.5, which the text form writes
// as 1.0050E+02 without loss.
double temp8(std::size_t c) {
  return 100.0 + 0.5 * double(c);
}
float level(std::size_t p) {
  return 0.125f * float(p);
}
std::array<float, 3> velocity(std::size_t p) {
  return {0.5f * float(p), -float(p), 2.0f};
}

// The way the cell types reach the writer: as an array in memory, or read by the writer from an
// open unit.
enum class Types { Array, Unit };

// Writes the fixture in the order the writer needs. The ASSERT checks leave only this function, so
// the caller has to ask whether one of them failed.
void writefixture(const Fixture& f, const std::string& name, int mode, Types via,
                  const std::string& typesfile) {
  VtkWriter w;
  const auto np = static_cast<std::int32_t>(f.points.size());
  const auto nc = static_cast<std::int32_t>(f.cells.size());
  ASSERT_TRUE(atopenvtk(w, name, "fixture kind " + std::to_string(f.kind), np, nc, f.kind, mode));
  for (const auto& p : f.points) ASSERT_TRUE(ataddpointvtk(w, p[0], p[1], p[2]));
  std::int64_t list = 0;
  // Each cell takes its nodes and one place for the count. The mixed fixture has 53 nodes in 9
  // cells, so 62.
  for (const auto& c : f.cells) list += static_cast<std::int64_t>(c.size()) + 1;
  ASSERT_TRUE(atbegincellsvtk(w, list));
  for (const auto& c : f.cells) {
    // The array holds 20 nodes and the copy does not check the length, so a fixture cell may not
    // be longer. A shorter cell ends at the first zero; the 20-node cell has none and ends with
    // the array.
    std::array<std::int32_t, 20> nodes{};  // zero-filled, as the solver passes them
    std::copy(c.begin(), c.end(), nodes.begin());
    ASSERT_TRUE(ataddcellvtk(w, nodes));
  }
  if (via == Types::Unit) {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(typesfile, os::OpenStatus::Old));
    std::int8_t skip[3];
    // Reading past three bytes first shows that the writer takes the types from the current
    // position of the unit and does not go back to its start.
    ASSERT_TRUE(u.read_bytes(skip, 3));  // positioned after a small header
    ASSERT_TRUE(atcelltypesmixedvtk(w, u));
  } else {
    // For the other kinds the array is empty, and the call must still succeed.
    ASSERT_TRUE(atcelltypesvtk(w, f.types));
  }
  std::vector<float> p(f.cells.size());
  std::vector<double> t(f.cells.size());
  for (std::size_t c = 0; c < f.cells.size(); ++c) p[c] = pressure(c), t[c] = temp8(c);
  ASSERT_TRUE(atscalarvtk(w, "pressure", p, kVtkCellData));
  ASSERT_TRUE(atscalar8vtk(w, "temp8", t, kVtkCellData));
  atrestartdatavtk(w);
  // The point scalar is column 2 of a table of three values per point.
  std::vector<float> table;
  // The wanted values stand between columns of -9, and the view starts at the second element and
  // steps by three. A wrong start or step would bring a -9 into the file.
  for (std::size_t i = 0; i < f.points.size(); ++i)
    table.insert(table.end(), {-9.0f, level(i), -9.0f});
  ASSERT_TRUE(atscalarcolvtk(w, "level",
                             StridedView<const float>(table.data() + 1, f.points.size(), 3), 0));
  ASSERT_TRUE(atbeginvectorsvtk(w, "velocity"));
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    const auto v = velocity(i);
    ASSERT_TRUE(ataddvectorvtk(w, v[0], v[1], v[2]));
  }
  ASSERT_TRUE(atclosevtk(w));
}

// Builds the text the checker must print for the fixture, line for line. Nodes are lowered by one
// because the reader counts from 0, and the arrays are listed in the order writefixture wrote
// them.
std::string expected(const Fixture& f, int mode) {
  std::ostringstream s;
  s << "form " << (mode == 2 ? "BINARY" : "ASCII") << "\n";
  s << "title fixture kind " << f.kind << "\n";
  s << "dataset "
    << ((f.kind == kVtkHexahedra || f.kind == kVtkMixed) ? "UNSTRUCTURED_GRID" : "POLYDATA")
    << "\n";
  s << "points " << f.points.size() << "\n";
  for (const auto& p : f.points)
    s << "p " << g9(p[0]) << " " << g9(p[1]) << " " << g9(p[2]) << "\n";
  s << "cells " << f.cells.size() << "\n";
  for (std::size_t c = 0; c < f.cells.size(); ++c) {
    s << "c " << readtype(f, c) << " " << f.cells[c].size();
    for (auto node : f.cells[c]) s << " " << node - 1;
    s << "\n";
  }
  s << "celldata 2\narray pressure 1 " << f.cells.size() << "\n";
  for (std::size_t c = 0; c < f.cells.size(); ++c) s << "v " << g9(pressure(c)) << "\n";
  s << "array temp8 1 " << f.cells.size() << "\n";
  for (std::size_t c = 0; c < f.cells.size(); ++c) s << "v " << g9(temp8(c)) << "\n";
  s << "pointdata 2\narray level 1 " << f.points.size() << "\n";
  for (std::size_t i = 0; i < f.points.size(); ++i) s << "v " << g9(level(i)) << "\n";
  s << "array velocity 3 " << f.points.size() << "\n";
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    const auto v = velocity(i);
    s << "v " << g9(v[0]) << " " << g9(v[1]) << " " << g9(v[2]) << "\n";
  }
  return s.str();
}

// Runs VTK's reader on the file through the checker script; its standard output, or the
// exit status on failure.
bool readback(const std::string& file, const std::string& outfile, std::string& out) {
  const std::string python = "/usr/bin/python3";
  const std::string script = std::string(KV_TESTDATA) + "/vtk/check_vtk.py";
  const int status =
      kvtest::spawnWait({python, script, file}, kvtest::environWithout({}), {}, outfile);
  // The output is read before the status is looked at, so a failure message also carries what the
  // checker had printed.
  out = slurp(outfile);
  if (status != 0) {
    out = "checker " + script + " failed with status " + std::to_string(status) + "\n" + out;
    return false;
  }
  return true;
}

// One run of the read-back test: the cell kind from 1 to 6, the form (1 text, 2 binary), and the
// source of the types, which is varied only for the mixed kind.
struct ReadBackCase {
  int kind;
  int mode;
  Types via;
};

// GoogleTest finds this by its name and argument type and uses it in messages; without it the
// parameter would be shown as raw bytes.
void PrintTo(const ReadBackCase& c, std::ostream* os) {
  *os << "kind " << c.kind << " mode " << c.mode
      << (c.via == Types::Unit ? " types from a unit" : "");
}

class VtkReadBack : public VtkTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(VtkReadBack, VtkReadsWhatWasWritten) {
  const auto c = GetParam();
  const Fixture f = fixture(c.kind);
  const std::string typesfile = path("types.bin");
  if (c.via == Types::Unit) {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(typesfile, os::OpenStatus::New));
    // Any three bytes will do: writefixture reads past them before it hands the unit to the
    // writer.
    const std::int8_t head[] = {1, 2, 3};
    ASSERT_TRUE(u.write_bytes(head, 3));
    ASSERT_TRUE(u.write_bytes(f.types.data(), f.types.size()));
  }
  writefixture(f, path("grid.res"), c.mode, c.via, typesfile);
  // A fatal failure inside writefixture does not end this test, and reading back a file that is
  // not whole would only add a second, misleading failure.
  if (HasFatalFailure()) return;
  std::string out;
  ASSERT_TRUE(readback(path("grid.vtk"), path("readback.txt"), out)) << out;
  EXPECT_EQ(out, expected(f, c.mode));
}

// Names within a suite must differ. The last part keeps the two sources of types for kind 4 apart,
// as in "kind4_binary_typesfromunit".
std::string casename(const ::testing::TestParamInfo<ReadBackCase>& i) {
  return "kind" + std::to_string(i.param.kind) + (i.param.mode == 2 ? "_binary" : "_text") +
         (i.param.via == Types::Unit ? "_typesfromunit" : "");
}

// Each kind runs in both forms, and the mixed kind runs twice more with its types from a unit,
// which makes 14 cases.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, VtkReadBack,
    ::testing::Values(ReadBackCase{1, 1, Types::Array}, ReadBackCase{1, 2, Types::Array},
                      ReadBackCase{2, 1, Types::Array}, ReadBackCase{2, 2, Types::Array},
                      ReadBackCase{3, 1, Types::Array}, ReadBackCase{3, 2, Types::Array},
                      ReadBackCase{4, 1, Types::Array}, ReadBackCase{4, 2, Types::Array},
                      ReadBackCase{4, 1, Types::Unit}, ReadBackCase{4, 2, Types::Unit},
                      ReadBackCase{5, 1, Types::Array}, ReadBackCase{5, 2, Types::Array},
                      ReadBackCase{6, 1, Types::Array}, ReadBackCase{6, 2, Types::Array}),
    casename);

// Many mixed cells: the types come from the unit in blocks of 256 plus a remainder.
TEST_F(VtkTest, MixedTypesFromUnitInBlocks) {
  // 600 types are two full blocks of 256 and a remainder of 88.
  const int ncells = 600;
  std::vector<std::int8_t> types(ncells);
  for (int c = 0; c < ncells; ++c) types[c] = (c % 3 == 0) ? 1 : 3;  // vertices and lines
  {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path("t.bin"), os::OpenStatus::New));
    ASSERT_TRUE(u.write_bytes(types.data(), types.size()));
  }
  for (int mode : {1, 2}) {
    VtkWriter w;
    const std::string name = path("many" + std::to_string(mode));
    ASSERT_TRUE(atopenvtk(w, name, "many", 2, ncells, kVtkMixed, mode));
    ataddpointvtk(w, 0, 0, 0);
    ataddpointvtk(w, 1, 0, 0);
    // Every third cell is a vertex, so there are 200 of them with 2 entries each and 400 lines
    // with 3, together 1600.
    ASSERT_TRUE(atbegincellsvtk(w, 200 * 2 + 400 * 3));
    for (int c = 0; c < ncells; ++c) {
      const std::int32_t vtx[] = {1, 0}, line[] = {1, 2};
      // The two arrays have the same type here, but the explicit span on one side makes the result
      // a span. The vertex passes a zero that ends it after one node.
      ASSERT_TRUE(ataddcellvtk(w, types[c] == 1 ? std::span<const std::int32_t>(vtx) : line));
    }
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path("t.bin"), os::OpenStatus::Old));
    ASSERT_TRUE(atcelltypesmixedvtk(w, u));
    ASSERT_TRUE(atclosevtk(w));
    std::string out;
    ASSERT_TRUE(readback(name + ".vtk", path("out.txt"), out)) << out;
    std::ostringstream e;
    e << "cells " << ncells << "\n";
    for (int c = 0; c < ncells; ++c)
      e << "c " << int(types[c]) << (types[c] == 1 ? " 1 0\n" : " 2 0 1\n");
    // Only the block of cells is searched for in the output. A type lost or repeated at a block
    // border would shift the lines after it and break the match.
    EXPECT_NE(out.find(e.str()), std::string::npos) << "mode " << mode;
  }
}

}  // namespace
