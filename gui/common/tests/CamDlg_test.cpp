// The progress window and the camera dialog, against a real scene that is never shown (the
// camera needs no GL context).
#include "gui/common/CamDlg.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/common/aProcCtl.h"
#include "gui/common/kvFormat.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

using scene::TAGLScene;
using scene::TCameraRecord;

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false lets the event go on to the widget, so counting does not stop it from
  // painting.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(TAProcessControl, StartClampsTheRangeAndPaintsBeforeTheWork) {
  gui::TAProcessControl progress;
  PaintCounter counter;
  progress.Gauge->installEventFilter(&counter);
  // Both ends move here, -5 to 0 and 1 to 2, while the later range 3 to 40 is taken as given.
  progress.Start("Чтение шагов", -5, 1);
  // Painted before the test's next turn of the event loop.
  EXPECT_TRUE(progress.isVisible());
  // The filter was in place before Start, so a paint counted here took place during that call.
  EXPECT_GT(counter.paints, 0);
  const QImage painted = guitest::shot(progress, "progress_start");
  EXPECT_EQ(painted.size(), QSize(413, 50));
  EXPECT_EQ(progress.windowTitle(), "Чтение шагов");
  EXPECT_EQ(progress.Gauge->minimum(), 0);
  EXPECT_EQ(progress.Gauge->maximum(), 2);
  EXPECT_EQ(progress.Gauge->value(), 0);
  EXPECT_EQ(progress.size(), QSize(413, 50));
  progress.SetPosition(1);
  EXPECT_EQ(progress.Gauge->value(), 1);
  guitest::shot(progress, "progress_half");
  progress.Finish();
  EXPECT_FALSE(progress.isVisible());

  progress.Start("Шаги", 3, 40);
  EXPECT_EQ(progress.Gauge->minimum(), 3);
  EXPECT_EQ(progress.Gauge->maximum(), 40);
  EXPECT_EQ(progress.Gauge->value(), 3);
}

