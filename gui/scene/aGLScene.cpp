/*
 * Implements the OpenGL widget that shows attached objects inside a scaled box, with axis arrows,
 * a marker and a legend column on the right. A paint runs SetupView, DrawScene, ApplyTransform and
 * DrawObjects in that order: frame and marker use coordinates already scaled and centred, while
 * objects draw in data coordinates under the full transform. Camera and scale setters change
 * shared state that the next paint reads. RenderToBitmap runs the same steps in an off-screen
 * context and then puts the screen's view values back. Errors posted while drawing wait in
 * PendingErrors_ until the drawing is over.
 */
#include "gui/scene/aGLScene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLayout>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "os/atEncoding.h"

namespace scene {

namespace {

// Runs its action when the scope ends, also when an exception passes.
template <class F>
struct ScopeExit {
  F f;
  // Guards in one scope run in reverse order of declaration. The action must not throw, since an
  // exception leaving a destructor ends the program.
  ~ScopeExit() { f(); }
};
// Lets a guard be written as ScopeExit name{lambda} without naming the lambda's type; in C++17 an
// aggregate needs this guide.
template <class F>
ScopeExit(F) -> ScopeExit<F>;

// Fixed-function drawing: a compatibility context with a depth buffer.
QSurfaceFormat SceneFormat() {
  // The widget and the off-screen picture both ask for this format, so the same drawing code runs
  // in either context.
  QSurfaceFormat f = QSurfaceFormat::defaultFormat();
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setDepthBufferSize(24);
  return f;
}

// w is set, not summed: a sum counts as a point with w = 1, while a scaled vector below is a
// direction with w = 0.
TAPoint4 Add(const TAPoint4& a, const TAPoint4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, 1};
}

TAPoint4 Scaled(const TAPoint4& a, float k) {
  return {a.x * k, a.y * k, a.z * k, 0};
}

void Colour(TColor c) {
  const TAPoint4 gl = ColorToGLColor(c, 1);
  glColor4fv(&gl.x);
}

void Vertex(const TAPoint4& p) {
  glVertex3fv(&p.x);
}

// Half to even, as the legend metrics round.
int RoundEven(double v) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return int(std::nearbyint(v));
}

// The strokes of the axis letters, (right, up) pairs in letter units.
struct Stroke {
  float r1, u1, r2, u2;
};
constexpr Stroke kLetterX[] = {{0.01f, 0.07f, 0.05f, 0.01f}, {0.05f, 0.07f, 0.01f, 0.01f}};
constexpr Stroke kLetterY[] = {
    {0.01f, 0.07f, 0.03f, 0.04f}, {0.05f, 0.07f, 0.03f, 0.04f}, {0.03f, 0.04f, 0.03f, 0.01f}};
constexpr Stroke kLetterZ[] = {
    {0.01f, 0.07f, 0.05f, 0.07f}, {0.05f, 0.07f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.05f, 0.01f}};

// Emits two vertices per stroke, so it must be called between glBegin(GL_LINES) and glEnd. Built
// on the screen's right and up directions, the letter faces the viewer from any angle.
template <std::size_t N>
void Letter(const Stroke (&strokes)[N], const TAPoint4& p, float m, const TAPoint4& right,
            const TAPoint4& up) {
  for (const Stroke& s : strokes) {
    Vertex(Add(p, Scaled(Add(Scaled(right, s.r1), Scaled(up, s.u1)), m)));
    Vertex(Add(p, Scaled(Add(Scaled(right, s.r2), Scaled(up, s.u2)), m)));
  }
}

// MouseAction starts a drag for 0 and 1 only; the other numbers are passed on but begin nothing.
int ButtonIndex(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 0;
    case Qt::RightButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    default:
      return 3;
  }
}

// The font's character height in pixels on the device (a size in points at its resolution).
double FontPixelHeight(const QFont& font, const QPaintDevice& dc) {
  // Qt reports a pixel size of -1 for a font given in points. Then 9 points at 96 dpi give 12
  // pixels.
  if (font.pixelSize() > 0) return font.pixelSize();
  return std::round(font.pointSizeF() * dc.logicalDpiY() / 72.0);
}

const char* const kCreateContextError = "IGLScene: Error of wglCreateContext for BitMap";
const char* const kChoosePixelFormatError = "IGLScene: Error of ChoosePixelFormat for BitMap";
const char* const kSetPixelFormatError = "IGLScene: Error of SetPixelFormat for BitMap: ";

}  // namespace

// ---- objects ----------------------------------------------------------------------------------

void TAGLObject::SetName(const QString& name) {
  // Keeps at most 15 characters, counting a surrogate pair as one, so the cut cannot split a pair.
  int i = 0;
  for (int n = 0; i < name.size() && n < 15; ++n)
    i += name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
  Name_ = name.left(i);
}

void TAGLObject::Repaint() {
  if (!UpdateLock && Scene) Scene->Invalidate();
}

// ---- fonts ------------------------------------------------------------------------------------

void UseFontBitmaps(const QFont& font, qreal dpr, unsigned base) {
  // Needs a current context. Compiles 256 display lists, one per cp1251 byte, so that a string is
  // drawn by calling the lists of its bytes.
  QFont f(font);
  // glBitmap knows just set and unset pixels, so smoothed edges would be lost or ragged.
  f.setStyleStrategy(QFont::NoAntialias);
  const QFontMetricsF fm(f);
  // The unpack settings are client state; saving them keeps later texture uploads unaffected by
  // the values set here.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  std::vector<GLubyte> bits;
  const GLubyte none = 0;
  for (unsigned code = 0; code < 256; ++code) {
    glNewList(base + code, GL_COMPILE);
    const QString ch = QString::fromStdString(os::cp1251_to_utf8(std::string(1, char(code))));
    // Control codes and the unassigned code draw nothing and do not advance.
    if (code >= 32 && ch != QChar(QChar::ReplacementCharacter)) {
      // The bitmap covers the glyph's ink as well as its advance and line height, so slanted or
      // overhanging shapes are not clipped.
      const qreal advance = fm.horizontalAdvance(ch);
      const QRectF ink = fm.boundingRect(ch);
      const int left = int(std::floor(std::min<qreal>(0, ink.left()) * dpr));
      const int right = int(std::ceil(std::max(advance, ink.right()) * dpr));
      const int top = int(std::floor(std::min(-fm.ascent(), ink.top()) * dpr));
      const int bottom = int(std::ceil(std::max(fm.descent(), ink.bottom()) * dpr));
      const int w = right - left, h = bottom - top;
      const GLubyte* data = &none;
      if (w > 0 && h > 0) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.setDevicePixelRatio(dpr);
        {
          QPainter p(&img);
          p.setRenderHint(QPainter::TextAntialiasing, false);
          p.setFont(f);
          p.setPen(Qt::white);
          // left and top are zero or negative, so this shifts the glyph's origin into the image by
          // just that much.
          p.drawText(QPointF(-left / dpr, -top / dpr), ch);
        }
        // Rows bottom to top, the leftmost pixel in the high bit.
        const int rowBytes = (w + 7) / 8;
        // A width of 13 pixels takes 2 bytes per row. Pixel 10 then falls in byte 1 with the mask
        // 0x80 >> 2 = 0x20.
        bits.assign(std::size_t(rowBytes) * h, 0);
        for (int r = 0; r < h; ++r) {
          const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - r));
          for (int x = 0; x < w; ++x)
            if (qRed(line[x]) >= 128) bits[std::size_t(r) * rowBytes + x / 8] |= 0x80 >> (x % 8);
        }
        data = bits.data();
      }
      // The origin lies -left pixels from the left and bottom pixels above the lower edge, which
      // puts the baseline at the raster position. The call then moves that position by the
      // advance, ready for the next character.
      glBitmap(std::max(w, 0), std::max(h, 0), float(-left), float(bottom), float(advance * dpr), 0,
               data);
    }
    glEndList();
  }
  glPopClientAttrib();
}

