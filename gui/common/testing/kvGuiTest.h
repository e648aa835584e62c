// The harness of the GUI tests (library kv_guitest, with the test main guitest_main.cpp):
// pictures of widgets as artefacts, pixel probes, answers to modal dialogs, clicks as a user
// makes them, and recording doubles of the services of gui/common/kvServices.h.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "gui/common/kvServices.h"

class QOpenGLWidget;
class QWidget;

// Texts in the tests' messages as text.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace guitest {

// ---- pictures ---------------------------------------------------------------------------------

// The folder of the program's pictures, <build>/artefacts/<program>/ (KV_ARTEFACTS), created.
QString artefactDir();
// The widget as drawn (QWidget::grab), written to <artefactDir>/<name>.png.
QImage shot(QWidget& w, const QString& name);
// The GL widget's frame buffer (QOpenGLWidget::grabFramebuffer), written the same way.
QImage glshot(QOpenGLWidget& w, const QString& name);

// ---- probes -----------------------------------------------------------------------------------

// Whether each channel of the pixel is within tol of the colour's; a failure names the pixel,
// its colour and the one expected, at the caller's line.
bool expectColour(const QImage& img, int x, int y, const QColor& colour, int tol = 0,
                  std::source_location at = std::source_location::current());
// The number of pixels of the rectangle whose channels are within tol of the colour's.
int countColour(const QImage& img, const QRect& rect, const QColor& colour, int tol = 0);
// Whether the pixel has the hue of the colour within tol degrees (and is not grey): for lit
// GL surfaces, whose brightness depends on the light.
bool expectHue(const QImage& img, int x, int y, const QColor& colour, int tolDegrees = 10,
               std::source_location at = std::source_location::current());

// ---- events -----------------------------------------------------------------------------------

// A press and release of the mouse button on the widget (at its centre by default) as the
// window system delivers them: while a popup menu is open, the popup gets them first (so a
// click outside it closes it, as a user's does).
void userPress(QWidget& w, Qt::MouseButton button = Qt::LeftButton,
               std::optional<QPoint> at = std::nullopt);
void userRelease(QWidget& w, Qt::MouseButton button = Qt::LeftButton,
                 std::optional<QPoint> at = std::nullopt);
void userClick(QWidget& w, Qt::MouseButton button = Qt::LeftButton,
               std::optional<QPoint> at = std::nullopt);

// Acts on the next modal dialog that opens while it lives (not on one already open when it is
// made): the action answers it (fills it, clicks OK). A dialog still open 10 s after the
// action is closed, and the test fails, so a test cannot hang in exec(). The destructor fails
// the test when no dialog opened.
class OnModal {
 public:
  explicit OnModal(std::function<void(QWidget&)> action,
                   std::source_location at = std::source_location::current());
  ~OnModal();
  OnModal(const OnModal&) = delete;
  OnModal& operator=(const OnModal&) = delete;
  bool ran() const { return ran_; }

 private:
  void poll();
  std::function<void(QWidget&)> action_;
  std::source_location at_;
  QPointer<QWidget> before_;
  QPointer<QWidget> dialog_;
  QTimer timer_;
  std::chrono::steady_clock::time_point actedAt_;
  bool ran_ = false;
};

// ---- recording doubles of the services -------------------------------------------------------

// Records each box and answers it with the next queued answer, else its default button (else
// its first).
class RecordingMessages : public gui::Messages {
 public:
  std::vector<gui::MessageBoxRequest> boxes;
  std::deque<QMessageBox::StandardButton> answers;
  QMessageBox::StandardButton Show(QWidget* parent, const gui::MessageBoxRequest& box) override;
  // The texts of the boxes shown, in order.
  QStringList texts() const;
};

// Records each request and answers it with the next queued list of files, else none (the
// dialog cancelled).
class RecordingFileChooser : public gui::FileChooser {
 public:
  std::vector<gui::FileRequest> requests;
  std::deque<QStringList> answers;
  QStringList Choose(QWidget* parent, const gui::FileRequest& request) override;
};

// Records each target and opens nothing.
class RecordingShellOpen : public gui::ShellOpen {
 public:
  QStringList opened;
  bool result = true;
  bool Open(const QString& target) override;
};

// The three doubles, installed for the lifetime of the object.
struct RecordingServices {
  RecordingMessages messages;
  RecordingFileChooser files;
  RecordingShellOpen shell;
  RecordingServices();
  ~RecordingServices();
  RecordingServices(const RecordingServices&) = delete;
  RecordingServices& operator=(const RecordingServices&) = delete;
};

// ---- environment ---------------------------------------------------------------------------

// Sets (or, with nullopt, unsets) environment variables for a test and restores them.
class EnvGuard {
 public:
  EnvGuard() = default;
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  void set(const char* name, const std::optional<QString>& value);

 private:
  std::vector<std::pair<std::string, std::optional<QByteArray>>> saved_;
};

}  // namespace guitest
