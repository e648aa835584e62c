/*
 * Draws the residual, monitor and balance graphs of a solver run and fills the tables of names and
 * values beside them. The public Draw and Save functions differ only in the RunGraph kind they
 * pass on: SeriesOf picks the data, BuildRunGraph lays out frame, axes and curves, and the result
 * becomes a widget's picture or a PNG file. Colours come from one array, entry 0 for the
 * background and the rest for the series, so curves and value cells agree. Plotting reads the
 * history rows from element 1.
 */
#include "gui/common/runInfo.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "gui/common/aPNGDlg.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvFormat.h"
#include "gui/common/kvPlotFrame.h"
#include "gui/common/kvServices.h"

namespace gui {

namespace {

// Entry 0 of the 17 graph colours is the background, which leaves entries 1 to 16 for the curves.
constexpr int kCurveColors = 16;

// Fixed cells in the title font on the button colour; value cells by DrawValueCell.
class TSeriesCellDelegate : public QStyledItemDelegate {
 public:
  // The grid is also the QObject parent, so it deletes the delegate and grid_ stays valid for the
  // delegate's life.
  explicit TSeriesCellDelegate(TSeriesGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QString text = index.data().toString();
    const QRect cell = option.rect;
    // Until both Run and Settings are set, value cells fall through to the plain drawing below.
    if (index.column() == 1 && index.row() > 0 && grid_->Run && grid_->Settings) {
      p->save();
      QFont f = grid_->font();
      f.setBold(grid_->BoldValues);
      p->setFont(f);
      DrawValueCell(*p, cell, index.row(), text, *grid_->Run, *grid_->Settings);
      p->restore();
      return;
    }
    const bool fixed = index.column() == 0 || index.row() == 0;
    p->save();
    p->fillRect(cell, fixed ? option.palette.button() : option.palette.base());
    p->setFont(fixed ? grid_->TitleFont : grid_->font());
    p->setPen(option.palette.color(QPalette::WindowText));
    p->drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    p->restore();
  }

