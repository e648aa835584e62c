// Structured variable records on several processes; CTest runs it on 1, 2, 3 and 4 ranks, so
// a field is split along Z only (plane records), along Y and Z, and along every other
// direction the rank count allows. A file must hold the same bytes whatever the split, and be
// read back by another split with every value, halo included, in place.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "casefile/krs.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acParall.h"
#include "core/grid/stkResults.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

int P() {
  return mpitest::run().NoProc;
}
bool root() {
  return mpitest::run().MyID == 0;
}

std::string name(const A3& g) {
  return std::to_string(g[0]) + "x" + std::to_string(g[1]) + "x" + std::to_string(g[2]);
}

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of a CV in variable k: distinct for every CV of the grids here (at most 9 CVs
// along a direction) and variable, and exact in real32 and in the text form's six digits.
double value(int k, i32 ix, i32 iy, i32 iz) {
  return k * 1000.0 + 100.0 * iz + 10.0 * iy + ix + 0.5;
}
// What a process holds where it computes nothing (halo CVs, or a field not read yet).
constexpr double kHalo = -7.0;

// A context with the catalogue read and the grid of N CVs split by NoSD.
struct SplitRun {
  HcContext c;
  StkResultBuffers b;
  kvtest::TempDir d;

  SplitRun(const A3& N, bool isbin) {
    c.run = mpitest::run();
    hctest::setup(c);
    cf::KidMain& m = c.cas.Main;
    m.NX = N[0];
    m.NY = N[1];
    m.NZ = N[2];
    m.IsBinFormat = isbin;
    for (int L : {kLuResultsOut, kLuRestartIn})
      acSetUnitMode(c.units, L, isbin ? kUnitBinary : kUnitText, 0);
    stkAllocResultBuffers(b, m.NX, m.NY);
  }
  void split(const A3& NoSD) {
    c.split = StkSplit();
    c.split.NoSD = NoSD;
    const cf::KidMain& m = c.cas.Main;
    EXPECT_EQ(stkSplitDomain(c.split, c.run, {m.NX, m.NY, m.NZ}, {false, false, false},
                             acSplitNeighbours(), nullptr),
              "");
  }
  std::string path(const std::string& file) const { return d.root() + file; }
};

// A field over the process's All-CV ranges: variable k on its internal CVs, kHalo elsewhere
// (or everywhere when empty is set).
template <class T>
struct Field {
  std::vector<T> v;
  StkArray3<T> a;
  Field(const StkSplit& s, int k, bool empty = false) {
    a.lo = {s.X.IDF, s.Y.IDF, s.Z.IDF};
    a.hi = {s.X.IDL, s.Y.IDL, s.Z.IDL};
    v.assign(static_cast<std::size_t>(a.size()), static_cast<T>(kHalo));
    a.data = v.data();
    if (empty) return;
    for (i32 iz = s.Z.IAF; iz <= s.Z.IAL; ++iz)
      for (i32 iy = s.Y.IAF; iy <= s.Y.IAL; ++iy)
        for (i32 ix = s.X.IAF; ix <= s.X.IAL; ++ix)
          a(ix, iy, iz) = static_cast<T>(value(k, ix, iy, iz));
  }
};

// The real32 values of variable k over the whole grid, X fastest.
std::vector<float> whole(const A3& N, int k) {
  std::vector<float> w;
  for (i32 iz = 1; iz <= N[2]; ++iz)
    for (i32 iy = 1; iy <= N[1]; ++iy)
      for (i32 ix = 1; ix <= N[0]; ++ix) w.push_back(static_cast<float>(value(k, ix, iy, iz)));
  return w;
}

// The file of variables 1 (a PHI variable) and 2 (a user variable) that a serial writer
// makes: line records of the casefile layout in the given form. `edit` may change the values
// of a variable before they are written.
void serialFile(const A3& N, bool isbin, const std::string& path,
                const std::function<void(int, std::vector<float>&)>& edit = {}) {
  os::Unit u;
  EXPECT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                    : u.open_text(path, os::OpenStatus::Replace));
  cf::KrsUnitOut out(u, isbin);
  const cf::KrsStkLayout l = cf::krsStkLayout(N[0], N[1], N[2], false);
  for (int k = 1; k <= 2; ++k) {
    std::vector<float> w = whole(N, k);
    if (edit) edit(k, w);
    for (std::int64_t r = 0; r < l.count; ++r)
      EXPECT_TRUE(out.reals(std::span<const float>(w).subspan(
          static_cast<std::size_t>(r * l.length), static_cast<std::size_t>(l.length))));
  }
}

std::string expectedFile(const A3& N, bool isbin, const std::string& path) {
  serialFile(N, isbin, path);
  return bytes(path);
}

// Writes variables 1 and 2 of the current split into the file.
void writeFile(SplitRun& r, const std::string& file) {
  const Field<double> phi(r.c.split, 1);
  const Field<float> user(r.c.split, 2);
  if (root()) acOpenUnitChecked(r.c, kLuResultsOut, r.path(file));
  stkWriteVariable(r.c, r.b, phi.a);
  stkWriteVariable(r.c, r.b, user.a);
  if (root()) acCloseUnit(r.c.units, kLuResultsOut);
  EXPECT_FALSE(r.c.err.ErrorFlag);
}

