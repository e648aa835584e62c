// The grid file and the geometry file records: the fixture of testdata/kgr read in both forms,
// the rows of a grid with one cell along X, the choice of the form by the kind record, and
// files that stop short or hold no record.
#include "casefile/kgr.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "casefile/kgeo.h"
#include "ftools/atFile.h"
#include "ftools/tests/kvtest.h"

namespace {

std::string fixture(const std::string& name) {
  return std::string(KV_TESTDATA) + "/kgr/" + name;
}

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens and reads a whole structured grid file; false when any part fails.
bool readall(const std::string& path, cf::KgrHeader& h, cf::KgrStructured& s, int& form) {
  os::Unit u;
  form = cf::kgrOpen(u, path);
  if (form == 0) return false;
  const bool isbin = form == 1;
  return cf::readKgrHeader(u, h, isbin) && cf::readKgrStructured(u, h, s, isbin);
}

// Both forms of the hand-computed fixture give the same values, the form taken from the
// kind record alone; writing them back gives the same bytes.
TEST(KgrFile, FixtureInBothFormsReadAndWrittenBack) {
  kvtest::TempDir d;
  for (const char* name : {"grid.kgr", "grid_text.kgr"}) {
    cf::KgrHeader h;
    cf::KgrStructured s;
    int form = 0;
    ASSERT_TRUE(readall(fixture(name), h, s, form)) << name;
    const bool isbin = form == 1;
    EXPECT_EQ(isbin, std::string(name) == "grid.kgr");
    EXPECT_EQ(h.version, 211);
    EXPECT_EQ(h.title, "KGR fixture");
    EXPECT_EQ(h.flow, std::vector<std::string>{"Water"});
    EXPECT_TRUE(h.structs.empty() && h.models.empty());
    EXPECT_EQ(s.grid.NX, 5);
    EXPECT_EQ(s.grid.z(3), 1.5f);
    EXPECT_EQ(s.grid.MatF(3, 1, 3), 0);
    EXPECT_EQ(s.grid.MatF(2, 1, 3), 1);
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_EQ(s.objects[0].Name, "Blk");
    EXPECT_EQ(s.objects[0].flag(3, 1, 2), 32);
    EXPECT_FALSE(s.objects[1].IsMapCV);
    EXPECT_EQ(s.objects[1].Uniform, 128);

    // written back through the writers
    const std::string out = d.str() + "/back.kgr";
    {
      os::Unit u;
      ASSERT_TRUE(isbin ? u.open_binary(out, os::OpenStatus::Replace)
                        : u.open_text(out, os::OpenStatus::Replace));
      ASSERT_TRUE(cf::writeKgrHeader(u, h, isbin));
      ASSERT_TRUE(cf::writeKgrAxes(u, s.grid, isbin));
      ASSERT_TRUE(cf::writeKgrByteField(u, s.grid.MatF, 5, 1, 4, isbin));
      ASSERT_TRUE(ft::atwriteint(u, static_cast<std::int32_t>(s.objects.size()), isbin));
      for (const cf::GridObject& o : s.objects) ASSERT_TRUE(cf::writeKgrObject(u, o, 5, isbin));
    }
    EXPECT_EQ(bytes(out), bytes(fixture(name))) << name;
  }
}

// With NX = 1 a byte row holds the NY values of one iz and a flag row runs over iyF..iyL: in
// the text form a row of NY = 23 bytes takes two lines (20 a line), a flag row of 13 words two
// lines (12 a line).
TEST(KgrFile, OneCellAlongXRowsInTextForm) {
  kvtest::TempDir d;
  cf::StkGrid g;
  g.NX = 1;
  g.NY = 23;
  g.NZ = 2;
  for (auto* a : {&g.xface, &g.x, &g.dx}) *a = cf::Array1<float>(cf::Range{1, 1}, 0.5f);
  for (auto* a : {&g.yface, &g.y, &g.dy}) *a = cf::Array1<float>(cf::Range{1, 23}, 1.0f);
  for (auto* a : {&g.zface, &g.z, &g.dz}) *a = cf::Array1<float>(cf::Range{1, 2}, 2.0f);
  g.MatF = cf::Array3<std::int8_t>({1, 1, 1}, {1, 23, 2}, 1);
  g.MatF(1, 23, 2) = 7;
  cf::GridObject o;
  o.Name = "Side";
  o.ixF = o.ixL = 1;
  o.iyF = 5;
  o.iyL = 17;
  o.izF = o.izL = 2;
  o.Flags.assign(o.boxcells(), 2);
  o.flag(1, 17, 2) = 9;
  const std::string path = d.str() + "/nx1.kgr";
  {
    os::Unit u;
    ASSERT_TRUE(u.open_text(path, os::OpenStatus::Replace));
    ASSERT_TRUE(cf::writeKgrByteField(u, g.MatF, 1, 23, 2, false));
    ASSERT_TRUE(cf::writeKgrObject(u, o, 1, false));
  }
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // 2 x 2 byte lines, name, 2 integer lines, logicals, real line, 2 flag lines
  ASSERT_EQ(lines.size(), 4u + 1 + 2 + 1 + 1 + 2);
  EXPECT_EQ(lines[3], "   1   1   7");
  EXPECT_EQ(lines[9].size(), 12u * 6);
  EXPECT_EQ(lines[10], "     9");

  os::Unit u;
  ASSERT_TRUE(u.open_text_input(path));
  cf::Array3<std::int8_t> back;
  ASSERT_TRUE(cf::readKgrByteField(u, back, 1, 23, 2, false));
  EXPECT_EQ(back(1, 23, 2), 7);
  cf::GridObject r;
  ASSERT_TRUE(cf::readKgrObject(u, r, 1, 23, 2, false));
  EXPECT_EQ(r.Flags, o.Flags);
}

// The kind record decides the form; a file that is no grid file, one cut short and an object
// box outside the grid are refused.
TEST(KgrFile, FormFromTheKindRecordAndBrokenFiles) {
  kvtest::TempDir d;
  const std::string bin = bytes(fixture("grid.kgr"));
  const std::string txt = bytes(fixture("grid_text.kgr"));
  os::Unit u;
  EXPECT_EQ(cf::kgrOpen(u, d.write("b.kgr", bin)), 1);
  EXPECT_EQ(cf::kgrOpen(u, d.write("t.kgr", txt)), 2);
  EXPECT_EQ(cf::kgrOpen(u, d.write("x.kgr", "$B$KRS$3.01$")), 0);
  EXPECT_EQ(cf::kgrOpen(u, d.write("s.kgr", "$B$KG")), 0);
  EXPECT_EQ(cf::kgrOpen(u, d.str() + "/none.kgr"), 0);
  cf::KgrHeader h;
  cf::KgrStructured s;
  int form = 0;
  for (const std::size_t cut : {std::size_t{100}, std::size_t{300}, bin.size() - 1}) {
    EXPECT_FALSE(readall(d.write("cut.kgr", bin.substr(0, cut)), h, s, form)) << cut;
  }
  // the text form without its last line (the reals of the last object)
  const std::string shorter = txt.substr(0, txt.rfind('\n', txt.size() - 2) + 1);
  EXPECT_FALSE(readall(d.write("tcut.kgr", shorter), h, s, form));
  // the first object's ixL (byte 232 + 132 + 20 + 4 + 16 + 8) made 9, beyond NX = 5
  std::string wide = bin;
  wide[232 + 132 + 20 + 4 + 16 + 8] = 9;
  EXPECT_FALSE(readall(d.write("wide.kgr", wide), h, s, form));
}

// The unstructured object record: 15 integers, no flag words, in both forms.
TEST(KgrFile, UnstructuredObjectRecord) {
  kvtest::TempDir d;
  cf::GridObject o;
  o.Name = "Inlet";
  o.Kind = 4;
  o.TypeCode = 135;
  o.IsMapCV = false;
  o.USType = 2;
  o.ObjID = 7;
  o.NoFaces = 12;
  o.AreaTrue = 0.25f;
  for (const bool isbin : {true, false}) {
    const std::string path = d.str() + (isbin ? "/us.bin" : "/us.txt");
    {
      os::Unit u;
      ASSERT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                        : u.open_text(path, os::OpenStatus::Replace));
      ASSERT_TRUE(cf::writeKgrUsObject(u, o, isbin));
    }
    if (isbin) {
      EXPECT_EQ(bytes(path).size(), 16u + 15 * 4 + 3 * 4 + 4 * 4);
    }
    os::Unit u;
    ASSERT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Old) : u.open_text_input(path));
    cf::GridObject r;
    ASSERT_TRUE(cf::readKgrUsObject(u, r, isbin));
    EXPECT_EQ(r.Name, "Inlet");
    EXPECT_EQ(r.TypeCode, 135);
    EXPECT_EQ(r.USType, 2);
    EXPECT_EQ(r.ObjID, 7);
    EXPECT_EQ(r.NoFaces, 12);
    EXPECT_EQ(r.AreaTrue, 0.25f);
    EXPECT_FALSE(r.IsMapCV);
  }
}

