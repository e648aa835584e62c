// crosscheck's window: stepping through the frames, the comparison colours, a failing frame,
// the graph's ranges and legend, PNG pictures, the column widths and real tables.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/common/kvColor.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/viewers/crosscheckForm.h"
#include "gui/viewers/tests/viewertest.h"

namespace {

using crosscheck::TMainForm;

// Drives the crosscheck window through its buttons and reads the results back from page index,
// labels, list cells and painted pixels. A test first writes its script and data files into the
// fixture's folder, then builds the form on the script, since the first frame is run while the
// form is being made. SetUp makes that folder the process's current directory, because scripts
// name their data relative to the base folder, and TearDown puts the earlier one back. Boxes the
// form raises are read from services_.messages.
class Crosscheck : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    before_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());  // the base folder
  }
  void TearDown() override { QDir::setCurrent(before_); }
  std::unique_ptr<TMainForm> Shown(const QString& script) {
    auto form = std::make_unique<TMainForm>(script);
    form->resize(800, 600);
    form->show();
    // Runs the event loop for a while so that the window has been laid out and painted before a
    // test measures widgets or grabs pixels.
    QTest::qWait(50);
    return form;
  }
  // Pixels of the colour in column 1 of the list's row.
  static int InCell(TMainForm& f, int row, const QColor& colour) {
    QTreeWidgetItem* item = f.AListView->topLevelItem(row);
    // The row's rectangle is cut down to the strip of column 1; the height of 10000 just exceeds
    // the row, so the row sets the height. sectionPosition ignores sideways scrolling, so the list
    // must not be scrolled horizontally.
    const QRect cell = f.AListView->visualItemRect(item).intersected(
        QRect(f.AListView->header()->sectionPosition(1), 0, f.AListView->columnWidth(1), 10000));
    const QImage view = f.AListView->viewport()->grab().toImage();
    return guitest::countColour(view, cell, colour, 60);
  }
  QString before_;
};

// Two frames. The title ahead of the first cadr belongs to no frame and is skipped. In the second,
// a is 2 % off its reference, b 3 % off, z compares 0 with 0, and q gets no value from res.txt.
const char* const kFrames =
    "title = ignored\n"
    "cadr(graph)\n"
    "title = \"Первый кадр\"\n"
    "graphtitle(t, u)\n"
    "addgraph(curve, fuchsia, .true.)\n"
    "graphtable(begin)\n"
    "0 1\n1 2\n2 4\n"
    "graphtable(end)\n"
    "cadr(comp)\n"
    "addvalue(a, 1.0, near)\n"
    "addvalue(b, 1.0, far)\n"
    "addvalue(z, 0, zeros)\n"
    "addvalue(q, 1.0, unreached)\n"
    "compfile(res.txt, .true.)\n";

