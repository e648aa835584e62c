/*
 * Shows the course of a solver run on three tabs, each with a grid of names and values beside a
 * graph: residuals, monitored values and balances. The constructor wires the widgets to SolverRun
 * and graph_; ShowRun then fills SolverRun, sets the axis ranges, fills the grids, draws the
 * graphs and blocks in exec until the window closes. Later resizes redraw single graphs from the
 * same data, and saving hands that data to the PNG writer of the current tab.
 */
#include "gui/common/SweepDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "gui/common/aPNGDlg.h"
#include "gui/common/kvFormat.h"
#include "gui/common/kvServices.h"

namespace gui {

namespace {

template <class T>
T* Named(const char* name) {
  // Made without a parent, so the widget has to be put into a layout or page that adopts it.
  auto* w = new T;
  w->setObjectName(name);
  return w;
}

}  // namespace

TSweepDialog::TSweepDialog(const TGraphSettings& graph, QWidget* parent)
    : QDialog(parent), graph_(graph) {
  setObjectName("SweepDialog");
  setWindowTitle("Процесс сходимости:");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  SaveButton = RunBarButton(bar, QStyle::SP_DialogSaveButton, "Сохранение графика ", "SaveButton");
  ExitButton = RunBarButton(bar, QStyle::SP_DialogCloseButton, "Выход", "ExitButton");
  layout->addWidget(bar);
  PageControl = Named<QTabWidget>("PageControl");
  layout->addWidget(PageControl, 1);

  ResGrid = Named<TSeriesGrid>("ResGrid");
  MonGrid = Named<TSeriesGrid>("MonGrid");
  TotGrid = Named<TSeriesGrid>("TotGrid");
  ResImage = Named<TGraphImage>("ResImage");
  MonImage = Named<TGraphImage>("MonImage");
  TotImage = Named<TGraphImage>("TotImage");
  ResPanel = Named<QWidget>("ResPanel");
  MonPanel = Named<QWidget>("MonPanel");
  TotPanel = Named<QWidget>("TotPanel");
  ResTabSheet = GraphPage(nullptr, ResPanel, ResGrid, ResImage);
  PageControl->addTab(ResTabSheet, "Сходимость");
  auto* coords = new QHBoxLayout;
  coords->addWidget(new QLabel("Координаты точки:"));
  CoordEdit = Named<QLineEdit>("CoordEdit");
  CoordEdit->setReadOnly(true);
  coords->addWidget(CoordEdit);
  coords->addStretch();
  MonTabSheet = GraphPage(coords, MonPanel, MonGrid, MonImage);
  PageControl->addTab(MonTabSheet, "Мониторинг");
  TotTabSheet = GraphPage(nullptr, TotPanel, TotGrid, TotImage);
  PageControl->addTab(TotTabSheet, "Балансы");

  for (TSeriesGrid* g : {ResGrid, MonGrid, TotGrid}) {
    // The grids keep the addresses of these two objects, so a new run has to be read into the same
    // SolverRun.
    g->Run = &SolverRun;
    g->Settings = &graph_;
  }
  for (TGraphImage* image : {ResImage, MonImage, TotImage})
    connect(image, &TGraphImage::Resized, this, [this, image] { RedrawGraph(image); });
  connect(SaveButton, &QToolButton::clicked, this, &TSweepDialog::SaveButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &QDialog::accept);
  resize(800, 560);
  SetupIniStorage(storage_, *this);
  storage_.StoredWidths = {ResPanel, TotPanel};
}

void TSweepDialog::RedrawGraph(TGraphImage* image) {
  // Resizes can arrive before a run has been read, when there is nothing to draw.
  if (!loaded_) return;
  if (image == ResImage) DrawResidualGraph(*image, SolverRun, graph_);
  if (image == MonImage) DrawMonitorGraph(*image, SolverRun, graph_);
  if (image == TotImage) DrawBalanceGraph(*image, SolverRun, graph_);
}

void TSweepDialog::ShowRun(const QString& ResultPath, const QFont& dialogFont) {
  PageControl->setCurrentWidget(ResTabSheet);
  setFont(dialogFont);
  for (TSeriesGrid* g : {ResGrid, MonGrid, TotGrid}) {
    g->setFont(dialogFont);
    g->TitleFont = dialogFont;
  }
  // When reading fails the dialog is not opened, and the grids and title keep their earlier
  // contents.
  if (!ReadSolverInfo(SolverRun, ResultPath, this)) return;
  TSolverRun& r = SolverRun;
  CoordEdit->setText(
      kvFormat("(%.5g,%.5g,%.5g)", {double{r.MonX}, double{r.MonY}, double{r.MonZ}}));
  // The vertical range is fixed, whatever values the run holds; only the horizontal range follows
  // the run.
  r.YMax = 10;
  r.YMin = 1e-8f;
  QString prefix;
  if (r.RunMode == 1) {
    r.XMax = r.EndTime;
    r.XMin = r.BegTime;
    prefix = "Нестационарный процесс: ";
  } else {
    // The last point is at index PointCount, not PointCount - 1, so XValues needs at least
    // PointCount + 1 elements. Rounding to a whole number turns 149.9998 into 150.
    r.XMax = std::nearbyint(r.XValues[static_cast<std::size_t>(r.PointCount)]);
    r.XMin = 0;
    prefix = "Итерционный процесс: ";
  }
  setWindowTitle(prefix + RunText(r.Title));
  FillNameGrid(*ResGrid, r.VarCount, r.VarNames);
  FillNameGrid(*MonGrid, r.VarCount, r.VarNames);
  FillNameGrid(*TotGrid, r.BalanceCount, r.BalanceNames);
  FillValueColumn(*ResGrid, r.VarCount, r.Residuals, r.PointCount);
  FillValueColumn(*MonGrid, r.VarCount, r.MonitorValues, r.PointCount);
  FillValueColumn(*TotGrid, r.BalanceCount, r.Balances, r.PointCount);
  // Must be set before the loop below, because RedrawGraph returns at once without it.
  loaded_ = true;
  for (TGraphImage* image : {ResImage, MonImage, TotImage}) RedrawGraph(image);
  exec();
}

void TSweepDialog::SaveButtonClick() {
  QWidget* page = PageControl->currentWidget();
  // The residual graph is the fallback for any page other than the other two.
  TGraphImage* image = page == MonTabSheet ? MonImage : page == TotTabSheet ? TotImage : ResImage;
  // The size starts as that of the graph on screen, height before width; the file name starts
  // empty and is expected from the dialog.
  TAPNGFileInfo info{QString(), image->height(), image->width()};
  TAPNGDialog dialog(this);
  if (!dialog.Execute(info)) return;
  // The writers get the run and the settings, not the widget, so the picture does not depend on
  // what is painted on screen.
  const bool saved = image == MonImage   ? SaveMonitorGraphPNG(info, SolverRun, graph_)
                     : image == TotImage ? SaveBalanceGraphPNG(info, SolverRun, graph_)
                                         : SaveResidualGraphPNG(info, SolverRun, graph_);
  // A curve needs two points, so with fewer a false result is not reported as a file error.
  if (!saved && SolverRun.PointCount >= 2)
    MessageDlg("Не удалось записать файл " + info.FileName, QMessageBox::Critical, QMessageBox::Ok,
               this);
}

}  // namespace gui
