// The quality tests of the cut grid in-process, on grid stores of hand-made hexahedra (sheared so
// that a centre line or a wall distance makes a chosen angle): the class bounds, the wall angles
// and inner-face angles in their classes with their bits, a boundary-layer cell left out of the
// volume test, an isolated cell, and the isolated-cell test skipped when its counters cannot be
// obtained.
#include "compile/coTestCutCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "compile/tests/uslogged.h"

namespace {

using Lines = std::vector<std::string>;
using P = std::array<float, 3>;

constexpr double kPi = 3.14159265358979;

// A grid store of hexahedra given by their eight corners (VTK order: the low face
// counter-clockwise seen from below... then the high face), every cell of level 0 at fine index
// (1, 1, 1) of a base grid of unit cells.
struct Store : cbtest::Logged {
  co::CousBaseGrid b;
  co::CousGrid g;

  Store() {
    for (co::CousLevelArray* a : {&b.adx, &b.ady, &b.adz, &b.axp}) {
      a->allocate(1, 0);
      (*a)(1, 0) = 1;
    }
  }
  std::int32_t node(const P& p) {
    g.UNNodes.push_back({p[0], p[1], p[2]});
    return g.NoNodes = static_cast<std::int32_t>(g.UNNodes.size());
  }
  // The box x0..x0+1, y0..y0+1, z0..z0+h whose high face is moved by s along X.
  std::int32_t hexa(float x0, float y0, float z0, float h = 1, float s = 0,
                    std::int32_t CBLLayer = 0) {
    co::UNCell u;
    u.IX = u.IY = u.IZ = 1;
    u.CellKind = co::CoCellKind::Hexa;
    u.PRPS = 1;
    u.CBLLayer = CBLLayer;
    const float z1 = z0 + h;
    const P c[8] = {
        {x0, y0, z0},     {x0 + 1, y0, z0},     {x0 + 1, y0 + 1, z0},     {x0, y0 + 1, z0},
        {x0 + s, y0, z1}, {x0 + 1 + s, y0, z1}, {x0 + 1 + s, y0 + 1, z1}, {x0 + s, y0 + 1, z1}};
    for (std::size_t k = 0; k < 8; ++k) u.Nodes[k] = node(c[k]);
    g.UNCells.push_back(u);
    g.FlagCells.push_back(0);
    return g.NoCells = static_cast<std::int32_t>(g.UNCells.size());
  }
  // A face of the corners (k1..k4, 1-8) of cell c, between Cell1 and Cell2.
  void face(std::int32_t c, std::array<int, 4> k, std::int32_t Cell1, std::int32_t Cell2,
            std::uint16_t flags) {
    co::UNFace f;
    f.Cell1 = Cell1;
    f.Cell2 = Cell2;
    f.FaceFlags = flags;
    for (std::size_t i = 0; i < 4; ++i)
      f.FaceNodes[i] = g.cell(c).Nodes[static_cast<std::size_t>(k[i] - 1)];
    g.UNFaces.push_back(f);
    g.NoFaces = static_cast<std::int32_t>(g.UNFaces.size());
  }
  // The low face of cell c as its boundary wall.
  void wall(std::int32_t c) { face(c, {1, 4, 3, 2}, c, 0, co::kFaceBoundary | co::kFaceWall); }
  // The tests; the listing without its stage lines, and the console.
  Lines run(const co::CoCounterAlloc& alloc = co::coAllocCounters, bool cyl = false) {
    testing::internal::CaptureStdout();
    co::coTestCutCells(d, cyl, b, g, alloc);
    console.clear();
    for (const std::string& x : split(testing::internal::GetCapturedStdout()))
      if (!stageline(x)) console += x + "\n";
    Lines l;
    for (const std::string& x : listing())
      if (!stageline(x)) l.push_back(x);
    return l;
  }
  // the stage's start and end lines, and the blank lines around them
  static bool stageline(const std::string& x) {
    return x.rfind("C92 C166", 0) == 0 || x.rfind("C93 C166", 0) == 0 || coTrimmed(x).empty();
  }
  static std::string coTrimmed(const std::string& x) { return co::coTrim(x); }
  static Lines split(const std::string& out) {
    Lines l;
    std::size_t p = 0;
    while (p < out.size()) {
      const std::size_t e = out.find('\n', p);
      l.push_back(out.substr(p, e - p));
      p = e == std::string::npos ? out.size() : e + 1;
    }
    return l;
  }
  std::string console;
};

const std::string kVolume = "=========== Test Volume of CELLS ===============";
const std::string kWallDistance = "=========== Test Wall Distance ===============";
const std::string kWallAngle = "=========== Test Angle Distance ===============";
const std::string kFaces = "=========== Test Angle XYZ faces ===============";
const std::string kIsolated = "=========== Test Isolated cells ===============";

float shear(double degrees) {
  return static_cast<float>(std::tan(degrees * kPi / 180));
}

TEST(CoTestCutCells, ClassBounds) {
  struct Case {
    float v;
    int fraction;
  };
  for (const Case& c : std::vector<Case>{{1.0f, 0},
                                         {0.5f, 0},
                                         {0.4999f, 1},
                                         {0.1f, 1},
                                         {0.0999f, 2},
                                         {0.01f, 2},
                                         {0.0099f, 3},
                                         {0, 3}})
    EXPECT_EQ(co::coFractionClass(c.v), c.fraction) << c.v;
  struct Angle {
    float a;
    int wall, face;
  };
  for (const Angle& c : std::vector<Angle>{{0, 0, -1},
                                           {10, 0, -1},
                                           {10.01f, 1, -1},
                                           {26.99f, 1, -1},
                                           {27, 1, 0},
                                           {30, 2, 0},
                                           {40, 2, 1},
                                           {50, 3, 2},
                                           {59.99f, 3, 2},
                                           {60, 3, 3},
                                           {90, 3, 3},
                                           {NAN, -1, -1}}) {
    EXPECT_EQ(co::coWallAngleClass(c.a), c.wall) << c.a;
    EXPECT_EQ(co::coFaceAngleClass(c.a), c.face) << c.a;
  }
  // 180 / 3.1416, not 180 / pi
  EXPECT_FLOAT_EQ(co::coAngleDeg(0), static_cast<float>(std::acos(0.0f) * 180.0f / 3.1416f));
  EXPECT_NE(co::coAngleDeg(0), 90.0f);
}

// Four wall cells side by side whose centres lean 5, 20, 40 and 55 degrees from their wall's
// normal: one per class, the largest angle's cell named, bit 0x0004 on the last only. Their
// distance fraction is 1 (the centre half a cell above the wall).
TEST(CoTestCutCells, WallAnglesFallInTheirClasses) {
  Store s;
  const double angles[] = {5, 20, 40, 55};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t c = s.hexa(3.0f * static_cast<float>(i), 0, 0, 1, shear(angles[i]));
    s.wall(c);
  }
  s.g.FlagCells[1] = co::kFlagBoundLayer;  // a mark of another stage stays
  const Lines l = s.run();
  const Lines want = {kVolume,
                      " >Frac of Volume Cell = > 0.5     , No. Cells=4, Cell ID=1",
                      kWallDistance,
                      " >Frac of Wall Distance = > 0.5     , No. Cells=4, Cell ID=1",
                      kWallAngle,
                      " >Wall Angle Distance = < 10 град , No. Cells=1, Cell ID=1",
                      " >Wall Angle Distance = 10-30 град, No. Cells=1, Cell ID=2",
                      " >Wall Angle Distance = 30-50 град, No. Cells=1, Cell ID=3",
                      " >Wall Angle Distance = > 50 град , No. Cells=1, Cell ID=4",
                      " !WARNING: Angle Distance > 50 град , No. Cells=1",
                      kFaces,
                      kIsolated,
                      " >Isolated cells are found ! No. Cells=4, Cell ID=4",
                      " !WARNING: Isolated cells are found ! No. Cells=4"};
  EXPECT_EQ(l, want);
  EXPECT_EQ(s.g.FlagCells, (std::vector<std::uint16_t>{0, co::kFlagBoundLayer, 0, 0x0004}));
  EXPECT_EQ(s.console,
            " !WARNING: Angle Distance > 50 град , No. Cells=1\n"
            " !WARNING: Isolated cells are found ! No. Cells=4\n");
  EXPECT_EQ(s.d.retcode, 0);  // warnings of the tests leave the return code
}

