// contourpad's window: the start state, a new script built and drawn, mouse point entry, a
// build error marked in the editor, saving with its contour file, and the settings.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "gui/common/kvConfig.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/editors/MainFrm.h"
#include "gui/editors/SetDlg.h"

namespace {

using contourpad::TMainForm;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike; a comparison with expected bytes then fails instead of stopping the test.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Contourpad : public testing::Test {
 protected:
  // Runs before each test body, so both variables are in place before any form is constructed, and
  // each test starts with an empty home folder of its own.
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
  }
  // The fixed size and the short run of the event loop let the layout settle, because the tests
  // ask World2D for screen positions and pixels straight afterwards.
  std::unique_ptr<TMainForm> Shown() {
    auto form = std::make_unique<TMainForm>();
    form->resize(745, 511);
    form->show();
    QTest::qWait(30);
    return form;
  }
  // Types the script into the editor and builds it.
  static void Build(TMainForm& f, const QString& text) {
    f.KvorEdit->setText(text);
    f.CompBtn->click();
    QTest::qWait(20);
  }
  static QImage View(TMainForm& f) { return f.World2D->grab().toImage(); }
  QString File(const QString& name) const { return dir_.filePath(name); }
  // Members are destroyed in reverse order, so the recorded services and the environment guard go
  // before these folders are removed.
  QTemporaryDir home_, dir_;
  guitest::EnvGuard env_;
  guitest::RecordingServices services_;
};

