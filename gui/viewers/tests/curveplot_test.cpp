// curveplot: the header tokens, reading tables into curves, and the window on real tables.
#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/viewers/curveplotForm.h"
#include "gui/viewers/tests/viewertest.h"

namespace {

using curveplot::NextToken;
using curveplot::TForm1;
using curveplot::Tlag;

// Tests curveplot from the bottom up: splitting a header line into tokens, then reading tables
// into a Tlag's list of curves, then the window that draws the current curve, and last the
// calculator. The table tests need no window and compare the curves' numbers directly. The window
// tests trigger the form's actions and buttons and read back its widgets, chart axes and pixels.
// Answers to file dialogs and questions have to be queued in services_ before the action that asks
// for them.
TEST(CurveplotNextToken, Tokens) {
  struct {
    const char* line;
    int first;
    bool found;
    // Positions count bytes from 1 and include both ends: in "t ux" the second token runs from 3
    // to 4. A byte-order mark still counts, so after its three bytes the t is at 4.
    int start, end;
  } cases[] = {
      {"t ux", 1, true, 1, 1},
      {"t ux", 2, true, 3, 4},
      {"  =x= y", 1, true, 4, 4},           // blanks and "=" skipped, "=" ends a token
      {"\tab\tc", 1, true, 2, 3},           // TAB is a blank
      {"  ! a b", 1, false, 0, 0},          // a comment
      {"a!b", 1, true, 1, 3},               // "!" inside a token is part of it
      {"'u x' y", 1, true, 1, 5},           // apostrophes kept, blanks inside
      {"'u x", 1, false, 0, 0},             // no closing apostrophe
      {"x '", 2, false, 0, 0},              // an apostrophe as the last character
      {"\xEF\xBB\xBFt ux", 1, true, 4, 4},  // the byte-order mark skipped
      {"", 1, false, 0, 0},
      {"   ", 1, false, 0, 0},
      {"ab", 3, false, 0, 0},
      {"ab", 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    int start = 0, end = 0;
    EXPECT_EQ(NextToken(c.line, c.first, start, end), c.found) << c.line;
    // Where no token is found, the positions in the table are just fillers and aren't compared.
    if (!c.found) continue;
    EXPECT_EQ(start, c.start) << c.line;
    EXPECT_EQ(end, c.end) << c.line;
  }
}

class Curveplot : public ViewerTest {
 protected:
  std::unique_ptr<TForm1> Shown() {
    auto form = std::make_unique<TForm1>();
    form->resize(800, 600);
    form->show();
    QTest::qWait(20);
    return form;
  }
  static QValueAxis* Axis(TForm1& f, Qt::Orientation o) {
    // Tests keep this pointer while curves are switched, deleted and cleared, so the form has to
    // go on using the same axis objects; replacing them would leave the pointer dangling.
    return qobject_cast<QValueAxis*>(f.Chart->axes(o).front());
  }
  // The chart's picture as the window shows it.
  static QImage Picture(TForm1& f) {
    // The chart repaints when events run, so without the wait the grab could still show the
    // picture from before the change.
    QTest::qWait(20);
    return f.Chart1->grab().toImage();
  }
};

TEST_F(Curveplot, TablesBecomeCurves) {
  Tlag lag;
  ASSERT_TRUE(lag.LoadFromFile(Write("a.dat", "t ux uy\n0 1 5\n1 2 5\n2 4 5\n")).ok);
  // The first column is the x of every other column, so three columns make two curves.
  ASSERT_EQ(lag.count(), 2);
  EXPECT_EQ(lag.current, 0);
  const curveplot::TFunc& ux = lag.funcs[0];
  EXPECT_EQ(ux.xName, "t");
  EXPECT_EQ(ux.yName, "ux");
  EXPECT_EQ(ux.x, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(ux.y, (std::vector<double>{1, 2, 4}));
  // The low byte of a colour is red and the high byte blue, so 0xff0000 draws a blue line.
  EXPECT_EQ(ux.at.color, 0xff0000);
  EXPECT_EQ(ux.at.width, 2);
  EXPECT_TRUE(ux.at.gridX && ux.at.gridY);
  const curveplot::TFunc& uy = lag.funcs[1];  // a constant column moves its ends 1 apart
  EXPECT_EQ(uy.ymin, 4);
  EXPECT_EQ(uy.ymax, 6);
  // The bounds in at are the ones to display; they start out equal to the widened bounds, here 5 -
  // 1 = 4.
  EXPECT_EQ(uy.at.ymin, 4);
  EXPECT_EQ(uy.xmin, 0);
  EXPECT_EQ(uy.xmax, 2);

  // A second file appends; its first curve becomes current.
  ASSERT_TRUE(lag.LoadFromFile(Write("b.dat", "'time s' 'p a' ! q r\n0 1e3\n1 -2.5E-1\n")).ok);
  // The apostrophes keep 'time s' and 'p a' whole, and "!" ends the header, so q and r aren't
  // columns: one curve joins the two already there.
  ASSERT_EQ(lag.count(), 3);
  EXPECT_EQ(lag.current, 2);
  EXPECT_EQ(lag.funcs[2].xName, "'time s'");
  EXPECT_EQ(lag.funcs[2].yName, "'p a'");
  // 1000 and -0.25 are exact in binary, so comparing the doubles for equality is sound.
  EXPECT_EQ(lag.funcs[2].y, (std::vector<double>{1000, -0.25}));
  EXPECT_EQ(lag.files.size(), 2u);
}

TEST_F(Curveplot, RowsTheNumberStreamHolds) {
  // A curve has no more rows than there are lines after the header, nor more than there are full
  // sets of numbers. Six numbers on two lines give 2 rows of two columns; three numbers on three
  // lines give one full row, 1 2, and a lone 3.
  struct {
    const char* table;
    std::vector<double> y;
  } cases[] = {
      {"x y\n1 2\n3 4\n\n", {2, 4}},           // a blank last line costs nothing
      {"x y\n1 2 3 4\n5 6\n", {2, 4}},         // a stream, not lines: 3 rows' numbers on 2
      {"x y\n1\n2\n3\n", {2}},                 // the third row is cut short
      {"x y\r\n1\t2\r\n+3 .5\r\n", {2, 0.5}},  // CR LF, TAB, a sign, no leading digit
      {"x y\n", {}},
  };
  for (const auto& c : cases) {
    Tlag lag;
    ASSERT_TRUE(lag.LoadFromFile(Write("s.dat", c.table)).ok) << c.table;
    EXPECT_EQ(lag.funcs[0].y, c.y) << c.table;
  }
}

TEST_F(Curveplot, RefusedTablesLeaveTheList) {
  std::string many;
  // Makes the 43 names c0 to c42, one more than a header may hold.
  for (int k = 0; k < 43; ++k) many.append("c").append(std::to_string(k)).append(" ");
  struct {
    QByteArray table;
    QString message;
  } cases[] = {
      {"t,ux,uy\n0,1,2\n", "Неверный формат файла"},  // one token
      {"t\n0\n", "Неверный формат файла"},
      {"", "Неверный формат файла"},
      {QByteArray::fromStdString(many + "\n"), "Неверный формат файла"},
      {"x y\n1 2\n3 abc\n", "Неверный формат файла\nСтрока=3"},
      {"x y\n1 2\n3 1,5\n", "Неверный формат файла\nСтрока=3"},
      {"x y\n1 inf\n", "Неверный формат файла\nСтрока=2"},
  };
  for (const auto& c : cases) {
    Tlag lag;
    // A good table goes in first, so the checks after the refused one show that it added neither a
    // curve nor a file name.
    ASSERT_TRUE(lag.LoadFromFile(Write("k.dat", "a b\n1 2\n")).ok);
    const curveplot::TLoadResult r = lag.LoadFromFile(Write("bad.dat", c.table));
    EXPECT_FALSE(r.ok) << c.table.toStdString();
    EXPECT_EQ(r.message, c.message) << c.table.toStdString();
    EXPECT_EQ(lag.count(), 1);
    EXPECT_EQ(lag.files.size(), 1u);
  }
  Tlag lag;
  EXPECT_EQ(lag.LoadFromFile(dir_.filePath("none.dat")).message, "Неверный формат файла");
  // Cutting the text at "c42" leaves c0 to c41. One of these 42 columns is the x, so 41 curves
  // come out.
  many.resize(many.rfind("c42"));  // 42 names are held
  EXPECT_TRUE(lag.LoadFromFile(Write("m.dat", QByteArray::fromStdString(many + "\n"))).ok);
  EXPECT_EQ(lag.count(), 41);
}

TEST_F(Curveplot, HeaderInEitherEncoding) {
  // The same word in three byte forms. In the last the mark stands before the second name, not at
  // the start of the file, and must not end up in the curve's name.
  for (const QByteArray& name :
       {QByteArray("\xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC"),  // CP1251
        QString("Скорость").toUtf8(), QByteArray("\xEF\xBB\xBF") + QString("Скорость").toUtf8()}) {
    Tlag lag;
    ASSERT_TRUE(lag.LoadFromFile(Write("e.dat", "x " + name + "\n1 2\n")).ok);
    EXPECT_EQ(lag.funcs[0].yName, "Скорость");
  }
}

TEST_F(Curveplot, WindowShowsTheCurrentCurve) {
  auto form = Shown();
  EXPECT_EQ(form->windowTitle(), "curveplot 2.0  Графики функций");
  EXPECT_EQ(form->Panel0->text(), "0 точек");
  EXPECT_EQ(form->Panel1->text(), "Файл: ");
  EXPECT_EQ(Axis(*form, Qt::Horizontal)->max(), 10);
  const QString a = Write("a.dat", "t ux uy\n0 0 5\n1 1 5\n2 4 5\n3 9 5\n");
  // The queued path is what the form gets in place of a user's choice when the action asks for
  // files.
  services_.files.answers.push_back({a});
  form->OpenFile->trigger();
  ASSERT_EQ(form->ComboBox1->count(), 2);
  EXPECT_EQ(form->ComboBox1->currentText(), "ux");
  EXPECT_EQ(form->Panel0->text(), "4 точек");
  EXPECT_EQ(form->Panel1->text(), "Файл: " + a);
  QValueAxis* x = Axis(*form, Qt::Horizontal);
  QValueAxis* y = Axis(*form, Qt::Vertical);
  EXPECT_EQ(x->min(), 0);
  EXPECT_EQ(x->max(), 3);
  EXPECT_EQ(y->max(), 9);
  EXPECT_EQ(x->titleText(), "t");
  EXPECT_EQ(y->titleText(), "ux");
  // This size follows from the 800 by 600 window that Shown sets up, so changing that resize means
  // changing these numbers.
  EXPECT_EQ(form->Chart1->size(), QSize(740, 490));

  // The curve in blue, 2 pixels wide, over the axes; a colour of "$0000ff" draws it red.
  const QImage blue = Picture(*form);
  guitest::shot(*form, "curveplot_ux");
  // The count for the 2-pixel line is kept to compare with the 1-pixel line below. Finding no red
  // at this point proves that later red comes from the new colour.
  const int wide = guitest::countColour(blue, blue.rect(), QColor(0, 0, 255), 60);
  EXPECT_GT(wide, 400);
  EXPECT_EQ(guitest::countColour(blue, blue.rect(), QColor(255, 0, 0), 60), 0);
  form->msGraphFun->trigger();
  EXPECT_TRUE(form->PageControl1->isVisible());
  EXPECT_EQ(form->PageControl1->currentIndex(), 2);
  EXPECT_EQ(form->GraphPar->item(2, 1)->text(), "$ff0000");
  // Row 2 holds the colour and row 1 the width. Editing the cells changes nothing in the chart
  // until GraphYes takes them over and hides the pages.
  form->GraphPar->item(2, 1)->setText("$0000ff");
  form->GraphPar->item(1, 1)->setText("1");
  form->GraphYes->click();
  EXPECT_FALSE(form->PageControl1->isVisible());
  const QImage red = Picture(*form);
  EXPECT_EQ(guitest::countColour(red, red.rect(), QColor(0, 0, 255), 60), 0);
  const int thin = guitest::countColour(red, red.rect(), QColor(255, 0, 0), 60);
  EXPECT_GT(thin, 200);
  EXPECT_LT(thin, wide);
  // Text that isn't an integer raises a box, and the curve keeps the width of 1 applied before.
  form->GraphPar->item(1, 1)->setText("два");  // not applied
  form->GraphYes->click();
  ASSERT_EQ(services_.messages.boxes.size(), 1u);
  EXPECT_EQ(services_.messages.boxes[0].text, "\"два\" не является целым числом");
  EXPECT_EQ(form->lag.funcs[0].at.width, 1);

  // Bounds and grids of the current curve.
  form->msBound->trigger();
  EXPECT_EQ(form->Bounds->item(2, 1)->text(), "3");
  // Row 2 is the right end of the x axis: the data end at 3, and 6 stretches the axis beyond them.
  form->Bounds->item(2, 1)->setText("6");
  form->setupBoundYes->click();
  EXPECT_EQ(x->max(), 6);
  // Puts the data's 3 back into the cell alone. Without setupBoundYes it isn't applied, so the
  // curve still has its 6 when it is shown again further down.
  form->SetupBoundDefaultClick();
  EXPECT_EQ(form->Bounds->item(2, 1)->text(), "3");
  form->msAxis->trigger();
  form->GridX->setChecked(false);
  form->SetupAxisYes->click();
  EXPECT_FALSE(x->isGridLineVisible());
  EXPECT_TRUE(y->isGridLineVisible());

  // The other curve, and back: each keeps its own settings.
  form->ComboBox1->setCurrentIndex(1);
  // The handler is called directly after the index is set, so the switch doesn't depend on which
  // signal a change made by code sends.
  form->ComboBox1Change();
  EXPECT_EQ(y->min(), 4);
  EXPECT_EQ(y->max(), 6);
  EXPECT_EQ(x->max(), 3);
  EXPECT_TRUE(x->isGridLineVisible());
  form->ComboBox1->setCurrentIndex(0);
  form->ComboBox1Change();
  EXPECT_EQ(x->max(), 6);

  // The listing, shown and hidden in turn.
  form->ListFunc->trigger();
  ASSERT_TRUE(form->StringGrid1->isVisible());
  ASSERT_EQ(form->StringGrid1->rowCount(), 4);
  EXPECT_EQ(form->StringGrid1->horizontalHeaderItem(1)->text(), "t");
  // Column 0 numbers the points from 1, followed by x and y, so row 3 reads 4, 3, 9.
  EXPECT_EQ(form->StringGrid1->item(3, 0)->text(), "4");
  EXPECT_EQ(form->StringGrid1->item(3, 2)->text(), "9");
  form->ListFunc->trigger();
  EXPECT_FALSE(form->StringGrid1->isVisible());
}

TEST_F(Curveplot, DeletingAndClearing) {
  auto form = Shown();
  ASSERT_TRUE(form->OpenTable(Write("a.dat", "t a b\n0 1 2\n1 2 3\n")));
  ASSERT_TRUE(form->OpenTable(Write("b.dat", "s c\n0 7\n1 8\n2 9\n")));
  ASSERT_EQ(form->ComboBox1->count(), 3);
  // Opening a table makes its first new curve current, here the third in the list.
  EXPECT_EQ(form->ComboBox1->currentText(), "c");
  EXPECT_EQ(form->Panel0->text(), "3 точек");

  // Deleting the current curve and one before it: the first left is shown.
  form->meDeleteFun->trigger();
  ASSERT_TRUE(form->pnDelete->isVisible());
  ASSERT_EQ(form->CheckListBox1->count(), 3);
  // Items 0 and 2 are a and c. Once a is gone c has moved to index 1, so a deletion going upwards
  // with the old indices would miss it; b has to be the one left.
  form->CheckListBox1->item(0)->setCheckState(Qt::Checked);
  form->CheckListBox1->item(2)->setCheckState(Qt::Checked);
  form->pnDeleteYes->click();
  EXPECT_FALSE(form->pnDelete->isVisible());
  ASSERT_EQ(form->ComboBox1->count(), 1);
  EXPECT_EQ(form->ComboBox1->currentText(), "b");
  EXPECT_EQ(Axis(*form, Qt::Vertical)->titleText(), "b");

  // Every curve: the chart as it started.
  form->meDeleteFun->trigger();
  form->pnDeleteCheckAll->setChecked(true);
  form->pnDeleteYes->click();
  EXPECT_EQ(form->ComboBox1->count(), 0);
  QValueAxis* x = Axis(*form, Qt::Horizontal);
  QValueAxis* y = Axis(*form, Qt::Vertical);
  // With no curve left the axes return to the starting 0 to 10 and -1 to 1 with the titles X and
  // Y, not to the last curve's bounds.
  EXPECT_EQ(x->min(), 0);
  EXPECT_EQ(x->max(), 10);
  EXPECT_EQ(y->min(), -1);
  EXPECT_EQ(y->max(), 1);
  EXPECT_EQ(x->titleText(), "X");
  EXPECT_EQ(y->titleText(), "Y");
  EXPECT_EQ(form->Panel0->text(), "0 точек");
  const QImage empty = Picture(*form);
  EXPECT_EQ(guitest::countColour(empty, empty.rect(), QColor(0, 0, 255), 60), 0);

  ASSERT_TRUE(form->OpenTable(Write("b.dat", "s c\n0 7\n")));
  // Clear drops the file names together with the curves, so the panel shows no file either.
  form->Clear->trigger();
  EXPECT_EQ(form->lag.count(), 0);
  EXPECT_TRUE(form->lag.files.empty());
  EXPECT_EQ(x->max(), 10);
  EXPECT_EQ(form->Panel1->text(), "Файл: ");
}

TEST_F(Curveplot, PngOfTheChart) {
  auto form = Shown();
  ASSERT_TRUE(form->OpenTable(Write("a.dat", "t ux\n0 1\n1 2\n")));
  const QString png = dir_.filePath("ux.png");
  services_.files.answers.push_back({png});
  form->SaveImage->trigger();
  ASSERT_EQ(services_.files.requests.size(), 1u);
  // The dialog is offered a name made of the current curve's name, ux, and ".png".
  EXPECT_EQ(services_.files.requests[0].dir, "ux.png");
  EXPECT_EQ(QImage(png).size(), form->Chart1->size());
  ASSERT_EQ(services_.messages.texts(), QStringList{"Файл " + png + " сохранен"});

  // An existing file: the question, and No keeps its bytes.
  Write("ux.png", "old");
  services_.files.answers.push_back({png});
  services_.messages.answers.push_back(QMessageBox::No);
  form->SaveImage->trigger();
  // Two boxes in all, the first save's message and this question: after No there is no message
  // that a file was saved.
  ASSERT_EQ(services_.messages.boxes.size(), 2u);
  EXPECT_EQ(services_.messages.boxes[1].text, "Файл " + png + " уже существует. Перезаписать?");
  EXPECT_EQ(services_.messages.boxes[1].caption, "Предупреждение");
  QFile f(png);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");

  // An unwritable folder: the write-failure box, the window alive.
  services_.files.answers.push_back({dir_.filePath("none/ux.png")});
  form->SaveImage->trigger();
  ASSERT_EQ(services_.messages.boxes.size(), 3u);
  EXPECT_TRUE(services_.messages.boxes[2].text.startsWith("Ошибка записи файла\n" +
                                                          dir_.filePath("none/ux.png") + "\n"));
}

TEST_F(Curveplot, OpensTheSolversSweepTable) {
  auto form = Shown();
  ASSERT_TRUE(form->OpenTable(QString(KV_REALRUNS) + "/heatcav/heatcav.kid_sweep.dat"))
      << services_.messages.texts().join("|").toStdString();
  // Five columns with Iter as the x give four curves, PF first and TG last.
  ASSERT_EQ(form->ComboBox1->count(), 4);
  EXPECT_EQ(form->ComboBox1->itemText(0), "PF");
  EXPECT_EQ(form->ComboBox1->itemText(3), "TG");
  EXPECT_EQ(form->lag.funcs[0].xName, "Iter");
  EXPECT_EQ(form->lag.funcs[0].x.size(), 150u);
  EXPECT_EQ(form->Panel0->text(), "150 точек");
  form->ComboBox1->setCurrentIndex(3);
  form->ComboBox1Change();
  QTest::qWait(50);  // the chart's scene repaints when the events run
  EXPECT_EQ(Axis(*form, Qt::Vertical)->titleText(), "TG");
  guitest::shot(*form, "curveplot_sweep");
}

TEST_F(Curveplot, CalculatorEvaluatesALine) {
  curveplot::TCalculatorDialog d;
  d.Expression->setText("2*(3+4)");
  d.Calculate();
  EXPECT_EQ(d.Result->text(), "= 14");
  d.Expression->setText("2*(3+");
  d.Calculate();
  // A result begins with "=", an error doesn't. Checking also that the text isn't empty makes sure
  // the unfinished bracket gets a message, and the old "= 14" would fail the first check.
  EXPECT_FALSE(d.Result->text().startsWith("="));
  EXPECT_FALSE(d.Result->text().isEmpty());
}

}  // namespace
