// The main of every GUI test program: one QApplication for all its tests. Listing the tests
// (CTest's discovery at build time) makes no application, so it needs no display. Without
// QT_QPA_PLATFORM the program runs on Qt's offscreen platform, never on a DISPLAY it finds;
// the GL tests run under scripts/xvfb-run-test.sh, which selects xcb on its own server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSurfaceFormat>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The scenes draw with fixed-function GL: a compatibility context with a depth buffer.
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  QSurfaceFormat::setDefaultFormat(format);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
