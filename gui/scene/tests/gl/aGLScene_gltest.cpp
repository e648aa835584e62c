// The scene as it draws: a shown 800 x 600 scene of the default view, its pictures written by
// scenedemo and by SaveToPNG, picking through the painted matrices, the mouse through the
// widget's events, and the failures of an export.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/tests/mouseTable.h"

namespace scene {
namespace {

constexpr int W = 800, H = 600;
const QColor kSilver(192, 192, 192), kRed(255, 0, 0), kGreen(0, 128, 0), kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255), kMaroon(128, 0, 0), kYellow(255, 255, 0);

// The pixel (column, row from the top) of a world point, with the painted matrices of the
// screen and a viewport of w x h (a picture of the same view).
QPoint Pixel(const TAGLScene& s, const TAPoint4& p, int w, int h) {
  const int vp[4] = {0, 0, w, h};
  double x, y, z;
  gluProject(p.x, p.y, p.z, s.ModelviewMatrix.data(), s.ProjectionMatrix.data(), vp, &x, &y, &z);
  return {int(std::floor(x)), h - 1 - int(std::floor(y))};
}

// Whether a pixel within r of p has the colour.
bool Near(const QImage& img, QPoint p, const QColor& c, int r = 1, int tol = 2) {
  return guitest::countColour(img, QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1), c, tol) > 0;
}

// The unit box: its corners and the midpoints of the nine edges that do not touch the origin,
// which the axes run beside.
std::vector<TAPoint4> BoxCorners() {
  std::vector<TAPoint4> v;
  for (int i = 1; i < 8; ++i) v.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1), 1});
  return v;
}
std::vector<TAPoint4> FarEdgeMidpoints() {
  std::vector<TAPoint4> v;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 4; ++i) {
      if (i == 0) continue;  // the edge from the origin
      float p[3];
      p[axis] = 0.5f;
      p[(axis + 1) % 3] = float(i & 1);
      p[(axis + 2) % 3] = float(i >> 1);
      v.push_back({p[0], p[1], p[2], 1});
    }
  return v;
}

int SilverEdges(const TAGLScene& s, const QImage& img) {
  int n = 0;
  for (const TAPoint4& m : FarEdgeMidpoints())
    n += Near(img, Pixel(s, m, img.width(), img.height()), kSilver) ? 1 : 0;
  return n;
}

// The owner's handlers: the scene's mouse events forwarded to MouseAction, each result kept
// (connected for the owner's lifetime).
struct Owner {
  TAGLScene& scene;
  std::vector<bool> results;
  QObject lifetime;
  explicit Owner(TAGLScene& s) : scene(s) {
    QObject::connect(&s, &TAGLScene::OnMouseDown, &lifetime,
                     [this](int b, Qt::KeyboardModifiers m, int x, int y) {
                       results.push_back(scene.MouseAction(0, b, m, x, y));
                     });
    QObject::connect(&s, &TAGLScene::OnMouseMove, &lifetime,
                     [this](Qt::KeyboardModifiers m, int x, int y) {
                       results.push_back(scene.MouseAction(2, 0, m, x, y));
                     });
    QObject::connect(&s, &TAGLScene::OnMouseUp, &lifetime,
                     [this](int b, Qt::KeyboardModifiers m, int x, int y) {
                       results.push_back(scene.MouseAction(1, b, m, x, y));
                     });
  }
};

void Send(QWidget& w, const scenetest::MouseStep& m) {
  const QPoint at(m.x, m.y);
  const Qt::MouseButton b = m.button == scenetest::kLeft ? Qt::LeftButton : Qt::RightButton;
  if (m.kind == scenetest::kPress)
    QTest::mousePress(&w, b, {}, at);
  else if (m.kind == scenetest::kRelease)
    QTest::mouseRelease(&w, b, {}, at);
  else
    QTest::mouseMove(&w, at);
}

