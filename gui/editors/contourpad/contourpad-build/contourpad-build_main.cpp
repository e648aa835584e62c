// contourpad-build <script>: builds the contour of a contour script and writes its contour
// file, as contourpad's build and save do; the messages go to standard error. Status 0 when
// the contour file was written, else 1.
#include <cstdio>
#include <string>

#include "gui/common/kvServices.h"
#include "gui/editors/contourpad/Contour.h"
#include "gui/editors/contourpad/TEasyScript.h"

namespace {

// The evaluator's boxes as lines of standard error.
class StderrMessages : public gui::Messages {
 public:
  QMessageBox::StandardButton Show(QWidget*, const gui::MessageBoxRequest& box) override {
    std::fprintf(stderr, "%s\n", box.text.toStdString().c_str());
    return QMessageBox::Yes;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Вызов: contourpad-build <скрипт .2gs>\n");
    return 1;
  }
  StderrMessages boxes;
  gui::setMessages(&boxes);
  contourpad::TEasyScript script;
  if (!script.LoadFromFile(argv[1])) {
    std::fprintf(stderr, "Скрипт не прочитан: %s\n", argv[1]);
    return 1;
  }
  contourpad::TContour contour;
  if (!contourpad::CompileShape(contour, script, {})) {
    if (script.ErrorText != "!!!")
      std::fprintf(stderr, "Строка %d: %s\n", script.CurLine, script.ErrorText.c_str());
    return 1;
  }
  if (!contourpad::WriteContourFile(contour, script)) {
    std::fprintf(stderr, "Файл контура не записан: %s\n",
                 contourpad::ContourFileName(script.FileName).c_str());
    return 1;
  }
  return 0;
}
