// Polyhedral cells and rays of cells of the unstructured grid.
//
// Polyhedral cells: a cut cell (kind 25) is a hexahedron of which its cut code keeps some of
// the 20 points of a quadratic hexahedron. For output it becomes either one 20-node quadratic
// hexahedron whose absent points take the nodes of present neighbours, or (IsSplitPH) standard
// cells: a hexahedron and a wedge when the cell is a pentagonal prism, else pyramids and
// tetrahedra around one added centre node. The k-th cell that gets a centre node, in cell
// order, gets node NoNodes + k.
//
// Rays of cells: before the cut cells are built, crossings of volume boundaries that lie very
// near a grid node are moved onto it and crossings near the two ends of a ray are moved just
// outside the domain, so that no cut cell gets a sliver; the rays along the edges of one cell
// can be printed into the grid debug log before and after.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coIO.h"
#include "compile/cousGEO.h"
#include "compile/cousRAY.h"
#include "compile/cousdata.h"
#include "ftools/atCutHex.h"

namespace co {

// ---- polyhedral cells -------------------------------------------------------------------

// What the polyhedral output of the whole grid holds (counts of the VTK writers).
struct CoPHOutput {
  std::int32_t NoVTKCells = 0;    // output cells, each sub-cell counted
  std::int32_t CellListSize = 0;  // sum over the output cells of node count + 1; on the cut
                                  // grid without splitting the cut-cell builder keeps it
  std::vector<std::int32_t> PHCentreCells;  // cells that get a centre node, in cell order
  std::vector<std::uint8_t> NoPHlinCells;   // per cut cell, in cell order: its sub-cell count
};

inline constexpr int kMaxSubCells = 32;
inline constexpr int kSubCellNodes = 20;

// The sub-cells of one cut cell: types (VTK codes) and nodes, zero-filled after the last node.
struct CoSubCells {
  int count = 0;
  std::array<CoCellKind, kMaxSubCells> types{};
  std::array<std::array<std::int32_t, kSubCellNodes>, kMaxSubCells> nodes{};
};

// How one cut cell splits: sub-cells, their connectivity size, whether it needs a centre node.
struct CoSplitCount {
  int subcells = 0;
  int size = 0;
  bool centre = false;
};

// A node of a face with its hexahedron point number.
struct CoNodePoint {
  std::int32_t node = 0;
  int point = 0;
};

// The faces of cut cell `cell` (rows as the core's cut faces: count, then up to 6 entries),
// once in node numbers and once in hexahedron point numbers.
void coCellCutFaces(const CousGrid& g, std::int32_t cell, ft::CutFaces& nodes,
                    ft::CutFaces& points);
// Axis (1-3) of a pentagonal prism: its two faces across that axis have 5 points and the
// others (the cut face included) 4; 0 for any other cell.
int coPentaPrismAxis(const ft::CutFaces& faces);
// Sub-cells, connectivity size and centre-node need of cut cell `cell` when it is split.
CoSplitCount coCellSplitCount(const CousGrid& g, std::int32_t cell);
// Counts the output cells and the connectivity size of the whole grid and lists the cells
// that need a centre node and the sub-cell count of every cut cell. A list that cannot be
// allocated is an error (message 68 and the list's name).
void unParAddNodes(CoDiag& d, const CousGrid& g, const CousGridKeys& keys, CoPHOutput& out);
// The sub-cells of cut cell `cell`; `centres` counts the centre nodes given so far (start at 0
// and pass the same counter for every cut cell in cell order).
void coCellPolyhedron(const CousGrid& g, bool IsSplitPH, std::int32_t cell, CoSubCells& out,
                      std::int32_t& centres);

// Reverses the first n entries of the list.
template <class T>
void coReverseList(T* list, int n) {
  std::reverse(list, list + n);
}
// Moves every one of the first n entries k places on, cyclically (entry i goes to i + k);
// -n <= k <= n, a negative k moves them back.
template <class T>
void coRotateList(T* list, int n, int k) {
  if (n <= 0) return;
  const int back = ((-k) % n + n) % n;  // entries that move from the front to the end
  std::rotate(list, list + back, list + n);
}
// Rotates the first n entries so that the first one equal to v comes first; its former
// position (1-based), or 0 (list unchanged) when none is.
template <class T>
int coRotateToValue(T* list, int n, T v) {
  for (int k = 0; k < n; ++k)
    if (list[k] == v) {
      coRotateList(list, n, -k);
      return k + 1;
    }
  return 0;
}
// The point across direction dir (0-2) from a point of the face at the low end of that
// direction; 0 for any other point.
int coOppositePoint(int dir, int point);
// Rotates the n pairs so that pair s + 1 comes first.
void coRotatePairs(CoNodePoint* pairs, int n, int s);
// Rotates the n pairs so that the pair of point p comes first; its former position (1-based),
// or 0 (pairs unchanged) when no pair holds p.
int coRotatePairsTo(CoNodePoint* pairs, int n, int p);

// ---- rays of cells ------------------------------------------------------------------------

// Lines of a text file as the debug prints make them.
using CoLines = std::vector<std::string>;

// Moves the first and the last crossing of every ray, when it is a volume boundary lying
// within 0.1 of the end cell's width of the domain's low (high) end, to 0.1 of that width
// outside the domain.
void coMoveBoundaryCrossings(CousRays& rays, const CousBaseGrid& g);
// Snaps every volume-boundary crossing that lies within CriFracEdge of a cell's width of a
// grid line (but not within 0.001) onto that line, and moves the volume-boundary crossings of
// the other rays through the node it lands on onto the node when they lie within the width of
// the adjacent cell. Returns the number of crossings moved.
int coSnapRayCrossings(CousRays& rays, const CousBaseGrid& g, float CriFracEdge);
// The grid line (node index 1 .. N + 1) onto which coordinate x snaps, with its coordinate in
// `snapped`; 0 when x does not snap.
int coSnapToGridLine(float x, const CousAxisLines& lines, float CriFracEdge, float& snapped);
// The stage of the crossing moves on the cut grid (nothing without IsCUTCELL): the rays of
// the debug cell into the grid debug log before and after (unless DbgCutCell), the boundary
// moves, the snaps (when CriFracEdge is at least 0.001) and their count in the listing.
// Returns the count.
int coMoveRayCrossings(CoDiag& d, CousRays& rays, const CousBaseGrid& g, const CousGridKeys& keys);

// Debug print of the rays along the edges of cell (ix, iy, iz) into `log`; nothing when `log`
// is null or the cell is not in the grid.
void usPrintRaysOfCells(CoLines* log, std::string_view title, int ix, int iy, int iz,
                        const CousRays& rays, const CousBaseGrid& g);
// Debug print of one ray; F and L are the cell's extent along the ray.
void coPrintRay(CoLines& log, std::string_view label, const RayCrossings& ray, float F, float L);

}  // namespace co
