/*
 * Checks the settings storage, the font and column-width helpers built on it, the word and number
 * parsers and the cell painters. The storage tests point HOME at a temporary folder, call
 * InitInstallDir and then bind a KvFormStorage to a named form, in that order, since the ini path
 * follows the environment and the section follows the form's name. Some tests also read the ini
 * file's raw text, to see what really reached the disk. IniSection is state shared by the calls:
 * the font helpers leave it on their own section, the column-width helpers put it back.
 */
#include "gui/common/kvConfigStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "gui/common/kvConfig.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

using guitest::EnvGuard;

// A file that cannot be opened gives an empty string, so a check that some text is present then
// fails instead of crashing.
QString TextOf(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

// A form storage on a settings folder of the test's own (HOME), as SetupIniStorage binds it.
class StoreTest : public testing::Test {
 protected:
  // The variables must be set before InitInstallDir and the object name before SetupIniStorage:
  // each call reads what the lines above it prepared.
  void SetUp() override {
    env_.set("HOME", home_.path());
    // Without KVOROS the Linux rules apply, and the path expected in the first test relies on
    // them.
    env_.set("KVOROS", std::nullopt);
    gui::InitInstallDir();
    form_.setObjectName("TestForm");
    gui::SetupIniStorage(storage_, form_);
  }
  // Members are destroyed in reverse order: the storage goes before the form it points to, and the
  // temporary folder is removed last.
  QTemporaryDir home_;
  EnvGuard env_;
  QWidget form_;
  gui::KvFormStorage storage_{&form_};
};

TEST_F(StoreTest, BoundToTheProgramsIniFileAndTheFormsSection) {
  EXPECT_EQ(storage_.IniFileName, home_.path() + "/.kvor7qt/kv_guicommon_tests.ini");
  EXPECT_EQ(storage_.IniSection, "TestForm");
  EXPECT_EQ(storage_.FormSection, "TestForm");
  // A form without an object name gets its class name as the section.
  QWidget unnamed;
  gui::KvFormStorage other(&unnamed);
  gui::SetupIniStorage(other, unnamed);
  EXPECT_EQ(other.FormSection, "QWidget");
}

// Section and key names match without regard to letter case; a write replaces every spelling.
TEST_F(StoreTest, NamesAreCaseBlind) {
  storage_.IniSection = "Fun";
  storage_.WriteString("EDitFont.Name", "Courier New");
  storage_.IniSection = "FUN";
  EXPECT_EQ(storage_.ReadString("EditFont.Name", "none"), "Courier New");
  EXPECT_EQ(storage_.ReadString("editfont.name", "none"), "Courier New");

  // Two spellings of a key in two spellings of a section: one write leaves one key.
  QFile f(storage_.IniFileName);
  // The file is replaced behind the storage's back. Later reads through storage_ must therefore
  // return what is in the file now, not what storage_ wrote before.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[FUN]\nEditFont.Size=8\neditfont.size=9\n[fun]\nEDITFONT.SIZE=7\nOther=1\n");
  f.close();
  {
    gui::KvSettings ini(storage_.IniFileName);
    EXPECT_TRUE(ini.Contains("Fun", "EditFont.SIZE"));
    ini.SetValue("Fun", "EditFont.Size", 12);
    // Sync puts the change on disk and reports failure; the raw text is read only after that.
    ASSERT_TRUE(ini.Sync());
  }
  const QString text = TextOf(storage_.IniFileName);
  // Three size lines (8, 9 and 7) went in and one comes out. The unrelated key survives, although
  // it stood under the other spelling of the section.
  EXPECT_EQ(text.count("size=", Qt::CaseInsensitive), 1) << text.toStdString();
  EXPECT_TRUE(text.contains("EditFont.Size=12")) << text.toStdString();
  EXPECT_TRUE(text.contains("Other=1"));
  storage_.IniSection = "fUn";
  EXPECT_EQ(storage_.ReadInteger("EDITFONT.size", 0), 12);
  // A key that is not there returns the caller's default, negative numbers included.
  EXPECT_EQ(storage_.ReadInteger("missing", -3), -3);
  storage_.WriteBoolean("Flag", true);
  EXPECT_TRUE(storage_.ReadBoolean("FLAG", false));
  EXPECT_FALSE(storage_.ReadBoolean("NoFlag", false));
}

TEST_F(StoreTest, FontKeys) {
  // No keys: the defaults; the font's other style flags stay.
  gui::TKFont f;
  // Bold and underline are both set beforehand to tell the two kinds of flag apart: ReadFont
  // clears bold when its key is missing but does not touch underline.
  f.Font.setUnderline(true);
  f.Font.setBold(true);
  gui::ReadFont(f, storage_, "Fonts", "DialogFont", "DejaVu Sans", QColor(1, 2, 3));
  EXPECT_EQ(f.Font.family(), "DejaVu Sans");
  EXPECT_EQ(f.Font.pointSize(), 10);
  EXPECT_EQ(f.CharSet, 204);
  EXPECT_EQ(f.Color, QColor(1, 2, 3));
  EXPECT_FALSE(f.Font.bold());
  EXPECT_FALSE(f.Font.italic());
  EXPECT_TRUE(f.Font.underline());
  EXPECT_EQ(storage_.IniSection, "Fonts");

  gui::TKFont w;
  w.Font = QFont("Liberation Mono", 13);
  w.Font.setItalic(true);
  w.Color = QColor(255, 0, 0);
  // Zero differs from the default 204, so reading 0 back shows that a stored zero is not taken for
  // a missing key.
  w.CharSet = 0;
  gui::WriteFont(w, storage_, "Fonts", "EditFont");
  EXPECT_EQ(storage_.IniSection, "Fonts");
  EXPECT_EQ(storage_.ReadInteger("EditFont.Color", 0), 0x0000FF);  // 0x00BBGGRR
  gui::TKFont r;
  // The fallback name "x" and the invalid colour would show up in the checks below if a key were
  // not found under the other letter case.
  gui::ReadFont(r, storage_, "fonts", "EDITFONT", "x", QColor());
  EXPECT_EQ(r.Font.family(), "Liberation Mono");
  EXPECT_EQ(r.Font.pointSize(), 13);
  EXPECT_EQ(r.CharSet, 0);
  EXPECT_EQ(r.Color, QColor(255, 0, 0));
  EXPECT_TRUE(r.Font.italic());
  EXPECT_FALSE(r.Font.bold());

  // Red goes into the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
  EXPECT_EQ(gui::ColorToBGR(QColor(0x12, 0x34, 0x56)), 0x563412);
  EXPECT_EQ(gui::ColorFromBGR(0x563412), QColor(0x12, 0x34, 0x56));
  // An invalid colour has a code of its own above the 24 colour bits, so it cannot be mixed up
  // with black and comes back invalid.
  EXPECT_EQ(gui::ColorToBGR(QColor()), 0x20000000);
  EXPECT_FALSE(gui::ColorFromBGR(0x20000000).isValid());
}

TEST_F(StoreTest, ColumnWidths) {
  QTreeWidget view(&form_);
  view.setColumnCount(3);
  // A stretched last section would take its width from the view and hide the width under test.
  view.header()->setStretchLastSection(false);
  for (int i = 0; i < 3; ++i) view.header()->resizeSection(i, 40 + i);
  storage_.IniSection = "MainForm";
  // No stored widths: 160 each, the design widths replaced; the section back afterwards.
  gui::ReadColumnWidths(view, storage_, "Lists", "ProjectList");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view.header()->sectionSize(i), 160) << i;
  EXPECT_EQ(storage_.IniSection, "MainForm");

  view.header()->resizeSection(0, 70);
  // 999 is more than the second view allows. It is stored uncut, as the file text at the end
  // shows, and limited to 500 only when it is applied to that view.
  view.header()->resizeSection(2, 999);
  gui::WriteColumnWidths(view, storage_, "Lists", "ProjectList");
  EXPECT_EQ(storage_.IniSection, "MainForm");
  QTreeWidget again(&form_);
  again.setColumnCount(3);
  again.header()->setStretchLastSection(false);
  again.header()->setMaximumSectionSize(500);
  gui::ReadColumnWidths(again, storage_, "LISTS", "projectlist");
  EXPECT_EQ(again.header()->sectionSize(0), 70);
  EXPECT_EQ(again.header()->sectionSize(1), 160);
  EXPECT_EQ(again.header()->sectionSize(2), 500);  // within the column's maximum
  const QString text = TextOf(storage_.IniFileName);
  EXPECT_TRUE(text.contains("ProjectList.COL2=999")) << text.toStdString();
}