// A one-cell unstructured grid (a unit hexahedron, its 8 nodes, its 6 boundary faces and one
// object) written through the writers in form isbin; `version` is the header's.
std::string writeOneCell(const kvtest::TempDir& d, bool isbin, std::int32_t version = 211) {
  const std::string path = d.str() + (isbin ? "/one.kgr" : "/one_text.kgr");
  os::Unit u;
  EXPECT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                    : u.open_text(path, os::OpenStatus::Replace));
  cf::KgrHeader h;
  h.version = version;
  h.title = "one cell";
  h.flow = {"Water"};
  h.domain = {0, 1, 0, 1, 0, 1};
  h.TypeMesh = 3;
  EXPECT_TRUE(cf::writeKgrHeader(u, h, isbin));
  EXPECT_TRUE(cf::writeKgrUsSizes(u, {1, 1, -1, 0, 1, 6, 0, 6, 0, 8}, isbin));
  const float lo[1] = {0}, hi[1] = {1};
  for (int a = 0; a < 3; ++a) EXPECT_TRUE(cf::writeKgrUsAxis(u, lo, hi, 1, isbin));
  for (int n = 0; n < 8; ++n)
    EXPECT_TRUE(cf::writeKgrUsNode(u, static_cast<float>(n & 1), static_cast<float>(n >> 1 & 1),
                                   static_cast<float>(n >> 2), isbin));
  const std::int32_t ints[10] = {11, 22, 1, 2, 4, 3, 5, 6, 8, 7};
  if (version < 211) {
    // the four words of an old file: no flag word
    const std::int16_t words[4] = {1, 1, 1, 0};
    const std::int8_t bytes[5] = {0, 1, 0, 0, 12};
    EXPECT_TRUE(ft::atwriteint2arr(u, words, 4, isbin) && ft::atwriteint1arr(u, bytes, 5, isbin) &&
                ft::atwriteintarr(u, ints, 10, isbin));
  } else {
    EXPECT_TRUE(cf::writeKgrUsCell(u, {1, 1, 1, 0, 0}, {0, 1, 0, 0, 12}, ints, isbin));
  }
  static const std::int32_t kSides[6][4] = {{1, 3, 7, 5}, {2, 4, 8, 6}, {1, 2, 6, 5},
                                            {3, 4, 8, 7}, {1, 2, 4, 3}, {5, 6, 8, 7}};
  for (const auto& s : kSides) {
    const cf::KgrUsFace f{{1, 1}, {0, 1, s[0], s[1], s[2], s[3], 0, 0}};
    EXPECT_TRUE(cf::writeKgrUsFace(u, f, isbin));
  }
  cf::GridObject o;
  o.Name = "Walls";
  o.Kind = cf::kObjBS;
  o.IsMapCV = false;
  o.USType = 2;
  o.ObjID = 1;
  o.NoFaces = 6;
  o.AreaGrid = 6;
  EXPECT_TRUE(ft::atwriteint(u, 1, isbin) && cf::writeKgrUsObject(u, o, isbin));
  return path;
}

