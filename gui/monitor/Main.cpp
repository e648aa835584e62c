/*
 * Shows a solver's progress as a log, tables and graphs, either live from a connection or from the
 * files of an earlier run. Server posts reach OnServerPost through the event loop: solver events
 * go to WMSolverState, data to HandleSolverData, which updates SolverRun and gives a result code
 * that tells ShowSolverData what to display. Opening a file fills the same SolverRun, so live data
 * is held off until a new run description arrives. Rows may come faster than they can be drawn, so
 * drawing is spaced out and hidden graphs wait until their page is opened.
 */
#include "gui/monitor/Main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/common/About.h"
#include "gui/common/MenuButton.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvFormat.h"
#include "gui/common/kvServices.h"

namespace runwatch {

namespace {

const char* const kRights = "© KVOR, 1985-2023";
const char* const kAuthorLink = "mailto:kvor@example.ru";

QLineEdit* ReadOnlyEdit(const char* name, int chars) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setReadOnly(true);
  // Room for the given number of zeros plus 12 pixels; with zeros 7 pixels wide, 10 characters
  // give 82.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
  return e;
}

// The x of a point as an integer (a value out of range or not a number gives the nearest limit
// or 0).
int PointNumber(float x) {
  // Infinities give 0 as well; a finite value beyond the int range, such as 1e12, goes on to the
  // clamp and gives the limit.
  if (!std::isfinite(x)) return 0;
  // The limits are doubles because a float cannot hold 2147483647 and would round it up to
  // 2147483648, which overflows the cast.
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::nearbyint(static_cast<double>(x)), lo, hi));
}

// Value i of the message's array, 0 beyond the values it carried.
template <class T>
T ValueAt(const QList<T>& v, const ServerMessage& m, int i) {
  // The declared count and the real list length are both checked, as a message may claim more
  // values than it holds.
  return i < m.Count && i < v.size() ? v[i] : T{};
}

// Values 0..n-1 of a message into column `point` of the rows (n: the series count; the rest of a
// short message stays 0).
void StoreValues(const ServerMessage& m, std::vector<std::vector<float>>& rows, int n, int point) {
  // The least of the three bounds keeps the loop inside both the message and the rows. A negative
  // count stores nothing.
  const int k = std::min({n, m.Count, static_cast<int>(m.Floats.size())});
  for (int i = 0; i < k; ++i)
    rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(point)] = m.Floats[i];
}

// The part of text before the first "&&" and the part after it (the whole text and nothing
// when there is none).
std::pair<QString, QString> SplitTitles(const QString& text) {
  // "Heat&&Residuals&&Monitor" gives "Heat" and "Residuals&&Monitor"; the caller splits the second
  // part again for the two window titles.
  const qsizetype p = text.indexOf("&&");
  if (p < 0) return {text, QString()};
  return {text.left(p), text.mid(p + 2)};
}

// The sweep file beside a run information file: its name with the extension ".CSWP", else
// ".cswp", else a name of the folder that matches either without regard to letter case.
QString SweepFileOf(const QString& cinf) {
  const QFileInfo info(cinf);
  // Removes just the last extension, so "a.b.cinf" looks for "a.b.CSWP".
  const QString stem = info.completeBaseName();
  const QString folder = info.path() + "/";
  const QString upper = stem + ".CSWP";
  for (const QString& name : {upper, stem + ".cswp"})
    if (QFileInfo::exists(folder + name)) return folder + name;
  for (const QString& name : QDir(info.path()).entryList(QDir::Files))
    if (name.compare(upper, Qt::CaseInsensitive) == 0) return folder + name;
  // With no match the upper-case name is still returned, and the absence of the file is left to
  // readRunInfo.
  return folder + upper;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  BuildControls();
  BuildMenus();
  // Comes last, as it sets the state of both the controls and the menu items.
  FormCreate();
}

TMainForm::~TMainForm() {
  // The server goes before the socket library is shut down. The settings are saved while storage_
  // still exists, since child objects are deleted after this body.
  delete FServer;
  FServer = nullptr;
  StopWinSock();
  SaveRunwatchSettings(*storage_, Settings);
}