// A form's geometry and its listed panel's width come back when it is shown again.
TEST(FormStorage, GeometryBackAfterReopening) {
  QTemporaryDir home;
  EnvGuard env;
  env.set("HOME", home.path());
  env.set("KVOROS", std::nullopt);
  gui::InitInstallDir();
  int leftWidth = 0;
  // Builds the same form for both runs. The name must come before SetupIniStorage, which takes the
  // section from it, and the left panel needs an object name because its stored key is made from
  // it.
  const auto makeForm = [](QWidget& form, gui::KvFormStorage& storage, QSplitter*& split) {
    form.setObjectName("MainForm");
    split = new QSplitter(&form);
    split->setGeometry(0, 0, 400, 200);
    auto* left = new QWidget(split);
    left->setObjectName("LeftPanel");
    split->addWidget(left);
    split->addWidget(new QWidget(split));
    gui::SetupIniStorage(storage, form);
    storage.StoredWidths = {left};
  };
  {
    QWidget form;
    gui::KvFormStorage storage(&form);
    QSplitter* split = nullptr;
    makeForm(form, storage, split);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(57, 63, 412, 318);
    // 123 + 277 fill the splitter's 400 pixels, but the handle needs room too. The real width is
    // therefore read back below, and only compared with 123 within 2 pixels.
    split->setSizes({123, 277});
    QCoreApplication::processEvents();
    leftWidth = split->widget(0)->width();
    storage.IniSection = "Fonts";  // as WriteFont leaves it: the form keeps its own section
    form.close();
  }
  QWidget form;
  gui::KvFormStorage storage(&form);
  QSplitter* split = nullptr;
  makeForm(form, storage, split);
  // Another size than the saved one, so the geometry check can pass only if the stored values were
  // applied.
  form.resize(200, 100);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.geometry(), QRect(57, 63, 412, 318));
  EXPECT_NEAR(leftWidth, 123, 2);
  EXPECT_EQ(split->widget(0)->width(), leftWidth);
  const QString text = TextOf(storage.IniFileName);
  // The exact text also fixes the order of the keys, Height before Left, directly under the
  // section's header.
  EXPECT_TRUE(text.contains("[MainForm]\nHeight=318\nLeft=57\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("[Fonts]")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString("LeftPanel.Width=%1").arg(leftWidth))) << text.toStdString();
}

// n is the highest word index, not a count: the result has n + 1 places. Empty separators mean
// blanks and TABs.
struct WordCase {
  const char* what;
  const char* line;
  int n;
  const char* separators;
  std::vector<const char*> words;
};

TEST(SplitString, WordTable) {
  // With n 8 the twelve letters give nine words, "a" to "i", and the rest is dropped. With a comma
  // as separator a run of blanks shrinks to one but is not trimmed, so "  one  two " becomes " one
  // two ", and the empty piece between two commas is skipped.
  const std::vector<WordCase> cases = {
      {"STL vertex line",
       "      vertex 1.5e-01 -2.0\t3 ",
       8,
       "",
       {"vertex", "1.5e-01", "-2.0", "3"}},
      {"12 words, n 8",
       "a b c d e f g h i j k l",
       8,
       "",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
      {"comma keeps inner blanks",
       "  one  two ,three,, four",
       8,
       ",",
       {" one two ", "three", " four"}},
      {"empty line", "", 3, "", {}},
      {"separators only", " \t \t", 3, "", {}},
      {"n 0", "first second", 0, "", {"first"}},
      {"Cyrillic words", "Канал  с\tблоком", 5, "", {"Канал", "с", "блоком"}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The old entry must vanish: the list is replaced, not appended to.
    QStringList words = {"stale"};
    const int found = gui::SplitString(c.line, words, c.n, c.separators);
    EXPECT_EQ(found, static_cast<int>(c.words.size()));
    // The list has n + 1 entries however few words were found; those past the last word are empty.
    ASSERT_EQ(words.size(), c.n + 1);
    for (int i = 0; i <= c.n; ++i)
      EXPECT_EQ(words[i], i < found ? QString::fromUtf8(c.words[i]) : QString()) << i;
  }
}

TEST(StrToSingle, NumberTable) {
  // Blanks around the number are allowed, but the point is the only decimal sign, an exponent
  // needs digits and the whole text must be used up. "1e50" is well formed and still refused,
  // since it exceeds the range of a float.
  const std::vector<std::tuple<const char*, bool, float>> cases = {
      {"1.5", true, 1.5f},   {" 1.5\t", true, 1.5f}, {"-.5e1", true, -5.0f}, {"+2.", true, 2.0f},
      {"1E-3", true, 1e-3f}, {"7", true, 7.0f},      {"1,5", false, 0.0f},   {"", false, 0.0f},
      {"1e", false, 0.0f},   {".", false, 0.0f},     {"1.5x", false, 0.0f},  {"1e50", false, 0.0f},
      {"inf", false, 0.0f},  {"nan", false, 0.0f},   {"- 1", false, 0.0f},   {"0x10", false, 0.0f},
  };
  for (const auto& [text, ok, value] : cases) {
    // 99 is neither an expected value nor the fallback, so the check below proves that a failed
    // call writes 0 to the variable. StrToSingle returns the caller's fallback instead.
    float v = 99;
    EXPECT_EQ(gui::TryStrToSingle(text, v), ok) << text;
    EXPECT_EQ(v, value) << text;
    EXPECT_EQ(gui::StrToSingle(text, -1.0f), ok ? value : -1.0f) << text;
  }
}

// The cell painters, probed on a white picture with the cell at (20, 10), 60 x 30.
class CellPainters : public testing::Test {
 protected:
  CellPainters() : img_(120, 60, QImage::Format_RGB32) { img_.fill(Qt::white); }
  QImage img_;
  const QRect cell_{20, 10, 60, 30};
  // The first and last columns and rows with a dark pixel, or -1.
  QRect Ink() const {
    // Rows are scanned from top to bottom, so the first hit gives the top and the latest one the
    // bottom, while columns need a minimum and maximum. Faint edge pixels with a grey of 128 or
    // more do not count.
    int l = -1, r = -1, t = -1, b = -1;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x)
        if (qGray(img_.pixel(x, y)) < 128) {
          l = l < 0 ? x : std::min(l, x);
          r = std::max(r, x);
          t = t < 0 ? y : t;
          b = y;
        }
    return QRect(QPoint(l, t), QPoint(r, b));
  }
};

TEST_F(CellPainters, TextCentredOrFromTheEdges) {
  {
    // The painter lives in its own block so that it has finished before the picture is read or
    // filled again.
    QPainter p(&img_);
    p.setFont(QFont("DejaVu Sans", 9));
    gui::DrawCellTextCentered(p, cell_, "ab");
  }
  QRect ink = Ink();
  // Centred: as far from the left edge as from the right, within a pixel of the glyphs' sides.
  EXPECT_NEAR(ink.left() - cell_.left(), cell_.right() - ink.right(), 3);
  EXPECT_GT(ink.top(), cell_.top() + 3);

  img_.fill(Qt::white);
  {
    QPainter p(&img_);
    p.setFont(QFont("DejaVu Sans", 20));
    // Ten wide letters at 20 points fit neither 60 x 12 side. The cell covers columns 20 to 79 and
    // rows 10 to 21, the limits checked below.
    gui::DrawCellTextCentered(p, QRect(20, 10, 60, 12), "WWWWWWWWWW");
  }
  ink = Ink();
  EXPECT_LE(ink.left(), 21);  // wide: from the left edge
  EXPECT_GE(ink.left(), 20);
  EXPECT_LE(ink.right(), 79);  // and cut at the right one
  EXPECT_GE(ink.top(), 10);    // high: from the top edge, cut at the bottom
  EXPECT_LE(ink.top(), 16);
  EXPECT_LE(ink.bottom(), 21);
}

TEST_F(CellPainters, FillLeavesAOnePixelBorder) {
  {
    QPainter p(&img_);
    gui::FillCellColor(p, cell_, Qt::red);
  }
  guitest::expectColour(img_, 20, 10, Qt::white);
  guitest::expectColour(img_, 21, 11, Qt::red);
  guitest::expectColour(img_, 78, 38, Qt::red);
  guitest::expectColour(img_, 79, 39, Qt::white);
  // One pixel less on each side of 60 x 30 leaves 58 x 28, columns 21 to 78 and rows 11 to 38.
  // Counting over the whole picture also rules out red outside the cell.
  EXPECT_EQ(guitest::countColour(img_, img_.rect(), Qt::red), 58 * 28);
}

TEST_F(CellPainters, LineTwoPixelsAtMidHeight) {
  {
    QPainter p(&img_);
    gui::DrawCellLine(p, cell_, Qt::blue);
  }
  // mid = (10 + 40) div 2 = 25: rows 24 and 25, the cell's whole width.
  EXPECT_EQ(guitest::countColour(img_, QRect(20, 24, 60, 2), Qt::blue), 120);
  // The same count over the whole picture shows that no blue lies outside the two rows.
  EXPECT_EQ(guitest::countColour(img_, img_.rect(), Qt::blue), 120);
}

}  // namespace
