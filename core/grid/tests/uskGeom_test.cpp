// The geometry kernels of the unstructured grid on small hand-made grids: the periodic shifts
// of the face vectors, the face rules of the read, contact faces, non-orthogonality
// corrections, boundary values, the strain rate, the face density, cell boxes, the sector
// grid's ZR area and the permutations.
#include "core/grid/uskGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

using namespace hc;
using i32 = std::int32_t;

// A table over the bounds lo..hi, its values in storage order.
template <class T, int R>
cf::Array<T, R> table(const std::array<i32, R>& lo, const std::array<i32, R>& hi,
                      std::initializer_list<T> v) {
  cf::Array<T, R> a(lo, hi);
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

// Two cells, NEG cell 1 and POS cell 2, with one inner face between them, in a domain of
// 1 x 1 x 1 (the periods).
UskGrid twoCells(UskVec3 N, UskVec3 P, UskVec3 C, UskVec3 n = {1, 0, 0}, std::uint16_t cyc = 0) {
  UskGrid g;
  g.Size = {1, 1, 1};
  g.NoCells = g.IsCVL = g.IpCVL = 2;
  g.IFXYZ_L = g.IFXYZ_P = 1;
  g.cells = UskArray<UskCell>(cf::Range{1, 2});
  g.clflags = UskArray<std::uint16_t>(cf::Range{1, 2}, 0);
  g.usmatf = UskArray<std::int8_t>(cf::Range{1, 2}, 1);
  g.facexyz = UskArray<UskFaceXYZ>(cf::Range{1, 1});
  g.cells(1).Centre = N;
  g.cells(2).Centre = P;
  UskFaceXYZ& f = g.facexyz(1);
  f.NEG = 1;
  f.POS = 2;
  f.Area = 1;
  f.Centre = C;
  f.Normal = n;
  f.CycFlags = cyc;
  f.Weight = 0.5f;
  return g;
}

void expectVec(const UskVec3& got, const UskVec3& want, const char* what) {
  for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(got[a], want[a], 1e-6f) << what << " " << a;
}

// The periodic shifts: an X-periodic face moves POS by +SizeX when the face centre lies beyond
// it, else NEG by -SizeX; the generator zone's bit does the same along Z with SizePIG; pair A
// and pair B move only NEG, by -VEC_AC and -VEC_BD. Each routine returns the vectors of the
// moved centres.
TEST(UskFaceVectors, PeriodicShifts) {
  const UskVec3 vac{0.1f, 0.2f, 0.3f}, vbd{-0.4f, 0.5f, 0.0f};
  const struct {
    const char* name;
    UskVec3 N, P, C;
    std::uint16_t cyc;
    UskVec3 Pm, Nm;  // the moved centres
  } cases[] = {
      // a face at x = 1: POS, the row's first cell, lies behind the face and moves to 1.25
      {"X, POS moves",
       {0.75f, 0.5f, 0.5f},
       {0.25f, 0.5f, 0.5f},
       {1, 0.5f, 0.5f},
       2,
       {1.25f, 0.5f, 0.5f},
       {0.75f, 0.5f, 0.5f}},
      // the same cells' face at x = 0: NEG, the row's last cell, moves to -0.25
      {"X, NEG moves",
       {0.75f, 0.5f, 0.5f},
       {0.25f, 0.5f, 0.5f},
       {0, 0.5f, 0.5f},
       2,
       {0.25f, 0.5f, 0.5f},
       {-0.25f, 0.5f, 0.5f}},
      {"Z generator zone",
       {0.5f, 0.5f, 2.75f},
       {0.5f, 0.5f, 0.25f},
       {0.5f, 0.5f, 3},
       kUskCycPIG,
       {0.5f, 0.5f, 3.25f},
       {0.5f, 0.5f, 2.75f}},
      {"pair A",
       {0.5f, 0.5f, 0.5f},
       {0.3f, 0.9f, 0.5f},
       {0.4f, 0.7f, 0.5f},
       kUskCycPairA,
       {0.3f, 0.9f, 0.5f},
       {0.4f, 0.3f, 0.2f}},
      {"pair B",
       {0.5f, 0.5f, 0.5f},
       {0.3f, 0.9f, 0.5f},
       {0.4f, 0.7f, 0.5f},
       kUskCycPairB,
       {0.3f, 0.9f, 0.5f},
       {0.9f, 0.0f, 0.5f}},
  };
  for (const auto& k : cases) {
    const UskGrid g = twoCells(k.N, k.P, k.C, {1, 0, 0}, k.cyc);
    const UskFaceKit kit{&g, 3.0f, vac, vbd};
    UskVec3 lin{}, delta{}, PN{}, dP{}, dN{};
    uskFaceVectors(kit, 1, lin, delta, PN);
    UskVec3 mid{}, C = k.C;
    for (std::size_t a = 0; a < 3; ++a) mid[a] = 0.5f * (k.Pm[a] + k.Nm[a]);
    expectVec(PN, {k.Pm[0] - k.Nm[0], k.Pm[1] - k.Nm[1], k.Pm[2] - k.Nm[2]}, k.name);
    expectVec(lin, mid, k.name);
    expectVec(delta, {C[0] - mid[0], C[1] - mid[1], C[2] - mid[2]}, k.name);
    uskDist2XYZ(kit, 1, dP, dN);
    expectVec(dP, {k.Pm[0] - C[0], k.Pm[1] - C[1], k.Pm[2] - C[2]}, k.name);
    expectVec(dN, {C[0] - k.Nm[0], C[1] - k.Nm[1], C[2] - k.Nm[2]}, k.name);
    uskDist2Face(kit, 1, dP, dN);
    expectVec(dP, {C[0] - k.Pm[0], C[1] - k.Pm[1], C[2] - k.Pm[2]}, k.name);
    expectVec(dN, {C[0] - k.Nm[0], C[1] - k.Nm[1], C[2] - k.Nm[2]}, k.name);
  }
}

// The face rules of the read: the X-periodic bit by the boundary's object and Weight 0.5
// between equal cells across it; the contact bit when POS has a flow material; the pair bits
// under ISCYCLEBC_INCL (pair A moving only NEG, so the weight follows the moved NEG); the poor
// mesh's 256 under IsPOOR_MESH for a face of a cell with any of clflags bits 0-2.
TEST(UskFaceRules, BitsAndWeights) {
  UskFaceRuleKit k;
  k.geom.VEC_AC = {0, -0.5f, 0};
  k.IsCycleBC = {true, false, false};
  k.CycleBC_ID = {7, -1, -1};
  k.ISCYCLEBC_INCL = true;
  k.CycleBC_ID_AXY = 8;
  k.CycleBC_ID_BXY = 9;
  {
    UskGrid g = twoCells({0.75f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}, {0, 0.5f, 0.5f});
    g.facexyz(1).ObjID = 7;
    k.geom.g = &g;
    EXPECT_FALSE(uskFaceRules(k, g, 1));
    EXPECT_EQ(g.facexyz(1).CycFlags, 2);
    EXPECT_FLOAT_EQ(g.facexyz(1).Weight, 0.5f);
    // the same face of another object: no shift, the raw centres' weight
    g.facexyz(1).ObjID = 1;
    uskFaceRules(k, g, 1);
    EXPECT_EQ(g.facexyz(1).CycFlags, 0);
    EXPECT_FLOAT_EQ(g.facexyz(1).Weight, 0.25f / (0.75f + 0.25f));
  }
  {
    // pair A: NEG at y 0.5 moves to 1.0, the face at y 1.25, POS at y 2: weight 3/4 / (1/4 + 3/4)
    UskGrid g = twoCells({0.5f, 0.5f, 0.5f}, {0.5f, 2, 0.5f}, {0.5f, 1.25f, 0.5f}, {0, 1, 0});
    g.facexyz(1).ObjID = 8;
    k.geom.g = &g;
    uskFaceRules(k, g, 1);
    EXPECT_EQ(g.facexyz(1).CycFlags, kUskCycPairA);
    EXPECT_FLOAT_EQ(g.facexyz(1).Weight, 0.75f);
    g.facexyz(1).ObjID = 9;
    uskFaceRules(k, g, 1);
    EXPECT_EQ(g.facexyz(1).CycFlags, kUskCycPairB);
  }
  {
    UskGrid g = twoCells({0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f});
    g.facexyz(1).flags = kUskFaceContact;
    k.geom.g = &g;
    uskFaceRules(k, g, 1);
    EXPECT_EQ(g.facexyz(1).CycFlags, kUskCycContactFlowPOS);
    g.usmatf(2) = 0;
    uskFaceRules(k, g, 1);
    EXPECT_EQ(g.facexyz(1).CycFlags, 0);
    for (const std::uint16_t flag : {1, 2, 4, 8, 256}) {
      g.clflags(1) = flag;
      for (const bool poorMesh : {false, true}) {
        k.IsPOOR_MESH = poorMesh;
        const bool poor = poorMesh && flag < 8;
        EXPECT_EQ(uskFaceRules(k, g, 1), poor) << flag;
        EXPECT_EQ(g.facexyz(1).CycFlags, poor ? kUskCycPoor : 0) << flag;
      }
    }
  }
}

// A contact face stores its normal into the flow cell: uskFaceNormal turns it when POS is the
// structure cell (CycFlags bit 0 clear), so it always points into POS; uskBSFaceSide names the
// structure cell and whether each side is an own cell.
TEST(UskFaceNormal, ContactFaces) {
  UskGrid g = twoCells({0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 1});
  bool s = true, f = true;
  EXPECT_EQ(uskFaceNormal(g, 1), (UskVec3{0, 0, 1}));
  EXPECT_EQ(uskBSFaceSide(g, 1, s, f), 0);
  EXPECT_FALSE(s || f);
  g.facexyz(1).flags = kUskFaceContact;
  EXPECT_EQ(uskFaceNormal(g, 1), (UskVec3{0, 0, -1}));
  EXPECT_EQ(uskBSFaceSide(g, -1, s, f), 2);
  EXPECT_TRUE(s && f);
  g.facexyz(1).CycFlags = kUskCycContactFlowPOS;
  EXPECT_EQ(uskFaceNormal(g, 1), (UskVec3{0, 0, 1}));
  g.facexyz(1).NEG = -2;  // the structure side a halo cell
  EXPECT_EQ(uskBSFaceSide(g, 1, s, f), 2);
  EXPECT_FALSE(s);
  EXPECT_TRUE(f);
}

// The non-orthogonality corrections are 0 on a face whose centres lie on its normal line, and
// otherwise the offsets of the centres across the normal.
TEST(UskFaceNormalDistances, OrthogonalAndSkewedFaces) {
  const UskGrid o = twoCells({0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {1, 0.5f, 0.5f});
  UskVec3 corrP{}, corrN{};
  uskFaceNormalDistances({&o}, 1, corrP, corrN);
  expectVec(corrP, {0, 0, 0}, "orthogonal POS");
  expectVec(corrN, {0, 0, 0}, "orthogonal NEG");
  const UskGrid s = twoCells({0.5f, 0.4f, 0.5f}, {1.5f, 0.7f, 0.5f}, {1, 0.5f, 0.5f});
  uskFaceNormalDistances({&s}, 1, corrP, corrN);
  expectVec(corrP, {0, -0.2f, 0}, "skewed POS");
  expectVec(corrN, {0, 0.1f, 0}, "skewed NEG");
}

// The boundary value of a linear field: with IsPHI_BNCV_2ORDER the cell value plus the
// gradient times uskBSFaceProjPoint, which is the face centre's offset along the face from the
// foot of the perpendicular, so the value is the field there and not at the face centre; without
// it the cell value; variable 0 gives 0.
TEST(UskValueOnBSFace, LinearFieldAlongTheFace) {
  UskGrid g;
  g.cells = UskArray<UskCell>(cf::Range{1, 1});
  g.cells(1).Centre = {0.5f, 0.5f, 0.5f};
  g.facebs = UskArray<UskFaceBS>(cf::Range{1, 2});
  g.facebs(1) = {1, 1, 0, 1, {0.7f, 0.0f, 0.6f}, {0, 1, 0}, 0.5f, 0, 1};  // the face y = 0
  const UskVec3 grad{2, 3, 5};
  const auto phi = [&](UskVec3 x) {
    return 1.0 + grad[0] * x[0] + grad[1] * x[1] + grad[2] * x[2];
  };
  const cf::Array<double, 2> F8 = table<double, 2>({1, 1}, {1, 2}, {0, phi(g.cells(1).Centre)});
  const cf::Array<double, 3> G =
      table<double, 3>({1, 1, 1}, {3, 1, 2}, {0, 0, 0, grad[0], grad[1], grad[2]});
  const UskVec3 offset = uskBSFaceProjPoint(g, 1);
  expectVec(offset, {0.2f, 0.0f, 0.1f}, "offset");
  UskBSValueKit k{&g, &F8, &G, true};
  EXPECT_NEAR(uskValueOnBSFace(k, 1, 1, 2), phi({0.7f, 0.5f, 0.6f}), 1e-6);
  EXPECT_GT(std::fabs(uskValueOnBSFace(k, 1, 1, 2) - phi(g.facebs(1).Centre)), 1.0);
  EXPECT_EQ(uskValueOnBSFace(k, 1, 1, 0), 0.0);
  k.IsPHI_BNCV_2ORDER = false;
  EXPECT_EQ(uskValueOnBSFace(k, 1, 1, 2), F8(1, 2));
}

// The strain rate is the symmetric part of the velocity gradient: 0 for a rigid rotation, the
// half shear off the diagonal for a shear flow; a missing component is a zero row.
TEST(UskCellStrainRate, RotationAndShear) {
  // columns 1, 2, 3: UGX, UGY, UGZ; the rotation u = -w y, v = w x
  cf::Array<double, 3> G = table<double, 3>({1, 1, 1}, {3, 1, 3}, {0, -4, 0, 4, 0, 0, 0, 0, 0});
  UskMat3 S{};
  uskCellStrainRate({&G, {1, 2, 3}}, 1, S);
  for (const auto& row : S)
    for (const double x : row) EXPECT_EQ(x, 0.0);
  // the shear u = 6 y with no UGY variable: du/dy 6, the row of v zero
  G = table<double, 3>({1, 1, 1}, {3, 1, 3}, {0, 6, 0, 9, 9, 9, 0, 0, 0});
  uskCellStrainRate({&G, {1, 0, 3}}, 1, S);
  EXPECT_EQ(S[0][1], 3.0);
  EXPECT_EQ(S[1][0], 3.0);
  EXPECT_EQ(S[1][1], 0.0);
  EXPECT_EQ(S[0][0], 0.0);
}

// The face density of the mass fluxes, case by case; NEG has density 10 and VOF 0.2, POS 20
// and 0.8, Weight 0.25 (NEG's share).
TEST(UskFaceValueInterp, Cases) {
  UskGrid g = twoCells({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0});
  g.facexyz(1).Weight = 0.25f;
  const cf::Array<float, 2> rho = table<float, 2>({1, 1}, {2, 1}, {10, 20});
  const cf::Array<double, 2> F8 = table<double, 2>({1, 1}, {2, 1}, {0.2, 0.8});
  cf::Array<float, 2> frac;
  const float lin = 0.25f * 10 + 0.75f * 20;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    double flux;
    float fraction;  // fcFracVOF of the face
    std::int32_t IVOF;
    bool ComprsPF, FracTrue, smooth;
    std::int32_t RhoFaceModel;
    float want;
  } cases[] = {
      {"flux 0 is upwind from NEG", 0.0, 0, 0, false, false, false, 1, 10},
      {"negative flux upwind from POS", -1.0, 0, 0, false, false, false, 1, 20},
      {"linear", 1.0, 0, 0, false, false, false, 2, lin},
      {"compressible, CDS share", 1.0, 0, 0, true, false, false, 1, 10 + 0.5f * (lin - 10)},
      {"VOF smoothed properties", -1.0, 0, 1, false, false, true, 1, 20},
      {"fraction above 1", 1.0, 1.3f, 1, false, true, false, 2, 1000},
      {"fraction NaN", 1.0, nan, 1, false, true, false, 2, 1},
      {"fraction below 0", 1.0, -0.2f, 1, false, true, false, 2, 1},
      {"fraction of the face", 1.0, 0.25f, 1, false, true, false, 2, 0.25f * 1000 + 0.75f},
      {"fraction from the cells", 1.0, 0.0f, 1, false, false, false, 2,
       (0.25f * 0.2f + 0.75f * 0.8f) * 1000 + (1 - (0.25f * 0.2f + 0.75f * 0.8f))},
  };
  for (const auto& c : cases) {
    frac = table<float, 2>({1, 1}, {1, 1}, {c.fraction});
    UskFaceDensKit k;
    k.g = &g;
    k.RhoG = &rho;
    k.usF8 = &F8;
    k.fcFracVOF = &frac;
    k.IVOF = c.IVOF;
    k.ComprsPF = c.ComprsPF;
    k.AlfaPF_CDS = 0.5f;
    k.IsSMO_VOFPROP = c.smooth;
    k.FracTrue = c.FracTrue;
    k.RhoFaceModel = c.RhoFaceModel;
    k.DensFLU = 1000;
    k.DensGAS = 1;
    EXPECT_NEAR(uskFaceValueInterp(k, 1, c.flux), c.want, 1e-3f) << c.name;
  }
}

// A cell with clflags bit 8 has the box Centre -+ size / 2; any other cell the columns of its
// level on the background grid.
TEST(UskCellBoundingBox, FlagBitAndLevels) {
  UskGrid g;
  g.NFX = 4;
  g.NFY = 4;
  g.NFZ = 1;
  g.MaxLevel = 1;
  uskSetLevelMasks(g);
  for (auto* a : {&g.usxf, &g.usxl, &g.usyf, &g.usyl}) *a = UskArray<float>(cf::Range{1, 4});
  g.uszf = UskArray<float>(cf::Range{1, 1}, 0.0f);
  g.uszl = UskArray<float>(cf::Range{1, 1}, 0.5f);
  for (i32 i = 1; i <= 4; ++i) {
    g.usxf(i) = g.usyf(i) = static_cast<float>(i - 1);
    g.usxl(i) = g.usyl(i) = static_cast<float>(i);
  }
  g.cells = UskArray<UskCell>(cf::Range{1, 2});
  g.clflags = UskArray<std::uint16_t>(cf::Range{1, 2}, 0);
  g.cells(1) = {3, 1, 1, 0, 0, 0, {9, 9, 9}, {1, 1, 1}};  // level 0: two columns of X and Y
  g.cells(2) = {1, 1, 1, 1, 0, 0, {0.3f, 0.4f, 0.2f}, {0.2f, 0.6f, 0.4f}};
  g.clflags(2) = kUskCellBox;
  UskVec3 lo{}, hi{};
  uskCellBoundingBox(g, 1, lo, hi);
  EXPECT_EQ(lo, (UskVec3{2, 0, 0}));
  EXPECT_EQ(hi, (UskVec3{4, 2, 0.5f}));
  EXPECT_EQ(uskCellSize(g, 1), (UskVec3{2, 2, 0.5f}));
  uskCellBoundingBox(g, 2, lo, hi);
  expectVec(lo, {0.2f, 0.1f, 0.0f}, "lo");
  expectVec(hi, {0.4f, 0.7f, 0.4f}, "hi");
  EXPECT_EQ(uskCellSize(g, 2), (UskVec3{0.2f, 0.6f, 0.4f}));
}

// The level masks: 2^(MaxLevel - L) - 1, 0 along an axis of one column and along Z without Z
// refinement.
TEST(UskSetLevelMasks, AxesAndLevels) {
  UskGrid g;
  g.NFX = 8;
  g.NFY = 1;
  g.NFZ = 8;
  g.MaxLevel = 3;
  uskSetLevelMasks(g);
  EXPECT_EQ(g.usLevelMaskX[0], 7);
  EXPECT_EQ(g.usLevelMaskX[2], 1);
  EXPECT_EQ(g.usLevelMaskX[3], 0);
  EXPECT_EQ(g.usLevelMaskY[0], 0);
  EXPECT_EQ(g.usLevelMaskZ[1], 3);
  g.IsNoRefZ = true;
  uskSetLevelMasks(g);
  EXPECT_EQ(g.usLevelMaskZ[0], 0);
}

// The ZR area of a sector cell: its side at angle 0 times the sector's angle, the vertices laid
// into the r-z plane; a kind without a side there has none.
TEST(UskCylFaceArea, SideOfASectorCell) {
  ft::CutCode code{};
  // r 1..2, angle 0..0.3, z 0..2 in hexahedron order
  std::vector<float> p = {1, 0, 0, 2, 0, 0, 2, 0.3f, 0, 1, 0.3f, 0,
                          1, 0, 2, 2, 0, 2, 2, 0.3f, 2, 1, 0.3f, 2};
  EXPECT_NEAR(uskCylFaceArea(12, 8, code, p.data()), 1 * 2 * 0.3f, 1e-6f);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(p[3 * static_cast<std::size_t>(k) + 1], 0.0f);
  std::vector<float> w = {1, 0, 0, 2, 0, 0, 1, 0, 2, 1, 0.3f, 0, 2, 0.3f, 0, 1, 0.3f, 2};
  EXPECT_NEAR(uskCylFaceArea(13, 6, code, w.data()), 0.5f * 1 * 2 * 0.3f, 1e-6f);
  EXPECT_EQ(uskCylFaceArea(14, 5, code, w.data()), 0.0f);
}

// The permutations move the element at position i to position perm(i) and return perm as it
// came.
TEST(UskPermuteByList, CyclesInPlace) {
  std::vector<i32> a = {10, 20, 30, 40}, perm = {2, 3, 1, 4};
  uskPermuteIntByList(a, perm);
  EXPECT_EQ(a, (std::vector<i32>{30, 10, 20, 40}));
  EXPECT_EQ(perm, (std::vector<i32>{2, 3, 1, 4}));
  std::vector<i32> id = {1, 2, 3, 4};
  uskPermuteIntByList(a, id);
  EXPECT_EQ(a, (std::vector<i32>{30, 10, 20, 40}));
  std::vector<double> d = {0.5, 1.5, 2.5, 3.5};
  std::vector<i32> swap = {4, 3, 2, 1};
  uskPermuteByList(d, swap);
  EXPECT_EQ(d, (std::vector<double>{3.5, 2.5, 1.5, 0.5}));
  EXPECT_EQ(swap, (std::vector<i32>{4, 3, 2, 1}));
}

// The node numbers of a cell or face: the whole-grid lists serially, the process's own in a
// parallel run; and the free-surface flag's bit 1.
TEST(UskGetCellNodes, SerialAndParallelLists) {
  UskGrid g;
  g.cell_nodes = UskArray<UskCellNodes>(cf::Range{1, 1}, UskCellNodes{1, 2, 3});
  g.cell_nodes_sd = UskArray<UskCellNodes>(cf::Range{1, 1}, UskCellNodes{4, 5});
  g.face_xyz_nodes = UskArray<UskFaceNodes>(cf::Range{1, 1}, UskFaceNodes{6});
  g.face_xyz_nodes_sd = UskArray<UskFaceNodes>(cf::Range{1, 1}, UskFaceNodes{7});
  g.face_bs_nodes = UskArray<UskFaceNodes>(cf::Range{1, 1}, UskFaceNodes{8});
  g.face_bs_nodes_sd = UskArray<UskFaceNodes>(cf::Range{1, 1}, UskFaceNodes{9});
  UskCellNodes c{};
  UskFaceNodes f{};
  uskGetCellNodes(g, false, 1, c);
  EXPECT_EQ(c, (UskCellNodes{1, 2, 3}));
  uskGetCellNodes(g, true, 1, c);
  EXPECT_EQ(c, (UskCellNodes{4, 5}));
  uskGetFaceXYZNodes(g, false, 1, f);
  EXPECT_EQ(f[0], 6);
  uskGetFaceXYZNodes(g, true, 1, f);
  EXPECT_EQ(f[0], 7);
  uskGetFaceBSNodes(g, false, 1, f);
  EXPECT_EQ(f[0], 8);
  uskGetFaceBSNodes(g, true, 1, f);
  EXPECT_EQ(f[0], 9);
  const cf::Array<std::int32_t, 2> map = table<std::int32_t, 2>({1, 1}, {2, 1}, {2, 5});
  EXPECT_EQ(uskCurVOFMapBit1(map, 1), 1);
  EXPECT_EQ(uskCurVOFMapBit1(map, 2), 0);
}

}  // namespace
