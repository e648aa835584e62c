// Patch surfaces as facets: the triangulation of a planar contour by cutting ears, whose test
// is the circumcircle of the corner.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

}  // namespace co
