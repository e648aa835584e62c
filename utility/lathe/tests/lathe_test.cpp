// lathe run on small scripts: names, facet counts and order, messages, statuses, and the
// bodies' volumes and areas against their closed forms.
#include "utility/lathe/lathe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;
using tooltest::Facet;

constexpr double kPi = 3.14159265358979323846;
const std::string kBanner = " lathe: Утилита создания осесимметричных STL-объектов, ver. 0.1\n";

// A script: its globals as Lua statements, then surf.
std::string script(const std::string& globals, const std::string& surf = "return 1") {
  return globals + "\nfunction surf(z) " + surf + " end\n";
}

tooltest::Run lathe(const fs::path& dir, std::vector<std::string> args) {
  return tooltest::run("lathe", dir, std::move(args));
}

// In-process: the body of the script written to dir/b.stl; its facets.
std::vector<Facet> body(const std::string& name, const std::string& globals,
                        const std::string& surf) {
  const fs::path dir = tooltest::scratch(name);
  tooltest::writefile(dir / "b.lua",
                      script("namestl = '" + (dir / "b.stl").string() + "'\n" + globals, surf));
  testing::internal::CaptureStdout();
  const int rc = lathe::LatheMain({(dir / "b.lua").string()});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << out;
  return tooltest::readstl(dir / "b.stl");
}

