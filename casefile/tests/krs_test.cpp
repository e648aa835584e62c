// The KRS results and restart format against the fixtures of testdata/krs, which gfortran
// wrote with its own record transfers (testdata/krs/README says how they were checked).
#include "casefile/krs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

std::string fixture(const std::string& name) {
  return std::string(KV_TESTDATA) + "/krs/" + name;
}

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header of struct_u0.krs: a structured 12 x 8 x 1 grid, NoPHI 3, no user scalars.
cf::KrsHeader structHeader() {
  cf::KrsHeader h;
  h.Time = 0.1f;
  h.Head.TypeMesh = 1;
  h.Head.DataMode = 1;
  h.Head.NX = 12;
  h.Head.NY = 8;
  h.Head.NZ = 1;
  h.Head.NoSavedUSER = 1;
  h.Head.iTIME = 10;
  h.Head.SaveCount = 3;
  h.dTime = 0.01f;
  h.NextSaveTime = 0.2f;
  h.Relax = {0.7f, 0.3f, 1.0f};
  h.Dev = {101325.0f, -0.5f, 0.0f, 20.0f, 25.0f, 1500.0f, 0.0f, 180.0f};
  return h;
}

// The header of unstruct_u2.krs: an unstructured grid with node values, NoPHI 3 and two user
// scalars, at time 1e5.
cf::KrsHeader unstructHeader() {
  cf::KrsHeader h = structHeader();
  h.Time = 1.0e5f;
  h.Head.TypeMesh = 3;
  h.Head.DataMode = 2;
  h.Head.NX = 4;
  h.Head.NY = 4;
  h.Head.NZ = 2;
  h.Head.NoCELLS = 10;
  h.Head.NoNodes = 20;
  h.Head.NoSavedUSER = 0;
  h.Head.iTIME = 7;
  h.Head.SaveCount = 12;
  h.dTime = 0.5f;
  h.NextSaveTime = 1.0e5f;
  h.UserScal = {1.5f, -2.0f};
  return h;
}

// The header of field_8x3.krs: the steady final save of an 8 x 3 x 1 grid with two variables.
cf::KrsHeader fieldHeader() {
  cf::KrsHeader h;
  h.Head.NX = 8;
  h.Head.NY = 3;
  h.Head.NZ = 1;
  h.dTime = 1.0e20f;
  h.Relax = {0.5f, 0.8f};
  return h;
}

// Value of variable k at (ix, iy) in field_8x3.krs.
float fieldValue(int k, int ix, int iy) {
  return static_cast<float>(ix + 10 * iy + 100 * k);
}

void writeFile(const std::string& path, bool isbin, const cf::KrsHeader& h,
               const std::vector<std::vector<float>>& lines = {}) {
  os::Unit u;
  ASSERT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                    : u.open_text(path, os::OpenStatus::Replace));
  cf::KrsUnitOut io(u, isbin);
  ASSERT_TRUE(cf::krsWriteHeader(io, h, isbin));
  for (const std::vector<float>& l : lines) ASSERT_TRUE(io.reals(l));
}

// The eight integers of a binary file at byte offset `at`, as written there.
std::vector<std::int32_t> ints(const std::string& b, std::size_t at, std::size_t n) {
  std::vector<std::int32_t> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at + 4 * i);
    v[i] = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24);
  }
  return v;
}

