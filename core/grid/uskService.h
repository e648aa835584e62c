// The grid service through which solver code reaches the unstructured grid: its records with
// the registry of their allocation, the phase cell and face lists, the row starts of the sparse
// linear systems, and the halo exchanges (core/grid/uskExchange.h). The grid loader fills it
// (for now the test grids of core/minigrid).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// The stop of a list view asked for a phase that has none.
[[noreturn]] void uskNoPhaseList(const char* what, int phase);

inline UskListView uskListView(std::int32_t count, std::int32_t countOwn,
                               const std::vector<std::int32_t>& list, std::int32_t first) {
  return {count, countOwn, list.empty() ? nullptr : list.data(), first};
}

// The cells of phase 4 (flow), 5 (structure) or 6 (all local cells); any other code stops.
inline UskListView uskCellList(const UskGridService& s, int phase) {
  const UskLists& l = s.lists;
  const UskGrid& g = s.grid;
  switch (phase) {
    case kUskPhaseFlow:
      return uskListView(l.NoFlowCells, l.NoFlowCellsOwn, l.clFlowList, g.IpCVF);
    case kUskPhaseStruct:
      return uskListView(l.NoStructCells, l.NoStructCellsOwn, l.clStructList, g.IpCVF);
    case kUskPhaseSpace:
      return {-(g.IpCVL - g.IpCVF + 1), -(g.IsCVL - g.IsCVF + 1), nullptr, g.IpCVF};
    default:
      uskNoPhaseList("uskCellList", phase);
  }
}

// The inner faces of phase 4, 5 or 6 (every local inner face); any other code stops.
inline UskListView uskFaceList(const UskGridService& s, int phase) {
  const UskLists& l = s.lists;
  switch (phase) {
    case kUskPhaseFlow:
      return uskListView(l.NoFlowFaces, l.NoFlowFacesOwn, l.fcFlowList, 1);
    case kUskPhaseStruct:
      return uskListView(l.NoStructFaces, l.NoStructFacesOwn, l.fcStructList, 1);
    case kUskPhaseSpace:
      return {-s.grid.IFXYZ_P, -s.grid.IFXYZ_L, nullptr, 1};
    default:
      uskNoPhaseList("uskFaceList", phase);
  }
}

// The fluid-structure contact faces.
inline UskListView uskContactFaceList(const UskGridService& s) {
  return uskListView(s.lists.NoFCFaces, s.lists.NoFCFacesOwn, s.lists.fcFCList, 1);
}

// ---- the list getters: entry i (1..|count|) of a list, i itself in the implicit form --------

// The i-th cell of list l; true exactly when halo is false and the cell is a halo cell (above
// IsCVL). A loop that stops at the first true visits the own cells of the list.
inline bool uskGetListCell(const UskListView& l, std::int32_t IsCVL, std::int32_t i, bool halo,
                           std::int32_t& cell) {
  cell = l.at(i);
  return !halo && cell > IsCVL;
}

inline std::int32_t uskGetFlowFace(const UskGridService& s, std::int32_t i) {
  return uskFaceList(s, kUskPhaseFlow).at(i);
}
inline std::int32_t uskGetStructFace(const UskGridService& s, std::int32_t i) {
  return uskFaceList(s, kUskPhaseStruct).at(i);
}
// The current phase's face list (uskSetPhaseFaceList).
inline std::int32_t uskGetFCFace(const UskGridService& s, std::int32_t i) {
  return s.PhaseFaces.at(i);
}
inline bool uskGetFlowCell(const UskGridService& s, std::int32_t i, bool halo, std::int32_t& cell) {
  return uskGetListCell(uskCellList(s, kUskPhaseFlow), s.grid.IsCVL, i, halo, cell);
}
inline bool uskGetStructCell(const UskGridService& s, std::int32_t i, bool halo,
                             std::int32_t& cell) {
  return uskGetListCell(uskCellList(s, kUskPhaseStruct), s.grid.IsCVL, i, halo, cell);
}
// The current phase's cell list (uskSetPhaseCellList).
inline bool uskGetPhaseCell(const UskGridService& s, std::int32_t i, bool halo,
                            std::int32_t& cell) {
  return uskGetListCell(s.PhaseCells, s.grid.IsCVL, i, halo, cell);
}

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
