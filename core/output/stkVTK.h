// The legacy VTK file of a structured grid: the non-empty calculated CVs as hexahedra over the
// grid nodes they touch, every PHI variable and every saved user variable as node values (or
// cell values with the special datum VTK.OUTCELL), and the velocity "G-velocity" as node
// vectors.
//
// Nodes: per direction NXn + 1 node layers, NXn = 1 for a direction with one CV and NX - 2
// otherwise; node (i, j, k) lies on the high faces of CV (i, j, k). Only nodes that a CV with a
// flow or a structure material touches become points, numbered with X fastest, then Y, then Z.
// Cells run Z outermost, X innermost. In a cylindrical grid (X radius, Y angle, Z axis) the
// points are written in Cartesian form; with one CV around the axis the second node layer is
// put at 0.1570795 rad, so the grid shows as a wedge of about 9 degrees.
//
// The writer is collective: every process gathers each field to process 0 with
// stkGatherField in the same order (PHI variables, saved user variables, U, V, W); process 0
// alone holds the work arrays and writes the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace hc {

struct HcContext;

// Angle of the second node layer of a cylindrical grid with one CV around the axis.
inline constexpr float kVTKWedgeAngle = 0.1570795f;
// Status of a writer whose work arrays could not be had.
inline constexpr std::int32_t kVTKNoMemory = 5014;
// Catalogue text written to the listing when the work arrays cannot be had.
inline constexpr int kMsgVTKNoMemory = 109;

// The work state of one structured VTK write (process 0).
struct StkVTKWork {
  std::array<std::int32_t, 3> Nn{};  // node layers minus one per direction: NXn, NYn, NZn
  std::int32_t NoCellsVTK = 0;
  std::int32_t NoPointsVTK = 0;
  std::vector<float> sglphi;            // values of one field: max(NoCellsVTK, NoPointsVTK)
  std::vector<std::int8_t> sglphi_den;  // CVs that contributed to each point value
  std::vector<float> angle;             // angle of each point (cylindrical, with velocity)
};

// Writes the file (binary: the big-endian form, else text). Collective. True on process 0
// when the whole file was written; false when it could not be opened, a write failed or the
// work arrays could not be had (status 5014, message 109 in the listing). Other processes
// return true.
bool stkWriteVTK(HcContext& c, std::string_view name, bool binary);

// Process 0: the node map c.stk.sglvertex (point number of each node, 0 for a node no
// non-empty calculated CV touches) and the two counts.
void stkVTKBuildNodeMap(HcContext& c, StkVTKWork& w);

// Variable iVar of kind 1 (PHI variable) or 2 (user variable) gathered to process 0
// (collective); there the value array receives the value of every non-empty calculated CV in
// cell order, staggered fields averaged to the CV centres.
void stkVTKCellValues(HcContext& c, StkVTKWork& w, std::int32_t iVar, int kind);
// As stkVTKCellValues, then node values (stkCalcNodeValues) with the variable's Ppoint, Solved
// and Phase (0, 0, 0 for a user variable).
void stkVTKNodeValues(HcContext& c, StkVTKWork& w, std::int32_t iVar, int kind);

// The whole-grid array G (N[0] x N[1] x N[2], X fastest): every line along the direction Ppoint
// (1 X, 2 Y, 3 Z; nothing for any other value, nor for a direction of one CV) turned into CV
// means of a staggered field: the first CV takes the second's value, every CV from the second
// to the last but one the mean of itself and its upper neighbour (still unaveraged), the last
// keeps its value.
void stkAverageStaggered(std::span<float> G, const std::array<std::int32_t, 3>& N,
                         std::int32_t Ppoint);

// Process 0: node values of the gathered field c.stk.buf.whole into w.sglphi: each non-empty
// calculated CV gives each of its corners its value extrapolated towards the corner, the
// corner takes the mean of what it received. Towards a boundary CV or an empty neighbour the
// extrapolation takes the neighbour's value when Solved and the CV belongs to the variable's
// Phase, else none.
void stkCalcNodeValues(HcContext& c, StkVTKWork& w, std::int32_t Ppoint, bool Solved,
                       std::int32_t Phase);

}  // namespace hc
