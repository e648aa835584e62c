// The parameters of the 2D graph windows: colours, axis font, marker and line width.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

#include "gui/common/kvConfigStore.h"
#include "gui/postview/aPostSettings.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace gui {
class TColorBox;
}

namespace fieldscope {

// "%s (%d)": the font's name and absolute size.
QString FontText(const gui::TKFont& font);
// "Параметры графика/Диаграммы".
class TFunDialog : public QDialog {
 public:
  explicit TFunDialog(const QFont& dialogFont, QWidget* parent = nullptr);
  // True on OK, the record updated; on Cancel it stays.
  bool Execute(TGraphSettings& graph);

  gui::TColorBox *CCBack, *CCLine, *CCMarker, *CCBar;
  QLineEdit* FontEdit;
  QToolButton* FontEditButton;
  QSpinBox *MarkerEdit, *LineEdit;
  QPushButton *OKBtn, *CancelBtn;

  void FontEditButtonClick();
  void FontAxeEditButtonClick() { FontEditButtonClick(); }
  void Label7Click() {}

 private:
  gui::TKFont FontCopy_;
};

}  // namespace fieldscope
