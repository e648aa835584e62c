// workbench's main window: start-up and kvor.kcfg, the enabling rules of the tools, the
// settings file and dialog, opening sessions and projects.
#include "gui/shell/Main.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "gui/common/About.h"
#include "gui/common/MenuButton.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/shell/SetupDlg.h"

namespace {

using workbench::TMainForm;

// Returns void because gtest's ASSERT macros need it; a failed open ends this function but not the
// calling test. The file is closed on return, so a form opened afterwards reads the complete
// bytes.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Gives each test its own home and, on request, its own install tree, so settings and
// configuration do not pass from one test to another. A test prepares the environment and files
// first and then calls Open, since the form reads them while starting.
class Workbench : public testing::Test {
 protected:
  void SetUp() override {
    // The settings file lies below HOME; the redirection keeps the user's own settings out of the
    // tests.
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
  }
  void TearDown() override {
    // The form goes first, while the environment, the recorder and the temporary folders it may
    // use still exist. The current directory belongs to the whole process and has to be put back
    // for the next test.
    form_.reset();
    QDir::setCurrent(cwd_);
  }

  // An install tree of its own whose etc/kvor.kcfg holds the text (none: no file).
  void OwnTree(const std::optional<QByteArray>& kcfg) {
    ASSERT_TRUE(QDir(tree_.path()).mkpath("etc"));
    // A test may call this repeatedly; a file from the call before would spoil the case without a
    // file.
    QFile::remove(tree_.path() + "/etc/kvor.kcfg");
    if (kcfg) WriteFile(tree_.path() + "/etc/kvor.kcfg", *kcfg);
    env_.set("KVOR7QT", tree_.path() + "/");
  }
  void Open() {
    // On a second call the new form is built before the old one is destroyed. Tests that depend on
    // the old form being gone reset form_ themselves.
    form_ = std::make_unique<TMainForm>();
    form_->show();
  }
  QString IniFile() const { return home_.path() + "/.kvor7qt/kv_shell_tests.ini"; }

