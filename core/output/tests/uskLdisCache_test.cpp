// The wall-distance cache of the unstructured grid: the file a run writes, what a restart reads
// (under a new numbering of the cells too), the caches it refuses and a cache it cannot write.
#include "core/output/uskLdisCache.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/equation/uskLdis.h"
#include "core/grid/uskIter.h"
#include "core/testing/ldisbox.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using Lines = std::vector<std::string>;

std::string bytes(const void* p, std::size_t n) {
  return {static_cast<const char*>(p), n};
}
template <class T>
std::string bytes(T v) {
  return bytes(&v, sizeof v);
}

// A 3-D box between walls at its low and high y sides, its case in a temporary folder.
struct Cache : ldistest::UskBox {
  kvtest::TempDir dir;
  std::vector<float> computed;  // the distances of the search
  static MgUnstructSpec spec() {
    MgUnstructSpec sp;
    sp.coarse = {2, 4, 2};
    sp.solid = true;
    return sp;
  }
  Cache() : UskBox(spec()) {
    wallSide(1, -1);
    wallSide(1, 1);
    c.main.CaseBase = dir.path().string() + "/case";
    uskCalcLDISSerial(c);
    const std::span<float> L = ldisCells();
    computed.assign(L.begin(), L.end());
    std::fill(L.begin(), L.end(), -3.0f);
  }
  std::vector<float> ldisNow() {
    const std::span<float> L = ldisCells();
    return {L.begin(), L.end()};
  }
  // The bytes of a cache holding values v (in the file's order) and signature s.
  static std::string file(i32 count, const std::vector<float>& v, const UskLdisSignature& s) {
    return std::string(kLdisHeader) + bytes(count) + bytes(v.data(), 4 * v.size()) + kLdisSigTag +
           bytes(s.faces) + bytes(s.centres) + bytes(s.volumes);
  }
  void write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  hctest::Ended calc() {
    return hctest::run([&] { uskCalcLDIS(c); });
  }
};

TEST(UskLdisNames, ReadNameFromNameStartWriteNameFromTheCase) {
  Cache t;
  const std::string base = t.c.main.CaseBase;
  const std::pair<std::string, std::string> rows[] = {
      {"run.v2/old.krs   ", "run.v2/old.kldis"},
      {"run.v2/old", "run.v2/old.kldis"},
      {"old.5.krs", "old.5.kldis"},
      {"", base + ".kldis"},
  };
  for (const auto& [start, want] : rows) {
    t.c.cas.Main.NameStart = start;
    EXPECT_EQ(uskLdisReadName(t.c), want) << start;
  }
  EXPECT_EQ(uskLdisWriteName(t.c), base + ".kldis");
}

// A new run computes and writes its cache, even when one of its name exists.
TEST(UskCalcLDIS, NewRunWritesTheCacheAndReadsNone) {
  Cache t;
  const std::string name = t.c.main.CaseBase + ".kldis";
  const UskLdisSignature sig = uskLdisSignature(t.c);
  t.write(name, Cache::file(t.g().NoCells, std::vector<float>(t.computed.size(), 5.0f), sig));
  t.c.cas.Start = StartKind::NewRun;
  const hctest::Ended e = t.calc();
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_EQ(e.console, Lines{});
  EXPECT_EQ(t.ldisNow(), t.computed);
  const std::string got = Cache::read(name);
  EXPECT_EQ(got.size(), 48 + 4 * static_cast<std::size_t>(t.g().NoCells));
  EXPECT_EQ(got, Cache::file(t.g().NoCells, t.computed, sig));
  // The signature: the wall faces of flow cells, their centres, the volume of the box.
  std::int64_t faces = 0;
  double centres = 0;
  uskForEachWallFaceNodes(t.c, [&](float x, float y, float z) {
    ++faces;
    centres += double{x} + double{y} + double{z};
  });
  EXPECT_EQ(sig.faces, faces);
  EXPECT_DOUBLE_EQ(sig.centres, centres);
  EXPECT_NEAR(sig.volumes, 1.0, 1e-6);
}

