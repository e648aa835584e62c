// The run-information unit: colours, series tables and their value cells, the three graphs
// (checked by what they draw), their PNG pictures, the plot frame, the colour choice, the
// shell's reader and its run window.
#include "gui/common/runInfo.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QColorDialog>
#include <QFile>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "gui/common/SweepDlg.h"
#include "gui/common/aPNGDlg.h"
#include "gui/common/kvColorChoice.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvPlotFrame.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

using gui::TGraphSettings;
using gui::TSolverRun;

// Ends in a slash, so a run's name can be appended directly. KV_TESTDATA must be defined by the
// build.
const QString kGolden = QString(KV_TESTDATA) + "/hydro/control/";
// Colours 1 and 2 of the default palette, and so those of the first and second series. The graph
// tests find the curves by counting pixels of these colours.
const QColor kRed(255, 0, 0), kBlue(0, 0, 255);

// The font is fixed because the margins of a plot frame are multiples of its character size, and
// the tests work out pixel positions from them.
TGraphSettings Defaults() {
  TGraphSettings g;
  gui::SetDefaultGraphColors(g);
  g.GraphLineWidth = 2;
  g.GraphFont = QFont("DejaVu Sans", 9);
  return g;
}

// A steady run of the series given as rows of values at points 1..n (x = 1..n).
TSolverRun MakeRun(const std::vector<std::vector<float>>& series, int capacity = 10) {
  // The series must be of equal length, at least one of them, and no longer than the capacity: the
  // number of points is taken from the first.
  TSolverRun r;
  r.Capacity = capacity;
  r.VarCount = static_cast<std::int32_t>(series.size());
  r.BalanceCount = static_cast<std::int32_t>(series.size());
  r.AxisName = "iSweep";
  // Stands after the capacity and the counts are set and before the loops that write into the
  // histories.
  cf::sizeRunHistories(r);
  for (std::size_t j = 0; j < series[0].size(); ++j) {
    cf::addRunPoint(r, static_cast<float>(j + 1));
    // Points count from 1, so value j of a series lands at index j + 1; index 0 is not written
    // here.
    for (std::size_t s = 0; s < series.size(); ++s) {
      r.Residuals[s][j + 1] = series[s][j];
      r.MonitorValues[s][j + 1] = series[s][j];
      // Negated, so that the balance graph has something to show on a logarithmic axis only if it
      // takes absolute values.
      r.Balances[s][j + 1] = -series[s][j];
    }
  }
  for (std::size_t s = 0; s < series.size(); ++s) {
    r.VarNames[s] = std::string(1, 'S');
    r.VarNames[s] += std::to_string(s + 1);
  }
  r.BalanceNames = r.VarNames;
  r.XMin = 0;
  // The axis spans the capacity and not the points present: three points in a run of 10 fill less
  // than a third of it.
  r.XMax = static_cast<float>(capacity);
  return r;
}

// The rows of the picture holding the colour between the left and right margins.
std::vector<int> RowsWith(const QImage& img, const QColor& c) {
  // In rising order, so front() is the highest row on the picture and back() the lowest. The match
  // runs over the full width, so nothing else in the picture may have the colour.
  std::vector<int> rows;
  for (int y = 0; y < img.height(); ++y)
    if (guitest::countColour(img, QRect(0, y, img.width(), 1), c) > 0) rows.push_back(y);
  return rows;
}

