// The OpenGL scene control of the GUIs (fieldscope's result windows, casewright's case scene,
// workbench's geometry viewer): the domain box with its coloured axes, the pick marker, the
// scene objects and their legend column; the camera with mouse navigation, view commands and
// the pick ray; the camera record the post-processor keeps; rendering to a PNG picture of any
// size through an off-screen context.
//
// The drawing code calls fixed-function GL and GLU directly, so one code draws into the
// widget's context and into the picture's. The camera and mouse logic need no context: a scene
// that is created but never shown runs them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QOpenGLWidget>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/scene/aTypes.h"

class QPaintDevice;

namespace scene {

enum TACameraStyle : int { csPerspective = 0, csOrthogonal = 1 };

// One camera, as the post-processor's camera files keep it under the same key names.
struct TCameraRecord {
  bool FlagSet = false;  // the record holds a camera
  float Zoom = 0;
  float FI_View = 0, TETA_View = 0;
  std::int32_t AXE_UP = 0;
  float XPcentre = 0, YPcentre = 0, ZPcentre = 0;
  bool IsIsotrop = false;
  bool IsPerspective = false;
  float NoIsoScaleX = 0, NoIsoScaleY = 0, NoIsoScaleZ = 0;
  bool CanUseMouse = false;
};

// An error of the scene (an off-screen picture that cannot be made or written); the text is
// UTF-8.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TAGLScene;

// The base of everything drawn in a scene. The scene holds references to its objects and never
// frees them: the window that creates an object frees it.
class TAGLObject {
 public:
  TAGLObject() = default;
  virtual ~TAGLObject() = default;
  TAGLObject(const TAGLObject&) = delete;
  TAGLObject& operator=(const TAGLObject&) = delete;

  // Draw the object with GL in the current context, in world coordinates.
  virtual void Draw() {}
  // Draw the legend lines in the legend column (TAGLScene::LegendText, LegendBox).
  virtual void DrawLegend() {}
  // The scene's size or GL context changed: context-bound resources are to be made anew.
  virtual void SceneResized() {}
  // The object has just joined a scene; Scene is set.
  virtual void Attached() {}

  // The legend title, at most 15 characters (a longer one is cut).
  const QString& Name() const { return Name_; }
  void SetName(const QString& name);

  // The scene's Invalidate, unless UpdateLock is set: what the objects' setters call.
  void Repaint();

  bool UpdateLock = false;     // the objects' own setters change values without repainting
  TAGLScene* Scene = nullptr;  // the scene it was added to
  bool Visible = true;
  TPoint3D Position{0, 0, 0};
  TPoint3D ObjScale{1, 1, 1};

 private:
  QString Name_ = "Value";
};

class TAGLScene : public QOpenGLWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxObjects = 256;
  static constexpr unsigned kFontListBase = 1000;  // display lists 1000..1255, one per byte

  // Width and height 100, a new TextFont, every default below, the angles 30/60 about Z and
  // the fitted zoom.
  explicit TAGLScene(QWidget* owner = nullptr);
  // Deletes the font display lists; the objects are not freed.
  ~TAGLScene() override;

  // The panel becomes the parent, filled by the scene; isotropic scaling on (the field only);
  // TextFont := the panel's font (the display lists are built only by SetSceneFont).
  void PlaceOn(QWidget* panel);

  // Setters: each stores the value and repaints only when it changed.
  void SetColorBack(TColor c);
  void SetColorDomain(TColor c);
  void SetParallelProjection(TACameraStyle style);
  void SetShowMarker(bool on);
  // When changed: stores it, true also resets NoIsoScale to 1, 1, 1; UpdateTransform; repaint.
  void SetIsoScale(bool on);
  // TextFont takes the font; the lists 1000..1255 are rebuilt in the widget's context (when it
  // has one yet); the legend metrics; repaint. The owner sets TextFontColor itself.
  void SetSceneFont(const QFont& font);

  // Camera.
  void SetZoom(float z);                               // kept in 0.05..300; repaints when changed
  void SetViewAngles(int axis, float fi, float teta);  // no repaint
  void SetCentre(float x, float y, float z);           // clamped to the box; no repaint
  void Pan(float x, float y, float z);                 // not clamped; no repaint
  void SetAxisScale(float x, float y, float z);        // values <= 0 become 1; repaint
  void SetBoxSize(float x, float y, float z);          // repaint
  void SetMarkerPoint(const TAPoint4& p);              // x, y, z; repaints when moved
  void GetCamera(TCameraRecord& r) const;
  void SetCamera(const TCameraRecord& r);  // nothing without FlagSet
  // 2/3 zoom ± 0.05, 4/5 fi ± 10, 6/7 teta ∓ 10, 8/9/10 up axis X/Y/Z, 11 centre to the
  // marker; any other: angles 30/60 on the current axis, centred box, fitted zoom.
  void DoViewCommand(int n);
  void UpdateTransform();
  void FitZoom();

