// runwatch's main window: the monitor server's controls, the message log and the residual,
// monitor-point and balance pages of the run that reports to it (or of a finished run opened
// from its .cinf and .cswp files), the stop request of the running solver.
//
// Everything here runs on the GUI thread: the server's posts (aSocket.h) arrive in order, and
// each message is applied to SolverRun (HandleSolverData) and shown (ShowSolverData) before the
// next one is taken. A sweep row is shown at most every 50 ms, and always after the last one.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>

#include "gui/common/runInfo.h"
#include "gui/monitor/GraphDlg.h"
#include "gui/monitor/aSocket.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace gui {
class KvFormStorage;
class TMenuButton;
}  // namespace gui

namespace runwatch {

// The version the About box shows.
inline constexpr const char* kRunwatchVersion = "2.21";
// The most characters of the run's title and of its case path.
inline constexpr int kTitleChars = 79;
inline constexpr int kCasePathChars = 256;
// The room of a time-dependent run reported live.
inline constexpr std::int32_t kLiveTimeCapacity = 30000;
// The shortest time between two displays of a sweep row.
inline constexpr int kRowDisplayMs = 50;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- controls
  QToolButton* OpenButton;
  QToolButton* StartButton;
  QToolButton* StopButton;
  gui::TMenuButton* StopSolverButton;
  QToolButton* ExitButton;
  QMenu* StopPopupMenu;
  QAction* StopSaveItem;    // "С сохранением результатов", Tag 1
  QAction* StopNoSaveItem;  // "Без сохранения (аварийно)", Tag 2
  QAction* NOpen;
  QAction* NExit;
  QAction* NStart;
  QAction* NStop;
  QAction* NFontMsg;
  QAction* NFontDlg;
  QAction* NFontGraph;
  QAction* NGraphColors;
  QAction* NAbout;
  QTabWidget* PageControl;
  QWidget* TabMsg;
  QWidget* ResTabSheet;
  QWidget* MonTabSheet;
  QWidget* TotTabSheet;
  QPlainTextEdit* MsgMemo;
  QLabel* SweepLabel1;
  QLabel* SweepLabel2;
  QLabel* SweepLabel3;
  QLineEdit* SweepEdit1;
  QLineEdit* SweepEdit2;
  QLineEdit* SweepEdit3;
  QLineEdit* CoordEdit;
  QWidget* ResPanel;
  QWidget* MonPanel;
  QWidget* TotPanel;
  gui::TSeriesGrid* ResGrid;
  gui::TSeriesGrid* MonGrid;
  gui::TSeriesGrid* TotGrid;
  gui::TGraphImage* ResImage;
  gui::TGraphImage* MonImage;
  gui::TGraphImage* TotImage;
  QProgressBar* SweepProgressBar;
  QLabel* StatusLabel;

  // ---- state
  gui::TSolverRun SolverRun;
  QString CasePath;
  int VarNameCount = 0;
  int BalanceNameCount = 0;
  TRunwatchSettings Settings;
  int ServerState = 0;  // 0 stopped, 1 listening, -1 no sockets
  TIDksServer* FServer = nullptr;
  // The server's settings (tests set them; the program keeps the defaults).
  std::uint16_t ServerPort = cf::kMonitorPort;
  int FirstMessageMs = 10000;
  int MessageMs = 10000;
  int DrainMs = 2000;

  QString StatusText() const;
  void SetServerState(int state);
  bool StartServer();
  void StopServer();
  void NStartClick();
  void NStopClick();
  // Applies one message to SolverRun; result: 261 the set-up is complete, 262 a sweep row is
  // complete, 103 the message ends the link (a series count outside 0..16384).
  void HandleSolverData(const ServerMessage& m, int& result);
  void ShowSolverData(int result);
  void WMSolverState(int code, int value);
  // The stop request: command 1 (Tag 1) or 2 into the folder of CasePath.
  void N10Click(int tag);
  void OpenButtonClick();
  // A finished run's files: the chosen .cinf and the .cswp beside it.
  bool LoadSolverInfoFiles(const QString& fileName);
  // The three graphs: the shown page's drawn now, the others when their page is shown.
  void RedrawGraphs();

 signals:
  // Each event WMSolverState handles, in order.
  void StateEvent(int code, int value);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BuildControls();
  void BuildMenus();
  void FormCreate();
  void ApplyFonts();
  void OnServerPost(const TIDksServer* server, const TServerPost& post);
  void SetStatus(const QString& text);
  void Log(const QString& line);
  void SetAxisRanges();
  void ShowCoords();
  void FillNameGrids();
  void FillValueColumns();
  void SetSweepEdits(const QString& text);
  void ShowSweepRow();
  QWidget* GraphPage(int graph) const;  // 0 residuals, 1 monitor values, 2 balances
  void DrawPageGraph(int graph);
  void FlushSweepRow();
  void ChooseFont(gui::TKFont& font);
  void GraphColorsClick();
  void AboutClick();

  gui::KvFormStorage* storage_;
  QTimer* rowTimer_;
  QElapsedTimer rowShown_;
  bool rowPending_ = false;
  std::array<bool, 3> graphStale_{};  // drawn before the run's last change
  bool shown_ = false;
  bool runInfoSeen_ = false;  // the current connection has sent its layout
  std::uint64_t connection_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace runwatch
