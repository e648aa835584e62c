// What the PISO correction of both grid kinds shares (core/equation/uskPISO.h,
// core/equation/stkPISO.h): the number of passes, the NaN stop of a pass's pressure correction
// and the linear iterations of the last pass, which the one-iteration stop test reads.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// PF the variable being solved (iCurPHI, CurPHI), as the whole step leaves it.
void acPISOCurrentPF(HcContext& c);

// The integer special datum NoPISOIter: 1 when absent, 0 for a value of 0 or less.
std::int32_t acNoPISOIter(HcContext& c);

// Collective: with nan (some process met a NaN in the pressure correction) " PISO P-Correction
// NAN detected!", " " and "iSWEEP= " with the sweep, then the collective error check.
void acPISOCheckNaN(HcContext& c, bool nan);

// The linear solve of a pass at pressure stage 2; afterwards PisoLESIter takes the iterations
// of stage 2 of PressStageStat.
void acPISOSolve(HcContext& c);

}  // namespace hc
