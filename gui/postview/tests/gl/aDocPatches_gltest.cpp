// The heated cavity's hot and cold walls as the scene's patch object draws them from the
// document: surface patches without a mask, drawn by their uniform face bits in the colour of
// their patch type (GL, under Xvfb).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <string>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aDoc.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aPatchTypes.h"

namespace fieldscope {
namespace {

constexpr int W = 400, H = 300;

TEST(DocPatchesGl, CavityWallsInTheirTypeColour) {
  guitest::RecordingServices services;
  TADoc d;
  ASSERT_TRUE(
      d.OpenCase(QString::fromStdString(std::string(KV_REALRUNS) + "/heatcav/heatcav.kgr")));
  int hot = 0, cold = 0;
  for (int n = 1; n <= d.PatchCount; ++n) {
    const QString& name = d.PatchRecs[std::size_t(n)].Name;
    if (name == "Hot") hot = n;
    if (name == "Cold") cold = n;
  }
  ASSERT_TRUE(hot > 0 && cold > 0);
  d.Patches[std::size_t(hot) - 1].Shown = true;
  d.Patches[std::size_t(cold) - 1].Shown = true;

  scene::TAGLScene s;
  s.DrawDomainFrame = false;
  s.ShowMarker = false;
  s.resize(W, H);
  s.SetBoxSize(d.SceneBoxX, d.SceneBoxY, d.SceneBoxZ);
  scene::TAGPatch patch(&d);
  const int slot = scene::PatchTypeIndex(d.Patches[std::size_t(hot) - 1].TypeCode);
  patch.TypeColors[slot] = {0, 1, 0, 1};
  s.AddObject(&patch);
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  const QColor green(0, 255, 0);
  const auto pixel = [&](double x, double y, double z) {
    const int vp[4] = {0, 0, W, H};
    double px = 0, py = 0, pz = 0;
    gluProject(x, y, z, s.ModelviewMatrix.data(), s.ProjectionMatrix.data(), vp, &px, &py, &pz);
    return QPoint(int(std::floor(px)), H - 1 - int(std::floor(py)));
  };
  // from the side of x 0 the hot wall, from the side of x 1 the cold one
  const struct {
    float fi;
    double x;
    const char* name;
  } views[] = {{180, 0, "cavity_hot_wall"}, {0, 1, "cavity_cold_wall"}};
  for (const auto& v : views) {
    s.SetViewAngles(3, v.fi, 90);
    s.SetCentre(0.5f * d.SceneBoxX, 0.5f * d.SceneBoxY, 0.5f * d.SceneBoxZ);
    s.FitZoom();
    s.UpdateTransform();
    QImage img = guitest::glshot(s, v.name);
    img = guitest::glshot(s, v.name);  // the matrices of the view drawn
    const QPoint c = pixel(v.x, 0.5 * d.SceneBoxY, 0.5 * d.SceneBoxZ);
    guitest::expectHue(img, c.x(), c.y(), green);
    // the wall ends with the domain: beyond it the background
    const QPoint out = pixel(v.x, 0.5 * d.SceneBoxY, 3 * d.SceneBoxZ);
    if (out.y() >= 0) {
      EXPECT_EQ(img.pixelColor(out).green(), img.pixelColor(1, 1).green());
    }
  }
}

}  // namespace
}  // namespace fieldscope
