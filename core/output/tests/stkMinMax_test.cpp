// The structure temperature table of the structured grid in a serial run, on a block of 4 x 3 CVs
// whose right half is a solid.
#include "core/output/stkMinMax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "core/testing/stkasmbox.h"

namespace {

using Lines = std::vector<std::string>;
using hc::i32;

// TG and TS on the block, TS = 10 ix + iy, the reference temperature 273.15; the solid is the
// CVs ix 4..5, iy 2..4.
struct Slab : asmtest::AsmBox {
  kvtest::TempDir dir;
  Slab() : AsmBox(spec(), {"TG", "TS"}) {
    c.cas.PhiIdx.ITG = 1;
    c.cas.PhiIdx.ITS = 2;
    c.cas.Main.isSteady = true;
    c.cas.T0 = 273.15f;
    for (i32 iy = 1; iy <= 5; ++iy)
      for (i32 ix = 1; ix <= 6; ++ix) phi(2, ix, iy) = 10 * ix + iy;
    c.cas.Patches.allocated = true;
  }
  static hc::MgStructSpec spec() {
    hc::MgStructSpec s;
    s.calc = {4, 3, 1};
    s.solid = {{4, 2, 1}, {5, 4, 1}};
    return s;
  }
  // A patch of the type over the box with the side word (or, with map, a word per CV).
  void patch(const std::string& name, i32 type, std::array<i32, 4> box, std::int16_t side,
             std::vector<std::int16_t> map = {}) {
    hc::TPatch p;
    p.Name = name;
    p.Type = type;
    p.active = 1;
    p.ixF = box[0];
    p.ixL = box[1];
    p.iyF = box[2];
    p.iyL = box[3];
    p.izF = p.izL = 1;
    p.SideFlags = side;
    p.IsMapCV = !map.empty();
    p.PatchMapCV = map;
    c.cas.Patches.e.push_back(p);
  }
  Lines listing() {
    acOpenUnitChecked(c, hc::kLuListing, dir.root() + "case.lst");
    hc::stkMinMaxTSReport(c);
    hc::acCloseAllUnits(c.units);
    return hctest::readlines(dir.root() + "case.lst");
  }
};

// The patch over the whole block sees the solid CVs only (TS 42 .. 54); the mapped patch skips
// the CVs whose word is 0 (it keeps 43 and 53), its Cyrillic name filling 16 characters; a
// patch of fluid CVs, a patch without a set side word and a boundary patch are not listed.
TEST(StkMinMaxTSReport, TableOfTheVolumePatches) {
  Slab b;
  b.patch("Whole", 1, {2, 5, 2, 4}, 1);
  b.patch("Fluid", 1, {2, 3, 2, 4}, 1);
  b.patch("NoSide", 1, {4, 5, 2, 4}, 0);
  b.patch("Wall", 4, {4, 5, 2, 4}, 1);
  b.patch("ТвёрдаяЧасть", 1, {4, 5, 2, 4}, 0, {0, 0, 1, 1, 0, 0});
  EXPECT_EQ(b.listing(), (Lines{"", "=========== Min/Max TS in STRUCT patches ====================",
                                " #   NamePath      TS(min)       TS(Max)",
                                " ----------------------------------------------",
                                "   1 Whole               315.15        327.15    ",
                                "   5 ТвёрдаяЧасть        316.15        326.15    "}));
}

// Nothing at all in a time-dependent run or without TS; a patch outside the sub-domain is
// passed over.
TEST(StkMinMaxTSReport, SteadyRunsWithTSOnly) {
  for (const bool steady : {false, true}) {
    Slab b;
    b.c.cas.Main.isSteady = steady;
    if (steady) b.c.cas.PhiIdx.ITS = 0;
    b.patch("Whole", 1, {2, 5, 2, 4}, 1);
    EXPECT_EQ(b.listing(), Lines{}) << steady;
  }
  Slab b;
  b.patch("Away", 1, {2, 5, 2, 4}, 1);
  b.c.cas.Patches.e.back().active = 0;
  EXPECT_EQ(b.listing().size(), 4u);
}

}  // namespace