// A restart from run.v2/old.krs whose cells the compiler numbered the other way round: every
// cell gets its own value of the cache, which is then copied to the current case's name.
TEST(UskCalcLDIS, RestartReadsTheCacheOfTheStartFileInTheCurrentNumbering) {
  Cache t;
  const i32 N = t.g().NoCells;
  std::vector<float> old(static_cast<std::size_t>(N));
  UskCellOrder& o = t.c.results.CellOrder;
  o.OldCellID.resize(static_cast<std::size_t>(N));
  for (i32 p = 1; p <= N; ++p) {
    o.OldCellID[static_cast<std::size_t>(p - 1)] = N + 1 - p;  // position p is cell N+1-p now
    old[static_cast<std::size_t>(p - 1)] = 1000.0f + static_cast<float>(N + 1 - p);
  }
  o.Loaded = UskOrderState::Done;
  const std::string start = t.dir.path().string() + "/run.v2/old.krs";
  const std::string cache = t.dir.path().string() + "/run.v2/old.kldis";
  t.write(cache, Cache::file(N, old, uskLdisSignature(t.c)));
  t.c.cas.Start = StartKind::FromRestart;
  t.c.cas.Main.NameStart = start;
  const hctest::Ended e = t.calc();
  EXPECT_EQ(e.console, Lines{" Загрузка LDIS из файла: " + cache});
  for (i32 cell = 1; cell <= N; ++cell)
    EXPECT_EQ(t.ldis(cell), 1000.0f + static_cast<float>(cell)) << cell;
  EXPECT_EQ(Cache::read(t.c.main.CaseBase + ".kldis"),
            Cache::file(N, t.ldisNow(), uskLdisSignature(t.c)));
}

std::vector<float> v(const Cache& t) {
  return std::vector<float>(t.computed.size(), 5.0f);
}

// Caches a restart refuses: message 4 with the name, and the distance computed.
TEST(UskCalcLDIS, RefusedCachesAreComputedAgain) {
  struct Row {
    const char* what;
    std::string (*content)(Cache& t, UskLdisSignature sig);
    bool moveWalls = false;  // after the cache is written: the high y wall to the low x side
  };
  const Row rows[] = {
      {"no file", nullptr},
      {"wrong header",
       [](Cache& t, UskLdisSignature s) {
         std::string f = Cache::file(t.g().NoCells, v(t), s);
         f[3] = 'X';
         return f;
       }},
      {"wrong count",
       [](Cache& t, UskLdisSignature s) { return Cache::file(t.g().NoCells + 1, v(t), s); }},
      {"short file",
       [](Cache& t, UskLdisSignature s) {
         return Cache::file(t.g().NoCells, v(t), s).substr(0, 16 + 4 * t.computed.size() - 2);
       }},
      {"without a signature",
       [](Cache& t, UskLdisSignature s) {
         return Cache::file(t.g().NoCells, v(t), s).substr(0, 16 + 4 * t.computed.size());
       }},
      {"walls moved",
       [](Cache& t, UskLdisSignature s) { return Cache::file(t.g().NoCells, v(t), s); }, true},
      {"wall faces added",
       [](Cache& t, UskLdisSignature s) {
         s.faces += 1;
         return Cache::file(t.g().NoCells, v(t), s);
       }},
  };
  for (const Row& w : rows) {
    Cache t;
    const std::string cache = t.dir.path().string() + "/old.kldis";
    if (w.content) t.write(cache, w.content(t, uskLdisSignature(t.c)));
    if (w.moveWalls) {
      t.c.cas.Patches.e.pop_back();
      t.wallSide(0, -1);
      uskCalcLDISSerial(t.c);
      t.computed = t.ldisNow();
    }
    t.c.cas.Start = StartKind::FromResults;
    t.c.cas.Main.NameStart = t.dir.path().string() + "/old.krs";
    const hctest::Ended e = t.calc();
    EXPECT_EQ(e.code, INT_MIN) << w.what;
    const bool headerOk = std::string(w.what) != "no file" &&
                          std::string(w.what) != "wrong header" &&
                          std::string(w.what) != "wrong count";
    Lines want;
    if (headerOk) want.push_back(" Загрузка LDIS из файла: " + cache);
    want.push_back("C4 :" + cache);
    EXPECT_EQ(e.console, want) << w.what;
    EXPECT_EQ(t.ldisNow(), t.computed) << w.what;
  }
}

TEST(UskCalcLDIS, UnwritableCacheIsReportedAndTheRunGoesOn) {
  Cache t;
  t.c.main.CaseBase = t.dir.path().string() + "/missing/case";
  const hctest::Ended e = t.calc();
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_EQ(e.console, Lines{"C28 :" + t.c.main.CaseBase + ".kldis"});
  EXPECT_EQ(t.ldisNow(), t.computed);
}

}  // namespace