TEST(LatheRun, ScriptAndStlNamesFollowTheArgument) {
  const fs::path dir = tooltest::scratch("names");
  tooltest::writefile(dir / "body.lua", script("namestl = 'body'\nnz = 1\nnteta = 4\nsz = 2"));
  tooltest::Run r = lathe(dir, {"body"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + " Файл \"body.stl создан успешно!\n");
  EXPECT_EQ(tooltest::readstl(dir / "body.stl").size(), 16u);

  r = lathe(dir, {"body.lua"});  // the name as the script wrote it
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + " Файл \"body создан успешно!\n");
  EXPECT_EQ(tooltest::readstl(dir / "body").size(), 16u);

  // capitals: the script found by its lower-case name, the STL's last component lower-cased,
  // its folder kept; a name already ending in .stl gets a second one
  fs::create_directories(dir / "OUT");
  tooltest::writefile(dir / "cap.lua",
                      script("namestl = 'OUT/Body.STL'\nnz = 1\nnteta = 4\nsz = 2"));
  r = lathe(dir, {"CAP"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kBanner + " Файл \"OUT/body.stl.stl создан успешно!\n");
  EXPECT_TRUE(fs::exists(dir / "OUT" / "body.stl.stl"));

  r = lathe(dir, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + " lathe: команда запуска:\n   lathe.exe <LUA-file>\n");
  EXPECT_EQ(lathe(dir, {"a", "b"}).out, r.out);
}

TEST(LatheRun, FacetCountsAndTheOrderOfTheFacets) {
  // defaults nz 50, nteta 64: 50·64·2 + 2·64
  EXPECT_EQ(body("defaults", "sz = 1", "return 1").size(), 6528u);
  // a cylinder of 4 sides: ring by ring, two facets a quadrilateral, then the caps
  const std::vector<Facet> f = body("cyl4", "nz = 1\nnteta = 4\nsz = 2", "return 1");
  ASSERT_EQ(f.size(), 16u);
  const Facet first = {{{0, 1, 0}, {0, 1, 2}, {1, -4.37114e-8f, 2}}};
  for (int v = 0; v < 3; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f[0][v][c], first[v][c], 1e-6) << v << c;
  for (int k = 8; k < 12; ++k) EXPECT_EQ(f[k][2], (std::array<float, 3>{0, 0, 0}));  // z = 0 cap
  for (int k = 12; k < 16; ++k) EXPECT_EQ(f[k][2], (std::array<float, 3>{0, 0, 2}));
  // no steps along z: the two caps only
  EXPECT_EQ(body("nz0", "nz = 0\nnteta = 6\nsz = 2", "return 1").size(), 12u);
  // no steps around: no facets at all
  const fs::path dir = tooltest::scratch("nteta0");
  tooltest::writefile(dir / "e.lua", script("namestl = 'e.stl'\nnteta = 0\nsz = 1"));
  ASSERT_EQ(lathe(dir, {"e.lua"}).status, 0);
  EXPECT_EQ(tooltest::readfile(dir / "e.stl"), "solid create by lathe\nendsolid\n");
}

TEST(LatheRun, ErrorsStopWithTheirMessageAndStatus1) {
  const fs::path dir = tooltest::scratch("errors");
  const std::string ok = "namestl = 'x.stl'\nnz = 1\nnteta = 4\nsz = 1";
  struct Case {
    const char* what;
    std::string text;  // the script; empty: none
    std::string message;
  } cases[] = {
      {"missing", "", " *Ошибка: отсутствует Файл: s.lua"},
      {"no namestl", script("sz = 1"), " *Ошибка: не указана переменная: namestl"},
      {"surf no function", "namestl = 'x.stl'\nsz = 1\nsurf = 2\n",
       " *Ошибка: не указана функция surf"},
      {"no sz", script("namestl = 'x.stl'"), " *Ошибка: не указана длина объекта sz"},
      {"sz a string", script("namestl = 'x.stl'\nsz = '1'"),
       " *Ошибка: не указана длина объекта sz"},
      {"surf abc", script(ok, "return 'abc'"), " *Ошибка: при выполнении функции surf."},
      {"stl folder missing", script("namestl = 'no/x.stl'\nsz = 1"),
       " *Ошибка: не удается создать Файл: no/x.stl"},
      {"stl would replace the script", script("namestl = 's.lua'\nsz = 1"),
       " *Ошибка: имя STL-файла совпадает с именем скрипта: s.lua"},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "s.lua");
    if (!c.text.empty()) tooltest::writefile(dir / "s.lua", c.text);
    const tooltest::Run r = lathe(dir, {"s.lua"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, kBanner + c.message + "\n") << c.what;
  }
  // the script kept when the STL would have replaced it
  EXPECT_EQ(tooltest::readfile(dir / "s.lua"), script("namestl = 's.lua'\nsz = 1"));
  // a failing surf leaves the STL written so far
  tooltest::writefile(dir / "s.lua", script(ok, "if z > 0.5 then error('z too far') end return 1"));
  tooltest::Run r = lathe(dir, {"s.lua"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" aForLUA.DoScript error: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("z too far\n *Ошибка: при выполнении функции surf.\n"), std::string::npos);
  EXPECT_EQ(tooltest::readfile(dir / "x.stl").rfind("solid create by lathe\n", 0), 0u);

  // a syntax error: the interpreter's line, then lathe's
  tooltest::writefile(dir / "s.lua", "namestl = = 1\n");
  r = lathe(dir, {"s"});
  EXPECT_EQ(r.status, 1);
  const std::string tail = "\n *Ошибка: неверная структура файла: s.lua\n";
  ASSERT_GT(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.out.rfind(kBanner + " aForLUA.LoadScript error: s.lua:1:", 0), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

// Every body closed (the seam at 2π within 1e-5) with a positive volume.
void expectclosed(const std::vector<Facet>& f, const char* what) {
  EXPECT_EQ(tooltest::closedness(f), "") << what;
  EXPECT_GT(tooltest::volume(f), 0) << what;
}

TEST(LatheBody, VolumesAndAreasOfTheClosedForms) {
  const double R = 1.5, sz = 2, N = 64;
  const std::vector<Facet> cyl = body("cylinder", "nz = 3\nnteta = 64\nsz = 2", "return 1.5");
  const double v = N / 2 * R * R * std::sin(2 * kPi / N) * sz;
  const double a = 2 * N * R * std::sin(kPi / N) * sz + N * R * R * std::sin(2 * kPi / N);
  EXPECT_NEAR(tooltest::volume(cyl), v, 1e-5 * v);
  EXPECT_NEAR(tooltest::area(cyl), a, 1e-5 * a);
  expectclosed(cyl, "cylinder");

  const std::vector<Facet> cone =
      body("cone", "nz = 5\nnteta = 64\nsz = 2", "return 1.5 * (1 - z / sz)");
  const double vc = N / 2 * std::sin(2 * kPi / N) * R * R * sz / 3;
  EXPECT_NEAR(tooltest::volume(cone), vc, 1e-5 * vc);
  expectclosed(cone, "cone");

  const std::string ball = "return math.sqrt(math.max(0, 1 - (z - 1)^2))";
  const std::vector<Facet> sphere = body("sphere", "nz = 200\nnteta = 256\nsz = 2", ball);
  EXPECT_NEAR(tooltest::volume(sphere), 4 * kPi / 3, 1e-3);
  expectclosed(body("sphere_coarse", "nz = 20\nnteta = 24\nsz = 2", ball), "sphere");
}

}  // namespace
