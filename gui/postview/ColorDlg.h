// The colours of the objects of a surface plot, edited in a table of samples and names.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

#include "gui/postview/aPostSettings.h"

class QPushButton;
class QTableWidget;

namespace fieldscope {

// "Цвет объектов": the colours of up to 65 named objects (a line sample for line objects).
class TColorsDialog : public QDialog {
 public:
  static constexpr int kMaxEntries = 65;
  explicit TColorsDialog(const QFont& dialogFont, QWidget* parent = nullptr);
  // True on OK, the colours of the entries shown updated; on Cancel they stay.
  bool Execute(std::vector<TColorValue>& colours, const std::vector<QString>& names,
               const std::vector<bool>& lines);

  QTableWidget* DrawGrid1;
  QPushButton *OKBtn, *CancelBtn;

  // The colour dialog on the selected row's colour.
  void ColSelClick();
  std::vector<TColorValue> Colours;  // the entries being edited

 private:
  void ShowRow(int row);
  std::vector<QString> Names_;
  std::vector<bool> Lines_;
};

}  // namespace fieldscope