 private:
  TSeriesGrid* grid_;
};

enum class RunGraph { Residuals, Monitor, Balances };

// The series of a graph: count, names and history rows.
struct GraphSeries {
  int count;
  const std::vector<std::string>* names;
  const std::vector<std::vector<float>>* rows;
};

// The result points into run, so it must not outlive the run or a change of its vectors.
GraphSeries SeriesOf(RunGraph kind, const TSolverRun& run) {
  switch (kind) {
    case RunGraph::Residuals:
      return {run.VarCount, &run.VarNames, &run.Residuals};
    case RunGraph::Monitor:
      return {run.VarCount, &run.VarNames, &run.MonitorValues};
    case RunGraph::Balances:
      break;
  }
  return {run.BalanceCount, &run.BalanceNames, &run.Balances};
}

// The plotted values of one series at points 1..n.
void SeriesValues(RunGraph kind, const std::vector<float>& row, int n, QVector<double>& y) {
  // Needs n of at least 1 and a row of at least n + 1 elements, since point j is read from element
  // j + 1; BuildRunGraph returns earlier when there are fewer than two points.
  y.resize(n);
  if (kind == RunGraph::Monitor) {
    const auto first = row.begin() + 1, last = row.begin() + 1 + n;
    double hi = *std::max_element(first, last), lo = *std::min_element(first, last);
    // Keeps the divisor below from becoming zero when all values are 0.
    if (std::fabs(hi - lo) < 1e-20) {
      hi = 1;
      lo = -1;
    }
    // Each limit moves outwards by 5 % of its own size, so the direction of the factor depends on
    // the sign. Values from 10 to 20 get the limits 9.5 and 21, and plot from 0.5 / 11.5 = 0.043
    // to 10.5 / 11.5 = 0.913.
    hi = hi > 0 ? hi * 1.05 : hi * 0.95;
    lo = lo > 0 ? lo * 0.95 : lo * 1.05;
    for (int j = 0; j < n; ++j) y[j] = (row[j + 1] - lo) / (hi - lo);
  } else if (kind == RunGraph::Balances) {
    // Balances may be negative, which the logarithmic axis cannot show, so their size is plotted.
    for (int j = 0; j < n; ++j) y[j] = std::fabs(row[j + 1]);
  } else {
    for (int j = 0; j < n; ++j) y[j] = row[j + 1];
  }
}

// The graph of the run on the plot for the frame (whose size, colours and font it sets).
void BuildRunGraph(QCustomPlot& plot, TPlotFrame& frame, RunGraph kind, const TSolverRun& run,
                   const TGraphSettings& g, bool legend) {
  const GraphSeries series = SeriesOf(kind, run);
  frame.Background = GraphColor(g, 0);
  frame.Font = g.GraphFont;
  if (legend) {
    int longest = 0;
    for (int s = 0; s < series.count; ++s)
      longest = std::max(longest, static_cast<int>(RunText((*series.names)[s]).size()));
    // Measures the frame's width and font, so Size and Font must be set before it. With width
    // 1000, a "W" of 10 and a longest name of 12 characters, the plot window gets (1000 - 140) /
    // 1000 = 86 %.
    PlaceFrameLegend(frame, longest);
  }
  plot.clearGraphs();
  // Must precede addGraph, which enters a new curve in the legend according to this flag.
  plot.setAutoAddPlottableToLegend(legend);
  SetupPlotFrame(plot, frame);
  SetFrameAxis(*plot.xAxis, run.XMin, run.XMax, RunText(run.AxisName), false);
  switch (kind) {
    case RunGraph::Residuals:
      SetFrameAxis(*plot.yAxis, run.YMin, run.YMax, RunText(run.ResidualTitle), true);
      break;
    case RunGraph::Monitor:
      // The lower limit 0 is not positive, so SetFrameAxis makes this axis linear although a
      // logarithmic one is asked for.
      SetFrameAxis(*plot.yAxis, 0, 1, RunText(run.MonitorTitle), true);
      break;
    case RunGraph::Balances:
      SetFrameAxis(*plot.yAxis, 1e-8, 10, "ABS(TotBalance)", true);
      break;
  }
  const int n = run.PointCount;
  // With fewer than two points the axes and titles are still set up, but no curve is added.
  if (n <= 1) return;
  QVector<double> x(n), y;
  for (int j = 0; j < n; ++j) x[j] = run.XValues[static_cast<std::size_t>(j) + 1];
  for (int s = 0; s < series.count; ++s) {
    QCPGraph* graph = plot.addGraph();
    graph->setAntialiased(false);
    graph->setPen(QPen(SeriesColor(g, s), g.GraphLineWidth));
    SeriesValues(kind, (*series.rows)[static_cast<std::size_t>(s)], n, y);
    // The true tells QCustomPlot that x is already ascending, so it skips sorting; XValues must
    // therefore be in ascending order.
    graph->setData(x, y, true);
    graph->setName(RunText((*series.names)[static_cast<std::size_t>(s)]));
  }
}

void DrawRunGraph(TGraphImage& image, RunGraph kind, const TSolverRun& run,
                  const TGraphSettings& g) {
  // The picture is drawn for the widget's present size, so it has to be drawn again after a
  // resize.
  TPlotFrame frame;
  frame.Size = image.size();
  BuildRunGraph(image.Plot(), frame, kind, run, g, false);
  image.SetPicture(PlotFrameImage(image.Plot(), frame));
}

bool SaveRunGraph(const TAPNGFileInfo& info, RunGraph kind, const TSolverRun& run,
                  const TGraphSettings& g) {
  // No file is written for a run without a curve to show. Otherwise a local plot is used, which
  // leaves the plot of the on-screen widget untouched.
  if (run.PointCount < 2) return false;
  QCustomPlot plot;
  TPlotFrame frame;
  frame.Size = QSize(info.Width, info.Height);
  BuildRunGraph(plot, frame, kind, run, g, true);
  return SavePlotFramePNG(plot, frame, info.FileName);
}

}  // namespace

int RGBColor(int r, int g, int b) {
  // Red is the lowest byte: (0, 120, 255) gives 0 + 30720 + 16711680 = 16742400. Each part must
  // lie in 0..255, or it spills into its neighbour.
  return r + 256 * g + 65536 * b;
}

void ReadGraphSection(KvFormStorage& storage, TGraphSettings& g) {
  // The section stays selected after the return, so later use of the same storage must set its
  // own. Each colour passes its present value as the default, so g should hold usable colours
  // beforehand; the line width defaults to 2 whatever g held.
  storage.IniSection = "GRAPH";
  for (std::size_t i = 0; i < g.GraphColors.size(); ++i)
    g.GraphColors[i] = storage.ReadInteger("Color" + QString::number(i), g.GraphColors[i]);
  g.GraphLineWidth = storage.ReadInteger("LineWidth16", 2);
}

void WriteGraphSection(KvFormStorage& storage, const TGraphSettings& g) {
  // Section and key names must match those in ReadGraphSection, or saved settings are not found
  // again.
  storage.IniSection = "GRAPH";
  for (std::size_t i = 0; i < g.GraphColors.size(); ++i)
    storage.WriteInteger("Color" + QString::number(i), g.GraphColors[i]);
  storage.WriteInteger("LineWidth16", g.GraphLineWidth);
}

void SetDefaultGraphColors(TGraphSettings& g) {
  static constexpr int rgb[17][3] = {
      {255, 255, 255}, {255, 0, 0},   {0, 0, 255},   {0, 120, 255}, {0, 160, 240}, {0, 255, 0},
      {0, 222, 160},   {128, 128, 0}, {0, 128, 128}, {128, 0, 128}, {50, 50, 50},  {100, 100, 100},
      {10, 10, 10},    {30, 30, 30},  {0, 0, 0},     {0, 0, 0},     {0, 0, 0}};
  for (int i = 0; i < 17; ++i) g.GraphColors[i] = RGBColor(rgb[i][0], rgb[i][1], rgb[i][2]);
  g.GraphLineWidth = 1;
}

QColor GraphColor(const TGraphSettings& g, int i) {
  return ColorFromBGR(g.GraphColors[static_cast<std::size_t>(i)]);
}

QColor SeriesColor(const TGraphSettings& g, int s) {
  // s counts from 0 and the colours repeat after 16 series: s = 0 takes entry 1, s = 15 entry 16,
  // and s = 16 entry 1 again.
  return GraphColor(g, 1 + s % kCurveColors);
}

QColor ValueCellColor(const TGraphSettings& g, int r) {
  // r is a grid row, where row 0 is the heading, so row r belongs to series r - 1 and gets the
  // colour of its curve: row 3 and series 2 both take entry 3.
  return GraphColor(g, 1 + (r - 1) % kCurveColors);
}

void DrawGraphColorCell(QPainter& painter, const QRect& cell, int col, int row,
                        const std::array<int, 17>& colors) {
  const auto colour = [&](int i) { return ColorFromBGR(colors[static_cast<std::size_t>(i)]); };
  // Row 1 stands for the background and row r from 2 on for curve r - 1, whose colour is entry r -
  // 1: row 2 is PHI_1 with entry 1, row 17 is PHI_16 with entry 16. Further rows have no entry, so
  // their colour cell is left undrawn.
  if (col == 0) {
    const QString text = row == 0   ? QString("Элемент")
                         : row == 1 ? QString("Фон графика")
                                    : "PHI_" + QString::number(row - 1);
    DrawCellTextCentered(painter, cell, text);
  } else if (row == 0) {
    DrawCellTextCentered(painter, cell, "Цвет");
  } else if (row == 1) {
    FillCellColor(painter, cell, colour(0));
  } else if (row <= 17) {
    DrawCellLine(painter, cell, colour(row - 1));
  }
}

// ---- images and tables -----------------------------------------------------------------------

TGraphImage::TGraphImage(QWidget* parent) : QWidget(parent), resized_(new QTimer(this)) {
  // Qt no longer clears the widget before painting, so paintEvent must cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resized_->setSingleShot(true);
  // A zero interval fires once control is back in the event loop; as each resize restarts the
  // timer, a burst of resizes ends in one Resized signal.
  resized_->setInterval(0);
  connect(resized_, &QTimer::timeout, this, &TGraphImage::Resized);
}

// Destroying plot_ needs the complete QCustomPlot type, which is included here.
TGraphImage::~TGraphImage() = default;

void TGraphImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

QCustomPlot& TGraphImage::Plot() {
  // Created at first use and kept for later drawings. It has no parent widget; plot_ owns it.
  if (!plot_) plot_ = std::make_unique<QCustomPlot>();
  return *plot_;
}

void TGraphImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture may be smaller than the widget, for instance after a resize and before the next
  // drawing.
  p.fillRect(rect(), palette().window());
  p.drawImage(0, 0, picture_);
}

