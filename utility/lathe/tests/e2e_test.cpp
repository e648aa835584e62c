// lathe's surface as a case's solid body: casebuild compiles it and finds its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "utility/tests/casetest.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cylinder as a solid block in the box of water, the patch's box the surface's own
// bounding box.
std::string kfile(const std::string& stl) {
  return casetest::boxcase("Lathe cylinder",
                           "Cyl = 3DPATCH(Cyl, 2, -1.5, -1.5, 0, 3, 3, 2, " + stl + ")\n");
}

TEST(LatheCase, CasebuildTakesTheCylinderWithItsVolume) {
  const auto dir = tooltest::scratch("lathe_case");
  tooltest::writefile(
      dir / "cyl.lua",
      "namestl = 'cyl'\nnz = 3\nnteta = 64\nsz = 2\nfunction surf(z) return 1.5 end\n");
  const tooltest::Run run = tooltest::run("lathe", dir, {"cyl"});
  ASSERT_EQ(run.status, 0) << run.out;
  const auto facets = tooltest::readstl(dir / "cyl.stl");
  ASSERT_EQ(facets.size(), 2u * 3 * 64 + 2 * 64);
  const double v = 32 * 1.5 * 1.5 * std::sin(2 * kPi / 64) * 2;

  tooltest::writefile(dir / "case.k", kfile("cyl"));
  ASSERT_EQ(casetest::casebuild(dir), 2) << tooltest::readfile(dir / "casebuild.txt");
  const std::vector<cf::GridObject> objects = casetest::kgrobjects(dir / "t.kgr");
  EXPECT_TRUE(std::any_of(objects.begin(), objects.end(),
                          [](const cf::GridObject& o) { return o.Name.rfind("Cyl", 0) == 0; }));
  // casebuild keeps no true volume for a block (VolTrue 0): the volume is that of the triangles
  // it took into its geometry file, fitted into the patch's box
  const std::vector<tooltest::Facet> taken = casetest::kgeotriangles(dir / "t.kgeo");
  ASSERT_EQ(taken.size(), facets.size());
  EXPECT_NEAR(tooltest::volume(taken), v, 1e-5 * v);
  EXPECT_NEAR(tooltest::volume(facets), v, 1e-5 * v);
}

}  // namespace
