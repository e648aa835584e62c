// The number-format dialog and the text-table export, answered as a user does; the tables are
// compared byte for byte.
#include "gui/postview/FrmDlg.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aCSVDlg.h"

namespace fieldscope {
namespace {

// Checks number formats at three levels: parsing and rebuilding a format text, the dialog that
// edits one, and the dialog that exports two columns as a text table. Execute blocks while a
// dialog is open, so the user's part is a callback held by a guitest::OnModal made beforehand; it
// gets the dialog, sets fields and ends it with OK or Cancel. File choices and message boxes go
// through the recording services: answers are queued before the click that needs them, and
// requests and boxes are checked afterwards. The export tests write into a temporary folder and
// read the table back.
TEST(FormatParts, ParseAndBuild) {
  const struct {
    const char* in;
    int length, decimals, kind;
    const char* built;
  } cases[] = {
      {"%12.5g", 12, 5, 2, "%12.5g"}, {"12.5g", 12, 4, 1, "%12.4e"}, {"%.3f", 0, 3, 0, "%.3f"},
      {"", 0, 3, 1, "%.3e"},          {"%12e", 0, 12, 1, "%.12e"},   {"%12.5x", 12, 4, 1, "%12.4e"},
      {"%a.2F", 0, 2, 0, "%.2f"},     {"%8.G", 8, 0, 2, "%8g"},
  };
  for (const auto& c : cases) {
    // The text is parsed and rebuilt, and the result need not equal the input. In "%12e" the
    // digits have no dot, so they count as decimals and come back as "%.12e"; "%8.G" has nothing
    // behind its dot, which gives 0 decimals and "%8g".
    const TFormatParts p = ParseFormat(c.in);
    EXPECT_EQ(p.Length, c.length) << c.in;
    EXPECT_EQ(p.Decimals, c.decimals) << c.in;
    EXPECT_EQ(p.Kind, c.kind) << c.in;
    EXPECT_EQ(BuildFormat(p), c.built) << c.in;
  }
  // A length or a decimals count of 0 is left out of the text.
  EXPECT_EQ(BuildFormat({0, 0, 1}), "%e");
  // Kind -1, which QButtonGroup::checkedId() also returns when no button is checked, adds no
  // letter.
  EXPECT_EQ(BuildFormat({7, 0, -1}), "%7");
}

// Runs the format dialog on the format with the action as the user.
QString RunFormat(QString format, const std::function<void(TFormatDialog&)>& action) {
  TFormatDialog dialog;
  // Has to exist before Execute, which returns only after the action has closed the dialog. The
  // cast to a reference throws if some other window turns up.
  guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TFormatDialog&>(w)); });
  // Execute changes the format in place; format is a by-value copy, so returning it shows the
  // caller what the dialog left there.
  dialog.Execute(format, QFont("Tahoma", 9));
  return format;
}

TEST(FormatDialog, ShowsThePartsAndTheSampleAndKeepsTheFormatOnCancel) {
  EXPECT_EQ(RunFormat("%12.5g",
                      [](TFormatDialog& d) {
                        EXPECT_EQ(d.LenEdit->value(), 12);
                        EXPECT_EQ(d.DigEdit->value(), 5);
                        EXPECT_EQ(d.RGItems->checkedId(), 2);
                        // The sample is ten times pi: five significant digits give 31.416, six
                        // characters, padded on the left with six blanks to the length 12.
                        EXPECT_EQ(d.SampleEdit->text(), "      31.416");
                        guitest::shot(d, "format_dialog");
                        d.DigEdit->setValue(2);
                        d.RGItems->button(0)->click();
                        // Two decimals in fixed notation give 31.42, now behind seven blanks, so
                        // the sample follows the button at once, before OK.
                        EXPECT_EQ(d.SampleEdit->text(), "       31.42");
                        d.LenEdit->setValue(0);
                        d.DigEdit->setValue(0);
                        d.RGItems->button(1)->click();
                        // With no length and no decimals the format is a bare "%e", and the sample
                        // shows 15 significant digits and a three-digit exponent, unlike printf
                        // with its six decimals.
                        EXPECT_EQ(d.SampleEdit->text(), "3.14159265358979E+001");
                        d.OKBtn->click();
                      }),
            "%e");
  EXPECT_EQ(RunFormat("%.3f",
                      [](TFormatDialog& d) {
                        EXPECT_EQ(d.LenEdit->value(), 0);
                        EXPECT_EQ(d.SampleEdit->text(), "31.416");
                        // An edit that Cancel has to drop: the caller's format must still be
                        // "%.3f".
                        d.LenEdit->setValue(9);
                        d.CancelBtn->click();
                      }),
            "%.3f");
}

