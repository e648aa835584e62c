// The end of a structured solve: the correction FCOR that the linear solver left is added to
// the field of the current variable, clipped to its limits (stkAddCOR); for the pressure
// correction PF it also shifts the reference pressure P0 by the correction of the reference CV
// and corrects the face velocities and mass fluxes. stkApplyCycleBC refreshes the boundary CVs
// of the cyclic directions, stkGMassFlux runs the face mass fluxes of every axis.
//
// The residual of the linear system that the solvers judge convergence by is stkCalcResidual
// of les/stkLES.h.
#pragma once

#include <cstdint>

#include "core/acContext.h"
#include "core/stkIter.h"

namespace hc {

// Adds FCOR to the current variable over the property CVs: value + (FCOR - s)·α clipped to
// MinValue..MaxValue, where α is 1, or Relax for PF, and s is 0, or for PF with a free pressure
// level the correction of the reference CV (summed over the processes), which P0 takes. Keeps
// CurMaxCor, CurMinPHI and CurMaxPHI of c.res. A NaN correction is written into the field, the
// pass completes, and the run stops (" Correction NAN detected!", " PHI=" and the name,
// "iSWEEP= " and the sweep). PF then corrects each existing velocity component over the faces
// of the phase mask (c.cur.PhaseMask) with ApUGX.. and the FCOR difference across the face
// (kept in Corr_UGX.. with PISO), exchanges its halo, refreshes its boundary values and, after
// the three, runs the face mass fluxes (c.solve.calls.stkGMassFlux). Then stkApplyCycleBC, and
// for a variable that is not a velocity component the refresh of its unset boundary values.
// With DEV_MODE 1 the periodic drive corrects UGZ instead (c.solve.calls.stkCalcDevVel, mode
// 2), followed by stkApplyCycleBC and the axis treatment of UGZ. Collective in a parallel run.
void stkAddCOR(HcContext& c);

// For each cyclic direction with more than one CV (X, Y, Z), over the property CVs of the two
// other directions: the velocity component of the direction copies face 2 to face N; any
// other variable puts the value of the wrap face, φ(N-1)·P(N-1) + φ(2)·E(N-1) with the
// interpolation factors of the high face of CV N-1, into both boundary CVs 1 and N.
void stkApplyCycleBC(HcContext& c);

// The face mass fluxes: for X when NX > 1 and UGX exists, then Y and Z alike, face(axis, flag)
// for every face of the axis with the flow mask (stkForEachFace, mask 2); face is the mass-flux
// routine of one face of the axis, reading the current indices. In a parallel run the halos of
// MFlowX, MFlowY, MFlowZ of those axes are exchanged afterwards.
template <class Face>
void stkGMassFlux(HcContext& c, Face&& face) {
  const std::int32_t iu[3] = {c.cas.PhiIdx.IUGX, c.cas.PhiIdx.IUGY, c.cas.PhiIdx.IUGZ};
  for (int d = 0; d < 3; ++d) {
    if (c.stk.N(d) <= 1 || iu[d] == 0) continue;
    stkForEachFace(c.stk, c.cur, d + 1, kMapFlow, [&](int flag) { face(d + 1, flag); });
  }
  if (!c.run.IsParallel) return;
  for (int d = 0; d < 3; ++d) {
    cf::Array3<float>& m = c.stkWork.dir[static_cast<std::size_t>(d)].MFlow;
    if (c.stk.N(d) > 1 && iu[d] != 0 && !m.empty())
      stkReal4Exchange(c.split, stkiter::view(m), false);
  }
}

}  // namespace hc
