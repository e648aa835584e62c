// The scene objects' GL tests: a small fake document of box cells on a lattice, the lattice
// helpers and the fixture of a 600 × 600 scene seen from the top.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aSceneDoc.h"

namespace scene {

constexpr int W = 600, H = 600;
const QColor kBlue(0, 0, 255), kSilver(192, 192, 192), kYellow(255, 255, 0), kWhite(255, 255, 255);
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlack(0, 0, 0);

// A document of box cells on a lattice: structured faces per axis, and for unstructured grids
// one hexahedron per inner cell with nodes at the lattice points, the field at a node its x
// (or Uniform when set).
class FakeDoc : public SceneDoc {
 public:
  // Faces F[1..N] per axis (N from the list; for N 1 two faces).
  void Grid(int mode, std::vector<double> f1, std::vector<double> f2, std::vector<double> f3) {
    SetGridMode(mode);
    std::vector<double>* lists[3] = {&f1, &f2, &f3};
    int* n[3] = {&NX, &NY, &NZ};
    int* lo[3] = {&I1, &J1, &K1};
    int* hi[3] = {&I2, &J2, &K2};
    for (int a = 0; a < 3; ++a) {
      const std::vector<double>& f = *lists[a];
      *n[a] = f.size() == 2 ? 1 : int(f.size());
      F[a] = {0};
      F[a].insert(F[a].end(), f.begin(), f.end());
      C[a] = {0};
      for (int i = 1; i <= *n[a]; ++i)
        C[a].push_back(i < int(f.size()) ? (F[a][i] + F[a][i + 1]) / 2 : F[a][i]);
      *lo[a] = *n[a] == 1 ? 1 : Unstructured ? 1 : 2;
      *hi[a] = *n[a] == 1 ? 1 : Unstructured ? *n[a] - 1 : *n[a] - 1;
    }
    const int cells = NX * NY * NZ + 1;
    FlowMaterial.assign(cells, 0);
    SolidMaterial.assign(cells, 0);
    FSModel.assign(cells, 0);
    if (Unstructured) BuildHexahedra();
  }

  // Node number of lattice point (i, j, k), each from 1 to faces-count.
  int Node(int i, int j, int k) const {
    const int ni = int(F[0].size()) - 1, nj = int(F[1].size()) - 1;
    return i + ni * ((j - 1) + nj * (k - 1));
  }

  void BuildHexahedra() {
    const int ni = int(F[0].size()) - 1, nj = int(F[1].size()) - 1, nk = int(F[2].size()) - 1;
    Nodes = {{}};
    for (int k = 1; k <= nk; ++k)
      for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i)
          Nodes.push_back({float(F[0][i]), float(F[1][j]), float(F[2][k]), 0});
    UCells = {{}};
    Boxes = {{}};
    for (int k = 1; k < nk; ++k)
      for (int j = 1; j < nj; ++j)
        for (int i = 1; i < ni; ++i) {
          TSceneUCell c;
          c.Flow = true;
          c.Lo = {F[0][i], F[1][j], F[2][k]};
          c.Hi = {F[0][i + 1], F[1][j + 1], F[2][k + 1]};
          UCells.push_back(c);
          Boxes.push_back({i, j, k});
        }
    CellFlags.assign(UCells.size(), 0);
    for (int a = 0; a < 3; ++a) DomainLo[a] = F[a][1], DomainHi[a] = F[a].back();
  }

  // The faces of the lower z plane as patch faces (FaceNodes numbered from 1).
  std::vector<int> BottomFaces() {
    std::vector<int> list;
    FaceNodes = {{}};
    const int ni = int(F[0].size()) - 1, nj = int(F[1].size()) - 1;
    for (int j = 1; j < nj; ++j)
      for (int i = 1; i < ni; ++i) {
        FaceNodes.push_back(
            {Node(i, j, 1), Node(i + 1, j, 1), Node(i + 1, j + 1, 1), Node(i, j + 1, 1), 0, 0});
        list.push_back(int(FaceNodes.size()) - 1);
      }
    return list;
  }