// Fixture of the export tests. gtest builds a new one for each test, so queued answers, recorded
// boxes and the folder are not carried over.
class CSVDialog : public ::testing::Test {
 protected:
  // Runs the export of (x, f) = (i, 10 i) for i = 1..n with the action as the user.
  void Run(int n, const std::function<void(TACSVDialog&)>& action, const QString& name1 = "a,b",
           const QString& name2 = "f") {
    // Points are counted from 1. The 99 at index 0 is a filler that would show up in the table if
    // the export started at 0.
    std::vector<float> x{99}, f{99};
    // Three points are stored whatever n is, so a run with n = 2 also shows that the export stops
    // at n and not at the end of the vectors.
    for (int i = 1; i <= 3; ++i) {
      x.push_back(float(i));
      f.push_back(10.0f * float(i));
    }
    TACSVDialog dialog;
    guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TACSVDialog&>(w)); });
    dialog.Execute(name1, name2, n, x, f, QFont("Tahoma", 9));
  }
  // Chooses the file through the file button.
  void Choose(TACSVDialog& d, const QString& name) {
    // Queued before the click, because the click itself opens the file dialog that takes the
    // answer.
    services.files.answers.push_back({name});
    d.FileButton->click();
  }
  QByteArray Read(const QString& name) {
    QFile file(dir.filePath(name));
    // The marker keeps a file that can't be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  guitest::RecordingServices services;
  QTemporaryDir dir;
};

TEST_F(CSVDialog, CommaTableWithAQuotedNameAndTransformedColumns) {
  Run(3, [&](TACSVDialog& d) {
    EXPECT_EQ(d.FEdit1->text(), "%.5g");
    EXPECT_EQ(d.AXEdit->text(), "1.0");
    EXPECT_EQ(d.BFEdit->text(), "0.0");
    // Separator 2 is the blank and extension 3 is .dat, the pair a new dialog starts with.
    EXPECT_EQ(d.CharItems->checkedId(), 2);
    EXPECT_EQ(d.ExtItems->checkedId(), 3);
    EXPECT_TRUE(d.FileEdit->text().isEmpty());
    Choose(d, dir.filePath("table.txt"));
    // Choosing the comma also moves the extension to entry 0, .csv, which then replaces the .txt
    // of the chosen name.
    d.CharItems->button(0)->click();
    EXPECT_EQ(d.ExtItems->checkedId(), 0);
    d.AXEdit->setText("2");
    d.BXEdit->setText("0.5");
    d.AFEdit->setText("abc");  // not a number: the factor 1
    d.BFEdit->setText("-1");
    guitest::shot(d, "csv_dialog");
    d.OKBtn->click();
  });
  ASSERT_EQ(services.files.requests.size(), 1u);
  EXPECT_EQ(services.files.requests[0].filter,
            "Текстовые таблицы (csv,prn,txt,dat) (*.[cC][sS][vV] *.[tT][xX][tT] *.[pP][rR][nN] "
            "*.[dD][aA][tT]);;Все файлы (*)");
  // The first name is quoted because it contains the separator. Row 1 is 2 * 1 + 0.5 = 2.5 and 1 *
  // 10 - 1 = 9; row 3 is 6.5 and 29. Lines end in CR LF.
  EXPECT_EQ(Read("table.csv"), QByteArray("\"a,b\",f\r\n2.5,9\r\n4.5,19\r\n6.5,29\r\n"));
  EXPECT_FALSE(QFile::exists(dir.filePath("table.txt")));
}

