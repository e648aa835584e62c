// workbench: the project shell of the suite. Ends with status 1 when kvor.kcfg cannot be read.
#include "gui/shell/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("workbench");
  QGuiApplication::setApplicationDisplayName("workbench");
  workbench::TMainForm form;
  form.show();
  if (form.ConfigFailed()) return 1;
  return QApplication::exec();
}
