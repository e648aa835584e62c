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

// Sorts the crossings ascending (flags move with their values, equal values keep their
// order), then merges neighbours of equal flags that lie within max(1e-4 (|a| + |b|), 1e-10)
// of each other: the second one's flag becomes 0.
void costSortCrossings(CostCrossings& c);

// 1 when the number of active crossings at or below x is odd, else 0 (sorted crossings).
std::int32_t coInsideByParity(const CostCrossings& c, float x);

// The crossings of a line of constant first in-plane coordinate c (direction 2: along the
// second coordinate) or of constant second coordinate c (direction 1: along the first) with
// the contour's segments, unsorted.
void costContourCrossings(std::span<const CoSegment> seg, int direction, float c,
                          CostCrossings& out);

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
