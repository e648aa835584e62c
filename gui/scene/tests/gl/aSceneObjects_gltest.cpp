// The scene objects as they draw, on a small fake document: the ramp texture, the grid slab on
// the four grid kinds, the patch modes and slots, the geometry objects and their faults.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/scene/aCompilePatch.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aGridSlab.h"
#include "gui/scene/tests/gl/objectsFixture.h"

namespace scene {
namespace {

// An object that runs a drawing routine in the scene's plain state.
struct DrawRoutine : TAGLObject {
  std::function<void()> draw;
  void Draw() override {
    Scene->PlainState(true);
    draw();
    Scene->PlainState(false);
  }
};

TEST_F(ObjectsGl, RampTextureAsBuiltInTheContext) {
  std::vector<std::uint8_t> read;
  GLint width = 0;
  DrawRoutine probe;
  probe.draw = [&] {
    if (!s->RampTextureState(true)) return;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    read.assign(std::size_t(std::max(width, 0)) * 4, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    s->RampTextureState(false);
  };
  s->AddObject(&probe);
  for (const int kind : {0, 4, -1, -2, -7, 300}) {
    s->SetColorRamp(kind, {0, 0, 1, 1}, {1, 0, 0, 1});
    EXPECT_EQ(s->RampTexture, 0u);
    Shot("ramp_probe");
    EXPECT_EQ(width, 256);
    EXPECT_EQ(read, RampTexels(kind, {0, 0, 1, 1}, {1, 0, 0, 1}, 256)) << kind;
    EXPECT_NE(s->RampTexture, 0u);
  }
}

TEST_F(ObjectsGl, NormalsOfAQuadAndATriangle) {
  DrawRoutine probe;
  TAPoint4 n, current{}, t;
  probe.draw = [&] {
    QuadNormal(n, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1});
    glGetFloatv(GL_CURRENT_NORMAL, &current.x);
    TriangleNormal(t, {0, 0, 0, 1}, {0, 0, 2, 1}, {2, 0, 0, 1});
  };
  s->AddObject(&probe);
  Shot("normals_probe");
  EXPECT_FLOAT_EQ(n.z, 1);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0);
  EXPECT_EQ(n.w, 0);
  EXPECT_FLOAT_EQ(current.z, 1);
  EXPECT_FLOAT_EQ(t.y, 1);
}

TEST_F(ObjectsGl, CartesianSlabFilledFromTheTop) {
  FakeDoc d;
  d.Grid(1, WithBoundary(0, 1, 4), WithBoundary(0, 1, 3), {0, 0.1});
  // Per inner cell: flow (blue), solid (silver), flow with an FS model (yellow), or nothing.
  const int kinds[4][3] = {{1, 2, 3}, {2, 3, 0}, {3, 1, 2}, {1, 1, 3}};
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 4; ++j) {
      const int c = d.CellIndex(i, j, 1), kind = kinds[i - 2][j - 2];
      d.FlowMaterial[c] = kind == 1 || kind == 3;
      d.SolidMaterial[c] = kind == 2 ? 4 : 0;
      d.FSModel[c] = kind == 3;
    }
  TAGgridSlab slab(&d);
  slab.FillCells = true;
  s->AddObject(&slab);
  slab.Visible = false;
  const QImage bare = Shot("slab_hidden");
  slab.Visible = true;
  EXPECT_EQ(Shot("slab_index0"), bare);
  slab.SetSlab(3, 1);
  const QImage img = Shot("slab_cartesian_filled");
  const QColor colours[4] = {kBlack, kBlue, kSilver, kYellow};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      const QPoint p = Pixel((i + 0.5) / 4, (j + 0.5) / 3, 0.05);
      guitest::expectColour(img, p.x(), p.y(), colours[kinds[i][j]]);
    }
  // White lines between the cells and around the box, none beyond it.
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(Near(img, Pixel(i / 4.0, 0.5, 0.05), kWhite)) << i;
  for (int j = 0; j <= 3; ++j) EXPECT_TRUE(Near(img, Pixel(0.125, j / 3.0, 0.05), kWhite)) << j;
  EXPECT_TRUE(Dark(img, Pixel(-0.03, 0.5, 0.05)));
}

