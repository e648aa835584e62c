// The register function of usersub/: a case asks for none of its models yet.
#include "usersub/acUserModels.h"

#include <gtest/gtest.h>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"

namespace {

TEST(UserModels, RegisterNothingForACaseYet) {
  hc::AcModelRegistry r;
  hc::registerUserModels(r, hc::AcCase{});
  EXPECT_TRUE(r.models.empty());
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
