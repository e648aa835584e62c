// The test driver contourpad-build, and a case compiled from the contour it wrote.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "ftools/atString.h"
#include "ftools/tests/kvspawn.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs the driver on the script in its folder: the status and the standard error.
int RunBuild(const fs::path& script, std::string& err) {
  const fs::path out = script.parent_path() / "out.txt", errFile = script.parent_path() / "err.txt";
  const int status =
      kvtest::spawnWait({KV_CONTOURPAD_BUILD, script.filename().string()},
                        kvtest::environWithout({}), script.parent_path(), out, errFile);
  err = ReadBytes(errFile);
  return status;
}

// A Cartesian box 30 x 30 x 2 of water with a steel body: the contour fitted into its
// rectangle 5..25 x 5..25 (the contour's own bounding box, 20 x 20), extruded from Z 0 to 2.
// The body's volume object carries the volume of the extruded polygon.
const char* const kCase =
    "[Macro Variables]\n[Main]\nPrefixResFiles = t\nTypeMesh = 1\nWayOfSolve = 2\n"
    "[Special Data]\n[Parall]\n[PHI Variables]\nUsed(P)\n[Solver]\n[Control]\n[User Data]\n"
    "[Internal Sources]\n"
    "[XR Grid]\nZone(1) = 30, 30, 1, 1\n[YFI Grid]\nZone(1) = 30, 30, 1, 1\n"
    "[ZZ Grid]\nZone(1) = 2, 2, 1, 1\n"
    "[Patches]\nBox = Domain(10, Water)\nCyl = 2DPATCH(Cyl, 8, 5, 5, 0, 20, 20, 2, circle, 3, "
    "Steel)\n"
    "[Properties]\nPROP(\"Water.Dens\") = 1000\nPROP(\"Steel.Dens\") = 7800\n"
    "[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector Variables]\n"
    "[User Event]\n[User Fortran Fields]\n[Boundary Conditions]\n[Sources]\n"
    "[User Fortran Variables]\n[User Fortran Subroutines]\n";

TEST(ContourpadDriver, CircleContourCompiledIntoACase) {
  QTemporaryDir tmp;
  const fs::path dir = tmp.path().toStdString();
  std::ofstream(dir / "circle.2gs")
      << "! 36 points on a radius of 10\nCIRCLE(0, 0, 10, 0, 360, 37)\n";
  std::string err;
  ASSERT_EQ(RunBuild(dir / "circle.2gs", err), 0) << err;
  EXPECT_EQ(err, "");
  const std::string contour = ReadBytes(dir / "circle.2gr");
  EXPECT_EQ(contour.substr(0, contour.find('\n')), "! create from circle.2gs");
  EXPECT_EQ(std::count(contour.begin(), contour.end(), '\n'), 2 + 36);

  std::ofstream(dir / "case.k") << kCase;
  fs::create_directories(dir / "exezz");
  std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KVOROS", "KFILEDIR"});
  env.push_back(std::string("KVOR7QT=") + KV_TESTSTAGE + "/");
  const int status =
      kvtest::spawnWait({std::string(KV_BIN) + "/casebuild", "case.k", "-nologo", "-nogenf90"}, env,
                        dir, dir / "casebuild.txt", dir / "casebuild.txt");
  ASSERT_EQ(status, 2) << ReadBytes(dir / "casebuild.txt");

  os::Unit u;
  ASSERT_EQ(cf::kgrOpen(u, (dir / "t.kgr").string()), 1);
  cf::KgrHeader h;
  ASSERT_TRUE(cf::readKgrHeader(u, h, true));
  cf::KgrStructured s;
  ASSERT_TRUE(cf::readKgrStructured(u, h, s, true));
  const auto body = std::find_if(s.objects.begin(), s.objects.end(),
                                 [](const cf::GridObject& o) { return ft::trim(o.Name) == "Cyl"; });
  ASSERT_NE(body, s.objects.end());
  // the regular 36-gon of radius 10: (N/2) R^2 sin(2 pi / N), times the depth
  const double area = 18 * 100 * std::sin(2 * 3.141592653589793 / 36);
  EXPECT_NEAR(body->VolTrue, area * 2, area * 2 * 1e-5);
}

// A failed build writes no contour file and says why on standard error.
TEST(ContourpadDriver, FailuresOnStandardError) {
  QTemporaryDir tmp;
  const fs::path dir = tmp.path().toStdString();
  struct Case {
    const char* script;
    const char* err;
  };
  for (const Case& c : {
           Case{"0, 0\nLINE(1, 2)\n", "Строка 2: Непонятный оператор !\n"},
           Case{"FUNX(SQRT(X), -1, 1, 3)\n",
                "Ошибка вычисления:\nВыражение под корнем меньше нуля\n"},
           Case{"0, 0\n1, 1\n", "Файл контура не записан: bad.2gr\n"},
       }) {
    SCOPED_TRACE(c.script);
    std::ofstream(dir / "bad.2gs") << c.script;
    std::string err;
    EXPECT_EQ(RunBuild(dir / "bad.2gs", err), 1);
    EXPECT_EQ(err, c.err);
    EXPECT_FALSE(fs::exists(dir / "bad.2gr"));
  }
  std::string err;
  EXPECT_EQ(RunBuild(dir / "missing.2gs", err), 1);
  EXPECT_EQ(err, "Скрипт не прочитан: missing.2gs\n");
}

}  // namespace
