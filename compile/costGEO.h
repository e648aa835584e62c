// The structured block grid of casebuild: the zones of [XR Grid], [YFI Grid] and [ZZ Grid],
// the face, centre and size arrays built from them, the inner ranges and domain extents, the
// per-cell material arrays, and the rule that turns a coordinate interval into a range of
// cells, which every patch on the grid uses.
//
// The arrays and the routines both programs use on them are casefile/stkgrid.h's; the grid
// file carries them to the solver.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "casefile/stkgrid.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxGridZones = 256;  // zones of one grid section

// Distribution kinds of a zone.
inline constexpr std::int32_t kZoneSymmetric = 0;
inline constexpr std::int32_t kZoneGeometric = 1;
inline constexpr std::int32_t kZoneCosine = 2;
inline constexpr std::int32_t kZoneTanh = 3;

// One Zone statement: length, number of cells, parameter, distribution kind, and once the
// axis is built the first and the last cell the zone covers; the statement's place for the
// findings about the cells it makes.
struct CoGridZone {
  float length = 0;
  std::int32_t cells = 0;
  float param = 0;
  std::int32_t kind = 0;
  std::int32_t first = 0, last = 0;
  CoWhere where;
};

// The zones of one grid section in statement order, their total cell count and the start of
// the axis.
struct CoAxisZones {
  std::vector<CoGridZone> zones;
  std::int64_t total = 0;
  float start = 0;
};

// casebuild's structured grid: the arrays of the grid file with the inner ranges, the domain
// origin and extent along each axis, the zones each axis was built from, and the inside
// masks of the body patch being handled.
struct CostGrid : cf::StkGrid {
  std::int32_t ixF = 1, ixL = 1, iyF = 1, iyL = 1, izF = 1, izL = 1;
  float Xbeg = 0, SizeX = 0, Ybeg = 0, SizeY = 0, Zbeg = 0, SizeZ = 0;
  std::vector<CoGridZone> zoneX, zoneY, zoneZ;
  // body masks (costGEO_3D.h)
  cf::Array3<std::int8_t> cbody2d;  // in-plane cells (i, j, 1) of the current 2-D body
  std::int32_t cbody2daxis = 0;     // its extrusion axis
  cf::Array3<std::int8_t> cbody3d;  // the widened box of the current 3-D body
};

// Reads the section "<axis> Grid" (axis "XR", "YFI" or "ZZ"): its zone statements (named
// Zone(n) = L, n, q, kind, or name-less zone(L, n, q, kind)) and Rin. A missing section gives
// no zones. The X axis of a cylindrical grid starts at |Rin|, every
// other axis at 0.
CoAxisZones coReadGridZones(CoReader& rd, CoDiag& d, ft::CalcState& calc, std::string_view axis,
                            bool cylindrical);

// Number of cells of an axis with that many zone cells: 1 for 0 or 1, else the cells and the
// two boundary cells.
std::int32_t coAxisCells(std::int64_t total);

// Face j (0 .. n) of a zone of kind 2 or 3 (n cells) that starts at s: s itself for j = 0,
// else the high face of the zone's j-th cell. Both grid kinds place these faces alike; the
// last one lies at the zone's end only for kind 3 (kind 2 ends L cos(1.570795) short of it
// when its parameter is positive).
float coGradedZoneFace(const CoGridZone& z, float s, std::int32_t j);
// The zone that made cell i of its axis (first <= i <= last); nullptr when none did.
const CoGridZone* coZoneOfCell(std::span<const CoGridZone> zones, std::int32_t i);
// Reports the error at the zone's statement (at the current place when z is nullptr).
void coReportZoneError(CoDiag& d, const CoGridZone* z, std::string_view text);

