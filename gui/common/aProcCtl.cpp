#include "gui/common/aProcCtl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace gui {

namespace {
constexpr int kMapWaitMs = 200;  // at most this long for the window to be mapped
}  // namespace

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
  // The window system maps the window in the next turns of events (user input is left
  // waiting); the paint follows at once, so the bar shows before the work blocks the loop.
  QElapsedTimer waited;
  waited.start();
  do QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kMapWaitMs);
  repaint();
}

void TAProcessControl::SetPosition(int n) {
  Gauge->setValue(n);
}

void TAProcessControl::Finish() {
  hide();
}

}  // namespace gui