  // The cell's box cut across the axis: mode 1 with NodeValue at each corner as w, mode 2 with
  // VectorOf at each corner.
  int ObjectSlabSection(int k, double s, int axis, int mode, TAPoint4* points,
                        TAPoint4* vectors) const override {
    const TSceneUCell& c = UCells[k];
    if (s < c.Lo[axis - 1] || s > c.Hi[axis - 1]) return 0;
    const int u = axis % 3, v = (axis + 1) % 3;
    const double corner[4][2] = {
        {c.Lo[u], c.Lo[v]}, {c.Hi[u], c.Lo[v]}, {c.Hi[u], c.Hi[v]}, {c.Lo[u], c.Hi[v]}};
    for (int i = 0; i < 4; ++i) {
      double p[3];
      p[axis - 1] = s;
      p[u] = corner[i][0];
      p[v] = corner[i][1];
      points[i] = {float(p[0]), float(p[1]), float(p[2]), 0};
      if (mode == 1 && NodeValue) points[i].w = NodeValue(p[0], p[1], p[2]);
      if (mode == 2 && vectors && VectorOf) vectors[i] = VectorOf(p[0], p[1], p[2]);
    }
    return 4;
  }
  int CellFaces(int k, TCellFaces& faces) const override {
    const auto [i, j, l] = Boxes[k];
    const int P[8] = {
        Node(i, j, l),     Node(i + 1, j, l),     Node(i + 1, j + 1, l),     Node(i, j + 1, l),
        Node(i, j, l + 1), Node(i + 1, j, l + 1), Node(i + 1, j + 1, l + 1), Node(i, j + 1, l + 1)};
    for (int f = 0; f < 6; ++f) {
      faces[f] = {0, 0, 0, 0, 0, 0};
      for (int c = 0; c < 4; ++c) faces[f][c] = P[kCellFaces[f].Corners[c]];
    }
    return 6;
  }
  TAPoint4 NodePoint(int n, bool WithValue) const override {
    TAPoint4 p = Nodes[n];
    p.w = WithValue ? (UniformValue ? *UniformValue : p.x) : 0;
    return p;
  }
  // The node values of a slab: NodeValue at each face corner of the slab, at the slab's cell
  // centre along its axis.
  void CalcSlabNodeValues(int Axis, int S) override {
    ++NodeValueCalls;
    if (!NodeValue) return;
    const int u = Axis % 3, v = (Axis + 1) % 3;
    const int nu = int(F[u].size()) - 1, nv = int(F[v].size()) - 1;
    SlabValues.assign(std::size_t(NX + 2) * std::size_t(std::max(NY, NZ) + 2) * 4, 0);
    double p[3];
    p[Axis - 1] = C[Axis - 1][S];
    for (int a = 1; a <= nu; ++a)
      for (int b = 1; b <= nv; ++b) {
        p[u] = F[u][a];
        p[v] = F[v][b];
        SlabValues[SlabIndex(Axis, a, b)] = NodeValue(p[0], p[1], p[2]);
      }
  }
  int SlabIndex(int Axis, int A, int B) const override {
    return Axis == 1 ? A + (B - 1) * (NY + 1) : A + (B - 1) * (NX + 1);
  }
  bool IsCellShown(int, int, int) const override { return true; }
  bool IsUSCellShown(int) const override { return true; }

  // A current field (one value per cell) with its positions at the cell centres over the whole
  // index range; with vectors, the vector field Vector of the cell centre.
  void WithField(std::function<float(double, double, double)> value,
                 std::function<TAPoint4(double, double, double)> vector = {}) {
    NodeValue = value;
    const std::size_t cells = std::size_t(NX) * NY * NZ + 1;
    Field.assign(cells, 0);
    PosX.assign(C[0].begin(), C[0].end());
    PosY.assign(C[1].begin(), C[1].end());
    PosZ.assign(C[2].begin(), C[2].end());
    FieldIFirst = FieldJFirst = FieldKFirst = 1;
    FieldILast = NX, FieldJLast = NY, FieldKLast = NZ;
    VectorOf = vector;
    if (vector) {
      VecU.assign(cells, 0);
      VecV = VecW = VecU;
    }
    for (int k = 1; k <= NZ; ++k)
      for (int j = 1; j <= NY; ++j)
        for (int i = 1; i <= NX; ++i) {
          const int c = CellIndex(i, j, k);
          Field[c] = value(C[0][i], C[1][j], C[2][k]);
          if (!vector) continue;
          const TAPoint4 w = vector(C[0][i], C[1][j], C[2][k]);
          VecU[c] = w.x, VecV[c] = w.y, VecW[c] = w.z;
        }
  }
  std::function<float(double, double, double)> NodeValue;
  std::function<TAPoint4(double, double, double)> VectorOf;
  int NodeValueCalls = 0;

  std::vector<TAPoint4> Nodes;
  std::vector<std::array<int, 3>> Boxes;
  std::optional<float> UniformValue;
};

inline std::vector<double> Even(double a, double b, int cells) {
  std::vector<double> f;
  for (int i = 0; i <= cells; ++i) f.push_back(a + (b - a) * i / cells);
  return f;
}
// Faces of `cells` inner cells on a..b with a thin boundary cell at the lower end.
inline std::vector<double> WithBoundary(double a, double b, int cells) {
  std::vector<double> f = Even(a, b, cells);
  f.insert(f.begin(), a - (b - a) / cells / 4);
  return f;
}

class ObjectsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<TAGLScene>();
    s->DrawDomainFrame = false;
    s->ShowMarker = false;
    s->resize(W, H);
    TopView();
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
  }
  // Looking down −z with x to the right and y up.
  void TopView() {
    s->SetViewAngles(2, 0, 90);
    s->SetCentre(0.5f, 0.5f, 0.5f);
  }
  // The pixel (column, row from the top) of a world point in the last picture (its viewport
  // leaves out the legend column).
  QPoint Pixel(double x, double y, double z) const {
    const int* vp = s->ViewportInts.data();
    double px, py, pz;
    gluProject(x, y, z, s->ModelviewMatrix.data(), s->ProjectionMatrix.data(), vp, &px, &py, &pz);
    return {int(std::floor(px)), H - 1 - int(std::floor(py))};
  }
  QImage Shot(const QString& name) { return guitest::glshot(*s, name); }
  bool Near(const QImage& img, QPoint p, const QColor& c, int r = 1, int tol = 2) const {
    return guitest::countColour(img, QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1), c, tol) > 0;
  }
  static bool Dark(const QImage& img, QPoint p) {
    const QColor c = img.pixelColor(p);
    return c.red() < 8 && c.green() < 8 && c.blue() < 8;
  }
  std::unique_ptr<TAGLScene> s;
};

}  // namespace scene
