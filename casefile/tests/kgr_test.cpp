// The grid file and the geometry file records: the fixture of testdata/kgr read in both forms,
// the rows of a grid with one cell along X, the choice of the form by the kind record, and
// files that stop short or hold no record.
#include "casefile/kgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
  for (auto* a : {&g.xface, &g.x, &g.dx}) *a = cf::Array1<float>(1, 0.5f);
  for (auto* a : {&g.yface, &g.y, &g.dy}) *a = cf::Array1<float>(23, 1.0f);
  for (auto* a : {&g.zface, &g.z, &g.dz}) *a = cf::Array1<float>(2, 2.0f);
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

}  // namespace
