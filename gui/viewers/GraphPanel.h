// The graph page the graph viewers share: the picture in a label, redrawn when its panel is
// resized, and the read-out of the point picked with the mouse in the status bar.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QImage;
class QLabel;
class QStatusBar;
class QString;
class QHBoxLayout;
class QMainWindow;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace viewers {

class TPlotKit;

inline constexpr const char* kMouseHint = " Используйте мышь для определения координат графика";

class TGraphPanel : public QObject {
 public:
  // redraw: draws the picture anew (on a resize of the panel).
  TGraphPanel(TPlotKit& kit, QWidget* panel, QLabel* image, QStatusBar* status,
              std::function<void()> redraw);

  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& at);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, const QPoint& at);
  void MouseUp();
  // " Точка графика: X = <x>/ F = <value>", each "%.5g".
  void ShowGraphPoint();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Pick(Qt::KeyboardModifiers shift);
  TPlotKit& kit_;
  QWidget* panel_;
  QLabel* image_;
  QStatusBar* status_;
  std::function<void()> redraw_;
};

// The viewers' window frame: a central widget whose column holds first the tool panel
// "Panel_tools" with its row of controls.
struct TWindowFrame {
  QVBoxLayout* column;
  QWidget* tools;
  QHBoxLayout* toolRow;
};
TWindowFrame WindowFrame(QMainWindow& window);

// A tool-bar button with its object name, text and hint.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint);
// The label "GraphImage" that fills the panel and shows the picture (any size, no minimum).
QLabel* GraphLabel(QWidget* panel);

// The picture as a PNG file; false after the write-failure box ("Ошибка записи файла", the
// path and the system's reason) when it could not be written.
bool SavePicturePng(const QImage& image, const QString& fileName, QWidget* parent);

}  // namespace viewers
