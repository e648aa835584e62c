// tableview's dialog of the graph settings: four colours, the axis font and the line width.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <cstdint>

#include "gui/common/kvColorChoice.h"
#include "gui/common/kvConfigStore.h"

class QLineEdit;
class QSpinBox;

namespace tableview {

struct TGraphSettings;

using gui::TColorBox;

class TSetDialog : public QDialog {
 public:
  explicit TSetDialog(QWidget* parent);
  TColorBox* CC1;
  TColorBox* CC2;
  TColorBox* CC3;
  TColorBox* CC4;
  QLineEdit* FontCE;
  QPushButton* FontButton;
  QSpinBox* LineEdit;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  QFont WorkFont;  // the working copy of the graph font
  void FontCEButtonClick();
  void ShowFont();
};

// Shows the dialog on the settings; OK takes the colours, the font and the line width from
// it, Cancel changes nothing.
void RunSetDialog(TSetDialog& dialog, TGraphSettings& settings);

}  // namespace tableview
