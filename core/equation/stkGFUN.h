// The generation function GFUN = 2·S_ij·S_ij of the mean velocity, per flow CV (structured) or
// flow cell (unstructured): the factor of turbulence production and of viscous heating.
//
// Formed at most once per sweep: the sweep start clears AcSweepFlags::IsGFUNDone, the first
// caller fills GFUN and sets it, later callers of the sweep return at once. A CV or cell that
// the turbulence wall treatment owns (AcTurb wall map, a record with a non-zero first field)
// keeps its value. On a cylindrical grid X (the first coordinate) is the radius, Y the angle.
#pragma once

namespace hc {

struct HcContext;

// Structured: the calculated CVs, from the staggered velocities; CVs that are not flow get 0.
// With a full circle on a block that reaches the axis the first row (IX 2) copies the second.
// In a parallel run the halo of GFUN is exchanged (collective).
void stkCalcGFUN(HcContext& c);

}  // namespace hc