// ---- construction -----------------------------------------------------------------------------

TAGLScene::TAGLScene(QWidget* owner) : QOpenGLWidget(owner) {
  // The format has to be set before the widget's context is created, which happens when it is
  // first shown.
  setFormat(SceneFormat());
  setMouseTracking(true);
  resize(100, 100);
  SceneWidth = width();
  SceneHeight = height();
  // UpdateTransform ends in FitZoom, which needs the screen directions set here and the scene size
  // stored above.
  SetViewAngles(3, 30, 60);
  UpdateTransform();
}

TAGLScene::~TAGLScene() {
  Bitmap_.reset();
  // A widget that was never shown has no context and so no lists to delete.
  if (isValid()) {
    makeCurrent();
    glDeleteLists(kFontListBase, 256);
    doneCurrent();
  }
}

void TAGLScene::PlaceOn(QWidget* panel) {
  setParent(panel);
  QLayout* layout = panel->layout();
  if (!layout) {
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  layout->addWidget(this);
  IsIsotrop = true;
  TextFont = panel->font();
}

// ---- setters ----------------------------------------------------------------------------------

void TAGLScene::Invalidate() {
  // Qt merges several update requests into one paint, so setters may call this freely in a row.
  ++Invalidations;
  update();
}

void TAGLScene::SetColorBack(TColor c) {
  if (c == BackColor) return;
  BackColor = c;
  Invalidate();
}

void TAGLScene::SetColorDomain(TColor c) {
  if (c == ColorDomain) return;
  ColorDomain = c;
  Invalidate();
}

void TAGLScene::SetParallelProjection(TACameraStyle style) {
  if (style == CameraStyle) return;
  CameraStyle = style;
  Invalidate();
}

void TAGLScene::SetShowMarker(bool on) {
  if (on == ShowMarker) return;
  ShowMarker = on;
  Invalidate();
}

void TAGLScene::SetIsoScale(bool on) {
  if (on == IsIsotrop) return;
  IsIsotrop = on;
  // Turning equal scales on also forgets the axis factors; turning them off leaves 1, 1, 1 until
  // SetAxisScale is called. UpdateTransform then recentres and refits the view either way.
  if (on) NoIsoScale = {1, 1, 1};
  UpdateTransform();
  Invalidate();
}

void TAGLScene::SetSceneFont(const QFont& font) {
  TextFont = font;
  // Before the first show there is no context; initializeGL later builds the lists from the font
  // stored here.
  if (isValid()) {
    makeCurrent();
    BuildFontLists();
    doneCurrent();
  }
  UpdateLegendMetrics(*this, qRound(height() * devicePixelRatioF()));
  Invalidate();
}

void TAGLScene::BuildFontLists() {
  // Requires a current context, as display lists belong to it.
  glDeleteLists(kFontListBase, 256);
  UseFontBitmaps(TextFont, devicePixelRatioF(), kFontListBase);
}

// ---- camera -----------------------------------------------------------------------------------

void TAGLScene::SetZoom(float z) {
  if (z == Zoom) return;
  // The limits apply to requested zooms; FitZoom assigns Zoom directly and is not held to them.
  Zoom = std::clamp(z, 0.05f, 300.0f);
  Invalidate();
}

// Does not ask for a repaint; callers that need one do so themselves.
void TAGLScene::SetViewAngles(int axis, float fi, float teta) {
  // Whole turns are removed and the sign is kept: 370 becomes 10 and -370 becomes -10.
  fi = fi - std::trunc(fi / 360) * 360;
  teta = std::clamp(teta, 0.0f, 180.0f);
  const float f = fi * 0.017453292f, t = teta * 0.017453292f;
  TAPoint4 e;
  // e is the direction from the centre to the eye, in spherical angles around the chosen up axis.
  // The cases rotate x, y and z cyclically; any axis other than 1 or 2 means z up. With z up, fi =
  // 0 and teta = 90 look from +x.
  switch (axis) {
    case 1:
      UpVector = {1, 0, 0, 1};
      e = {std::cos(t), std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), 0};
      break;
    case 2:
      UpVector = {0, 1, 0, 1};
      e = {std::sin(t) * std::sin(f), std::cos(t), std::sin(t) * std::cos(f), 0};
      break;
    default:
      UpVector = {0, 0, 1, 1};
      e = {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t), 0};
      break;
  }
  // An eye on the up axis gives no screen directions: the view stays as it was.
  if (SameVector(e, UpVector, true)) return;
  FI_View = fi;
  TETA_View = teta;
  AXE_UP = axis;
  ViewDir = e;
  NormalizePoint3D(ViewDir);
  // The up axis is in general not perpendicular to the view, so the cross product is shorter than
  // 1 and must be normalised. The second product gives the true upward direction on screen.
  ScreenRight = VectorCross(UpVector, ViewDir);
  NormalizePoint3D(ScreenRight);
  ScreenUp = VectorCross(ViewDir, ScreenRight);
  NormalizePoint3D(ScreenUp);
}

void TAGLScene::SetCentre(float x, float y, float z) {
  // The centre is held inside the box here; a mouse drag calls Pan directly and may leave it.
  Pan(std::clamp(x, 0.0f, BoxSize[0]), std::clamp(y, 0.0f, BoxSize[1]),
      std::clamp(z, 0.0f, BoxSize[2]));
}

