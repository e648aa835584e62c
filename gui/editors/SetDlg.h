// contourpad's settings dialog: the editor's font and background, the view's background, the
// contour's line and fill colours and the view's axis font.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <array>

#include "gui/common/kvConfigStore.h"

class QLineEdit;
class QToolButton;

namespace contourpad {

// A button that shows a colour and lets the user pick another.
class TColorButton : public QPushButton {
 public:
  explicit TColorButton(QWidget* parent);
  QColor Color() const { return color_; }
  void SetColor(const QColor& c);

 private:
  QColor color_;
};

class TSetDialog : public QDialog {
 public:
  explicit TSetDialog(QWidget* parent = nullptr);

  QLineEdit* FontEdit;
  QToolButton* FontEditButton;
  TColorButton *CC0, *CC1, *CC2, *CC3;
  QLineEdit* FontGraph;
  QToolButton* FontGraphButton;
  QPushButton* BitBtn2;
  gui::TKFont EditFontCopy, GraphFontCopy;

  // Shows the dialog with the settings; afterwards, whatever closed it, they are read back.
  void Execute(std::array<QColor, 4>& colors, gui::TKFont& editFont, gui::TKFont& graphFont);
  void FontEditButtonClick();
  void FontGraphButtonClick();
  // "%s (%d)": the font's name and size.
  static QString FontText(const gui::TKFont& font);
  void ShowFonts();
};

}  // namespace contourpad
