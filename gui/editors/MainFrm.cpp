/*
 * Ties the script editor, the contour compiler, the point table and the 2-D view into one window.
 * Text goes from the editor through FromEditor into Script, CompileShape turns Script into
 * Contour, and FillPointGrid and World2DDraw show the result; loading runs the other way through
 * ToEditor. Saving writes the script and then its contour, and the contour is tied to the script
 * lines it was built from. A read-only editor stands for "no script open", and the save commands
 * and mouse point entry test for it. Settings are read in FormCreate and written once in
 * FormDestroy.
 */
#include "gui/editors/MainFrm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/common/About.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvFormat.h"
#include "gui/common/kvServices.h"
#include "gui/editors/SetDlg.h"

namespace contourpad {

namespace {

const char* const kCaption = "Утилита contourpad: ";
// Stands in for a file name in Script.FileName until the script gets a real one; the save paths
// compare against it to decide whether to ask for a name.
const char* const kNew = "(new)";
const char* const kOpenFilter = "2GS файлы (*.2gs);;Все файлы (*)";
const char* const kSaveFilter = "2GS файлы (*.2gs);;Все файлы  (*)";
constexpr int kErrorMarker = 0;

QToolButton* Tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

// "%12.4e" with the three-digit exponent.
QString Coordinate(float v) {
  return gui::kvFormat("%12.4e", {double(v)});
}

}  // namespace

// Creates the widgets and connects them before calling FormCreate, which already fills the table,
// sets the editor state and loads settings into them.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  resize(745, 511);
  IniPropStorage = new gui::KvFormStorage(this);
  QMenu* file = menuBar()->addMenu("Файл");
  const auto item = [](QMenu* m, const char* name, const QString& text) {
    QAction* a = m->addAction(text);
    a->setObjectName(name);
    return a;
  };
  NNew = item(file, "NNew", "Новая фигура");
  NOpen = item(file, "NOpen", "Открыть");
  NSave = item(file, "NSave", "Сохранить");
  NSaveAs = item(file, "NSaveAs", "Сохранить как ...");
  file->addSeparator();
  NExit = item(file, "NExit", "Выход");
  N2 = item(menuBar()->addMenu("Подсказка"), "N2", "О программе");

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QHBoxLayout;
  PrjOpenBtn = Tool(central, "PrjOpenBtn", "Открыть", "Открыть");
  PrjCloseBtn = Tool(central, "PrjCloseBtn", "Сохранить", "Сохранить");
  CompBtn = Tool(central, "CompBtn", "Построить", "Построить контур");
  CameraButton = Tool(central, "CameraButton", "Мышь", "Ввод точек мышью");
  CameraButton->setCheckable(true);
  IsoCB = new QCheckBox("изотропность", central);
  IsoCB->setObjectName("IsoCB");
  SetButton = Tool(central, "SetButton", "Настройка", "Настройка");
  ExitBtn = Tool(central, "ExitBtn", "Выход", "Выход");
  for (QWidget* w : std::initializer_list<QWidget*>{PrjOpenBtn, PrjCloseBtn, CompBtn, CameraButton,
                                                    IsoCB, SetButton})
    tools->addWidget(w);
  tools->addStretch();
  tools->addWidget(ExitBtn);
  column->addLayout(tools);
  auto* split = new QSplitter(central);
  Panel2 = new QWidget(split);
  Panel2->setObjectName("Panel2");
  PageControl = new QTabWidget(Panel2);
  PageControl->setObjectName("PageControl");
  KvorEdit = new QsciScintilla;
  KvorEdit->setObjectName("KvorEdit");
  for (int m = 0; m < 5; ++m) KvorEdit->setMarginWidth(m, 0);  // no gutter
  // The Background symbol colours the whole text line, so the error mark shows although the
  // margins have no width.
  KvorEdit->markerDefine(QsciScintilla::Background, kErrorMarker);
  KvorEdit->setMarkerBackgroundColor(QColor(255, 0, 0), kErrorMarker);
  KvorEdit->setMarkerForegroundColor(QColor(255, 255, 255), kErrorMarker);
  Grid = new QTableWidget;
  Grid->setObjectName("Grid");
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PageControl->addTab(KvorEdit, "Описание");
  PageControl->addTab(Grid, "Контур");
  auto* left = new QVBoxLayout(Panel2);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(PageControl);
  Panel3 = new QWidget(split);
  Panel3->setObjectName("Panel3");
  split->addWidget(Panel2);
  split->addWidget(Panel3);
  // The two widths add up to 745, the initial window width.
  split->setSizes({330, 415});
  column->addWidget(split, 1);
  setCentralWidget(central);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  for (std::size_t k = 0; k < Panels.size(); ++k) {
    Panels[k] = new QLabel(StatusBar);
    Panels[k]->setFixedWidth(50);
    if (k < 2) Panels[k]->setAlignment(Qt::AlignCenter);
    StatusBar->addWidget(Panels[k]);
  }
  setStatusBar(StatusBar);
  // Must be set before FormCreate passes the storage to SetupIniStorage.
  IniPropStorage->StoredWidths = {Panel2};

