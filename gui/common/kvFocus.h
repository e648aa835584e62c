// Focus after an input error: the control that was left with a wrong value takes the focus
// back.
#pragma once

class QWidget;

namespace gui {

// Makes the control the focused control of the window that holds it (found up its chain of
// parent widgets; nothing when it has none). The focus is set by a queued call, once the
// handler that called this has returned and no other modal window (the error box) is open: so
// the focus change under way and the box finish first, and the box's activation cannot take
// the focus from the control again (a second focus-out of the control, a second box). The
// control and its form may be deleted before the call runs.
void FocusInForm(QWidget* control);

}  // namespace gui