class CameraDialog : public ::testing::Test {
 protected:
  // Every test starts from the same box and isotropic scaling. A failed wait for the window is
  // fatal in SetUp, so the test body does not run on a dialog that never appeared.
  void SetUp() override {
    scene.SetBoxSize(2, 1, 1);
    scene.SetIsoScale(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  // Calls SetScene with true and then with false. Later steps that change the scene directly
  // repeat just the second form to bring the controls up to date.
  void Bind() {
    dialog.SetScene(&scene, true);
    dialog.SetScene(&scene, false);
  }
  // setText does not emit editingFinished, so the signal is sent by hand, as if the user had left
  // the field. The scale edits do without this helper because their texts are applied by SXButton.
  void Type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->editingFinished();
  }
  // Declared before the dialog and therefore destroyed after it: the dialog is handed a pointer to
  // this scene and must not outlive it.
  TAGLScene scene;
  gui::TCameraDialog dialog;
};

TEST_F(CameraDialog, FormAndTexts) {
  EXPECT_EQ(dialog.windowTitle(), "Камера");
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(dialog.isModal());
  EXPECT_EQ(dialog.Label1->text(), "UP ось:");
  EXPECT_EQ(dialog.CStyleCB->text(), "Перспектива");
  EXPECT_EQ(dialog.IsoCB->text(), "Изотропность XYZ");
  EXPECT_EQ(dialog.SXYZGroupBox->title(), "Масштаб");
  EXPECT_EQ(dialog.D2Drg->title(), "2D");
  EXPECT_EQ(dialog.VpointButton->text(), "Центр взгляда в Пробу");
  EXPECT_EQ(dialog.MouseCheckBox->text(), "Управление мышью");
  EXPECT_EQ(dialog.PTimer->interval(), 200);
  EXPECT_FALSE(dialog.PTimer->isActive());
  const QToolButton* buttons[7] = {dialog.ResetButton, dialog.ZPButton,   dialog.ZMButton,
                                   dialog.RightButton, dialog.LeftButton, dialog.UPButton,
                                   dialog.DownButton};
  // The tags run from 1 for ResetButton to 7 for DownButton, so the order of the array above
  // matters.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(buttons[i]->property("tag").toInt(), i + 1);
}

// The dialog is not bound at first, so the scene can only be reached through a mistake. Each group
// of controls is worked, then the camera record and the invalidation count are compared with those
// taken before.
TEST_F(CameraDialog, WithoutASceneEveryControlIsInert) {
  TCameraRecord before;
  scene.GetCamera(before);
  const int paints = scene.Invalidations;
  for (QToolButton* b :
       {dialog.ResetButton, dialog.ZPButton, dialog.RightButton, dialog.DownButton})
    guitest::userClick(*b);
  // Press and release are sent apart so that the timer can be looked at while the button is down.
  // Without a scene it must stay idle, unlike in the test of the held button.
  QTest::mousePress(dialog.LeftButton, Qt::LeftButton);
  EXPECT_FALSE(dialog.PTimer->isActive());
  QTest::mouseRelease(dialog.LeftButton, Qt::LeftButton);
  for (QAbstractButton* b : dialog.AxeItems->buttons()) guitest::userClick(*b);
  for (QAbstractButton* b : dialog.D2Items->buttons()) guitest::userClick(*b);
  guitest::userClick(*dialog.CStyleCB);
  guitest::userClick(*dialog.IsoCB);
  guitest::userClick(*dialog.MouseCheckBox);
  Type(dialog.ZoomEdit, "5");
  dialog.SXEdit->setText("3");
  guitest::userClick(*dialog.SXButton);
  guitest::userClick(*dialog.VpointButton);
  dialog.SetScene(nullptr, false);
  TCameraRecord after;
  scene.GetCamera(after);
  EXPECT_EQ(scene.Invalidations, paints);
  EXPECT_EQ(after.Zoom, before.Zoom);
  EXPECT_EQ(after.FI_View, before.FI_View);
  EXPECT_EQ(after.TETA_View, before.TETA_View);
  EXPECT_EQ(after.AXE_UP, before.AXE_UP);
  EXPECT_EQ(after.IsPerspective, before.IsPerspective);
  EXPECT_EQ(after.IsIsotrop, before.IsIsotrop);
  EXPECT_EQ(after.CanUseMouse, before.CanUseMouse);
  EXPECT_EQ(after.NoIsoScaleX, before.NoIsoScaleX);

  // A bound scene that is then detached is left alone as well.
  Bind();
  dialog.DetachScene();
  const float fi = scene.FI_View;
  guitest::userClick(*dialog.RightButton);
  EXPECT_EQ(scene.FI_View, fi);
}

TEST_F(CameraDialog, RefreshShowsTheScene) {
  scene.SetIsoScale(false);
  // The edits show five significant digits without trailing zeros: 1.234567 appears as 1.2346 and
  // 0.5 stays 0.5.
  scene.SetAxisScale(2, 0.5f, 1.234567f);
  scene.SetZoom(1.5f);
  scene.SetParallelProjection(scene::csPerspective);
  scene.CanUseMouse = false;
  scene.SetViewAngles(1, 30, 60);
  // An item is checked beforehand so that the -1 expected below shows the refresh clearing the
  // group, not a group that was empty from the start.
  gui::SetItemIndex(*dialog.D2Items, 1);
  Bind();
  EXPECT_TRUE(dialog.CStyleCB->isChecked());
  EXPECT_FALSE(dialog.MouseCheckBox->isChecked());
  EXPECT_FALSE(dialog.IsoCB->isChecked());
  EXPECT_TRUE(dialog.SXYZGroupBox->isEnabled());
  EXPECT_EQ(dialog.SXEdit->text(), "2");
  EXPECT_EQ(dialog.SYEdit->text(), "0.5");
  EXPECT_EQ(dialog.SZEdit->text(), "1.2346");
  EXPECT_EQ(dialog.ZoomEdit->text(), "1.5");
  // Button ids count from 0 and up axes from 1, so up axis 1 checks button 0.
  EXPECT_EQ(dialog.AxeItems->checkedId(), 0);
  EXPECT_EQ(dialog.D2Items->checkedId(), -1);
  EXPECT_FALSE(scene.CanUseMouse);  // the refresh does not write back

  // Up axes from the up direction: (0, 1, 0) Y, (0, 0, 1) Z, and an oblique one Z.
  scene.SetViewAngles(2, 30, 60);
  dialog.SetScene(&scene, false);
  EXPECT_EQ(dialog.AxeItems->checkedId(), 1);
  scene.SetViewAngles(3, 30, 60);
  // Written after SetViewAngles so that this direction is the one the refresh sees. With 0.7 in
  // both Y and Z it lies on neither axis, and the mark moves from button 1 to button 2.
  scene.UpVector = {0, 0.7f, 0.7f, 1};
  dialog.SetScene(&scene, false);
  EXPECT_EQ(dialog.AxeItems->checkedId(), 2);

  // Isotropy sets the factors back to 1, so SXEdit shows 1 where it showed 2.
  scene.SetIsoScale(true);
  dialog.SetScene(&scene, false);
  EXPECT_TRUE(dialog.IsoCB->isChecked());
  EXPECT_FALSE(dialog.SXYZGroupBox->isEnabled());
  EXPECT_EQ(dialog.SXEdit->text(), "1");
  guitest::shot(dialog, "camera_dialog");
}

TEST_F(CameraDialog, EditsZoomAndScales) {
  Bind();
  // The zoom is limited from above: 1000 becomes 300, and the edit is rewritten with the value in
  // use.
  Type(dialog.ZoomEdit, "1000");
  EXPECT_EQ(scene.Zoom, 300);
  EXPECT_EQ(dialog.ZoomEdit->text(), "300");
  // Blanks around a number are ignored. A text that is no number leaves the zoom at 2.5 and is
  // replaced by it in the edit.
  Type(dialog.ZoomEdit, " 2.5 ");
  EXPECT_EQ(scene.Zoom, 2.5f);
  Type(dialog.ZoomEdit, "abc");
  EXPECT_EQ(scene.Zoom, 2.5f);
  EXPECT_EQ(dialog.ZoomEdit->text(), "2.5");

  guitest::userClick(*dialog.IsoCB);  // isotropy off: the group opens
  ASSERT_FALSE(scene.IsIsotrop);
  EXPECT_TRUE(dialog.SXYZGroupBox->isEnabled());
  // Zero, a text without a number and a negative number are all refused: the factors stay 1 and
  // the edits return to them.
  dialog.SXEdit->setText("0");
  dialog.SYEdit->setText("abc");
  dialog.SZEdit->setText("-2");
  guitest::userClick(*dialog.SXButton);
  EXPECT_EQ(scene.NoIsoScale, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(dialog.SXEdit->text(), "1");
  EXPECT_EQ(dialog.SYEdit->text(), "1");
  EXPECT_EQ(dialog.SZEdit->text(), "1");
  // SYEdit still holds the 1 written back above, hence the middle factor of 1 below. The 0.25
  // shows that a positive factor under 1 is accepted.
  dialog.SXEdit->setText(" 3 ");
  dialog.SZEdit->setText("0.25");
  guitest::userClick(*dialog.SXButton);
  EXPECT_EQ(scene.NoIsoScale, (std::array<float, 3>{3, 1, 0.25f}));
  EXPECT_EQ(dialog.SZEdit->text(), "0.25");

  guitest::userClick(*dialog.IsoCB);  // isotropy on resets the factors and closes the group
  EXPECT_TRUE(scene.IsIsotrop);
  EXPECT_EQ(scene.NoIsoScale, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(dialog.SXEdit->text(), "1");
  EXPECT_FALSE(dialog.SXYZGroupBox->isEnabled());

  guitest::userClick(*dialog.CStyleCB);
  EXPECT_EQ(scene.CameraStyle, scene::csPerspective);
  guitest::userClick(*dialog.CStyleCB);
  EXPECT_EQ(scene.CameraStyle, scene::csOrthogonal);
  guitest::userClick(*dialog.MouseCheckBox);
  // Compared with the check box and not with a fixed value, so the check holds whichever state the
  // scene starts in.
  EXPECT_EQ(scene.CanUseMouse, dialog.MouseCheckBox->isChecked());
}

TEST_F(CameraDialog, ViewButtonsAxesAnd2DViews) {
  Bind();
  const float zoom = scene.Zoom;
  guitest::userClick(*dialog.ZPButton);
  // 0.05 has no exact value in single precision, so a step up and a step down are compared within
  // rounding.
  EXPECT_FLOAT_EQ(scene.Zoom, zoom + 0.05f);
  EXPECT_EQ(dialog.ZoomEdit->text(), gui::kvFormat("%.5g", {double(scene.Zoom)}));
  guitest::userClick(*dialog.ZMButton);
  EXPECT_FLOAT_EQ(scene.Zoom, zoom);
  guitest::userClick(*dialog.RightButton);
  // A click turns the view by 10: from 30 to 40 and back for FI_View, then from 60 to 50 and back
  // for TETA_View.
  EXPECT_FLOAT_EQ(scene.FI_View, 40);
  guitest::userClick(*dialog.LeftButton);
  EXPECT_FLOAT_EQ(scene.FI_View, 30);
  guitest::userClick(*dialog.UPButton);
  EXPECT_FLOAT_EQ(scene.TETA_View, 50);
  guitest::userClick(*dialog.DownButton);
  EXPECT_FLOAT_EQ(scene.TETA_View, 60);

  guitest::userClick(*dialog.AxeItems->button(0));
  EXPECT_EQ(scene.AXE_UP, 1);
  guitest::userClick(*dialog.AxeItems->button(1));
  EXPECT_EQ(scene.AXE_UP, 2);

  struct View {
    // The 2D button to click, the up axis it must give and the axis button that must then be
    // checked, which is up - 1.
    int item, up, axeItem;
  };
  // The up axis is 2 on entry and each view changes it, so a button without effect would be
  // noticed. The last view leaves axis 1, which the reset check below relies on.
  for (const View& v : {View{1, 3, 2}, View{0, 2, 1}, View{2, 1, 0}}) {
    const int paints = scene.Invalidations;
    guitest::userClick(*dialog.D2Items->button(v.item));
    EXPECT_EQ(scene.AXE_UP, v.up) << v.item;
    EXPECT_EQ(scene.FI_View, 0) << v.item;
    EXPECT_EQ(scene.TETA_View, 90) << v.item;
    EXPECT_EQ(dialog.AxeItems->checkedId(), v.axeItem) << v.item;
    EXPECT_GT(scene.Invalidations, paints) << v.item;
  }

  guitest::userClick(*dialog.RightButton);
  guitest::userClick(*dialog.ResetButton);  // angles 30 and 60 about the current up axis
  EXPECT_EQ(scene.AXE_UP, 1);
  EXPECT_EQ(scene.FI_View, 30);
  EXPECT_EQ(scene.TETA_View, 60);

  scene.SetMarkerPoint({1.5f, 0.25f, 0.75f, 1});
  guitest::userClick(*dialog.VpointButton);
  // Centre takes the first three components of the marker point; the fourth has no place in it.
  EXPECT_EQ(scene.Centre, (std::array<float, 3>{1.5f, 0.25f, 0.75f}));
}

TEST_F(CameraDialog, AHeldTurnButtonRepeatsEveryTimerTick) {
  Bind();
  int ticks = 0;
  // Listens to the same timer as the dialog, so the expected angle follows the ticks that really
  // came and does not depend on the speed of the machine.
  QObject::connect(dialog.PTimer, &QTimer::timeout, [&] { ++ticks; });
  const float fi = scene.FI_View;
  QTest::mousePress(dialog.RightButton, Qt::LeftButton);
  EXPECT_TRUE(dialog.PTimer->isActive());
  // At an interval of 200 ms this leaves room for two ticks. Only one is required below, since a
  // busy machine may deliver fewer.
  QTest::qWait(500);
  QTest::mouseRelease(dialog.RightButton, Qt::LeftButton);
  EXPECT_FALSE(dialog.PTimer->isActive());
  EXPECT_GE(ticks, 1);
  // The press itself makes one turn and each tick another: two ticks give 10 * 3 = 30 past the
  // start.
  EXPECT_FLOAT_EQ(scene.FI_View, fi + 10.0f * float(ticks + 1));
  const float after = scene.FI_View;
  // The wait spans two intervals, long enough for a timer left running to turn the view again.
  QTest::qWait(450);  // released: nothing more
  EXPECT_EQ(scene.FI_View, after);

  const float zoom = scene.Zoom;
  // The connection made above is still counting, so the count has to start again before the next
  // press.
  ticks = 0;
  QTest::mousePress(dialog.ZPButton, Qt::LeftButton);
  QTest::qWait(300);
  QTest::mouseRelease(dialog.ZPButton, Qt::LeftButton);
  // Repeated steps of 0.05 gather rounding errors, hence the tolerance. With one tick the zoom
  // grows by 0.05 * 2 = 0.1.
  EXPECT_NEAR(scene.Zoom, zoom + 0.05f * float(ticks + 1), 1e-5);
  EXPECT_EQ(dialog.ZoomEdit->text(), gui::kvFormat("%.5g", {double(scene.Zoom)}));
}

}  // namespace
