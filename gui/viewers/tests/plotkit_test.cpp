// The plotting kit: a new graph drops the earlier one's curves, filled rectangles in data
// coordinates, and the legend's rows.
#include "gui/viewers/PlotKit.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using viewers::TPlotKit;

// A graph of 400 x 300 on axes 0 .. 1 with white ground and black axes.
void Begin(TPlotKit& kit) {
  // Axis limits of 0 .. 1 let the tests give positions as fractions of the plot area.
  kit.BeginGraph(400, 300, Qt::white, Qt::black);
  kit.PlotArea(100, 8, 4, 2, 4);
  kit.XAxis(Qt::black, 0, 1, "x");
  kit.YAxis(Qt::black, 0, 1, "y");
}

TEST(PlotKit, ANewGraphDropsTheEarlierCurves) {
  TPlotKit kit;
  Begin(kit);
  kit.Polyline({0, 1}, {0, 1}, QColor(255, 0, 0), 3);
  const QImage first = kit.EndGraph();
  EXPECT_GT(guitest::countColour(first, first.rect(), QColor(255, 0, 0), 40), 100);
  Begin(kit);
  // The blue diagonal crosses the red one only near the middle, so a red curve left from the first
  // graph would still show along most of its length. A red count of 0 therefore means it was
  // dropped, not painted over.
  kit.Polyline({0, 1}, {1, 0}, QColor(0, 0, 255), 3);
  const QImage second = kit.EndGraph();
  EXPECT_EQ(guitest::countColour(second, second.rect(), QColor(255, 0, 0), 40), 0);
  EXPECT_GT(guitest::countColour(second, second.rect(), QColor(0, 0, 255), 40), 100);
}

TEST(PlotKit, FilledRectangleInDataCoordinates) {
  TPlotKit kit;
  Begin(kit);
  // The x values come as 0.75 then 0.25, so the kit has to sort them before it fills 0.25 .. 0.75
  // by 0.2 .. 0.6.
  kit.FilledRect(0.75, 0.2, 0.25, 0.6, QColor(0, 160, 0), Qt::white);  // corners in any order
  const QImage image = kit.EndGraph();
  image.save(guitest::artefactDir() + "/plotkit_rect.png");
  const QCPAxis& x = *kit.Plot().xAxis;
  const QCPAxis& y = *kit.Plot().yAxis;
  // Pixel rows grow downwards, so the top left corner is at y = 0.6 and the bottom right one at y
  // = 0.2. The inset of 2 pixels keeps rounding at the edges out of the exact count below.
  const QRect inside(QPoint(int(x.coordToPixel(0.25)) + 2, int(y.coordToPixel(0.6)) + 2),
                     QPoint(int(x.coordToPixel(0.75)) - 2, int(y.coordToPixel(0.2)) - 2));
  // A collapsed rectangle would let the count below pass as 0 == 0.
  ASSERT_GT(inside.width(), 100);
  EXPECT_EQ(guitest::countColour(image, inside, QColor(0, 160, 0), 10),
            inside.width() * inside.height());
  // One probe lies above the rectangle and one to its left; both must still show the ground.
  EXPECT_TRUE(guitest::expectColour(image, int(x.coordToPixel(0.5)), int(y.coordToPixel(0.8)),
                                    Qt::white, 10));
  EXPECT_TRUE(guitest::expectColour(image, int(x.coordToPixel(0.1)), int(y.coordToPixel(0.4)),
                                    Qt::white, 10));
}

TEST(PlotKit, LegendRowsAtTheirPixelPosition) {
  TPlotKit kit;
  Begin(kit);
  kit.LegendEntry(TPlotKit::kLegendLine, "скорость", QColor(255, 0, 0), 1, 3);
  kit.LegendEntry(TPlotKit::kLegendMarker, "p", QColor(0, 0, 255), 1);
  QImage image = kit.EndGraph();
  const QSize size = kit.LegendSize();
  ASSERT_GT(size.width(), 30);
  ASSERT_GT(size.height(), 24);
  // QImage shares its pixels until one copy is written, so this copy keeps the picture as it was
  // before the legend.
  const QImage before = image;
  kit.DrawLegend(image, 200, 24);
  image.save(guitest::artefactDir() + "/plotkit_legend.png");
  const QRect legend(QPoint(200, 24), size);
  const QRect top(legend.topLeft(), QSize(size.width(), size.height() / 2));
  // QRect's bottom is the last row inside it, hence the step of 1. With a height of 49 the halves
  // are rows 24 .. 47 and 48 .. 71, and row 72 belongs to neither.
  const QRect bottom(top.bottomLeft() + QPoint(0, 1), top.size());
  EXPECT_GT(guitest::countColour(image, top, QColor(255, 0, 0), 40), 20);
  EXPECT_EQ(guitest::countColour(image, bottom, QColor(255, 0, 0), 40), 0);
  EXPECT_GT(guitest::countColour(image, bottom, QColor(0, 0, 255), 40), 10);
  int changed = 0;  // nothing drawn outside the legend
  for (int yy = 0; yy < image.height(); ++yy)
    for (int xx = 0; xx < image.width(); ++xx)
      changed += !legend.contains(xx, yy) && image.pixel(xx, yy) != before.pixel(xx, yy);
  EXPECT_EQ(changed, 0);
  Begin(kit);  // a new graph starts without entries
  EXPECT_EQ(kit.LegendSize(), QSize(0, 0));
}

}  // namespace
