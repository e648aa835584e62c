// In-process tests of [Patches] over grids of chosen sizes and domain boxes: the records each
// statement stores, the findings whose checks read the grid, and the grid object table. The
// catalogue is the test catalogue, whose message N reads "C<N>".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compile/coCalc.h"
#include "compile/coConfig.h"
#include "compile/coContext.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coStages.h"
#include "compile/tests/casebuild_inprocess.h"
#include "compile/tests/stlbox.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"

namespace {

using ft::Vec3;

// The grid a run sees: cells per axis and the domain box.
struct Grid {
  int mesh = 1;  // TypeMesh
  std::int32_t NX = 10, NY = 10, NZ = 10;
  co::CoDomainBox dom{0, 1, 0, 2, 0, 3};
};

// A compile of case.k in the folder up to the end of [Patches], with the grid set by hand.
struct Compile {
  co::CoContext c;
  int code = -1;                   // the stop code; -1 when [Patches] was read to its end
  std::vector<std::string> found;  // the error file's lines after the K-file's
  std::string kfile, err;
};

// [Patches] of a K-file whose results go to the folder; the patch statements follow a flow
// domain of material Water.
std::string kfile(const kvtest::TempDir& dir, int mesh, const std::string& patches) {
  return "[Macro Variables]\n[Main]\nPrefixResFiles = " + dir.root() +
         "t\nTypeMesh = " + std::to_string(mesh) +
         "\nWayOfSolve = 2\n[Solver]\n[Control]\n[Patches]\n" + "Box = Domain(10, Water)\n" +
         patches;
}

// Grid sections after [Patches] that give the structured grid g (its Y and Z start at 0).
std::string gridsections(const Grid& g) {
  const auto zone = [](std::int32_t n, float size) {
    return "Zone(1) = " + std::to_string(size) + ", " + std::to_string(n == 1 ? 1 : n - 2) +
           ", 1, 1\n";
  };
  return "[XR Grid]\nRin = " + std::to_string(g.dom.Xbeg) + "\n" + zone(g.NX, g.dom.SizeX) +
         "[YFI Grid]\n" + zone(g.NY, g.dom.SizeY) + "[ZZ Grid]\n" + zone(g.NZ, g.dom.SizeZ);
}

// The compile up to the geometry stage, with the grid given by grid sections (a structured
// grid) or set by hand (an unstructured one, whose grid stage comes later).
void prepare(Compile& r, const kvtest::TempDir& dir, const Grid& g, const std::string& patches) {
  r.kfile = dir.write("case.k", kfile(dir, g.mesh, patches) + gridsections(g));
  r.err = dir.root() + "case.err";
  co::CoContext& c = r.c;
  cbtest::readmain(c, {r.kfile, "-nologo", "-err:" + r.err}, cbtest::Catalogue::Test);
  c.grid.NX = g.NX;
  c.grid.NY = g.NY;
  c.grid.NZ = g.NZ;
  c.domain = g.dom;
}

// The geometry stage; the stop code and the findings go to r.
void geometry(Compile& r) {
  try {
    co::coBuildGeometry(r.c);
    co::coCloseUnit(r.c.diag, co::kSlotError);
  } catch (const ft::StopError& e) {
    r.code = e.code;
  }
  std::ifstream in(r.err);
  std::string line;
  std::getline(in, line);  // the K-file's own line
  while (std::getline(in, line)) r.found.push_back(line);
}

void compile(Compile& r, const kvtest::TempDir& dir, const Grid& g, const std::string& patches) {
  prepare(r, dir, g, patches);
  geometry(r);
}

// What a stored record holds.
struct Want {
  bool xtable = false;
  int type = 0, shape = 0, code = 0;
  Vec3 first{}, size{};
  int axis = 0;
  float volume = 0, area = 0;
  int matf = 0, mats = 0, model = 0;
  std::array<bool, 4> flags{};  // IsCreateSF, IsCreateSS, IsCreateSIO, IsWallBS
  int noelement = 0;
};

constexpr std::array<bool, 4> kWallBS{false, false, false, true};  // the defaults, Struct, Flow

void expectRecord(const co::CoPatch& r, const Want& w, const std::string& at) {
  const auto near = [&](float got, float want, const char* what) {
    EXPECT_NEAR(got, want, 1e-5f * std::max(1.0f, std::abs(want))) << at << " " << what;
  };
  EXPECT_EQ(static_cast<int>(r.Type), w.type) << at;
  EXPECT_EQ(static_cast<int>(r.Shape), w.shape) << at;
  EXPECT_EQ(r.TypeCode, w.code) << at;
  const float first[3] = {r.XF, r.YF, r.ZF}, size[3] = {r.SX, r.SY, r.SZ},
              last[3] = {r.XL, r.YL, r.ZL};
  for (int k = 0; k < 3; ++k) {
    near(first[k], w.first[k], "first corner");
    near(size[k], w.size[k], "size");
    near(last[k], w.first[k] + w.size[k], "last corner");
  }
  EXPECT_EQ(r.Axis, w.axis) << at;
  near(r.Volume, w.volume, "volume");
  near(r.Area, w.area, "area");
  EXPECT_EQ(r.MatF, w.matf) << at;
  EXPECT_EQ(r.MatS, w.mats) << at;
  EXPECT_EQ(r.Model, w.model) << at;
  EXPECT_EQ((std::array<bool, 4>{r.IsCreateSF, r.IsCreateSS, r.IsCreateSIO, r.IsWallBS}), w.flags)
      << at;
  EXPECT_EQ(r.NoElement, w.noelement) << at;
}

}  // namespace

