// The liquid fractions of faces from node values, on faces laid out by hand.
#include "core/vof/uskVOFFrac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "casefile/uskgeom.h"

namespace {

using hc::i32;
using hc::UskVec3;

struct Node {
  UskVec3 x;
  float v;
};

// A grid of one inner face and one boundary face over the same nodes, of the given area.
struct OneFace {
  hc::UskGrid g;
  std::vector<float> values;
  OneFace(const std::vector<Node>& nodes, float area) {
    const i32 n = static_cast<i32>(nodes.size());
    g.nodes = hc::UskArray<UskVec3>(cf::Range{1, n});
    g.facexyz = hc::UskArray<hc::UskFaceXYZ>(cf::Range{1, 1});
    g.facebs = hc::UskArray<hc::UskFaceBS>(cf::Range{1, 2});
    g.face_xyz_nodes = hc::UskArray<hc::UskFaceNodes>(cf::Range{1, 1});
    g.face_bs_nodes = hc::UskArray<hc::UskFaceNodes>(cf::Range{1, 1});
    g.usmatf = hc::UskArray<std::int8_t>(cf::Range{1, 1}, 1);
    hc::UskFaceNodes list{};
    for (i32 k = 1; k <= n; ++k) {
      g.nodes(k) = nodes[static_cast<std::size_t>(k - 1)].x;
      values.push_back(nodes[static_cast<std::size_t>(k - 1)].v);
      list[static_cast<std::size_t>(k - 1)] = k;
    }
    g.face_xyz_nodes(1) = g.face_bs_nodes(1) = list;
    g.facexyz(1).Area = g.facebs(1).Area = area;
    g.facebs(1).Cell = 1;
    g.IFBS_L = 1;
  }
  hc::UskVOFFracKit kit() const {
    return hc::uskVOFFracKit(g, hc::UskView<const float>(values.data(), 1));
  }
};

TEST(UskVOFFrac, FractionOfTheWetPartOfAFace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    float area;
    float fraction;
  };
  const std::vector<Case> cases = {
      // Linear in x, 0.5 at 30 % of the width: the wet 70 % of the area.
      {"square cut at 30 %",
       {{{0, 0, 0}, 0.125f}, {{10, 0, 0}, 1.375f}, {{10, 1, 0}, 1.375f}, {{0, 1, 0}, 0.125f}},
       10,
       0.7f},
      // All wet: 1 without the area (a NaN area would show).
      {"all wet",
       {{{0, 0, 0}, 0.6f}, {{1, 0, 0}, 0.9f}, {{1, 1, 0}, 0.5f}, {{0, 1, 0}, 0.7f}},
       nan,
       1.0f},
      {"all dry",
       {{{0, 0, 0}, 0.1f}, {{1, 0, 0}, 0.2f}, {{1, 1, 0}, 0.4998f}, {{0, 1, 0}, 0.0f}},
       nan,
       0.0f},
      {"triangle all dry", {{{0, 0, 0}, 0.1f}, {{1, 0, 0}, 0.2f}, {{0, 1, 0}, 0.3f}}, 0.5f, 0.0f},
      // A node at 0.5 is wet and has no crossing on its edges: the wet triangle of the nodes at
      // 0.5 and 1 and the crossing on the edge from 1 to 0.
      {"node at 0.5",
       {{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 0.5f}, {{1, 1, 0}, 1.0f}, {{0, 1, 0}, 0.0f}},
       1,
       0.25f},
      // A coarse face with a hanging node: four dry nodes and one wet corner.
      {"five nodes, one wet",
       {{{0, 0, 0}, 0.0f},
        {{2, 0, 0}, 0.0f},
        {{2, 2, 0}, 1.0f},
        {{1, 2, 0}, 0.0f},
        {{0, 2, 0}, 0.0f}},
       4,
       0.0625f},
      // And its complement: four wet nodes, one dry corner.
      {"five nodes, one dry",
       {{{0, 0, 0}, 1.0f},
        {{2, 0, 0}, 1.0f},
        {{2, 2, 0}, 0.0f},
        {{1, 2, 0}, 1.0f},
        {{0, 2, 0}, 1.0f}},
       4,
       0.9375f},
      // A wet area above the face's own (a face area too small) is clipped to 1.
      {"clipped to 1",
       {{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 1.0f}, {{1, 1, 0}, 1.0f}, {{0, 1, 0}, 0.0f}},
       0.25f,
       1.0f},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    OneFace f(t.nodes, t.area);
    EXPECT_FLOAT_EQ(hc::uskVOFFaceFraction(f.kit(), 1, false), t.fraction);
    EXPECT_FLOAT_EQ(hc::uskVOFFaceFraction(f.kit(), 1, true), t.fraction);
  }
}