TEST_F(ObjectsGl, CylindricalSectorLinesAreChordsPerAngularCell) {
  FakeDoc d;
  const double deg = M_PI / 180;
  d.Grid(2, WithBoundary(0.3, 0.9, 2), WithBoundary(0, 90 * deg, 3), {0, 0.1});
  TAGgridSlab slab(&d);
  slab.SetSlab(3, 1);
  s->AddObject(&slab);
  const QImage img = Shot("slab_cylindrical_sector");
  for (const double r : {0.3, 0.6, 0.9})
    for (int j = 0; j < 3; ++j) {
      const double a = j * 30 * deg, b = (j + 1) * 30 * deg;
      const QPoint chord =
          Pixel(r * (std::cos(a) + std::cos(b)) / 2, r * (std::sin(a) + std::sin(b)) / 2, 0.05);
      EXPECT_TRUE(Near(img, chord, kWhite)) << r << " " << j;
    }
  // The arc's middle lies outside the chord of the outer radius; one long chord would pass
  // through the middle of the sector.
  EXPECT_TRUE(Dark(img, Pixel(0.9 * std::cos(15 * deg), 0.9 * std::sin(15 * deg), 0.05)));
  EXPECT_TRUE(Dark(img, Pixel(0.45, 0.45, 0.05)) || Dark(img, Pixel(0.46, 0.44, 0.05)));
  for (int j = 0; j <= 3; ++j)  // the radial lines
    EXPECT_TRUE(Near(img, Pixel(0.75 * std::cos(j * 30 * deg), 0.75 * std::sin(j * 30 * deg), 0.05),
                     kWhite))
        << j;
}

TEST_F(ObjectsGl, UnstructuredSlabFillsOnlyFlaggedCellsInRed) {
  FakeDoc d;
  d.Grid(3, Even(0, 1, 3), Even(0, 1, 3), {0, 0.1});
  d.CellFlags[1] = 2;  // bit 1: criterion 2
  d.CellFlags[5] = 3;
  d.CellFlags[9] = 1;        // bit 0 only
  d.UCells[2].Flow = false;  // no material: not filled by kind either
  TAGgridSlab slab(&d);
  slab.SetSlab(3, 1);
  slab.FillCells = true;
  slab.FlagBit = 2;
  int cleared = 0;
  slab.OnClearDebugLog = [&] { ++cleared; };
  s->AddObject(&slab);
  QImage img = Shot("slab_unstructured_flagged");
  for (int k = 1; k <= 9; ++k) {
    const int i = (k - 1) % 3, j = (k - 1) / 3;
    const QPoint p = Pixel((i + 0.5) / 3, (j + 0.5) / 3, 0.05);
    guitest::expectColour(img, p.x(), p.y(), k == 1 || k == 5 ? kRed : kBlack);
  }
  EXPECT_TRUE(Near(img, Pixel(1 / 3.0, 0.5, 0.05), kWhite));
  EXPECT_EQ(cleared, 0);
  // By kind: every cell with a material blue; the debug log cleared while the flag is on.
  slab.FlagBit = 0;
  s->DebugMode = true;
  img = Shot("slab_unstructured_kinds");
  EXPECT_GT(cleared, 0);
  const QPoint empty = Pixel(1.5 / 3, 0.5 / 3, 0.05), flow = Pixel(2.5 / 3, 0.5 / 3, 0.05);
  guitest::expectColour(img, empty.x(), empty.y(), kBlack);
  guitest::expectColour(img, flow.x(), flow.y(), kBlue);
}

