// The serial read of casebuild's unstructured grids: the same grid in the binary and the text
// form, volumes and closed cells, interpolation weights, periodic faces, contact faces, the
// sector grid, a grid file of version 210 and one without Z refinement, and the patches.
#include "core/grid/uskRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "core/testing/uskgrids.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

using usktest::Loaded;

// Each variant compiled once per test program: its K-file text and PrefixResFiles. CTest runs
// the tests of this file side by side, each in a program of its own, so each test compiles in a
// folder of its own.
const usktest::Compiled& compiled(const std::string& name) {
  static std::map<std::string, usktest::Compiled> done;
  const auto found = done.find(name);
  if (found != done.end()) return found->second;
  const std::string text = "IsBinFormat = F\n";
  std::string k, prefix = "t";
  if (name == "obstacle") {
    k = usktest::edited(usktest::obstacleK(), {});
  } else if (name == "obstacle text") {
    k = usktest::edited(usktest::obstacleK(), {{"[Main]\n", "[Main]\n" + text}});
  } else if (name == "cavity" || name == "cavity text") {
    // the cavity 1.25 wide: its finest cells of 1/32 have coordinates that the text form's six
    // decimals hold exactly (casebuild sums the finest widths in single precision, which for
    // widths like 0.0025 leaves coordinates the text form rounds)
    k = usktest::edited(
        usktest::cavityK(),
        {{"L = 0.1", "L = 1.25"}, {"[Main]\n", name == "cavity" ? "[Main]\n" : "[Main]\n" + text}});
    prefix = "cavityoct";
  } else if (name == "struct") {
    k = usktest::structCube();
  } else if (name == "cyclic") {
    k = usktest::cyclicX();
  } else if (name == "thin text") {
    k = usktest::thinColumn();
    k.replace(k.find("[Main]\n"), 7, "[Main]\n" + text);
  } else if (name == "sector") {
    // r 1..2 in four cells, one sector cell of 0.1 rad, z 0..1 in four cells
    k = usktest::edited(
        usktest::obstacleK(),
        {{"TypeMesh = 3", "TypeMesh = 4"},
         {"[XR Grid]\n", "[XR Grid]\nRin = 1\n"},
         {"[YFI Grid]\nZone(1) = 1, 4, 1, 1", "[YFI Grid]\nZone(1) = 0.1, 1, 1, 1"},
         {usktest::kObstacleCube, "Zone = PATCH(Zone, 5, 1, 0, 0, 0.5, 0.5, 0.5)"}});
  } else if (name == "norefz") {
    k = usktest::edited(usktest::obstacleK(),
                        {{"[ZZ Grid]\nZone(1) = 1, 4, 1, 1", "[ZZ Grid]\nZone(1) = 1, 6, 1, 1"},
                         {"MaxLevel = 0", "MaxLevel = 1\nIsNoRefZ = T"}});
  }
  std::string folder = std::string("uskread_") +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  std::replace(folder.begin(), folder.end(), ' ', '_');
  return done[name] = usktest::compile(folder, prefix, k);
}

std::unique_ptr<Loaded> load(const std::string& name) {
  const usktest::Compiled& k = compiled(name);
  EXPECT_EQ(k.rc, 2) << name;
  return std::make_unique<Loaded>(k.base);
}

// The same grid in the binary and the text form loads into the same arrays, every one of them.
TEST(UskReadGrid, BinaryAndTextFormsLoadTheSame) {
  for (const char* name : {"obstacle", "cavity"}) {
    SCOPED_TRACE(name);
    const auto bin = load(name);
    const auto text = load(std::string(name) + " text");
    const auto hb = usktest::hashes(bin->g), ht = usktest::hashes(text->g);
    EXPECT_EQ(hb, ht);
    for (const auto& [array, h] : hb)
      if (array != "usAREA_ZR_2D") {
        EXPECT_NE(h, 0u) << array << " is not allocated";
      }
    EXPECT_EQ(bin->c.usk.NoCells, bin->c.cas.Main.NoCELLS);
    EXPECT_EQ(bin->c.usk.NoFaceXYZ, bin->g.IFXYZ_L);
  }
}

