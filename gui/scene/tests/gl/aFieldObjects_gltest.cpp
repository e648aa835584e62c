// The field objects as they draw on the fake document, seen from the top: the contour's node
// colours along the ramp, its legend, a uniform field, NaN nodes, the picture and the screen,
// the unstructured outline; the arrows' colours; the micro-level columns under axis scaling;
// the tracks; the surface in its three modes.
#include <QFile>
#include <cmath>
#include <limits>

#include "gui/scene/aGContour.h"
#include "gui/scene/aGL2Contour.h"
#include "gui/scene/aGVector.h"
#include "gui/scene/aParticles.h"
#include "gui/scene/tests/gl/objectsFixture.h"

namespace scene {
namespace {

QColor Q(const TAPoint4& c) {
  return QColor::fromRgbF(c.x, c.y, c.z);
}
QColor Q(const TRGB& c) {
  return QColor(c.r, c.g, c.b);
}

// Each channel within tol of the colour.
bool Close(const QImage& img, QPoint p, const QColor& c, int tol) {
  const QColor got = img.pixelColor(p);
  return std::abs(got.red() - c.red()) <= tol && std::abs(got.green() - c.green()) <= tol &&
         std::abs(got.blue() - c.blue()) <= tol;
}

class FieldGl : public ObjectsGl {
 protected:
  // 20 × 10 inner cells on the unit square, one cell across z; the field x, the vector (x, 0, 0).
  void Slab() {
    d.Grid(1, WithBoundary(0, 1, 20), WithBoundary(0, 1, 10), {0, 0.1});
    d.WithField([](double x, double, double) { return float(x); },
                [](double x, double, double) {
                  return TAPoint4{float(x), 0, 0, 0};
                });
  }
  // The contour of slab (3, 1) over 0 .. 1, in the scene.
  TAGContour& Contour() {
    contour = std::make_unique<TAGContour>(&d);
    s->AddObject(contour.get());
    contour->SetRange(1, 0);
    contour->SetSlab(3, 1);
    return *contour;
  }
  FakeDoc d;
  std::unique_ptr<TAGContour> contour;
};

TEST_F(FieldGl, ContourNodesTakeTheRampColourOfTheirValues) {
  Slab();
  TAGContour& c = Contour();
  c.SetColors(0xFF0000, 0x0000FF, -1);
  const QImage img = Shot("contour_linear_x");
  EXPECT_EQ(d.NodeValueCalls, 1);
  double lastHue = 361;
  for (int a = 3; a <= 21; ++a) {
    const double x = d.F[0][a];
    for (int b = 3; b <= 11; ++b) {
      const QPoint p = Pixel(x, d.F[1][b], 0.05);
      EXPECT_TRUE(Close(img, p, Q(TAGLScene::RampColor(float(x), 0, 1)), 8))
          << a << " " << b << " " << img.pixelColor(p).name().toStdString();
    }
    const double hue = img.pixelColor(Pixel(x, 0.5, 0.05)).hueF() * 360;
    EXPECT_LT(hue, lastHue) << a;  // from blue (240) down to red (0)
    lastHue = hue;
  }
  // The white outline along the slab's edges, seen where the relief does not lift the cells
  // over it (at the minimum).
  EXPECT_TRUE(Near(img, Pixel(0, 0.5, 0.05), kWhite));
  c.SetRelief(false);
  const QImage flat = Shot("contour_linear_x_flat");
  EXPECT_TRUE(Near(flat, Pixel(0.5, 0, 0.05), kWhite));
  EXPECT_TRUE(Near(flat, Pixel(1, 0.5, 0.05), kWhite));
}

TEST_F(FieldGl, ContourLegendBoxesInTheLevelColours) {
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  s->SetSceneFont(font);
  Slab();
  TAGContour& c = Contour();
  for (const int kind : {-2, 5}) {
    c.SetColors(0xFF0000, 0x0000FF, kind);
    const QImage img = Shot(QString("contour_legend_%1").arg(kind));
    const QRect column(W - s->LegendWidth, 0, s->LegendWidth, H);
    const int n = ContourLegendLevels(kind);
    for (int b = 1; b <= n; ++b)
      EXPECT_GT(guitest::countColour(img, column, Q(c.LevelColor(b, n)), 1), 20)
          << kind << " " << b;
  }
}

TEST_F(FieldGl, UniformFieldAndNaNNodes) {
  Slab();
  d.NodeValue = [](double, double, double) { return 3.0f; };
  TAGContour& c = Contour();
  c.SetRange(3, 3);
  const QImage uniform = Shot("contour_uniform");
  for (const double x : {0.1, 0.5, 0.9}) EXPECT_TRUE(Close(uniform, Pixel(x, 0.5, 0.05), kBlue, 8));

  // A NaN node leaves its four cells undrawn.
  d.NodeValue = [](double x, double y, double) {
    return std::fabs(x - 0.5) < 1e-9 && std::fabs(y - 0.5) < 1e-9
               ? std::numeric_limits<float>::quiet_NaN()
               : float(x);
  };
  c.SetRange(1, 0);
  const QImage holed = Shot("contour_nan_node");
  for (const double dx : {-0.025, 0.025})
    for (const double dy : {-0.05, 0.05}) EXPECT_TRUE(Dark(holed, Pixel(0.5 + dx, 0.5 + dy, 0.05)));
  EXPECT_FALSE(Dark(holed, Pixel(0.575, 0.5, 0.05)));
}

TEST_F(FieldGl, TwoDimensionalSlabTakesBothEdgesFromOneNodeRow) {
  // One cell across y: the node rows y 0 and y 1 differ, and the cells take row y 0 only.
  d.Grid(1, WithBoundary(0, 1, 20), {0, 1}, {0, 0.1});
  d.WithField([](double x, double y, double) { return float(y < 0.5 ? x : 1 - x); });
  TAGContour& c = Contour();
  c.SetRelief(false);
  const QImage img = Shot("contour_two_dimensional");
  for (const double x : {0.2, 0.5, 0.8})
    for (const double y : {0.1, 0.9})
      EXPECT_TRUE(Close(img, Pixel(x, y, 0.05), Q(TAGLScene::RampColor(float(x), 0, 1)), 8))
          << x << " " << y;
}

TEST_F(FieldGl, ContourInThePictureThenOnTheScreen) {
  Slab();
  Contour();
  const QString png = guitest::artefactDir() + "contour_picture.png";
  QFile::remove(png);
  ASSERT_TRUE(s->SaveToPNG(png, W, H, ""));
  const QImage pic(png);
  const QImage screen = Shot("contour_after_picture");
  const QColor green = Q(TAGLScene::RampColor(0.5f, 0, 1));
  EXPECT_TRUE(Close(pic, Pixel(0.5, 0.5, 0.05), green, 8));
  EXPECT_TRUE(Close(screen, Pixel(0.5, 0.5, 0.05), green, 8));
}

TEST_F(FieldGl, UnstructuredContourFilledOrOutlineOnly) {
  d.Grid(3, Even(0, 1, 4), Even(0, 1, 4), {0, 0.1});
  d.WithField([](double x, double, double) { return float(x); });
  TAGContour c(&d);
  s->AddObject(&c);
  c.SetRange(1, 0);
  c.SetSlab(3, 1);
  const QImage filled = Shot("contour_unstructured");
  EXPECT_TRUE(Close(filled, Pixel(0.5, 0.5, 0.05), Q(TAGLScene::RampColor(0.5f, 0, 1)), 8));
  c.Fill = 0;
  const QImage outline = Shot("contour_unstructured_outline");
  EXPECT_TRUE(Dark(outline, Pixel(0.5, 0.5, 0.05)));
  EXPECT_TRUE(Near(outline, Pixel(0.5, 0, 0.05), kWhite));
  EXPECT_TRUE(Near(outline, Pixel(0, 0.5, 0.05), kWhite));
}

TEST_F(FieldGl, ArrowsInTheTableEntryOfTheirMagnitude) {
  Slab();
  TAGVector v(&d);
  s->AddObject(&v);
  v.SetSlab(3, 1);
  v.SetArrowLength(0.04f);
  const QImage none = Shot("arrows_no_maximum");
  EXPECT_TRUE(Dark(none, Pixel(0.5, 0.5, 0.05)));  // the maximum not set: nothing
  v.SetMaxLength(1);
  const int cell = 14;  // a NaN vector: no arrow
  d.VecU[d.CellIndex(cell, 6, 1)] = std::numeric_limits<float>::quiet_NaN();
  const QImage img = Shot("arrows_table_a");
  for (int i = 3; i <= 21; i += 3) {
    const double x = d.C[0][i];
    const double y = d.C[1][6];
    // The shaft runs from the cell centre along +x for x × 0.04.
    EXPECT_TRUE(Near(img, Pixel(x + 0.015 * x, y, 0.05), Q(TableColor(0, TableEntry(x)))))
        << i << " " << x;
  }
  EXPECT_TRUE(Dark(img, Pixel(d.C[0][cell] + 0.01, d.C[1][6], 0.05)));
  EXPECT_TRUE(Near(img, Pixel(0.5, 0, 0.05), kWhite));  // the slab's outline
}

TEST_F(FieldGl, MicroLevelColumnStaysRoundUnderAxisScale) {
  TMicroZone z;
  z.FieldCount = 1;
  z.FieldNames = {"T"};
  z.NX = 2, z.NY = 2, z.NL = 1;
  z.ValuesPerLayer = 4, z.ValuesPerField = 4;
  z.dx = 1, z.dy = 1;
  z.LayerThickness = {0.2f};
  z.LayerCentre = {0.1f};
  z.Values = {0, 0.5f, 0.5f, 0.5f, 0.5f};
  TAGL2Contour c;
  s->AddObject(&c);
  c.SetZone(&z, 1);
  c.SetRange(1, 0);
  c.SetSlab(1, 1);
  s->SetAxisScale(1, 2, 1);
  // The columns are open tubes: seen a little from the side, their walls show.
  s->SetViewAngles(2, 0, 80);
  s->SetCentre(1, 1, 0.1f);
  const QImage img = Shot("micro_level_scaled");
  const QColor green = Q(TAGLScene::RampColor(0.5f, 0, 1));
  // Under the scene's y scale of 2 the column of cell (1, 1) is scaled (2, 1, 1) first: it
  // spans x 0.1 .. 0.9 and y 0.3 .. 0.7 at mid-height, and no further.
  const auto green3 = [&](double x, double y) {
    return guitest::countColour(img, QRect(Pixel(x, y, 0.1) - QPoint(3, 3), QSize(7, 7)), green,
                                8) > 0;
  };
  for (const auto& [x, y] : {std::pair{0.1, 0.5}, {0.9, 0.5}, {0.5, 0.3}, {0.5, 0.7}})
    EXPECT_TRUE(green3(x, y)) << x << " " << y;
  for (const auto& [x, y] : {std::pair{0.02, 0.5}, {0.98, 0.5}, {0.5, 0.22}, {0.5, 0.78}})
    EXPECT_FALSE(green3(x, y)) << x << " " << y;
  // From the top those extremes are as far apart across as along the screen.
  TopView();
  s->SetCentre(1, 1, 0.1f);
  Shot("micro_level_top");
  const int wide = Pixel(0.9, 0.5, 0.1).x() - Pixel(0.1, 0.5, 0.1).x();
  const int deep = Pixel(0.5, 0.3, 0.1).y() - Pixel(0.5, 0.7, 0.1).y();
  EXPECT_GT(wide, 50);
  EXPECT_NEAR(wide, deep, 1);
}

TEST_F(FieldGl, TracksInTheirValueColours) {
  d.TrackVarNames = {"X", "Y", "Z", "V"};
  TSceneTrack t;
  t.PointCount = 3;
  t.Values = {{0.1f, 0.5f, 0.9f}, {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}};
  t.Min = {0.1f, 0.3f, 0.5f, 0};
  t.Max = {0.9f, 0.3f, 0.5f, 1};
  TSceneTrack single = t;
  single.PointCount = 1;
  single.Values[1] = {0.7f, 0.7f, 0.7f};
  TSceneTrack none = t;
  none.PointCount = -1;
  none.Values[1] = {0.8f, 0.8f, 0.8f};
  d.Tracks = {t, single, none};
  TAParticles p(&d);
  s->AddObject(&p);
  p.SetVariable(4);
  p.SetLineStyle(3, false);
  const QImage img = Shot("tracks");
  // Segment means 0 and 0.5: entries 0 and 7 (the range has 1e-10 added).
  EXPECT_TRUE(Near(img, Pixel(0.3, 0.3, 0.5), Q(TableColor(0, 0))));
  EXPECT_TRUE(Near(img, Pixel(0.7, 0.3, 0.5), Q(TableColor(0, 7))));
  EXPECT_TRUE(Dark(img, Pixel(0.4, 0.7, 0.5)));  // one point: no segment
  EXPECT_TRUE(Dark(img, Pixel(0.4, 0.8, 0.5)));  // no points
  // A segment whose mean is the maximum: table A's last entry.
  d.Tracks[0].Values[3] = {1, 1, 1};
  EXPECT_TRUE(Near(Shot("tracks_at_maximum"), Pixel(0.3, 0.3, 0.5), kRed));
  for (TSceneTrack& track : d.Tracks) track.Shown = false;
  const QImage hidden = Shot("tracks_hidden");
  EXPECT_TRUE(Dark(hidden, Pixel(0.3, 0.3, 0.5)));
  EXPECT_EQ(p.Minimum, 0);
  EXPECT_EQ(p.Maximum, 1);
}

TEST_F(FieldGl, SurfaceFilledEdgedOrBoth) {
  d.Surface.Loaded = true;
  d.Surface.Points = {0.2f, 0.2f, 0.5f, 0.8f, 0.2f, 0.5f, 0.8f, 0.8f, 0.5f, 0.2f, 0.8f, 0.5f};
  d.Surface.PolygonCount = 2;
  d.Surface.Connectivity = {4, 0, 1, 2, 3, 2, 0, 2};  // a square and a two-point polygon
  TASurfaceVTK surface(&d);
  s->AddObject(&surface);
  // The scene's light shades both colours: grey stays grey, navy keeps its hue.
  const auto grey = [](const QImage& img, QPoint p) {
    const QColor c = img.pixelColor(p);
    return c.red() > 60 && std::abs(c.red() - c.green()) <= 2 && std::abs(c.red() - c.blue()) <= 2;
  };
  const auto navy = [](const QImage& img, QPoint p) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const QColor c = img.pixelColor(p + QPoint(dx, dy));
        if (c.blue() > 60 && c.red() < 20 && c.green() < 20) return true;
      }
    return false;
  };
  for (const int mode : {0, 1, 2}) {
    surface.Mode = mode;
    const QImage img = Shot(QString("surface_mode_%1").arg(mode));
    EXPECT_EQ(grey(img, Pixel(0.5, 0.5, 0.5)), mode != 1) << mode;
    EXPECT_EQ(navy(img, Pixel(0.5, 0.2, 0.5)), mode != 0) << mode;
  }
  // A polygon of 40 points is drawn whole: a disc of radius 0.3 about (0.5, 0.5).
  d.Surface.Points.clear();
  d.Surface.Connectivity = {40};
  for (int i = 0; i < 40; ++i) {
    const double a = 2 * M_PI * i / 40;
    d.Surface.Points.insert(d.Surface.Points.end(),
                            {float(0.5 + 0.3 * std::cos(a)), float(0.5 + 0.3 * std::sin(a)), 0.5f});
    d.Surface.Connectivity.push_back(i);
  }
  d.Surface.PolygonCount = 1;
  surface.Mode = 0;
  const QImage disc = Shot("surface_40_points");
  for (const double deg : {0.0, 90.0, 250.0, 300.0, 350.0}) {
    const double a = deg * M_PI / 180;
    EXPECT_TRUE(grey(disc, Pixel(0.5 + 0.27 * std::cos(a), 0.5 + 0.27 * std::sin(a), 0.5))) << deg;
  }
}

}  // namespace
}  // namespace scene
