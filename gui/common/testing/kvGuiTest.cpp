#include "gui/common/testing/kvGuiTest.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLWidget>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <cstdlib>

namespace guitest {

// ---- pictures ---------------------------------------------------------------------------------

QString artefactDir() {
  QString dir = qEnvironmentVariable("KV_ARTEFACTS");
  if (dir.isEmpty()) {
    // Run by hand: the program's name as kv_gui_library names the folder by default.
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Both ends are stripped: kv_shell_gltests and kv_shell_tests alike give the folder "shell".
    program.remove(QRegularExpression("^kv_")).remove(QRegularExpression("_(gl)?tests$"));
    dir = QString(KV_ARTEFACTS_ROOT) + "/" + program;
  }
  QDir().mkpath(dir);
  return dir + "/";
}

namespace {

// The image is returned even when saving failed, so the probes that follow still have something to
// check.
QImage Keep(const QImage& img, const QString& name) {
  const QString file = artefactDir() + name + ".png";
  if (!img.save(file, "PNG"))
    ADD_FAILURE() << "the picture " << file.toStdString() << " was not written";
  return img;
}

std::string ColourText(QRgb c) {
  return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).toStdString();
}

// The tolerance is inclusive and applies to each channel alone: with tol 2, red 100 accepts 98 to
// 102. Alpha is not compared.
bool Near(QRgb p, const QColor& c, int tol) {
  return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol &&
         std::abs(qBlue(p) - c.blue()) <= tol;
}

// Called before a pixel is read, since QImage::pixel gives no usable colour outside the picture.
bool Inside(const QImage& img, int x, int y, const std::source_location& at) {
  if (img.valid(x, y)) return true;
  ADD_FAILURE_AT(at.file_name(), at.line())
      << "pixel (" << x << ", " << y << ") outside the picture of " << img.width() << " x "
      << img.height();
  return false;
}

}  // namespace

QImage shot(QWidget& w, const QString& name) {
  return Keep(w.grab().toImage(), name);
}

QImage glshot(QOpenGLWidget& w, const QString& name) {
  return Keep(w.grabFramebuffer(), name);
}

// ---- probes -----------------------------------------------------------------------------------

bool expectColour(const QImage& img, int x, int y, const QColor& colour, int tol,
                  std::source_location at) {
  if (!Inside(img, x, y, at)) return false;
  const QRgb p = img.pixel(x, y);
  if (Near(p, colour, tol)) return true;
  ADD_FAILURE_AT(at.file_name(), at.line())
      << "pixel (" << x << ", " << y << ") is " << ColourText(p) << ", not "
      << ColourText(colour.rgb()) << " within " << tol;
  return false;
}

int countColour(const QImage& img, const QRect& rect, const QColor& colour, int tol) {
  // Clipping keeps the pixel reads valid; a rectangle wholly outside the picture becomes empty and
  // counts 0.
  const QRect r = rect & img.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += Near(img.pixel(x, y), colour, tol) ? 1 : 0;
  return n;
}

bool expectHue(const QImage& img, int x, int y, const QColor& colour, int tolDegrees,
               std::source_location at) {
  if (!Inside(img, x, y, at)) return false;
  const QColor p = QColor::fromRgb(img.pixel(x, y));
  const int want = colour.hsvHue();
  // Weakly saturated pixels (below 40 of 255) have no dependable hue and count as grey, -1. An
  // expected colour that is itself grey also has hue -1, so it can't match.
  const int got = p.hsvSaturation() >= 40 ? p.hsvHue() : -1;
  int diff = std::abs(got - want);
  // Hue is a circle: 355 against 5 differs by 350 one way and 10 the other, and the shorter way
  // counts.
  diff = std::min(diff, 360 - diff);
  if (got >= 0 && want >= 0 && diff <= tolDegrees) return true;
  ADD_FAILURE_AT(at.file_name(), at.line())
      << "pixel (" << x << ", " << y << ") is " << ColourText(p.rgb()) << " of hue " << got
      << " (-1: grey), not of hue " << want << " within " << tolDegrees;
  return false;
}

// ---- events -----------------------------------------------------------------------------------

namespace {

void Deliver(QWidget& w, bool press, Qt::MouseButton button, std::optional<QPoint> at) {
  const QPoint pos = at ? *at : w.rect().center();
  QWidget* popup = QApplication::activePopupWidget();
  // A popup that is neither the widget nor its ancestor gets the event through its window, at the
  // same screen point in its own coordinates, which may lie outside it. Sent straight to the
  // widget, the event would pass the popup by.
  if (popup && popup != &w && !popup->isAncestorOf(&w) && popup->windowHandle()) {
    QWindow* win = popup->windowHandle();
    const QPoint local = win->mapFromGlobal(w.mapToGlobal(pos));
    if (press)
      QTest::mousePress(win, button, {}, local);
    else
      QTest::mouseRelease(win, button, {}, local);
  } else if (press) {
    QTest::mousePress(&w, button, {}, pos);
  } else {
    QTest::mouseRelease(&w, button, {}, pos);
  }
}

}  // namespace