TEST_F(ObjectsGl, UnstructuredSlabOutline) {
  FakeDoc d;
  d.Grid(3, Even(0.1, 0.9, 2), Even(0.2, 0.8, 2), Even(0, 1, 4));
  DrawRoutine outline;
  outline.draw = [&] { DrawSlabOutline(&d, 0x00FF00, 3, 2, false); };
  s->AddObject(&outline);
  const QImage img = Shot("slab_outline");
  const double z = d.C[2][2];
  for (const auto& [x, y] : {std::pair{0.5, 0.2}, {0.9, 0.5}, {0.5, 0.8}, {0.1, 0.5}})
    EXPECT_TRUE(Near(img, Pixel(x, y, z), kGreen)) << x << " " << y;
  EXPECT_TRUE(Dark(img, Pixel(0.5, 0.5, z)));
}

// A structured patch on the lower z faces of the 4 × 3 inner cells.
struct PatchFixture {
  FakeDoc d;
  TAGPatch patch{&d};
  PatchFixture() {
    d.Grid(1, WithBoundary(0, 1, 4), WithBoundary(0, 1, 3), {0, 0.1});
    TScenePatch p;
    p.i1 = 2, p.i2 = 5, p.j1 = 2, p.j2 = 4;
    p.Faces = 16;
    p.TypeCode = 116;
    d.Patches.push_back(p);
    patch.TypeColors[1] = {0, 1, 0, 1};
  }
};

TEST_F(ObjectsGl, StructuredPatchModes) {
  PatchFixture f;
  s->AddObject(&f.patch);
  const QPoint centre = Pixel(0.375, 0.5, 0), edge = Pixel(0.25, 0.5, 0);
  for (const int mode : {0, 1, 2, 3}) {
    f.patch.Mode = mode;
    const QImage img = Shot(QString("patch_structured_mode%1").arg(mode));
    if (mode == 1)
      EXPECT_TRUE(Dark(img, centre));
    else
      guitest::expectHue(img, centre.x(), centre.y(), kGreen);
    // Edges: the lit white of the edge colour, grey and bright.
    const QColor e = img.pixelColor(edge);
    if (mode == 0) {
      guitest::expectHue(img, edge.x(), edge.y(), kGreen);
    } else {
      EXPECT_TRUE(Near(img, edge, QColor(e.red(), e.red(), e.red()), 1, 3)) << mode;
      EXPECT_GT(e.red(), 60) << mode;
    }
  }
}

TEST_F(ObjectsGl, TransparentSlotAndUnknownTypeCode) {
  PatchFixture f;
  s->AddObject(&f.patch);
  f.patch.Transparent[1] = true;
  const QPoint centre = Pixel(0.375, 0.5, 0);
  EXPECT_TRUE(Dark(Shot("patch_transparent_alpha0"), centre));
  f.patch.AlfaColor = 1;
  QImage img = Shot("patch_transparent_alpha1");
  guitest::expectHue(img, centre.x(), centre.y(), kGreen);
  f.d.Patches[0].TypeCode = 300;  // no slot: slot 1
  img = Shot("patch_unknown_code");
  guitest::expectHue(img, centre.x(), centre.y(), kGreen);
  f.d.Patches[0].TypeCode = 134;  // slot 13, the default orange
  img = Shot("patch_slot13");
  guitest::expectHue(img, centre.x(), centre.y(), QColor(255, 127, 0));
}

