// The register function of usersub/: every run has the user-formula model and the user-code
// model, which join the run events in that order (the names are bound before the user code's
// first event); the user-code model is the user linear solver.
#include "usersub/acUserModels.h"

#include <gtest/gtest.h>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "usersub/acUserCode.h"

namespace {

TEST(UserModels, RegisterTheFormulaAndUserCodeModels) {
  hc::AcModelRegistry r;
  hc::registerUserModels(r, hc::AcCase{});
  ASSERT_EQ(r.models.size(), 2u);
  EXPECT_EQ(r.models[0]->name(), hc::kMyFormModel);
  EXPECT_EQ(r.models[1]->name(), hc::kUserCodeModel);
  EXPECT_EQ(r.events.size(), 2u);
  EXPECT_NE(dynamic_cast<hc::AcLinearSolver*>(r.models[1].get()), nullptr);
}

}  // namespace