// Reads the file under the current split: variable 1 skipped, variable 2 kept; every CV of
// the All-CV ranges, halo included, must then hold variable 2.
void readBack(SplitRun& r, const std::string& file, const std::string& what) {
  const StkSplit& s = r.c.split;
  Field<double> skipped(s, 1, true), kept(s, 2, true);
  if (root()) acOpenUnitChecked(r.c, kLuRestartIn, r.path(file));
  stkReadVariable(r.c, r.b, skipped.a, false, "SKIPPED");
  stkReadVariable(r.c, r.b, kept.a, true, "KEPT");
  if (root()) acCloseUnit(r.c.units, kLuRestartIn);
  EXPECT_FALSE(r.c.err.ErrorFlag);
  int wrong = 0;
  for (i32 iz = s.Z.IDF; iz <= s.Z.IDL; ++iz)
    for (i32 iy = s.Y.IDF; iy <= s.Y.IDL; ++iy)
      for (i32 ix = s.X.IDF; ix <= s.X.IDL; ++ix) {
        wrong +=
            kept.a(ix, iy, iz) != static_cast<double>(static_cast<float>(value(2, ix, iy, iz)));
        wrong += skipped.a(ix, iy, iz) != kHalo;
      }
  EXPECT_EQ(wrong, 0) << what;
}

// Writes the file under the split w, where process 0 finds the bytes want, and reads it back
// under the split rd.
void writeCompareRead(SplitRun& r, const std::string& want, const A3& w, const A3& rd,
                      const std::string& what) {
  r.split(w);
  writeFile(r, "field.krs");
  if (root()) {
    EXPECT_EQ(bytes(r.path("field.krs")), want) << what;
  }
  r.split(rd);
  readBack(r, "field.krs", what);
}

// The grid of most tests: 5, 4 and 4 calculated CVs, so each direction splits into up to 4.
const A3 kGrid = {7, 6, 6};

// Splits of the grid for the rank count: written by the
// first, read back by the second.
std::vector<std::array<A3, 2>> splits() {
  switch (P()) {
    case 1:
      return {{A3{1, 1, 1}, A3{1, 1, 1}}};
    case 2:
      return {{A3{1, 1, 2}, A3{2, 1, 1}}, {A3{1, 2, 1}, A3{1, 1, 2}}, {A3{2, 1, 1}, A3{1, 2, 1}}};
    case 3:
      return {{A3{1, 1, 3}, A3{1, 3, 1}}, {A3{1, 3, 1}, A3{3, 1, 1}}, {A3{3, 1, 1}, A3{1, 1, 3}}};
    case 4:
      return {{A3{1, 2, 2}, A3{1, 1, 4}},
              {A3{1, 1, 4}, A3{2, 2, 1}},
              {A3{2, 2, 1}, A3{2, 1, 2}},
              {A3{2, 1, 2}, A3{1, 2, 2}},
              {A3{4, 1, 1}, A3{1, 2, 2}}};
    default:
      return {};
  }
}

// The binary file of every split has the bytes of the serial writer, each CV once (halo CVs
// hold kHalo, which no record may show), and is read back by another split.
TEST(StkVariableRecords, BinaryFileIsTheSameForEverySplitAndReadsBack) {
  const A3 N = kGrid;
  SplitRun r(N, true);
  const std::string want = root() ? expectedFile(N, true, r.path("want.krs")) : "";
  for (const auto& [w, rd] : splits()) {
    writeCompareRead(r, want, w, rd, "written by " + name(w) + ", read by " + name(rd));
  }
}

// A text file always has line records (a plane of the Z split would run its lines on), and
// reads back under another split. A run whose own results files are binary reads a text
// restart file by the file's form, in lines, also when it splits along Z only.
TEST(StkVariableRecords, TextFileHasLineRecordsForEverySplit) {
  const A3 N = kGrid;
  SplitRun r(N, false);
  const std::string want = root() ? expectedFile(N, false, r.path("want.krs")) : "";
  for (const auto& [w, rd] : splits()) {
    writeCompareRead(r, want, w, rd, "written by " + name(w) + ", read by " + name(rd));

    r.c.cas.Main.IsBinFormat = true;
    acSetUnitMode(r.c.units, kLuResultsOut, kUnitBinary, 0);
    r.split(w);
    readBack(r, "field.krs", "written by " + name(w) + ", read by a binary run on " + name(w));
    r.c.cas.Main.IsBinFormat = false;
    acSetUnitMode(r.c.units, kLuResultsOut, kUnitText, 0);
  }
}