TEST(RunInfo, DefaultColoursAndTheirWrap) {
  const TGraphSettings g = Defaults();
  // Red is in the lowest byte and blue in the highest: 120 is 0x78 and 255 is 0xFF, which gives
  // 0xFF7800. This is the reverse of the order in a QRgb.
  EXPECT_EQ(gui::RGBColor(0, 120, 255), 0xFF7800);
  EXPECT_EQ(g.GraphColors[0], 0xFFFFFF);
  EXPECT_EQ(g.GraphColors[3], gui::RGBColor(0, 120, 255));
  EXPECT_EQ(g.GraphColors[16], 0);
  TGraphSettings fresh;
  gui::SetDefaultGraphColors(fresh);
  EXPECT_EQ(fresh.GraphLineWidth, 1);
  EXPECT_EQ(gui::GraphColor(g, 6), QColor(0, 222, 160));
  // Series s takes 1 + (s mod 16), the value cell of row r takes 1 + ((r - 1) mod 16).
  for (const auto& [s, colour] : {std::pair{0, 1}, {1, 2}, {15, 16}, {16, 1}, {17, 2}, {33, 2}})
    EXPECT_EQ(gui::SeriesColor(g, s), gui::GraphColor(g, colour)) << s;
  // Row 0 holds the headings, so row r shows series r - 1 and both have the same colour: row 17
  // and series 16 take 1. Neither formula yields colour 0, which is the background.
  for (const auto& [r, colour] : {std::pair{1, 1}, {16, 16}, {17, 1}, {18, 2}})
    EXPECT_EQ(gui::ValueCellColor(g, r), gui::GraphColor(g, colour)) << r;
}

TEST(RunInfo, NameGridTakesTheLongestName) {
  gui::TSeriesGrid grid;
  grid.setFont(QFont("DejaVu Sans", 10));
  const QFontMetrics fm(grid.font());
  const int A = fm.horizontalAdvance('A'), E = fm.horizontalAdvance('E');
  struct Case {
    std::vector<std::string> names;
    int chars;  // L + 2
  };
  // The heading "Название" has 8 letters, so the one-letter name still gives 8 + 2 = 10.
  // "TotalMassFlow12" has 15 and gives 17. With no names at all the width is 18.
  const Case cases[] = {{{}, 18}, {{"A"}, 10}, {{"PF", "TotalMassFlow12"}, 17}};
  for (const Case& k : cases) {
    const int n = static_cast<int>(k.names.size());
    // The same grid is filled again for each case, so the row count has to follow the new number
    // of names.
    gui::FillNameGrid(grid, n, k.names);
    EXPECT_EQ(grid.columnWidth(0), k.chars * A) << n;
    EXPECT_EQ(grid.columnWidth(1), 18 * E);
    EXPECT_EQ(grid.rowHeight(0), fm.height() + 8);
    ASSERT_EQ(grid.rowCount(), n + 1);
    EXPECT_EQ(grid.CellText(0, 0), "Название");
    EXPECT_EQ(grid.CellText(1, 0), "Значение");
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(grid.CellText(0, i + 1), QString::fromStdString(k.names[i]));
  }
  // The last values, "%.5g".
  const TSolverRun r = MakeRun({{1, 2.5e-7f}, {3, 123456}});
  gui::FillNameGrid(grid, 2, r.VarNames);
  // The last argument is the index of the point shown, here the second: 2.5e-7 of the first series
  // and 123456 of the other.
  gui::FillValueColumn(grid, 2, r.Residuals, r.PointCount);
  EXPECT_EQ(grid.CellText(1, 1), "2.5E-007");
  EXPECT_EQ(grid.CellText(1, 2), "1.2346E+005");
  // Before the first point the index is 0, and the cells show 0 and not the values left from the
  // call above.
  gui::FillValueColumn(grid, 2, r.Residuals, 0);
  EXPECT_EQ(grid.CellText(1, 1), "0");
}

