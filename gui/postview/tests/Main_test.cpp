// fieldscope's main window on the real-run cases: the start with and without a grid file, the
// missing file, the case cameras written before a case is freed and the settings kept in the
// ini file.
#include "gui/postview/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/common/About.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aSchemes.h"

namespace fieldscope {
namespace {

// Drives the main window through starting, opening, switching and closing cases and checks what is
// left on disk. Window and test share one TFieldscopeContext: the test reads CurrentDoc and
// changes Settings there, and the window stores the camera when a case is replaced or the window
// closes. A case given as an argument opens only after the first paint, so the tests show the
// form, wait until it is exposed and call Settle before they look. HOME points into a temporary
// folder, and cases whose cameras are to be written are copied there first.
QString RealRun(const QString& run, const QString& file) {
  return QString(KV_REALRUNS) + "/" + run + "/" + file;
}

// The state of the six view buttons and of their menu entries.
struct TViews {
  // The order matters: Buttons, Items and the expected values fill these fields by position.
  bool grid, vector, field, user, l2, track;
  // Compares the six flags in one go, so a test states the whole row of views instead of single
  // buttons.
  bool operator==(const TViews&) const = default;
};
// Keeps the order of the fields in TViews; two swapped entries would still compile, as they are
// all bool.
TViews Buttons(const TMainForm& f) {
  return {f.GridButton->isEnabled(), f.VectorButton->isEnabled(), f.FieldButton->isEnabled(),
          f.UserButton->isEnabled(), f.L2Button->isEnabled(),     f.TrackButton->isEnabled()};
}
// Same order as Buttons, so both results can be compared with the same expected value.
TViews Items(const TMainForm& f) {
  return {f.GridItem->isEnabled(), f.VectorItem->isEnabled(), f.FieldItem->isEnabled(),
          f.UserItem->isEnabled(), f.L2Item->isEnabled(),     f.TrackItem->isEnabled()};
}
// gtest finds this by argument lookup and prints it when a comparison fails, as six digits: a case
// with the first four views on reads 111100.
void PrintTo(const TViews& v, std::ostream* os) {
  *os << v.grid << v.vector << v.field << v.user << v.l2 << v.track;
}
constexpr TViews kNone{false, false, false, false, false, false};

// What the window held when its background was first painted.
class FirstPaint : public QObject {
 public:
  // Make it after the form and before show(), or the first paint is missed. Being declared later
  // it is destroyed first, and Qt then drops the filter from the paint box.
  FirstPaint(TMainForm& form, const TFieldscopeContext& context,
             const guitest::RecordingMessages& messages)
      : form_(form), context_(context), messages_(messages) {
    form.BGPaintBox->installEventFilter(this);
  }
  bool painted = false, hadDoc = false;
  std::size_t boxes = 0;
  TViews views{};
  // Runs before the paint box handles the event, so it records the state the window had on
  // entering its first paint. Later paints are ignored.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !painted) {
      painted = true;
      hadDoc = bool(context_.CurrentDoc);
      boxes = messages_.boxes.size();
      views = Buttons(form_);
    }
    // False passes the event on; true would keep the background from being painted at all.
    return false;
  }

 private:
  // References, not copies: the filter has to see the values at the time of the paint, not those
  // at construction.
  TMainForm& form_;
  const TFieldscopeContext& context_;
  const guitest::RecordingMessages& messages_;
};