TEST(CoPatches, EveryStatementKindStoresItsRecord) {
  const float s2 = std::sqrt(2.0f), below = (s2 - 1) / 2;
  const Grid cyl{.mesh = 2, .dom = {1, 2, 0, 0.5f, 0, 3}};
  const Grid uns{.mesh = 3};
  struct Case {
    const char* name;
    Grid grid;
    std::string stmt;
    Want want;
    // the finding the grid stage stops with once the record is stored; none: no stop
    const char* stop = nullptr;
  } cases[] = {
      // the code digit: value 9 of a Block with exactly 9 values, else the default
      {"block_digit",
       {},
       "B = PATCH(B, 2, 0, 0, 0, 1, 1, 1, 3)",
       {.type = 2, .shape = 3, .code = 134, .size = {1, 1, 1}, .area = 6}},
      {"block_ten_values",
       {},
       "B = PATCH(B, 2, 0, 0, 0, 1, 1, 1, 3, 5)",
       {.type = 2, .shape = 3, .code = 132, .size = {1, 1, 1}, .area = 6}},
      {"blockwall_ten_values",
       {},
       "B = PATCH(B, 1, 0, 0, 0, 1, 1, 1, 3, 5)",
       {.type = 1, .shape = 3, .code = 133, .size = {1, 1, 1}, .area = 6}},
      {"block_digit_out_of_range",
       {},
       "B = Patch(B, 2, 0, 0, 0, 1, 1, 1, 12)",
       {.type = 2, .shape = 3, .code = 132, .size = {1, 1, 1}, .area = 6}},
      {"surface_side",
       {},
       "S = PATCH(S, 6, 0, 0, 0, 0, 1, 2, -1)",
       {.type = 6, .shape = 2, .code = 120, .size = {0, 1, 2}, .axis = -1, .area = 2}},
      {"bs_flat_y",
       {},
       "W = PATCH(W, 4, 0, 0, 0, 1, 0, 3)",
       {.type = 4, .shape = 2, .code = 122, .size = {1, 0, 3}, .axis = 2, .area = 3}},
      {"point",
       {},
       "P = PATCH(P, 7, 1, 2, 3, 0, 0, 0)",
       {.type = 7, .shape = 1, .code = 121, .first = {1, 2, 3}}},
      // a negative size: the box runs from X0 over |DX|; the volume is not negative
      {"volume_negative_size",
       {},
       "V = PATCH(V, 5, 0, 0, 0, -1, 2, 3)",
       {.type = 5, .shape = 3, .code = 119, .size = {1, 2, 3}, .volume = 6}},
      {"dpatch_truncated",
       {},
       "D = DPATCH(D, 3, 2.9)",
       {.type = 3,
        .shape = 2,
        .code = 125,
        .first = {0, 2, 0},
        .size = {1, 0, 3},
        .axis = 2,
        .area = 3}},
      {"dpatch_low_z",
       {},
       "D = DPATCH(D, 4, -3)",
       {.type = 4, .shape = 2, .code = 124, .size = {1, 2, 0}, .axis = -3, .area = 2}},
      // a Struct "#x_" name: the #X_ table, the name as written
      {"struct_xtable",
       {},
       "P = PATCH(P, 7, 0, 0, 0, 0, 0, 0)\nX = PATCH(#x_steel, 8, 0, 0, 0, 1, 1, 1, Steel)",
       {.xtable = true,
        .type = 8,
        .shape = 3,
        .code = 148,
        .size = {1, 1, 1},
        .volume = 1,
        .mats = 1,
        .flags = kWallBS}},
      {"block_xname_first_table",
       {},
       "X = PATCH(#X_b, 2, 0, 0, 0, 1, 1, 1)",
       {.type = 2, .shape = 3, .code = 132, .size = {1, 1, 1}, .area = 6}},
      {"flow_digit",
       {},
       "F = PATCH(F, 10, 0, 0, 0, 1, 2, 3, Oil, 4)",
       {.type = 10,
        .shape = 3,
        .code = 167,
        .size = {1, 2, 3},
        .volume = 6,
        .matf = 2,
        .flags = kWallBS}},
      {"flow_domain_material",
       {},
       "F = PATCH(F, 10, 0, 0, 0, 1, 1, 1, WATER)",
       {.type = 10,
        .shape = 3,
        .code = 164,
        .size = {1, 1, 1},
        .volume = 1,
        .matf = 1,
        .flags = kWallBS}},
      // Porous: the flow material is the last registered; "*" defines the model here
      {"porous_defined",
       {},
       "P = PATCH(P, 9, 1, 1, 1, 2, 2, 2, *, Mesh)",
       {.type = 9,
        .shape = 3,
        .code = 180,
        .first = {1, 1, 1},
        .size = {2, 2, 2},
        .volume = 8,
        .matf = 1,
        .model = 1}},
      {"porous_structure_digit",
       {},
       "P = PATCH(P, 9, 0, 0, 0, 1, 1, 1, Steel, Mesh, 2)",
       {.type = 9,
        .shape = 3,
        .code = 181,
        .size = {1, 1, 1},
        .volume = 1,
        .matf = 1,
        .mats = 1,
        .model = 1}},
      {"keys",
       {},
       "IsCreateSF = T\nIsWallBS = F\nIsCreateSIO = Yes\nF = PATCH(F, 10, 0, 0, 0, 1, 1, 1, Oil)",
       {.type = 10,
        .shape = 3,
        .code = 164,
        .size = {1, 1, 1},
        .volume = 1,
        .matf = 2,
        .flags = {true, false, true, false}}},
      // contour bodies: the unit square extruded by 1 along Z
      {"contour_flow",
       {},
       "C = 2DPATCH(C, 10, 0, 0, 0, 1, 1, 1, SQUARE, 3, Oil)",
       {.type = 10,
        .shape = 4,
        .code = 164,
        .size = {1, 1, 1},
        .axis = 3,
        .volume = 1,
        .area = 6,
        .matf = 2,
        .flags = kWallBS,
        .noelement = 4}},
      {"contour_block",
       {},
       "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, square, 3)",
       {.type = 2,
        .shape = 4,
        .code = 132,
        .size = {1, 1, 1},
        .axis = 3,
        .area = 6,
        .noelement = 4}},
      {"contour_bs",
       {},
       "C = 2DPATCH(C, 4, 0, 0, 0.5, 1, 1, 1, square, 3)",
       {.type = 4,
        .shape = 4,
        .code = 122,
        .first = {0, 0, 0.5f},
        .size = {1, 1, 0},
        .axis = 3,
        .area = 1,
        .noelement = 4}},
      {"contour_one_cell_axis",
       {.NZ = 1},
       "C = 2DPATCH(C, 8, 0, 0, 0, 1, 1, 1, square, 3, Steel)",
       {.type = 8,
        .shape = 4,
        .code = 148,
        .size = {1, 1, 1},
        .axis = 3,
        .volume = 3,
        .area = 12,
        .mats = 1,
        .flags = kWallBS,
        .noelement = 4}},
      // a surface body: the unit cube fitted into 1 x 2 x 3
      {"surface",
       {},
       "S = 3DPATCH(S, 8, 0, 0, 0, 1, 2, 3, cube, Steel)",
       {.type = 8,
        .shape = 5,
        .code = 148,
        .size = {1, 2, 3},
        .volume = 6,
        .area = 22,
        .mats = 1,
        .flags = kWallBS,
        .noelement = 12}},
      // cylindrical boxes and faces (X the radius, Y the angle)
      {"cyl_block",
       cyl,
       "B = PATCH(B, 2, 2, 0, 0, 1, 0.5, 3)",
       {.type = 2, .shape = 3, .code = 132, .first = {2, 0, 0}, .size = {1, 0.5f, 3}, .area = 16}},
      {"cyl_volume",
       cyl,
       "V = PATCH(V, 5, 2, 0, 0, 1, 0.5, 3)",
       {.type = 5,
        .shape = 3,
        .code = 119,
        .first = {2, 0, 0},
        .size = {1, 0.5f, 3},
        .volume = 3.75f}},
      {"cyl_bs_radius",
       cyl,
       "W = PATCH(W, 4, 3, 0, 0, 0, 0.5, 3)",
       {.type = 4,
        .shape = 2,
        .code = 122,
        .first = {3, 0, 0},
        .size = {0, 0.5f, 3},
        .axis = 1,
        .area = 4.5f}},
      {"cyl_face_outer",
       cyl,
       "D = DPATCH(D, 4, 1)",
       {.type = 4,
        .shape = 2,
        .code = 124,
        .first = {3, 0, 0},
        .size = {0, 0.5f, 3},
        .axis = 1,
        .area = 4.5f}},
      {"cyl_face_end",
       cyl,
       "D = DPATCH(D, 4, 3)",
       {.type = 4,
        .shape = 2,
        .code = 124,
        .first = {1, 0, 3},
        .size = {2, 0.5f, 0},
        .axis = 3,
        .area = 2}},
      {"cyl_contour",
       cyl,
       "C = 2DPATCH(C, 10, 2, 0, 0, 1, 0.5, 1, square, 3, Oil)",
       {.type = 10,
        .shape = 4,
        .code = 164,
        .first = {2, 0, 0},
        .size = {1, 0.5f, 1},
        .axis = 3,
        .matf = 2,
        .flags = kWallBS,
        .noelement = 4}},
      // rotated boxes on the unstructured Cartesian grid
      {"rotated_cube",
       uns,
       "R = ROTPATCH(R, 2, 0, 0, 0, 1, 1, 1, 3, 45)",
       {.type = 2,
        .shape = 6,
        .code = 132,
        .first = {-below, -below, 0},
        .size = {s2, s2, 1},
        .axis = 3,
        .volume = 1}},
      {"rotated_volume",
       uns,
       "R = ROTPATCH(R, 5, 0, 0, 0, 1, 1, 1, 1, 0)",
       {.type = 5, .shape = 6, .code = 151, .size = {1, 1, 1}, .axis = 1, .volume = 1},
       // a rotated Volume box makes no object of its own: it must take a parent's faces
       "C187 RotPatch"},
  };
  for (const auto& k : cases) {
    kvtest::TempDir dir;
    dir.write("square.2gr", "0, 0\n1, 0\n1, 1\n0, 1\n");
    cbtest::writeboxstl(dir.root() + "cube.stl", 0, 1);
    Compile r;
    compile(r, dir, k.grid, std::string(k.stmt) + "\n");
    if (k.stop != nullptr) {
      EXPECT_EQ(r.code, 8) << k.name;
      ASSERT_FALSE(r.found.empty()) << k.name;
      EXPECT_NE(r.found.back().find(k.stop), std::string::npos) << r.found.back();
    } else {
      ASSERT_EQ(r.code, -1) << k.name << ": " << (r.found.empty() ? "" : r.found.back());
    }
    const auto& table = k.want.xtable ? r.c.patches.xtable : r.c.patches.table;
    ASSERT_EQ(table.size(), 1u) << k.name;
    EXPECT_EQ(r.c.patches.xtable.size(), k.want.xtable ? 1u : 0u) << k.name;
    expectRecord(table[0], k.want, k.name);
  }
}