TEST(KrsHeader, BothFormsGiveTheFixturesBytes) {
  kvtest::TempDir d;
  const struct {
    const char* name;
    cf::KrsHeader h;
    bool isbin;
    std::size_t size;  // binary: 120 + 4 (NoPHI + NoUSERSCAL)
  } cases[] = {
      {"struct_u0.krs", structHeader(), true, 120 + 4 * 3},
      {"struct_u0_text.krs", structHeader(), false, 0},
      {"unstruct_u2.krs", unstructHeader(), true, 120 + 4 * (3 + 2)},
      {"unstruct_u2_text.krs", unstructHeader(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = d.root() + c.name;
    writeFile(path, c.isbin, c.h);
    const std::string got = bytes(path);
    EXPECT_EQ(got, bytes(fixture(c.name)));
    if (c.isbin) {
      EXPECT_EQ(got.size(), c.size);
    }
  }
}

TEST(KrsHeader, KindRecordAndItemsOfBothGridKinds) {
  EXPECT_EQ(cf::krsKindRecord(true), "$B$KRS$3.01$");
  EXPECT_EQ(cf::krsKindRecord(false), "$T$KRS$3.01$");
  const std::string s = bytes(fixture("struct_u0.krs"));
  // Structured: TypeMesh 1, DataMode 1, NX NY NZ, 0 cells, 0 nodes, NoPHI, NoSavedUSER,
  // NoUSERSCAL, 8 flow-development reals, iTIME, SaveCount.
  EXPECT_EQ(ints(s, 28, 13), (std::vector<std::int32_t>{1, 1, 12, 8, 1, 0, 0, 3, 1, 0, 8, 10, 3}));
  const std::string u = bytes(fixture("unstruct_u2.krs"));
  // Unstructured: TypeMesh 3, node values, NFX NFY NFZ, NoCELLS, NoNodes, ...
  EXPECT_EQ(ints(u, 28, 13), (std::vector<std::int32_t>{3, 2, 4, 4, 2, 10, 20, 3, 0, 2, 8, 7, 12}));
  const auto items = cf::krsHeadItems(unstructHeader().Head);
  EXPECT_EQ(cf::krsHeadItems(cf::krsHeadFromItems(items)), items);
  EXPECT_TRUE(cf::krsIsStructured(1));
  EXPECT_TRUE(cf::krsIsStructured(2));
  EXPECT_FALSE(cf::krsIsStructured(3));
  EXPECT_FALSE(cf::krsIsStructured(4));
}

TEST(KrsHeader, TimeTextIsG12_5) {
  const struct {
    float t;
    const char* text;
  } cases[] = {
      {0.0f, "  0.0000    "},    {0.1f, " 0.10000    "},  {99999.0f, "  99999.    "},
      {1.0e5f, " 0.10000E+06"},  {0.05f, " 0.50000E-01"}, {-2.5f, " -2.5000    "},
      {1234.5f, "  1234.5    "},
  };
  for (const auto& c : cases) EXPECT_EQ(cf::krsTimeText(c.t), c.text) << c.t;
}

TEST(KrsHeader, FixturesReadBackInBothForms) {
  for (const char* name : {"unstruct_u2.krs", "unstruct_u2_text.krs"}) {
    SCOPED_TRACE(name);
    os::Unit u;
    const int form = cf::krsOpen(u, fixture(name));
    const bool isbin = std::string(name).find("text") == std::string::npos;
    ASSERT_EQ(form, isbin ? 1 : 2);
    cf::KrsUnitIn io(u, isbin);
    cf::KrsHeader h;
    ASSERT_TRUE(cf::krsReadHeader(io, h));
    const cf::KrsHeader want = unstructHeader();
    EXPECT_EQ(h.Kind, cf::krsKindRecord(isbin));
    EXPECT_EQ(h.TimeText, " 0.10000E+06");
    EXPECT_EQ(h.Time, want.Time);
    EXPECT_EQ(cf::krsHeadItems(h.Head),
              (std::array<std::int32_t, 13>{3, 2, 4, 4, 2, 10, 20, 3, 0, 2, 8, 7, 12}));
    EXPECT_EQ(h.dTime, want.dTime);
    EXPECT_EQ(h.NextSaveTime, want.NextSaveTime);
    EXPECT_EQ(h.Relax, want.Relax);
    EXPECT_EQ(h.Dev, want.Dev);
    EXPECT_EQ(h.UserScal, want.UserScal);
  }
}

// Counts of none, one and more than a text line holds: what the writer writes the reader
// reads, and the variable record after the header is found.
TEST(KrsHeader, WriterAndReaderAgreeOnEveryCount) {
  kvtest::TempDir d;
  for (const bool isbin : {true, false}) {
    for (const std::size_t nphi : {0u, 1u, 7u}) {
      for (const std::size_t nscal : {0u, 1u, 7u}) {
        SCOPED_TRACE(std::to_string(isbin) + " " + std::to_string(nphi) + " " +
                     std::to_string(nscal));
        cf::KrsHeader h = fieldHeader();
        h.Relax.assign(nphi, 0.5f);
        h.UserScal.assign(nscal, -1.5f);
        const std::vector<float> line = {1, 2, 3, 4, 5, 6, 7, 8};
        writeFile(d.root() + "h.krs", isbin, h, {line, line, line});
        os::Unit u;
        ASSERT_EQ(cf::krsOpen(u, d.root() + "h.krs"), isbin ? 1 : 2);
        cf::KrsUnitIn io(u, isbin);
        cf::KrsHeader got;
        ASSERT_TRUE(cf::krsReadHeader(io, got));
        EXPECT_EQ(got.Relax, h.Relax);
        EXPECT_EQ(got.UserScal, h.UserScal);
        EXPECT_EQ(got.Dev, h.Dev);
        std::vector<float> v(24);
        ASSERT_TRUE(cf::krsReadVariable(io, got.Head, v));
        EXPECT_EQ(v[23], 8.0f);
      }
    }
  }
}

// The writer of variable records gives the fixtures' bytes in both forms (text: a line of NX
// values per row), and an unstructured record is one array of its cells.
TEST(KrsVariable, WriterGivesTheFixturesRecords) {
  kvtest::TempDir d;
  for (const char* name : {"field_8x3.krs", "field_8x3_text.krs"}) {
    SCOPED_TRACE(name);
    const bool isbin = std::string(name).find("text") == std::string::npos;
    const cf::KrsHeader h = fieldHeader();
    const std::string path = d.root() + name;
    {
      os::Unit u;
      ASSERT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                        : u.open_text(path, os::OpenStatus::Replace));
      cf::KrsUnitOut io(u, isbin);
      ASSERT_TRUE(cf::krsWriteHeader(io, h, isbin));
      std::vector<float> v(24);
      for (int k = 1; k <= 2; ++k) {
        for (int iy = 1; iy <= 3; ++iy)
          for (int ix = 1; ix <= 8; ++ix)
            v[static_cast<std::size_t>(ix - 1 + 8 * (iy - 1))] = fieldValue(k, ix, iy);
        ASSERT_TRUE(cf::krsWriteVariable(io, h.Head, v));
      }
      EXPECT_FALSE(cf::krsWriteVariable(io, h.Head, std::span<const float>(v).first(23)))
          << "a short array";
    }
    EXPECT_EQ(bytes(path), bytes(fixture(name)));
  }
  cf::KrsHead us;
  us.TypeMesh = 3;
  us.NoCELLS = 3;
  const std::string path = d.root() + "us.bin";
  {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path, os::OpenStatus::Replace));
    cf::KrsUnitOut io(u, true);
    ASSERT_TRUE(cf::krsWriteVariable(io, us, std::vector<float>{1.5f, -2.0f, 0.25f, 9.0f}));
  }
  EXPECT_EQ(bytes(path), std::string("\0\0\xc0\x3f\0\0\0\xc0\0\0\x80\x3e", 12));
}