bool readUnstructured(const std::string& path, cf::KgrUnstructured& s) {
  os::Unit u;
  const int form = cf::kgrOpen(u, path);
  cf::KgrHeader h;
  return form != 0 && cf::readKgrHeader(u, h, form == 1) &&
         cf::readKgrUnstructured(u, h, s, form == 1);
}

// The unstructured part read back in both forms; the binary sizes are those of the layout
// (216 + 16 names + 40 + 8 per fine cell + 12 per node + 55 a hexahedron + 36 a face + 4 +
// 104 an object); a file before version 211 has cells of four words.
TEST(KgrFile, UnstructuredPartInBothForms) {
  kvtest::TempDir d;
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin ? "binary" : "text");
    const std::string path = writeOneCell(d, isbin);
    if (isbin) {
      EXPECT_EQ(bytes(path).size(), 216u + 16 + 40 + 8 * 3 + 12 * 8 + 55 + 36 * 6 + 4 + 104);
    }
    cf::KgrUnstructured s;
    ASSERT_TRUE(readUnstructured(path, s));
    EXPECT_EQ(s.sizes.NFZ, -1);
    EXPECT_EQ(s.sizes.NoFaceBS, 6);
    EXPECT_EQ(s.axes[5], std::vector<float>{1});
    ASSERT_EQ(s.nodes.size(), 8u);
    EXPECT_EQ(s.nodes[6], (std::array<float, 3>{0, 1, 1}));
    ASSERT_EQ(s.cells.size(), 1u);
    EXPECT_EQ(s.cells[0].bytes[4], 12);
    EXPECT_EQ(s.cells[0].ints, (std::vector<std::int32_t>{11, 22, 1, 2, 4, 3, 5, 6, 8, 7}));
    ASSERT_EQ(s.faces.size(), 6u);
    EXPECT_EQ(s.faces[5].ints, (std::array<std::int32_t, 8>{0, 1, 5, 6, 8, 7, 0, 0}));
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].Name, "Walls");
    EXPECT_EQ(s.objects[0].NoFaces, 6);
  }
  cf::KgrUnstructured s;
  ASSERT_TRUE(readUnstructured(writeOneCell(d, true, 210), s));
  EXPECT_EQ(s.cells[0].words, (std::array<std::int16_t, 5>{1, 1, 1, 0, 0}));
  EXPECT_EQ(s.cells[0].ints[9], 7);
  // a structured header has no unstructured part, and a cell of a kind without layout is not
  // written
  os::Unit u;
  ASSERT_TRUE(u.open_binary(d.str() + "/x.bin", os::OpenStatus::Replace));
  const std::int32_t ten[10] = {};
  EXPECT_FALSE(cf::writeKgrUsCell(u, {}, {0, 1, 0, 0, 11}, ten, true));
  EXPECT_FALSE(cf::writeKgrUsCell(u, {}, {0, 1, 0, 0, 12}, std::span(ten).first(9), true));
}

