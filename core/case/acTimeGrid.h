// The time grid of an unsteady run and the grid section of the listing.
//
// The time grid divides the simulated time into zones, each with its own step size, interval
// between result saves and model-change code. It is read once at start-up (process 0 reads,
// every process receives the same table) and looked up by the time loop and the result saving.
#pragma once

#include <array>
#include <cstdint>

#include "core/case/acTimeGridState.h"

namespace hc {

struct HcContext;

// Every process at the same point of start-up. Steady run: no zone, Time 0, dTime 1e20, and the
// section is not read. Unsteady run: process 0 reads [Time Grid] (no "BegTime" line is message
// 97; a zone number above the table is message 25 with its key; more than 256 zones, or a field
// of a zone without a "BegTime" line, is message 424 naming the section), a collective check,
// the broadcast of the zones, then every process closes the gaps between consecutive zones and
// sets Time, dTime, RunBegTime, RunEndTime and TimeNextRes from the zones.
void acReadTimeGrid(HcContext& c);

// The step size of the first zone (in zone order) holding t; the default when none holds it.
double acZoneDTime(const AcTimeGrid& g, double t, double def);

// The result-save interval at t: the first zone's before it, the last zone's after the last
// zone, else the first zone holding t (zone 1 when none does). Needs at least one zone.
double acZoneStepTimeRes(const AcTimeGrid& g, double t);

// Process 0, listing open: the domain, the volumes, the CV counts (structured) or the cell and
// face counts (unstructured), the patch table and the patch volumes and areas.
void acListGrid(HcContext& c);

}  // namespace hc
