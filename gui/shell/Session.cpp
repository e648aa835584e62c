/*
 * Reads session files into the group list or tree and turns the chosen project into file and
 * result paths. LoadSession stores the project lines of each group in Groups, and the list and
 * tree items carry the index of their group in Qt::UserRole. FillProjectList makes rows from one
 * group, GetSelectedProject builds a path from the selected row, and LoadResultPrefix derives the
 * result path from that K-file. OpenSingleProject imitates a session with one group and one entry,
 * so the later steps work the same way. The folders in the session state must be set before any
 * path is resolved.
 */
#include "gui/shell/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTreeWidget>
#include <array>

#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"

namespace workbench {

namespace {

void ErrorBox(const QString& text, QWidget* parent) {
  gui::MessageDlg(text, QMessageBox::Critical, QMessageBox::Yes, parent);
}

bool IsMain(const QString& text) {
  return text.compare("MAIN", Qt::CaseInsensitive) == 0;
}

// A colon in second place ("D:...") or a leading directory delimiter makes a path absolute; an
// empty path is relative.
bool IsAbsolutePath(const QString& path) {
  return (path.size() > 1 && path[1] == ':') ||
         (!path.isEmpty() && path[0] == gui::Install().DirDelimiter);
}

// A null parent makes a top-level node. Both image roles get the same image, and a caller that
// wants them to differ overrides them afterwards.
QTreeWidgetItem* AddNode(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& text,
                         int image) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
  node->setText(0, text);
  node->setData(0, kImageRole, image);
  node->setData(0, kSelectedImageRole, image);
  return node;
}

}  // namespace

// Sorts a line by level: -2 for an ordinary line, -1 for a heading without a number, 0 to 9 for a
// numbered one, so "[1#Tests]" has level 1. Returns false for a line that is blank once its "!"
// comment is cut, leaving text and level unset.
bool ReadSessionLine(const QString& line, QString& text, int& level) {
  QString s = gui::ExpandEnvMacros(line);
  // Macros are already expanded here, so a "!" inside an expanded value also starts a comment.
  const qsizetype bang = s.indexOf('!');
  if (bang >= 0) s.truncate(bang);
  s = gui::Trim(s);
  if (s.isEmpty()) return false;
  if (!s.startsWith('[')) {
    text = s;
    level = -2;
    return true;
  }
  const qsizetype close = s.indexOf(']');
  // A heading without "]" gets an empty text but still counts as a heading.
  text = close < 0 ? QString() : s.mid(1, close - 1);
  level = -1;
  if (text.size() > 2 && text[1] == '#' && text[0] >= '0' && text[0] <= '9') {
    level = text[0].unicode() - '0';
    text = text.mid(1);
  }
  return true;
}

