// The LES family end to end: a Couette box on the octree grid (X and Z periodic, walls at y = 0
// and y = H, the top one moving at U; 8 x 16 x 8 cells), compiled by casebuild and run in this
// process with the turbulence folder registered as the program registers it. The initial UGX
// = U·y/H comes from a table of Y: the first sweep's Smagorinsky viscosity of every cell away
// from the walls is (C·V^0.3333)²·U/H, WALE's and CSM's are 0; five time steps of every sub-grid
// model and of KDES keep NuTur finite and not negative.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/case/acModels.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/testing/hctest.h"
#include "core/testing/uskgrids.h"
#include "turbulence/acTurbModels.h"
#include "turbulence/tests/lesCouette.h"
#include "turbulence/tests/runcase.h"

namespace {

using hc::i32;

using lestest::couetteK;
using lestest::kH;
using lestest::kU;

// What the run showed: NuTur of the flow cells at the first sweep (with the cells' volume and
// height), and over every sweep the smallest NuTur and whether all were finite.
struct Seen {
  std::vector<float> first, volume, y;
  float least = 1e30f;
  bool finite = true;
  int sweeps = 0;
};
Seen gSeen;

// Reads NuTur after the turbulence framework's sweep start (registered after it).
class NuTurSpy final : public hc::AcNamedModel, public hc::AcRunEvents {
 public:
  NuTurSpy() : hc::AcNamedModel("nutur spy") {}
  void beforeSweep(hc::HcContext& c) override {
    const hc::UskListView cells = hc::uskCellList(c.ugrid, hc::kUskPhaseFlow);
    const bool first = gSeen.sweeps++ == 0;
    for (i32 i = 1; i <= cells.own(); ++i) {
      const i32 cell = cells.at(i);
      const float v = c.marr.u.NuTur(cell, 1);
      gSeen.finite = gSeen.finite && std::isfinite(v);
      gSeen.least = std::min(gSeen.least, v);
      if (!first) continue;
      gSeen.first.push_back(v);
      gSeen.volume.push_back(c.ugrid.grid.cells(cell).Volume);
      gSeen.y.push_back(c.ugrid.grid.cells(cell).Centre[1]);
    }
  }
};

void registerFolders(hc::AcModelRegistry& r, const hc::AcCase& cas) {
  hc::registerTurbulenceModels(r, cas);
  hc::acRegisterModel(r, std::make_shared<NuTurSpy>());
}

// The case compiled and run to its end in this process; what the spy saw.
Seen runCouette(const std::string& folder, const std::string& k) {
  gSeen = Seen{};
  const hctest::Ended e = turbtest::runCompiled(folder, "couette", k, registerFolders);
  EXPECT_EQ(e.code, INT_MIN) << ::testing::PrintToString(e.console);
  return gSeen;
}

// The first sweep's viscosity of the linear profile, by model: Smagorinsky (C 0.1, the volume
// width) (C·V^0.3333)²·U/H in every cell off the walls, WALE and CSM 0 (pure shear).
TEST(AcTurLESCouette, FirstSweepViscosityOfTheLinearProfile) {
  const double cell = kH / 16;
  for (const int model : {1, 2, 3}) {
    SCOPED_TRACE(model);
    const Seen s =
        runCouette("les_couette_" + std::to_string(model), couetteK(lestest::les(model)));
    ASSERT_FALSE(s.first.empty());
    int inside = 0;
    for (std::size_t i = 0; i < s.first.size(); ++i) {
      if (s.y[i] < cell || s.y[i] > kH - cell) continue;
      ++inside;
      const double l = 0.1 * std::pow(static_cast<double>(s.volume[i]), 0.3333);
      const double want = model == 1 ? l * l * kU / kH : 0.0;
      EXPECT_NEAR(s.first[i], want, 1e-5 * l * l * kU / kH) << "y " << s.y[i];
    }
    EXPECT_EQ(inside, 8 * 14 * 8);
    EXPECT_TRUE(s.finite);
    EXPECT_GE(s.least, 0.0f);
    EXPECT_EQ(s.sweeps, 10);
  }
}

// Five time steps of pseudo-DNS and of KDES keep NuTur finite and not negative.
TEST(AcTurLESCouette, FiveStepsKeepTheViscosityNonNegative) {
  const struct {
    const char* name;
    std::string k;
  } cases[] = {
      {"pdns", couetteK(lestest::les(4))},
      {"kdes", couetteK("int(TurbModel)\nTurbModel = 11\n", "PF, UGX, UGY, UGZ, KSGS",
                        "PROP(\"Water.DDif.KSGS\") = 1.0E-6\n")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Seen s = runCouette(std::string("les_couette_") + k.name, k.k);
    EXPECT_EQ(s.sweeps, 10);
    EXPECT_TRUE(s.finite);
    EXPECT_GE(s.least, 0.0f);
  }
}

}  // namespace
