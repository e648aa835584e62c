// The number-format dialog "Формат действительного числа": a format "%" [length] ["." decimals]
// letter (f fixed, e scientific, g general) edited by its parts, with the sample 10·π.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace fieldscope {

// The parts of a format text (length 0 and decimals 0: none; kind 0 F, 1 E, 2 G, -1 none).
struct TFormatParts {
  std::int32_t Length = 0;
  std::int32_t Decimals = 0;
  std::int32_t Kind = -1;
};

// The parts of the format as the dialog reads them: "" is "%.3e"; a text without the leading
// "%" or without a kind letter is "%12.4e"; without a "." the number is the decimals (so "%12e"
// has 12 decimals and no length); a part that is not an integer is 0.
TFormatParts ParseFormat(const QString& format);
// "%", the length when above 0, "." and the decimals when above 0, the kind's letter.
QString BuildFormat(const TFormatParts& parts);

class TFormatDialog : public QDialog {
 public:
  explicit TFormatDialog(QWidget* parent = nullptr);

  // Shows the dialog on the format; it changes only on OK.
  void Execute(QString& format, const QFont& dialogFont);
  QString BuildFormat() const;

  QGroupBox* GroupBox1;
  QLineEdit* SampleEdit;
  QSpinBox* LenEdit;
  QSpinBox* DigEdit;
  QGroupBox* RG;
  QButtonGroup* RGItems;
  QPushButton *OKBtn, *CancelBtn;

  void LenEditChange();
  void DigEditChange();
  void RGClick();

 private:
  void ShowSample();
  TFormatParts Parts_;
};

}  // namespace fieldscope
