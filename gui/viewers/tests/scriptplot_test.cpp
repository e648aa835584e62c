// scriptplot: eddystat's graph script drawn, logarithmic axes, bars, and the start-up errors
// that end the program with status 1.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QDir>
#include <QLabel>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/viewers/scriptplotForm.h"
#include "gui/viewers/tests/viewertest.h"

namespace {

using scriptplot::TMainForm;

class Scriptplot : public ViewerTest {
 protected:
  std::unique_ptr<TMainForm> Shown(const QString& script) {
    auto form = std::make_unique<TMainForm>(script);
    form->resize(800, 600);
    form->show();
    // The wait runs the event loop, so what the form does after being shown, including a start-up
    // error and its box, has happened when the tests look at it.
    QTest::qWait(50);
    return form;
  }
};

// A graph script in the form eddystat writes it (its bar graph given three points).
const char* const kEddystat =
    "Title =\"Сигнал 'U'\"\n"
    "SetColor(\"GRAPH_BACK\",InfoBk)\n"
    "SetColor(\"GRAPH_AXIS\",Black)\n"
    "SetFont(\"MSG\",\"Tahoma\",10,\"Black\")\n"
    "SetFont(\"GRAPH\",\"Arial\",11,\"Black\")\n"
    "GraphTitle(\"t\",\"U, м/с\")\n"
    "LineWidth = 3\n"
    "IsLogAxisX = F\n"
    "IsLogAxisY = .TRUE.\n"
    "AddGraph(\"U\",\"Black\",.TRUE.)\n"
    " GraphTable(Begin)\n"
    "  1.00000E+00  1.00000E+00\n"
    "  5.00000E+00  1.25000E+02\n"
    "  1.00000E+01  1.23457E+04\n"
    " GraphTable(End)\n"
    "AddGraph(\"points\",\"Red\",.FALSE.,1)\n"
    " GraphTable(Begin)\n"
    "  2.00000E+00  3.00000E+00\n"
    "  4.00000E+00  4.00000E+00\n"
    " GraphTable(End)\n"
    "AddBar(\"bars\",\"Green\")\n"
    " GraphTable(Begin)\n"
    "  3.00000E+00  2.00000E+00\n"
    "  6.00000E+00  2.00000E+01\n"
    "  9.00000E+00  2.00000E+02\n"
    " GraphTable(End)\n";

// Takes one script through parsing, settings and drawing. Its two AddGraph blocks and one AddBar
// block make the three entries expected in Graphs.
TEST_F(Scriptplot, DrawsEddystatsScript) {
  auto form = Shown(Write("plot123456789.dat", kEddystat));
  EXPECT_TRUE(services_.messages.boxes.empty())
      << services_.messages.texts().join("|").toStdString();
  EXPECT_EQ(form->Status, 0);
  EXPECT_EQ(form->windowTitle(), "scriptplot: Утилита построения графиков");
  EXPECT_EQ(form->CardLabel->text(), "Сигнал 'U'");
  EXPECT_EQ(form->CardLabel->font().family(), "Tahoma");
  ASSERT_EQ(form->Script.Graphs.size(), 3u);
  EXPECT_EQ(form->Script.LineWidth, 3);
  QCustomPlot& plot = form->Kit.Plot();
  // The script writes its logical values in two ways, F for X and .TRUE. for Y, and both must be
  // understood.
  EXPECT_EQ(plot.yAxis->scaleType(), QCPAxis::stLogarithmic);  // Y alone
  EXPECT_EQ(plot.xAxis->scaleType(), QCPAxis::stLinear);
  const QImage image = form->GraphImage->pixmap().toImage();
  // Without a picture the colour counts below would say nothing about the drawing, so the test
  // ends here.
  ASSERT_FALSE(image.isNull());
  // The script's Green is (0, 128, 0), not Qt::green, which is (0, 255, 0). The bars fill areas
  // while the red graph is two single points, hence the lower threshold for red.
  EXPECT_GT(guitest::countColour(image, image.rect(), QColor(0, 128, 0), 10), 200);
  EXPECT_GT(guitest::countColour(image, image.rect(), QColor(255, 0, 0), 40), 20);
  guitest::shot(*form, "scriptplot");
}

// Bars stand at x = 0, 1 and 2 with values 1, 2 and -1. Neighbours meet half way, at 0.5 and 1.5,
// but stop 0.02 short of it, which leaves a strip of ground between them.
TEST_F(Scriptplot, BarsReachHalfWayToTheirNeighbours) {
  auto form = Shown(Write("bars.dat",
                          "SetColor(GRAPH_BACK, White)\nAddBar(b, Green)\nGraphTable(Begin)\n"
                          "0 1\n1 2\n2 -1\nGraphTable(End)\n"));
  ASSERT_EQ(form->Status, 0) << services_.messages.texts().join("|").toStdString();
  const QImage image = form->GraphImage->pixmap().toImage();
  const QCPAxis& x = *form->Kit.Plot().xAxis;
  const QCPAxis& y = *form->Kit.Plot().yAxis;
  // Turns a data point into the nearest pixel through the plot's own axes, so the picture and the
  // axes must come from the same drawing.
  const auto at = [&](double vx, double vy) {
    return image.pixelColor(static_cast<int>(std::lround(x.coordToPixel(vx))),
                            static_cast<int>(std::lround(y.coordToPixel(vy))));
  };
  const QColor green(0, 128, 0);
  struct {
    double x, y;
    bool bar;
  } probes[] = {
      {0.05, 0.5, true}, {0.44, 0.5, true}, {0.5, 0.5, false},  // bar 0: 0 .. 0.48
      {0.56, 1.5, true}, {1.44, 1.5, true}, {1.5, 1.5, false},  // bar 1: 0.52 .. 1.48
      {0.3, 1.5, false},                                        // above bar 0
      {1.8, -0.5, true}, {1.8, 0.5, false},                     // bar 2 goes down from 0
  };
  // The comparison is exact and works both ways: a probe fails when a bar is missing and also when
  // green reaches a place that should be ground.
  for (const auto& p : probes) EXPECT_EQ(at(p.x, p.y) == green, p.bar) << p.x << " " << p.y;
  guitest::shot(*form, "scriptplot_bars");
}

TEST_F(Scriptplot, StartUpErrorsEndTheProgram) {
  // A file that exists but holds nothing is reported with the same text as a file that is absent.
  const QString empty = Write("empty.dat", "");
  struct {
    QString script;
    QString box;
  } cases[] = {
      {"", "Формат запуска:\nscriptplot <файл данных>"},
      {dir_.filePath("none.dat"), "Ошибка открытия файла:\r" + dir_.filePath("none.dat")},
      {empty, "Ошибка открытия файла:\r" + empty},
      {Write("one.dat", "addgraph(a, red, t)\ngraphtable(begin)\n1 2\ngraphtable(end)\n"),
       "Число точек графика < 2\nLine=4"},
      {Write("cadr.dat", "cadr(graph)\n"), "Недопустимая команда \"cadr\"\nLine=1"},
      {Write("last.dat", "LineWidth = 2\nIsLogAxisX = perhaps\n"),
       "Неверное логическое значение !\nLine=2"},
      {Write("gone.dat", "addgraph(a, red, t)\ngraphfile(gone.txt, t)\n"),
       "Отсутствует файл \"" + QDir::currentPath() + "/gone.txt\"\nLine=2"},
  };
  for (const auto& c : cases) {
    // The recording services live as long as the test, so boxes of the previous case would
    // otherwise be compared with this one's text.
    services_.messages.boxes.clear();
    auto form = Shown(c.script);
    ASSERT_EQ(services_.messages.texts(), QStringList{c.box}) << c.script.toStdString();
    EXPECT_EQ(form->Status, 1);
    // Gives a close that is still queued time to run before the window is checked.
    QTest::qWait(20);
    EXPECT_FALSE(form->isVisible()) << c.script.toStdString();
  }
  // A bad logical value followed by a good argument leaves nothing to report.
  services_.messages.boxes.clear();
  // The bad word is the same as in last.dat, where nothing follows it and it is reported. Here
  // LineWidth = 4 comes after it.
  auto form = Shown(Write("ok.dat",
                          "IsLogAxisX = perhaps\nLineWidth = 4\naddgraph(a, red, t)\n"
                          "graphtable(begin)\n1 2\n2 3\ngraphtable(end)\n"));
  EXPECT_TRUE(services_.messages.boxes.empty());
  EXPECT_EQ(form->Status, 0);
  // The word that is no logical value leaves the setting false.
  EXPECT_FALSE(form->Script.LogX);
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
