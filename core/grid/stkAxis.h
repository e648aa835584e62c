// The axis of a full-circle cylindrical structured grid (X the radius, Y the angle, Z the
// axis) whose first radial node lies on the axis: the axis CVs carry no equation of their own
// and take their values from the first ring of CVs around them after each correction. Scalars
// and the axial velocity take the dy-weighted ring mean; the radial and angular components take
// the projections of the one cross-axis velocity that the ring's velocities, sampled at
// uniform angles, give.
//
// The angle of such a grid is cyclic and start-up refuses to split a cyclic direction, so the
// whole ring is always on one process.
#pragma once

#include <cstdint>
#include <vector>

#include "core/grid/stkAxisState.h"

namespace hc {

struct HcContext;

// Whether the grid has an axis: cylindrical, first radial node on the axis (x(1) < 1e-10),
// cyclic angle, NX > 1 and an angular extent of at least 355 degrees.
bool stkHasAxis(const HcContext& c);

// Mode 1 builds the tables when the grid has an axis; every mode first clears them. The
// work-array steps call it through stkAxisBuffers.
void stkAxisInit(HcContext& c, int mode);

// The axis values of variable iphi, on the process that holds the axis (X starts at 1); nothing
// on a grid without axis. A grid whose work-array step has not run gets its tables here.
void stkAxisTreatment(HcContext& c, std::int32_t iphi);

// The UGX and UGY part of stkAxisTreatment.
void stkAxisVelocityAverage(HcContext& c);

}  // namespace hc
