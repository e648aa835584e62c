/*
 * Resets the pressure-stage statistics to a fresh record, and refuses an unstructured grid by
 * stopping with its TypeMesh number.
 */
#include "core/acSteps.h"

#include <string>

#include "core/acContext.h"
#include "core/acCore.h"
#include "core/stkGrid.h"

namespace hc {

void acClearPressStageStat(HcContext& c) {
  c.lsolv.PressStageStat = PressStageStats{};
}

void uskLoadGrid(HcContext& c) {
  acStopNotAvailable(c, "TypeMesh", std::to_string(c.cas.Main.TypeMesh));
}

}  // namespace hc
