// workbench's main window: the toolbar, the menus, the group list and tree, the project list,
// the tool commands of kvor.kcfg, which tools are enabled when, and the display settings.
#pragma once

#include <QMainWindow>
#include <QString>
#include <vector>

#include "gui/common/kvConfig.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/runInfo.h"
#include "gui/shell/Session.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStackedWidget;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gui {
class TMenuButton;
}

namespace workbench {

// The nine tool commands of kvor.kcfg; an empty one disables the controls that use it.
struct TToolCommands {
  QString rFComp;  // any text: compile and run are offered
  QString sEdit;
  QString sPreKvor;
  QString sPostKvor;
  QString sParaView;
  QString sVERIFY;
  QString rDUDAZ;
  QString sContourpad;
  QString sFINMESH;
};
TToolCommands ReadToolCommands(const gui::TKConfig& config);

// The display settings kept in workbench.ini and edited in the settings dialog.
struct TDisplaySettings {
  gui::TKFont DialogFont;
  gui::TKFont LookFont;
  gui::TKFont GraphFont;
  gui::TGraphSettings Graph;
};
void LoadSettings(gui::KvFormStorage& storage, TDisplaySettings& s);
void SaveSettings(gui::KvFormStorage& storage, const TDisplaySettings& s);

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Mode 1: no project, every project tool disabled; mode 2: a project or session is open.
  void EnableTools(int mode);
  bool ConfigFailed() const { return configFailed_; }

  void mnuSetupClick();
  void mnuAboutClick();
  void ExitButtonClick();
  void EXitClick();
  void mnuNewProjectClick();
  void OpenSessionClick();
  void OpenProjectClick();
  void CopyProjectClick();
  // The session and project opens behind the dialogs.
  bool OpenSession(const QString& fileName);
  bool OpenProject(const QString& fileName);
  void GroupListClick(QListWidgetItem* item);
  void GroupTreeChange(QTreeWidgetItem* node);
  void ProjectSelectionChange();

  // Compile (tags 0, 1, 2), run (1 sequential, 2 parallel) and stop.
  void CompButtonClick(int tag);
  void pmnuSEQClick(int tag);
  void StopButtonClick();
  // The tool commands, in the order of the menus.
  void TextEditorClick();
  void PreKvorClick();
  void PostKvorClick();
  void PostKvorCopyClick();
  void ParaViewClick();
  void VerifyClick();
  void DatViewClick();
  void ContourpadClick();
  void FinmeshClick();
  void BatchClick();
  void LatheClick();
  void RegridClick();
  void HelpClick();
  // Tags 1 local kvor.kcfg, 2 global kvor.kcfg, 3 the session file.
  void EditConfigClick(int tag);
  void StlViewClick();
  // The listings (tags 1-7) and the update list.
  void pmnuCompLSTClick(int tag);
  void mnuUpdateClick();
  // The listing file of a tag (1-4, 7) of ResultPath; debug: -1 sequential, else the process.
  static QString ListingFile(const QString& ResultPath, int tag, int debug = -1);

  gui::TKConfig Config;
  TToolCommands Tools;
  TDisplaySettings Settings;
  TSessionState Session;
  TSessionViews* Views = nullptr;

  // Toolbar.
  QToolButton* OpenSessionButton;
  QToolButton* OpenProjectButton;
  QToolButton* CopyProjectButton;
  QToolButton* EditButton;
  QToolButton* PreKvorButton;
  gui::TMenuButton* CompileButton;
  gui::TMenuButton* RunButton;
  QToolButton* StopButton;
  QToolButton* PostKvorButton;
  QToolButton* ParaViewButton;
  gui::TMenuButton* ViewButton;
  gui::TMenuButton* ToolsButton;
  QToolButton* HelpButton;
  QToolButton* ExitButton;
  // The left panel, the lists and the status bar.
  QWidget* Panel3;
  QStackedWidget* PageControl;
  QListWidget* ListGroup;
  QTreeWidget* TreeGroup;
  QSplitter* Splitter;
  QTreeWidget* ProjectList;
  QLabel* StatusText;
  // Menus and their items.
  QMenu *FileMenu, *EditMenu, *KFileMenu, *RunMenu, *ViewMenu, *ToolsMenu, *HelpMenu;
  QMenu *CompilePopup, *RunPopup, *ToolsPopup;
  QAction *mnuOpenSession, *mnuOpenProject, *mnuNewProject, *mnuSetup, *mnuExit;
  QAction *mnuTextEditor, *mnuDesigner, *mnuLocalKcfg, *mnuGlobalKcfg, *mnuSessionFile,
      *mnuReloadKcfg;
  QAction *mnuCompileOnly, *mnuSeqRun, *mnuParRun;
  QAction *popSeqCompile, *popParCompile, *popSeqRun, *popParRun;
  std::vector<QAction*> ViewItems;  // the listing items, in menu order
  QAction *mnuParaView, *mnuPostKvor, *mnuPostKvorCopy, *mnuVerify, *mnuBatch, *mnuDatView,
      *mnuContourpad, *mnuFinmesh, *mnuLathe, *mnuRegrid, *mnuStlView;
  QAction *popParaView, *popPostKvor, *popVerify, *popBatch, *popDatView, *popContourpad,
      *popFinmesh, *popLathe, *popRegrid, *popStlView;
  QAction *mnuHelp, *mnuUpdate, *mnuAbout;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BuildMenus();
  void BuildToolbar();
  void ApplyDialogFont();
  void ConnectCommands();
  // The session closed: the lists emptied, the caption reset, the project tools disabled.
  void CloseSession();
  gui::KvFormStorage* storage_;
  bool shown_ = false;
  bool configFailed_ = false;
};

}  // namespace workbench
