// The 2-D world view: its ranges, labels, layout and scales unpainted, and its picture.
#include <gtest/gtest.h>

#include <QPainter>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/editors/aWorld2d.h"

namespace {

using contourpad::TAWorld2D;

TEST(World2D, Ranges) {
  struct {
    // A range with equal ends grows by 1 on both sides, 5..5 becoming 4..6, while 1..2 is left as
    // it is.
    float lo, hi, wantLo, wantHi;
  } widen[] = {{5, 5, 4, 6}, {0, 0, -1, 1}, {-5, -5, -6, -4}, {1, 2, 1, 2}};
  for (auto c : widen) {
    contourpad::WidenRange(c.lo, c.hi);
    EXPECT_FLOAT_EQ(c.lo, c.wantLo);
    EXPECT_FLOAT_EQ(c.hi, c.wantHi);
  }
  struct {
    float lo, hi;
    int n;
    float wantLo, wantHi;
  } round[] = {{0, 93, 5, 0, 100},    {0.13f, 0.87f, 5, 0, 1}, {10, 50, 4, 0, 60},
               {40, 100, 5, 20, 100}, {-7, 7, 5, -9, 9},       {3, 3, 5, 3, 3}};
  for (auto c : round) {
    // RoundBounds overwrites its arguments, so the original ends are kept for the failure message.
    const float lo = c.lo, hi = c.hi;
    contourpad::RoundBounds(c.lo, c.hi, c.n);
    EXPECT_FLOAT_EQ(c.lo, c.wantLo) << lo << ".." << hi;
    EXPECT_FLOAT_EQ(c.hi, c.wantHi) << lo << ".." << hi;
  }
}

TEST(World2D, DefaultWorldAndItsLabels) {
  TAWorld2D w;
  EXPECT_EQ(w.size(), QSize(105, 105));
  // The default world is 0..10 by 0..1 in five divisions, so the steps are 2 and 0.2; the labels
  // are padded to five characters.
  const QStringList x = {"  0.0", "  2.0", "  4.0", "  6.0", "  8.0", " 10.0"};
  const QStringList y = {"  0.0", "  0.2", "  0.4", "  0.6", "  0.8", "  1.0"};
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(w.LabelX(i), x[i]);
    EXPECT_EQ(w.LabelY(i), y[i]);
  }
  // The arguments are least x, least y, greatest x, greatest y. Here x is 5..5 and becomes 4..6,
  // and y is 0..0 and becomes -1..1.
  w.SetWorld(5, 0, 5, 0);  // equal ends widened
  EXPECT_FLOAT_EQ(w.MinX, 4);
  EXPECT_FLOAT_EQ(w.MaxY, 1);
  w.SetIsRoundBounds(true);
  w.SetWorld(0, 0.13f, 93, 0.87f);
  EXPECT_FLOAT_EQ(w.MaxX, 100);
  EXPECT_FLOAT_EQ(w.MinY, 0);
  EXPECT_FLOAT_EQ(w.MaxY, 1);
}

TEST(World2D, IsotropyAndMapping) {
  TAWorld2D w;
  w.PixelAspect = 1;
  w.SetIsAxes(false);
  w.SetIsotropic(true);
  w.SetWorld(0, 0, 100, 100);
  // The world is square, so a 400 by 300 area is cut to 300 by 300. Recalc is given the size
  // directly, and nothing has to be painted.
  w.Recalc(400, 300);
  EXPECT_EQ(w.PlotRect.width(), 300);
  EXPECT_EQ(w.PlotRect.height(), 300);
  w.Recalc(300, 310);  // 10 pixels are within the tolerance
  EXPECT_EQ(w.PlotRect.width(), 300);
  EXPECT_EQ(w.PlotRect.height(), 310);
  EXPECT_FLOAT_EQ(w.Wx(w.PlotRect.left), 0);
  EXPECT_FLOAT_EQ(w.Wy(w.PlotRect.bottom), 0);
  EXPECT_EQ(w.WorldToScreen(100, 0), QPoint(w.PlotRect.right, w.PlotRect.bottom));
  // The middle of a plot 310 pixels high is 155, as this plot was not cut down to a square.
  EXPECT_EQ(w.WorldToScreen(50, 50), QPoint(150, 155));
}

