// The terms of a boundary condition at one boundary face and of a patch source at one CV, for
// every grid kind: from the values there (the kind its Coef names, the mass-flux density m of
// the patch's pressure-correction record, Value, Coef and the own value φP), the face area A
// (or the source's measure M), the face conductance D and the density ρ, the term the near
// CV's equation takes. The structured face and source callbacks take them; what a grid kind
// supplies is how the term reaches its rows (the staggered split of a face variable, the
// unstructured cell rows) and the boundary value beyond the face.
#pragma once

#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acSources.h"

namespace hc {

// The weight of a cell in the phase of mode PhaseMode (all cells, flow, structure), por
// pointing at its flow fraction Porous: 1 for all cells, the flow fraction in the flow, 1 − the
// flow fraction in the structure (0 when negative or NaN). Without the porosity array (por
// null) every cell weighs 1: the fraction is then 1 in the flow cells and 0 in the structure
// cells, as the initial state sets it, and a phase visits only its own cells.
inline double acPhaseWeight(AcPhaseMode PhaseMode, const float* por) {
  if (PhaseMode == AcPhaseMode::All || por == nullptr) return 1.0;
  if (PhaseMode == AcPhaseMode::Flow) return *por;
  const double w = 1.0 - double{*por};
  return w >= 0 ? w : 0.0;  // a negative or NaN solid fraction weighs nothing
}
// The same for a phase mode held as its number (0 all cells, 1 flow, 2 structure).
inline double acPhaseWeight(std::int32_t PhaseMode, const float* por) {
  return acPhaseWeight(static_cast<AcPhaseMode>(PhaseMode), por);
}

// What a condition or patch source starts from at a CV: the kind its Coef names, the mass-flux
// density m (inflow positive; 0 without a PF record) and its inflowing part mp (NaN counts as
// 0), Value (BC_SAME already resolved to the CV's own value), Coef, and the CV's own value phiP.
struct AcBCValues {
  StkBCKind kind = StkBCKind::BC_LINEAR;
  double m = 0, mp = 0;
  double Val = 0, Coef = 0;
  double phiP = 0;
};

// What the mass flow of a record carries into a CV, per unit area or measure: c·m+ (the
// inflowing part times the specific heat), H·m (the enthalpy it carries, H the CV's) and the DH
// term Q. A variable other than the temperature carries its own value at specific heat 1 and
// no DH term (acOwnValueFlow).
struct AcHeatFlow {
  double cm = 0, Hm = 0, Q = 0;
};

inline AcHeatFlow acOwnValueFlow(const AcBCValues& v) {
  return {v.mp, v.m * v.phiP, 0.0};
}

// One term at a CV of the equation (correction form). FluxOnly: Rp += Source. Coef >= 0: Ap +=
// Coef, Rp += Coef·(Value − φ) + Source. Coef < 0: Ap += |Coef|, Rp += Source.
struct AcBCTerm {
  double Value = 0, Coef = 0, Source = 0;
  bool FluxOnly = false;
};

// A by-mass record takes its value from the mass flux over the density, Val·m/ρ, and goes on
// as mass-only (a condition's Coef is dropped with it).
inline AcBCValues acByMassAsMassOnly(AcBCValues v, double rho, bool dropCoef) {
  if (v.kind != StkBCKind::BC_BYMASS) return v;
  v.Val = v.Val * v.m / rho;
  if (dropCoef) v.Coef = 0;
  v.kind = StkBCKind::BC_MASSONLY;
  return v;
}

// The condition of a boundary face of any variable but PF, VOF and TG: its term, the whole
// boundary flux through the face (what the residual-only mode adds to Rp and a species keeps
// as its face flux density, over A), the values it was formed from (by-mass turned mass-only)
// and the coefficient of the boundary value beyond the face (1e20 fixed value, 0 fixed flux,
// else Coef).
struct AcBCFace {
  AcBCTerm term;
  double flux = 0;
  AcBCValues v;
  double outerCoef = 0;
};

// The coefficient of a linear condition at a face of area A and conductance D per unit area,
// cm the flow's c·m+: Coef < 0 is added unchanged, (cm + Coef)·A; else Coef is a transfer
// coefficient in series with the conductance, (cm + Coef·D/(D + Coef + 1e-40))·A.
inline double acBCLinearCoef(double cm, double Coef, double A, double D) {
  return Coef < 0 ? (cm + Coef) * A : (cm + Coef * D / (D + Coef + 1e-40)) * A;
}

// The general condition at a face of area A and conductance D per unit area:
// fixed value K = (m+ + D)·A toward Value; fixed flux the flux density less m·φP, flux only;
// mass-only K = m+·A; linear K = (m+ + Coef)·A for Coef < 0, else the transfer coefficient in
// series with the conductance, (m+ + Coef·D/(D + Coef + 1e-40))·A. The flux is A·Value for a
// fixed flux, else K·(Value − φP) + m·A·φP.
inline AcBCFace acBCFaceTerm(const AcBCValues& in, double rho, double A, double D) {
  using enum StkBCKind;
  const AcBCValues v = acByMassAsMassOnly(in, rho, true);
  // Each kind returns the whole record at once, so that the caller's copy is not cleared
  // first and filled in afterwards.
  double K = 0, outerCoef = v.Coef;
  switch (v.kind) {
    case BC_FIXVAL:
      K = (v.mp + D) * A;
      outerCoef = 1e20;
      break;
    case BC_FIXFLUX:
      return {{0, 0, (v.Val - v.m * v.phiP) * A, true}, A * v.Val, v, 0};
    case BC_MASSONLY:
      K = v.mp * A;
      break;
    default:
      K = acBCLinearCoef(v.mp, v.Coef, A, D);
      break;
  }
  return {{v.Val, K, 0, false}, K * (v.Val - v.phiP) + v.m * A * v.phiP, v, outerCoef};
}

// The patch source at a CV of measure M whose mass source carries h (per unit measure): fixed
// value the coefficient fixCoef toward Value (not multiplied by M; 1e20 on the structured grid,
// the single-precision 1e20 widened on the unstructured one); fixed source the density less
// what the flow carries, H·m, times M, source only; mass-only K = c·m+·M; linear K = (Coef +
// c·m+)·M (a negative K goes to Ap as |K| without a value term); the DH term Q·M is added to
// the source of every kind but the fixed value.
inline AcBCTerm acSourceTerm(const AcBCValues& v, const AcHeatFlow& h, double M, double fixCoef) {
  using enum StkBCKind;
  switch (v.kind) {
    case BC_FIXVAL:
      return {v.Val, fixCoef, 0, false};
    case BC_FIXFLUX:
      return {0, 0, (v.Val - h.Hm) * M + h.Q * M, true};
    case BC_MASSONLY:
      return {v.Val, h.cm * M, h.Q * M, false};
    default:
      return {v.Val, (v.Coef + h.cm) * M, h.Q * M, false};
  }
}

// The general patch source at a CV of measure M: the source of a variable carrying its own
// value (acOwnValueFlow); by-mass is mass-only with Val·m/ρ.
inline AcBCTerm acSourceTerm(const AcBCValues& in, double rho, double M, double fixCoef = 1e20) {
  const AcBCValues v = acByMassAsMassOnly(in, rho, false);
  return acSourceTerm(v, acOwnValueFlow(v), M, fixCoef);
}

// The volume fraction of the VOF phase that a face or a source carries: 1 above 1 or when not
// a number, 0 below 0.
inline double acClipVOF(double alpha) {
  if (!(alpha <= 1)) return 1.0;
  if (alpha < 0) return 0.0;
  return alpha;
}

// The density of the two-phase mixture at volume fraction alpha of the VOF phase (density r1;
// r0 the other phase's).
inline double acMixtureDensity(double alpha, double r1, double r0) {
  return alpha * r1 + (1 - alpha) * r0;
}

}  // namespace hc
