// The text-table export "Сохранение текстовой таблицы": two columns of numbers (x and f, each
// with its name, format and linear transform) written with a chosen separator and extension.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <span>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fieldscope {

// The text of the table: the header line and the lines of a_x·x[i] + b_x and a_f·f[i] + b_f for
// i = 1..n (in single precision, each formatted and trimmed), joined by the separator, every
// line ending with CR LF. A name that holds the separator is put in double quotes.
struct TCSVColumn {
  QString Name;
  QString Format;
  float A = 1, B = 0;
};
QByteArray CSVTableText(const TCSVColumn& x, const TCSVColumn& f, QChar separator, std::int32_t n,
                        std::span<const float> xs, std::span<const float> fs);

class TACSVDialog : public QDialog {
 public:
  explicit TACSVDialog(QWidget* parent = nullptr);

  // x and f hold elements 0..n (element 0 unused). Writes the table when the user confirms with
  // a file name and n is not 0; a failed write shows the write-failure box.
  void Execute(const QString& name1, const QString& name2, std::int32_t n, std::span<const float> x,
               std::span<const float> f, const QFont& dialogFont);

  QLineEdit* FileEdit;
  QToolButton* FileButton;
  QGroupBox *GroupBox1, *GroupBox2;
  QLineEdit *NameEdit1, *FEdit1, *AXEdit, *BXEdit;
  QLineEdit *NameEdit2, *FEdit2, *AFEdit, *BFEdit;
  QToolButton *FEdit1Button, *FEdit2Button;
  QGroupBox *CharRG, *ExtRG;
  QButtonGroup *CharItems, *ExtItems;
  QPushButton *OKBtn, *CancelBtn;

  void FileButtonClick();
  // The format box of the button pressed takes the format dialog's result.
  void FEdit1ButtonClick(QLineEdit* box);
  void CharRGClick();

 private:
  QFont DialogFont_;
};

}  // namespace fieldscope
