// The face mass fluxes of the unstructured grid by momentum interpolation. The face velocity is
// the linear interpolation of the two cell velocities (with their gradients towards the face
// centre); with the pressure correction in the case a smoothing term adds the difference
// between the interpolated cell pressure gradients and the compact difference across the face,
// weighted by D = V/a of the momentum diagonals, and optionally the time-consistency and
// body-force parts. The same pass gives the face coefficient of the pressure-correction
// equation (fcARG, with the free surface also fcVolARG without the density), and after the
// pressure correction the fluxes are corrected by it (mode 2 of uskGMassFlux).
//
// Sides of a face (parall/uskGrid.h): P is the POS cell, N the NEG cell, f the face's Weight
// (that of N), a positive flux runs from N into P. The flux of a face is written by each process
// that holds it (own and halo faces alike), so no exchange follows.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acModelsState.h"
#include "core/equation/uskFlux.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskService.h"
#include "os/atOS.h"

namespace hc {

struct HcContext;

// The value of fcARG and fcVolARG of a face without the pressure term.
inline constexpr float kUskNoARG = 1e-10f;

// The trace of the face routines: the INFO trace cell (0 none, uskInfoSelectCell) and the
// debug file its lines go to.
struct UskFluxTrace {
  i32 cell = 0;
  os::Unit* unit = nullptr;
  bool on(i32 P, i32 N) const { return cell != 0 && (P == cell || N == cell); }
};

// What usMassVelOneFace reads.
struct UskMassVelKit {
  UskFaceKit geom;
  UskFaceDensKit dens;
  UskView<const float> porous;  // null: every cell open
  // The velocity components X, Y, Z and their gradients (null: the component is absent).
  std::array<UskView<const double>, 3> U{};
  std::array<UskGradView, 3> gradU{};
  // The momentum diagonal before the sinks, and the sinks of each component.
  UskView<const double> APUXYZ;
  std::array<UskView<const double>, 3> SourceMinus{};
  // The pressure and its gradient (null: the case has no pressure correction).
  UskView<const double> p;
  UskGradView gradP;
  // The time consistency (IsTimeRHIE_CHOW): the time step, the weights of the three-level
  // scheme, the old densities and porosities and the face velocities of uskVolFlowTime.
  bool timeRC = false, three = false;
  double dt = 1, A = 1, B = 0;
  UskView<const float> rhoOld, rhoOld2, porOld, porOld2, VelFTime;
  // The body-force treatment: the cell and face force coefficients.
  bool body = false;
  std::array<UskView<const double>, 3> ForceMinus{}, ForcePlus{};
  UskView<const double> ForcePlusFace, ForceMinusFace;
  // The free surface's force term of the face when the body forces do not carry it (its
  // model's face-flux correction); null: none.
  AcFaceForce* faceForce = nullptr;
  UskFluxTrace trace;
};
// The kit of the context for the face fluxes.
UskMassVelKit uskMassVelKit(HcContext& c);

// The mass flux, volume flux and the two pressure-correction coefficients of inner face `face`
// (mode 0 without the pressure term; with the pressure correction variable and any other mode
// the pressure, free-surface, time and body-force terms).
void usMassVelOneFace(const UskMassVelKit& k, i32 face, double& FMass, double& VolFlux, float& ARG,
                      float& VolARG, i32 mode);

// What the flux correction after the pressure correction reads and writes.
struct UskFluxCorrKit {
  const UskGrid* g = nullptr;
  UskView<const double> FCOR;         // p' of the pressure correction, halo current
  UskView<const double> ARG, VolARG;  // fcARG, fcVolARG
  UskView<double> Mflow, Volflow;     // fcMflow, fcVolflow (written with gala)
  UskView<const float> BetaP;         // clAUX column 1 with a compressible flow, else null
  bool gala = false;
};
UskFluxCorrKit uskFluxCorrKit(HcContext& c);

// m = fcMflow + fcARG·(p'(N) − p'(P)), with gala also fcVolflow += fcVolARG·(p'(N) − p'(P)),
// with BetaP m += max(m, 0)·c(N)·p'(N) − max(−m, 0)·c(P)·p'(P); fcMflow = m.
void uskFluxCorrFace(const UskFluxCorrKit& k, i32 face);

// What the time-consistency face velocity of one face reads and writes.
struct UskVolFlowTimeKit {
  const UskGrid* g = nullptr;
  UskFaceDensKit dens;
  UskView<const float> porous;  // null: every cell open
  UskView<const double> Mflow;
  std::array<UskView<const double>, 3> Uold{}, Uold2{};  // previous and second-previous levels
  UskView<const float> rhoOld, rhoOld2;
  bool three = false;
  bool early = false;  // the first or second time step of the run
  double A = 1, B = 0;
  UskView<float> VelFTime;
  UskView<double> VelFOLD_2;  // null without the three-level scheme
  UskFluxTrace trace;
};
UskVolFlowTimeKit uskVolFlowTimeKit(HcContext& c);

// fcVelFTime (and fcVelFOLD_2) of inner face `face`: 0 in the first two steps, else the
// difference between the face velocity of the last flux and the interpolated old velocities
// (with the three-level scheme weighted with that of the level before).
void usVolFlowTimeZZ(const UskVolFlowTimeKit& k, i32 face);

// ---- the entries ----------------------------------------------------------------------------

// The face fluxes of every flow face: mode 0 (only with the variable VOF) without the pressure
// term, mode 1 with it, after which IsMflowReady is set; mode 2 the correction by clFCOR; any
// other mode nothing. Each face writes fcMflow and fcARG, with IsGALA also fcVolflow and
// fcVolARG.
void uskGMassFlux(HcContext& c, std::int32_t mode);

// fcVolflow = fcMflow / (ρf + 1e-20) for every flow face, ρf the face density.
void uskCalcVolFlux(HcContext& c);

// Before a time step, with IsTimeRHIE_CHOW: usVolFlowTimeZZ for every flow face.
void uskVolFlowTime(HcContext& c);

}  // namespace hc