  guitest::RecordingServices services_;
  guitest::EnvGuard env_;
  QTemporaryDir home_;
  QTemporaryDir tree_;
  std::unique_ptr<TMainForm> form_;
  // Taken when the fixture is constructed, before SetUp and the test body can change the
  // directory.
  QString cwd_ = QDir::currentPath();
};

// A configuration without a single setting is treated like a missing one. The form object survives
// the failure and can be asked about it, but stays hidden although Open calls show.
TEST_F(Workbench, StartWithoutConfigurationEnds) {
  const std::optional<QByteArray> files[] = {std::nullopt, "# only comments\n! and more\n\n"};
  for (const auto& kcfg : files) {
    SCOPED_TRACE(kcfg ? "comments only" : "no file");
    services_.messages.boxes.clear();
    OwnTree(kcfg);
    Open();
    ASSERT_EQ(services_.messages.boxes.size(), 1u);
    EXPECT_EQ(services_.messages.boxes[0].text, "Отсутствует файл kvor.kcfg!");
    EXPECT_EQ(services_.messages.boxes[0].kind, QMessageBox::Critical);
    EXPECT_EQ(services_.messages.boxes[0].buttons, QMessageBox::Yes);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(form_->ConfigFailed());
  }
}

TEST_F(Workbench, StartReadsTheToolCommands) {
  Open();
  EXPECT_TRUE(services_.messages.boxes.empty());
  EXPECT_TRUE(form_->isVisible());
  EXPECT_FALSE(form_->ConfigFailed());
  // Programs of the install tree get its bin folder in front; xdg-open and paraview are kept as
  // bare names.
  const QString bin = qEnvironmentVariable("KVOR7QT") + "/bin/";
  const workbench::TToolCommands& t = form_->Tools;
  EXPECT_EQ(t.rFComp, bin + "casebuild");
  EXPECT_EQ(t.sEdit, "xdg-open");
  EXPECT_EQ(t.sPreKvor, bin + "casewright");
  EXPECT_EQ(t.sPostKvor, bin + "fieldscope");
  EXPECT_EQ(t.sParaView, "paraview");
  EXPECT_EQ(t.sVERIFY, bin + "crosscheck");
  EXPECT_EQ(t.rDUDAZ, bin + "postbatch");
  EXPECT_EQ(t.sContourpad, bin + "contourpad");
  EXPECT_EQ(t.sFINMESH, bin + "finwizard");
  EXPECT_EQ(form_->windowTitle(), "Оболочка Kvor:");
  EXPECT_EQ(form_->size(), QSize(951, 766));
  EXPECT_FALSE(form_->CopyProjectButton->isEnabled());  // mode 1
}

// Each control group of the enabling table: "1" enabled, "0" disabled, "?" mixed.
std::map<std::string, std::string> ToolStates(const TMainForm& f) {
  // Counts the enabled controls of a group. With three controls, 3 gives "1", 0 gives "0", and 1
  // or 2 give "?", which matches no expected table entry and so exposes a group that was switched
  // halfway.
  const auto state = [](std::initializer_list<QObject*> controls) {
    int on = 0;
    for (QObject* c : controls) {
      // A QMenu is itself a QWidget, so it has to be recognised before the widget branch; its
      // state is taken from its menu action. A control that is none of the three would end in a
      // null dereference.
      if (auto* a = qobject_cast<QAction*>(c))
        on += a->isEnabled();
      else if (auto* m = qobject_cast<QMenu*>(c))
        on += m->menuAction()->isEnabled();
      else
        on += qobject_cast<QWidget*>(c)->isEnabled();
    }
    return on == 0 ? "0" : on == int(controls.size()) ? "1" : "?";
  };
  // PostKvorButton and ParaViewButton belong to the last group, although the menu entries for the
  // same tools can be disabled.
  return {
      {"copy", state({f.CopyProjectButton})},
      {"edit", state({f.EditButton, f.mnuTextEditor})},
      {"pre", state({f.PreKvorButton, f.mnuDesigner})},
      {"post", state({f.mnuPostKvor, f.popPostKvor, f.mnuPostKvorCopy})},
      {"verify", state({f.mnuVerify, f.popVerify})},
      {"paraview", state({f.mnuParaView, f.popParaView})},
      {"batch", state({f.mnuBatch, f.popBatch})},
      {"run",
       state({f.CompileButton, f.RunButton, f.StopButton, f.RunMenu, f.mnuCompileOnly, f.mnuSeqRun,
              f.mnuParRun, f.popSeqCompile, f.popParCompile, f.popSeqRun, f.popParRun})},
      {"view", state({f.ViewButton, f.ViewMenu})},
      {"session", state({f.mnuSessionFile})},
      {"contourpad", state({f.mnuContourpad, f.popContourpad})},
      {"always",
       state({f.OpenSessionButton, f.OpenProjectButton, f.mnuOpenSession, f.mnuOpenProject,
              f.mnuSetup,          f.mnuExit,           f.ExitButton,     f.HelpButton,
              f.mnuHelp,           f.mnuUpdate,         f.mnuAbout,       f.PostKvorButton,
              f.ParaViewButton,    f.mnuFinmesh,        f.popFinmesh,     f.mnuLathe,
              f.popLathe,          f.mnuRegrid,         f.popRegrid,      f.mnuDatView,
              f.popDatView,        f.mnuStlView,        f.popStlView,     f.mnuLocalKcfg,
              f.mnuGlobalKcfg})},
  };
}

// Checks which groups depend on the mode and which on a configured command as well. Mode 2 is set
// directly, without opening a project.
TEST_F(Workbench, EnableToolsTable) {
  struct Row {
    const char* what;
    const char* kcfg;  // nullptr: the staged file
    int mode;
    const char* states;  // copy edit pre post verify paraview batch run view session contourpad
  };
  // One digit per group in the order of the line above. With sEdit and sPostKvor alone,
  // "11010000100" means copy, edit, post and view: copy and view need just the project. The
  // session digit is 0 throughout because no session is open.
  const Row rows[] = {
      {"staged, no project", nullptr, 1, "00000000000"},
      {"staged, project open", nullptr, 2, "11111111101"},
      {"without rFComp and sFINMESH", "sEdit := ed\nsPostKvor := fs\n", 2, "11010000100"},
      {"no tool key", "other := 1\n", 2, "10000000100"},
      {"no tool key, no project", "other := 1\n", 1, "00000000000"},
  };
  // Fixes the order of the digits; walking the map itself would give alphabetical order.
  const char* const groups[] = {"copy",  "edit", "pre",  "post",    "verify",    "paraview",
                                "batch", "run",  "view", "session", "contourpad"};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Sets the variable in both cases, so a row does not inherit the tree of the one before.
    if (r.kcfg)
      OwnTree(QByteArray(r.kcfg));
    else
      env_.set("KVOR7QT", QString(KV_STAGE) + "/");
    Open();
    // One unknown key is enough for the start to succeed, unlike a file of mere comments.
    ASSERT_FALSE(form_->ConfigFailed());
    form_->EnableTools(r.mode);
    const auto states = ToolStates(*form_);
    std::string got;
    for (const char* g : groups) got += states.at(g);
    EXPECT_EQ(got, r.states);
    EXPECT_EQ(states.at("always"), "1");
  }
}