TEST_F(Contourpad, NewScriptBuiltDrawnAndEntered) {
  auto form = Shown();
  EXPECT_TRUE(form->KvorEdit->text().isEmpty());
  EXPECT_TRUE(form->KvorEdit->isReadOnly());
  EXPECT_EQ(form->Panels[0]->text(), "[1,1]  ");
  form->CameraButton->click();  // no file open: a click adds nothing
  const QPoint centre = form->World2D->rect().center();
  QTest::mouseClick(form->World2D, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(form->KvorEdit->text().isEmpty());
  form->CameraButton->click();

  form->NNew->trigger();
  EXPECT_EQ(form->windowTitle(), "Утилита contourpad: (new)");
  EXPECT_EQ(form->KvorEdit->lines(), 7);
  EXPECT_FALSE(form->KvorEdit->isReadOnly());
  // The circle runs from 0 to 360 degrees in 37 points, so the steps are 10 degrees and the last
  // point falls on the first; the grid is expected to hold 36 rows, the first being (10, 0).
  Build(*form, form->KvorEdit->text() + "\nXMAX=20\nYMAX=20\nCIRCLE(0, 0, 10, 0, 360, 37)\n");
  EXPECT_TRUE(services_.messages.boxes.empty())
      << services_.messages.texts().join("|").toStdString();
  // Fatal on a mismatch, because the checks below dereference cells of row 0.
  ASSERT_EQ(form->Grid->rowCount(), 36);
  EXPECT_EQ(form->Grid->horizontalHeaderItem(1)->text(), "X");
  EXPECT_EQ(form->Grid->item(0, 0)->text(), "1");
  EXPECT_EQ(form->Grid->item(0, 1)->text(), "  1.000E+001");
  EXPECT_EQ(form->Grid->item(0, 2)->text(), "  0.000E+000");
  const QImage view = View(*form);
  const contourpad::TPixRect& r = form->World2D->PlotRect;
  const QPoint origin = form->World2D->WorldToScreen(0, 0);
  // Screen y grows downwards, so this pixel is up and right of the world origin, well inside the
  // circle of radius 10. The next check takes the plot's upper right corner, outside the circle,
  // which keeps the background grey.
  EXPECT_TRUE(guitest::expectColour(view, origin.x() + 3, origin.y() - 3, QColor(0, 0, 255)));
  EXPECT_TRUE(guitest::expectColour(view, r.right - 2, r.top + 2, QColor(0x80, 0x80, 0x80)));
  guitest::shot(*form, "contourpad");

  form->CameraButton->click();
  const QPoint at = form->World2D->WorldToScreen(12.5f, 15.0f);
  QTest::mouseMove(form->World2D, at);
  // A move and a release without a press are enough to enter a point. The line is compared by its
  // start alone, since going to whole pixels and back can change the later digits of 12.5.
  QTest::mouseRelease(form->World2D, Qt::LeftButton, {}, at);
  const QString line = form->KvorEdit->text(form->KvorEdit->lines() - 1);
  EXPECT_TRUE(line.startsWith("(12.")) << line.toStdString();
  EXPECT_EQ(form->Panels[1]->text(), line);
}

TEST_F(Contourpad, ABuildErrorIsMarkedInTheEditor) {
  auto form = Shown();
  form->NNew->trigger();
  // Leaves the editor's page first, so that finding page 0 in front afterwards shows that the
  // failed build brought it back.
  form->PageControl->setCurrentIndex(1);
  Build(*form, "XMAX=10\nFUNX(X, 0, 10\n");
  ASSERT_EQ(services_.messages.texts(), QStringList{"Неверная структура оператора !"});
  EXPECT_EQ(form->PageControl->currentIndex(), 0);
  EXPECT_EQ(form->Contour.ErrorLine, 2);
  EXPECT_EQ(form->KvorEdit->markersAtLine(1), 1);
  int line = 0, index = 0;
  form->KvorEdit->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(form->Panels[0]->text(), "[1,2]  ");
}

TEST_F(Contourpad, SavingWritesTheScriptAndOnlyABuiltContour) {
  auto form = Shown();
  form->NNew->trigger();
  Build(*form, "XMAX=20\nYMAX=20\nCIRCLE(0, 0, 10, 0, 360, 37)\n");
  // Answers are queued before the command that uses them; the next file dialog takes this one.
  services_.files.answers.push_back({File("c1.2gs")});
  form->NSave->trigger();
  EXPECT_EQ(Read(File("c1.2gs")), "XMAX=20\nYMAX=20\nCIRCLE(0, 0, 10, 0, 360, 37)\n");
  const QByteArray contour = Read(File("c1.2gr"));
  // The contour file as the core writes it for the script: the same bytes.
  contourpad::TEasyScript ref;
  ref.FileName = File("c1.2gs").toStdString();
  ref.SetLines({"XMAX=20", "YMAX=20", "CIRCLE(0, 0, 10, 0, 360, 37)"});
  contourpad::TContour built;
  ASSERT_TRUE(contourpad::CompileShape(built, ref, {}));
  // The window's contour is already in memory and its file is moved aside, so the file read below
  // can have come from the direct WriteContourFile call alone.
  ASSERT_TRUE(QFile::rename(File("c1.2gr"), File("window.2gr")));
  ASSERT_TRUE(contourpad::WriteContourFile(built, ref));
  EXPECT_EQ(contour, Read(File("c1.2gr")));
  EXPECT_EQ(contour.count("\n"), 36 + 2) << contour.left(80).toStdString();
  EXPECT_EQ(form->windowTitle(), "Утилита contourpad: (new)");  // until Save as
  EXPECT_EQ(services_.files.requests.size(), 1u);

  services_.files.answers.push_back({File("c1.2gs")});
  form->NOpen->trigger();  // opened again: no build yet
  EXPECT_EQ(form->windowTitle(), "Утилита contourpad: " + File("c1.2gs"));
  // The text now differs from anything built since the file was opened. Saving therefore writes
  // the script, warns, and leaves the contour file with its earlier bytes.
  form->KvorEdit->setText(form->KvorEdit->text() + "\n(1,1)\n");
  form->NSave->trigger();
  EXPECT_EQ(services_.messages.texts().back(), "Контур не построен: файл 2GR не изменен !");
  EXPECT_EQ(Read(File("c1.2gr")), contour);

  // The folder "none" does not exist, so the write must fail; the window has to report it and stay
  // open.
  services_.files.answers.push_back({File("none/x.2gs")});
  form->NSaveAs->trigger();
  EXPECT_TRUE(services_.messages.texts().back().startsWith("Ошибка записи файла\n"))
      << services_.messages.texts().join("|").toStdString();
  EXPECT_TRUE(form->isVisible());

  // The save prompt before New: No keeps the file as it is.
  form->KvorEdit->setText("XMAX=5\n");
  // The flag is set by hand, so the prompt does not depend on how setText leaves it. The 7 lines
  // checked at the end are those of a new script, which shows that No let the command go on.
  form->KvorEdit->setModified(true);
  services_.messages.answers.push_back(QMessageBox::No);
  form->NNew->trigger();
  EXPECT_EQ(services_.messages.boxes.back().text, "Файл был изменен !\rСохранить ?");
  EXPECT_EQ(form->KvorEdit->lines(), 7);
}

TEST_F(Contourpad, SettingsSurviveARestart) {
  {
    // The inner scope closes and destroys the first form before the second is made, so the second
    // can know the changed colours and font from the stored settings alone.
    auto form = Shown();
    EXPECT_EQ(form->Colors[1], QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(contourpad::TSetDialog::FontText(form->GraphFont), "Arial (10)");
    form->Colors = {QColor(1, 2, 3), QColor(200, 210, 220), QColor(0, 255, 0), QColor(255, 0, 0)};
    form->GraphFont.Font = QFont("DejaVu Sans", 12);
    form->close();
  }
  auto form = Shown();
  EXPECT_EQ(form->Colors[0], QColor(1, 2, 3));
  EXPECT_EQ(form->Colors[3], QColor(255, 0, 0));
  EXPECT_EQ(form->KvorEdit->paper(), QColor(1, 2, 3));
  EXPECT_EQ(form->GraphFont.Font.pointSize(), 12);
  const QImage view = View(*form);
  const contourpad::TPixRect& r = form->World2D->PlotRect;
  // No script is open, so the middle of the plot shows the plain background, Colors[1].
  EXPECT_TRUE(guitest::expectColour(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                                    QColor(200, 210, 220)));
  EXPECT_EQ(contourpad::TSetDialog::FontText(form->EditFont), "Lucida Console (10)");
}

}  // namespace
