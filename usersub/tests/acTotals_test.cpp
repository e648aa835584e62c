// Patch and region totals on small grids of both kinds against hand sums: volume, surface and
// boundary-surface means of a linear field, the slab mean, the domain volume, and the lines of
// the failures.
#include "usersub/acTotals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acIO.h"
#include "core/testing/stkbcbox.h"
#include "core/testing/uskeqbox.h"

namespace {

using namespace hc;
using bctest::PatchSpec;

struct Stats {
  float mean = 0, min = 0, max = 0;
};
Stats averages(HcContext& c, const char* var, const char* patch) {
  Stats s;
  acAverageMinMaxPHI(c, var, patch, s.mean, s.min, s.max);
  return s;
}

// Calculated CVs 2..4 along X (centres 0.5, 1.5, 2.5) and 2..3 along Y (0.5, 1.5), of volume 1;
// the CVs at ix 4 are structure. TG = x + 10·y in every held CV, C the same.
struct StkTotBox {
  bctest::BCBox b;
  StkTotBox()
      : b(spec(), {"TG", "C"},
          {PatchSpec{"VOL", cf::kObjVolume, {2, 4, 2, 3, 1, 1}, 128, {}, false},
           PatchSpec{"SURF", cf::kObjSurface, {2, 2, 2, 3, 1, 1}, 2, {}, false},
           PatchSpec{"WALL", cf::kObjBS, {2, 4, 2, 2, 1, 1}, 4, {}, true},
           PatchSpec{"PT", cf::kObjPoint, {3, 3, 2, 2, 1, 1}, 128, {}, false},
           PatchSpec{"FSP", cf::kObjFSFace, {3, 3, 2, 3, 1, 1}, 2, {}, false},
           PatchSpec{"SFP", cf::kObjSFFace, {4, 4, 2, 3, 1, 1}, 1, {}, false},
           PatchSpec{"EMPTY", cf::kObjVolume, {9, 9, 9, 9, 1, 1}, 128, {}, false}}) {
    const StkGridState& s = b.c.stk;
    for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
      for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix)
        for (const i32 v : {1, 2}) b.phi(v, ix, iy, 1) = s.g.x(ix) + 10.0 * s.g.y(iy);
  }
  static MgStructSpec spec() {
    MgStructSpec sp;
    sp.calc = {3, 2, 1};
    sp.solid.lo = {4, 1, 1};
    sp.solid.hi = {4, 4, 1};
    return sp;
  }
};

TEST(StkTotals, MeansOfALinearField) {
  StkTotBox t;
  const struct {
    const char* patch;
    float mean, min, max;
  } rows[] = {
      {"VOL", 11.5f, 5.5f, 17.5f},     // six CVs
      {"SURF", 10.5f, 5.5f, 15.5f},    // ix 2, two faces of area 1
      {"WALL", 1.5f, 0.5f, 2.5f},      // the boundary CVs at y 0
      {"EMPTY", 0.0f, 1e20f, -1e20f},  // no CV here
  };
  for (const auto& r : rows) {
    const Stats s = averages(t.b.c, "TG", r.patch);
    EXPECT_FLOAT_EQ(s.mean, r.mean) << r.patch;
    EXPECT_FLOAT_EQ(s.min, r.min) << r.patch;
    EXPECT_FLOAT_EQ(s.max, r.max) << r.patch;
  }
  // NaN values: the mean NaN, the extremes at their start values.
  for (i32 iy = 2; iy <= 3; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix)
      t.b.phi(1, ix, iy, 1) = std::numeric_limits<double>::quiet_NaN();
  const Stats s = averages(t.b.c, "TG", "VOL");
  EXPECT_TRUE(std::isnan(s.mean));
  EXPECT_EQ(s.min, 1e20f);
  EXPECT_EQ(s.max, -1e20f);
}

TEST(StkTotals, SlabMeanByPhaseAndBounds) {
  StkTotBox t;
  t.b.var(2).Phase = 5;  // C a structure variable
  const struct {
    const char* var;
    i32 axis;
    float lo, hi, mean;
  } rows[] = {
      {"TG", 1, 0.5f, 1.5f, 11.0f},   // both bounds inclusive
      {"TG", 1, 0.0f, 10.0f, 11.0f},  // the flow CVs only
      {"C", 1, 0.0f, 10.0f, 12.5f},   // the structure CVs only
      {"TG", 2, 1.5f, 1.5f, 16.0f},  {"TG", 0, 0.0f, 10.0f, 0.0f},
      {"TG", 4, 0.0f, 10.0f, 0.0f},  {"TG", 1, 1.5f, 0.5f, 0.0f},  // lower above upper
  };
  for (const auto& r : rows)
    EXPECT_FLOAT_EQ(acAverageSect(t.b.c, r.var, r.axis, r.lo, r.hi), r.mean)
        << r.var << " axis " << r.axis << " " << r.lo << ".." << r.hi;
}

TEST(StkTotals, StoredAreaAndVolumeAndTheDomainVolume) {
  StkTotBox t;
  t.b.c.cas.Patches(1).VolMesh = 7.0f;
  t.b.c.cas.Patches(2).AreaMesh = 3.0f;
  EXPECT_EQ(acVolPatch(t.b.c, "VOL"), 7.0f);
  EXPECT_EQ(acAreaPatch(t.b.c, "SURF"), 3.0f);
  EXPECT_EQ(acVolPatch(t.b.c, "#"), 6.0f);  // flow and structure CVs
  EXPECT_EQ(acVolPatch(t.b.c, "#   "), 6.0f);

  // One CV of volume 1e8 before 1000 of volume 1: a float sum would stay at 1e8.
  MgStructSpec sp;
  sp.calc = {1001, 1, 1};
  bctest::BCBox big(sp, {"TG"});
  big.c.stk.volume(2, 1, 1) = 1e8f;
  EXPECT_EQ(acVolPatch(big.c, "#"), 1e8f + 1000.0f);
}

