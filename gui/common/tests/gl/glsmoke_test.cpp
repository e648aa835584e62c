// The GL set-up every scene test relies on: a compatibility context on xcb under the Xvfb
// wrapper, Mesa's llvmpipe, fixed-function drawing with GLU, the widget's grab and a large
// off-screen frame buffer read back.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"

namespace {

const QColor kClear(0, 64, 128);

// A red quad over the middle half of the view, on the clear colour.
void DrawRedQuad() {
  glClearColor(kClear.redF(), kClear.greenF(), kClear.blueF(), 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, 1, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 0, 0);
  glBegin(GL_QUADS);
  glVertex2f(0.25f, 0.25f);
  glVertex2f(0.75f, 0.25f);
  glVertex2f(0.75f, 0.75f);
  glVertex2f(0.25f, 0.75f);
  glEnd();
}

class QuadWidget : public QOpenGLWidget {
 public:
  QString renderer;
  QSurfaceFormat::OpenGLContextProfile profile = QSurfaceFormat::NoProfile;

 protected:
  void initializeGL() override {
    renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    profile = context()->format().profile();
  }
  void resizeGL(int w, int h) override { glViewport(0, 0, w, h); }
  void paintGL() override { DrawRedQuad(); }
};

TEST(GlSmoke, CompatibilityWidgetDrawsAFixedFunctionQuad) {
  QuadWidget w;
  w.resize(240, 160);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QImage img = guitest::glshot(w, "glsmoke_widget");
  ASSERT_EQ(img.size(), QSize(240, 160));
  guitest::expectColour(img, 120, 80, Qt::red);
  guitest::expectColour(img, 2, 2, kClear, 1);
  guitest::expectColour(img, 237, 157, kClear, 1);
  EXPECT_TRUE(w.renderer.contains("llvmpipe")) << w.renderer.toStdString();
  EXPECT_EQ(w.profile, QSurfaceFormat::CompatibilityProfile);
}

TEST(GlSmoke, LargeOffscreenFramebufferReadsBack) {
  QOffscreenSurface surface;
  surface.setFormat(QSurfaceFormat::defaultFormat());
  surface.create();
  QOpenGLContext context;
  context.setFormat(QSurfaceFormat::defaultFormat());
  ASSERT_TRUE(context.create());
  ASSERT_TRUE(context.makeCurrent(&surface));
  {
    QOpenGLFramebufferObject fbo(1600, 1200, QOpenGLFramebufferObject::Depth);
    ASSERT_TRUE(fbo.isValid());
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 1600, 1200);
    DrawRedQuad();
    const QImage img = fbo.toImage();
    ASSERT_EQ(img.size(), QSize(1600, 1200));
    guitest::expectColour(img, 800, 600, Qt::red);
    guitest::expectColour(img, 0, 0, kClear, 1);
    guitest::expectColour(img, 1599, 1199, kClear, 1);
    // The quad's edges at a quarter of each side.
    guitest::expectColour(img, 401, 301, Qt::red);
    guitest::expectColour(img, 398, 298, kClear, 1);
    fbo.release();
  }
  context.doneCurrent();
}

}  // namespace
