/*
 * Edits the caller's display settings through working copies, so nothing reaches settings_ until
 * OK. The constructor builds the widgets and ends with FormCreate, which takes the fonts and sizes
 * the grid from the dialog font; Execute loads the colours and the line width, runs the dialog and
 * writes everything back. The font buttons and fields change Fonts, and a double click in the grid
 * changes Colors. The grid holds no items: its delegate paints straight from Colors, so a new
 * colour needs only a repaint.
 */
#include "gui/shell/SetupDlg.h"

#include <QEvent>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "gui/common/kvColorChoice.h"
#include "gui/common/runInfo.h"
#include "gui/shell/Main.h"

namespace workbench {

namespace {

// One more than the 17 colours: row r from 1 to 17 stands for Colors[r - 1], and row 0 has no
// colour.
constexpr int kGridRows = 18;

// The grid's cells from the dialog's copy of the colours.
class TGridCells : public QStyledItemDelegate {
 public:
  TGridCells(const std::array<int, 17>& colors, QObject* parent)
      : QStyledItemDelegate(parent), colors_(colors) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The view passes one painter from cell to cell, so the pen set here must be undone.
    p->save();
    p->fillRect(option.rect, option.palette.base());
    p->setPen(option.palette.color(QPalette::Text));
    // Column comes before row here, the reverse of Qt's usual order.
    gui::DrawGraphColorCell(*p, option.rect, index.column(), index.row(), colors_);
    p->restore();
  }

 private:
  // Refers to the dialog's array instead of copying it, so a chosen colour shows at the next
  // repaint.
  const std::array<int, 17>& colors_;
};

}  // namespace

TSetupDialog::TSetupDialog(TDisplaySettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("SetupDialog");
  setWindowTitle("Настройка");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);

  auto* fonts = new QGroupBox("Шрифты", this);
  auto* fontGrid = new QGridLayout(fonts);
  const char* const labels[3] = {"Диалоги:", "Просмотр:", "Графики:"};
  const char* const samples[3] = {"KVOR диалог", "KVOR Просмотр", "KVOR Графики"};
  for (int i = 0; i < 3; ++i) {
    FontFields[i] = new QLineEdit(samples[i], fonts);
    FontFields[i]->setObjectName(QString("FontField%1").arg(i));
    FontFields[i]->setReadOnly(true);
    // QLineEdit has no clicked signal, so eventFilter catches the press.
    FontFields[i]->installEventFilter(this);
    FontButtons[i] = new QPushButton("...", fonts);
    FontButtons[i]->setObjectName(QString("FontButton%1").arg(i));
    fontGrid->addWidget(new QLabel(labels[i], fonts), i, 0);
    fontGrid->addWidget(FontFields[i], i, 1);
    fontGrid->addWidget(FontButtons[i], i, 2);
    connect(FontButtons[i], &QPushButton::clicked, this, [this, i] { FontClick(i); });
  }
  layout->addWidget(fonts);

  auto* graphs = new QGroupBox("Графики", this);
  auto* graphBox = new QVBoxLayout(graphs);
  auto* line = new QHBoxLayout;
  LineEdit = new QSpinBox(graphs);
  LineEdit->setObjectName("LineEdit");
  LineEdit->setRange(1, 20);
  line->addWidget(new QLabel("Толщина линии ", graphs));
  line->addWidget(LineEdit);
  line->addStretch();
  graphBox->addLayout(line);
  DrawGrid = new QTableWidget(kGridRows, 2, graphs);
  DrawGrid->setObjectName("DrawGrid");
  DrawGrid->horizontalHeader()->hide();
  DrawGrid->verticalHeader()->hide();
  DrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DrawGrid->setSelectionMode(QAbstractItemView::NoSelection);
  DrawGrid->setItemDelegate(new TGridCells(Colors, DrawGrid));
  graphBox->addWidget(DrawGrid);
  layout->addWidget(graphs);

  auto* buttons = new QHBoxLayout;
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  CancelButton = new QPushButton("Отмена", this);
  CancelButton->setObjectName("CancelButton");
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DrawGrid, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { DrawGridDblClick(row); });
  // Must come last, as it uses the font fields and the grid.
  FormCreate();
}

void TSetupDialog::FormCreate() {
  Fonts = {settings_.DialogFont, settings_.LookFont, settings_.GraphFont};
  for (int i = 0; i < 3; ++i) FontFields[i]->setFont(Fonts[i].Font);
  const QFont& cells = settings_.DialogFont.Font;
  DrawGrid->setFont(cells);
  const QFontMetrics fm(cells);
  const int col0 = 14 * fm.horizontalAdvance(QLatin1Char('A'));
  // A font height of 15 gives 1.4 * 15 = 21 pixels.
  const int rowHeight = static_cast<int>(std::lround(1.4 * fm.height()));
  // The style's own minimum could otherwise exceed the row height of a small font.
  DrawGrid->verticalHeader()->setMinimumSectionSize(1);
  DrawGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
  DrawGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DrawGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Must hold all 18 rows, because the scroll bars are off. With an advance of 8, a row height of
  // 21 and a frame of 1, the size is 112 + 128 = 240 by 378 + 2 = 380, and column 1 gets 240 - 2 -
  // 112 - 1 = 125.
  DrawGrid->setFixedSize(col0 + 16 * fm.horizontalAdvance(QLatin1Char('A')),
                         kGridRows * rowHeight + 2 * DrawGrid->frameWidth());
  DrawGrid->setColumnWidth(0, col0);
  DrawGrid->setColumnWidth(1, DrawGrid->width() - 2 * DrawGrid->frameWidth() - col0 - 1);
  adjustSize();
  setFixedSize(sizeHint());
}

bool TSetupDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    for (int i = 0; i < 3; ++i)
      if (watched == FontFields[i]) {
        FontClick(i);
        // Stops the press here, so the field does not handle it as well.
        return true;
      }
  return QDialog::eventFilter(watched, event);
}

void TSetupDialog::FontClick(int i) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, Fonts[i].Font, this);
  if (!ok) return;
  Fonts[i].Font = font;
  FontFields[i]->setFont(font);
}

void TSetupDialog::DrawGridDblClick(int row) {
  if (row < 1 || row >= kGridRows) return;
  QColor c = gui::ColorFromBGR(Colors[static_cast<std::size_t>(row - 1)]);
  if (!gui::ChooseColor(this, c, gui::GraphOfferedColors())) return;
  Colors[static_cast<std::size_t>(row - 1)] = gui::ColorToBGR(c);
  // No item has changed, so the view would not repaint by itself.
  DrawGrid->viewport()->update();
}

bool TSetupDialog::Execute() {
  Colors = settings_.Graph.GraphColors;
  LineEdit->setValue(settings_.Graph.GraphLineWidth);
  if (exec() != QDialog::Accepted) return false;
  settings_.DialogFont = Fonts[0];
  settings_.LookFont = Fonts[1];
  settings_.GraphFont = Fonts[2];
  // Graph keeps a font of its own, so both are set together to stay equal.
  settings_.Graph.GraphFont = Fonts[2].Font;
  settings_.Graph.GraphColors = Colors;
  settings_.Graph.GraphLineWidth = LineEdit->value();
  return true;
}

}  // namespace workbench
