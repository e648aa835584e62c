/*
 * Maps a rectangle of world coordinates to pixels, Cartesian or polar, and paints the frame, axes,
 * content and legend. New bounds go through InternalSetWorld, which checks, widens or rounds them
 * and then calls Recalc. Recalc measures the labels, lays out PlotRect and LegendRect and derives
 * the scales, in that order because each step reads the result of the one before. A paint repeats
 * Recalc, draws the frame and axes and then runs the owner's callbacks under a clip. DrawCanvas is
 * set just for the length of a paint, and the drawing operations offered to the callbacks go
 * through it.
 */
#include "gui/editors/aWorld2d.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <map>

#include "gui/common/kvFormat.h"
#include "gui/common/kvServices.h"

namespace contourpad {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kHalfPi = 1.5707963267948966f, kPiF = 3.14159265358979323846f;
constexpr float kTwoPi = 6.283185307179586f;

// Round to the nearest integer, ties to even.
int Round(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// The pixel height of a font's characters.
int FontHeight(const QFont& f) {
  return std::abs(QFontInfo(f).pixelSize());
}

// One axis alone cannot fix a pixel when X is a radius and Y an angle. The callers report that
// here and then still return the value of the Cartesian formula.
void PolarMessage(const char* what) {
  gui::ShowMessage(QString("AWorld2D : В полярной системе функция\n") + what +
                   "() не используется");
}

}  // namespace

void WidenRange(float& lo, float& hi) {
  if (std::fabs(lo) < 1e-20f && std::fabs(hi) < 1e-20f) {
    lo = -1, hi = 1;
  } else if (std::fabs(hi - lo) < 1e-20f) {
    // The old value is kept because lo is overwritten before hi is derived from it. For 5 the
    // range becomes 4 .. 6, for -5 it becomes -6 .. -4.
    const float v = lo;
    lo = v >= 0 ? 0.8f * v : 1.2f * v;
    hi = v >= 0 ? 1.2f * v : 0.8f * v;
  }
}

// Builds both ends as multiples of one step counted from 0. For 0 .. 97 and n = 5 the raw step
// 19.4 becomes 20 and the range 0 .. 100; for -3 .. 10 the raw step 2.6 becomes 3 and the range -3
// .. 12.
void RoundBounds(float& lo, float& hi, int n) {
  if (n < 1) return;
  float s = (hi - lo) / static_cast<float>(n);
  // A negative lower end is reached by walking down from 0, so the step takes its sign.
  if (lo < 0) s = -s;
  if (s == 0 || !std::isfinite(s)) return;  // equal ends: nothing to round to
  double m = s;
  int e = 0;
  while (std::fabs(m) >= 10) m /= 10, ++e;
  while (std::fabs(m) < 1) m *= 10, --e;
  const double power = std::exp(e * std::log(10.0));
  // The mantissa lies in 1 .. 10 here, and adding half before rounding makes it mostly round up:
  // 1.94 gives 2, 2.6 gives 3. Even 1 gives 2, since 1.5 is a tie that goes to the even number.
  const float step = static_cast<float>(power * std::nearbyint(m > 0 ? m + 0.5 : m - 0.5));
  // The walks below also stop once a step no longer changes the single-precision value; without
  // that test a tiny step against a large bound would loop forever.
  float cur = 0;
  if (step > 0) {
    while (lo > cur + step && cur + step != cur) cur += step;
  } else {
    while (lo < cur && cur + step != cur) cur += step;
  }
  lo = cur;
  const float up = std::fabs(step);
  while (hi > cur && cur + up != cur) cur += up;
  hi = cur;
}

TAWorld2D::TAWorld2D(QWidget* parent) : QWidget(parent) {
  for (QFont* f : {&FontAxe, &FontTitle, &FontFun, &FontLegend}) *f = QFont("Arial", 10);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the whole area
  resize(105, 105);
  PixelAspect = logicalDpiX() > 0 ? double(logicalDpiY()) / logicalDpiX() : 1.0;
  // Runs after the resize because the layout takes the widget's size. It gives usable scales
  // before the first paint.
  InternalSetWorld(MinX, MinY, MaxX, MaxY);
}

void TAWorld2D::Changed() {
  Recalc(width(), height());
  update();
}

void TAWorld2D::SetIsAxes(bool v) {
  IsAxes = v;
  Changed();
}
// The flag acts when bounds are next applied through SetWorld; the present bounds stay as they
// are, since Recalc does not round.
void TAWorld2D::SetIsRoundBounds(bool v) {
  IsRoundBounds = v;
  Changed();
}
void TAWorld2D::SetTitles(const QString& x, const QString& y) {
  TitleX = x, TitleY = y;
  Changed();
}
void TAWorld2D::SetFormats(const QString& x, const QString& y) {
  FormatX = x, FormatY = y;
  Changed();
}
void TAWorld2D::SetWcharLegend(int v) {
  WcharLegend = v;
  Changed();
}
// The bounds are applied again because polar mode has its own limits on them. When they are
// refused, polar_ is false again on return.
void TAWorld2D::SetPolar(bool v) {
  polar_ = v;
  SetWorld(MinX, MinY, MaxX, MaxY);
}
void TAWorld2D::SetIsotropic(bool v) {
  isotropic_ = v;
  SetWorld(MinX, MinY, MaxX, MaxY);
}

void TAWorld2D::SetWorld(float minX, float minY, float maxX, float maxY) {
  InternalSetWorld(minX, minY, maxX, maxY);
  update();
}

void TAWorld2D::DoDraw() {
  if (OnDraw) OnDraw(*this);
}
void TAWorld2D::DoDrawLegend() {
  if (OnDrawLegend) OnDrawLegend(*this);
}

// Common path of the constructor and SetWorld. Refused polar bounds have already cleared polar_,
// so the same four numbers then go on as a Cartesian rectangle.
void TAWorld2D::InternalSetWorld(float minX, float minY, float maxX, float maxY) {
  if (polar_ && SetWorldPolar(minX, minY, maxX, maxY)) return;
  WidenRange(minX, maxX);
  WidenRange(minY, maxY);
  if (IsRoundBounds) {
    RoundBounds(minX, maxX, NumMeshX);
    RoundBounds(minY, maxY, NumMeshY);
  }
  MinX = minX, MinY = minY, MaxX = maxX, MaxY = maxY;
  Recalc(width(), height());
}

// Takes the bounds as radius and angle and returns false, after a message and with polar mode off,
// when they are out of range. Just the radii are rounded; the angles keep their values apart from
// the snap of the end angle.
bool TAWorld2D::SetWorldPolar(float r1, float phi1, float r2, float phi2) {
  if (r1 < 0 || r2 <= 0) {
    gui::ShowMessage("AWorld2D : В полярной системе радиус (x)\nдолжен быть положительным");
    polar_ = false;
    return false;
  }
  if (phi1 < 0 || phi2 > 6.346017160251382f) {
    gui::ShowMessage("AWorld2D : В полярной системе угол (y)\nдолжен лежать в интервале 0 .. 2 Pi");
    polar_ = false;
    return false;
  }
  if (IsRoundBounds) RoundBounds(r1, r2, NumMeshX);
  PolarRMax = r2;
  // The kind depends on the end angle alone, and each limit is one percent above the quarter, half
  // or full turn. An end of 3.15 is thus still a half disc and is then snapped to pi, being within
  // 0.01 of it.
  PolarKind = phi2 <= 1.5865042900628454f ? 1 : phi2 <= 3.173008580125691f ? 2 : 4;
  const float end = PolarKind == 1 ? kHalfPi : PolarKind == 2 ? kPiF : kTwoPi;
  if (std::fabs(phi2 - end) < 0.01f) phi2 = end;
  MinX = r1, MinY = phi1, MaxX = r2, MaxY = phi2;
  Recalc(width(), height());
  update();
  return true;
}

QString TAWorld2D::LabelX(int i) const {
  // Computed in double from the lower bound, so that i = 0 gives MinX and i = NumMeshX gives MaxX.
  // With 0 .. 10 and 5 divisions, label 2 stands for 4. The divisor is at least 1 so that a mesh
  // of 0 does not divide by zero.
  const double v = MinX + (double(MaxX) - MinX) * i / std::max(NumMeshX, 1);
  return gui::kvFormat(FormatX, {v});
}

QString TAWorld2D::LabelY(int i) const {
  const double v = MinY + (double(MaxY) - MinY) * i / std::max(NumMeshY, 1);
  return gui::kvFormat(FormatY, {v});
}

void TAWorld2D::Recalc(int w, int h) {
  CalcLabelWidths();
  CalcLayout(w, h);
  CalcScale();
}

void TAWorld2D::CalcLabelWidths() {
  const QFontMetrics fm(FontAxe);
  // The two end labels suffice here: the width serves to reserve room for the half of the last
  // label that reaches past the plot's right edge.
  xLabelWidth_ = std::max(fm.horizontalAdvance(LabelX(0)),
                          fm.horizontalAdvance(LabelX(std::max(NumMeshX, 1))));
  yColumnWidth_ = 0;
  for (int i = 0; i <= NumMeshY; ++i)
    yColumnWidth_ = std::max(yColumnWidth_, fm.horizontalAdvance(LabelY(i)));
  // The tick marks are as long as the axis font is high, and they stand between the labels and the
  // plot.
  yColumnWidth_ += FontHeight(FontAxe) + 1;
}

void TAWorld2D::CalcLayout(int w, int h) {
  int reserve = 0;
  if (IsAxes) {
    titleHeight_ = Round(1.25 * FontHeight(FontTitle));
    // Below the plot there is room for a tick and a row of labels, each one font height. Titles
    // then take their strips from the left and the bottom when they have text.
    PlotRect = {yColumnWidth_, FontHeight(FontTitle), w - xLabelWidth_ / 2 - 1,
                h - 2 * FontHeight(FontAxe) - 2};
    if (!TitleY.isEmpty()) PlotRect.left += titleHeight_;
    if (!TitleX.isEmpty()) PlotRect.bottom -= titleHeight_;
    reserve = xLabelWidth_ / 2 + 1;
  } else {
    PlotRect = {0, 0, w, h};
  }
  if (WcharLegend > 0) {
    const int d = w - WcharLegend * QFontMetrics(FontLegend).horizontalAdvance('A');
    LegendRect = {d, PlotRect.top, w, PlotRect.bottom};
    // The legend's left edge replaces the widget's as the limit, so the half label has to be
    // reserved again.
    PlotRect.right = d - 2 - reserve;
  } else {
    LegendRect = {};
  }
  xTitleY_ = h;
}

// Sets pixels per world unit, and in polar mode the origin as well. The isotropic step has to come
// first because it shrinks PlotRect, from which the scales are taken.
void TAWorld2D::CalcScale() {
  if (!polar_) {
    // An empty range would divide by zero; the former scales stay in force.
    if (MaxX == MinX || MaxY == MinY) return;
    if (isotropic_) IsoCartesian();
    ScaleX = PlotRect.width() / std::fabs(MaxX - MinX);
    ScaleY = PlotRect.height() / std::fabs(MaxY - MinY);
    return;
  }
  if (isotropic_) IsoPolar();
  const float w = static_cast<float>(PlotRect.width()), h = static_cast<float>(PlotRect.height());
  switch (PolarKind) {
    case 1:
      PolarOrigin = {0, PlotRect.height()};
      ScaleX = w / PolarRMax, ScaleY = h / PolarRMax;
      break;
    case 2:
      // A half disc spans two radii across but one up, so its origin is at the middle of the
      // bottom edge and only ScaleX is halved. A full disc is centred and halves both.
      PolarOrigin = {PlotRect.width() / 2, PlotRect.height()};
      ScaleX = w / PolarRMax * 0.5f, ScaleY = h / PolarRMax;
      break;
    default:
      PolarOrigin = {PlotRect.width() / 2, PlotRect.height() / 2};
      ScaleX = w / PolarRMax * 0.5f, ScaleY = h / PolarRMax * 0.5f;
      break;
  }
}

// Shrinks one side of the plot so that a world unit has the same length both ways. For a 400 x 300
// plot with square pixels and a 10 x 5 world the wanted height is 200, so top and bottom each move
// in by 50 and the X title follows. For a 10 x 10 world the width drops to 300 instead.
void TAWorld2D::IsoCartesian() {
  const double ratio = std::fabs(double(MaxY) - MinY) / std::fabs(double(MaxX) - MinX);
  const int wanted = Round(PlotRect.width() * PixelAspect * ratio);
  const int diff = PlotRect.height() - wanted;
  // Differences of up to 15 pixels are left alone, so the scales may then differ slightly.
  if (std::abs(diff) <= 15) return;
  if (wanted < PlotRect.height()) {
    PlotRect.top += diff / 2;
    PlotRect.bottom -= diff / 2;
    xTitleY_ -= diff / 2;
  } else {
    PlotRect.right = PlotRect.left + Round(PlotRect.height() / PixelAspect / ratio);
  }
}

void TAWorld2D::IsoPolar() {
  // A half disc is half as high as it is wide; the quarter and the full disc are square.
  const double f = PolarKind == 2 ? 0.5 : 1.0;
  const int a = Round(PlotRect.width() * PixelAspect * f);
  if (a < PlotRect.height())
    PlotRect.bottom = PlotRect.top + a;
  else
    PlotRect.right = PlotRect.left + Round(PlotRect.height() / PixelAspect / f);
}

// Screen Y grows downward, hence MaxY - y and the subtracted sine. In polar mode x is the radius
// and y the angle, and since each axis has its own scale a circle becomes an ellipse unless the
// view is isotropic.
QPoint TAWorld2D::WorldToScreenD(double x, double y) const {
  if (!polar_)
    return {Round((x - MinX) * ScaleX) + PlotRect.left, Round((MaxY - y) * ScaleY) + PlotRect.top};
  return {Round(std::cos(y) * (ScaleX * x)) + PlotRect.left + PolarOrigin.x(),
          PlotRect.top + PolarOrigin.y() - Round(std::sin(y) * (ScaleY * x))};
}

QPoint TAWorld2D::WorldToScreen(float x, float y) const {
  return WorldToScreenD(x, y);
}

int TAWorld2D::Lx(float x) const {
  if (polar_) PolarMessage("Lx");
  return Round((x - MinX) * ScaleX) + PlotRect.left;
}
int TAWorld2D::Ly(float y) const {
  if (polar_) PolarMessage("Ly");
  return Round((MaxY - y) * ScaleY) + PlotRect.top;
}
float TAWorld2D::Wx(int px) const {
  if (polar_) PolarMessage("Wx");
  return (px - PlotRect.left) / ScaleX + MinX;
}
float TAWorld2D::Wy(int py) const {
  if (polar_) PolarMessage("Wy");
  return (PlotRect.bottom - py) / ScaleY + MinY;
}

// The pen is kept in pixels, so a change of scale between MoveToW and LineToW does not move the
// start of the line.
void TAWorld2D::MoveToW(float x, float y) {
  pen_ = WorldToScreen(x, y);
}

void TAWorld2D::LineToW(float x, float y) {
  const QPoint to = WorldToScreen(x, y);
  if (DrawCanvas) DrawCanvas->drawLine(pen_, to);
  pen_ = to;
}

void TAWorld2D::PolylineW(const QPointF* points, int count) {
  if (!DrawCanvas || count <= 0) return;
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly[i] = WorldToScreenD(points[i].x(), points[i].y());
  DrawCanvas->drawPolyline(poly);
}

void TAWorld2D::RadialLine(float r1, float r2, float phi) {
  if (DrawCanvas) DrawCanvas->drawLine(WorldToScreen(r1, phi), WorldToScreen(r2, phi));
}

void TAWorld2D::PolarArc(float r, float phi1, float phi2) {
  if (!DrawCanvas) return;
  // In Cartesian mode a constant first coordinate is a straight vertical line.
  if (!polar_) {
    DrawCanvas->drawLine(WorldToScreen(r, phi1), WorldToScreen(r, phi2));
    return;
  }
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, which
  // agrees with the polar angle. A quarter turn gives a span of 1440.
  const int start = Round(phi1 * 180 / kPi * 16), span = Round((phi2 - phi1) * 180 / kPi * 16);
  DrawCanvas->drawArc(CircleBox(r), start, span);
}

QRect TAWorld2D::CircleBox(float r) const {
  if (!polar_) return {};
  const QPoint o(PlotRect.left + PolarOrigin.x(), PlotRect.top + PolarOrigin.y());
  // The rightmost and topmost points are mirrored about the origin. With the origin at (100, 100)
  // and the points (150, 100) and (100, 60), the box runs from (50, 60) to (150, 140).
  const QPoint p0 = WorldToScreen(r, 0), p90 = WorldToScreen(r, kHalfPi);
  return QRect(QPoint(2 * o.x() - p0.x(), p90.y()), QPoint(p0.x(), 2 * o.y() - p90.y()));
}

void TAWorld2D::SetParentClient(QWidget* parent) {
  setParent(parent);
  setGeometry(parent->rect());
  show();
}

// Finds where a ray from the polar origin leaves the plot: the nearest edge crossing in front of
// the origin. When no edge is crossed the origin itself is returned.
QPoint TAWorld2D::RayExit(float phi) const {
  const QPoint o(PlotRect.left + PolarOrigin.x(), PlotRect.top + PolarOrigin.y());
  double dx = std::cos(phi), dy = -std::sin(phi);
  // Directions within 0.01 of an axis run along it exactly.
  const std::pair<float, std::pair<double, double>> axes[] = {
      {0.0f, {1, 0}}, {kHalfPi, {0, -1}}, {kPiF, {-1, 0}}, {3 * kHalfPi, {0, 1}}, {kTwoPi, {1, 0}}};
  for (const auto& [angle, d] : axes)
    if (std::fabs(phi - angle) < 0.01f) dx = d.first, dy = d.second;
  double t = 1e30;
  const auto hit = [&](double edge, double from, double d) {
    if (d == 0) return;
    const double s = (edge - from) / d;
    // An edge the origin lies on gives a distance of 0 and has to be passed over, as the left and
    // bottom edges of a quarter disc do.
    if (s > 1e-9) t = std::min(t, s);
  };
  hit(PlotRect.right, o.x(), dx);
  hit(PlotRect.left, o.x(), dx);
  hit(PlotRect.top, o.y(), dy);
  hit(PlotRect.bottom, o.y(), dy);
  if (t == 1e30) return o;
  return {Round(o.x() + t * dx), Round(o.y() + t * dy)};
}

// Cuts the ring between the two circles with a polygon that runs from the origin along the first
// ray to the plot's edge, round the corners in between and back along the second ray. In Cartesian
// mode it is the plain rectangle.
QRegion TAWorld2D::PolarRegion(float r1, float r2, float phi1, float phi2) const {
  if (!polar_) return QRegion(QRect(WorldToScreen(r1, phi2), WorldToScreen(r2, phi1)));
  QRegion disc(CircleBox(r2), QRegion::Ellipse);
  if (r1 > 1e-10f) disc -= QRegion(CircleBox(r1), QRegion::Ellipse);
  const QPoint o(PlotRect.left + PolarOrigin.x(), PlotRect.top + PolarOrigin.y());
  // The corners between the two rays, counter-clockwise by their angle seen from the origin.
  std::map<double, QPoint> corners;
  for (const QPoint c :
       {QPoint(PlotRect.right, PlotRect.top), QPoint(PlotRect.left, PlotRect.top),
        QPoint(PlotRect.left, PlotRect.bottom), QPoint(PlotRect.right, PlotRect.bottom)}) {
    if (c == o) continue;
    double a = std::atan2(double(o.y() - c.y()), double(c.x() - o.x()));
    // atan2 yields -pi .. pi while the sector's angles count from 0 to a full turn, so the lower
    // half is shifted. The map's key order then puts the corners in drawing order.
    if (a < 0) a += 2 * kPi;
    if (a > phi1 && a < phi2) corners[a] = c;
  }
  QPolygon poly;
  poly << o << RayExit(phi1);
  for (const auto& [a, c] : corners) poly << c;
  poly << RayExit(phi2) << o;
  return disc.intersected(QRegion(poly, Qt::OddEvenFill));
}

// The painter is local, so DrawCanvas has to be cleared before it goes out of scope; several
// drawing operations test the pointer and do nothing outside a paint.
void TAWorld2D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  DrawCanvas = &p;
  DrawAll(rect());
  DrawCanvas = nullptr;
}

