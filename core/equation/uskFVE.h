// The equation of the variable being solved on the unstructured grid, in correction form: for
// every cell P of the variable's phase
//
//   Ap(P)·δφ(P) − Σ over the faces of P of a_nb·δφ(nb) = Rp(P)
//
// with Rp the residual of the current field. uskPrepareFVE zeroes the coefficient set of the
// variable's phase, fills the diffusion coefficients (core/equation/uskDiffCoef.h), adds the
// sources and conditions, the time term and the face terms (core/equation/uskFlux.h), and ends
// with uskCalcCoefRes (false time step or relaxation, velocity sinks, residual measures, NaN
// stops). After the linear solve uskAddCOR adds the clipped correction. The module also holds
// the elimination of the gas/solid temperature pair, the species normalisation, the porous
// model sources and the copy of the temperatures between single-material cells.
//
// The steps other modules own (sources, conditions, gradients, the temperatures' time terms,
// the free-surface and turbulence routines, the periodic drive) are hooks of the models
// (core/case/acModels.h).
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/uskDiffCoef.h"
#include "core/equation/uskFlux.h"

namespace hc {

struct HcContext;

// The work arrays the assembly writes and reads (created at start-up over the local cells
// IpCVF..IpCVL and the faces 1..M + 1); a null pointer is an array the case does not have.
struct UskFVEArrays {
  UskTable<double>*clApG = nullptr, *clRpG = nullptr, *clCoef12G = nullptr;
  UskTable<double>*clApS = nullptr, *clRpS = nullptr, *clCoef12S = nullptr;
  UskTable<double>*clApZZ = nullptr, *clRpZZ = nullptr;
  UskTable<double>* clFCOR = nullptr;
  UskTable<double>* clAPUXYZ = nullptr;
  std::array<UskTable<double>*, 3> clSourceMINUS{}, clForceMINUS{};
  UskTable<double>*fcAposG = nullptr, *fcAnegG = nullptr;
  UskTable<double>*fcAposS = nullptr, *fcAnegS = nullptr;
  UskTable<double>*fcApos_UXYZ = nullptr, *fcAneg_UXYZ = nullptr;
  UskTable<double>*fcDwork1 = nullptr, *fcDwork2 = nullptr, *fcDwork3 = nullptr;
  UskTable<double>* fcMflow = nullptr;
  UskTable<float>* fcCoFlux = nullptr;  // (faces, species)
  UskDiffCoef gam;
};

// The coefficient sets of the phase selector: 1 the structure set, 4 and 5 the pair set
// (clApZZ, clRpZZ with the flow or structure faces), any other value the flow set.
UskSystem uskPhaseSystem(const UskFVEArrays& a, int set, TResidual& res);

// The coefficient set and the weight of a variable's Phase: set 0 keeps the one selected before.
struct UskPhaseOf {
  int set = 3;
  std::int32_t PhaseMode = 0;
};
UskPhaseOf uskPhaseOf(std::int32_t Phase);

// What one pass settles before its terms: the phase, the scheme and term flags of the
// variable, and the system its terms add into.
struct UskFVEPass {
  int set = 3;  // the coefficient set in force
  std::int32_t PhaseMode = 0;
  std::int32_t scheme = 1;
  bool LConv = false;
  std::array<bool, 3> LDif{};
  UskSystem sys;
};

// The assembly of the current variable (c.solve) into the arrays a; pass keeps the set in force
// from one variable to the next.
void uskPrepareFVE(HcContext& c, const UskFVEArrays& a, UskFVEPass& pass);

// The last step of the assembly.
void uskCalcCoefRes(HcContext& c, const UskFVEArrays& a, const UskFVEPass& pass);

// The unstructured time term of the current variable (an unsteady run).
void uskAddTimeTerm(HcContext& c, const UskFVEPass& pass);

// The correction clFCOR added to the field of the current variable within its limits.
void uskAddCOR(HcContext& c, const UskFVEArrays& a);

// Mode ≠ 0: the solid temperature eliminated from the gas equation, variable gas made
// current; mode 0: the gas temperature from the solid equation, variable solid current.
void uskPairEliminate(HcContext& c, const UskFVEArrays& a, UskFVEPass& pass, int mode,
                      std::int32_t gas, std::int32_t solid);

// The species concentrations of each cell of the phase summed into "SumConcTru" and, with
// "IsSumConcCORR", normalised by their sum.
void uskSumConcCorr(HcContext& c);

// The gas and solid temperatures (with their gradients and boundary values) copied into each
// other in the cells of one material kind.
void uskSyncTGTS(HcContext& c);

// ---- kernels ------------------------------------------------------------------------------

// The time term of one cell: its kit.
struct UskTimeKit {
  UskView<const double> phi, old, old2;
  UskView<const float> rhoOld, rhoOld2, porOld, porOld2, porous, dens;
  std::int32_t PhaseMode = 0;
  bool three = false;  // the three-level scheme
  double dt = 1, A = 1, B = 0, AmB = 1;
};
// Ap += a, Rp += the increment of cell `cell` of volume V; term takes |increment|.
void uskTimeCell(const UskTimeKit& k, const UskSystem& sys, i32 cell, double V, double& term);

}  // namespace hc