// The name "a,b" stays unquoted in these tables, since the comma is not their separator.
TEST_F(CSVDialog, SeparatorsChooseTheirExtension) {
  const struct {
    int separator;
    const char* file;
    const char* text;
  } cases[] = {
      {1, "t.prn", "a,b;f\r\n1;10\r\n2;20\r\n"},
      {2, "t.dat", "a,b f\r\n1 10\r\n2 20\r\n"},
      {3, "t.txt", "a,b\tf\r\n1\t10\r\n2\t20\r\n"},
  };
  for (const auto& c : cases) {
    Run(2, [&](TACSVDialog& d) {
      // The name has no extension, so the one in the written file comes from the separator alone.
      Choose(d, dir.filePath("t"));
      d.CharItems->button(c.separator)->click();
      d.OKBtn->click();
    });
    EXPECT_EQ(Read(c.file), QByteArray(c.text)) << c.file;
  }
}

TEST_F(CSVDialog, ExistingFileIsAskedAboutAndNothingIsWrittenWithoutNameOrPoints) {
  {
    // The inner block closes the file, so its bytes are on disk before the dialog looks for it.
    QFile old(dir.filePath("keep.dat"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  services.messages.answers.push_back(QMessageBox::No);
  Run(2, [&](TACSVDialog& d) {
    // The name says .csv, but the default extension turns it into keep.dat. The question is
    // therefore asked about the final name, not the chosen one.
    Choose(d, dir.filePath("keep.csv"));
    d.OKBtn->click();
  });
  ASSERT_EQ(services.messages.boxes.size(), 1u);
  EXPECT_EQ(services.messages.boxes[0].text, "Файл уже существует, перепишем ?");
  EXPECT_EQ(services.messages.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(Read("keep.dat"), "old");

  // n 0; a cancelled file dialog empties the name; Cancel.
  Run(0, [&](TACSVDialog& d) {
    Choose(d, dir.filePath("none"));
    d.OKBtn->click();
  });
  Run(2, [&](TACSVDialog& d) {
    Choose(d, dir.filePath("none"));
    EXPECT_FALSE(d.FileEdit->text().isEmpty());
    d.FileButton->click();  // no answer queued: cancelled
    EXPECT_TRUE(d.FileEdit->text().isEmpty());
    d.OKBtn->click();
  });
  Run(2, [&](TACSVDialog& d) {
    Choose(d, dir.filePath("none"));
    d.CancelBtn->click();
  });
  // The whole folder is listed, so an empty file left under any extension would be noticed too.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.dat"});
  // Still the one box from the first run: the three later runs ended without a message.
  EXPECT_EQ(services.messages.boxes.size(), 1u);
}

TEST_F(CSVDialog, FormatButtonAndAFailedWrite) {
  Run(1, [&](TACSVDialog& d) {
    Choose(d, dir.filePath("no/such/folder/t"));
    // A second handler inside the first: the format dialog opens on top of the export dialog, and
    // this must be in place before the button is clicked.
    guitest::OnModal format([](QWidget& w) {
      auto& f = dynamic_cast<TFormatDialog&>(w);
      f.DigEdit->setValue(2);
      f.RGItems->button(0)->click();
      f.OKBtn->click();
    });
    d.FEdit2Button->click();
    EXPECT_EQ(d.FEdit2->text(), "%.2f");
    // The button changes the format of its own column and leaves the other one alone.
    EXPECT_EQ(d.FEdit1->text(), "%.5g");
    d.OKBtn->click();
  });
  ASSERT_EQ(services.messages.boxes.size(), 1u);
  const QString head = "Ошибка записи файла\n" + dir.filePath("no/such/folder/t.dat") + "\n";
  EXPECT_TRUE(services.messages.boxes[0].text.startsWith(head))
      << services.messages.boxes[0].text.toStdString();
  // Something has to follow the path, so the message carries more than the fixed text and the file
  // name.
  EXPECT_GT(services.messages.boxes[0].text.size(), head.size());
  EXPECT_EQ(services.messages.boxes[0].kind, QMessageBox::Critical);
}

}  // namespace
}  // namespace fieldscope
