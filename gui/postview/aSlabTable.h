// The slab table behind a window's QTableView: the current field over one slab as a string
// grid of fieldscope's windows, with the header row (column indices) and the header column (row
// indices) inside the grid and the corner text in cell (0, 0). A value's text is made with the
// table format when the view asks for it.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <vector>

namespace fieldscope {

class TSlabTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TSlabTableModel(QObject* parent = nullptr);

  // What the table shows: a row per RowIndex and a column per ColIndex after the headers;
  // Values row by row (ColIndex.size() a row). Without values (an unstructured grid) the
  // headers stay empty too.
  struct Contents {
    QString Corner;
    std::vector<int> RowIndex, ColIndex;
    std::vector<float> Values;
    QString Format;
    QFont Font;
  };
  void SetContents(Contents c);
  const Contents& contents() const { return c_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The text of cell (row, column), row 0 and column 0 the headers.
  QString Text(int row, int column) const;

 private:
  Contents c_;
};

}  // namespace fieldscope