void TAGLScene::Pan(float x, float y, float z) {
  Centre = {x, y, z};
  // The scaled box is kept relative to the centre: with size 10, scale 0.1 and centre 2 it runs
  // from -0.2 to 0.8. The zoom does not change.
  BoxMin = {-Centre[0] * SceneScale[0], -Centre[1] * SceneScale[1], -Centre[2] * SceneScale[2], 1};
  BoxMax = {(BoxSize[0] - Centre[0]) * SceneScale[0], (BoxSize[1] - Centre[1]) * SceneScale[1],
            (BoxSize[2] - Centre[2]) * SceneScale[2], 1};
}

void TAGLScene::SetAxisScale(float x, float y, float z) {
  // Zero or negative factors become 1. The factors take effect only while IsIsotrop is off.
  NoIsoScale = {x <= 0 ? 1 : x, y <= 0 ? 1 : y, z <= 0 ? 1 : z};
  UpdateTransform();
  Invalidate();
}

void TAGLScene::SetBoxSize(float x, float y, float z) {
  BoxSize = {x, y, z};
  // A new box also resets centre and zoom, so a view to be kept has to be set after this call.
  UpdateTransform();
  Invalidate();
}

void TAGLScene::SetMarkerPoint(const TAPoint4& p) {
  if (SameVector(p, MarkerPoint, false)) return;
  MarkerPoint.x = p.x;
  MarkerPoint.y = p.y;
  MarkerPoint.z = p.z;
  Invalidate();
}

void TAGLScene::GetCamera(TCameraRecord& r) const {
  // SetCamera ignores a record without this flag, so an unfilled record leaves the view alone.
  r.FlagSet = true;
  r.Zoom = Zoom;
  r.FI_View = FI_View;
  r.TETA_View = TETA_View;
  r.AXE_UP = AXE_UP;
  r.XPcentre = Centre[0];
  r.YPcentre = Centre[1];
  r.ZPcentre = Centre[2];
  r.IsIsotrop = IsIsotrop;
  r.IsPerspective = CameraStyle == csPerspective;
  r.NoIsoScaleX = NoIsoScale[0];
  r.NoIsoScaleY = NoIsoScale[1];
  r.NoIsoScaleZ = NoIsoScale[2];
  r.CanUseMouse = CanUseMouse;
}

void TAGLScene::SetCamera(const TCameraRecord& r) {
  if (!r.FlagSet) return;
  // The stored zoom and centre come after the axis scale, which recentres and refits.
  SetViewAngles(r.AXE_UP, r.FI_View, r.TETA_View);
  // Must be set before SetAxisScale, whose UpdateTransform reads it to choose between equal and
  // separate scales.
  IsIsotrop = r.IsIsotrop;
  SetAxisScale(r.NoIsoScaleX, r.NoIsoScaleY, r.NoIsoScaleZ);
  SetZoom(r.Zoom);
  SetCentre(r.XPcentre, r.YPcentre, r.ZPcentre);
  CameraStyle = r.IsPerspective ? csPerspective : csOrthogonal;
  CanUseMouse = r.CanUseMouse;
  Invalidate();
}

void TAGLScene::DoViewCommand(int n) {
  switch (n) {
    case 2:
      // SetZoom asks for the repaint itself, so the two zoom commands return without the call at
      // the end.
      SetZoom(Zoom + 0.05f);
      return;
    case 3:
      SetZoom(Zoom - 0.05f);
      return;
    case 4:
    case 5:
      SetViewAngles(AXE_UP, FI_View + (n == 4 ? 10.0f : -10.0f), TETA_View);
      break;
    case 6:
    case 7:
      SetViewAngles(AXE_UP, FI_View, TETA_View + (n == 6 ? -10.0f : 10.0f));
      break;
    case 8:
    case 9:
    case 10:
      // Commands 8, 9 and 10 make axis 1, 2 or 3 the up axis and keep both angles.
      SetViewAngles(n - 7, FI_View, TETA_View);
      break;
    case 11:
      SetCentre(MarkerPoint.x, MarkerPoint.y, MarkerPoint.z);
      break;
    default:
      // Any other number restores the standard angles with the present up axis, then recentres and
      // refits.
      SetViewAngles(AXE_UP, 30, 60);
      UpdateTransform();
      break;
  }
  Invalidate();
}

void TAGLScene::UpdateTransform() {
  // The longest side is scaled to length 1: a box of 10 × 5 × 2 gets scale 0.1 and sides 1, 0.5
  // and 0.2 before any axis factors. At least one side must be positive, since d divides.
  const float d = std::max({BoxSize[0], BoxSize[1], BoxSize[2]});
  for (int i = 0; i < 3; ++i) SceneScale[i] = IsIsotrop ? 1 / d : NoIsoScale[i] / d;
  BoxMin = {-0.5f * BoxSize[0] * SceneScale[0], -0.5f * BoxSize[1] * SceneScale[1],
            -0.5f * BoxSize[2] * SceneScale[2], 1};
  BoxMax = {0.5f * BoxSize[0] * SceneScale[0], 0.5f * BoxSize[1] * SceneScale[1],
            0.5f * BoxSize[2] * SceneScale[2], 1};
  Centre = {0.5f * BoxSize[0], 0.5f * BoxSize[1], 0.5f * BoxSize[2]};
  FitZoom();
}

void TAGLScene::FitZoom() {
  // a and b become the largest extent of the eight corners along the screen's up and right. Using
  // BoxMax with both signs assumes a centred box, which UpdateTransform has just set up.
  float a = 0, b = 0;
  for (const float sx : {-1.0f, 1.0f})
    for (const float sy : {-1.0f, 1.0f})
      for (const float sz : {-1.0f, 1.0f}) {
        const TAPoint4 corner{sx * BoxMax.x, sy * BoxMax.y, sz * BoxMax.z, 1};
        a = std::max(a, VectorDot(corner, ScreenUp));
        b = std::max(b, VectorDot(corner, ScreenRight));
      }
  // A widget of no width or height (a collapsed panel) fits as one pixel.
  const float g = float(std::max(SceneWidth, 1)) / float(std::max(SceneHeight, 1));
  // The smaller of the horizontal and vertical fits wins, so the box fits both ways. The 1e-6
  // guards against a box with no extent in that direction.
  float z = ViewBounds[1] * g / (b + 1e-6f);
  if (ViewBounds[3] / (a + 1e-6f) < z) z = ViewBounds[3] / (a + 1e-6f);
  // Leaves a margin of 15 %. The orthogonal case divides by 0.55 because SetupView multiplies the
  // zoom by the same factor there.
  z = z * 0.85f;
  if (CameraStyle == csOrthogonal) z = z / 0.55f;
  Zoom = z;
}

