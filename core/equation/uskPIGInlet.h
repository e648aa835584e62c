// The periodic inlet generator of the unstructured grid during the run (its set-up and inlet
// value routines: core/grid/uskPIG.h): the profiles copied from the cycle section every sweep
// or time step, and the generator's own pressure correction.
#pragma once

#include <cstdint>

#include "core/grid/uskPIGState.h"

namespace hc {

struct HcContext;

// Per pair linked on this process, the value of variable iphi in the cycle-section cell (the
// NEG cell of the cycle face) into the profile; in a parallel run the pairs of every process
// summed into it (each pair's cell is own on one process). Nothing when the profile is not
// allocated.
void uskPIGCopyProfile(HcContext& c, std::int32_t iphi, PigProfile& profile);

// While the generator is active: UGX, UGY, UGZ, TG, HG, KSGS, KTUR, EPSTUR and OMTUR copied, and
// pig_pf filled with the mass-flux density through the cycle section: fcMflow / Area of the
// face, or RhoG x pig_ugz on the first step of an unsteady run that does not continue a
// checkpoint. The steady loop calls it each sweep before the solves, the unsteady loop each time
// step after the time advance.
void uskPIGUpdateInlet(HcContext& c);

// The pressure correction while the generator is active (nothing otherwise), with the
// correction c of a cell and r that of the reference cell (summed over the processes, 0 when
// none):
// - mode 1 (SIMPLE), the current variable: PF += (c - r) x Relax in cells whose centre lies
//   below SizePIG, c x Relax above, within MinValue and MaxValue; CurMaxCor, CurMinPHI and
//   CurMaxPHI of the residuals (the caller resets them) take the largest |c| and the extremes.
//   A NaN correction writes the min/max block "SIMPLE::RP" of the right-hand side to the debug
//   file and is the error " Correction NAN detected!", " PHI=<name>", "iSWEEP= <n>";
// - mode 2 (PISO): the same on PF without relaxation and extremes; a NaN writes "PISO::RP" and
//   is " PISO P-Correction NAN detected!", "iSWEEP= <n>", "iCELL= <cell>";
// - mode 3: on the process owning the reference cell, its diagonal of the current equation
//   1e20 (its correction pinned at 0).
// Modes 1 and 2 end in the collective error check.
void uskCheckRPNaN(HcContext& c, int mode);

}  // namespace hc
