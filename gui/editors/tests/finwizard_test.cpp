// finwizard: the .instl file it writes and reads, and finmesh run on it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "gui/common/kvConfig.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/editors/RunCaptured.h"
#include "gui/editors/finwizardForm.h"

namespace {

using finwizard::TMainForm;

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Finwizard : public testing::Test {
 protected:
  // The working folder's name holds a blank, so every path the tests hand to the form, and the
  // folder finmesh works on, contains one.
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
    env_.set("KVOR7QT", QString(KV_STAGE) + "/");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("with blank"));
    folder_ = dir_.filePath("with blank");
  }
  QString File(const QString& name) const { return folder_ + "/" + name; }
  // ASSERT_TRUE leaves just this helper when the file cannot be opened, and it needs a function
  // returning void; the test is marked failed but its body goes on.
  void Write(const QString& name, const QByteArray& bytes) const {
    QFile f(File(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir home_, dir_;
  QString folder_;
  guitest::EnvGuard env_;
  guitest::RecordingServices services_;
};

// What an untouched form writes after New. R is 1.0 here although its control shows 0.0 before
// New, so the command itself fills in starting values.
const QByteArray kDefault =
    "TITLE = Create by finmesh\nTUBE_TYPE = polygon\nR = 1.0\nS = 1.0\nZ0 = 0.0\nZ1 = 0.0\n"
    "N = 1\nPhiBeg = 0\nPhiEnd = 360\nNPhi = 32\nIsBIN = .true.\nNPoint = 0\n";

TEST(FinwizardNames, StlNameFromTheFirstDot) {
  EXPECT_EQ(finwizard::StlName("tube.instl"), "tube.stl");
  EXPECT_EQ(finwizard::StlName("a.b.instl"), "a.stl");
  // Without a dot the whole name is kept and "stl" is put straight after it.
  EXPECT_EQ(finwizard::StlName("plain"), "plainstl");
}

TEST(FinwizardNames, CapturedLines) {
  // A carriage return with a line feed is one break, either of them alone is one too, and a break
  // at the end adds no empty line.
  EXPECT_EQ(finwizard::CapturedLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
  // These bytes are not valid UTF-8, since 0xD2 would need a continuation byte after it and 0xF0
  // is none; the next check gives the same word as valid UTF-8.
  EXPECT_EQ(finwizard::CapturedLines("\xD2\xF0\xF3\xE1\xE0\n"), QStringList{"Труба"});  // CP1251
  EXPECT_EQ(finwizard::CapturedLines(QString("Труба\n").toUtf8()), QStringList{"Труба"});
}

TEST_F(Finwizard, NewSaveAndRunFinmesh) {
  TMainForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Диалоговый интерфейс к утилите finmesh");
  EXPECT_EQ(form.size(), QSize(772, 591));
  EXPECT_FALSE(form.SaveButton->isEnabled());
  EXPECT_EQ(form.R_Edit->text(), "0.0");

  services_.files.answers.push_back({File("tube.instl")});
  form.NewButton->click();
  EXPECT_EQ(form.File_Edit->text(), File("tube.instl"));
  EXPECT_TRUE(form.SaveButton->isEnabled());
  EXPECT_EQ(form.StlName, "tube.stl");
  // The click returns after finmesh has ended, so its output and files can be checked without
  // waiting. With no points finmesh complains in the output pane, and no box appears.
  form.SaveButton->click();
  EXPECT_EQ(Read(File("tube.instl")), kDefault);
  const QString first = form.OutMemo->toPlainText();
  EXPECT_TRUE(first.contains("Ошибка :-( Не указано необходимое количество точек"))
      << first.toStdString();
  EXPECT_FALSE(QFileInfo::exists(File("tube.stl")));
  EXPECT_TRUE(services_.messages.boxes.empty());

  // Five lines with one blank give four points: the blank line is skipped without leaving a gap in
  // the numbers, and the leading space of the third line is dropped.
  form.PointMemo->setPlainText("0 0\n\n 0.1 0.5\n0.2 0.5\n0.3 0\n");
  form.SaveButton->click();
  const QByteArray written = Read(File("tube.instl"));
  EXPECT_TRUE(written.endsWith("NPoint = 4\nP1 = 0 0\nP2 = 0.1 0.5\nP3 = 0.2 0.5\nP4 = 0.3 0\n"))
      << written.toStdString();
  const QString out = form.OutMemo->toPlainText();
  EXPECT_TRUE(out.contains("STL файл создан успешно: tube.stl")) << out.toStdString();
  EXPECT_FALSE(out.contains("Ошибка"));  // no line of the earlier run
  const QByteArray stl = Read(File("tube.stl"));
  ASSERT_GE(stl.size(), 84);
  // A binary STL has an 80-byte header, a 32-bit triangle count at offset 80 and 50 bytes for each
  // triangle, so one triangle makes 134 bytes. The size check above keeps this read inside the
  // array.
  const quint32 n = *reinterpret_cast<const quint32*>(stl.constData() + 80);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(stl.size(), 84 + 50 * static_cast<qsizetype>(n));
  guitest::shot(form, "finwizard");
}

TEST_F(Finwizard, OpenReadsTheKeys) {
  // One file covers the reader's cases: a comment line, keys and values in other letter case, a
  // quoted number, a word where a number belongs, a short logical value, a missing P2 and a key
  // after the points.
  Write("s.instl",
        "! a spiral\ntube_type = SCREW\nR = 2.5\nz1 = \"4\"\nN = many\nIsBIN = t\nNPoint = 3\n"
        "P1 = 0 0\nP3 = 1 1\nPhiBeg = 10\nTITLE = x\n");
  TMainForm form;
  services_.files.answers.push_back({File("s.instl")});
  form.OPenButton->click();
  EXPECT_EQ(form.TypeComboBox->currentIndex(), 1);
  EXPECT_EQ(form.R_Edit->text(), "2.5");
  EXPECT_EQ(form.LE_Edit->text(), "4");
  EXPECT_EQ(form.LB_Edit->text(), "0.0");  // a key the file lacks leaves its control
  EXPECT_EQ(form.NF_Edit->value(), 1);
  EXPECT_EQ(form.PHI_B_Edit->value(), 10);
  EXPECT_TRUE(form.BinCheckBox->isChecked());
  // The missing P2 leaves an empty line in its place. Writing the file again skips that line, so
  // the old P3 becomes P2 and NPoint falls from 3 to 2.
  EXPECT_EQ(form.PointMemo->toPlainText(), "0 0\n\n1 1");
  EXPECT_TRUE(form.SaveButton->isEnabled());
  EXPECT_TRUE(form.WriteInstlFile(File("s.instl")));
  EXPECT_TRUE(Read(File("s.instl")).endsWith("NPoint = 2\nP1 = 0 0\nP2 = 1 1\n"));

  // This file has no points at all, and the point list is emptied, unlike the other controls,
  // which keep their values when a key is missing.
  Write("a.b.instl", "IsBIN = .false.\n");
  services_.files.answers.push_back({File("a.b.instl")});
  form.OPenButton->click();
  EXPECT_EQ(form.StlName, "a.stl");
  EXPECT_FALSE(form.BinCheckBox->isChecked());
  EXPECT_EQ(form.PointMemo->toPlainText(), "");
}

TEST_F(Finwizard, FaultsShowBoxesAndTheWindowGoesOn) {
  // Replaces the value from SetUp and must come before the form is constructed.
  env_.set("KVOR7QT", dir_.path() + "/");  // an install folder without bin/finmesh
  TMainForm form;
  services_.files.answers.push_back({File("t.instl")});
  form.NewButton->click();
  form.SaveButton->click();
  ASSERT_EQ(services_.messages.boxes.size(), 1u);
  const QString text = services_.messages.boxes[0].text;
  EXPECT_TRUE(text.startsWith("Процесс \n" + dir_.path() + "/bin/finmesh -i:t.instl"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("\nне запустился ! Ошибка= 2")) << text.toStdString();
  EXPECT_EQ(Read(File("t.instl")).size(), kDefault.size());  // written before the run
  EXPECT_TRUE(form.SaveButton->isEnabled());

  // Called directly, so a second box belongs to the write alone and not to a run of finmesh.
  EXPECT_FALSE(form.WriteInstlFile(dir_.filePath("none/x.instl")));
  ASSERT_EQ(services_.messages.boxes.size(), 2u);
  EXPECT_TRUE(services_.messages.boxes[1].text.startsWith("Ошибка записи файла\n" +
                                                          dir_.filePath("none/x.instl")));
}

}  // namespace