void TMainForm::BuildControls() {
  auto* bar = addToolBar("Панель");
  bar->setObjectName("ToolBar");
  bar->setMovable(false);
  OpenButton =
      gui::RunBarButton(bar, QStyle::SP_DialogOpenButton, "Открыть файл расчета", "OpenButton");
  StartButton = gui::RunBarButton(bar, QStyle::SP_MediaPlay, "Запуск сервера", "StartButton");
  StopButton = gui::RunBarButton(bar, QStyle::SP_MediaStop, "Останов сервера", "StopButton");
  StopSolverButton = new gui::TMenuButton(bar);
  StopSolverButton->setObjectName("StopSolverButton");
  StopSolverButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  StopSolverButton->setToolTip("Остановить  расчет");
  bar->addWidget(StopSolverButton);
  bar->addSeparator();
  ExitButton = gui::RunBarButton(bar, QStyle::SP_DialogCloseButton, "Выход", "ExitButton");

  StopPopupMenu = new QMenu(this);
  StopPopupMenu->setObjectName("StopPopupMenu");
  StopSaveItem = StopPopupMenu->addAction("С сохранением результатов");
  // The numbers are the tags N10Click receives: 1 asks for a stop with the results saved, and 2
  // for one without.
  StopSaveItem->setData(1);
  StopNoSaveItem = StopPopupMenu->addAction("Без сохранения (аварийно)");
  StopNoSaveItem->setData(2);
  for (QAction* a : {StopSaveItem, StopNoSaveItem})
    connect(a, &QAction::triggered, this, [this, a] { N10Click(a->data().toInt()); });
  StopSolverButton->SetMenu(StopPopupMenu);

  PageControl = new QTabWidget;
  PageControl->setObjectName("PageControl");
  TabMsg = new QWidget;
  TabMsg->setObjectName("TabMsg");
  MsgMemo = new QPlainTextEdit;
  MsgMemo->setObjectName("MsgMemo");
  MsgMemo->setReadOnly(true);
  (new QVBoxLayout(TabMsg))->addWidget(MsgMemo);
  PageControl->addTab(TabMsg, "Сообщения Солвера");

  // Sets the caller's member pointers through the references and returns the row, to which each
  // page adds its own extras before GraphPage takes it.
  const auto head = [](QLabel*& label, QLineEdit*& edit, const char* labelName,
                       const char* editName) {
    auto* row = new QHBoxLayout;
    label = new QLabel("iSweep:");
    label->setObjectName(labelName);
    edit = ReadOnlyEdit(editName, 10);
    row->addWidget(label);
    row->addWidget(edit);
    return row;
  };
  const auto grid = [](const char* name) {
    auto* g = new gui::TSeriesGrid;
    g->setObjectName(name);
    g->BoldValues = true;
    return g;
  };
  const auto image = [](const char* name) {
    auto* i = new gui::TGraphImage;
    i->setObjectName(name);
    i->setMinimumSize(100, 100);
    return i;
  };
  const auto panel = [](const char* name) {
    auto* p = new QWidget;
    p->setObjectName(name);
    return p;
  };
  ResGrid = grid("ResGrid");
  MonGrid = grid("MonGrid");
  TotGrid = grid("TotGrid");
  ResImage = image("ResImage");
  MonImage = image("MonImage");
  TotImage = image("TotImage");
  ResPanel = panel("ResPanel");
  MonPanel = panel("MonPanel");
  TotPanel = panel("TotPanel");

  QHBoxLayout* resHead = head(SweepLabel1, SweepEdit1, "SweepLabel1", "SweepEdit1");
  resHead->addStretch();
  ResTabSheet = gui::GraphPage(resHead, ResPanel, ResGrid, ResImage);
  ResTabSheet->setObjectName("ResTabSheet");
  PageControl->addTab(ResTabSheet, "Сходимость");

  QHBoxLayout* monHead = head(SweepLabel2, SweepEdit2, "SweepLabel2", "SweepEdit2");
  monHead->addSpacing(20);
  monHead->addWidget(new QLabel("Координаты точки:"));
  CoordEdit = ReadOnlyEdit("CoordEdit", 36);
  monHead->addWidget(CoordEdit);
  monHead->addStretch();
  MonTabSheet = gui::GraphPage(monHead, MonPanel, MonGrid, MonImage);
  MonTabSheet->setObjectName("MonTabSheet");
  PageControl->addTab(MonTabSheet, "Мониторинг");

  QHBoxLayout* totHead = head(SweepLabel3, SweepEdit3, "SweepLabel3", "SweepEdit3");
  totHead->addStretch();
  TotTabSheet = gui::GraphPage(totHead, TotPanel, TotGrid, TotImage);
  TotTabSheet->setObjectName("TotTabSheet");
  PageControl->addTab(TotTabSheet, "Балансы");

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(PageControl, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel("Sweep:"));
  SweepProgressBar = new QProgressBar;
  SweepProgressBar->setObjectName("SweepProgressBar");
  SweepProgressBar->setTextVisible(false);
  bottom->addWidget(SweepProgressBar, 1);
  layout->addLayout(bottom);
  setCentralWidget(central);
  StatusLabel = new QLabel;
  StatusLabel->setObjectName("StatusLabel");
  statusBar()->addWidget(StatusLabel, 1);

  // The grids keep these addresses, so SolverRun and the graph settings must stay the same
  // objects; a newly read run is moved into SolverRun rather than put in its place.
  for (gui::TSeriesGrid* g : {ResGrid, MonGrid, TotGrid}) {
    g->Run = &SolverRun;
    g->Settings = &Settings.Graph;
  }
  const gui::TGraphImage* const images[] = {ResImage, MonImage, TotImage};
  for (int i = 0; i < 3; ++i)
    connect(images[i], &gui::TGraphImage::Resized, this, [this, i] { DrawPageGraph(i); });
  // A graph marked stale while its page was hidden is drawn when that page comes to the front.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    for (int i = 0; i < 3; ++i)
      if (graphStale_[static_cast<std::size_t>(i)] && PageControl->currentWidget() == GraphPage(i))
        DrawPageGraph(i);
  });

  // Fires once for a row held back by the display pause, so the last row is shown even if no other
  // follows.
  rowTimer_ = new QTimer(this);
  rowTimer_->setSingleShot(true);
  connect(rowTimer_, &QTimer::timeout, this, [this] { FlushSweepRow(); });

  connect(OpenButton, &QToolButton::clicked, this, &TMainForm::OpenButtonClick);
  connect(StartButton, &QToolButton::clicked, this, &TMainForm::NStartClick);
  connect(StopButton, &QToolButton::clicked, this, &TMainForm::NStopClick);
  connect(ExitButton, &QToolButton::clicked, this, &QWidget::close);
}

void TMainForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu("Файл");
  NOpen = file->addAction("Открыть файл расчета", this, &TMainForm::OpenButtonClick);
  NExit = file->addAction("Выход", this, &QWidget::close);
  QMenu* server = menuBar()->addMenu("СерверCолвера");
  NStart = server->addAction("Старт", this, &TMainForm::NStartClick);
  NStop = server->addAction("Стоп", this, &TMainForm::NStopClick);
  QMenu* settings = menuBar()->addMenu("Настройки");
  QMenu* fonts = settings->addMenu("Шрифты");
  NFontMsg = fonts->addAction("Окна сообщения ... ", this, [this] {
    ChooseFont(Settings.FontMSG);
    ApplyFonts();
  });
  NFontDlg = fonts->addAction("Диалогов ...", this, [this] {
    ChooseFont(Settings.FontDLG);
    ApplyFonts();
  });
  NFontGraph = fonts->addAction("Графиков ...", this, [this] {
    // ApplyFonts has to run before the redraw, because it copies the chosen font into the settings
    // that the graphs draw with. After Cancel the same font is simply applied again.
    ChooseFont(Settings.FontGRAPH);
    ApplyFonts();
    RedrawGraphs();
  });
  NGraphColors = settings->addAction("ГРафики ...", this, &TMainForm::GraphColorsClick);
  QMenu* help = menuBar()->addMenu("Помощь");
  NAbout = help->addAction("О программе", this, &TMainForm::AboutClick);
}