void TGraphImage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  resized_->start();
}

QWidget* GraphPage(QBoxLayout* head, QWidget* panel, QWidget* grid, TGraphImage* image) {
  // The page has no parent, so the caller must take it over; the other widgets and the head layout
  // end up below it. The panel must come without a layout of its own, because it is given one
  // here. A null head is allowed.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  if (head) layout->addLayout(head);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(grid);
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(panel);
  split->addWidget(image);
  // Only the image, at index 1, gets a stretch factor, so extra width goes to the graph rather
  // than the table.
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);
  layout->addWidget(split, 1);
  return page;
}

QToolButton* RunBarButton(QToolBar* bar, QStyle::StandardPixmap icon, const QString& hint,
                          const char* name) {
  // The button belongs to the bar. Nothing is connected here: the caller has to connect its
  // signal.
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setIcon(bar->style()->standardIcon(icon));
  b->setToolTip(hint);
  bar->addWidget(b);
  return b;
}

TSeriesGrid::TSeriesGrid(QWidget* parent) : QTableWidget(0, 2, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setItemDelegate(new TSeriesCellDelegate(this));
  // A copy taken at construction; a later change of the grid's font does not reach it.
  TitleFont = font();
}

QString TSeriesGrid::CellText(int col, int row) const {
  const QTableWidgetItem* it = item(row, col);
  return it ? it->text() : QString();
}

