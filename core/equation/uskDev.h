// The periodic drives of a flow periodic in Z on the unstructured grid (the cyclic section
// "CYCLE_BS_Z"). With DEV_MODE 1 the streamwise pressure gradient (AcIntSources::DevDPDZCur)
// follows the prescribed mass rate DEV_MASSRATEZ (M0) through the section, by the model of
// ModelMassRate:
//   1 Default: UGZ is solved for the unit gradient and scaled after each solve so that the rate
//     is M0 (uskCalcDevVelRelax); its friction factor KSI goes to the step report;
//   2 Newton, 3 DBS: the gradient in force is corrected every StepDPDZ sweeps from the rate
//     after the flow solve (uskDevVelNewton);
//   4 Simple: the same by the momentum diagonals of the section (uskDevVelSimple);
//   5 TimeStep (unsteady): the gradient balances the wall forces with a relaxation of the rate
//     per time step (uskDevVelTimeStep).
// The periodic temperature (DEV_TG_MODE 2) and the temperature level shift are in
// core/equation/uskDevTEM.h.
//
// In a parallel run every sum over the section is taken over all processes, a face whose POS
// cell is a halo cell counted by the process that owns it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/acContext.h"

namespace hc {

// The mode: 1 at the end of the assembly of UGZ, 2 in place of its correction, 3 after the flow
// solve of a sweep, 4 before a time step, 5 at the sweep start; by the model (2 and 3 Newton, 4
// Simple, 5 TimeStep, any other Default).
void uskCalcDevVel(HcContext& c, int mode);
void uskCalcDevVelRelax(HcContext& c, int mode);
void uskDevVelNewton(HcContext& c, int mode);
void uskDevVelSimple(HcContext& c, int mode);
void uskDevVelTimeStep(HcContext& c, int mode);

// The mass rate Σ fcMflow through "CYCLE_BS_Z" (0 without the patch), summed over the
// processes.
void uskCalcCycleMassRate(HcContext& c, float& M);

// The loops' call of the drive on the unstructured grid, mode 0: the rate into the run state's
// DEV_FLOWRATE, the friction factor of the last Default update into KSI and the relative rate
// error of the last update into the loop settings' DevRateError.
void uskPeriodicDrive(HcContext& c, std::int32_t mode);

// The patch "CYCLE_BS_Z"; a run without it stops (collectively) with Solver 49 naming the
// routine.
std::int32_t uskRequireCycle(HcContext& c, std::string_view routine);

// f(face, P, N) for each face of the active section ip that this process counts: every face but
// one whose POS cell is a halo cell while its NEG cell is own (the owner of POS counts it).
template <class F>
void uskForCycleFaces(const HcContext& c, std::int32_t ip, F&& f) {
  const TPatch& p = c.cas.Patches(ip);
  if (p.active != 1) return;
  const UskGrid& g = c.ugrid.grid;
  for (std::int32_t i = 0; i < p.NoFaces; ++i) {
    const std::int32_t face = std::abs(p.fcLIst[static_cast<std::size_t>(i)]);
    const UskFaceXYZ& r = g.facexyz(face);
    if (r.NEG > 0 && r.POS < 0) continue;
    f(face, std::abs(r.POS), std::abs(r.NEG));
  }
}

// The prescribed rate M0, evaluated at the first own cell.
float uskDevTargetRate(HcContext& c);

// The start-up checks of the drive (the model check): TimeStep needs "CYCLE_BS_Z" (Solver 49)
// and the wall forces of the patches (acPatchForces, still to come: Solver 420).
void uskCheckDevDrive(HcContext& c);

// The TimeStep drive's gradient (mode 5) from the z components of the pressure and the shear
// force of the flow summed over the wall patches: (FpZ + FτZ)/VolFlow + (M0 − M)/A·relax/dTime
// into DEV_DPDZ and DevDPDZCur (relax: the special datum Relax.DPDZ, default 1).
void uskDevTimeStepGradient(AcIntSources& src, const StkDevState& dev, double VolFlow, double dTime,
                            float relax, double FpZ, double FtauZ);

}  // namespace hc