void TMainForm::FormCreate() {
  gui::InitInstallDir();
  storage_ = new gui::KvFormStorage(this);
  gui::SetupIniStorage(*storage_, *this);
  storage_->StoredWidths = {ResPanel, TotPanel, MonPanel};
  setWindowTitle("ДиалогСолвера KVOR");
  PageControl->setCurrentWidget(TabMsg);
  SolverRun.Capacity = 0;
  SetSweepEdits("0");
  CoordEdit->setText("(0,0,0)");
  StopSolverButton->setEnabled(false);
  // Must come before loading, which takes the current colours as the defaults for missing keys.
  gui::SetDefaultGraphColors(Settings.Graph);
  LoadRunwatchSettings(*storage_, Settings);
  ApplyFonts();
  MsgMemo->clear();
  if (StartWinSock()) {
    SetServerState(0);
  } else {
    gui::MessageDlg("Библиотека WinSock2 не установлена!", QMessageBox::Critical, QMessageBox::Ok,
                    this);
    // With state -1 both Start and Stop stay disabled, while saved runs can still be opened.
    SetServerState(-1);
  }
  resize(900, 600);
}

void TMainForm::ApplyFonts() {
  MsgMemo->setFont(Settings.FontMSG.Font);
  PageControl->setFont(Settings.FontDLG.Font);
  for (gui::TSeriesGrid* g : {ResGrid, MonGrid, TotGrid}) {
    g->TitleFont = Settings.FontDLG.Font;
    // TitleFont is a plain field, so setting it causes no repaint by itself.
    g->viewport()->update();
  }
  Settings.Graph.GraphFont = Settings.FontGRAPH.Font;
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // A window can be shown more than once; the flag lets the start option act on the first showing
  // alone. Just the first argument is looked at, in any letter case.
  if (shown_) return;
  shown_ = true;
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1 && (args[1].compare("/start", Qt::CaseInsensitive) == 0 ||
                          args[1].compare("-start", Qt::CaseInsensitive) == 0))
    NStartClick();
}

QString TMainForm::StatusText() const {
  return StatusLabel->text();
}

void TMainForm::SetStatus(const QString& text) {
  StatusLabel->setText(text);
}

void TMainForm::Log(const QString& line) {
  MsgMemo->appendPlainText(line);
}

// ---- the server -------------------------------------------------------------------------------

void TMainForm::SetServerState(int state) {
  // 0 means stopped, 1 running and -1 no socket library. The buttons and menu items are switched
  // together so that they agree.
  ServerState = state;
  StartButton->setEnabled(state == 0);
  NStart->setEnabled(state == 0);
  StopButton->setEnabled(state == 1);
  NStop->setEnabled(state == 1);
}

bool TMainForm::StartServer() {
  auto* server = new TIDksServer(this);
  server->Port = ServerPort;
  server->BindAddress = Settings.BindAddress;
  server->FirstMessageMs = FirstMessageMs;
  server->MessageMs = MessageMs;
  server->DrainMs = DrainMs;
  // Queued, so a post is handled from the event loop and not inside the server's own emit. The
  // server is the context object, so posts still waiting are dropped when it is deleted, and its
  // pointer is passed along to recognise late ones.
  connect(
      server, &TIDksServer::Posted, server,
      [this, server](const TServerPost& post) { OnServerPost(server, post); },
      Qt::QueuedConnection);
  if (!server->Start()) {
    // FServer has not been set yet, so after a failure another start can be tried.
    delete server;
    gui::MessageDlg("Ошибка при создании сервера!", QMessageBox::Critical, QMessageBox::Ok, this);
    return false;
  }
  FServer = server;
  return true;
}

void TMainForm::StopServer() {
  if (FServer) {
    FServer->Stop();
    FServer->deleteLater();
    // Cleared at once although the deletion waits for the event loop; a post still queued from the
    // old server then fails the first check in OnServerPost.
    FServer = nullptr;
  }
  SetStatus("Сервер остановлен!");
  SetServerState(0);
  StopSolverButton->setEnabled(false);
}

void TMainForm::NStartClick() {
  if (ServerState != 0 || FServer) return;
  if (!StartServer()) return;
  SetServerState(1);
  SetStatus("Ждем соединения с солвером...");
}