// ---- objects and legends ----------------------------------------------------------------------

int TAGLScene::AddObject(TAGLObject* obj) {
  // Returns the object's number counted from 1, or 0 for a null pointer or a full table. The scene
  // stores the bare pointer and does not delete it, so the object must live as long as it is
  // drawn.
  if (!obj || ObjectCount >= kMaxObjects) return 0;
  Objects[ObjectCount++] = obj;
  obj->Scene = this;
  // Called after Scene is set, because objects use it in Attached to reserve their legend width.
  obj->Attached();
  return ObjectCount;
}

void TAGLScene::SetLegendLines(int n) {
  if (n == LegendChars) return;
  LegendChars = n;
  UpdateLegendMetrics(*this, qRound(height() * devicePixelRatioF()));
  Invalidate();
}

void TAGLScene::UpdateLegendMetrics(QPaintDevice& dc, int height) {
  const qreal dpr = dc.devicePixelRatioF();
  const QFontMetrics fm(TextFont, &dc);
  // The sample has 13 characters; its width divided by 13 stands for one legend character.
  const double cx = std::round(fm.horizontalAdvance(QStringLiteral("+-123456789E.")) * dpr);
  const double px = FontPixelHeight(TextFont, dc) * dpr;
  // The legend viewport is 2 units high, so a 12-pixel font in a 600-pixel height gives 0.04.
  LegendLineHeight = float(std::fabs(px) / std::max(height, 1) * 2);
  // One spare pixel is added per character: a sample 91 pixels wide gives 8 pixels each, and 17
  // characters make a column of 136.
  LegendWidth = LegendChars * (RoundEven(cx / 13) + 1);
}

namespace {

// The start of legend line n (normalised units of the legend viewport); false when its
// baseline lies below the column.
bool LegendLine(int n, float lineHeight, float& x, float& y) {
  x = -1 + lineHeight;
  y = 1 - n * lineHeight;
  return y >= -1;
}

// Around a legend item: every attribute and both matrices saved, the matrices reset, lighting
// off; and back.
void LegendState(bool on) {
  if (on) {
    // Saved before the matrix mode changes, so the final glPopAttrib brings that mode back too.
    // Calls must come in pairs.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
  } else {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
  }
}

}  // namespace

void TAGLScene::LegendText(int line, const TAPoint4& colour, const QString& text) {
  float x, y;
  if (!LegendLine(line, LegendLineHeight, x, y)) return;
  // Each byte selects one of the lists from UseFontBitmaps, so the text must be in the same cp1251
  // code.
  const std::string bytes = os::utf8_to_cp1251(text.toStdString());
  LegendState(true);
  // The colour has to come before glRasterPos2f, which fixes the colour of the bitmaps that
  // follow.
  glColor4fv(&colour.x);
  glRasterPos2f(x, y);
  glListBase(kFontListBase);
  glCallLists(GLsizei(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
  LegendState(false);
}

void TAGLScene::LegendBox(int line, const TAPoint4& colour, int width) {
  float x, y;
  if (!LegendLine(line, LegendLineHeight, x, y)) return;
  const float h = LegendLineHeight;
  LegendState(true);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor4fv(&colour.x);
  glBegin(GL_QUADS);
  glVertex2f(x, y);
  glVertex2f(x + width * h, y);
  glVertex2f(x + width * h, y + h);
  glVertex2f(x, y + h);
  glEnd();
  LegendState(false);
}

void TAGLScene::DrawLegends(int w, int h) {
  if (ObjectCount == 0) return;
  // Legends draw in a viewport of their own at the right edge; afterwards the viewport returns to
  // the area left of it.
  glViewport(w - LegendWidth, 0, LegendWidth, h);
  for (int i = 0; i < ObjectCount; ++i)
    if (Objects[i]->Visible) Objects[i]->DrawLegend();
  glViewport(0, 0, w - LegendWidth, h);
}

// ---- mouse ------------------------------------------------------------------------------------

bool TAGLScene::MouseAction(int kind, int button, Qt::KeyboardModifiers, int x, int y) {
  // Kind 0 is a press, 1 a release and anything else a move. A press returns true, a release
  // returns true only for a click of the left button, and a move returns false. With the mouse
  // turned off the answer is true and the drag state is untouched.
  if (!CanUseMouse) return true;
  switch (kind) {
    case 0:
      LastX_ = x;
      LastY_ = y;
      if (DragMode_ == 0) {
        if (button == 0) DragMode_ = 1;
        if (button == 1) DragMode_ = 2;
      } else if ((button == 0 && DragMode_ == 2) || (button == 1 && DragMode_ == 1)) {
        // Pressing the second button while the first is held turns the drag into a shift of the
        // centre.
        DragMode_ = 3;
      }
      Moved_ = false;
      return true;
    case 1: {
      // Releasing any button ends the drag, even if another is still down.
      const bool click = !Moved_ && DragMode_ == 1;
      Moved_ = false;
      DragMode_ = 0;
      return click;
    }
    default:
      break;
  }
  if (DragMode_ == 0) return false;
  // Set before the distance check, so even a tiny move with a button down means that the release
  // is no click.
  Moved_ = true;
  const int dx = x - LastX_, dy = y - LastY_;
  // The reference point moves only when a step is taken, so slow moves add up: three moves of 4
  // pixels make 12 and trigger one step.
  if (std::abs(dx) <= 10 && std::abs(dy) <= 10) return false;
  LastX_ = x;
  LastY_ = y;
  if (DragMode_ == 1) {
    // Each step turns by a fixed 2 degrees per direction, however far the mouse went.
    const float fi = FI_View + (dx > 0 ? -2.0f : dx < 0 ? 2.0f : 0.0f);
    const float teta = TETA_View + (dy > 0 ? -2.0f : dy < 0 ? 2.0f : 0.0f);
    SetViewAngles(AXE_UP, fi, teta);
    Invalidate();
  } else if (DragMode_ == 2) {
    if (dy > 0) SetZoom(Zoom + 0.1f);
    if (dy < 0) SetZoom(Zoom - 0.1f);
  } else {
    // A step shifts the centre by 2 % of the box diagonal. len cannot be zero, as one of the
    // distances exceeds 10 pixels here.
    const float k = 0.02f * std::sqrt(BoxSize[0] * BoxSize[0] + BoxSize[1] * BoxSize[1] +
                                      BoxSize[2] * BoxSize[2]);
    const float len = std::sqrt(float(dx * dx + dy * dy));
    const float ux = dx / len, uy = dy / len;
    // Vertical drags move along the box's up axis, not the screen's. The centre goes against the
    // mouse, so the picture follows it.
    Pan(Centre[0] + UpVector.x * uy * k - ScreenRight.x * ux * k,
        Centre[1] + UpVector.y * uy * k - ScreenRight.y * ux * k,
        Centre[2] + UpVector.z * uy * k - ScreenRight.z * ux * k);
    Invalidate();
  }
  return false;
}

void TAGLScene::MouseRay(int x, int y, TAPoint4& dir, TAPoint4& point) const {
  const qreal dpr = devicePixelRatioF();
  // Qt counts rows from the top in logical pixels, OpenGL from the bottom in device pixels: with
  // ratio 1 and a height of 600, row 0 becomes 599.
  const double wx = x * dpr, wy = ViewportInts[3] - y * dpr - 1;
  double n[3], f[3];
  // Before the first paint there are no matrices to invert: the ray is then a null direction
  // from the origin, never values gluUnProject left unset.
  if (!gluUnProject(wx, wy, 0.1, ModelviewMatrix.data(), ProjectionMatrix.data(),
                    ViewportInts.data(), &n[0], &n[1], &n[2]) ||
      !gluUnProject(wx, wy, 0.9, ModelviewMatrix.data(), ProjectionMatrix.data(),
                    ViewportInts.data(), &f[0], &f[1], &f[2])) {
    dir = {0, 0, 0, 0};
    point = {0, 0, 0, 1};
    return;
  }
  // The matrices were saved with scale and centre applied, so point and direction come out in data
  // coordinates.
  dir = {float(f[0] - n[0]), float(f[1] - n[1]), float(f[2] - n[2]), 0};
  NormalizePoint3D(dir);
  point = {float(n[0]), float(n[1]), float(n[2]), 1};
}

// The three handlers just emit signals, with positions in logical pixels; MouseRay applies the
// pixel ratio itself.
void TAGLScene::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit OnMouseDown(ButtonIndex(e->button()), e->modifiers(), p.x(), p.y());
}

void TAGLScene::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit OnMouseMove(e->modifiers(), p.x(), p.y());
}

