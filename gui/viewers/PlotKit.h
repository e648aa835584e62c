// The 2D plotting kit of the graph viewers over QCustomPlot: a graph of a given pixel size with
// its background, axis colour and font, the plot area with margins counted in characters,
// titled axes, polylines, point markers and filled rectangles in data coordinates, drawn into an
// image, with a legend of line and marker entries; and the point of the graph picked with the
// mouse.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "gui/common/kvPlotFrame.h"

class QCustomPlot;

namespace viewers {

// The extent of one axis.
struct TRange {
  float lo;
  float hi;
};

// The axis extent of a table column from its least and greatest value. An X column whose
// values (nearly) agree, or that is zero, spans -1 .. 1. A Y column that is zero spans
// -1 .. 1; one whose values nearly agree widens by 5 % of each end's magnitude.
TRange TableRange(float lo, float hi, bool isY);

class TPlotKit {
 public:
  TPlotKit();
  ~TPlotKit();
  TPlotKit(const TPlotKit&) = delete;
  TPlotKit& operator=(const TPlotKit&) = delete;

  // Starts a graph of width x height pixels: the curves of the previous one are dropped.
  void BeginGraph(int width, int height, const QColor& background, const QColor& axisColor);
  // The graph font; the height of its text in pixels.
  int SetFont(const QFont& font);
  // The width of the text in the graph font.
  int TextWidth(const QString& text) const;
  // The plot area spans xPercent % of the width; the margins of the axes count widths of "W"
  // (left, right) and text heights (top, bottom) of the graph font.
  void PlotArea(int xPercent, int leftW, int rightW, int topH, int bottomH);
  void XAxis(const QColor& color, double lo, double hi, const QString& title, bool log = false);
  void YAxis(const QColor& color, double lo, double hi, const QString& title, bool log = false);
  // A polyline through the points in their order.
  void Polyline(const std::vector<double>& x, const std::vector<double>& y, const QColor& color,
                int width);
  // A marker of style 1..8 (square, circle, triangle, diamond, cross, plus, star, disc) and
  // size (pixels) at each point.
  void Markers(const std::vector<double>& x, const std::vector<double>& y, const QColor& color,
               int style, int size);
  // A rectangle filled with `fill` and outlined in `border`, corners in data coordinates.
  void FilledRect(double x1, double y1, double x2, double y2, const QColor& fill,
                  const QColor& border);
  // The graph as an image of its size.
  QImage EndGraph();

  // The legend: one row per entry in the graph font, a line sample (kind 0) or a marker of the
  // style (kind 2) in the entry's colour, then its name. Entries are kept until BeginGraph.
  static constexpr int kLegendLine = 0, kLegendMarker = 2;
  void LegendEntry(int kind, const QString& name, const QColor& color, int style = 1,
                   int width = 1);
  // The legend's width and height in pixels.
  QSize LegendSize() const;
  // The legend with its top-left corner at (x, y) of the image.
  void DrawLegend(QImage& image, int x, int y) const;

  // The picked point: the nearest drawn point within 8 pixels of a left press (mouse mode 1),
  // followed while the button is held. PickIndex is -1 when none.
  int MouseMode = 1;
  int PickIndex = -1;
  double PickX = 0, PickY = 0;
  void ClearPick() { PickIndex = -1; }
  void MouseDown(Qt::MouseButton button, const QPoint& at);
  void MouseMove(Qt::MouseButtons buttons, const QPoint& at);
  void MouseUp() { pressed_ = false; }

  QCustomPlot& Plot() { return *plot_; }

 private:
  void Pick(const QPoint& at);
  std::unique_ptr<QCustomPlot> plot_;
  gui::TPlotFrame frame_;
  struct Entry {
    int kind;
    QString name;
    QColor color;
    int style, width;
  };
  std::vector<Entry> legend_;
  std::vector<double> px_, py_;  // the drawn points
  bool pressed_ = false;
};

}  // namespace viewers
