// Thermodiffusion and barodiffusion of a gas of two species (the first two) on the unstructured
// grid: explicit face fluxes added to the equation of the species being assembled, with the
// transport coefficient k of each own flow cell (clAUX column 1, DiffCoef) formed by the rules
// the structured twin uses (core/equation/stkThermoDiff.h), thermodiffusion from TG and
// barodiffusion from PF, and exchanged over the halo before the faces are visited.
#pragma once

#include <cstdint>

#include "core/equation/uskFlux.h"

namespace hc {

struct HcContext;

// Both fluxes of the current species when their switches are on and the driving field exists,
// thermodiffusion first. A missing molar mass stops the run (Solver 105 and 106).
void uskAddThermoBaroDiffusion(HcContext& c);

// What the face flux reads and writes: the conductance kit over the coefficient column and
// the driving field's gradient, the field, the species' column of fcCoFlux (null when none)
// and the right-hand sides.
struct UskDriveFluxKit {
  UskDiffKit diff;
  UskView<const double> psi;
  UskView<float> coflux;
  UskView<double> Rp;
};
// The flux of inner face f from its NEG cell N into its POS cell P: with kP = k(P)/dP, kN =
// k(N)/dN (dP, dN the normal distances of the centres from the face) and g = A·fraction·kP·kN/
// (kP + kN + 1e-20), F = (ψ(N) − ψ(P) + ∇ψ(N)·rN + ∇ψ(P)·rP)·g; Rp(P) += F, Rp(N) −= F, the
// term sum takes |F| and the species' face flux F.
void uskAddDiffusionDriveFlux(const UskDriveFluxKit& k, i32 face, double& term);

}  // namespace hc
