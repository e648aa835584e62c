// The totals of a fluid-structure interface after a run: the composite wall of the conjugate
// tests (gas and a solid slab between a hot and a cold end) compiled by casebuild and run to
// convergence in this process. The flux through the interface patch is the one heat flux of
// the two resistances in series, into the flow for TG and out of the structure for TS; the
// interface temperature is where the two linear profiles meet; the flux through the hot end
// and through the cold end balance it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "core/runtests/wallcase.h"
#include "usersub/acTotals.h"

namespace {

using namespace runtest;

struct NoSaves final : hc::AcLoopSteps {
  void acSaveResults(hc::HcContext&) override {}
  void acWriteKCP(hc::HcContext&) override {}
};

struct WallRun {
  Sandbox box;
  hc::HcContext c;
  NoSaves steps;
  explicit WallRun(const Wall& w) : box("totals_wall") {
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
    box.file("wall.k", wallCase(w));
    EXPECT_EQ(box.run(kCasebuild, {"wall.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(box.work());
    c.args = {"wall.kid"};
    hc::acSolverInit(c);
    hc::acRunTakeSettings(c);
    c.loop.steps = &steps;
    hc::acRunCase(c);
  }
  // The name of the first patch of the kind.
  std::string patchOf(hc::i32 kind) const {
    for (const hc::TPatch& p : c.cas.Patches.e)
      if (p.Type == kind) return p.Name;
    return "";
  }
};

TEST(TotalsRun, InterfaceFluxAndTemperatureOfTheCompositeWall) {
  for (const bool gasLeft : {true, false}) {
    const Wall w{gasLeft ? 0.7 : 0.3, gasLeft, false};
    SCOPED_TRACE(w.name());
    WallRun r(w);
    ASSERT_FALSE(r.c.err.ErrorFlag);
    const std::string fs = r.patchOf(cf::kObjFSFace);
    ASSERT_FALSE(fs.empty());
    // Heat flows from the hot end to the cold one: into the gas through the interface when the
    // solid is on the hot side.
    const double A = 0.1 * 0.1, q = wallFlux(w) * A * (gasLeft ? -1 : 1);
    const float tg = hc::acTotFluxPHI(r.c, "TG", fs), ts = hc::acTotFluxPHI(r.c, "TS", fs);
    EXPECT_NEAR(tg, q, 1e-5 * std::abs(q));
    EXPECT_NEAR(ts, -q, 1e-5 * std::abs(q));
    EXPECT_EQ(hc::acTotFluxPHI(r.c, "TG", fs), tg);  // a second call: the same
    // The flow coefficients as the assembly of another variable may leave them: the walker
    // forms TG's again.
    std::ranges::fill(r.c.stkWork.GamG.span(), 0.0f);
    float mean = 0, min = 0, max = 0;
    hc::acAverageMinMaxPHI(r.c, "TG", fs, mean, min, max);
    const double ti = wallExact(w, w.interface);
    EXPECT_NEAR(mean, ti, 1e-5 * ti);
    EXPECT_NEAR(min, ti, 1e-5 * ti);
    EXPECT_NEAR(max, ti, 1e-5 * ti);
  }
}

}  // namespace
