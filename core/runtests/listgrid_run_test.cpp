// The grid section of the listing for the cavity example as casebuild compiles it: the start-up
// runs in this process on the compiled case (test catalogue: text N reads "C<N>"), then
// acListGrid writes the section into the case's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/base/acContext.h"
#include "core/case/acTimeGrid.h"
#include "core/run/acMain.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The install folder of the test catalogue for the in-process start-up, restored afterwards.
class TestInstall {
 public:
  TestInstall() {
    const char* v = std::getenv("KVOR7QT");
    had_ = v != nullptr;
    if (had_) saved_ = v;
    setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  }
  ~TestInstall() {
    if (had_)
      setenv("KVOR7QT", saved_.c_str(), 1);
    else
      unsetenv("KVOR7QT");
  }
  TestInstall(const TestInstall&) = delete;
  TestInstall& operator=(const TestInstall&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

// The cavity's 40 x 40 CVs of 2.5 mm, one CV of 10 mm across (casebuild makes that axis a
// single CV, NZ 1) or `nz` CVs across (NZ nz + 2).
//
// The golden lines were checked by hand against cavity.k and the formats of acListGrid:
// the box 0..0.1 x 0..0.1 x 0..0.01 gives the begins and sizes; the water fills it, so the
// flow and whole volumes are 0.1 * 0.1 * 0.01 = 1e-4 (G12.5: 0.10000E-03) on this one process
// and over all; the inner counts are NX - 2 = 40, NY - 2 = 40 and NZ 1 (a single-CV axis) or
// NZ - 2 = 10; the lid is patch 1 (type 3, a wall surface) on the top face iy = NY - 1 = 41 over
// ix 2..41 and every Z CV, its true area 0.1 * 0.01 = 1e-3 as casebuild computed it.
Lines listCavity(int zcells) {
  Sandbox s("listgrid_nz" + std::to_string(zcells));
  std::string text;
  for (const std::string& l :
       hctest::readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k")) {
    if (l == "Zone(1) = 0.01, 1, 1, 1")
      text += "Zone(1) = 0.01, " + std::to_string(zcells) + ", 1, 1\n";
    else if (l == "Used(PF, UGX, UGY)" && zcells > 1)
      text += "Used(PF, UGX, UGY, UGZ)\n";  // a 3-D flow needs its third component
    else
      text += l + "\n";
  }
  s.file("cavity.k", text);
  EXPECT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);

  TestInstall install;
  hctest::InFolder here(s.work());
  hc::HcContext c;
  c.args = {"cavity.kid"};
  const hctest::Ended e = hctest::run([&] {
    hc::acSolverInit(c);  // its case summary lists the grid
    hc::acSolverStop(c, 0);
  });
  EXPECT_EQ(e.code, 0) << zcells;
  Lines lst = readlines(s.work() / "cavity.lst");
  const auto head =
      std::find(lst.begin(), lst.end(), "  -------------------(C35)-------------------");
  if (head == lst.end() || head == lst.begin() || lst.size() < 2) return lst;
  // The section ends with the empty line before the next section's header.
  const auto next = std::find_if(head + 1, lst.end(), [](const std::string& l) {
    return l.starts_with("  -------------------(C");
  });
  return Lines(head - 1, next - 1);
}

TEST(AcListGrid, CompiledCavity) {
  for (const int zcells : {1, 10}) {
    const std::string nz = zcells == 1 ? "C9      1" : "C9     10";
    // The four walls: the lid, the bottom and the two sides, each over the Z range.
    const std::string z = zcells == 1 ? "    1    1" : "    2   11";
    const Lines want = {
        "",
        "  -------------------(C35)-------------------",
        "1. Xbeg, SizeX............=    0.0000      0.10000    ",
        "2. Ybeg, SizeY............=    0.0000      0.10000    ",
        "3. Zbeg, SizeZ............=    0.0000      0.10000E-01",
        "4. VolFlow/glVolFlow......=   0.10000E-03  0.10000E-03",
        "4. VolStruct/glVolStruct..=    0.0000       0.0000    ",
        "4. VolSpace/glVolSpace....=   0.10000E-03  0.10000E-03",
        "C7     40",
        "C8     40",
        nz,
        "C10",
        "",
        " ======== C6 ========",
        "  #   Name             Type     ixF  ixL  iyF  iyL  izF  izL  IsMapCV",
        " --- ---------------- --------  ---- ---- ---- ---- ---- ---- -------",
        "   1 Lid              BS(Wall)    2   41   41   41" + z + "       F",
        "   2 Bottom           BS(Wall)    2   41    2    2" + z + "       F",
        "   3 West             BS(Wall)    2    2    2   41" + z + "       F",
        "   4 East             BS(Wall)   41   41    2   41" + z + "       F",
        "",
        " ========= C12 ========",
        " #   Name             Type     Vol(True)    Vol(Solver)  Area(True)   Area(Solver)",
        " --- ---------------- -------- ------------ ------------ ------------ ------------",
        "  1 Lid              BS(Wall)    0.000        0.000       0.1000E-02   0.1000E-02",
        "  2 Bottom           BS(Wall)    0.000        0.000       0.1000E-02   0.1000E-02",
        "  3 West             BS(Wall)    0.000        0.000       0.1000E-02   0.1000E-02",
        "  4 East             BS(Wall)    0.000        0.000       0.1000E-02   0.1000E-02",
    };
    EXPECT_EQ(listCavity(zcells), want) << "NZ cells " << zcells;
  }
}

}  // namespace
