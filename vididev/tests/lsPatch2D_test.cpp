// The PATCH2D block on wall-map files written through casefile's writer: the load report, the
// VTK surface as VTK's own reader finds it, the Z-band averages of a map linear in Z, and the
// statements' errors.
#include "vididev/lsPatch2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "casefile/patch2d.h"
#include "casefile/testing/vtkread.h"
#include "vididev/tests/lsfield.h"
#include "vididev/tests/lsstat.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A patch of positions xp2 and levels zp2 with TauW = 1 + x + 2z, TWall = 300 + z and, when
// asked, HWall = 10z; QWall = 5 always.
cf::Patch2DFile patch(char dir, std::vector<float> xp2, std::vector<float> zp2, bool hwall) {
  cf::Patch2DFile p;
  p.dir = dir;
  p.NDir2 = static_cast<std::int32_t>(xp2.size());
  p.NZ = static_cast<std::int32_t>(zp2.size());
  for (const float z : zp2)
    for (const float x : xp2) {
      p.tau2.push_back(1 + x + 2 * z);
      p.twall2.push_back(300 + z);
      p.hwall2.push_back(10 * z);
      p.qwall2.push_back(5);
    }
  p.xp2 = std::move(xp2);
  p.zp2 = std::move(zp2);
  p.IsHwall = hwall;
  if (!hwall) p.hwall2.clear();
  p.IsQwall = true;
  return p;
}

// The files of a patch under a results prefix in a folder of their own.
class Patches {
 public:
  std::string prefix() const { return d_.root() + "case"; }
  void write(const std::string& name, const cf::Patch2DFile& p,
             const std::string& save = "7") const {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, cf::patch2dFileName(prefix(), name, save), true));
    ASSERT_TRUE(cf::writePatch2D(u, p));
  }
  std::string load(const std::string& name, const std::string& save = "7") const {
    return "LoadPATCH2D(" + prefix() + ", " + name + ", " + save + ")\n";
  }

 private:
  kvtest::TempDir d_;
};

const std::string kOut = "PrefixOutFiles = p\nIsOUT = T\nIsPLOT = F\n";
const std::vector<float> kX{0, 0.5f, 1}, kZ{0, 0.25f, 0.5f, 1};

TEST(Patch2D, LoadReportOfATetaPatch) {
  Patches f;
  f.write("pipe", patch('T', {0, 0.7854f, 1.5708f}, {0, 1}, false));
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + f.load("pipe"), "PATCH2D"), "");
  const Lines want{"",
                   " " + std::string(58, '='),
                   " ===    C42",
                   " " + std::string(58, '='),
                   " 1. Prefix RES.........................= " + f.prefix(),
                   " 2. NoResStep..........................= 7",
                   " 3. NamePatch..........................= pipe",
                   " 4. Вторая координата..................= Teta",
                   " 5. NDir2/NZ...........................=          3         2",
                   " 6. SizeZ.(начало/конец)...............=    0.0000       1.0000    ",
                   " 7. Teta.(начало/конец).    ...........=      0.00    90.00 град"};
  const Lines l = x.listing();
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
  const Lines& out = x.console();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], "C11 C27    patch2D ...");
  EXPECT_TRUE(out[1].starts_with("C12 C27    patch2d, time=")) << out[1];
}

// The surface of each kind of patch: points, quadrilaterals and point data, the Teta points
// on the circle about the axis; a patch of one position has points and no cells.
TEST(Patch2D, VtkSurfaces) {
  Patches f;
  f.write("wallx", patch('X', kX, kZ, true));
  f.write("wally", patch('Y', kX, kZ, false));
  f.write("round", patch('T', {0, 1, 2}, {0, 1}, false));
  f.write("line", patch('X', {0.5f}, kZ, false));
  struct Case {
    std::string name, words;
    int nd, nz;  // positions and levels
    std::size_t cells;
    bool heat;
    std::array<float, 3> point2;  // the point of position 2, level 1 (of level 2 for "line")
    double tauw;                  // TauW at the last point
  };
  const Case cases[] = {
      {"wallx", "0.25", 3, 4, 6, true, {0.5f, 0.25f, 0}, 4},
      {"wally", "-2", 3, 4, 6, false, {-2, 0.5f, 0}, 4},
      {"round", "1, 2, 3", 3, 2, 2, false, {1 + 3 * std::cos(1.0f), 2 + 3 * std::sin(1.0f), 0}, 5},
      {"line", "0", 1, 4, 0, false, {0.5f, 0, 0.25f}, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + f.load(c.name) + "VTK(" + c.words + ")\n", "PATCH2D"), "");
    const vtkread::Read r = vtkread::readVtk(x.out().root() + "p_patch2d_" + c.name + ".vtk");
    EXPECT_EQ(r.lines[1], "title Objects Faces");
    ASSERT_EQ(r.points.size(), static_cast<std::size_t>(c.nd * c.nz));
    EXPECT_EQ(r.cells.size(), c.cells);
    if (!r.cells.empty()) {
      EXPECT_EQ(r.cells[0], (std::vector<int>{0, 1, c.nd + 1, c.nd}));
    }
    const std::array<double, 3>& p = r.points[1];
    for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(p[d], c.point2[d], 1e-5) << d;
    EXPECT_TRUE(r.arrays.count("pointdata TauW") && r.arrays.count("pointdata TWall"));
    EXPECT_EQ(r.arrays.count("pointdata HWall"), c.heat ? 1u : 0u);
    EXPECT_EQ(r.arrays.count("pointdata QWall"), 1u);
    EXPECT_NEAR(r.arrays.at("pointdata TauW").back()[0], c.tauw, 1e-5);
  }
}

