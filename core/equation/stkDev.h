// The streamwise drive of a fully developed flow on the structured grid: a block one CV thick
// along Z (NZ = 1) is the cross-section of a duct, channel or pipe, and the axial velocity UGZ
// (a cell value there) is driven by a uniform pressure gradient. With DEV_MODE 1 the gradient
// (AcIntSources::DevDPDZCur) is chosen so that the mass flow rate through the section equals
// the target DEV_MASSRATEZ:
//
//   - Default (and TimeStep): UGZ is solved for the unit gradient and rescaled after every
//     solve so that the rate is the target (stkCalcDevVelScale);
//   - Newton and DBS: UGZ is solved under the gradient in force and the gradient is corrected
//     every StepDPDZ sweeps from the measured rate (stkCalcDevVelRelax).
//
// The assembly of UGZ calls stkCalcDevVel(1) at its end, the correction step stkCalcDevVel(2)
// in place of its usual correction. The drive runs only in serial runs (the case reader stops a
// parallel structured run that asks for it); nothing is exchanged here.
#pragma once

#include <cstdint>

#include "core/equation/stkDevState.h"

namespace hc {

struct HcContext;

// The mass flow rate through the plane IZ = 1: Σ RhoG·UGZ·Porous·|areal| over its flow CVs in
// the working X and Y ranges of the last assembly (terms in double, the sum in single
// precision).
void stkCalcMassRateZ(HcContext& c, float& rate);

// Mode 1 after the assembly of UGZ, mode 2 in place of its correction: Newton (2) and DBS (3)
// run stkCalcDevVelRelax, every other model stkCalcDevVelScale.
void stkCalcDevVel(HcContext& c, int mode);

void stkCalcDevVelScale(HcContext& c, int mode);

void stkCalcDevVelRelax(HcContext& c, int mode);

// The update of the gradient in force (AcIntSources::DevDPDZCur) by Newton (model 2) or DBS
// (model 3) from the target rate T and the measured rate M, on either grid. DBS: g = (1 −
// Relax)·G + Relax·G·(T/M)^e (e 2 with a turbulence model, else 1) within Min.DPDZ and Max.DPDZ
// (NaN: Min on the structured grid, Max on the unstructured one). Newton: the first update moves
// the gradient by ∓10 %, later ones by the secant Relax·(T − M)/slope; a rate within Eps of UGZ
// keeps it, and so does a step without a slope (an unchanged gradient, or no positive slope
// measured or stored).
void acDevNewtonUpdate(HcContext& c, float T, float M);

// The run loops' call of the periodic drive on the structured grid: mode 0 stores the flow rate
// (the run state's DEV_FLOWRATE, summed over the processes of a split run) and the friction
// factor (KSI) for the reports; the other modes belong to the unstructured drive and do nothing
// here.
void stkPeriodicDrive(HcContext& c, std::int32_t mode);

}  // namespace hc
