// The camera, the view commands, the objects and the mouse rules of a scene that is created and
// never shown: none of them needs a GL context.
#include "gui/scene/aGLScene.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QWidget>
#include <cmath>

#include "gui/scene/tests/mouseTable.h"

namespace scene {
namespace {

// The zoom fitted to the unit box at 30/60 about Z in the 100 x 100 control of a new scene, by
// hand: the box reaches 0.5 (|-0.4330| + |-0.25| + |0.8660|) = 0.774519 up the screen and
// 0.5 (0.5 + 0.8660) = 0.683013 across it, so the height decides: 0.5 / 0.774519 × 0.85 / 0.55.
constexpr float kFittedZoom = 0.5f / 0.7745190f * 0.85f / 0.55f;

// Compares x, y and z only; where w matters the tests check it on its own.
void ExpectPoint(const TAPoint4& p, float x, float y, float z, float tol = 1e-6f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// Compares the view, the scales and the mouse switch. Marker, colours, control size and repaint
// count are left out, so scenes with a different history can still match.
void ExpectSameView(const TAGLScene& a, const TAGLScene& b) {
  EXPECT_FLOAT_EQ(a.Zoom, b.Zoom);
  EXPECT_FLOAT_EQ(a.FI_View, b.FI_View);
  EXPECT_FLOAT_EQ(a.TETA_View, b.TETA_View);
  EXPECT_EQ(a.AXE_UP, b.AXE_UP);
  // The members share one type, so a single list of member pointers can walk through both scenes.
  for (const auto member : {&TAGLScene::ViewDir, &TAGLScene::ScreenUp, &TAGLScene::ScreenRight,
                            &TAGLScene::UpVector, &TAGLScene::BoxMin, &TAGLScene::BoxMax})
    ExpectPoint(a.*member, (b.*member).x, (b.*member).y, (b.*member).z);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(a.Centre[i], b.Centre[i]);
    EXPECT_FLOAT_EQ(a.SceneScale[i], b.SceneScale[i]);
    EXPECT_FLOAT_EQ(a.NoIsoScale[i], b.NoIsoScale[i]);
  }
  EXPECT_EQ(a.IsIsotrop, b.IsIsotrop);
  EXPECT_EQ(a.CameraStyle, b.CameraStyle);
  EXPECT_EQ(a.CanUseMouse, b.CanUseMouse);
}

TEST(SceneCamera, NewSceneDefaults) {
  TAGLScene s;
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(s.width(), 100);
  EXPECT_EQ(s.height(), 100);
  EXPECT_EQ(s.SceneWidth, 100);
  EXPECT_EQ(s.SceneHeight, 100);
  EXPECT_EQ(s.FI_View, 30);
  EXPECT_EQ(s.TETA_View, 60);
  EXPECT_EQ(s.AXE_UP, 3);
  ExpectPoint(s.UpVector, 0, 0, 1);
  // For 30/60 about Z the direction to the eye is (sin 60° cos 30°, sin 60° sin 30°, cos 60°).
  // Right is (-sin 30°, cos 30°, 0), and up is their cross product.
  ExpectPoint(s.ViewDir, 0.75f, 0.4330127f, 0.5f);
  ExpectPoint(s.ScreenRight, -0.5f, 0.8660254f, 0);
  ExpectPoint(s.ScreenUp, -0.4330127f, -0.25f, 0.8660254f);
  EXPECT_EQ(s.CameraStyle, csOrthogonal);
  EXPECT_NEAR(s.Zoom, kFittedZoom, 1e-5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.BoxSize[i], 1);
    EXPECT_EQ(s.Centre[i], 0.5f);
    EXPECT_EQ(s.SceneScale[i], 1);
    EXPECT_EQ(s.NoIsoScale[i], 1);
  }
  // The box is held relative to the centre: 0 - 0.5 to 1 - 0.5 on each axis.
  ExpectPoint(s.BoxMin, -0.5f, -0.5f, -0.5f);
  ExpectPoint(s.BoxMax, 0.5f, 0.5f, 0.5f);
  ExpectPoint(s.MarkerPoint, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(s.MarkerPoint.w, 1);
  EXPECT_TRUE(s.ShowMarker);
  EXPECT_EQ(s.BackColor, 0u);
  EXPECT_EQ(s.ColorDomain, 0xC0C0C0u);
  // Colours carry red in the low byte, so X is red, Y green and Z blue.
  EXPECT_EQ(s.AxisColorX, 0x0000FFu);
  EXPECT_EQ(s.AxisColorY, 0x008000u);
  EXPECT_EQ(s.AxisColorZ, 0xFF0000u);
  EXPECT_EQ(s.MarkerShaftColor, 0x000080u);
  EXPECT_EQ(s.MarkerTipColor, 0xFFFFFFu);
  EXPECT_FALSE(s.IsIsotrop);
  EXPECT_TRUE(s.CanUseMouse);
  EXPECT_TRUE(s.DrawDomainFrame);
  EXPECT_FALSE(s.DebugMode);
  EXPECT_FALSE(s.PaintBlocked);
  EXPECT_EQ(s.LegendChars, 0);
  EXPECT_EQ(s.ObjectCount, 0);
  EXPECT_EQ(s.OrthoNear, -4);
  EXPECT_EQ(s.OrthoFar, 4);
  EXPECT_EQ(s.NearPlane, 1);
  EXPECT_EQ(s.FarPlane, 10000);
  EXPECT_EQ(s.EyeDistance, 2);
}

TEST(SceneCamera, ZoomIsHeldInRangeAndRepaintsOnlyWhenChanged) {
  TAGLScene s;
  struct Case {
    float set, zoom;
    int repaints;
  };
  // The cases share one scene and must keep their order: 1000 is cut to 300, so the 300 that
  // follows changes nothing and must not repaint.
  for (const Case c : {Case{0.01f, 0.05f, 1}, Case{1000, 300, 1}, Case{300, 300, 0},
                       Case{2.5f, 2.5f, 1}, Case{2.5f, 2.5f, 0}}) {
    const int before = s.Invalidations;
    s.SetZoom(c.set);
    EXPECT_FLOAT_EQ(s.Zoom, c.zoom) << c.set;
    EXPECT_EQ(s.Invalidations - before, c.repaints) << c.set;
  }
}

TEST(SceneCamera, ViewAngles) {
  struct Case {
    int axis;
    float fi, teta;
    float wantFi, wantTeta;
    int wantAxis;
  };
  // A polar angle that puts the eye on the up axis is refused: angles, axis and view vectors
  // stay (the new up vector is taken, as the control has always done).
  for (const Case c :
       {Case{3, 370, 100, 10, 100, 3}, Case{3, -30, 60, -30, 60, 3}, Case{3, -400, 60, -40, 60, 3},
        Case{3, 30, 0, 30, 60, 3}, Case{3, 30, -5, 30, 60, 3}, Case{1, 30, 0, 30, 60, 3},
        Case{2, 45, 90, 45, 90, 2}}) {
    // Each case gets a new scene, since a refused angle can only be recognised by the defaults
    // 30/60 still being there.
    TAGLScene s;
    const TAGLScene before;
    s.SetViewAngles(c.axis, c.fi, c.teta);
    // Whole turns are taken off and the sign is kept: 370 becomes 10 and -400 becomes -40.
    EXPECT_FLOAT_EQ(s.FI_View, c.wantFi) << c.fi << " " << c.teta;
    EXPECT_FLOAT_EQ(s.TETA_View, c.wantTeta) << c.fi << " " << c.teta;
    EXPECT_EQ(s.AXE_UP, c.wantAxis);
    // Setting the angles leaves the repaint to the caller.
    EXPECT_EQ(s.Invalidations, 0);
    // Picks out the refused cases by their unchanged angles and compares their view vectors with
    // an untouched scene.
    if (c.wantTeta == 60 && c.wantFi == 30) {
      ExpectPoint(s.ViewDir, before.ViewDir.x, before.ViewDir.y, before.ViewDir.z);
      ExpectPoint(s.ScreenUp, before.ScreenUp.x, before.ScreenUp.y, before.ScreenUp.z);
    }
  }
  TAGLScene s;
  s.SetViewAngles(2, 45, 90);  // about Y: the eye at (sin 45°, 0, cos 45°)
  ExpectPoint(s.UpVector, 0, 1, 0);
  ExpectPoint(s.ViewDir, 0.7071068f, 0, 0.7071068f);
  ExpectPoint(s.ScreenRight, 0.7071068f, 0, -0.7071068f);
  ExpectPoint(s.ScreenUp, 0, 1, 0);
  // Teta 180 is taken: the eye is opposite the up axis; the view vectors and the fitted zoom
  // stay finite.
  s.SetViewAngles(3, 30, 180);
  EXPECT_EQ(s.TETA_View, 180);
  // Looking straight along the up axis fixes no right or up direction, so only finite numbers are
  // asked of those two vectors.
  ExpectPoint(s.ViewDir, 0, 0, -1);
  for (const TAPoint4& v : {s.ScreenRight, s.ScreenUp})
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  s.FitZoom();
  EXPECT_TRUE(std::isfinite(s.Zoom));
  // A collapsed panel (no width or height) fits as one pixel, not as 0 / 0.
  TAGLScene collapsed;
  // One pixel by one is as square as the default 100 × 100, so the fitted zoom is the same.
  collapsed.SceneWidth = 0;
  collapsed.SceneHeight = 0;
  collapsed.FitZoom();
  EXPECT_NEAR(collapsed.Zoom, kFittedZoom, 1e-5f);
}

TEST(SceneCamera, AxisScaleCentreAndPan) {
  TAGLScene s;
  // SetCentre holds the point inside the box, -1 becoming 0 and 5 becoming 1, and asks for no
  // repaint.
  s.SetCentre(-1, 5, 0.5f);
  EXPECT_EQ(s.Centre, (std::array<float, 3>{0, 1, 0.5f}));
  ExpectPoint(s.BoxMin, 0, -1, -0.5f);
  ExpectPoint(s.BoxMax, 1, 0, 0.5f);
  EXPECT_EQ(s.Invalidations, 0);
  // Pan takes the same point without that limit, so the box may leave the middle of the view: 0 -
  // 5 = -5 on Y.
  s.Pan(-1, 5, 0.5f);
  EXPECT_EQ(s.Centre, (std::array<float, 3>{-1, 5, 0.5f}));
  ExpectPoint(s.BoxMin, 1, -5, -0.5f);
  ExpectPoint(s.BoxMax, 2, -4, 0.5f);

  s.SetAxisScale(0, -1, 2);  // recentres and refits
  // Factors that are not positive count as 1; only the 2 for Z is kept.
  EXPECT_EQ(s.NoIsoScale, (std::array<float, 3>{1, 1, 2}));
  EXPECT_EQ(s.SceneScale, (std::array<float, 3>{1, 1, 2}));
  EXPECT_EQ(s.Centre, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  ExpectPoint(s.BoxMax, 0.5f, 0.5f, 1);
  // The box is now twice as tall in the view, so the fitted zoom must be smaller.
  EXPECT_LT(s.Zoom, kFittedZoom);
  EXPECT_EQ(s.Invalidations, 1);

  s.SetIsoScale(true);  // equal scales: the axis factors go back to 1
  EXPECT_EQ(s.NoIsoScale, (std::array<float, 3>{1, 1, 1}));
  s.SetBoxSize(4, 1, 2);
  // All axes are scaled by the longest side, 1 / 4. BoxMin is then minus the centre times the
  // scale: -2 × 0.25 = -0.5.
  EXPECT_EQ(s.SceneScale, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(s.Centre, (std::array<float, 3>{2, 0.5f, 1}));
  ExpectPoint(s.BoxMin, -0.5f, -0.125f, -0.25f);
  s.SetIsoScale(false);
  EXPECT_EQ(s.SceneScale, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));  // NoIsoScale / 4
  s.SetAxisScale(1, 4, 1);
  // The factor 4 on Y over the longest side 4 gives 1.
  EXPECT_EQ(s.SceneScale, (std::array<float, 3>{0.25f, 1, 0.25f}));
  // One repaint each for the two SetAxisScale calls, the two SetIsoScale calls and SetBoxSize;
  // SetCentre and Pan added none.
  EXPECT_EQ(s.Invalidations, 5);
}

TEST(SceneCamera, MarkerMovesOnlyBeyondItsTolerance) {
  TAGLScene s;
  // A move of 0.00001 is too small: the old coordinate stays exactly as it was and nothing is
  // repainted.
  s.SetMarkerPoint({0.50001f, 0.5f, 0.5f, 0});
  EXPECT_EQ(s.Invalidations, 0);
  EXPECT_EQ(s.MarkerPoint.x, 0.5f);
  s.SetMarkerPoint({0.2f, 0.3f, 0.4f, 0});
  EXPECT_EQ(s.Invalidations, 1);
  ExpectPoint(s.MarkerPoint, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(s.MarkerPoint.w, 1);  // w stays
}

TEST(SceneCamera, ViewCommands) {
  struct Case {
    int n;
    float fi, teta, dZoom;
    int axis;
  };
  // dZoom is the change from the fitted zoom. Commands 2 and 3 step the zoom by 0.05, 4 to 7 turn
  // an angle by 10 degrees, and 8 to 10 choose the up axis.
  for (const Case c : {Case{2, 30, 60, 0.05f, 3}, Case{3, 30, 60, -0.05f, 3}, Case{4, 40, 60, 0, 3},
                       Case{5, 20, 60, 0, 3}, Case{6, 30, 50, 0, 3}, Case{7, 30, 70, 0, 3},
                       Case{8, 30, 60, 0, 1}, Case{9, 30, 60, 0, 2}, Case{10, 30, 60, 0, 3}}) {
    TAGLScene s;
    s.DoViewCommand(c.n);
    EXPECT_FLOAT_EQ(s.FI_View, c.fi) << c.n;
    EXPECT_FLOAT_EQ(s.TETA_View, c.teta) << c.n;
    EXPECT_NEAR(s.Zoom, kFittedZoom + c.dZoom, 1e-5f) << c.n;
    EXPECT_EQ(s.AXE_UP, c.axis) << c.n;
    // A command may set several things but must ask for one repaint only.
    EXPECT_EQ(s.Invalidations, 1) << c.n;
  }
  TAGLScene s;
  s.DoViewCommand(8);
  ExpectPoint(s.UpVector, 1, 0, 0);
  s.SetMarkerPoint({0.2f, 0.3f, 0.4f, 1});
  // Command 11 moves the centre to the marker, which was put off centre just before so that the
  // move can be seen.
  s.DoViewCommand(11);
  EXPECT_EQ(s.Centre, (std::array<float, 3>{0.2f, 0.3f, 0.4f}));
  // Command 1 (and any other): angles 30/60 on the current axis, the box centred, the fitted
  // zoom.
  s.DoViewCommand(10);
  s.DoViewCommand(4);
  s.DoViewCommand(7);
  s.SetZoom(7);
  const int before = s.Invalidations;
  s.DoViewCommand(1);
  EXPECT_EQ(s.Invalidations, before + 1);
  const TAGLScene fresh;
  // Matches a new scene only because command 10 has put the up axis back to Z; command 1 itself
  // keeps whatever axis is set.
  ExpectSameView(s, fresh);
  s.DoViewCommand(9);
  // An unknown number acts as command 1: the angles go back to 30/60 and the axis chosen by
  // command 9 stays.
  s.DoViewCommand(-5);
  EXPECT_EQ(s.AXE_UP, 2);
  EXPECT_EQ(s.FI_View, 30);
  EXPECT_EQ(s.TETA_View, 60);
}

TEST(SceneCamera, CameraRecordReproducesTheView) {
  TAGLScene a;
  // Every setting differs from its default, so one that failed to travel would show. The zoom and
  // centre are set after SetAxisScale, which recentres and refits and would undo them.
  a.SetBoxSize(2, 1, 1);
  a.SetViewAngles(2, -50, 120);
  a.SetAxisScale(1, 3, 0.5f);
  a.SetZoom(1.7f);
  a.SetCentre(1.5f, 0.25f, 0.75f);
  a.SetParallelProjection(csPerspective);
  a.CanUseMouse = false;
  TCameraRecord r;
  a.GetCamera(r);
  EXPECT_TRUE(r.FlagSet);
  EXPECT_TRUE(r.IsPerspective);
  EXPECT_EQ(r.AXE_UP, 2);
  EXPECT_EQ(r.XPcentre, 1.5f);

  TAGLScene b;
  // Both scenes get the same box beforehand, so the comparison is about the camera.
  b.SetBoxSize(2, 1, 1);
  const int before = b.Invalidations;
  TCameraRecord unset = r;
  // A record without FlagSet must be ignored: no repaint, and b still equals c, which never saw a
  // record.
  unset.FlagSet = false;
  b.SetCamera(unset);
  EXPECT_EQ(b.Invalidations, before);
  TAGLScene c;
  c.SetBoxSize(2, 1, 1);
  ExpectSameView(b, c);

  b.SetCamera(r);
  ExpectSameView(b, a);
}

// An object that counts its Attached calls, so the test can tell an accepted object, called once,
// from a refused one, not called at all.
class Counting : public TAGLObject {
 public:
  int attached = 0;
  void Attached() override { ++attached; }
};

TEST(SceneObjects, AddObjectUpToTheLimit) {
  TAGLScene s;
  // Sized in full at the start: the scene keeps the objects' addresses, and a vector that grew
  // would move them. The one extra object is there to be refused.
  std::vector<Counting> objects(TAGLScene::kMaxObjects + 1);
  for (int i = 0; i < TAGLScene::kMaxObjects; ++i) {
    // AddObject returns the number of objects after adding, counted from 1, which leaves 0 free to
    // mean refused.
    ASSERT_EQ(s.AddObject(&objects[i]), i + 1);
    EXPECT_EQ(objects[i].Scene, &s);
    EXPECT_EQ(objects[i].attached, 1);
  }
  Counting& last = objects.back();
  EXPECT_EQ(s.AddObject(&last), 0);
  EXPECT_EQ(s.ObjectCount, TAGLScene::kMaxObjects);
  EXPECT_EQ(last.attached, 0);
  EXPECT_EQ(last.Scene, nullptr);
  EXPECT_EQ(s.Objects[0], &objects[0]);
  EXPECT_EQ(s.Invalidations, 0);
}

TEST(SceneObjects, ObjectDefaultsNameAndRepaint) {
  Counting o;
  EXPECT_FALSE(o.UpdateLock);
  EXPECT_EQ(o.Scene, nullptr);
  EXPECT_TRUE(o.Visible);
  EXPECT_EQ(o.Position.x + o.Position.y + o.Position.z, 0);
  EXPECT_EQ(o.ObjScale.x * o.ObjScale.y * o.ObjScale.z, 1);
  EXPECT_EQ(o.Name(), "Value");
  // The cut counts characters, not bytes; these letters take two bytes each in UTF-8.
  o.SetName("Температура воздуха");  // 19 characters, cut to 15
  EXPECT_EQ(o.Name(), "Температура воз");
  o.Repaint();  // no scene yet: nothing
  TAGLScene s;
  s.AddObject(&o);
  o.UpdateLock = true;
  o.Repaint();
  EXPECT_EQ(s.Invalidations, 0);
  o.UpdateLock = false;
  o.Repaint();
  EXPECT_EQ(s.Invalidations, 1);
}

TEST(SceneObjects, PlaceOnFillsThePanelWithItsFont) {
  QWidget panel;
  // The panel gets its own font before PlaceOn runs, so the size 14 found in the scene must have
  // come from the panel.
  QFont font("DejaVu Sans", 14);
  panel.setFont(font);
  panel.resize(320, 200);
  // The panel is the parent and deletes the scene when it goes out of scope, so there is no delete
  // here.
  auto* s = new TAGLScene(&panel);
  s->PlaceOn(&panel);
  EXPECT_EQ(s->parentWidget(), &panel);
  EXPECT_TRUE(s->IsIsotrop);
  EXPECT_EQ(s->TextFont.pointSize(), 14);
  EXPECT_EQ(s->SceneScale[0], 1);  // the field only: no new transform yet
  // The panel is never shown, so its layout has to be run by hand before the sizes can agree.
  panel.layout()->activate();
  EXPECT_EQ(s->size(), panel.size());
}

TEST(SceneMouse, RulesOfANewScene) {
  for (const scenetest::MouseCase& c : scenetest::MouseCases()) {
    TAGLScene s;
    TCameraRecord before;
    // Taken before CanUseMouse and the steps, so ExpectChange can compare the end state with the
    // untouched camera.
    s.GetCamera(before);
    s.CanUseMouse = c.canUseMouse;
    for (const scenetest::MouseStep& m : c.steps)
      EXPECT_EQ(s.MouseAction(m.kind, m.button, {}, m.x, m.y), m.result)
          << c.name << ": step " << m.kind << " at " << m.x << ", " << m.y;
    scenetest::ExpectChange(s, before, c);
  }
}

// Leaves the stack below the caller's frame full of sevens.
[[gnu::noinline]] void FillStack() {
  double junk[256];
  for (int i = 0; i < 256; ++i) junk[i] = 7 + i;
  // Passing the array to an empty asm that may read memory keeps the compiler from dropping the
  // loop as unused. The function is not inlined, so its frame is free again for the next call.
  asm volatile("" : : "r"(junk) : "memory");
}

TEST(SceneMouse, APickBeforeThePaintIsANullRay) {
  // No paint yet, so no matrices to invert: the ray is defined, not what the stack held.
  TAGLScene s;
  // Both start at 7, so an output that MouseRay left alone would be noticed.
  TAPoint4 dir{7, 7, 7, 7}, point{7, 7, 7, 7};
  // Has to come right before MouseRay, so that an unset local there would pick up these numbers
  // instead of zeros that happened to lie on the stack.
  FillStack();
  s.MouseRay(50, 50, dir, point);
  ExpectPoint(dir, 0, 0, 0);
  EXPECT_EQ(dir.w, 0);
  ExpectPoint(point, 0, 0, 0);
  // The null ray still keeps the w convention, 0 for the direction and 1 for the point.
  EXPECT_EQ(point.w, 1);
}

}  // namespace
}  // namespace scene
