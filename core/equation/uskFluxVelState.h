// The state of the module of core/equation/uskFluxVel.h, as the solver context holds it.
#pragma once

namespace hc {

struct UskFluxVelState {
  // fcMflow holds fluxes of this run: set by the first flux pass after the momentum solves and
  // by a restart that gave the face fluxes; while it is clear the first sweep starts from the
  // interpolated fluxes.
  bool IsMflowReady = false;
  // The free-surface body force acts through the body-force model rather than as the face term
  // of the interpolation (the body-force set-up sets it; off until then).
  bool IsBodyForceVOF = false;
};

}  // namespace hc
