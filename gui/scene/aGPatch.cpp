/*
 * Turns the shown patches of a SceneDoc into immediate-mode GL polygons. Draw sets up the GL state
 * and CurrentColor, then structured patches go cell by cell through PatchCellBits and kCellFaces,
 * unstructured ones through their cell and face lists. The polygon helpers of the second path read
 * Mode, CurrentColor and the value range from the object. Cylindrical points carry the angle in y
 * and are converted to Cartesian before they reach GL.
 */
#include "gui/scene/aGPatch.h"

#include <algorithm>
#include <cmath>

#include "gui/scene/aGridSlab.h"

namespace scene {

namespace {

constexpr int kSlabOnlyCells = 10000;  // larger unstructured patches draw only the slab's cells

void Vertex(const TAPoint4& p) {
  glVertex3fv(&p.x);
}

}  // namespace

// Bits 1 and 2 are the lower and upper x sides, 4 and 8 those of y, 16 and 32 those of z. The
// corner order makes QuadNormal point into the cell: for bit 16 on a unit cube the diagonals give
// (1, 1, 0) × (-1, 1, 0) = (0, 0, 2), toward upper z.
const std::array<TCellFace, 6> kCellFaces{{{4, {0, 4, 5, 1}},
                                           {8, {3, 2, 6, 7}},
                                           {1, {0, 3, 7, 4}},
                                           {2, {1, 5, 6, 2}},
                                           {16, {0, 1, 2, 3}},
                                           {32, {4, 7, 6, 5}}}};

std::uint8_t PatchCellBits(const TScenePatch& p, int i, int j, int k) {
  if (p.PerCell == 0) {
    // Two bytes per cell, the face bits first, i running fastest, then j, then k. With i 2..4, j
    // 1..3 and k1 = 1, cell (3, 2, 1) is entry 2 + 3 * 1 = 5, at byte 8. Past the table's end a
    // cell has no faces.
    const std::size_t entry =
        std::size_t(i - p.i1 + 1) +
        std::size_t(p.i2 - p.i1 + 1) *
            (std::size_t(j - p.j1) + std::size_t(p.j2 - p.j1 + 1) * std::size_t(k - p.k1));
    const std::size_t at = (entry - 1) * 2;
    return at < p.CellTable.size() ? p.CellTable[at] : 0;
  }
  if (!p.BoxFaces) return p.Faces;
  std::uint8_t bits = 0;
  // Upper side before lower on each axis, the order BoxFaceBits must follow. A cell on several
  // sides collects the bits of each; an inner cell gets 0.
  const bool on[6] = {i == p.i2, i == p.i1, j == p.j2, j == p.j1, k == p.k2, k == p.k1};
  for (int f = 0; f < 6; ++f)
    if (on[f]) bits |= p.BoxFaceBits[f];
  return bits;
}

TPatchColours::TPatchColours() {
  TypeColors.fill({1.0f, 0.498039f, 0.0f, 1.0f});
}

TAPoint4 TPatchColours::SlotColour(int code) const {
  const int slot = PatchTypeIndex(code);
  const TAPoint4& c = TypeColors[slot];
  return {c.x, c.y, c.z, Transparent[slot] ? AlfaColor : 1.0f};
}

TAGPatch::TAGPatch(const SceneDoc* doc) : Doc(doc) {
  EdgeColor = ColorToGLColor(0xFFFFFF, 1);
}

void TAGPatch::SetRange(float max, float min) {
  Maximum = max;
  Minimum = min;
}

void TAGPatch::Draw() {
  if (!Doc || Doc->Patches.empty()) return;
  const bool textured = Doc->Unstructured && Mode == 3;
  if (textured) {
    if (!Scene->RampTextureState(true)) return;
  } else {
    Scene->BlendState(true);
  }
  glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
  for (const TScenePatch& p : Doc->Patches) {
    if (!p.Shown) continue;
    CurrentColor = SlotColour(p.TypeCode);
    if (Doc->Unstructured)
      DrawUnstructured(p);
    else
      DrawInStyle(Mode, CurrentColor, EdgeColor, [&](bool) { DrawStructured(p); });
  }
  glPopAttrib();
  if (textured)
    Scene->RampTextureState(false);
  else
    Scene->BlendState(false);
}

// The same quads serve both passes of DrawInStyle. Mode 3 has no ramp on structured grids and
// falls into that function's last case, outline plus fill.
void TAGPatch::DrawStructured(const TScenePatch& p) const {
  const SceneDoc& d = *Doc;
  const std::vector<double>&F1 = d.F[0], &F2 = d.F[1], &F3 = d.F[2];
  const bool axisymmetric = d.Cylindrical && d.J1 == d.J2;
  const auto inside = [](int a, int n) { return a >= 1 && a + 1 < n; };
  TAPoint4 n;
  // Corner c of P1..P8 (0-based) of the cell's box: upper along x for 1, 2, 5, 6, along y
  // for 2, 3, 6, 7, along z for 4..7.
  const auto quad = [&](const TCellFace& f, const double(&x)[2], const double(&y)[2],
                        const double(&z)[2]) {
    TAPoint4 c[4];
    for (int v = 0; v < 4; ++v) {
      const int k = f.Corners[v];
      c[v] = d.MakeCartesianPoint(x[(k & 3) == 1 || (k & 3) == 2], y[(k & 3) >= 2], z[k >= 4]);
    }
    QuadNormal(n, c[0], c[1], c[2], c[3]);
    Vertex(c[0]);
    Vertex(c[1]);
    Vertex(c[2]);
    Vertex(c[3]);
  };
  glBegin(GL_QUADS);
  for (int i = p.i1; i <= p.i2; ++i)
    for (int j = p.j1; j <= p.j2; ++j)
      for (int k = p.k1; k <= p.k2; ++k) {
        const std::uint8_t bits = PatchCellBits(p, i, j, k);
        if (bits == 0) continue;
        if (!inside(i, int(F1.size())) || !inside(j, int(F2.size())) || !inside(k, int(F3.size())))
          continue;
        const double x[2] = {F1[i], F1[i + 1]}, y[2] = {F2[j], F2[j + 1]},
                     z[2] = {F3[k], F3[k + 1]};
        // A single layer in angle may span a wide arc, so its x and z sides are cut into pieces.
        // The y sides lie at a constant angle and stay whole.
        const int m = axisymmetric ? PieceCount(y[1] - y[0], kPiece10Degrees) : 1;
        for (const TCellFace& f : kCellFaces) {
          if (!(bits & f.Bit)) continue;
          if (m == 1 || f.Bit == 4 || f.Bit == 8) {
            quad(f, x, y, z);
            continue;
          }
          const double delta = (y[1] - y[0]) / m;
          for (int piece = 0; piece < m; ++piece) {
            const double yp[2] = {y[0] + piece * delta, y[0] + (piece + 1) * delta};
            quad(f, x, yp, z);
          }
        }
      }
  glEnd();
}

void TAGPatch::EmitPolygon(const TAPoint4* pts, int n, bool filled) const {
  TAPoint4 normal;
  glBegin(GL_POLYGON);
  if (filled && n >= 3) TriangleNormal(normal, pts[0], pts[1], pts[2]);
  for (int i = 0; i < n; ++i) {
    if (Mode == 3) {
      // In this mode w holds the field value. The coordinate must be set before the vertex it
      // belongs to.
      const float s = RampCoordinate(pts[i].w, Minimum, Maximum);
      glTexCoord2f(s, s);
    }
    Vertex(pts[i]);
  }
  glEnd();
}

void TAGPatch::DrawPolygon(const TAPoint4* pts, int n) const {
  const auto polygon = [&](bool filled) { EmitPolygon(pts, n, filled); };
  if (Mode == 3) {
    glColor3f(1, 1, 1);
    polygon(true);
  } else {
    DrawInStyle(Mode, CurrentColor, EdgeColor, polygon);
  }
}

// Takes corners still in cylindrical coordinates, unlike DrawPolygon, so that edges along the
// angle become arcs. Outline and fill differ in geometry because the fill's pieces, drawn in line
// mode, would show their seams.
void TAGPatch::DrawCylindricalFace(const TAPoint4* pts, int n) const {
  const SceneDoc& d = *Doc;
  const auto outline = [&] {
    glBegin(GL_POLYGON);
    for (int i = 0; i < n; ++i) {
      // Each edge emits its end but not its start, so no corner is doubled. An edge that changes
      // angle keeps p's radius and z all the way to q's angle.
      const TAPoint4 &p = pts[i], &q = pts[(i + 1) % n];
      if (p.y == q.y) {
        Vertex(d.ToCartesian(q));
        continue;
      }
      const int m = PieceCount(q.y - p.y, kPiece4Degrees);
      const double delta = double(q.y - p.y) / m;
      for (int s = 1; s <= m; ++s) Vertex(d.MakeCartesianPoint(p.x, p.y + s * delta, p.z));
    }
    glEnd();
  };
  const auto fill = [&] {
    if (n != 4) return;
    // Looks for the first edge that runs along the angle: A to B below, with D to C opposite.
    int a = 0;
    while (a < 4 && pts[a].y == pts[(a + 1) % 4].y) ++a;
    if (a == 4) {  // a face at one angle is flat: one converted polygon
      TAPoint4 flat[4];
      for (int i = 0; i < 4; ++i) flat[i] = d.ToCartesian(pts[i]), flat[i].w = pts[i].w;
      EmitPolygon(flat, 4, true);
      return;
    }
    const TAPoint4 &A = pts[a], &B = pts[(a + 1) % 4], &C = pts[(a + 2) % 4], &D = pts[(a + 3) % 4];
    const int m = PieceCount(B.y - A.y, kPiece4Degrees);
    const double delta = double(B.y - A.y) / m;
    for (int s = 1; s <= m; ++s) {
      // Piece s covers steps s - 1 to s on both edges. The value varies only across the strip,
      // from A's on one edge to C's on the other.
      TAPoint4 q[4] = {A, A, D, D};
      q[0].y = float(A.y + (s - 1) * delta);
      q[1].y = float(A.y + s * delta);
      q[2].y = float(D.y + s * delta);
      q[3].y = float(D.y + (s - 1) * delta);
      q[2].w = q[3].w = C.w;
      for (TAPoint4& c : q) d.XYToCartesian(c);
      EmitPolygon(q, 4, true);
    }
  };
  if (Mode == 3) {
    glColor3f(1, 1, 1);
    fill();
  } else {
    DrawInStyle(Mode, CurrentColor, EdgeColor, [&](bool filled) {
      if (filled)
        fill();
      else
        outline();
    });
  }
}

void TAGPatch::DrawUnstructured(const TScenePatch& p) const {
  const SceneDoc& d = *Doc;
  TAPoint4 pts[6];
  // Mode 3 draws only the patch's UFaces, since the corners here are fetched without a field
  // value.
  if (Mode != 3) {
    const bool slabOnly = p.UCells.size() > std::size_t(kSlabOnlyCells);
    TCellFaces faces;
    for (const int k : p.UCells) {
      if (slabOnly && !d.InObjectRange(k, d.SlabAxis, d.SlabPos)) continue;
      const int count = std::min(d.CellFaces(k, faces), 7);
      for (int f = 0; f < count; ++f) {
        int n = 0;
        // Node 0 is an empty slot, so faces with different corner counts share one array.
        for (const int node : faces[f])
          if (node != 0) {
            pts[n] = d.NodePoint(node, false);
            if (d.Cylindrical) pts[n] = d.MakeCartesianPoint(pts[n].x, pts[n].y, pts[n].z);
            ++n;
          }
        if (n >= 3) DrawPolygon(pts, n);
      }
    }
  }
  for (const int f : p.UFaces) {
    if (f < 1 || f >= int(d.FaceNodes.size())) continue;
    int n = 0;
    for (const int node : d.FaceNodes[f])
      if (node != 0) pts[n++] = d.NodePoint(node, Mode == 3);
    if (n < 3) continue;
    if (d.Cylindrical)
      DrawCylindricalFace(pts, n);
    else
      DrawPolygon(pts, n);
  }
}

}  // namespace scene
