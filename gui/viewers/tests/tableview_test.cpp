// tableview's window: opening tables, the graph's ranges, the picked point, PNG pictures and
// the settings.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "gui/common/kvColor.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/viewers/tableviewForm.h"
#include "gui/viewers/tableviewSetDlg.h"
#include "gui/viewers/tests/viewertest.h"

namespace {

using tableview::TMainForm;

// Different ends pass unchanged. Equal ends would give an axis of no length, so Y is widened by 5
// % of the value's size, 3 to 2.85 .. 3.15 and -3 to -3.15 .. -2.85, and a Y of 0 becomes -1 .. 1.
// An X with equal ends becomes -1 .. 1 whatever its value, as the case of 7 shows.
TEST(TableRange, EndsOfAxes) {
  struct {
    float lo, hi;
    bool isY;
    float wantLo, wantHi;
  } cases[] = {
      {3, 3, true, 2.85f, 3.15f}, {0, 0, true, -1, 1},    {-3, -3, true, -3.15f, -2.85f},
      {7, 7, false, -1, 1},       {0, 0, false, -1, 1},   {1, 2, true, 1, 2},
      {-2, 5, false, -2, 5},      {-4, -2, true, -4, -2},
  };
  for (const auto& c : cases) {
    const viewers::TRange r = viewers::TableRange(c.lo, c.hi, c.isY);
    // The widened ends are products with fractions that a float cannot hold exactly, hence the
    // comparison within a few units of the last place.
    EXPECT_FLOAT_EQ(r.lo, c.wantLo) << c.lo << " " << c.hi << " " << c.isY;
    EXPECT_FLOAT_EQ(r.hi, c.wantHi) << c.lo << " " << c.hi << " " << c.isY;
  }
}

class Tableview : public ViewerTest {
 protected:
  // The form shown at a fixed size, its first messages run.
  std::unique_ptr<TMainForm> Shown(const QString& file = {}) {
    auto form = std::make_unique<TMainForm>(file);
    form->resize(800, 600);
    form->show();
    // No wait follows show, so a table named on the command line is not open yet when the form is
    // returned; the caller has to run the event loop first.
    return form;
  }
};

TEST_F(Tableview, CommandLineTableOpensAfterTheStartText) {
  const QString path = Write("t.dat", "t ux uy\n0 1 2\n1 2 4\n2 4 8\n");
  auto form = Shown(path);
  // The start page must be checked before the wait below, because opening the table switches to
  // the graph page.
  EXPECT_EQ(form->Notebook->currentIndex(), 0);
  EXPECT_EQ(form->Panel_start->text(), "Kvor: Утилита просмотра графиков DAT-файлов");
  guitest::shot(*form, "start");
  QTest::qWait(50);
  EXPECT_EQ(form->Notebook->currentIndex(), 1);
  EXPECT_EQ(form->windowTitle(), "Kvor: Утилита просмотра графиков: " + path);
  // The first column, t, is the abscissa and is not offered as a curve, so three names give two
  // items.
  ASSERT_EQ(form->PhiCB->count(), 2);
  EXPECT_EQ(form->PhiCB->itemText(0), "ux");
  EXPECT_EQ(form->PhiCB->itemText(1), "uy");
  EXPECT_EQ(form->PhiCB->currentIndex(), 0);
  EXPECT_TRUE(form->SaveButton->isEnabled());
  EXPECT_TRUE(services_.messages.boxes.empty());
}

TEST_F(Tableview, RangesReadFromThePlot) {
  struct {
    const char* table;
    double xlo, xhi, ylo, yhi;
  } cases[] = {
      {"x y\n0 3\n1 3\n", 0, 1, 2.85, 3.15},
      {"x y\n0 0\n1 0\n", 0, 1, -1, 1},
      {"x y\n7 1\n7 2\n", -1, 1, 1, 2},
      {"x y\n0 -3\n1 -3\n", 0, 1, -3.15, -2.85},
  };
  // One form serves all the cases, so each table must also replace the ranges left by the one
  // before.
  auto form = Shown();
  for (const auto& c : cases) {
    form->OpenTable(Write("r.dat", c.table));
    const QCPRange x = form->Kit.Plot().xAxis->range(), y = form->Kit.Plot().yAxis->range();
    // The tolerance covers limits held as floats: 3.15 as a float is off by about 1e-7.
    EXPECT_NEAR(x.lower, c.xlo, 1e-6) << c.table;
    EXPECT_NEAR(x.upper, c.xhi, 1e-6) << c.table;
    EXPECT_NEAR(y.lower, c.ylo, 1e-6) << c.table;
    EXPECT_NEAR(y.upper, c.yhi, 1e-6) << c.table;
  }
}

TEST_F(Tableview, PressOnAPointShowsItsCoordinates) {
  auto form = Shown();
  form->OpenTable(Write("p.dat", "x f\n0 0\n1 1\n2 4\n3 9\n"));
  // Lets pending layout and drawing finish, since the pixel position below is taken from the
  // plot's present geometry.
  QApplication::processEvents();
  QCustomPlot& plot = form->Kit.Plot();
  // The press lands 3 pixels beside the point (2, 4). The message must give the point's own
  // values, not those under the cursor.
  const QPoint at(qRound(plot.xAxis->coordToPixel(2)) + 3, qRound(plot.yAxis->coordToPixel(4)));
  const QString before = form->StatusBar->currentMessage();
  // With Ctrl held the press is not a pick, and the status line keeps its text.
  QTest::mousePress(form->GraphImage, Qt::LeftButton, Qt::ControlModifier, at);
  EXPECT_EQ(form->StatusBar->currentMessage(), before);
  QTest::mouseRelease(form->GraphImage, Qt::LeftButton, Qt::ControlModifier, at);
  QTest::mousePress(form->GraphImage, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(form->StatusBar->currentMessage(), " Точка графика: X = 2/ F = 4");
  // Releasing the button brings the hint back, so the coordinates show only while it is held.
  QTest::mouseRelease(form->GraphImage, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(form->StatusBar->currentMessage(),
            " Используйте мышь для определения координат графика");
  // Far from every point nothing is picked.
  QTest::mousePress(form->GraphImage, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 40));
  EXPECT_EQ(form->StatusBar->currentMessage(),
            " Используйте мышь для определения координат графика");
}

TEST_F(Tableview, PngOfTheAnsweredSizeAndAnUnwritableFolder) {
  auto form = Shown();
  form->OpenTable(Write("g.dat", "x y\n0 0\n1 1\n2 0.5\n"));
  // Switches the markers on; their colour is looked for in the saved picture below.
  form->MarkerCB->click();
  const QString png = dir_.filePath("g.png");
  // The height comes before the width: 700, 1000 gives a picture 1000 wide and 700 high.
  ASSERT_TRUE(form->SaveGraphPng(png, 700, 1000));
  const QImage image(png);
  ASSERT_EQ(image.size(), QSize(1000, 700));
  const QColor line = gui::ColorFromTColor(form->Settings.LineColor);
  const QColor marker = gui::ColorFromTColor(form->Settings.MarkerColor);
  EXPECT_GT(guitest::countColour(image, image.rect(), line), 100);
  EXPECT_GT(guitest::countColour(image, image.rect(), marker), 20);
  // The folder none does not exist, so the file cannot be created.
  const QString bad = dir_.filePath("none/g.png");
  EXPECT_FALSE(form->SaveGraphPng(bad, 700, 1000));
  ASSERT_EQ(services_.messages.boxes.size(), 1u);
  EXPECT_TRUE(services_.messages.texts()[0].startsWith("Ошибка записи файла\n" + bad + "\n"));
  // The reason after the path depends on the system, so the test asks only that some text is
  // there.
  EXPECT_GT(services_.messages.texts()[0].size(), ("Ошибка записи файла\n" + bad + "\n").size());
  EXPECT_TRUE(form->isVisible());
  guitest::shot(*form, "graph");
}

TEST_F(Tableview, BadTableEmptiesTheWindow) {
  auto form = Shown();
  // A good table is opened first, so that the empty window checked below is the result of the
  // failure and not merely the state at the start.
  form->OpenTable(Write("good.dat", "x y\n0 0\n1 1\n"));
  const QString bad = Write("bad.dat", "x y\n0 0\n1 abc\n");
  form->OpenTable(bad);
  ASSERT_EQ(services_.messages.texts(), QStringList{"Неверная структура файла:\n" + bad +
                                                    "\nНедопустимое значение= abc\nСтрока=3"});
  EXPECT_EQ(form->Notebook->currentIndex(), 0);
  EXPECT_EQ(form->windowTitle(), "Kvor: Утилита просмотра графиков: ");
  EXPECT_EQ(form->PhiCB->count(), 0);
  EXPECT_FALSE(form->SaveButton->isEnabled());
  EXPECT_EQ(form->Table.n, 0);
  const QString missing = dir_.filePath("missing.dat");
  form->OpenTable(missing);
  EXPECT_EQ(services_.messages.texts().back(), "Ошибка открытия файла:\n" + missing);
}

TEST_F(Tableview, SettingsSurviveARestartAndCancelKeepsThem) {
  {
    auto form = Shown();
    // The home folder is new for each test, so these are the values used when no settings have
    // been saved.
    EXPECT_EQ(form->Settings.ColorBack, -2147483624);
    EXPECT_EQ(form->Settings.LineColor, 16711680);
    form->Settings.ColorBack = 255;
    form->Settings.LineWidth = 5;
    form->Settings.FontGraph.Font.setPointSize(14);
    // The form is closed and destroyed before the next one is made. What the second form finds
    // must therefore have been stored, not shared in memory.
    form->close();
  }
  auto form = Shown();
  EXPECT_EQ(form->Settings.ColorBack, 255);
  EXPECT_EQ(form->Settings.LineWidth, 5);
  EXPECT_EQ(form->Settings.FontGraph.Font.pointSize(), 14);
  {
    // The handler has to be in place before the click, because the click does not return until the
    // modal dialog is finished. The inner block ends its life before the next handler is set.
    guitest::OnModal cancel([](QWidget& w) {
      auto& d = static_cast<tableview::TSetDialog&>(w);
      // Two settings are edited, so Cancel is tested for a number and for a colour.
      d.LineEdit->setValue(9);
      d.CC1->SetSelected(0);
      d.CancelButton->click();
    });
    form->SetButton->click();
  }
  EXPECT_EQ(form->Settings.LineWidth, 5);
  EXPECT_EQ(form->Settings.ColorBack, 255);
  {
    guitest::OnModal ok([](QWidget& w) {
      auto& d = static_cast<tableview::TSetDialog&>(w);
      // The dialog starts from the font restored after the restart, with its size of 14.
      EXPECT_EQ(d.FontCE->text(), d.WorkFont.family() + " (14)");
      d.LineEdit->setValue(3);
      d.OKButton->click();
    });
    form->SetButton->click();
  }
  EXPECT_EQ(form->Settings.LineWidth, 3);
}

TEST_F(Tableview, OpensTheSolversSweepTable) {
  const QString path = QString(KV_REALRUNS) + "/heatcav/heatcav.kid_sweep.dat";
  auto form = Shown(path);
  QTest::qWait(50);
  EXPECT_TRUE(services_.messages.boxes.empty())
      << services_.messages.texts().join("|").toStdString();
  ASSERT_EQ(form->Notebook->currentIndex(), 1);
  EXPECT_EQ(form->PhiCB->itemText(0), "PF");
  EXPECT_EQ(form->Table.names[0], "Iter");
  // Column 0, Iter, is the abscissa, which is why the list of curves starts with PF.
  EXPECT_EQ(form->Table.rows, 150);
  // Choosing the last column redraws the graph for another curve before the picture is taken.
  form->PhiCB->setCurrentIndex(form->PhiCB->count() - 1);
  guitest::shot(*form, "sweep");
}

}  // namespace