// Two cells on top of each other, the upper one sheared so that the centre line makes the given
// angle with their common face's normal.
struct FaceCase {
  double angle;
  const char* line;     // the class line, "" when the face is not counted
  bool warning;         // class 4
  std::uint16_t flag1;  // Cell1 (low side), Cell2 (high side)
  std::uint16_t flag2;
};

TEST(CoTestCutCells, InnerFaceAnglesFallInTheirClasses) {
  for (const FaceCase& c : std::vector<FaceCase>{
           {26, "", false, 0, 0},
           {45, " >Angle XYZ faces = 40-50 град, No. Cells=1, Cell ID=1", false, 0, 0},
           {55, " >Angle XYZ faces = 50-60 град, No. Cells=1, Cell ID=1", false, 0x0010, 0x0008},
           {65, " >Angle XYZ faces = > 60 град , No. Cells=1, Cell ID=1", true, 0x0010, 0x0008}}) {
    SCOPED_TRACE(c.angle);
    Store s;
    const std::int32_t low = s.hexa(0, 0, 0);
    const std::int32_t high = s.hexa(0, 0, 1, 1, 2 * shear(c.angle));
    s.face(low, {5, 6, 7, 8}, low, high, co::kFaceInnerZ);
    const Lines l = s.run();
    const auto at = std::find(l.begin(), l.end(), kFaces);
    ASSERT_NE(at, l.end());
    Lines got(at + 1, std::find(l.begin(), l.end(), kIsolated));
    Lines want;
    if (*c.line != 0) want.push_back(c.line);
    if (c.warning) want.push_back(" !WARNING: Angle XYZ faces > 60 град , No. Cells=1");
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.g.FlagCells, (std::vector<std::uint16_t>{c.flag1, c.flag2}));
    EXPECT_EQ(s.console.find("Angle XYZ") != std::string::npos, c.warning);
  }
}

