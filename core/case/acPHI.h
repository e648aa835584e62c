// The PHI variable table: one record per solved or stored field (TPhiInfo, core/case/acCore.h),
// numbered 1..NoPHI in the order of the compiled case, with its initial value PhiINIT (a
// variant), read from [PHI Variables], sent to every process and listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/acContext.h"

namespace hc {

// Every process sets each record to its defaults (Restored unless the run starts afresh,
// LTrans in an unsteady run, TypeEndSweep of [Main], the initial value a constant 0) and clears
// the pressure-solve statistics; process 0 reads the section; every record is sent to every
// process; then each process finds the standard variables (AcPhiIndex), and with WayOfSolve 3
// the pressure PF takes Relax 1. A key line's index is the PHI number: a number outside
// 1..NoPHI is message 25; so is a Ppoint, Phase, TypeDiff or FVESheme that names no entry of
// its fixed table. A case with the volume fraction VOF stops unless a model named "VOF" is
// registered (the free surface of the octree grid is; that of the structured grid is still to
// come).
void acReadPHIVariables(HcContext& c);

// The listing text of a convection scheme 1..9 (its catalogue text cut to 32 characters), "*"
// for any other code.
std::string acSchemeText(const HcContext& c, std::int32_t code);

// The listing word of a phase code ("Other ", "Gase  ", "Liquid", "Flow  ", "Struct",
// "Space " for 1..6), empty for any other code.
std::string_view acPhaseWord(std::int32_t phase);

// Process 0: the section header "PHI Variables" and the four tables of the variables in the
// listing (equation terms, diffusion, solver and scheme, limits and initial value), each after
// an empty line.
void acListPHI(HcContext& c);

}  // namespace hc
