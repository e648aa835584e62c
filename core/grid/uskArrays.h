// The arrays of the unstructured grid (parall/uskGrid.h): their creation once the local ranges
// are known (uskAllocGrid), their release at the finish (uskFreeGrid), and the volume totals
// of the own cells and of the whole grid (uskCalcVolumes).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/grid/uskService.h"

namespace hc {

struct HcContext;

// Creates the arrays for the whole-grid counts and local ranges of s.grid, in groups, each
// entered in s.reg under its name once made:
//   "usXF..": the nine background-grid arrays; "CELLS"; "FaceXYZ"; "FaceBS" (IFBS_L + 1
//   records); "usMatF", "usMatS", "usModelFS"; "clFlags"; in a parallel run with usIsVOF
//   "CELL_NODES": the node lists of the local cells and faces; "usR4Buf": usr4buf and
//   usgradbuf; on process 0 (root) "NODES", in a parallel run "CELL_CENTRE/Volume", then
//   "CELL_NODES": the node lists of the whole grid with phi_nodes, cell_bites and den_nodes,
//   and "rDen_Nodes"; on the other processes with usIsVOF "NODES": nodes, rden_nodes and
//   phi_nodes; with TypeMesh 4 "usAREA_ZR_2D"; in a parallel run "HaloFaces": HaloFaces, the
//   six exchange buffers, the request table and the exchange lists, then "MyFaceXYZ_ID".
// Returns the name of the group that could not be made (the later ones stay unallocated), or
// an empty name.
std::string_view uskAllocGrid(UskGridService& s, bool parallel, bool root);

// The same for the grid of the context; a group that cannot be made is Solver message 20 with
// its name.
void uskAllocGrid(HcContext& c);

// Releases the arrays uskAllocGrid made and the sub-domain tables, and empties the registry;
// nothing when usxf is absent (never allocated, or released already). An array that its group
// must hold but that is absent stops the release there; its name in lower case is returned
// (empty when all went).
std::string_view uskFreeGrid(UskGridService& s, bool parallel, bool root);

// The same for the context's grid; an absent array is the error "Attempt to DEALLOCATE
// unallocated '<name>'".
void uskFreeGrid(HcContext& c);

// The volumes and cell counts of the own cells: all (Space), with a flow material (Flow), with
// a structure material (Struct). The whole-grid values equal them.
void uskSumVolumes(UskGrid& g);

// uskSumVolumes, then in a parallel run the whole-grid values summed over all processes (one
// sum of three reals for the volumes, one for the counts); the grid listing's volumes (c.usk)
// take them.
void uskCalcVolumes(HcContext& c);

// The volume totals the linear solvers' set-up calls for: uskCalcVolumes.
inline void uskCalcVolumeTotals(HcContext& c) {
  uskCalcVolumes(c);
}

}  // namespace hc
