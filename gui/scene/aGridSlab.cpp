/*
 * Draws one plane of grid cells with immediate-mode OpenGL, as filled cells, as lines or as both.
 * Draw chooses the path by grid kind: a structured plane is placed by SlabCoordinate and walked
 * over the inner index box, while an unstructured one lies at a cell centre and is built from the
 * sections of the cells it meets. Points are worked out in grid coordinates and go through
 * MakeCartesianPoint before they are emitted. DrawSlabEdges and DrawSlabOutline draw the border
 * alone, for structured and unstructured grids respectively.
 */
#include "gui/scene/aGridSlab.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace scene {

namespace {

void GLColour(TColor c) {
  const TAPoint4 gl = ColorToGLColor(c, 1);
  glColor4fv(&gl.x);
}

void Vertex(const TAPoint4& p) {
  glVertex3fv(&p.x);
}

// The in-plane axes (0-based) of a slab across the axis (1-based): (2, 3), (3, 1), (1, 2).
std::array<int, 2> InPlane(int axis) {
  return {axis % 3, (axis + 1) % 3};
}

}  // namespace

// The sign of the range does not matter and an empty range still gives one piece. A quarter turn,
// 1.5708, cut by kPiece10Degrees gives 9.
int PieceCount(double range, double piece) {
  return std::max(1, int(std::nearbyint(std::fabs(range) / piece)));
}

// F must reach F[N], or F[2] when N is 1. With N = 4, slabs 1 to 4 lie at F[2], (F[2] + F[3]) / 2,
// (F[3] + F[4]) / 2 and F[4], so the two boundary cells fall on the faces that bound the inner
// cells.
double SlabCoordinate(const std::vector<double>& F, int N, int n) {
  if (N == 1) return (F[1] + F[2]) / 2;
  if (n < 2) return F[2];
  if (n < N) return (F[n] + F[n + 1]) / 2;
  return F[N];
}

int UnstructuredSlabIndex(const SceneDoc& doc, int axis, int n) {
  return std::max(1, std::min(n, doc.N(axis)));
}

TAGgridSlab::TAGgridSlab(const SceneDoc* doc) : Doc(doc) {}

void TAGgridSlab::SetSlab(int axis, int index) {
  Axis = axis;
  Index = index;
}

void TAGgridSlab::Draw() {
  // The axis is checked here because the drawing methods index F and C with Axis - 1 unchecked.
  if (Index == 0 || !Doc || Axis < 1 || Axis > 3) return;
  const SceneDoc& d = *Doc;
  Scene->PlainState(true);
  if (d.Unstructured) {
    if (FillCells) DrawUnstructured(d, true);
    if (DrawLines) DrawUnstructured(d, false);
  } else {
    const double s = SlabCoordinate(d.F[Axis - 1], d.N(Axis), Index);
    if (FillCells) DrawStructuredCells(d, s);
    if (DrawLines) DrawStructuredLines(d, s);
  }
  Scene->PlainState(false);
}

