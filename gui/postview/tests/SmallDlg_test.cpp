// The small setting dialogs answered as a user does: the graph parameters, the GL colours, the
// field extremes on the cut-cell cylinder and the object colours.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <string>

#include "gui/common/kvColorChoice.h"
#include "gui/common/kvFormat.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/ColorDlg.h"
#include "gui/postview/Fundlg.h"
#include "gui/postview/MinMaxDlg.h"
#include "gui/postview/PatchDlg.h"
#include "gui/postview/tests/usCells.h"

namespace fieldscope {
namespace {

// Answers the next colour dialog with the colour.
std::unique_ptr<guitest::OnModal> AnswerColour(const QColor& c) {
  // The caller must keep the returned object until the click that opens the colour dialog. The
  // colour is captured by value, because the reference may name a temporary that is gone by then.
  return std::make_unique<guitest::OnModal>([c](QWidget& w) {
    auto& d = dynamic_cast<QColorDialog&>(w);
    // Set before accept(), which returns the colour current at that moment.
    d.setCurrentColor(c);
    d.accept();
  });
}

const QFont kFont("Tahoma", 9);

TEST(FunDialog, OkWritesTheRecordAndCancelKeepsIt) {
  TGraphSettings graph;
  graph.FontAxe.Font = QFont("Arial", 11);
  graph.MarkerID = 3;
  // Each run builds a new dialog on the same graph, so the second run starts from whatever the
  // first one left in the record.
  const auto run = [&](const std::function<void(TFunDialog&)>& action) {
    TFunDialog dialog(kFont);
    guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TFunDialog&>(w)); });
    return dialog.Execute(graph);
  };
  EXPECT_FALSE(run([](TFunDialog& d) {
    EXPECT_EQ(d.FontEdit->text(), "Arial (11)");
    EXPECT_EQ(d.MarkerEdit->value(), 3);
    EXPECT_EQ(d.LineEdit->value(), 1);
    // Held in a local so that it is still alive at the click in the next line.
    auto colour = AnswerColour(QColor(0, 0, 255));
    d.CCLine->click();
    d.LineEdit->setValue(7);
    guitest::shot(d, "fun_dialog");
    d.CancelBtn->click();
  }));
  // Colour and width were both changed in the dialog, and Cancel left the record at its old
  // values.
  EXPECT_EQ(graph.ColorLine, 0);
  EXPECT_EQ(graph.LineWidth, 1);
  EXPECT_TRUE(run([](TFunDialog& d) {
    auto colour = AnswerColour(QColor(0, 0, 255));
    d.CCBar->click();
    d.LineEdit->setValue(12);  // at most 10
    d.MarkerEdit->setValue(5);
    d.OKBtn->click();
  }));
  // Blue (0, 0, 255) lands in the high byte: 255 << 16 = 0xFF0000.
  EXPECT_EQ(graph.ColorBAR, 0xFF0000);  // 0x00BBGGRR
  EXPECT_EQ(graph.LineWidth, 10);
  EXPECT_EQ(graph.MarkerID, 5);
  // A colour nobody touched: OK writes the record back without disturbing it.
  EXPECT_EQ(graph.ColorBack, 0xFFFFFF);
  EXPECT_EQ(graph.FontAxe.Font.family(), "Arial");
}