TEST_F(Crosscheck, StepsThroughTheFrames) {
  // The capital A and the blanks around "=" must not stop a name from finding its row.
  Write("res.txt", "A=1.02\nb = 1.03\nz=0\n");
  auto form = Shown(Write("ver.ksc", kFrames));
  EXPECT_EQ(form->windowTitle(), "Утилита верификации расчетов");
  // Page 1 is the graph, 2 the comparison list and 0 the page with no frame to show. On a failure
  // the texts of the raised boxes are printed, which tell why the frame stopped.
  ASSERT_EQ(form->Notebook->currentIndex(), 1)
      << services_.messages.texts().join("|").toStdString();
  EXPECT_TRUE(form->SaveButton->isEnabled());
  EXPECT_EQ(form->CadrLabel->text(), "Первый кадр");
  EXPECT_EQ(form->StatusBar->currentMessage(), viewers::kMouseHint);
  const QImage graph = form->GraphImage->pixmap().toImage();
  EXPECT_GT(guitest::countColour(graph, graph.rect(), QColor(255, 0, 255)), 100);
  guitest::shot(*form, "crosscheck_graph");

  form->NextButton->click();
  ASSERT_EQ(form->Notebook->currentIndex(), 2);
  EXPECT_FALSE(form->SaveButton->isEnabled());
  EXPECT_EQ(form->CadrLabel->text(), "Первый кадр");  // no title of its own: the earlier one
  ASSERT_EQ(form->AListView->topLevelItemCount(), 4);
  const QStringList computed = {"1.02", "1.03", "0", "?"};
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(form->AListView->topLevelItem(r)->text(1), computed[r]) << r;
  EXPECT_EQ(form->AListView->topLevelItem(1)->text(2), "1.0");
  EXPECT_EQ(form->AListView->topLevelItem(1)->text(3), "far");
  QTest::qWait(20);
  const QColor blue(0, 0, 255), red(255, 0, 0);
  // 1.02 against 1.0 lies within the 2.5 % limit and is drawn blue. The other three rows are red:
  // 3 % off, zero against zero, and no value. Their threshold is lower because "0" and "?" are
  // single characters.
  EXPECT_GT(InCell(*form, 0, blue), 5);
  EXPECT_EQ(InCell(*form, 0, red), 0);
  for (int r = 1; r < 4; ++r) {
    EXPECT_GT(InCell(*form, r, red), 3) << r;
    EXPECT_EQ(InCell(*form, r, blue), 0) << r;
  }
  guitest::shot(*form, "crosscheck_comp");

  form->NextButton->click();  // the end of the file
  EXPECT_EQ(form->Notebook->currentIndex(), 0);
  EXPECT_FALSE(form->NextButton->isEnabled());
  EXPECT_FALSE(form->SaveButton->isEnabled());
  EXPECT_EQ(form->CadrLabel->text(), "");
  // Run works after the end of the file too: it goes back to the first frame and enables Next
  // again.
  form->RunButton->click();  // from the start again
  EXPECT_EQ(form->Notebook->currentIndex(), 1);
  EXPECT_TRUE(form->NextButton->isEnabled());
  EXPECT_TRUE(services_.messages.boxes.empty());
}

TEST_F(Crosscheck, AFailingFrameShowsItsBoxAndNextGoesOn) {
  auto form = Shown(Write("bad.ksc",
                          "cadr(graph)\naddgraph(a, red, maybe)\ntitle = never\n"
                          "cadr(comp)\naddvalue(x, 1, c)\n"));
  ASSERT_EQ(services_.messages.texts(), QStringList{"Неверное логическое значение !\nLine=2"});
  EXPECT_EQ(form->Notebook->currentIndex(), 0);
  EXPECT_TRUE(form->NextButton->isEnabled());
  form->NextButton->click();
  EXPECT_EQ(form->Notebook->currentIndex(), 2);
  EXPECT_EQ(form->AListView->topLevelItemCount(), 1);

  const QString missing = dir_.filePath("empty.ksc");
  Write("empty.ksc", "");
  auto empty = Shown(missing);
  // An empty script gets the same box as one that can't be opened. The last text is taken because
  // the first form's box is still in the list.
  EXPECT_EQ(services_.messages.texts().back(), "Ошибка открытия файла:\r" + missing);
}