// Runs through the defaults of a fresh home, the saving of changed values, the exact set of keys
// in the file and the reading back.
TEST_F(Workbench, SettingsFileRoundTrip) {
  Open();
  // Refers into the form, so it must not be used after the reset further down.
  const workbench::TDisplaySettings& s = form_->Settings;
  EXPECT_EQ(s.DialogFont.Font.family(), "Tahoma");
  EXPECT_EQ(s.LookFont.Font.family(), "Lucida Console");
  EXPECT_EQ(s.GraphFont.Font.family(), "Arial");
  for (const gui::TKFont* f : {&s.DialogFont, &s.LookFont, &s.GraphFont}) {
    EXPECT_EQ(f->Font.pointSize(), 10);
    EXPECT_EQ(f->CharSet, 204);
    EXPECT_EQ(f->Color, QColor(Qt::black));
  }
  gui::TGraphSettings defaults;
  // The default colours come from the same function the program's library offers, so a new palette
  // needs no change here.
  gui::SetDefaultGraphColors(defaults);
  EXPECT_EQ(s.Graph.GraphColors, defaults.GraphColors);
  EXPECT_EQ(s.Graph.GraphLineWidth, 2);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(form_->ProjectList->columnWidth(c), 160);
  EXPECT_EQ(form_->font().family(), "Tahoma");

  form_->setGeometry(40, 50, 800, 600);
  form_->Splitter->setSizes({230, 570});
  // Reads the width the splitter really gave, which may differ from the requested 230 because the
  // handle takes space too.
  const int panel = form_->Panel3->width();
  form_->Settings.Graph.GraphLineWidth = 4;
  // The form is closed and destroyed before the file is read, so whatever it saves on ending is
  // there.
  form_->close();
  form_.reset();

  // Every key of the file, in its sections.
  QFile ini(IniFile());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  QStringList keys;
  QString section;
  for (const QByteArray& raw : ini.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    // The section keeps its brackets and becomes the beginning of the key, as in "[GRAPH]Color0".
    if (line.startsWith('['))
      section = line;
    else if (line.contains('='))
      keys << section + line.left(line.indexOf('='));
  }
  // Adds up to 45 keys: 18 for the three fonts, 3 column widths, 17 colours, the line width and 6
  // for the window. A new setting has to be entered here too.
  QStringList expected;
  for (const char* font : {"DialogFont", "GraphFont", "LookFont"})
    for (const char* k : {"Bold", "CharSet", "Color", "Italic", "Name", "Size"})
      expected << QString("[MAIN]%1.%2").arg(font, k);
  for (int c = 0; c < 3; ++c) expected << QString("[MAIN]LISTVIEW.COL%1").arg(c);
  for (int i = 0; i < 17; ++i) expected << QString("[GRAPH]Color%1").arg(i);
  expected << "[GRAPH]LineWidth16";
  for (const char* k : {"Height", "Left", "Maximized", "Panel3.Width", "Top", "Width"})
    expected << QString("[MainForm]") + k;
  // The order within the file is irrelevant, so both lists are sorted; a missing, surplus or
  // doubled key still makes them differ.
  keys.sort();
  expected.sort();
  EXPECT_EQ(keys, expected);

  Open();
  EXPECT_EQ(form_->Settings.Graph.GraphLineWidth, 4);
  EXPECT_EQ(form_->size(), QSize(800, 600));
  EXPECT_EQ(form_->Panel3->width(), panel);
  // No form may be left that could write its settings over the file prepared next.
  form_.reset();

  // A plain "LineWidth" key is not the line width.
  WriteFile(IniFile(), "[GRAPH]\nLineWidth=5\n");
  Open();
  // The 5 is ignored and the default of 2 stands; the key in use is LineWidth16.
  EXPECT_EQ(form_->Settings.Graph.GraphLineWidth, 2);
}

