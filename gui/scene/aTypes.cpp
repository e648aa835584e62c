/*
 * Does the arithmetic on scene points and turns stored colours into GL colours. The vector
 * routines build on one another: TriangleAxis takes two edges with SubPoint3D, crosses them,
 * normalises the product and compares its components through SameFloat. On the colour side
 * ColorToGLColor passes through ColorToRGB, which looks a desktop element up in a constant table
 * and then in the application's palette. Nothing is cached between calls, so the routines can be
 * called in any order.
 */
#include "gui/scene/aTypes.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace scene {

TAPoint4 MakePoint3D(float x, float y, float z, float w) {
  return {x, y, z, w};
}

void SetPoint3D(TAPoint4& p, float x, float y, float z, float w) {
  p = {x, y, z, w};
}

void AssignPoint3D(TAPoint4& dest, const TAPoint4& src) {
  dest = src;
}

TPoint3D Point3D(float x, float y, float z) {
  return {x, y, z};
}

float Point3DLength(const TAPoint4& p) {
  return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// The length is taken before p is overwritten, so all three components are divided by the same
// number: (3, 0, 4, 1) becomes (0.6, 0, 0.8, 0). A caller that ignores the nullptr goes on with
// the zero vector it passed in.
TAPoint4* NormalizePoint3D(TAPoint4& p) {
  const float l = Point3DLength(p);
  if (l == 0) return nullptr;
  p = {p.x / l, p.y / l, p.z / l, 0};
  return &p;
}

float VectorDot(const TAPoint4& a, const TAPoint4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

TAPoint4 VectorCross(const TAPoint4& a, const TAPoint4& b) {
  // Right-handed: X × Y, (1, 0, 0) and (0, 1, 0), gives (0, 0, 1), and swapping the operands flips
  // the sign.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

TAPoint4 SubPoint3D(const TAPoint4& a, const TAPoint4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

bool SameFloat(float a, float b) {
  // Needed because the relative test below is strict: for two zeros it would ask 0 < 0 and call
  // them different.
  if (std::fabs(a) < 1e-16f && std::fabs(b) < 1e-16f) return true;
  return std::fabs(a - b) < (std::fabs(a) + std::fabs(b)) * 1e-4f;
}

bool SameVector(const TAPoint4& a, const TAPoint4& b, bool AsDirection) {
  const float la = Point3DLength(a);
  const float lb = Point3DLength(b);
  // A zero vector would make 0 / 0 here; a comparison with NaN is false, so the answer is then
  // false.
  if (AsDirection)
    return std::fabs(a.x / la - b.x / lb) < 1e-4f && std::fabs(a.y / la - b.y / lb) < 1e-4f &&
           std::fabs(a.z / la - b.z / lb) < 1e-4f;
  // The tolerance follows the mean length: lengths 3 and 5 allow a difference below 4e-4 in each
  // component.
  const float tol = (la + lb) * 0.5f * 1e-4f;
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

int TriangleAxis(const TAPoint4& p1, const TAPoint4& p2, const TAPoint4& p3, const TAPoint4&) {
  TAPoint4 n = VectorCross(SubPoint3D(p2, p1), SubPoint3D(p3, p1));
  // The result may be ignored: a degenerate triangle leaves n at zero, which fails the three tests
  // below and ends in 0.
  NormalizePoint3D(n);
  // A component passes from about 0.9998 on, a tilt of roughly 1.1 degrees. Corners (0,0,0),
  // (1,0,0), (0,1,0) give the normal (0,0,1) and so 3; with the last two swapped the result is -3.
  if (SameFloat(std::fabs(n.x), 1)) return n.x > 0 ? 1 : -1;
  if (SameFloat(std::fabs(n.y), 1)) return n.y > 0 ? 2 : -2;
  if (SameFloat(std::fabs(n.z), 1)) return n.z > 0 ? 3 : -3;
  return 0;
}

namespace {

// The desktop scheme's elements by number, as the palette of the application shows them.
struct SchemeColour {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};
// The position in the table is the element's number, so rows must keep their order and unused
// numbers their place.
constexpr std::array<SchemeColour, 32> kScheme = {{
    {QPalette::Active, QPalette::Button},             // 0 scroll bar
    {QPalette::Active, QPalette::Window},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},          // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},        // 3 inactive caption
    {QPalette::Active, QPalette::Window},             // 4 menu
    {QPalette::Active, QPalette::Base},               // 5 window
    {QPalette::Active, QPalette::Shadow},             // 6 window frame
    {QPalette::Active, QPalette::WindowText},         // 7 menu text
    {QPalette::Active, QPalette::Text},               // 8 window text
    {QPalette::Active, QPalette::HighlightedText},    // 9 caption text
    {QPalette::Active, QPalette::Window},             // 10 active border
    {QPalette::Inactive, QPalette::Window},           // 11 inactive border
    {QPalette::Active, QPalette::Dark},               // 12 application workspace
    {QPalette::Active, QPalette::Highlight},          // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},    // 14 highlighted text
    {QPalette::Active, QPalette::Button},             // 15 button face
    {QPalette::Active, QPalette::Mid},                // 16 button shadow
    {QPalette::Disabled, QPalette::Text},             // 17 grey text
    {QPalette::Active, QPalette::ButtonText},         // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText},  // 19 inactive caption text
    {QPalette::Active, QPalette::Light},              // 20 button highlight
    {QPalette::Active, QPalette::Shadow},             // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},           // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},        // 23 tool tip text
    {QPalette::Active, QPalette::ToolTipBase},        // 24 tool tip background
    {QPalette::Active, QPalette::Window},             // 25 (not used)
    {QPalette::Active, QPalette::Link},               // 26 hot light
    {QPalette::Active, QPalette::Highlight},          // 27 gradient of the active caption
    {QPalette::Inactive, QPalette::Highlight},        // 28 gradient of the inactive caption
    {QPalette::Active, QPalette::Highlight},          // 29 menu highlight
    {QPalette::Active, QPalette::Window},             // 30 menu bar
    {QPalette::Active, QPalette::Window},             // 31 form
}};

}  // namespace

TColor ColorToRGB(TColor colour) {
  // The top byte must be exactly 0x80 to mean a desktop element; any other top byte is dropped, so
  // 0x02123456 gives 0x123456.
  if ((colour & 0xFF000000u) != kSystemColor) return colour & 0xFFFFFFu;
  const unsigned n = colour & 0xFFu;
  // Guards the table index: the low byte can reach 255 but the table ends at 31, and higher
  // numbers give black.
  if (n >= kScheme.size()) return 0;
  // The palette is read anew on each call, so a changed desktop scheme shows at the next
  // conversion.
  const QColor c = QGuiApplication::palette().color(kScheme[n].group, kScheme[n].role);
  return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

TAPoint4 ColorToGLColor(TColor colour, float alpha) {
  const TColor c = ColorToRGB(colour);
  // The shift binds tighter than the mask, so each byte is moved down first: 0x00FF0000 gives (0,
  // 0, 1, alpha).
  return {float((c & 0xFF) / 255.0), float((c >> 8 & 0xFF) / 255.0),
          float((c >> 16 & 0xFF) / 255.0), alpha};
}

TAPoint4 RGBToGLColor(TRGB rgb, float alpha) {
  return {float(rgb.r / 255.0), float(rgb.g / 255.0), float(rgb.b / 255.0), alpha};
}

}  // namespace scene