TEST_F(ObjectsGl, UnstructuredPatchColouredByTheField) {
  FakeDoc d;
  d.Grid(3, Even(0, 1, 4), Even(0, 1, 2), {0, 0.1});
  TScenePatch p;
  p.UFaces = d.BottomFaces();
  p.UCells = {1};
  p.TypeCode = 116;
  d.Patches.push_back(p);
  TAGPatch patch(&d);
  patch.TypeColors[1] = {0, 1, 0, 1};
  patch.Mode = 3;
  patch.SetRange(1, 0);
  s->AddObject(&patch);
  QImage img = Shot("patch_unstructured_field");
  // The rainbow of x: blue, cyan, green, yellow, red (the ramp's colours at the node values).
  const QColor hues[] = {kBlue, QColor(0, 255, 255), kGreen, kYellow, kRed};
  for (int i = 0; i < 5; ++i) {
    const double x = 0.02 + 0.96 * i / 4;
    const QPoint q = Pixel(x, 0.5, 0);
    guitest::expectHue(img, q.x(), q.y(), hues[i], 25);
  }
  // A uniform field over an empty range: the low colour everywhere.
  d.UniformValue = 0.5f;
  patch.SetRange(0.5f, 0.5f);
  img = Shot("patch_unstructured_uniform");
  for (const double x : {0.1, 0.5, 0.9}) {
    const QPoint q = Pixel(x, 0.5, 0);
    guitest::expectColour(img, q.x(), q.y(), kBlue, 3);
  }
  // Mode 0: the cells and faces filled in the slot colour.
  patch.Mode = 0;
  img = Shot("patch_unstructured_mode0");
  const QPoint q = Pixel(0.6, 0.5, 0);
  guitest::expectHue(img, q.x(), q.y(), kGreen);
}

TEST_F(ObjectsGl, CylindricalUnstructuredFacesFollowTheArc) {
  FakeDoc d;
  const double deg = M_PI / 180;
  d.Grid(4, Even(0.3, 0.9, 2), Even(0, 90 * deg, 3), {0, 0.1});
  TScenePatch p;
  p.UFaces = d.BottomFaces();
  p.TypeCode = 116;
  d.Patches.push_back(p);
  TAGPatch patch(&d);
  patch.TypeColors[1] = {0, 1, 0, 1};
  s->AddObject(&patch);
  for (const int mode : {0, 3}) {
    patch.Mode = mode;
    patch.SetRange(0.9f, 0.3f);  // the field is the radius
    const QImage img = Shot(QString("patch_cylindrical_mode%1").arg(mode));
    // Inside the outer arc but outside its 30-degree chord: filled only by the strips.
    for (const double a : {15.0, 45.0, 75.0}) {
      const QPoint q = Pixel(0.89 * std::cos(a * deg), 0.89 * std::sin(a * deg), 0);
      guitest::expectHue(img, q.x(), q.y(), mode == 0 ? kGreen : kRed, 30);
      EXPECT_TRUE(Dark(img, Pixel(0.93 * std::cos(a * deg), 0.93 * std::sin(a * deg), 0)));
    }
    EXPECT_TRUE(Dark(img, Pixel(0.1, 0.1, 0)));  // inside the inner radius
  }
}

// A geometry object document: Cartesian, one object.
struct GeoFixture {
  FakeDoc d;
  GeoFixture() { d.Grid(1, WithBoundary(0, 1, 4), WithBoundary(0, 1, 4), WithBoundary(0, 1, 4)); }
  TSceneGeoObject& Add(int kind) {
    TSceneGeoObject g;
    g.Kind = kind;
    g.TypeCode = 116;
    d.GeoObjects.push_back(g);
    return d.GeoObjects.back();
  }
  static void LShape(TSceneGeoObject& g) {
    g.ContourA = {0.1f, 0.9f, 0.9f, 0.4f, 0.4f, 0.1f};
    g.ContourB = {0.1f, 0.1f, 0.4f, 0.4f, 0.9f, 0.9f};
    g.ContourAxis = 3;
    g.ContourFrom = 0.2f;
    g.ContourTo = 0.6f;
  }
};

