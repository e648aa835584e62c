#include "gui/common/aProcCtl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace gui {

TAProcessControl::TAProcessControl(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("AProcessControl");
  setFixedSize(413, 50);
  auto* layout = new QVBoxLayout(this);
  Gauge = new QProgressBar(this);
  Gauge->setObjectName("Gauge");
  layout->addWidget(Gauge);
}

void TAProcessControl::Start(const QString& caption, int min, int max) {
  min = std::max(min, 0);
  max = std::max(max, 2);
  setWindowTitle(caption);
  Gauge->setRange(min, max);
  Gauge->setValue(min);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  // The window system maps the window in the next turn of events; the paint follows at once.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

void TAProcessControl::SetPosition(int n) {
  Gauge->setValue(n);
}

void TAProcessControl::Finish() {
  hide();
}

}  // namespace gui
