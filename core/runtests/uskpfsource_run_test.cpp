// A source of a convected variable paired with a mass source of PF in the same zone, on the
// octree grid beside its structured twin (compiled by casebuild, run by hydrocore).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

// A slab 1 m long and 0.5 m high on 10 x 5 cells, closed but for its outlet at x = 1 (outlet
// pressure 0): water enters through a mass source of 1 kg/(m³ s) in the zone x < 0.2 carrying TG 50
// (the TG source of the zone takes the mass rate, SR_MASSONLY), into water of TG 20; steady.
std::string slab(int TypeMesh) {
  return std::string(
             "[Description]\nA slab fed by a mass source\n[Macro Variables]\n[Main]\n"
             "PrefixResFiles = slab\nWayOfSolve = 2\nTypeMesh = ") +
         std::to_string(TypeMesh) +
         "\nIsSteady = T\n[Special Data]\n[PHI Variables]\nUsed(PF, UGX, UGY, TG)\n"
         "Relax(\"PF\") = 0.3\nRelax(\"UGX\") = 0.7\nRelax(\"UGY\") = 0.7\nInit(\"UGX\") = 0\n"
         "Init(\"UGY\") = 0\nInit(\"TG\") = 20\nMaxIter(\"PF\") = 50\nTypeDiff(\"TG\") = 3\n"
         "NamDiff(\"TG\") = \"Cond\"\n[Solver]\nMaxSweep = 2000\nFVESheme = 1\nEps = 1.0E-7\n"
         "XpfZERO = 0.95\nYpfZERO = 0.25\n[XR Grid]\nZone(1) = 1, 10, 1, 1\n[YFI Grid]\n"
         "Zone(1) = 0.5, 5, 1, 1\n[ZZ Grid]\nZone(1) = 0.1, 1, 1, 1\n" +
         (TypeMesh == 3 ? "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" : "") +
         "[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\nPROP(\"Water.Visc\") = 1.0E-3\n"
         "PROP(\"Water.Cp\") = 4\nPROP(\"Water.Cond\") = 0.5\n[Patches]\n"
         "Box = Domain(10, Water)\nFeed = PATCH(Feed, 5, 0, 0, 0, 0.2, 0.5, 0.1)\n"
         "Outlet = PATCH(Outlet, 4, 1, 0, 0, 0, 0.5, 0.1)\n[Boundary Conditions]\n"
         "COEF(\"Outlet.PF\") = BC_OUTPRESS\nVAL(\"Outlet.PF\") = 0\n[Sources]\n"
         "COEF(\"Feed.PF\") = SR_FIXMASS\nVAL(\"Feed.PF\") = 1\n"
         "COEF(\"Feed.TG\") = SR_MASSONLY\nVAL(\"Feed.TG\") = 50\n[Parall]\n[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

}  // namespace

// The TG source of the zone is carried by the mass rate of the zone's PF source (its rate per
// unit volume in clAUX column 1): the octree run, which stopped with 420 "uskPFMassRate",
// gives its structured twin's temperatures to 1e-5 (the same values, in another cell order).
TEST(UskPFSourceRun, PairedSourceMatchesTheStructuredTwin) {
  std::vector<float> tg[2];
  for (int k = 0; k < 2; ++k) {
    Sandbox s(k == 0 ? "slab_stk" : "slab_usk");
    s.file("slab.k", slab(k == 0 ? 1 : 3));
    ASSERT_EQ(s.run(kCasebuild, {"slab.k", "-nologo", "-nogenf90"}).status, 2);
    const Ran r = s.run(kHydrocore, {"slab.kid"});
    ASSERT_EQ(r.status, 0) << joined(r.out);
    const Krs c = readKrs(s.work() / "slab.kcp");
    ASSERT_EQ(c.vars.size(), 4u);
    if (k == 0) {
      // the structured field holds a frame of boundary values around the 10 x 5 CVs
      ASSERT_EQ(c.vars[3].size(), 12u * 7u);
      for (std::size_t j = 1; j <= 5; ++j)
        for (std::size_t i = 1; i <= 10; ++i) tg[k].push_back(c.vars[3][j * 12 + i]);
    } else {
      tg[k] = c.vars[3];
    }
    std::sort(tg[k].begin(), tg[k].end());
  }
  ASSERT_EQ(tg[0].size(), tg[1].size());
  EXPECT_GT(tg[0].back(), 25.0f);  // the fed water is warmer
  for (std::size_t i = 0; i < tg[0].size(); ++i)
    EXPECT_NEAR(tg[1][i], tg[0][i], 1e-5 * std::abs(tg[0][i])) << i;
}
