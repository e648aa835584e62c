// The chooser of a patch type's GL colour and transparency, with a preview: a block drawn in
// the colour, blended at half opacity when transparent, in a small scene of its own. Opened by
// the GL colour settings dialogs of fieldscope and casewright.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "gui/scene/aGLScene.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace gui {

class TColorBox;

// The preview block from (0, 0, 0) to (2, 0.6, 0.6): five lit faces (not z = 0) in its colour,
// with alpha 0.5 when transparent and 1 otherwise, blended over what lies behind.
class TACube : public scene::TAGLObject {
 public:
  void Draw() override;
  scene::TAPoint4 Color{1, 1, 1, 1};
  bool Transparent = false;
};

class TGLColorDialog : public QDialog {
 public:
  explicit TGLColorDialog(QWidget* parent = nullptr);
  ~TGLColorDialog() override;

  // Shows the colour (0x00BBGGRR) and the flag of the patch type; on OK both take the choice
  // and the result is true, otherwise they stay.
  bool Execute(const QString& patchTypeName, std::int32_t& colour, bool& transparent);

  // While Execute runs: the preview scene on Panel1 and its cube.
  scene::TAGLScene* PreviewScene() const { return Scene_.get(); }
  const TACube* Cube() const { return Cube_.get(); }

  QGroupBox* GroupBox1;  // "Смена цвета"
  TColorBox* ColorCombo;
  QCheckBox* IsoCB;
  QWidget* Panel1;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  void IsoCBClick();
  void ColorComboColorChanged();

 private:
  std::int32_t Chosen_ = 0;
  std::unique_ptr<TACube> Cube_;
  std::unique_ptr<scene::TAGLScene> Scene_;
};

}  // namespace gui
