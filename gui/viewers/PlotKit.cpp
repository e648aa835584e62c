/*
 * Collects a graph in a QCustomPlot, renders it into an image and finds the drawn point near the
 * mouse. BeginGraph drops the previous content, the font, area, axes and shapes follow, and
 * EndGraph applies the gathered frame and renders. The legend takes a separate path: its entries
 * are collected with the shapes, but DrawLegend paints them onto the finished image. Picking
 * compares pixels, so it relies on the layout that EndGraph leaves in the plot.
 */
#include "gui/viewers/PlotKit.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace viewers {

// The ends count as equal when they differ by less than 0.1 % of the sum of their magnitudes. For
// 10 .. 10.01 the difference 0.01 is below 0.02, so Y becomes about 9.5 .. 10.51 and X becomes -1
// .. 1; 10 .. 11 stays as it is.
TRange TableRange(float lo, float hi, bool isY) {
  const float sum = std::fabs(lo) + std::fabs(hi);
  if (!isY) {
    if (std::fabs(lo - hi) < 0.001f * sum || sum < 1e-16f) return {-1, 1};
    return {lo, hi};
  }
  // Needed apart from the relative test, which for two zeros compares 0 < 0 and fails.
  if (sum < 1e-16f) return {-1, 1};
  if (std::fabs(lo - hi) < 0.001f * sum) {
    // Each end moves away from the middle, so a negative column keeps its ends in order.
    lo = lo >= 0 ? lo * 0.95f : lo * 1.05f;
    hi = hi >= 0 ? hi * 1.05f : hi * 0.95f;
  }
  return {lo, hi};
}

TPlotKit::TPlotKit() : plot_(std::make_unique<QCustomPlot>()) {}
// Defined here because the header only declares QCustomPlot, and unique_ptr needs the complete
// type to delete it.
TPlotKit::~TPlotKit() = default;

void TPlotKit::BeginGraph(int width, int height, const QColor& background,
                          const QColor& axisColor) {
  plot_->clearPlottables();  // the polylines too, not only the marker graphs
  // The rectangles of FilledRect are items, which clearPlottables leaves in place.
  plot_->clearItems();
  legend_.clear();
  px_.clear();
  py_.clear();
  // The whole frame starts afresh, so the font and the plot area have to be set again for each
  // graph.
  frame_ = gui::TPlotFrame{};
  frame_.Size = QSize(width, height);
  frame_.Background = background;
  frame_.TextColor = axisColor;
}

// Has to come before TextWidth and LegendSize, which measure with the font stored here.
int TPlotKit::SetFont(const QFont& font) {
  frame_.Font = font;
  return gui::FrameCharHeight(font);
}

int TPlotKit::TextWidth(const QString& text) const {
  return QFontMetrics(frame_.Font).horizontalAdvance(text);
}

void TPlotKit::PlotArea(int xPercent, int leftW, int rightW, int topH, int bottomH) {
  frame_.AreaPercent = xPercent;
  frame_.LeftW = leftW;
  frame_.RightW = rightW;
  frame_.TopH = topH;
  frame_.BottomH = bottomH;
}

void TPlotKit::XAxis(const QColor& color, double lo, double hi, const QString& title, bool log) {
  // XAxis and YAxis share this one colour: the later call decides it, and the legend names are
  // drawn in it too.
  frame_.TextColor = color;
  gui::SetFrameAxis(*plot_->xAxis, lo, hi, title, log);
}

void TPlotKit::YAxis(const QColor& color, double lo, double hi, const QString& title, bool log) {
  frame_.TextColor = color;
  gui::SetFrameAxis(*plot_->yAxis, lo, hi, title, log);
}

void TPlotKit::Polyline(const std::vector<double>& x, const std::vector<double>& y,
                        const QColor& color, int width) {
  QCPCurve* curve = new QCPCurve(plot_->xAxis, plot_->yAxis);
  // The running index serves as the curve parameter and is already sorted, so the points stay in
  // the given order; sorted by x, a line that turns back would be lost.
  QVector<double> t(static_cast<qsizetype>(x.size()));
  for (qsizetype i = 0; i < t.size(); ++i) t[i] = double(i);
  curve->setData(t, QVector<double>(x.begin(), x.end()), QVector<double>(y.begin(), y.end()), true);
  curve->setPen(QPen(color, width));
  curve->setAntialiased(false);
  // Pick searches these two lists in step, so x and y must have the same length. Markers and
  // rectangles add nothing here and cannot be picked.
  px_.insert(px_.end(), x.begin(), x.end());
  py_.insert(py_.end(), y.begin(), y.end());
}

namespace {

// Marker style 1..8 (another value: 1) at the size the kit gives it.
QCPScatterStyle MarkerStyle(int style, const QColor& color, int size) {
  static const QCPScatterStyle::ScatterShape shapes[] = {
      QCPScatterStyle::ssSquare,  QCPScatterStyle::ssCircle, QCPScatterStyle::ssTriangle,
      QCPScatterStyle::ssDiamond, QCPScatterStyle::ssCross,  QCPScatterStyle::ssPlus,
      QCPScatterStyle::ssStar,    QCPScatterStyle::ssDisc};
  const int s = style < 1 || style > 8 ? 0 : style - 1;
  // The size becomes an odd diameter: 2 gives 7 pixels, 3 gives 9.
  return QCPScatterStyle(shapes[s], color, color, 2 * size + 3);
}

constexpr int kLegendSample = 24;  // pixels of a row's line sample or marker column
constexpr int kLegendGap = 6;      // pixels between the sample and the name, and around

}  // namespace