TEST(CoPatches, NamesMaterialsAndModelsOfTheSection) {
  kvtest::TempDir dir;
  Compile r;
  compile(r, dir, {},
          "IsCreateSS = T\n"
          "S = PATCH(#X_a_very_long_name, 8, 0, 0, 0, 1, 1, 1, Steel)\n"
          "P = PATCH(P, 9, 1, 2, 3, 4, 6, 8, *, Mesh)\n"
          "Q = PATCH(Q, 10, 0, 0, 0, 1, 1, 1, Oil)\n"
          "N = PATCH(N, 9, 0, 0, 0, 1, 1, 1, steel, Grid)\n"
          "Other = Mystery(1, 2)\n"
          "NoQualifier = 3\n");
  ASSERT_EQ(r.code, -1) << (r.found.empty() ? "" : r.found.back());
  const co::CoPatches& p = r.c.patches;
  EXPECT_EQ(p.domain, co::CoDomainKind::Flow);
  EXPECT_TRUE(p.isstruct);
  EXPECT_FALSE(p.is2d || p.is3d);
  ASSERT_EQ(p.xtable.size(), 1u);
  EXPECT_EQ(p.xtable[0].Name, "#X_a_very_long_n");  // cut to 16 bytes
  EXPECT_TRUE(p.xtable[0].IsCreateSS);
  ASSERT_EQ(p.table.size(), 3u);
  EXPECT_EQ(p.table[2].MatF, 2);  // after Oil
  EXPECT_EQ(p.table[2].MatS, 1);  // Steel again
  EXPECT_EQ(p.table[2].Model, 2);
  EXPECT_EQ(r.c.names.fmat, (std::vector<std::string>{"Water", "Oil"}));
  EXPECT_EQ(r.c.names.smat, (std::vector<std::string>{"Steel"}));
  ASSERT_EQ(r.c.names.fsmodel.size(), 2u);
  EXPECT_EQ(r.c.names.fsmodel[0].defined, 1);
  EXPECT_EQ(r.c.names.fsmodel[1].defined, 0);
  ASSERT_EQ(p.porous.size(), 1u);
  EXPECT_EQ(p.porous[0].model, 1);
  EXPECT_EQ(p.porous[0].corner, (Vec3{1, 2, 3}));
  EXPECT_EQ(p.porous[0].half, (Vec3{2, 3, 4}));
  EXPECT_EQ(co::coFindPatch(p, "q", r.c.diag.tools.os), 2);
}