// A value cell: filled in colour 0, the text in the row's colour 2 pixels off the corner, "0.0"
// while the run has no room.
TEST(RunInfo, ValueCellsPaintInTheRowColours) {
  TGraphSettings g = Defaults();
  // Yellow, unlike the default white and the black the image starts with, so the corner checks
  // prove that the cell itself filled its whole rectangle.
  g.GraphColors[0] = gui::RGBColor(255, 255, 0);
  TSolverRun r;
  r.Capacity = 5;
  const auto paint = [&](const QString& text, int row, const TSolverRun& run) {
    QImage img(120, 24, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(QFont("DejaVu Sans", 10));
    gui::DrawValueCell(p, QRect(0, 0, 120, 24), row, text, run, g);
    return img;
  };
  const QImage cell = paint("12.5", 2, r);
  guitest::expectColour(cell, 0, 0, QColor(255, 255, 0));
  guitest::expectColour(cell, 119, 23, QColor(255, 255, 0));
  // The tolerance of 40 lets in the smoothed edges of the letters, few of whose pixels have the
  // pure colour.
  EXPECT_GT(guitest::countColour(cell, QRect(2, 2, 60, 20), kBlue, 40), 5);
  EXPECT_EQ(guitest::countColour(cell, QRect(0, 0, 2, 24), kBlue, 40), 0);
  // Row 17 wraps round to colour 1.
  EXPECT_GT(guitest::countColour(paint("12.5", 17, r), cell.rect(), kRed, 40), 5);
  const TSolverRun none;
  // A default run has no capacity, so its "12.5" is replaced by "0.0" and the two pictures agree
  // pixel for pixel.
  EXPECT_EQ(paint("12.5", 1, none), paint("0.0", 1, r));
}

TEST(RunInfo, GraphsDrawCurvesFromTwoPoints) {
  TGraphSettings g = Defaults();
  g.GraphColors[0] = gui::RGBColor(250, 250, 200);
  gui::TGraphImage image;
  image.resize(600, 400);
  // With a single point there is no line to draw, yet the picture is still made, in the full size
  // and with the background colour.
  TSolverRun one = MakeRun({{1e-3f}});
  gui::DrawResidualGraph(image, one, g);
  ASSERT_EQ(image.Picture().size(), QSize(600, 400));
  guitest::expectColour(image.Picture(), 2, 2, QColor(250, 250, 200));
  EXPECT_EQ(guitest::countColour(image.Picture(), image.rect(), kRed), 0);
  // The second series is constant and must be drawn all the same.
  const TSolverRun two = MakeRun({{1e-3f, 1e-4f}, {1e-2f, 1e-2f}});
  gui::DrawResidualGraph(image, two, g);
  EXPECT_GT(guitest::countColour(image.Picture(), image.rect(), kRed), 50);
  EXPECT_GT(guitest::countColour(image.Picture(), image.rect(), kBlue), 50);
  guitest::shot(image, "residual_graph");
  // Balances are drawn as absolute values (the run's are negative) on the log axis.
  gui::DrawBalanceGraph(image, two, g);
  EXPECT_GT(guitest::countColour(image.Picture(), image.rect(), kRed), 50);
}

// Each monitor series is scaled by its own range: a constant one lies at (v + 1.05) / 2.1, so 0
// in the middle of the axis and a constant above 1.05 above it, out of sight.
TEST(RunInfo, MonitorSeriesScaleToTheirOwnRange) {
  const TGraphSettings g = Defaults();
  gui::TGraphImage image;
  image.resize(600, 400);
  const int H = gui::FrameCharHeight(g.GraphFont);
  // The axes leave two character heights free above and five below; the last pixel row of the axis
  // area is one less than its height.
  const double top = 2 * H, bottom = 400 - 5 * H - 1;
  gui::DrawMonitorGraph(image, MakeRun({{0, 0, 0}}), g);
  const std::vector<int> rows = RowsWith(image.Picture(), kRed);
  ASSERT_FALSE(rows.empty());
  // The line is 2 pixels wide, so its middle is the mean of the first and last rows it covers.
  EXPECT_NEAR((rows.front() + rows.back()) / 2.0, (top + bottom) / 2, 2.0);
  gui::DrawMonitorGraph(image, MakeRun({{5, 5, 5}}), g);
  // (5 + 1.05) / 2.1 is about 2.88, well over the 1 at the top of the axis.
  EXPECT_EQ(guitest::countColour(image.Picture(), image.rect(), kRed), 0);
  // 1 .. 3 spans lo = 0.95 .. hi = 3.15: 1 at 0.05 / 2.2 of the height, 3 at 2.05 / 2.2.
  gui::DrawMonitorGraph(image, MakeRun({{1, 3}}), g);
  const std::vector<int> span = RowsWith(image.Picture(), kRed);
  ASSERT_FALSE(span.empty());
  // Rows grow downwards, so the lowest row belongs to the value 1, at about 0.023 of the height,
  // and the highest to 3, at about 0.932. The 2 pixels allow for the width of the line.
  EXPECT_NEAR(span.back(), bottom - 0.05 / 2.2 * (bottom - top), 2.0);
  EXPECT_NEAR(span.front(), bottom - 2.05 / 2.2 * (bottom - top), 2.0);
}

TEST(RunInfo, PngPicturesHaveALegend) {
  const TGraphSettings g = Defaults();
  QTemporaryDir dir;
  // The height comes before the width: 300, 500 makes a picture 500 wide and 300 high.
  gui::TAPNGFileInfo info{dir.path() + "/res.png", 300, 500};
  // One point makes no curve, so the call reports false and leaves no file behind.
  EXPECT_FALSE(gui::SaveResidualGraphPNG(info, MakeRun({{1e-3f}}), g));
  EXPECT_FALSE(QFile::exists(info.FileName));
  const TSolverRun r = MakeRun({{1e-3f, 1e-4f}, {1e-2f, 1e-3f}});
  ASSERT_TRUE(gui::SaveResidualGraphPNG(info, r, g));
  QFile f(info.FileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A PNG starts with 8 bytes of signature, 4 of length and the name IHDR at 12; width and height
  // take bytes 16 to 23, and then come the depth at 24 and the colour type at 25.
  const QByteArray head = f.read(26);
  EXPECT_EQ(head.mid(12, 4), "IHDR");
  EXPECT_EQ(head[24], 8);  // bits per channel
  EXPECT_EQ(head[25], 2);  // RGB: 24 bits a pixel
  const QImage png(info.FileName);
  ASSERT_EQ(png.size(), QSize(500, 300));
  // The legend (line samples of both series) stands right of the axes.
  gui::TPlotFrame frame;
  frame.Size = png.size();
  frame.Font = g.GraphFont;
  gui::PlaceFrameLegend(frame, 2);
  const int W = gui::FrameCharWidth(g.GraphFont);
  EXPECT_EQ(frame.AreaPercent,
            static_cast<int>(std::nearbyint((500 - (W * 2 + 20)) / 500.0 * 100)));
  EXPECT_EQ(frame.LegendAt, QPoint(500 - W, 24));
  // AreaPercent is a percentage of the width, and 1 % of 500 pixels is 5. The right margin,
  // counted in characters, lies inside that area and is taken off.
  const int axisRight = frame.AreaPercent * 5 - frame.RightW * W;
  // Starts 2 pixels right of the axes, so the curves themselves cannot be counted as line samples.
  const QRect legend(axisRight + 2, 0, 500 - axisRight - 2, 150);
  EXPECT_GT(guitest::countColour(png, legend, kRed), 5);
  EXPECT_GT(guitest::countColour(png, legend, kBlue), 5);
  EXPECT_TRUE(gui::SaveMonitorGraphPNG({dir.path() + "/mon.png", 300, 500}, r, g));
  EXPECT_TRUE(gui::SaveBalanceGraphPNG({dir.path() + "/bal.png", 300, 500}, r, g));
  // The folder "none" does not exist: a picture that cannot be written gives false, and the folder
  // is not created.
  EXPECT_FALSE(gui::SaveBalanceGraphPNG({dir.path() + "/none/bal.png", 300, 500}, r, g));
}

TEST(PlotFrame, LogarithmicOnlyWithPositiveLimits) {
  QCustomPlot plot;
  struct Case {
    double lo, hi;
    bool log, expected;
  };
  // A logarithm needs both limits above zero. Asked for with a lower limit of 0 or -1, the axis
  // turns linear and keeps the limits as given.
  for (const Case& k : {Case{1e-8, 10, true, true}, Case{0, 1, true, false},
                        Case{1, 10, false, false}, Case{-1, 10, true, false}}) {
    gui::SetFrameAxis(*plot.yAxis, k.lo, k.hi, "F", k.log);
    EXPECT_EQ(plot.yAxis->scaleType() == QCPAxis::stLogarithmic, k.expected) << k.lo;
    EXPECT_EQ(plot.yAxis->range().lower, k.lo);
    EXPECT_EQ(plot.yAxis->label(), "F");
  }
  // A range without width keeps its lower end.
  gui::SetFrameAxis(*plot.xAxis, 0, 0, "iSweep", false);
  EXPECT_EQ(plot.xAxis->range().lower, 0);
  // The range 0 .. 0 is widened to 0 .. 1.
  EXPECT_EQ(plot.xAxis->range().upper, 1);
}

TEST(ColorChoice, OkTakesTheColourCancelKeepsIt) {
  const QColor offered[] = {QColor(1, 1, 1), QColor(2, 2, 2)};
  for (const bool ok : {false, true}) {
    QColor c(10, 20, 30);
    // Set up before ChooseColor is called, because that call does not return until the dialog is
    // closed.
    guitest::OnModal answer([&](QWidget& w) {
      auto& d = dynamic_cast<QColorDialog&>(w);
      EXPECT_EQ(d.currentColor(), QColor(10, 20, 30));
      // The offered colours fill the dialog's standard ones from index 0, so index 1 holds the
      // second.
      EXPECT_EQ(QColorDialog::standardColor(1), QColor(2, 2, 2));
      d.setCurrentColor(QColor(40, 50, 60));
      ok ? d.accept() : d.reject();
    });
    EXPECT_EQ(gui::ChooseColor(nullptr, c, offered), ok);
    // After a cancel the caller's colour is untouched, although another one was already selected
    // in the dialog.
    EXPECT_EQ(c, ok ? QColor(40, 50, 60) : QColor(10, 20, 30));
  }
}

TEST(RunInfo, ShellReaderShowsWhatFailed) {
  guitest::RecordingServices services;
  QTemporaryDir dir;
  TSolverRun r;
  // The run is named without a suffix; the box gives the file that was looked for, with .cinf
  // added.
  EXPECT_FALSE(gui::ReadSolverInfo(r, dir.path() + "/none"));
  EXPECT_EQ(services.messages.texts(),
            QStringList{"Неверная структура файла:\n" + dir.path() + "/none.cinf\nФайл не найден"});
  EXPECT_TRUE(gui::ReadSolverInfo(r, kGolden + "cavity"));
  EXPECT_EQ(r.PointCount, 2);
}

// The shell's run window on the solver's goldens: a steady run and a time-dependent one; a run
// that does not read shows its box and no window.
TEST(SweepDialog, ShowsARunFromItsFiles) {
  guitest::RecordingServices services;
  const TGraphSettings g = Defaults();
  struct Case {
    const char* run;
    const char* caption;
    float xmin, xmax;
  };
  for (const Case& k : {Case{"cavity", "Итерционный процесс: Lid-driven cavity", 0, 10},
                        Case{"seven", "Нестационарный процесс: Seven series", 0, 10}}) {
    gui::TSweepDialog d(g);
    EXPECT_EQ(d.windowTitle(), "Процесс сходимости:");
    // These checks run while ShowRun is blocked in the window's modal loop, and the click on the
    // exit button at their end is what lets ShowRun return.
    guitest::OnModal shown([&](QWidget& w) {
      EXPECT_EQ(w.windowTitle(), k.caption);
      EXPECT_EQ(d.PageControl->currentWidget(), d.ResTabSheet);
      EXPECT_EQ(d.PageControl->tabText(2), "Балансы");
      EXPECT_EQ(d.SolverRun.XMin, k.xmin);
      EXPECT_EQ(d.SolverRun.XMax, k.xmax);
      EXPECT_EQ(d.ResGrid->font(), QFont("DejaVu Sans", 8));
      // The graph is compared with the size its widget has after layout, so the check waits until
      // a picture of that size has been drawn.
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return d.ResImage->Picture().size() == d.ResImage->size(); }));
      guitest::shot(w, QString("sweep_") + k.run);
      d.ExitButton->click();
    });
    d.ShowRun(kGolden + k.run, QFont("DejaVu Sans", 8));
    // Without this a ShowRun that opened no window would pass, as none of the checks in the
    // handler would have run.
    EXPECT_TRUE(shown.ran());
  }
  EXPECT_EQ(gui::TSweepDialog(g).objectName(), "SweepDialog");
  EXPECT_TRUE(services.messages.boxes.empty());
  gui::TSweepDialog none(g);
  // No handler waits for a window here, so one that opened would block the test. The single
  // recorded box is what the failed reading leaves.
  none.ShowRun(kGolden + "none", QFont());
  EXPECT_EQ(services.messages.boxes.size(), 1u);
}

}  // namespace
