// The wall distance on every rank count (CTest runs 1 to 4): the parallel searches of both grids
// give the serial search's distances bit for bit, also on ranks without a wall face; the
// differences kept between the two searches (no walls, one background cell along X, the
// cylindrical conversion, the search by Z plane); and the cache written and read through the
// chain of the ranks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/equation/stkLdis.h"
#include "core/equation/uskLdis.h"
#include "core/grid/uskIter.h"
#include "core/output/uskLdisCache.h"
#include "core/testing/ldisbox.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atVector.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using ldistest::StkBlock;
using ldistest::UskBox;
using i32 = std::int32_t;

TEST(StkCalcLDISParallel, SerialDistancesOnEveryRankCount) {
  for (const i32 nz : {1, 4}) {
    MgStructSpec sp;
    sp.calc = {6, 6, nz};
    sp.width = {0.3f, 0.1f, 0.7f};
    sp.solid = {{7, 2, 1}, {7, 7, nz > 1 ? 5 : 1}};
    StkBlock one(sp), par(sp, &mpitest::run());
    // Walls at low y only: ranks above the lowest have none.
    one.wall({one.first(0), 2, one.first(2)}, {one.last(0), 2, one.last(2)}, 4);
    par.wall({one.first(0), 2, one.first(2)}, {one.last(0), 2, one.last(2)}, 4);
    stkCalcLDIS(one.c);
    stkCalcLDIS(par.c);
    const StkGridState& s = par.s();
    int compared = 0;
    for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix, ++compared)
          EXPECT_EQ(par.c.marr.s.LDIS(ix, iy, iz), one.c.marr.s.LDIS(ix, iy, iz))
              << ix << " " << iy << " " << iz;
    EXPECT_GT(compared, 0);
  }
}

// The serial box and the part of this rank, with the same walls.
struct Pair {
  UskBox one, par;
  explicit Pair(const MgUnstructSpec& sp) : one(sp), par(sp, &mpitest::run()) {}
  template <class F>
  void both(F&& f) {
    f(one);
    f(par);
  }
  // LDIS of each local cell of the part, and of the same cell in the serial box.
  template <class F>
  void compare(F&& check) {
    const UskGrid& g = par.g();
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) check(c, par.ldis(c), one.ldis(mgGlobalCell(g, c)));
  }
};

TEST(UskCalcLDISParallel, SerialDistancesOnEveryRankCount) {
  MgUnstructSpec sp;
  sp.solid = true;
  Pair p(sp);
  // Walls at low z only: the cut by Z leaves ranks without a wall face.
  p.both([](UskBox& b) { b.wallSide(2, -1); });
  uskCalcLDISSerial(p.one.c);
  uskCalcLDISParallel(p.par.c);
  p.compare([](i32 c, float par, float one) { EXPECT_EQ(par, one) << c; });
}

// A wall face of the whole grid: centre and the Z plane of its cell.
struct Face {
  std::array<float, 3> x;
  i32 iz;
};
std::vector<Face> wallFaces(UskBox& b) {
  std::vector<Face> f;
  uskForEachWallFaceNodes(b.c, [&](const UskWallPos& at, float x, float y, float z) {
    f.push_back({{x, y, z}, b.g().cells(at.cell).iz});
  });
  return f;
}