void TAGgridSlab::DrawStructuredCells(const SceneDoc& d, double s) {
  // The extra one is for the unused element 0: 10 × 10 × 1 cells need 101 entries. The loop below
  // reads the three arrays without a bounds check, so a shorter one draws no cells.
  const std::size_t cells = std::size_t(d.NX) * d.NY * d.NZ + 1;
  if (d.FlowMaterial.size() < cells || d.SolidMaterial.size() < cells || d.FSModel.size() < cells)
    return;
  const std::array<int, 3> lo{d.I1, d.J1, d.K1}, hi{d.I2, d.J2, d.K2};
  const auto [u, v] = InPlane(Axis);
  const TAPoint4 flow = ColorToGLColor(FlowColor, 1), solid = ColorToGLColor(SolidColor, 1);
  const TAPoint4 fs = ColorToGLColor(FSColor, 1);
  const std::vector<double>&Fu = d.F[u], &Fv = d.F[v];
  std::array<int, 3> cell{};
  // An index outside the grid takes the material of the nearest boundary cell, in step with
  // SlabCoordinate, which also stops at the end faces.
  cell[Axis - 1] = std::clamp(Index, 1, d.N(Axis));
  std::array<double, 3> p{};
  p[Axis - 1] = s;
  const auto corner = [&](double a, double b) {
    p[u] = a;
    p[v] = b;
    Vertex(d.MakeCartesianPoint(p[0], p[1], p[2]));
  };
  glPushAttrib(GL_POLYGON_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the fills slightly back in depth so that grid lines in the same plane stay visible. The
  // pushed GL_POLYGON_BIT brings back the caller's offset and polygon mode at glPopAttrib.
  glPolygonOffset(1, 1);
  glBegin(GL_QUADS);
  for (int a = lo[u]; a <= hi[u]; ++a)
    for (int b = lo[v]; b <= hi[v]; ++b) {
      cell[u] = a;
      cell[v] = b;
      const int c = d.CellIndex(cell[0], cell[1], cell[2]);
      // A cell with neither material leaves a hole. Otherwise an FS model takes precedence over
      // flow, and flow over solid.
      if (d.FlowMaterial[c] == 0 && d.SolidMaterial[c] == 0) continue;
      const TAPoint4& colour = d.FSModel[c] != 0 ? fs : d.FlowMaterial[c] != 0 ? flow : solid;
      glColor4fv(&colour.x);
      corner(Fu[a], Fv[b]);
      corner(Fu[a + 1], Fv[b]);
      corner(Fu[a + 1], Fv[b + 1]);
      corner(Fu[a], Fv[b + 1]);
    }
  glEnd();
  glPopAttrib();
}

namespace {

// The grid lines of the structured slab at s across the axis, over the inner index box, as
// vertex pairs of an open GL_LINES block: every face line, or the four edges only. Along the
// angle of a cylindrical grid a line of constant radius is one chord per cell.
void SlabLines(const SceneDoc& d, int Axis, double s, bool edgesOnly) {
  const std::array<int, 3> lo{d.I1, d.J1, d.K1}, hi{d.I2, d.J2, d.K2};
  const auto [u, v] = InPlane(Axis);
  std::array<double, 3> p{};
  p[Axis - 1] = s;
  const auto vertex = [&](int axis, double a, int other, double b) {
    p[axis] = a;
    p[other] = b;
    Vertex(d.MakeCartesianPoint(p[0], p[1], p[2]));
  };
  // Each family: the lines through the faces of `fixed`, running along `run`.
  for (const auto [fixed, run] : {std::array<int, 2>{u, v}, std::array<int, 2>{v, u}}) {
    const std::vector<double>&Ff = d.F[fixed], &Fr = d.F[run];
    // Index 1 is the second axis, the angle. Only lines running along it are curved; the others
    // are straight and need just their two end points.
    const bool chords = d.Cylindrical && run == 1;
    // The edges-only step jumps from the first face to the last: cells 2..9 give step 8 and visit
    // faces 2 and 10. The lower limit of 1 keeps the loop advancing when the box is empty.
    const int step = edgesOnly ? std::max(hi[fixed] + 1 - lo[fixed], 1) : 1;
    for (int f = lo[fixed]; f <= hi[fixed] + 1; f += step) {
      if (chords) {
        for (int c = lo[run]; c <= hi[run]; ++c) {
          vertex(fixed, Ff[f], run, Fr[c]);
          vertex(fixed, Ff[f], run, Fr[c + 1]);
        }
      } else {
        vertex(fixed, Ff[f], run, Fr[lo[run]]);
        vertex(fixed, Ff[f], run, Fr[hi[run] + 1]);
      }
    }
  }
}

}  // namespace

void TAGgridSlab::DrawStructuredLines(const SceneDoc& d, double s) {
  GLColour(LineColor);
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  // Lets a line pass the depth test where it has the same depth as something already drawn; the
  // previous depth function returns with glPopAttrib.
  glDepthFunc(GL_LEQUAL);
  glBegin(GL_LINES);
  SlabLines(d, Axis, s, false);
  glEnd();
  glPopAttrib();
}

void DrawSlabEdges(const SceneDoc& d, int axis, double s) {
  if (axis < 1 || axis > 3) return;
  glBegin(GL_LINES);
  SlabLines(d, axis, s, true);
  glEnd();
}

void TAGgridSlab::DrawUnstructured(const SceneDoc& d, bool fill) {
  const int n = UnstructuredSlabIndex(d, Axis, Index);
  // The index is held within 1..N, but the centres may hold fewer entries, so their size is
  // checked as well.
  if (n >= int(d.C[Axis - 1].size())) return;
  const double s = d.C[Axis - 1][n];
  const TAPoint4 flow = ColorToGLColor(FlowColor, 1), solid = ColorToGLColor(SolidColor, 1);
  const TAPoint4 fs = ColorToGLColor(FSColor, 1), red = ColorToGLColor(0x0000FF, 1);
  if (fill) {
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
  } else {
    GLColour(LineColor);
  }
  if (Scene && Scene->DebugMode && OnClearDebugLog) OnClearDebugLog();
  TAPoint4 pts[6], vecs[6];
  const int count = int(d.UCells.size()) - 1;
  for (int k = 1; k <= count; ++k) {
    // Rejects cells whose box does not reach the plane before the section is worked out.
    if (!d.InObjectRange(k, Axis, n)) continue;
    // The count is capped at 6, the size of both point arrays, since the loops below trust it.
    const int m = std::min(d.ObjectSlabSection(k, s, Axis, 0, pts, vecs), 6);
    if (m <= 0) continue;
    // The section is cut in grid coordinates, so the conversion has to come after it.
    if (d.Cylindrical)
      for (int i = 0; i < m; ++i) pts[i] = d.MakeCartesianPoint(pts[i].x, pts[i].y, pts[i].z);
    if (fill) {
      const TAPoint4* colour = nullptr;
      // A non-zero FlagBit replaces the material colours altogether. FlagBit 3 tests the value 4
      // in the flag word; a cell without a flag word counts as having no bits set.
      if (FlagBit != 0) {
        const unsigned flags = k < int(d.CellFlags.size()) ? d.CellFlags[k] : 0u;
        if (FlagBit <= 16 && (flags >> (FlagBit - 1) & 1u)) colour = &red;
      } else {
        switch (d.USCellKind(k)) {
          case 2:
            colour = &flow;
            break;
          case 3:
            colour = &solid;
            break;
          case 4:
            colour = &fs;
            break;
          default:
            break;
        }
      }
      if (!colour) continue;
      glColor4fv(&colour->x);
      glBegin(GL_POLYGON);
    } else {
      glBegin(GL_LINE_LOOP);
    }
    for (int i = 0; i < m; ++i) Vertex(pts[i]);
    glEnd();
  }
  if (fill) glPopAttrib();
}

void DrawSlabOutline(const SceneDoc* doc, TColor colour, int axis, int index, bool textured) {
  if (!doc || axis < 1 || axis > 3) return;
  const SceneDoc& d = *doc;
  const int n = UnstructuredSlabIndex(d, axis, index);
  if (n >= int(d.C[axis - 1].size())) return;
  const auto [u, v] = InPlane(axis);
  std::array<double, 3> p{};
  p[axis - 1] = d.C[axis - 1][n];
  std::array<TAPoint4, 4> corners;
  const std::array<std::array<bool, 2>, 4> ends{
      {{false, false}, {true, false}, {true, true}, {false, true}}};
  // The corners run round the rectangle, so each one and the next, modulo 4, bound an edge. Only
  // corners are converted, which makes an edge along the angle a single straight chord.
  for (int c = 0; c < 4; ++c) {
    p[u] = ends[c][0] ? d.DomainHi[u] : d.DomainLo[u];
    p[v] = ends[c][1] ? d.DomainHi[v] : d.DomainLo[v];
    corners[c] = d.MakeCartesianPoint(p[0], p[1], p[2]);
  }
  glDisable(GL_TEXTURE_2D);
  GLColour(colour);
  glBegin(GL_LINES);
  for (int c = 0; c < 4; ++c) {
    Vertex(corners[c]);
    Vertex(corners[(c + 1) % 4]);
  }
  glEnd();
  if (textured) glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
}

}  // namespace scene
