#include "gui/viewers/PlotKit.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <cmath>

namespace viewers {

TRange TableRange(float lo, float hi, bool isY) {
  const float sum = std::fabs(lo) + std::fabs(hi);
  if (!isY) {
    if (std::fabs(lo - hi) < 0.001f * sum || sum < 1e-16f) return {-1, 1};
    return {lo, hi};
  }
  if (sum < 1e-16f) return {-1, 1};
  if (std::fabs(lo - hi) < 0.001f * sum) {
    // Each end moves away from the middle, so a negative column keeps its ends in order.
    lo = lo >= 0 ? lo * 0.95f : lo * 1.05f;
    hi = hi >= 0 ? hi * 1.05f : hi * 0.95f;
  }
  return {lo, hi};
}

TPlotKit::TPlotKit() : plot_(std::make_unique<QCustomPlot>()) {}
TPlotKit::~TPlotKit() = default;

void TPlotKit::BeginGraph(int width, int height, const QColor& background,
                          const QColor& axisColor) {
  plot_->clearGraphs();
  plot_->clearItems();
  px_.clear();
  py_.clear();
  frame_ = gui::TPlotFrame{};
  frame_.Size = QSize(width, height);
  frame_.Background = background;
  frame_.TextColor = axisColor;
}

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
  QVector<double> t(static_cast<qsizetype>(x.size()));
  for (qsizetype i = 0; i < t.size(); ++i) t[i] = double(i);
  curve->setData(t, QVector<double>(x.begin(), x.end()), QVector<double>(y.begin(), y.end()), true);
  curve->setPen(QPen(color, width));
  curve->setAntialiased(false);
  px_.insert(px_.end(), x.begin(), x.end());
  py_.insert(py_.end(), y.begin(), y.end());
}

void TPlotKit::Markers(const std::vector<double>& x, const std::vector<double>& y,
                       const QColor& color, int style, int size) {
  static const QCPScatterStyle::ScatterShape shapes[] = {
      QCPScatterStyle::ssSquare,  QCPScatterStyle::ssCircle, QCPScatterStyle::ssTriangle,
      QCPScatterStyle::ssDiamond, QCPScatterStyle::ssCross,  QCPScatterStyle::ssPlus,
      QCPScatterStyle::ssStar,    QCPScatterStyle::ssDisc};
  const int s = style < 1 || style > 8 ? 0 : style - 1;
  QCPGraph* g = plot_->addGraph();
  g->setData(QVector<double>(x.begin(), x.end()), QVector<double>(y.begin(), y.end()), true);
  g->setLineStyle(QCPGraph::lsNone);
  g->setScatterStyle(QCPScatterStyle(shapes[s], color, color, 2 * size + 3));
}

QImage TPlotKit::EndGraph() {
  gui::SetupPlotFrame(*plot_, frame_);
  // The plot keeps the graph's layout, so that picked pixels map to data coordinates.
  plot_->setViewport(QRect(QPoint(0, 0), frame_.Size));
  QImage image = gui::PlotFrameImage(*plot_, frame_);
  plot_->setViewport(QRect(QPoint(0, 0), frame_.Size));
  plot_->replot(QCustomPlot::rpImmediateRefresh);
  return image;
}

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
  pressed_ = button == Qt::LeftButton && MouseMode == 1;
  if (pressed_) Pick(at);
}

void TPlotKit::MouseMove(Qt::MouseButtons buttons, const QPoint& at) {
  if (pressed_ && (buttons & Qt::LeftButton)) Pick(at);
}

}  // namespace viewers
