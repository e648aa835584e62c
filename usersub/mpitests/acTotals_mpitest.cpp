// The totals on a line of CVs split over the ranks give the serial values: the interface
// temperature and heat flux of a fluid-structure patch whose faces lie on the seam of two
// processes (each face counted once), the volume mean and slab mean, the domain volume on every
// process; a failure writes its line on process 0 alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acIO.h"
#include "core/testing/stkbcbox.h"
#include "fmpich/testing/mpitest.h"
#include "usersub/acTotals.h"

namespace {

using namespace hc;
using bctest::PatchSpec;

// Calculated CVs 2..9 along X, the last four structure: the interface between CVs 5 and 6 lies
// on the seam of a run on 2 processes. TG and TS vary along X.
struct Line {
  bctest::BCBox b;
  cf::Array3<float> gam, gamS;
  explicit Line(const NtRun* run)
      : b(spec(run), {"TG", "TS"},
          {PatchSpec{"FS", cf::kObjFSFace, {5, 5, 1, 1, 1, 1}, 2, {}, false},
           PatchSpec{"VOL", cf::kObjVolume, {2, 9, 1, 1, 1, 1}, 128, {}, false}},
          run) {
    b.c.cas.PhiIdx.ITS = 2;
    const StkGridState& s = b.c.stk;
    for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) {
      b.phi(1, ix, 1, 1) = 300.0 + ix;
      b.phi(2, ix, 1, 1) = 400.0 + 2.0 * ix;
    }
    gam = mgHeldArray(s, 1.0f);
    gamS = mgHeldArray(s, 3.0f);
  }
  static MgStructSpec spec(const NtRun* run) {
    MgStructSpec sp;
    sp.calc = {8, 1, 1};
    sp.solid.lo = {6, 1, 1};
    sp.solid.hi = {10, 1, 1};
    if (run != nullptr) sp.NoSD = {run->NoProc, 1, 1};
    return sp;
  }
  StkFSKit kit() {
    StkFSKit k = stkFSKit(b.c);
    k.gam = gam.span().data();
    for (auto& g : k.GamS) g = gamS.span().data();
    return k;
  }
};

TEST(AcTotalsMpi, SplitLineGivesTheSerialTotals) {
  Line one(nullptr), par(&mpitest::run());
  const TPatch& p1 = one.b.c.cas.Patches(1);
  const TPatch& pp = par.b.c.cas.Patches(1);
  const double q1 = stkHeatFluxFS(one.kit(), p1, 1), qp = stkHeatFluxFS(par.kit(), pp, 1);
  EXPECT_GT(q1, 0.0);
  EXPECT_NEAR(qp, q1, 1e-12 * q1);
  const StkPatchStats a1 = stkAverageOnFS(one.kit(), p1), ap = stkAverageOnFS(par.kit(), pp);
  EXPECT_FLOAT_EQ(ap.weight, a1.weight);
  EXPECT_FLOAT_EQ(ap.mean, a1.mean);
  EXPECT_EQ(ap.min, a1.min);
  EXPECT_EQ(ap.max, a1.max);
  float m1 = 0, n1 = 0, x1 = 0, mp = 0, np = 0, xp = 0;
  acAverageMinMaxPHI(one.b.c, "TG", "VOL", m1, n1, x1);
  acAverageMinMaxPHI(par.b.c, "TG", "VOL", mp, np, xp);
  EXPECT_FLOAT_EQ(mp, m1);
  EXPECT_EQ(np, n1);
  EXPECT_EQ(xp, x1);
  EXPECT_FLOAT_EQ(acAverageSect(par.b.c, "TG", 1, 0.0f, 3.0f),
                  acAverageSect(one.b.c, "TG", 1, 0.0f, 3.0f));
  EXPECT_EQ(acVolPatch(par.b.c, "#"), 8.0f);
  EXPECT_EQ(acVolPatch(one.b.c, "#"), 8.0f);
}

TEST(AcTotalsMpi, FailureLineOnProcessZeroOnly) {
  Line par(&mpitest::run());
  HcContext& c = par.b.c;
  kvtest::TempDir dir;
  const std::string file = dir.root() + "case.lst";
  acOpenUnitChecked(c, kLuListing, file);
  EXPECT_EQ(acTotFluxPHI(c, "TG", "NOPE"), 0.0f);
  acCloseAllUnits(c.units);
  const std::vector<std::string> lines = hctest::readlines(file);
  if (mpitest::run().MyID == 0) {
    EXPECT_EQ(lines, std::vector<std::string>{":-( acTotFluxPHI: C49\"NOPE\""});
  } else {
    EXPECT_TRUE(lines.empty());
  }
}

}  // namespace
