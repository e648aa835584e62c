// Water at rest under gravity on the octree grid, a conduction case of the temperature alone and
// the heated cavity on the octree beside its structured twin, compiled by casebuild and run by
// hydrocore serially and on 2 processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/heatcav.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

// How the weight of the water enters the momentum equations: by the density difference of
// ArxForce 3 against DensArx 0, or as the source -9810 N/m³ of UGY in the whole domain; the face
// mass fluxes by the plain interpolation or by the body-force model ("BodyForce.*").
struct Weight {
  const char* name;
  bool buoyancy, bodyforce;
};
constexpr Weight kWeights[] = {{"ArxForce 3", true, false},
                               {"ArxForce 3, body-force model", true, true},
                               {"domain source", false, false},
                               {"domain source, body-force model", false, true}};

// A closed column of water, 0.1 m wide and 0.2 m high on 8 x 16 base cells (refined once along
// its walls at MaxLevel 1, which gives hanging faces), at rest under gravity -9.81 m/s² along Y
// for 200 steps of 1 ms.
std::string column(int MaxLevel, const Weight& w) {
  return std::string(
             "[Description]\nWater at rest in a closed column\n[Macro Variables]\n"
             "[Main]\nPrefixResFiles = col\nWayOfSolve = 2\nTypeMesh = 3\n"
             "IsSteady = F\n[Special Data]\n") +
         (w.bodyforce ? "L(\"BodyForce.*\") = T\n" : "") +
         "[PHI Variables]\nUsed(PF, UGX, UGY)\nRelax(\"PF\") = 0.3\nRelax(\"UGX\") = 0.7\n"
         "Relax(\"UGY\") = 0.7\nInit(\"UGX\") = 0\nInit(\"UGY\") = 0\nInit(\"PF\") = 0\n"
         "MaxIter(\"PF\") = 50\n[Solver]\nMaxSweep = 20\nFVESheme = 3\nEps = 1.0E-6\n"
         "XpfZERO = 0.05\nYpfZERO = 0.1\n[Time Grid]\nTZone(0, 0.2, 0.001, 1, 0)\n"
         "[XR Grid]\nZone(1) = 0.1, 8, 1, 1\n[YFI Grid]\nZone(1) = 0.2, 16, 1, 1\n"
         "[ZZ Grid]\nZone(1) = 0.01, 1, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = " +
         std::to_string(MaxLevel) +
         "\nNoLayers = 2\n[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n[Patches]\nBox = Domain(10, Water)\n"
         "Top = PATCH(Top, 3, 0, 0.2, 0, 0.1, 0, 0.01)\n"
         "Bottom = PATCH(Bottom, 3, 0, 0, 0, 0.1, 0, 0.01)\n"
         "West = PATCH(West, 3, 0, 0, 0, 0, 0.2, 0.01)\n"
         "East = PATCH(East, 3, 0.1, 0, 0, 0, 0.2, 0.01)\n[Boundary Conditions]\n[Sources]\n" +
         (w.buoyancy ? "" : "COEF(\"UGY\") = SR_FIXSOURCE\nVAL(\"UGY\") = -9810\n") +
         "[Parall]\n[User Data]\n[Internal Sources]\ninteger(ArxForce)\nreal(AGravY, DensArx)\n"
         "ArxForce = " +
         (w.buoyancy ? "3" : "1") + "\nAGravY = -9.81\nDensArx = 0\n" + kEmptyModelSections;
}

// The largest velocity of the restart file of the run (its variables PF, UGX, UGY).
double largestVelocity(const Sandbox& s, const std::string& kcp) {
  const Krs k = readKrs(s.work() / kcp);
  double u = 0;
  for (std::size_t v = 1; v < k.vars.size(); ++v)
    for (const float x : k.vars[v]) u = std::max(u, std::abs(double{x}));
  return k.vars.size() == 3 ? u : 1e30;
}

}  // namespace

// Water at rest stays at rest on the octree grid, uniform and refined (hanging faces), serially
// and on 2 processes, whichever way its weight enters: the pressure of a wall cell is carried to
// the wall by the cell's body force, so that its gradient balances the weight, and the
// body-force model shares a face force by the normal parts only. Before, the velocities reached
// 9 mm/s after the first step and 0.13-0.16 m/s after 200 (the structured twin stays below 3e-9
// m/s).
TEST(UskHydrostaticRun, WaterAtRestStaysAtRest) {
  for (const Weight& w : kWeights)
    for (const int MaxLevel : {0, 1})
      for (const int ranks : {0, 2}) {
        SCOPED_TRACE(std::string(w.name) + ", MaxLevel " + std::to_string(MaxLevel) + ", ranks " +
                     std::to_string(ranks));
        Sandbox s("uskhydrostatic");
        s.file("col.k", column(MaxLevel, w));
        ASSERT_EQ(s.run(kCasebuild, {"col.k", "-nologo", "-nogenf90", "-p:2"}).status, 2);
        const Ran r =
            s.run(kHydrocore, ranks > 0 ? Lines{"col.kid", "-p:"} : Lines{"col.kid"}, ranks);
        ASSERT_EQ(r.status, 0) << joined(r.out);
        EXPECT_LT(largestVelocity(s, "col.kcp"), 1e-6);
      }
}