  connect(NNew, &QAction::triggered, this, &TMainForm::NNewClick);
  connect(NOpen, &QAction::triggered, this, &TMainForm::NOpenClick);
  connect(PrjOpenBtn, &QToolButton::clicked, this, &TMainForm::NOpenClick);
  connect(NSave, &QAction::triggered, this, &TMainForm::NSaveClick);
  connect(PrjCloseBtn, &QToolButton::clicked, this, &TMainForm::NSaveClick);
  connect(NSaveAs, &QAction::triggered, this, &TMainForm::NSaveAsClick);
  // Leaving by menu or button goes through closeEvent, so a changed script still brings up the
  // save question.
  connect(NExit, &QAction::triggered, this, &QWidget::close);
  connect(ExitBtn, &QToolButton::clicked, this, &QWidget::close);
  connect(N2, &QAction::triggered, this, &TMainForm::N2Click);
  connect(CompBtn, &QToolButton::clicked, this, &TMainForm::CompBtnClick);
  connect(CameraButton, &QToolButton::clicked, this, &TMainForm::CameraButtonClick);
  // The clicked signal comes from the user's action and not from setChecked, so resetting the box
  // in FormCreate does not call IsoCBClick.
  connect(IsoCB, &QCheckBox::clicked, this, &TMainForm::IsoCBClick);
  connect(SetButton, &QToolButton::clicked, this, &TMainForm::SetButtonClick);
  connect(KvorEdit, &QsciScintilla::cursorPositionChanged, this, &TMainForm::KvorEditStatusChange);
  FormCreate();
}

// Covers a form destroyed without being closed; after closeEvent the call does nothing.
TMainForm::~TMainForm() {
  FormDestroy();
}

// Brings the form to its empty state: no script, no points, no error line. The view is created
// first because LoadSaveSettings ends in ApplySettings, which sets its colours and font, and the
// storage is set up before anything is read from it.
void TMainForm::FormCreate() {
  World2D = new TAWorld2D;
  World2D->SetParentClient(Panel3);
  (new QVBoxLayout(Panel3))->addWidget(World2D);
  Panel3->layout()->setContentsMargins(0, 0, 0, 0);
  World2D->OnDraw = [this](TAWorld2D& v) { World2DDraw(v); };
  // Without tracking, Qt reports moves only while a button is held, and the coordinates in the
  // status bar would not follow a free pointer.
  World2D->setMouseTracking(true);
  // Routes the view's mouse events to eventFilter of this form.
  World2D->installEventFilter(this);
  gui::InitInstallDir();
  SetCaption("Утилита contourpad:");
  gui::SetupIniStorage(*IniPropStorage, *this);
  LoadSaveSettings(true);
  KvorEdit->clear();
  // Stays read-only until NNewClick or NOpenClick supplies a script.
  KvorEdit->setReadOnly(true);
  KvorEdit->setModified(false);
  Contour.PointCount = 0;
  FillPointGrid();
  PageControl->setCurrentIndex(0);
  Contour.WorldXMax = Contour.WorldYMax = 100;
  World2D->SetWorld(World2D->MinX, World2D->MinY, 100, 100);
  IsoCB->setChecked(false);
  // -1 means no error line; real ones count from 1.
  Contour.ErrorLine = -1;
  // Shows the starting position [1,1] without waiting for the first cursor signal.
  KvorEditStatusChange(0, 0);
}

// Runs its body once, since both closeEvent and the destructor call it. The settings are written
// while the widgets and the storage still exist.
void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  LoadSaveSettings(false);
}

// Offers to save the script, then writes the settings. The event is accepted whatever the answer
// was.
void TMainForm::closeEvent(QCloseEvent* event) {
  SaveIfModified();
  FormDestroy();
  event->accept();
}

void TMainForm::SetCaption(const QString& text) {
  setWindowTitle(text);
}

void TMainForm::ToEditor() {
  QStringList lines;
  for (const std::string& l : Script.Lines) lines.append(QString::fromStdString(l));
  KvorEdit->setText(lines.join('\n'));
}

