// The register function of usersub/: every run has the user-formula model, which joins the run
// events.
#include "usersub/acUserModels.h"

#include <gtest/gtest.h>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"

namespace {

TEST(UserModels, RegisterTheFormulaModel) {
  hc::AcModelRegistry r;
  hc::registerUserModels(r, hc::AcCase{});
  EXPECT_TRUE(hc::acHasModel(r, hc::kMyFormModel));
  EXPECT_EQ(r.models.size(), 1u);
  EXPECT_EQ(r.events.size(), 1u);
}

}  // namespace
