// Frames of the scene objects against hand-written immediate-mode loops that emit the same
// primitives from the same arrays, in one 1600 × 1200 off-screen frame buffer: a 1000 × 1000
// structured slab (filled and lined), a structured patch of 10⁶ faces in mode 2 and a slab of
// 10⁶ unstructured hexahedra. Goal: each object at most 1.3 × its loop. Run it through
// scripts/xvfb-run-test.sh.
#include <GL/gl.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/besttime.h"
#include "gui/scene/aGContour.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aGVector.h"
#include "gui/scene/aGridSlab.h"

using namespace scene;

namespace {

constexpr int kCells = 1000, kW = 1600, kH = 1200, kRuns = 7;

// Unit-square cells in one layer; for the unstructured grid one box per cell.
class BenchDoc : public SceneDoc {
 public:
  // In the structured modes a ring of border cells surrounds the 1000 x 1000 cells, so n is 1002
  // and the inner box I1..I2 runs from 2 to 1001; the unstructured grid has no ring and its box is
  // 1 to 1000.
  explicit BenchDoc(int mode) {
    SetGridMode(mode);
    const int n = Unstructured ? kCells : kCells + 2;
    NX = NY = n;
    NZ = 1;
    // Slot 0 is a filler, because cells and faces count from 1. Cell i lies between F[a][i] and
    // F[a][i + 1], so the faces need n + 1 entries: with n = 1002, F[a][1] is 0, F[a][2] is 1/1002
    // and F[a][1003] is 1.
    for (int a = 0; a < 2; ++a) {
      F[a] = {0};
      C[a] = {0};
      for (int i = 1; i <= n + 1; ++i) F[a].push_back(double(i - 1) / n);
      for (int i = 1; i <= n; ++i) C[a].push_back((F[a][i] + F[a][i + 1]) / 2);
    }
    F[2] = {0, 0, 0.01};
    C[2] = {0, 0.005};
    I1 = J1 = Unstructured ? 1 : 2;
    I2 = J2 = Unstructured ? n : n - 1;
    K1 = K2 = 1;
    // One entry more than there are cells, again for the unused slot 0.
    const std::size_t cells = std::size_t(n) * n + 1;
    FlowMaterial.assign(cells, 1);
    SolidMaterial.assign(cells, 0);
    FSModel.assign(cells, 0);
    // The field x + y with its node values made before, the vector (x, y / 2, 0).
    Field.assign(cells, 0);
    VecU.assign(cells, 0);
    VecV = VecW = VecU;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const std::size_t c = std::size_t(CellIndex(i, j, 1));
        Field[c] = float(C[0][i] + C[1][j]);
        VecU[c] = float(C[0][i]);
        VecV[c] = float(C[1][j] / 2);
      }
    PosX.assign(C[0].begin(), C[0].end());
    PosY.assign(C[1].begin(), C[1].end());
    PosZ.assign(C[2].begin(), C[2].end());
    FieldIFirst = FieldJFirst = FieldKFirst = FieldKLast = 1;
    FieldILast = FieldJLast = n;
    // The values are stored with a stride of NX = n, so node a = n + 1 would land on node 1 of the
    // next row. Filling therefore stops at n, which is enough for the inner box: its last cell n -
    // 1 has its far node at n.
    SlabValues.assign(std::size_t(n + 1) * (n + 1) + 1, 0);
    for (int b = 1; b <= n; ++b)
      for (int a = 1; a <= n; ++a)
        SlabValues[std::size_t(SlabIndex(3, a, b))] = float(F[0][a] + F[1][b]);
    if (!Unstructured) return;
    UCells.resize(cells);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        TSceneUCell& c = UCells[std::size_t(i + n * (j - 1))];
        c.Flow = true;
        c.Lo = {F[0][i], F[1][j], 0};
        c.Hi = {F[0][i + 1], F[1][j + 1], 0.01};
      }
  }
  // The section of a box at height s is its rectangle in x and y, given in order around the edge
  // so that it can be drawn as a polygon or a line loop. The direction is ignored, s is not
  // checked against the box, and the last array stays unwritten, so callers may pass null for it
  // but need room for four points in p.
  int ObjectSlabSection(int k, double s, int, int, TAPoint4* p, TAPoint4*) const override {
    const TSceneUCell& c = UCells[k];
    const float z = float(s);
    p[0] = {float(c.Lo[0]), float(c.Lo[1]), z, 0};
    p[1] = {float(c.Hi[0]), float(c.Lo[1]), z, 0};
    p[2] = {float(c.Hi[0]), float(c.Hi[1]), z, 0};
    p[3] = {float(c.Lo[0]), float(c.Hi[1]), z, 0};
    return 4;
  }
  int CellFaces(int, TCellFaces&) const override { return 0; }
  TAPoint4 NodePoint(int, bool) const override { return {}; }
  // Nothing to compute: the constructor has filled SlabValues, which keeps that work out of the
  // timed frames.
  void CalcSlabNodeValues(int, int) override {}
  int SlabIndex(int, int A, int B) const override { return A + (B - 1) * NX; }
  bool IsCellShown(int, int, int) const override { return true; }
  bool IsUSCellShown(int) const override { return true; }
};

