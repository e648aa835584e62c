// The register function of tbsm/: the hydrogen property functions, which join no run event.
#include "tbsm/tbModels.h"

#include <gtest/gtest.h>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"

namespace {

TEST(TubeBundleModels, RegisterTheHydrogenPropertiesAlone) {
  hc::AcModelRegistry r;
  hc::registerTubeBundleModels(r, hc::AcCase{});
  ASSERT_EQ(r.models.size(), 1u);
  EXPECT_EQ(r.models[0]->name(), "prpBindH2");
  EXPECT_EQ(r.routines.size(), 1u);
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
