// The PISO correction of the structured grid (WayOfSolve 3): after the SIMPLE pressure
// correction each pass takes the velocity corrections u' of the correction before it
// (Corr_UGX..), forms the neighbour part of the momentum equation of every velocity node,
//
//   H(C) = Σ a(nb)·u'(nb) / a(C),   1/a(C) = ApUG(C) over the face's momentum volume per distance,
//
// puts the continuity source of the face field H into a cleared right-hand side of PF, solves
// the pressure-correction equation again with the coefficients the SIMPLE step left and corrects
// the pressure and the velocities, u'' = H + ApUG·(p''(low CV) − p''(C)), keeping u'' for the next
// pass; the face mass fluxes are formed again from the velocities.
//
// The routines of a face family (stkPISOCalcHX/Y/Z, stkPISOSourceX/Y/Z, stkPISOCorrVelX/Y/Z)
// are one template on the axis each. The right-hand side is cleared before every pass; the
// pressure level moves by the correction of the reference CV where its owner holds it.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/stkMomSrc.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

// The whole step: NoPISOIter passes (absent 1, 0 or less none). Collective in a parallel run.
void stkPISO(HcContext& c);

// The correction of PF, the velocities of every axis with a component and the face mass fluxes.
void stkAddPISOCorr(HcContext& c);

// What the face routines of axis A read and write; arrays over the held CVs, axis arrays with
// index 1 at element 0.
struct StkPISOKit {
  i32 N = 1;       // CVs of the axis, boundary CVs included
  Idx stride = 1;  // step of the held arrays along the axis
  // The momentum equation of the axis's component: ApUG, the neighbour coefficients of each
  // axis [axis][low, high] (null along an axis of one CV), its H vector and its corrections.
  const double* ApUG = nullptr;
  std::array<std::array<const double*, 2>, 3> A{};
  std::array<Idx, 3> step{};
  double* H = nullptr;
  double* corr = nullptr;
  StkMomCVFields f;  // volumes, porosity and flag words
  // The continuity source and the correction.
  const double* u = nullptr;  // the component (its face sign picks the upwind density)
  double* uNew = nullptr;     // the component corrected
  const float* area = nullptr;
  const float* wP = nullptr;               // cxp/cyp/czp
  const float* wN = nullptr;               // cxe/cyn/czh
  bool gala = false;                       // unit face density
  bool upwind = false;                     // the upwind face density (RhoFaceModel 1 or IsDensP)
  AcPhaseMode PorKind = AcPhaseMode::All;  // the face fraction mode of acFaceFraction (0: 1)
  double* Rp = nullptr;
  const double* fcor = nullptr;
};

// The kit of axis a: the arrays of the component of a, the views of PF's system in c.les.
StkPISOKit stkPISOKit(HcContext& c, Axis a);

// stkForEachCycleFace's node of axis A at CV q, between the lower CV L and the node's CV C:
// H(C) = 0 where there is no node (Cut), else the neighbour sum of the component's corrections
// over the transverse axes of more than one CV times ApUG(C) over stkMomFaceCoef (the Wrap
// node's west neighbour is CV N − 1).
template <int A>
void stkPISOCalcH(const StkGridState& s, const StkPISOKit& k, const CvPos& q, FaceKind mode, i32 L,
                  i32 C, i32 mapL, i32 mapC);

// stkForEachFace's face of axis A whose high CV is q (its low CV W one below, or N − 1 on the
// Wrap face): M = ρf·H(q)·|area|·εf, Rp(q) += M, Rp(W) −= M. A Cut face: nothing.
template <int A>
void stkPISOSource(const StkPISOKit& k, const CvPos& q, FaceKind mode);

// The same face: u'' = H(q) + ApUG(q)·(p''(W) − p''(q)); u(q) += u'', Corr_UG(q) = u''.
void stkPISOCorrVel(const StkPISOKit& k, const CvPos& q, FaceKind mode);

}  // namespace hc