TEST(CoPatches, FindingsThatReadTheGrid) {
  struct Case {
    const char* name;
    Grid grid;
    std::string stmt;
    std::string line;  // the finding after "case.k(<line of the statement>) : {Patches}: "
  } cases[] = {
      {"dpatch_one_cell", {.NY = 1}, "D = DPATCH(D, 3, -2)", "C11 DPatch"},
      {"dpatch_direction", {}, "D = DPATCH(D, 3, 4)", "C11 DPatch"},
      {"contour_axis", {}, "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, square, 0)", "C14"},
      {"contour_plane_one_cell",
       {.NX = 1},
       "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, square, 2)",
       "C14"},
      {"surface_one_cell", {.NZ = 1}, "S = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, cube)", "C19"},
      {"contour_missing", {}, "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, Lost, 3)", "C21 \"Lost\" !"},
      {"contour_too_long", {}, "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, long, 3)", "C23"},
      {"contour_no_comma", {}, "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, nocomma, 3)", "C24"},
      {"contour_formula", {}, "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, formula, 3)", "C24"},
      {"contour_porous_model",
       {},
       "C = 2DPATCH(C, 9, 0, 0, 0, 1, 1, 1, square, 3, Steel, *)",
       "C10 2DPatch"},
      {"contour_porous_here",
       {},
       "C = 2DPATCH(C, 9, 0, 0, 0, 1, 1, 1, square, 3, *, M)",
       "C10 2DPatch"},
  };
  for (const auto& k : cases) {
    kvtest::TempDir dir;
    dir.write("square.2gr", "0, 0\n1, 0\n1, 1\n0, 1\n");
    dir.write("nocomma.2gr", "0, 0\n1 0\n");
    dir.write("formula.2gr", "0, 0\n1, 2*(\n");
    std::string longer;
    for (int i = 0; i <= co::kMaxContourPoints; ++i) longer += "0, 0\n";
    dir.write("long.2gr", longer);
    cbtest::writeboxstl(dir.root() + "cube.stl", 0, 1);
    Compile r;
    compile(r, dir, k.grid, k.stmt + "\n");
    EXPECT_EQ(r.code, 8) << k.name;
    // the statement is line 10 of the K-file
    EXPECT_EQ(r.found,
              (std::vector<std::string>{"Error: " + r.kfile + "(10) : {Patches}: " + k.line}))
        << k.name;
  }
}

