// The index lists through which the solver loops over one phase of the unstructured grid, and
// the row starts of the linear systems stored in compressed sparse rows.
//
// Lists hold local cell (face) numbers in ascending order, own entries first. A negative count
// means the implicit form: every local cell (or inner face) in order, the list itself absent;
// count 0 means an empty set and no list.
#pragma once

#include <cstdint>
#include <vector>

#include "parall/uskGrid.h"

namespace hc {

// The two sides of a fluid-structure contact face as its record stores them (a halo cell
// negative): the flow cell, the structure cell, and whether the flow cell is POS (CycFlags
// bit 0; otherwise NEG is).
struct UskContactSides {
  std::int32_t flow = 0, solid = 0;
  bool flowIsPOS = false;
};
inline UskContactSides uskContactSides(const UskFaceXYZ& r) {
  const bool flowIsPOS = (r.CycFlags & kUskCycContactFlowPOS) != 0;
  return {flowIsPOS ? r.POS : r.NEG, flowIsPOS ? r.NEG : r.POS, flowIsPOS};
}

struct UskLists {
  std::vector<std::int32_t> clFlowList, clStructList;  // entry k at [k - 1]
  std::int32_t NoFlowCells = 0, NoFlowCellsOwn = 0;
  std::int32_t NoStructCells = 0, NoStructCellsOwn = 0;
  std::vector<std::int32_t> fcFlowList, fcStructList, fcFCList;
  std::int32_t NoFlowFaces = 0, NoFlowFacesOwn = 0;
  std::int32_t NoStructFaces = 0, NoStructFacesOwn = 0;
  std::int32_t NoFCFaces = 0, NoFCFacesOwn = 0;
  std::int32_t NoFaceBS0 = 0;  // local boundary faces with ObjID 0
};

// Row starts of one phase: row k runs from AINDEX(k) to AINDEX(k + 1) - 1; it holds the
// diagonal and one entry per own inner face of the row's cell inside the phase.
struct UskRowIndex {
  UskArray<std::int32_t> AINDEX;
  bool exists() const { return !AINDEX.empty(); }
};

struct UskCSRIndex {
  UskRowIndex csrSpaceBeg;   // rows of all own cells
  UskRowIndex csrFlowBeg;    // rows of the own cells of clFlowList (explicit list only)
  UskRowIndex csrStructBeg;  // rows of the own cells of clStructList (explicit list only)
  // For the i-th face of fcFlowList (fcStructList): the positions of its POS and NEG cells in
  // clFlowList (clStructList). Empty when the face list is implicit or empty.
  std::vector<std::int32_t> flowles_pos, flowles_neg, structles_pos, structles_neg;
};

}  // namespace hc
