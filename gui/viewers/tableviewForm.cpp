/*
 * Draws a chosen column of a table over its first column and lets the user switch columns, show
 * markers, change the look and save a picture. Opening a file goes through OpenTable, which fills
 * Table and the column list and then redraws; DrawTableGraph turns Table, Settings and the state
 * of the controls into an image, for the screen and for PNG files alike. Kit keeps the state of
 * the last drawing, which the mouse handling relies on, so a drawing at another size must be
 * followed by one at the screen's size. Settings are loaded at creation and written once, at close
 * or destruction.
 */
#include "gui/viewers/tableviewForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ftools/atTOOLS.h"
#include "gui/common/aPNGDlg.h"
#include "gui/common/kvColor.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"
#include "gui/viewers/GraphPanel.h"
#include "gui/viewers/tableviewSetDlg.h"

namespace tableview {

namespace {

// Ends in a separator because OpenTable appends the file name.
const char* const kCaption = "Kvor: Утилита просмотра графиков: ";

}  // namespace

TMainForm::TMainForm(const QString& tableFile, QWidget* parent)
    : QMainWindow(parent), TableFile(tableFile) {
  setObjectName("MainForm");
  IniPropStorage = new gui::KvFormStorage(this);
  const viewers::TWindowFrame frame = viewers::WindowFrame(*this);
  QVBoxLayout* layout = frame.column;
  QWidget* central = layout->parentWidget();
  Panel_tools = frame.tools;
  QHBoxLayout* tools = frame.toolRow;
  OPenButton =
      viewers::ToolButton(Panel_tools, "OPenButton", "Открыть", "Открытие скрипт-файла   ");
  SaveButton = viewers::ToolButton(Panel_tools, "SaveButton", "PNG", "Сохранение графика    ");
  PhiCB = new QComboBox(Panel_tools);
  PhiCB->setObjectName("PhiCB");
  PhiCB->setMinimumContentsLength(16);
  MarkerCB = new QCheckBox("Маркеры", Panel_tools);
  MarkerCB->setObjectName("MarkerCB");
  SetButton = viewers::ToolButton(Panel_tools, "SetButton", "Настройки", "Настройки    ");
  ExitButton = viewers::ToolButton(Panel_tools, "ExitButton", "Выход", "Выход   ");
  for (QWidget* w :
       std::initializer_list<QWidget*>{OPenButton, SaveButton, PhiCB, MarkerCB, SetButton})
    tools->addWidget(w);
  tools->addStretch();
  tools->addWidget(ExitButton);
  Notebook = new QStackedWidget(central);
  Notebook->setObjectName("Notebook");
  Page1 = new QWidget(Notebook);
  Page1->setObjectName("Page1");
  Page2 = new QWidget(Notebook);
  Page2->setObjectName("Page2");
  Panel_start = new QLabel(Page1);
  Panel_start->setObjectName("Panel_start");
  Panel_start->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(Page1))->addWidget(Panel_start);
  Panel_graph = new QWidget(Page2);
  Panel_graph->setObjectName("Panel_graph");
  auto* page2 = new QVBoxLayout(Page2);
  page2->setContentsMargins(0, 0, 0, 0);
  page2->addWidget(Panel_graph);
  GraphImage = viewers::GraphLabel(Panel_graph);
  Notebook->addWidget(Page1);
  Notebook->addWidget(Page2);
  layout->addWidget(Notebook, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  setStatusBar(StatusBar);

  connect(OPenButton, &QToolButton::clicked, this, &TMainForm::OPenButtonClick);
  connect(SaveButton, &QToolButton::clicked, this, &TMainForm::SaveButtonClick);
  connect(SetButton, &QToolButton::clicked, this, &TMainForm::SetButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &QWidget::close);
  connect(PhiCB, &QComboBox::currentIndexChanged, this, &TMainForm::RedrawGraph);
  // Connected to clicked, which setChecked does not emit, so the reset in FormCreate causes no
  // redraw.
  connect(MarkerCB, &QCheckBox::clicked, this, &TMainForm::RedrawGraph);
  Panel =
      new viewers::TGraphPanel(Kit, Panel_graph, GraphImage, StatusBar, [this] { RedrawGraph(); });
  // Comes last because it sets up widgets made above and loads the settings the first drawing
  // needs.
  FormCreate();
}

TMainForm::~TMainForm() {
  // Covers a window destroyed without a close event; the settings are written in the destructor's
  // body, while the members still exist.
  FormDestroy();
}

void TMainForm::FormCreate() {
  gui::InitInstallDir();
  gui::SetupIniStorage(*IniPropStorage, *this);
  SaveButton->setEnabled(false);
  // The storage must be set up before the settings are read from it.
  LoadGraphSettings();
  Notebook->setCurrentIndex(0);
  Panel_start->setText("Kvor: Утилита просмотра графиков DAT-файлов");
  Table = {};
  PhiCB->clear();
  MarkerCB->setChecked(false);
  setWindowTitle(kCaption);
  resize(800, 600);
}

void TMainForm::FormDestroy() {
  // Both closeEvent and the destructor come here; the flag makes the second call do nothing.
  if (saved_) return;
  saved_ = true;
  SaveGraphSettings();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  FormDestroy();
  event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Posted, so the show event is finished before the file is read and an error box can open.
  if (!TableFile.isEmpty()) QTimer::singleShot(0, this, &TMainForm::WMOpenFile);
}

void TMainForm::WMOpenFile() {
  // Handles events still waiting, such as layout and painting, before the read holds up the event
  // loop.
  QCoreApplication::processEvents();
  const std::string found = ft::findinputfile(
      TableFile.toStdString(), gui::Install().IsLinux ? ft::OsRule::Linux : ft::OsRule::Win);
  // If the search finds nothing, the name is passed on as given, so the error comes from the
  // reader.
  OpenTable(found.empty() ? TableFile : QString::fromStdString(found));
}

bool TMainForm::ReadDatTable(const QString& fileName) {
  casefile::DatTableRead r = casefile::ReadDatTable(fileName.toStdString());
  if (!r.error.empty()) {
    // Emptied before the box opens: the box runs its own event loop, and a redraw during it then
    // finds no table and gets a null image.
    Table = {};
    gui::MessageDlg(QString::fromStdString(r.error), QMessageBox::Critical, QMessageBox::Ok, this);
    return false;
  }
  Table = std::move(r.table);
  // The first item added to an empty combo box becomes current and would start a redraw while the
  // list is still being filled; the caller redraws once instead.
  const QSignalBlocker block(PhiCB);
  PhiCB->clear();
  // Column 0 is the x axis and is left out, so item k stands for table column k + 1: names t, u, v
  // give the items u (0) and v (1).
  for (int i = 1; i < Table.n; ++i) PhiCB->addItem(QString::fromStdString(Table.names[i]));
  // A table with one column leaves no item and no selection, and DrawTableGraph then returns a
  // null image.
  PhiCB->setCurrentIndex(PhiCB->count() > 0 ? 0 : -1);
  return true;
}

void TMainForm::OpenTable(const QString& fileName) {
  if (ReadDatTable(fileName)) {
    // The page is switched before the redraw, which takes its size from GraphImage on that page.
    Notebook->setCurrentIndex(1);
    SaveButton->setEnabled(true);
    setWindowTitle(kCaption + fileName);
    RedrawGraph();
    return;
  }
  // A failed open also drops the table shown before, so the page, title, list and save button all
  // go back to the empty state.
  Notebook->setCurrentIndex(0);
  setWindowTitle(kCaption);
  Table = {};
  const QSignalBlocker block(PhiCB);
  PhiCB->clear();
  SaveButton->setEnabled(false);
}

void TMainForm::RedrawGraph() {
  const QImage image = DrawTableGraph(GraphImage->width(), GraphImage->height());
  // A null image clears the label, so no old graph stays on the screen.
  GraphImage->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

QImage TMainForm::DrawTableGraph(int width, int height) {
  // Undoes the shift of the list: item 0 is column 1, and no selection (-1) gives 0, which the
  // next test rejects.
  const int c = PhiCB->currentIndex() + 1;
  // The test for rows also protects the dereferences below, as minmax_element on an empty column
  // returns the end iterator.
  if (Table.n == 0 || c < 1 || c >= Table.n || Table.rows == 0 || width <= 0 || height <= 0)
    return {};
  const std::vector<float>& xs = Table.values[0];
  const std::vector<float>& ys = Table.values[static_cast<std::size_t>(c)];
  const auto [xmin, xmax] = std::minmax_element(xs.begin(), xs.end());
  const auto [ymin, ymax] = std::minmax_element(ys.begin(), ys.end());
  const viewers::TRange xr = viewers::TableRange(*xmin, *xmax, false);
  const viewers::TRange yr = viewers::TableRange(*ymin, *ymax, true);
  const QColor axis = gui::ColorFromTColor(Settings.ColorAxis);
  Kit.BeginGraph(width, height, gui::ColorFromTColor(Settings.ColorBack), axis);
  Kit.SetFont(Settings.FontGraph.Font);
  Kit.PlotArea(100, 10, 5, 2, 4);
  const QString xTitle = QString::fromStdString(Table.names[0]);
  const QString yTitle = QString::fromStdString(Table.names[static_cast<std::size_t>(c)]);
  Kit.XAxis(axis, xr.lo, xr.hi, xTitle);
  Kit.YAxis(axis, yr.lo, yr.hi, yTitle);
  // The table holds floats and the kit is given doubles, hence the widened copies.
  const std::vector<double> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
  Kit.Polyline(x, y, gui::ColorFromTColor(Settings.LineColor), Settings.LineWidth);
  // Drawn after the line, so the markers lie on top of it.
  if (MarkerCB->isChecked()) Kit.Markers(x, y, gui::ColorFromTColor(Settings.MarkerColor), 1, 2);
  return Kit.EndGraph();
}

void TMainForm::ShowGraphPoint() {
  Panel->ShowGraphPoint();
}

bool TMainForm::SaveGraphPng(const QString& fileName, int height, int width) {
  // This method takes the height first, DrawTableGraph the width; keep the swap when changing
  // either. The result is held in ok so that the redraw happens after a failed write too.
  const bool ok = viewers::SavePicturePng(DrawTableGraph(width, height), fileName, this);
  RedrawGraph();  // the kit back at the screen's size, for the mouse
  return ok;
}

void TMainForm::LoadGraphSettings() {
  const TGraphSettings def;
  gui::KvFormStorage& s = *IniPropStorage;
  // The section is chosen first because the calls below pass only a key; a fresh TGraphSettings
  // supplies the default for each number.
  s.IniSection = "Config";
  Settings.ColorBack = s.ReadInteger("ColorBack", def.ColorBack);
  Settings.ColorAxis = s.ReadInteger("ColorAxis", def.ColorAxis);
  Settings.LineColor = s.ReadInteger("LineColor", def.LineColor);
  Settings.MarkerColor = s.ReadInteger("MarkerColor", def.MarkerColor);
  // A stored width of 0 or less is raised to 1.
  Settings.LineWidth = std::max(1, s.ReadInteger("LineWidth", def.LineWidth));
  gui::ReadFont(Settings.FontGraph, s, "Config", "FontGraph", "Ms Sans Serif", QColor());
}

void TMainForm::SaveGraphSettings() {
  gui::KvFormStorage& s = *IniPropStorage;
  // The keys and the section must match those in LoadGraphSettings, or a saved value is not found
  // at the next start.
  s.IniSection = "Config";
  s.WriteInteger("ColorBack", Settings.ColorBack);
  s.WriteInteger("ColorAxis", Settings.ColorAxis);
  s.WriteInteger("LineColor", Settings.LineColor);
  s.WriteInteger("MarkerColor", Settings.MarkerColor);
  s.WriteInteger("LineWidth", Settings.LineWidth);
  gui::WriteFont(Settings.FontGraph, s, "Config", "FontGraph");
}

void TMainForm::OPenButtonClick() {
  const QString file = gui::OpenFileName(
      this, "", "", "Файлы графиков (*.dat);;Файлы *.timeles (*.timeles);;Все файлы (*)");
  // A cancelled dialog returns an empty name and leaves the current table as it is.
  if (!file.isEmpty()) OpenTable(file);
}

void TMainForm::SaveButtonClick() {
  gui::TAPNGDialog dialog(this);
  gui::TAPNGFileInfo info;
  // The dialog starts from the size on the screen, and the picture is drawn anew at the size it
  // returns, not scaled.
  info.Height = GraphImage->height();
  info.Width = GraphImage->width();
  if (dialog.Execute(info)) SaveGraphPng(info.FileName, info.Height, info.Width);
}

void TMainForm::SetButtonClick() {
  TSetDialog dialog(this);
  // Settings change only when the dialog is accepted, and reach the storage later, in FormDestroy.
  RunSetDialog(dialog, Settings);
  RedrawGraph();
}

void TMainForm::GraphImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                    const QPoint& at) {
  Panel->MouseDown(button, shift, at);
}

void TMainForm::GraphImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                                    const QPoint& at) {
  Panel->MouseMove(buttons, shift, at);
}

void TMainForm::GraphImageMouseUp() {
  Panel->MouseUp();
}

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("tableview");
  // Read after QApplication is built, since that removes the options Qt knows from argc and argv;
  // what is left at argv[1] is the table.
  TMainForm form(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
  form.show();
  return QApplication::exec();
}

}  // namespace tableview
