// The grid service through which solver code reaches the unstructured grid: its records with
// the registry of their allocation, the phase cell and face lists, the row starts of the sparse
// linear systems, and the halo exchanges (core/grid/uskExchange.h). The grid loader fills it
// (for now the test grids of core/minigrid).
#pragma once

#include <cstdint>
#include <span>

#include "core/grid/stkGridState.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskLists.h"
#include "parall/uskGrid.h"

namespace hc {

// Phase codes of the list getters (those of the variable table).
inline constexpr int kUskPhaseFlow = 4;
inline constexpr int kUskPhaseStruct = 5;
inline constexpr int kUskPhaseSpace = 6;

// A list as a loop sees it: entries 1..size(), the first own() of them own cells (faces).
struct UskListView {
  std::int32_t count = 0;     // as stored: negative for the implicit form
  std::int32_t countOwn = 0;  // as stored
  const std::int32_t* list = nullptr;
  std::int32_t first = 1;  // the first local number (implicit form)
  std::int32_t size() const { return count < 0 ? -count : count; }
  std::int32_t own() const { return countOwn < 0 ? -countOwn : countOwn; }
  std::int32_t at(std::int32_t k) const { return list ? list[k - 1] : first - 1 + k; }
};

struct UskGridService {
  UskGrid grid;
  StkRegistry reg;  // the groups of grid arrays uskAllocGrid created, in order
  UskLists lists;
  UskCSRIndex csr;
  // The current phase cell and face lists (uskSetPhaseCellList, uskSetPhaseFaceList): the
  // lists the assembly and the linear solvers of the variable being solved walk.
  UskListView PhaseCells, PhaseFaces;
  // The records (cells, faces or nodes) of one message of the grid read: fewer and larger
  // messages make the parallel read faster (bench/uskread_mpibench); the grid read does not
  // depend on it otherwise.
  std::int32_t ReadBlock = 65536;
};

// The cells of phase 4 (flow), 5 (structure) or 6 (all local cells); any other code stops.
UskListView uskCellList(const UskGridService& s, int phase);
// The inner faces of phase 4, 5 or 6 (every local inner face); any other code stops.
UskListView uskFaceList(const UskGridService& s, int phase);
// The fluid-structure contact faces.
UskListView uskContactFaceList(const UskGridService& s);

// The cells a phase of the variable table selects: 1 Other and 6 Space every local cell, 2 Gase,
// 3 Liquid and 4 Flow the flow cells, 5 Struct the structure cells; any other code none.
UskListView uskPhaseCellList(const UskGridService& s, int phase);

// Selects the current cell (face) list by a phase of the variable table: 0 none, 1 Other and
// 6 Space every local cell (inner face), 5 Struct the structure list, 2 to 4 the flow list;
// any other value none.
void uskSetPhaseCellList(UskGridService& s, int phase);
void uskSetPhaseFaceList(UskGridService& s, int phase);

// Calls f(cell) for each own cell of list l in list order; halo entries (above IsCVL) are
// skipped.
template <class F>
void uskForOwnCells(const UskListView& l, std::int32_t IsCVL, F&& f) {
  for (std::int32_t k = 1; k <= l.size(); ++k) {
    const std::int32_t cell = l.at(k);
    if (cell <= IsCVL) f(cell);
  }
}

}  // namespace hc
