// Session files read into the group list or tree, the project rows of a group, and the
// selected project's paths and result path.
#include "gui/shell/Session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "gui/common/kvConfig.h"
#include "gui/common/testing/kvGuiTest.h"
#include "os/atEncoding.h"

namespace {

using namespace workbench;

// The bytes go out unchanged, with no line end conversion, which the CR LF and CP1251 inputs rely
// on. The file is closed on return, so the code under test sees the complete content. A failed
// ASSERT_ leaves only this helper, not the calling test.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A file that can't be opened reads as an empty array, the same as an empty file.
QByteArray ReadFile(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The three widgets and the groups of a session.
struct Shell {
  QListWidget list;
  QTreeWidget tree;
  QTreeWidget projects;
  // The views refer to the widgets above, which can't be copied, so the widgets must be declared
  // first: they are then constructed before the views and destroyed after them.
  TSessionViews views{list, tree, projects, {}, nullptr};
  TSessionState state;
};

// An item's user data is an index into views.Groups. An item without one adds nothing, while a
// group with no entries still adds ": ", so the two can be told apart in the expected texts.
QString GroupText(const Shell& s, const QVariant& group) {
  if (!group.isValid()) return {};
  return ": " + s.views.Groups[group.toUInt()].join(" | ");
}

// Writes a node before its children, two blanks per level, as in "  #A (3/3): a.k#" for level 1.
// The pair is the normal and the selected image. A collapsed node adds " closed", so the expected
// trees, which lack that word, require each node to be expanded.
void DumpNode(const Shell& s, const QTreeWidgetItem* node, int depth, QStringList& out) {
  out << QString(2 * depth, ' ') + node->text(0) +
             QString(" (%1/%2)")
                 .arg(node->data(0, kImageRole).toInt())
                 .arg(node->data(0, kSelectedImageRole).toInt()) +
             GroupText(s, node->data(0, Qt::UserRole)) + (node->isExpanded() ? "" : " closed");
  for (int i = 0; i < node->childCount(); ++i) DumpNode(s, node->child(i), depth + 1, out);
}

// The group list's items and the tree's nodes with their groups' entry lines.
QString Dump(const Shell& s) {
  // Both widgets are dumped whatever the layout, so items that land in the wrong one make the
  // comparison fail.
  QStringList out;
  for (int i = 0; i < s.list.count(); ++i)
    out << s.list.item(i)->text() + GroupText(s, s.list.item(i)->data(Qt::UserRole));
  for (int i = 0; i < s.tree.topLevelItemCount(); ++i) DumpNode(s, s.tree.topLevelItem(i), 0, out);
  return out.join('\n');
}

// Loading a session touches state of the whole process, namely the current folder, and reads HOME
// for its macros. The fixture therefore moves HOME into a temporary folder and puts the current
// folder back after each test. Message boxes are recorded by services_ and examined by the tests.
class Sessions : public testing::Test {
 protected:
  void SetUp() override {
    // The environment must be in place before InitInstallDir is called, so that nothing it takes
    // from there comes from the user's own settings.
    env_.set("HOME", dir_.path());
    env_.set("KVOROS", std::nullopt);
    gui::InitInstallDir();
    folder_ = dir_.path() + "/";
  }
  // Without this the process would stay in a folder that dir_ is about to delete, and relative
  // paths in later tests would resolve differently.
  void TearDown() override { QDir::setCurrent(cwd_); }

  guitest::RecordingServices services_;
  guitest::EnvGuard env_;
  QTemporaryDir dir_;
  QString folder_;
  // Taken when the fixture is constructed, before a test can change the folder.
  QString cwd_ = QDir::currentPath();
};

TEST_F(Sessions, LayoutsOfTheLineReading) {
  struct Case {
    const char* what;
    const char* file;
    int layout;
    const char* dump;
  };
  // A heading "[2#B]" carries a level and is shown as "#B". A new node goes at most one step below
  // the previous one, so 3 after 1 acts like 2. Going back climbs one parent only: after levels 0,
  // 1, 2, 3 the section "[1#E]" leaves #B for #A and becomes a sibling of #B, not of #A. Images
  // are 0/0 for level 0, 2/1 for a group without entries before a deeper section, and 3/3 for the
  // groups with entries. A level needs a digit before "#" and a name after it.
  const Case cases[] = {
      {"only MAIN and entries: a tree without nodes", "[MAIN]\nWorkDir=\na.k#x\n", kSessionTree,
       ""},
      {"entries before the first group are dropped; MAIN after a group keeps it, its keys "
       "read as entry lines",
       "a.k#x\n[G1]\nb.k#y ! note\n[main]\nWorkDir=\nc.k#z\n[G2]\n", kSessionFlat,
       "G1: b.k#y | WorkDir= | c.k#z\nG2: "},
      {"levels 0, 1, 2, 1", "[0#Top]\n[1#A]\na.k#\n[2#B]\nb.k#\n[1#C]\nc.k#\n", kSessionTree,
       "#Top (0/0)\n  #A (3/3): a.k#\n    #B (3/3): b.k#\n  #C (3/3): c.k#"},
      {"level 3 right after level 1 goes one step deeper", "[0#T]\n[1#A]\na\n[3#D]\nd\n",
       kSessionTree, "#T (0/0)\n  #A (3/3): a\n    #D (3/3): d"},
      {"levels 0, 1, 2, 3, 1: the parent moves up one level",
       "[0#T]\n[1#A]\na\n[2#B]\nb\n[3#C]\nc\n[1#E]\ne\n", kSessionTree,
       "#T (0/0)\n  #A (3/3): a\n    #B (3/3): b\n      #C (3/3): c\n    #E (3/3): e"},
      {"a group followed by a deeper section is a folder", "[0#T]\n[1#A]\n[2#B]\nb\n", kSessionTree,
       "#T (0/0)\n  #A (2/1): \n    #B (3/3): b"},
      {"\"x#y\" and \"1#\" are plain sections", "[x#y]\na\n[1#]\nb\n[2#L]\nc\n", kSessionFlat,
       "x#y: a\n1#: b\n#L: c"},
      {"a section without \"]\" is a plain section with an empty name", "[G\n  e.k#\t\n",
       kSessionFlat, ": e.k#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh shell for each case, so no groups carry over from the previous one.
    Shell s;
    const QString name = folder_ + "s.kses";
    WriteFile(name, c.file);
    EXPECT_EQ(LoadSession(name, s.views, s.state), c.layout);
    EXPECT_EQ(Dump(s), c.dump);
    EXPECT_EQ(s.state.SessionFile, name);
    EXPECT_EQ(s.state.SessionFolder, folder_);
    // No case names a work folder, and an empty "WorkDir=" counts as none, so the session's own
    // folder is used. It ends with "/", which QDir::currentPath does not, hence the slash added
    // below.
    EXPECT_EQ(s.state.WorkFolder, folder_);
    EXPECT_EQ(QDir::currentPath() + "/", folder_);
  }
  EXPECT_TRUE(services_.messages.boxes.empty());
}

TEST_F(Sessions, Cp1251SessionEqualsItsUtf8Copy) {
  const QByteArray utf8 = "[Группа проектов]\nподкаталог/расчёт.k#red#Течение в каверне\n";
  WriteFile(folder_ + "utf.kses", utf8);
  WriteFile(folder_ + "ansi.kses",
            QByteArray::fromStdString(os::utf8_to_cp1251(utf8.toStdString())));
  Shell a, b;
  ASSERT_EQ(LoadSession(folder_ + "utf.kses", a.views, a.state), kSessionFlat);
  ASSERT_EQ(LoadSession(folder_ + "ansi.kses", b.views, b.state), kSessionFlat);
  // The UTF-8 reading is compared with fixed text first; comparing the two readings alone would
  // pass if both were wrong in the same way.
  EXPECT_EQ(Dump(a), "Группа проектов: подкаталог/расчёт.k#red#Течение в каверне");
  EXPECT_EQ(Dump(b), Dump(a));
}

TEST_F(Sessions, WorkFolderAndMacros) {
  // The folder has to exist, since LoadSession fails on a missing work folder.
  ASSERT_TRUE(QDir(folder_).mkpath("Work/Runs"));
  struct Case {
    const char* workDir;
    QString expected;
  };
  // The first row covers a key in other letter case, a macro and a trailing blank; the second a
  // relative folder, taken from the session's folder, with a backslash turned into "/". In the
  // third, reading the second MAIN would make the load fail, because "nowhere" does not exist.
  const Case cases[] = {
      {"[Main]\nworkdir = $(HOME)/Work/Runs \n", folder_ + "Work/Runs/"},
      {"[MAIN]\nWorkDir=Work\\Runs\n", folder_ + "Work/Runs/"},
      {"[MAIN]\nOther=1\n[MAIN]\nWorkDir=nowhere\n", folder_},  // the first MAIN only
      {"", folder_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workDir);
    Shell s;
    // The appended group shows that macros are replaced in entry lines too.
    WriteFile(folder_ + "w.kses", QByteArray(c.workDir) + "[G]\n$(HOME)/p.k#c\n");
    ASSERT_EQ(LoadSession(folder_ + "w.kses", s.views, s.state), kSessionFlat);
    EXPECT_EQ(s.state.WorkFolder, c.expected);
    EXPECT_EQ(Dump(s), "G: " + dir_.path() + "/p.k#c");
  }
}

TEST_F(Sessions, MissingSessionOrWorkFolderLeavesTheShellEmpty) {
  // One shell serves both failures, so the final empty dump covers them together. The second file
  // does contain a group, which must not appear when its work folder is missing.
  Shell s;
  const QString missing = folder_ + "none.kses";
  EXPECT_EQ(LoadSession(missing, s.views, s.state), kSessionFailed);
  WriteFile(folder_ + "w.kses", "[MAIN]\nWorkDir=/no/such/Folder\n[G]\na.k#\n");
  EXPECT_EQ(LoadSession(folder_ + "w.kses", s.views, s.state), kSessionFailed);
  // The work folder is reported with the "/" that was added to it, although the file has none.
  EXPECT_EQ(services_.messages.texts(),
            (QStringList{"Отсутствует файл сессии:\n" + missing,
                         "Отсутствует рабочий каталог:\n/no/such/Folder/"}));
  for (const auto& box : services_.messages.boxes) {
    EXPECT_EQ(box.kind, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Yes);
  }
  EXPECT_EQ(Dump(s), "");
}

TEST_F(Sessions, ProjectRows) {
  struct Row {
    const char* entry;
    const char* name;
    const char* comment;
    const char* folder;
    QColor colour;
  };
  // A line reads as K-file, colour and comment, split at "#". In the first row the blank and the
  // "*" are dropped, the folder is split off and ".k" is removed. Colour words match in any letter
  // case. Only the first two "#" separate, so "c.k#green#a#b" has the comment "a#b". An unknown
  // colour such as "a" gives black and does not join the comment. ".kk" is not the K-file suffix
  // and stays. Without a "#" the whole line is the comment and the name is empty.
  const Row rows[] = {
      {" *sub/case.k#red#text", "case", "text", "sub/", QColor(255, 0, 0)},
      {"a.K#Blue#x", "a", "x", "", QColor(0, 0, 128)},
      {"c.k#green#a#b", "c", "a#b", "", QColor(0, 128, 0)},
      {"d.k#a#b", "d", "b", "", Qt::black},
      {"e.k#", "e", "", "", Qt::black},
      {"f.kk#GRAY#y", "f.kk", "y", "", QColor(128, 128, 128)},
      {"no hash here", "", "no hash here", "", Qt::black},
  };
  QStringList group;
  for (const Row& r : rows) group << r.entry;
  QTreeWidget list;
  // The columns are name, comment and folder.
  list.setColumnCount(3);
  FillProjectList(list, group);
  ASSERT_EQ(list.topLevelItemCount(), int(std::size(rows)));
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    SCOPED_TRACE(rows[i].entry);
    const QTreeWidgetItem* row = list.topLevelItem(i);
    EXPECT_EQ(row->text(0), rows[i].name);
    EXPECT_EQ(row->text(1), rows[i].comment);
    EXPECT_EQ(row->text(2), rows[i].folder);
    EXPECT_EQ(row->data(0, kColorRole).value<QColor>(), rows[i].colour);
  }
  EXPECT_EQ(ProjectStatusText(list.topLevelItem(0)), "Текущий файл проекта= case");
  // A null item stands for no selection.
  EXPECT_EQ(ProjectStatusText(nullptr), "Файл проекта не выбран!");

  // The row is drawn in its colour.
  list.resize(500, 200);
  list.show();
  const QImage img = guitest::shot(list, "project_rows");
  // visualItemRect counts from the viewport, while the picture covers the whole widget with its
  // header, so the rectangles are shifted by the viewport's position.
  const QRect first = list.visualItemRect(list.topLevelItem(0)).translated(list.viewport()->pos());
  const QRect fourth = list.visualItemRect(list.topLevelItem(3)).translated(list.viewport()->pos());
  EXPECT_GT(guitest::countColour(img, first, QColor(255, 0, 0), 60), 5);
  // The fourth row is black and serves as the control: red found there would not come from the
  // row's own colour.
  EXPECT_EQ(guitest::countColour(img, fourth, QColor(255, 0, 0), 60), 0);
}

TEST_F(Sessions, SelectedProjectPaths) {
  Shell s;
  // The state is filled by hand; the absolute form needs only the session's folder.
  s.state.SessionFolder = folder_;
  s.projects.setColumnCount(3);
  struct Case {
    const char* folder;
    QString relative;
    QString absolute;
  };
  // The last argument of GetSelectedProject asks for the absolute form. It puts the session's
  // folder before "sub/case" only; a path starting with "/" or with a drive letter is already
  // absolute and comes back the same both ways.
  const Case cases[] = {
      {"sub/", "sub/case", folder_ + "sub/case"},
      {"/abs/", "/abs/case", "/abs/case"},
      {"C:\\w\\", "C:\\w\\case", "C:\\w\\case"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Leaves one row, so the selection can't be a row of the previous case.
    s.projects.clear();
    auto* row = new QTreeWidgetItem(&s.projects, QStringList{"case", "", c.folder});
    row->setSelected(true);
    QString path;
    ASSERT_TRUE(GetSelectedProject(s.projects, s.state, path, false));
    EXPECT_EQ(path, c.relative);
    ASSERT_TRUE(GetSelectedProject(s.projects, s.state, path, true));
    EXPECT_EQ(path, c.absolute);
  }
  // No row, and a row of a line that names no K-file.
  QString path = "x";
  s.projects.clearSelection();
  EXPECT_FALSE(GetSelectedProject(s.projects, s.state, path, true));
  // The path started as "x", so a failed call must clear it rather than leave it alone.
  EXPECT_EQ(path, "");
  FillProjectList(s.projects, {"b.k#one", "plain text"});
  // "plain text" has no "#", so its row has an empty name and counts as no project, with the same
  // message as no selection.
  s.projects.topLevelItem(1)->setSelected(true);
  EXPECT_FALSE(GetSelectedProject(s.projects, s.state, path, true));
  EXPECT_EQ(services_.messages.texts(),
            (QStringList{"Не выбран файл проекта!", "Не выбран файл проекта!"}));
}

TEST_F(Sessions, ResultPrefixOfTheSelectedProject) {
  Shell s;
  s.state.SessionFolder = folder_;
  // This folder is not created: the result path is put together as text and need not exist.
  s.state.WorkFolder = folder_ + "Work/";
  ASSERT_TRUE(QFile::copy(KV_TESTDATA "/../examples/cavity/cavity.k", folder_ + "cavity.k"));
  WriteFile(folder_ + "res.k", "PrefixResFiles = \"res\\cav\" ! note\n");
  // After the "=" only a comment follows, so the value is empty.
  WriteFile(folder_ + "none.k", "VariantTitle = x\nPrefixResFiles =   ! none\n");
  s.projects.setColumnCount(3);
  // "res#" has no suffix, yet res.k must be found: the suffix is added to the row's name.
  FillProjectList(s.projects, {"cavity.k#", "res#", "none.k#", "gone.k#"});
  const auto select = [&](int i) {
    s.projects.clearSelection();
    s.projects.topLevelItem(i)->setSelected(true);
  };
  select(0);
  EXPECT_TRUE(LoadResultPrefix(s.projects, s.state));
  EXPECT_EQ(s.state.ResultPrefix, "cavity");
  EXPECT_EQ(s.state.ResultPath, folder_ + "Work/cavity");
  select(1);
  EXPECT_TRUE(LoadResultPrefix(s.projects, s.state));
  // The quotes are dropped and "res\cav" becomes "res/cav" behind the work folder.
  EXPECT_EQ(s.state.ResultPath, folder_ + "Work/res/cav");
  select(3);  // the K-file is missing: the earlier result path stays
  EXPECT_FALSE(LoadResultPrefix(s.projects, s.state));
  EXPECT_EQ(s.state.ResultPath, folder_ + "Work/res/cav");
  // Tested last because it clears both fields; before it, the missing file needed an earlier path
  // to keep. An empty prefix fails without a message, so only gone.k appears in the list below.
  select(2);
  EXPECT_FALSE(LoadResultPrefix(s.projects, s.state));
  EXPECT_EQ(s.state.ResultPrefix, "");
  EXPECT_EQ(s.state.ResultPath, "");
  EXPECT_EQ(services_.messages.texts(),
            QStringList{"TestKFile: Отсутствует файл\n" + folder_ + "gone.k"});
}

TEST_F(Sessions, SingleProjectAndItsCopy) {
  Shell s;
  const QString kfile = folder_ + "cavity.k";
  ASSERT_TRUE(QFile::copy(KV_TESTDATA "/../examples/cavity/cavity.k", kfile));
  // CR LF, a control byte and a byte that is invalid in UTF-8 would be changed by a copy that
  // treats the file as text.
  WriteFile(folder_ + "cavity.ksc", "scene\r\n\x01\xff");
  ASSERT_TRUE(OpenSingleProject(kfile, s.views, s.state));
  // The single project becomes one flat group with one entry, whose comment is the title read from
  // the K-file.
  EXPECT_EQ(Dump(s), "Текущий проект: cavity.k#OK#Lid-driven cavity");
  EXPECT_EQ(s.state.SessionFile, "");
  EXPECT_EQ(s.state.WorkFolder, folder_);
  FillProjectList(s.projects, s.views.Groups[0]);
  EXPECT_EQ(s.projects.topLevelItem(0)->text(0), "cavity");
  EXPECT_EQ(s.projects.topLevelItem(0)->text(1), "Lid-driven cavity");

  ASSERT_TRUE(QDir(folder_).mkdir("to"));
  // The target exists beforehand; QFile::copy alone refuses to replace a file.
  WriteFile(folder_ + "to/copy.k", "older and longer text that the copy replaces entirely");
  EXPECT_TRUE(CopyProjectFiles(kfile, folder_ + "to/copy.k"));
  EXPECT_EQ(ReadFile(folder_ + "to/copy.k"), ReadFile(kfile));
  EXPECT_EQ(ReadFile(folder_ + "to/copy.ksc"), ReadFile(folder_ + "cavity.ksc"));
  // The .ksc file is optional: without it the copy still succeeds and creates none.
  QFile::remove(folder_ + "cavity.ksc");
  EXPECT_TRUE(CopyProjectFiles(kfile, folder_ + "to/only.k"));
  EXPECT_TRUE(QFileInfo::exists(folder_ + "to/only.k"));
  EXPECT_FALSE(QFileInfo::exists(folder_ + "to/only.ksc"));
  EXPECT_TRUE(services_.messages.boxes.empty());

  // A copy onto the K-file itself keeps it whole.
  const QByteArray original = ReadFile(kfile);
  // Removing or truncating the target first would destroy the source here.
  EXPECT_TRUE(CopyProjectFiles(kfile, kfile));
  EXPECT_EQ(ReadFile(kfile), original);

  // A copy into a folder that does not exist names the target and the reason.
  EXPECT_FALSE(CopyProjectFiles(kfile, folder_ + "no/such.k"));
  // ASSERT_ guards the indexing in the next two lines.
  ASSERT_EQ(services_.messages.boxes.size(), 1u);
  EXPECT_TRUE(services_.messages.boxes[0].text.startsWith(folder_ + "no/such.k\n"));
  // The reason's wording is left open; the text only has to continue after the file name.
  EXPECT_GT(services_.messages.boxes[0].text.size(), (folder_ + "no/such.k\n").size());

  // A missing K-file.
  EXPECT_FALSE(OpenSingleProject(folder_ + "gone.k", s.views, s.state));
  EXPECT_EQ(services_.messages.texts().last(), "Отсутствует файл проекта:\n" + folder_ + "gone.k");
  // The failed opening leaves the earlier project in the list.
  EXPECT_EQ(Dump(s), "Текущий проект: cavity.k#OK#Lid-driven cavity");
}

}  // namespace