// Makes the same changes twice on one form, first cancelled and then confirmed. The order matters:
// the second pass expects the untouched defaults again, which also proves that cancelling left
// nothing behind.
TEST_F(Workbench, SettingsDialog) {
  Open();
  const QColor before = gui::ColorFromBGR(form_->Settings.Graph.GraphColors[2]);
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Отмена");
    guitest::OnModal dialog([&](QWidget& w) {
      auto& d = dynamic_cast<workbench::TSetupDialog&>(w);
      EXPECT_EQ(d.windowTitle(), "Настройка");
      // One row more than the 17 colours, which shifts the colours by one: colour 2 is in row 3.
      EXPECT_EQ(d.DrawGrid->rowCount(), 18);
      const QFontMetrics fm(d.DrawGrid->font());
      // The expected sizes are computed from the font in use, so they hold whichever font is
      // installed.
      EXPECT_EQ(d.DrawGrid->columnWidth(0), 14 * fm.horizontalAdvance('A'));
      EXPECT_EQ(d.DrawGrid->rowHeight(0), qRound(1.4 * fm.height()));
      EXPECT_EQ(d.FontFields[0]->text(), "KVOR диалог");
      EXPECT_EQ(d.FontFields[1]->font().family(), "Lucida Console");
      const QRect cell = d.DrawGrid->visualRect(d.DrawGrid->model()->index(3, 1));
      // The middle of the row, where the colour is looked for. For top 10 and height 20 this gives
      // 20, while QRect::center would give 19.
      const int y = (2 * cell.top() + cell.height()) / 2;
      QImage img = guitest::shot(*d.DrawGrid->viewport(), "setup_grid_before");
      guitest::expectColour(img, cell.center().x(), y, before);
      {
        // The inner handler answers the colour dialog while the settings dialog is still open; its
        // block ends before the font dialog needs a handler of its own.
        guitest::OnModal colour([](QWidget& c) {
          auto& cd = dynamic_cast<QColorDialog&>(c);
          cd.setCurrentColor(QColor(0, 128, 0));
          cd.accept();
        });
        emit d.DrawGrid->cellDoubleClicked(3, 1);
      }
      img = guitest::shot(d, "setup_dialog");
      img = guitest::shot(*d.DrawGrid->viewport(), "setup_grid_after");
      guitest::expectColour(img, cell.center().x(), y, QColor(0, 128, 0));
      {
        // A click on the dialogs' field opens the font dialog on its font.
        guitest::OnModal font([](QWidget& f) {
          auto& fd = dynamic_cast<QFontDialog&>(f);
          EXPECT_EQ(fd.currentFont().pointSize(), 10);  // the family as installed
          fd.setCurrentFont(QFont("DejaVu Serif", 13));
          fd.accept();
        });
        QTest::mouseClick(d.FontFields[0], Qt::LeftButton);
      }
      // The dialog's field shows the new font at once; the form takes it over after OK.
      EXPECT_EQ(d.FontFields[0]->font().family(), "DejaVu Serif");
      d.LineEdit->setValue(5);
      (ok ? d.OKButton : d.CancelButton)->click();
    });
    // Returns once the handler has closed the dialog, so the checks below see the final settings.
    form_->mnuSetupClick();
    const workbench::TDisplaySettings& s = form_->Settings;
    EXPECT_EQ(gui::ColorFromBGR(s.Graph.GraphColors[2]), ok ? QColor(0, 128, 0) : before);
    EXPECT_EQ(s.Graph.GraphLineWidth, ok ? 5 : 2);
    EXPECT_EQ(s.DialogFont.Font.family(), ok ? "DejaVu Serif" : "Tahoma");
    EXPECT_EQ(form_->font().family(), ok ? "DejaVu Serif" : "Tahoma");
    // The chosen font reaches the child widgets with its size as well, not just the form.
    EXPECT_EQ(form_->ProjectList->font().pointSize(), ok ? 13 : 10);
  }
}

