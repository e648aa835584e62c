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
  // Whether the restart gave the face mass fluxes of the unstructured grid (the first sweep of
  // the continued run then keeps them).
  bool IsFaceFluxRestored = false;
  // Process 0: the name of the results or restart file being written under its temporary name
  // on logical unit 4; empty between saves.
  std::string WritingName;
};

}  // namespace hc
