// The geometry viewer as it draws: a cube coloured by its normals and plain, with its edges,
// the fit of a surface into the scene, the size window and the caption after a failed read.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/shell/GobjDlg.h"
#include "gui/shell/MinMaxDlg.h"

namespace {

// The unit cube as a text STL, two facets per face, each facing outwards.
QByteArray CubeStl() {
  const int faces[6][4][3] = {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},   // top
                              {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},   // bottom
                              {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},   // x = 1
                              {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},   // x = 0
                              {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},   // y = 1
                              {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};  // y = 0
  QByteArray s = "solid cube\n";
  for (const auto& f : faces)
    for (const int t : {0, 1}) {
      const int* v[3] = {f[0], f[1 + t], f[2 + t]};
      s += "facet normal 0 0 0\nouter loop\n";
      for (const int* p : v)
        s += QString("vertex %1 %2 %3\n").arg(p[0]).arg(p[1]).arg(p[2]).toUtf8();
      s += "endloop\nendfacet\n";
    }
  return s + "endsolid cube\n";
}

class ViewerGl : public testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<workbench::TGObjDialog>(QFont());
    dialog->BuildScene();
    dialog->resize(640, 640);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    cube = Write("cube.stl", CubeStl());
  }
  // A file of the test's folder with the bytes.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QImage Shot(const QString& name) {
    QImage img = guitest::glshot(*dialog->AGLScene, name);
    return img;
  }
  // The pixel of a point of the file (before the viewer's shift) in the last picture.
  QPoint Pixel(float x, float y, float z) const {
    const scene::TAGLScene& s = *dialog->AGLScene;
    const double shift = -0.05;  // the cube: 0..1 on every axis
    double px, py, pz;
    gluProject(x - shift, y - shift, z - shift, s.ModelviewMatrix.data(), s.ProjectionMatrix.data(),
               s.ViewportInts.data(), &px, &py, &pz);
    return {int(std::floor(px)), s.SceneHeight - 1 - int(std::floor(py))};
  }
  static bool Grey(const QImage& img, QPoint p) {
    const QColor c = img.pixelColor(p);
    const int lo = std::min({c.red(), c.green(), c.blue()});
    const int hi = std::max({c.red(), c.green(), c.blue()});
    return hi > 40 && hi - lo < 12;
  }
  QTemporaryDir dir;
  QString cube;
  std::unique_ptr<workbench::TGObjDialog> dialog;
};

TEST_F(ViewerGl, CubeColouredByItsNormals) {
  dialog->OpenFile(cube);
  EXPECT_EQ(dialog->windowTitle(), "Просмотр файла:  " + cube);
  ASSERT_EQ(dialog->GeoObj->TriangleCount, 12);
  dialog->ColorCB->setCurrentIndex(3);  // "Нормаль Z"
  QImage img = Shot("viewer_normal_z");
  const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  guitest::expectHue(img, Pixel(0.5f, 0.5f, 1).x(), Pixel(0.5f, 0.5f, 1).y(), red);
  guitest::expectHue(img, Pixel(1, 0.5f, 0.5f).x(), Pixel(1, 0.5f, 0.5f).y(), green);
  guitest::expectHue(img, Pixel(0.5f, 0, 0.5f).x(), Pixel(0.5f, 0, 0.5f).y(), green);
  // From below.
  dialog->AGLScene->SetViewAngles(3, 30, 120);
  dialog->AGLScene->Invalidate();
  img = Shot("viewer_normal_z_below");
  guitest::expectHue(img, Pixel(0.5f, 0.5f, 0).x(), Pixel(0.5f, 0.5f, 0).y(), blue);
  dialog->AGLScene->DoViewCommand(1);

  // "Нормаль X": the face x = 1 red.
  dialog->ColorCB->setCurrentIndex(1);
  img = Shot("viewer_normal_x");
  guitest::expectHue(img, Pixel(1, 0.5f, 0.5f).x(), Pixel(1, 0.5f, 0.5f).y(), red);

  // "Поверхность": grey; with edges the outline in the edge colour.
  dialog->ColorCB->setCurrentIndex(0);
  img = Shot("viewer_surface");
  EXPECT_TRUE(Grey(img, Pixel(0.5f, 0.5f, 1)));
  EXPECT_TRUE(Grey(img, Pixel(1, 0.5f, 0.5f)));
  dialog->EdgeCB->setChecked(true);
  EXPECT_TRUE(dialog->GeoObj->ShowEdges);
  img = Shot("viewer_edges");
  EXPECT_TRUE(Grey(img, Pixel(0.5f, 0.5f, 1)));
  // The top face's diagonal (0,0,1)-(1,1,1) is an edge of its two facets.
  int edge = 0;
  for (int i = 1; i < 20; ++i) {
    const QPoint p = Pixel(i / 20.0f, i / 20.0f, 1);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const QColor c = img.pixelColor(p + QPoint(dx, dy));
        edge += c.blue() > c.red() + 20 && c.blue() > c.green();
      }
  }
  EXPECT_GT(edge, 10);
  guitest::shot(*dialog, "GObjDialog");
}

TEST_F(ViewerGl, FitSizeWindowAndFailedReads) {
  const QString box = Write("box.tri", "10 10 10 20 30 10 10 30 40\n20 10 40 10 30 40 20 30 10\n");
  dialog->OpenFile(box);
  const auto& b = dialog->AGLScene->BoxSize;
  EXPECT_NEAR(b[0], 11, 1e-5);
  EXPECT_NEAR(b[1], 22, 1e-5);
  EXPECT_NEAR(b[2], 33, 1e-5);
  QStringList texts;
  {
    guitest::OnModal answer([&](QWidget& w) {
      auto* d = qobject_cast<workbench::TMinMaxDialog*>(&w);
      ASSERT_NE(d, nullptr);
      for (QLineEdit* e : {d->XMinEdit, d->XMaxEdit, d->XsizeEdit, d->YMinEdit, d->YMaxEdit,
                           d->YSizeEdit, d->ZMinEdit, d->ZMaxEdit, d->ZSizeEdit})
        texts << e->text();
      guitest::shot(*d, "MinMaxDialog_box");
      d->accept();
    });
    dialog->SizeButton->click();
  }
  EXPECT_EQ(texts, (QStringList{"10", "20", "10", "10", "30", "20", "10", "40", "30"}));

  // A TRI file that fails: the object empty, the scene as it was, the caption names the file.
  guitest::RecordingServices services;
  const QString bad = Write("bad.tri", "0 0 0 1 0 0 0 1 0\n\n");
  dialog->OpenFile(bad);
  EXPECT_EQ(services.messages.texts(), QStringList{"Неверная структура TRI-файла"});
  EXPECT_EQ(dialog->windowTitle(), "Просмотр файла:  " + bad);
  EXPECT_EQ(dialog->GeoObj->TriangleCount, 0);
  EXPECT_NEAR(dialog->AGLScene->BoxSize[2], 33, 1e-5);
  const QImage img = Shot("viewer_failed_read");
  // Nothing but the axes: no pixel of the surface's grey.
  int grey = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) grey += Grey(img, QPoint(x, y));
  EXPECT_EQ(grey, 0);
}

TEST_F(ViewerGl, MouseRotatesTheView) {
  dialog->OpenFile(cube);
  const float fi = dialog->AGLScene->FI_View;
  QWidget* w = dialog->AGLScene;
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(300, 300));
  QMouseEvent move(QEvent::MouseMove, QPointF(340, 300), w->mapToGlobal(QPointF(340, 300)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(340, 300));
  EXPECT_NE(dialog->AGLScene->FI_View, fi);
}

}  // namespace
