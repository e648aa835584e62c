/*
 * Builds the curveplot window and its calculator dialog, and turns clicks into changes to the
 * curve list in lag. A table opened by the user is loaded into lag, after which the chart, the
 * combo box and the status bar are refreshed from it. lag.current is the state the handlers share:
 * it picks the curve that is drawn, listed, set up and saved. The setup pages work on text copies
 * of that curve's attributes, which go back to the curve when an apply button is pressed. The
 * setup tabs, the deletion panel and the point listing float over the chart, and opening one hides
 * the other two.
 */
#include "gui/viewers/curveplotForm.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "ftools/atCalc.h"
#include "gui/common/kvColor.h"
#include "gui/common/kvServices.h"
#include "gui/viewers/GraphPanel.h"

namespace curveplot {

namespace {

const char* const kCaption = "curveplot 2.0  Графики функций";

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// A grid of two columns whose first column holds the labels, and the buttons under it.
QTableWidget* ParameterGrid(QWidget* page, const char* name, const QStringList& labels) {
  // One row per label, so a caller's first label becomes row 0, which serves as the heading row
  // because both real headers are hidden.
  auto* g = new QTableWidget(static_cast<int>(labels.size()), 2, page);
  g->setObjectName(name);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  for (int r = 0; r < labels.size(); ++r) {
    auto* item = new QTableWidgetItem(labels[r]);
    // Labels are locked against editing; the cells of column 1 keep the default flags and can be
    // typed into.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    g->setItem(r, 0, item);
    // An empty item is placed in each value cell because item(r, 1) would otherwise be null, and
    // the handlers call text() and setText() on it without a test.
    g->setItem(r, 1, new QTableWidgetItem);
  }
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// Body and buttons may arrive with another parent or none; they are moved to the new page, which
// then owns them. The order of the Page calls fixes the tab indexes that the menu actions use.
QWidget* Page(QTabWidget* tabs, const char* name, const QString& title, QWidget* body,
              std::initializer_list<QPushButton*> buttons) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  auto* v = new QVBoxLayout(page);
  body->setParent(page);
  v->addWidget(body);
  auto* h = new QHBoxLayout;
  for (QPushButton* b : buttons) {
    b->setParent(page);
    h->addWidget(b);
  }
  v->addLayout(h);
  tabs->addTab(page, title);
  return page;
}

// Fifteen significant digits keep decimal input readable: 0.1 is shown as 0.1, where seventeen
// digits would give 0.10000000000000001.
QString Number(double v) {
  return QString::number(v, 'g', 15);
}

// An integer as written in a grid cell: decimal, or hexadecimal after a leading "$".
bool CellInteger(const QString& text, int& v) {
  const QString t = text.trimmed();
  bool ok = false;
  // "$ff0000" is read in base 16 as 16711680, and "12" in base 10 as 12. Reading into 64 bits lets
  // the next line test the range before anything is narrowed.
  const qlonglong n = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok || n < INT32_MIN || n > UINT32_MAX) return false;
  // Both signed and unsigned 32-bit values are accepted and stored as the same bits, so
  // "$ffffffff" becomes -1. When the text is refused, v is left untouched.
  v = static_cast<int>(static_cast<std::uint32_t>(n));
  return true;
}

// Returns nothing, which lets a handler report a bad cell and leave in a single return statement.
void ConversionError(QWidget* parent, const QString& text, bool integer) {
  gui::MessageDlg(
      "\"" + text + "\" " + (integer ? "не является целым числом" : "не является числом"),
      QMessageBox::Critical, QMessageBox::Ok, parent);
}

}  // namespace