TEST(CoPatches, SurfaceFileThatCannotBeOpenedIsMessage22) {
  kvtest::TempDir dir;
  dir.write("body.tri", "0 0 0 1 0 0 0 1 0\n");
  Compile r;
  prepare(r, dir, {}, "S = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, body)\n");
  // The file is there, but it cannot be opened: the process may open one more file (the
  // geometry file) and no other. The K-file was read into memory before.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowest = ::dup(0);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  geometry(r);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(r.code, 8);
  EXPECT_EQ(r.found, (std::vector<std::string>{"Error: " + r.kfile + "(10) : {Patches}: C22 \"" +
                                               dir.root() + "body.tri\""}));
}

TEST(CoObjects, AddFindAndBoundaryIndex) {
  co::CoDiag d;
  co::CoObjects o;
  const ft::OsRule os = d.tools.os;
  EXPECT_EQ(co::coAddObject(o, d, "Inlet", 3, 2, 4, 1, 1, 5, 6, true), 1);
  const co::CoObject& ob = o.list[0];
  EXPECT_EQ(ob.Flags.size(), 3u * 1u * 2u);
  EXPECT_TRUE(ob.IsWall && ob.IsMapCV && !ob.IsVolume);
  EXPECT_EQ(ob.IsActive, 1);
  EXPECT_EQ(ob.Kind, 3);
  o.list[0].flag(4, 1, 6) = 7;
  EXPECT_EQ(o.list[0].Flags.back(), 7);
  EXPECT_EQ(co::coAddObject(o, d, "b", 1, 1, 1, 1, 1, 1, 1, false), 2);
  EXPECT_EQ(co::coAddObject(o, d, "c", 1, 1, 0, 1, 1, 1, 1, false), 3);
  EXPECT_EQ(o.list[2].Flags.size(), 0u);  // an empty box has no flag words
  o.list[1].IsActive = 0;
  EXPECT_EQ(co::coFindObject(o, "C", os), 3);
  EXPECT_EQ(co::coFindObject(o, "inlet ", os), 1);
  EXPECT_EQ(co::coFindObject(o, "d", os), 0);
  const int want[] = {0, 1, 1, 2, 2};  // n = 0..4: the inactive object 2 is not counted
  for (int k = 0; k <= 4; ++k) EXPECT_EQ(co::coObjBoundaryIndex(o, k), want[k]) << k;
  EXPECT_EQ(co::coObjBoundaryIndex(co::CoObjects{}, 1), 0);
}