TEST_F(ObjectsGl, ExtrudedContourCapsAndWalls) {
  GeoFixture f;
  TSceneGeoObject& g = f.Add(gkContour);
  GeoFixture::LShape(g);
  f.d.MaxContourPoints = 3;  // grown after the object was made
  TACompilePatch geo(&f.d);
  geo.TypeColors[1] = {0, 1, 0, 1};
  f.d.MaxContourPoints = 6;
  QStringList errors;
  s->OnError = [&](const QString& e) { errors << e; };
  s->AddObject(&geo);
  QImage img = Shot("geo_contour_top");
  EXPECT_GE(geo.VertexBuffer.size(), 7u);
  for (const auto& [x, y] : {std::pair{0.25, 0.25}, {0.7, 0.25}, {0.25, 0.7}}) {
    const QPoint p = Pixel(x, y, 0.6);
    guitest::expectHue(img, p.x(), p.y(), kGreen);
  }
  EXPECT_TRUE(Dark(img, Pixel(0.7, 0.7, 0.6)));  // the notch
  // From the side (looking along −x): the walls between the two caps.
  s->SetViewAngles(3, 0, 90);
  img = Shot("geo_contour_side");
  QPoint p = Pixel(0.9, 0.25, 0.4);
  guitest::expectHue(img, p.x(), p.y(), kGreen);
  EXPECT_TRUE(Dark(img, Pixel(0.9, 0.25, 0.75)));
  // End 0: the first cap only.
  g.ContourTo = 0;
  img = Shot("geo_contour_end0_side");
  EXPECT_TRUE(Dark(img, Pixel(0.9, 0.25, 0.4)));
  TopView();
  img = Shot("geo_contour_end0_top");
  p = Pixel(0.25, 0.25, 0.2);
  guitest::expectHue(img, p.x(), p.y(), kGreen);
  QCoreApplication::processEvents();
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(ObjectsGl, PointIsACrossInAnyMode) {
  GeoFixture f;
  TSceneGeoObject& g = f.Add(gkPoint);
  g.Point = {0.5f, 0.5f, 0.5f, 0};
  TACompilePatch geo(&f.d);
  geo.TypeColors[1] = {0, 1, 0, 1};
  geo.Mode = 1;
  geo.EdgeColor = {1, 1, 1, 1};
  s->AddObject(&geo);
  const QImage img = Shot("geo_point_cross");
  const QPoint c = Pixel(0.5, 0.5, 0.5);
  guitest::expectHue(img, c.x(), c.y(), kGreen);
  // The line along x, 4 pixels wide, reaching 0.01 of the box from the centre.
  const QPoint end = Pixel(0.5 + 0.01, 0.5, 0.5);
  ASSERT_GE(end.x() - c.x(), 3);
  int run = 0;
  for (int y = c.y() - 8; y <= c.y() + 8; ++y) run += Dark(img, {c.x() + 2, y}) ? 0 : 1;
  EXPECT_GE(run, 3);
  EXPECT_LE(run, 6);
  EXPECT_TRUE(Dark(img, end + QPoint(3, 0)));
  EXPECT_TRUE(Dark(img, {c.x() + 2, c.y() + 5}));
}

TEST_F(ObjectsGl, TessellationErrorReportedOnceAfterThePaint) {
  GeoFixture f;
  TSceneGeoObject& g = f.Add(gkContour);
  g.ContourA = {0.1f, 0.9f, 0.9f, 0.1f};  // a bow tie
  g.ContourB = {0.1f, 0.9f, 0.1f, 0.9f};
  g.ContourAxis = 3;
  g.ContourFrom = 0.2f;
  f.d.MaxContourPoints = 4;
  TACompilePatch geo(&f.d);
  QStringList errors;
  s->OnError = [&](const QString& e) { errors << e; };
  s->AddObject(&geo);
  Shot("geo_bowtie");
  EXPECT_TRUE(errors.isEmpty());  // nothing inside the paint
  QCoreApplication::processEvents();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(errors[0].isEmpty());
  Shot("geo_bowtie_again");
  QCoreApplication::processEvents();
  EXPECT_EQ(errors.size(), 1);
  ++f.d.Generation;  // the document changed: reported again
  Shot("geo_bowtie_newdoc");
  QCoreApplication::processEvents();
  EXPECT_EQ(errors.size(), 2);
}

}  // namespace
}  // namespace scene
