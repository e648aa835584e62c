// The correction passes on the minigrid box cut over the ranks: each transfer is made once, by
// the owner of its donor, and the corrections of halo cells reach their owners face by face,
// so a pass and a whole advection give the serial fields.
#include <gtest/gtest.h>

#include <cmath>

#include "core/grid/uskIter.h"
#include "core/testing/uskvofbox.h"
#include "core/vof/uskVOFTsui.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using hc::i32;
using uskvof::VofBox;

// The correction loop in the step, the smoothing and curvature replaced.
struct WithCorrection : uskvof::NoLaterParts {
  void uskCalcVOFFlux(hc::HcContext& c, hc::UskVOFState& v) override {
    UskVOFSteps::uskCalcVOFFlux(c, v);
  }
};

// Whether an own coarse cell has two or more halo faces of one axis to finer halo cells (the
// faces whose corrections a buffer of one value per cell and axis would mix up), on any rank.
bool coarseBesideFinerHalo(const hc::UskGrid& g) {
  i32 found = 0;
  for (i32 a = g.IFXYZ_L + 1; a <= g.IFXYZ_P && found == 0; ++a)
    for (i32 b = a + 1; b <= g.IFXYZ_P; ++b) {
      const hc::UskFaceXYZ &ra = g.facexyz(a), &rb = g.facexyz(b);
      const i32 own = ra.POS > 0 ? ra.POS : ra.NEG, ownB = rb.POS > 0 ? rb.POS : rb.NEG;
      const i32 halo = -(ra.POS > 0 ? ra.NEG : ra.POS);
      if (own == ownB && hc::uskFaceAxis(ra.flags) == hc::uskFaceAxis(rb.flags) &&
          g.cells(halo).level > g.cells(own).level) {
        found = 1;
        break;
      }
    }
  hc::mpMAX_I(found);
  return found != 0;
}

// Over-filled coarse cells among finer ones, carried by the vortex: one pass of NoOvFI.
TEST(UskVOFTsuiMpi, OverfilledCoarseCellsBesideFinerHaloCellsGiveTheSerialPass) {
  VofBox one(uskvof::frontBox(), nullptr, uskvof::kFrontDt);
  VofBox part(uskvof::frontBox(), &mpitest::run(), uskvof::kFrontDt);
  for (VofBox* t : {&one, &part}) {
    t->fill([](const hc::UskVec3& x) { return x[0] < 0.75f ? 0.3 : 0.0; });
    const hc::UskGrid& g = t->grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
      if (g.cells(k).level == 0 && g.cells(k).Centre[0] < 0.75f) t->vof(k) = 1.3;
    uskvof::vortex(*t, uskvof::kVortexA);
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) t->c.marr.u.fcFracVOF(f, 1) = 0.5f;
    // Every downstream neighbour takes its share (over-filled ones too): no excess is lost.
    t->c.model.IsCorrOutFlux = false;
    t->b.make(1);
  }
  const hc::UskGrid& g = part.grid();
  if (part.c.run.NoProc == 2) {
    ASSERT_TRUE(coarseBesideFinerHalo(g));
  }
  const double total = part.liquid();
  ASSERT_NEAR(one.liquid(), total, 1e-12);
  std::int32_t n1 = 0, np = 0;
  hc::uskCorrVOF_TSUI(hc::uskTsuiKit(one.c, one.v), hc::kTsuiNoOvFI, n1, 1);
  hc::uskCorrVOF_TSUI(hc::uskTsuiKit(part.c, part.v), hc::kTsuiNoOvFI, np, 1);
  ASSERT_GT(n1, 0);
  EXPECT_EQ(np, n1);
  // The liquid of the over-filled cells went to their finer neighbours: none lost, none doubled.
  EXPECT_NEAR(part.liquid(), one.liquid(), 1e-12 * total);
  EXPECT_NEAR(one.liquid(), total, 1e-7 * total);
  uskvof::expectSerialFields(part, one, 1e-12, 1e-12f);
}

TEST(UskVOFTsuiMpi, AdvectionWithTheLoopGivesTheSerialFields) {
  VofBox one(uskvof::frontBox(), nullptr, uskvof::kFrontDt);
  VofBox part(uskvof::frontBox(), &mpitest::run(), uskvof::kFrontDt);
  WithCorrection steps1, stepsP;
  one.v.steps = &steps1;
  part.v.steps = &stepsP;
  for (VofBox* t : {&one, &part}) {
    uskvof::front(*t);
    uskvof::vortex(*t, uskvof::kVortexA);
  }
  for (int s = 1; s <= 50; ++s) {
    one.step();
    part.step();
    ASSERT_EQ(part.c.loop.set.VofCorIter, one.c.loop.set.VofCorIter) << "step " << s;
  }
  // The face fractions come from node values summed over the ranks in another order: their
  // single-precision areas agree less closely after 50 steps.
  uskvof::expectSerialFields(part, one, 1e-6, 1e-5f);
}

}  // namespace