void TAGLScene::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit OnMouseUp(ButtonIndex(e->button()), e->modifiers(), p.x(), p.y());
}

// ---- painting ---------------------------------------------------------------------------------

void TAGLScene::initializeGL() {
  // Qt makes the context current before this call, which the display lists need.
  BuildFontLists();
}

void TAGLScene::resizeGL(int, int) {
  WMSize();
}

void TAGLScene::WMSize() {
  const qreal dpr = devicePixelRatioF();
  // Holds the full width for now; the next SetupView takes off the legend column.
  SceneWidth = qRound(width() * dpr);
  SceneHeight = qRound(height() * dpr);
  UpdateLegendMetrics(*this, SceneHeight);
  for (int i = 0; i < ObjectCount; ++i) Objects[i]->SceneResized();
}

void TAGLScene::paintGL() {
  // RenderToBitmap sets this while the view fields hold the picture's values, which a screen paint
  // would mix up.
  if (PaintBlocked) return;
  const qreal dpr = devicePixelRatioF();
  const int w = qRound(width() * dpr), h = qRound(height() * dpr);
  SetupView(w, h);
  // Frame and marker are already in scaled coordinates, so they must be drawn before
  // ApplyTransform, which would scale them twice.
  DrawScene();
  ApplyTransform();
  DrawObjects(w, h);
  glFinish();
  // After the paint: a handler may open a box.
  if (!PendingErrors_.empty())
    QMetaObject::invokeMethod(
        this, [this] { FlushErrors(); }, Qt::QueuedConnection);
}

void TAGLScene::SetupView(int w, int h) {
  SceneWidth = w - LegendWidth;
  SceneHeight = h;
  glViewport(0, 0, SceneWidth, h);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  NormalizePoint3D(ViewDir);
  const float g = float(std::max(SceneWidth, 1)) / float(std::max(SceneHeight, 1));
  const auto [left, right, bottom, top] = ViewBounds;
  if (CameraStyle == csOrthogonal) {
    // A larger zoom narrows the visible volume and so enlarges the picture; g widens it to match
    // the viewport's shape.
    const float s = Zoom * 0.55f;
    glOrtho(left * g / s, right * g / s, bottom / s, top / s, OrthoNear, OrthoFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ViewDir.x, ViewDir.y, ViewDir.z, 0, 0, 0, UpVector.x, UpVector.y, UpVector.z);
    // The unit follows the visible height, so letters and marker keep their size on screen when
    // the zoom changes.
    GlyphUnit = top / s;
  } else {
    const float s = Zoom;
    glFrustum(left * g / s, right * g / s, bottom / s, top / s, NearPlane, FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EyeDistance = NearPlane + 1;
    gluLookAt(EyeDistance * ViewDir.x, EyeDistance * ViewDir.y, EyeDistance * ViewDir.z, 0, 0, 0,
              UpVector.x, UpVector.y, UpVector.z);
    GlyphUnit = 2 * top / s;
  }
  // Light positions pass through the modelview matrix current at this moment. Set after gluLookAt
  // they stay fixed to the scene's axes, and set before ApplyTransform they are not distorted by
  // its scale.
  SetupLighting();
  const TAPoint4 back = ColorToGLColor(BackColor, 1);
  glClearColor(back.x, back.y, back.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TAGLScene::SetupLighting() {
  const GLfloat grey[] = {0.5f, 0.5f, 0.5f, 1};
  const GLfloat ambient0[] = {0.6f, 0.6f, 0.6f, 1};
  const GLfloat ambient1[] = {0, 0, 0, 1};
  // The fourth component 0 makes this a direction, a light infinitely far away.
  const GLfloat position0[] = {30, 50, 100, 0};
  const GLfloat position1[] = {-30, -50, -70, 0};
  // Slabs and patches are open surfaces that can be seen from behind, so back faces are lit with
  // the reversed normal.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // A facet takes one lit colour, but texture coordinates are still interpolated, so ramp colours
  // run smoothly inside it.
  glShadeModel(GL_FLAT);
  glLightfv(GL_LIGHT0, GL_SPECULAR, grey);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
  glLightfv(GL_LIGHT0, GL_POSITION, position0);
  glLightfv(GL_LIGHT1, GL_SPECULAR, grey);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, grey);
  glLightfv(GL_LIGHT1, GL_AMBIENT, ambient1);
  glLightfv(GL_LIGHT1, GL_POSITION, position1);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
  glMaterialf(GL_FRONT, GL_SHININESS, 50);
  glMaterialf(GL_BACK, GL_SHININESS, 10);
  // The tracked material is chosen before tracking is enabled, so that the current colour does not
  // overwrite another material property.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
}

void TAGLScene::DrawScene() {
  DrawFrame();
  if (ShowMarker) DrawMarker();
}

void TAGLScene::DrawFrame() {
  glPushMatrix();
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  const float m = 0.8f * GlyphUnit;
  const float l = 0.1f * std::min({BoxMax.x, BoxMax.y, BoxMax.z});
  // The axes run past the box by 5 % of its longest scaled side, leaving room for the letters.
  const float e = 0.05f * std::max({BoxMax.x - BoxMin.x, BoxMax.y - BoxMin.y, BoxMax.z - BoxMin.z});
  glLineWidth(1.5f);
  glEnable(GL_LINE_SMOOTH);
  const TAPoint4 o{BoxMin.x - l, BoxMin.y - l, BoxMin.z - l, 1};
  const TAPoint4 px{BoxMax.x + e, BoxMin.y - l, BoxMin.z - l, 1};
  const TAPoint4 py{BoxMin.x - l, BoxMax.y + e, BoxMin.z - l, 1};
  const TAPoint4 pz{BoxMin.x - l, BoxMin.y - l, BoxMax.z + e, 1};
  glBegin(GL_LINES);
  Colour(AxisColorX);
  Vertex(o);
  Vertex(px);
  Letter(kLetterX, px, m, ScreenRight, ScreenUp);
  Colour(AxisColorY);
  Vertex(o);
  Vertex(py);
  Letter(kLetterY, py, m, ScreenRight, ScreenUp);
  Colour(AxisColorZ);
  Vertex(o);
  Vertex(pz);
  Letter(kLetterZ, pz, m, ScreenRight, ScreenUp);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1);
  if (DrawDomainFrame) {
    const float xs[] = {BoxMin.x, BoxMax.x}, ys[] = {BoxMin.y, BoxMax.y},
                zs[] = {BoxMin.z, BoxMax.z};
    Colour(ColorDomain);
    glBegin(GL_LINES);
    // Each pair (i, j) gives one edge along each axis, so the four pairs make the twelve edges of
    // the box.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        glVertex3f(xs[0], ys[i], zs[j]);  // along X
        glVertex3f(xs[1], ys[i], zs[j]);
        glVertex3f(xs[i], ys[0], zs[j]);  // along Y
        glVertex3f(xs[i], ys[1], zs[j]);
        glVertex3f(xs[i], ys[j], zs[0]);  // along Z
        glVertex3f(xs[i], ys[j], zs[1]);
      }
    glEnd();
  }
  glPopAttrib();
  glPopMatrix();
}

