// The free surface as polygons: in every interface cell the segments in which the iso-line 0.5
// of the node values crosses the cell's faces, chained into one polygon (a facet) oriented along
// the cell's VOF gradient; in a case one cell thick along an axis the facet of a cell is the
// quadrilateral of its two segments across that thickness.
//
// Two points are equal for a record when every coordinate differs by less than 0.001 times the
// record's cell size along it. The facets of one build live until the next; each process builds
// those of its own cells and exchanges nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/equation/uskFlux.h"

namespace hc {

using AcPoint3 = std::array<float, 3>;

struct VOFSegment {
  AcPoint3 p1{}, p2{};
};

// An interface cell: its segments (seg.size() of them at first.. of the build's store), its VOF
// gradient (orients the facet) and its extents (the reference of the point comparisons).
struct VOFFacetCell {
  std::int32_t first = 0, nseg = 0, capacity = 0;
  AcPoint3 grad{}, size{};
};

// A facet: its points in polygon order (none: the cell has no facet).
struct VOFFacet {
  std::vector<AcPoint3> points;
  std::int32_t npoints() const { return static_cast<std::int32_t>(points.size()); }
};

// The facets of one build: the numbering of the cells (clMapFacetVOF: 0 none, k the record k),
// the records, their segments, the thin axis of a 2-D case (1..3, 0 none) and the counters.
struct AcVOFFacets {
  std::vector<VOFFacetCell> cells;  // record k at k - 1
  std::vector<VOFSegment> segs;
  int iDir2D = 0;
  std::int32_t nFacetCells = 0, nPoints = 0, nFacets = 0, nSize = 0;
};

// Whether p and q are equal for a record of the size.
bool acVOFPointsEqual(const AcPoint3& p, const AcPoint3& q, const AcPoint3& size);

// The segment of a face of n nodes with values v and points P: walking the edges (1,2) … (n,1),
// each crossing of 0.5 between a node below 0.4999 and one above 0.5001 (interpolated), then the
// edge's end node when it lies in the band; the first two points found. False with fewer.
bool acFaceIsoSegment(std::span<const float> v, std::span<const AcPoint3> P, VOFSegment& s);

// Appends the segment to record k (from 1) unless an equal one (either way round) is there.
void acAddVOFSegment(AcVOFFacets& f, std::int32_t k, const VOFSegment& s);

// The facet of record k: its segments chained from the first one's end (five passes up to seven
// segments, one fewer than the segments beyond), the closing point dropped, then oriented; none
// when a segment stays free. In a 2-D case only a record of two segments has a facet, the
// quadrilateral of the two run against each other along the thin axis.
VOFFacet GetVOFfacet(const AcVOFFacets& f, std::int32_t k);

// Reverses the facet's points when its right-hand normal ((P2 − P1) × (P3 − P1)) points against
// the record's gradient; a facet of fewer than three points keeps its order.
void acOrientVOFFacet(const VOFFacetCell& r, VOFFacet& facet);

// What the builder of the unstructured grid reads: the grid with its node lists (parallel: the
// sub-domain lists of a parallel run), the current phase cells and faces, the interface marks
// clMapVOFCV, CELL_NODES (node n at n), clVOF_GRAD (three per cell from cell lo) and the
// numbering it writes, clMapFacetVOF.
struct UskVOFFacetKit {
  const UskGridService* s = nullptr;
  bool parallel = false;
  UskView<const std::int32_t> mark;
  UskView<const float> ndVOF;
  const float* grad = nullptr;
  i32 lo = 1;
  UskView<std::int32_t> number;
};

// Numbers the interface cells (mark bit 2) of the phase list, fills their records from the
// faces (the phase faces, the contact faces, the boundary faces) and counts the facets. Without
// an interface cell nothing is kept and the counters are 0.
void uskBuildVOFFacets(const UskVOFFacetKit& k, AcVOFFacets& f);

}  // namespace hc
