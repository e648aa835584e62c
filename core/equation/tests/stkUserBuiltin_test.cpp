// Built-in user variables and porous scalars on a structured block of 4 x 4 calculated CVs of
// width 1 from the origin (centres 0.5 ... 3.5; z 0.5): each name selects its field on a
// Cartesian grid, by hand values; a user variable no name selects, and every variable on a
// cylindrical grid, keeps its values (test catalogue: text N reads "C<N>").
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/case/acCore.h"
#include "core/case/acUserVars.h"
#include "core/equation/acUserCalc.h"
#include "core/minigrid/mgStruct.h"
#include "core/testing/stkcase.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

constexpr float kKept = -9.0f;
constexpr float kPi = 3.14159265f;

struct Block : hctest::StkCase {
  explicit Block(const Lines& names, std::int32_t TypeMesh = 1)
      : StkCase({6, 6, 1}, {1, 1, 1}, {0, 0, 0}, {{"UGX"}, {"UGY"}, {"TG"}, {"TS", 0, true, 5}},
                users(names), TypeMesh) {
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(names.size()); ++i) {
      c.cas.UserInfo(i).IsInternal = true;
      fill(
          i, [](i32, i32, i32) { return kKept; }, true);
    }
  }
  static std::vector<hctest::UserDef> users(const Lines& names) {
    std::vector<hctest::UserDef> u;
    for (const std::string& n : names) u.push_back({n});
    return u;
  }
  float at(std::int32_t i, i32 ix, i32 iy) const { return c.views.F4.column(i)(ix, iy, 1); }
  void all() {
    for (std::int32_t i = 1; i <= c.cas.UserInfo.size(); ++i) CalcUser(c, i);
  }
};

TEST(StkCalcUserBuiltin, CylindricalAndSphericalByHand) {
  Block b({"RCYL", "FiCYL", "RSPHE", "FiSPHE", "TetaSPHE", "rcyl", "RCYLX"});
  // The cylinder's centre is the centre of CV (2, 5), the sphere's below that of CV (3, 3).
  b.special("X0.CYL", 0.5f);
  b.special("Y0.CYL", 3.5f);
  b.special("X0.SPHE", 1.5f);
  b.special("Y0.SPHE", 1.5f);
  b.all();
  struct Hand {
    i32 ix, iy, var;
    float want;
  };
  const Hand hand[] = {
      {2, 2, 1, 3.0f},    {2, 2, 2, 6.28318f - kPi / 2},  // straight below the centre
      {2, 5, 1, 0.0f},    {2, 5, 2, 0.0f},                // at the centre (not NaN)
      {4, 5, 2, 0.0f},    {3, 4, 2, 6.28318f - kPi / 4},
      {3, 5, 2, 0.0f},    {4, 4, 3, 1.5f},
      {4, 4, 4, kPi / 4}, {4, 4, 5, std::acos(0.5f / 1.5f)},
      {3, 3, 3, 0.5f},    {3, 3, 4, 0.0f},
      {3, 3, 5, 0.0f},    {2, 2, 6, 3.0f},
      {2, 2, 7, kKept},
  };
  for (const Hand& h : hand)
    EXPECT_NEAR(b.at(h.var, h.ix, h.iy), h.want, 2e-6f) << h.var << " at " << h.ix << "," << h.iy;
  // Every own CV got a finite value; the boundary CVs kept theirs.
  for (i32 iy = 2; iy <= 5; ++iy)
    for (i32 ix = 2; ix <= 5; ++ix)
      for (std::int32_t i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(b.at(i, ix, iy)));
  EXPECT_EQ(b.at(1, 1, 1), kKept);
}

