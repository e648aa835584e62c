// runwatch's settings file and the graph-colour dialog.
#include "gui/monitor/GraphDlg.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "gui/common/kvColorChoice.h"
#include "gui/common/kvConfig.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

using runwatch::TRunwatchSettings;

// Checks that the settings record survives its ini file and that the colour dialog changes its
// caller's settings on OK alone. The fixture points HOME at a temporary folder before the install
// directory and the storage are set up, so a test reads and writes an ini file of its own. A
// storage test writes raw ini text or saves a record, then loads it back through one storage
// object, whose current section must come out unchanged. The dialog test needs no storage:
// callbacks drive the modal windows, and the settings left behind are compared.
class RunwatchSettings : public testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
    gui::InitInstallDir();
    form_.setObjectName("MainForm");
    gui::SetupIniStorage(storage_, form_);
    storage_.IniSection = "MainForm";
  }
  void WriteIni(const QByteArray& text) {
    // A fresh home has no such folder, and opening a file for writing does not create one.
    QDir().mkpath(home_.path() + "/.kvor7qt");
    QFile f(storage_.IniFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QString IniText() const {
    QFile f(storage_.IniFileName);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }
  // Settings as the window reads them: the default colours first.
  TRunwatchSettings Load() {
    TRunwatchSettings s;
    // Must come before the load: a colour the file does not name keeps the value set here, which
    // is what the test without a graph section relies on.
    gui::SetDefaultGraphColors(s.Graph);
    runwatch::LoadRunwatchSettings(storage_, s);
    return s;
  }
  QTemporaryDir home_;
  guitest::EnvGuard env_;
  QWidget form_;
  gui::KvFormStorage storage_{&form_};
};

TEST_F(RunwatchSettings, DefaultsWithoutAGraphSection) {
  // One key of one font is given, so the size 12 has to come from the file while the family, the
  // other fonts and the colours fall back to their defaults.
  WriteIni("[MAIN]\nFontMSG.Size=12\n");
  const TRunwatchSettings s = Load();
  gui::TGraphSettings defaults;
  gui::SetDefaultGraphColors(defaults);
  EXPECT_EQ(s.Graph.GraphColors, defaults.GraphColors);
  EXPECT_EQ(s.Graph.GraphColors[3], gui::RGBColor(0, 120, 255));
  EXPECT_EQ(s.Graph.GraphLineWidth, 2);
  EXPECT_EQ(s.FontMSG.Font.family(), "Tahoma");
  EXPECT_EQ(s.FontMSG.Font.pointSize(), 12);
  EXPECT_EQ(s.FontDLG.Font.family(), "Tahoma");
  EXPECT_EQ(s.FontGRAPH.Font.family(), "Arial");
  EXPECT_EQ(s.Graph.GraphFont, s.FontGRAPH.Font);
  EXPECT_EQ(s.BindAddress, "127.0.0.1");
  EXPECT_EQ(storage_.IniSection, "MainForm");
}

// The line width lives under "LineWidth16": a plain "LineWidth" is not read.
TEST_F(RunwatchSettings, RoundTrip) {
  // The names differ in case from those the save writes (color5 against Color16) and the address
  // has blanks around it: the load must match names in either case and trim the value.
  WriteIni("[graph]\nLineWidth=7\ncolor5=255\n[Server]\nBINDADDRESS= 127.0.0.5 \n");
  TRunwatchSettings s = Load();
  EXPECT_EQ(s.Graph.GraphLineWidth, 2);
  EXPECT_EQ(s.Graph.GraphColors[5], 255);
  EXPECT_EQ(s.BindAddress, "127.0.0.5");
  s.Graph.GraphLineWidth = 5;
  s.Graph.GraphColors[16] = gui::RGBColor(1, 2, 3);
  s.FontGRAPH.Font = QFont("Courier New", 14);
  s.FontGRAPH.Font.setBold(true);
  runwatch::SaveRunwatchSettings(storage_, s);
  EXPECT_EQ(storage_.IniSection, "MainForm");
  const QString text = IniText();
  EXPECT_TRUE(text.contains("LineWidth16=5")) << text.toStdString();
  // A colour is stored as one number with red in the lowest byte: 1 + 2 * 256 + 3 * 65536 =
  // 197121. By the same rule color5=255 above is pure red.
  EXPECT_TRUE(text.contains("Color16=197121")) << text.toStdString();
  EXPECT_TRUE(text.contains("FontGRAPH.Name=Courier New")) << text.toStdString();
  const TRunwatchSettings back = Load();
  EXPECT_EQ(back.Graph.GraphLineWidth, 5);
  EXPECT_EQ(back.Graph.GraphColors, s.Graph.GraphColors);
  EXPECT_EQ(back.FontGRAPH.Font.family(), "Courier New");
  EXPECT_EQ(back.FontGRAPH.Font.pointSize(), 14);
  EXPECT_TRUE(back.FontGRAPH.Font.bold());
}

// The dialog edits a copy: cancel keeps the settings even after a colour was changed, OK takes
// the copy's colours and the line width. The colour dialog offers the twenty colours first.
TEST(GraphDialog, CancelKeepsOkApplies) {
  gui::TGraphSettings g;
  gui::SetDefaultGraphColors(g);
  g.GraphLineWidth = 2;
  const gui::TGraphSettings before = g;
  // The cancel pass goes first, so the OK pass still starts from the untouched settings, and the
  // width of 2 expected at the top holds both times.
  for (const bool ok : {false, true}) {
    runwatch::TGraphDialog d(g, QFont("Tahoma", 10));
    EXPECT_EQ(d.windowTitle(), "Цвет графиков");
    EXPECT_EQ(d.DrawGrid->rowCount(), 18);
    EXPECT_EQ(d.LineEdit->value(), 2);
    // Execute blocks until the dialog closes, so its steps are armed beforehand. The colour dialog
    // is handled the same way: its callback must exist before the double click opens it.
    guitest::OnModal dialog([&](QWidget&) {
      guitest::OnModal colour([&](QWidget& w) {
        auto& c = dynamic_cast<QColorDialog&>(w);
        const std::span<const QColor> offered = gui::GraphOfferedColors();
        ASSERT_EQ(offered.size(), 20u);
        for (int i = 0; i < 20; ++i)
          EXPECT_EQ(QColorDialog::standardColor(i).rgb(), offered[i].rgb()) << i;
        EXPECT_EQ(c.currentColor(), QColor(0, 0, 255));
        c.setCurrentColor(QColor(1, 2, 3));
        c.accept();
      });
      // Row n of the grid holds colour n - 1, below a heading row: row 3 edits Colors[2], and
      // colours 0 to 16 fill rows 1 to 17 of the 18.
      d.DrawGridDblClick(3);
      EXPECT_EQ(d.Colors[2], gui::RGBColor(1, 2, 3));
      d.LineEdit->setValue(6);
      // Row 2 shows a line sample of colour 1 across its middle.
      const QRect cell = d.DrawGrid->visualRect(d.DrawGrid->model()->index(2, 1));
      const QImage shot = guitest::shot(*d.DrawGrid->viewport(), "graph_dialog");
      // The sample is looked for at top + height / 2. For a cell at 40 of height 20 that is 50,
      // where QRect::center would give 49, because its bottom is top + height - 1.
      guitest::expectColour(shot, cell.center().x(), (2 * cell.top() + cell.height()) / 2,
                            QColor(255, 0, 0));
      (ok ? d.OKButton : d.CancelButton)->click();
    });
    EXPECT_EQ(d.Execute(), ok);
    EXPECT_EQ(g.GraphColors[2], ok ? gui::RGBColor(1, 2, 3) : before.GraphColors[2]);
    EXPECT_EQ(g.GraphLineWidth, ok ? 6 : 2);
  }
}

}  // namespace
