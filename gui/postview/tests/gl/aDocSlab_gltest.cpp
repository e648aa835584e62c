// The cut-cell cylinder's slab as the scene's grid slab object draws it from the document's
// sections: the flow cells filled, the cylinder left open, a cut cell filled only on its flow
// side (GL, under Xvfb).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <string>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aDoc.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aGridSlab.h"

namespace fieldscope {
namespace {

constexpr int W = 800, H = 400;

TEST(DocSlabGl, CylinderSlabOfCutCells) {
  guitest::RecordingServices services;
  TADoc d;
  ASSERT_TRUE(
      d.OpenCase(QString::fromStdString(std::string(KV_REALRUNS) + "/cylinder/cylinder.kgr")));
  scene::TAGLScene s;
  s.DrawDomainFrame = false;
  s.ShowMarker = false;
  s.resize(W, H);
  s.SetBoxSize(d.SceneBoxX, d.SceneBoxY, d.SceneBoxZ);
  scene::TAGgridSlab slab(&d);
  slab.SetSlab(3, 1);
  slab.FillCells = true;
  slab.DrawLines = false;
  slab.FlowColor = 0x00FF00;  // green
  s.AddObject(&slab);
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  s.SetViewAngles(3, 270, 0);
  s.SetCentre(0.5f * d.SceneBoxX, 0.5f * d.SceneBoxY, 0.5f * d.SceneBoxZ);
  s.FitZoom();
  s.UpdateTransform();
  QImage img = guitest::glshot(s, "cylinder_slab");
  img = guitest::glshot(s, "cylinder_slab");  // the matrices of the view drawn
  const auto pixel = [&](double x, double y) {
    const int vp[4] = {0, 0, W, H};
    double px = 0, py = 0, pz = 0;
    gluProject(x, y, 0.005, s.ModelviewMatrix.data(), s.ProjectionMatrix.data(), vp, &px, &py, &pz);
    return QPoint(int(std::floor(px)), H - 1 - int(std::floor(py)));
  };
  const QColor green(0, 255, 0);
  const QRgb background = img.pixel(1, 1);
  // flow cells up- and downstream of the cylinder
  for (const auto& [x, y] : {std::pair{0.05, 0.05}, std::pair{0.3, 0.15}, std::pair{0.1, 0.14}}) {
    const QPoint p = pixel(x, y);
    guitest::expectHue(img, p.x(), p.y(), green);
  }
  // the cylinder (centre 0.1, 0.1, radius 0.025) is no cell
  const QPoint c = pixel(0.1, 0.1);
  EXPECT_EQ(img.pixel(c), background);
  // a wedge: its flow side filled, the part of its hexahedron in the cylinder not
  int wedge = 0;
  for (int m = 1; m <= d.CellCount && !wedge; ++m)
    if (d.Cells[std::size_t(m)].Shape == 13) wedge = m;
  ASSERT_GT(wedge, 0);
  const TUSCell& w = d.Cells[std::size_t(wedge)];
  const QPoint in = pixel(w.Centre[0], w.Centre[1]);
  guitest::expectHue(img, in.x(), in.y(), green);
  // the hexahedron's corner nearest the cylinder's centre, a little inside it
  const double cx = d.XLo[std::size_t(w.I)], cy = d.YLo[std::size_t(w.J)];
  const double hx = d.XHi[std::size_t(w.I)], hy = d.YHi[std::size_t(w.J)];
  const double nx = std::fabs(cx - 0.1) < std::fabs(hx - 0.1) ? cx : hx;
  const double ny = std::fabs(cy - 0.1) < std::fabs(hy - 0.1) ? cy : hy;
  const QPoint out = pixel(nx + 0.15 * (0.1 - nx), ny + 0.15 * (0.1 - ny));
  EXPECT_EQ(img.pixel(out), background);
}

}  // namespace
}  // namespace fieldscope