// Broken unstructured parts are refused: cut short, a cell kind without layout, a node or a
// cell number beyond the counts, a face without its cells, a negative count.
TEST(KgrFile, BrokenUnstructuredParts) {
  kvtest::TempDir d;
  const std::string good = bytes(writeOneCell(d, true));
  cf::KgrUnstructured s;
  ASSERT_TRUE(readUnstructured(d.write("good.kgr", good), s));
  // offsets: sizes at 232 (NoCells at +16, NoNodes at +36), axes 24, nodes 96: the cell at 392
  // (kind byte at 392 + 14, first node at 392 + 15 + 8), the faces from 447 (Cell2 at +8)
  constexpr std::size_t kSizes = 232, kCell = 392, kFace = 447;
  const auto patched = [&](std::size_t at, std::int32_t v) {
    std::string b = good;
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k) & 0xFF);
    return d.write("bad.kgr", b);
  };
  const auto kind = [&](char k) {
    std::string b = good;
    b[kCell + 14] = k;
    return d.write("bad.kgr", b);
  };
  EXPECT_FALSE(readUnstructured(d.write("cut.kgr", good.substr(0, good.size() - 1)), s));
  EXPECT_FALSE(readUnstructured(d.write("mid.kgr", good.substr(0, 600)), s));
  EXPECT_FALSE(readUnstructured(kind(11), s));
  EXPECT_FALSE(readUnstructured(patched(kCell + 15 + 8, 9), s));  // node 9 of 8
  EXPECT_FALSE(readUnstructured(patched(kFace + 8, 2), s));       // cell 2 of 1
  EXPECT_FALSE(readUnstructured(patched(kFace + 8, 0), s));       // a boundary face of no cell
  EXPECT_FALSE(readUnstructured(patched(kFace, 1 << 16), s));     // an inner face of cells 0, 1
  EXPECT_FALSE(readUnstructured(patched(kSizes + 16, -1), s));    // NoCells -1
}

