// The small value types of the 3D scenes and their vector and colour routines: a point of four
// singles that serves as point, direction and GL colour, a point of three singles, triangles
// and quadrilaterals of such points. Plain records and functions; single precision throughout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace scene {

// A point (w 1), a direction (w 0) or a GL colour (red, green, blue, alpha in 0..1). Handed to
// OpenGL as an array of four floats (&p.x).
struct TAPoint4 {
  float x = 0, y = 0, z = 0, w = 0;
};
static_assert(sizeof(TAPoint4) == 16);

struct TPoint3D {
  float x = 0, y = 0, z = 0;
};
static_assert(sizeof(TPoint3D) == 12);

struct TATriangle {
  std::array<TAPoint4, 3> P;
};
static_assert(sizeof(TATriangle) == 48);
using TTriangles = std::vector<TATriangle>;

// The four corners of a quadrilateral.
struct TARECT {
  std::array<TAPoint4, 4> P;
};
static_assert(sizeof(TARECT) == 64);
using TCubes = std::vector<TARECT>;

// Three bytes red, green, blue, in that order.
struct TRGB {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A colour as the settings keep it: 0x00BBGGRR (red in the low byte), or with the top byte
// 0x80 the colour of an element of the desktop scheme, numbered in the low byte (8 the window
// text, 15 the button face ...).
using TColor = std::uint32_t;
constexpr TColor kSystemColor = 0x80000000u;

TAPoint4 MakePoint3D(float x, float y, float z, float w);
void SetPoint3D(TAPoint4& p, float x, float y, float z, float w);
void AssignPoint3D(TAPoint4& dest, const TAPoint4& src);
TPoint3D Point3D(float x, float y, float z);
// sqrt(x² + y² + z²); w is not used.
float Point3DLength(const TAPoint4& p);
// p divided by its length, w 0, and &p; nullptr and p unchanged when the length is 0.
TAPoint4* NormalizePoint3D(TAPoint4& p);
float VectorDot(const TAPoint4& a, const TAPoint4& b);
// a × b, w 0.
TAPoint4 VectorCross(const TAPoint4& a, const TAPoint4& b);
// a − b, w 0.
TAPoint4 SubPoint3D(const TAPoint4& a, const TAPoint4& b);
// Both below 1e-16 in magnitude, or |a − b| < (|a| + |b|) × 1e-4.
bool SameFloat(float a, float b);
// As directions: the unit vectors agree within 1e-4 per component (a and b not zero). As
// values: the components agree within (|a| + |b|) × 0.5e-4, so two zero vectors differ.
bool SameVector(const TAPoint4& a, const TAPoint4& b, bool AsDirection);
// ±1, ±2 or ±3 when the face's normal (from its first three corners) lies along X, Y or Z
// (tested in that order), the sign of the normal's component; 0 otherwise. p4 is not used.
int TriangleAxis(const TAPoint4& p1, const TAPoint4& p2, const TAPoint4& p3, const TAPoint4& p4);
// The RGB value of a colour, a desktop element's resolved through the application's palette.
TColor ColorToRGB(TColor colour);
TAPoint4 ColorToGLColor(TColor colour, float alpha);
TAPoint4 RGBToGLColor(TRGB rgb, float alpha);

}  // namespace scene
