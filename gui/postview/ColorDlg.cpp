/*
 * Edits a list of object colours in a two-column table, with a painted sample beside each name.
 * Execute copies the caller's lists into the dialog, fills the rows through ShowRow and runs the
 * dialog. A double-click goes to ColSelClick, which changes the working copy and rebuilds that
 * row. The caller's colours are written after OK, so Cancel has nothing to undo.
 */
#include "gui/postview/ColorDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "gui/common/kvColorChoice.h"
#include "gui/common/kvConfigStore.h"
#include "gui/postview/aDlgButtons.h"

namespace fieldscope {

namespace {

// Tells the delegate that the row stands for a line object; the colour itself travels in
// Qt::DecorationRole.
constexpr int kLineRole = Qt::UserRole + 1;

// Column 0: a filled sample of the colour inset by one pixel, or a line of it across the cell.
class TSampleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class is not called, so the cell gets no text and no selection highlight, just the
  // sample.
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QColor colour = index.data(Qt::DecorationRole).value<QColor>();
    const QRect r = option.rect;
    p->save();
    if (index.data(kLineRole).toBool()) {
      p->setPen(QPen(colour, 2));
      p->drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    } else {
      p->fillRect(r.adjusted(1, 1, -1, -1), colour);
    }
    p->restore();
  }
};

}  // namespace

TColorsDialog::TColorsDialog(const QFont& dialogFont, QWidget* parent) : QDialog(parent) {
  setObjectName("ColorsDialog");
  setWindowTitle("Цвет объектов");
  setFont(dialogFont);
  DrawGrid1 = new QTableWidget(0, 2);
  DrawGrid1->setHorizontalHeaderLabels({"Цвет", "Объект"});
  DrawGrid1->verticalHeader()->hide();
  DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DrawGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DrawGrid1->setItemDelegateForColumn(0, new TSampleDelegate(DrawGrid1));
  const QFontMetrics m(dialogFont);
  DrawGrid1->setColumnWidth(0, 14 * m.horizontalAdvance('A'));
  DrawGrid1->horizontalHeader()->setStretchLastSection(true);
  DrawGrid1->verticalHeader()->setDefaultSectionSize(int(std::lround(1.4 * m.height())));
  connect(DrawGrid1, &QTableWidget::cellDoubleClicked, this, &TColorsDialog::ColSelClick);
  QHBoxLayout* buttons = OkCancelRow(*this, OKBtn, CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addWidget(DrawGrid1);
  top->addLayout(buttons);
  resize(360, 420);
}

// May be called again for a filled row, as ColSelClick does: setItem takes ownership of the new
// item and deletes the one it replaces.
void TColorsDialog::ShowRow(int row) {
  auto* sample = new QTableWidgetItem;
  sample->setData(Qt::DecorationRole, gui::ColorFromBGR(Colours[std::size_t(row)]));
  // The cast turns the proxy object of vector<bool> into a plain bool that QVariant can hold.
  sample->setData(kLineRole, bool(Lines_[std::size_t(row)]));
  DrawGrid1->setItem(row, 0, sample);
  auto* name = new QTableWidgetItem(Names_[std::size_t(row)]);
  name->setTextAlignment(Qt::AlignCenter);
  DrawGrid1->setItem(row, 1, name);
}

void TColorsDialog::ColSelClick() {
  const int row = DrawGrid1->currentRow();
  // currentRow is -1 when the table has no current cell.
  if (row < 0 || std::size_t(row) >= Colours.size()) return;
  QColor colour = gui::ColorFromBGR(Colours[std::size_t(row)]);
  if (!gui::ChooseColor(this, colour, gui::GraphOfferedColors())) return;
  Colours[std::size_t(row)] = gui::ColorToBGR(colour);
  ShowRow(row);
}

bool TColorsDialog::Execute(std::vector<TColorValue>& colours, const std::vector<QString>& names,
                            const std::vector<bool>& lines) {
  // The shortest list decides, up to kMaxEntries, so no row lacks a name or a flag: 70 colours, 70
  // names and 68 flags give 65 rows.
  const std::size_t n =
      std::min({colours.size(), names.size(), lines.size(), std::size_t(kMaxEntries)});
  Colours.assign(colours.begin(), colours.begin() + std::ptrdiff_t(n));
  Names_.assign(names.begin(), names.begin() + std::ptrdiff_t(n));
  Lines_.assign(lines.begin(), lines.begin() + std::ptrdiff_t(n));
  DrawGrid1->setRowCount(int(n));
  for (int r = 0; r < int(n); ++r) ShowRow(r);
  if (exec() != QDialog::Accepted) return false;
  // Entries past the first n keep their values, and the vector keeps its size.
  std::copy(Colours.begin(), Colours.end(), colours.begin());
  return true;
}

}  // namespace fieldscope
