// The progress window of long reads over all result steps (reading a field at a point over
// time, user-variable histories, field ranges over all steps, time tables).
#pragma once

#include <QWidget>

class QProgressBar;

namespace gui {

class TAProcessControl : public QWidget {
 public:
  explicit TAProcessControl(QWidget* owner = nullptr);
  // A negative min becomes 0, a max below 2 becomes 2; the caption, the bar's range at min;
  // the window is shown centred on the screen, mapped (pending window-system
  // events run, user input excluded) and painted at once, before the work starts.
  void Start(const QString& caption, int min, int max);
  void SetPosition(int n);
  void Finish();  // hides the window
  QProgressBar* Gauge;
};

}  // namespace gui