// Degenerate grids: NX 1 gives NZ records of NY values, NZ 1 gives NY records of NX values
// (in the text form each record starts a line, so the line count shows the records).
TEST(StkVariableRecords, GridsWithOneCVAlongXOrZ) {
  const struct {
    A3 N;
    i32 records, length;
    std::vector<std::array<A3, 2>> bySize[5];  // splits for 1..4 ranks
  } cases[] = {
      {{1, 8, 7},
       7,
       8,
       {{},
        {{A3{1, 1, 1}, A3{1, 1, 1}}},
        {{A3{1, 1, 2}, A3{1, 2, 1}}},
        {{A3{1, 1, 3}, A3{1, 3, 1}}},
        {{A3{1, 2, 2}, A3{1, 1, 4}}, {A3{1, 1, 4}, A3{1, 4, 1}}}}},
      {{9, 8, 1},
       8,
       9,
       {{},
        {{A3{1, 1, 1}, A3{1, 1, 1}}},
        {{A3{2, 1, 1}, A3{1, 2, 1}}},
        {{A3{1, 3, 1}, A3{3, 1, 1}}},
        {{A3{2, 2, 1}, A3{1, 4, 1}}, {A3{4, 1, 1}, A3{2, 2, 1}}}}},
  };
  for (const auto& k : cases) {
    for (const bool isbin : {true, false}) {
      SplitRun r(k.N, isbin);
      const std::string want = root() ? expectedFile(k.N, isbin, r.path("want.krs")) : "";
      if (root() && !isbin) {
        const i32 linesPerRecord = (k.length + 5) / 6;
        EXPECT_EQ(hctest::readlines(r.path("want.krs")).size(),
                  static_cast<std::size_t>(2 * k.records * linesPerRecord));
      }
      for (const auto& [w, rd] : k.bySize[P()]) {
        const std::string what = name(k.N) + (isbin ? " binary" : " text") + ", written by " +
                                 name(w) + ", read by " + name(rd);
        writeCompareRead(r, want, w, rd, what);
      }
    }
  }
}

// A start value that is not a finite number, in a variable kept or only read past, is refused
// by process 0 with the file, the variable and the CV of the first one (Solver text 512); the
// read goes on to the end of the record on every process, so the collective calls stay in step.
TEST(StkVariableRecords, ValueThatIsNotFiniteIsRefusedWithItsCV) {
  const A3 N = kGrid;
  const struct {
    int variable;
    A3 cv;
    float bad;
    const char* name;
  } cases[] = {
      {1, {3, 2, 5}, std::numeric_limits<float>::quiet_NaN(), "SKIPPED"},
      {2, {7, 6, 6}, std::numeric_limits<float>::infinity(), "KEPT"},
      {2, {1, 1, 1}, -std::numeric_limits<float>::infinity(), "KEPT"},
  };
  for (const bool isbin : {true, false}) {
    for (const auto& k : cases) {
      SplitRun r(N, isbin);
      const std::string path = r.path("bad.krs");
      if (root()) {
        serialFile(N, isbin, path, [&](int v, std::vector<float>& w) {
          if (v == k.variable)
            w[static_cast<std::size_t>((k.cv[0] - 1) +
                                       N[0] * ((k.cv[1] - 1) + N[1] * (k.cv[2] - 1)))] = k.bad;
        });
      }
      r.split(splits().front()[1]);
      const StkSplit& s = r.c.split;
      Field<double> skipped(s, 1, true), kept(s, 2, true);
      if (root()) acOpenUnitChecked(r.c, kLuRestartIn, path);
      stkReadVariable(r.c, r.b, skipped.a, false, "SKIPPED");
      stkReadVariable(r.c, r.b, kept.a, true, "KEPT");
      if (root()) acCloseUnit(r.c.units, kLuRestartIn);
      const std::string what = std::string(isbin ? "binary " : "text ") + k.name;
      EXPECT_EQ(r.c.err.ErrorFlag, root()) << what;
      if (root()) {
        const std::string cv = "ix,iy,iz= " + std::to_string(k.cv[0]) + " " +
                               std::to_string(k.cv[1]) + " " + std::to_string(k.cv[2]);
        EXPECT_EQ(r.c.err.ErrorText[1], "C512 " + path) << what;
        EXPECT_EQ(r.c.err.ErrorText[2], std::string("PHI=") + k.name) << what;
        EXPECT_EQ(r.c.err.ErrorText[3], cv) << what;
      }
    }
  }
}

// The gather for the VTK writer: process 0 holds the whole field, X fastest, for every split.
TEST(StkGatherField, ProcessZeroHoldsTheWholeField) {
  const A3 N = kGrid;
  SplitRun r(N, true);
  for (const auto& sp : splits()) {
    for (const A3& g : sp) {
      r.split(g);
      const Field<double> phi(r.c.split, 1);
      const Field<float> user(r.c.split, 2);
      stkGatherField(r.c, r.b, phi.a);
      if (root()) {
        EXPECT_EQ(r.b.whole, whole(N, 1)) << name(g);
      }
      stkGatherField(r.c, r.b, user.a);
      if (root()) {
        EXPECT_EQ(r.b.whole, whole(N, 2)) << name(g);
      }
    }
  }
}

}  // namespace
