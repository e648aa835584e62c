// runwatch: the monitor of a running solver ("-start" or "/start": its server listens at once).
#include "gui/monitor/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("Диалог Решателя Kvor");
  runwatch::TMainForm form;
  form.show();
  return QApplication::exec();
}
