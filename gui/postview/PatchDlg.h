// The GL colours of the scenes and of the 42 patch types, with the scene font and the domain frame.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

#include "gui/postview/aPostSettings.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace gui {
class TColorBox;
}

namespace fieldscope {

// "Настройка цветов GL объектов": every change goes into the settings, however it closes.
class TPatchDialog : public QDialog {
 public:
  explicit TPatchDialog(QWidget* parent = nullptr);
  void Execute(TPostSettings& settings);

  QListWidget* PatchLB;
  QSpinBox* AlfaEdit;
  gui::TColorBox *CCBack, *CCDomain, *CCprobeU, *CCProbeD, *CCaxeX, *CCaxeY, *CCaxeZ, *CCgrid,
      *CCflow, *CCstruct, *CCporous, *CCEdge, *CCvofSurf, *CCvofEdge;
  QLineEdit* FontEdit;
  QToolButton* FontEditButton;
  QCheckBox* DomainCB;
  QPushButton *CBackPVButton, *EcolorButton, *OKBtn;

  void AlfaEditChange();
  void FontEditButtonClick();
  void CBackPVButtonClick();
  void PatchLBDblClick();

 private:
  struct TColourRow {
    gui::TColorBox* Box;
    TColorValue TPostSettings::*Field;
  };
  std::vector<TColourRow> Rows_;
  TPostSettings* Settings_ = nullptr;
};

}  // namespace fieldscope
