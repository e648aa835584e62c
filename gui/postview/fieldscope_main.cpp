// fieldscope: the 3D post-processor of the suite; its argument, when given, is the grid file of
// the case to open (any extension names the case prefix).
#include <QApplication>

#include "gui/common/About.h"
#include "gui/common/CamDlg.h"
#include "gui/common/aProcCtl.h"
#include "gui/postview/Main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("fieldscope");
  QGuiApplication::setApplicationDisplayName("fieldscope");
  fieldscope::TFieldscopeContext context;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  fieldscope::TMainForm form(context, args);
  gui::TAboutBox about(&form);
  gui::TAProcessControl progress(&form);
  gui::TCameraDialog camera(&form);
  camera.setFont(context.Settings.DialogFont.Font);
  context.AboutBox = &about;
  context.Progress = &progress;
  context.CameraDialog = &camera;
  form.show();
  return QApplication::exec();
}
