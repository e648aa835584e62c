// Sessions and project lists of workbench: the session file (.kses) read into a list or a tree
// of project groups, the project list of a group, and the selected project's K-file and result
// path, which every tool command uses.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace workbench {

// The open session and the selected project's result files.
struct TSessionState {
  QString SessionFile;    // the open session file; empty after opening a single K-file
  QString SessionFolder;  // the folder of the session file (or K-file), with the delimiter
  QString WorkFolder;     // where runs write their results
  QString ResultPrefix;   // PrefixResFiles of the selected project
  QString ResultPath;     // WorkFolder followed by ResultPrefix
};

// The widgets a session fills and the groups of entry lines they refer to: a group list item
// and a tree node hold the index of their group under Qt::UserRole; a tree node keeps its
// image and selected image under kImageRole and kSelectedImageRole.
struct TSessionViews {
  QListWidget& GroupList;
  QTreeWidget& GroupTree;
  QTreeWidget& ProjectList;
  std::vector<QStringList> Groups;
  QWidget* Parent = nullptr;  // of the message boxes
};

inline constexpr int kImageRole = 0x0101;
inline constexpr int kSelectedImageRole = 0x0102;
inline constexpr int kColorRole = 0x0103;  // a project row's colour

// Result of LoadSession.
inline constexpr int kSessionFailed = 0;
inline constexpr int kSessionFlat = 1;
inline constexpr int kSessionTree = 2;

// One line of a session file prepared for the line reading: false when it is empty after
// preparation; level -2 entry, -1 plain section, 0..9 tree level.
bool ReadSessionLine(const QString& line, QString& text, int& level);
// The work folder of the session's [MAIN] WorkDir, relative to the session folder.
QString SessionWorkFolder(const QStringList& lines, const QString& sessionFolder);
// Reads the session into the group list or tree: kSessionFailed, kSessionFlat or kSessionTree.
int LoadSession(const QString& fileName, TSessionViews& views, TSessionState& state);
// Empties the group list, the tree and the project list and releases the groups.
void ClearSession(TSessionViews& views);
// Refills the project list with the entries of the group.
void FillProjectList(QTreeWidget& projectList, const QStringList& group);
// One group "Текущий проект" with the K-file as its entry.
bool OpenSingleProject(const QString& fileName, TSessionViews& views, TSessionState& state);
// The selected row's folder and name (no ".k"); absolute puts the session folder in front of a
// relative path. False, with a box, when no project row is selected.
bool GetSelectedProject(const QTreeWidget& projectList, const TSessionState& state, QString& path,
                        bool absolute, QWidget* parent = nullptr);
// ResultPrefix and ResultPath of the selected project from its PrefixResFiles.
bool LoadResultPrefix(const QTreeWidget& projectList, TSessionState& state,
                      QWidget* parent = nullptr);
// Copies the project's K-file (and the .ksc beside it) to target (a .k name), byte for byte.
// False, with a box naming the path and the system's reason, when a copy fails.
bool CopyProjectFiles(const QString& kFile, const QString& target, QWidget* parent = nullptr);
// The colour of a colour word of an entry line.
QColor EntryColor(const QString& word);
// The status bar's text for a row (nullptr: none).
QString ProjectStatusText(const QTreeWidgetItem* row);

}  // namespace workbench
