// finmesh's surface as a case's solid body: casebuild reads the STL and finds its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "casefile/kgeo.h"
#include "casefile/kgr.h"
#include "os/atOS.h"
#include "utility/finmesh/finmesh.h"
#include "utility/finmesh/tests/fmtest.h"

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

// A 6 x 6 x 6 box of water around the tube (its bounding box, the fin's radius 1.5) with the
// tube as a solid block.
std::string kfile(const std::string& stl) {
  return "[Macro Variables]\n[Main]\nVariantTitle = \"Finned tube\"\nPrefixResFiles = t\n"
         "WayOfSolve = 2\nTypeMesh = 1\nIsSteady = T\n[XR Grid]\nZone(-2) = 6, 6, 1, 1\n"
         "[YFI Grid]\nZone(-2) = 6, 6, 1, 1\n[ZZ Grid]\nZone(0) = 6, 6, 1, 1\n[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Tube = 3DPATCH(Tube, 2, -1.5, -1.5, 0, 3, 3, 2.3, " +
         stl +
         ")\n[Properties]\nPROP(\"Water.Dens\") = 1000\n[Special Data]\n"
         "[Boundary Conditions]\n[Parall]\n[PHI Variables]\nUsed(P, UGX)\n[Solver]\n[Control]\n"
         "[User Data]\n[Internal Sources]\n[Porous Models]\n[Turbulence]\n[User Variables]\n"
         "[User Scalars]\n[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[Sources]\n";
}

TEST(FinmeshCase, CasebuildTakesTheSurfaceInBothForms) {
  for (const bool binary : {false, true}) {
    const auto dir = fmtest::scratch(binary ? "case_bin" : "case_text");
    fmtest::writefile(dir / "tube.instl", std::string(kInstl) + (binary ? "IsBIN = .TRUE.\n" : ""));
    const fmtest::Run fm = fmtest::finmesh(dir, {"-i:tube.instl", "-o:tube.stl"});
    ASSERT_EQ(fm.status, 0) << fm.out;
    const auto facets = fmtest::readstl(dir / "tube.stl");
    EXPECT_NEAR(fmtest::volume(facets), tubevolume(), 1e-5 * tubevolume());
    fmtest::fs::create_directories(dir / "exezz");
    fmtest::writefile(dir / "case.k", kfile("tube"));
    std::vector<std::string> env = kvtest::environWithout({"KVOROS", "KFILEDIR", "KVOR7QT"});
    env.push_back("KVOR7QT=" + std::string(KV_STAGE) + "/");
    const int rc =
        kvtest::spawnWait({std::string(KV_BIN) + "/casebuild", "case.k", "-nologo", "-nogenf90"},
                          env, dir, dir / "casebuild.txt", dir / "casebuild.txt");
    ASSERT_EQ(rc, 2) << fmtest::readfile(dir / "casebuild.txt");
    // the object of the grid file, and the surface casebuild took into its geometry file:
    // the triangles fitted into the box, which is the surface's own bounding box
    os::Unit u;
    ASSERT_EQ(cf::kgrOpen(u, (dir / "t.kgr").string()), 1);
    cf::KgrHeader h;
    ASSERT_TRUE(cf::readKgrHeader(u, h, true));
    cf::KgrStructured s;
    ASSERT_TRUE(cf::readKgrStructured(u, h, s, true));
    EXPECT_TRUE(std::any_of(s.objects.begin(), s.objects.end(),
                            [](const cf::GridObject& o) { return o.Name.rfind("Tube", 0) == 0; }));
    os::Unit g;
    ASSERT_TRUE(g.open_binary((dir / "t.kgeo").string(), os::OpenStatus::Old));
    ASSERT_TRUE(cf::readKgeoHead(g));
    std::vector<fmtest::Facet> taken;
    for (cf::KgeoRecord r; cf::readKgeoRecord(g, r);) {
      if (r.kind != cf::kKgeoTriangles) continue;
      ASSERT_EQ(r.reals.size(), 9 * facets.size());
      for (std::size_t i = 0; i < facets.size(); ++i)
        taken.push_back({{{r.reals[9 * i], r.reals[9 * i + 1], r.reals[9 * i + 2]},
                          {r.reals[9 * i + 3], r.reals[9 * i + 4], r.reals[9 * i + 5]},
                          {r.reals[9 * i + 6], r.reals[9 * i + 7], r.reals[9 * i + 8]}}});
    }
    ASSERT_EQ(taken.size(), facets.size()) << binary;
    EXPECT_NEAR(fmtest::volume(taken), tubevolume(), 1e-4 * tubevolume()) << binary;
  }
}

}  // namespace
