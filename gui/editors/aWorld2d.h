// The 2-D world view: a rectangle of world coordinates mapped onto the widget, a framed plot
// area with labelled axes, in Cartesian or polar coordinates (world X the radius, world Y the
// angle in radians). The owner draws the content in OnDraw with the view's mapping operations.
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

namespace contourpad {

// A range widened when its ends agree: both near 0 → −1 .. 1, else 0.8·v .. 1.2·v (v ≥ 0) or
// 1.2·v .. 0.8·v.
void WidenRange(float& lo, float& hi);
// The range rounded outward to a step of 2..10 times a power of ten for n divisions.
void RoundBounds(float& lo, float& hi, int n);

// A pixel rectangle by its edges (right and bottom are edge lines, not past them).
struct TPixRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

class TAWorld2D : public QWidget {
 public:
  explicit TAWorld2D(QWidget* parent = nullptr);

  // Properties with their defaults.
  bool IsAxes = true;
  bool IsRoundBounds = false;
  QFont FontAxe, FontTitle, FontFun, FontLegend;
  QPen PenFun;
  QColor ColorAxeBkGr{0x80, 0x80, 0x80};
  QColor ColorFunBkGr{0xff, 0xff, 0xff};
  QColor ColorAxe{0, 0, 0};
  std::function<void(TAWorld2D&)> OnDraw, OnDrawLegend;
  float MinX = 0, MaxX = 10, MinY = 0, MaxY = 1;
  int NumMeshX = 5, NumSubMeshX = 2, NumMeshY = 5, NumSubMeshY = 2;
  QString TitleX, TitleY;
  QString FormatX = "%5.1f", FormatY = "%5.1f";
  int WcharLegend = 0;

  // Setters of the properties whose change recomputes and repaints.
  void SetIsAxes(bool v);
  void SetIsRoundBounds(bool v);
  void SetTitles(const QString& x, const QString& y);
  void SetFormats(const QString& x, const QString& y);
  void SetWcharLegend(int v);
  void SetPolar(bool v);
  void SetIsotropic(bool v);
  void SetMinX(float v) { SetWorld(v, MinY, MaxX, MaxY); }
  void SetMaxX(float v) { SetWorld(MinX, MinY, v, MaxY); }
  void SetMinY(float v) { SetWorld(MinX, v, MaxX, MaxY); }
  void SetMaxY(float v) { SetWorld(MinX, MinY, MaxX, v); }
  bool isPolar() const { return polar_; }
  bool isIsotropic() const { return isotropic_; }

  // The world rectangle; applied and repainted.
  virtual void SetWorld(float minX, float minY, float maxX, float maxY);
  virtual void DoDraw();
  virtual void DoDrawLegend();

  // Derived state of the last recompute.
  TPixRect PlotRect, LegendRect;
  float ScaleX = 1, ScaleY = 1;
  int PolarKind = 1;  // 1 quarter, 2 half, 4 full disc
  float PolarRMax = 1;
  QPoint PolarOrigin;  // from the plot area's top-left corner
  double PixelAspect = 1;
  QPainter* DrawCanvas = nullptr;  // while painting
  QRegion ClipRegion;              // while OnDraw runs
  // Label widths, layout and scales for an area of w x h.
  void Recalc(int w, int h);
  // The tick label i (0 .. NumMesh) of each axis.
  QString LabelX(int i) const;
  QString LabelY(int i) const;

  QPoint WorldToScreen(float x, float y) const;
  QPoint WorldToScreenD(double x, double y) const;
  int Lx(float x) const;
  int Ly(float y) const;
  float Wx(int px) const;
  float Wy(int py) const;
  void MoveToW(float x, float y);
  void LineToW(float x, float y);
  void PolylineW(const QPointF* points, int count);
  void RadialLine(float r1, float r2, float phi);
  void PolarArc(float r, float phi1, float phi2);
  QRect CircleBox(float r) const;
  void SetParentClient(QWidget* parent);
  // The screen region of the world rectangle (polar: the ring sector).
  QRegion PolarRegion(float r1, float r2, float phi1, float phi2) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void InternalSetWorld(float minX, float minY, float maxX, float maxY);
  bool SetWorldPolar(float r1, float phi1, float r2, float phi2);
  void CalcLabelWidths();
  void CalcLayout(int w, int h);
  void CalcScale();
  void IsoCartesian();
  void IsoPolar();
  void DrawAll(const QRect& r);
  void DrawFrame(const QRect& r);
  void DrawAxes(const QRect& r);
  void Changed();
  QPoint RayExit(float phi) const;
  bool polar_ = false, isotropic_ = false;
  int xLabelWidth_ = 0, yColumnWidth_ = 0, titleHeight_ = 0, xTitleY_ = 0;
  QPoint pen_;  // MoveToW's current point
};

}  // namespace contourpad
