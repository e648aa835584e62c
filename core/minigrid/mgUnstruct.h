// Test grids of the solver, unstructured: a box of hexahedra on a background grid of
// cx x cy x cz coarse cells, the low octant refined once (eight cells for each coarse one),
// optionally with its cell centres moved off the box centres, its X faces joined periodically,
// and its top coarse layer a structure material (so the grid holds a flow and a structure
// material and contact faces between them). The box fills the grid records, the phase lists
// and the row starts of the sparse systems of a grid service, serially or as the part of one
// process when the cells are cut into NoProc contiguous ranges of the global numbering.
//
// Global numbering: coarse cells in Z, Y, X order (X fastest), the eight cells of a refined
// coarse cell one after the other in the same order. Inner faces: for each cell in order, its
// high X, Y, Z sides, one face per neighbour met; the cell is NEG, the neighbour POS and the
// normal the axis (a contact face keeps its normal pointing into the flow cell). X-periodic
// faces join the last and the first cells of a row across the high X plane (CycFlags 2).
// Boundary faces: for each cell its low and high sides on the box's boundary, X, Y, Z, normal
// pointing out of the box, the flag word marking the side (0x10 W, 0x20 E, 0x02 S, 0x04 N,
// 0x80 L, 0x100 H). Nodes: the cells' corners in order of first use; each cell lists its
// eight corners in VTK hexahedron order. Process 0 keeps the whole grid's node lists, cell
// kinds (cell_bites 2 flow, 4 structure) and, cut over several processes, the cells' centres
// and volumes. Objects: 1 flow cells, 2 structure cells, 3 periodic
// faces, 4 the low X side's boundary faces (when not periodic), 0 other faces.
//
// The builder allocates the records through uskAllocGrid and makes no MPI call: every process
// computes the whole box and keeps its part, with the volume sums of its own cells.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/grid/uskService.h"

namespace hc {

struct HcContext;

struct MgUnstructSpec {
  std::array<std::int32_t, 3> coarse{4, 4, 4};  // coarse cells per axis (even when refined)
  UskVec3 origin{0, 0, 0};
  UskVec3 extent{1, 1, 1};
  bool refine = true;  // refine the octant of the lowest coarse indices
  // Refine along X and Y only: a 2-D grid of one layer along Z; an axis of one coarse cell is
  // refined whole.
  bool flat = false;
  bool jitter = false;  // move each centre by up to 15 % of the cell's size per axis
  // Tilt the vertex plane in the middle of X (2 or more finest columns): its vertices move along
  // X by tilt·(y − the box's middle Y), so the faces on it are oblique, normal ∝ (1, −tilt, 0),
  // flagged as faces of no axis (kUskFaceDiffB), and the cells beside it are prisms of
  // trapezoid section.
  float tilt = 0;
  bool periodicX = false;   // join the X sides
  bool solid = false;       // top coarse layer (highest Z) is structure material 1
  std::int32_t solidX = 0;  // the last solidX coarse columns along X are structure material 1 too
  bool usIsVOF = false;     // every process keeps the nodes and its node lists
  std::int32_t NoProc = 1;  // contiguous parts of the cut
  std::int32_t MyID = 0;    // the part kept
};

// Object ids of the box.
inline constexpr std::int16_t kMgObjFlow = 1;
inline constexpr std::int16_t kMgObjSolid = 2;
inline constexpr std::int16_t kMgObjPeriodic = 3;
inline constexpr std::int16_t kMgObjInlet = 4;  // boundary faces of the low X side

// Builds the box into s (replacing what it held).
void mgUnstructBox(const MgUnstructSpec& spec, UskGridService& s);
// Builds the part of this process (c.run) into c.ugrid, with the counts of [Main] (TypeMesh
// 3, the periodic X flag and object) and of the grid listing (c.usk), the ranges c.uskr and
// the volume totals (uskCalcVolumes: collective in a parallel run).
void mgUnstructBox(HcContext& c, MgUnstructSpec spec);

// An inner face of a whole grid: its first (NEG) and its second (POS) cell.
struct MgFace {
  std::int32_t neg = 0, pos = 0;
};

// The sub-domain records of a grid whose cells are cut into the contiguous ranges ending at
// last[p], p = 0, 1, ...: made through uskAllocSubDomInfo, with the inner, halo and neighbour
// counts of the faces (no boundary faces).
void mgSplitRecords(UskGridService& s, std::span<const MgFace> faces,
                    std::span<const std::int32_t> last);

// The inner faces of process me, whose ranges are set and arrays allocated: its own faces
// 1..IFXYZ_L, then its halo faces, each in the order of `faces`, with POS and NEG (the halo
// cell of the k-th halo face IsCVL + k, stored negative), HaloFaces, MyFaceXYZ_ID when
// allocated, the neighbours through uskAddNeighbour and the exchange lists. Returns the number
// in `faces` of each local face; faces that do not give the counts of the ranges stop.
std::vector<std::int32_t> mgLocalFaces(UskGrid& g, std::span<const MgFace> faces, std::int32_t me);

// A grid of cells and inner faces without geometry, cut into the ranges ending at last[p], as
// process me holds it (one range: the serial grid): for hand-built exchange topologies.
void mgFaceGrid(UskGridService& s, std::int32_t NoCells, std::span<const MgFace> faces,
                std::span<const std::int32_t> last, std::int32_t me);

// The global number of local cell c of a part: an own cell keeps it, halo cell IsCVL + k is the
// foreign cell of the k-th halo face.
inline std::int32_t mgGlobalCell(const UskGrid& g, std::int32_t c) {
  return c <= g.IsCVL ? c : g.HaloFaces(g.IFXYZ_L + (c - g.IsCVL)).Cell;
}

}  // namespace hc
