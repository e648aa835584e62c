// The pressure correction of the unstructured grid (SIMPLE): after the momentum solves and the
// face mass fluxes, the correction p' of PF balances the mass of every flow cell,
//
//   clApG(P)·p'(P) − Σ over the faces of P of a(face)·p'(nb) = clRpG(P),
//
// clRpG the net mass inflow of the cell (a flux from NEG to POS is added at POS and taken at
// NEG), its mass change and the mass its sources and conditions bring. With the free-surface
// model (IsGALA) the equation balances volume: coefficients and right-hand side come from the
// volume fluxes, while clMassCV still sums the mass fluxes. A compressible flow adds the
// upwind density change dρ/dp·p' of each face flux and the cell's time term.
//
// uskSolvePressCorr runs the step: uskPreparePressFVE assembles, the linear solver of PF solves
// into clFCOR, uskAddPressCOR corrects the pressure (shifted by the correction of the reference
// cell while no condition fixes the level), the face mass fluxes and the cell velocities; then
// up to NoSecondPStep second steps (the second right-hand side, solve, uskSecondPressCorr) for
// the non-orthogonal part of cut-cell faces and the blended compressible term.
//
// The conditions and sources of PF (usBC_PF, uskAddSourcePF) turn each entry into a coefficient
// of the cell's p' and a mass inflow by the rule of core/equation/acPressTerm.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/base/acKernel.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/uskFlux.h"