// The order matters: the widgets are created first, then connected, and FormActivate comes last
// because it writes to the chart and to both status labels.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle(kCaption);

  auto* central = new QWidget(this);
  Chart = new QChart;
  Chart->setBackgroundBrush(Qt::white);
  Chart->legend()->hide();
  auto* left = new QValueAxis;  // item 0, its title turned by 90 degrees as a left axis has it
  auto* bottom = new QValueAxis;
  Chart->addAxis(left, Qt::AlignLeft);
  Chart->addAxis(bottom, Qt::AlignBottom);
  auto* curve = new QLineSeries;
  // The chart gets this one series for its whole life, and each curve shown replaces its points.
  // Series and axes must belong to the chart before attachAxis can bind them.
  Chart->addSeries(curve);
  curve->attachAxis(bottom);
  curve->attachAxis(left);
  Chart1 = new QChartView(Chart, central);
  Chart1->setObjectName("Chart1");
  Chart1->setCursor(Qt::CrossCursor);
  auto* layout = new QVBoxLayout(central);
  // The view is held at the top left, since FormResize gives it a fixed size instead of letting
  // the layout stretch it.
  layout->addWidget(Chart1, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch();
  setCentralWidget(central);

  ToolBar1 = addToolBar("ToolBar1");
  ToolBar1->setObjectName("ToolBar1");
  const auto tool = [&](const char* name, const QString& text, const QString& hint) {
    QAction* a = ToolBar1->addAction(text);
    a->setObjectName(name);
    a->setToolTip(hint);
    return a;
  };
  OpenFile = tool("OpenFile", "Открыть", "Открыть файл");
  SaveImage = tool("SaveImage", "PNG", "Сохранить изображение");
  ComboBox1 = new QComboBox(ToolBar1);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setMinimumContentsLength(16);
  ToolBar1->addWidget(ComboBox1);
  Setup = tool("Setup", "Настройка", "Настройка графика");
  Clear = tool("Clear", "Очистить", "Очистить список функций");
  ListFunc = tool("ListFunc", "Листинг", "Листинг функции");

  // The tabs are a child of the central widget but are not put in its layout, so they can lie over
  // the chart; FormResize places them.
  PageControl1 = new QTabWidget(central);
  PageControl1->setObjectName("PageControl1");
  Bounds = ParameterGrid(PageControl1, "Bounds", {"Параметр", "Xmin", "Xmax", "Ymin", "Ymax"});
  Bounds->item(0, 1)->setText("Значение");
  setupBoundYes = Button(PageControl1, "setupBoundYes", "Применить");
  SetupBoundNo = Button(PageControl1, "SetupBoundNo", "Отказаться");
  SetupBoundDefault = Button(PageControl1, "SetupBoundDefault", "По умолчанию");
  SetupBounds = Page(PageControl1, "SetupBounds", "Границы", Bounds,
                     {setupBoundYes, SetupBoundNo, SetupBoundDefault});
  // Created without a parent because Page adopts it a few lines below.
  auto* grids = new QWidget;
  auto* gv = new QVBoxLayout(grids);
  GridX = new QCheckBox("Сетка по оси X", grids);
  GridX->setObjectName("GridX");
  GridY = new QCheckBox("Сетка по оси Y", grids);
  GridY->setObjectName("GridY");
  gv->addWidget(GridX);
  gv->addWidget(GridY);
  gv->addStretch();
  SetupAxisYes = Button(PageControl1, "SetupAxisYes", "Применить");
  SetupAxisNo = Button(PageControl1, "SetupAxisNo", "Отказаться");
  SetupAxisDefault = Button(PageControl1, "SetupAxisDefault", "По умолчанию");
  Axis = Page(PageControl1, "Axis", "Оси", grids, {SetupAxisYes, SetupAxisNo, SetupAxisDefault});
  GraphPar = ParameterGrid(PageControl1, "GraphPar", {"Параметр", "Толщина линии", "Цвет линии"});
  GraphPar->item(0, 1)->setText("Значение");
  // With this policy a right click emits customContextMenuRequested, which leads to the colour
  // picker in GraphParContextPopup.
  GraphPar->setContextMenuPolicy(Qt::CustomContextMenu);
  GraphYes = Button(PageControl1, "GraphYes", "Применить");
  GraphNo = Button(PageControl1, "GraphNo", "Отказаться");
  GraphDefault = Button(PageControl1, "GraphDefault", "По умолчанию");
  GraphFun = Page(PageControl1, "GraphFun", "График", GraphPar, {GraphYes, GraphNo, GraphDefault});
  PageControl1->hide();

  pnDelete = new QWidget(central);
  pnDelete->setObjectName("pnDelete");
  // A plain child widget paints no background of its own, so without this the chart would show
  // through between the controls.
  pnDelete->setAutoFillBackground(true);
  auto* dv = new QVBoxLayout(pnDelete);
  CheckListBox1 = new QListWidget(pnDelete);
  CheckListBox1->setObjectName("CheckListBox1");
  pnDeleteCheckAll = new QCheckBox("Выделить все", pnDelete);
  pnDeleteCheckAll->setObjectName("pnDeleteCheckAll");
  pnDeleteYes = Button(pnDelete, "pnDeleteYes", "Удалить");
  pnDeleteNo = Button(pnDelete, "pnDeleteNo", "Отказаться");
  dv->addWidget(CheckListBox1);
  dv->addWidget(pnDeleteCheckAll);
  auto* dh = new QHBoxLayout;
  dh->addWidget(pnDeleteYes);
  dh->addWidget(pnDeleteNo);
  dv->addLayout(dh);
  pnDelete->hide();

  StringGrid1 = new QTableWidget(0, 3, central);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->verticalHeader()->hide();
  // The listing shows the points and cannot be used to change them.
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->hide();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  Panel0 = new QLabel(StatusBar1);
  Panel0->setAlignment(Qt::AlignCenter);
  Panel0->setFixedWidth(120);
  Panel1 = new QLabel(StatusBar1);
  StatusBar1->addWidget(Panel0);
  StatusBar1->addWidget(Panel1, 1);
  setStatusBar(StatusBar1);

  QMenuBar* menu = menuBar();
  const auto item = [](QMenu* m, const char* name, const QString& text) {
    QAction* a = m->addAction(text);
    a->setObjectName(name);
    return a;
  };
  QMenu* file = menu->addMenu("Файл");
  mfOpenFile = item(file, "mfOpenFile", "Открыть файл");
  mfExit = item(file, "mfExit", "Выход");
  QMenu* edit = menu->addMenu("Правка");
  meDeleteFun = item(edit, "meDeleteFun", "Удалить функцию");
  msClear = item(edit, "msClear", "Удалить все");
  QMenu* service = menu->addMenu("Сервис");
  QMenu* setup = service->addMenu("Настройка графика");
  msBound = item(setup, "msBound", "Границы");
  msAxis = item(setup, "msAxis", "Оси");
  msGraphFun = item(setup, "msGraphFun", "График");
  msCalc = item(service, "msCalc", "Калькулятор");
  QMenu* help = menu->addMenu("Справка");
  mhAbout = item(help, "mhAbout", "О программе");
  MenuItem4 = menu->addAction("Выход");
  MenuItem4->setObjectName("MenuItem4");

  connect(OpenFile, &QAction::triggered, this, &TForm1::OpenFileClick);
  connect(mfOpenFile, &QAction::triggered, this, &TForm1::OpenFileClick);
  connect(SaveImage, &QAction::triggered, this, &TForm1::SaveImageClick);
  // The activated signal is sent for a choice by the user and not for setCurrentIndex, so
  // FillComboBox can set the index without starting ComboBox1Change.
  connect(ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
  connect(Setup, &QAction::triggered, this, &TForm1::SetupClick);
  // Makes one handler per tab index. The tab is selected first, then ShowSetupPage fills the pages
  // and shows them if there is a curve.
  const auto page = [this](int k) {
    return [this, k] {
      PageControl1->setCurrentIndex(k);
      ShowSetupPage();
    };
  };
  connect(msBound, &QAction::triggered, this, page(0));
  connect(msAxis, &QAction::triggered, this, page(1));
  connect(msGraphFun, &QAction::triggered, this, page(2));
  connect(setupBoundYes, &QPushButton::clicked, this, &TForm1::setupBoundYesClick);
  connect(SetupBoundDefault, &QPushButton::clicked, this, &TForm1::SetupBoundDefaultClick);
  connect(SetupAxisYes, &QPushButton::clicked, this, &TForm1::SetupAxisYesClick);
  connect(SetupAxisDefault, &QPushButton::clicked, this, &TForm1::SetupAxisDefaultClick);
  connect(GraphYes, &QPushButton::clicked, this, &TForm1::GraphYesClick);
  connect(GraphDefault, &QPushButton::clicked, this, &TForm1::GraphDefaultClick);
  connect(GraphPar, &QWidget::customContextMenuRequested, this, &TForm1::GraphParContextPopup);
  // The three refusing buttons just hide the tabs. What was typed is lost, because the next
  // opening fills the cells from the curve again.
  for (QPushButton* no : {SetupBoundNo, SetupAxisNo, GraphNo})
    connect(no, &QPushButton::clicked, this, &TForm1::HidePages);
  connect(Clear, &QAction::triggered, this, &TForm1::ClearClick);
  connect(msClear, &QAction::triggered, this, &TForm1::ClearClick);
  connect(ListFunc, &QAction::triggered, this, &TForm1::ListFuncClick);
  connect(meDeleteFun, &QAction::triggered, this, &TForm1::meDeleteFunClick);
  connect(pnDeleteCheckAll, &QCheckBox::toggled, this, &TForm1::pnDeleteCheckAllChange);
  connect(pnDeleteYes, &QPushButton::clicked, this, &TForm1::pnDeleteYesClick);
  connect(pnDeleteNo, &QPushButton::clicked, pnDelete, &QWidget::hide);
  connect(msCalc, &QAction::triggered, this, &TForm1::msCalcClick);
  connect(mhAbout, &QAction::triggered, this, &TForm1::mhAboutClick);
  connect(mfExit, &QAction::triggered, this, &QWidget::close);
  connect(MenuItem4, &QAction::triggered, this, &QWidget::close);
  // Brings list, chart and status bar to the same empty state before the window is first shown.
  FormActivate();
}

TForm1::~TForm1() = default;

// Assigning a new Tlag drops the curves and sets current to -1, so WriteStatus, called after it,
// reports zero points and no file.
void TForm1::FormActivate() {
  lag = Tlag{};
  ResetChart(*Chart);
  WriteStatus();
}

// Gives the chart its size and places the floating panels, which no layout manages. A 900 by 650
// window gives a chart of 840 by 540, a deletion panel 360 high and a listing 520 high. The lower
// limits keep sizes positive in a tiny window: at height 200 the chart is 90 high, the deletion
// panel 120 and the listing 80.
void TForm1::FormResize() {
  const QSize chart(std::max(1, width() - 60), std::max(1, height() - 110));
  Chart1->setFixedSize(chart);
  PageControl1->setGeometry(20, 20, 340, 240);
  pnDelete->setGeometry(20, 20, 300, std::min(360, std::max(120, chart.height() - 20)));
  StringGrid1->setGeometry(20, 20, 420, std::max(80, chart.height() - 20));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm1::closeEvent(QCloseEvent* event) {
  lag.Clear();
  QMainWindow::closeEvent(event);
}

void TForm1::OpenFileClick() {
  const QString file = gui::OpenFileName(
      this, "", "", "Файлы графиков (*.dat);;Файлы *.timeles (*.timeles);;Все файлы (*)");
  if (!file.isEmpty()) OpenTable(file);
}

// A refused table returns before any refresh, so the window goes on showing what it did. After a
// successful load lag.current is already the first new curve, and the three calls bring the window
// into step with it.
bool TForm1::OpenTable(const QString& fileName) {
  const TLoadResult r = lag.LoadFromFile(fileName);
  if (!r.ok) {
    gui::ShowMessage(r.message, this);
    return false;
  }
  ShowCurrent();
  FillComboBox();
  WriteStatus();
  return true;
}

// Entry i of the box stands for lag.funcs[i], and ComboBox1Change relies on that. The index is set
// last because clearing and adding entries move it. Loading two curves after three gives entries 0
// to 4 with entry 3 selected.
void TForm1::FillComboBox() {
  ComboBox1->clear();
  for (const TFunc& f : lag.funcs) ComboBox1->addItem(f.yName);
  ComboBox1->setCurrentIndex(lag.current);
}

// The two calls complete each other: the first sets axis ranges and grids, the second sets the
// pen, the points and the axis titles. With no current curve both do nothing.
void TForm1::ShowCurrent() {
  lag.ApplyCurrent(*Chart);
  lag.DrawCurrent(*Chart);
}

void TForm1::ComboBox1Change() {
  // An empty box has index -1, which must not reach lag.current through this path.
  if (ComboBox1->currentIndex() < 0) return;
  lag.current = ComboBox1->currentIndex();
  ShowCurrent();
  WriteStatus();
}

void TForm1::SaveImageClick() {
  const TFunc* f = lag.Current();
  if (!f) return;
  const QString name =
      gui::SaveFileName(this, "", f->yName + ".png", "Файлы PNG (*.png);;Все файлы (*)", "png");
  if (name.isEmpty()) return;
  // An existing file is written over only after an explicit Yes; any other answer, including
  // closing the box, gives up the save.
  if (QFile::exists(name) &&
      gui::MessageDlg("Файл " + name + " уже существует. Перезаписать?", QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
    return;
  // The picture is the chart view as it stands on the screen, so its size follows the window. The
  // message that it was saved appears only if the writing succeeded.
  if (!viewers::SavePicturePng(Chart1->grab().toImage(), name, this)) return;
  gui::ShowMessage("Файл " + name + " сохранен", this);
}

void TForm1::SetupClick() {
  ShowSetupPage();
}

// Fills all three tabs whichever one is opened, so switching tabs afterwards shows values of the
// same curve. With no current curve nothing opens.
void TForm1::ShowSetupPage() {
  const TFunc* f = lag.Current();
  if (!f) return;
  const double b[4] = {f->at.xmin, f->at.xmax, f->at.ymin, f->at.ymax};
  // Row 0 is the heading, so value r belongs in row r + 1; setupBoundYesClick reads the cells back
  // with the same shift.
  for (int r = 0; r < 4; ++r) Bounds->item(r + 1, 1)->setText(Number(b[r]));
  GridX->setChecked(f->at.gridX);
  GridY->setChecked(f->at.gridY);
  GraphPar->item(1, 1)->setText(QString::number(f->at.width));
  // The colour is written as six hexadecimal digits in the order blue, green, red, so pure red,
  // 0xff, appears as "$0000ff". The mask drops the top byte, and the "$" makes CellInteger read
  // the text back in base 16.
  GraphPar->item(2, 1)->setText(
      "$" + QString::number(static_cast<std::uint32_t>(f->at.color) & 0xffffffu, 16)
                .rightJustified(6, '0'));
  pnDelete->hide();
  StringGrid1->hide();
  PageControl1->show();
  PageControl1->raise();
}

void TForm1::HidePages() {
  PageControl1->hide();
}

// All four cells are parsed into a local array before the curve is touched. A bad cell therefore
// leaves every old bound in place and the page open for correction.
void TForm1::setupBoundYesClick() {
  if (lag.current < 0) return;
  double b[4];
  for (int r = 0; r < 4; ++r) {
    const QString t = Bounds->item(r + 1, 1)->text();
    bool ok = false;
    b[r] = t.trimmed().toDouble(&ok);
    if (!ok) return ConversionError(this, t, false);
  }
  TAtDraw& at = lag.funcs[lag.current].at;
  at.xmin = b[0], at.xmax = b[1], at.ymin = b[2], at.ymax = b[3];
  HidePages();
  ShowCurrent();
}

// Writes the bounds of the data, not those in use, into the cells. The chart changes only when the
// apply button is pressed.
void TForm1::SetupBoundDefaultClick() {
  const TFunc* f = lag.Current();
  if (!f) return;
  const double b[4] = {f->xmin, f->xmax, f->ymin, f->ymax};
  for (int r = 0; r < 4; ++r) Bounds->item(r + 1, 1)->setText(Number(b[r]));
}

void TForm1::SetupAxisYesClick() {
  if (lag.current < 0) return;
  TAtDraw& at = lag.funcs[lag.current].at;
  at.gridX = GridX->isChecked();
  at.gridY = GridY->isChecked();
  HidePages();
  ShowCurrent();
}

// Ticks both boxes, the same defaults as in TAtDraw; the curve itself changes in
// SetupAxisYesClick.
void TForm1::SetupAxisDefaultClick() {
  GridX->setChecked(true);
  GridY->setChecked(true);
}

void TForm1::GraphYesClick() {
  if (lag.current < 0) return;
  int width = 0, color = 0;
  const QString w = GraphPar->item(1, 1)->text(), c = GraphPar->item(2, 1)->text();
  // Both cells must be readable before either is stored, so a good width is not kept beside a bad
  // colour.
  if (!CellInteger(w, width)) return ConversionError(this, w, true);
  if (!CellInteger(c, color)) return ConversionError(this, c, true);
  TAtDraw& at = lag.funcs[lag.current].at;
  at.width = width;
  at.color = color;
  HidePages();
  ShowCurrent();
}

// These texts match the initial width and colour of TAtDraw and must be changed together with
// them. They stay in the cells until GraphYesClick stores them.
void TForm1::GraphDefaultClick() {
  GraphPar->item(1, 1)->setText("2");
  GraphPar->item(2, 1)->setText("$ff0000");
}

void TForm1::GraphParContextPopup() {
  // The picker opens only while the colour cell is the current one; the test uses the current
  // cell, not the mouse position.
  if (GraphPar->currentRow() != 2 || GraphPar->currentColumn() != 1) return;
  QTableWidgetItem* cell = GraphPar->item(2, 1);
  int color = 0;
  // Text that is no integer does not block the picker, which then starts from colour 0.
  if (!CellInteger(cell->text(), color)) color = 0;
  const QColor chosen = QColorDialog::getColor(gui::ColorFromTColor(color), this);
  // Cancelling the dialog yields an invalid colour, and the cell keeps its text.
  if (!chosen.isValid()) return;
  cell->setText(
      "$" + QString::number(gui::TColorFromColor(chosen) & 0xffffff, 16).rightJustified(6, '0'));
}

// The listing is hidden before the test for an empty list, so it closes in either case. When there
// are curves, list, combo box, chart and status bar are all emptied together.
void TForm1::ClearClick() {
  StringGrid1->hide();
  if (lag.count() == 0) return;
  lag.Clear();
  ComboBox1->clear();
  ResetChart(*Chart);
  WriteStatus();
}

void TForm1::ListFuncClick() {
  ListCurve();
}

// Works as a switch: a call while the listing is visible hides it, and the next call fills it anew
// from the current curve.
void TForm1::ListCurve() {
  const TFunc* f = lag.Current();
  if (!f || StringGrid1->isVisible()) {
    StringGrid1->hide();
    return;
  }
  // Old cells are cleared first and the row count then follows the number of points, so nothing of
  // a longer earlier listing remains.
  StringGrid1->clearContents();
  StringGrid1->setRowCount(static_cast<int>(f->x.size()));
  StringGrid1->setHorizontalHeaderLabels({"№", f->xName, f->yName});
  for (std::size_t i = 0; i < f->x.size(); ++i) {
    const int r = static_cast<int>(i);
    StringGrid1->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    StringGrid1->setItem(r, 1, new QTableWidgetItem(Number(f->x[i])));
    StringGrid1->setItem(r, 2, new QTableWidgetItem(Number(f->y[i])));
  }
  PageControl1->hide();
  pnDelete->hide();
  StringGrid1->show();
  StringGrid1->raise();
}

// The list is rebuilt at each opening with nothing ticked, and item i stands for curve i, which
// pnDeleteYesClick depends on.
void TForm1::meDeleteFunClick() {
  if (lag.count() == 0) return;
  CheckListBox1->clear();
  for (const TFunc& f : lag.funcs) {
    // Giving the list as parent also appends the item to it.
    auto* item = new QListWidgetItem(f.yName, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // The toggled signal comes only if the box was ticked before; it then unticks items that are
  // already unticked, which changes nothing.
  pnDeleteCheckAll->setChecked(false);
  PageControl1->hide();
  StringGrid1->hide();
  pnDelete->show();
  pnDelete->raise();
}

void TForm1::pnDeleteCheckAllChange() {
  const Qt::CheckState s = pnDeleteCheckAll->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(s);
}

// Deletes the ticked curves while following where the shown curve moves. With five curves, curve 4
// shown and 1 and 3 ticked, current goes from 4 to 3 and then to 2, which is the place of the old
// curve 4 among the three that remain.
void TForm1::pnDeleteYesClick() {
  pnDelete->hide();
  // A local copy is followed because DeleteCurve may change lag.current itself.
  int current = lag.current;
  // Going downwards keeps the indexes still to be visited valid after each erase. The smaller of
  // the two counts is the limit because the curve list may have changed since the panel was
  // filled.
  for (int i = std::min(CheckListBox1->count(), lag.count()) - 1; i >= 0; --i) {
    if (CheckListBox1->item(i)->checkState() != Qt::Checked) continue;
    lag.DeleteCurve(i);
    if (i == current)
      current = -1;
    else if (i < current)
      --current;
  }
  if (lag.count() == 0) {
    lag.current = -1;
    ComboBox1->clear();
    ResetChart(*Chart);
  } else {
    // If the shown curve was deleted, current is -1 here and the first remaining curve takes its
    // place.
    lag.current = current >= 0 ? current : 0;
    FillComboBox();
    ShowCurrent();
  }
  WriteStatus();
}

void TForm1::msCalcClick() {
  // The dialog lives on the stack and exec blocks until it is closed, so each opening starts with
  // an empty expression.
  TCalculatorDialog dialog(this);
  dialog.exec();
}

void TForm1::mhAboutClick() {
  gui::ShowMessage(
      "curveplot: программа построения графиков." + QString(34, ' ') + "Версия 1.04 beta", this);
}

// Describes the current curve, not the whole list, so it has to be called after every change of
// lag.current.
void TForm1::WriteStatus() {
  const TFunc* f = lag.Current();
  Panel0->setText(f ? QString::number(f->x.size()) + " точек" : "0 точек");
  Panel1->setText("Файл: " + (f ? f->fileName.trimmed() : QString()));
}

TCalculatorDialog::TCalculatorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("CalculatorDialog1");
  setWindowTitle("Калькулятор");
  auto* v = new QVBoxLayout(this);
  Expression = new QLineEdit(this);
  Expression->setObjectName("Expression");
  Result = new QLabel(this);
  Result->setObjectName("Result");
  // Lets the user select the value with the mouse and copy it.
  Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* equals = new QPushButton("=", this);
  auto* close = new QPushButton("Закрыть", this);
  auto* h = new QHBoxLayout;
  h->addWidget(Expression, 1);
  h->addWidget(equals);
  v->addLayout(h);
  v->addWidget(Result);
  v->addWidget(close, 0, Qt::AlignRight);
  connect(equals, &QPushButton::clicked, this, &TCalculatorDialog::Calculate);
  connect(Expression, &QLineEdit::returnPressed, this, &TCalculatorDialog::Calculate);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Each evaluation starts from a fresh CalcState, and the same state is passed on to obtain the
// message when the code is not zero. Nine significant digits are enough to tell any two float
// values apart, so 0.1 as a float is shown as 0.100000001.
void TCalculatorDialog::Calculate() {
  ft::CalcState st;
  float value = 0;
  const int code = ft::atCalcEval(st, Expression->text().toStdString(), value);
  Result->setText(code == 0 ? "= " + QString::number(value, 'g', 9)
                            : QString::fromStdString(ft::atCalcMessage(st, code)));
}

int run(int argc, char** argv) {
  // QApplication must exist before the first widget. As form is declared after it, form is also
  // destroyed before it.
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("curveplot");
  TForm1 form;
  form.resize(900, 650);
  form.show();
  return QApplication::exec();
}

}  // namespace curveplot
