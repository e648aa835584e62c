/*
 * Moves the fonts, graph settings and server address between the settings storage and memory, and
 * lets the user change the colours and line width in a modal dialog. The dialog keeps a reference
 * to the caller's graph settings, which must outlive it, and works on its own copy. Execute fills
 * that copy, the grid's cells are painted straight from it, a double click changes it, and OK
 * copies it back. The dialog writes nothing to the storage; that is left to the saving function.
 */
#include "gui/monitor/GraphDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "gui/common/kvColorChoice.h"

namespace runwatch {

namespace {

// One row without a colour of its own and then 17 colours, so row r shows colour r - 1.
constexpr int kColorRows = 18;

// Both tables share their index with the font arrays in the load and save functions, so the order
// must be the same in all four places.
const char* const kFontKeys[3] = {"FontMSG", "FontDLG", "FontGRAPH"};
const char* const kFontNames[3] = {"Tahoma", "Tahoma", "Arial"};

// The section of the storage kept around the work.
template <class Work>
void KeepSection(gui::KvFormStorage& storage, Work work) {
  // A copy, because the work may switch the section, as loading does for "SERVER".
  const QString current = storage.IniSection;
  work();
  storage.IniSection = current;
}

// The cells of the colour grid, painted from the dialog's copy.
class TColorCellDelegate : public QStyledItemDelegate {
 public:
  TColorCellDelegate(const std::array<int, 17>& colors, QObject* parent)
      : QStyledItemDelegate(parent), colors_(colors) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    p->save();
    p->fillRect(option.rect, option.palette.toolTipBase());
    p->setPen(option.palette.color(QPalette::ToolTipText));
    p->setBrush(Qt::NoBrush);
    gui::DrawGraphColorCell(*p, option.rect, index.column(), index.row(), colors_);
    p->restore();
  }

 private:
  // A reference, so a changed colour shows at the next repaint without telling the delegate. The
  // array must live as long as the grid paints.
  const std::array<int, 17>& colors_;
};

}  // namespace

void LoadRunwatchSettings(gui::KvFormStorage& storage, TRunwatchSettings& s) {
  KeepSection(storage, [&] {
    gui::TKFont* fonts[3] = {&s.FontMSG, &s.FontDLG, &s.FontGRAPH};
    for (int i = 0; i < 3; ++i)
      gui::ReadFont(*fonts[i], storage, "MAIN", kFontKeys[i], kFontNames[i], QColor(Qt::black));
    gui::ReadGraphSection(storage, s.Graph);
    storage.IniSection = "SERVER";
    s.BindAddress = storage.ReadString("BindAddress", "127.0.0.1").trimmed();
  });
  // The graphs draw with the font inside the graph settings, so it has to follow the one just
  // read.
  s.Graph.GraphFont = s.FontGRAPH.Font;
}

void SaveRunwatchSettings(gui::KvFormStorage& storage, const TRunwatchSettings& s) {
  KeepSection(storage, [&] {
    const gui::TKFont* fonts[3] = {&s.FontMSG, &s.FontDLG, &s.FontGRAPH};
    for (int i = 0; i < 3; ++i) gui::WriteFont(*fonts[i], storage, "MAIN", kFontKeys[i]);
    // BindAddress is not written, so saving puts no value for it into the storage.
    gui::WriteGraphSection(storage, s.Graph);
  });
}

// ---- TGraphDialog -----------------------------------------------------------------------------

TGraphDialog::TGraphDialog(gui::TGraphSettings& graph, const QFont& dialogFont, QWidget* parent)
    : QDialog(parent), graph_(graph) {
  setObjectName("GraphDialog");
  setWindowTitle("Цвет графиков");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* line = new QHBoxLayout;
  LineLabel = new QLabel("Толщина линии ", this);
  LineEdit = new QSpinBox(this);
  LineEdit->setObjectName("LineEdit");
  LineEdit->setRange(1, 20);
  line->addWidget(LineLabel);
  line->addWidget(LineEdit);
  line->addStretch();
  layout->addLayout(line);
  DrawGrid = new QTableWidget(kColorRows, 2, this);
  DrawGrid->setObjectName("DrawGrid");
  DrawGrid->horizontalHeader()->hide();
  DrawGrid->verticalHeader()->hide();
  DrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DrawGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Colors is still all zero here; FormCreate fills it before the dialog can be shown.
  DrawGrid->setItemDelegate(new TColorCellDelegate(Colors, DrawGrid));
  QPalette info = DrawGrid->palette();
  // The area behind the cells gets the same tooltip colour that the delegate paints in them.
  info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
  DrawGrid->setPalette(info);
  layout->addWidget(DrawGrid);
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
  FormCreate(dialogFont);
}

void TGraphDialog::FormCreate(const QFont& dialogFont) {
  setFont(dialogFont);
  DrawGrid->setFont(dialogFont);
  LineEdit->setValue(graph_.GraphLineWidth);
  Colors = graph_.GraphColors;
  const QFontMetrics fm(dialogFont);
  const int col0 = 14 * fm.horizontalAdvance(QLatin1Char('A'));
  // Rows are 1.4 times the font's height, so a height of 15 gives 21 pixels.
  const int rowHeight = static_cast<int>(std::nearbyint(fm.height() * 1.4));
  DrawGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
  DrawGrid->setColumnWidth(0, col0);
  // The grid is made exactly large enough for its 18 rows and both frame edges, which is why the
  // scroll bars can be turned off below. The second column is sized afterwards, from the viewport
  // this leaves.
  DrawGrid->setFixedSize(col0 + 20 * fm.horizontalAdvance(QLatin1Char('A')),
                         kColorRows * rowHeight + 2 * DrawGrid->frameWidth());
  DrawGrid->setColumnWidth(1, DrawGrid->viewport()->width() - col0 - 1);
  DrawGrid->horizontalHeader()->setStretchLastSection(true);
  DrawGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DrawGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  adjustSize();
  setFixedSize(sizeHint());
}

void TGraphDialog::DrawGridDblClick(int row) {
  // Row 0 has no colour, and row 17 leads to index 16, the last of the array.
  if (row < 1 || row >= kColorRows) return;
  QColor c = gui::ColorFromBGR(Colors[static_cast<std::size_t>(row - 1)]);
  if (!gui::ChooseColor(this, c, gui::GraphOfferedColors())) return;
  Colors[static_cast<std::size_t>(row - 1)] = gui::ColorToBGR(c);
  // The colours are not in the table's items, so no item change triggers a repaint and it has to
  // be asked for.
  DrawGrid->viewport()->update();
}

bool TGraphDialog::Execute() {
  // Loaded again at each call, so edits dropped by an earlier Cancel do not come back when the
  // same dialog object is shown again.
  Colors = graph_.GraphColors;
  LineEdit->setValue(graph_.GraphLineWidth);
  if (exec() != QDialog::Accepted) return false;
  graph_.GraphColors = Colors;
  graph_.GraphLineWidth = LineEdit->value();
  return true;
}

}  // namespace runwatch