class MainWindow : public ::testing::Test {
 protected:
  // Each test its own ini file: the tests run side by side.
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no window runs without its own
    // folder.
    ASSERT_TRUE(dir.isValid());
    // Set before a test builds its form, so the ini file is looked for and written under this
    // folder.
    env.set("HOME", dir.path());
  }
  // A copy of the real run's case in the test's folder.
  QString CopyCase(const QString& run) {
    // The camera file is written beside the grid file; working on a copy keeps the real run's
    // folder unchanged.
    const QString to = dir.filePath(run);
    std::filesystem::copy(RealRun(run, "").toStdString(), to.toStdString(),
                          std::filesystem::copy_options::recursive);
    // Ends in a slash, so callers append the file name directly.
    return to + "/";
  }
  // Waits until the posted opening has run.
  static void Settle() {
    // qWait runs the event loop, which a plain sleep would not do; the posted opening is handled
    // in one of these five rounds of 10 ms.
    for (int i = 0; i < 5; ++i) QTest::qWait(10);
  }
  guitest::RecordingServices services;
  QTemporaryDir dir;
  guitest::EnvGuard env;
};

TEST_F(MainWindow, StartsWithTheCaseOnceTheWindowIsPainted) {
  TFieldscopeContext context;
  TMainForm form(context, {RealRun("heatcav", "heatcav.kgr")});
  EXPECT_EQ(form.windowTitle(), "Постпроцессор Kvor:");
  EXPECT_EQ(form.OpenButton->toolTip(), "Открыть файлы результата     ");
  EXPECT_EQ(form.TrackButton->toolTip(), "Траектории частиц    ");
  EXPECT_EQ(form.ExitButton->toolTip(), "Выход     ");
  EXPECT_EQ(form.TrackItem->text(), "Траектории частиц");
  // The file is already known to the form, but nothing is open yet and the views stay off.
  EXPECT_EQ(Items(form), kNone);
  // Installed before show(), which brings the first paint.
  FirstPaint first(form, context, services.messages);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Settle();
  // Drawn before the case opens: the tiled background, every view off.
  EXPECT_TRUE(first.painted);
  // The document must be missing at that moment, although the form was given a file to open.
  EXPECT_FALSE(first.hadDoc);
  EXPECT_EQ(first.views, kNone);
  const QImage shot = guitest::shot(*form.BGPaintBox, "main_before_open");
  const QImage tile = BackgroundTile().toImage();
  // The tile repeats every 120 pixels, so a point is compared with its remainder: (130, 50) with
  // tile pixel (10, 50), (361, 119) with (1, 119). The points lie in different tiles, which shows
  // the repetition and not just one copy.
  for (const QPoint p : {QPoint(5, 7), QPoint(130, 50), QPoint(250, 245), QPoint(361, 119)})
    guitest::expectColour(shot, p.x(), p.y(), tile.pixelColor(p.x() % 120, p.y() % 120));
  // The exit button at the right end.
  EXPECT_GT(form.ExitButton->x(), form.width() - 2 * form.ExitButton->width());

  // ASSERT, as the next lines read through the pointer.
  ASSERT_TRUE(context.CurrentDoc);
  EXPECT_EQ(form.windowTitle(),
            "Постпроцессор Kvor: " + context.CurrentDoc->Title + "[ heatcav.kgr]");
  // This case turns on grid, vector, field and user; the l2 and track views stay off.
  const TViews open{true, true, true, true, false, false};
  EXPECT_EQ(Buttons(form), open);
  EXPECT_EQ(Items(form), open);
  EXPECT_TRUE(services.messages.boxes.empty());
  guitest::shot(form, "main_heatcav");
}

