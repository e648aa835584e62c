// The pitted tube: pit sectors, their side faces, the stagger and the enclosed volume.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "utility/finmesh/finmesh.h"
#include "utility/finmesh/tests/fmtest.h"

namespace {

using finmesh::TubeParams;
using fmtest::Facet;

constexpr double kPi = 3.14159265358979323846;

// 8 sectors of 45°, two pits a ring, each pit 360°/6 wide: sectors 1, 2, 5 and 6 are pits.
TubeParams pits(int rings, bool chess = false) {
  TubeParams tp;
  tp.tubetype = "hole";
  tp.nphi = 8;
  tp.n_hole = 2;
  tp.l_part = 6;
  tp.n = rings;
  tp.chess = chess;
  tp.radius = 1;
  tp.step = 1;
  tp.z0 = tp.z1 = 1;
  tp.profile = {{0, 0}, {0.1f, -0.5f}, {0.25f, -0.5f}, {0.3f, 0}};
  return tp;
}

std::vector<Facet> build(const TubeParams& tp, int* result = nullptr) {
  const auto dir = fmtest::scratch("pits");
  finmesh::FmStl stl;
  EXPECT_TRUE(finmesh::fmOpenStl(stl, (dir / "p.stl").string(), "p", true));
  const int r = finmesh::fmBuildPitTube(tp, stl);
  if (result) *result = r;
  EXPECT_TRUE(finmesh::fmCloseStl(stl));
  return fmtest::readstl(dir / "p.stl");
}

// The octagon tube without pits: its section times L.
double baretube(const TubeParams& tp) {
  const double L = 0.3 + tp.z1 + tp.step * (tp.n - 1) + tp.z0;
  return 0.5 * tp.nphi * std::sin(2 * kPi / tp.nphi) * L;
}

// Degrees (0 .. 360) of the half-planes that hold a whole facet inside the tube surface: the
// pit side faces; with the ring's base height when rings are told apart.
std::set<std::pair<long, long>> sidefaces(const std::vector<Facet>& facets) {
  std::set<std::pair<long, long>> s;
  for (const Facet& f : facets) {
    double deg[3], rad[3];
    for (int k = 0; k < 3; ++k) {
      deg[k] = std::atan2(f[k][1], f[k][0]) * 180 / kPi;
      if (deg[k] < -1e-3) deg[k] += 360;
      rad[k] = std::hypot(f[k][0], f[k][1]);
    }
    const bool plane = std::fabs(deg[0] - deg[1]) < 1e-3 && std::fabs(deg[0] - deg[2]) < 1e-3;
    const bool inside = rad[0] < 0.999 || rad[1] < 0.999 || rad[2] < 0.999;
    const float zmin = std::min({f[0][2], f[1][2], f[2][2]});
    if (plane && inside) s.insert({std::lround(deg[0]), std::lround(std::floor(zmin))});
  }
  return s;
}

TEST(FinmeshPits, PitSectorsAndSideFaces) {
  for (const int rings : {1, 3}) {
    const TubeParams tp = pits(rings);
    int result = -1;
    const auto f = build(tp, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(fmtest::closedness(f), "") << rings;
    // four pit sectors of 45° a ring
    EXPECT_NEAR(fmtest::volume(f),
                baretube(tp) - rings * 4 * 0.5 * std::sin(kPi / 4) *
                                   (-fmtest::profileintegral(tp.profile, tp.radius)),
                1e-5 * baretube(tp))
        << rings;
    std::set<std::pair<long, long>> want;
    for (int j = 0; j < rings; ++j)
      for (const long deg : {0L, 90L, 180L, 270L}) want.insert({deg, 1 + j});
    EXPECT_EQ(sidefaces(f), want) << rings;
  }
}

TEST(FinmeshPits, ChessTurnsOddRings) {
  const TubeParams tp = pits(3, true);
  const auto f = build(tp);
  EXPECT_EQ(fmtest::closedness(f), "");
  EXPECT_NEAR(fmtest::volume(f),
              baretube(tp) - 3 * 4 * 0.5 * std::sin(kPi / 4) *
                                 (-fmtest::profileintegral(tp.profile, tp.radius)),
              1e-5 * baretube(tp));
  // δ = 45°·⌊90°/45°⌋ = 90°: rings 1 and 3 start their pits at 90° and 270°, ring 2 at 0°, 180°
  const std::set<std::pair<long, long>> want = {{90, 1}, {180, 1}, {270, 1}, {0, 1},
                                                {0, 2},  {90, 2},  {180, 2}, {270, 2},
                                                {90, 3}, {180, 3}, {270, 3}, {0, 3}};
  EXPECT_EQ(sidefaces(f), want);
}

TEST(FinmeshPits, WithoutBodyOnlyPitsAndSides) {
  TubeParams tp = pits(1);
  tp.body = false;
  const auto f = build(tp);
  // two pits: two sectors of three profile quads each, and a start and an end face of two
  // triangles each
  EXPECT_EQ(f.size(), 2u * (2 * 3 * 2 + 2 * 2));
}

TEST(FinmeshPits, NoRingsGiveTwoWallsEachSector) {
  TubeParams tp = pits(0);
  const auto f = build(tp);
  EXPECT_EQ(fmtest::closedness(f), "");
  // L = 0.3 + 1 + 1·(0 − 1) + 1 = 1.3: walls 0..z0 and z0..L in each of 8 sectors, 7 + 7 caps
  EXPECT_EQ(f.size(), 8u * 4 + 7 + 7);
  EXPECT_NEAR(fmtest::volume(f), baretube(tp), 1e-5 * baretube(tp));
}

TEST(FinmeshPits, RefusalsWriteNoFacet) {
  struct Case {
    const char* what;
    void (*set)(TubeParams&);
    int no;
  };
  const Case cases[] = {
      {"NPhi 1", [](TubeParams& t) { t.nphi = 1; }, 4},
      {"NPhi 1000", [](TubeParams& t) { t.nphi = 1000; }, 4},
      {"S -1", [](TubeParams& t) { t.step = -1; }, 5},
      {"N -1", [](TubeParams& t) { t.n = -1; }, 6},
      {"l_part 1", [](TubeParams& t) { t.l_part = 1; }, 7},
      {"N_Hole 0", [](TubeParams& t) { t.n_hole = 0; }, 11},
  };
  for (const Case& c : cases) {
    TubeParams tp = pits(1);
    c.set(tp);
    int result = -1;
    EXPECT_TRUE(build(tp, &result).empty()) << c.what;
    EXPECT_EQ(result, c.no) << c.what;
  }
}

TEST(FinmeshPits, RefusalIsStatusOneWithTheMessage) {
  const auto dir = fmtest::scratch("pitrun");
  fmtest::writefile(dir / "h.instl",
                    "TUBE_TYPE = hole\nN_Hole = 0\nP1 = 0 0\nP2 = 0.1 -0.5\n"
                    "P3 = 0.2 -0.5\nP4 = 0.3 0\n");
  const fmtest::Run r = fmtest::finmesh(dir, {"-i:h.instl", "-o:h.stl", "-ru"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" Ошибка :-( Не верно задан параметр N_Hole\n"), std::string::npos) << r.out;
  EXPECT_EQ(fmtest::readfile(dir / "h.stl"), "solid EXAMPLE\nendsolid\n");
}

}  // namespace
