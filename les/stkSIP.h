// The strongly implicit procedures on the structured system of les/stkLES.h:
//
// "SIP_PHO" rebuilds in every pass an incomplete factorisation together with the forward
// elimination of the right-hand side, moving the fill-in couplings to the right-hand side
// with the correction of the previous pass, then back-substitutes for the new correction.
//
// "P.SIPSOL" builds the factorisation with partial cancellation (parameter alfa, the special
// datum SIPSOL.Alfa) once per solve; each iteration forms the residual, solves the factorised
// system for the increment and adds it.
//
// Both work on the solve range only (a neighbour outside it counts as 0; no cyclic wrap), in
// serial runs only, and write no statistics. Arrays of a direction with a single CV are not
// allocated and its terms are left out.
#pragma once

#include <string_view>

#include "casefile/stkgrid.h"
#include "les/stkLES.h"

namespace hc {

// SIPSOL.Alfa when the case does not set it: the single-precision 0.9 widened.
inline constexpr double kSIPSOLAlfa = static_cast<double>(0.9f);

struct StkSIPPHO {
  cf::Array3<double> SLVbb;  // forward-eliminated right-hand side
  cf::Array3<double> SLVee;  // upper factor toward X+1 (NX > 1)
  cf::Array3<double> SLVnn;  // upper factor toward Y+1 (NY > 1)
  cf::Array3<double> SLVhh;  // upper factor toward Z+1 (NZ > 1)
};

struct StkSIPSOL {
  cf::Array3<double> iluRES;        // residual, then the increment
  cf::Array3<double> iluLPR;        // reciprocal diagonal of the lower factor
  cf::Array3<double> iluUE, iluLW;  // upper toward X+1, lower toward X-1 (NX > 1)
  cf::Array3<double> iluUN, iluLS;  // Y (NY > 1)
  cf::Array3<double> iluUH, iluLL;  // Z (NZ > 1)
};

// Allocate over the held CVs of L, zero-filled, in the order of the struct and only the arrays
// whose direction takes part; return the name of an array that could not be allocated (those
// after it are not made), or an empty view. The release skips unallocated arrays.
std::string_view stkSIPPHOAlloc(StkSIPPHO& s, const StkLES& L);
void stkSIPPHOFree(StkSIPPHO& s);
std::string_view stkSIPSOLAlloc(StkSIPSOL& s, const StkLES& L);
void stkSIPSOLFree(StkSIPSOL& s);

// One solve of the current variable from the correction in L.FCOR (zeroed by the caller, the
// whole array); the result is in L.FCOR. Up to cur.acGetPHIMaxIter() passes or iterations,
// ending when cur.acLESConverged accepts. SIP_PHO judges the residual after the pass
// (stkCalcResidual); P.SIPSOL the residual before the iteration's update and the correction
// after it.
void stkSIPPHOSolve(StkSIPPHO& s, StkLES& L, const LesCurrent& cur);
void stkSIPSOLSolve(StkSIPSOL& s, StkLES& L, const LesCurrent& cur, double Alfa);

}  // namespace hc