void TMainForm::NStopClick() {
  StopServer();
}

void TMainForm::OnServerPost(const TIDksServer* server, const TServerPost& post) {
  if (server != FServer) return;
  // Its destructor reports the post as handled on every way out below, the early returns included.
  // When a message box is shown, that report waits until the box is closed.
  struct Taken {
    TIDksServer* s;
    ~Taken() { s->Handled(); }
  } taken{FServer};
  // A new connection has to send its own run description before its sweep values are taken.
  if (post.Connection != connection_) {
    connection_ = post.Connection;
    runInfoSeen_ = false;
  }
  // Posts that a refused connection had already queued are passed over here.
  if (post.Connection == dropped_) return;
  if (post.Event != 0) {
    WMSolverState(post.Event, post.Value);
    return;
  }
  int result = 0;
  HandleSolverData(post.Message, result);
  if (result == 103) {
    // Marked before the connection is dropped and before the box opens, since the box runs an
    // event loop in which further posts may arrive.
    dropped_ = post.Connection;
    FServer->DropConnection(post.Connection);
    WMSolverState(103, 0);
    return;
  }
  ShowSolverData(result);
  // Signalled after the display is updated, so receivers of StateEvent find the new row or titles
  // in the window. For 261 and 262 the signal is the whole effect.
  if (result != 0) WMSolverState(result, 0);
}

// ---- the messages -----------------------------------------------------------------------------

void TMainForm::HandleSolverData(const ServerMessage& m, int& result) {
  // 0 means nothing to display, 261 that the description is complete, 262 that a row is complete
  // and 103 that the message is unacceptable. A message of the wrong kind is ignored and leaves 0.
  result = 0;
  const bool text = m.Kind == cf::kMonKindText;
  const bool reals = m.Kind == cf::kMonKindReals;
  gui::TSolverRun& r = SolverRun;
  switch (m.Code) {
    case cf::kMonCasePath:
      if (!text) return;
      CasePath = PayloadText(m, 1, m.Count).left(kCasePathChars);
      // The server cannot be stopped while a solver is at work; the end or error event enables the
      // commands again.
      StopButton->setEnabled(false);
      NStop->setEnabled(false);
      return;
    case cf::kMonRunInfo: {
      if (m.Kind != cf::kMonKindInts) return;
      const std::int32_t vars = ValueAt(m.Ints, m, 2), bals = ValueAt(m.Ints, m, 3);
      // Checked before the run is touched, because these counts size the history arrays; a refused
      // message leaves the shown run as it was.
      if (vars < 0 || vars > cf::kRunMaxSeries || bals < 0 || bals > cf::kRunMaxSeries) {
        result = 103;
        return;
      }
      r.RunMode = ValueAt(m.Ints, m, 0);
      r.AxisName = cf::runAxisName(r.RunMode);
      for (QLabel* l : {SweepLabel1, SweepLabel2, SweepLabel3})
        l->setText(gui::RunText(r.AxisName) + ":");
      // Run mode 1 gets a fixed capacity; the other modes take the announced count, with a
      // negative one becoming 0.
      r.Capacity = r.RunMode == 1 ? kLiveTimeCapacity : std::max(ValueAt(m.Ints, m, 1), 0);
      r.VarCount = vars;
      r.BalanceCount = bals;
      cf::sizeRunHistories(r);
      runInfoSeen_ = true;
      return;
    }
    case cf::kMonRange: {
      if (!reals) return;
      // This is the order of the values in the message; those a short message lacks become 0.
      float* const to[] = {&r.BegTime, &r.EndTime, &r.MonX, &r.MonY, &r.MonZ};
      for (int i = 0; i < 5; ++i) *to[i] = ValueAt(m.Floats, m, i);
      result = 261;
      return;
    }
    case cf::kMonTitles: {
      if (!text) return;
      const auto [title, rest] = SplitTitles(PayloadText(m, 1, m.Count));
      // Cut before the split, so the two window titles and their separator share 255 characters.
      const auto [residual, monitor] = SplitTitles(rest.left(255));
      r.Title = title.left(kTitleChars).toStdString();
      r.ResidualTitle = residual.toStdString();
      r.MonitorTitle = monitor.toStdString();
      // The names that follow are stored from index 0 again, so the titles must come before them.
      VarNameCount = 0;
      BalanceNameCount = 0;
      return;
    }
    case cf::kMonResidualName:
    case cf::kMonBalanceName: {
      if (!text) return;
      const bool var = m.Code == cf::kMonResidualName;
      int& counter = var ? VarNameCount : BalanceNameCount;
      if (counter < (var ? r.VarCount : r.BalanceCount))
        (var ? r.VarNames : r.BalanceNames)[static_cast<std::size_t>(counter)] =
            PayloadText(m, 1, m.Count).left(cf::kRunNameBytes).toStdString();
      // A name beyond the announced count is counted but not stored: with three variables, a
      // fourth name changes just the counter. The cap keeps the counter from growing without end.
      counter = std::min(counter + 1, cf::kRunMaxSeries + 1);
      return;
    }
    case cf::kMonSweep:
      if (!reals || !runInfoSeen_) return;
      // Opens a new column in the histories, and the values that follow go into column PointCount,
      // so the sweep message must come first. Run mode 0 uses the first value rounded to a whole
      // number, and the others the second as it is.
      cf::addRunPoint(r, r.RunMode != 0
                             ? ValueAt(m.Floats, m, 1)
                             : static_cast<float>(std::nearbyint(ValueAt(m.Floats, m, 0))));
      return;
    case cf::kMonBalances:
      if (reals && runInfoSeen_) StoreValues(m, r.Balances, r.BalanceCount, r.PointCount);
      return;
    case cf::kMonResiduals:
      if (reals && runInfoSeen_) StoreValues(m, r.Residuals, r.VarCount, r.PointCount);
      return;
    case cf::kMonMonitorValues:
      if (!reals || !runInfoSeen_) return;
      StoreValues(m, r.MonitorValues, r.VarCount, r.PointCount);
      // The monitor values close the row: this result triggers the drawing, so balances and
      // residuals have to arrive before them.
      result = 262;
      return;
    default:
      return;
  }
}

