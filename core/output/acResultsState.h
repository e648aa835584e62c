// The state of the module of core/output/acResults.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kid.h"
#include "casefile/krs.h"
#include "parall/uskGrid.h"

namespace hc {

// The cell-order maps of an unstructured run (core/output/uskCellOrder.h): the copy of the
// compiler's map beside the results (.sord) and, at a restart, the map of the results' cell
// numbers onto the current ones. Each is tried at most once per run.
enum class UskOrderState : std::int8_t { NotTried, Done, Failed };
struct UskCellOrder {
  UskOrderState Written = UskOrderState::NotTried;
  UskOrderState Loaded = UskOrderState::NotTried;  // Done: the maps are loaded
  // Process 0, once loaded: the current .cord's first map, and the .sord map of the results'
  // run composed with it (the current number of the cell at each position of the results).
  std::vector<std::int32_t> NewCellID, OldCellID;
  // The SaveCount of the start file's header (item 13), which names the .sord of a .krs.
  std::int32_t StartSaveCount = 0;
};

// The state of the saves and the restart that no other module holds.
struct AcResults {
  // Flow-development value 8, the friction Reynolds number at mid-channel of the LES runs.
  float RETAU_MID = 1.0f;
  // Whether the restart gave the face mass fluxes of the unstructured grid (the first sweep of
  // the continued run then keeps them).
  bool IsFaceFluxRestored = false;
  // Process 0: the name of the results or restart file being written under its temporary name
  // on logical unit 4; empty between saves.
  std::string WritingName;
  UskCellOrder CellOrder;
};

}  // namespace hc