void userPress(QWidget& w, Qt::MouseButton button, std::optional<QPoint> at) {
  Deliver(w, true, button, at);
}

void userRelease(QWidget& w, Qt::MouseButton button, std::optional<QPoint> at) {
  Deliver(w, false, button, at);
}

void userClick(QWidget& w, Qt::MouseButton button, std::optional<QPoint> at) {
  // The press may delete the widget, for example by closing its window; the guarded pointer then
  // skips the release.
  QPointer<QWidget> alive(&w);
  userPress(w, button, at);
  if (alive) userRelease(w, button, at);
  QCoreApplication::processEvents();
}

// The timer also fires inside the event loop of a dialog's exec(), which is how the action runs
// while the test is blocked there.
OnModal::OnModal(std::function<void(QWidget&)> action, std::source_location at)
    : action_(std::move(action)), at_(at), before_(QApplication::activeModalWidget()) {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start();
}

OnModal::~OnModal() {
  timer_.stop();
  if (!ran_) ADD_FAILURE_AT(at_.file_name(), at_.line()) << "no modal dialog opened";
}

void OnModal::poll() {
  QWidget* w = QApplication::activeModalWidget();
  if (!ran_) {
    if (w && w != before_ && w->isVisible()) {
      // Set before the action, which may run events itself, so that a further poll can't start it
      // a second time.
      ran_ = true;
      dialog_ = w;
      actedAt_ = std::chrono::steady_clock::now();
      action_(*w);
    }
    return;
  }
  // The guarded pointer is null once the dialog is deleted, so a closed and a destroyed dialog
  // both end the polling.
  if (!dialog_ || !dialog_->isVisible()) {
    timer_.stop();
    return;
  }
  if (std::chrono::steady_clock::now() - actedAt_ > std::chrono::seconds(10)) {
    ADD_FAILURE_AT(at_.file_name(), at_.line()) << "the dialog stayed open after the action";
    timer_.stop();
    if (auto* d = qobject_cast<QDialog*>(dialog_.data()))
      d->reject();
    else
      dialog_->close();
  }
}

// ---- recording doubles -----------------------------------------------------------------------

QMessageBox::StandardButton RecordingMessages::Show(QWidget*, const gui::MessageBoxRequest& box) {
  // Recorded before the answer is chosen. A queued answer is returned without checking that the
  // box offers that button. With neither queue nor default, the lowest button bit wins: Yes and No
  // together give Yes.
  boxes.push_back(box);
  if (!answers.empty()) {
    const QMessageBox::StandardButton a = answers.front();
    answers.pop_front();
    return a;
  }
  if (box.defaultButton != QMessageBox::NoButton) return box.defaultButton;
  for (unsigned b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
    if (box.buttons & b) return static_cast<QMessageBox::StandardButton>(b);
  return QMessageBox::NoButton;
}

QStringList RecordingMessages::texts() const {
  QStringList t;
  for (const auto& b : boxes) t.append(b.text);
  return t;
}

QStringList RecordingFileChooser::Choose(QWidget*, const gui::FileRequest& request) {
  requests.push_back(request);
  if (answers.empty()) return {};
  QStringList a = answers.front();
  answers.pop_front();
  return a;
}

bool RecordingShellOpen::Open(const QString& target) {
  opened.append(target);
  return result;
}

RecordingServices::RecordingServices() {
  gui::setMessages(&messages);
  gui::setFileChooser(&files);
  gui::setShellOpen(&shell);
}

// The body runs before the members are destroyed, so no service pointer is left to a dead double.
// It sets null, not the earlier pointers, so these objects must not be nested.
RecordingServices::~RecordingServices() {
  gui::setMessages(nullptr);
  gui::setFileChooser(nullptr);
  gui::setShellOpen(nullptr);
}

// ---- environment ---------------------------------------------------------------------------

void EnvGuard::set(const char* name, const std::optional<QString>& value) {
  bool known = false;
  for (const auto& s : saved_) known = known || s.first == name;
  // Only the first change of a name saves its value; a second set would otherwise save the test's
  // own value. Unset is kept apart from set but empty, so each is restored as it was.
  if (!known)
    saved_.push_back({name, qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt});
  if (value)
    qputenv(name, value->toUtf8());
  else
    qunsetenv(name);
}

EnvGuard::~EnvGuard() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      qputenv(it->first.c_str(), *it->second);
    else
      qunsetenv(it->first.c_str());
  }
}

}  // namespace guitest