  // Objects: the new count, or 0 when the scene is full (nothing changed, Attached not called).
  // Object number i is Objects[i - 1]. Does not repaint.
  int AddObject(TAGLObject* obj);

  // Legend column: n characters wide (0: none); objects set it from their Attached.
  void SetLegendLines(int n);
  // Text (converted to CP1251 for the font's lists) and a filled box `width` line heights wide,
  // on legend line `line` (1: the first below the top edge); nothing when the line's baseline
  // falls below the column.
  void LegendText(int line, const TAPoint4& colour, const QString& text);
  void LegendBox(int line, const TAPoint4& colour, int width);
  void DrawLegends(int w, int h);
  // Metrics of TextFont on the device: LegendLineHeight for a picture of the height,
  // LegendWidth for LegendChars.
  void UpdateLegendMetrics(QPaintDevice& dc, int height);

  // Mouse: kind 0 press, 1 release, 2 move; button 0 left, 1 right (2 middle); x, y in pixels.
  // True for a release that is a click (left, no move), and for every call while CanUseMouse
  // is false.
  bool MouseAction(int kind, int button, Qt::KeyboardModifiers shift, int x, int y);
  // The pick ray through the window position (from the last paint's matrices), world
  // coordinates: dir a unit direction (w 0), point its start (w 1). Before the first paint:
  // dir (0, 0, 0, 0), point (0, 0, 0, 1).
  void MouseRay(int x, int y, TAPoint4& dir, TAPoint4& point) const;

  // The paint sequence's parts.
  void SetupView(int w, int h);
  void SetupLighting();
  void DrawScene();
  void DrawFrame();
  void DrawMarker();
  void ApplyTransform();
  void DrawObjects(int w, int h);
  // The size handling: SceneWidth/SceneHeight from the widget, the legend metrics, every
  // object's SceneResized.
  void WMSize();

  // Colour ramp: RampKind ≥ 0 a two-colour ramp of that many bands (0 continuous), −1 the
  // rainbow, −2 table A, other negative kinds table B. SetColorRamp stores it and forgets the
  // texture (no repaint); objects call InvalidateRampTexture when the GL context changes.
  void SetColorRamp(int kind, const TAPoint4& colourMin, const TAPoint4& colourMax);
  void InvalidateRampTexture() { RampTexture = 0; }
  // The ramp texture of RampKind in the current context (n × 1 RGBA, n the maximum texture size
  // up to 256); 0 when that size is below 32.
  unsigned BuildRampTexture();
  // The rainbow colour of v within lo..hi (blue, cyan, green, yellow, red); lo's colour when
  // lo and hi are equal.
  static TRGB RampColor(float v, float lo, float hi);
  // Paired drawing states around an object's drawing (on, then off). RampTextureState(true) is
  // false when the ramp texture cannot be made: then nothing is pushed and no off call follows.
  bool RampTextureState(bool on);
  void PlainState(bool on);
  void BlendState(bool on);

  // A fault found while drawing (inside the paint, where no box may open): kept, and handed to
  // OnError after the paint.
  void PostError(const QString& text);

  // A repaint: the widget's update(), counted in Invalidations.
  void Invalidate();

  // Off-screen picture. True when written; false when the picture's context cannot be made
  // current (nothing written). Throws SceneError when the picture cannot be made or written
  // (nothing written).
  bool SaveToPNG(const QString& fileName, int width, int height, const QString& caption);
  // Renders into the picture (its size); false when the context cannot be made current (the
  // picture then unchanged).
  bool RenderToBitmap(QImage& bitmap, const QString& caption);