// Copies the editor text into Script, which the compiler and the save commands read; call it
// before either, or they work on old text. The editor counts an empty line after a final line end,
// so "a\nb\n" comes back as "a", "b" and "", and the last one is dropped. Just one is dropped, so
// blank lines typed before it remain.
void TMainForm::FromEditor() {
  std::vector<std::string> lines;
  for (int i = 0; i < KvorEdit->lines(); ++i) {
    QString l = KvorEdit->text(i);
    while (l.endsWith('\n') || l.endsWith('\r')) l.chop(1);
    lines.push_back(l.toStdString());
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  Script.SetLines(lines);
}

// Saves the old script if wanted, then starts from the template. Points and BuiltFrom are cleared
// together so that the previous contour cannot count as built from the new text.
void TMainForm::NNewClick() {
  SaveIfModified();
  std::vector<std::string> lines(kNewScriptTemplate.begin(), kNewScriptTemplate.end());
  Script.SetLines(lines);
  Script.FileName = kNew;
  ToEditor();
  KvorEdit->setReadOnly(false);
  // Marks even the untouched template as changed, so leaving it brings up the save question.
  KvorEdit->setModified(true);
  SetCaption(QString(kCaption) + kNew);
  Contour.PointCount = 0;
  Contour.BuiltFrom.clear();
  FillPointGrid();
  PageControl->setCurrentIndex(0);
  World2D->update();
}

void TMainForm::NOpenClick() {
  SaveIfModified();
  const QString name = gui::OpenFileName(this, "", QDir::currentPath(), kOpenFilter);
  // A cancelled dialog or a failed load returns before the editor, caption, contour and table are
  // touched.
  if (name.isEmpty() || !Script.LoadFromFile(name.toStdString())) return;
  ToEditor();
  KvorEdit->setReadOnly(false);
  // Freshly loaded text counts as saved, so the next command does not ask about it.
  KvorEdit->setModified(false);
  SetCaption(kCaption + name);
  Contour.PointCount = 0;
  Contour.BuiltFrom.clear();
  FillPointGrid();
  PageControl->setCurrentIndex(0);
  Contour.ErrorLine = -1;
  MarkErrorLine();
  World2D->update();
}

// Writes the script first and does not try the contour when that fails. The caller must have run
// FromEditor and put a real name in Script.FileName, from which the contour's file name is
// derived.
bool TMainForm::SaveBoth() {
  if (!Script.SaveToFile("")) {
    gui::MessageDlg("Ошибка записи файла\n" + QString::fromStdString(Script.FileName),
                    QMessageBox::Critical, QMessageBox::Ok, this);
    return false;
  }
  // Only the contour of a build of the saved text is written: an empty or stale contour never
  // replaces a good contour file.
  if (!WriteContourFile(Contour, Script)) {
    const QString file = QString::fromStdString(ContourFileName(Script.FileName));
    // Chooses the message: with at least 3 points and unchanged script lines the contour was
    // valid, so the write itself failed. With 2 points, or a line edited since the build, the user
    // is told instead that the contour is not built and its file is unchanged.
    const bool built = Contour.PointCount >= 3 && Contour.BuiltFrom == Script.Lines;
    gui::MessageDlg(built ? "Ошибка записи файла\n" + file
                          : QString("Контур не построен: файл 2GR не изменен !"),
                    QMessageBox::Critical, QMessageBox::Ok, this);
    return false;
  }
  return true;
}

void TMainForm::NSaveClick() {
  if (KvorEdit->isReadOnly()) return;  // no script open
  FromEditor();
  // A script that already has a file name is saved without a dialog.
  if (Script.FileName == kNew) {
    const QString name = gui::SaveFileName(this, "", "", kSaveFilter, "2gs");
    if (name.isEmpty()) return;
    Script.FileName = name.toStdString();
  }
  SaveBoth();
  KvorEdit->setModified(false);
}

void TMainForm::NSaveAsClick() {
  if (KvorEdit->isReadOnly()) return;
  FromEditor();
  const QString name = gui::SaveFileName(this, "", "", kSaveFilter, "2gs");
  if (name.isEmpty()) return;
  // The name changes before SaveBoth so that the script and its contour both go to the new place.
  Script.FileName = name.toStdString();
  SaveBoth();
  SetCaption("contourpad: " + name);
  KvorEdit->setModified(false);
}

// Called before the current script is replaced or the window closes. It does nothing for
// unmodified text, and it takes the text into Script before asking. Answering No, or cancelling
// the name dialog, returns without writing.
void TMainForm::SaveIfModified() {
  if (!KvorEdit->isModified()) return;
  FromEditor();
  if (gui::MessageDlg("Файл был изменен !\rСохранить ?", QMessageBox::Question,
                      QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
    return;
  if (Script.FileName == kNew || Script.FileName.empty()) {
    const QString name = gui::SaveFileName(this, "", "", kSaveFilter, "2gs");
    if (name.isEmpty()) return;
    Script.FileName = name.toStdString();
  }
  SaveBoth();
}

// Builds from the text in the editor, saved or not. The old error mark goes first, so a successful
// build leaves none behind. On success the table and the view are refreshed from Contour; on
// failure the message is shown and the offending line is marked.
void TMainForm::CompBtnClick() {
  Contour.ErrorLine = -1;
  MarkErrorLine();
  FromEditor();
  TWorldMaxima view;
  // Let CompileShape move the view's upper limits while it works through the script; they capture
  // this form and are needed just for that call.
  view.SetXMax = [this](float v) { World2D->SetMaxX(v); };
  view.SetYMax = [this](float v) { World2D->SetMaxY(v); };
  if (!CompileShape(Contour, Script, view)) {
    // This text is a signal to stop quietly, with no box and no marked line.
    if (Script.ErrorText == "!!!") return;
    gui::MessageDlg(QString::fromStdString(Script.ErrorText), QMessageBox::Critical,
                    QMessageBox::Ok, this);
    PageControl->setCurrentIndex(0);
    Contour.ErrorLine = Script.CurLine;
    MarkErrorLine();
    KvorEdit->setCursorPosition(Contour.ErrorLine - 1, 0);
    return;
  }
  FillPointGrid();
  World2D->update();
}

// Removes the old mark before setting a new one, so at most one line is marked; with ErrorLine at
// -1 it just clears.
void TMainForm::MarkErrorLine() {
  KvorEdit->markerDeleteAll(kErrorMarker);
  if (Contour.ErrorLine >= 1) KvorEdit->markerAdd(Contour.ErrorLine - 1, kErrorMarker);
}

// Rebuilds the table from Contour. Points are numbered from 1 and table rows from 0, so point 1
// goes to row 0. With no points just the headings remain.
void TMainForm::FillPointGrid() {
  const int n = Contour.PointCount;
  Grid->clear();
  Grid->setColumnCount(3);
  Grid->setRowCount(n);
  // Grid->clear() removes the headings as well, so they are set again each time.
  Grid->setHorizontalHeaderLabels({"N", "X", "Y"});
  const QFontMetrics fm(Grid->font());
  // A coordinate takes 12 characters, as in "-1.2345e+002"; 14 widths of "E" leave some room
  // around it.
  Grid->horizontalHeader()->setDefaultSectionSize(14 * fm.horizontalAdvance('E'));
  Grid->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(1.4 * fm.height())));
  Grid->setColumnWidth(0, 5 * fm.horizontalAdvance('E'));
  for (int i = 1; i <= n; ++i) {
    Grid->setItem(i - 1, 0, new QTableWidgetItem(QString::number(i)));
    Grid->setItem(i - 1, 1, new QTableWidgetItem(Coordinate(Contour.PointX[i])));
    Grid->setItem(i - 1, 2, new QTableWidgetItem(Coordinate(Contour.PointY[i])));
  }
}

// Called by the view through OnDraw, and draws nothing without points or a canvas. The polygon
// closes itself from the last point to the first. With the odd-even rule, an area that the contour
// encloses twice stays unfilled.
void TMainForm::World2DDraw(TAWorld2D& view) {
  if (Contour.PointCount == 0 || !view.DrawCanvas) return;
  QPainter& p = *view.DrawCanvas;
  p.setPen(QPen(Colors[2], 1, Qt::SolidLine));
  p.setBrush(Colors[3]);
  QPolygon poly(Contour.PointCount);
  for (int i = 1; i <= Contour.PointCount; ++i)
    poly[i - 1] = view.WorldToScreen(Contour.PointX[i], Contour.PointY[i]);
  p.drawPolygon(poly, Qt::OddEvenFill);
}

void TMainForm::CameraButtonClick() {
  World2D->setCursor(CameraButton->isChecked() ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Turns the pixel position into world coordinates and keeps them in MouseX and MouseY, where
// World2DMouseUp picks them up. Works just while the mouse button of the toolbar is down.
void TMainForm::World2DMouseMove(const QPoint& at) {
  if (!CameraButton->isChecked()) return;
  MouseX = World2D->Wx(at.x());
  MouseY = World2D->Wy(at.y());
  const QString text = QString::asprintf("(%.2f,%.2f)", MouseX, MouseY);
  Panels[1]->setText(text);
  // The label has a fixed width, so it is fitted to each new text or longer coordinates would be
  // cut off.
  Panels[1]->setFixedWidth(Panels[1]->fontMetrics().horizontalAdvance(text) + 32);
}

// Appends the released point to the end of the script, wherever the cursor is. World2DMouseMove
// runs first so that the coordinates belong to the release position.
void TMainForm::World2DMouseUp(const QPoint& at) {
  if (!CameraButton->isChecked() || KvorEdit->isReadOnly()) return;
  World2DMouseMove(at);
  const QString line = QString::asprintf("(%.2f,%.2f)", MouseX, MouseY);
  QString text = KvorEdit->text();
  // Keeps each point on its own line: after "a", a click at 1.5, 2 gives "a", a line end and
  // "(1.50,2.00)". The new line is left open, and the next click ends it.
  if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
  KvorEdit->setText(text + line);
  KvorEdit->setModified(true);
}

// Watches the view's mouse without consuming anything: the event still goes to the base class and
// then on to the view.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == World2D) {
    if (event->type() == QEvent::MouseMove)
      World2DMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::MouseButtonRelease)
      World2DMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::KvorEditStatusChange(int line, int index) {
  const QString text = QString::asprintf("[%d,%d]  ", index + 1, line + 1);
  Panels[0]->setText(text);
  Panels[0]->setFixedWidth(Panels[0]->fontMetrics().horizontalAdvance(text) + 16);
}

void TMainForm::IsoCBClick() {
  World2D->SetIsotropic(IsoCB->isChecked());
}

// Pushes the current fonts and colours into the editor and the view. The view is recalculated at
// its present size after the axis font changes, and then repainted. The contour's own colours need
// no step here, as World2DDraw reads them at each repaint.
void TMainForm::ApplySettings() {
  KvorEdit->setFont(EditFont.Font);
  KvorEdit->setPaper(Colors[0]);
  World2D->ColorFunBkGr = Colors[1];
  World2D->FontAxe = GraphFont.Font;
  World2D->Recalc(World2D->width(), World2D->height());
  World2D->update();
}

// Reads or writes fonts and colours under "Config". ReadInteger and WriteInteger use the storage's
// current section, which is shared state, so it is switched before the colour loops and put back
// at the end.
void TMainForm::LoadSaveSettings(bool read) {
  gui::KvFormStorage& s = *IniPropStorage;
  const QString section = s.IniSection;
  if (read) {
    // Set before reading because each colour is passed on as the default for its own key.
    Colors = {QColor(255, 255, 255), QColor(0x80, 0x80, 0x80), QColor(255, 255, 0),
              QColor(0, 0, 255)};
    s.IniSection = "Config";
    for (std::size_t k = 0; k < 4; ++k)
      Colors[k] = gui::ColorFromBGR(
          s.ReadInteger("Color" + QString::number(k), gui::ColorToBGR(Colors[k])));
    gui::ReadFont(EditFont, s, "Config", "EditFont", "Lucida Console", QColor(0, 0, 0));
    gui::ReadFont(GraphFont, s, "Config", "GraphFont", "Arial", QColor(0, 0, 0));
    ApplySettings();
  } else {
    gui::WriteFont(EditFont, s, "Config", "EditFont");
    gui::WriteFont(GraphFont, s, "Config", "GraphFont");
    s.IniSection = "Config";
    for (std::size_t k = 0; k < 4; ++k)
      s.WriteInteger("Color" + QString::number(k), gui::ColorToBGR(Colors[k]));
  }
  s.IniSection = section;
}

// The dialog changes the settings in place and they take effect at once; they reach the settings
// file when FormDestroy runs.
void TMainForm::SetButtonClick() {
  TSetDialog dialog(this);
  dialog.Execute(Colors, EditFont, GraphFont);
  ApplySettings();
}

void TMainForm::N2Click() {
  gui::TAboutBox about(this);
  about.NameApp->setText("Утилита contourpad");
  about.Version->setText("Версия 2.21");
  about.exec();
}

// The application object must exist before the form and outlive it; as locals they are destroyed
// in reverse order, form first.
int run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Утилита подготовки 2GR объектов");
  TMainForm form;
  form.show();
  return QApplication::exec();
}

}  // namespace contourpad