void TSeriesGrid::SetCellText(int col, int row, const QString& text) {
  // The arguments are column then row, while QTableWidget takes row then column. An existing item
  // is rewritten only when its text differs, which spares repaints on repeated refreshes.
  if (QTableWidgetItem* it = item(row, col)) {
    if (it->text() != text) it->setText(text);
  } else {
    setItem(row, col, new QTableWidgetItem(text));
  }
}

void FillNameGrid(TSeriesGrid& grid, int count, const std::vector<std::string>& names) {
  int L = 16;
  if (count > 0) {
    L = 2;
    for (int i = 0; i < count; ++i)
      L = std::max(L, static_cast<int>(RunText(names[static_cast<std::size_t>(i)]).size()));
  }
  // The name column is at least 8 characters plus 2 wide: a longest name of 5 gives 10 widths of
  // "A", and an empty list gives 16 + 2 = 18.
  L = std::max(L, 8);
  const QFontMetrics fm(grid.font());
  grid.setColumnWidth(0, (L + 2) * fm.horizontalAdvance(QLatin1Char('A')));
  grid.setColumnWidth(1, 18 * fm.horizontalAdvance(QLatin1Char('E')));
  grid.verticalHeader()->setDefaultSectionSize(fm.height() + 8);
  // Also drops the old values, so the value column stays empty until FillValueColumn is called.
  grid.clearContents();
  grid.setRowCount(count + 1);
  grid.SetCellText(0, 0, "Название");
  grid.SetCellText(1, 0, "Значение");
  for (int i = 0; i < count; ++i)
    grid.SetCellText(0, i + 1, RunText(names[static_cast<std::size_t>(i)]));
}

