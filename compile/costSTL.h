// Patch surfaces as STL facets for inspection: a contour patch as a prism (its caps from the
// triangulation of the contour by cutting ears, whose test is the circumcircle of the
// corner), a box face as a quadrilateral, a surface patch triangle by triangle. On a
// cylindrical grid (radius, angle, axial) the facets are written in Cartesian coordinates,
// and faces that sweep an angle are cut into pieces of about 5 degrees.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "compile/coGEO.h"
#include "ftools/AtSTL.h"
#include "ftools/atVector.h"

namespace co {

// The points of a contour in its two in-plane coordinates: point k (1-based) is (a[k-1],
// b[k-1]).
struct CostPoints {
  std::span<const float> a, b;
};

// A triangle of contour point numbers; t1 = 0 marks an empty slot.
struct CostTriangle {
  std::int32_t t1 = 0, t2 = 0, t3 = 0;
  bool empty() const { return t1 == 0; }
};

// What the ear test says of a corner.
enum class CostEar {
  Ear = 1,          // no other point on or inside the circumcircle
  EarOnCircle = 2,  // another point on the circumcircle
  NotEar = 3,       // a point strictly inside the circumcircle, or collinear points
  Collinear = 4,    // a corner of zero area
  Reflex = 5,       // a corner turning clockwise
};

// Centre (xc, yc) and squared radius r2 of the circle through A, B and C (two coordinates
// each); all three -999 when the points are collinear.
void costCircumcircle(const float* A, const float* B, const float* C, float& xc, float& yc,
                      float& r2);

// The ear test of the corner (prev, cur, next) against the points still in the list.
CostEar costClassifyEar(std::span<const std::int32_t> list, const CostPoints& p, std::int32_t prev,
                        std::int32_t cur, std::int32_t next);

// Cuts the first ear of the polygon of the listed points: its triangle, its middle point
// removed from the list. Three points are taken as they are. With no ear (a clockwise or
// degenerate contour) the triangle is empty and the list unchanged.
CostTriangle costCutEar(std::vector<std::int32_t>& list, const CostPoints& p);

// Triangulates the polygon of the n listed points: n-2 cuts, one triangle slot each (empty
// where a cut found no ear). A counter-clockwise simple contour gives n-2 triangles. Returns
// the number of slots.
std::int32_t costTriangulatePolygon(std::int32_t n, std::vector<std::int32_t>& list,
                                    const CostPoints& p, std::vector<CostTriangle>& tri);

// The angle of one piece of a face that sweeps an angle (5 degrees in radians).
inline constexpr float kStlAngleStep = 0.0872664f;

// The prism of the fitted contour (points 1..n, point n+1 closing it) along its axis from its
// start over its length: the bottom cap, and when the length is not negative the top cap and
// the side walls. A clockwise contour is reversed first, so that it has ears.
void costStl2DPatch(ft::AtSTLSave& st, const CoContour& c, bool cylindrical);

// One box face with the corners A, B, C, D and its face code (1 an X face, 2 a Y face, 3 a Z
// face), when IsSaveStlObj is set.
void costStlQuad(ft::AtSTLSave& st, bool IsSaveStlObj, bool cylindrical, ft::Vec3 A, ft::Vec3 B,
                 ft::Vec3 C, ft::Vec3 D, int facecode);

// The triangles of a surface patch, one facet each.
void costStl3DPatch(ft::AtSTLSave& st, std::span<const CoTriangle> tri);

}  // namespace co