void TAGLScene::DrawMarker() {
  glPushMatrix();
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Does by hand what ApplyTransform does later for the objects, because the matrix is not yet
  // scaled here.
  const TAPoint4 p{(MarkerPoint.x - Centre[0]) * SceneScale[0],
                   (MarkerPoint.y - Centre[1]) * SceneScale[1],
                   (MarkerPoint.z - Centre[2]) * SceneScale[2], 1};
  const float a = 0.04f * GlyphUnit, b = 0.06f * GlyphUnit, c = 0.05f * GlyphUnit;
  const TAPoint4 halfR = Scaled(ScreenRight, a / 2), cU = Scaled(ScreenUp, c);
  // q is the upper left corner of the arrow tip, whose point is at p; the shaft stands on that
  // upper edge. All offsets follow the screen directions, so the arrow faces the viewer.
  const TAPoint4 q = Add(SubPoint3D(p, halfR), cU);
  Colour(MarkerTipColor);
  glBegin(GL_TRIANGLES);
  Vertex(p);
  Vertex(q);
  Vertex(Add(Add(p, halfR), cU));
  glEnd();
  const TAPoint4 bU = Scaled(ScreenUp, b), aR = Scaled(ScreenRight, a);
  Colour(MarkerShaftColor);
  glBegin(GL_QUADS);
  Vertex(q);
  Vertex(Add(q, bU));
  Vertex(Add(Add(q, bU), aR));
  Vertex(Add(q, aR));
  glEnd();
  glPopAttrib();
  glPopMatrix();
}

void TAGLScene::ApplyTransform() {
  glScalef(SceneScale[0], SceneScale[1], SceneScale[2]);
  // The last matrix call acts first on a vertex: the centre is subtracted and then the scale
  // applied, as DrawMarker computes it.
  glTranslatef(-Centre[0], -Centre[1], -Centre[2]);
  // MouseRay inverts these values later, outside a paint, so they must describe the finished
  // transform.
  glGetIntegerv(GL_VIEWPORT, ViewportInts.data());
  glGetDoublev(GL_MODELVIEW_MATRIX, ModelviewMatrix.data());
  glGetDoublev(GL_PROJECTION_MATRIX, ProjectionMatrix.data());
}

void TAGLScene::DrawObjects(int w, int h) {
  for (int i = 0; i < ObjectCount; ++i)
    if (Objects[i]->Visible) Objects[i]->Draw();
  // Legends come last because they switch the viewport.
  if (LegendChars > 0) DrawLegends(w, h);
}

// ---- colour ramp and drawing states ----------------------------------------------------------

namespace {

// Palette kind -2 uses this table and kinds below -2 the next one, both in RampTexels and in
// TableColor.
constexpr std::uint8_t kTableA[16][3] = {
    {0, 0, 255},   {40, 40, 255}, {0, 120, 255}, {0, 160, 240}, {0, 200, 220},  {0, 220, 160},
    {0, 232, 72},  {0, 255, 0},   {100, 255, 0}, {192, 255, 0}, {255, 255, 48}, {255, 224, 0},
    {255, 176, 0}, {255, 128, 0}, {255, 66, 0},  {255, 0, 0}};
constexpr std::uint8_t kTableB[16][3] = {
    {13, 10, 30},    {26, 20, 74},    {26, 32, 90},    {26, 44, 111},
    {0, 62, 123},    {0, 101, 130},   {0, 121, 124},   {0, 156, 38},
    {71, 160, 19},   {142, 163, 0},   {172, 168, 0},   {234, 178, 73},
    {255, 182, 147}, {255, 197, 180}, {255, 234, 234}, {255, 255, 255}};

std::uint8_t RampByte(double v) {
  // The value is masked, not clamped, so colour parts must lie between 0 and 1: 256 would turn
  // into 0.
  return std::uint8_t(int(std::nearbyint(v)) & 0xFF);
}

void GLNormal(TAPoint4& n, const TAPoint4& v) {
  // Both stores the unit normal in n and issues it to OpenGL, so it has to be called before the
  // vertices it applies to.
  n = v;
  NormalizePoint3D(n);
  n.w = 0;
  glNormal3fv(&n.x);
}

}  // namespace

