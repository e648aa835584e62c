// Bodies on the structured grid: which cells of a body patch's box have their centre inside
// the body. A 2-D body (a closed contour extruded along an axis) gives the mask cbody2d over
// its two in-plane axes; a 3-D body (a closed triangulated surface) gives cbody3d over its
// box. The inside test is the parity of the crossings of grid lines through the cell centres
// with the contour or the surface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/costGEO.h"

namespace co {

// One crossing of a grid line: its coordinate along the line and its direction flag (1 where
// the normal points against the line, -1 along it, 0 merged away).
struct CostCrossing {
  float v = 0;
  std::int8_t flag = 0;
};

// The crossings of one grid line; the list grows as needed and keeps its room from line to
// line.
using CostCrossings = std::vector<CostCrossing>;

// Sorts the hits of a line ascending by their coordinate v, the rest of each hit moving with
// it; equal values keep their order. Insertion sort: a line has few hits, and the sort needs
// no room of its own.
template <class Hit>
void coSortHits(std::vector<Hit>& c) {
  for (std::size_t k = 1; k < c.size(); ++k) {
    const Hit x = c[k];
    std::size_t j = k;
    for (; j > 0 && x.v < c[j - 1].v; --j) c[j] = c[j - 1];
    c[j] = x;
  }
}

// Sorts the crossings ascending (coSortHits), then merges neighbours of equal flags that lie
// within max(1e-4 (|a| + |b|), 1e-10) of each other: the second one's flag becomes 0.
void costSortCrossings(CostCrossings& c);

// 1 when the number of active crossings (flag not 0) at or below x is odd, else 0; the hits
// are sorted and carry a coordinate v and a flag.
template <class Hits = CostCrossings>
std::int32_t coInsideByParity(const Hits& c, float x) {
  std::int32_t count = 0;
  for (const auto& k : c) {
    if (k.flag == 0) continue;
    if (k.v > x) break;
    ++count;
  }
  return count % 2;
}

// Where the line of constant first in-plane coordinate c (direction 2: along the second
// coordinate) or of constant second coordinate c (direction 1: along the first) crosses the
// line of the segment: false when c does not lie strictly inside the segment's range across
// the line, or when the normal's component along the line is below normtol in magnitude.
// The coordinate q along the line is computed in double precision.
bool coSegmentCrossing(const CoSegment& s, int direction, double c, double normtol, double& q);

// The crossings of a line of constant first in-plane coordinate c (direction 2: along the
// second coordinate) or of constant second coordinate c (direction 1: along the first) with
// the contour's segments, unsorted.
void costContourCrossings(std::span<const CoSegment> seg, int direction, float c,
                          CostCrossings& out);

// Whether the line along axis q (1 X, 2 Y, 3 Z) through the point (pa, pb) of the cross
// coordinates (Y, Z), (Z, X) or (X, Y) hits the triangle, and where (v along q). The triangle
// is passed over when its normal's component along q is below 1e-6 in magnitude or the point
// lies outside its bounding box (bounds included). In the cross plane the three edge values
// e_k = cross(V_k+1 - V_k, P - V_k) are taken; a value is significant when its magnitude
// exceeds edgetol times the largest of the three, and two significant values of opposite
// signs mean a miss. Edges and vertices therefore hit.
bool coTriangleHit(const CoTriangle& t, float pa, float pb, int q, float edgetol, float& v);

// The triangles sorted into bins over two cross axes: bin (i, j), i = 0 .. na - 1 and
// j = 0 .. nb - 1, covers [alo_i, ahi_i] x [blo_j, bhi_j] (ascending, neighbours touching at
// most; lo = hi for the bins of single grid lines) and lists, ascending, the triangles whose
// bounding box meets it, bounds included. A triangle whose box holds a point of a bin is
// therefore in that bin's list. A NaN bound lists the triangle along the whole axis.
class CoTriangleBins {
 public:
  CoTriangleBins(std::span<const CoTriangle> tri, int qa, int qb, std::span<const float> alo,
                 std::span<const float> ahi, std::span<const float> blo,
                 std::span<const float> bhi);
  std::span<const std::int32_t> at(std::int32_t i, std::int32_t j) const {
    const std::size_t k = bin(i, j);
    return std::span<const std::int32_t>(list_).subspan(start_[k], start_[k + 1] - start_[k]);
  }