// Builds one axis from start s into face, centre and size arrays of coAxisCells(total)
// elements, and sets each zone's covered cells. Returns the first inner cell whose size is
// not positive, 0 when there is none.
std::int32_t coBuildAxisGrid(float s, std::span<CoGridZone> zones, cf::Array1<float>& x,
                             cf::Array1<float>& xface, cf::Array1<float>& dx);

// Builds axis d (0 X, 1 Y, 2 Z) of the grid from its zones: arrays, count, inner range and
// extent. Returns the first inner cell without size, 0 when there is none.
std::int32_t costSetAxis(CostGrid& g, int d, CoAxisZones z);
// Allocates MatF, MatS and ModelFS over the whole block, all 0; false when they cannot be.
bool costAllocCellArrays(CostGrid& g);
// The bytes of the grid arrays of n[0] x n[1] x n[2] cells (boundary cells included), and the
// most they may take: half the physical memory (the later stages need their share), or half the
// address-space limit of the process when that is lower.
double costGridBytes(std::span<const std::int64_t, 3> n);
double costGridMemoryLimit();

// Reads the three grid sections and builds X, Y, Z, the inner ranges and extents; then the
// per-cell arrays MatF, MatS, ModelFS, all 0. A cell without size is reported at the Zone
// statement that made it.
void costAllocGridArrays(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m,
                         CostGrid& g);
// Releases every array of the grid, its body masks and the cell flags of the grid objects; a
// grid already released stays as it is.
void costFreeGridArrays(CostGrid& g, CoObjects& o);

// True when c lies at face i+1 of the n faces F (face j is F(j)): within 1 % of cell i's width
// below it, or within 1 % of the next cell's width above it (nothing above the last face).
template <class Faces>
bool cousNearGridLine(float c, const Faces& F, std::int32_t n, std::int32_t i) {
  const float t = i + 1 == n ? 0.0f : 0.01f * (F(i + 2) - F(i + 1));
  return F(i + 1) - 0.01f * (F(i + 1) - F(i)) < c && c < F(i + 1) + t;
}

// Cell index of coordinate c among the cells iF..iL of an axis of n faces (cell i from face i
// to face i + 1): a coordinate at a face (cousNearGridLine) gives the cell above it when first
// is set, else the cell below; coordinates beyond the cells give the first or the last one.
template <class Faces>
std::int32_t coFaceCellIndex(float c, bool first, const Faces& face, std::int32_t n,
                             std::int32_t iF, std::int32_t iL) {
  if (c <= face(iF)) return iF;
  if (c >= face(iL + 1)) return iL;
  for (std::int32_t i = iF; i <= iL; ++i) {
    if (cousNearGridLine(c, face, n, i)) return first && i != iL ? i + 1 : i;
    if (face(i) < c && c < face(i + 1)) return i;
  }
  return 1;
}

// Cell index of a coordinate along an axis: a coordinate at a face (cousNearGridLine) gives
// the cell above it when first is set, else the cell below; coordinates beyond the inner
// cells give the first or the last inner cell; a degenerate axis gives 1.
std::int32_t coCellIndexX(const CostGrid& g, float c, bool first);
std::int32_t coCellIndexY(const CostGrid& g, float c, bool first);
std::int32_t coCellIndexZ(const CostGrid& g, float c, bool first);
// The same by the axis letter X, Y or Z (any other letter means Z).
std::int32_t coCellIndex(const CostGrid& g, char axis, float c, bool first);
// The cells whose interiors meet the interval lo..hi along the axis: an interval of zero
// width on a face gives first = last + 1 (no cell).
void coGridIndexRange(const CostGrid& g, char axis, float lo, float hi, std::int32_t& first,
                      std::int32_t& last);

// The same for the patch's first and last coordinate along the axis.
void coPatchIndexRange(const CostGrid& g, char axis, const CoPatch& p, std::int32_t& first,
                       std::int32_t& last);

// Cell tests of the marking rules.
bool coIsFlowCell(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz);
bool coIsStructCell(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz);
bool coHasStructMat(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz);

}  // namespace co
