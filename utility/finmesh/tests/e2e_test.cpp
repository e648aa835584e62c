// finmesh's surface as a case's solid body: casebuild reads the STL and finds its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "utility/finmesh/finmesh.h"
#include "utility/finmesh/tests/fmtest.h"
#include "utility/tests/casetest.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tube of the worked example at 36 sectors: one fin on a tube of radius 1 and length 2.3.
const char* const kInstl =
    "TITLE = Fin36\nTUBE_TYPE = polygon\nR = 1\nN = 1\nz0 = 1\nz1 = 1\nS = 1\nNPhi = 36\n"
    "NPoint = 4\nP1 = 0 0\nP2 = 0.1 0.5\nP3 = 0.2 0.5\nP4 = 0.3 0\n";

// Closed form: the 36-gon section times L, and the fin's trapezoid swept over the 36 sectors.
double tubevolume() {
  const std::vector<finmesh::ProfilePoint> profile = {
      {0, 0}, {0.1f, 0.5f}, {0.2f, 0.5f}, {0.3f, 0}};
  const double half = 0.5 * 36 * std::sin(2 * kPi / 36);
  return half * (2.3 + fmtest::profileintegral(profile, 1.0));
}

// The tube as a solid block in the box of water (the fin's radius 1.5), the patch's box the
// tube's bounding box.
std::string kfile(const std::string& stl) {
  return casetest::boxcase("Finned tube",
                           "Tube = 3DPATCH(Tube, 2, -1.5, -1.5, 0, 3, 3, 2.3, " + stl + ")\n");
}

TEST(FinmeshCase, CasebuildTakesTheSurfaceInBothForms) {
  for (const bool binary : {false, true}) {
    const auto dir = fmtest::scratch(binary ? "case_bin" : "case_text");
    fmtest::writefile(dir / "tube.instl", std::string(kInstl) + (binary ? "IsBIN = .TRUE.\n" : ""));
    const fmtest::Run fm = fmtest::finmesh(dir, {"-i:tube.instl", "-o:tube.stl"});
    ASSERT_EQ(fm.status, 0) << fm.out;
    const auto facets = fmtest::readstl(dir / "tube.stl");
    EXPECT_NEAR(fmtest::volume(facets), tubevolume(), 1e-5 * tubevolume());
    fmtest::writefile(dir / "case.k", kfile("tube"));
    ASSERT_EQ(casetest::casebuild(dir), 2) << fmtest::readfile(dir / "casebuild.txt");
    // the object of the grid file, and the surface casebuild took into its geometry file:
    // the triangles fitted into the box, which is the surface's own bounding box
    const std::vector<cf::GridObject> objects = casetest::kgrobjects(dir / "t.kgr");
    EXPECT_TRUE(std::any_of(objects.begin(), objects.end(),
                            [](const cf::GridObject& o) { return o.Name.rfind("Tube", 0) == 0; }));
    const std::vector<fmtest::Facet> taken = casetest::kgeotriangles(dir / "t.kgeo");
    ASSERT_EQ(taken.size(), facets.size()) << binary;
    EXPECT_NEAR(fmtest::volume(taken), tubevolume(), 1e-4 * tubevolume()) << binary;
  }
}

}  // namespace
