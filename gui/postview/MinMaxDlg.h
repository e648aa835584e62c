// The extremes of the current field over the shown cut cells, with their cells to go to.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;

namespace fieldscope {

class TADoc;

// The choice of TMinMaxDialog: the cell and its first fine indices (all 0: none).
struct TMinMaxChoice {
  std::int32_t Cell = 0, IX = 0, IY = 0, IZ = 0;
};

// "Экстремальные значения поля" of the document's current field over its shown cut cells.
class TMinMaxDialog : public QDialog {
 public:
  explicit TMinMaxDialog(QWidget* parent = nullptr);
  // True when a "Перейти" button closed it (the choice that cell); otherwise the choice is zeros.
  bool Execute(const TADoc& doc, const QString& fieldName, const QFont& dialogFont,
               TMinMaxChoice& choice);

  QLineEdit* PhiEdit;
  QLineEdit *MinValueEdit, *MinCellEdit, *MinIndexEdit;
  QLineEdit *MaxValueEdit, *MaxCellEdit, *MaxIndexEdit;
  QPushButton *MinExitButton, *MaxExitButton, *BitBtn2;

  void MinExitButtonClick();
  void MaxExitButtonClick();
  void BitBtn2Click();

 private:
  TMinMaxChoice Min_, Max_, Chosen_;
};

}  // namespace fieldscope
