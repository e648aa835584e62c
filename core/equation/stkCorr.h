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

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"

namespace hc {

// Adds FCOR to the current variable over the property CVs: value + (FCOR - s)·α clipped to
// MinValue..MaxValue, where α is 1, or Relax for PF, and s is 0, or for PF with a free pressure
// level the correction of the reference CV (summed over the processes), which P0 takes. Keeps
// CurMaxCor, CurMinPHI and CurMaxPHI of c.res. A NaN correction is written into the field, the
// pass completes, and the run stops (" Correction NAN detected!", " PHI=" and the name,
// "iSWEEP= " and the sweep). PF then corrects each existing velocity component over the faces
// of the phase mask (c.cur.PhaseMask) with ApUGX.. and the FCOR difference across the face
// (kept in Corr_UGX.. with PISO), exchanges its halo, refreshes its boundary values and, after
// the three, runs the face mass fluxes (stkGMassFlux through c.solve.steps). Then
// stkApplyCycleBC, and for a variable that is not a velocity component the refresh of its unset
// boundary values. With DEV_MODE 1 the periodic drive corrects UGZ instead (stkCalcDevVel, mode
// 2), followed by stkApplyCycleBC and the axis treatment of UGZ. Collective in a parallel run.
void stkAddCOR(HcContext& c);

// The correction loop of stkAddCOR for variable iphi over the property CVs: value +
// (FCOR − shift)·alpha clipped to its limits (a NaN passes unclipped), CurMaxCor, CurMinPHI and
// CurMaxPHI of c.res kept. Returns whether some FCOR is not a number.
bool stkAddCorrection(HcContext& c, std::int32_t iphi, double shift, double alpha);

// The shift of the pressure level: the correction of the reference CV (IxpfZERO, IypfZERO,
// IzpfZERO) on the process that owns it (a halo copy on a neighbour does not count), summed over
// the processes. Collective in a parallel run.
double stkPressLevelShift(HcContext& c);

// For each cyclic direction with more than one CV (X, Y, Z), over the property CVs of the two
// other directions: the velocity component of the direction copies face 2 to face N; any
// other variable puts the value of the wrap face, φ(N-1)·P(N-1) + φ(2)·E(N-1) with the
// interpolation factors of the high face of CV N-1, into both boundary CVs 1 and N.
void stkApplyCycleBC(HcContext& c);

// ---- the faces of the correction ----------------------------------------------------------------
//
// The face kernels below take the CV q on the high side of the face and the kind the face
// iterator hands (stkForEachFace): a Cut face, which they leave alone; an Interior face (low CV
// one below q along the axis); the Wrap face of a cyclic axis (q at index 2, the low CV at N-1;
// the values of the face are also written at index N).

// The views the velocity correction of one axis reads and writes.
struct CorrVelKit {
  Axis axis = Axis::X;
  i32 N = 1;  // CVs of the axis, boundary CVs included
  Idx stride = 1;
  const double* fcor = nullptr;  // the pressure correction FCOR
  const double* d = nullptr;     // ApUGX/Y/Z
  double* u = nullptr;           // the velocity component of the axis
  double* corr = nullptr;        // Corr_UGX/Y/Z, null unless the correction is kept (PISO)
};

// The kit of axis a: FCOR of L, ApUG and (with piso, when allocated) Corr_UG of the axis, u the
// velocity component of the axis.
CorrVelKit corrVelKit(Axis a, const StkGridState& s, const StkLES& L, StkWorkArrays& w, double* u,
                      bool piso);

// u(q) += (FCOR(low CV) − FCOR(q))·ApUG(q), the term kept in Corr_UG(q).
void corrVelFace(const CorrVelKit& k, const CvPos& q, FaceKind mode);

// How the face mass flux forms its face density.
struct FaceDensity {
  // The volume fraction: ρ = DensFLU·α + DensGAS·(1 − α) with α interpolated to the face;
  // null: the face density from RhoG.
  const double* vof = nullptr;
  float DensFLU = 0.0f, DensGAS = 0.0f;
  bool upwind = false;  // RhoG of the upwind CV (a NaN velocity gives none), else interpolated
};

// The views and settings the face mass flux of one axis reads and writes.
struct MassFluxKit {
  Axis axis = Axis::X;
  i32 N = 1;  // CVs of the axis, boundary CVs included
  Idx stride = 1;
  double* u = nullptr;      // the velocity component (its copy at index N set on a wrap face)
  double* mflow = nullptr;  // MFlowX/Y/Z
  const float* area = nullptr;
  const float* rho = nullptr;
  const float* porous = nullptr;  // null: not allocated, every face open
  const float* wP = nullptr;      // cxp/cyp/czp, element 0 is index 1
  const float* wN = nullptr;      // cxe/cyn/czh
  FaceDensity dens;
};

// The kit of axis a: MFlow of the axis in w, RhoG and Porous of m, u the velocity component of
// the axis.
MassFluxKit massFluxKit(Axis a, const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                        double* u, const FaceDensity& dens);

// MFlow(q) = open fraction · |area| · ρ(face) · u(q).
void massFluxFace(const MassFluxKit& k, const CvPos& q, FaceKind mode);

// massFluxFace (MFlowX/Y/Z) and corrVelFace (UGX/UGY/UGZ) at CV q along an axis, with the kit
// of the case the context holds; the X, Y, Z entries are these on their axis.
void stkMassFlux(HcContext& c, Axis a, const CvPos& q, FaceKind status);
void stkCorrVelFace(HcContext& c, Axis a, const CvPos& q, FaceKind code);
void stkMassFluxX(HcContext& c, const CvPos& q, FaceKind status);
void stkMassFluxY(HcContext& c, const CvPos& q, FaceKind status);
void stkMassFluxZ(HcContext& c, const CvPos& q, FaceKind status);
void stkCorrVelFaceX(HcContext& c, const CvPos& q, FaceKind code);
void stkCorrVelFaceY(HcContext& c, const CvPos& q, FaceKind code);
void stkCorrVelFaceZ(HcContext& c, const CvPos& q, FaceKind code);

// The face mass fluxes of every axis with a velocity (massFluxFace over the flow faces, the
// kit of each axis built once), the halos of MFlowX/Y/Z exchanged in a parallel run.
void stkGMassFlux(HcContext& c);

// The axis loop of stkGMassFlux: faces(axis) for X when NX > 1 and UGX exists, then Y and Z
// alike. In a parallel run the halos of MFlowX, MFlowY, MFlowZ of those axes are exchanged
// afterwards.
template <class Faces>
void stkGMassFluxAxes(HcContext& c, Faces&& faces) {
  for (const Axis d : kAxes) {
    if (c.stk.N(d) <= 1 || c.cas.PhiIdx.UG(d) == 0) continue;
    faces(d);
  }
  if (!c.run.IsParallel) return;
  for (const Axis d : kAxes) {
    cf::Array3<double>& m = c.stkWork.dir[ax(d)].MFlow;
    if (c.stk.N(d) > 1 && c.cas.PhiIdx.UG(d) != 0 && !m.empty())
      stkReal8Exchange(c.split, m.view(), false);
  }
}

// The face loop of stkGMassFlux: face(q, axis, kind) for every face of such an axis with the
// flow mask (stkForEachFace, mask 2), the halos exchanged afterwards.
template <class Face>
void stkGMassFlux(HcContext& c, Face&& face) {
  stkGMassFluxAxes(c, [&](Axis d) {
    stkForEachFace(c.stk, d, kMapFlow, [&](const CvPos& q, FaceKind kind) { face(q, d, kind); });
  });
}

}  // namespace hc
