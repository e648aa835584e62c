/*
 * Draws the shown geometry objects of a SceneDoc in immediate-mode OpenGL. Draw sets blending and
 * the object's colour, then sends it to the routine for its kind. Corners are converted to
 * Cartesian first, and for quads, triangles and contour sides a normal goes out just before the
 * facet's vertices. Contour caps go through a GLU tessellator, whose callbacks read vertices back
 * out of VertexBuffer. Its errors reach the scene through TessError, which posts them instead of
 * showing them in mid-paint.
 */
#include "gui/scene/aCompilePatch.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "gui/scene/aGridSlab.h"

namespace scene {

namespace {

// Reads x, y and z as three consecutive floats, so it depends on their order in TAPoint4; w is not
// sent.
void Vertex(const TAPoint4& p) {
  glVertex3fv(&p.x);
}

// GLU decides per piece whether it emits a fan, a strip or separate triangles, so the type is
// passed on as it comes.
void TessBegin(GLenum type) {
  glBegin(type);
}
// v is the last argument given to gluTessVertex: the three doubles of one VertexBuffer slot.
void TessVertex(void* v) {
  glVertex3dv(static_cast<const GLdouble*>(v));
}
void TessEnd() {
  glEnd();
}
// object is the polygon data given to gluTessBeginPolygon, here the patch itself; the plain error
// callback would carry no such pointer.
void TessErrorData(GLenum code, void* object) {
  static_cast<TACompilePatch*>(object)->TessError(code);
}

// The point at coordinate w along the axis of contour point (u, v): (w, u, v), (v, w, u) or
// (u, v, w).
TAPoint4 ContourPoint(int axis, double u, double v, double w) {
  // With axis 2 and u = 1, v = 2, w = 5 the result is (2, 5, 1): the extrusion coordinate lands in
  // y.
  if (axis == 1) return {float(w), float(u), float(v), 0};
  if (axis == 2) return {float(v), float(w), float(u), 0};
  return {float(u), float(v), float(w), 0};
}

}  // namespace

TACompilePatch::TACompilePatch(const SceneDoc* doc) : Doc(doc) {
  VertexBuffer.resize(std::size_t(doc ? doc->MaxContourPoints : 0) + 1);
}

// The generation is marked before posting, so repaints of the same document stay silent. A second
// bad contour of that generation is not reported either.
void TACompilePatch::TessError(unsigned code) {
  if (!Scene || !Doc || ReportedGeneration_ == Doc->Generation) return;
  ReportedGeneration_ = Doc->Generation;
  Scene->PostError(QString::fromLatin1(reinterpret_cast<const char*>(gluErrorString(code))));
}

void TACompilePatch::Draw() {
  if (!Doc || Doc->GeoObjects.empty()) return;
  Scene->BlendState(true);
  glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
  for (const TSceneGeoObject& g : Doc->GeoObjects) {
    if (!g.Shown) continue;
    const TAPoint4 colour = SlotColour(g.TypeCode);
    glColor4fv(&colour.x);
    // A marker is made of lines with a width of its own, so it bypasses the filled and edge
    // styles.
    if (g.Kind == gkPoint) {
      DrawMarker(g);
      continue;
    }
    // The callback issues geometry and normals but sets no colour; that is left to DrawInStyle.
    DrawInStyle(Mode, colour, EdgeColor, [&](bool) {
      if (g.Kind == gkQuads)
        DrawQuads(g);
      else if (g.Kind == gkTriangles)
        DrawTriangles(g);
      else if (g.Kind == gkContour)
        DrawContour(g);
    });
  }
  glPopAttrib();
  Scene->BlendState(false);
}

void TACompilePatch::DrawMarker(const TSceneGeoObject& g) const {
  const TAPoint4 p = Doc->ToCartesian(g.Point);
  glLineWidth(4);
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINES);
  // Each arm reaches 1 % of the box along its axis: a box of 10 × 2 × 1 gives a cross 0.2 × 0.04 ×
  // 0.02 in size.
  const float hx = 0.01f * Scene->BoxSize[0], hy = 0.01f * Scene->BoxSize[1],
              hz = 0.01f * Scene->BoxSize[2];
  glVertex3f(p.x - hx, p.y, p.z);
  glVertex3f(p.x + hx, p.y, p.z);
  glVertex3f(p.x, p.y - hy, p.z);
  glVertex3f(p.x, p.y + hy, p.z);
  glVertex3f(p.x, p.y, p.z - hz);
  glVertex3f(p.x, p.y, p.z + hz);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1);
}