// TauW = 1 + x + 2z averaged over a band by the trapezoidal rule: exact for a map linear in
// z, the value at the middle of the levels the band selects.
TEST(Patch2D, AveragesOverZBands) {
  Patches f;
  f.write("wall", patch('X', kX, kZ, false));
  struct Case {
    std::string words, file;
    double zmid;  // NAN: zeros
  };
  const Case cases[] = {
      {"TauW, 0, 1", "p_patch2d_wall_z0.5_TauW.dat", 0.5},
      {"TauW", "p_patch2d_wall_zall_TauW.dat", 0.5},
      {"TauW, 0.2, 0.25", "p_patch2d_wall_z0.2_TauW.dat", 0.25},   // one level
      {"TauW, -1, 0.25", "p_patch2d_wall_z-0.4_TauW.dat", 0.125},  // a negative band
      {"TauW, 0.3, 2", "p_patch2d_wall_z1.1_TauW.dat", 0.75},
      {"TauW, 1, 0", "p_patch2d_wall_z0.5_TauW.dat", NAN},  // upside down
      {"hwall", "p_patch2d_wall_zall_hwall.dat", NAN},      // not in the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + f.load("wall") + "AverageSPACE(" + c.words + ")\n", "PATCH2D"), "");
    const lsstat::Dat d = lsstat::readdat(x.out().root() + c.file);
    ASSERT_EQ(d.rows.size(), kX.size());
    for (std::size_t i = 0; i < kX.size(); ++i) {
      EXPECT_EQ(d.rows[i][0], kX[i]);
      const double want = std::isnan(c.zmid) ? 0 : 1 + kX[i] + 2 * c.zmid;
      EXPECT_NEAR(d.rows[i][1], want, 1e-5 * want) << i;
    }
  }
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + f.load("wall") + "AverageSPACE(TWall, 0.2, 0.25)\n", "PATCH2D"), "");
  const Lines l = x.listing();
  const Lines want{"",
                   std::string(58, '='),
                   "===    C39",
                   std::string(58, '='),
                   " 1. Поле..............................= TWall",
                   " 2. DirFunction.......................= X",
                   " 3. ZBegAVE - ZEndAVE..................=      0.2000         0.2500    ",
                   " 4. izBeg - izEnd......................=          2         2"};
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
}

// A second load replaces the patch; statements before a load are skipped.
TEST(Patch2D, SecondLoadAndStatementsBeforeALoad) {
  Patches f;
  f.write("a", patch('X', kX, kZ, false));
  f.write("b", patch('Y', {2, 3}, {0, 1}, false));
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + "VTK(1)\nAverageSPACE(TauW)\n" + f.load("a") + f.load("b") + "VTK(5)\n",
                    "PATCH2D"),
            "");
  EXPECT_FALSE(fs::exists(x.out().root() + "p_patch2d_a.vtk"));
  EXPECT_FALSE(fs::exists(x.out().root() + "p_patch2d_a_zall_TauW.dat"));
  const vtkread::Read r = vtkread::readVtk(x.out().root() + "p_patch2d_b.vtk");
  ASSERT_EQ(r.points.size(), 4u);
  EXPECT_NEAR(r.points[1][0], 5, 1e-6);
  EXPECT_NEAR(r.points[1][1], 3, 1e-6);
}

TEST(Patch2D, Errors) {
  Patches f;
  f.write("round", patch('T', {0, 1}, {0, 1}, false));
  f.write("wall", patch('X', kX, kZ, false));
  const std::string bad = cf::patch2dFileName(f.prefix(), "bad", "7");
  std::ofstream(bad, std::ios::binary) << "$PATCH3D Z X   $";
  const std::string empty = cf::patch2dFileName(f.prefix(), "empty", "7");
  std::ofstream(empty, std::ios::binary) << std::string("$PATCH2D Z X   $\0\0\0\0\1\0\0\0", 24);
  struct Case {
    std::string script, error;
  };
  const Case cases[] = {
      {kOut + f.load("round") + "VTK(1, 2)\n", "Error (6): C34 VTK(X0,Y0,R)"},
      {kOut + f.load("wall") + "VTK(1, 2)\n", "Error (6): C34 VTK(Y_OFF)"},
      {f.load("wall") + "VTK(1)\n", "Error (3): C15 PrefixOutFiles!"},
      {kOut + f.load("wall") + "AverageSPACE(TauX)\n", "Error (6): C44 AverageSPACE =TauX"},
      {kOut + f.load("bad"), "Error (5): C28 -(pref) : " + bad},
      {kOut + f.load("empty"), "Error (5): C28 -(nxz) : " + empty},
      {kOut + f.load("none"),
       "Error (5): C28 -(open) : " + cf::patch2dFileName(f.prefix(), "none", "7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    lsfield::Context x;
    EXPECT_EQ(x.block(c.script, "PATCH2D"), c.error);
  }
}

}  // namespace