double Frame(TAGLScene& scene, const std::function<void()>& draw) {
  return benchtime::best(1, [&] {
    scene.SetupView(kW, kH);
    scene.ApplyTransform();
    draw();
    // GL may only queue the commands; waiting for them to finish puts the drawing itself into the
    // measured time.
    glFinish();
  });
}

// The best frame of the object and of the loop, the runs taken in turn so that a busy machine
// slows both alike; prints both and their ratio.
void Compare(TAGLScene& scene, const char* what, const std::function<void()>& object,
             const std::function<void()>& hand) {
  // Each side keeps its own least time, so the ratio may compare frames of different rounds, and
  // work done only on a first frame drops out of it.
  double o = 1e30, h = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    o = std::min(o, Frame(scene, object));
    h = std::min(h, Frame(scene, hand));
  }
  std::printf("%-40s object %8.1f ms  loop %8.1f ms  ratio %.2f\n", what, o * 1e3, h * 1e3, o / h);
}

// The slab object of the document, filled and lined.
std::unique_ptr<TAGgridSlab> Slab(TAGLScene& scene, const BenchDoc& d) {
  // The slab is built on the document's address, so the document has to outlive it; the callers
  // declare the document first.
  auto slab = std::make_unique<TAGgridSlab>(&d);
  slab->Scene = &scene;
  slab->FillCells = true;
  slab->SetSlab(3, 1);
  return slab;
}

// The plain state of the slab, in and out, for the hand-written loops.
void HandState(bool on) {
  // Calls must come in pairs, true then false, or the GL stacks fill up. The saved groups cover
  // the polygon offset and the lighting switch but not the current colour, which stays as the loop
  // last set it.
  if (on) {
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
  } else {
    glPopAttrib();
    glPopMatrix();
  }
}

void V(float x, float y, float z) {
  glVertex3f(x, y, z);
}

