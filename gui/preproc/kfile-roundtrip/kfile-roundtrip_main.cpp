// kfile-roundtrip <in.k> <out.k>: loads the K-file into casewright's case model and saves it
// as casewright's Save does; the boxes the model shows while loading and the load report (what
// the save loses) go to the standard error. Status 0, or 1 when the input cannot be read, the
// output cannot be written or the install folder has no template case.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <string>

#include "gui/common/kvConfig.h"
#include "gui/preproc/model/TAProject.h"

namespace {

class StderrNotifier : public cw::UserNotifier {
 public:
  void ErrorBox(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  bool AskYesNo(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "kfile-roundtrip <in.k> <out.k>\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  StderrNotifier notifier;
  cw::CaseContext context(notifier, gui::InitInstallDir());
  std::string error;
  const auto project = cw::TAProject::Create(context, &error);
  if (project == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // the full name, as the main window gives it: the geometry files lie in its folder
  const std::string in =
      QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath().toStdString();
  if (!project->LoadFromFile(in)) {
    std::fprintf(stderr, "%s\n", project->KFile.ErrorText.c_str());
    return 1;
  }
  if (!project->LoadReport.Empty())
    std::fprintf(stderr, "%s\n", project->LoadReport.Text().c_str());
  if (!project->SaveToFile(argv[2])) {
    std::fprintf(stderr, "Не удалось записать файл: %s\n", argv[2]);
    return 1;
  }
  return 0;
}
