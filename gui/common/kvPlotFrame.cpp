/*
 * Lays out and draws a QCustomPlot as a picture of fixed size, with margins counted in character
 * sizes of the frame's font. TPlotFrame carries the layout between the calls: PlaceFrameLegend,
 * where a legend column is wanted at the right, must come before SetupPlotFrame, which turns the
 * frame into fixed margins. SetFrameAxis sets the scale and range of one axis. PlotFrameImage
 * places the legend just before painting, when its items are known, and SavePlotFramePNG writes
 * that image to a file.
 */
#include "gui/common/kvPlotFrame.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// The axis rectangle of the frame: the picture less the margins, the plot window's share of
// the width taken off at the right.
QRect AxisRectOf(const TPlotFrame& frame) {
  const int W = FrameCharWidth(frame.Font);
  const int H = FrameCharHeight(frame.Font);
  const int width = frame.Size.width();
  // AreaPercent is the share the plot window keeps; the rest goes to the right margin. With width
  // 800, 75 percent, W = 10, LeftW 8 and RightW 2, the window is 600, left 80, right 220 and the
  // axis rectangle 500 wide.
  const int window = static_cast<int>(std::nearbyint(width * frame.AreaPercent / 100.0));
  const int left = frame.LeftW * W;
  const int right = width - window + frame.RightW * W;
  const int top = frame.TopH * H;
  const int bottom = frame.BottomH * H;
  return QRect(left, top, width - left - right, frame.Size.height() - top - bottom);
}

void StyleAxis(QCPAxis& axis, const TPlotFrame& frame) {
  const QPen pen(frame.TextColor);
  axis.setBasePen(pen);
  axis.setTickPen(pen);
  axis.setSubTickPen(pen);
  axis.setLabelFont(frame.Font);
  axis.setTickLabelFont(frame.Font);
  axis.setLabelColor(frame.TextColor);
  axis.setTickLabelColor(frame.TextColor);
}

// The legend at its place: its top-right corner at LegendAt, its size what its items need.
void PlaceLegend(QCustomPlot& plot, const TPlotFrame& frame) {
  plot.legend->setVisible(frame.Legend);
  const QRect ar = AxisRectOf(frame);
  if (!frame.Legend || ar.width() <= 0 || ar.height() <= 0) return;
  QCPLayoutInset* inset = plot.axisRect()->insetLayout();
  for (int i = 0; i < inset->elementCount(); ++i) {
    if (inset->elementAt(i) != plot.legend) continue;
    const QSize s = plot.legend->minimumOuterSizeHint();
    const double w = ar.width(), h = ar.height();
    inset->setInsetPlacement(i, QCPLayoutInset::ipFree);
    // A free inset is given in fractions of the axis rectangle, while LegendAt is in picture
    // pixels. A fraction above 1 puts the legend to the right of the axes: left 80, width 500,
    // LegendAt x 790 and a legend 150 wide give 560 / 500 = 1.12.
    inset->setInsetRect(i,
                        QRectF((frame.LegendAt.x() - s.width() - ar.left()) / w,
                               (frame.LegendAt.y() - ar.top()) / h, s.width() / w, s.height() / h));
  }
}

}  // namespace

int FrameCharWidth(const QFont& font) {
  return QFontMetrics(font).horizontalAdvance(QLatin1Char('W'));
}

int FrameCharHeight(const QFont& font) {
  return QFontMetrics(font).height();
}

void PlaceFrameLegend(TPlotFrame& frame, int longest) {
  const int width = frame.Size.width();
  const int W = FrameCharWidth(frame.Font);
  if (width > 0) {
    // Leaves W * longest + 20 pixels at the right: with width 800, W = 10 and longest 18 that is
    // 200, so AreaPercent becomes 75. The clamp gives 0 when the legend needs more than the whole
    // width.
    const double p = (width - (W * longest + 20)) / static_cast<double>(width) * 100.0;
    frame.AreaPercent = std::clamp(static_cast<int>(std::nearbyint(p)), 0, 100);
  }
  frame.Legend = true;
  frame.LegendAt = QPoint(width - W, 24);
}

void SetupPlotFrame(QCustomPlot& plot, const TPlotFrame& frame) {
  plot.setBackground(QBrush(frame.Background));
  plot.axisRect()->setBackground(Qt::NoBrush);
  // Automatic margins would be recomputed from the axis labels and replace the ones set below.
  plot.axisRect()->setAutoMargins(QCP::msNone);
  const QRect ar = AxisRectOf(frame);
  plot.axisRect()->setMargins(QMargins(ar.left(), ar.top(), frame.Size.width() - ar.right() - 1,
                                       frame.Size.height() - ar.bottom() - 1));
  for (QCPAxis* axis : plot.axisRect()->axes()) StyleAxis(*axis, frame);
  plot.xAxis->grid()->setVisible(false);
  plot.yAxis->grid()->setVisible(false);
  plot.legend->setFont(frame.Font);
  plot.legend->setTextColor(frame.TextColor);
  plot.legend->setBrush(QBrush(frame.Background));
  plot.legend->setBorderPen(QPen(frame.TextColor));
  plot.legend->setVisible(frame.Legend);
}

void SetFrameAxis(QCPAxis& axis, double lo, double hi, const QString& title, bool logarithmic) {
  // A logarithmic scale needs both ends above 0; otherwise the axis falls back to linear.
  const bool log = logarithmic && lo > 0 && hi > 0;
  if (log) {
    axis.setScaleType(QCPAxis::stLogarithmic);
    axis.setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog));
    axis.setNumberFormat("eb");
    axis.setNumberPrecision(0);
  } else {
    axis.setScaleType(QCPAxis::stLinear);
    axis.setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    axis.setNumberFormat("gb");
    axis.setNumberPrecision(6);
  }
  // A range without width shows its lower end.
  if (!(hi > lo)) hi = log ? lo * 10 : lo + 1;
  axis.setRange(lo, hi);
  axis.setLabel(title);
}

QImage PlotFrameImage(QCustomPlot& plot, const TPlotFrame& frame) {
  QImage image(frame.Size, QImage::Format_RGB32);
  // A frame with an empty size gives a null image, which cannot be painted on; SavePlotFramePNG
  // then returns false.
  if (image.isNull()) return image;
  image.fill(frame.Background);
  PlaceLegend(plot, frame);
  QCPPainter painter(&image);
  plot.toPainter(&painter, frame.Size.width(), frame.Size.height());
  painter.end();
  return image;
}

bool SavePlotFramePNG(QCustomPlot& plot, const TPlotFrame& frame, const QString& fileName) {
  const QImage image = PlotFrameImage(plot, frame);
  return !image.isNull() && image.convertToFormat(QImage::Format_RGB888).save(fileName, "PNG");
}

}  // namespace gui