// Works on the raw lines, since the folder must be known before the groups are built. Without a
// WorkDir value in the first MAIN section the session folder is used, and a relative value is
// appended to it.
QString SessionWorkFolder(const QStringList& lines, const QString& sessionFolder) {
  QString folder;
  bool inMain = false;
  for (const QString& raw : lines) {
    const QString line = gui::Trim(raw);
    if (line.startsWith('[')) {
      if (inMain) break;  // the first MAIN section only
      const qsizetype close = line.indexOf(']');
      inMain = close > 0 && IsMain(gui::Trim(line.mid(1, close - 1)));
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (!inMain || eq < 0) continue;
    if (gui::Trim(line.left(eq)).compare("WorkDir", Qt::CaseInsensitive) != 0) continue;
    folder = gui::Trim(line.mid(eq + 1));
    break;
  }
  folder = gui::ExpandEnvMacros(folder);
  if (folder.isEmpty()) return sessionFolder;
  gui::NormalizeDir(folder, gui::Install().IsLinux);
  return IsAbsolutePath(folder) ? folder : sessionFolder + folder;
}

int LoadSession(const QString& fileName, TSessionViews& views, TSessionState& state) {
  QStringList lines;
  if (!QFileInfo(fileName).isFile() || !gui::ReadTextLines(fileName, lines)) {
    ErrorBox("Отсутствует файл сессии:\n" + fileName, views.Parent);
    return kSessionFailed;
  }
  state.SessionFile = fileName;
  // A file that can't be read has returned by now with the old lists intact; a failure from here
  // on leaves them empty.
  ClearSession(views);
  state.SessionFolder = gui::GetFileDir(fileName, gui::Install().IsLinux);
  // Relative paths opened later by the process resolve against the session folder.
  if (!state.SessionFolder.isEmpty()) QDir::setCurrent(state.SessionFolder);
  state.WorkFolder = SessionWorkFolder(lines, state.SessionFolder);
  // An empty work folder means the current directory, so "." is tested in its place.
  if (!QFileInfo(state.WorkFolder.isEmpty() ? "." : state.WorkFolder).isDir()) {
    ErrorBox("Отсутствует рабочий каталог:\n" + state.WorkFolder, views.Parent);
    return kSessionFailed;
  }

  struct Line {
    QString text;
    int level;
  };
  std::vector<Line> prepared;
  bool flat = false;
  for (const QString& raw : lines) {
    Line l;
    if (!ReadSessionLine(raw, l.text, l.level)) continue;
    // One unnumbered heading other than MAIN makes the whole session flat, so all lines must be
    // read before any group is built.
    if (l.level == -1 && !IsMain(l.text)) flat = true;
    prepared.push_back(std::move(l));
  }

  int current = -1;  // the index of the current group
  if (flat) {
    for (const Line& l : prepared) {
      if (l.level == -2) {
        // Lines before the first group, such as the settings of a leading MAIN section, have no
        // group and are dropped.
        if (current >= 0) views.Groups[current].append(l.text);
      } else if (!(l.level == -1 && IsMain(l.text))) {
        current = int(views.Groups.size());
        views.Groups.emplace_back();
        auto* item = new QListWidgetItem(l.text, &views.GroupList);
        item->setData(Qt::UserRole, current);
      }
    }
    return kSessionFlat;
  }

  QTreeWidgetItem* last = nullptr;
  QTreeWidgetItem* parent = nullptr;
  int lastLevel = 0;
  for (const Line& l : prepared) {
    if (l.level == -1) continue;  // MAIN
    if (l.level == -2) {
      if (current >= 0) views.Groups[current].append(l.text);
    } else if (l.level == 0) {
      last = AddNode(views.GroupTree, nullptr, l.text, 0);
      // A level 0 node is only a caption: it gets no entry in Groups, and lines directly under it
      // are dropped.
      current = -1;
      parent = nullptr;
      lastLevel = 0;
    } else {
      // The previous group got no lines before this heading, so its node changes to the images for
      // an empty group.
      if (current >= 0 && views.Groups[current].isEmpty() && last) {
        last->setData(0, kImageRole, 2);
        last->setData(0, kSelectedImageRole, 1);
      }
      current = int(views.Groups.size());
      views.Groups.emplace_back();
      // A deeper level hangs under the last node, a shallower one steps up to the parent's parent,
      // and an equal one keeps the parent. For levels 0, 1, 2, 1 the nodes A, B, C, D give B under
      // A, C under B and D under A again.
      if (l.level > lastLevel)
        parent = last;
      else if (l.level < lastLevel && parent)
        parent = parent->parent();
      last = AddNode(views.GroupTree, parent, l.text, 3);
      last->setData(0, Qt::UserRole, current);
      lastLevel = l.level;
    }
  }
  views.GroupTree.expandAll();
  return kSessionTree;
}

// The items hold indexes into Groups, so the views and Groups have to be emptied together.
void ClearSession(TSessionViews& views) {
  views.GroupList.clear();
  views.GroupTree.clear();
  views.ProjectList.clear();
  views.Groups.clear();
}

// Any unknown word gives black, including the "OK" that OpenSingleProject writes.
QColor EntryColor(const QString& word) {
  static const std::array<std::pair<const char*, QColor>, 4> kWords = {{
      {"red", QColor(255, 0, 0)},
      {"blue", QColor(0, 0, 128)},
      {"green", QColor(0, 128, 0)},
      {"gray", QColor(128, 128, 128)},
  }};
  for (const auto& [name, colour] : kWords)
    if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return colour;
  return Qt::black;
}

// An entry has the form path#colour#title. "a.k#red#Test" gives the name "a", the title "Test" and
// a red row; with a single "#" the rest is the title and the row is black. Without "#" the whole
// line becomes the title, and name and folder stay empty.
void FillProjectList(QTreeWidget& projectList, const QStringList& group) {
  projectList.clear();
  const bool isLinux = gui::Install().IsLinux;
  for (const QString& entry : group) {
    QString line = gui::Trim(entry);
    if (line.startsWith('*')) line.remove(0, 1);
    QString name, folder;
    QColor colour = Qt::black;
    qsizetype hash = line.indexOf('#');
    if (hash >= 0) {
      const QString path = gui::Trim(line.left(hash));
      folder = gui::GetFileDir(path, isLinux);
      name = gui::GetFileName(path, isLinux);
      if (name.endsWith(".k", Qt::CaseInsensitive)) name.chop(2);
      line.remove(0, hash + 1);
      hash = line.indexOf('#');
      // Only the first two "#" separate fields, so a title may itself contain "#".
      if (hash >= 0) {
        colour = EntryColor(gui::Trim(line.left(hash)));
        line.remove(0, hash + 1);
      }
    }
    auto* row = new QTreeWidgetItem(&projectList, QStringList{name, line, folder});
    row->setData(0, kColorRole, colour);
    for (int c = 0; c < 3; ++c) row->setForeground(c, colour);
  }
}

bool OpenSingleProject(const QString& fileName, TSessionViews& views, TSessionState& state) {
  if (!QFileInfo(fileName).isFile()) {
    ErrorBox("Отсутствует файл проекта:\n" + fileName, views.Parent);
    return false;
  }
  const bool isLinux = gui::Install().IsLinux;
  ClearSession(views);
  state.SessionFolder = gui::GetFileDir(fileName, isLinux);
  state.SessionFile.clear();
  if (!state.SessionFolder.isEmpty()) QDir::setCurrent(state.SessionFolder);
  state.WorkFolder = state.SessionFolder;
  if (!QFileInfo(state.WorkFolder.isEmpty() ? "." : state.WorkFolder).isDir()) {
    ErrorBox("Отсутствует рабочий каталог:\n" + state.WorkFolder, views.Parent);
    return false;
  }
  std::array<gui::TKeyPair, 2> keys = {{{"PrefixResFiles", {}}, {"VariantTitle", {}}}};
  // The result isn't checked, so the project opens even if its keys can't be read. Only the title
  // is used here; LoadResultPrefix reads the prefix again.
  gui::TestKFile(fileName, keys);
  // The entry holds the bare file name, which GetSelectedProject later completes with
  // SessionFolder. Its index 0 matches the Qt::UserRole value of the single list item below.
  views.Groups.push_back({gui::GetFileName(fileName, isLinux) + "#OK#" + keys[1].KeyValue});
  auto* item = new QListWidgetItem("Текущий проект", &views.GroupList);
  item->setData(Qt::UserRole, 0);
  return true;
}

bool GetSelectedProject(const QTreeWidget& projectList, const TSessionState& state, QString& path,
                        bool absolute, QWidget* parent) {
  path.clear();
  const QList<QTreeWidgetItem*> rows = projectList.selectedItems();
  // A row of an entry line without "#" names no K-file.
  if (rows.size() != 1 || rows[0]->text(0).isEmpty()) {
    ErrorBox("Не выбран файл проекта!", parent);
    return false;
  }
  // Folder and name are simply joined, so the folder column must keep its trailing separator. The
  // name has lost its ".k", which callers add back.
  path = rows[0]->text(2) + rows[0]->text(0);
  if (absolute && !IsAbsolutePath(path)) path = state.SessionFolder + path;
  return true;
}

bool LoadResultPrefix(const QTreeWidget& projectList, TSessionState& state, QWidget* parent) {
  QString path;
  if (!GetSelectedProject(projectList, state, path, true, parent)) return false;
  std::array<gui::TKeyPair, 1> key = {{{"PrefixResFiles", {}}}};
  if (!gui::TestKFile(path + ".k", key)) return false;  // the earlier result path stays
  state.ResultPrefix = key[0].KeyValue;
  // Without a prefix there is no result path, so the earlier one is cleared rather than left
  // pointing at another project's results.
  if (state.ResultPrefix.isEmpty()) {
    state.ResultPath.clear();
    return false;
  }
  // Results lie under the work folder, while the K-file itself was resolved against the session
  // folder.
  state.ResultPath = state.WorkFolder + state.ResultPrefix;
  gui::ToUnixPath(state.ResultPath, gui::Install().IsLinux);
  return true;
}

// Copies the K-file and, if there is one beside it, the .ksc file of the same base name. A missing
// .ksc file is no error, but a failed copy of it returns false with the K-file already copied.
bool CopyProjectFiles(const QString& kFile, const QString& target, QWidget* parent) {
  const auto copy = [parent](const QString& from, const QString& to) {
    QFile source(from);
    QFile dest(to);
    QString reason;
    // The order matters: the source is opened first, so an unreadable one doesn't empty the
    // target, and the same-file test comes before the truncating open, which would otherwise wipe
    // the source. The flush brings out write errors still held in the buffer.
    if (!source.open(QIODevice::ReadOnly))
      reason = source.errorString();
    else if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
      return true;  // the file itself
    else if (!dest.open(QIODevice::WriteOnly | QIODevice::Truncate))
      reason = dest.errorString();
    else if (dest.write(source.readAll()) < 0 || !dest.flush())
      reason = dest.errorString();
    if (reason.isEmpty()) return true;
    ErrorBox(to + "\n" + reason, parent);
    return false;
  };
  if (!copy(kFile, target)) return false;
  // Cuts the suffix but keeps the dot: "a.k" gives "a." and then "a.ksc".
  const QString base = kFile.left(kFile.size() - QFileInfo(kFile).suffix().size());
  const QString ksc = base + "ksc";
  if (!QFileInfo(ksc).isFile()) return true;
  // A target typed without a suffix needs the dot added: both "b" and "b.k" lead to "b.ksc".
  const QString targetBase = QFileInfo(target).suffix().isEmpty()
                                 ? target + "."
                                 : target.left(target.size() - QFileInfo(target).suffix().size());
  return copy(ksc, targetBase + "ksc");
}

// A null row means that no project is selected.
QString ProjectStatusText(const QTreeWidgetItem* row) {
  return row ? "Текущий файл проекта= " + row->text(0) : QString("Файл проекта не выбран!");
}

}  // namespace workbench
