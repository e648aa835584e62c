// The commands of workbench's main window that start other programs: compile, run and stop,
// the tools, the listings, the update list and the geometry viewer.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <string>
#include <vector>

#include "casefile/runctl.h"
#include "gui/common/MenuButton.h"
#include "gui/common/SweepDlg.h"
#include "gui/common/kvProcess.h"
#include "gui/common/kvServices.h"
#include "gui/shell/DialogParts.h"
#include "gui/shell/DudazDlg.h"
#include "gui/shell/GobjDlg.h"
#include "gui/shell/InterDlg.h"
#include "gui/shell/LookDlg.h"
#include "gui/shell/Main.h"
#include "gui/shell/NoCompDlg.h"
#include "gui/shell/NoProcDlg.h"
#include "gui/shell/ProcIdDlg.h"
#include "gui/shell/UpdateDlg.h"
#include "gui/shell/latheDlg.h"

namespace workbench {

namespace {

// The parts are joined as they are, so InstallDir has to end with its separator; callers pass
// names such as "script\regridZZ.bat" without a leading one.
QString InstallPath(const QString& rest) {
  return gui::Install().InstallDir + rest;
}

}  // namespace

// Wires menu items, popup items and tool buttons to their handlers in two ways: handlers with an
// int get the number stored in the action's data, the others get nothing. The control pointers are
// copied into the lists when this runs, so the menus and buttons have to exist before the call.
void TMainForm::ConnectCommands() {
  const auto tagged = [this](QAction* a, void (TMainForm::*f)(int)) {
    // The data is read when the action fires, not here, so a tag set or changed after this call
    // still counts. An action without data gives 0.
    connect(a, &QAction::triggered, this, [this, a, f] { (this->*f)(a->data().toInt()); });
  };
  const auto plain = [this](QObject* c, void (TMainForm::*f)()) {
    // The lists mix actions and tool buttons as QObject, and each kind has its own signal. An
    // object that is neither is passed over without a message, so a new kind of control needs its
    // own branch here.
    if (auto* a = qobject_cast<QAction*>(c))
      connect(a, &QAction::triggered, this, f);
    else if (auto* b = qobject_cast<QToolButton*>(c))
      connect(b, &QToolButton::clicked, this, f);
  };
  for (QAction* a : {mnuCompileOnly, popSeqCompile, popParCompile})
    tagged(a, &TMainForm::CompButtonClick);
  for (QAction* a : {mnuSeqRun, mnuParRun, popSeqRun, popParRun})
    tagged(a, &TMainForm::pmnuSEQClick);
  for (QAction* a : ViewItems) tagged(a, &TMainForm::pmnuCompLSTClick);
  for (QAction* a : {mnuLocalKcfg, mnuGlobalKcfg, mnuSessionFile})
    tagged(a, &TMainForm::EditConfigClick);
  // One row per command: every control in the braces starts the same handler, so a further menu
  // item or button for a command is added to its row.
  const std::pair<std::vector<QObject*>, void (TMainForm::*)()> commands[] = {
      {{StopButton}, &TMainForm::StopButtonClick},
      {{mnuTextEditor, EditButton}, &TMainForm::TextEditorClick},
      {{mnuDesigner, PreKvorButton}, &TMainForm::PreKvorClick},
      {{mnuPostKvor, popPostKvor, PostKvorButton}, &TMainForm::PostKvorClick},
      {{mnuPostKvorCopy}, &TMainForm::PostKvorCopyClick},
      {{mnuParaView, popParaView, ParaViewButton}, &TMainForm::ParaViewClick},
      {{mnuVerify, popVerify}, &TMainForm::VerifyClick},
      {{mnuDatView, popDatView}, &TMainForm::DatViewClick},
      {{mnuContourpad, popContourpad}, &TMainForm::ContourpadClick},
      {{mnuFinmesh, popFinmesh}, &TMainForm::FinmeshClick},
      {{mnuBatch, popBatch}, &TMainForm::BatchClick},
      {{mnuLathe, popLathe}, &TMainForm::LatheClick},
      {{mnuRegrid, popRegrid}, &TMainForm::RegridClick},
      {{mnuHelp, HelpButton}, &TMainForm::HelpClick},
      {{mnuStlView, popStlView}, &TMainForm::StlViewClick},
      {{mnuUpdate}, &TMainForm::mnuUpdateClick}};
  for (const auto& [controls, f] : commands)
    for (QObject* c : controls) plain(c, f);
}

void TMainForm::CompButtonClick(int tag) {
  int processes = 1;
  // Tag 2 asks for the number of processes; the other tags keep 1. Cancelling the question ends
  // the command before any project is looked up.
  if (tag == 2) {
    TNoCompDialog dialog(this);
    if (!dialog.Execute(processes)) return;
  }
  QString path;
  if (!GetSelectedProject(*ProjectList, Session, path, true, this)) return;
  // The script's arguments go by position: "N" stands where pmnuSEQClick passes its monitor
  // answer, and the fifth word "CompOnly" is what sets this call apart from a run.
  gui::RunProcess(
      {InstallPath("script\\hydrocoreRun.bat"), path, "N", QString::number(processes), "CompOnly"},
      Session.WorkFolder, false);
}

// Here the project comes first and the dialog second, so without a usable project no question is
// asked. The dialog learns only whether the tag is 2 and fills in the process count, the monitor
// answer and the choice of script.
void TMainForm::pmnuSEQClick(int tag) {
  QString path;
  if (!GetSelectedProject(*ProjectList, Session, path, true, this)) return;
  TNoProcDialog dialog(this);
  int processes = 1;
  QString monitor;
  bool solverOnly = false;
  if (!dialog.Execute(tag == 2, processes, monitor, solverOnly)) return;
  const QString script = solverOnly ? "script\\hydrocoreOnlyRun.bat" : "script\\hydrocoreRun.bat";
  // The monitor is started ahead of the run, and only when no runwatch.exe is found, so several
  // runs in a row share one. The answer itself also goes on to the script as its second argument.
  if (monitor == "Y" && !gui::IsProcessRunning("runwatch.exe", true))
    gui::RunProcess({InstallPath("BIN\\runwatch.exe"), "-start"}, Session.WorkFolder, false);
  gui::RunProcess({InstallPath(script), path, monitor, QString::number(processes)},
                  Session.WorkFolder, false);
}

void TMainForm::StopButtonClick() {
  // The stop needs the result prefix, which is read from Session after LoadResultPrefix; with an
  // empty one there is no folder to write to, and the command ends before the question.
  if (!LoadResultPrefix(*ProjectList, Session, this) || Session.ResultPath.isEmpty()) return;
  // Only "Да" sends the stop: a box closed without an answer cancels, as "Нет" does.
  if (gui::MessageDlg("Послать сигнал остановки?", QMessageBox::Information,
                      QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
    return;
  // The stop command goes into the folder of the results, which need not be the work folder. It is
  // passed on as a file, so only a failure to write it is reported here.
  const QString folder = gui::GetFileDir(Session.ResultPath, gui::Install().IsLinux);
  std::string error;
  if (!cf::writeStopCommand(folder.toStdString(), 1, error))
    gui::MessageDlg(folder + "stop.ccom\n" + QString::fromStdString(error), QMessageBox::Critical,
                    QMessageBox::Ok, this);
}

void TMainForm::TextEditorClick() {
  QString path;
  if (GetSelectedProject(*ProjectList, Session, path, false, this))
    StartCommand(Tools.sEdit, {path + ".k"}, {});
}

void TMainForm::PreKvorClick() {
  QString path;
  if (GetSelectedProject(*ProjectList, Session, path, false, this))
    StartCommand(Tools.sPreKvor, {path + ".k"}, {});
}

void TMainForm::PostKvorClick() {
  const bool prefix = LoadResultPrefix(*ProjectList, Session, this);
  // The prefix is loaded before this check, so that step happens even when the program is already
  // running and nothing is started.
  if (gui::IsProcessRunning(Tools.sPostKvor, true)) return;
  // Without a result prefix the program still starts, only with no file to open.
  StartCommand(Tools.sPostKvor, prefix ? QStringList{Session.ResultPath + ".kgr"} : QStringList{},
               Session.WorkFolder);
}

// Leaves out the check for a running process that PostKvorClick makes, which is how a further copy
// can be opened beside the first. It passes no file.
void TMainForm::PostKvorCopyClick() {
  StartCommand(Tools.sPostKvor, {}, Session.WorkFolder);
}

void TMainForm::ParaViewClick() {
  const bool prefix = LoadResultPrefix(*ProjectList, Session, this);
  // The option and its path form one argument. StartCommand splits only the configured command
  // into words, so a result path with spaces arrives whole.
  StartCommand(Tools.sParaView,
               prefix ? QStringList{"--data=" + Session.ResultPath + ".vtk.series"} : QStringList{},
               Session.WorkFolder);
}

void TMainForm::VerifyClick() {
  StartCommand(Tools.sVERIFY, {}, Session.WorkFolder);
}

void TMainForm::DatViewClick() {
  gui::RunProcess({InstallPath("bin\\tableview.exe")}, Session.WorkFolder, false);
}

void TMainForm::ContourpadClick() {
  if (!gui::IsProcessRunning(Tools.sContourpad, true))
    StartCommand(Tools.sContourpad, {}, Session.SessionFolder);
}

void TMainForm::FinmeshClick() {
  if (!gui::IsProcessRunning(Tools.sFINMESH, true))
    StartCommand(Tools.sFINMESH, {}, Session.WorkFolder);
}

// Collects suggestions for the dialog, lets the user change them, then builds the command line for
// the batch postprocessor. A missing project or result prefix does not end the command: script and
// results stay empty and the dialog shows "?" for them.
void TMainForm::BatchClick() {
  QString path, script, results;
  if (GetSelectedProject(*ProjectList, Session, path, true, this)) {
    // The script is suggested only when it exists: for the project path "w/a" that is "w/a.kpsc".
    if (QFileInfo(path + ".kpsc").isFile()) script = path + ".kpsc";
    if (LoadResultPrefix(*ProjectList, Session, this)) results = Session.ResultPath;
  }
  TDudazDialog dialog(Session.WorkFolder, Tools.sEdit, this);
  TBatchRun run;
  if (!dialog.Execute(script, results, run)) return;
  QStringList argv = CommandArgv(Tools.rDUDAZ);
  // Each option and its value are one argument, so spaces in a path do no harm. Script "s.kpsc",
  // results "r1", no output folder and the binary box ticked give -i:s.kpsc -r:r1 -bin -wait. The
  // dialog makes the paths relative to the work folder, so the process has to be started there.
  argv << "-i:" + run.Script << "-r:" + run.Results;
  if (!run.OutDir.isEmpty()) argv << "-od:" + run.OutDir;
  if (run.Binary) argv << "-bin";
  argv << "-wait";
  // postbatch's status is not read: it reports its own errors.
  gui::RunProcessWaiting(argv, Session.WorkFolder, *this);
}

void TMainForm::LatheClick() {
  TAxiStlDialog dialog(Tools.sEdit, this);
  QString script;
  bool inWorkFolder = false;
  if (!dialog.Execute(script, inWorkFolder)) return;
  // The dialog's answer decides the current folder of the batch file: the work folder or the
  // folder that holds the script.
  const QString folder =
      inWorkFolder ? Session.WorkFolder : gui::GetFileDir(script, gui::Install().IsLinux);
  gui::RunProcess({InstallPath("script\\latheZZ.bat"), script}, folder, false);
}

void TMainForm::RegridClick() {
  TInterDialog dialog(Session.WorkFolder, this);
  QString oldPrefix, newPrefix;
  if (dialog.Execute(oldPrefix, newPrefix))
    gui::RunProcess({InstallPath("script\\regridZZ.bat"), oldPrefix, newPrefix}, Session.WorkFolder,
                    false);
}

void TMainForm::HelpClick() {
  gui::shellOpen().Open(
      InstallPath(QString("doc") + gui::Install().DirDelimiter + "apl_kvor7qt.html"));
}

void TMainForm::EditConfigClick(int tag) {
  const QChar dl = gui::Install().DirDelimiter;
  // Tag 1 is the configuration in the work folder, 2 the one under the installation's "etc", and
  // any other tag the session file.
  const QString file = tag == 1   ? Session.WorkFolder + "kvor.kcfg"
                       : tag == 2 ? InstallPath(QString("etc") + dl + "kvor.kcfg")
                                  : Session.SessionFile;
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    gui::MessageDlg("Отсутствует файл:\n" + file, QMessageBox::Critical, QMessageBox::Yes, this);
    return;
  }
  // The session is closed before its file is opened for editing. This comes after the existence
  // check, so a missing file leaves the session open, and the path is already copied into file, so
  // closing cannot change it.
  if (tag == 3) CloseSession();
  StartCommand(Tools.sEdit, {file}, {});
}

void TMainForm::StlViewClick() {
  // The dialog lives on the stack and ShowViewer returns only when it is closed, so the scene is
  // built anew for each use of the command.
  TGObjDialog dialog(Settings.DialogFont.Font, this);
  dialog.ShowViewer();
}

// Maps a listing tag to a file name built on the result prefix; unknown tags fall back to ".lst".
// The debug number matters only for tag 4. With the prefix "r", tag 4 and debug 7 give
// "r_P_007.deb", a negative debug gives "r.deb", and tag 7 gives "r0.kl2lst".
QString TMainForm::ListingFile(const QString& ResultPath, int tag, int debug) {
  switch (tag) {
    case 1:
      return ResultPath + ".kclst";
    case 2:
      return ResultPath + ".log";
    case 4:
      return debug < 0 ? ResultPath + ".deb"
                       : ResultPath + "_P_" + QString("%1").arg(debug, 3, 10, QChar('0')) + ".deb";
    case 7:
      return ResultPath + "0.kl2lst";
    default:
      return ResultPath + ".lst";
  }
}

void TMainForm::pmnuCompLSTClick(int tag) {
  // The report lies in the work folder and needs no results, so it is handled before
  // LoadResultPrefix can end the command.
  if (tag == 6) {
    StartCommand(Tools.sEdit, {Session.WorkFolder + "report.log"}, {});
    return;
  }
  if (!LoadResultPrefix(*ProjectList, Session, this)) return;
  // Tag 5 is shown as a graph from the result prefix, so it never reaches ListingFile.
  if (tag == 5) {
    gui::TSweepDialog dialog(Settings.Graph, this);
    dialog.ShowRun(Session.ResultPath, Settings.DialogFont.Font);
    return;
  }
  int debug = -1;
  if (tag == 4) {
    TProcIDDialog dialog(this);
    debug = dialog.Execute();
    // Two negative answers have to be kept apart: -2 ends the command, while -1 goes on to
    // ListingFile and means the ".deb" file without a process number.
    if (debug == -2) return;
  }
  TLookDialog look(this);
  look.ShowFile(ListingFile(Session.ResultPath, tag, debug), Settings.LookFont.Font);
}

void TMainForm::mnuUpdateClick() {
  TUpdateDialog dialog(this);
  dialog.setFont(Settings.DialogFont.Font);
  ShowUpdateInfo(dialog, gui::Install().InstallDir);
}

}  // namespace workbench
