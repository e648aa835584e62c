// The free surface's force in the momentum equations of the unstructured grid: gravity and
// surface tension act at the interface as f = φ·∇α per unit volume, α the liquid fraction
// (clVOF_SMO with IsSMO_VOFPROP, else VOF) and φ the force potential
//
//   φ = −(ρF − ρG)·g·(x − xr)  (ArxForce 3)  +  σ·κ  (SigmaFG > 1e-10),
//
// xr the reference point (CenterVOFGravCX/CY/CZ), κ the curvature clVOF_CURV. One of three
// ways carries it in a run (the body-force switches, core/equation/uskBodyForceState.h): the
// body forces at the faces (uskVOFFaceForce, uskVOFFaceForceCICSAM under "VOF_CICSAM"), the body
// forces at the cells (uskVOFForceSources), or the momentum sources of each component
// (uskVOFForceSourceComp) with the correction of each face flux in the momentum interpolation
// (uskVOFFaceForceCorr).
//
// The potential and the face values of the CICSAM face force are single-precision; the
// reconstruction sums double.
#pragma once

#include <array>

#include "core/equation/uskFlux.h"
#include "core/grid/uskGeom.h"

namespace hc {

// What the force reads: the grid with its face geometry, the switches and constants, α and ∇α
// (clVOF_SMO and clVOF_GRAD, or VOF and its gradient in clgrad), κ, the porosity (null: 1).
struct UskVOFForceKit {
  const UskGrid* g = nullptr;
  UskFaceKit geom;
  bool gravity = false, tension = false;
  float DensFLU = 0, DensGAS = 0, SigmaFG = 0;
  std::array<float, 3> grav{}, xr{};
  bool smoothed = false;
  UskView<const float> SMO;
  const float* GRAD = nullptr;  // clVOF_GRAD of cell c at GRAD + 3·(c − lo)
  i32 lo = 1;
  UskView<const double> VOF;
  UskGradView vofGrad;
  UskView<const float> CURV;
  UskView<const float> por;
  // α and ∇α of a cell.
  double alpha(i32 c) const { return smoothed ? double{SMO(c)} : VOF(c); }
  std::array<double, 3> gradAlpha(i32 c) const {
    if (smoothed) {
      const float* p = GRAD + 3 * static_cast<std::ptrdiff_t>(c - lo);
      return {p[0], p[1], p[2]};
    }
    const double* p = vofGrad.at(c);
    return {p[0], p[1], p[2]};
  }
  bool on() const { return gravity || tension; }
};

// φ of a cell.
float uskVOFForcePotential(const UskVOFForceKit& k, i32 cell);

// The cell source V·e·φ·(∇α)_p of component p (1, 2, 3) of every own flow cell of the inputs
// (purely explicit): into the system (its term sum too), or with in.forceSplit into the
// body-force sums ForcePLUS; user (when not null) receives φ·(∇α)_p. Nothing when neither
// force is on.
void uskAddVOFForceSource(const UskVOFForceKit& k, int p, const UskTermInputs& in,
                          const UskSystem& sys, UskView<float> user);
// The momentum source of component p (the force not among the body forces).
void uskVOFForceSourceComp(const UskVOFForceKit& k, int p, const UskTermInputs& in,
                           const UskSystem& sys, UskView<float> user);
// The body forces' cell force of component p, as they ask for each component in turn.
void uskVOFForceSources(const UskVOFForceKit& k, int p, const UskTermInputs& in,
                        UskView<float> user);

// The face force vector of inner face `face`: along d, φf·(α(P) − α(N))/|d|, φf the potential
// at the face centre with the curvature interpolated by the face weight.
std::array<double, 3> uskVOFFaceForce(const UskVOFForceKit& k, i32 face,
                                      const std::array<double, 3>& d);
// The correction of the face flux (wP, wN, r, d as AcFaceForce::faceForceCorr takes them): the
// face force from the jump of α less the interpolated cell forces along d, so that a fluid at
// rest under a hydrostatic or capillary jump gets no face flux.
double uskVOFFaceForceCorr(const UskVOFForceKit& k, i32 face, double wP, double wN, double r,
                           const std::array<double, 3>& d);
// The CICSAM face force: out1 = (α(P) − α(N))·φf/(d·A), A the face's area vector, and out2 =
// (αf,P − αf,N)·φf with the face values reconstructed from each side along
// uskFaceNormalDistances.
void uskVOFFaceForceCICSAM(const UskVOFForceKit& k, i32 face, const std::array<double, 3>& d,
                           float& out1, float& out2);

}  // namespace hc