// The fewest bytes of a record are those of a node, a tetrahedron and a face as the writers
// write them in each form (their values as wide as a field allows in the text form).
TEST(KgrFile, FewestBytesOfTheUnstructuredRecords) {
  kvtest::TempDir d;
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin ? "binary" : "text");
    const auto size = [&](const auto& write) {
      const std::string path = d.str() + "/rec";
      os::Unit u;
      EXPECT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                        : u.open_text(path, os::OpenStatus::Replace));
      EXPECT_TRUE(write(u));
      EXPECT_TRUE(u.close());
      return static_cast<std::int64_t>(bytes(path).size());
    };
    const cf::KgrUsRecordBytes least = cf::kgrUsMinRecordBytes(211, isbin);
    EXPECT_EQ(least.node, size([&](os::Unit& u) { return cf::writeKgrUsNode(u, 1, 2, 3, isbin); }));
    const std::int32_t tet[6] = {0, 0, 1, 2, 3, 4};
    EXPECT_EQ(least.cell, size([&](os::Unit& u) {
                return cf::writeKgrUsCell(u, {1, 1, 1, 0, 0}, {0, 1, 0, 0, 10}, tet, isbin);
              }));
    EXPECT_EQ(least.face, size([&](os::Unit& u) {
                return cf::writeKgrUsFace(u, {{1, 1}, {0, 1, 1, 2, 3, 0, 0, 0}}, isbin);
              }));
    EXPECT_EQ(cf::kgrUsMinRecordBytes(210, isbin).cell, least.cell - (isbin ? 2 : 6));
  }
}

// Geometry records: a point and a plate read back; a kind with counts of another kind is no
// record.
TEST(KgeoFile, RecordsReadBackAndBadCounts) {
  kvtest::TempDir d;
  const std::string path = d.str() + "/g.kgeo";
  {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Replace));
    ASSERT_TRUE(cf::writeKgeoHead(u));
    const float p[3] = {1, 2, 3};
    ASSERT_TRUE(cf::writeKgeoRecordHead(u, "A very long patch name", cf::kKgeoPoint, 119, 1, 1));
    ASSERT_TRUE(cf::writeKgeoReals(u, p));
    ASSERT_TRUE(cf::writeKgeoRecordHead(u, "Bad", cf::kKgeoQuads, 133, 3, 1));
  }
  EXPECT_EQ(bytes(path).size(), 12u + 44 + 32);
  os::Unit u;
  ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Old));
  ASSERT_TRUE(cf::readKgeoHead(u));
  cf::KgeoRecord r;
  ASSERT_TRUE(cf::readKgeoRecord(u, r));
  EXPECT_EQ(r.name, "A very long patc");
  EXPECT_EQ(r.TypeCode, 119);
  EXPECT_EQ(r.reals, (std::vector<float>{1, 2, 3}));
  EXPECT_FALSE(cf::readKgeoRecord(u, r));
}

