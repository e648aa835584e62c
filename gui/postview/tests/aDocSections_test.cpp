// The faces of unstructured cells and their sections by axis planes, on cells made by hand: a
// plain cube, the cube without one corner, a flattened cube; vertices, values and vectors
// against the hand-worked polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/postview/tests/usCells.h"

namespace fieldscope {
namespace {

float linear(float x, float y, float z) {
  return 1 + 2 * x + 3 * y + 4 * z;
}

// A document of the one cell over the unit cube with the linear node field.
struct OneCell {
  TADoc d;
  int cell = 0;
  explicit OneCell(const std::vector<int>& ids, int shape, std::array<float, 3> hi = {1, 1, 1}) {
    MakeUnstructured(d, {0.5}, {0.5}, {0.5});
    cell = AddCell(d, shape, ids, {0, 0, 0}, hi);
    SetNodeField(d, linear);
  }
};

TEST(DocSections, FacesOfCells) {
  // node numbers n of the cells' own nodes are their positions: node p of the cell is p
  struct Case {
    const char* name;
    std::vector<int> ids;
    int shape, count;
    scene::TCellFaces faces;
  } cases[] = {
      {"uncut hexahedron",
       kHexIds,
       12,
       6,
       {{{1, 4, 8, 5, 0, 0},
         {2, 3, 7, 6, 0, 0},
         {1, 2, 6, 5, 0, 0},
         {4, 3, 7, 8, 0, 0},
         {1, 2, 3, 4, 0, 0},
         {5, 6, 7, 8, 0, 0},
         {0, 0, 0, 0, 0, 0}}}},
      // ids 1 2 3 4 5 6 8 14 15 19 at positions 1..10: the three faces at the corner have five
      // vertices, the far faces are whole and the cut face is the triangle 19, 14, 15
      {"corner cut",
       kCornerCutIds,
       25,
       7,
       {{{1, 4, 7, 5, 0, 0},
         {2, 3, 10, 8, 6, 0},
         {1, 2, 6, 5, 0, 0},
         {4, 3, 10, 9, 7, 0},
         {1, 2, 3, 4, 0, 0},
         {5, 6, 8, 9, 7, 0},
         {10, 8, 9, 0, 0, 0}}}},
      {"corner tetrahedron",
       kCornerTetraIds,
       10,
       7,
       {{{1, 3, 4, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {1, 2, 4, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {1, 2, 3, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {3, 4, 2, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneCell one(c.ids, c.shape);
    // a second cell before it: the faces name the document's node numbers
    TADoc& d = one.d;
    const int offset = d.NodeCount;
    const int cell = AddCell(d, c.shape, c.ids, {0, 0, 0}, {1, 1, 1});
    scene::TCellFaces faces;
    faces[0][0] = 99;
    EXPECT_EQ(d.CellFaces(cell, faces), c.count);
    for (std::size_t f = 0; f < 7; ++f)
      for (std::size_t v = 0; v < 6; ++v) {
        const int want = c.faces[f][v] == 0 ? 0 : c.faces[f][v] + offset;
        EXPECT_EQ(faces[f][v], want) << "face " << f + 1 << " vertex " << v + 1;
      }
  }
  TADoc empty;
  scene::TCellFaces faces;
  faces[3][2] = 5;
  EXPECT_EQ(empty.CellFaces(1, faces), 0);
  EXPECT_EQ(faces[3][2], 0);
}

TEST(DocSections, SectionsOfHandBuiltCells) {
  using Vertex = std::array<float, 3>;
  struct Case {
    const char* name;
    std::vector<int> ids;
    int shape;
    int axis;
    float C;
    std::vector<Vertex> vertices;  // empty: no section
  } cases[] = {
      // a plain hexahedron on axis 3: the four vertical edges whatever C is
      {"plain, axis 3",
       kHexIds,
       12,
       3,
       0.25f,
       {{0, 0, 0.25f}, {1, 0, 0.25f}, {1, 1, 0.25f}, {0, 1, 0.25f}}},
      {"plain, axis 3 beyond",
       kHexIds,
       12,
       3,
       1.5f,
       {{0, 0, 1.5f}, {1, 0, 1.5f}, {1, 1, 1.5f}, {0, 1, 1.5f}}},
      // axes 1 and 2: two bottom edges crossed strictly and the top edges above them
      {"plain, axis 1",
       kHexIds,
       12,
       1,
       0.5f,
       {{0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 1, 1}, {0.5f, 0, 1}}},
      {"plain, axis 2",
       kHexIds,
       12,
       2,
       0.25f,
       {{1, 0.25f, 0}, {0, 0.25f, 0}, {0, 0.25f, 1}, {1, 0.25f, 1}}},
      {"plain, axis 1 through the bottom nodes", kHexIds, 12, 1, 0.0f, {}},
      {"plain, axis 2 through the far nodes", kHexIds, 12, 2, 1.0f, {}},
      {"plain, axis 1 outside", kHexIds, 12, 1, 2.0f, {}},
      // the cube without corner 7 (the plane x + y + z = 2.5): a pentagon, chained from faces
      // 1, 3, 2, 4 and the cut face
      {"corner cut, axis 3",
       kCornerCutIds,
       25,
       3,
       0.75f,
       {{0, 1, 0.75f}, {0, 0, 0.75f}, {1, 0, 0.75f}, {1, 0.75f, 0.75f}, {0.75f, 1, 0.75f}}},
      {"corner cut, axis 1",
       kCornerCutIds,
       25,
       1,
       0.75f,
       {{0.75f, 0, 0}, {0.75f, 0, 1}, {0.75f, 0.75f, 1}, {0.75f, 1, 0.75f}, {0.75f, 1, 0}}},
      // through node 19 (z 0.5) the faces x high and y high count three crossed edges each and
      // give no segment: the chain does not close
      {"corner cut, through a node", kCornerCutIds, 25, 3, 0.5f, {}},
      // no face crossed: fewer than three segments
      {"corner cut, beyond", kCornerCutIds, 25, 3, 1.5f, {}},
      {"corner tetrahedron, axis 3",
       kCornerTetraIds,
       10,
       3,
       0.25f,
       {{0, 0.25f, 0.25f}, {0, 0, 0.25f}, {0.25f, 0, 0.25f}}},
      // through the apex: the bounds count, three vertices at the apex
      {"corner tetrahedron, through the apex",
       kCornerTetraIds,
       10,
       3,
       0.5f,
       {{0, 0, 0.5f}, {0, 0, 0.5f}, {0, 0, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneCell one(c.ids, c.shape);
    scene::TAPoint4 P[6], V[6];
    for (scene::TAPoint4& p : P) p = {9, 9, 9, 9};
    const int n = one.d.ObjectSlabSection(one.cell, c.C, c.axis, 1, P, V);
    ASSERT_EQ(n, int(c.vertices.size()));
    for (int v = 0; v < 6; ++v) {
      SCOPED_TRACE(v);
      if (v >= n) {
        EXPECT_EQ(P[v].x, 0);
        EXPECT_EQ(P[v].w, 0);
        continue;
      }
      const Vertex& want = c.vertices[std::size_t(v)];
      EXPECT_FLOAT_EQ(P[v].x, want[0]);
      EXPECT_FLOAT_EQ(P[v].y, want[1]);
      EXPECT_FLOAT_EQ(P[v].z, want[2]);
      // mode 1: the node values interpolated, the linear field at the vertex
      EXPECT_NEAR(P[v].w, linear(want[0], want[1], want[2]), 1e-5);
    }
  }
}

TEST(DocSections, ModesAndCellValues) {
  OneCell one(kCornerCutIds, 25);
  TADoc& d = one.d;
  // node vectors (x, y, z)
  SetNodeVectors(d);
  scene::TAPoint4 P[6], V[6];
  // mode 0: positions only
  ASSERT_EQ(d.ObjectSlabSection(one.cell, 0.75, 3, 0, P, nullptr), 5);
  for (int v = 0; v < 5; ++v) EXPECT_EQ(P[v].w, 0) << v;
  // mode 2: the vectors interpolated like the positions
  ASSERT_EQ(d.ObjectSlabSection(one.cell, 0.75, 3, 2, P, V), 5);
  for (int v = 0; v < 5; ++v) {
    EXPECT_FLOAT_EQ(V[v].x, P[v].x) << v;
    EXPECT_FLOAT_EQ(V[v].y, P[v].y) << v;
    EXPECT_FLOAT_EQ(V[v].z, P[v].z) << v;
    EXPECT_EQ(P[v].w, 0) << v;
  }
  // cell values: every vertex carries the cell's value and the cell's vector
  d.DataMode = 1;
  d.Field[std::size_t(one.cell)] = 7.5f;
  d.VecU[std::size_t(one.cell)] = -1;
  d.VecV[std::size_t(one.cell)] = -2;
  d.VecW[std::size_t(one.cell)] = -3;
  ASSERT_EQ(d.ObjectSlabSection(one.cell, 0.75, 3, 1, P, V), 5);
  for (int v = 0; v < 5; ++v) EXPECT_EQ(P[v].w, 7.5f) << v;
  ASSERT_EQ(d.ObjectSlabSection(one.cell, 0.75, 3, 2, P, V), 5);
  for (int v = 0; v < 5; ++v) {
    EXPECT_EQ(V[v].x, -1) << v;
    EXPECT_EQ(V[v].y, -2) << v;
    EXPECT_EQ(V[v].z, -3) << v;
  }
  // no such cell or axis
  EXPECT_EQ(d.ObjectSlabSection(0, 0.5, 3, 1, P, V), 0);
  EXPECT_EQ(d.ObjectSlabSection(d.CellCount + 1, 0.5, 3, 1, P, V), 0);
  EXPECT_EQ(d.ObjectSlabSection(one.cell, 0.5, 4, 1, P, V), 0);
}

TEST(DocSections, EdgeInThePlaneGivesItsFirstEnd) {
  // a flattened hexahedron: every vertical edge lies in the plane z = 0.3
  TADoc d;
  MakeUnstructured(d, {0.5}, {0.5}, {0.3});
  const int cell = AddCell(d, 12, kHexIds, {0, 0, 0.3f}, {1, 1, 0.3f});
  SetNodeField(d, linear);
  // the top nodes carry other values: the vertices must be the bottom ones
  for (int p = 5; p <= 8; ++p) d.Field[std::size_t(d.Cells[std::size_t(cell)].NodeNo[p - 1])] = -50;
  scene::TAPoint4 P[6], V[6];
  ASSERT_EQ(d.ObjectSlabSection(cell, 0.3, 3, 1, P, V), 4);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(P[v].x, corners[v][0]) << v;
    EXPECT_EQ(P[v].y, corners[v][1]) << v;
    EXPECT_FLOAT_EQ(P[v].w, linear(corners[v][0], corners[v][1], 0.3f)) << v;
    EXPECT_FALSE(std::isnan(P[v].z)) << v;
  }
}

}  // namespace
}  // namespace fieldscope
