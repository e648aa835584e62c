// scenedemo --png <file> --size WxH [--caption <text>]: the default scene (the unit box, its
// axes, the default camera) rendered off screen into a PNG picture of the size, the caption in
// yellow as the result windows write it. A test program of the scene library: exit status 0
// when written, 1 when the picture could not be made or written, 2 for a wrong command line.
#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

#include "gui/scene/aGLScene.h"

namespace {

int Usage() {
  std::fputs("usage: scenedemo --png <file> --size WxH [--caption <text>]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString png, caption;
  int width = 0, height = 0;
  for (qsizetype i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage();
    const QString& value = args[i + 1];
    if (args[i] == "--png") {
      png = value;
    } else if (args[i] == "--caption") {
      caption = value;
    } else if (args[i] == "--size") {
      const auto m = QRegularExpression("^(\\d{1,6})x(\\d{1,6})$").match(value);
      if (!m.hasMatch()) return Usage();
      width = m.captured(1).toInt();
      height = m.captured(2).toInt();
    } else {
      return Usage();
    }
  }
  if (png.isEmpty() || width <= 0 || height <= 0) return Usage();

  scene::TAGLScene view;
  view.TextFontColor = QColor(255, 255, 0);
  try {
    if (!view.SaveToPNG(png, width, height, caption)) {
      std::fprintf(stderr, "scenedemo: %s: the picture's GL context cannot be made current\n",
                   png.toUtf8().constData());
      return 1;
    }
  } catch (const scene::SceneError& e) {
    std::fprintf(stderr, "scenedemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