// Counts beyond what is left of the file are refused before the data is sized; a point's N2
// is not looked at.
TEST(KgeoFile, CountsBeyondTheFile) {
  kvtest::TempDir d;
  const std::string path = d.str() + "/g.kgeo";
  const float p[3] = {1, 2, 3};
  const struct {
    std::int32_t kind, N1, N2;
    bool ok;
  } rows[] = {{cf::kKgeoPoint, 1, -5, true},         {cf::kKgeoPoint, 1, 1 << 30, true},
              {cf::kKgeoQuads, 4, 1 << 20, false},   {cf::kKgeoTriangles, 3, 1000, false},
              {cf::kKgeoContour, 1 << 20, 0, false}, {cf::kKgeoQuads, 4, 0, true}};
  for (const auto& row : rows) {
    {
      os::Unit u;
      ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Replace));
      ASSERT_TRUE(cf::writeKgeoHead(u));
      ASSERT_TRUE(cf::writeKgeoRecordHead(u, "r", row.kind, 119, row.N1, row.N2));
      if (row.kind == cf::kKgeoPoint) {
        ASSERT_TRUE(cf::writeKgeoReals(u, p));
      }
    }
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Old));
    ASSERT_TRUE(cf::readKgeoHead(u));
    cf::KgeoRecord r;
    EXPECT_EQ(cf::readKgeoRecord(u, r), row.ok) << row.kind << " " << row.N1 << " " << row.N2;
    EXPECT_LE(r.reals.capacity(), 3u);
  }
}

}  // namespace

// Face records in one call: the records readKgrUsFace reads one by one, with its checks.
TEST(KgrFile, FaceBlockAndFlagWordLimit) {
  kvtest::TempDir d;
  std::vector<cf::KgrUsFace> faces(7);
  for (std::size_t k = 0; k < faces.size(); ++k) {
    faces[k].words = {std::int16_t(k % 2 ? 1 : 0x40), std::int16_t(k)};
    faces[k].ints = {std::int32_t(k + 1),
                     k % 2 ? 0 : std::int32_t(k + 2),
                     1,
                     2,
                     3,
                     std::int32_t(k % 4 + 4),
                     0,
                     0};
  }
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin);
    const std::string path = d.str() + (isbin ? "/f.bin" : "/f.txt");
    const auto write = [&](const std::vector<cf::KgrUsFace>& f) {
      os::Unit u;
      ASSERT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                        : u.open_text(path, os::OpenStatus::Replace));
      for (const cf::KgrUsFace& x : f) ASSERT_TRUE(cf::writeKgrUsFace(u, x, isbin));
    };
    const auto read = [&](std::size_t n, std::int32_t nodes, std::vector<cf::KgrUsFace>& got) {
      os::Unit u;
      EXPECT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Old) : u.open_text_input(path));
      got.assign(n, cf::KgrUsFace{});
      return cf::readKgrUsFaces(u, 9, nodes, got, isbin);
    };
    write(faces);
    std::vector<cf::KgrUsFace> got;
    ASSERT_TRUE(read(faces.size(), 8, got));
    for (std::size_t k = 0; k < faces.size(); ++k) {
      EXPECT_EQ(got[k].words, faces[k].words) << k;
      EXPECT_EQ(got[k].ints, faces[k].ints) << k;
    }
    EXPECT_FALSE(read(faces.size() + 1, 8, got));  // beyond the end
    EXPECT_FALSE(read(faces.size(), 6, got));      // a node beyond NoNodes
    std::vector<cf::KgrUsFace> inner = faces;
    inner[3].words[0] = 0x40;
    inner[3].ints[1] = 0;  // an inner face without its second cell
    write(inner);
    EXPECT_FALSE(read(faces.size(), 8, got));
  }

  // an object record whose flag words would be more than the reader allows is refused
  cf::GridObject o;
  o.Name = "Blk";
  o.Kind = cf::kObjVolume;
  o.ixF = 1, o.ixL = 4, o.iyF = 1, o.iyL = 3, o.izF = 1, o.izL = 1;
  o.IsMapCV = true;
  o.Flags.assign(12, cf::kObjCellBit);
  const std::string path = d.str() + "/o.bin";
  {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Replace));
    ASSERT_TRUE(cf::writeKgrObject(u, o, 4, true));
  }
  for (const auto& [limit, ok] :
       {std::pair{std::int64_t{11}, false}, std::pair{std::int64_t{12}, true}}) {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Old));
    cf::GridObject r;
    EXPECT_EQ(cf::readKgrObject(u, r, 4, 3, 1, true, limit), ok) << limit;
  }
}