// Distance in pixels between a point and the ray, measured on the screen: the ray's point
// nearest to it, projected.
double PixelsOffRay(const TAGLScene& s, const TAPoint4& p, const TAPoint4& dir,
                    const TAPoint4& start) {
  const float t = VectorDot(SubPoint3D(p, start), dir);
  const TAPoint4 q{start.x + t * dir.x, start.y + t * dir.y, start.z + t * dir.z, 1};
  const QPoint a = Pixel(s, p, W, H), b = Pixel(s, q, W, H);
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// An object of 17 legend characters: a box, "я" and "?" in cyan, the last line of the column
// in orange and the first below it in magenta; it keeps the legend width of each draw and the
// context current at each SceneResized.
class LegendObject : public TAGLObject {
 public:
  std::vector<int> widths;
  std::vector<QOpenGLContext*> resized;
  int lastLine = 0;
  static inline const TAPoint4 kBoxColour{0, 1, 0, 1}, kTextColour{0, 1, 1, 1};
  static inline const TAPoint4 kLastColour{1, 0.5f, 0, 1}, kBelowColour{1, 0, 1, 1};

  void Attached() override { Scene->SetLegendLines(17); }
  void SceneResized() override { resized.push_back(QOpenGLContext::currentContext()); }
  void DrawLegend() override {
    widths.push_back(Scene->LegendWidth);
    Scene->LegendBox(1, kBoxColour, 3);
    Scene->LegendText(3, kTextColour, "я");
    Scene->LegendText(5, kTextColour, "?");
    lastLine = int(2 / Scene->LegendLineHeight);
    Scene->LegendBox(lastLine, kLastColour, 100);
    Scene->LegendBox(lastLine + 1, kBelowColour, 100);
  }
};

class SceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<TAGLScene>();
    s->resize(W, H);
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
  }
  std::unique_ptr<TAGLScene> s;
};

TEST_F(SceneGl, ScenedemoPictureAndTheScreenShowOneView) {
  const QString png = guitest::artefactDir() + "scenedemo_1600x1200.png";
  QFile::remove(png);
  QProcess demo;
  demo.start(KV_SCENEDEMO, {"--png", png, "--size", "1600x1200", "--caption", "Проба"});
  ASSERT_TRUE(demo.waitForFinished(60000));
  ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
  const QImage pic(png);
  ASSERT_EQ(pic.size(), QSize(1600, 1200));
  const QImage screen = guitest::glshot(*s, "screen_800x600");
  ASSERT_EQ(screen.size(), QSize(W, H));

  for (const QPoint c : {QPoint(0, 0), QPoint(1599, 0), QPoint(0, 1199), QPoint(1599, 1199)})
    guitest::expectColour(pic, c.x(), c.y(), Qt::black);
  EXPECT_EQ(SilverEdges(*s, pic), 9);
  // The axes run 0.05 outside the box (a tenth of its half size) and overshoot it by 0.05.
  struct Axis {
    TAPoint4 mid;
    QColor colour;
  };
  for (const Axis& a :
       {Axis{{0.5f, -0.05f, -0.05f, 1}, kRed}, Axis{{-0.05f, 0.5f, -0.05f, 1}, kGreen},
        Axis{{-0.05f, -0.05f, 0.5f, 1}, kBlue}}) {
    EXPECT_TRUE(Near(pic, Pixel(*s, a.mid, 1600, 1200), a.colour)) << a.colour.name().toStdString();
    EXPECT_TRUE(Near(screen, Pixel(*s, a.mid, W, H), a.colour)) << a.colour.name().toStdString();
  }
  // No marker in a picture; on the screen its white tip stands on the marker point with the
  // maroon shaft above (tip 0.05, shaft 0.06 of the half height of the view).
  EXPECT_EQ(guitest::countColour(pic, pic.rect(), kWhite, 8), 0);
  EXPECT_EQ(guitest::countColour(pic, pic.rect(), kMaroon, 8), 0);
  const QPoint m = Pixel(*s, s->MarkerPoint, W, H);
  EXPECT_TRUE(Near(screen, m + QPoint(0, -7), kWhite, 1, 0));
  EXPECT_TRUE(Near(screen, m + QPoint(0, -24), kMaroon, 1, 0));
  for (const TAPoint4& c : BoxCorners()) {
    const QPoint a = Pixel(*s, c, W, H), b = Pixel(*s, c, 1600, 1200);
    EXPECT_LE((b / 2 - a).manhattanLength(), 2);
    EXPECT_TRUE(Near(screen, a, kSilver, 2)) << c.x << c.y << c.z;
    EXPECT_TRUE(Near(pic, b, kSilver, 2)) << c.x << c.y << c.z;
  }
  // The caption at (2, 2) in the scene font, yellow as scenedemo sets it.
  const QFontMetrics fm(QFont(), &pic);
  const QRect caption(2, 2, fm.horizontalAdvance("Проба"), fm.height());
  const int inside = guitest::countColour(pic, caption, kYellow, 80);
  EXPECT_GT(inside, 10);
  EXPECT_EQ(guitest::countColour(pic, QRect(0, 0, 400, 100), kYellow, 80), inside);
}