// The differences the two searches keep, each row against the parallel search's own rule.
TEST(UskCalcLDISParallel, DifferencesKeptFromTheSerialSearch) {
  struct Row {
    const char* what;
    std::array<i32, 3> coarse;
    void (*walls)(UskBox&);
    bool cylindrical = false, byZ = false;
  };
  const Row rows[] = {
      {"no walls: +-1e20 against the placeholder", {2, 2, 3}, [](UskBox&) {}},
      {"NFX 1: X left out", {1, 3, 4}, [](UskBox& b) { b.wallSide(0, -1); }},
      {"NFY 1: no conversion", {3, 1, 4}, [](UskBox& b) { b.wallSide(1, -1); }, true},
      {"by Z plane",
       {2, 3, 4},
       [](UskBox& b) {
         b.wallSide(1, -1);  // then without the faces of plane 4
         TPatch& p = b.c.cas.Patches.e.back();
         std::erase_if(p.fcLIst, [&](i32 f) { return b.g().cells(b.g().facebs(f).Cell).iz == 4; });
         p.NoFaces = static_cast<i32>(p.fcLIst.size());
       },
       false,
       true},
  };
  for (const Row& w : rows) {
    MgUnstructSpec sp;
    sp.coarse = w.coarse;
    sp.refine = false;
    Pair p(sp);
    p.both([&](UskBox& b) {
      w.walls(b);
      b.c.cas.IsCylindrical = w.cylindrical;
      if (w.byZ) {
        b.c.cas.SpeDat.l.names = {"LDIS.CalcByZ"};
        b.c.cas.SpeDat.l.values = {true};
      }
    });
    uskCalcLDISSerial(p.one.c);
    uskCalcLDISParallel(p.par.c);
    const std::vector<Face> faces = wallFaces(p.one);
    const std::array<bool, 3> used{w.coarse[0] > 1, w.coarse[1] > 1, w.coarse[2] > 1};
    // The parallel rule: the gathered axes only, the conversion only with NFY > 1, the own
    // plane with LDIS.CalcByZ, the placeholder where no rank has a wall face.
    const auto rule = [&](i32 cell) {
      const UskGrid& g = p.one.g();
      const auto point = [&](std::array<float, 3> x) {
        if (w.cylindrical && used[1]) ft::cyltocart(x.data());
        for (std::size_t a = 0; a < 3; ++a)
          if (!used[a]) x[a] = 0;
        return x;
      };
      const std::array<float, 3> P = point(g.cells(cell).Centre);
      std::vector<Face> from = faces;
      if (from.empty()) from.push_back({{kLdisPlaceholder, kLdisPlaceholder, kLdisPlaceholder}, 0});
      float d = kLdisStart;
      for (const Face& f : from) {
        if (w.byZ && f.iz != g.cells(cell).iz) continue;
        const std::array<float, 3> F = point(f.x);
        d = std::min(d, ldisDistance(P[0], P[1], P[2], F[0], F[1], F[2]));
      }
      return d;
    };
    i32 differ = 0;
    p.compare([&](i32 c, float par, float one) {
      const i32 global = mgGlobalCell(p.par.g(), c);
      EXPECT_EQ(par, rule(global)) << w.what << " cell " << global;
      if (par != one) ++differ;
      if (w.byZ && p.par.g().cells(c).iz == 4) {
        EXPECT_EQ(par, kLdisStart) << w.what;
      }
    });
    mpSUM_I(differ);
    EXPECT_GT(differ, 0) << w.what << ": the searches differ";
  }
}

// The cache through the chain: every rank's cells come back with their own values.
TEST(UskLDISCacheParallel, WrittenAndReadBackByEveryRank) {
  MgUnstructSpec sp;
  UskBox b(sp, &mpitest::run());
  b.wallSide(1, -1);
  const UskGrid& g = b.g();
  const std::span<float> L = b.ldisCells();
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c)
    L[static_cast<std::size_t>(c - g.IpCVF)] = 1000.0f + static_cast<float>(mgGlobalCell(g, c));
  b.c.main.CaseBase = "ldis_mpitest_np" + std::to_string(b.c.run.NoProc);
  uskWriteLDIS(b.c);
  std::fill(L.begin(), L.end(), 0.0f);
  b.c.cas.Start = StartKind::FromRestart;
  b.c.cas.Main.NameStart = b.c.main.CaseBase + ".kcp";
  EXPECT_TRUE(uskReadLDIS(b.c));
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c)
    EXPECT_EQ(b.ldis(c), 1000.0f + static_cast<float>(mgGlobalCell(g, c))) << c;
  if (b.c.run.MyID == 0) std::remove((b.c.main.CaseBase + ".kldis").c_str());
}

}  // namespace
