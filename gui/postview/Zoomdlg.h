// The zoom dialog "Регион построения": the index box to which the field and vector windows
// restrict their drawing. Six bounds (first and last cell along X, Y, Z), 0 meaning no limit;
// beside each the cell-centre coordinate of its index.
#pragma once

#include <QDialog>
#include <QFont>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace fieldscope {

class TADoc;

class TZoomDialog : public QDialog {
 public:
  explicit TZoomDialog(QWidget* parent = nullptr);

  // Shows the box for the document's grid; on OK stores the six bounds and returns true, on
  // Cancel returns false and leaves them.
  bool Execute(const TADoc& doc, const QFont& dialogFont, std::int32_t& ix1, std::int32_t& ix2,
               std::int32_t& iy1, std::int32_t& iy2, std::int32_t& iz1, std::int32_t& iz2);

  QSpinBox *IXiEdit, *IXaEdit, *IYiEdit, *IYaEdit, *IZiEdit, *IZaEdit;
  QLineEdit *XiEdit, *XaEdit, *YiEdit, *YaEdit, *ZiEdit, *ZaEdit;
  QCheckBox *IXiBox, *IXaBox, *IYiBox, *IYaBox, *IZiBox, *IZaBox;
  QPushButton *OKBtn, *CancelBtn;

  void IXiBoxClick();
  void IXaBoxClick();
  void IYiBoxClick();
  void IYaBoxClick();
  void IZiBoxClick();
  void IZaBoxClick();
  void IXiEditChange();
  void IXaEditChange();
  void IYiEditChange();
  void IYaEditChange();
  void IZiEditChange();
  void IZaEditChange();

 private:
  // One row: its controls, its axis (0..2) and whether it is a last bound.
  struct TBoundRow {
    QCheckBox* Box;
    QSpinBox* Edit;
    QLineEdit* Coord;
    int Axis;
    bool Last;
  };
  void SetupBound(const TBoundRow& row, std::int32_t b);
  std::int32_t ReadBound(const TBoundRow& row) const;
  void BoxClick(int index);
  void EditChange(int index);
  int CellCount(int axis) const;
  void ShowCoordinate(const TBoundRow& row);
  std::array<TBoundRow, 6> Rows_;
  const TADoc* Doc_ = nullptr;
};

}  // namespace fieldscope
