// Cell volumes by kind and the cells and faces of the cylindrical-sector grid against their
// closed forms: a sector cell between two radii is measured with straight edges at the
// reference angle, so its volume is 1/2 (r2^2 - r1^2) sin(a) / a per unit of true angle.
#include "casefile/uskgeom.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Points = std::vector<float>;

// The eight corners of the box lo..hi in hexahedron order (the low face counter-clockwise,
// then the high face above it).
Points hexa(std::array<float, 3> lo, std::array<float, 3> hi) {
  Points p;
  const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const auto& c : corner)
    for (int a = 0; a < 3; ++a) p.push_back(c[a] != 0 ? hi[a] : lo[a]);
  return p;
}

ft::CutCode cornerscode() {
  ft::CutCode code{};
  for (int k = 1; k <= 8; ++k) ft::cutcodeset(code, k, k);
  return code;
}

TEST(UskCellVolumeByType, EachKind) {
  const ft::CutCode code = cornerscode();
  const Points box = hexa({0, 0, 0}, {1, 2, 3});
  const Points tetra = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1};
  const Points prism = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 2, 0, 1, 2};
  const struct {
    int kind, n;
    const Points& points;
    float volume;
  } cases[] = {{12, 8, box, 6.0f},   {25, 8, box, 6.0f},   {10, 4, tetra, 1.0f},
               {13, 6, prism, 1.0f}, {14, 5, prism, 0.0f},  // pyramids are not measured
               {0, 8, box, 0.0f},    {66, 8, box, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(std::fabs(cf::uskCellVolumeByType(c.kind, c.n, code, c.points.data())), c.volume,
                1e-6f)
        << "kind " << c.kind;
}

double sectorscale(double A) {
  const double a = cf::kRefSectorAngle;
  return A * std::sin(a) / a;
}

TEST(UskCylCellVolume, SectorCellAgainstClosedForm) {
  const ft::CutCode code = cornerscode();
  for (const float A : {0.06981333f, 0.5f, 1.0f, 6.2831853f}) {
    // r 1..2, angle 0..A, z 0..1
    const Points p = hexa({1, 0, 0}, {2, A, 1});
    const double want = 0.5 * (4 - 1) * sectorscale(A);
    for (const int kind : {12, 25}) {
      const float v = cf::uskCylCellVolume(kind, 8, code, p.data());
      EXPECT_NEAR(v, want, 1e-6 * want) << "A " << A << " kind " << kind;
    }
  }
  // the vertices of the caller stay in cylindrical coordinates
  const Points p = hexa({1, 0, 0}, {2, 0.5f, 1});
  Points q = p;
  cf::uskCylCellVolume(12, 8, code, q.data());
  EXPECT_EQ(q, p);
  // a cell of no angle has no volume; a kind without a volume neither
  EXPECT_EQ(cf::uskCylCellVolume(12, 8, code, hexa({1, 0, 0}, {2, 0, 1}).data()), 0.0f);
  EXPECT_EQ(cf::uskCylCellVolume(14, 8, code, p.data()), 0.0f);
}

// The angle rule of the sector vertices: an angle of at most 1e-5 is kept (a cell that thin is
// measured at its own angle), any larger one is placed at the reference angle, so 0.0698 and
// 0.0349 both measure at 0.06981333 and scale by their own largest angle (0.0349 about half).
TEST(UskCylCellVolume, AnglesOfTheVertices) {
  const ft::CutCode code = cornerscode();
  const double a = cf::kRefSectorAngle;
  const struct {
    float A;
    double measured;  // the angle the cell is measured at
  } cases[] = {{1e-6f, 1e-6f}, {0.0698f, a}, {0.0349f, a}};
  for (const auto& c : cases) {
    const Points p = hexa({1, 0, 0}, {2, c.A, 1});
    const double want = 0.5 * 3 * std::sin(c.measured) * c.A / a;
    EXPECT_NEAR(cf::uskCylCellVolume(12, 8, code, p.data()), want, 1e-5 * want) << c.A;
  }
  const Points half = hexa({1, 0, 0}, {2, 0.0349f, 1}), whole = hexa({1, 0, 0}, {2, 0.0698f, 1});
  EXPECT_NEAR(cf::uskCylCellVolume(12, 8, code, half.data()) /
                  cf::uskCylCellVolume(12, 8, code, whole.data()),
              0.5, 1e-3);
}

TEST(UskCylFaceNormalArea, FacesOfASectorCell) {
  const float A = 0.5f;
  const double a = cf::kRefSectorAngle;
  const struct {
    const char* name;
    Points points;
    double area;
    std::array<float, 3> normal;
  } cases[] = {
      // the outer face r = 2: a chord 2 r sin(a/2) long, 1 high; normal outwards along r
      {"r=2", {2, 0, 0, 2, A, 0, 2, A, 1, 2, 0, 1}, A * 2 * 2 * std::sin(a / 2) / a, {1, 0, 0}},
      // the same face in the other order turns its normal
      {"r=2 reversed",
       {2, 0, 1, 2, A, 1, 2, A, 0, 2, 0, 0},
       A * 2 * 2 * std::sin(a / 2) / a,
       {-1, 0, 0}},
      // the low face z = 0 between the radii: normal along z
      {"z=0", {1, 0, 0, 2, 0, 0, 2, A, 0, 1, A, 0}, 0.5 * (4 - 1) * sectorscale(A), {0, 0, 1}},
      // a face on the axis has no area; its normal points away from the sector
      {"axis", {0, 0, 0, 0, A, 0, 0, A, 1, 0, 0, 1}, 0, {-1, 0, 0}},
      // first two nodes together (a face on the axis edge of a z face): the normal from 2, 3, 4
      {"z=0 on the axis",
       {0, 0, 0, 0, A, 0, 2, A, 0, 2, 0, 0},
       0.5 * 4 * sectorscale(A),
       {0, 0, -1}},
  };
  for (const auto& c : cases) {
    float n[3] = {7, 7, 7};
    const float area = cf::uskCylFaceNormalArea(c.points.data(), 4, n);
    EXPECT_NEAR(area, c.area, 1e-6 * (1 + c.area)) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], c.normal[k], 1e-6) << c.name << " " << k;
  }
  // only faces of four nodes are measured
  const Points tri = {1, 0, 0, 2, 0, 0, 2, A, 0};
  for (const int count : {3, 5, 0}) {
    float n[3] = {7, 7, 7};
    EXPECT_EQ(cf::uskCylFaceNormalArea(tri.data(), count, n), 0.0f);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], 0.0f);
  }
}

}  // namespace
