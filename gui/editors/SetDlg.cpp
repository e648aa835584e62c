/*
 * Lets the user pick the editor and graph fonts and four colours in a modal dialog. Execute loads
 * the caller's values into the colour buttons and two font copies, the click handlers change
 * those, and Execute writes them back when the dialog ends.
 */
#include "gui/editors/SetDlg.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace contourpad {

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent) {
  setMinimumWidth(60);
  connect(this, &QPushButton::clicked, this, [this] {
    // A cancelled colour dialog returns an invalid colour, and the old one is then kept.
    const QColor c = QColorDialog::getColor(color_, this);
    if (c.isValid()) SetColor(c);
  });
}

// Keeps the colour for later reading and paints the button with it, so the button is its own
// preview.
void TColorButton::SetColor(const QColor& c) {
  color_ = c;
  setStyleSheet("background-color: " + c.name());
}

TSetDialog::TSetDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SetDialog");
  setWindowTitle("Настройка");
  setFixedSize(523, 250);
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  // Makes a read-only field with its "..." button; the field is returned and the button comes back
  // through the reference, so the font can be changed just through the font dialog.
  const auto fontField = [](QWidget* parent, const char* name, QToolButton*& button) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    button = new QToolButton(parent);
    button->setText("...");
    return edit;
  };
  auto* editor = new QGroupBox("Редактор", this);
  auto* eg = new QGridLayout(editor);
  FontEdit = fontField(editor, "FontEdit", FontEditButton);
  CC0 = new TColorButton(editor);
  CC0->setObjectName("CC0");
  eg->addWidget(new QLabel("Шрифт:", editor), 0, 0);
  eg->addWidget(FontEdit, 0, 1);
  eg->addWidget(FontEditButton, 0, 2);
  eg->addWidget(new QLabel("Цвет фона:", editor), 1, 0);
  eg->addWidget(CC0, 1, 1);
  auto* figure = new QGroupBox("Фигура", this);
  auto* fg = new QGridLayout(figure);
  const char* labels[] = {"Фон:", "Линия:", "Кисть:"};
  // Addresses of the members, so that the loop can store each new button in its own field.
  TColorButton** buttons[] = {&CC1, &CC2, &CC3};
  const char* names[] = {"CC1", "CC2", "CC3"};
  for (int k = 0; k < 3; ++k) {
    *buttons[k] = new TColorButton(figure);
    (*buttons[k])->setObjectName(names[k]);
    fg->addWidget(new QLabel(labels[k], figure), k, 0);
    fg->addWidget(*buttons[k], k, 1);
  }
  FontGraph = fontField(figure, "FontGraph", FontGraphButton);
  fg->addWidget(new QLabel("Шрифт:", figure), 3, 0);
  fg->addWidget(FontGraph, 3, 1);
  fg->addWidget(FontGraphButton, 3, 2);
  row->addWidget(editor);
  row->addWidget(figure);
  v->addLayout(row);
  BitBtn2 = new QPushButton("OK", this);
  BitBtn2->setObjectName("BitBtn2");
  v->addWidget(BitBtn2, 0, Qt::AlignRight);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  connect(FontEditButton, &QToolButton::clicked, this, &TSetDialog::FontEditButtonClick);
  connect(FontGraphButton, &QToolButton::clicked, this, &TSetDialog::FontGraphButtonClick);
}

// Family and point size, such as "Arial (10)".
QString TSetDialog::FontText(const gui::TKFont& font) {
  return QString("%1 (%2)").arg(font.Font.family()).arg(std::abs(font.Font.pointSize()));
}

void TSetDialog::ShowFonts() {
  FontEdit->setText(FontText(EditFontCopy));
  FontGraph->setText(FontText(GraphFontCopy));
}

// The order CC0 to CC3 matches the indexes of the colour array in both directions. The result of
// exec is not consulted, so choices are handed back however the dialog was closed.
void TSetDialog::Execute(std::array<QColor, 4>& colors, gui::TKFont& editFont,
                         gui::TKFont& graphFont) {
  CC0->SetColor(colors[0]);
  CC1->SetColor(colors[1]);
  CC2->SetColor(colors[2]);
  CC3->SetColor(colors[3]);
  EditFontCopy = editFont;
  GraphFontCopy = graphFont;
  ShowFonts();
  exec();
  editFont = EditFontCopy;
  graphFont = GraphFontCopy;
  colors = {CC0->Color(), CC1->Color(), CC2->Color(), CC3->Color()};
}

void TSetDialog::FontEditButtonClick() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, EditFontCopy.Font, this);
  if (!ok) return;
  // Replaces just the QFont; whatever else the copy holds stays as it was. The caller's font is
  // not touched until Execute returns.
  EditFontCopy.Font = f;
  ShowFonts();
}

void TSetDialog::FontGraphButtonClick() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, GraphFontCopy.Font, this);
  // Cancelling leaves both the copy and the shown text unchanged.
  if (!ok) return;
  GraphFontCopy.Font = f;
  ShowFonts();
}

}  // namespace contourpad