TEST_F(Crosscheck, RangesAndTheLegendsRoomOnScreenAndInAPng) {
  const std::string name(20, 'n');
  // Both points have y = 3, so the data give no height to scale by, and the axis is expected at
  // the fixed range -1 to 1 instead of one around 3.
  auto form = Shown(Write(
      "flat.ksc", QByteArray::fromStdString("cadr(graph)\naddgraph(" + name +
                                            ", fuchsia, .true.)\ngraphtable(begin)\n0 3\n1 3\n"
                                            "graphtable(end)\n")));
  ASSERT_EQ(form->Notebook->currentIndex(), 1);
  QCustomPlot& plot = form->Kit.Plot();
  EXPECT_EQ(plot.yAxis->range().lower, -1);  // one horizontal line
  EXPECT_EQ(plot.yAxis->range().upper, 1);
  const int W = form->GraphImage->width();
  const int w = form->Kit.TextWidth("W");
  // The legend needs 20 widths of "W" plus 20 pixels on the right: with a "W" of 10 pixels the
  // plot area has to end 220 pixels before the picture's edge. The 1 is slack for the edge pixel.
  EXPECT_LE(plot.axisRect()->right(), W - (20 * w + 20) + 1);

  const QString png = dir_.filePath("big.png");
  // The height comes before the width here, so the picture is 1600 wide and 1200 high.
  ASSERT_TRUE(form->SaveGraphPng(png, 1200, 1600));
  const QImage big(png);
  ASSERT_EQ(big.size(), QSize(1600, 1200));
  // The legend's line sample in the strip the plot area leaves on the right of the picture.
  const QRect strip(1600 - (20 * w + 20), 0, 20 * w + 20, 200);
  // The curve at 3 lies outside the axis range of -1 to 1, so the fuchsia counted here comes from
  // the legend and not from the curve.
  EXPECT_GT(guitest::countColour(big, strip, QColor(255, 0, 255), 40), 10);
  big.save(guitest::artefactDir() + "/crosscheck_png.png");
  EXPECT_EQ(form->Kit.Plot().viewport().width(), W);  // the screen's picture drawn again
}

TEST_F(Crosscheck, ColumnWidthsComeBack) {
  {
    // The inner block closes and destroys the first window before the second is built, so the
    // second can know the width 251 only from what was stored.
    TMainForm form;
    form.AListView->setColumnWidth(2, 251);
    form.close();
  }
  TMainForm again;
  EXPECT_EQ(again.AListView->columnWidth(2), 251);
}

TEST_F(Crosscheck, RealTablesAndComparisonFiles) {
  const QString sweep = QString(KV_REALRUNS) + "/heatcav/heatcav.kid_sweep.dat";
  Write("calc.txt", "PF = 1.5E-03\nTG=0.02\n");
  // The table lies outside the base folder, hence its full path with .false.; the quotes keep the
  // path's capitals, which a bare word would lose. Columns count from 1.
  auto form = Shown(Write(
      "real.ksc", QByteArray("cadr(graph)\naddgraph(pf, red, .true.)\ngraphfile(\"") +
                      sweep.toUtf8() +
                      "\", .false., \"\", 1, 2)\naddgraph(tg, blue, .false., 3)\ngraphfile(\"" +
                      sweep.toUtf8() +
                      "\", .false., \"\", 1, 5)\ncadr(comp)\naddvalue(PF, 1.5e-3, \"сошлось\")\n"
                      "addvalue(TG, 0.03, x)\ncompfile(calc.txt, .true.)\n"));
  ASSERT_EQ(form->Notebook->currentIndex(), 1)
      << services_.messages.texts().join("|").toStdString();
  ASSERT_EQ(form->Script.Graphs.size(), 2u);
  EXPECT_EQ(form->Script.Graphs[0].x.size(), 150u);
  EXPECT_EQ(form->Script.Graphs[1].y.size(), 150u);
  guitest::shot(*form, "crosscheck_sweep");
  form->NextButton->click();
  ASSERT_EQ(form->Notebook->currentIndex(), 2);
  // The cell shows the number as the file spells it, while the comparison uses its value: 1.5E-03
  // equals 1.5e-3 and gives blue, 0.02 against 0.03 gives red.
  EXPECT_EQ(form->AListView->topLevelItem(0)->text(1), "1.5E-03");
  EXPECT_EQ(form->AListViewCustomDrawSubItem(0, 1), QColor(0, 0, 255));
  EXPECT_EQ(form->AListViewCustomDrawSubItem(1, 1), QColor(255, 0, 0));
}

}  // namespace
