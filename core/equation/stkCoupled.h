// The gas temperature TG and the structure temperature TS tied across the sides of interface
// patches (kind 5), on the structured grid: either TG in flow CVs and TS in structure CVs are
// solved as one linear system (stkSolveCoupled_TGS, with the interface conductances written by
// stkCoupledInterfaceTGTS while TG is assembled), or the exchange is added to both equations
// (stkInterfaceTGTS) and they are solved one after the other.
//
// Interface conductance of a flagged side of flow CV C towards structure CV N: kg = g / h with g
// the gas coefficient of C (the wall-function coefficient where the turbulence wall treatment
// acts, else GamG) times the porosity of C and h half the width of C (with the free-surface
// model and no turbulence model the mixture's wall conductance instead), ks = 2 GamS(N) / D(N)
// along the side's axis (both divided by the radius of C for a Y side of a cylindrical grid),
// c = kg·ks / (kg + ks + 1e-40) times the area of the shared face times the porosity of C. The
// sides are taken in the order high X, low X, high Y, low Y, high Z, low Z.
//
// A patch box in a parallel run covers the sub-domain's property CVs, halo CVs on both sides
// included: the walk visits every pair (C, N) this process holds, and each process adds only
// the rows of its own CVs, the gas row of C where C is its own and the structure row of N
// where N is, so a seam on the interface loses neither side.
#pragma once

namespace hc {

struct HcContext;

// TG and TS as one system: both assembled, the structure CVs' equations copied into the gas
// arrays, one linear solve with TG's settings, and the correction written into both fields.
// Collective in a parallel run. Leaves TG current.
void stkSolveCoupled_TGS(HcContext& c);
// The correction of the coupled solve: FCOR added to TG, clipped by TG's limits in CVs with a
// flow material and by TS's elsewhere, the result written into TG and TS. A NaN stops the run
// (" Correction NAN detected!", " PHI=" and TG's name, "iSWEEP= " and the sweep) after both
// fields were written.
void stkAddCoupledCOR(HcContext& c);
// While TG is assembled for the coupled system: the interface conductance c as the coefficient
// between C and N in the gas arrays (both directions), ApG(C) += c, RpG(C) += (TS(N) - TG(C))·c,
// and, when TS exists, ApS(N) += c, RpS(N) += (TG(C) - TS(N))·c.
void stkCoupledInterfaceTGTS(HcContext& c);
// While TG is assembled with TS solved on its own: the exchange as a linear source of C
// towards TS(N) (in the source norm), and when TS exists ApS(N) += c, RpS(N) += (TG(C) -
// TS(N))·c.
void stkInterfaceTGTS(HcContext& c);

}  // namespace hc