namespace hc {

struct HcContext;

// ---- the steps --------------------------------------------------------------------------

void uskSolvePressCorr(HcContext& c);
// The first step of uskSolvePressCorr: uskAssemblePressureEq, timed by the sweep profiler.
void uskPreparePressFVE(HcContext& c);
// The p' equation, the pressure family of uskPrepareFVE (core/equation/uskFVE.h): the trace
// cell, the phase's lists and the flow set with its face and cell coefficients, the mass change
// and balances zeroed; the sources and the conditions; the free level reduced over the
// processes; the mass change, the compressibility, the faces; the strong zero of the reference
// cell; the residual measures and balances.
void uskAssemblePressureEq(HcContext& c);
// The residual measures and balances of the assembled equation, and the mass fix of a closed
// compressible domain in an unsteady run: the summed Rp is taken up by a uniform change of the
// pressure level P0.
void uskPressMassBalance(HcContext& c);
void uskAddPressCOR(HcContext& c);
// done: the largest second correction is at most 0.001 of the first one.
void uskSecondPressCorr(HcContext& c, bool& done);

// The shift of the pressure level by the correction of the reference cell IDCVpfZERO: its p' on
// the process whose own cells hold it (a halo cell of another process may carry the same local
// number and does not count), summed over the processes; 0 while a condition fixes the level.
double uskPressLevelShift(HcContext& c);

// The reference cell when it is an own cell of this process, else 0.
std::int32_t uskPressRefCell(const HcContext& c);

// The correction of PF over the own and halo cells of the phase list: PF + relax·(p' − s)
// within the limits of PF (CurMinPHI, CurMaxPHI of c.res track the new values); m2 the largest
// |p'|. Returns whether some p' is not a number.
bool uskCorrectPressure(HcContext& c, double s, double relax, double& m2);

// The divisor of a cell's velocity correction for component d: the momentum diagonal clAPUXYZ
// with the component's implicit source clSourceMINUS and, with the body force, V·ε times its
// implicit part clForceMINUS (V·ε the open volume of the cell).
struct UskMomDiagKit {
  const UskGrid* g = nullptr;
  UskView<const float> por;  // Porous, null: every cell open
  UskView<const double> apu;
  std::array<UskView<const double>, 3> sink{}, force{};  // force null without the body force
  double open(i32 P) const { return g->cells(P).Volume * (por ? double{por(P)} : 1.0); }
  double diag(std::size_t d, i32 P) const {
    double D = apu(P);
    if (sink[d]) D += sink[d](P);
    if (force[d]) D += open(P) * force[d](P);
    return D;
  }
};
UskMomDiagKit uskMomDiagKit(HcContext& c);

// ---- the conditions and sources of PF ---------------------------------------------------

// What the conditions and sources of PF read and write at a cell or boundary face: the
// pressure and its gradient, Value and Coef of the entry whose variants were evaluated last
// (constants, or per cell in clAUX columns 3 and 2); for the outlet pressure the momentum
// divisor, the velocity, the velocity nodes' residual (clAUX columns 9 to 11) and the density
// of the cell (null: 1); where the terms go: the system of the phase with its sums, the mass
// balance clMassCV, the residual-only mode, the boundary values of PF; with the free surface
// (gala) the liquid fraction of the cells, the two densities and the volume flow of the
// boundary faces (null: not kept).
struct UskPressEntryKit {
  const UskGrid* g = nullptr;
  UskView<const double> P;
  UskGradView grad;
  UskView<const float> value, coef;
  float ConstValue = 0, ConstCoef = 0;
  UskMomDiagKit diag;
  std::array<UskView<const double>, 3> U;  // null: no velocity component
  std::array<UskView<const float>, 3> H;
  UskView<const float> rho;
  UskSystem sys;
  UskView<double> massCV, fbv;
  bool ResidualOnly = false, gala = false;
  UskView<const double> vof;
  float DensFLU = 0, DensGAS = 0;
  UskView<float> volFlow;
};
// The kit of the entry of PF whose variants the current walk evaluated (c.usrc).
UskPressEntryKit uskPressEntryKit(HcContext& c);

// The term of the condition at the boundary face of position q with weight w: by the kind of
// core/equation/acPressTerm.h, an opening with a quadratic loss for a negative Coef (the size
// of the flux from the pressure extrapolated to the face, its sign from the cell's), the outlet
// pressure by uskBoundPressFlux.
AcPressTerm uskPFBoundTerm(const UskPressEntryKit& k, const UskPos& q, double w);
// The term of the source at the cell of position q with weight w.
AcPressTerm uskPFSourceTerm(const UskPressEntryKit& k, const UskPos& q, double w);
// The condition at the boundary face of position q with weight w, and the source at the cell
// of position q: the term into the coefficient set (only its mass into Rp in the residual-only
// mode), with the free surface as volume by the mixture density at the liquid fraction of the
// cell, or at vofValue, the Value of the patch's or zone's VOF entry where mass flows in (the
// walk evaluates it; none: no such entry), and the condition's face value and volume flow.
// Each returns its term: whether it fixes the level of the pressure is the walk's to note.
AcPressTerm usBC_PF(const UskPressEntryKit& k, const UskPos& q, double w,
                    std::optional<double> vofValue = {});
AcPressTerm uskAddSourcePF(const UskPressEntryKit& k, const UskPos& q, double w,
                           std::optional<double> vofValue = {});
// The condition c.ubc.bc of PF on boundary patch `patch`, its variants evaluated: usBC_PF at
// every face of the current phase, the VOF entry's Value first where the free surface needs
// it; a term that fixes the pressure takes the level's freedom, and the trace cell's is written.
void uskApplyPFPatch(HcContext& c, std::int32_t patch);
// The outlet-pressure condition (kind -7) at the boundary face of position q with the
// condition's Value: the mass flux per unit area into the domain and its coefficient per unit
// area.
void uskBoundPressFlux(const UskPressEntryKit& k, const UskPos& q, double Value, double& flux,
                       double& coef);

// ---- the face kernels -------------------------------------------------------------------

// What the face terms of the assembly read.
struct UskPressFaceKit {
  const UskGrid* g = nullptr;
  UskView<const double> mflow, ARG;     // fcMflow, fcARG
  UskView<const double> volflow, vARG;  // fcVolflow, fcVolARG (free surface)
  UskView<const float> W;               // clAUX column 1: BetaP / RhoG (compressible)
  bool gala = false, compressible = false;
};

// The two neighbour coefficients of inner face f, its coefficient on the two diagonals, its flux
// on the right-hand sides and on massCV; the flux magnitudes into the term sum (CurRefTotRes),
// the mass reference (RefMassBal) and, with the free surface, the volume reference (RefVolBal)
// of sys.res.
void uskPressFaceTerms(const UskPressFaceKit& k, const UskSystem& sys,
                       const UskView<double>& massCV, i32 f);

// What the face terms of a second step read.
struct UskSecondPressKit {
  UskFaceKit geom;
  UskView<double> flux;        // fcVolflow with the free surface, else fcMflow: receives F + D
  UskView<const double> ARG;   // fcVolARG with the free surface, else fcARG
  UskView<const double> fcor;  // clFCOR
  UskGradView gradcor;         // clgradcor
  UskView<const float> rho, W;
  float Relax = 1, AlfaPF_CDS = 0;
  bool InclFacePF = false;
  bool compressible = false;  // ComprsPF in a compressible flow without the free surface
};

// The second step's right-hand side of inner face f: the non-orthogonal part of the last
// correction's flux (skipped where the POS cell's offset across the normal is at most 0.001 of
// the two offsets) and the blended minus the upwind compressible term.
void uskSecondPressFaceTerms(const UskSecondPressKit& k, const UskView<double>& Rp, i32 f);

}  // namespace hc