// A header without user scalars has no user-scalar record: the variable records follow the
// flow-development reals at once.
TEST(KrsVariable, StructuredRecordsFollowTheHeaderInBothForms) {
  for (const char* name : {"field_8x3.krs", "field_8x3_text.krs"}) {
    SCOPED_TRACE(name);
    os::Unit u;
    const int form = cf::krsOpen(u, fixture(name));
    ASSERT_NE(form, 0);
    cf::KrsUnitIn io(u, form == 1);
    cf::KrsHeader h;
    ASSERT_TRUE(cf::krsReadHeader(io, h));
    EXPECT_EQ(h.TimeText, "  0.0000    ");
    EXPECT_TRUE(h.UserScal.empty());
    ASSERT_EQ(cf::krsVariableSize(h.Head), 24);
    std::vector<float> v(24);
    for (int k = 1; k <= 2; ++k) {
      ASSERT_TRUE(cf::krsReadVariable(io, h.Head, v));
      for (int iy = 1; iy <= 3; ++iy)
        for (int ix = 1; ix <= 8; ++ix)
          EXPECT_EQ(v[static_cast<std::size_t>(ix - 1 + 8 * (iy - 1))], fieldValue(k, ix, iy));
    }
    EXPECT_FALSE(cf::krsReadVariable(io, h.Head, v)) << "no third record";
  }
}