void TMainForm::SetAxisRanges() {
  gui::TSolverRun& r = SolverRun;
  r.YMax = 10;
  r.YMin = 1e-8f;
  // Run mode 1 spans the announced times; the others run from 0 to the capacity.
  if (r.RunMode == 1) {
    r.XMax = r.EndTime;
    r.XMin = r.BegTime;
  } else {
    r.XMax = static_cast<float>(r.Capacity);
    r.XMin = 0;
  }
}

void TMainForm::ShowCoords() {
  const gui::TSolverRun& r = SolverRun;
  CoordEdit->setText(
      gui::kvFormat("(%.5g,%.5g,%.5g)", {double{r.MonX}, double{r.MonY}, double{r.MonZ}}));
  Log("Точка мониторинга=" + CoordEdit->text());
}

void TMainForm::FillNameGrids() {
  const gui::TSolverRun& r = SolverRun;
  gui::FillNameGrid(*ResGrid, r.VarCount, r.VarNames);
  gui::FillNameGrid(*MonGrid, r.VarCount, r.VarNames);
  gui::FillNameGrid(*TotGrid, r.BalanceCount, r.BalanceNames);
}

void TMainForm::FillValueColumns() {
  const gui::TSolverRun& r = SolverRun;
  gui::FillValueColumn(*ResGrid, r.VarCount, r.Residuals, r.PointCount);
  gui::FillValueColumn(*MonGrid, r.VarCount, r.MonitorValues, r.PointCount);
  gui::FillValueColumn(*TotGrid, r.BalanceCount, r.Balances, r.PointCount);
}

void TMainForm::SetSweepEdits(const QString& text) {
  for (QLineEdit* e : {SweepEdit1, SweepEdit2, SweepEdit3}) e->setText(text);
}