TEST(PatchDialog, EveryChangeStaysHoweverItCloses) {
  TPostSettings s;
  s.AlfaColor = 0.5f;
  // The list in the dialog shows these names, so they are filled in before Execute.
  scene::InitPatchTypeNames(s.PatchTypes);
  TPatchDialog dialog;
  guitest::OnModal modal([&](QWidget& w) {
    auto& d = dynamic_cast<TPatchDialog&>(w);
    EXPECT_EQ(d.PatchLB->count(), 42);
    EXPECT_EQ(d.PatchLB->currentRow(), 0);
    // Rows count from 0 and the types from 1, so row 41 shows type 42.
    EXPECT_EQ(d.PatchLB->item(41)->text(), s.PatchTypes[42].Name);
    // The edit shows percent: 0.5 appears as 50, and one step adds 5, giving 0.55 in the settings.
    EXPECT_EQ(d.AlfaEdit->value(), 50);
    EXPECT_TRUE(d.DomainCB->isChecked());
    d.AlfaEdit->stepUp();
    // Read while the dialog is still open: changes go straight into the settings, with no OK
    // needed.
    EXPECT_FLOAT_EQ(s.AlfaColor, 0.55f);
    d.AlfaEdit->stepUp();
    EXPECT_FLOAT_EQ(s.AlfaColor, 0.60f);
    d.CBackPVButton->click();
    // Red 81 in the low byte, green 87 in the middle, blue 110 in the high one, together 0x6E5751.
    EXPECT_EQ(s.ColorBack, 81 | 87 << 8 | 110 << 16);
    {
      // The block ends the colour handler after this one click, so it is gone before the next
      // buttons are pressed.
      auto colour = AnswerColour(QColor(0, 255, 0));
      d.CCgrid->click();
    }
    d.DomainCB->click();
    // Row -1 clears the selection.
    d.PatchLB->setCurrentRow(-1);
    d.EcolorButton->click();  // no type selected: nothing
    guitest::shot(d, "patch_dialog");
    d.close();  // the close box
  });
  dialog.Execute(s);
  EXPECT_FLOAT_EQ(s.AlfaColor, 0.60f);
  EXPECT_EQ(s.ColorBack, 81 | 87 << 8 | 110 << 16);
  EXPECT_EQ(s.ColorGrid, 0x00FF00);
  EXPECT_FALSE(s.DrawDomainFrame);
  EXPECT_EQ(s.ColorFlowCV, TPostSettings().ColorFlowCV);
}

TEST(MinMaxDialog, CylinderExtremesAndTheChoice) {
  guitest::RecordingServices services;
  TADoc d;
  ASSERT_TRUE(d.OpenCase(QString(KV_REALRUNS) + "/cylinder/cylinder.kgr"));
  // The extremes are taken from the loaded field, so this has to succeed before USFieldMinMax is
  // called.
  ASSERT_TRUE(d.LoadField(d.StepCount, VarNumber(d, "TG")));
  float lo = 0, hi = 0;
  TUSExtreme a, b;
  d.USFieldMinMax(lo, hi, a, b);
  // With both extremes in one cell the two exit buttons would give the same choice, and the checks
  // below could not tell them apart.
  ASSERT_NE(a.Cell, b.Cell);

  const auto run = [&](const std::function<void(TMinMaxDialog&)>& action, TMinMaxChoice& out) {
    TMinMaxDialog dialog;
    guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TMinMaxDialog&>(w)); });
    return dialog.Execute(d, "TG", kFont, out);
  };
  // Filled with 9 so that a member Execute leaves alone shows up in the checks.
  TMinMaxChoice choice{9, 9, 9, 9};
  EXPECT_TRUE(run(
      [&](TMinMaxDialog& m) {
        EXPECT_EQ(m.PhiEdit->text(), "TG");
        EXPECT_EQ(m.MinValueEdit->text(), gui::kvFormat("%.5g", {double{lo}}));
        EXPECT_EQ(m.MaxValueEdit->text(), gui::kvFormat("%.5g", {double{hi}}));
        EXPECT_EQ(m.MaxCellEdit->text(), QString::number(b.Cell));
        EXPECT_EQ(m.MinIndexEdit->text(), QString("(%1,%2,%3)").arg(a.I).arg(a.J).arg(a.K));
        guitest::shot(m, "minmax_dialog");
        m.MaxExitButton->click();
      },
      choice));
  EXPECT_EQ(choice.Cell, b.Cell);
  EXPECT_EQ(choice.IX, b.I);
  EXPECT_EQ(choice.IY, b.J);
  EXPECT_EQ(choice.IZ, b.K);

  // choice still holds the cell of the maximum here, so the minimum has to replace it.
  EXPECT_TRUE(run([](TMinMaxDialog& m) { m.MinExitButton->click(); }, choice));
  EXPECT_EQ(choice.Cell, a.Cell);
  EXPECT_FALSE(run([](TMinMaxDialog& m) { m.close(); }, choice));
  // Closing without a choice clears the result to zeros instead of keeping the last cell.
  EXPECT_EQ(choice.Cell, 0);
  EXPECT_EQ(choice.IX, 0);
  // Set to 9 again, as the zeros left by the previous run would hide a button that clears nothing.
  choice = {9, 9, 9, 9};
  EXPECT_FALSE(run([](TMinMaxDialog& m) { m.BitBtn2->click(); }, choice));
  EXPECT_EQ(choice.Cell, 0);
}