// The writer gives the fixture's bytes with a variable record cut into lines of NX values,
// which in the text form start a new line each.
TEST(KrsVariable, WrittenLinesGiveTheFixturesBytes) {
  kvtest::TempDir d;
  std::vector<std::vector<float>> lines;
  for (int k = 1; k <= 2; ++k)
    for (int iy = 1; iy <= 3; ++iy) {
      std::vector<float> l;
      for (int ix = 1; ix <= 8; ++ix) l.push_back(fieldValue(k, ix, iy));
      lines.push_back(l);
    }
  for (const bool isbin : {true, false}) {
    const std::string name = isbin ? "field_8x3.krs" : "field_8x3_text.krs";
    writeFile(d.root() + name, isbin, fieldHeader(), lines);
    EXPECT_EQ(bytes(d.root() + name), bytes(fixture(name))) << name;
  }
}

TEST(KrsVariable, StructuredRecordLayouts) {
  const struct {
    std::int32_t NX, NY, NZ;
    bool planes;
    cf::KrsStkRecords kind;
    std::int64_t length, count;
  } cases[] = {
      {8, 3, 5, false, cf::KrsStkRecords::XLines, 8, 15},
      {8, 3, 5, true, cf::KrsStkRecords::Planes, 24, 5},
      {1, 6, 4, false, cf::KrsStkRecords::YLines, 6, 4},  // NX 1: NZ records of NY values
      {7, 5, 1, false, cf::KrsStkRecords::XLines, 7, 5},  // NZ 1: NY records of NX values
  };
  for (const auto& c : cases) {
    const cf::KrsStkLayout l = cf::krsStkLayout(c.NX, c.NY, c.NZ, c.planes);
    EXPECT_EQ(l.kind, c.kind) << c.NX << " " << c.NY << " " << c.NZ;
    EXPECT_EQ(l.length, c.length);
    EXPECT_EQ(l.count, c.count);
    EXPECT_EQ(l.length * l.count, std::int64_t{c.NX} * c.NY * c.NZ);
  }
  cf::KrsHead u;
  u.TypeMesh = 4;
  u.NoCELLS = 10;
  u.NoNodes = 20;
  u.DataMode = 1;
  EXPECT_EQ(cf::krsVariableSize(u), 10);
  u.DataMode = 2;
  EXPECT_EQ(cf::krsVariableSize(u), 20);
}

TEST(KrsNames, NumberedFinalAndRestartNames) {
  EXPECT_EQ(cf::krsResultsName("pipe", 12), "pipe12.krs");
  EXPECT_EQ(cf::krsResultsName("pipe    ", 999999), "pipe999999.krs");
  // Above six digits the counter keeps every digit, so each save gets a name of its own.
  EXPECT_EQ(cf::krsResultsName("pipe", 1000000), "pipe1000000.krs");
  EXPECT_EQ(cf::krsResultsName("run/pipe", 1), "run/pipe1.krs");
  EXPECT_EQ(cf::krsFinalName("pipe  "), "pipe0.krs");
  EXPECT_EQ(cf::krsRestartName("pipe  "), "pipe.kcp");
}

