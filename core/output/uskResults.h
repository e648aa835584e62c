// The fields of an unstructured grid on their way to and from the results and restart files:
// a cell field of every process gathered into one whole-grid array on process 0 in global cell
// order (uskGatherCells) with its gradient (uskGatherGradient), the node values made from them
// (uskCellToNodes with its boundary pass uskBoundaryNodeValues; uskVariableToNodes does all
// three for the VTK writer), the variable record of the open results or restart file written
// (uskWriteVariable) and read back into every process (uskReadVariable).
//
// Process 0 holds the whole-grid work arrays of the grid (parall/uskGrid.h): usr4buf (cell
// values, global order), usgradbuf (the gradient's three components), phi_nodes, rden_nodes and
// den_nodes (node values, weights and counts); the other processes use usr4buf over their own
// cells. Every routine is collective: all processes call the same ones for the same variables
// in the same order.
//
// Messages go between process 0 and each other process in rank order, each process r >= 2
// waiting for the turn token of process r - 1, all sends synchronous: the gather with the
// token 3002 and the values 3003, the restart scatter with the token 3004 and the values 3005.
// A serial run sends nothing.
#pragma once

#include <cstdint>

#include "fmpich/ntMpich.h"

namespace hc {

struct HcContext;

inline constexpr int kUskTagGatherToken = 3002;

inline constexpr int kUskTagGatherValues = 3003;

inline constexpr int kUskTagScatterToken = 3004;

inline constexpr int kUskTagScatterValues = 3005;

// The kinds of field: the work array as the caller filled it (own cells of usr4buf on every
// process), a PHI variable (usF8, as real32), a user variable (usF4).
inline constexpr std::int32_t kUskFieldBuffer = 0;

inline constexpr std::int32_t kUskFieldPhi = 1;

inline constexpr std::int32_t kUskFieldUser = 2;

// usr4buf(1..NoCells) on process 0 = the field's values of every cell. Kind 0 sends the own
// cells of usr4buf as each process filled them.
void uskGatherCells(HcContext& c, std::int32_t iVar, std::int32_t kind);

// usgradbuf(1..NoCells) on process 0 = the gradient of the field: of a PHI variable computed
// into clgrad from the stored boundary values, of a user variable by the gradient model into
// usgradbuf. Uses usr4buf.
void uskGatherGradient(HcContext& c, std::int32_t iVar, std::int32_t kind);

// Process 0, from the gathered cell values and gradient: phi_nodes(1..NoNodes) = the node
// values of the field, within the bounds lo..hi (a PHI variable's current minimum and maximum,
// of TG and TS together when both exist; a user variable's range over the cells).
// ModelCellToNodes 1 (not for VOF): the mean over the node's cells of the cell value carried
// to the node by the gradient; 2: the mean of the cell values weighted by 1/volume. A PHI
// variable of Phase 4 (5) leaves out the cells that are not flow (structure) cells, except TG
// and TS. A PHI variable's boundary nodes then carry the mean of their boundary faces' values
// weighted by 1/area (uskBoundaryNodeValues), and in a serial run the nodes of the contact
// faces TG's or TS's mean over those faces.
void uskCellToNodes(HcContext& c, std::int32_t iVar, std::int32_t kind);

// The boundary pass of uskCellToNodes: each process puts the values usFBV and weight
// denominators of its boundary faces at their global numbers (the area, or on a cylindrical
// grid the cell's size along Z where the area is below 1e-12), the arrays are summed over the
// processes, and process 0 gives every node of a boundary face the weighted mean of its faces,
// clipped to lo..hi.
void uskBoundaryNodeValues(HcContext& c, std::int32_t iVar, double lo, double hi);

// The gradient, the cell values and the node values of the field (the VTK writer's node data).
void uskVariableToNodes(HcContext& c, std::int32_t iVar, std::int32_t kind);

// One variable record on logical unit 4 (process 0): the NoCells cell values (DataMode 1) or the
// NoNodes node values (DataMode 2) of a PHI (kind 1) or user (kind 2) variable; then the copy of
// the cell order map beside the results (uskWriteCellOrder).
void uskWriteVariable(HcContext& c, std::int32_t iVar, std::int32_t kind, std::int32_t DataMode);

// The next variable record of logical unit 5, of the file's data mode. Without Restored it is
// consumed and nothing else happens. With it the values go into usF8(:, iVar) of every process:
// node values turned into the mean over each cell's nodes, the cells moved from the results'
// numbering to the current one (uskApplyCellOrder), each process sent its own cells, then the
// halo exchange of the variable.
void uskReadVariable(HcContext& c, std::int32_t iVar, bool Restored, std::int32_t DataMode);

// Process r >= 1 of the run: waits for the turn token of process r - 1 (r >= 2) under tokenTag,
// talks with process 0, then passes the token to process r + 1 (when there is one).
template <class Talk>
void uskInTurn(const NtRun& run, int tokenTag, Talk talk) {
  const int me = run.MyID;
  std::int32_t token = 0;
  if (me > 1) ntRecvI4(tokenTag, &token, 1, me - 1);
  talk();
  token = 0;
  if (me < run.NoProc - 1) ntSsendI4(tokenTag, &token, 1, me + 1);
}

// The gather of uskGatherCells under the tags given: the own cells of usr4buf of every process
// into process 0's usr4buf(1..NoCells).
void uskGatherBuffer(HcContext& c, int tokenTag, int valueTag);

// The scatter of the restart read: the own cells of usr4buf(1..NoCells) of process 0 go to
// every process under the tags given; afterwards usr4buf(IsCVF..IsCVL) holds each process's
// own cells.
void uskScatterCells(HcContext& c, int tokenTag, int valueTag);

}  // namespace hc