TEST(ColorsDialog, ShowsAtMost65EntriesAndCancelKeepsTheColours) {
  std::vector<TColorValue> colours;
  std::vector<QString> names;
  std::vector<bool> lines;
  // 70 entries, five more than the grid shows.
  for (int i = 0; i < 70; ++i) {
    // In 0x00BBGGRR order the odd entries are red and the even ones green.
    colours.push_back(i % 2 ? 0x0000FF : 0x00FF00);
    names.push_back(QString("объект %1").arg(i));
    // Every third entry from 0 on is a line: entry 0 is drawn as a line, entry 1 as a filled
    // sample.
    lines.push_back(i % 3 == 0);
  }
  const std::vector<TColorValue> before = colours;
  const auto run = [&](const std::function<void(TColorsDialog&)>& action) {
    TColorsDialog dialog(kFont);
    guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TColorsDialog&>(w)); });
    return dialog.Execute(colours, names, lines);
  };
  const auto edit = [](TColorsDialog& d, int row) {
    // The colour is chosen for the current row, so the row is set first.
    d.DrawGrid1->setCurrentCell(row, 1);
    auto colour = AnswerColour(QColor(255, 0, 0));
    d.ColSelClick();
  };
  EXPECT_FALSE(run([&](TColorsDialog& d) {
    EXPECT_EQ(d.DrawGrid1->rowCount(), 65);
    EXPECT_EQ(d.DrawGrid1->item(64, 1)->text(), "объект 64");
    edit(d, 1);
    EXPECT_EQ(d.Colours[1], 0x0000FF);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QImage img = guitest::shot(d, "colors_dialog");
    // row 2 (entry 1, now red): a filled sample; row 1 (entry 0): a green line only
    const QRect cell1 = d.DrawGrid1->visualItemRect(d.DrawGrid1->item(1, 0));
    const QRect cell0 = d.DrawGrid1->visualItemRect(d.DrawGrid1->item(0, 0));
    // Item rectangles are relative to the table's viewport, while the image covers the whole
    // dialog; this offset converts one into the other.
    const QPoint origin = d.DrawGrid1->viewport()->mapTo(&d, QPoint(0, 0));
    // Two pixels are cut off on each side, so the border of the cell isn't counted.
    const QRect filled = cell1.adjusted(2, 2, -2, -2).translated(origin);
    EXPECT_EQ(guitest::countColour(img, filled, Qt::red), filled.width() * filled.height());
    const QRect line = cell0.translated(origin);
    // More than one and fewer than four full rows of pixels: in a cell 60 wide, between 61 and 239
    // green ones. That accepts a thin line and rejects a filled cell.
    EXPECT_GT(guitest::countColour(img, line, QColor(0, 255, 0)), line.width());
    EXPECT_LT(guitest::countColour(img, line, QColor(0, 255, 0)), line.width() * 4);
    d.CancelBtn->click();
  }));
  EXPECT_EQ(colours, before);
  EXPECT_TRUE(run([&](TColorsDialog& d) {
    edit(d, 2);
    d.OKBtn->click();
  }));
  // Entry 2 was green and is now red, the value 0x0000FF; its neighbour keeps its colour.
  EXPECT_EQ(colours[2], 0x0000FF);
  EXPECT_EQ(colours[1], before[1]);
  // The entries beyond the 65 shown are still there after OK.
  EXPECT_EQ(colours.size(), 70u);
}

}  // namespace
}  // namespace fieldscope