TEST_F(SceneGl, DomainFrameSwitchedOff) {
  s->DrawDomainFrame = false;
  const QImage screen = guitest::glshot(*s, "screen_noframe");
  QImage bitmap = CreateDIBBitmap(400, 300);
  ASSERT_TRUE(s->RenderToBitmap(bitmap, ""));
  bitmap.save(guitest::artefactDir() + "picture_noframe.png");
  for (const QImage* img : {&screen, const_cast<const QImage*>(&bitmap)}) {
    EXPECT_EQ(guitest::countColour(*img, img->rect(), kSilver, 8), 0);
    EXPECT_GT(guitest::countColour(*img, img->rect(), kRed, 0), 0);
    EXPECT_GT(guitest::countColour(*img, img->rect(), kBlue, 0), 0);
  }
  s->DrawDomainFrame = true;
  EXPECT_EQ(SilverEdges(*s, guitest::glshot(*s, "screen_frame")), 9);
}

TEST_F(SceneGl, PickRays) {
  guitest::glshot(*s, "screen_pick");
  TAPoint4 dir, start;
  s->MouseRay(W / 2, H / 2, dir, start);
  EXPECT_NEAR(dir.x, -s->ViewDir.x, 1e-5);
  EXPECT_NEAR(dir.y, -s->ViewDir.y, 1e-5);
  EXPECT_NEAR(dir.z, -s->ViewDir.z, 1e-5);
  EXPECT_EQ(dir.w, 0);
  EXPECT_EQ(start.w, 1);
  const TAPoint4 centre{s->Centre[0], s->Centre[1], s->Centre[2], 1};
  EXPECT_LE(PixelsOffRay(*s, centre, dir, start), 1.5);
  for (const bool perspective : {false, true}) {
    s->SetParallelProjection(perspective ? csPerspective : csOrthogonal);
    guitest::glshot(*s, perspective ? "screen_pick_perspective" : "screen_pick_orthogonal");
    for (const TAPoint4& c : BoxCorners()) {
      const QPoint p = Pixel(*s, c, W, H);
      s->MouseRay(p.x(), p.y(), dir, start);
      EXPECT_LE(PixelsOffRay(*s, c, dir, start), 1.5) << perspective << " " << c.x << c.y << c.z;
    }
  }
}

TEST_F(SceneGl, MouseThroughTheWidgetsEvents) {
  Owner owner(*s);
  TCameraRecord fresh;
  TAGLScene().GetCamera(fresh);
  for (const scenetest::MouseCase& c : scenetest::MouseCases()) {
    s->SetCamera(fresh);
    s->CanUseMouse = c.canUseMouse;
    owner.results.clear();
    std::vector<bool> want;
    for (const scenetest::MouseStep& m : c.steps) {
      Send(*s, m);
      want.push_back(m.result);
    }
    EXPECT_EQ(owner.results, want) << c.name;
    scenetest::ExpectChange(*s, fresh, c);
  }
}

