/*
 * Links a picture label and its panel to a plotting kit through an event filter, and builds small
 * pieces of the viewers' windows. Mouse events on the label go to the kit, which looks for the
 * nearest point; when it holds one, the coordinates replace the hint in the status bar. A resize
 * of the panel calls the redraw callback.
 */
#include "gui/viewers/GraphPanel.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/common/kvServices.h"
#include "gui/viewers/PlotKit.h"

namespace viewers {

// The panel becomes the QObject parent and so deletes this object; the kit, the label and the
// status bar are borrowed and must live as long as events arrive.
TGraphPanel::TGraphPanel(TPlotKit& kit, QWidget* panel, QLabel* image, QStatusBar* status,
                         std::function<void()> redraw)
    : QObject(panel),
      kit_(kit),
      panel_(panel),
      image_(image),
      status_(status),
      redraw_(std::move(redraw)) {
  panel->installEventFilter(this);
  image->installEventFilter(this);
}

// With Ctrl held the point stays picked in the kit, but the status bar keeps its earlier text.
void TGraphPanel::Pick(Qt::KeyboardModifiers shift) {
  if (kit_.PickIndex >= 0 && kit_.MouseMode == 1 && !(shift & Qt::ControlModifier))
    ShowGraphPoint();
}

void TGraphPanel::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& at) {
  // The kit searches only on a left press in mouse mode 1, so without this a right press would
  // show the earlier point again.
  kit_.ClearPick();
  kit_.MouseDown(button, at);
  Pick(shift);
}

void TGraphPanel::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                            const QPoint& at) {
  kit_.MouseMove(buttons, at);
  Pick(shift);
}

void TGraphPanel::MouseUp() {
  kit_.ClearPick();
  kit_.MouseUp();
  status_->showMessage(kMouseHint);
}

void TGraphPanel::ShowGraphPoint() {
  status_->showMessage(
      QString::asprintf(" Точка графика: X = %.5g/ F = %.5g", kit_.PickX, kit_.PickY));
}

bool TGraphPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::Resize) {
    redraw_();
    status_->showMessage(kMouseHint);
  } else if (watched == image_) {
    // The cast comes before the type is known; m is used only in the three mouse cases, where it
    // is valid.
    const auto* m = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        MouseDown(m->button(), m->modifiers(), m->position().toPoint());
        break;
      case QEvent::MouseMove:
        MouseMove(m->buttons(), m->modifiers(), m->position().toPoint());
        break;
      case QEvent::MouseButtonRelease:
        MouseUp();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

TWindowFrame WindowFrame(QMainWindow& window) {
  // The window owns the central widget and, through it, the parts returned; the pointers are good
  // as long as that widget lives.
  auto* central = new QWidget(&window);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* tools = new QWidget(central);
  tools->setObjectName("Panel_tools");
  auto* row = new QHBoxLayout(tools);
  column->addWidget(tools);
  window.setCentralWidget(central);
  return {column, tools, row};
}

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

QLabel* GraphLabel(QWidget* panel) {
  auto* image = new QLabel(panel);
  image->setObjectName("GraphImage");
  // This and the ignored size policy stop the label from insisting on the size of its picture;
  // otherwise the panel could not shrink below the last one drawn.
  image->setMinimumSize(1, 1);
  image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(image);
  return image;
}

// A null image is refused before the file is opened, so an existing file is not truncated for it;
// the reason line of the message is then empty.
bool SavePicturePng(const QImage& image, const QString& fileName, QWidget* parent) {
  QFile file(fileName);
  if (!image.isNull() && file.open(QIODevice::WriteOnly) &&
      image.convertToFormat(QImage::Format_RGB888).save(&file, "PNG"))
    return true;
  // Read before close(), which can reset the error.
  const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
  file.close();
  gui::MessageDlg("Ошибка записи файла\n" + fileName + "\n" + reason, QMessageBox::Critical,
                  QMessageBox::Ok, parent);
  return false;
}

}  // namespace viewers