// A boundary-layer cell of 5 % of a whole cell's volume on a wall: left out of the volume test,
// but its wall distance (fraction 0.05) is counted and flagged (two such cells side by side).
// Four whole cells and a fifth beside them with one inner face: that cell alone is isolated.
TEST(CoTestCutCells, BoundaryLayerCellAndIsolatedCell) {
  Store s;
  const std::int32_t c1 = s.hexa(0, 0, 0), c2 = s.hexa(1, 0, 0), c3 = s.hexa(0, 1, 0),
                     c4 = s.hexa(1, 1, 0), c5 = s.hexa(2, 0, 0);
  const std::int32_t layer = s.hexa(0, 0, -0.05f, 0.05f, 0, 1),
                     layer2 = s.hexa(1, 0, -0.05f, 0.05f, 0, 1);
  s.face(c1, {2, 3, 7, 6}, c1, c2, co::kFaceInnerX);
  s.face(c3, {2, 3, 7, 6}, c3, c4, co::kFaceInnerX);
  s.face(c1, {4, 8, 7, 3}, c1, c3, co::kFaceInnerY);
  s.face(c2, {4, 8, 7, 3}, c2, c4, co::kFaceInnerY);
  s.face(c2, {2, 3, 7, 6}, c2, c5, co::kFaceInnerX);
  s.face(c1, {1, 2, 3, 4}, layer, c1, co::kFaceFree);
  s.face(c2, {1, 2, 3, 4}, layer2, c2, co::kFaceFree);
  s.face(layer, {2, 3, 7, 6}, layer, layer2, co::kFaceInnerX);
  s.face(c3, {1, 2, 3, 4}, c3, 0, co::kFaceBoundary);  // boundary faces are not inner faces
  s.wall(layer);
  s.wall(layer2);
  const Lines l = s.run();
  const Lines want = {kVolume,
                      " >Frac of Volume Cell = > 0.5     , No. Cells=5, Cell ID=1",
                      kWallDistance,
                      " >Frac of Wall Distance = 0.1 - 0.01, No. Cells=2, Cell ID=6",
                      kWallAngle,
                      " >Wall Angle Distance = < 10 град , No. Cells=2, Cell ID=6",
                      kFaces,
                      kIsolated,
                      " >Isolated cells are found ! No. Cells=1, Cell ID=5",
                      " !WARNING: Isolated cells are found ! No. Cells=1"};
  EXPECT_EQ(l, want);
  EXPECT_EQ(s.g.FlagCells, (std::vector<std::uint16_t>{0, 0, 0, 0, 0, 0x0002, 0x0002}));
  EXPECT_EQ(s.console, " !WARNING: Isolated cells are found ! No. Cells=1\n");
}

