// The gas temperature TG and the structure temperature TS as one linear system on the
// unstructured grid: TG is assembled with the contact faces as links of the system
// (uskAddFSHeatLinks, core/equation/uskSrc.h), TS is assembled into the structure set, the
// structure cells' equations are copied into the flow set, and one solve with TG's settings
// gives the correction of both temperatures.
#pragma once

namespace hc {

struct HcContext;

// One coupled step of TG and TS (timed as "usSolveHypreTGS"): the two assemblies, the copy
// of the structure equations and the faces between structure cells, the residual measures of
// both passes merged (sums added, the larger maximum, a NaN one giving way), the linear solve
// over every cell and face, event 7, uskAddCORTGS, the bookkeeping of TG with TS's record set
// to TG's, the single-material cells' gradients and boundary values of one temperature given
// to the other, and the periodic temperature step. Collective in a parallel run; leaves TG
// current.
void usSolveHypreTGS(HcContext& c);

// The correction clFCOR of every local cell added to the temperature whose equation the cell's
// row holds (TS in a cell of a structure material alone, else TG), clipped by TG's limits in a
// cell with a flow material and by TS's elsewhere, and written into both TG and TS. A NaN
// correction leaves its cell and stops the run after the pass (" Correction NAN detected!",
// " PHI=" and TG's name, "iSWEEP= " and the sweep with " idCV= " and the last such cell); the
// zero-gradient boundary values of both temperatures follow.
void uskAddCORTGS(HcContext& c);

}  // namespace hc
