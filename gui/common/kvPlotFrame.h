// The frame of the suite's 2D graphs on QCustomPlot: the picture's size, background and font,
// the plot window (a share of the picture's width), the margins of the axes counted in
// characters of the font, the axes, and the place of the legend; the plot drawn into an image
// or saved as a PNG file.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class QCPAxis;
class QCustomPlot;

namespace gui {

struct TPlotFrame {
  QSize Size;  // of the picture, in pixels
  QColor Background = Qt::white;
  QColor TextColor = Qt::black;  // of the axes, their labels and titles, and the legend
  QFont Font;
  // The plot window spans x from 0 to AreaPercent % of the width and the whole height. Inside
  // it the axis rectangle keeps margins of LeftW and RightW widths of "W" of the font and of
  // TopH and BottomH heights of the font.
  int AreaPercent = 100;
  int LeftW = 10, RightW = 5, TopH = 2, BottomH = 5;
  // With a legend its top-right corner stands at LegendAt.
  bool Legend = false;
  QPoint LegendAt;
};

// The width of "W" and the height of the font, as the margins count them.
int FrameCharWidth(const QFont& font);
int FrameCharHeight(const QFont& font);

// A frame with a legend at the right of a picture of the size: the plot window takes
// round((width - (W * longest + 20)) / width * 100) % of the width, W the width of "W" and
// longest the characters of the longest name; the legend's corner is at (width - W, 24).
void PlaceFrameLegend(TPlotFrame& frame, int longest);

// Lays the plot out for the frame: background, fonts and colours of the axes and the legend,
// the margins of the axis rectangle, the legend (shown only with Legend, placed once the
// legend holds its items: call it after the curves are added).
void SetupPlotFrame(QCustomPlot& plot, const TPlotFrame& frame);

// An axis from lo to hi with its title: logarithmic when asked and both limits are positive,
// else linear.
void SetFrameAxis(QCPAxis& axis, double lo, double hi, const QString& title, bool logarithmic);

// The plot drawn on an image of the frame's size.
QImage PlotFrameImage(QCustomPlot& plot, const TPlotFrame& frame);
// The plot saved as a PNG file of the frame's size, 24 bits a pixel; false when it could not be
// written.
bool SavePlotFramePNG(QCustomPlot& plot, const TPlotFrame& frame, const QString& fileName);

}  // namespace gui
