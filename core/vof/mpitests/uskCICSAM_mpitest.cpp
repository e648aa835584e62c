// The CICSAM step on the minigrid box cut over the ranks: a disc carried across the refined
// corner gives the serial fields, Courant numbers and counters in both variants.
#include <gtest/gtest.h>

#include <cmath>

#include "core/testing/uskvofbox.h"
#include "core/vof/uskVOF.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskvof::VofBox;

TEST(UskCICSAMMpi, DiscOnTheRanksGivesTheSerialFields) {
  hc::MgUnstructSpec sp;
  sp.coarse = {16, 16, 1};
  sp.extent = {1.0f, 1.0f, 1.0f / 16};
  sp.flat = true;
  // Courant 0.5 on the finest cells (1/32) at the velocity (1, 0.5).
  const double dt = 0.5 / (1.5 * 32);
  for (const bool ubbink : {false, true}) {
    VofBox one(sp, nullptr, dt);
    VofBox part(sp, &mpitest::run(), dt);
    for (VofBox* t : {&one, &part}) {
      uskvof::cicsam(*t, ubbink);
      t->fill([](const hc::UskVec3& x) {
        const double dx = x[0] - 0.35, dy = x[1] - 0.35;
        return dx * dx + dy * dy < 0.15 * 0.15 ? 1.0 : 0.0;
      });
      t->velocity({1.0f, 0.5f, 0});
    }
    const double total = part.liquid();
    EXPECT_NEAR(total, one.liquid(), 1e-12 * total);
    for (int s = 1; s <= 12; ++s) {
      one.step();
      part.step();
      ASSERT_EQ(part.c.loop.set.CicsamIter, one.c.loop.set.CicsamIter) << "step " << s;
      ASSERT_EQ(part.c.loop.set.VofCorrStep, one.c.loop.set.VofCorrStep) << "step " << s;
      EXPECT_NEAR(part.c.solver.VofCourantAll, one.c.solver.VofCourantAll, 1e-6);
      EXPECT_NEAR(part.c.solver.VofCourantFS, one.c.solver.VofCourantFS, 1e-6);
    }
    EXPECT_NEAR(part.liquid(), one.liquid(), 1e-6 * total) << ubbink;
    uskvof::expectSerialFields(part, one, 1e-6, 1e-5f);
  }
}

}  // namespace
