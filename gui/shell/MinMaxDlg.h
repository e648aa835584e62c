// The window "Размеры STL-объекта": the extents of a geometry object per axis.
#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;

namespace workbench {

class TMinMaxDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TMinMaxDialog(QWidget* parent = nullptr);
  QLineEdit *XMinEdit, *XMaxEdit, *XsizeEdit;
  QLineEdit *YMinEdit, *YMaxEdit, *YSizeEdit;
  QLineEdit *ZMinEdit, *ZMaxEdit, *ZSizeEdit;
  QPushButton* OKButton;
  // The nine fields ("%.5g": minima, maxima, sizes) without showing the window.
  void FillBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
  // Fills the fields and shows the window modally.
  void ShowBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
};

}  // namespace workbench
