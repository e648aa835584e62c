// runwatch: the monitor of a running solver ("-start" or "/start": its server listens at once).
#include "gui/monitor/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
  // Qt's own event loop wakes the window once for a burst of the server's messages, where the
  // GLib loop wakes it for each (bench/runwatch_bench: 2.0 against 3.0 times the reference).
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("Диалог Решателя Kvor");
  runwatch::TMainForm form;
  form.show();
  return QApplication::exec();
}