// Without its centre data "RCYL" is the distance from the z axis; on a cylindrical grid no
// built-in is computed.
TEST(StkCalcUserBuiltin, DefaultCentreAndOtherGridKinds) {
  Block b({"RCYL"});
  b.all();
  EXPECT_NEAR(b.at(1, 3, 4), std::hypot(1.5f, 2.5f), 1e-6f);
  Block cyl({"RCYL"}, 2);
  cyl.all();
  EXPECT_EQ(cyl.at(1, 3, 4), kKept);
}

// The radial and tangential velocity of (UGX, UGY) = (1, 0) about PolarCenter; without the
// centre the error of the Part's three texts.
TEST(StkCalcUserBuiltin, VelocityAboutThePolarCentre) {
  Block b({"UGR", "UGTETA"});
  b.fill(1, [](i32, i32, i32) { return 1.0; });
  const hctest::Ended e = hctest::run([&] { CalcUser(b.c, 1); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console,
            (Lines{"C1", "User Variable UGR/UGTETA:", "C24", "operator V(\"PolarCenter\")"}));
  b.c.cas.SpeDat.v.names = {"PolarCenter"};
  b.c.cas.SpeDat.v.values = {cf::SpeVec{1.5f, 1.5f, 0.0f}};
  b.all();
  EXPECT_NEAR(b.at(1, 4, 4), std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(b.at(2, 4, 4), -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(b.at(1, 3, 5), 0.0f, 1e-4f);
  EXPECT_NEAR(b.at(2, 3, 5), -1.0f, 1e-4f);
}

// A stub porous model in CV (3, 3): 11 the heat-transfer coefficient, 7 the permeabilities, 8
// the area and 12 the volumetric coefficient.
void stubModel(HcContext& c, std::int32_t) {
  const int s = c.fscall.Stage;
  c.fscall.Value = 0;
  c.fscall.Vec = s == 11   ? std::array<float, 3>{7.0f, 0, 0}
                 : s == 7  ? std::array<float, 3>{1e-8f, 2e-8f, 3e-8f}
                 : s == 8  ? std::array<float, 3>{2.0f, 0, 0}
                 : s == 12 ? std::array<float, 3>{0.5f, 0, 0}
                           : std::array<float, 3>{};
}

TEST(StkCalcUserBuiltin, PorousOutputsAndScalars) {
  Block b({"_AlfaGS", "_KY"});
  HcContext& c = b.c;
  c.cas.Main.NoFSModel = 1;
  hctest::userKindModels(c, 1);
  acSetFSModelProc(c, 1, stubModel);
  c.stk.g.ModelFS = mgHeldArray<std::int8_t>(c.stk, 0);
  c.stk.g.ModelFS(3, 3, 1) = 1;
  c.cas.PhiIdx.ITG = 3;
  c.cas.PhiIdx.ITS = 4;
  b.fill(3, [](i32, i32, i32) { return 4.0; });
  b.fill(4, [](i32, i32, i32) { return 10.0; });
  b.all();
  EXPECT_EQ(b.at(1, 3, 3), 7.0f);
  EXPECT_EQ(b.at(2, 3, 3), 2e-8f);
  EXPECT_EQ(b.at(1, 4, 3), kKept);
  // The scalars: the area 2·V and the heat 0.5·V·(TS − TG); other names keep their value.
  const Lines names = {"_APorous.1", "_QPorous.1", "_QPorous.0",
                       "_QPorous.x", "_QPorous.2", "_qporous.+1"};
  const std::vector<float> want = {2.0f, 3.0f, kKept, kKept, kKept, 3.0f};
  c.cas.UserScalar.e.assign(names.size(), TUserScalar{});
  c.cas.UserScalar.allocated = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    TUserScalar& u = c.cas.UserScalar(static_cast<std::int32_t>(i + 1));
    u.Name = names[i];
    u.Value = kKept;
    u.EntryCalc = 1 << kEvSave;
  }
  acCalcUserScalars(c, kEvSave);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(c.cas.UserScalar(static_cast<std::int32_t>(i + 1)).Value, want[i]) << names[i];
}

}  // namespace
