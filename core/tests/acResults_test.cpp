// Results and restart files in a serial run: the header the solver writes, the file names,
// and the start of the restart read with its checks against the case. The byte fixtures are
// those of testdata/krs (written by gfortran, checked by hand: testdata/krs/README).
#include "core/acResults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/acCase.h"
#include "core/tests/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

std::string fixture(const std::string& name) {
  return std::string(KV_TESTDATA) + "/krs/" + name;
}

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The case of struct_u0.krs (structured 12 x 8 x 1, NoPHI 3, one saved and one unsaved user
// variable, no user scalars) or unstruct_u2.krs (TypeMesh 3, NFX/NFY/NFZ 4 4 2, 10 cells, 20
// nodes, no saved user variable, two user scalars), with the tables allocated and filled.
void setCase(HcContext& c, bool structured) {
  cf::KidMain& m = c.cas.Main;
  m.NoPHI = 3;
  if (structured) {
    m.TypeMesh = 1;
    m.NX = 12;
    m.NY = 8;
    m.NZ = 1;
    m.NoUSER = 2;
  } else {
    m.TypeMesh = 3;
    m.NFX = 4;
    m.NFY = 4;
    m.NFZ = 2;
    m.NoCELLS = 10;
    m.NoNodes = 20;
    m.NoUSERSCAL = 2;
  }
  c.cas.IsUnstructured = !structured;
  c.cas.IsStructured = structured;
  acAllocCaseTables(c);
  const float relax[] = {0.7f, 0.3f, 1.0f};
  for (int i = 1; i <= 3; ++i) c.cas.PhiINFO(i).Relax = relax[i - 1];
  if (structured) c.cas.UserInfo(2).Saved = false;
  if (!structured) {
    c.cas.UserScalar(1).Value = 1.5f;
    c.cas.UserScalar(2).Value = -2.0f;
  }
}

KrsRunValues runValues(bool structured) {
  KrsRunValues v;
  v.Time = structured ? 0.1f : 1.0e5f;
  v.dTime = structured ? 0.01f : 0.5f;
  v.NextSaveTime = structured ? 0.2f : 1.0e5f;
  v.iTIME = structured ? 10 : 7;
  v.SaveCount = structured ? 3 : 12;
  v.Dev = {101325.0f, -0.5f, 0.0f, 20.0f, 25.0f, 1500.0f, 0.0f, 180.0f};
  return v;
}

class SolverResults : public testing::Test {
 protected:
  void SetUp() override {
    hctest::setup(c);
    c.main.CaseBase = d.root() + "pipe";
  }
  kvtest::TempDir d;
  HcContext c;
};

// Both grid kinds, both forms; an existing file of the name is replaced.
TEST_F(SolverResults, HeaderOfBothGridKindsInBothForms) {
  const struct {
    bool structured, isbin;
    std::int32_t DataMode;
    const char* fixture;
  } cases[] = {
      {true, true, 2, "struct_u0.krs"},  // a structured file holds cells whatever the mode
      {true, false, 1, "struct_u0_text.krs"},
      {false, true, 2, "unstruct_u2.krs"},
      {false, false, 2, "unstruct_u2_text.krs"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.fixture);
    HcContext c;
    hctest::setup(c);
    setCase(c, k.structured);
    acSetUnitMode(c.units, kLuResultsOut, k.isbin ? kUnitBinary : kUnitText, 0);
    const std::string name = d.write(k.fixture, std::string(1000, 'x'));
    acOpenResultFile(c, name, k.DataMode, runValues(k.structured));
    acCloseUnit(c.units, kLuResultsOut);
    EXPECT_EQ(bytes(name), bytes(fixture(k.fixture)));
  }
}

TEST_F(SolverResults, OpenFailureIsMessage21WithTheName) {
  setCase(c, true);
  const std::string name = d.root() + "no/such/folder/pipe1.krs";
  const hctest::Ended e = hctest::run([&] { acOpenResultFile(c, name, 1, runValues(true)); });
  EXPECT_EQ(e.code, kErrorStopCode);
  EXPECT_EQ(e.console, (Lines{"C1", "C21", name}));
}

TEST_F(SolverResults, FileNamesFromTheCaseBase) {
  const std::string base = d.root() + "pipe";
  EXPECT_EQ(acResultsName(c, 12), base + "12.krs");
  EXPECT_EQ(acResultsName(c, 1000000), base + "1000000.krs");
  EXPECT_EQ(acFinalResultsName(c), base + "0.krs");
  EXPECT_EQ(acRestartName(c), base + ".kcp");

  c.cas.Main.StartMode = 3;
  EXPECT_EQ(acRestartFileName(c), base + ".kcp") << "a blank NameStart";
  c.cas.Main.NameStart = "other.krs   ";
  EXPECT_EQ(acRestartFileName(c), "other.krs");
  c.cas.Main.StartMode = 2;
  EXPECT_EQ(acRestartFileName(c), "other.krs");
}

TEST(KrsHeadMismatch, FieldsInOrderTheLastOneReported) {
  cf::KidMain s;  // structured 12 x 8 x 1, NoPHI 3
  s.NX = 12;
  s.NY = 8;
  s.NoPHI = 3;
  cf::KidMain u;  // unstructured 4 x 4 x 2, 12 cells, 21 nodes, NoPHI 3
  u.TypeMesh = 3;
  u.NFX = u.NFY = 4;
  u.NFZ = 2;
  u.NoCELLS = 12;
  u.NoNodes = 21;
  u.NoPHI = 3;
  auto head = [](std::int32_t TypeMesh, std::int32_t NX, std::int32_t NY, std::int32_t NZ,
                 std::int32_t cells, std::int32_t nodes, std::int32_t NoPHI) {
    cf::KrsHead h;
    h.TypeMesh = TypeMesh;
    h.NX = NX;
    h.NY = NY;
    h.NZ = NZ;
    h.NoCELLS = cells;
    h.NoNodes = nodes;
    h.NoPHI = NoPHI;
    return h;
  };
  const struct {
    const cf::KidMain* m;
    cf::KrsHead h;
    const char* field;
  } cases[] = {
      {&s, head(1, 12, 8, 1, 0, 0, 3), ""},
      {&s, head(2, 12, 8, 1, 0, 0, 3), "TypeMesh"},
      {&s, head(1, 12, 8, 1, 0, 0, 4), "NoPHI"},
      {&s, head(1, 11, 8, 1, 0, 0, 3), "NX"},
      {&s, head(1, 12, 9, 1, 0, 0, 3), "NY"},
      {&s, head(1, 12, 8, 2, 0, 0, 3), "NZ"},
      {&s, head(1, 11, 8, 2, 0, 0, 4), "NZ"},
      {&s, head(3, 12, 8, 1, 10, 20, 3), "TypeMesh"},  // the case's kind decides the checks
      {&u, head(3, 4, 4, 2, 12, 21, 3), ""},
      {&u, head(3, 5, 4, 2, 12, 21, 3), "NFX"},
      {&u, head(3, 4, 5, 2, 12, 21, 3), "NFY"},
      {&u, head(3, 4, 4, 3, 12, 21, 3), "NFZ"},
      {&u, head(3, 4, 4, 2, 10, 21, 3), "NoCells: 10 & 12"},
      {&u, head(3, 4, 4, 2, 10, 20, 3), "NoNodes: 20 & 21"},
      {&u, head(1, 4, 4, 2, 12, 21, 2), "NoPHI"},
  };
  for (const auto& k : cases) EXPECT_EQ(acKrsHeadMismatch(*k.m, k.h), k.field) << k.field;
}

// A new run reads nothing; a restart reads the header in either form into every field.
TEST_F(SolverResults, RestartHeaderReadInBothForms) {
  setCase(c, false);
  cf::KrsHeader h;
  EXPECT_FALSE(acReadRestartHeader(c, h));
  EXPECT_FALSE(c.units.isOpen(kLuRestartIn));
  for (const char* name : {"unstruct_u2.krs", "unstruct_u2_text.krs"}) {
    SCOPED_TRACE(name);
    c.cas.Main.StartMode = 2;
    c.cas.Main.NameStart = fixture(name);
    c.cas.Main.NoCELLS = 10;
    c.cas.Main.NoNodes = 20;
    ASSERT_TRUE(acReadRestartHeader(c, h));
    EXPECT_EQ(c.units[kLuRestartIn].mode,
              std::string(name).find("text") == std::string::npos ? kUnitBinary : kUnitText);
    EXPECT_EQ(h.Time, 1.0e5f);
    EXPECT_EQ(cf::krsHeadItems(h.Head),
              (std::array<std::int32_t, 13>{3, 2, 4, 4, 2, 10, 20, 3, 0, 2, 8, 7, 12}));
    EXPECT_EQ(h.dTime, 0.5f);
    EXPECT_EQ(h.Relax, (std::vector<float>{0.7f, 0.3f, 1.0f}));
    EXPECT_EQ(h.Dev[7], 180.0f);
    EXPECT_EQ(h.UserScal, (std::vector<float>{1.5f, -2.0f}));
    acCloseUnit(c.units, kLuRestartIn);
  }
}

// Every failure names the file: 59 when it is missing or not a KRS file, 60 with the field
// when it belongs to another grid or table.
TEST_F(SolverResults, RestartHeaderErrors) {
  const std::string kgr = d.write("case.kgr", "$B$KGR$1.00$" + std::string(100, '\0'));
  const std::string missing = d.root() + "case.kcp";
  const struct {
    bool structured;
    std::int32_t StartMode;
    std::string name;
    std::int32_t NX, NoCELLS;
    Lines console;
  } cases[] = {
      {true, 3, "", 12, 0, {"C1", "C59", missing}},  // blank NameStart: <case>.kcp
      {true, 2, kgr, 12, 0, {"C1", "C59", kgr}},
      {true, 2, d.root(), 12, 0, {"C1", "C59", d.root()}},
      {true, 2, fixture("struct_u0.krs"), 12, 0, {}},
      {true,
       2,
       fixture("struct_u0.krs"),
       13,
       0,
       {"C1", "C60", fixture("struct_u0.krs"), "Field: NX"}},
      {true,
       3,
       fixture("struct_u0_text.krs"),
       13,
       0,
       {"C1", "C60", fixture("struct_u0_text.krs"), "Field: NX"}},
      {false,
       2,
       fixture("unstruct_u2.krs"),
       0,
       12,
       {"C1", "C60", fixture("unstruct_u2.krs"), "Field: NoCells: 10 & 12"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HcContext c;
    hctest::setup(c);
    c.main.CaseBase = d.root() + "case";
    setCase(c, k.structured);
    c.cas.Main.StartMode = k.StartMode;
    c.cas.Main.NameStart = k.name;
    if (k.structured) c.cas.Main.NX = k.NX;
    if (!k.structured) c.cas.Main.NoCELLS = k.NoCELLS;
    cf::KrsHeader h;
    const hctest::Ended e = hctest::run([&] { acReadRestartHeader(c, h); });
    EXPECT_EQ(e.console, k.console);
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : kErrorStopCode);
  }
}

}  // namespace