TEST(UskVOFFrac, ClassesCountEveryOwnNodeOfTheFace) {
  const std::vector<Node> six = {{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 0.0f}, {{2, 0, 0}, 0.0f},
                                 {{2, 1, 0}, 0.0f}, {{1, 1, 0}, 0.0f}, {{0, 1, 0}, 0.7f}};
  OneFace f(six, 2);
  hc::UskVOFFacePoly poly;
  EXPECT_EQ(hc::uskVOFFaceNodes(f.kit(), f.g.face_xyz_nodes(1), poly), hc::UskVOFFaceClass::Cut);
  EXPECT_EQ(poly.n, 6);
  EXPECT_EQ(poly.v[6], poly.v[0]);  // the polygon closed by its first node
  f.values[5] = 0.1f;
  EXPECT_EQ(hc::uskVOFFaceNodes(f.kit(), f.g.face_xyz_nodes(1), poly), hc::UskVOFFaceClass::Dry);
  for (float& v : f.values) v = 0.5f;
  EXPECT_EQ(hc::uskVOFFaceNodes(f.kit(), f.g.face_xyz_nodes(1), poly), hc::UskVOFFaceClass::Wet);
}

TEST(UskVOFFrac, VertToFaceFillsTheListsAndTheFlowCellsBoundaryValues) {
  OneFace f({{{0, 0, 0}, 0.125f}, {{10, 0, 0}, 1.375f}, {{10, 1, 0}, 1.375f}, {{0, 1, 0}, 0.125f}},
            10);
  std::vector<float> frac{0.3f, 0.3f, 0.3f};
  std::vector<double> fbv{0.77, 0.77};
  hc::UskVOFFaceLists lists;
  lists.inner = {-1, -1, nullptr, 1};
  lists.IFBS_L = 1;
  const hc::UskView<float> fr(frac.data(), 1);
  const hc::UskView<double> bv(fbv.data(), 1);
  hc::uskVOFVertToFace(f.kit(), lists, fr, 3, bv);
  EXPECT_FLOAT_EQ(frac[0], 0.7f);
  EXPECT_EQ(frac[1], 0.0f);  // zeroed over the whole array
  EXPECT_EQ(frac[2], 0.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(fbv[0]), 0.7f);
  EXPECT_EQ(fbv[1], 0.77);
  // A boundary face whose cell has no flow material keeps its value.
  f.g.usmatf(1) = 0;
  fbv[0] = 0.77;
  hc::uskVOFVertToFace(f.kit(), lists, fr, 3, bv);
  EXPECT_EQ(fbv[0], 0.77);
}

TEST(UskVOFFrac, CylindricalWetAreaIsMeasuredAsTheFacesAre) {
  // An r-z face of the sector grid at angle 0.1: the wet half of it, by the sector's rule.
  const std::vector<Node> nodes = {
      {{1, 0.1f, 0}, 1.0f}, {{2, 0.1f, 0}, 1.0f}, {{2, 0.1f, 1}, 0.0f}, {{1, 0.1f, 1}, 0.0f}};
  float pts[12];
  for (int k = 0; k < 4; ++k)
    for (int d = 0; d < 3; ++d) pts[3 * k + d] = nodes[static_cast<std::size_t>(k)].x[d];
  float normal[3];
  const float area = cf::uskCylFaceNormalArea(pts, 4, normal);
  OneFace f(nodes, area);
  f.g.TypeMesh = hc::kUskCylindrical;
  EXPECT_NEAR(hc::uskVOFFaceFraction(f.kit(), 1, false), 0.5f, 1e-6f);
}

}  // namespace
