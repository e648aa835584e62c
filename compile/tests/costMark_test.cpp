// In-process tests of the cell marking and the grid objects of the structured grid: small
// K-files compiled through the geometry stage on grids of unit cells, then the materials of
// chosen cells and the objects checked against values worked out by hand. The catalogue is
// the test catalogue, whose message N reads "C<N>".
#include "compile/costMark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coStages.h"
#include "compile/costObj.h"
#include "compile/tests/casebuild_inprocess.h"
#include "compile/tests/stlbox.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"

namespace {

// A grid of n unit cells from 0 along each axis (no section: one cell). With n inner cells
// the cell of [k, k+1] has the index k + 2.
struct Cells {
  int nx = 6, ny = 6, nz = 6;
};

std::string gridsections(const Cells& n) {
  const auto axis = [](const char* head, int cells) {
    if (cells <= 1) return std::string();
    return std::string(head) + "Zone(1) = " + std::to_string(cells) + ", " + std::to_string(cells) +
           ", 1, 1\n";
  };
  return axis("[XR Grid]\n", n.nx) + axis("[YFI Grid]\n", n.ny) + axis("[ZZ Grid]\n", n.nz);
}

// A compile of case.k through the geometry stage.
struct Compile {
  co::CoContext c;
  int code = -1;                   // the stop code; -1 when the stage ran to its end
  std::vector<std::string> found;  // the error file's lines after the K-file's
};

// The keys of [Main] (one line by default: the domain is then on line 9), the patches, the grid
// sections (by default 6 x 6 x 6 unit cells).
void compile(Compile& r, const kvtest::TempDir& dir, const std::string& patches,
             const std::string& grid = gridsections({}), const std::string& main = "TypeMesh = 1") {
  const std::string kfile = dir.write(
      "case.k", "[Macro Variables]\n[Main]\nPrefixResFiles = " + dir.root() + "t\n" + main +
                    "\nWayOfSolve = 2\n[Solver]\n[Control]\n[Patches]\n" + patches + grid);
  r.code = cbtest::compilegeometry(r.c, kfile, dir.root() + "case.err", r.found, false);
}

const co::CoObject* object(const Compile& r, const std::string& name) {
  for (const co::CoObject& ob : r.c.objects.list)
    if (ob.Name == name) return &ob;
  return nullptr;
}

// The materials a cell (ix, iy, iz) ends with.
struct CellWant {
  std::int32_t ix, iy, iz;
  int matf, mats, model;
};

TEST(CostBuildCells, MaterialsOfChosenCells) {
  // inner cells 2..7 on each axis; a cube of [2, 4]^3 covers the cells 4..5
  const std::string flowcube = "F = PATCH(F, 10, 1, 1, 1, 4, 4, 4, Oil)\n";
  const std::string blockcube = "B = PATCH(B, 2, 2, 2, 2, 2, 2, 2)\n";
  // a case has one patch at least; a point patch marks no cell
  const std::string probe = "P = PATCH(P, 7, 1, 1, 1, 0, 0, 0)\n";
  const struct Case {
    const char* name;
    std::string patches, main;
    std::vector<CellWant> cells;
  } cases[] = {
      // the Block patch comes after the Flow patch and cuts it
      {"block_domain",
       "Box = Domain(2)\n" + flowcube + blockcube,
       "TypeMesh = 1",
       {{4, 4, 4, 0, 0, 0},
        {5, 5, 5, 0, 0, 0},
        {3, 3, 3, 1, 0, 0},
        {6, 6, 6, 1, 0, 0},
        {2, 2, 2, 0, 0, 0},
        {7, 4, 4, 0, 0, 0},
        {1, 4, 4, 0, 0, 0}}},
      // the Block patch comes first, and the Flow patch skips its blocked cells; the material
      // Water of the domain is 1, Oil 2
      {"flow_domain",
       "Box = Domain(10, Water)\n" + flowcube + blockcube,
       "TypeMesh = 1",
       {{4, 4, 4, 0, 0, 0},
        {5, 5, 5, 0, 0, 0},
        {3, 3, 3, 2, 0, 0},
        {6, 6, 6, 2, 0, 0},
        {2, 2, 2, 1, 0, 0},
        {7, 4, 4, 1, 0, 0},
        {1, 4, 4, 0, 0, 0}}},
      {"porous_in_flow",
       "Box = Domain(10, Water)\nP = PATCH(P, 9, 2, 2, 2, 2, 2, 2, Steel, Mesh)\n",
       "TypeMesh = 1",
       {{4, 4, 4, 1, 1, 1}, {5, 5, 5, 1, 1, 1}, {3, 4, 4, 1, 0, 0}, {6, 5, 5, 1, 0, 0}}},
      // the cyclic layers over the whole extent of X and Y, boundary rows included; the
      // boundary layers of X stay empty
      {"cyclic_z",
       "Box = Domain(10, Water)\n" + probe,
       "TypeMesh = 1\nIsCycleBCZ = T",
       {{1, 1, 1, 1, 0, 0},
        {8, 8, 8, 1, 0, 0},
        {1, 4, 8, 1, 0, 0},
        {4, 4, 1, 1, 0, 0},
        {1, 4, 4, 0, 0, 0},
        {4, 8, 4, 0, 0, 0},
        {4, 4, 4, 1, 0, 0}}},
      {"no_patches",
       "Box = Domain(10, Water)\n" + probe,
       "TypeMesh = 1",
       {{2, 2, 2, 1, 0, 0},
        {7, 7, 7, 1, 0, 0},
        {2, 7, 4, 1, 0, 0},
        {1, 4, 4, 0, 0, 0},
        {8, 4, 4, 0, 0, 0},
        {4, 4, 8, 0, 0, 0}}},
      // Oil is the first flow material here
      {"struct_domain",
       "Box = Domain(8, Steel)\n" + flowcube,
       "TypeMesh = 1",
       {{4, 4, 4, 1, 0, 0}, {2, 2, 2, 0, 1, 0}, {1, 2, 2, 0, 0, 0}}},
  };
  for (const Case& k : cases) {
    kvtest::TempDir dir;
    Compile r;
    compile(r, dir, k.patches, gridsections({}), k.main);
    ASSERT_EQ(r.code, -1) << k.name << ": " << (r.found.empty() ? "" : r.found.back());
    const co::CostGrid& g = r.c.stgrid;
    for (const CellWant& c : k.cells) {
      const std::string at = std::string(k.name) + " cell " + std::to_string(c.ix) + "," +
                             std::to_string(c.iy) + "," + std::to_string(c.iz);
      EXPECT_EQ(g.MatF(c.ix, c.iy, c.iz), c.matf) << at;
      EXPECT_EQ(g.MatS(c.ix, c.iy, c.iz), c.mats) << at;
      EXPECT_EQ(g.ModelFS(c.ix, c.iy, c.iz), c.model) << at;
    }
  }
}

// The cells every inner cell of the grid ends with, as MatF values, ix fastest.
std::vector<int> flowmap(const co::CostGrid& g) {
  std::vector<int> out;
  for (std::int32_t iz = 1; iz <= g.NZ; ++iz)
    for (std::int32_t iy = 1; iy <= g.NY; ++iy)
      for (std::int32_t ix = 1; ix <= g.NX; ++ix) out.push_back(g.MatF(ix, iy, iz));
  return out;
}

TEST(CostBuildCells, SurfaceBodyOfABoxMarksTheCellsOfTheCubePatch) {
  const struct {
    const char* type;  // Block in a Flow domain, Flow in a Block domain
    const char* domain;
  } cases[] = {{"2", "Box = Domain(10, Water)\n"}, {"10", "Box = Domain(2)\n"}};
  for (const auto& k : cases) {
    kvtest::TempDir dir;
    cbtest::writeboxstl(dir.root() + "box.stl", 0, 1);
    const std::string extra = std::string(k.type) == "10" ? ", Water" : "";
    Compile cube, body;
    compile(
        cube, dir,
        k.domain + std::string("C = PATCH(C, ") + k.type + ", 1, 2, 1, 3, 2, 4" + extra + ")\n");
    compile(body, dir,
            k.domain + std::string("S = 3DPATCH(S, ") + k.type + ", 1, 2, 1, 3, 2, 4, box" + extra +
                ")\n");
    ASSERT_EQ(cube.code, -1) << (cube.found.empty() ? "" : cube.found.back());
    ASSERT_EQ(body.code, -1) << (body.found.empty() ? "" : body.found.back());
    const std::vector<int> want = flowmap(cube.c.stgrid);
    EXPECT_EQ(flowmap(body.c.stgrid), want) << k.type;
    // the box marks its 3 x 2 x 4 cells: flow in a blocked domain, blocked among the 6^3
    // flow cells (with the 8^3 - 6^3 boundary cells, blocked too)
    const bool flow = std::string(k.type) == "10";
    EXPECT_EQ(std::count(want.begin(), want.end(), flow ? 1 : 0), flow ? 24 : 24 + 8 * 8 * 8 - 216)
        << k.type;
  }
}

// What an object ends with.
struct ObjWant {
  const char* name;
  std::int32_t kind;
  std::array<std::int32_t, 6> box;  // ixF, ixL, iyF, iyL, izF, izL after the shrink
  float vol, area;                  // VolGrid, AreaGrid
  bool mapcv = true;
  std::int16_t uniform = 0;  // when not IsMapCV
};

void expectObjects(const Compile& r, const std::vector<ObjWant>& want, const std::string& at) {
  ASSERT_EQ(r.c.objects.list.size(), want.size()) << at;
  for (std::size_t n = 0; n < want.size(); ++n) {
    const co::CoObject& ob = r.c.objects.list[n];
    const ObjWant& w = want[n];
    const std::string what = at + " object " + w.name;
    EXPECT_EQ(ob.Name, w.name) << what;
    EXPECT_EQ(ob.Kind, w.kind) << what;
    EXPECT_EQ(ob.IsActive, 1) << what;
    EXPECT_EQ((std::array{ob.ixF, ob.ixL, ob.iyF, ob.iyL, ob.izF, ob.izL}), w.box) << what;
    EXPECT_NEAR(ob.VolGrid, w.vol, 2e-6f * std::max(1.0f, w.vol)) << what;
    EXPECT_NEAR(ob.AreaGrid, w.area, 2e-6f * std::max(1.0f, w.area)) << what;
    EXPECT_EQ(ob.IsMapCV, w.mapcv) << what;
    if (!w.mapcv) {
      EXPECT_EQ(ob.Uniform, w.uniform) << what;
    }
    EXPECT_EQ(ob.Flags.size(), w.mapcv ? ob.boxcells() : 0u) << what;
  }
}

// Objects of small cases on the 6 x 6 x 6 grid of unit cells (cell of [k, k+1]: index k + 2).
TEST(CostMarkPatches, ObjectsAgainstHandValues) {
  const struct Case {
    const char* name;
    std::string patches;
    std::vector<ObjWant> objects;
  } cases[] = {
      // the cube [2, 4]^3 (cells 4..5) on grid faces: its faces toward the flow cells around
      // it, seen from those cells, 6 x 4 = 24
      {"block_cube",
       "Box = Domain(10, Water)\nB = PATCH(B, 2, 2, 2, 2, 2, 2, 2)\n",
       {{"B", 4, {3, 6, 3, 6, 3, 6}, 0, 24}}},
      // plates on the cube's faces x = 4 and x = 2: between a flow cell and a blocked one
      // each keeps only the face toward the blocked cell, W in cell 6 and E in cell 3, one
      // bit over the whole layer; the cube's own object gives them up (the later object wins)
      {"bs_plates",
       "Box = Domain(10, Water)\nB = PATCH(B, 2, 2, 2, 2, 2, 2, 2)\n"
       "W1 = PATCH(W1, 4, 4, 2, 2, 0, 2, 2)\nW2 = PATCH(W2, 4, 2, 2, 2, 0, 2, 2)\n",
       {{"B", 4, {4, 5, 3, 6, 3, 6}, 0, 16},
        {"W1", 4, {6, 6, 4, 5, 4, 5}, 0, 4, false, 1},
        {"W2", 4, {3, 3, 4, 5, 4, 5}, 0, 4, false, 2}}},
      // two flow columns of 2 x 2 over x in [1, 4] and [2, 5] in a structure: the shared
      // faces of [2, 4] go to the later patch; F1 keeps its end x = 1 and the four sides of
      // [1, 2]: 4 + 4 x 2 = 12; F2 its end x = 5 and the sides of [2, 5]: 4 + 4 x 6 = 28
      {"flow_shared_faces",
       "Box = Domain(8, Steel)\nF1 = PATCH(F1, 10, 1, 1, 1, 3, 2, 2, Water)\n"
       "F2 = PATCH(F2, 10, 2, 1, 1, 3, 2, 2, Water)\n",
       {{"F1", 1, {3, 5, 3, 4, 3, 4}, 12, 0, false, 128},
        {"FS_F1", 5, {3, 3, 3, 4, 3, 4}, 0, 12},
        {"F2", 1, {4, 6, 3, 4, 3, 4}, 12, 0, false, 128},
        {"FS_F2", 5, {4, 6, 3, 4, 3, 4}, 0, 28}}},
      // two structure columns the same way in a flow: the overlap [2, 4] (volume 8) leaves
      // the earlier object; the flow-structure faces of each go with it
      {"struct_overlap",
       "Box = Domain(10, Water)\nS1 = PATCH(S1, 8, 1, 1, 1, 3, 2, 2, Steel)\n"
       "S2 = PATCH(S2, 8, 2, 1, 1, 3, 2, 2, Steel)\n",
       {{"S1", 1, {3, 3, 3, 4, 3, 4}, 4, 0, false, 128},
        {"FS_S1", 5, {2, 3, 2, 5, 2, 5}, 0, 12},
        {"S2", 1, {4, 6, 3, 4, 3, 4}, 12, 0, false, 128},
        {"FS_S2", 5, {4, 7, 2, 5, 2, 5}, 0, 28}}},
  };
  for (const Case& k : cases) {
    kvtest::TempDir dir;
    Compile r;
    compile(r, dir, k.patches);
    ASSERT_EQ(r.code, -1) << k.name << ": " << (r.found.empty() ? "" : r.found.back());
    EXPECT_EQ(r.found, std::vector<std::string>{}) << k.name;
    expectObjects(r, k.objects, k.name);
  }
}

// A flow sector of a cylindrical grid: radius 1..3 in 4 cells, angle 0..0.5 in 5 cells, Z
// 0..2 in 2 cells. The patch covers r 1.5..2.5, angle 0.1..0.4, all of Z on grid faces; its
// volume on the grid is (2.5^2 - 1.5^2) / 2 x 0.3 x 2 = 1.2.
TEST(CostMarkPatches, CylindricalSectorVolume) {
  kvtest::TempDir dir;
  Compile r;
  compile(r, dir, "Box = Domain(2)\nF = PATCH(F, 10, 1.5, 0.1, 0, 1, 0.3, 2, Water)\n",
          "[XR Grid]\nRin = 1\nZone(1) = 2, 4, 1, 1\n[YFI Grid]\nZone(1) = 0.5, 5, 1, 1\n"
          "[ZZ Grid]\nZone(1) = 2, 2, 1, 1\n",
          "TypeMesh = 2");
  ASSERT_EQ(r.code, -1) << (r.found.empty() ? "" : r.found.back());
  const co::CoObject* f = object(r, "F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Kind, 1);
  EXPECT_EQ((std::array{f->ixF, f->ixL, f->iyF, f->iyL, f->izF, f->izL}),
            (std::array<std::int32_t, 6>{3, 4, 3, 5, 2, 3}));
  const double want = (2.5 * 2.5 - 1.5 * 1.5) / 2 * 0.3 * 2;
  EXPECT_NEAR(f->VolGrid, want, 1e-6 * want);  // sums of 12 cells in float
  // its "BS_" object in the blocked domain: two annulus ends, two radial sides, the inner
  // and the outer arc
  const co::CoObject* bs = object(r, "BS_F");
  ASSERT_NE(bs, nullptr);
  const double area = 2 * (2.5 * 2.5 - 1.5 * 1.5) / 2 * 0.3 + 2 * 1.0 * 2 + (1.5 + 2.5) * 0.3 * 2;
  EXPECT_NEAR(bs->AreaGrid, area, 1e-6 * area);
}

// The findings of the marking stage, as the error file's lines (after the folder of case.k).
TEST(CostMarkPatches, Findings) {
  const struct Case {
    const char* name;
    std::string patches, after;
    int code;
    std::vector<std::string> found;
  } cases[] = {
      // no [ZZ Grid]: one cell along Z
      {"bs_degenerate_axis",
       "Box = Domain(10, Water)\nW = PATCH(W, 4, 1, 1, 0.5, 2, 2, 0)\n",
       gridsections({6, 6, 1}),
       8,
       {"case.k(10) : {Patches}: C101 BS patch"}},
      {"surface_degenerate_axis",
       "Box = Domain(10, Water)\nS = PATCH(S, 6, 0.5, 1, 1, 0, 2, 2, 1)\n",
       gridsections({1, 6, 6}),
       8,
       {"case.k(10) : {Patches}: C101 Surface patch"}},
      // a plate between two flow cells has no side to stand on
      {"bs_between_flow_cells",
       "Box = Domain(10, Water)\nWall_x3 = PATCH(Wall_x3, 4, 3, 1, 1, 0, 2, 2)\n",
       gridsections({}),
       8,
       {"case.k(10) : {Patches}: C102: Wall_x3"}},
      // a volume over blocked cells only stays, inactive; the compile goes on
      {"volume_over_blocked_cells",
       "Box = Domain(10, Water)\nB = PATCH(B, 2, 2, 2, 2, 2, 2, 2)\n"
       "V = PATCH(V, 5, 2, 2, 2, 1, 1, 1)\n",
       gridsections({}),
       -1,
       {"case.k(11) : {Patches}: C103 \"V\" !"}},
  };
  for (const Case& k : cases) {
    kvtest::TempDir dir;
    Compile r;
    compile(r, dir, k.patches, k.after);
    EXPECT_EQ(r.code, k.code) << k.name;
    std::vector<std::string> want;
    for (const std::string& l : k.found)
      want.push_back((k.code == 8 && &l == &k.found.back() ? "Error: " : "") + dir.root() + l);
    EXPECT_EQ(r.found, want) << k.name;
    if (k.code != -1) continue;
    const co::CoObject* v = object(r, "V");
    ASSERT_NE(v, nullptr) << k.name;
    EXPECT_EQ(v->IsActive, 0) << k.name;
    EXPECT_EQ((std::array{v->ixF, v->ixL, v->iyF, v->iyL, v->izF, v->izL}),
              (std::array<std::int32_t, 6>{}))
        << k.name;
  }
}

// A patch whose box lies wholly beyond the domain along an axis of more than one cell is named
// in a warning (its cells are still taken at the domain's edge); a patch on the domain's face,
// or within 1 % of the end cell beyond it, is not, nor one beyond a one-cell axis.
TEST(CostMarkPatches, PatchBeyondTheDomainIsNamed) {
  const struct Case {
    const char* name;
    std::string patch, grid;
    bool named;
  } cases[] = {
      {"plate_beyond_high_x", "P = PATCH(P, 4, 7, 1, 1, 0, 2, 2)\n", gridsections({}), true},
      {"plate_just_beyond_the_snap", "P = PATCH(P, 4, 6.02, 1, 1, 0, 2, 2)\n", gridsections({}),
       true},
      {"volume_below_low_z", "P = PATCH(P, 5, 1, 1, -3, 1, 1, 1)\n", gridsections({}), true},
      {"wall_beyond_high_y", "P = PATCH(P, 3, 1, 6.5, 1, 2, 0, 2)\n", gridsections({}), true},
      {"plate_on_the_face", "P = PATCH(P, 4, 6, 1, 1, 0, 2, 2)\n", gridsections({}), false},
      {"plate_within_the_snap", "P = PATCH(P, 4, 6.005, 1, 1, 0, 2, 2)\n", gridsections({}), false},
      {"volume_across_the_face", "P = PATCH(P, 5, 5, 1, 1, 3, 1, 1)\n", gridsections({}), false},
      {"beyond_a_one_cell_axis", "P = PATCH(P, 5, 1, 1, 5, 1, 1, 1)\n", gridsections({6, 6, 1}),
       false},
  };
  for (const Case& k : cases) {
    kvtest::TempDir dir;
    Compile r;
    compile(r, dir, "Box = Domain(10, Water)\n" + k.patch, k.grid);
    EXPECT_EQ(r.code, -1) << k.name;
    const std::vector<std::string> want = {dir.root() + "case.k(10) : {Patches}: C191 \"P\""};
    EXPECT_EQ(r.found, k.named ? want : std::vector<std::string>{}) << k.name;
  }
}

// A BS or Surface patch whose axis is none of the six directions (a record the reader never
// makes) is rejected like a plate on a degenerate axis instead of reading out of range.
TEST(CostMarkPatches, PlateWithoutAnAxisDirectionStops) {
  for (const std::int32_t axis : {0, 4, -4}) {
    for (const char* stmt :
         {"W = PATCH(W, 4, 4, 2, 2, 0, 2, 2)\n", "W = PATCH(W, 6, 4, 2, 2, 0, 2, 2, 1)\n"}) {
      kvtest::TempDir dir;
      Compile r;
      compile(r, dir,
              std::string("Box = Domain(10, Water)\nB = PATCH(B, 2, 2, 2, 2, 2, 2, 2)\n") + stmt);
      ASSERT_EQ(r.code, -1) << stmt << (r.found.empty() ? "" : r.found.back());
      co::CoPatches patches = r.c.patches;
      co::CoPatch& w = patches.table.back();
      w.Axis = axis;
      co::CostMarking m{r.c.diag, r.c.mainset, patches, r.c.names, r.c.stgrid, r.c.objects};
      const std::size_t before = r.c.objects.list.size();
      const bool bs = w.Type == co::CoPatchType::BS;
      try {
        if (bs)
          co::costBSPatch(m, static_cast<int>(patches.table.size()), co::CostBodyMode::Box);
        else
          co::costSurfacePatch(m, static_cast<int>(patches.table.size()), co::CostBodyMode::Box);
        ADD_FAILURE() << stmt << " axis " << axis << ": no stop";
      } catch (const ft::StopError& e) {
        EXPECT_EQ(e.code, 8) << stmt << " axis " << axis;
      }
      EXPECT_EQ(r.c.objects.list.size(), before) << stmt << " axis " << axis;
    }
  }
}

}  // namespace