// The four edges of the slab at z over the inner box.
void HandOutline(const BenchDoc& d, float z) {
  glBegin(GL_LINES);
  // The far side is the face after the last cell, hence I2 + 1: with n = 1002 the outline runs
  // from 1/1002 to 1001/1002.
  const float x1 = float(d.F[0][d.I1]), x2 = float(d.F[0][d.I2 + 1]);
  const float y1 = float(d.F[1][d.J1]), y2 = float(d.F[1][d.J2 + 1]);
  V(x1, y1, z), V(x2, y1, z), V(x1, y2, z), V(x2, y2, z);
  V(x1, y1, z), V(x1, y2, z), V(x2, y1, z), V(x2, y2, z);
  glEnd();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QSurfaceFormat format;
  // Immediate mode and the attribute and matrix stacks exist only in the compatibility profile; a
  // core profile has removed them.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  QOpenGLContext context;
  context.setFormat(format);
  if (!context.create() || !context.makeCurrent(&surface)) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }
  // The depth attachment is what lets the polygon offsets below decide between faces and lines in
  // the same plane.
  QOpenGLFramebufferObject fbo(kW, kH, QOpenGLFramebufferObject::Depth);
  fbo.bind();
  TAGLScene scene;
  scene.SetViewAngles(2, 0, 90);

  {  // The structured slab, filled and lined.
    const BenchDoc d(1);
    const auto slab = Slab(scene, d);
    const auto hand = [&] {
      HandState(true);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes the filled cells slightly back in depth, so that the lines drawn later in the same
      // plane are not hidden by them in patches.
      glPolygonOffset(1, 1);
      glBegin(GL_QUADS);
      const float z = 0.005f;
      for (int i = d.I1; i <= d.I2; ++i)
        for (int j = d.J1; j <= d.J2; ++j) {
          const int c = d.CellIndex(i, j, 1);
          // No cell is skipped here, since FlowMaterial is 1 throughout; 10^6 quads are drawn.
          if (d.FlowMaterial[c] == 0 && d.SolidMaterial[c] == 0) continue;
          glColor4f(0, 0, 1, 1);
          const float x1 = float(d.F[0][i]), x2 = float(d.F[0][i + 1]);
          const float y1 = float(d.F[1][j]), y2 = float(d.F[1][j + 1]);
          V(x1, y1, z), V(x2, y1, z), V(x2, y2, z), V(x1, y2, z);
        }
      glEnd();
      glDisable(GL_POLYGON_OFFSET_FILL);
      glColor4f(1, 1, 1, 1);
      glBegin(GL_LINES);
      // Each grid line is drawn once over its full length, not cell by cell: 1001 lines in each
      // direction, 2002 in all.
      for (int i = d.I1; i <= d.I2 + 1; ++i)
        V(float(d.F[0][i]), float(d.F[1][d.J1]), z),
            V(float(d.F[0][i]), float(d.F[1][d.J2 + 1]), z);
      for (int j = d.J1; j <= d.J2 + 1; ++j)
        V(float(d.F[0][d.I1]), float(d.F[1][j]), z),
            V(float(d.F[0][d.I2 + 1]), float(d.F[1][j]), z);
      glEnd();
      HandState(false);
    };
    Compare(
        scene, "structured slab 1000 x 1000", [&] { slab->Draw(); }, hand);
  }

  {  // A structured patch of 10⁶ faces, edges and filled.
    BenchDoc d(1);
    TScenePatch p;
    p.i1 = p.j1 = 2;
    // Cells 2 to 1001 each way, the same as the inner box, which gives the 10^6 faces.
    p.i2 = p.j2 = kCells + 1;
    p.Faces = 16;
    p.TypeCode = 116;
    d.Patches.push_back(p);
    TAGPatch patch(&d);
    patch.Scene = &scene;
    patch.Mode = 2;
    const auto hand = [&] {
      scene.BlendState(true);
      glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
      // The outlines come first in white, then the same quads filled in orange. The offset sets
      // the fill back in depth, so it does not cover the outlines already drawn.
      for (int pass = 0; pass < 2; ++pass) {
        glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_LINE : GL_FILL);
        if (pass == 1) glEnable(GL_POLYGON_OFFSET_FILL), glPolygonOffset(1, 1);
        glColor4f(1, pass == 0 ? 1 : 0.5f, pass == 0 ? 1 : 0, 1);
        glBegin(GL_QUADS);
        for (int i = p.i1; i <= p.i2; ++i)
          for (int j = p.j1; j <= p.j2; ++j) {
            const float x1 = float(d.F[0][i]), x2 = float(d.F[0][i + 1]);
            const float y1 = float(d.F[1][j]), y2 = float(d.F[1][j + 1]), z = 0;
            glNormal3f(0, 0, 1);
            V(x1, y1, z), V(x2, y1, z), V(x2, y2, z), V(x1, y2, z);
          }
        glEnd();
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPopAttrib();
      scene.BlendState(false);
    };
    Compare(
        scene, "structured patch 10^6 faces, mode 2", [&] { patch.Draw(); }, hand);
  }

  {  // The unstructured slab of 10⁶ hexahedra, filled and lined.
    const BenchDoc d(3);
    const auto slab = Slab(scene, d);
    const auto hand = [&] {
      HandState(true);
      const double s = d.C[2][1];
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) glEnable(GL_POLYGON_OFFSET_FILL), glPolygonOffset(1, 1);
        glColor4f(pass == 0 ? 0 : 1, pass == 0 ? 0 : 1, 1, 1);
        TAPoint4 pts[6];
        // Starts at 1 because UCells[0] is the filler; the size is 1000001, so the last cell is
        // 1000000.
        for (int k = 1; k < int(d.UCells.size()); ++k) {
          if (!d.InObjectRange(k, 3, 1)) continue;
          const int m = d.ObjectSlabSection(k, s, 3, 0, pts, nullptr);
          // A polygon or a line loop ends only with glEnd, so every cell needs its own pair of
          // calls in each pass, and an edge shared by two cells is drawn twice.
          glBegin(pass == 0 ? GL_POLYGON : GL_LINE_LOOP);
          // Reads three floats from x onwards, which relies on x, y and z lying next to each other
          // in TAPoint4.
          for (int i = 0; i < m; ++i) glVertex3fv(&pts[i].x);
          glEnd();
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      HandState(false);
    };
    Compare(
        scene, "unstructured slab 10^6 hexahedra", [&] { slab->Draw(); }, hand);
  }
  {  // The contour of the structured slab with its relief, node values made before.
    BenchDoc d(1);
    TAGContour contour(&d);
    contour.Scene = &scene;
    // The field x + y stays between 0 and 2; the loop's divisions by 2 below stand for this same
    // range and must change with it.
    contour.SetRange(2, 0);
    contour.SetSlab(3, 1);
    const auto hand = [&] {
      if (!scene.RampTextureState(true)) return;
      const float z = float(d.C[2][1]);
      glDisable(GL_TEXTURE_2D);
      glColor4f(1, 1, 1, 1);
      HandOutline(d, z);
      glColor3f(1, 1, 1);
      glEnable(GL_TEXTURE_2D);
      // The relief rises to half of BoxSize[2] at the value 2, so a value of 1 lifts its node by a
      // quarter of it.
      const double scale = 100 * (0.5 * scene.BoxSize[2]) / 100 / (2 + 1e-10);
      const auto vertex = [&](int a, int b) {
        const float v = d.SlabValues[std::size_t(a + (b - 1) * d.NX)];
        // Maps 0 to 0.0039 and 2 to 0.9959, just inside the ends of the texture.
        const float t = v * 0.992f / 2 + 0.0039f;
        glTexCoord2f(t, t);
        glVertex3f(float(d.F[0][a]), float(d.F[1][b]), float(z + scale * v));
      };
      glBegin(GL_QUADS);
      for (int i = d.I1; i <= d.I2; ++i)
        for (int j = d.J1; j <= d.J2; ++j)
          vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1);
      glEnd();
      scene.RampTextureState(false);
    };
    Compare(
        scene, "contour with relief 1000 x 1000", [&] { contour.Draw(); }, hand);
  }

  {  // The arrows of the structured slab.
    BenchDoc d(1);
    TAGVector arrows(&d);
    arrows.Scene = &scene;
    // The longest vector is about 1.118 (x near 1, y / 2 near 0.5), below this maximum, so no
    // arrow reaches the full length of 0.002, which is about two cell widths.
    arrows.SetMaxLength(1.2f);
    arrows.SetArrowLength(0.002f);
    arrows.SetSlab(3, 1);
    const auto hand = [&] {
      scene.PlainState(true);
      const float z = float(d.PosZ[1]);
      glColor4f(1, 1, 1, 1);
      HandOutline(d, z);
      const float scale = 0.002f / (1.2f + 1e-10f), max = 1.2f;
      const TAPoint4 D = scene.ViewDir;
      glBegin(GL_LINES);
      // Unlike the other loops this one takes the border ring too, 1002 x 1002 cells, matching the
      // field range set in the document.
      for (int i = 1; i <= d.NX; ++i)
        for (int j = 1; j <= d.NY; ++j) {
          const std::size_t c = std::size_t(d.CellIndex(i, j, 1));
          const float u = d.VecU[c], v = d.VecV[c], w = d.VecW[c];
          const float m = std::sqrt(u * u + v * v + w * w);
          const float t = m / (max + 1e-20f);
          // The table index is the magnitude's share of the maximum, rounded to 0..15 and clamped
          // at both ends; the longest vector here gives 15 * 0.93, so 14.
          const TAPoint4 col = TableColor(0, t <= 0   ? 0
                                             : t >= 1 ? 15
                                                      : int(std::nearbyint(15 * t)));
          glColor4fv(&col.x);
          const float fx = d.PosX[i], fy = d.PosY[j];
          const float sx = u * scale, sy = v * scale, sz = w * scale;
          const float ex = fx + sx, ey = fy + sy, ez = z + sz;
          const float hx = sx / 4, hy = sy / 4, hz = sz / 4;
          // The cross product of a quarter of the shaft with the view direction is at right angles
          // to both, so the head opens across the line of sight. Each barb goes back a quarter of
          // the shaft from the tip and 0.2 of this product to one side; a shaft along the view
          // direction gets no spread.
          const float wx = hy * D.z - hz * D.y, wy = hz * D.x - hx * D.z, wz = hx * D.y - hy * D.x;
          V(fx, fy, z), V(ex, ey, ez);
          V(ex, ey, ez), V(ex - hx + 0.2f * wx, ey - hy + 0.2f * wy, ez - hz + 0.2f * wz);
          V(ex, ey, ez), V(ex - hx - 0.2f * wx, ey - hy - 0.2f * wy, ez - hz - 0.2f * wz);
        }
      glEnd();
      scene.PlainState(false);
    };
    Compare(
        scene, "arrows 1000 x 1000", [&] { arrows.Draw(); }, hand);
  }

  fbo.release();
  context.doneCurrent();
  return 0;
}
