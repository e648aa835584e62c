// The register function of omodels/: a case asks for none of its models yet.
#include "omodels/omModels.h"

#include <gtest/gtest.h>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"

namespace {

TEST(OtherModels, RegisterNothingForACaseYet) {
  hc::AcModelRegistry r;
  hc::registerOtherModels(r, hc::AcCase{});
  EXPECT_TRUE(r.models.empty());
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
