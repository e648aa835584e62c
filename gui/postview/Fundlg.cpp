/*
 * Edits the colours, axis font, marker number and line width in a graph settings record. Execute
 * loads the controls from the record, runs the dialog and stores the values back after OK. The
 * font is kept in FontCopy_, which FontEditButtonClick changes, while the read-only FontEdit just
 * shows its text.
 */
#include "gui/postview/Fundlg.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "gui/common/kvColorChoice.h"
#include "gui/postview/aDlgButtons.h"

namespace fieldscope {

QString FontText(const gui::TKFont& font) {
  // pointSize is -1 for a font whose size was set in pixels, and pixelSize is used then. A
  // 10-point font of family Sans reads "Sans (10)".
  const int size = font.Font.pointSize() > 0 ? font.Font.pointSize() : font.Font.pixelSize();
  return QString("%1 (%2)").arg(font.Font.family()).arg(std::abs(size));
}

TFunDialog::TFunDialog(const QFont& dialogFont, QWidget* parent) : QDialog(parent) {
  setObjectName("FunDialog");
  setWindowTitle("Параметры графика/Диаграммы");
  setFont(dialogFont);
  CCBack = new gui::TColorBox(this);
  CCLine = new gui::TColorBox(this);
  CCMarker = new gui::TColorBox(this);
  CCBar = new gui::TColorBox(this);
  FontEdit = new QLineEdit;
  FontEdit->setReadOnly(true);
  FontEditButton = new QToolButton;
  FontEditButton->setText("...");
  MarkerEdit = new QSpinBox;
  MarkerEdit->setRange(0, 20);
  LineEdit = new QSpinBox;
  // setValue clamps to the range, so a stored width of 0 is shown as 1 and, after OK, stored as 1.
  LineEdit->setRange(1, 10);
  auto* g = new QGridLayout;
  int row = 0;
  // row goes up after the second cell is placed, so a label and its control share a row and the
  // next call starts below them.
  const auto add = [&](const char* label, QWidget* w) {
    g->addWidget(new QLabel(label), row, 0);
    g->addWidget(w, row++, 1);
  };
  add("Цвет фона: ", CCBack);
  add("Цвет линии :", CCLine);
  add("Цвет маркеров :", CCMarker);
  // Built by hand because add takes a single widget and this cell holds two.
  auto* font = new QHBoxLayout;
  font->addWidget(FontEdit);
  font->addWidget(FontEditButton);
  g->addWidget(new QLabel("Шрифт осей :"), row, 0);
  g->addLayout(font, row++, 1);
  add("Номер маркера:", MarkerEdit);
  add("Толшина линии:", LineEdit);
  add("Цвет диаграммы :", CCBar);
  connect(FontEditButton, &QToolButton::clicked, this, &TFunDialog::FontEditButtonClick);
  QHBoxLayout* buttons = OkCancelRow(*this, OKBtn, CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(g);
  top->addLayout(buttons);
}

void TFunDialog::FontEditButtonClick() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, FontCopy_.Font, this);
  if (!ok) return;
  // Changes the working copy; the record gets the font when Execute sees OK.
  FontCopy_.Font = f;
  FontEdit->setText(FontText(FontCopy_));
}

bool TFunDialog::Execute(TGraphSettings& graph) {
  FontCopy_ = graph.FontAxe;
  CCBack->SetSelected(graph.ColorBack);
  CCLine->SetSelected(graph.ColorLine);
  CCMarker->SetSelected(graph.ColorMarker);
  FontEdit->setText(FontText(FontCopy_));
  MarkerEdit->setValue(graph.MarkerID);
  LineEdit->setValue(graph.LineWidth);
  CCBar->SetSelected(graph.ColorBAR);
  if (exec() != QDialog::Accepted) return false;
  graph.ColorBack = CCBack->Selected;
  graph.ColorLine = CCLine->Selected;
  graph.ColorMarker = CCMarker->Selected;
  graph.FontAxe = FontCopy_;
  graph.MarkerID = MarkerEdit->value();
  graph.LineWidth = LineEdit->value();
  graph.ColorBAR = CCBar->Selected;
  return true;
}

}  // namespace fieldscope