// A missing file, another kind of file and a short or truncated file are refused; a truncated
// header or record is a failed read, not a value made up.
// The files beside a start file: the start name cut before the last "." of its last component
// (whole without one, never shortened), the .sord of a results file without exactly the digits
// of its SaveCount.
TEST(KrsNames, CompanionsOfAStartFile) {
  const std::string longName = std::string(200, 'a');
  const struct {
    std::string start;
    bool results;
    std::int32_t SaveCount;
    std::string sord, kcp00;
  } cases[] = {
      {"run2/run25.krs", true, 25, "run2/run.sord", "run2/run25.kcp00"},
      {"run25.krs", true, 5, "run2.sord", "run25.kcp00"},
      {"run0.krs", true, 0, "run.sord", "run0.kcp00"},
      {"run12.krs", true, 3, "run12.sord", "run12.kcp00"},
      {"0.krs", true, 0, "0.sord", "0.kcp00"},
      {"old.kcp", false, 12, "old.sord", "old.kcp00"},
      {"old12.kcp", false, 12, "old12.sord", "old12.kcp00"},
      {"dir.v2/old", false, 0, "dir.v2/old.sord", "dir.v2/old.kcp00"},
      {"old  ", false, 0, "old.sord", "old.kcp00"},
      {longName + ".krs", true, 7, longName + ".sord", longName + ".kcp00"},
      {longName, false, 0, longName + ".sord", longName + ".kcp00"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(cf::krsSordName(k.start, k.results, k.SaveCount), k.sord) << k.start;
    EXPECT_EQ(cf::krsCompanionName(k.start, ".kcp00"), k.kcp00) << k.start;
  }
}

TEST(KrsReader, RefusesFilesThatAreNotKrsAndTruncatedRecords) {
  kvtest::TempDir d;
  os::Unit u;
  EXPECT_EQ(cf::krsOpen(u, d.root() + "missing.kcp"), 0);
  EXPECT_EQ(cf::krsOpen(u, d.write("grid.kgr", "$B$KGR$1.00$....")), 0);
  EXPECT_EQ(cf::krsOpen(u, d.write("short.krs", "$B$KRS")), 0);
  EXPECT_EQ(cf::krsOpen(u, d.path().string()), 0) << "a folder";
  EXPECT_FALSE(u.is_open());

  const std::string whole = bytes(fixture("field_8x3.krs"));
  for (const std::size_t keep : {std::size_t{50}, std::size_t{100}, whole.size() - 4}) {
    SCOPED_TRACE(keep);
    const std::string path = d.write("cut.krs", whole.substr(0, keep));
    ASSERT_EQ(cf::krsOpen(u, path), 1);
    cf::KrsUnitIn io(u, true);
    cf::KrsHeader h;
    std::vector<float> v(24);
    const bool header = cf::krsReadHeader(io, h);
    EXPECT_FALSE(header && cf::krsReadVariable(io, h.Head, v) &&
                 cf::krsReadVariable(io, h.Head, v));
    u.close();
  }
  // A header that announces more relaxation reals than the file holds fails at the end of the
  // file.
  std::string big = bytes(fixture("struct_u0.krs"));
  big[28 + 4 * 7] = '\x7f';
  big[28 + 4 * 7 + 2] = '\x7f';
  const std::string path = d.write("big.krs", big);
  ASSERT_EQ(cf::krsOpen(u, path), 1);
  cf::KrsUnitIn io(u, true);
  cf::KrsHeader h;
  EXPECT_FALSE(cf::krsReadHeader(io, h));
}

// The records of a binary structured file taken where they lie: the bytes of its line records
// are those of one array per variable.
TEST(Krs, BinaryRecordsWhereTheyLie) {
  kvtest::TempDir dir;
  const std::string name = dir.str() + "/s.krs";
  cf::KrsHeader h;
  h.Head.NX = 3;
  h.Head.NY = 2;
  h.Head.NZ = 2;
  h.Relax = {1, 1};
  const std::vector<float> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<float> b = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12};
  {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(name, os::OpenStatus::Replace));
    cf::KrsUnitOut w(u, true);
    ASSERT_TRUE(cf::krsWriteHeader(w, h, true));
    ASSERT_TRUE(cf::krsWriteVariable(w, h.Head, a));
    ASSERT_TRUE(cf::krsWriteVariable(w, h.Head, b));
  }
  const std::string bytes = kvtest::bytesOf(name);
  const std::size_t at = 120 + 4 * 2;
  ASSERT_EQ(bytes.size(), at + 2 * 12 * 4);
  std::vector<float> file((bytes.size() + 3) / 4);  // aligned as a mapping is
  std::memcpy(file.data(), bytes.data(), bytes.size());
  const std::span<const char> all(reinterpret_cast<const char*>(file.data()), bytes.size());
  const float* v = cf::krsBinaryRecords(all, at, h.Head, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::vector<float>(v, v + 12), a);
  EXPECT_EQ(std::vector<float>(v + 12, v + 24), b);
  EXPECT_EQ(cf::krsBinaryRecords(all, at, h.Head, 3), nullptr) << "a record more than the file";
  EXPECT_EQ(cf::krsBinaryRecords(all, at + 2, h.Head, 1), nullptr) << "not on a real";
  EXPECT_EQ(cf::krsBinaryRecords(all, bytes.size() + 4, h.Head, 0), nullptr) << "beyond the end";
}

}  // namespace
