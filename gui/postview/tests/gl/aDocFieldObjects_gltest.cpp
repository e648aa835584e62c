// The heated cavity's last step drawn by the contour and the arrow objects from the document
// (GL, under Xvfb): the contour's pixel at each node in the ramp colour of the document's node
// value, each arrow in the table entry of its magnitude.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <string>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aDoc.h"
#include "gui/scene/aGContour.h"
#include "gui/scene/aGVector.h"

namespace fieldscope {
namespace {

constexpr int W = 500, H = 500;

int VarNumber(const TADoc& d, const char* name) {
  for (int v = 1; v <= d.VarCount; ++v)
    if (d.Vars[std::size_t(v)].Name == name) return v;
  return 0;
}

class CavityGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        d.OpenCase(QString::fromStdString(std::string(KV_REALRUNS) + "/heatcav/heatcav.kgr")));
    ASSERT_GT(d.StepCount, 0);
    s.DrawDomainFrame = false;
    s.ShowMarker = false;
    s.resize(W, H);
    s.SetBoxSize(d.SceneBoxX, d.SceneBoxY, d.SceneBoxZ);
    s.SetViewAngles(2, 0, 90);
    s.SetCentre(0.5f * d.SceneBoxX, 0.5f * d.SceneBoxY, 0.5f * d.SceneBoxZ);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  }
  QPoint Pixel(double x, double y, double z) const {
    double px = 0, py = 0, pz = 0;
    gluProject(x, y, z, s.ModelviewMatrix.data(), s.ProjectionMatrix.data(), s.ViewportInts.data(),
               &px, &py, &pz);
    return {int(std::floor(px)), H - 1 - int(std::floor(py))};
  }
  guitest::RecordingServices services;
  TADoc d;
  scene::TAGLScene s;
};

TEST_F(CavityGl, ContourNodesInTheRampColourOfTheirValues) {
  const int tg = VarNumber(d, "TG");
  ASSERT_GT(tg, 0);
  ASSERT_TRUE(d.LoadField(d.StepCount, tg));
  scene::TAGContour c(&d);
  c.SetRelief(false);
  s.AddObject(&c);
  c.SetRange(d.FieldMax, d.FieldMin);
  c.SetSlab(3, 1);
  const QImage img = guitest::glshot(s, "cavity_contour_tg");
  // The inner nodes (the outline runs along the edges).
  int checked = 0;
  for (int a = d.I1 + 1; a <= d.I2; ++a)
    for (int b = d.J1 + 1; b <= d.J2; ++b) {
      const float v = d.SlabValues[std::size_t(d.SlabIndex(3, a, b))];
      const scene::TRGB want = scene::TAGLScene::RampColor(v, d.FieldMin, d.FieldMax);
      const QColor got = img.pixelColor(Pixel(d.XF[std::size_t(a)], d.YF[std::size_t(b)], 0));
      EXPECT_NEAR(got.red(), want.r, 8) << a << " " << b;
      EXPECT_NEAR(got.green(), want.g, 8) << a << " " << b;
      EXPECT_NEAR(got.blue(), want.b, 8) << a << " " << b;
      ++checked;
    }
  EXPECT_GT(checked, 300);
}

TEST_F(CavityGl, ArrowsInTheTableEntryOfTheirMagnitude) {
  // The velocity's cell values as the vector field, on the cell centres of the temperature.
  const int u = VarNumber(d, "UGX"), v = VarNumber(d, "UGY"), tg = VarNumber(d, "TG");
  ASSERT_TRUE(u > 0 && v > 0 && tg > 0);
  const std::size_t cells = std::size_t(d.NX) * d.NY * d.NZ + 1;
  std::vector<float> U(cells, 0), V(cells, 0);
  for (const auto& [var, out] : {std::pair{u, &U}, std::pair{v, &V}}) {
    ASSERT_TRUE(d.LoadField(d.StepCount, var));
    for (int k = 1; k <= d.NZ; ++k)
      for (int j = 1; j <= d.NY; ++j)
        for (int i = 1; i <= d.NX; ++i)
          (*out)[std::size_t(d.CellIndex(i, j, k))] = d.CellValue(i, j, k);
  }
  ASSERT_TRUE(d.LoadField(d.StepCount, tg));
  d.VecU = U;
  d.VecV = V;
  d.VecW.assign(cells, 0);
  float maximum = 0;
  for (std::size_t c = 1; c < cells; ++c) maximum = std::max(maximum, std::hypot(U[c], V[c]));
  ASSERT_GT(maximum, 0);

  scene::TAGVector arrows(&d);
  s.AddObject(&arrows);
  arrows.SetMaxLength(maximum);
  arrows.SetArrowLength(0.6f * float(d.XF[3] - d.XF[2]));
  arrows.SetSlab(3, 1);
  const QImage img = guitest::glshot(s, "cavity_arrows");
  // Along the shaft of each arrow long enough to be seen, a third of the way from its foot.
  int checked = 0;
  for (int i = d.I1; i <= d.I2; ++i)
    for (int j = d.J1; j <= d.J2; ++j) {
      const std::size_t c = std::size_t(d.CellIndex(i, j, 1));
      const float m = std::hypot(U[c], V[c]);
      if (m < 0.3f * maximum) continue;
      const float t = arrows.Scale / 3;
      const QPoint p =
          Pixel(d.PosX[std::size_t(i)] + U[c] * t, d.PosY[std::size_t(j)] + V[c] * t, d.PosZ[1]);
      const QColor want = QColor::fromRgbF(arrows.MagnitudeColor(m).x, arrows.MagnitudeColor(m).y,
                                           arrows.MagnitudeColor(m).z);
      EXPECT_GT(guitest::countColour(img, QRect(p - QPoint(1, 1), QSize(3, 3)), want, 2), 0)
          << i << " " << j;
      ++checked;
    }
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace fieldscope