// The volumes add up to the domain less the blocks; every cell is closed: the outward sum of
// A n over its faces (inner faces by uskFaceNormal, boundary faces, whose normals point into
// the cell, reversed) is 0 to 1e-6 of its surface. The structure cube has contact faces whose
// POS is the structure cell (their stored normal points into the flow cell), the thin column
// cut cells.
TEST(UskReadGrid, VolumesAndClosedCells) {
  const struct {
    const char* name;
    double volume;
    int contactPOSStruct;  // at least this many contact faces with POS the structure cell
  } cases[] = {{"obstacle", 0.875, 0},
               {"cavity", 1.25 * 1.25 * 0.01, 0},
               {"struct", 1.0, 1},
               {"cyclic", 0.875, 0},
               {"thin text", 0.2625, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto l = load(k.name);
    const UskGrid& g = l->g;
    double volume = 0;
    for (i32 c = 1; c <= g.NoCells; ++c) volume += g.cells(c).Volume;
    EXPECT_NEAR(volume, k.volume, 1e-6 * k.volume);
    std::vector<std::array<double, 3>> sum(static_cast<std::size_t>(g.NoCells) + 1);
    std::vector<double> surface(sum.size());
    const auto add = [&](i32 cell, const UskVec3& n, float area, float sign) {
      for (std::size_t a = 0; a < 3; ++a)
        sum[static_cast<std::size_t>(cell)][a] += sign * area * n[a];
      surface[static_cast<std::size_t>(cell)] += area;
    };
    int contact = 0;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const UskVec3 n = uskFaceNormal(g, f);
      add(g.negCell(f), n, g.facexyz(f).Area, 1.0f);
      add(g.posCell(f), n, g.facexyz(f).Area, -1.0f);
      if ((g.facexyz(f).flags & kUskFaceContact) && g.usmats(g.posCell(f)) != 0) ++contact;
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b)
      add(g.facebs(b).Cell, g.facebs(b).Normal, g.facebs(b).Area, -1.0f);
    for (i32 c = 1; c <= g.NoCells; ++c) {
      const auto& s = sum[static_cast<std::size_t>(c)];
      const double tol = 1e-6 * surface[static_cast<std::size_t>(c)];
      ASSERT_GT(surface[static_cast<std::size_t>(c)], 0.0) << "cell " << c;
      EXPECT_LE(std::hypot(s[0], s[1], s[2]), tol) << "cell " << c;
    }
    EXPECT_GE(contact, k.contactPOSStruct);
  }
}

// Weight is 0.5 between cells of the same size along the normal, 1/3 where POS is half the size
// of NEG and 2/3 where NEG is half the size of POS; the octree cavity has all three.
TEST(UskReadGrid, InterpolationWeightsByTheSizesAlongTheNormal) {
  const auto l = load("cavity");
  const UskGrid& g = l->g;
  std::map<std::string, int> seen;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::size_t axis = static_cast<std::size_t>(uskFaceAxis(g.facexyz(f).flags) - 1);
    ASSERT_LT(axis, 3u) << f;
    const float p = uskCellSize(g, g.posCell(f))[axis], n = uskCellSize(g, g.negCell(f))[axis];
    const float w = g.facexyz(f).Weight;
    const float ratio = p / n;
    if (std::fabs(ratio - 1.0f) < 1e-4f) {
      EXPECT_NEAR(w, 0.5f, 1e-6f) << f;
      ++seen["equal"];
    } else if (std::fabs(ratio - 0.5f) < 1e-4f) {
      EXPECT_NEAR(w, 1.0f / 3.0f, 1e-6f) << f;
      ++seen["POS half"];
    } else {
      EXPECT_NEAR(ratio, 2.0f, 1e-4f) << f;
      EXPECT_NEAR(w, 2.0f / 3.0f, 1e-6f) << f;
      ++seen["NEG half"];
    }
  }
  EXPECT_EQ(seen.size(), 3u);
}

// The faces of the X periodic boundary (ObjID CycleBC_ID_X) get CycFlags bit 1 and Weight 0.5
// between their equal cells; uskFaceVectors moves POS by +SizeX when the face centre lies beyond
// it along X, else NEG by -SizeX (casebuild puts these faces at x = 0, their POS the first cell
// of the row), so the centres lie one cell apart across the face.
TEST(UskReadGrid, FacesOfTheXPeriodicBoundary) {
  const auto l = load("cyclic");
  const UskGrid& g = l->g;
  const UskFaceKit k = uskFaceKit(l->c);
  const i32 id = l->c.cas.Main.CycleBC_ID_X;
  ASSERT_GT(id, 0);
  int periodic = 0;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const UskFaceXYZ& r = g.facexyz(f);
    EXPECT_EQ((r.CycFlags & kUskCycAxis[0]) != 0, r.ObjID == id) << f;
    if (r.ObjID != id) continue;
    ++periodic;
    EXPECT_EQ(r.CycFlags, kUskCycAxis[0]) << f;
    EXPECT_NEAR(r.Weight, 0.5f, 1e-6f) << f;
    UskVec3 lin{}, delta{}, PN{};
    uskFaceVectors(k, f, lin, delta, PN);
    const UskVec3& P = g.cells(g.posCell(f)).Centre;
    const UskVec3& N = g.cells(g.negCell(f)).Centre;
    const bool beyond = r.Centre[0] > P[0];
    const float Px = beyond ? P[0] + 1.0f : P[0], Nx = beyond ? N[0] : N[0] - 1.0f;
    EXPECT_FLOAT_EQ(PN[0], Px - Nx) << f;
    EXPECT_NEAR(std::fabs(PN[0]), 0.25f, 1e-6f) << f;
    EXPECT_NEAR(lin[0], r.Centre[0], 1e-6f) << f;  // the line between the centres meets the face
  }
  EXPECT_EQ(periodic, 16);  // one a row of 4 x 4
}