void TAWorld2D::DrawAll(const QRect& r) {
  // Fields are public and can be assigned without a setter, so the layout is derived afresh before
  // anything is drawn.
  Recalc(r.width() + 1, r.height() + 1);
  DrawFrame(r);
  QPainter& p = *DrawCanvas;
  p.setClipRect(
      QRect(QPoint(PlotRect.left, PlotRect.top), QPoint(PlotRect.right, PlotRect.bottom)));
  // The painter itself is clipped to the plot's rectangle alone. In polar mode this region is
  // narrower, and OnDraw has to apply it to stay inside the sector.
  ClipRegion = polar_ ? PolarRegion(MinX, MaxX, MinY, MaxY)
                      : QRegion(QRect(QPoint(PlotRect.left, PlotRect.top),
                                      QPoint(PlotRect.right, PlotRect.bottom)));
  DoDraw();
  ClipRegion = QRegion();
  p.setClipping(false);
  if (WcharLegend > 0) {
    p.setClipRect(QRect(QPoint(LegendRect.left, LegendRect.top),
                        QPoint(LegendRect.right, LegendRect.bottom)));
    DoDrawLegend();
    p.setClipping(false);
  }
}

void TAWorld2D::DrawFrame(const QRect& r) {
  QPainter& p = *DrawCanvas;
  p.fillRect(r, ColorAxeBkGr);
  p.fillRect(QRect(QPoint(PlotRect.left, PlotRect.top), QPoint(PlotRect.right, PlotRect.bottom)),
             ColorFunBkGr);
  p.setPen(QPen(ColorAxe, 1, Qt::SolidLine));
  p.setBrush(Qt::NoBrush);
  if (polar_) {
    RadialLine(MinX, MaxX, MinY);
    RadialLine(MinX, MaxX, MaxY);
    if (MinX > 0) PolarArc(MinX, MinY, MaxY);
    PolarArc(MaxX, MinY, MaxY);
  } else {
    // Only the top and right sides are drawn here, one pixel outside the plot; DrawAxes adds the
    // left and bottom sides.
    p.drawPolyline(QPolygon({QPoint(PlotRect.left - 1, PlotRect.top - 1),
                             QPoint(PlotRect.right + 1, PlotRect.top - 1),
                             QPoint(PlotRect.right + 1, PlotRect.bottom + 1)}));
  }
  if (IsAxes) DrawAxes(r);
}