 private:
  std::size_t bin(std::int32_t i, std::int32_t j) const {
    return static_cast<std::size_t>(i) + na_ * static_cast<std::size_t>(j);
  }
  std::size_t na_ = 0;
  std::vector<std::size_t> start_;
  std::vector<std::int32_t> list_;
};

// The bins along one axis whose intervals meet [min, max] (bounds included): i1 .. i2, empty
// when i1 > i2; a NaN bound gives every bin.
void coBinRange(std::span<const float> lo, std::span<const float> hi, float min, float max,
                std::int32_t& i1, std::int32_t& i2);

// The crossings of the line along axis q (1 X, 2 Y, 3 Z) through the point (pa, pb) of the
// cross coordinates (Y, Z), (Z, X) or (X, Y) with the triangles (all of them, or those whose
// numbers, 0-based and ascending, are listed), unsorted.
void costSurfaceCrossings(std::span<const CoTriangle> tri, float pa, float pb, int q,
                          CostCrossings& out);
void costSurfaceCrossings(std::span<const CoTriangle> tri, std::span<const std::int32_t> which,
                          float pa, float pb, int q, CostCrossings& out);

// An index box of cells: lo..hi per axis (0 X, 1 Y, 2 Z).
struct CostBox {
  std::array<std::int32_t, 3> lo{1, 1, 1}, hi{0, 0, 0};
  std::int32_t count(int d) const { return hi[d] - lo[d] + 1; }
};

// The patch's index range along each axis, widened by one cell at each end where the inner
// range allows.
CostBox costWidenedBox(const CostGrid& g, const CoPatch& p);

// The axis (1 X, 2 Y, 3 Z) with the fewest lines through a box of nx x ny x nz cells: lines
// along X number ny nz, along Y nz nx, along Z nx ny; on a tie Z wins over Y, Y over X.
int costScanAxis(std::int32_t nx, std::int32_t ny, std::int32_t nz);

// cbody2d: allocated over the in-plane cells of the extrusion axis (1 X, 2 Y, 3 Z): NY x NZ,
// NZ x NX or NX x NY, so that it never outgrows the grid; a mask of another plane is released
// and allocated anew, one of the same plane is kept. Released with the grid arrays.
void costAlloc2DMask(CoDiag& d, CostGrid& g, int axis);
void costFree2DMask(CostGrid& g);
// Builds cbody2d for the 2-D body patch (allocated first over its plane) and sets the
// extrusion axis of the inside test.
void cost2DBodyMask(CoDiag& d, CostGrid& g, const CoPatch& p);
// The scan of the in-plane box (first-axis cells i1..i2 with centres A, second-axis cells
// j1..j2 with centres B) along the lines of the axis with fewer cells.
void costFill2DMask(CostGrid& g, std::span<const CoSegment> seg, std::int32_t i1, std::int32_t i2,
                    std::int32_t j1, std::int32_t j2, const cf::Array1<float>& A,
                    const cf::Array1<float>& B);

// How the triangles of a line are found: every triangle tested, or only those sorted into
// the line's bin beforehand. Both give the same mask.
enum class CostTriangleSearch { All, Bins };

// Allocates cbody3d over the widened box of the 3-D body patch and marks the cells whose
// centre lies inside its surface; costFree3DBody releases it.
void cost3DBodyMask(CoDiag& d, CostGrid& g, const CoPatch& p,
                    CostTriangleSearch search = CostTriangleSearch::Bins);
void costFree3DBody(CostGrid& g);

}  // namespace co
