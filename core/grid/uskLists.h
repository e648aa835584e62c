// The index lists through which the solver loops over one phase of the unstructured grid, and
// the row starts of the linear systems stored in compressed sparse rows.
//
// Lists hold local cell (face) numbers in ascending order, own entries first. A negative count
// means the implicit form: every local cell (or inner face) in order, the list itself absent;
// count 0 means an empty set and no list.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "parall/uskGrid.h"

namespace hc {

struct HcContext;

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

// The lists of a grid whose records are filled: the cells with a flow (structure) material,
// the inner faces whose two cells both have one, the contact faces (face flag bit 11), own
// entries first; a phase that holds every local cell (inner face) takes the implicit form, an
// empty one count 0; and the count of boundary faces without object. Returns the name of the
// list that could not be made (empty when all were made).
std::string_view uskBuildLists(const UskGrid& g, UskLists& l);

// The row starts and face positions of the sparse systems from the records and the lists
// (mode 1), or their release (any other mode). Rows: csrSpaceBeg over every own cell, and, for
// an explicit flow (structure) cell list, csrFlowBeg (csrStructBeg) over its own cells with
// the positions of the cells of each face of the phase's face list in its cell list. Halo
// faces add no entry; a cell may have any number of faces. Returns 0, or 1 (2) when a face of
// the flow (structure) face list has a cell missing from the phase's cell list (the positions
// of every face are filled all the same).
int uskAddLESARRAYS(const UskGrid& g, const UskLists& l, UskCSRIndex& csr, int mode);

// The same for the grid of the context, called by the linear solvers' set-up; a face whose
// cell is missing is the error "uskAddLESARRAYS: Internal Error = 1" (flow) or "= 2"
// (structure).
void uskAddLESARRAYS(HcContext& c, int mode);

// A list of n entries, all 0; false (the list empty) when the memory cannot be had.
bool uskMakeList(std::vector<std::int32_t>& list, std::int32_t n);

// After the grid is read: the level masks, the lists of every patch of the case
// (uskBuildPatchLists, each followed by the collective check), then the phase lists
// (uskBuildLists) and the collective check. A list that cannot be made is Solver message 20
// with its name.
void uskBuildCellFaceLists(HcContext& c);

}  // namespace hc