std::vector<std::uint8_t> RampTexels(int kind, const TAPoint4& colourMin, const TAPoint4& colourMax,
                                     int width) {
  // Filling with 255 makes alpha opaque in advance; the loop writes just the three colour bytes.
  std::vector<std::uint8_t> t(std::size_t(std::max(width, 0)) * 4, 255);
  const float lo[3] = {colourMin.x, colourMin.y, colourMin.z};
  const float hi[3] = {colourMax.x, colourMax.y, colourMax.z};
  for (int i = 0; i < width; ++i) {
    std::uint8_t* p = &t[std::size_t(i) * 4];
    if (kind >= 0) {
      // More bands than texels: bands of one texel.
      const int step = kind == 0 ? 1 : std::max(width / kind, 1);
      // All texels of a band take the colour at its first texel: with width 256 and kind 4, texels
      // 64 to 127 use 64 / 255, about a quarter of the way.
      const int q = i / step * step;
      for (int c = 0; c < 3; ++c)
        p[c] = RampByte(double(lo[c] + (hi[c] - lo[c]) * float(q) / float(width - 1)) * 255);
    } else if (kind == -1) {
      const TRGB rgb = TAGLScene::RampColor(float(i), 0, float(width - 1));
      p[0] = rgb.r, p[1] = rgb.g, p[2] = rgb.b;
    } else {
      const int step = std::max(width / 16, 1);
      // Texels left over by the division join the last band: with width 40 the step is 2, and
      // texel 36 would be band 18 but takes 15.
      const int band = i / step < 16 ? i / step : 15;
      const std::uint8_t* rgb = (kind == -2 ? kTableA : kTableB)[band];
      p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
    }
  }
  return t;
}

TAPoint4 TableColor(int table, int n) {
  const int entry = n < 0 ? 0 : n > 15 ? 15 : n;
  const std::uint8_t* rgb = (table == 0 ? kTableA : kTableB)[entry];
  return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1};
}

void TAGLScene::SetColorRamp(int kind, const TAPoint4& colourMin, const TAPoint4& colourMax) {
  RampKind = kind;
  RampColorMin = colourMin;
  RampColorMax = colourMax;
  // Zero makes the next RampTextureState(true) build a texture with the new colours; none is built
  // here, where no context need be current.
  RampTexture = 0;
}

unsigned TAGLScene::BuildRampTexture() {
  GLint n = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
  // n stays 0 if the query fails, so this also covers that case; RampTextureState then returns
  // false and the object is not drawn.
  if (n < 32) return 0;
  n = std::min(n, GLint(256));
  const std::vector<std::uint8_t> texels = RampTexels(RampKind, RampColorMin, RampColorMax, n);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Coordinates past either end must not wrap round to the colour of the opposite end.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, n, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // The texel is multiplied by the current colour, which is why drawing code sets white first.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  return name;
}

TRGB TAGLScene::RampColor(float v, float lo, float hi) {
  // Equal ends: the colour of the minimum.
  double d = hi == lo ? 0 : double((v - lo) * 2 / (hi - lo));
  // A NaN value takes the colour of the minimum, and values outside the range take those of its
  // ends.
  d = std::clamp(std::isnan(d) ? 0.0 : d, 0.0, 2.0);
  const double q = M_PI / 2;
  double r = 0, g = 0, b = 0;
  // The lower half runs from blue to green, the upper from green to red. The amplitude of 390 is
  // cut at 255, which keeps the mixed colours bright: value 2.5 in 0 to 10 gives d = 0.5 and 276
  // for both green and blue, hence (0, 255, 255).
  if (d <= 1) {
    g = 390 * std::sin(d * q);
    b = 390 * std::cos(d * q);
  } else {
    r = 390 * std::sin((d - 1) * q);
    g = 390 * std::cos((d - 1) * q);
  }
  const auto byte = [](double c) {
    return std::uint8_t(std::nearbyint(std::clamp(c, 0.0, 255.0)));
  };
  return {byte(r), byte(g), byte(b)};
}

bool TAGLScene::RampTextureState(bool on) {
  if (!on) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPopAttrib();
    glPopMatrix();
    return true;
  }
  // Built at first use, because a context is current while drawing.
  if (RampTexture == 0) RampTexture = BuildRampTexture();
  // Nothing has been pushed yet at this point, so after false the caller must not call this with
  // false.
  if (RampTexture == 0) return false;
  glPushMatrix();
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Moves filled faces slightly back in depth, so that lines in the same plane stay visible.
  glPolygonOffset(1, 1);
  glBindTexture(GL_TEXTURE_2D, RampTexture);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  return true;
}

void TAGLScene::PlainState(bool on) {
  // Calls must be paired: on pushes the matrix and attributes that off pops.
  if (on) {
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
  } else {
    glPopAttrib();
    glPopMatrix();
  }
}

void TAGLScene::BlendState(bool on) {
  if (on) {
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
    // The scene's scale also stretches normals; without renormalising, the lighting would change
    // with the box size.
    glEnable(GL_NORMALIZE);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_NORMALIZE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glPopAttrib();
    glPopMatrix();
  }
}

void QuadNormal(TAPoint4& n, const TAPoint4& a, const TAPoint4& b, const TAPoint4& c,
                const TAPoint4& d) {
  // Crossing the diagonals still works when two neighbouring corners coincide. For the square
  // (0,0), (1,0), (1,1), (0,1) they are (1, 1) and (-1, 1), which gives +z.
  GLNormal(n, VectorCross(SubPoint3D(c, a), SubPoint3D(d, b)));
}

void QuadNormalXYZ(TAPoint4& n, float ax, float ay, float az, float bx, float by, float bz,
                   float cx, float cy, float cz, float dx, float dy, float dz) {
  QuadNormal(n, {ax, ay, az, 1}, {bx, by, bz, 1}, {cx, cy, cz, 1}, {dx, dy, dz, 1});
}

void TriangleNormal(TAPoint4& n, const TAPoint4& a, const TAPoint4& b, const TAPoint4& c) {
  // The normal points towards the side from which a, b, c run counterclockwise.
  GLNormal(n, VectorCross(SubPoint3D(b, a), SubPoint3D(c, a)));
}

void TAGLScene::PostError(const QString& text) {
  // Only stores the text, since this is called in the middle of drawing; paintGL and
  // RenderToBitmap deliver it afterwards.
  PendingErrors_.push_back(text);
}

void TAGLScene::FlushErrors() {
  std::vector<QString> errors;
  // The list is emptied first, so an error posted by a handler joins a new list and does not
  // disturb this loop. Without a handler the texts are dropped.
  errors.swap(PendingErrors_);
  if (OnError)
    for (const QString& e : errors) OnError(e);
}

// ---- off-screen picture -----------------------------------------------------------------------

