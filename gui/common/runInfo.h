// The run-information unit of the shell and the monitor: the run record (filled from a run's
// .cinf and .cswp files or from the monitor link), the graph settings, the series tables, the
// three run graphs (residuals, monitor-point values, balances) drawn on images or saved as PNG.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "casefile/runctl.h"

class QBoxLayout;
class QCustomPlot;
class QTimer;
class QToolBar;
class QToolButton;

namespace gui {

struct TAPNGFileInfo;

// The run as the windows show it: the record of the files (casefile/runctl.h) and the ranges of
// the graphs.
struct TSolverRun : cf::RunInfo {
  float XMin = 0, XMax = 0;       // x range of the three graphs
  float YMin = 1e-8f, YMax = 10;  // value range of the residual and balance graphs
};

// The colours and the line of the graphs: GraphColors are colour values r + 256 g + 65536 b,
// 0 the background of the graphs and of the value cells, 1..16 the curves.
struct TGraphSettings {
  std::array<int, 17> GraphColors{};
  int GraphLineWidth = 1;
  QFont GraphFont;
};

// The colour value r + 256 g + 65536 b.
int RGBColor(int r, int g, int b);
// The default colours and line width 1.
void SetDefaultGraphColors(TGraphSettings& g);
class KvFormStorage;
// The colours and line width in the settings section "GRAPH" (Color0..Color16, each with its
// present value as default, and LineWidth16, default 2); the storage's section becomes GRAPH.
void ReadGraphSection(KvFormStorage& storage, TGraphSettings& g);
void WriteGraphSection(KvFormStorage& storage, const TGraphSettings& g);
// Colour i (0..16) of the settings.
QColor GraphColor(const TGraphSettings& g, int i);
// The colour of series s (from 0): 1 + (s mod 16).
QColor SeriesColor(const TGraphSettings& g, int s);
// The colour of the value cell of table row r (from 1): 1 + ((r - 1) mod 16).
QColor ValueCellColor(const TGraphSettings& g, int r);

// A cell of the graph-colour tables (two columns, 18 rows): column 0 "Элемент", "Фон графика",
// then "PHI_1".."PHI_16", centred; column 1 "Цвет", the cell filled with colour 0, then a line
// sample in colours 1..16.
void DrawGraphColorCell(QPainter& painter, const QRect& cell, int col, int row,
                        const std::array<int, 17>& colors);

// The picture of one graph, drawn for the widget's size. Resized asks for a new drawing once the
// resizing events have passed.
class TGraphImage : public QWidget {
  Q_OBJECT
 public:
  explicit TGraphImage(QWidget* parent = nullptr);
  ~TGraphImage() override;

  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);
  // The plot the graph is drawn with, kept between drawings.
  QCustomPlot& Plot();

 signals:
  void Resized();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QImage picture_;
  std::unique_ptr<QCustomPlot> plot_;
  QTimer* resized_;
};

// A page of a run's graph: the head row over the table's panel, the graph beside it.
QWidget* GraphPage(QBoxLayout* head, QWidget* panel, QWidget* grid, TGraphImage* image);
// A button of a run window's tool bar with the style's icon, the hint and the object name.
QToolButton* RunBarButton(QToolBar* bar, QStyle::StandardPixmap icon, const QString& hint,
                          const char* name);

// A series table: two columns, the title row and the name column drawn as fixed cells in the
// title font; the value cells of column 1 painted in the graph colours of the run's settings.
class TSeriesGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit TSeriesGrid(QWidget* parent = nullptr);

  QFont TitleFont;
  bool BoldValues = false;
  // What the value cells are painted from; both must outlive the grid's drawing.
  const TSolverRun* Run = nullptr;
  const TGraphSettings* Settings = nullptr;

  QString CellText(int col, int row) const;
  void SetCellText(int col, int row, const QString& text);
};

// Prepares the grid for count series: the column widths from the longest name (at least 8
// characters; 16 without names), the row height, count + 1 rows, the titles "Название" and
// "Значение" and the names in column 0.
void FillNameGrid(TSeriesGrid& grid, int count, const std::vector<std::string>& names);
// Column 1 of the first count rows below the titles: each row's value at the point, "%.5g".
void FillValueColumn(TSeriesGrid& grid, int count, const std::vector<std::vector<float>>& rows,
                     int point);
// A value cell (column 1 below the titles) of table row r: filled in colour 0, its text (or
// "0.0" while the run has no room) at 2 pixels right of and below the corner in the row's colour.
void DrawValueCell(QPainter& painter, const QRect& cell, int row, const QString& text,
                   const TSolverRun& run, const TGraphSettings& g);

// The three graphs of the run drawn on the image at its size: x from XMin to XMax titled with
// the axis name; residuals from YMin to YMax, balances (absolute values) from 1e-8 to 10, each
// series of the monitor values scaled to 0..1 by its own range; curves when the run has at
// least two points.
void DrawResidualGraph(TGraphImage& image, const TSolverRun& run, const TGraphSettings& g);
void DrawMonitorGraph(TGraphImage& image, const TSolverRun& run, const TGraphSettings& g);
void DrawBalanceGraph(TGraphImage& image, const TSolverRun& run, const TGraphSettings& g);
// The same graph with a legend of the series names, saved as PNG at the record's size and under
// its name; nothing is written for fewer than two points. False when nothing was written.
bool SaveResidualGraphPNG(const TAPNGFileInfo& info, const TSolverRun& run,
                          const TGraphSettings& g);
bool SaveMonitorGraphPNG(const TAPNGFileInfo& info, const TSolverRun& run, const TGraphSettings& g);
bool SaveBalanceGraphPNG(const TAPNGFileInfo& info, const TSolverRun& run, const TGraphSettings& g);

// The shell's reader: ResultPath + ".cinf" and + ".cswp" into the run. False after the error
// box "Неверная структура файла:", the file's name and the error's text.
bool ReadSolverInfo(TSolverRun& run, const QString& ResultPath, QWidget* parent = nullptr);

// A text of the run record for the windows.
inline QString RunText(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace gui