// Goes from a single project to a flat session, a tree session and a failed open on the same form,
// so each step also shows that the state before it was replaced.
TEST_F(Workbench, SingleProjectAndSessions) {
  const QString folder = home_.path() + "/Cases/";
  ASSERT_TRUE(QDir().mkpath(folder + "sub"));
  // Works on a copy in the temporary home, which keeps the example folder free of the files
  // written below.
  ASSERT_TRUE(QFile::copy(KV_TESTDATA "/../examples/cavity/cavity.k", folder + "cavity.k"));
  Open();
  ASSERT_TRUE(form_->OpenProject(folder + "cavity.k"));
  EXPECT_EQ(form_->windowTitle(), "Оболочка Kvor: " + folder + "cavity.k");
  EXPECT_FALSE(form_->mnuSessionFile->isEnabled());
  EXPECT_TRUE(form_->CopyProjectButton->isEnabled());
  ASSERT_EQ(form_->ListGroup->count(), 1);
  EXPECT_EQ(form_->ListGroup->item(0)->text(), "Текущий проект");
  EXPECT_EQ(form_->ProjectList->topLevelItemCount(), 0);  // until the group is clicked
  // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
  // the list itself.
  guitest::userClick(*form_->ListGroup->viewport(), Qt::LeftButton,
                     form_->ListGroup->visualItemRect(form_->ListGroup->item(0)).center());
  ASSERT_EQ(form_->ProjectList->topLevelItemCount(), 1);
  EXPECT_EQ(form_->ProjectList->topLevelItem(0)->text(0), "cavity");
  EXPECT_EQ(form_->ProjectList->topLevelItem(0)->text(1), "Lid-driven cavity");
  EXPECT_EQ(form_->StatusText->text(), "");
  form_->ProjectList->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(form_->StatusText->text(), "Текущий файл проекта= cavity");
  form_->ProjectList->clearSelection();
  EXPECT_EQ(form_->StatusText->text(), "Файл проекта не выбран!");

  // The copy through the save dialog; the lists stay.
  form_->ProjectList->topLevelItem(0)->setSelected(true);
  // The save dialog is replaced by the recorder, which hands out this queued answer; it has to be
  // queued before the call.
  services_.files.answers.push_back({folder + "sub/copy.k"});
  form_->CopyProjectClick();
  EXPECT_TRUE(QFileInfo::exists(folder + "sub/copy.k"));
  EXPECT_EQ(form_->ProjectList->topLevelItemCount(), 1);
  ASSERT_EQ(services_.files.requests.size(), 1u);
  EXPECT_EQ(services_.files.requests[0].defaultSuffix, "k");

  // A flat and a tree session.
  WriteFile(folder + "flat.kses",
            "[MAIN]\nWorkDir=\n[Каверна]\n*cavity.k#red#Каверна Re=100\nsub/copy#blue#Копия\n"
            "[Другие]\nnone.k#gray#нет файла\n");
  ASSERT_TRUE(form_->OpenSession(folder + "flat.kses"));
  EXPECT_TRUE(form_->mnuSessionFile->isEnabled());
  EXPECT_EQ(form_->PageControl->currentWidget(), form_->ListGroup);
  form_->GroupListClick(form_->ListGroup->item(0));
  form_->ProjectList->topLevelItem(0)->setSelected(true);
  guitest::shot(*form_, "main_flat_session");
  // Section names with a depth before the # make a tree: both depth 1 sections become children of
  // the depth 0 one, so child(0) is the cavity group and child(1) the folder holding the depth 2
  // section.
  WriteFile(folder + "tree.kses",
            "[0#Задачи]\n[1#Каверна]\ncavity.k#green#Re=100\n[1#Папка]\n[2#Копии]\nsub/copy#\n");
  ASSERT_TRUE(form_->OpenSession(folder + "tree.kses"));
  EXPECT_EQ(form_->PageControl->currentWidget(), form_->TreeGroup);
  EXPECT_FALSE(form_->TreeGroup->topLevelItem(0)->child(1)->icon(0).isNull());
  // Changing the current item is enough to fill the project list; no click is needed.
  form_->TreeGroup->setCurrentItem(form_->TreeGroup->topLevelItem(0)->child(0));
  ASSERT_EQ(form_->ProjectList->topLevelItemCount(), 1);
  // The text comes from the session entry here, whereas the single project above showed
  // "Lid-driven cavity".
  EXPECT_EQ(form_->ProjectList->topLevelItem(0)->text(1), "Re=100");
  guitest::shot(*form_, "main_tree_session");

  // A failed open leaves the shell empty with the tools off.
  EXPECT_FALSE(form_->OpenSession(folder + "gone.kses"));
  EXPECT_EQ(form_->windowTitle(), "Оболочка Kvor:");
  EXPECT_EQ(form_->TreeGroup->topLevelItemCount(), 0);
  EXPECT_FALSE(form_->CopyProjectButton->isEnabled());
  EXPECT_FALSE(form_->mnuSessionFile->isEnabled());
}

TEST_F(Workbench, NewProjectAndAbout) {
  Open();
  // The menu entry answers with a notice; the recorder catches it, so no real box blocks the test.
  form_->mnuNewProject->trigger();
  ASSERT_EQ(services_.messages.boxes.size(), 1u);
  EXPECT_EQ(services_.messages.boxes[0].text, "Пока отсутствует возможность:\n:( :(");
  EXPECT_EQ(services_.messages.boxes[0].buttons, QMessageBox::Ok);
  // Set up before the trigger, because the about box is modal and its OK button has to be pressed
  // from inside.
  guitest::OnModal about([](QWidget& w) {
    auto& box = dynamic_cast<gui::TAboutBox&>(w);
    EXPECT_EQ(box.Version->text(), "Версия 3.00");
    EXPECT_EQ(box.NameApp->text(), "Оболочка KVOR");
    EXPECT_EQ(box.URLLabel->text(), "");
    guitest::shot(box, "about_box");
    box.OKButton->click();
  });
  form_->mnuAbout->trigger();
  // Leaving hides the form but does not delete it; form_ still owns it until TearDown.
  form_->ExitButton->click();
  EXPECT_FALSE(form_->isVisible());
}

}  // namespace
