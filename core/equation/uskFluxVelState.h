// The state of the module of core/equation/uskFluxVel.h, as the solver context holds it.
#pragma once

namespace hc {

struct UskFluxVelState {
  // fcMflow holds fluxes of this run: set by the first flux pass after the momentum solves and
  // by a restart that gave the face fluxes; while it is clear the first sweep starts from the
  // interpolated fluxes.
  bool IsMflowReady = false;
};

}  // namespace hc