void TACompilePatch::DrawQuads(const TSceneGeoObject& g) const {
  const SceneDoc& d = *Doc;
  TAPoint4 n;
  glBegin(GL_QUADS);
  for (const TARECT& q : g.Quads) {
    const auto& P = q.P;
    const int axis = TriangleAxis(P[0], P[1], P[2], P[3]);
    const bool curved = d.Cylindrical && (axis == 1 || axis == -1 || axis == 3 || axis == -3);
    // y is the angle here. The corner that holds the far end of the angular range depends on the
    // orientation: corner 3 for codes -1 and 3, otherwise corner 1.
    const float start = P[0].y, end = (axis == -1 || axis == 3) ? P[3].y : P[1].y;
    const int m = curved ? PieceCount(end - start, kPiece4Degrees) : 1;
    const double delta = double(end - start) / m;
    // A range from 0 to 0.3 in three pieces gives piece 1 the angles 0.1 and 0.2; the corners keep
    // their other two coordinates.
    for (int s = 0; s < m; ++s) {
      TAPoint4 c[4];
      for (int i = 0; i < 4; ++i) {
        c[i] = P[i];
        // Each corner lies on the range's start or its end: it takes the piece's.
        if (curved)
          c[i].y = float(
              start + (std::fabs(P[i].y - start) <= std::fabs(P[i].y - end) ? s : s + 1) * delta);
        c[i] = d.ToCartesian(c[i]);
      }
      // The normal is taken from the converted corners, so each piece of a curved quad is lit by
      // its own direction.
      QuadNormal(n, c[0], c[1], c[2], c[3]);
      for (const TAPoint4& v : c) Vertex(v);
    }
  }
  glEnd();
}

// Triangles are not cut on cylindrical grids: each stays flat between its converted corners.
void TACompilePatch::DrawTriangles(const TSceneGeoObject& g) const {
  TAPoint4 n;
  glBegin(GL_TRIANGLES);
  for (const TATriangle& t : g.Tris) {
    const TAPoint4 a = Doc->ToCartesian(t.P[0]), b = Doc->ToCartesian(t.P[1]),
                   c = Doc->ToCartesian(t.P[2]);
    TriangleNormal(n, a, b, c);
    Vertex(a);
    Vertex(b);
    Vertex(c);
  }
  glEnd();
}

void TACompilePatch::DrawContour(const TSceneGeoObject& g) {
  const SceneDoc& d = *Doc;
  // With lists of unequal length the shorter one counts. The contour is closed implicitly, its
  // last point joining the first.
  const int n = int(std::min(g.ContourA.size(), g.ContourB.size()));
  if (n < 1 || g.ContourAxis < 1 || g.ContourAxis > 3) return;
  // Growing must happen before any slot address is given to the tessellator, which holds the
  // pointers until gluTessEndPolygon; a later resize could move the slots.
  if (VertexBuffer.size() < std::size_t(n) + 1) VertexBuffer.resize(std::size_t(n) + 1);
  const int a = g.ContourAxis;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  using Callback = void (*)();
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&TessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&TessVertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&TessEnd));
  // No combine callback is registered, so a contour that crosses itself ends in a tessellation
  // error and reaches TessError.
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TessErrorData));
  const auto cap = [&](double w, double sign, bool reverse) {
    double normal[3] = {0, 0, 0};
    normal[a - 1] = sign;
    gluTessNormal(tess, normal[0], normal[1], normal[2]);
    gluTessBeginPolygon(tess, this);
    gluTessBeginContour(tess);
    for (int s = 0; s < n; ++s) {
      const int i = reverse ? n - 1 - s : s;
      TAPoint4 p = ContourPoint(a, g.ContourA[i], g.ContourB[i], w);
      if (d.Cylindrical) p = d.MakeCartesianPoint(p.x, p.y, p.z);
      VertexBuffer[i] = {p.x, p.y, p.z};
      // The slot serves twice: as the coordinates to tessellate and as the data pointer handed
      // back to TessVertex.
      gluTessVertex(tess, VertexBuffer[i].data(), VertexBuffer[i].data());
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
  };
  cap(g.ContourFrom, -1, false);
  if (g.ContourTo > 0) cap(g.ContourTo, 1, true);
  gluDeleteTess(tess);
  // An end not above 0 means a flat contour: one cap at ContourFrom and no sides.
  if (!(g.ContourTo > 0)) return;
  TAPoint4 normal;
  const int m =
      d.Cylindrical && a == 2 ? PieceCount(g.ContourTo - g.ContourFrom, kPiece4Degrees) : 1;
  const double delta = double(g.ContourTo - g.ContourFrom) / m;
  glBegin(GL_QUADS);
  for (int i = 0; i < n; ++i) {
    // The modulo closes the ring: four points give the sides 0-1, 1-2, 2-3 and 3-0.
    const int j = (i + 1) % n;
    for (int s = 0; s < m; ++s) {
      const double w0 = g.ContourFrom + s * delta, w1 = g.ContourFrom + (s + 1) * delta;
      const TAPoint4 c[4] = {d.ToCartesian(ContourPoint(a, g.ContourA[i], g.ContourB[i], w0)),
                             d.ToCartesian(ContourPoint(a, g.ContourA[j], g.ContourB[j], w0)),
                             d.ToCartesian(ContourPoint(a, g.ContourA[j], g.ContourB[j], w1)),
                             d.ToCartesian(ContourPoint(a, g.ContourA[i], g.ContourB[i], w1))};
      QuadNormal(normal, c[0], c[1], c[2], c[3]);
      for (const TAPoint4& v : c) Vertex(v);
    }
  }
  glEnd();
}

}  // namespace scene