  // ---- state ------------------------------------------------------------------------------
  bool PaintBlocked = false;  // set while a picture renders: painting returns at once
  std::array<int, 4> ViewportInts{};
  std::array<double, 16> ModelviewMatrix{}, ProjectionMatrix{};
  int SceneWidth = 100, SceneHeight = 100;
  TColor BackColor = 0;           // black
  TColor ColorDomain = 0xC0C0C0;  // silver
  TColor AxisColorX = 0x0000FF, AxisColorY = 0x008000, AxisColorZ = 0xFF0000;
  TColor MarkerShaftColor = 0x000080;  // maroon
  TColor MarkerTipColor = 0xFFFFFF;    // white
  TACameraStyle CameraStyle = csOrthogonal;
  TAPoint4 UpVector{0, 0, 1, 1};
  TAPoint4 ViewDir{}, ScreenUp{}, ScreenRight{};
  float FI_View = 30, TETA_View = 60;
  int AXE_UP = 3;
  std::array<float, 3> SceneScale{1, 1, 1};
  std::array<float, 3> Centre{0.5f, 0.5f, 0.5f};
  float Zoom = 1;
  std::array<float, 4> ViewBounds{-0.5f, 0.5f, -0.5f, 0.5f};  // left, right, bottom, top
  float NearPlane = 1, FarPlane = 10000, EyeDistance = 2;
  float OrthoNear = -4, OrthoFar = 4;
  bool IsIsotrop = false;
  TAPoint4 MarkerPoint{0.5f, 0.5f, 0.5f, 1};
  bool ShowMarker = true;
  float GlyphUnit = 0;
  std::array<float, 3> BoxSize{1, 1, 1};
  TAPoint4 BoxMin{}, BoxMax{};
  int LegendChars = 0;
  float LegendLineHeight = 0;
  int LegendWidth = 0;
  QFont TextFont;
  QColor TextFontColor;  // the caption's colour; invalid: the palette's window text
  std::array<TAGLObject*, kMaxObjects> Objects{};
  int ObjectCount = 0;
  std::array<float, 3> NoIsoScale{1, 1, 1};
  bool CanUseMouse = true;
  bool DrawDomainFrame = true;  // the twelve edges of the domain box are drawn
  bool DebugMode = false;       // the windows' diagnostics switch
  int Invalidations = 0;        // repaints asked for
  int RampKind = -1;
  TAPoint4 RampColorMin{0, 0, 1, 1}, RampColorMax{1, 0, 0, 1};
  unsigned RampTexture = 0;  // 0: to be built before use
  // Called after a paint with each fault the objects posted during it (UTF-8 text).
  std::function<void(const QString&)> OnError;

 signals:
  // The widget's mouse events, for the owner to forward to MouseAction: button 0 left,
  // 1 right, 2 middle; widget pixels.
  void OnMouseDown(int button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseUp(int button, Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  // The second press of a double click has come as a press already.
  void mouseDoubleClickEvent(QMouseEvent*) override {}

  // The picture's context: made, made current on its surface with its frame buffer bound.
  struct BitmapContext;
  // Part of the render: the context, its frame buffer of the picture's size, its font lists and
  // the legend metrics for the picture. False when the context cannot be made current; throws
  // SceneError for a context or frame buffer that cannot be made or bound.
  bool CreateBitmapContext(QImage& bitmap);
  // Makes the picture's context current with its frame buffer bound (virtual for the tests).
  virtual bool MakeBitmapContextCurrent();
  std::unique_ptr<BitmapContext> Bitmap_;

 private:
  void BuildFontLists();
  void FlushErrors();
  std::vector<QString> PendingErrors_;
  int LastX_ = 0, LastY_ = 0;
  int DragMode_ = 0;  // 0 none, 1 rotate, 2 zoom, 3 pan
  bool Moved_ = false;
};

// The ramp's texels, 4 bytes RGBA each (alpha 255), for a texture `width` texels wide: kind
// ≥ 0 bands of width div kind texels (at least 1) in the colour of their first texel, −1 the
// rainbow, −2 table A, other negative kinds table B.
std::vector<std::uint8_t> RampTexels(int kind, const TAPoint4& colourMin, const TAPoint4& colourMax,
                                     int width);
// Entry n (0..15, clamped) of table A (`table` 0) or table B (any other) as a GL colour of
// alpha 1.
TAPoint4 TableColor(int table, int n);
// n := the unit cross product of the diagonals (c − a) × (d − b), w 0, given to glNormal3fv.
void QuadNormal(TAPoint4& n, const TAPoint4& a, const TAPoint4& b, const TAPoint4& c,
                const TAPoint4& d);
void QuadNormalXYZ(TAPoint4& n, float ax, float ay, float az, float bx, float by, float bz,
                   float cx, float cy, float cz, float dx, float dy, float dz);
// n := the unit (b − a) × (c − a), w 0, given to glNormal3fv.
void TriangleNormal(TAPoint4& n, const TAPoint4& a, const TAPoint4& b, const TAPoint4& c);

// The picture a scene renders into: 24 bits per pixel, the size given (null for a size of
// nothing, or too large to hold).
QImage CreateDIBBitmap(int width, int height);

// Builds display lists base..base + 255 in the current context: the glyphs of the 256 CP1251
// codes in the font, each a glBitmap that advances the raster position by its width. dpr: the
// device pixels per font pixel.
void UseFontBitmaps(const QFont& font, qreal dpr, unsigned base);

}  // namespace scene