void FillValueColumn(TSeriesGrid& grid, int count, const std::vector<std::vector<float>>& rows,
                     int point) {
  // Only rows that FillNameGrid has made are filled; a grid without rows gives n = -1 and the loop
  // does not run.
  const int n = std::min(count, grid.rowCount() - 1);
  for (int i = 0; i < n; ++i) {
    const std::vector<float>& row = rows[static_cast<std::size_t>(i)];
    // point indexes the history row directly. A negative one reads element 0, and one past the end
    // of the row shows zero.
    const auto at = static_cast<std::size_t>(std::max(point, 0));
    grid.SetCellText(1, i + 1, kvFormat("%.5g", {at < row.size() ? double{row[at]} : 0.0}));
  }
}

void DrawValueCell(QPainter& painter, const QRect& cell, int row, const QString& text,
                   const TSolverRun& run, const TGraphSettings& g) {
  painter.fillRect(cell, GraphColor(g, 0));
  painter.setPen(ValueCellColor(g, row));
  const QFontMetrics fm(painter.font());
  // Drawing at a point sets the text's baseline, hence the added ascent. The font must already be
  // set on the painter, as the cell delegate does. A run with zero Capacity shows "0.0" whatever
  // the cell holds.
  painter.drawText(QPoint(cell.left() + 2, cell.top() + 2 + fm.ascent()),
                   run.Capacity == 0 ? QString("0.0") : text);
}

// ---- graphs ----------------------------------------------------------------------------------

void DrawResidualGraph(TGraphImage& image, const TSolverRun& run, const TGraphSettings& g) {
  DrawRunGraph(image, RunGraph::Residuals, run, g);
}

void DrawMonitorGraph(TGraphImage& image, const TSolverRun& run, const TGraphSettings& g) {
  DrawRunGraph(image, RunGraph::Monitor, run, g);
}

void DrawBalanceGraph(TGraphImage& image, const TSolverRun& run, const TGraphSettings& g) {
  DrawRunGraph(image, RunGraph::Balances, run, g);
}

bool SaveResidualGraphPNG(const TAPNGFileInfo& info, const TSolverRun& run,
                          const TGraphSettings& g) {
  return SaveRunGraph(info, RunGraph::Residuals, run, g);
}

bool SaveMonitorGraphPNG(const TAPNGFileInfo& info, const TSolverRun& run,
                         const TGraphSettings& g) {
  return SaveRunGraph(info, RunGraph::Monitor, run, g);
}

bool SaveBalanceGraphPNG(const TAPNGFileInfo& info, const TSolverRun& run,
                         const TGraphSettings& g) {
  return SaveRunGraph(info, RunGraph::Balances, run, g);
}

// ---- the shell's reader ----------------------------------------------------------------------

bool ReadSolverInfo(TSolverRun& run, const QString& ResultPath, QWidget* parent) {
  // ResultPath is a base name without extension: "out/case" reads out/case.cinf and out/case.cswp.
  // On failure the user has already seen the box with the file and the reason when false is
  // returned, so the caller need not report it again.
  cf::RunReadError error;
  if (cf::readRunInfo((ResultPath + ".cinf").toStdString(), (ResultPath + ".cswp").toStdString(),
                      run, error))
    return true;
  MessageDlg("Неверная структура файла:\n" + RunText(error.File) + "\n" + RunText(error.Text),
             QMessageBox::Critical, QMessageBox::Ok, parent);
  return false;
}

}  // namespace gui