// A conduction case of the temperature alone (no velocity, so nothing is carried along) runs
// to its end on the octree cavity; it died of a segmentation fault in the face terms, which
// read the mass fluxes of a flow that is not there.
TEST(UskHydrostaticRun, TemperatureAloneRunsToItsEnd) {
  std::string text;
  for (std::string l : readlines(fs::path(KV_TESTDATA) / ".." / "examples/cavityoct/cavityoct.k")) {
    if (l.starts_with("Relax(") || l.starts_with("Init(\"U") || l.starts_with("MaxIter(") ||
        l.starts_with("COEF(") || l.starts_with("VAL("))
      continue;
    if (l == "Used(PF, UGX, UGY)") l = "Used(TG)\nInit(\"TG\") = 300";
    if (l == "MaxSweep = 3000") l = "MaxSweep = 50";
    if (l == "PROP(\"Water.Visc\") = Nu")
      l += "\nPROP(\"Water.Cp\") = 4200\nPROP(\"Water.Cond\") = 0.6";
    if (l == "[Boundary Conditions]") l += "\nCOEF(\"Lid.TG\") = BC_FIXVAL\nVAL(\"Lid.TG\") = 310";
    text += l + "\n";
  }
  for (const std::string way : {"1", "2"}) {
    SCOPED_TRACE("WayOfSolve " + way);
    Sandbox s("uskconduction");
    std::string k = text;
    k.replace(k.find("WayOfSolve = 2"), 14, "WayOfSolve = " + way);
    s.file("cavityoct.k", k);
    ASSERT_EQ(s.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
    const Ran r = s.run(kHydrocore, {"cavityoct.kid"});
    EXPECT_EQ(r.status, 0) << joined(r.out);
    const Krs t = readKrs(s.work() / "cavityoct.kcp");
    ASSERT_EQ(t.vars.size(), 1u);
    const auto [lo, hi] = std::minmax_element(t.vars[0].begin(), t.vars[0].end());
    EXPECT_GE(*lo, 300.0f - 1e-3f);
    EXPECT_LE(*hi, 310.0f + 1e-3f);
    EXPECT_GT(*hi, 300.5f);  // the lid heats the water
  }
}

// The heated cavity (Ra 1e3, Boussinesq buoyancy) on the uniform octree grid of 10 x 10 cells
// agrees with its structured twin after the mends of the wall pressure and the body-force
// shares: the extreme velocities within 1 % of them (the two discretisations differ by 0.4 to
// 0.7 % on this grid; the octree run's restart file is byte for byte the one of before).
TEST(UskHydrostaticRun, HeatedCavityOnTheOctreeMatchesItsStructuredTwin) {
  const std::string structured = heatcav::caseText(1e3, 10, 1e-7, 3000);
  std::string octree = structured;
  octree.replace(octree.find("TypeMesh = 1"), 12, "TypeMesh = 3");
  octree.replace(octree.find("[Patches]"), 9,
                 "[Unstructed Cartesian Grid]\nMaxLevel = 0\n[Patches]");
  std::vector<double> extremes[2];
  for (int k = 0; k < 2; ++k) {
    Sandbox s(k == 0 ? "heatcav_stk" : "heatcav_usk");
    s.file("heatcav.k", k == 0 ? structured : octree);
    ASSERT_EQ(s.run(kCasebuild, {"heatcav.k", "-nologo", "-nogenf90"}).status, 2);
    const Ran r = s.run(kHydrocore, {"heatcav.kid"});
    ASSERT_EQ(r.status, 0) << joined(r.out);
    const Krs c = readKrs(s.work() / "heatcav.kcp");
    ASSERT_EQ(c.vars.size(), 4u);
    for (std::size_t v : {1, 2}) {
      const auto [lo, hi] = std::minmax_element(c.vars[v].begin(), c.vars[v].end());
      extremes[k].push_back(*lo);
      extremes[k].push_back(*hi);
    }
  }
  ASSERT_EQ(extremes[0].size(), extremes[1].size());
  for (std::size_t i = 0; i < extremes[0].size(); ++i)
    EXPECT_NEAR(extremes[1][i], extremes[0][i], 1e-2 * std::abs(extremes[0][i])) << i;
}
