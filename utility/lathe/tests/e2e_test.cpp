// lathe's surface as a case's solid body: casebuild compiles it and finds its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "casefile/kgeo.h"
#include "casefile/kgr.h"
#include "os/atOS.h"
#include "utility/tests/tooltest.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 6 x 6 x 6 box of water around the cylinder with the cylinder as a solid block, the patch's
// box the surface's own bounding box.
std::string kfile(const std::string& stl) {
  return "[Macro Variables]\n[Main]\nVariantTitle = \"Lathe cylinder\"\nPrefixResFiles = t\n"
         "WayOfSolve = 2\nTypeMesh = 1\nIsSteady = T\n[XR Grid]\nZone(-2) = 6, 6, 1, 1\n"
         "[YFI Grid]\nZone(-2) = 6, 6, 1, 1\n[ZZ Grid]\nZone(0) = 6, 6, 1, 1\n[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Cyl = 3DPATCH(Cyl, 2, -1.5, -1.5, 0, 3, 3, 2, " +
         stl +
         ")\n[Properties]\nPROP(\"Water.Dens\") = 1000\n[Special Data]\n"
         "[Boundary Conditions]\n[Parall]\n[PHI Variables]\nUsed(P, UGX)\n[Solver]\n[Control]\n"
         "[User Data]\n[Internal Sources]\n[Porous Models]\n[Turbulence]\n[User Variables]\n"
         "[User Scalars]\n[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[Sources]\n";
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

  tooltest::fs::create_directories(dir / "exezz");
  tooltest::writefile(dir / "case.k", kfile("cyl"));
  std::vector<std::string> env = kvtest::environWithout({"KVOROS", "KFILEDIR", "KVOR7QT"});
  env.push_back("KVOR7QT=" + std::string(KV_STAGE) + "/");
  const int rc =
      kvtest::spawnWait({std::string(KV_BIN) + "/casebuild", "case.k", "-nologo", "-nogenf90"}, env,
                        dir, dir / "casebuild.txt", dir / "casebuild.txt");
  ASSERT_EQ(rc, 2) << tooltest::readfile(dir / "casebuild.txt");
  os::Unit u;
  ASSERT_EQ(cf::kgrOpen(u, (dir / "t.kgr").string()), 1);
  cf::KgrHeader h;
  ASSERT_TRUE(cf::readKgrHeader(u, h, true));
  cf::KgrStructured s;
  ASSERT_TRUE(cf::readKgrStructured(u, h, s, true));
  EXPECT_TRUE(std::any_of(s.objects.begin(), s.objects.end(),
                          [](const cf::GridObject& o) { return o.Name.rfind("Cyl", 0) == 0; }));
  // casebuild keeps no true volume for a block (VolTrue 0): the volume is that of the triangles
  // it took into its geometry file, fitted into the patch's box
  os::Unit g;
  ASSERT_TRUE(g.open_binary((dir / "t.kgeo").string(), os::OpenStatus::Old));
  ASSERT_TRUE(cf::readKgeoHead(g));
  std::vector<tooltest::Facet> taken;
  for (cf::KgeoRecord r; cf::readKgeoRecord(g, r);) {
    if (r.kind != cf::kKgeoTriangles) continue;
    for (std::size_t i = 0; i + 9 <= r.reals.size(); i += 9)
      taken.push_back({{{r.reals[i], r.reals[i + 1], r.reals[i + 2]},
                        {r.reals[i + 3], r.reals[i + 4], r.reals[i + 5]},
                        {r.reals[i + 6], r.reals[i + 7], r.reals[i + 8]}}});
  }
  ASSERT_EQ(taken.size(), facets.size());
  EXPECT_NEAR(tooltest::volume(taken), v, 1e-5 * v);
  EXPECT_NEAR(tooltest::volume(facets), v, 1e-5 * v);
}

}  // namespace
