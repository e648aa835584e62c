// The PISO correction of the unstructured grid (WayOfSolve 3): after the SIMPLE pressure
// correction each pass takes the velocity corrections u' of the correction before it
// (clCorr_UGX..), forms the neighbour part of the momentum equations
//
//   H(c) = Σ over the faces of c of a(nb)·u'(nb) / D(c),   D the momentum diagonal of c,
//
// adds the continuity source of the face field H to a cleared right-hand side of PF, solves the
// pressure-correction equation again with the coefficients the SIMPLE step left, and corrects
// the pressure, the face fluxes and the cell velocities once more: u'' = H − V·ε/D·∇p''. The
// velocity corrections u'' are kept for the next pass.
//
// The right-hand side is cleared before every pass, so a pass solves its own source only, and
// the pressure level moves by the correction of the reference cell where its owner holds it.
// The linear solves use the references the SIMPLE step left; no residual is computed here.
//
// Sides of a face as in core/equation/uskFluxVel.h: P the POS cell, N the NEG cell, the unit
// normal from N to P, the face weight that of N; a positive flux runs from N into P.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/uskFlux.h"
#include "core/grid/uskGeom.h"

namespace hc {

struct HcContext;

// The whole step: NoPISOIter passes (absent 1, 0 or less none), then the boundary values of the
// velocities. Collective in a parallel run.
void uskPISO(HcContext& c);

// clH_VEC of component k (1 X, 2 Y, 3 Z) from the corrections corr of that component: cleared
// over the own and halo cells, the face sums over the flow faces, divided by the momentum
// diagonal in the own flow cells, the halo exchanged in a parallel run.
void uskCalcH_VEC(HcContext& c, std::int32_t k, const cf::Array<double, 2>& corr);

// The correction of PF, the face fluxes, the correction gradient and the velocities of a pass.
void uskAddPISOCorr(HcContext& c);

// What the face routines of a pass read and write.
struct UskPISOFaceKit {
  const UskGrid* g = nullptr;
  std::array<UskView<const double>, 3> H{};  // clH_VECX/Y/Z, null for an absent component
  UskFaceDensKit dens;
  bool gala = false;                  // IsGALA: unit density in the source, volume fluxes kept
  UskView<double> Rp;                 // the right-hand side of PF
  UskView<double> Mflow, Volflow;     // fcMflow, fcVolflow (written with gala)
  UskView<const double> ARG, VolARG;  // fcARG, fcVolARG
  UskView<const double> FCOR;         // p'' of the pass, halo current
  UskView<const float> BetaP;         // clAUX BetaP column with IsDensP, else null
};
UskPISOFaceKit uskPISOFaceKit(HcContext& c);

// The face value H_f·n·A of inner face f in single precision, H_f = (1 − w)·H(P) + w·H(N) per
// component in single precision.
float uskPISOFaceFlux(const UskPISOFaceKit& k, i32 f);

// s = ρf·H_f·n·A in single precision (ρf 1 with gala, else the face density by the face's mass
// flux): Rp(P) += s, Rp(N) −= s.
void uskPISOSourceFace(const UskPISOFaceKit& k, i32 f);

// fcMflow += fcARG·(p''(N) − p''(P)) + ρf·H_f·n·A + J, ρf the face density by the face's mass
// flux m (with gala too), J = max(m, 0)·b(N)·p''(N) − max(−m, 0)·b(P)·p''(P) with IsDensP;
// with gala fcVolflow += fcVolARG·(p''(N) − p''(P)) (in single precision) + H_f·n·A.
void uskPISOFluxFace(const UskPISOFaceKit& k, i32 f);

}  // namespace hc