TEST(World2D, PolarWorlds) {
  guitest::RecordingServices services;
  TAWorld2D w;
  w.PixelAspect = 1;
  w.SetIsAxes(false);
  w.SetIsotropic(true);
  w.SetPolar(true);
  // In polar mode x is the radius and y the angle. 3.135 is about 0.007 short of pi and is snapped
  // to it, while 3.13, about 0.012 short, is kept further down.
  w.SetWorld(0, 0, 1, 3.135f);
  EXPECT_TRUE(w.isPolar());
  EXPECT_EQ(w.PolarKind, 2);
  EXPECT_FLOAT_EQ(w.MaxY, 3.14159265f);  // snapped to pi
  w.Recalc(400, 300);
  EXPECT_EQ(w.PlotRect.width(), 2 * w.PlotRect.height());  // a half disc
  EXPECT_EQ(w.WorldToScreen(1, 0), QPoint(w.PlotRect.right, w.PlotRect.bottom));
  w.SetWorld(0, 0, 1, 3.13f);
  EXPECT_FLOAT_EQ(w.MaxY, 3.13f);
  EXPECT_TRUE(services.messages.boxes.empty());
  const int lx = w.Lx(0.5f);  // a Cartesian operation: its message, the Cartesian result
  ASSERT_EQ(services.messages.texts(),
            QStringList{"AWorld2D : В полярной системе функция\nLx() не используется"});
  EXPECT_EQ(lx, w.PlotRect.left + static_cast<int>(std::nearbyint(0.5 * w.ScaleX)));

  // 7 is beyond 2 pi, about 6.283, so the view reports it, leaves polar mode and still takes the
  // range.
  w.SetWorld(0, 0, 1, 7);
  EXPECT_EQ(services.messages.texts().back(),
            "AWorld2D : В полярной системе угол (y)\nдолжен лежать в интервале 0 .. 2 Pi");
  EXPECT_FALSE(w.isPolar());
  EXPECT_FLOAT_EQ(w.MaxY, 7);  // applied in Cartesian mode
  // The angle must be back in range before polar mode is asked for again; the largest radius of 0
  // below then ends it a second time.
  w.SetWorld(0, 0, 1, 1);
  w.SetPolar(true);
  ASSERT_TRUE(w.isPolar());
  w.SetWorld(0, 0, 0, 1);
  EXPECT_EQ(services.messages.texts().back(),
            "AWorld2D : В полярной системе радиус (x)\nдолжен быть положительным");
  EXPECT_FALSE(w.isPolar());
}

TEST(World2D, PicturesOfBothModes) {
  TAWorld2D w;
  w.resize(300, 240);
  w.SetTitles("x, м", "y, м");
  const QImage cart = w.grab().toImage();
  cart.save(guitest::artefactDir() + "/world2d_cartesian.png");
  // Read after the grab, which lays out the plot. It is a reference, so the polar checks further
  // down see the rectangle of the second grab.
  const contourpad::TPixRect& r = w.PlotRect;
  EXPECT_TRUE(guitest::expectColour(cart, 1, 1, QColor(0x80, 0x80, 0x80)));
  EXPECT_TRUE(
      guitest::expectColour(cart, (r.left + r.right) / 2, (r.top + r.bottom) / 2, Qt::white));
  EXPECT_TRUE(guitest::expectColour(cart, r.left - 1, (r.top + r.bottom) / 2, Qt::black));
  EXPECT_TRUE(guitest::expectColour(cart, (r.left + r.right) / 2, r.bottom + 1, Qt::black));

  w.SetIsotropic(true);
  w.SetPolar(true);
  w.SetWorld(0, 0, 1, 3.14159265f);
  // The fill covers the whole widget, and the clip region is what keeps the blue inside the half
  // disc; the white corners checked below depend on it.
  w.OnDraw = [](TAWorld2D& v) {
    v.DrawCanvas->setClipRegion(v.ClipRegion);
    v.DrawCanvas->fillRect(v.rect(), QColor(0, 0, 255));
  };
  const QImage polar = w.grab().toImage();
  polar.save(guitest::artefactDir() + "/world2d_polar.png");
  // PolarOrigin is relative to the plot's upper left corner, so that corner is added to get widget
  // coordinates.
  const QPoint o(r.left + w.PolarOrigin.x(), r.top + w.PolarOrigin.y());
  EXPECT_TRUE(guitest::expectColour(polar, o.x(), o.y() - r.height() / 2, QColor(0, 0, 255)));
  EXPECT_TRUE(guitest::expectColour(polar, r.left + 3, r.top + 3, Qt::white));  // outside the disc
  EXPECT_TRUE(guitest::expectColour(polar, r.right - 3, r.top + 3, Qt::white));
  EXPECT_TRUE(guitest::expectColour(polar, 1, 1, QColor(0x80, 0x80, 0x80)));
}

}  // namespace