// Small cells: the smallest fraction of each class names its cell; 5 % and 0.5 % get bit
// 0x0001, the latter with the warning on the console; cells are not changed.
TEST(CoTestCutCells, SmallVolumes) {
  Store s;
  for (float h : {1.0f, 0.3f, 0.2f, 0.05f, 0.005f, 0.08f}) s.hexa(0, 0, 0, h);
  const co::CousGrid before = s.g;
  const Lines l = s.run();
  const Lines want = {kVolume,
                      " >Frac of Volume Cell = > 0.5     , No. Cells=1, Cell ID=1",
                      " >Frac of Volume Cell = 0.5 - 0.1 , No. Cells=2, Cell ID=3",
                      " >Frac of Volume Cell = 0.1 - 0.01, No. Cells=2, Cell ID=4",
                      " >Frac of Volume Cell = < 0.01    , No. Cells=1, Cell ID=5",
                      " !WARNING: Frac of Volume Cell < 0.01 , No. Cells=1",
                      kWallDistance,
                      kWallAngle,
                      kFaces,
                      kIsolated,
                      " >Isolated cells are found ! No. Cells=6, Cell ID=6",
                      " !WARNING: Isolated cells are found ! No. Cells=6"};
  EXPECT_EQ(l, want);
  EXPECT_EQ(s.g.FlagCells, (std::vector<std::uint16_t>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(s.g.UNNodes, before.UNNodes);
  EXPECT_NE(s.console.find(" !WARNING: Frac of Volume Cell < 0.01 , No. Cells=1\n"),
            std::string::npos);
}

// No memory for the counters: the warning of text 68 (return code 2), no isolation lines, the
// stage still closed.
TEST(CoTestCutCells, CountersNotObtainedSkipTheIsolationTest) {
  Store s;
  s.hexa(0, 0, 0);
  testing::internal::CaptureStdout();
  co::coTestCutCells(s.d, false, s.b, s.g,
                     [](std::vector<std::uint8_t>&, std::size_t) { throw std::bad_alloc(); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.d.retcode, 2);
  Lines l = s.listing();
  while (!l.empty() && co::coTrim(l.back()).empty()) l.pop_back();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l.back().rfind("C93 C166", 0), 0u) << l.back();
  bool warned = false;
  for (const std::string& x : l) {
    EXPECT_EQ(x.find("Isolated cells are found"), std::string::npos) << x;
    warned = warned || x.find("C68 NoFXYZofCells") != std::string::npos;
  }
  EXPECT_TRUE(warned) << ::testing::PrintToString(l);
}

// On a cylindrical grid a whole cell's volume takes the radius of its centre: a cell of
// (r, angle, z) 1.5..2.5 x 0..1 x 0..0.08 holds 0.16, against 1 x 1 x 1 times the radius 2 a
// fraction of 0.08 (class 3, flagged), where the plain product would give 0.16 (class 2).
TEST(CoTestCutCells, CylindricalWholeCellTakesTheRadius) {
  Store s;
  s.b.axp(1, 0) = 2;
  s.hexa(1.5f, 0, 0, 0.08f);
  const Lines l = s.run(co::coAllocCounters, true);
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1], " >Frac of Volume Cell = 0.1 - 0.01, No. Cells=1, Cell ID=1");
  EXPECT_EQ(s.g.FlagCells, std::vector<std::uint16_t>{co::kFlagSmallVolume});
}

}  // namespace
