// The state of the module of core/equation/stkDev.h, as the solver context holds it.
#pragma once

#include <cstdint>

namespace hc {

// The drive's memory over the run on either grid (the gradient itself is
// AcIntSources::DevDPDZCur).
struct StkDevState {
  float DevMassRate = 0;        // rate found by the last gradient update
  float DevMassRatePrev = 0;    // rate of the previous Newton update
  float DevDPDZPrev = -999.0f;  // gradient before the previous update; below -900: none yet
  float DevDPDZUsed = 0;        // gradient in force when the last Newton update started
  float DevRateDev = 0;         // |target - rate| / (|target| + 1e-10) of the last update
  float DevDPDZSlope = 0;       // last positive d(rate)/d(gradient) (Newton)
  float DevKsi = 0;             // friction factor of the last rescaling (0 with Newton, DBS)
  // TimeStep (unstructured): the rate and the target per area of the section before the step.
  float DevRateArea = 0, DevTargetArea = 0;
};

}  // namespace hc