TEST_F(SceneGl, LegendColumnOnScreenAndInThePicture) {
  QFont font("DejaVu Sans");
  font.setPixelSize(13);  // 600 / 13 and 1200 / 13 lines: no baseline falls on the bottom edge
  s->SetSceneFont(font);
  LegendObject legend;
  ASSERT_EQ(s->AddObject(&legend), 1);
  const QImage screen = guitest::glshot(*s, "legend_screen");
  ASSERT_FALSE(legend.widths.empty());
  const int screenWidth = legend.widths.back();
  const int screenLast = legend.lastLine;
  TAPoint4 dir0, start0;
  s->MouseRay(300, 200, dir0, start0);

  legend.widths.clear();
  legend.resized.clear();
  const QString png = guitest::artefactDir() + "legend_picture.png";
  QFile::remove(png);
  ASSERT_TRUE(s->SaveToPNG(png, 1600, 1200, ""));
  const QImage pic(png);
  ASSERT_EQ(pic.size(), QSize(1600, 1200));
  ASSERT_EQ(legend.widths.size(), 1u);
  EXPECT_EQ(legend.widths[0], screenWidth);
  EXPECT_GT(screenWidth, 17 * 5);
  EXPECT_EQ(legend.lastLine, 2 * screenLast);  // the same pixel height per line
  // SceneResized ran in the picture's context, then in the screen's.
  ASSERT_EQ(legend.resized.size(), 2u);
  EXPECT_NE(legend.resized[0], nullptr);
  EXPECT_NE(legend.resized[0], s->context());
  EXPECT_EQ(legend.resized[1], s->context());
  // A pick after the export uses the screen's matrices.
  TAPoint4 dir, start;
  s->MouseRay(300, 200, dir, start);
  EXPECT_EQ(std::vector<float>({dir.x, dir.y, dir.z, start.x, start.y, start.z}),
            std::vector<float>({dir0.x, dir0.y, dir0.z, start0.x, start0.y, start0.z}));

  const auto colour = [](const TAPoint4& c) { return QColor::fromRgbF(c.x, c.y, c.z); };
  for (const QImage* img : {&screen, &pic}) {
    const int w = img->width(), h = img->height();
    const double lineHeight = 13.0 / h * 2;  // normalised units of the column
    const int column = w - screenWidth;
    // Line n's baseline, in rows from the top.
    const auto baseline = [&](int n) { return int(std::lround((n * lineHeight) / 2 * h)); };
    // Nothing of the scene's in the column; the box of line 1 starts a line height in.
    const int boxRow = baseline(1) - 6;
    int first = -1;
    for (int x = column - 20; x < w && first < 0; ++x)
      if (guitest::countColour(*img, QRect(x, boxRow, 1, 1), colour(LegendObject::kBoxColour), 0))
        first = x;
    EXPECT_NEAR(first, column + lineHeight * screenWidth / 2, 1.5) << w;
    // The glyph of "я" (code 255 of the font's lists), not the "?" of a text that lost it.
    const auto glyph = [&](int n) { return img->copy(QRect(column, baseline(n) - 13, 40, 17)); };
    const QImage ya = glyph(3), question = glyph(5);
    const QColor text = colour(LegendObject::kTextColour);
    EXPECT_GT(guitest::countColour(ya, ya.rect(), text, 0), 15) << w;
    EXPECT_GT(guitest::countColour(question, question.rect(), text, 0), 10) << w;
    EXPECT_NE(ya, question) << w;
    int right = 0;  // one glyph wide, not the two of the text's UTF-8 bytes
    for (int x = 0; x < ya.width(); ++x)
      if (guitest::countColour(ya, QRect(x, 0, 1, ya.height()), text, 0)) right = x;
    EXPECT_LE(right, QFontMetrics(font).horizontalAdvance("я") + 4) << w;
    // The column's last line is drawn; the next, whose baseline is below the column, is not,
    // though its box would reach into it.
    const QRect bottom(column, h - 20, screenWidth, 20);
    EXPECT_GT(guitest::countColour(*img, bottom, colour(LegendObject::kLastColour), 0), 0) << w;
    EXPECT_EQ(guitest::countColour(*img, img->rect(), colour(LegendObject::kBelowColour), 0), 0)
        << w;
  }
}

class NoCurrentScene : public TAGLScene {
 protected:
  bool MakeBitmapContextCurrent() override { return false; }
};

TEST_F(SceneGl, FailedExportsWriteNothingAndTheScreenGoesOn) {
  const QString dir = guitest::artefactDir();
  const QString wide = dir + "toowide.png";
  QFile::remove(wide);
  try {
    s->SaveToPNG(wide, 20000, 16, "x");
    ADD_FAILURE() << "no error";
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "IGLScene: Error of ChoosePixelFormat for BitMap");
  }
  EXPECT_FALSE(QFile::exists(wide));
  EXPECT_FALSE(s->PaintBlocked);
  try {
    s->SaveToPNG(wide, 0, 16, "x");  // a picture of nothing has no frame buffer either
    ADD_FAILURE() << "no error";
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "IGLScene: Error of ChoosePixelFormat for BitMap");
  }
  EXPECT_FALSE(QFile::exists(wide));
  s->SetColorBack(0x400000);
  const QImage after = guitest::glshot(*s, "screen_after_failed_export");
  guitest::expectColour(after, 2, 2, QColor(0, 0, 64));
  EXPECT_EQ(SilverEdges(*s, after), 9);
  Owner owner(*s);
  const float fi = s->FI_View;
  QTest::mousePress(s.get(), Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(s.get(), QPoint(150, 100));
  QTest::mouseRelease(s.get(), Qt::LeftButton, {}, QPoint(150, 100));
  EXPECT_FLOAT_EQ(s->FI_View, fi - 2);

  const QString unwritable = dir + "no such folder/x.png";
  try {
    s->SaveToPNG(unwritable, 64, 48, "");
    ADD_FAILURE() << "no error";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find(unwritable.toStdString()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(QFile::exists(unwritable));

  NoCurrentScene hidden;
  const QString none = dir + "notcurrent.png";
  QFile::remove(none);
  EXPECT_FALSE(hidden.SaveToPNG(none, 64, 48, "x"));
  EXPECT_FALSE(QFile::exists(none));
  EXPECT_FALSE(hidden.PaintBlocked);
}

}  // namespace
}  // namespace scene
