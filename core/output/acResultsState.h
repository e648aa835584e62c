// The state of the module of core/output/acResults.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "casefile/kid.h"
#include "casefile/krs.h"
#include "parall/uskGrid.h"

namespace hc {

// The state of the saves and the restart that no other module holds.
struct AcResults {
  // Flow-development value 8, the friction Reynolds number at mid-channel of the LES runs.
  float RETAU_MID = 1.0f;
  // The face mass fluxes of the unstructured grid, local faces 1..IFXYZ_P, and whether the
  // restart gave them (the first sweep of the continued run then uses them).
  UskArray<double> fcMflow;
  bool IsFaceFluxRestored = false;
  // Process 0: the name of the results or restart file being written under its temporary name
  // on logical unit 4; empty between saves.
  std::string WritingName;
};

}  // namespace hc
