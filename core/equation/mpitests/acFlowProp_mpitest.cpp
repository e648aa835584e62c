// The flow-property update on the test grids of both kinds split over 1, 2 and 4 ranks: every
// cell a process visits (own and halo cells of the unstructured grid, the property CVs of the
// structured sub-domain) gets the properties of its material and of its own variables, and the
// collective species check of each material passes on every process together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/equation/acFlowProp.h"
#include "core/testing/flowprop.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using namespace flowprop;

TEST(FlowPropParallel, ConstantsAndWilkeMixture) {
  // The structured test block splits over 1, 2 and 4 ranks only.
  if (mpitest::run().NoProc == 3) GTEST_SKIP() << "no split of the block on 3 ranks";
  for (const bool usk : {false, true}) {
    {
      Case t(usk, {"PF", "TG"}, mpitest::run());
      std::vector<Prop> p = Case::both("Dens", 1.2f, 0.9f);
      for (const auto& more :
           {Case::both("Visc", 2, 3), Case::both("CP", 5, 7), Case::both("Pran", 0.5f, 0.25f)})
        p.insert(p.end(), more.begin(), more.end());
      t.props(p);
      acCalcFlowProp(t.c);
      for (const At& a : t.flow) {
        const bool m1 = t.material(a) == 1;
        const float rho = m1 ? 1.2f : 0.9f, nu = m1 ? 2.0f : 3.0f, cp = m1 ? 5.0f : 7.0f;
        ASSERT_EQ(t.at(kRhoG, a), rho) << usk;
        ASSERT_EQ(t.at(kLamdaG, a), rho * cp * nu / (m1 ? 0.5f : 0.25f)) << usk;
      }
      for (const At& a : t.solid) ASSERT_EQ(t.at(kRhoG, a), kUntouched) << usk;
    }
    Case t(usk, {"PF", "TG", "C1", "C2"}, mpitest::run());
    std::vector<Prop> p = Case::both("MolW.C1", 2, 2);
    for (const auto& more :
         {Case::both("MolW.C2", 32, 32), Case::both("DinVisc.C1", 1e-5f, 1e-5f),
          Case::both("DinVisc.C2", 2e-5f, 2e-5f), Case::both("Cond.C1", 0.1f, 0.1f),
          Case::both("Cond.C2", 0.2f, 0.2f), Case::both("CP.C1", 1, 1), Case::both("CP.C2", 1, 1)})
      p.insert(p.end(), more.begin(), more.end());
    t.props(p);
    t.c.model.ConcModel = 2;
    t.c.cas.T0 = 300;
    t.c.cas.P0 = 1e5f;
    t.c.cas.PhiINFO(2).TypeDiff = 3;
    for (const At& a : t.flow) {
      t.phi(a, 2) = 10 * t.material(a);  // TG
      t.phi(a, 3) = 0.5;
      t.phi(a, 4) = 0.5;
    }
    acCalcFlowProp(t.c);
    const float Mmix = 1.0f / (0.5f / 2 + 0.5f / 32);
    for (const At& a : t.flow) {
      const float rho =
          static_cast<float>(double{1e5f} / 8314.0f / (300.0 + 10 * t.material(a)) * Mmix);
      ASSERT_EQ(t.at(kRhoG, a), rho) << usk;
      ASSERT_GT(t.at(kLamdaG, a), 0.1f) << usk;
      ASSERT_LT(t.at(kLamdaG, a), 0.2f) << usk;
    }
  }
}

}  // namespace
