/*
 * Helpers for the PISO passes that hand their results over through the context: the selected
 * variable, the pressure stage and the iteration count.
 */
#include "core/equation/acPISO.h"

#include <algorithm>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/equation/acSolvers.h"

namespace hc {

void acPISOCurrentPF(HcContext& c) {
  c.solve.iCurPHI = c.cas.PhiIdx.IPF;
  c.solve.CurPHI = &c.cas.PhiINFO(c.cas.PhiIdx.IPF);
}

std::int32_t acNoPISOIter(HcContext& c) {
  std::int32_t n = 1;
  if (!acGetISpeDat(c.cas.SpeDat, c.tools.os, "NoPISOIter", n)) n = 1;
  return std::max(n, 0);
}

void acPISOCheckNaN(HcContext& c, bool nan) {
  if (nan)
    acError(c, " PISO P-Correction NAN detected!", " ", "iSWEEP= " + std::to_string(c.loop.iSweep));
  // Runs without a NaN too, since every process must join the collective check.
  acCheckErrors(c);
}

void acPISOSolve(HcContext& c) {
  c.solve.iPressStage = 2;
  acRunLES(c);
  // Stage 2 sits at index 1.
  c.loop.set.PisoLESIter = c.lsolv.PressStageStat[1].LESIter;
}

}  // namespace hc