// The failure lines, exact, to the open listing only (the test catalogue's texts are "C<N>").
TEST(StkTotals, FailureLines) {
  StkTotBox t;
  HcContext& c = t.b.c;
  EXPECT_EQ(acTotFluxPHI(c, "TG", "NOPE"), 0.0f);  // no listing open: nothing written
  kvtest::TempDir dir;
  const std::string file = dir.root() + "case.lst";
  acOpenUnitChecked(c, kLuListing, file);
  const std::string q = "\"";
  EXPECT_EQ(acTotFluxPHI(c, "TG", "NOPE"), 0.0f);
  EXPECT_EQ(acTotFluxPHI(c, "NOVAR", "NOPE"), 0.0f);  // the patch alone
  EXPECT_EQ(acTotFluxPHI(c, "NOVAR", "VOL"), 0.0f);
  EXPECT_EQ(acTotFluxPHI(c, "TG", "SFP"), 0.0f);
  EXPECT_EQ(acTotFluxPHI(c, "C", "FSP"), 0.0f);  // neither TG nor TS, no sources: nothing
  Stats s = averages(c, "C", "FSP");
  EXPECT_EQ(s.mean, 0.0f);
  EXPECT_EQ(s.min, 0.0f);
  s = averages(c, "TG", "PT");
  EXPECT_EQ(s.max, 0.0f);
  averages(c, "TG", "NOPE");
  averages(c, "NOVAR", "VOL");
  EXPECT_EQ(acAreaPatch(c, "NOPE"), 0.0f);
  EXPECT_EQ(acVolPatch(c, "NOPE"), 0.0f);
  EXPECT_EQ(acAverageSect(c, "NOVAR", 1, 0, 1), 0.0f);
  acCloseAllUnits(c.units);
  const std::vector<std::string> want = {
      ":-( acTotFluxPHI: C49\"NOPE\"",
      ":-( acTotFluxPHI: C49\"NOPE\"",
      ":-( acTotFluxPHI: C124\"NOVAR\"",
      ":-( acTotFluxPHI: Патч типа =\"IN_SF\" ПОКА НЕ ПОДДЕРЖИВАЕТСЯ !!!!",
      ":-( acAverage/Min/MaxPHI: Патч типа =\"IN_FS\" ПОКА НЕ ПОДДЕРЖИВАЕТСЯ !!!!",
      ":-( acAverage/Min/MaxPHI: Патч типа =\"IN_POINT\" ПОКА НЕ ПОДДЕРЖИВАЕТСЯ !!!!",
      ":-( acAverage/Min/MaxPHI: C49\"NOPE\"",
      ":-( acAverage/Min/MaxPHI: C124\"NOVAR\"",
      ":-( acAreaPatch: C49\"NOPE\"",
      ":-( acVolPatch: C49\"NOPE\"",
      ":-( acAverageSect: C124\"NOVAR\"",
  };
  EXPECT_EQ(hctest::readlines(file), want);
}

// The tallies are not there yet: a total they would give stops, naming the walker.
TEST(StkTotals, TalliesStopAsNotAvailable) {
  const struct {
    const char* patch;
    const char* walker;
  } rows[] = {{"VOL", "stkTotSourceFlux"}, {"WALL", "stkTotBoundFlux"}};
  for (const auto& r : rows) {
    StkTotBox t;
    const hctest::Ended e = hctest::run([&] { acTotFluxPHI(t.b.c, "TG", r.patch); });
    EXPECT_EQ(e.code % 256, 9) << r.patch;
    EXPECT_EQ(t.b.c.err.ErrorText[1], "C420") << r.patch;
    EXPECT_EQ(t.b.c.err.ErrorText[2], r.walker) << r.patch;
  }
}

// The octree line of four cells of width 1 (centres 0.5 ... 3.5), usF8 = x.
TEST(UskTotals, MeansSlabAndDomainVolume) {
  uskeq::Box b(uskeq::line(4, 1), {"TG"});
  HcContext& c = b.c;
  b.flow(1.0f, 1e-3f);
  UskGrid& g = c.ugrid.grid;
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) c.fields.usF8(k, 1) = g.cells(k).Centre[0];
  c.cas.Patches.e.assign(2, {});
  c.cas.Patches.allocated = true;
  TPatch& vol = c.cas.Patches(1);
  vol.Name = "VOL";
  vol.Type = cf::kObjVolume;
  vol.active = 1;
  vol.clLIst = {1, 2, 3};
  vol.NoCells = 3;
  TPatch& surf = c.cas.Patches(2);
  surf.Name = "SURF";
  surf.Type = cf::kObjSurface;
  surf.active = 1;
  surf.fcLIst = {-1, 2};  // the signs of the lists do not count
  surf.clLIst = {-1, 3};
  surf.NoFaces = surf.NoCells = 2;
  Stats s = averages(c, "TG", "VOL");
  double m = 0;
  for (const i32 k : {1, 2, 3}) m += g.cells(k).Centre[0];
  EXPECT_FLOAT_EQ(s.mean, static_cast<float>(m / 3));
  s = averages(c, "TG", "SURF");
  EXPECT_FLOAT_EQ(s.mean, static_cast<float>((g.cells(1).Centre[0] + g.cells(3).Centre[0]) / 2));
  EXPECT_FLOAT_EQ(acAverageSect(c, "TG", 1, 0.5f, 1.5f), 1.0f);
  EXPECT_FLOAT_EQ(acAverageSect(c, "TG", 1, 1.5f, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(acVolPatch(c, "#"), 4.0f);
}

}  // namespace
