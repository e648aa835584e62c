// The register function of tbsm/: a case asks for none of its models yet.
#include "tbsm/tbModels.h"

#include <gtest/gtest.h>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"

namespace {

TEST(TubeBundleModels, RegisterNothingForACaseYet) {
  hc::AcModelRegistry r;
  hc::registerTubeBundleModels(r, hc::AcCase{});
  EXPECT_TRUE(r.models.empty());
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