void TMainForm::ShowSolverData(int result) {
  const gui::TSolverRun& r = SolverRun;
  if (result == 261) {
    SetAxisRanges();
    // A stop request is a file written into the case's folder, so the button is offered just for a
    // solver connected from this machine.
    StopSolverButton->setEnabled(FServer && FServer->ClientIP() == "127.0.0.1");
    SweepProgressBar->setRange(1, r.Capacity);
    Log(">Начало работы с = " + CasePath);
    Log(" IP Солвера      = " + (FServer ? FServer->ClientIP() : QString()));
    Log(" Окно сходимости = " + gui::RunText(r.ResidualTitle));
    Log(" Окно монитора   = " + gui::RunText(r.MonitorTitle));
    ShowCoords();
    FillNameGrids();
    setWindowTitle("ДиалогСолвера: " + gui::RunText(r.Title));
  } else if (result == 262) {
    rowPending_ = true;
    // The first row is drawn at once. A later one that comes too soon waits for the rest of the
    // pause: with a pause of 100 ms and 30 gone, the timer gets 70. Rows arriving meanwhile start
    // no second timer, and the newest is the one drawn.
    if (!rowShown_.isValid() || rowShown_.elapsed() >= kRowDisplayMs) {
      ShowSweepRow();
    } else if (!rowTimer_->isActive()) {
      rowTimer_->start(static_cast<int>(kRowDisplayMs - rowShown_.elapsed()));
    }
  }
}

void TMainForm::ShowSweepRow() {
  // Both are cleared first, so a row drawn early is not drawn again by the timer.
  rowPending_ = false;
  rowTimer_->stop();
  const gui::TSolverRun& r = SolverRun;
  const int v = PointNumber(r.XValues[static_cast<std::size_t>(r.PointCount)]);
  // QProgressBar ignores a value outside its range, so the number is brought inside: a time of 0.3
  // rounds to 0 and is shown at the minimum of 1.
  SweepProgressBar->setValue(
      std::clamp(v, SweepProgressBar->minimum(), SweepProgressBar->maximum()));
  SetSweepEdits(QString::number(v));
  RedrawGraphs();
  FillValueColumns();
  // The pause before the next row counts from the end of this one's drawing, so that a long
  // drawing never takes the most of the time.
  rowShown_.start();
}

void TMainForm::FlushSweepRow() {
  if (rowPending_) ShowSweepRow();
}

QWidget* TMainForm::GraphPage(int graph) const {
  QWidget* const pages[] = {ResTabSheet, MonTabSheet, TotTabSheet};
  return pages[graph];
}

void TMainForm::DrawPageGraph(int graph) {
  using Draw = void (*)(gui::TGraphImage&, const gui::TSolverRun&, const gui::TGraphSettings&);
  // This order must match the images and GraphPage: residuals, monitor, balances.
  static constexpr Draw draws[] = {gui::DrawResidualGraph, gui::DrawMonitorGraph,
                                   gui::DrawBalanceGraph};
  gui::TGraphImage* const images[] = {ResImage, MonImage, TotImage};
  draws[graph](*images[graph], SolverRun, Settings.Graph);
  graphStale_[static_cast<std::size_t>(graph)] = false;
}

void TMainForm::RedrawGraphs() {
  for (int i = 0; i < 3; ++i) {
    // All three are marked, but just the visible one is drawn, so a new row costs one graph
    // instead of three.
    graphStale_[static_cast<std::size_t>(i)] = true;
    if (PageControl->currentWidget() == GraphPage(i)) DrawPageGraph(i);
  }
  for (gui::TSeriesGrid* g : {ResGrid, MonGrid, TotGrid}) g->viewport()->update();
}

void TMainForm::WMSolverState(int code, int value) {
  // Emitted before the switch, so receivers learn of the event without waiting for a message box
  // to close.
  emit StateEvent(code, value);
  switch (code) {
    case 100:
      SetStatus("Соединение с солвером...");
      return;
    case 102:
      // Shows a row still held back by the pause, so the window is up to date while the box is
      // open.
      FlushSweepRow();
      SetStatus("Ждем нового соединения с солвером...");
      Log(">Солвер закончил работу!");
      StopSolverButton->setEnabled(false);
      StopButton->setEnabled(true);
      NStop->setEnabled(true);
      gui::MessageDlg("Солвер закончил работу!\nКод возврата=" + QString::number(value),
                      QMessageBox::Information, QMessageBox::Ok, this);
      return;
    case 103:
      FlushSweepRow();
      SetStatus("Ждем нового соединения с солвером...");
      StopButton->setEnabled(true);
      NStop->setEnabled(true);
      gui::MessageDlg("Ошибка при Работе с солвером!", QMessageBox::Critical, QMessageBox::Ok,
                      this);
      return;
    default:
      return;
  }
}