TEST(CoObjects, DuplicateNameAndTooManyObjects) {
  kvtest::TempDir dir;
  const std::string err = dir.root() + "objects.err";
  struct Case {
    const char* name;
    int before;  // objects already in the table
    std::string add;
    std::string line;
  } cases[] = {
      {"duplicate", 1, "O1 ", "Error:  : PATCH \"O1\" C36"},
      {"too_many", co::kMaxObjects, "One_more", "Error:  : C35"},
  };
  for (const auto& k : cases) {
    co::CoDiag d;
    co::coInitIO(d);
    d.tools.pathkvor = std::string(KV_TESTSTAGE) + "/";
    d.tools.lang = "tt";
    d.msgs = co::coLoadMessages(d.tools, co::coCalcDefaultMessages());
    ASSERT_TRUE(co::coOpenTextUnit(d, co::kSlotError, err, true));
    co::CoObjects o;
    for (int i = 1; i <= k.before; ++i)
      co::coAddObject(o, d, kvtest::numbered('o', i), 1, 1, 1, 1, 1, 1, 1, false);
    EXPECT_THROW(co::coAddObject(o, d, k.add, 1, 1, 1, 1, 1, 1, 1, false), ft::StopError) << k.name;
    EXPECT_EQ(o.list.size(), static_cast<std::size_t>(k.before)) << k.name;
    std::ifstream in(err);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, k.line) << k.name;
  }
}
