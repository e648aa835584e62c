// The GL colour dialog with its preview cube, drawn on Xvfb.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "gui/common/GLColDlg.h"
#include "gui/common/kvColorChoice.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

// The pixels of the picture with the hue of the colour (saturated, within 12 degrees): their
// number and mean brightness (the largest channel).
struct HuePixels {
  int count = 0;
  double brightness = 0;
};

HuePixels FindHue(const QImage& img, const QColor& colour) {
  HuePixels h;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.hsvSaturation() < 100 || c.value() < 20) continue;
      const int d = std::abs(c.hsvHue() - colour.hsvHue());
      if (std::min(d, 360 - d) > 12) continue;
      ++h.count;
      h.brightness += c.value();
    }
  if (h.count) h.brightness /= h.count;
  return h;
}

// The preview as drawn once the dialog is shown.
QImage Preview(gui::TGLColorDialog& d, const QString& name) {
  scene::TAGLScene* s = d.PreviewScene();
  EXPECT_TRUE(s);
  if (!s) return {};
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTest::qWait(50);
  return guitest::glshot(*s, name);
}

TEST(TGLColorDialog, PreviewCancelAndOK) {
  gui::TGLColorDialog dialog;
  std::int32_t colour = 0x0000FF;  // red
  bool transparent = false;
  QString caption;
  HuePixels opaque, blended, green;
  QImage corner;
  {
    guitest::OnModal look([&](QWidget&) {
      caption = dialog.windowTitle();
      const QImage img = Preview(dialog, "glcolor_red");
      opaque = FindHue(img, Qt::red);
      corner = img;
      EXPECT_EQ(dialog.IsoCB->text(), "Прозрачность");
      EXPECT_FALSE(dialog.IsoCB->isChecked());
      EXPECT_EQ(dialog.ColorCombo->Selected, 0x0000FF);
      guitest::userClick(*dialog.IsoCB);
      EXPECT_TRUE(dialog.Cube()->Transparent);
      blended = FindHue(Preview(dialog, "glcolor_red_transparent"), Qt::red);
      // A new colour through the colour button's dialog.
      guitest::OnModal pick([](QWidget& colours) {
        static_cast<QColorDialog&>(colours).setCurrentColor(QColor(0, 255, 0));
        static_cast<QDialog&>(colours).accept();
      });
      guitest::userClick(*dialog.ColorCombo);
      EXPECT_EQ(dialog.ColorCombo->Selected, 0x00FF00);
      green = FindHue(Preview(dialog, "glcolor_green_transparent"), Qt::green);
      guitest::userClick(*dialog.CancelButton);
    });
    EXPECT_FALSE(dialog.Execute("FS_Patch", colour, transparent));
  }
  EXPECT_EQ(caption, "Выбор GL-цвета патча: FS_Patch");
  EXPECT_EQ(colour, 0x0000FF);
  EXPECT_FALSE(transparent);
  EXPECT_FALSE(dialog.PreviewScene());

  // The cube is red and lit; blended at alpha 0.5 over black it is darker but keeps its hue.
  EXPECT_GT(opaque.count, 2000);
  EXPECT_GT(blended.count, 2000);
  EXPECT_LT(blended.brightness, 0.8 * opaque.brightness);
  EXPECT_GT(blended.brightness, 0.3 * opaque.brightness);
  EXPECT_GT(green.count, 2000);
  guitest::expectColour(corner, 2, 2, Qt::black);  // the black background

  {
    guitest::OnModal take([&](QWidget&) {
      EXPECT_FALSE(dialog.IsoCB->isChecked());
      guitest::userClick(*dialog.IsoCB);
      guitest::OnModal pick([](QWidget& colours) {
        static_cast<QColorDialog&>(colours).setCurrentColor(QColor(0, 0, 255));
        static_cast<QDialog&>(colours).accept();
      });
      guitest::userClick(*dialog.ColorCombo);
      const HuePixels blue = FindHue(Preview(dialog, "glcolor_blue_transparent"), Qt::blue);
      EXPECT_GT(blue.count, 2000);
      guitest::userClick(*dialog.OKButton);
    });
    EXPECT_TRUE(dialog.Execute("BLOCK.3", colour, transparent));
  }
  EXPECT_EQ(colour, 0xFF0000);  // blue as 0x00BBGGRR
  EXPECT_TRUE(transparent);
}

}  // namespace