// ---- commands ---------------------------------------------------------------------------------

void TMainForm::N10Click(int tag) {
  const std::int32_t command = tag == 1 ? cf::kStopSave : cf::kStopNoSave;
  // The file goes to the folder of the case the solver announced or the user opened. Success is
  // silent, and a failure names the file and the reason.
  const QString folder = gui::GetFileDir(CasePath, gui::Install().IsLinux);
  std::string error;
  if (cf::writeStopCommand(folder.toStdString(), command, error)) return;
  gui::MessageDlg("Не удалось записать файл " + folder + cf::kStopFileName + "\n" +
                      QString::fromStdString(error),
                  QMessageBox::Critical, QMessageBox::Ok, this);
}

bool TMainForm::LoadSolverInfoFiles(const QString& fileName) {
  const QFileInfo info(fileName);
  const QString name = info.fileName();
  const qsizetype dot = name.indexOf('.');
  // Read aside: a run that does not read leaves the shown one, and the folder a stop request
  // goes to, as they were.
  gui::TSolverRun run;
  cf::RunReadError error;
  if (!cf::readRunInfo(fileName.toStdString(), SweepFileOf(fileName).toStdString(), run, error,
                       kTitleChars)) {
    gui::MessageDlg("Неверная структура файла:\n" + QString::fromStdString(error.File),
                    QMessageBox::Critical, QMessageBox::Ok, this);
    return false;
  }
  SolverRun = std::move(run);
  // Cuts at the first dot, so "run.1.cinf" gives the case name "run", whereas the sweep file's
  // name loses its last extension alone.
  CasePath = (gui::GetFileDir(fileName, gui::Install().IsLinux) + (dot < 0 ? name : name.left(dot)))
                 .left(kCasePathChars);
  // The arrays now have the loaded run's sizes, so sweeps of a solver still connected are ignored
  // until it sends a new run description.
  runInfoSeen_ = false;
  return true;
}

void TMainForm::OpenButtonClick() {
  const QString file = gui::OpenFileName(this, "Файлы сходимости солвера", QString(),
                                         "Файлы сходимости (*.CINF *.cinf);;Все файлы (*)");
  if (file.isEmpty() || !LoadSolverInfoFiles(file)) return;
  const gui::TSolverRun& r = SolverRun;
  SetAxisRanges();
  // The case shown is now the opened one, and a stop request would go to its folder.
  StopSolverButton->setEnabled(false);
  Log(">Начало работы с расчетом = " + CasePath);
  ShowCoords();
  FillNameGrids();
  FillValueColumns();
  setWindowTitle("ДиалогСервера: " + gui::RunText(r.Title));
  SweepProgressBar->setRange(1, r.Capacity);
  SweepProgressBar->setValue(r.Capacity);
  SetSweepEdits(QString::number(r.PointCount));
  // A live row waiting for the timer belonged to the earlier run; without this the timer would put
  // a sweep number over the one just set.
  rowPending_ = false;
  RedrawGraphs();
}

void TMainForm::ChooseFont(gui::TKFont& font) {
  QFontDialog dialog(font.Font, this);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (dialog.exec() == QDialog::Accepted) font.Font = dialog.selectedFont();
}

void TMainForm::GraphColorsClick() {
  TGraphDialog dialog(Settings.Graph, Settings.FontDLG.Font, this);
  // OK has already changed the settings that the graphs read, so redrawing is all that remains.
  if (dialog.Execute()) RedrawGraphs();
}

void TMainForm::AboutClick() {
  gui::TAboutBox box(this);
  box.Version->setText(QString("Версия ") + kRunwatchVersion);
  box.NameApp->setText("ДиалогСолвера KVOR");
  box.Copyright->setText(kRights);
  box.URLLabel->setText(kAuthorLink);
  box.exec();
}

}  // namespace runwatch
