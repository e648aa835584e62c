#include "gui/common/kvFocus.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace gui {

namespace {

constexpr int kModalPollMs = 20;

// Focuses the control once no modal window other than its form is open (the error box that
// led here): within a box's own event loop the focus would only be taken again by the box.
void FocusWhenNoBox(const QPointer<QWidget>& form, const QPointer<QWidget>& control) {
  if (!form || !control) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != form) {
    QTimer::singleShot(kModalPollMs, form, [form, control] { FocusWhenNoBox(form, control); });
    return;
  }
  control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void FocusInForm(QWidget* control) {
  if (!control) return;
  QWidget* form = control->parentWidget();
  while (form && !form->isWindow()) form = form->parentWidget();
  if (!form) return;
  QMetaObject::invokeMethod(
      form, [f = QPointer<QWidget>(form), c = QPointer<QWidget>(control)] { FocusWhenNoBox(f, c); },
      Qt::QueuedConnection);
}

}  // namespace gui