// The sector grid (TypeMesh 4) measures its cells with straight edges at the reference angle:
// every cell's volume over the exact volume of its sector cell is sin(a) / a for a =
// 0.06981333, and its ZR area is its r-z side times the sector's angle.
TEST(UskReadGrid, SectorGridCells) {
  const auto l = load("sector");
  const UskGrid& g = l->g;
  ASSERT_EQ(g.NoCells, 16);
  const double a = 0.06981333f, A = 0.1f;
  for (i32 c = 1; c <= g.NoCells; ++c) {
    const UskCell& r = g.cells(c);
    EXPECT_NEAR(r.size[1], A, 1e-7) << c;
    // the nodes' box: r by Centre -+ size / 2 (the centre of a box's corners)
    const double exact = r.Centre[0] * r.size[0] * A * r.size[2];
    EXPECT_NEAR(r.Volume / exact, std::sin(a) / a, 1e-6) << c;
    EXPECT_NEAR(std::sin(a) / a, 0.9991879, 1e-7);
    EXPECT_NEAR(g.usAREA_ZR_2D(c), r.size[0] * r.size[2] * A, 1e-6 * r.size[0] * r.size[2] * A)
        << c;
  }
}

// A grid file of version 210 (the text form of a version-211 file with the cells' flag words
// dropped) reads with clflags 0 and the rest as before; the thin column's flag words are not 0.
TEST(UskReadGrid, VersionBeforeCellFlagWords) {
  const usktest::Compiled& k = compiled("thin text");
  ASSERT_EQ(k.rc, 2);
  const auto with = load("thin text");
  int flagged = 0;
  for (i32 c = 1; c <= with->g.NoCells; ++c) flagged += with->g.clflags(c) != 0;
  EXPECT_EQ(flagged, 16);

  const std::string base = k.base + "_210";
  std::filesystem::copy_file(k.base + ".kid", base + ".kid",
                             std::filesystem::copy_options::overwrite_existing);
  usktest::rewriteKgr(k.base + ".kgr", base + ".kgr",
                      [](cf::KgrHeader& h, cf::KgrUnstructured&) { h.version = 210; });
  Loaded old(base);
  EXPECT_EQ(old.c.grid.GridVersion, 210);
  auto want = usktest::hashes(with->g), got = usktest::hashes(old.g);
  for (i32 c = 1; c <= old.g.NoCells; ++c) EXPECT_EQ(old.g.clflags(c), 0) << c;
  want.erase("clflags");
  got.erase("clflags");
  EXPECT_EQ(got, want);
}

// A grid without Z refinement stores its Z size negative: the read accepts it against the
// positive NFZ of [Main], sets IsNoRefZ and leaves the Z level masks 0; cell boxes come from
// the level masks and the background grid.
TEST(UskReadGrid, GridWithoutZRefinement) {
  const auto l = load("norefz");
  const UskGrid& g = l->g;
  EXPECT_TRUE(g.IsNoRefZ);
  EXPECT_EQ(g.NFZ, 6);
  EXPECT_EQ(g.usLevelMaskX[0], 1);
  EXPECT_EQ(g.usLevelMaskZ[0], 0);
  for (i32 c = 1; c <= g.NoCells; ++c) {
    UskVec3 lo{}, hi{};
    uskCellBoundingBox(g, c, lo, hi);
    for (std::size_t a = 0; a < 3; ++a) {
      EXPECT_NEAR(lo[a] + hi[a], 2 * g.cells(c).Centre[a], 1e-6f) << c;
      EXPECT_NEAR(hi[a] - lo[a], g.cells(c).size[a], 1e-6f) << c;
    }
  }
}

// The patch record of the obstacle's cube: its fields, the box and the counts kept twice, the
// patch active with its lists of 24 boundary faces and their cells.
TEST(UskReadGrid, PatchRecords) {
  const auto l = load("obstacle");
  ASSERT_EQ(l->c.cas.Patches.size(), 1);
  const TPatch& p = l->c.cas.Patches(1);
  EXPECT_EQ(p.Name, "Cube");
  EXPECT_EQ(p.Type, 4);
  EXPECT_EQ(p.USType, 2);
  EXPECT_EQ(p.ObjID, 1);
  EXPECT_EQ(p.NoCellsFile, 0);
  EXPECT_EQ(p.NoCells, 24);
  EXPECT_EQ(p.NoFaces, 24);
  EXPECT_EQ(p.NoFacesFile, 24);
  EXPECT_TRUE(p.IsWall);
  EXPECT_EQ(p.AreaTrue, 1.5f);
  EXPECT_EQ(p.AreaMesh, 1.5f);
  EXPECT_EQ(p.FileBox, (std::array<std::int32_t, 6>{p.ixF, p.ixL, p.iyF, p.iyL, p.izF, p.izL}));
  EXPECT_EQ(p.active, 1);
  EXPECT_EQ(p.fcLIst.size(), 24u);
  EXPECT_EQ(p.clLIst.size(), 24u);
}

}  // namespace
