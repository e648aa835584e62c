#include "gui/common/kvFocus.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "gui/common/kvServices.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

// Runs the action on every focus-out of the watched widget, whatever its reason (a box that
// takes the activation causes one too).
class FocusOutWatch : public QObject {
 public:
  FocusOutWatch(QWidget* w, std::function<void()> action) : action_(std::move(action)) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) action_();
    return false;
  }

 private:
  std::function<void()> action_;
};

void answerYes(QWidget& w) {
  auto& box = dynamic_cast<QMessageBox&>(w);
  ASSERT_NE(box.button(QMessageBox::Yes), nullptr);
  box.button(QMessageBox::Yes)->click();
}

// A form with the edit (inside a group box, so the form is found up the parent chain) and a
// second edit the user moves to.
struct Form {
  QWidget window;
  QGroupBox* group = new QGroupBox("Сетка", &window);
  QLineEdit* edit = new QLineEdit("1/0", group);
  QLineEdit* other = new QLineEdit("2", &window);
  Form() {
    (new QVBoxLayout(group))->addWidget(edit);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(group);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
  }
};

// The edit's focus-out raises an error box (a real one, answered by the user) and gives the
// edit its focus back, in either order: the box comes once and the edit ends with the focus.
// Had the edit the focus again while the box is open, the box's activation would take it away
// once more (a focus-out of its own, which QLineEdit reports as the end of an edit too), and
// the box would come again.
TEST(FocusInForm, AnEditLeftWithAnErrorGetsTheFocusBackOnce) {
  for (bool boxFirst : {true, false}) {
    SCOPED_TRACE(boxFirst ? "box, then focus" : "focus, then box");
    Form form;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    form.edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(form.edit->hasFocus());
    int boxes = 0;
    FocusOutWatch watch(form.edit, [&] {
      if (++boxes > 1) return;  // a second box would be the loop: counted, not shown
      if (!boxFirst) gui::FocusInForm(form.edit);
      gui::MessageDlg("Ошибка вычисления:\nОжидается выражение.", QMessageBox::Critical,
                      QMessageBox::Yes, &form.window);
      if (boxFirst) gui::FocusInForm(form.edit);
    });
    {
      guitest::OnModal answer(answerYes);
      form.other->setFocus(Qt::TabFocusReason);
    }
    // The edit is the form's focused control again (the offscreen platform leaves no window
    // active when a box closes; a desktop activates the form, as done here).
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.window.focusWidget() == form.edit; }, 2000));
    form.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    QTest::qWait(20);
    EXPECT_TRUE(form.edit->hasFocus());
    EXPECT_EQ(boxes, 1);
  }
}

TEST(FocusInForm, WithoutAFormOrAControlNothingHappens) {
  QLineEdit lone;  // a window of its own: no enclosing form
  gui::FocusInForm(&lone);
  gui::FocusInForm(nullptr);
  // A control deleted before the queued call runs.
  auto form = std::make_unique<Form>();
  QPointer<QLineEdit> edit = form->edit;
  gui::FocusInForm(edit);
  delete edit;
  QApplication::processEvents();
  gui::FocusInForm(form->other);
  form.reset();
  QApplication::processEvents();
  EXPECT_FALSE(lone.hasFocus());
}

}  // namespace