void TPlotKit::Markers(const std::vector<double>& x, const std::vector<double>& y,
                       const QColor& color, int style, int size) {
  QCPGraph* g = plot_->addGraph();
  g->setData(QVector<double>(x.begin(), x.end()), QVector<double>(y.begin(), y.end()), true);
  g->setLineStyle(QCPGraph::lsNone);
  g->setScatterStyle(MarkerStyle(style, color, size));
}

void TPlotKit::FilledRect(double x1, double y1, double x2, double y2, const QColor& fill,
                          const QColor& border) {
  auto* r = new QCPItemRect(plot_.get());
  // The corners may come in either order, and y grows upwards: (3, 5) and (1, 2) give top left (1,
  // 5) and bottom right (3, 2).
  r->topLeft->setCoords(std::min(x1, x2), std::max(y1, y2));
  r->bottomRight->setCoords(std::max(x1, x2), std::min(y1, y2));
  r->setBrush(fill);
  r->setPen(QPen(border));
  r->setAntialiased(false);
}

void TPlotKit::LegendEntry(int kind, const QString& name, const QColor& color, int style,
                           int width) {
  legend_.push_back({kind, name, color, style, width});
}

QSize TPlotKit::LegendSize() const {
  if (legend_.empty()) return {0, 0};
  const QFontMetrics fm(frame_.Font);
  int names = 0;
  for (const Entry& e : legend_) names = std::max(names, fm.horizontalAdvance(e.name));
  const int row = std::max(fm.height(), 12);
  // With 3 entries, rows of 15 pixels and a longest name of 40, this is 82 x 57. DrawLegend
  // repeats the same row height and gaps, so both must change together.
  return {kLegendGap + kLegendSample + kLegendGap + names + kLegendGap,
          kLegendGap + row * static_cast<int>(legend_.size()) + kLegendGap};
}

void TPlotKit::DrawLegend(QImage& image, int x, int y) const {
  if (legend_.empty()) return;
  QCPPainter p(&image);
  p.setFont(frame_.Font);
  const QFontMetrics fm(frame_.Font);
  const int row = std::max(fm.height(), 12);
  for (std::size_t k = 0; k < legend_.size(); ++k) {
    const Entry& e = legend_[k];
    const int top = y + kLegendGap + row * static_cast<int>(k), mid = top + row / 2;
    const int sample = x + kLegendGap;
    if (e.kind == kLegendMarker) {
      p.setPen(QPen(e.color));
      MarkerStyle(e.style, e.color, 2).drawShape(&p, sample + kLegendSample / 2.0, mid);
    } else {
      p.setPen(QPen(e.color, e.width));
      p.drawLine(QLineF(sample, mid, sample + kLegendSample, mid));
    }
    // The sample was drawn in the entry's colour; the name needs the text colour again.
    p.setPen(frame_.TextColor);
    p.drawText(QRect(sample + kLegendSample + kLegendGap, top, image.width(), row),
               Qt::AlignLeft | Qt::AlignVCenter, e.name);
  }
}

QImage TPlotKit::EndGraph() {
  gui::SetupPlotFrame(*plot_, frame_);
  // The plot keeps the graph's layout, so that picked pixels map to data coordinates.
  plot_->setViewport(QRect(QPoint(0, 0), frame_.Size));
  QImage image = gui::PlotFrameImage(*plot_, frame_);
  plot_->setViewport(QRect(QPoint(0, 0), frame_.Size));
  // Lays out the axes for this viewport at once, so that coordToPixel in Pick matches the returned
  // image.
  plot_->replot(QCustomPlot::rpImmediateRefresh);
  return image;
}

// Compares squared distances, so no root is needed. A point 3 pixels across and 4 down scores 25;
// one exactly 8 away scores 64 and still counts. At equal distance the later point wins. With no
// hit, PickX and PickY keep their old values, so PickIndex has to be checked first.
void TPlotKit::Pick(const QPoint& at) {
  PickIndex = -1;
  double best = 8.0 * 8.0;
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const double dx = plot_->xAxis->coordToPixel(px_[i]) - at.x();
    const double dy = plot_->yAxis->coordToPixel(py_[i]) - at.y();
    const double d = dx * dx + dy * dy;
    if (d <= best) {
      best = d;
      PickIndex = static_cast<int>(i);
    }
  }
  if (PickIndex >= 0) {
    PickX = px_[static_cast<std::size_t>(PickIndex)];
    PickY = py_[static_cast<std::size_t>(PickIndex)];
  }
}

void TPlotKit::MouseDown(Qt::MouseButton button, const QPoint& at) {
  // A press of another button, or in another mouse mode, resets the flag, so a following drag does
  // not pick.
  pressed_ = button == Qt::LeftButton && MouseMode == 1;
  if (pressed_) Pick(at);
}

void TPlotKit::MouseMove(Qt::MouseButtons buttons, const QPoint& at) {
  if (pressed_ && (buttons & Qt::LeftButton)) Pick(at);
}

}  // namespace viewers