struct TAGLScene::BitmapContext {
  // Members are destroyed in reverse order, so the context goes before the surface it was used
  // with.
  QOffscreenSurface surface;
  QOpenGLContext context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  // The frame buffer goes with its context current; then no context is current.
  ~BitmapContext() {
    if (fbo && context.makeCurrent(&surface)) fbo.reset();
    if (QOpenGLContext::currentContext() == &context) context.doneCurrent();
  }
};

QImage CreateDIBBitmap(int width, int height) {
  QImage bitmap(width, height, QImage::Format_RGB888);
  bitmap.fill(Qt::black);
  return bitmap;
}

bool TAGLScene::SaveToPNG(const QString& fileName, int width, int height, const QString& caption) {
  QImage bitmap = CreateDIBBitmap(width, height);
  // False means that the off-screen context could not be made current; other failures, including
  // those of writing, arrive as SceneError.
  if (!RenderToBitmap(bitmap, caption)) return false;
  // The file is replaced only when the whole picture is written.
  QSaveFile file(fileName);
  QImageWriter writer(&file, "png");
  QString error;
  if (!file.open(QIODevice::WriteOnly))
    error = file.errorString();
  else if (!writer.write(bitmap))
    error = writer.errorString();
  else if (!file.commit())
    error = file.errorString();
  if (!error.isEmpty())
    throw SceneError(QString("Не удалось записать файл %1: %2").arg(fileName, error).toStdString());
  return true;
}

bool TAGLScene::CreateBitmapContext(QImage& bitmap) {
  // Stored in the member before anything can fail, so the guard in RenderToBitmap also frees a
  // half-built context.
  Bitmap_ = std::make_unique<BitmapContext>();
  BitmapContext& b = *Bitmap_;
  b.surface.setFormat(SceneFormat());
  b.surface.create();
  b.context.setFormat(SceneFormat());
  if (!b.surface.isValid() || !b.context.create()) throw SceneError(kCreateContextError);
  if (!b.context.makeCurrent(&b.surface)) return false;
  // A null picture (no size, or too large to hold) has no frame buffer either.
  if (bitmap.isNull()) throw SceneError(kChoosePixelFormatError);
  b.fbo =
      std::make_unique<QOpenGLFramebufferObject>(bitmap.size(), QOpenGLFramebufferObject::Depth);
  if (!b.fbo->isValid()) throw SceneError(kChoosePixelFormatError);
  // Clears old errors so that the code reported below belongs to the bind. The limit of 16 ends
  // the loop even if the context keeps returning errors.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  if (!b.fbo->bind()) throw SceneError(kSetPixelFormatError + std::to_string(glGetError()));
  // The widget's lists do not exist in this context, so the font is built again, for the picture's
  // pixel ratio of 1.
  UseFontBitmaps(TextFont, 1, kFontListBase);
  b.context.doneCurrent();
  // The legend text keeps its pixel size in the picture.
  UpdateLegendMetrics(bitmap, bitmap.height());
  return true;
}

bool TAGLScene::MakeBitmapContextCurrent() {
  return Bitmap_->context.makeCurrent(&Bitmap_->surface) && Bitmap_->fbo->bind();
}

bool TAGLScene::RenderToBitmap(QImage& bitmap, const QString& caption) {
  if (bitmap.format() != QImage::Format_RGB888)
    bitmap = std::move(bitmap).convertToFormat(QImage::Format_RGB888);
  QOpenGLContext* saved = QOpenGLContext::currentContext();
  // Making a context current again needs its surface too, so both are remembered.
  QSurface* savedSurface = saved ? saved->surface() : nullptr;
  const auto restoreContext = [&] {
    if (saved)
      saved->makeCurrent(savedSurface);
    else if (QOpenGLContext* c = QOpenGLContext::currentContext())
      c->doneCurrent();
  };
  // The lambda gives the guards a scope: they have put the screen's state back before the code
  // after it runs, also on failure. They undo in reverse: marker, view values, then the off-screen
  // context and the paint lock.
  const bool rendered = [&] {
    if (isValid()) makeCurrent();
    PaintBlocked = true;
    ScopeExit unblock{[&] {
      Bitmap_.reset();
      PaintBlocked = false;
      restoreContext();
    }};
    // The screen's view, which the picture's overwrites: a pick after the export uses the
    // screen's matrices again.
    // The ramp texture of the screen's context is not the picture's.
    const auto screen =
        std::tuple(SceneWidth, SceneHeight, GlyphUnit, LegendLineHeight, LegendWidth, ViewportInts,
                   ModelviewMatrix, ProjectionMatrix, RampTexture);
    ScopeExit keepScreen{[&] {
      std::tie(SceneWidth, SceneHeight, GlyphUnit, LegendLineHeight, LegendWidth, ViewportInts,
               ModelviewMatrix, ProjectionMatrix, RampTexture) = screen;
    }};
    // Forces a ramp texture to be built in the picture's context; the guard brings back the
    // screen's name.
    RampTexture = 0;
    if (!CreateBitmapContext(bitmap) || !MakeBitmapContextCurrent()) return false;
    const bool marker = ShowMarker;
    ShowMarker = false;
    ScopeExit keepMarker{[&] { ShowMarker = marker; }};
    const int w = std::abs(bitmap.width()), h = std::abs(bitmap.height());
    SetupView(w, h);
    DrawScene();
    ApplyTransform();
    // Objects drop resources tied to the screen's context before they draw in this one.
    for (int i = 0; i < ObjectCount; ++i) Objects[i]->SceneResized();
    DrawObjects(w, h);
    glFinish();
    // QImage pads its rows to 4 bytes, and so must the read: a row of 5 pixels has 15 bytes and
    // takes 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bitmap.bits());
    // OpenGL delivers the bottom row first, while QImage starts at the top.
    bitmap.mirror(false, true);
    return true;
  }();
  if (!rendered) return false;
  // The screen's size handling, in the widget's context: the legend metrics and every object's
  // context-bound resources for the screen again.
  if (isValid()) makeCurrent();
  WMSize();
  restoreContext();
  if (!caption.isEmpty()) {
    // The caption is painted on the finished image, after the flip; drawn earlier it would be
    // upside down. The ascent is added because drawText takes the baseline position.
    QPainter p(&bitmap);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(TextFont);
    p.setPen(TextFontColor.isValid() ? TextFontColor
                                     : QGuiApplication::palette().color(QPalette::WindowText));
    p.drawText(QPoint(2, 2 + QFontMetrics(TextFont, &bitmap).ascent()), caption);
  }
  // Delivered once the contexts are restored and painting is unblocked, as a handler may open a
  // box.
  FlushErrors();
  return true;
}

}  // namespace scene