void TAWorld2D::DrawAxes(const QRect& r) {
  QPainter& p = *DrawCanvas;
  const int left = PlotRect.left, top = PlotRect.top, right = PlotRect.right,
            bottom = PlotRect.bottom;
  const int W = PlotRect.width(), H = PlotRect.height();
  const int fh = FontHeight(FontAxe);
  p.drawLine(left - 1, top - 1, left - 1, bottom + 1);
  p.drawLine(left - 1, bottom + 1, right + 1, bottom + 1);
  if (!TitleY.isEmpty()) {
    p.save();
    p.setFont(FontTitle);
    // After the turn by -90 degrees the text's X runs up the screen and its Y to the right, so the
    // rectangle below covers the strip at the widget's left edge, centred on the plot's height.
    p.translate(0, (top + bottom) / 2);
    p.rotate(-90);
    p.drawText(QRect(-H / 2, 0, H, titleHeight_), Qt::AlignHCenter | Qt::AlignTop, TitleY);
    p.restore();
  }
  if (!TitleX.isEmpty()) {
    p.setFont(FontTitle);
    p.drawText(QRect(left, xTitleY_ - titleHeight_, W, titleHeight_),
               Qt::AlignHCenter | Qt::AlignBottom, TitleX);
  }
  p.setFont(FontAxe);
  const int nx = std::max(NumMeshX, 1), ny = std::max(NumMeshY, 1);
  const auto yLabel = [&](int y, int i) {
    p.drawText(QRect(0, y - fh, left - 2 - fh, 2 * fh), Qt::AlignRight | Qt::AlignVCenter,
               LabelY(i));
  };
  for (int i = 0; i < ny; ++i) {
    const int y = bottom - Round(double(i) * H / ny);
    p.drawLine(left - 1, y, left - 1 - fh, y);
    yLabel(y, i);
    // Minor ticks divide the interval up to the next major tick, and the last one falls on that
    // tick. With a height of 300, 5 divisions and 2 subdivisions, they stand 30 and 60 pixels
    // above the major tick.
    for (int j = 1; j <= NumSubMeshY; ++j) {
      const int ys = y - Round(double(j) * H / NumSubMeshY / ny);
      p.drawLine(left - 1, ys, left - 1 - fh / 2, ys);
    }
  }
  // The last tick is placed on the edge itself and not computed in the loop, which draws one tick
  // for the start of each division.
  p.drawLine(left - 1, top, left - 1 - fh, top);
  yLabel(top, ny);
  const auto xLabel = [&](int x, int i) {
    // The box is far wider than a label and centred on the tick, so long labels keep their centre
    // there.
    p.drawText(QRect(x - r.width(), bottom + 1 + fh, 2 * r.width(), fh + 2),
               Qt::AlignHCenter | Qt::AlignTop, LabelX(i));
  };
  for (int i = 0; i < nx; ++i) {
    const int x = left + Round(double(i) * W / nx);
    p.drawLine(x, bottom + 1, x, bottom + 1 + fh);
    xLabel(x, i);
    for (int j = 1; j <= NumSubMeshX; ++j) {
      const int xs = x + Round(double(j) * W / NumSubMeshX / nx);
      p.drawLine(xs, bottom + 1, xs, bottom + 1 + fh / 2);
    }
  }
  p.drawLine(right, bottom + 1, right, bottom + 1 + fh);
  xLabel(right, nx);
}

}  // namespace contourpad