TEST_F(MainWindow, NoArgumentMissingFileAndAnotherExtension) {
  {
    TFieldscopeContext context;
    TMainForm form(context, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Settle();
    // Without an argument there is neither a case nor a message about a missing file.
    EXPECT_FALSE(context.CurrentDoc);
    EXPECT_TRUE(services.messages.boxes.empty());
    EXPECT_EQ(Buttons(form), kNone);
  }
  {
    const QString missing = dir.filePath("nothing.kgr");
    TFieldscopeContext context;
    TMainForm form(context, {missing});
    FirstPaint first(form, context, services.messages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Settle();
    EXPECT_TRUE(first.painted);
    EXPECT_EQ(first.boxes, 0u);  // the window first
    // ASSERT, since the next checks index the list.
    ASSERT_EQ(services.messages.boxes.size(), 1u);
    EXPECT_EQ(services.messages.boxes[0].text, "Отсутствует Файл:\n" + missing);
    EXPECT_EQ(services.messages.boxes[0].buttons, QMessageBox::Yes);
    EXPECT_EQ(Buttons(form), kNone);
    EXPECT_EQ(form.windowTitle(), "Постпроцессор Kvor:");
    // A missing file leaves the open case open.
    form.OpenCase(RealRun("heatcav", "heatcav.kgr"));
    ASSERT_TRUE(context.CurrentDoc);
    form.OpenCase(missing);
    // The check for the file comes before the old case is given up, so a wrong name costs the user
    // nothing.
    EXPECT_TRUE(context.CurrentDoc);
    EXPECT_TRUE(form.GridButton->isEnabled());
  }
  {
    TFieldscopeContext context;
    // Another file of the same case: the case name loses the extension, while the title keeps the
    // file name as it was given.
    TMainForm form(context, {RealRun("heatcav", "heatcav.kphi")});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Settle();
    ASSERT_TRUE(context.CurrentDoc);
    EXPECT_EQ(context.CurrentDoc->CaseName, "heatcav");
    EXPECT_TRUE(form.windowTitle().endsWith("[ heatcav.kphi]"));
  }
}

TEST_F(MainWindow, CaseCamerasAreWrittenBeforeTheCaseIsFreed) {
  const QString a = CopyCase("heatcav"), b = CopyCase("pipe");
  TFieldscopeContext context;
  TMainForm form(context, {});
  form.OpenCase(a + "heatcav.kgr");
  ASSERT_TRUE(context.CurrentDoc);
  // as the grid window leaves it after a rotation
  scene::TCameraRecord& cam = context.Settings.CaseCamera;
  // FlagSet marks the camera as worth saving. Without it no .cam file is written, as the check on
  // pipe.cam at the end shows.
  cam.FlagSet = true;
  cam.Zoom = 2.5f;
  // Opening the second case is what writes the first one's camera, next to the first grid file.
  form.OpenCase(b + "pipe.kgr");
  ASSERT_TRUE(QFile::exists(a + "heatcav.cam"));
  EXPECT_FALSE(context.Settings.CaseCamera.FlagSet);  // pipe has no camera file
  // Fresh settings, so the flag and the zoom can only come from the file.
  TPostSettings read;
  LoadCameraSettings(a + "heatcav.cam", read);
  EXPECT_TRUE(read.CaseCamera.FlagSet);
  EXPECT_FLOAT_EQ(read.CaseCamera.Zoom, 2.5f);

  // Opened again: the camera read back; a read-only camera file keeps its bytes.
  form.OpenCase(a + "heatcav.kgr");
  EXPECT_TRUE(context.Settings.CaseCamera.FlagSet);
  EXPECT_FLOAT_EQ(context.Settings.CaseCamera.Zoom, 2.5f);
  QFile camFile(a + "heatcav.cam");
  // From here the file can't be written by its owner, and both ways of leaving a case are tried
  // against it: opening another one and closing the window.
  ASSERT_TRUE(camFile.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(camFile.open(QIODevice::ReadOnly));
  const QByteArray bytes = camFile.readAll();
  camFile.close();
  // 7 and later 9 differ from the stored 2.5, so a write would change the bytes.
  context.Settings.CaseCamera.Zoom = 7;
  form.OpenCase(b + "pipe.kgr");
  form.OpenCase(a + "heatcav.kgr");
  context.Settings.CaseCamera.Zoom = 9;
  // Closing frees the case as well, hence no current document afterwards.
  form.close();
  EXPECT_FALSE(context.CurrentDoc);
  ASSERT_TRUE(camFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(camFile.readAll(), bytes);
  camFile.close();
  // A camera never set writes no file.
  EXPECT_FALSE(QFile::exists(b + "pipe.cam"));
}

TEST_F(MainWindow, ClosingWritesTheCameraAndTheIniKeepsTheSettings) {
  const QString a = CopyCase("heatcav");
  {
    // The inner block destroys the first window and its context, so the second pair below can take
    // the settings only from disk.
    TFieldscopeContext context;
    TMainForm form(context, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Resized after the window is exposed, so the size set while showing it doesn't replace this
    // one.
    form.resize(700, 380);
    form.OpenCase(a + "heatcav.kgr");
    context.Settings.CaseCamera.FlagSet = true;
    context.Settings.CaseCamera.Zoom = 1.75f;
    context.Settings.TableFormat = "%9.3f";
    form.close();
  }
  TPostSettings read;
  LoadCameraSettings(a + "heatcav.cam", read);
  EXPECT_FLOAT_EQ(read.CaseCamera.Zoom, 1.75f);
  // A second start with the same HOME: the table format and the window size must come back from
  // the ini file.
  TFieldscopeContext context;
  TMainForm form(context, {});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(context.Settings.TableFormat, "%9.3f");
  EXPECT_EQ(form.size(), QSize(700, 380));
}

TEST_F(MainWindow, ColourSchemesAndTheAboutBox) {
  TFieldscopeContext context;
  TMainForm form(context, {});
  // Declared after its parent form and so destroyed before it; the other way round the form would
  // delete an object that lives on the stack.
  gui::TAboutBox about(&form);
  context.AboutBox = &about;
  // Save a scheme, change a colour, load the scheme back.
  const QString scheme = dir.filePath("my.cgl");
  context.Settings.ColorGrid = 0x123456;
  services.files.answers.push_back({scheme});
  form.N9->trigger();
  ASSERT_TRUE(QFile::exists(scheme));
  // Overwritten on purpose, so that 0x123456 can only return through the scheme file.
  context.Settings.ColorGrid = 0;
  services.files.answers.push_back({scheme});
  form.N8->trigger();
  EXPECT_EQ(context.Settings.ColorGrid, 0x123456);
  // One request for saving and one for loading, in that order.
  ASSERT_EQ(services.files.requests.size(), 2u);
  EXPECT_EQ(services.files.requests[0].mode, gui::FileRequest::Mode::Save);
  EXPECT_EQ(services.files.requests[1].filter, "Color схемы (*.[cC][gG][lL]);;Все файлы (*)");
  // An unwritable scheme file: the write-failure box.
  services.files.answers.push_back({dir.filePath("no/such/my.cgl")});
  form.N9->trigger();
  ASSERT_EQ(services.messages.boxes.size(), 1u);
  EXPECT_TRUE(services.messages.boxes[0].text.startsWith("Ошибка записи файла\n"));
  // The open dialog of grid files.
  form.OpenButton->click();  // cancelled: nothing opens
  // No answer was queued for this click, which counts as a cancelled dialog.
  EXPECT_FALSE(context.CurrentDoc);
  EXPECT_EQ(services.files.requests.back().filter,
            "Grid Файлы (*.KGR) (*.[kK][gG][rR]);;Все файлы (*.*) (*)");
  services.files.answers.push_back({RealRun("heatcav", "heatcav.kgr")});
  form.OpenItem->trigger();
  EXPECT_TRUE(context.CurrentDoc);

  guitest::OnModal box([&](QWidget& w) {
    // Compared by address: the window shown must be the box from the context, not a new one.
    EXPECT_EQ(&w, &about);
    // The box takes its name, version and link from the settings, so the expected texts are read
    // from there too.
    EXPECT_EQ(about.NameApp->text(), context.Settings.EditionTitle);
    EXPECT_EQ(about.Version->text(), "Версия " + context.Settings.EditionVersion);
    EXPECT_EQ(about.URLLabel->text(), context.Settings.EditionLink);
    about.OKButton->click();
  });
  // Blocks until the handler above has clicked OK.
  form.N7->trigger();
}

}  // namespace
}  // namespace fieldscope
